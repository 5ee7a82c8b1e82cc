# SPDX-License-Identifier: MIT
# Run as a script (cmake -DSCDOC=<scdoc> -DIN=<page.1.scd> -DOUT=<page.1.gz> -P ManPage.cmake):
# the page in roff, compressed as Debian's policy asks (gzip -9n: no name or
# time stamp, so that two builds give the same bytes).
get_filename_component(roff "${OUT}" NAME_WLE)
get_filename_component(dir "${OUT}" DIRECTORY)
set(roff "${dir}/${roff}")
# Not every generator makes the output's folder before running the command.
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${IN}" OUTPUT_FILE "${roff}" RESULT_VARIABLE failed
                ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "scdoc failed on ${IN} (${failed}): ${errors}")
endif()
execute_process(COMMAND gzip -9n -c "${roff}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${roff} into ${OUT} (${failed}): ${errors}")
endif()

# cmake -DTOOL=<exe> -DNAME=<name> -DSUBCOMMANDS=<a,b> -DOUT=<file> -P SubcommandHelp.cmake
#
# A help2man include file with each subcommand's --help, so that the manual
# page of a tool with subcommands shows their options too.
string(REPLACE "," ";" SUBCOMMANDS "${SUBCOMMANDS}")
set(text "[SUBCOMMANDS]\n")
foreach(sub IN LISTS SUBCOMMANDS)
  execute_process(COMMAND ${TOOL} ${sub} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NAME} ${sub} --help failed: ${rc}")
  endif()
  string(REPLACE "${TOOL}" "${NAME}" help "${help}")
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"${NAME} ${sub}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUT} "${text}")

# SPDX-License-Identifier: MIT
# Run as a script after linking a program (cmake -DFILE=<exe> -P SealExecutable.cmake).
#
# A program reads the last four bytes of its own file as the length of a
# branding trailer. An unbranded build must not end in four bytes that happen
# to read as a plausible length (4 up to the file size); if it does, four zero
# bytes are appended, which the loader ignores and which read as "no trailer".
file(SIZE "${FILE}" size)
math(EXPR offset "${size} - 4")
file(READ "${FILE}" tail OFFSET ${offset} LIMIT 4 HEX)
string(SUBSTRING "${tail}" 0 2 b0)
string(SUBSTRING "${tail}" 2 2 b1)
string(SUBSTRING "${tail}" 4 2 b2)
string(SUBSTRING "${tail}" 6 2 b3)
math(EXPR length "0x${b3}${b2}${b1}${b0}")
# A top byte of 0x80 or more is a negative length: no trailer either.
if(NOT "${b3}" MATCHES "^[89a-f]" AND length GREATER_EQUAL 4 AND length LESS_EQUAL size)
  execute_process(COMMAND sh -c "printf '\\000\\000\\000\\000' >> \"$0\"" "${FILE}")
endif()

# SPDX-License-Identifier: MIT
# Runs the demo with INPUT as standard input and compares what it writes to standard output,
# byte for byte, with EXPECTED; with no terminal it has no hint to give, so standard error
# stays empty. DEMO is the command line with | between its words.
foreach(var DEMO INPUT EXPECTED ACTUAL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunDemo.cmake needs -D${var}=...")
  endif()
endforeach()

string(REPLACE "|" ";" command "${DEMO}")
execute_process(
  COMMAND ${command}
  INPUT_FILE "${INPUT}"
  OUTPUT_FILE "${ACTUAL}"
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "the demo ended with status '${status}'")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "the demo wrote to standard error:\n${errors}")
endif()

file(READ "${EXPECTED}" expected HEX)
file(READ "${ACTUAL}" actual HEX)
if(NOT actual STREQUAL expected)
  file(READ "${ACTUAL}" shown)
  message(FATAL_ERROR "the report differs from ${EXPECTED}; it was:\n${shown}")
endif()

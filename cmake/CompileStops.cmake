# SPDX-License-Identifier: MIT
# cmake -DCOMPILER=... -DSOURCE=... -DINCLUDE=... -DMESSAGE=... -DHEADER=... -DFLAGS=... -P
# CompileStops.cmake: compiles SOURCE, which must fail with MESSAGE (a regular expression),
# every error of the compiler's being in HEADER (add_compile_stops_test).
execute_process(
  COMMAND "${COMPILER}" -std=c++20 -fsyntax-only ${FLAGS} "-I${INCLUDE}" "${SOURCE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled")
endif()
if(NOT output MATCHES "${MESSAGE}")
  message(FATAL_ERROR "the compiler did not say \"${MESSAGE}\":\n${output}")
endif()
string(REPLACE "\n" ";" lines "${output}")
set(errors 0)
foreach(line IN LISTS lines)
  if(line MATCHES ":[0-9]+:[0-9]+: (fatal )?error")
    math(EXPR errors "${errors} + 1")
    string(FIND "${line}" "${HEADER}:" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "an error after the message, outside ${HEADER}:\n${output}")
    endif()
  endif()
endforeach()
if(errors EQUAL 0)
  message(FATAL_ERROR "no error located in ${HEADER}:\n${output}")
endif()
message(STATUS "stopped in ${HEADER} with: ${MESSAGE}")

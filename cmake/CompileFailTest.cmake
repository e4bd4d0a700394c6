# SPDX-License-Identifier: MIT
# add_compile_fail_test(NAME SOURCE MESSAGE [FLAG...]): a test that compiles SOURCE against the
# source tree's headers, with the FLAGs, and passes when the compiler reports MESSAGE (a
# regular expression): the static_assert, the constraint or the warning made an error that
# the file trips. A file that fails for any other reason fails the test.
function(add_compile_fail_test name source message)
  get_filename_component(source "${source}" ABSOLUTE)
  add_test(NAME ${name}
    COMMAND "${CMAKE_CXX_COMPILER}" -std=c++20 -fsyntax-only ${ARGN} "-I${PROJECT_SOURCE_DIR}" "${source}")
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${message}")
endfunction()

# add_compile_stops_test(NAME SOURCE MESSAGE HEADER [FLAG...]): as add_compile_fail_test, and
# the compiler stops there: every error it reports is in HEADER, the file of the message,
# so that nothing after the message buries it.
function(add_compile_stops_test name source message header)
  get_filename_component(source "${source}" ABSOLUTE)
  add_test(NAME ${name}
    COMMAND "${CMAKE_COMMAND}" "-DCOMPILER=${CMAKE_CXX_COMPILER}" "-DSOURCE=${source}" "-DINCLUDE=${PROJECT_SOURCE_DIR}"
      "-DMESSAGE=${message}" "-DHEADER=${header}" "-DFLAGS=${ARGN}" -P "${PROJECT_SOURCE_DIR}/cmake/CompileStops.cmake")
endfunction()

# Installs the reusable headers and the CMake package GenericTree: a consumer writes
# find_package(GenericTree 1.0 REQUIRED) and links GenericTree::GenericTree.
include(CMakePackageConfigHelpers)

set(GENERICTREE_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/cmake/GenericTree")
set(GENERICTREE_HEADER_DIR "${CMAKE_INSTALL_INCLUDEDIR}/generictree")

install(TARGETS GenericTree EXPORT GenericTreeTargets)
install(DIRECTORY tree/
  DESTINATION "${GENERICTREE_HEADER_DIR}/tree"
  FILES_MATCHING PATTERN "*.h"
  PATTERN tests EXCLUDE)
install(FILES visitors/TraversalStrategies.h DESTINATION "${GENERICTREE_HEADER_DIR}/visitors")

install(EXPORT GenericTreeTargets
  NAMESPACE GenericTree::
  DESTINATION "${GENERICTREE_CONFIG_DIR}")
configure_package_config_file(cmake/GenericTreeConfig.cmake.in
  "${PROJECT_BINARY_DIR}/GenericTreeConfig.cmake"
  INSTALL_DESTINATION "${GENERICTREE_CONFIG_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/GenericTreeConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion
  ARCH_INDEPENDENT)
install(FILES
  "${PROJECT_BINARY_DIR}/GenericTreeConfig.cmake"
  "${PROJECT_BINARY_DIR}/GenericTreeConfigVersion.cmake"
  DESTINATION "${GENERICTREE_CONFIG_DIR}")

# The package proved in CTest: install into the build tree, then build and test the
# stand-alone example against that installation.
if(GENERICTREE_BUILD_TESTS)
  set(package_root "${PROJECT_BINARY_DIR}/package-root")
  add_test(NAME package.install
    COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${package_root}")
  add_test(NAME package.example
    COMMAND "${CMAKE_CTEST_COMMAND}"
      --build-and-test "${PROJECT_SOURCE_DIR}/examples" "${PROJECT_BINARY_DIR}/example-build"
      --build-generator "${CMAKE_GENERATOR}"
      --build-options
        "-DCMAKE_PREFIX_PATH=${package_root}"
        "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
        "-DCMAKE_BUILD_TYPE=Debug"
      --test-command "${CMAKE_CTEST_COMMAND}" --output-on-failure --no-tests=error)
  set_tests_properties(package.install PROPERTIES FIXTURES_SETUP generictree_package)
  set_tests_properties(package.example PROPERTIES FIXTURES_REQUIRED generictree_package)
endif()

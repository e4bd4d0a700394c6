# SPDX-License-Identifier: MIT
# Installs the reusable headers, the CMake package GenericTree (a consumer writes
# find_package(GenericTree 2.0 REQUIRED) and links GenericTree::GenericTree, and Loki::Loki
# for Loki's visitors, which the package finds with the FindLoki module it installs, and
# GenericTree::Parallel where TBB is found), the pkg-config files generictree.pc
# (pkg-config --cflags generictree) and generictree-parallel.pc (with oneTBB's), the licence
# and the debugger views (gdb's pretty-printers, a natvis file).
include(CMakePackageConfigHelpers)

set(GENERICTREE_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/cmake/GenericTree")
set(GENERICTREE_HEADER_DIR "${CMAKE_INSTALL_INCLUDEDIR}/generictree")

install(TARGETS GenericTree EXPORT GenericTreeTargets)
install(DIRECTORY tree/
  DESTINATION "${GENERICTREE_HEADER_DIR}/tree"
  FILES_MATCHING PATTERN "*.h"
  PATTERN tests EXCLUDE)
install(FILES visitors/TraversalStrategies.h DESTINATION "${GENERICTREE_HEADER_DIR}/visitors")
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The debugger views: gdb's pretty-printers in share/gdb/python/generictree (on the path of
# Debian's gdb, whose data directory is /usr/share/gdb) and the natvis file for Visual Studio.
# A system install (prefix /usr, as the Debian package is) also puts a hook into
# /etc/gdb/gdbinit.d, which Debian's gdb runs at its start; anywhere else ~/.gdbinit sources
# the printers (docs/writers.md).
install(DIRECTORY debugger/gdb/generictree DESTINATION "${CMAKE_INSTALL_DATADIR}/gdb/python" FILES_MATCHING PATTERN "*.py")
install(FILES debugger/GenericTree.natvis DESTINATION "${CMAKE_INSTALL_DATADIR}/generictree")
install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  file(INSTALL \"${PROJECT_SOURCE_DIR}/debugger/gdb/gdbinit.d/generictree.py\" DESTINATION /etc/gdb/gdbinit.d)
endif()")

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
  cmake/FindLoki.cmake
  DESTINATION "${GENERICTREE_CONFIG_DIR}")

# The headers need no library, so the file goes where architecture-independent ones do. Its
# prefix is found from its own place, so that the tree it is in can move: an install with
# --prefix or DESTDIR, or a package unpacked anywhere.
set(GENERICTREE_PKGCONFIG_DIR "${CMAKE_INSTALL_DATADIR}/pkgconfig")
file(RELATIVE_PATH GENERICTREE_PKGCONFIG_TO_PREFIX "/${GENERICTREE_PKGCONFIG_DIR}" "/")
string(REGEX REPLACE "/$" "" GENERICTREE_PKGCONFIG_TO_PREFIX "${GENERICTREE_PKGCONFIG_TO_PREFIX}")
configure_file(cmake/generictree.pc.in "${PROJECT_BINARY_DIR}/generictree.pc" @ONLY)
# The parallel passes add oneTBB's own file (Debian's libtbb-dev has tbb.pc).
configure_file(cmake/generictree-parallel.pc.in "${PROJECT_BINARY_DIR}/generictree-parallel.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/generictree.pc" "${PROJECT_BINARY_DIR}/generictree-parallel.pc"
  DESTINATION "${GENERICTREE_PKGCONFIG_DIR}")

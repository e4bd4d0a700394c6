# SPDX-License-Identifier: MIT
# `make package`: a Debian package of the library, libgenerictree-dev, with what the install
# rules put in place (the headers, the CMake package, the pkg-config files, the licence and
# the debugger views) under /usr, and gdb's hook in /etc/gdb/gdbinit.d.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libgenerictree-dev)
set(CPACK_PACKAGE_VENDOR "GenericTree developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "header-only C++20 tree of polymorphic nodes, with visitor strategies")
set(CPACK_PACKAGE_CONTACT "GenericTree developers <maintainers@users.noreply.c-seed-099a7ebf.example>"
  CACHE STRING "The package's Maintainer field")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Header only: what it needs is a C++20 standard library to compile against. Loki is for
# programs whose visitors use it, as the demo's do.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libstdc++-12-dev | libstdc++-dev")
# oneTBB is for programs that use the parallel passes of tree/Parallel.h.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libloki-dev, libtbb-dev, pkgconf, cmake, gdb")
set(CPACK_PACKAGE_DESCRIPTION "Types::CGenericTree<T> turns a class into a node of an ordered tree that
owns its children, deep-copies through Clone() and is edited in O(1) (insert,
erase, move, replace, wrap, sort). Shallow, pre-, post-, in-, full-order,
breadth-first, depth-carrying, leaf, level and typed iterators and ranges walk
it, none recursing; nodes may live in a std::pmr memory resource. Traversal
strategies hand a visitor to every node of a subtree, top to bottom, bottom to
top or left to right, and the tree can be compared, flattened and written as
an outline or a Graphviz graph. With oneTBB (libtbb-dev), parallel passes
call a function on every node of a subtree on every core, in any order, top
down or bottom up.

The headers come with a CMake package (find_package(GenericTree), with the
component Parallel for the passes on oneTBB), a FindLoki module, pkg-config
files (generictree, generictree-parallel), gdb pretty-printers that gdb loads
at its start, a natvis file for Visual Studio and the MIT licence.")
# A file under /etc is the administrator's (the gdb hook of Install.cmake): dpkg keeps their
# changes to it.
file(WRITE "${PROJECT_BINARY_DIR}/conffiles" "/etc/gdb/gdbinit.d/generictree.py\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_BINARY_DIR}/conffiles")
# Debian's place for the licence: the copyright file of the package, in Debian's format.
configure_file("${PROJECT_SOURCE_DIR}/cmake/copyright.in" "${PROJECT_BINARY_DIR}/copyright" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
include(CPack)

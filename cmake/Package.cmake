# `make package`: a Debian package of the library, libgenerictree-dev, with what the install
# rules put in place (the headers, the CMake package and generictree.pc) under /usr.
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
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libloki-dev, pkgconf, cmake")
set(CPACK_PACKAGE_DESCRIPTION "Types::CGenericTree<T> turns a class into a node of an ordered tree that
owns its children and deep-copies through Clone(). Shallow, deep (pre-order)
and typed iterators and ranges walk it; traversal strategies hand a visitor to
every node of a subtree, top to bottom, bottom to top or left to right.

The headers come with a CMake package (find_package(GenericTree)) and a
pkg-config file (generictree).")
include(CPack)

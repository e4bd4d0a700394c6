# SPDX-License-Identifier: MIT
#[=======================================================================[.rst:
FindLoki
--------

Finds the headers of the Loki library (Debian package ``libloki-dev``).
Only header-only parts of Loki are used, so no library is searched for.

Imported Targets
^^^^^^^^^^^^^^^^

``Loki::Loki``
  INTERFACE target carrying Loki's include directory. Imported targets'
  include directories are system directories, so Loki's own warnings never
  reach a build that uses ``-Werror``.

Result Variables
^^^^^^^^^^^^^^^^

``Loki_FOUND``
  True when ``loki/Visitor.h`` was found.
``Loki_INCLUDE_DIRS``
  The directory to add to the include path.

Cache Variables
^^^^^^^^^^^^^^^

``Loki_INCLUDE_DIR``
  The directory holding ``loki/Visitor.h``.
#]=======================================================================]

find_path(Loki_INCLUDE_DIR
  NAMES loki/Visitor.h
  DOC "Directory holding loki/Visitor.h")

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Loki
  REQUIRED_VARS Loki_INCLUDE_DIR
  REASON_FAILURE_MESSAGE
    "Loki's headers were not found: install Debian's package libloki-dev (scripts/install-deps does).")

if(Loki_FOUND)
  set(Loki_INCLUDE_DIRS "${Loki_INCLUDE_DIR}")
  if(NOT TARGET Loki::Loki)
    add_library(Loki::Loki INTERFACE IMPORTED)
    set_target_properties(Loki::Loki PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${Loki_INCLUDE_DIR}")
  endif()
endif()

mark_as_advanced(Loki_INCLUDE_DIR)

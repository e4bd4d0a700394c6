#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The first command on a new Debian machine, where make itself may be missing: installs what
# the build needs (scripts/install-deps), then runs make with the same arguments.
#   ./build.sh run     builds and runs the demonstration
#   ./build.sh test    builds and passes every test
# Any other make target or variable passes through: ./build.sh bench, ./build.sh fuzz ...
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
exec make "$@"

// SPDX-License-Identifier: MIT
// Built against a standard library without <memory_resource>: the compiler says what the
// arena needs.
#include "tree/NodeArena.h"

int main() {}

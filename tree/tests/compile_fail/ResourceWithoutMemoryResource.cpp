// SPDX-License-Identifier: MIT
// Built against a standard library without <memory_resource>: the compiler says what trees in
// memory resources need.
#include "tree/Resource.h"

int main() {}

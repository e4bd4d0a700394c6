// SPDX-License-Identifier: MIT
// Built with -std=c++17: the first line the compiler writes says what the headers need.
#include "tree/GenericTree.h"

int main() {}

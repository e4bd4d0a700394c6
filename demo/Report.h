// SPDX-License-Identifier: MIT
#pragma once

#include "demo/DemoTree.h"

// Writes the report's sections, in order, to standard output.
void WriteReport(CDemoTree& tree);

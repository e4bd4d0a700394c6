// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Every public header of tree/, for a program that wants the whole library in one line: the
// node's tree part with its walks (GenericTree.h), the free functions over trees, the kind
// tests, the writers, and trees in a memory resource and the node arena where the standard
// library has <memory_resource>.
// The traversal strategies are visitors/TraversalStrategies.h; the parallel passes,
// tree/Parallel.h, are left out, since they need oneTBB.

#include "CloneUnique.h"
#include "CommonAncestor.h"
#include "Compare.h"
#include "Dot.h"
#include "Flatten.h"
#include "GenericTree.h"
#include "Kinds.h"
#include "NodeLabel.h"
#include "Outline.h"
#include "Path.h"
#include "SortSubtree.h"
#include "Swap.h"
#if GENERICTREE_PMR
#include "NodeArena.h"
#include "Resource.h"
#endif

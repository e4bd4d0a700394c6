// SPDX-License-Identifier: MIT
// The library's build and pre-order walk with its precondition checks kept in this optimised
// build, to weigh them against the plain build of Operations.cpp in the same run. The bench
// nodes are this file's own (BenchNodes.h), so the two builds of the library's templates are
// two sets of classes, not one class defined twice.
#define GENERICTREE_HARDENED 1

#include "bench/BenchNodes.h"
#include "bench/LibraryOf.h"
#include "bench/LibraryWalks.h"
#include "bench/Operations.h"

static_assert(GENERICTREE_CHECKS, "this file times the checked library");

namespace {

using CHardened = CLibraryOf<CBenchNode, MakeBenchNode>;

}  // namespace

COperation HardenedBuild() { return {"hardened", "build", BenchBuild<CHardened>, true}; }

COperation HardenedPreorder() { return {"hardened", "pre-order", BenchWalk<CHardened, SumSubtree<CBenchNode>>, false}; }

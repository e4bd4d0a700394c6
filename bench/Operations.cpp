// SPDX-License-Identifier: MIT
#include "bench/Operations.h"

#include "bench/Arenas.h"
#include "bench/BenchNodes.h"
#include "bench/Contenders.h"
#include "bench/CountingVisitor.h"
#include "bench/KindNodes.h"
#include "bench/LibraryWalks.h"
#include "bench/PointerWalks.h"

#ifdef GENERICTREE_BENCH_BOOST_INTRUSIVE
#include "bench/IntrusiveWalks.h"
#endif

namespace {

using CLibrary = CLibraryOf<CBenchNode, MakeBenchNode>;
using CRecursivelyCopied = CCopiedBy<CLibrary, CopyRecursive<CBenchNode>>;
// The flag kClassof chooses the node class, while kShuffled only chooses which of the four classes
// each index gets. A tree in turn and a shuffled one therefore have the same node type, and one
// walk function serves both.
template <bool kClassof, bool kShuffled>
using CKinds = CLibraryOf<CKindNode<kClassof>, MakeKindNode<kClassof, kShuffled>>;

// The typed walk of four classes by classof, against the same walk by dynamic_cast and a
// pre-order walk that tests the kind field by hand; the classes in turn, or shuffled.
template <bool kShuffled>
std::vector<CComparison> KindComparisons(const char* contender) {
  // The walk yields groups and subgroups, the two kinds that CKindGroup's classof accepts. In turn
  // these are the indices with remainder 2 or 3 by 4: of 8 nodes, 2, 3, 6 and 7, whose payloads
  // add up to 18. The contender is kept as a pointer and not copied, so it has to outlive the
  // table, as a string literal does.
  const COperation byClassof{contender, "classof typed deep",
                             BenchWalk<CKinds<true, kShuffled>, SumTypedSubtree<CKindGroup<true>, CKindNode<true>>>, false};
  // CKindNode<false> has no classof, as its requires clause drops it, which leaves dynamic_cast to
  // match the classes. The flag must be the same in the tree and in the walk, since
  // CKindNode<true> and CKindNode<false> are unrelated types.
  const COperation byDynamicCast{contender, "dynamic_cast typed deep",
                                 BenchWalk<CKinds<false, kShuffled>, SumTypedSubtree<CKindGroup<false>, CKindNode<false>>>,
                                 false};
  // Runs over the same kind of tree as byClassof and adds up the same payloads, so the two differ
  // only in how a group is found.
  const COperation byHand{contender, "kind-field pre-order", BenchWalk<CKinds<true, kShuffled>, SumGroupsByKind<true>>, false};
  // In each pair the timed operation comes first and its baseline second. The walk by classof is
  // held against both others, and the hand-written test is the floor of both typed walks.
  return {{byClassof, byHand}, {byClassof, byDynamicCast}, {byDynamicCast, byHand}};
}

// The operations that every tree has, one of each.
struct CTreeOperations {
  // Filled by position, and all five have one type, so the compiler accepts two of them swapped:
  // keep this order in each initialiser.
  COperation build, preorder, postorder, copy, destroy;
};

// The library and the pointer tree, each against a tree of Boost.Intrusive lists in the same
// run, for the comparison of tree libraries (bench/README.md); none where Boost is missing.
std::vector<CComparison> IntrusiveComparisons([[maybe_unused]] const std::vector<CTreeOperations>& others) {
  // Stays empty without Boost. The parameter is then unused, hence its maybe_unused, and the
  // caller appends nothing.
  std::vector<CComparison> comparisons;
#ifdef GENERICTREE_BENCH_BOOST_INTRUSIVE
  const CTreeOperations intrusive{{"intrusive", "build", BenchBuild<CIntrusive>, true},
                                  {"intrusive", "pre-order", BenchWalk<CIntrusive, SumIntrusivePreorder>, false},
                                  {"intrusive", "post-order", BenchWalk<CIntrusive, SumIntrusivePostorder>, false},
                                  {"intrusive", "copy", BenchCopy<CIntrusive>, true},
                                  {"intrusive", "destroy", BenchDestroy<CIntrusive>, true}};
  // Each tree passed in adds five pairs, with the intrusive tree always as the baseline. The
  // operations are copied into the pairs, so the local ones may go out of scope.
  for (const CTreeOperations& other : others) {
    comparisons.insert(comparisons.end(), {{other.build, intrusive.build},
                                           {other.preorder, intrusive.preorder},
                                           {other.postorder, intrusive.postorder},
                                           {other.copy, intrusive.copy},
                                           {other.destroy, intrusive.destroy}});
  }
#endif
  return comparisons;
}

// A job is named after its contender and operation, so the two together have to tell one body from
// another. That is why the pointer tree's build in an arena is "arena build" beside its plain
// "build", and why the shuffled kinds are a contender of their own.
std::vector<CComparison> MakeComparisons() {
  // The last field is true for builds, copies and destructions, which run a fixed number of
  // iterations, and false for walks.
  const COperation build{"library", "build", BenchBuild<CLibrary>, true};
  const COperation preorder{"library", "pre-order", BenchWalk<CLibrary, SumSubtree<CBenchNode>>, false};
  const COperation recursivePreorder{"pointer", "recursive pre-order", BenchWalk<CPointer, SumPreorderRecursive>, false};
  const COperation iterativePreorder{"pointer", "iterative pre-order", BenchWalk<CPointer, SumPreorderIterative>, false};
  const COperation accepts{"pointer", "recursive Accept", BenchWalk<CPointer, CountAccepts<CPointerCounter>>, false};
  const COperation wideAccepts{"pointer", "recursive Accept, 5 bases", BenchWalk<CPointer, CountAccepts<CPointerWideCounter>>,
                               false};
  // A middle step between the demo's visitor and the pointer tree's recursive Accept. The pairs
  // topToBottom to acceptLoop, acceptLoop to wideAccepts and wideAccepts to accepts form a chain:
  // ratios of 1.2, 1.5 and 1.1 along it would make 1.98 for topToBottom against accepts.
  const COperation acceptLoop{"demo", "pre-order Accept loop", BenchWalk<CDemo, CountAcceptLoop>, false};
  const COperation topToBottom{"demo", "top to bottom", BenchWalk<CDemo, CountVisits<Types::CVisitorTopToBottom>>, false};
  const COperation postorder{"library", "post-order", BenchWalk<CLibrary, SumPostorderSubtree<CBenchNode>>, false};
  const COperation pointerPostorder{"pointer", "post-order", BenchWalk<CPointer, SumPostorder>, false};
  const COperation clone{"library", "Clone()", BenchCopy<CLibrary>, true};
  const COperation destroy{"library", "destroy", BenchDestroy<CLibrary>, true};
  const COperation pointerBuild{"pointer", "build", BenchBuild<CPointer>, true};
  const COperation pointerCopy{"pointer", "copy", BenchCopy<CPointer>, true};
  const COperation pointerDestroy{"pointer", "destroy", BenchDestroy<CPointer>, true};
  // The heap is timed by the same Rounds bodies as the arena and monotonic contenders, so that it
  // can be their baseline without a difference in the method of timing. The pair of heapBuild and
  // build sets the two methods side by side.
  const COperation heapBuild{"heap", "build", BenchBuildRounds<CHeap>, true};
  const COperation heapClone{"heap", "Clone()", BenchCopyRounds<CHeap>, true};
  const COperation heapDestroy{"heap", "destroy", BenchDestroyRounds<CHeap>, true};
  const COperation arenaBuild{"arena", "build", BenchBuildRounds<CArena>, true};
  const COperation arenaClone{"arena", "Clone()", BenchCopyRounds<CArena>, true};
  const COperation arenaDestroy{"arena", "destroy", BenchDestroyRounds<CArena>, true};
  const COperation arenaAbandon{"arena", "Abandon", BenchAbandonRounds<CArena>, true};
  // A walk as the floor of arenaDestroy: the two sides of a pair need not agree on the allocates
  // flag.
  const COperation arenaPreorder{"arena", "pre-order", BenchWalk<CArena, SumSubtree<CBenchNode>>, false};
  const COperation pointerArenaBuild{"pointer", "arena build", BenchBuildRounds<CPointerArena>, true};
  const COperation pointerArenaCopy{"pointer", "arena copy", BenchCopyRounds<CPointerArena>, true};
  const COperation monotonicBuild{"monotonic", "build", BenchBuildRounds<CMonotonic>, true};
  const COperation monotonicClone{"monotonic", "Clone()", BenchCopyRounds<CMonotonic>, true};
  const COperation monotonicDestroy{"monotonic", "destroy", BenchDestroyRounds<CMonotonic>, true};
  const COperation monotonicAbandon{"monotonic", "Abandon", BenchAbandonRounds<CMonotonic>, true};
  // The pool goes through the plain bodies, not the Rounds ones, so its baselines are build, clone
  // and destroy rather than the heap's.
  const COperation poolBuild{"pool", "build", BenchBuild<CPool>, true};
  const COperation poolClone{"pool", "Clone()", BenchCopy<CPool>, true};
  const COperation poolDestroy{"pool", "destroy", BenchDestroy<CPool>, true};
  // Over 1000 nodes the reverse_iterator steps back 2000 times, once to dereference and once to
  // advance for each node, where the walk by -- does so 1000 times. Both add up the same payloads.
  const COperation reversePreorder{"library", "reverse pre-order", BenchWalk<CLibrary, SumSubtreeReversed<CBenchNode>>, false};
  const COperation reversePostorder{"library", "reverse post-order", BenchWalk<CLibrary, SumPostorderSubtreeReversed<CBenchNode>>,
                                    false};
  std::vector<CComparison> comparisons = {
      {build, pointerBuild},
      {preorder, iterativePreorder},
      {preorder, recursivePreorder},
      {postorder, pointerPostorder},
      {postorder, {"library", "recursive post-order", BenchWalk<CLibrary, SumPostorderRecursive<CBenchNode>>, false}},
      {{"library", "typed deep", BenchWalk<CLibrary, SumTypedSubtree<CBenchNode1, CBenchNode>>, false}, preorder},
      {clone, pointerCopy},
      {clone, {"library", "recursive copy", BenchCopy<CRecursivelyCopied>, true}},
      {destroy, pointerDestroy},
      {{"demo", "build", BenchBuild<CDemo>, true}, build},
      {topToBottom, accepts},
      {{"demo", "bottom to top", BenchWalk<CDemo, CountVisits<Types::CVisitorBottomToTop>>, false}, accepts},
      {{"demo", "left to right", BenchWalk<CDemo, CountVisits<Types::CVisitorLeftToRight>>, false}, accepts},
      {topToBottom, acceptLoop},
      {acceptLoop, wideAccepts},
      {wideAccepts, accepts},
      {heapBuild, build},
      {arenaBuild, heapBuild},
      {monotonicBuild, heapBuild},
      {arenaClone, heapClone},
      {monotonicClone, heapClone},
      {arenaDestroy, heapDestroy},
      {monotonicDestroy, heapDestroy},
      {arenaAbandon, heapDestroy},
      {monotonicAbandon, heapDestroy},
      {arenaDestroy, arenaPreorder},
      // The floor of the arena's build and copy: the pointer tree built and copied in the same
      // arenas, and on the heap in the same rounds.
      {arenaBuild, pointerArenaBuild},
      {pointerArenaBuild, {"pointer", "heap build", BenchBuildRounds<CPointerHeap>, true}},
      {arenaClone, pointerArenaCopy},
      {pointerArenaCopy, {"pointer", "heap copy", BenchCopyRounds<CPointerHeap>, true}},
      // Experiments on what the arena's destroy costs: the destructors' indirect calls, with
      // the classes in runs instead of in turn; the release of each node, with the arena seen
      // as a plain resource.
      {arenaDestroy, {"arena", "destroy, classes in runs", BenchDestroyRounds<CArenaInRuns>, true}},
      {{"arena", "destroy, as a plain resource", BenchDestroyRounds<CArenaAsAResource>, true}, arenaDestroy},
      {poolBuild, build},
      {poolClone, clone},
      {poolDestroy, destroy},
      {HardenedBuild(), build},
      {HardenedPreorder(), preorder},
      // The reverse walks (std::reverse_iterator, as std::views::reverse makes them) against
      // the forward ones; and against the same walks back by --, one step a node.
      {reversePreorder, preorder},
      {reversePostorder, postorder},
      {reversePreorder, {"library", "pre-order back by --", BenchWalk<CLibrary, SumSubtreeBackwards<CBenchNode>>, false}},
      {reversePostorder, {"library", "post-order back by --", BenchWalk<CLibrary, SumPostorderSubtreeBackwards<CBenchNode>>, false}},
  };
  // The three lists have one type, so a single loop takes them all. In the intrusive rows Clone()
  // fills the copy place, and the iterative pre-order, not the recursive one, stands for the
  // pointer tree.
  for (const auto& more : {KindComparisons<false>("kinds"), KindComparisons<true>("shuffled kinds"),
                           IntrusiveComparisons({{build, preorder, postorder, clone, destroy},
                                                  {pointerBuild, iterativePreorder, pointerPostorder, pointerCopy,
                                                   pointerDestroy}})}) {
    // Adds 3, 3 and 10 pairs with Boost.Intrusive, and 6 in all without it.
    comparisons.insert(comparisons.end(), more.begin(), more.end());
  }
  return comparisons;
}

}  // namespace

// The table is built once, on the first call, and C++ makes that initialisation thread-safe. Later
// calls return the same vector, which is const, so pointers to its operations, such as a CJob
// holds, stay valid until static destruction.
const std::vector<CComparison>& Comparisons() {
  static const std::vector<CComparison> comparisons = MakeComparisons();
  return comparisons;
}

#include "bench/Operations.h"

#include "bench/BenchNodes.h"
#include "bench/Contenders.h"
#include "bench/CountingVisitor.h"
#include "bench/LibraryWalks.h"
#include "bench/PointerWalks.h"

namespace {

using CLibrary = CLibraryOf<CBenchNode, MakeBenchNode>;
using CRecursivelyCopied = CCopiedBy<CLibrary, CopyRecursive<CBenchNode>>;

std::vector<CComparison> MakeComparisons() {
  const COperation build{"library", "build", BenchBuild<CLibrary>, true};
  const COperation preorder{"library", "pre-order", BenchWalk<CLibrary, SumSubtree<CBenchNode>>, false};
  const COperation recursivePreorder{"pointer", "recursive pre-order", BenchWalk<CPointer, SumPreorderRecursive>, false};
  const COperation iterativePreorder{"pointer", "iterative pre-order", BenchWalk<CPointer, SumPreorderIterative>, false};
  const COperation accepts{"pointer", "recursive Accept", BenchWalk<CPointer, CountAccepts<CPointerCounter>>, false};
  const COperation wideAccepts{"pointer", "recursive Accept, 5 bases", BenchWalk<CPointer, CountAccepts<CPointerWideCounter>>,
                               false};
  const COperation acceptLoop{"demo", "pre-order Accept loop", BenchWalk<CDemo, CountAcceptLoop>, false};
  const COperation topToBottom{"demo", "top to bottom", BenchWalk<CDemo, CountVisits<Types::CVisitorTopToBottom>>, false};
  const COperation postorder{"library", "post-order", BenchWalk<CLibrary, SumPostorderSubtree<CBenchNode>>, false};
  const COperation clone{"library", "Clone()", BenchCopy<CLibrary>, true};
  return {
      {build, {"pointer", "build", BenchBuild<CPointer>, true}},
      {preorder, iterativePreorder},
      {preorder, recursivePreorder},
      {postorder, {"pointer", "post-order", BenchWalk<CPointer, SumPostorder>, false}},
      {postorder, {"library", "recursive post-order", BenchWalk<CLibrary, SumPostorderRecursive<CBenchNode>>, false}},
      {{"library", "typed deep", BenchWalk<CLibrary, SumTypedSubtree<CBenchNode1, CBenchNode>>, false}, preorder},
      {clone, {"pointer", "copy", BenchCopy<CPointer>, true}},
      {clone, {"library", "recursive copy", BenchCopy<CRecursivelyCopied>, true}},
      {{"library", "destroy", BenchDestroy<CLibrary>, true}, {"pointer", "destroy", BenchDestroy<CPointer>, true}},
      {{"demo", "build", BenchBuild<CDemo>, true}, build},
      {topToBottom, accepts},
      {{"demo", "bottom to top", BenchWalk<CDemo, CountVisits<Types::CVisitorBottomToTop>>, false}, accepts},
      {{"demo", "left to right", BenchWalk<CDemo, CountVisits<Types::CVisitorLeftToRight>>, false}, accepts},
      {topToBottom, acceptLoop},
      {acceptLoop, wideAccepts},
      {wideAccepts, accepts},
      {HardenedBuild(), build},
      {HardenedPreorder(), preorder},
  };
}

}  // namespace

const std::vector<CComparison>& Comparisons() {
  static const std::vector<CComparison> comparisons = MakeComparisons();
  return comparisons;
}

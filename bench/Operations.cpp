#include "bench/Operations.h"

#include "bench/Contenders.h"
#include "bench/LibraryWalks.h"
#include "bench/PointerWalks.h"

namespace {

template <class TNode>
void AddPostorder(std::vector<CComparison>& comparisons, const COperation& baseline) {
  if constexpr (HasPostorderRange<TNode>) {
    comparisons.push_back({{"post-order", BenchWalk<CLibrary, SumPostorderRange<TNode>>, false}, baseline});
  }
}

std::vector<CComparison> MakeComparisons() {
  const COperation recursivePreorder{"recursive pre-order", BenchWalk<CPointer, SumPreorderRecursive>, false};
  const COperation iterativePreorder{"iterative pre-order", BenchWalk<CPointer, SumPreorderIterative>, false};
  const COperation postorder{"post-order", BenchWalk<CPointer, SumPostorder>, false};
  const COperation preorder{"pre-order", BenchWalk<CLibrary, SumPreorder>, false};
  std::vector<CComparison> comparisons = {
      {{"build", BenchBuild<CLibrary>, true}, {"build", BenchBuild<CPointer>, true}},
      {preorder, iterativePreorder},
      {preorder, recursivePreorder},
      {{"typed deep", BenchWalk<CLibrary, SumTypedDeep>, false}, iterativePreorder},
      {{"top to bottom", BenchWalk<CLibrary, CountVisits<Types::CVisitorTopToBottom>>, false}, recursivePreorder},
      {{"bottom to top", BenchWalk<CLibrary, CountVisits<Types::CVisitorBottomToTop>>, false}, postorder},
      {{"left to right", BenchWalk<CLibrary, CountVisits<Types::CVisitorLeftToRight>>, false}, recursivePreorder},
      {{"Clone()", BenchCopy<CLibrary>, true}, {"copy", BenchCopy<CPointer>, true}},
      {{"destroy", BenchDestroy<CLibrary>, true}, {"destroy", BenchDestroy<CPointer>, true}},
  };
  AddPostorder<CNodeBase>(comparisons, postorder);
  return comparisons;
}

}  // namespace

const std::vector<CComparison>& Comparisons() {
  static const std::vector<CComparison> comparisons = MakeComparisons();
  return comparisons;
}

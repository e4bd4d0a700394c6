// tree_depth_probe OPERATION DEPTH: builds a chain of DEPTH nodes and runs one recursive
// operation on it (clone, top, bottom or left for the three visitor strategies). It exits
// 0 when the operation completes; a stack overflow ends it by a signal.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/CountingVisitor.h"
#include "bench/Shapes.h"

namespace {

template <template <class, class> class TStrategy>
bool Visits(CNodeBase& root, std::size_t depth) {
  CCountingVisitor<TStrategy> visitor;
  visitor.Traverse(&root);
  return visitor.m_count == depth;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s clone|top|bottom|left DEPTH\n", argv[0]);
    return 2;
  }
  const std::string operation = argv[1];
  const std::size_t depth = std::strtoull(argv[2], nullptr, 10);
  std::unique_ptr<CNodeBase> chain = BuildTree(EShape::Chain, depth);
  bool done = false;
  if (operation == "clone") {
    done = std::unique_ptr<CNodeBase>(chain->Clone()) != nullptr;
  } else if (operation == "top") {
    done = Visits<Types::CVisitorTopToBottom>(*chain, depth);
  } else if (operation == "bottom") {
    done = Visits<Types::CVisitorBottomToTop>(*chain, depth);
  } else if (operation == "left") {
    done = Visits<Types::CVisitorLeftToRight>(*chain, depth);
  } else {
    std::fprintf(stderr, "%s: unknown operation %s\n", argv[0], argv[1]);
    return 2;
  }
  return done ? 0 : 1;
}

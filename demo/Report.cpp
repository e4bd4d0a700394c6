// SPDX-License-Identifier: MIT
#include "demo/Report.h"

#include <iostream>
#include <string_view>

#include "visitors/ConcreteVisitors.h"

namespace {

void WriteHeading(std::string_view heading) { std::cout << heading << std::endl; }

void WriteNodeLine(const CNodeBase& node) {
  std::cout << node.m_id << ' ' << node.GetName() << std::endl;
}

// A heading, then a node line for each node from `first` up to `last`.
template <class TIterator>
void WriteWalk(std::string_view heading, TIterator first, TIterator last) {
  WriteHeading(heading);
  for (; first != last; ++first) {
    // The iterator yields a pointer to a node, hence the second dereference.
    WriteNodeLine(**first);
  }
}

// A heading, then the visit lines that `visitor` writes over the whole tree.
template <class TVisitor>
void WriteVisit(std::string_view heading, CNodeBase& head) {
  WriteHeading(heading);
  // A new visitor for each section, so no state carries over from one walk to the next.
  TVisitor visitor;
  visitor.Traverse(&head);
}

}  // namespace

// Needs all three pointers of the tree set, as BuildDemoTree leaves them: each is dereferenced
// without a check.
void WriteReport(CDemoTree& tree) {
  CNodeBase& head = *tree.m_head;
  WriteWalk("Shallow Iteration from Head", head.begin(), head.end());
  WriteWalk("Shallow Iteration from Child2", tree.m_child2->begin(), tree.m_child2->end());
  WriteWalk("Deep Iteration from Head", head.deep_begin(), head.deep_end());
  // A deep walk includes the node it starts from, so this one writes three lines: child1 and its
  // two children.
  WriteWalk("Deep Iteration from Child1", tree.m_child1->deep_begin(), tree.m_child1->deep_end());

  WriteVisit<CVisitorDerived1TopToBottom>("Visiting entire tree using a top to bottom strategy", head);
  WriteVisit<CVisitorDerived2BottomToTop>("Visiting entire tree using a bottom to top strategy", head);
  WriteVisit<CVisitorDerived2LeftToRight>("Visiting entire tree using a left to right strategy", head);

  WriteWalk("Typed iteration over CNodeDerived1 from head", head.typed_begin<CNodeDerived1>(),
            head.typed_end<CNodeDerived1>());
  // The iterator type is spelled out because deduction from a non-const head would pick the
  // mutable one; here both arguments convert to the const iterator at the call.
  WriteWalk<CNodeBase::const_typed_iterator<CNodeDerived1>>(
      "Const typed iteration over CNodeDerived1 from head", head.typed_begin<CNodeDerived1>(),
      head.typed_end<CNodeDerived1>());
  WriteWalk("Typed deep iteration over CNodeDerived1 from head",
            head.typed_deep_begin<CNodeDerived1>(), head.typed_deep_end<CNodeDerived1>());
  WriteWalk<CNodeBase::const_typed_deep_iterator<CNodeDerived2>>(
      "Const typed deep iteration over CNodeDerived2 from head",
      head.typed_deep_begin<CNodeDerived2>(), head.typed_deep_end<CNodeDerived2>());
}

#include "demo/Report.h"

#include <iostream>
#include <string_view>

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
    WriteNodeLine(**first);
  }
}

}  // namespace

void WriteReport(CDemoTree& tree) {
  CNodeBase& head = *tree.m_head;
  WriteWalk("Shallow Iteration from Head", head.begin(), head.end());
  WriteWalk("Shallow Iteration from Child2", tree.m_child2->begin(), tree.m_child2->end());
}

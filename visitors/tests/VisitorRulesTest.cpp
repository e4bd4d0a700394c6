// SPDX-License-Identifier: MIT
// What a visitor may change in the tree while a strategy visits it, row by row of the rules
// docs/visitors.md gives for each strategy: the order of the visits that follow each change.

#include <gtest/gtest.h>

#include <loki/Visitor.h>

#include <cctype>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "visitors/TraversalStrategies.h"

namespace {

// A node with a label, visitable by Loki's acyclic visitors.
class CLabelled : public Loki::BaseVisitable<>, public Types::CGenericTree<CLabelled> {
 public:
  explicit CLabelled(int label) : m_label(label) {}
  CLabelled(const CLabelled&) = default;
  LOKI_DEFINE_VISITABLE()
  CLabelled* Clone() const override { return new CLabelled(*this); }
  int m_label;
};

// "0(1(3 4) 2)": node 0 with children 1 (children 3 and 4) and 2.
std::unique_ptr<CLabelled> Parse(std::string_view& text) {
  int label = 0;
  while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
    label = label * 10 + (text.front() - '0');
    text.remove_prefix(1);
  }
  auto node = std::make_unique<CLabelled>(label);
  if (!text.empty() && text.front() == '(') {
    do {
      text.remove_prefix(1);
      node->AddChild(Parse(text));
    } while (text.front() == ' ');
    text.remove_prefix(1);
  }
  return node;
}

CLabelled* Find(CLabelled& root, int label) {
  for (CLabelled* node : root.subtree()) {
    if (node->m_label == label) {
      return node;
    }
  }
  return nullptr;
}

using CEdit = std::function<void(CLabelled& tree)>;

// Records the labels it visits; at the visit of the node labelled m_at it makes m_edit.
template <template <class, class> class TStrategy>
class CEditor : public Loki::BaseVisitor,
                public Loki::Visitor<CLabelled>,
                public TStrategy<CEditor<TStrategy>, CLabelled> {
 public:
  CEditor(CLabelled& tree, int at, CEdit edit) : m_tree(tree), m_at(at), m_edit(std::move(edit)) {}
  void Visit(CLabelled& node) override {
    m_visited.push_back(node.m_label);
    if (node.m_label == m_at && !m_done) {
      m_done = true;
      m_edit(m_tree);
    }
  }
  CLabelled& m_tree;
  int m_at;
  CEdit m_edit;
  bool m_done = false;
  std::vector<int> m_visited;
};

enum class EStrategy { kTopToBottom, kBottomToTop, kLeftToRight };

std::vector<int> Visit(EStrategy strategy, std::string_view shape, int at, const CEdit& edit) {
  auto tree = Parse(shape);
  switch (strategy) {
    case EStrategy::kTopToBottom: {
      CEditor<Types::CVisitorTopToBottom> editor(*tree, at, edit);
      editor.Traverse(tree.get());
      return editor.m_visited;
    }
    case EStrategy::kBottomToTop: {
      CEditor<Types::CVisitorBottomToTop> editor(*tree, at, edit);
      editor.Traverse(tree.get());
      return editor.m_visited;
    }
    case EStrategy::kLeftToRight: {
      CEditor<Types::CVisitorLeftToRight> editor(*tree, at, edit);
      editor.Traverse(tree.get());
      return editor.m_visited;
    }
  }
  return {};
}

void Erase(CLabelled& tree, int label) {
  CLabelled* node = Find(tree, label);
  node->GetParent()->EraseChild(node->GetParent()->PositionOf(node));
}

void MoveUnder(CLabelled& tree, int label, int parent) {
  CLabelled* to = Find(tree, parent);
  to->MoveChild(to->end(), Find(tree, label));
}

void AddAfter(CLabelled& tree, int label, int added) {
  CLabelled* node = Find(tree, label);
  CLabelled* parent = node->GetParent();
  parent->InsertChild(std::next(parent->PositionOf(node)), std::make_unique<CLabelled>(added));
}

void AddUnder(CLabelled& tree, int parent, int added) { Find(tree, parent)->EmplaceChild(added); }

}  // namespace

// On 0(1(3 4) 2(5 6) 7): pre-order 0 1 3 4 2 5 6 7, post-order 3 4 1 5 6 2 7 0, in-order
// 3 1 4 0 5 2 6 7.
TEST(VisitorRules, EachChangeTheRulesAllowLeavesTheWalkAsTheySay) {
  constexpr std::string_view kTree = "0(1(3 4) 2(5 6) 7)";
  using E = EStrategy;
  const struct {
    EStrategy strategy;
    const char* rule;
    int at;
    CEdit edit;
    std::vector<int> visited;
  } rows[] = {
      // Top to bottom: anything below the node, seen as it is after the visit.
      {E::kTopToBottom, "adds children to the node", 1, [](CLabelled& t) { AddUnder(t, 1, 8); AddUnder(t, 1, 9); },
       {0, 1, 3, 4, 8, 9, 2, 5, 6, 7}},
      {E::kTopToBottom, "erases a descendant", 2, [](CLabelled& t) { Erase(t, 6); }, {0, 1, 3, 4, 2, 5, 7}},
      {E::kTopToBottom, "reorders its children", 1, [](CLabelled& t) { MoveUnder(t, 3, 1); }, {0, 1, 4, 3, 2, 5, 6, 7}},
      {E::kTopToBottom, "moves a descendant to where the walk has yet to go", 2, [](CLabelled& t) { MoveUnder(t, 5, 7); },
       {0, 1, 3, 4, 2, 6, 7, 5}},
      {E::kTopToBottom, "adds a sibling after the node", 1, [](CLabelled& t) { AddAfter(t, 1, 8); },
       {0, 1, 3, 4, 8, 2, 5, 6, 7}},
      {E::kTopToBottom, "erases what the walk has finished", 5, [](CLabelled& t) { Erase(t, 1); },
       {0, 1, 3, 4, 2, 5, 6, 7}},
      // Bottom to top: the node's subtree is finished, whatever happens to it.
      {E::kBottomToTop, "changes anything below the node", 2, [](CLabelled& t) { Erase(t, 5); AddUnder(t, 2, 8); },
       {3, 4, 1, 5, 6, 2, 7, 0}},
      {E::kBottomToTop, "adds a sibling after the node", 1, [](CLabelled& t) { AddAfter(t, 1, 8); },
       {3, 4, 1, 8, 5, 6, 2, 7, 0}},
      {E::kBottomToTop, "erases an earlier sibling", 6, [](CLabelled& t) { Erase(t, 5); }, {3, 4, 1, 5, 6, 2, 7, 0}},
      {E::kBottomToTop, "erases what the walk has finished", 2, [](CLabelled& t) { Erase(t, 1); },
       {3, 4, 1, 5, 6, 2, 7, 0}},
      // Left to right: the children after the first are walked as they are after the visit.
      {E::kLeftToRight, "changes the children after the first", 2,
       [](CLabelled& t) { AddUnder(t, 2, 8); Erase(t, 6); }, {3, 1, 4, 0, 5, 2, 8, 7}},
      {E::kLeftToRight, "adds a sibling after the node", 4, [](CLabelled& t) { AddAfter(t, 4, 8); },
       {3, 1, 4, 8, 0, 5, 2, 6, 7}},
      {E::kLeftToRight, "erases what the walk has finished below an earlier sibling", 6, [](CLabelled& t) { Erase(t, 3); },
       {3, 1, 4, 0, 5, 2, 6, 7}},
      {E::kLeftToRight, "erases a finished earlier sibling, another one kept before the node", 7,
       [](CLabelled& t) { Erase(t, 2); }, {3, 1, 4, 0, 5, 2, 6, 7}},
      // Outside the rules, to show why they are there. The walk tells that a parent is due by
      // its child being the first: 6 loses its only earlier sibling and 2 is visited again;
      // 1 loses its finished first child, and the new first, 4, is taken for done.
      {E::kLeftToRight, "erases every earlier sibling of the node (forbidden)", 6, [](CLabelled& t) { Erase(t, 5); },
       {3, 1, 4, 0, 5, 2, 6, 2, 7}},
      {E::kLeftToRight, "erases the node's first child (forbidden)", 1, [](CLabelled& t) { Erase(t, 3); },
       {3, 1, 0, 5, 2, 6, 7}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(Visit(row.strategy, kTree, row.at, row.edit), row.visited);
  }
}

// A visitor must not erase the node it visits: the walk would step from a freed node. Checked
// builds stop there; docs/visitors.md shows how to remove nodes after the pass instead.
TEST(VisitorRulesDeathTest, AVisitorThatErasesTheNodeItVisitsStops) {
#if !GENERICTREE_CHECKS
  GTEST_SKIP() << "checked in debug and hardened builds";
#else
  for (EStrategy strategy : {EStrategy::kTopToBottom, EStrategy::kBottomToTop, EStrategy::kLeftToRight}) {
    EXPECT_EXIT(Visit(strategy, "0(1(3 4) 2)", 1, [](CLabelled& t) { Erase(t, 1); }), ::testing::KilledBySignal(SIGABRT),
                "GenericTree: walk iterator \\+\\+: the node it stands on was destroyed");
    EXPECT_EXIT(Visit(strategy, "0(1(3 4) 2)", 4,
                      [](CLabelled& t) {
                        static std::unique_ptr<CLabelled> kept;
                        kept = Find(t, 1)->DetachChild(Find(t, 4));
                      }),
                ::testing::KilledBySignal(SIGABRT), "GenericTree: walk iterator \\+\\+: the node it stands on was detached");
  }
#endif
}

// Random forests against a plain model: every walk from every node, in every form, and every
// strategy must yield what recursive walks over the model's child vectors yield.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "nodes/Nodes.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"
#include "visitors/tests/Recorder.h"

namespace {

// The model: nodes by index, each with its class and its children's indices.
struct CModel {
  struct CEntry {
    CNodeBase* node;
    char kind;  // 'b', '1' or '2'
    int parent = -1;
    std::vector<int> children;
    bool alive = true;
  };
  std::vector<CEntry> entries;

  int Root(int i) const { return entries[i].parent < 0 ? i : Root(entries[i].parent); }

  bool IsInSubtree(int i, int top) const {
    for (; i >= 0; i = entries[i].parent) {
      if (i == top) return true;
    }
    return false;
  }

  void Unlink(int i) {
    auto& siblings = entries[entries[i].parent].children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), i));
    entries[i].parent = -1;
  }

  // Links root i under `parent`, before its child `before` (-1: at the end).
  void Link(int i, int parent, int before) {
    auto& children = entries[parent].children;
    children.insert(before < 0 ? children.end() : std::find(children.begin(), children.end(), before), i);
    entries[i].parent = parent;
  }

  void Kill(int i) {
    std::vector<int> subtree;
    PreOrder(i, subtree);
    for (int gone : subtree) entries[gone].alive = false;
  }

  void PreOrder(int i, std::vector<int>& out) const {
    out.push_back(i);
    for (int child : entries[i].children) PreOrder(child, out);
  }
  void PostOrder(int i, std::vector<int>& out) const {
    for (int child : entries[i].children) PostOrder(child, out);
    out.push_back(i);
  }
  // Entering as i, leaving as ~i.
  void FullOrder(int i, std::vector<int>& out) const {
    out.push_back(i);
    for (int child : entries[i].children) FullOrder(child, out);
    out.push_back(~i);
  }
  void LeftToRight(int i, std::vector<int>& out) const {
    const std::vector<int>& children = entries[i].children;
    if (!children.empty()) LeftToRight(children.front(), out);
    out.push_back(i);
    for (std::size_t c = 1; c < children.size(); ++c) LeftToRight(children[c], out);
  }
  // The node after i's subtree in the pre-order of i's whole tree, or -1.
  int After(int i) const {
    std::vector<int> order;
    PreOrder(Root(i), order);
    std::vector<int> subtree;
    PreOrder(i, subtree);
    std::size_t at = 0;
    while (order[at] != i) ++at;
    at += subtree.size();
    return at < order.size() ? order[at] : -1;
  }
};

std::unique_ptr<CNodeBase> Make(char kind) {
  switch (kind) {
    case '1': return std::make_unique<CNodeDerived1>();
    case '2': return std::make_unique<CNodeDerived2>();
    default: return std::make_unique<CNodeBase>();
  }
}

bool Matches(char kind, char wanted) { return wanted == 'b' || kind == wanted; }

class RandomForests : public ::testing::Test {
 protected:
  // Owning roots by model index.
  std::vector<std::unique_ptr<CNodeBase>> m_roots;
  CModel m_model;

  int Add(std::unique_ptr<CNodeBase> node, char kind) {
    m_model.entries.push_back({node.get(), kind, -1, {}});
    m_roots.resize(m_model.entries.size());
    m_roots.back() = std::move(node);
    return static_cast<int>(m_model.entries.size()) - 1;
  }

  // Registers `clone`, checking node by node that it mirrors `source`'s subtree.
  int RegisterClone(CNodeBase* clone, int source) {
    m_model.entries.push_back({clone, m_model.entries[source].kind, -1, {}});
    m_roots.resize(m_model.entries.size());
    const int index = static_cast<int>(m_model.entries.size()) - 1;
    EXPECT_EQ(clone->GetName(), m_model.entries[source].node->GetName());
    const std::vector<int> sourceChildren = m_model.entries[source].children;
    EXPECT_EQ(clone->GetChildCount(), sourceChildren.size());
    auto child = clone->begin();
    for (std::size_t c = 0; c < sourceChildren.size() && child != clone->end(); ++c, ++child) {
      const int added = RegisterClone(*child, sourceChildren[c]);
      m_model.entries[added].parent = index;
      m_model.entries[index].children.push_back(added);
    }
    return index;
  }

  int IndexOf(const CNodeBase* node) const {
    for (std::size_t i = 0; i < m_model.entries.size(); ++i) {
      // A live node may have the address of one destroyed before.
      if (m_model.entries[i].alive && m_model.entries[i].node == node) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<const CNodeBase*> Nodes(const std::vector<int>& indices) const {
    std::vector<const CNodeBase*> nodes;
    for (int i : indices) nodes.push_back(m_model.entries[i].node);
    return nodes;
  }

  std::vector<int> Filter(const std::vector<int>& indices, char wanted) const {
    std::vector<int> kept;
    for (int i : indices) {
      if (Matches(m_model.entries[i].kind, wanted)) kept.push_back(i);
    }
    return kept;
  }

  template <class TIterator>
  static std::vector<const CNodeBase*> Walk(TIterator first, TIterator last) {
    std::vector<const CNodeBase*> nodes;
    for (; first != last; ++first) nodes.push_back(*first);
    return nodes;
  }

  template <class U>
  void CheckTyped(int i, char wanted) {
    CNodeBase& node = *m_model.entries[i].node;
    const CNodeBase& constNode = node;
    const std::vector<const CNodeBase*> children = Nodes(Filter(m_model.entries[i].children, wanted));
    std::vector<int> preOrder;
    m_model.PreOrder(i, preOrder);
    const std::vector<const CNodeBase*> subtree = Nodes(Filter(preOrder, wanted));
    EXPECT_EQ(Walk(node.typed_begin<U>(), node.typed_end<U>()), children);
    EXPECT_EQ(Walk(constNode.typed_begin<U>(), constNode.typed_end<U>()), children);
    EXPECT_EQ(Walk(node.typed_deep_begin<U>(), node.typed_deep_end<U>()), subtree);
    EXPECT_EQ(Walk(constNode.typed_deep_begin<U>(), constNode.typed_deep_end<U>()), subtree);
  }

  template <template <class, class> class TStrategy>
  std::vector<const CNodeBase*> Visit(int i) {
    CRecorder<TStrategy> recorder;
    recorder.Traverse(m_model.entries[i].node);
    return recorder.m_visited;
  }

  template <class TBelow>
  int RandomAlive(TBelow& below) const {
    const int count = static_cast<int>(m_model.entries.size());
    for (int tries = 0; tries < 8; ++tries) {
      const int i = below(count);
      if (m_model.entries[i].alive) return i;
    }
    for (int i = 0; i < count; ++i) {
      if (m_model.entries[i].alive) return i;
    }
    return -1;
  }

  CNodeBase& NodeAt(int i) const { return *m_model.entries[i].node; }

  // A child of `parent` to insert or move before, or -1 for the end.
  template <class TBelow>
  int RandomPosition(int parent, TBelow& below) const {
    const std::vector<int>& children = m_model.entries[parent].children;
    const int at = below(static_cast<int>(children.size()) + 1);
    return at == static_cast<int>(children.size()) ? -1 : children[at];
  }
  CNodeBase::const_iterator PositionIn(int parent, int before) {
    return before < 0 ? NodeAt(parent).end() : NodeAt(parent).PositionOf(&NodeAt(before));
  }

  // One random edit of node a (and node b) on the forest and on the model alike.
  template <class TBelow>
  void Edit(int choice, int a, int b, TBelow& below) {
    CModel::CEntry& entryA = m_model.entries[a];
    if (choice < 25) {  // a root a under b, appended or inserted
      if (entryA.parent >= 0 || m_model.Root(b) == a) return;
      const int before = choice < 12 ? -1 : RandomPosition(b, below);
      if (before < 0) {
        NodeAt(b).AddChild(std::move(m_roots[a]));
      } else {
        NodeAt(b).InsertChild(PositionIn(b, before), std::move(m_roots[a]));
      }
      m_model.Link(a, b, before);
    } else if (choice < 35) {  // a new node built in place under b
      const char kind = "b12"[below(3)];
      CNodeBase* node = kind == '1' ? &NodeAt(b).EmplaceChild<CNodeDerived1>()
                        : kind == '2' ? static_cast<CNodeBase*>(&NodeAt(b).EmplaceChild<CNodeDerived2>())
                                      : &NodeAt(b).EmplaceChild();
      m_model.entries.push_back({node, kind, -1, {}});
      m_roots.resize(m_model.entries.size());
      m_model.Link(static_cast<int>(m_model.entries.size()) - 1, b, -1);
    } else if (choice < 45) {  // a copy of a's subtree, a new root
      if (m_model.entries.size() >= 80) return;
      std::unique_ptr<CNodeBase> clone(entryA.node->Clone());
      const int index = RegisterClone(clone.get(), a);
      m_roots[index] = std::move(clone);
    } else if (choice < 53) {  // a detached, a root again
      if (entryA.parent < 0) return;
      m_roots[a] = NodeAt(entryA.parent).DetachChild(entryA.node);
      m_model.Unlink(a);
    } else if (choice < 61) {  // a erased with its subtree
      if (entryA.parent < 0) return;
      CNodeBase& parent = NodeAt(entryA.parent);
      const auto& siblings = m_model.entries[entryA.parent].children;
      const auto next = std::find(siblings.begin(), siblings.end(), a) + 1;
      const CNodeBase* expectedNext = next == siblings.end() ? nullptr : m_model.entries[*next].node;
      const auto after = parent.EraseChild(parent.PositionOf(entryA.node));
      EXPECT_EQ(after == parent.end() ? nullptr : *after, expectedNext) << "EraseChild returns the next position";
      m_model.Kill(a);
      m_model.Unlink(a);
    } else if (choice < 67) {  // b's CNodeDerived2 children erased
      std::vector<int>& children = m_model.entries[b].children;
      const auto kept = std::stable_partition(children.begin(), children.end(), [&](int c) { return m_model.entries[c].kind != '2'; });
      const auto erasedCount = static_cast<std::size_t>(children.end() - kept);
      EXPECT_EQ(NodeAt(b).EraseChildrenIf([](const CNodeBase* c) { return dynamic_cast<const CNodeDerived2*>(c) != nullptr; }),
                erasedCount);
      for (auto it = kept; it != children.end(); ++it) m_model.Kill(*it);
      for (auto it = kept; it != children.end(); ++it) m_model.entries[*it].parent = -1;
      children.erase(kept, children.end());
    } else if (choice < 81) {  // a moved before a random child of b, in its tree or another
      if (entryA.parent < 0 || m_model.IsInSubtree(b, a)) return;
      const int before = RandomPosition(b, below);
      NodeAt(b).MoveChild(PositionIn(b, before), entryA.node);
      if (before != a) {
        m_model.Unlink(a);
        m_model.Link(a, b, before);
      }
    } else if (choice < 89) {  // b's children sorted by class name, stably
      auto byName = [](const CNodeBase* x, const CNodeBase* y) { return x->GetName() < y->GetName(); };
      NodeAt(b).SortChildren(byName);
      std::vector<int>& children = m_model.entries[b].children;
      std::stable_sort(children.begin(), children.end(), [&](int x, int y) { return byName(m_model.entries[x].node, m_model.entries[y].node); });
    } else if (choice < 93) {  // b's children all erased
      NodeAt(b).ClearChildren();
      for (int child : m_model.entries[b].children) {
        m_model.Kill(child);
        m_model.entries[child].parent = -1;
      }
      m_model.entries[b].children.clear();
    } else {  // a's whole tree destroyed
      const int root = m_model.Root(a);
      m_roots[root].reset();
      m_model.Kill(root);
    }
  }

  // Every live node's parent, children and neighbours, as the model has them.
  void CheckStructure() {
    for (int i = 0; i < static_cast<int>(m_model.entries.size()); ++i) {
      const CModel::CEntry& entry = m_model.entries[i];
      if (!entry.alive) continue;
      SCOPED_TRACE("node " + std::to_string(i));
      const CNodeBase* parent = entry.parent < 0 ? nullptr : m_model.entries[entry.parent].node;
      ASSERT_EQ(entry.node->GetParent(), parent);
      ASSERT_EQ(Walk(entry.node->begin(), entry.node->end()), Nodes(entry.children));
      const CNodeBase* previous = nullptr;
      for (const CNodeBase* child : std::as_const(*entry.node).children()) {
        ASSERT_EQ(child->GetPrevSibling(), previous);
        previous = child;
      }
      ASSERT_EQ(entry.node->GetLastChild(), previous);
    }
  }

  void CheckEveryWalkFrom(int i) {
    SCOPED_TRACE("from node " + std::to_string(i));
    const CModel::CEntry& entry = m_model.entries[i];
    CNodeBase& node = *entry.node;
    const CNodeBase& constNode = node;
    const CNodeBase* parent = entry.parent < 0 ? nullptr : m_model.entries[entry.parent].node;
    EXPECT_EQ(node.GetParent(), parent);
    EXPECT_EQ(Walk(node.begin(), node.end()), Nodes(entry.children));
    EXPECT_EQ(Walk(constNode.begin(), constNode.end()), Nodes(entry.children));

    std::vector<int> preOrder, postOrder, leftToRight;
    m_model.PreOrder(i, preOrder);
    m_model.PostOrder(i, postOrder);
    m_model.LeftToRight(i, leftToRight);
    EXPECT_EQ(Walk(node.deep_begin(), node.deep_end()), Nodes(preOrder));
    EXPECT_EQ(Walk(constNode.deep_begin(), constNode.deep_end()), Nodes(preOrder));
    const int after = m_model.After(i);
    EXPECT_EQ(*node.deep_end(), after < 0 ? nullptr : m_model.entries[after].node);

    CheckTyped<CNodeBase>(i, 'b');
    CheckTyped<CNodeDerived1>(i, '1');
    CheckTyped<CNodeDerived2>(i, '2');

    EXPECT_EQ(Walk(node.postorder_begin(), node.postorder_end()), Nodes(postOrder));
    EXPECT_EQ(Walk(constNode.postorder_begin(), constNode.postorder_end()), Nodes(postOrder));
    EXPECT_EQ(Walk(node.inorder_begin(), node.inorder_end()), Nodes(leftToRight));
    EXPECT_EQ(Walk(constNode.inorder_begin(), constNode.inorder_end()), Nodes(leftToRight));
    std::vector<int> fullOrder;
    m_model.FullOrder(i, fullOrder);
    std::vector<int> passes;
    for (auto [passed, leaving] : constNode.fullorder_subtree()) {
      const int index = IndexOf(passed);
      passes.push_back(leaving ? ~index : index);
    }
    EXPECT_EQ(passes, fullOrder);

    EXPECT_EQ(Visit<Types::CVisitorTopToBottom>(i), Nodes(preOrder));
    EXPECT_EQ(Visit<Types::CVisitorBottomToTop>(i), Nodes(postOrder));
    EXPECT_EQ(Visit<Types::CVisitorLeftToRight>(i), Nodes(leftToRight));
  }
};

}  // namespace

TEST_F(RandomForests, EveryEditAndWalkMatchesTheModel) {
  constexpr int kForests = 300;
  for (int seed = 1; seed <= kForests; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    m_roots.clear();
    m_model = {};

    const int size = 1 + below(40);
    for (int i = 0; i < size; ++i) {
      const char kind = "b12"[below(3)];
      Add(Make(kind), kind);
    }
    const int operations = size * 3;
    for (int step = 0; step < operations; ++step) {
      const int a = RandomAlive(below);
      const int b = RandomAlive(below);
      if (a < 0) break;
      Edit(below(100), a, b, below);
      CheckStructure();
    }
    for (int i = 0; i < static_cast<int>(m_model.entries.size()); ++i) {
      if (m_model.entries[i].alive) CheckEveryWalkFrom(i);
    }
    if (HasFailure()) {
      break;
    }
  }
}

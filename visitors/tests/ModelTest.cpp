// Random forests against a plain model: every walk from every node, in every form, and every
// strategy must yield what recursive walks over the model's child vectors yield.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nodes/Nodes.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"

namespace {

// The model: nodes by index, each with its class and its children's indices.
struct CModel {
  struct CEntry {
    CNodeBase* node;
    char kind;  // 'b', '1' or '2'
    int parent = -1;
    std::vector<int> children;
  };
  std::vector<CEntry> entries;

  int Root(int i) const { return entries[i].parent < 0 ? i : Root(entries[i].parent); }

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

template <template <class, class> class TStrategy>
class CRecorder : public CVisitorBase, public TStrategy<CRecorder<TStrategy>, CNodeBase> {
 public:
  using CVisitorBase::Visit;
  void Visit(CNodeBase& node) override { m_visited.push_back(&node); }
  std::vector<const CNodeBase*> m_visited;
};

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
      if (m_model.entries[i].node == node) return static_cast<int>(i);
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

TEST_F(RandomForests, EveryWalkMatchesTheModel) {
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
    // Random appends of a root under a node of another tree, a few clones and detaches.
    const int operations = size * 2;
    for (int step = 0; step < operations; ++step) {
      const int count = static_cast<int>(m_model.entries.size());
      const int a = below(count);
      const int b = below(count);
      const int choice = below(10);
      if (choice < 7) {
        if (m_model.entries[a].parent >= 0 || m_model.Root(b) == a) continue;
        m_model.entries[b].node->AddChild(std::move(m_roots[a]));
        m_model.entries[a].parent = b;
        m_model.entries[b].children.push_back(a);
      } else if (choice < 9) {
        if (count >= 60) continue;
        std::unique_ptr<CNodeBase> clone(m_model.entries[a].node->Clone());
        const int index = RegisterClone(clone.get(), a);
        m_roots[index] = std::move(clone);
      } else {
        const int parent = m_model.entries[a].parent;
        if (parent < 0) continue;
        m_roots[a] = m_model.entries[parent].node->DetachChild(m_model.entries[a].node);
        auto& siblings = m_model.entries[parent].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), a));
        m_model.entries[a].parent = -1;
      }
    }
    for (int i = 0; i < static_cast<int>(m_model.entries.size()); ++i) {
      CheckEveryWalkFrom(i);
    }
    if (HasFailure()) {
      break;
    }
  }
}

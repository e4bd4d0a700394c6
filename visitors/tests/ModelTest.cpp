// SPDX-License-Identifier: MIT
// Random forests against a plain model: every walk from every node, in every form, and every
// strategy must yield what recursive walks over the model's child vectors yield. The forests
// are of the demo's classes, whose typed walks match by dynamic_cast, and of classes that
// declare classof, matched by it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "nodes/Nodes.h"
#include "tree/CloneUnique.h"
#include "tree/CommonAncestor.h"
#include "tree/Compare.h"
#include "tree/Flatten.h"
#include "tree/GenericTree.h"
#include "tree/Kinds.h"
#include "tree/Path.h"
#include "tree/SortSubtree.h"
#include "tree/Swap.h"
#include "tree/tests/KindTree.h"
#if GENERICTREE_PMR
#include "tree/Resource.h"
#include "tree/tests/CountingResource.h"
#endif
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"
#include "visitors/tests/Recorder.h"

namespace {

// The model: nodes by index, each with its class and its children's indices.
template <class TNode>
struct CModel {
  struct CEntry {
    TNode* node;
    char kind;  // one of the classes' kinds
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
  // Pre-order with each node's depth below i.
  void PreOrderWithDepth(int i, std::size_t depth, std::vector<std::pair<int, std::size_t>>& out) const {
    out.emplace_back(i, depth);
    for (int child : entries[i].children) PreOrderWithDepth(child, depth + 1, out);
  }
  // The levels below i: 0 for a leaf.
  std::size_t Height(int i) const {
    std::size_t height = 0;
    for (int child : entries[i].children) height = std::max(height, Height(child) + 1);
    return height;
  }
  // The indices of the children taken from i's root down to i.
  std::vector<std::size_t> Path(int i) const {
    std::vector<std::size_t> path;
    for (int up = i; entries[up].parent >= 0; up = entries[up].parent) {
      const std::vector<int>& siblings = entries[entries[up].parent].children;
      path.insert(path.begin(), static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), up) - siblings.begin()));
    }
    return path;
  }
  std::vector<int> Ancestors(int i) const {
    std::vector<int> up;
    for (int p = entries[i].parent; p >= 0; p = entries[p].parent) up.push_back(p);
    return up;
  }
  // The naive lowest common ancestor: the first of b's ancestors (b included) that is one of
  // a's (a included); -1 for two trees.
  int CommonAncestor(int a, int b) const {
    std::vector<int> fromA = Ancestors(a);
    fromA.insert(fromA.begin(), a);
    for (int up = b; up >= 0; up = entries[up].parent) {
      if (std::find(fromA.begin(), fromA.end(), up) != fromA.end()) return up;
    }
    return -1;
  }
  // The first pair in pre-order where x's and y's subtrees differ in class or shape: true,
  // with the pair (-1 where a node is missing), or false when they are the same.
  bool Mismatch(int x, int y, std::pair<int, int>& pair) const {
    if (entries[x].kind != entries[y].kind) {
      pair = {x, y};
      return true;
    }
    const std::vector<int>& cx = entries[x].children;
    const std::vector<int>& cy = entries[y].children;
    for (std::size_t k = 0; k < std::max(cx.size(), cy.size()); ++k) {
      if (k >= cx.size() || k >= cy.size()) {
        pair = {k < cx.size() ? cx[k] : -1, k < cy.size() ? cy[k] : -1};
        return true;
      }
      if (Mismatch(cx[k], cy[k], pair)) return true;
    }
    return false;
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

// The demo's classes, matched by dynamic_cast: 'b' CNodeBase, '1' CNodeDerived1, '2'
// CNodeDerived2.
struct CDemoClasses {
  using node = CNodeBase;
  static constexpr std::string_view kKinds = "b12";
  static constexpr bool kVisitable = true;  // the strategies walk them too

  // call(std::type_identity<the class of kind>{}).
  template <class TCall>
  static decltype(auto) WithClass(char kind, TCall call) {
    switch (kind) {
      case '1': return call(std::type_identity<CNodeDerived1>{});
      case '2': return call(std::type_identity<CNodeDerived2>{});
      default: return call(std::type_identity<CNodeBase>{});
    }
  }
  // Whether a node of `kind` is one of `wanted`'s class.
  static bool Matches(char kind, char wanted) { return wanted == 'b' || kind == wanted; }
};

// Classes that say their kind, matched by classof: 'b' the node class, '1' a class with
// subclasses (a range of kinds), '3' one of them, '2' a leaf class.
struct CKindClasses {
  using node = KindTree::CNode<true>;
  static constexpr std::string_view kKinds = "b123";
  static constexpr bool kVisitable = false;

  template <class TCall>
  static decltype(auto) WithClass(char kind, TCall call) {
    switch (kind) {
      case '1': return call(std::type_identity<KindTree::CGroup<true>>{});
      case '2': return call(std::type_identity<KindTree::CLeaf<true>>{});
      case '3': return call(std::type_identity<KindTree::CGroupA<true>>{});
      default: return call(std::type_identity<KindTree::CNode<true>>{});
    }
  }
  static bool Matches(char kind, char wanted) { return wanted == 'b' || kind == wanted || (wanted == '1' && kind == '3'); }
};

// A new root of the class `kind` names, in `resource` (null: on the heap).
template <class TClasses>
std::unique_ptr<typename TClasses::node> Make(char kind, [[maybe_unused]] Types::Detail::CMemoryResource* resource) {
  return TClasses::WithClass(kind, [&](auto type) -> std::unique_ptr<typename TClasses::node> {
    using U = typename decltype(type)::type;
#if GENERICTREE_PMR
    if (resource != nullptr) {
      return Types::MakeNode<U>(*resource);
    }
#endif
    return std::make_unique<U>();
  });
}

template <class TClasses>
class RandomForests : public ::testing::Test {
 protected:
  using CNode = typename TClasses::node;
  using CModel = ::CModel<CNode>;

  // Owning roots by model index.
  std::vector<std::unique_ptr<CNode>> m_roots;
  CModel m_model;
  Types::Detail::CMemoryResource* m_resource = nullptr;  // where the forest's nodes live; null: the heap

  int Add(std::unique_ptr<CNode> node, char kind) {
    m_model.entries.push_back({node.get(), kind, -1, {}});
    m_roots.resize(m_model.entries.size());
    m_roots.back() = std::move(node);
    return static_cast<int>(m_model.entries.size()) - 1;
  }

  // Registers `clone`, checking node by node that it mirrors `source`'s subtree.
  int RegisterClone(CNode* clone, int source) {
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

  int IndexOf(const CNode* node) const {
    for (std::size_t i = 0; i < m_model.entries.size(); ++i) {
      // A live node may have the address of one destroyed before.
      if (m_model.entries[i].alive && m_model.entries[i].node == node) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<const CNode*> Nodes(const std::vector<int>& indices) const {
    std::vector<const CNode*> nodes;
    for (int i : indices) nodes.push_back(m_model.entries[i].node);
    return nodes;
  }

  std::vector<int> Filter(const std::vector<int>& indices, char wanted) const {
    std::vector<int> kept;
    for (int i : indices) {
      if (TClasses::Matches(m_model.entries[i].kind, wanted)) kept.push_back(i);
    }
    return kept;
  }

  template <class TIterator>
  static std::vector<const CNode*> Walk(TIterator first, TIterator last) {
    std::vector<const CNode*> nodes;
    for (; first != last; ++first) nodes.push_back(*first);
    return nodes;
  }
  // From `last` back to `first`, by --.
  template <class TIterator>
  static std::vector<const CNode*> WalkBack(TIterator first, TIterator last) {
    std::vector<const CNode*> nodes;
    while (last != first) nodes.push_back(*--last);
    return nodes;
  }
  static std::vector<const CNode*> Reversed(std::vector<const CNode*> nodes) {
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
  }

  template <class U>
  void CheckTyped(int i, char wanted) {
    CNode& node = *m_model.entries[i].node;
    const CNode& constNode = node;
    const std::vector<const CNode*> children = Nodes(Filter(m_model.entries[i].children, wanted));
    std::vector<int> preOrder;
    m_model.PreOrder(i, preOrder);
    const std::vector<const CNode*> subtree = Nodes(Filter(preOrder, wanted));
    EXPECT_EQ(Walk(node.template typed_begin<U>(), node.template typed_end<U>()), children);
    EXPECT_EQ(Walk(constNode.template typed_begin<U>(), constNode.template typed_end<U>()), children);
    EXPECT_EQ(Walk(node.template typed_deep_begin<U>(), node.template typed_deep_end<U>()), subtree);
    EXPECT_EQ(Walk(constNode.template typed_deep_begin<U>(), constNode.template typed_deep_end<U>()), subtree);
    const bool isU = TClasses::Matches(m_model.entries[i].kind, wanted);
    EXPECT_EQ(Types::IsA<U>(&constNode), isU);
    EXPECT_EQ(Types::DynCast<U>(&node), isU ? dynamic_cast<U*>(&node) : nullptr);
  }

  template <template <class, class> class TStrategy>
  std::vector<const CNode*> Visit(int i) {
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

  CNode& NodeAt(int i) const { return *m_model.entries[i].node; }

  template <class TBelow>
  static char RandomKind(TBelow& below) {
    return TClasses::kKinds[static_cast<std::size_t>(below(static_cast<int>(TClasses::kKinds.size())))];
  }

  // A child of `parent` to insert or move before, or -1 for the end.
  template <class TBelow>
  int RandomPosition(int parent, TBelow& below) const {
    const std::vector<int>& children = m_model.entries[parent].children;
    const int at = below(static_cast<int>(children.size()) + 1);
    return at == static_cast<int>(children.size()) ? -1 : children[at];
  }
  typename CNode::const_iterator PositionIn(int parent, int before) {
    return before < 0 ? NodeAt(parent).end() : NodeAt(parent).PositionOf(&NodeAt(before));
  }

  // One random edit of node a (and node b) on the forest and on the model alike.
  template <class TBelow>
  void Edit(int choice, int a, int b, TBelow& below) {
    typename CModel::CEntry& entryA = m_model.entries[a];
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
      const char kind = RandomKind(below);
      CNode* node = TClasses::WithClass(kind, [&](auto type) -> CNode* {
        using U = typename decltype(type)::type;
        if constexpr (std::is_same_v<U, CNode>) {
          return &NodeAt(b).EmplaceChild();
        } else {
          return &NodeAt(b).template EmplaceChild<U>();
        }
      });
      m_model.entries.push_back({node, kind, -1, {}});
      m_roots.resize(m_model.entries.size());
      m_model.Link(static_cast<int>(m_model.entries.size()) - 1, b, -1);
    } else if (choice < 45) {  // a copy of a's subtree, a new root
      if (m_model.entries.size() >= 80) return;
      // Into the forest's resource, as CloneUnique copies; Clone() itself makes heap copies.
      std::unique_ptr<CNode> clone =
          m_resource != nullptr ? Types::CloneUnique(*entryA.node) : std::unique_ptr<CNode>(entryA.node->Clone());
      const int index = RegisterClone(clone.get(), a);
      m_roots[index] = std::move(clone);
    } else if (choice < 53) {  // a detached, a root again
      if (entryA.parent < 0) return;
      m_roots[a] = NodeAt(entryA.parent).DetachChild(entryA.node);
      m_model.Unlink(a);
    } else if (choice < 61) {  // a erased with its subtree
      if (entryA.parent < 0) return;
      CNode& parent = NodeAt(entryA.parent);
      const auto& siblings = m_model.entries[entryA.parent].children;
      const auto next = std::find(siblings.begin(), siblings.end(), a) + 1;
      const CNode* expectedNext = next == siblings.end() ? nullptr : m_model.entries[*next].node;
      const auto after = parent.EraseChild(parent.PositionOf(entryA.node));
      EXPECT_EQ(after == parent.end() ? nullptr : *after, expectedNext) << "EraseChild returns the next position";
      m_model.Kill(a);
      m_model.Unlink(a);
    } else if (choice < 67) {  // b's children of class '2' erased
      std::vector<int>& children = m_model.entries[b].children;
      const auto kept = std::stable_partition(children.begin(), children.end(),
                                              [&](int c) { return !TClasses::Matches(m_model.entries[c].kind, '2'); });
      const auto erasedCount = static_cast<std::size_t>(children.end() - kept);
      const std::size_t erased = TClasses::WithClass('2', [&](auto type) {
        return NodeAt(b).EraseChildrenIf([](const CNode* c) { return Types::IsA<typename decltype(type)::type>(c); });
      });
      EXPECT_EQ(erased, erasedCount);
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
    } else if (choice < 89) {  // b's children, a range of them, or every level below b, sorted by class name, stably
      auto byName = [](const CNode* x, const CNode* y) { return x->GetName() < y->GetName(); };
      std::vector<int>& children = m_model.entries[b].children;
      const auto modelOrder = [&](int x, int y) { return byName(m_model.entries[x].node, m_model.entries[y].node); };
      if (choice < 85) {
        NodeAt(b).SortChildren(byName);
        std::stable_sort(children.begin(), children.end(), modelOrder);
      } else if (choice == 88) {  // every level of b's subtree
        Types::SortSubtree(NodeAt(b), byName);
        std::vector<int> subtree;
        m_model.PreOrder(b, subtree);
        for (int node : subtree) {
          std::stable_sort(m_model.entries[node].children.begin(), m_model.entries[node].children.end(), modelOrder);
        }
      } else {
        const auto [first, last] = RandomRange(b, below);
        NodeAt(b).SortChildren(ChildPosition(b, first), ChildPosition(b, last), byName);
        std::stable_sort(children.begin() + static_cast<std::ptrdiff_t>(first), children.begin() + static_cast<std::ptrdiff_t>(last),
                         modelOrder);
      }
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
      const typename CModel::CEntry& entry = m_model.entries[i];
      if (!entry.alive) continue;
      SCOPED_TRACE("node " + std::to_string(i));
      const CNode* parent = entry.parent < 0 ? nullptr : m_model.entries[entry.parent].node;
      ASSERT_EQ(entry.node->GetParent(), parent);
#if GENERICTREE_PMR
      ASSERT_EQ(Types::ResourceOf(*entry.node), m_resource) << "every node where the forest's are";
#endif
      ASSERT_EQ(Walk(entry.node->begin(), entry.node->end()), Nodes(entry.children));
      const CNode* previous = nullptr;
      for (const CNode* child : std::as_const(*entry.node).children()) {
        ASSERT_EQ(child->GetPrevSibling(), previous);
        previous = child;
      }
      ASSERT_EQ(entry.node->GetLastChild(), previous);
    }
  }

  void CheckEveryWalkFrom(int i) {
    SCOPED_TRACE("from node " + std::to_string(i));
    const typename CModel::CEntry& entry = m_model.entries[i];
    CNode& node = *entry.node;
    const CNode& constNode = node;
    const CNode* parent = entry.parent < 0 ? nullptr : m_model.entries[entry.parent].node;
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

    for (const char wanted : TClasses::kKinds) {
      TClasses::WithClass(wanted, [&](auto type) { CheckTyped<typename decltype(type)::type>(i, wanted); });
    }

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

    // Each walk that goes both ways, walked back from its end, is its forward walk reversed.
    EXPECT_EQ(WalkBack(node.subtree().begin(), node.subtree().end()), Reversed(Nodes(preOrder)));
    EXPECT_EQ(WalkBack(constNode.subtree().begin(), constNode.subtree().end()), Reversed(Nodes(preOrder)));
    EXPECT_EQ(WalkBack(node.deep_begin(), node.deep_end()), Reversed(Nodes(preOrder)));
    EXPECT_EQ(WalkBack(node.postorder_begin(), node.postorder_end()), Reversed(Nodes(postOrder)));
    EXPECT_EQ(WalkBack(constNode.postorder_subtree().begin(), constNode.postorder_subtree().end()), Reversed(Nodes(postOrder)));
    std::vector<int> passesBack;
    for (auto it = node.fullorder_subtree().end(); it != node.fullorder_subtree().begin();) {
      const auto [passed, leaving] = *--it;
      passesBack.push_back(leaving ? ~IndexOf(passed) : IndexOf(passed));
    }
    EXPECT_EQ(passesBack, std::vector<int>(fullOrder.rbegin(), fullOrder.rend()));
    // And the deep_begin() pair goes on back to the root, through the nodes before this one.
    std::vector<int> wholeTree;
    m_model.PreOrder(m_model.Root(i), wholeTree);
    const auto at = std::find(wholeTree.begin(), wholeTree.end(), i);
    EXPECT_EQ(WalkBack(m_model.entries[m_model.Root(i)].node->deep_begin(), node.deep_begin()),
              Reversed(Nodes(std::vector<int>(wholeTree.begin(), at))));

    if constexpr (TClasses::kVisitable) {
      EXPECT_EQ(Visit<Types::CVisitorTopToBottom>(i), Nodes(preOrder));
      EXPECT_EQ(Visit<Types::CVisitorBottomToTop>(i), Nodes(postOrder));
      EXPECT_EQ(Visit<Types::CVisitorLeftToRight>(i), Nodes(leftToRight));
    }
  }

  // A root to give the tree in an edit: b's, when b is a root outside a's tree (so giving it
  // closes no cycle), else a new node of a random class.
  template <class TBelow>
  int RootToGive(int a, int b, TBelow& below) {
    if (m_model.entries[b].parent < 0 && m_model.Root(a) != b) return b;
    const char kind = RandomKind(below);
    return Add(Make<TClasses>(kind, m_resource), kind);
  }

  // A live node with two children or more, from a random start; else `fallback`.
  template <class TBelow>
  int RandomParent(int fallback, TBelow& below) const {
    const int count = static_cast<int>(m_model.entries.size());
    const int start = below(count);
    for (int step = 0; step < count; ++step) {
      const int i = (start + step) % count;
      if (m_model.entries[i].alive && m_model.entries[i].children.size() >= 2) return i;
    }
    return fallback;
  }

  // A random range [first, last) of i's children, as indices into them; one in eight empty.
  template <class TBelow>
  std::pair<std::size_t, std::size_t> RandomRange(int i, TBelow& below) const {
    const int count = static_cast<int>(m_model.entries[i].children.size());
    if (count == 0 || below(8) == 0) {
      const auto at = static_cast<std::size_t>(below(count + 1));
      return {at, at};
    }
    const int first = below(count);
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(first + 1 + below(count - first))};
  }
  typename CNode::iterator ChildPosition(int parent, std::size_t index) {
    const std::vector<int>& children = m_model.entries[parent].children;
    return index == children.size() ? NodeAt(parent).end() : NodeAt(parent).PositionOf(&NodeAt(children[index]));
  }

  // One random reshaping edit of node a (and node b) on the forest and on the model alike.
  template <class TBelow>
  void Reshape(int choice, int a, int b, TBelow& below) {
    const int parent = m_model.entries[a].parent;
    if (choice < 12) {  // a erased by pointer
      if (parent < 0) return;
      NodeAt(parent).EraseChild(&NodeAt(a));
      m_model.Kill(a);
      m_model.Unlink(a);
    } else if (choice < 25) {  // a new node emplaced before a random child of b
      const int before = RandomPosition(b, below);
      const char kind = RandomKind(below);
      CNode* node = TClasses::WithClass(kind, [&](auto type) -> CNode* {
        using U = typename decltype(type)::type;
        if constexpr (std::is_same_v<U, CNode>) {
          return &NodeAt(b).EmplaceChild(PositionIn(b, before));
        } else if (kind == '1') {
          return &NodeAt(b).template EmplaceChildAt<U>(PositionIn(b, before));
        } else {
          return &NodeAt(b).template EmplaceChild<U>(PositionIn(b, before));
        }
      });
      m_model.entries.push_back({node, kind, -1, {}});
      m_roots.resize(m_model.entries.size());
      m_model.Link(static_cast<int>(m_model.entries.size()) - 1, b, before);
    } else if (choice < 40) {  // a replaced by a root
      if (parent < 0) return;
      const int given = RootToGive(a, b, below);
      m_roots[a] = NodeAt(parent).ReplaceChild(NodeAt(parent).PositionOf(&NodeAt(a)), std::move(m_roots[given]));
      std::replace(m_model.entries[parent].children.begin(), m_model.entries[parent].children.end(), a, given);
      m_model.entries[given].parent = parent;
      m_model.entries[a].parent = -1;
    } else if (choice < 55) {  // a range of b's children, or of another node's, wrapped in a root
      b = choice < 48 ? RandomParent(b, below) : b;
      const auto [first, last] = RandomRange(b, below);
      const int given = RootToGive(b, a, below);
      CNode& wrapper = NodeAt(b).WrapChildren(ChildPosition(b, first), ChildPosition(b, last), std::move(m_roots[given]));
      EXPECT_EQ(&wrapper, &NodeAt(given));
      std::vector<int>& children = m_model.entries[b].children;
      const std::vector<int> range(children.begin() + static_cast<std::ptrdiff_t>(first), children.begin() + static_cast<std::ptrdiff_t>(last));
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(first), children.begin() + static_cast<std::ptrdiff_t>(last));
      children.insert(children.begin() + static_cast<std::ptrdiff_t>(first), given);
      m_model.entries[given].parent = b;
      for (int child : range) {
        m_model.entries[given].children.push_back(child);
        m_model.entries[child].parent = given;
      }
    } else if (choice < 70) {  // a unwrapped, or a leaf's parent
      if (parent < 0) return;
      const int grandparent = m_model.entries[parent].parent;
      if (m_model.entries[a].children.empty() && grandparent >= 0) {
        Reshape(choice, parent, b, below);
        return;
      }
      m_roots[a] = NodeAt(parent).UnwrapChild(NodeAt(parent).PositionOf(&NodeAt(a)));
      std::vector<int>& siblings = m_model.entries[parent].children;
      const auto at = siblings.erase(std::find(siblings.begin(), siblings.end(), a));
      siblings.insert(at, m_model.entries[a].children.begin(), m_model.entries[a].children.end());
      for (int child : m_model.entries[a].children) m_model.entries[child].parent = parent;
      m_model.entries[a].children.clear();
      m_model.entries[a].parent = -1;
    } else if (choice >= 94) {  // a and b swapped with their subtrees, in one tree or two
      const int parentOfB = m_model.entries[b].parent;
      if (parent < 0 || parentOfB < 0 || m_model.IsInSubtree(a, b) || m_model.IsInSubtree(b, a)) return;
      Types::SwapSubtrees(NodeAt(a), NodeAt(b));
      std::vector<int>& siblingsOfA = m_model.entries[parent].children;
      std::vector<int>& siblingsOfB = m_model.entries[parentOfB].children;
      std::iter_swap(std::find(siblingsOfA.begin(), siblingsOfA.end(), a), std::find(siblingsOfB.begin(), siblingsOfB.end(), b));
      m_model.entries[a].parent = parentOfB;
      m_model.entries[b].parent = parent;
    } else {  // a range from a on, or of a's children, moved before a random child of b, in any tree
      const int source = choice < 80 ? RandomParent(a, below) : parent >= 0 && choice < 90 ? parent : a;
      std::vector<int>& from = m_model.entries[source].children;
      auto [first, last] = RandomRange(source, below);
      if (source == parent) {
        first = static_cast<std::size_t>(std::find(from.begin(), from.end(), a) - from.begin());
        last = first + 1 + static_cast<std::size_t>(below(static_cast<int>(from.size() - first)));
      }
      const std::vector<int> range(from.begin() + static_cast<std::ptrdiff_t>(first), from.begin() + static_cast<std::ptrdiff_t>(last));
      for (int node : range) {
        if (m_model.IsInSubtree(b, node)) return;  // b would be below the range it takes in
      }
      const int before = RandomPosition(b, below);
      if (std::find(range.begin(), range.end(), before) != range.end() && before != range.front()) return;
      NodeAt(b).MoveChildren(PositionIn(b, before), ChildPosition(source, first), ChildPosition(source, last));
      if (range.empty() || before == range.front()) return;
      for (int node : range) m_model.Unlink(node);
      for (int node : range) m_model.Link(node, b, before);
    }
  }

  // The new walks and measures from node i, and comparisons with a few other nodes.
  void CheckQueriesFrom(int i) {
    SCOPED_TRACE("queries from node " + std::to_string(i));
    const typename CModel::CEntry& entry = m_model.entries[i];
    CNode& node = *entry.node;
    const CNode& constNode = node;

    std::vector<std::pair<int, std::size_t>> withDepth;
    m_model.PreOrderWithDepth(i, 0, withDepth);
    std::vector<std::pair<int, std::size_t>> walked;
    for (auto [passed, depth] : constNode.subtree_with_depth()) walked.emplace_back(IndexOf(passed), depth);
    EXPECT_EQ(walked, withDepth);
    std::size_t deepest = 0, passes = 0;
    for (auto [passed, leaving, depth] : node.fullorder_subtree_with_depth()) {
      ++passes;
      EXPECT_EQ(depth, passed->GetDepth() - node.GetDepth());
      deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(passes, 2 * withDepth.size());
    std::vector<int> leaves;
    for (auto [index, depth] : withDepth) {
      if (m_model.entries[index].children.empty()) leaves.push_back(index);
    }
    EXPECT_EQ(Walk(node.leaves().begin(), node.leaves().end()), Nodes(leaves));
    for (std::size_t level = 0; level <= deepest + 1; ++level) {
      std::vector<int> atLevel;
      for (auto [index, depth] : withDepth) {
        if (depth == level) atLevel.push_back(index);
      }
      EXPECT_EQ(Walk(constNode.level(level).begin(), constNode.level(level).end()), Nodes(atLevel)) << "level " << level;
    }
    EXPECT_EQ(Walk(constNode.ancestors().begin(), constNode.ancestors().end()), Nodes(m_model.Ancestors(i)));
    for (std::size_t k = 0; k <= entry.children.size(); ++k) {
      EXPECT_EQ(node.GetChild(k), k < entry.children.size() ? m_model.entries[entry.children[k]].node : nullptr);
    }
    EXPECT_EQ(node.GetSubtreeSize(), withDepth.size());
    EXPECT_EQ(node.GetHeight(), m_model.Height(i));
    const std::vector<std::size_t> path = m_model.Path(i);
    EXPECT_EQ(node.GetIndex(), path.empty() ? 0 : path.back());
    EXPECT_EQ(Types::PathOf(constNode), path);
    const CNode& root = *m_model.entries[m_model.Root(i)].node;
    EXPECT_EQ(Types::NodeAt(root, path), &constNode) << "the path leads back to the node";
    std::vector<std::size_t> pastTheLast = path;
    pastTheLast.push_back(entry.children.size());
    EXPECT_EQ(Types::NodeAt(root, pastTheLast), nullptr);

    // The node's flattened form is the model's pre-order with depths, and builds it back.
    std::vector<std::pair<std::size_t, char>> flat;
    Types::Flatten(node, std::back_inserter(flat), [&](const CNode& n) { return m_model.entries[IndexOf(&n)].kind; });
    ASSERT_EQ(flat.size(), withDepth.size());
    for (std::size_t k = 0; k < flat.size(); ++k) {
      EXPECT_EQ(flat[k], std::make_pair(withDepth[k].second, m_model.entries[withDepth[k].first].kind));
    }
    const std::unique_ptr<CNode> rebuilt =
        Types::Unflatten(flat.begin(), flat.end(), [this](char kind) { return Make<TClasses>(kind, m_resource); });
    EXPECT_TRUE(Types::Equal(node, *rebuilt, SameClass));

    const int count = static_cast<int>(m_model.entries.size());
    for (int step = 1, checked = 0; step < count && checked < 8; ++step) {
      const int j = (i + step) % count;
      if (!m_model.entries[j].alive) continue;
      ++checked;
      const CNode& other = *m_model.entries[j].node;
      const int common = m_model.CommonAncestor(i, j);
      EXPECT_EQ(Types::LowestCommonAncestor(&constNode, &other), common < 0 ? nullptr : m_model.entries[common].node);
      EXPECT_EQ(node.IsAncestorOf(other), common == i) << "with node " << j;
      std::pair<int, int> expected{-1, -1};
      const bool differ = m_model.Mismatch(i, j, expected);
      const auto [x, y] = Types::Mismatch(constNode, other, SameClass);
      EXPECT_EQ(x, expected.first < 0 ? nullptr : m_model.entries[expected.first].node) << "with node " << j;
      EXPECT_EQ(y, expected.second < 0 ? nullptr : m_model.entries[expected.second].node) << "with node " << j;
      EXPECT_EQ(Types::Equal(constNode, other, SameClass), !differ) << "with node " << j;
    }
  }

  static bool SameClass(const CNode& a, const CNode& b) { return typeid(a) == typeid(b); }

  // 300 random forests, each edited at random and checked after every edit, then walked from
  // every node. With `reshaping`, half the edits are reshaping ones (and the forest stops
  // growing at 120 nodes), and every query is checked from every node too. Every third forest
  // lives in a memory resource, all its nodes and copies, and gives it all back.
  void RunForests(bool reshaping) {
    constexpr int kForests = 300;
    for (int seed = 1; seed <= kForests; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
      auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
#if GENERICTREE_PMR
      TestTree::CCountingResource resource;
      m_resource = seed % 3 == 0 ? &resource : nullptr;
#endif
      m_model = {};

      const int size = 1 + below(40);
      for (int i = 0; i < size; ++i) {
        const char kind = RandomKind(below);
        Add(Make<TClasses>(kind, m_resource), kind);
      }
      const int operations = size * 3;
      for (int step = 0; step < operations && (!reshaping || m_model.entries.size() < 120); ++step) {
        const int a = RandomAlive(below);
        const int b = RandomAlive(below);
        if (a < 0) break;
        if (!reshaping || below(2) == 0) {
          Edit(below(100), a, b, below);
        } else {
          Reshape(below(100), a, b, below);
        }
        CheckStructure();
      }
      for (int i = 0; i < static_cast<int>(m_model.entries.size()); ++i) {
        if (!m_model.entries[i].alive) continue;
        CheckEveryWalkFrom(i);
        if (reshaping) CheckQueriesFrom(i);
      }
      m_roots.clear();
#if GENERICTREE_PMR
      EXPECT_EQ(resource.Live(), 0u) << "every node of the forest back in its resource";
#endif
      if (HasFailure()) {
        break;
      }
    }
  }
};

}  // namespace

using ClassSets = ::testing::Types<CDemoClasses, CKindClasses>;
class ClassSetNames {
 public:
  template <class TClasses>
  static std::string GetName(int) {
    return std::is_same_v<TClasses, CDemoClasses> ? "DemoClasses" : "ClassesWithClassof";
  }
};
TYPED_TEST_SUITE(RandomForests, ClassSets, ClassSetNames);

TYPED_TEST(RandomForests, EveryEditAndWalkMatchesTheModel) { this->RunForests(false); }

// The same forests, edited by the reshaping edits as well, and every query checked too.
TYPED_TEST(RandomForests, EveryReshapeAndQueryMatchesTheModel) { this->RunForests(true); }

// SPDX-License-Identifier: MIT
// libFuzzer target: the input is a sequence of operations on a forest of demo nodes (make,
// append or insert a root under a node of another tree, emplace, clone, detach, erase one
// child or by a predicate, clear, move, sort, walk and check, destroy a root). Every walk is
// checked against invariants that hold for any tree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "nodes/Nodes.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"

namespace {

// Replays the input three bytes at a time, as one operation and two operands on a CForest, and
// aborts through Check when a tree disagrees with what is expected of it. CForest keeps two lists
// that must stay in step: m_nodes points at the live nodes, m_roots owns the trees they belong to.
// Operands are taken modulo the size of a list, so a byte picks an existing entry. Operations that
// free nodes call Forget first, while the doomed subtrees can still be walked, and CheckAll
// compares both lists at the end. kMaxNodes caps m_nodes.
constexpr std::size_t kMaxNodes = 200;

// Must stay a function whose argument is evaluated in each build: Insert and Erase change the tree
// inside the condition they pass.
void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The strategy takes the counter itself as its first argument, and the using-declaration keeps the
// inherited Visit overloads visible, which the override below would otherwise hide.
template <template <class, class> class TStrategy>
class CCounter : public CVisitorBase, public TStrategy<CCounter<TStrategy>, CNodeBase> {
 public:
  using CVisitorBase::Visit;
  void Visit(CNodeBase& node) override {
    m_visited.push_back(&node);
  }
  std::vector<const CNodeBase*> m_visited;
};

// Sorted by address, so the result compares as a set whatever order the strategy visits in. A node
// visited twice stays in twice and so fails the comparison.
template <template <class, class> class TStrategy>
std::vector<const CNodeBase*> Visited(CNodeBase& node) {
  CCounter<TStrategy> counter;
  counter.Traverse(&node);
  std::sort(counter.m_visited.begin(), counter.m_visited.end());
  return counter.m_visited;
}

// Climbs the parent links. A node counts as being in its own subtree, and a null `node` gives
// false.
bool IsIn(const CNodeBase* node, const CNodeBase* top) {
  for (; node != nullptr; node = node->GetParent()) {
    if (node == top) {
      return true;
    }
  }
  return false;
}

// Checks the class-filtered walks against dynamic_cast and returns how many nodes the deep one
// passed. `subtree` must be the pre-order of `node`, because the deep walk is matched against it
// in order.
template <class U>
std::size_t CheckTyped(const CNodeBase& node, const std::vector<const CNodeBase*>& subtree) {
  std::size_t children = 0;
  for (auto it = node.typed_begin<U>(); it != node.typed_end<U>(); ++it) {
    Check(*it != nullptr && (*it)->GetParent() == &node);
    ++children;
  }
  Check(children == static_cast<std::size_t>(std::count_if(node.begin(), node.end(), [](const CNodeBase* c) {
          return dynamic_cast<const U*>(c) != nullptr;
        })));
  std::size_t deep = 0;
  auto expected = subtree.begin();
  // `expected` skips the nodes that are not a U. With U = CNodeDerived1 and a subtree of base,
  // derived1, base, derived1, the walk must yield entry 1, then entry 3.
  for (auto it = node.typed_deep_begin<U>(); it != node.typed_deep_end<U>(); ++it, ++expected) {
    while (expected != subtree.end() && dynamic_cast<const U*>(*expected) == nullptr) {
      ++expected;
    }
    Check(expected != subtree.end() && *it == *expected);
    ++deep;
  }
  return deep;
}

// Every walk from `node`, checked against each other and against the parent links.
void CheckWalks(CNodeBase& node) {
  std::vector<const CNodeBase*> subtree;
  // This pre-order is the reference for the walks below.
  for (auto it = node.deep_begin(); it != node.deep_end(); ++it) {
    Check(IsIn(*it, &node));
    subtree.push_back(*it);
  }
  Check(!subtree.empty() && subtree.front() == &node);
  // The end of the deep walk is dereferenced on purpose: it must give null or a node outside the
  // subtree.
  const CNodeBase* after = *node.deep_end();
  Check(after == nullptr || !IsIn(after, &node));

  const std::size_t all = CheckTyped<CNodeBase>(node, subtree);
  const std::size_t ones = CheckTyped<CNodeDerived1>(node, subtree);
  const std::size_t twos = CheckTyped<CNodeDerived2>(node, subtree);
  // Each node is a CNodeBase, while the two derived classes are disjoint. For three plain nodes,
  // two CNodeDerived1 and one CNodeDerived2, `all` is 6 and `ones + twos` is 3.
  Check(all == subtree.size() && ones + twos <= all);

  std::vector<const CNodeBase*> sorted = subtree;
  std::sort(sorted.begin(), sorted.end());
  // Equal neighbours after sorting would mean that the walk reached a node twice.
  Check(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
  // The full-order walk passes each node on entering in pre-order and on leaving in post-order.
  std::vector<const CNodeBase*> entered, left;
  for (auto [passed, leaving] : node.fullorder_subtree()) {
    (leaving ? left : entered).push_back(passed);
  }
  Check(entered == subtree);
  Check(std::vector<const CNodeBase*>(node.postorder_begin(), node.postorder_end()) == left);
  Check(!left.empty() && left.back() == &node);
  // Compared only as a set, so no place of a node among its children is assumed.
  std::vector<const CNodeBase*> inorder(node.inorder_begin(), node.inorder_end());
  std::sort(inorder.begin(), inorder.end());
  Check(inorder == sorted);

  Check(Visited<Types::CVisitorTopToBottom>(node) == sorted);
  Check(Visited<Types::CVisitorBottomToTop>(node) == sorted);
  Check(Visited<Types::CVisitorLeftToRight>(node) == sorted);
}

class CForest {
 public:
  void Make(std::uint8_t kind) {
    if (m_nodes.size() >= kMaxNodes) {
      return;
    }
    std::unique_ptr<CNodeBase> node;
    switch (kind % 3) {
      case 0: node = std::make_unique<CNodeBase>(); break;
      case 1: node = std::make_unique<CNodeDerived1>(); break;
      default: node = std::make_unique<CNodeDerived2>(); break;
    }
    // The address is taken before the move below leaves `node` null.
    m_nodes.push_back(node.get());
    m_roots.push_back(std::move(node));
  }

  void Append(std::uint8_t root, std::uint8_t target) {
    if (m_roots.empty() || m_nodes.empty()) {
      return;
    }
    const std::size_t r = root % m_roots.size();
    CNodeBase* parent = m_nodes[target % m_nodes.size()];
    // Also true when the parent is the root itself, so with a single tree in the forest this
    // returns.
    if (IsIn(parent, m_roots[r].get())) {
      return;  // would close a cycle
    }
    // Only ownership changes hands: m_nodes stays as it is, and the emptied slot in m_roots is
    // erased next.
    parent->AddChild(std::move(m_roots[r]));
    m_roots.erase(m_roots.begin() + static_cast<std::ptrdiff_t>(r));
  }

  void Clone(std::uint8_t source) {
    if (m_nodes.empty()) {
      return;
    }
    CNodeBase* node = m_nodes[source % m_nodes.size()];
    // The whole subtree is counted before copying, so the cap holds afterwards: with 150 live
    // nodes a subtree of 50 is cloned and one of 51 is not.
    const auto size = static_cast<std::size_t>(std::distance(node->deep_begin(), node->deep_end()));
    if (m_nodes.size() + size > kMaxNodes) {
      return;
    }
    std::unique_ptr<CNodeBase> copy(node->Clone());
    // The copy must be a root even when its source has a parent.
    Check(copy->GetParent() == nullptr && copy->GetName() == node->GetName());
    for (CNodeBase* n : copy->subtree()) {
      m_nodes.push_back(n);
    }
    Check(static_cast<std::size_t>(std::distance(copy->deep_begin(), copy->deep_end())) == size);
    m_roots.push_back(std::move(copy));
  }

  void Detach(std::uint8_t which) {
    if (m_nodes.empty()) {
      return;
    }
    CNodeBase* node = m_nodes[which % m_nodes.size()];
    // A root is left alone, since m_roots owns it already. For other nodes the owner returned by
    // DetachChild goes into m_roots, and the node stays in m_nodes because it lives on.
    if (CNodeBase* parent = node->GetParent()) {
      const std::size_t children = parent->GetChildCount();
      m_roots.push_back(parent->DetachChild(node));
      Check(node->GetParent() == nullptr && parent->GetChildCount() == children - 1);
    }
  }

  void Insert(std::uint8_t root, std::uint8_t target) {
    if (m_roots.empty() || m_nodes.empty()) {
      return;
    }
    const std::size_t r = root % m_roots.size();
    CNodeBase* parent = m_nodes[target % m_nodes.size()];
    if (IsIn(parent, m_roots[r].get())) {
      return;
    }
    auto position = parent->begin();
    // The extra one makes the end a possible position. With two children, a byte of 5 gives 5 % 3
    // = 2, which inserts after both. The same byte has already chosen the tree.
    std::advance(position, static_cast<std::ptrdiff_t>(root % (parent->GetChildCount() + 1)));
    // Kept for the comparison below, since the move empties the slot.
    CNodeBase* child = m_roots[r].get();
    Check(*parent->InsertChild(position, std::move(m_roots[r])) == child && child->GetParent() == parent);
    m_roots.erase(m_roots.begin() + static_cast<std::ptrdiff_t>(r));
  }

  void Emplace(std::uint8_t kind, std::uint8_t target) {
    if (m_nodes.empty() || m_nodes.size() >= kMaxNodes) {
      return;
    }
    CNodeBase& parent = *m_nodes[target % m_nodes.size()];
    // The cast gives the inner conditional a common type, which pointers to two sibling classes
    // lack.
    CNodeBase* node = kind % 3 == 0   ? &parent.EmplaceChild()
                      : kind % 3 == 1 ? static_cast<CNodeBase*>(&parent.EmplaceChild<CNodeDerived1>())
                                      : &parent.EmplaceChild<CNodeDerived2>();
    Check(parent.GetLastChild() == node && node->GetParent() == &parent);
    m_nodes.push_back(node);
  }

  // Erases `which`'s subtree or, by class, every child of it that is a CNodeDerived2.
  void Erase(std::uint8_t which, bool byClass) {
    if (m_nodes.empty()) {
      return;
    }
    CNodeBase* node = m_nodes[which % m_nodes.size()];
    if (byClass) {
      // Collected before erasing, because Forget walks these subtrees and their number is compared
      // with the count that EraseChildrenIf returns.
      std::vector<CNodeBase*> doomed;
      for (CNodeBase* child : node->typed_children<CNodeDerived2>()) {
        doomed.push_back(child);
      }
      Forget(doomed);
      Check(node->EraseChildrenIf([](const CNodeBase* c) { return dynamic_cast<const CNodeDerived2*>(c) != nullptr; }) ==
            doomed.size());
      Check(node->typed_begin<CNodeDerived2>() == node->typed_end<CNodeDerived2>());
      return;
    }
    // A root has no parent to erase it from; Destroy handles those.
    CNodeBase* parent = node->GetParent();
    if (parent == nullptr) {
      return;
    }
    // Read while `node` is still alive. EraseChild must return the position of this sibling, or
    // the end if `node` was the last child.
    CNodeBase* next = node->GetNextSibling();
    Forget({node});
    const auto after = parent->EraseChild(parent->PositionOf(node));
    Check(after == parent->end() ? next == nullptr : *after == next);
  }

  void Clear(std::uint8_t which) {
    if (m_nodes.empty()) {
      return;
    }
    CNodeBase* node = m_nodes[which % m_nodes.size()];
    // Only the children's subtrees are forgotten; the node itself stays live.
    Forget(std::vector<CNodeBase*>(node->begin(), node->end()));
    node->ClearChildren();
    Check(node->IsLeaf());
  }

  // Moves `which` (not a root) before a child of `target`, unless that would close a cycle.
  void Move(std::uint8_t which, std::uint8_t target) {
    if (m_nodes.empty()) {
      return;
    }
    CNodeBase* node = m_nodes[which % m_nodes.size()];
    CNodeBase* parent = m_nodes[target % m_nodes.size()];
    // A root is owned by m_roots and not by a parent, so it cannot be moved between child lists.
    // IsIn also rejects a node as its own target.
    if (node->IsRoot() || IsIn(parent, node)) {
      return;
    }
    // When `node` is already a child of `parent`, it is counted here too, so the position may be
    // that of `node` itself.
    auto position = parent->begin();
    std::advance(position, static_cast<std::ptrdiff_t>(which % (parent->GetChildCount() + 1)));
    parent->MoveChild(position, node);
    Check(node->GetParent() == parent && *parent->PositionOf(node) == node);
  }

  void Sort(std::uint8_t which) {
    if (m_nodes.empty()) {
      return;
    }
    CNodeBase* node = m_nodes[which % m_nodes.size()];
    const std::size_t children = node->GetChildCount();
    // With only three names, ties are common; the check below asks for order and not for
    // stability.
    node->SortChildren([](const CNodeBase* a, const CNodeBase* b) { return a->GetName() < b->GetName(); });
    Check(node->GetChildCount() == children &&
          std::is_sorted(node->begin(), node->end(),
                         [](const CNodeBase* a, const CNodeBase* b) { return a->GetName() < b->GetName(); }));
  }

  void Walk(std::uint8_t which) {
    if (!m_nodes.empty()) {
      CheckWalks(*m_nodes[which % m_nodes.size()]);
    }
  }

  void Destroy(std::uint8_t which) {
    if (m_roots.empty()) {
      return;
    }
    const std::size_t r = which % m_roots.size();
    // Must come before the erase, which destroys the tree.
    Forget({m_roots[r].get()});
    m_roots.erase(m_roots.begin() + static_cast<std::ptrdiff_t>(r));
  }

  // Drops the nodes of the subtrees of `tops` from the list of live nodes.
  void Forget(const std::vector<CNodeBase*>& tops) {
    std::vector<CNodeBase*> gone;
    for (CNodeBase* top : tops) {
      gone.insert(gone.end(), top->deep_begin(), top->deep_end());
    }
    // Sorted for the binary search only. The remaining entries of m_nodes keep their order, so
    // address order does not affect which node a later byte picks.
    std::sort(gone.begin(), gone.end());
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [&](CNodeBase* n) { return std::binary_search(gone.begin(), gone.end(), n); }),
                  m_nodes.end());
  }

  // Adds up the trees by walking them from their roots. A node lost from either list, or a stale
  // entry left in one, makes the totals differ.
  void CheckAll() {
    std::size_t total = 0;
    for (const auto& root : m_roots) {
      Check(root->GetParent() == nullptr);
      total += static_cast<std::size_t>(std::distance(root->deep_begin(), root->deep_end()));
    }
    Check(total == m_nodes.size());
  }

 private:
  std::vector<CNodeBase*> m_nodes;                   // every live node
  std::vector<std::unique_ptr<CNodeBase>> m_roots;  // what owns them
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CForest forest;
  // One or two trailing bytes are ignored: with 7 bytes, operations start at 0 and 3, and 6 + 2 <
  // 7 ends the loop.
  for (std::size_t at = 0; at + 2 < size; at += 3) {
    const std::uint8_t a = data[at + 1];
    const std::uint8_t b = data[at + 2];
    // Remainder 12 reaches the default, which walks the node picked by `b`, where case 4 uses `a`.
    switch (data[at] % 13) {
      case 0: forest.Make(a); break;
      case 1: forest.Append(a, b); break;
      case 2: forest.Clone(a); break;
      case 3: forest.Detach(a); break;
      case 4: forest.Walk(a); break;
      case 5: forest.Destroy(a); break;
      case 6: forest.Insert(a, b); break;
      case 7: forest.Emplace(a, b); break;
      case 8: forest.Erase(a, b % 2 != 0); break;
      case 9: forest.Clear(a); break;
      case 10: forest.Move(a, b); break;
      case 11: forest.Sort(a); break;
      default: forest.Walk(b); break;
    }
  }
  forest.CheckAll();
  return 0;
}

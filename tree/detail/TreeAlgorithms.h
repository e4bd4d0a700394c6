#pragma once

// The algorithms that read and rewrite the links of Types::CGenericTree<T> nodes: the steps
// of every walk, appending, unlinking and destruction. The container and the iterators only
// call these. None of them recurses: stack use never depends on the tree's depth.

#include <cstddef>
#include <iterator>
#include <list>
#include <type_traits>

#include "tree/detail/InNodeAllocator.h"
#include "tree/detail/TreeLinks.h"

namespace Types::Detail {

// The depth-first orders. Each is the same walk, which passes every node twice, entering it
// before its children and leaving it after them; an order yields a node at one of its passes.
enum class EWalkOrder {
  kPreorder,   // on entering: the node, then each child's subtree
  kPostorder,  // on leaving: each child's subtree, then the node
  kInorder,    // on coming back from the first child (a leaf: on leaving), so the first
               // child's subtree, the node, then the other children's subtrees
};

template <class T>
struct CTreeAlgorithms {
  using tree = CTreeLinks<T>;
  using list = CChildList<T>;

  // The tree part of a node, with the node's constness (TNode is T or const T).
  template <class TNode>
  using tree_of = std::conditional_t<std::is_const_v<TNode>, const tree, tree>;

  template <class TNode>
  static tree_of<TNode>& Links(TNode& node) noexcept {
    return node;
  }

  static const list& Children(const tree& node) noexcept { return node.m_children; }

  template <class TNode>
  static TNode* Parent(TNode& node) noexcept {
    return static_cast<TNode*>(Links(node).m_parent);
  }

  // Requires: `child` has a parent. Effects: its element in the parent's list.
  static typename list::const_iterator PositionOf(const T& child) noexcept { return Links(child).m_position; }

  static bool IsRoot(const tree& node) noexcept { return node.m_parent == nullptr; }

  static bool IsChildOf(const T& child, const tree& parent) noexcept {
    return Links(child).m_parent == &parent;
  }

  // A place in a walk: a node with its parent and its element in the parent's list, so that
  // a step only follows list links (the node itself is off the critical path of loads).
  // Invariant: m_parent and m_position are m_node's; both null/singular when m_node is a root
  // or null (past the end).
  template <class TNode>
  struct CCursor {
    TNode* m_node = nullptr;
    tree_of<TNode>* m_parent = nullptr;
    typename list::const_iterator m_position{};
  };

  // Effects: the cursor standing on `node` (null: past the end).
  // Complexity: O(1).
  template <class TNode>
  static CCursor<TNode> CursorAt(TNode* node) noexcept {
    if (node == nullptr) {
      return {};
    }
    auto& links = Links(*node);
    return {node, links.m_parent, links.m_position};
  }

  // Every step below takes `root`, the node whose subtree the walk covers, and ends the walk
  // (the cursor goes null) where it would leave that subtree, whatever lies beyond it. A null
  // root bounds nothing: the walk runs on through the rest of the whole tree.

  // Requires: the cursor stands on a node.
  // Effects: moves it down the first children to the first leaf of its node's subtree.
  // Complexity: O(1 + k) for the k levels descended.
  template <class TNode>
  static void DescendToFirstLeaf(CCursor<TNode>& cursor) noexcept {
    for (auto* links = &Links(*cursor.m_node); !links->m_children.empty(); links = &Links(*cursor.m_node)) {
      cursor = {links->m_children.front(), links, links->m_children.cbegin()};
    }
  }

  // Requires: the cursor stands on a node of `root`'s subtree (any node when `root` is null).
  // Effects: climbs from it towards `root`. At each level, `level(cursor, parent, position)`
  //   (position: the element, in parent's list, of the node climbed from) may place the cursor
  //   and return true, which ends the climb; the cursor goes null on leaving `root`.
  // Complexity: O(1 + k), k the levels climbed, plus the calls of `level`.
  template <class TNode, class TLevel>
  static void Climb(CCursor<TNode>& cursor, const tree* root, TLevel level) noexcept {
    const tree* node = &Links(*cursor.m_node);
    auto* parent = cursor.m_parent;
    auto position = cursor.m_position;
    while (node != root && parent != nullptr) {
      if (level(cursor, parent, position)) {
        return;
      }
      node = parent;
      position = parent->m_position;
      parent = parent->m_parent;
    }
    cursor = {};
  }

  // Requires: the cursor stands on a node of `root`'s subtree (any node when `root` is null).
  // Effects: moves it past its node's subtree, in pre-order: to the next sibling, else to the
  //   next sibling of the nearest ancestor below `root` that has one, else null.
  // Complexity: O(1 + k), k the ancestors climbed; over a whole walk every edge is climbed
  //   once, so a step costs O(1) amortised.
  template <class TNode>
  static void SkipSubtree(CCursor<TNode>& cursor, const tree* root) noexcept {
    Climb(cursor, root, [](CCursor<TNode>& at, auto* parent, auto position) {
      if (++position == parent->m_children.cend()) {
        return false;
      }
      at = {*position, parent, position};
      return true;
    });
  }

  // Effects: moves the cursor to its node's pre-order successor: the first child, else past
  //   the subtree (SkipSubtree). A cursor past the end stays there.
  // Complexity: as SkipSubtree.
  template <class TNode>
  static void PreorderStep(CCursor<TNode>& cursor, const tree* root) noexcept {
    if (cursor.m_node == nullptr) {
      return;
    }
    auto& links = Links(*cursor.m_node);
    if (links.m_children.empty()) {
      SkipSubtree(cursor, root);
    } else {
      cursor = {links.m_children.front(), &links, links.m_children.cbegin()};
    }
  }

  // Requires: the cursor stands on a node of `root`'s subtree whose own subtree is done.
  // Effects: moves it to the node's next sibling and returns true; else to its parent, all of
  //   whose children are then done, and returns false; at `root` or a root, to null (false).
  // Complexity: O(1).
  template <class TNode>
  static bool StepPastSubtree(CCursor<TNode>& cursor, const tree* root) noexcept {
    auto* parent = cursor.m_parent;
    if (&Links(*cursor.m_node) == root || parent == nullptr) {
      cursor = {};
      return false;
    }
    auto next = std::next(cursor.m_position);
    if (next == parent->m_children.cend()) {
      cursor = CursorAt(static_cast<TNode*>(parent));
      return false;
    }
    cursor = {*next, parent, next};
    return true;
  }

  // Requires: the cursor stands on a node of `root`'s subtree.
  // Effects: moves it to its node's post-order successor: the first leaf below the next
  //   sibling, else the parent (all of whose children are done), else null.
  // Complexity: O(1 + k) for the k levels descended; O(1) amortised over a walk.
  template <class TNode>
  static void PostorderStep(CCursor<TNode>& cursor, const tree* root) noexcept {
    if (StepPastSubtree(cursor, root)) {
      DescendToFirstLeaf(cursor);
    }
  }

  // Requires: the cursor stands on a node of `root`'s subtree that the in-order walk has just
  //   yielded (so its first child's subtree, if any, is done).
  // Effects: moves it to the in-order successor: the first leaf below the second child; else,
  //   the subtree being done, the parent of the nearest first child on the way up, or the
  //   first leaf below the next sibling of the nearest later child; else null.
  // Complexity: O(1 + k) for the k levels climbed and descended; O(1) amortised over a walk.
  template <class TNode>
  static void InorderStep(CCursor<TNode>& cursor, const tree* root) noexcept {
    auto& links = Links(*cursor.m_node);
    if (!links.m_children.empty()) {
      if (auto second = std::next(links.m_children.cbegin()); second != links.m_children.cend()) {
        cursor = {*second, &links, second};
        DescendToFirstLeaf(cursor);
        return;
      }
    }
    Climb(cursor, root, [](CCursor<TNode>& at, auto* parent, auto position) {
      if (position == parent->m_children.cbegin()) {
        at = CursorAt(static_cast<TNode*>(parent));  // back from the first child: its turn
        return true;
      }
      if (++position == parent->m_children.cend()) {
        return false;
      }
      at = {*position, parent, position};
      DescendToFirstLeaf(at);
      return true;
    });
  }

  // Requires: the cursor stands on a node of `root`'s subtree; `leaving` tells which pass.
  // Effects: one pass further: entering a node leads to entering its first child, or to
  //   leaving the node when it is a leaf; leaving a node leads to entering its next sibling,
  //   or to leaving its parent; leaving `root` ends the walk (null, not leaving).
  // Complexity: O(1).
  template <class TNode>
  static void FullorderStep(CCursor<TNode>& cursor, bool& leaving, const tree* root) noexcept {
    auto& links = Links(*cursor.m_node);
    if (!leaving) {
      if (links.m_children.empty()) {
        leaving = true;
      } else {
        cursor = {links.m_children.front(), &links, links.m_children.cbegin()};
      }
      return;
    }
    // On the parent, all of whose children are done, the walk is still leaving; on the next
    // sibling it enters; past the end it is neither.
    leaving = !StepPastSubtree(cursor, root) && cursor.m_node != nullptr;
  }

  // Effects: the node after `child`'s subtree in pre-order of its whole tree, or null (so
  //   always null for a root).
  // Complexity: as SkipSubtree.
  template <class TNode>
  static TNode* NextAfterChild(TNode* child) noexcept {
    CCursor<TNode> cursor = CursorAt(child);
    SkipSubtree(cursor, nullptr);
    return cursor.m_node;
  }

  // Requires: `child` is a root; `position` is in `parent`'s list (or its end).
  // Effects: inserts `child` before `position` and links it to `parent`; returns its place.
  //   The element is built in `child`'s own slot, so nothing is allocated.
  // Complexity: O(1).
  static typename list::iterator Insert(tree& parent, typename list::const_iterator position, T* child) noexcept {
    tree& links = Links(*child);
    Offer(links.m_element);
    const auto inserted = parent.m_children.insert(position, child);
    links.m_parent = &parent;
    links.m_position = inserted;
    return inserted;
  }

  // Requires: `root` is a root that is in no list.
  // Effects: appends `root` to `roots`, a list of roots that are not linked to a parent (its
  //   parent link stays null), in `root`'s own slot.
  // Complexity: O(1); no allocation.
  static void AppendRoot(list& roots, T* root) noexcept {
    Offer(Links(*root).m_element);
    roots.push_back(root);
  }

  // Requires: `child` is in `parent`'s list.
  // Effects: takes `child` (with its subtree) out of the list and makes it a root; returns
  //   the place after it.
  // Complexity: O(1).
  static typename list::iterator Unlink(tree& parent, T* child) noexcept {
    tree& links = Links(*child);
    const auto next = parent.m_children.erase(links.m_position);
    links.m_parent = nullptr;
    links.m_position = {};
    return next;
  }

  // Requires: `node` has a parent; `position` is in `parent`'s list (or its end); `node` is
  //   neither `parent` nor one of its ancestors.
  // Effects: moves `node`, with its subtree, from its parent's list to before `position`. Its
  //   element moves with it, so every iterator to it stays valid and now walks its new
  //   siblings; moving it before itself or before its next sibling leaves it in place.
  // Complexity: O(1); no allocation.
  static void Move(tree& parent, typename list::const_iterator position, T* node) noexcept {
    tree& links = Links(*node);
    parent.m_children.splice(position, links.m_parent->m_children, links.m_position);
    links.m_parent = &parent;
  }

  // Effects: the sibling after (before) `node` in its parent's list, or null.
  // Complexity: O(1).
  template <class TNode>
  static TNode* NextSibling(TNode& node) noexcept {
    auto& links = Links(node);
    if (links.m_parent == nullptr) {
      return nullptr;
    }
    const auto next = std::next(links.m_position);
    return next == links.m_parent->m_children.end() ? nullptr : *next;
  }
  template <class TNode>
  static TNode* PrevSibling(TNode& node) noexcept {
    auto& links = Links(node);
    if (links.m_parent == nullptr || links.m_position == links.m_parent->m_children.begin()) {
      return nullptr;
    }
    return *std::prev(links.m_position);
  }

  // Effects: the root of `node`'s tree, and the number of edges up to it.
  // Complexity: O(depth).
  template <class TNode>
  static TNode* Root(TNode& node) noexcept {
    auto* top = &Links(node);
    while (top->m_parent != nullptr) {
      top = top->m_parent;
    }
    return static_cast<TNode*>(top);
  }
  static std::size_t Depth(const tree& node) noexcept {
    std::size_t depth = 0;
    for (const tree* up = node.m_parent; up != nullptr; up = up->m_parent) {
      ++depth;
    }
    return depth;
  }

  // Requires: `compare` is a strict weak order on const T*.
  // Effects: sorts `parent`'s list stably by relinking its elements, so every iterator stays
  //   valid and keeps its node. If `compare` throws, every child is still in the list, in an
  //   unspecified order.
  // Complexity: O(k log k) comparisons for k children; no allocation.
  template <class TCompare>
  static void Sort(tree& parent, TCompare& compare) {
    parent.m_children.sort([&compare](const T* a, const T* b) { return static_cast<bool>(compare(a, b)); });
  }

  // Requires: the last `count` elements of `roots` are roots.
  // Effects: moves them, in order, to the end of `parent`'s list and links them to it.
  // Complexity: O(count); no allocation.
  static void AdoptLast(tree& parent, list& roots, std::size_t count) noexcept {
    auto first = roots.end();
    for (std::size_t adopted = 0; adopted < count; ++adopted) {
      tree& links = Links(**--first);
      links.m_parent = &parent;
      links.m_position = first;  // still right after the splice, which keeps positions
    }
    // A range splice between two lists counts the range again to fix their sizes, one more
    // pass over the children; taking the whole list (the copy's last adoption) is O(1).
    if (count == roots.size()) {
      parent.m_children.splice(parent.m_children.end(), roots);
    } else {
      parent.m_children.splice(parent.m_children.end(), roots, first, roots.end());
    }
  }

  // Effects: true when appending `child` to `parent` would close a cycle, that is when
  //   `child` is `parent` or one of its ancestors.
  // Complexity: O(1) for a leaf `child`, else O(depth of `parent`).
  static bool WouldCycle(const tree& parent, const T* child) noexcept {
    const tree* candidate = &Links(*child);
    if (candidate == &parent) {
      return true;
    }
    if (candidate->m_children.empty()) {
      return false;  // a leaf is nobody's ancestor
    }
    for (const tree* up = parent.m_parent; up != nullptr; up = up->m_parent) {
      if (up == candidate) {
        return true;
      }
    }
    return false;
  }

  // Requires: the nodes of `nodes` are roots or children of a node that outlives this call.
  // Effects: deletes the nodes of `nodes` and their subtrees, leaving the list empty. Nodes
  //   are deleted after their own children (post-order), children first to last, so each
  //   subtree is gone before its parent's storage is released. No recursion: a node is only
  //   deleted once it has no children, so its own destructor has nothing left to walk.
  // Complexity: O(n) for the n nodes; no allocation, constant stack.
  static void DestroyAll(list& nodes) noexcept {
    while (!nodes.empty()) {
      T* front = nodes.front();
      tree& links = Links(*front);
      if (!links.m_children.empty()) {
        // The grandchildren move ahead of their parent; their parent links still name it,
        // and it outlives them, but its list no longer holds them until it is deleted.
        nodes.splice(nodes.begin(), links.m_children);
        continue;
      }
      nodes.pop_front();
      links.m_parent = nullptr;  // a root now: its destructor finds nothing to unlink from
      delete front;
    }
  }

  // Effects: deletes every node below `node` (DestroyAll), leaving its list empty.
  static void DestroyChildren(tree& node) noexcept {
    list pending;
    pending.splice(pending.end(), node.m_children);
    DestroyAll(pending);
  }
};

}  // namespace Types::Detail

// SPDX-License-Identifier: MIT
#pragma once

// The algorithms that read and rewrite the links of Types::CGenericTree<T> nodes: the steps
// of every walk, linking and unlinking, sorting and destruction. The container and the
// iterators only call these. None of them recurses or allocates: stack use never depends on
// the tree's depth.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

#include "Attributes.h"
#include "Check.h"
#include "TreeLinks.h"

namespace Types::Detail {

// The depth-first orders. Each is the same walk, which passes every node twice, entering it
// before its children and leaving it after them; an order yields a node at one of its passes.
enum class EWalkOrder {
  kPreorder,   // on entering: the node, then each child's subtree
  kPostorder,  // on leaving: each child's subtree, then the node
  kInorder,    // on coming back from the first child (a leaf: on leaving), so the first
               // child's subtree, the node, then the other children's subtrees
};

// The two ways a walk goes: forwards, down the first children and on to the next siblings;
// back, down the last children and on to the previous siblings. A step back is the step
// forwards over the mirror tree, each of whose lists runs the other way: the pre-order step
// back is the post-order step forwards mirrored, and the post-order step back the pre-order
// step forwards.
enum class EWay { kForwards, kBack };

template <class T>
struct CTreeAlgorithms {
  using tree = CTreeLinks<T>;

  // Where a node's storage is (NodeStorage.h), in the top two bits of its child count: on the
  // heap (neither), after a header in a memory resource, or in a page of a Types::CNodeArena.
  static constexpr std::uint32_t kHeaded = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kInArenaPage = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kStorageBits = kHeaded | kInArenaPage;
  // The most children a node can hold (the count takes the other 30 bits).
  static constexpr std::size_t kMaxChildren = kInArenaPage - 1;

  // The tree part of a node, with the node's constness (TNode is T or const T).
  template <class TNode>
  using tree_of = std::conditional_t<std::is_const_v<TNode>, const tree, tree>;

  template <class TNode>
  static tree_of<TNode>& Links(TNode& node) noexcept {
    return node;
  }

  // The node whose links `links` are; null for null.
  template <class TNode>
  static TNode* NodeOf(tree_of<TNode>* links) noexcept {
    return static_cast<TNode*>(links);
  }

  template <class TNode>
  static TNode* Parent(TNode& node) noexcept {
    return NodeOf<TNode>(Links(node).m_parent);
  }
  template <class TNode>
  static TNode* FirstChild(TNode& node) noexcept {
    return NodeOf<TNode>(Links(node).m_firstChild);
  }
  template <class TNode>
  static TNode* LastChild(TNode& node) noexcept {
    return NodeOf<TNode>(Links(node).m_lastChild);
  }
  // Requires: `node` has a parent (a root's sibling links are null anyway).
  template <class TNode>
  static TNode* NextSibling(TNode& node) noexcept {
    return NodeOf<TNode>(Links(node).m_nextSibling);
  }
  template <class TNode>
  static TNode* PrevSibling(TNode& node) noexcept {
    return NodeOf<TNode>(Links(node).m_prevSibling);
  }

  static std::size_t ChildCount(const tree& node) noexcept { return node.m_childCount & ~kStorageBits; }

  // Where the node's storage is: kHeaded, kInArenaPage or 0 for the heap; set once, by its
  // maker, after its construction.
  static std::uint32_t Storage(const tree& node) noexcept { return node.m_childCount & kStorageBits; }
  static bool InResource(const tree& node) noexcept { return Storage(node) != 0; }
  static void SetStorage(tree& node, std::uint32_t storage) noexcept { node.m_childCount |= storage; }
  static bool IsLeaf(const tree& node) noexcept { return node.m_firstChild == nullptr; }
  static bool IsRoot(const tree& node) noexcept { return node.m_parent == nullptr; }
  static bool IsChildOf(const T& child, const tree& parent) noexcept { return Links(child).m_parent == &parent; }

  // The record of the node last destroyed on this thread (Check.h), in checking builds.
  static void NoteDestroyed([[maybe_unused]] const tree& node) noexcept {
#if GENERICTREE_CHECKS
    t_lastDestroyed = reinterpret_cast<std::uintptr_t>(&node);
#endif
  }
  static void NoteConstructed([[maybe_unused]] tree& node) noexcept {
#if GENERICTREE_CHECKS
    if (t_lastDestroyed == reinterpret_cast<std::uintptr_t>(&node)) {
      t_lastDestroyed = 0;
    }
    node.m_serial = ++t_lastSerial;
#endif
  }
  static bool WasDestroyed([[maybe_unused]] const tree& node) noexcept {
#if GENERICTREE_CHECKS
    return t_lastDestroyed == reinterpret_cast<std::uintptr_t>(&node);
#else
    return false;
#endif
  }

  // The serial of a node (null: none) in checking builds, which an iterator notes when it
  // comes to the node; an empty mark elsewhere.
  struct CStamp {
#if GENERICTREE_CHECKS
    std::uint32_t m_serial = 0;
#endif
  };

  // A place in a walk: a node with its parent, so that a climb from a leaf finds the parent
  // without waiting for the leaf's own load. Invariant: m_parent is m_node's parent. Past the
  // end m_node is null, and m_parent null too, but after a climb out of the walk (Climb),
  // which leaves there the root it climbed out of: a walk with no bound then still knows its
  // tree, to step back into. In checking builds, an iterator also notes the serial of the
  // node it came to (Stamp), which the steps below leave alone.
  template <class TNode>
  struct CCursor {
    tree_of<TNode>* m_node = nullptr;
    tree_of<TNode>* m_parent = nullptr;
    [[no_unique_address]] CStamp m_stamp = {};

    TNode* Node() const noexcept { return NodeOf<TNode>(m_node); }
  };

  static CStamp StampOf([[maybe_unused]] const tree* node) noexcept {
#if GENERICTREE_CHECKS
    return {node != nullptr ? node->m_serial : 0};
#else
    return {};
#endif
  }
  // Requires: `node` is not null.
  // Effects: in checking builds, stops the program when `node` is not the node `stamp` was
  //   taken of: it was destroyed (the last node destroyed on this thread, so that nothing
  //   freed is read), or destroyed and another made at its address since.
  static void CheckStamp([[maybe_unused]] const tree& node, [[maybe_unused]] CStamp stamp,
                         [[maybe_unused]] const char* operation, [[maybe_unused]] const char* broken) noexcept {
#if GENERICTREE_CHECKS
    GENERICTREE_CHECK(!WasDestroyed(node) && node.m_serial == stamp.m_serial, operation, broken);
#endif
  }

  // Effects: in checking builds, notes on `cursor` the serial of the node it stands on.
  template <class TNode>
  static void Stamp(CCursor<TNode>& cursor) noexcept {
    cursor.m_stamp = StampOf(cursor.m_node);
  }

  // Effects: the cursor standing on `node` (null: past the end), its serial noted.
  template <class TNode>
  static CCursor<TNode> CursorAt(TNode* node) noexcept {
    if (node == nullptr) {
      return {};
    }
    auto& links = Links(*node);
    CCursor<TNode> cursor{&links, links.m_parent};
    Stamp(cursor);
    return cursor;
  }

  // Requires: the cursor stands on a node.
  // Effects: in checking builds, stops the program when the node the cursor stands on was
  //   destroyed (as the last node destroyed on this thread) or has left its parent, since a
  //   step would then read freed memory or run on in another list.
  template <class TNode>
  static void CheckStandsWhereItStood([[maybe_unused]] const CCursor<TNode>& cursor,
                                      [[maybe_unused]] const char* operation) noexcept {
    CheckStamp(*cursor.m_node, cursor.m_stamp, operation,
               "the node it stands on was destroyed (erase after the walk, or through a position)");
    GENERICTREE_CHECK(cursor.m_node->m_parent == cursor.m_parent, operation, "the node it stands on was detached or moved");
  }

  // Every step below takes `root`, the node whose subtree the walk covers, and ends the walk
  // (the cursor goes past the end) where it would leave that subtree, whatever lies beyond it.
  // A null root bounds nothing: the walk runs on through the rest of the whole tree.
  // Those that a walk takes both ways are written once for both (EWay).

  // The child a step in kWay goes down to, and the sibling it goes on to.
  template <EWay kWay, class TLinks>
  static TLinks* Down(TLinks& node) noexcept {
    if constexpr (kWay == EWay::kForwards) {
      return node.m_firstChild;
    } else {
      return node.m_lastChild;
    }
  }
  template <EWay kWay, class TLinks>
  static TLinks* Across(TLinks& node) noexcept {
    if constexpr (kWay == EWay::kForwards) {
      return node.m_nextSibling;
    } else {
      return node.m_prevSibling;
    }
  }

  // Back, going down into a node: asks for the line of its first child, which the walk back
  // comes to last of the node's children, after all the others' subtrees. In a tree grown by
  // appending, a list's older children, which have had longest to gather subtrees, come
  // first, so the walk back meets the young ones first, mostly leaves: it goes down into none
  // of them, so asks for no sibling's line ahead, and each gives the address of the one before
  // it only once the walk stands on it. The first child's address is in the node's own line,
  // which the descent reads anyway. Forwards, the counterpart (the last child) is not asked
  // for: the walks forwards stay as they were.
  template <EWay kWay, class TLinks>
  static void PrefetchFarChild([[maybe_unused]] TLinks& node) noexcept {
    if constexpr (kWay == EWay::kBack) {
      GENERICTREE_PREFETCH(node.m_firstChild);
    }
  }

  // Requires: the cursor stands on a node.
  // Effects: moves it down the first (back: the last) children to a leaf: the first leaf of
  //   its node's subtree, or the last node of its pre-order.
  // Complexity: O(1 + k) for the k levels descended.
  template <EWay kWay, class TNode>
  static void Descend(CCursor<TNode>& cursor) noexcept {
    while (auto* down = Down<kWay>(*cursor.m_node)) {
      GENERICTREE_PREFETCH(Across<kWay>(*cursor.m_node));  // where the walk goes after this subtree
      PrefetchFarChild<kWay>(*cursor.m_node);
      cursor = {down, cursor.m_node};
    }
  }
  template <class TNode>
  static void DescendToFirstLeaf(CCursor<TNode>& cursor) noexcept {
    Descend<EWay::kForwards>(cursor);
  }

  // Requires: the cursor stands on a node of `root`'s subtree (any node when `root` is null).
  // Effects: climbs from it towards `root`. At each level, `level(cursor, node, parent)` (node:
  //   the node climbed from, parent: its parent) may place the cursor and return true, which
  //   ends the climb; on leaving `root` (or the whole tree's root, for a null `root`) the
  //   cursor goes past the end, naming that root as its m_parent.
  // Complexity: O(1 + k), k the levels climbed, plus the calls of `level`.
  template <class TNode, class TLevel>
  static void Climb(CCursor<TNode>& cursor, const tree* root, TLevel level) noexcept {
    auto* node = cursor.m_node;
    auto* parent = cursor.m_parent;
    while (node != root && parent != nullptr) {
      if (level(cursor, node, parent)) {
        return;
      }
      node = parent;
      parent = parent->m_parent;
    }
    cursor = {nullptr, node};
  }

  // Requires: the cursor stands on a node of `root`'s subtree (any node when `root` is null).
  // Effects: moves it past its node's subtree, in pre-order: to the next sibling, else to the
  //   next sibling of the nearest ancestor below `root` that has one, else past the end. Back:
  //   the same with previous siblings, which is the post-order predecessor of a leaf.
  // Complexity: O(1 + k), k the ancestors climbed; over a whole walk every edge is climbed
  //   once, so a step costs O(1) amortised.
  template <EWay kWay = EWay::kForwards, class TNode>
  static void SkipSubtree(CCursor<TNode>& cursor, const tree* root) noexcept {
    Climb(cursor, root, [](CCursor<TNode>& at, auto* node, auto* parent) {
      auto* const across = Across<kWay>(*node);
      if (across == nullptr) {
        return false;
      }
      at = {across, parent};
      return true;
    });
  }

  // Effects: moves the cursor to its first child, else past its subtree (SkipSubtree): the
  //   pre-order successor forwards, the post-order predecessor back. A cursor past the end
  //   stays there.
  // Complexity: as SkipSubtree.
  template <EWay kWay, class TNode>
  static void StepDownOrSkip(CCursor<TNode>& cursor, const tree* root) noexcept {
    if (cursor.m_node == nullptr) {
      return;
    }
    if (auto* down = Down<kWay>(*cursor.m_node)) {
      GENERICTREE_PREFETCH(Across<kWay>(*cursor.m_node));  // where the walk goes after this subtree
      PrefetchFarChild<kWay>(*cursor.m_node);
      cursor = {down, cursor.m_node};
    } else {
      SkipSubtree<kWay>(cursor, root);
    }
  }
  template <class TNode>
  static void PreorderStep(CCursor<TNode>& cursor, const tree* root) noexcept {
    StepDownOrSkip<EWay::kForwards>(cursor, root);
  }
  template <class TNode>
  static void PostorderStepBack(CCursor<TNode>& cursor, const tree* root) noexcept {
    StepDownOrSkip<EWay::kBack>(cursor, root);
  }

  // Requires: the cursor stands on a node of `root`'s subtree whose own subtree is done (back:
  //   all of whose subtree the walk back has passed).
  // Effects: moves it to the node's next (back: previous) sibling and returns true; else to
  //   its parent, all of whose children are then done, and returns false; at `root` or a
  //   root, to null (false).
  // Complexity: O(1).
  template <EWay kWay, class TNode>
  static bool StepAcross(CCursor<TNode>& cursor, const tree* root) noexcept {
    auto* node = cursor.m_node;
    auto* parent = cursor.m_parent;
    if (node == root || parent == nullptr) {
      cursor = {};
      return false;
    }
    if (auto* across = Across<kWay>(*node)) {
      cursor = {across, parent};
      return true;
    }
    cursor = {parent, parent->m_parent};
    return false;
  }

  // Requires: the cursor stands on a node of `root`'s subtree.
  // Effects: moves it to the first leaf below the next sibling, else to the parent (all of
  //   whose children are done), else to null: the post-order successor forwards; back, the
  //   last node below the previous sibling, else the parent: the pre-order predecessor.
  // Complexity: O(1 + k) for the k levels descended; O(1) amortised over a walk.
  template <EWay kWay, class TNode>
  static void StepAcrossAndDescend(CCursor<TNode>& cursor, const tree* root) noexcept {
    if (StepAcross<kWay>(cursor, root)) {
      Descend<kWay>(cursor);
    }
  }
  template <class TNode>
  static void PostorderStep(CCursor<TNode>& cursor, const tree* root) noexcept {
    StepAcrossAndDescend<EWay::kForwards>(cursor, root);
  }
  template <class TNode>
  static void PreorderStepBack(CCursor<TNode>& cursor, const tree* root) noexcept {
    StepAcrossAndDescend<EWay::kBack>(cursor, root);
  }

  // Requires: the cursor stands on a node of `root`'s subtree that the in-order walk has just
  //   yielded (so its first child's subtree, if any, is done).
  // Effects: moves it to the in-order successor: the first leaf below the second child; else,
  //   the subtree being done, the parent of the nearest first child on the way up, or the
  //   first leaf below the next sibling of the nearest later child; else null. Whether a
  //   parent is due is told by its child being the first: the walk keeps no other memory of
  //   where it has been, which is what the rules for a visitor of this order follow from.
  // Complexity: O(1 + k) for the k levels climbed and descended; O(1) amortised over a walk.
  template <class TNode>
  static void InorderStep(CCursor<TNode>& cursor, const tree* root) noexcept {
    auto* node = cursor.m_node;
    if (auto* first = node->m_firstChild; first != nullptr && first->m_nextSibling != nullptr) {
      cursor = {first->m_nextSibling, node};
      DescendToFirstLeaf(cursor);
      return;
    }
    Climb(cursor, root, [](CCursor<TNode>& at, auto* child, auto* parent) {
      if (child == parent->m_firstChild) {
        at = {parent, parent->m_parent};  // back from the first child: the parent's turn
        return true;
      }
      if (child->m_nextSibling == nullptr) {
        return false;
      }
      at = {child->m_nextSibling, parent};
      DescendToFirstLeaf(at);
      return true;
    });
  }

  // Requires: the cursor stands on a node of `root`'s subtree; `leaving` tells which pass.
  // Effects: one pass further: entering a node leads to entering its first child, or to
  //   leaving the node when it is a leaf; leaving a node leads to entering its next sibling,
  //   or to leaving its parent; leaving `root` ends the walk (null, not leaving). Back, the
  //   mirror: leaving a node comes after leaving its last child, or after entering the node
  //   when it is a leaf; entering a node comes after leaving its previous sibling, or after
  //   entering its parent; entering `root` is the first pass.
  // Complexity: O(1).
  template <EWay kWay = EWay::kForwards, class TNode>
  static void FullorderStep(CCursor<TNode>& cursor, bool& leaving, const tree* root) noexcept {
    constexpr bool kForwards = kWay == EWay::kForwards;
    // The pass from which a step goes down, or turns at a leaf: entering forwards, leaving back.
    if (leaving != kForwards) {
      if (auto* down = Down<kWay>(*cursor.m_node)) {
        cursor = {down, cursor.m_node};
      } else {
        leaving = kForwards;
      }
      return;
    }
    // On the next sibling forwards the walk enters, on the previous one back it leaves; on the
    // parent it is still leaving forwards and entering back; past the end it is neither.
    const bool across = StepAcross<kWay>(cursor, root);
    leaving = kForwards ? !across && cursor.m_node != nullptr : across;
  }

  // Effects: the cursor on `node` (its serial not noted: that is the iterator's).
  template <class TNode>
  static CCursor<TNode> CursorOn(tree_of<TNode>& node) noexcept {
    return {&node, node.m_parent};
  }

  // Effects: the last node of `root`'s subtree in pre-order.
  // Complexity: O(1 + k) for the k levels descended.
  // Out of line and pure so that the compiler makes once the two calls std::reverse_iterator
  // makes from a walk's end (its first dereference steps a copy back, its first ++ the
  // iterator itself): inlined, the descent is two loops, which no compiler merges, and on a
  // chain each is as long as the walk.
  template <class TNode>
  GENERICTREE_NOINLINE GENERICTREE_PURE static tree_of<TNode>* PreorderLast(tree_of<TNode>& root) noexcept {
    CCursor<TNode> cursor = CursorOn<TNode>(root);
    Descend<EWay::kBack>(cursor);
    return cursor.m_node;
  }

  // Effects: the node after `child`'s subtree in pre-order of its whole tree, or null (so
  //   always null for a root).
  // Complexity: as SkipSubtree.
  template <class TNode>
  static TNode* NextAfterChild(TNode* child) noexcept {
    CCursor<TNode> cursor = CursorAt(child);
    SkipSubtree(cursor, nullptr);
    return cursor.Node();
  }

  // Requires: `child` is a root, with null sibling links, and neither `parent` nor one of its
  //   ancestors; `before` is one of `parent`'s children, or null for the end.
  // Effects: links `child` under `parent`, before `before`.
  // Complexity: O(1); stops the program, in every build, when `parent` has kMaxChildren.
  static void Link(tree& parent, tree* before, tree& child) noexcept {
    GENERICTREE_LIMIT(ChildCount(parent) < kMaxChildren, "CGenericTree",
                      "a node already has 2^30 - 1 children, the most it can hold");
    // The link that names the child to come before `child`: it will name `child`.
    tree*& previous = before != nullptr ? before->m_prevSibling : parent.m_lastChild;
    child.m_parent = &parent;
    child.m_nextSibling = before;
    child.m_prevSibling = previous;
    (previous != nullptr ? previous->m_nextSibling : parent.m_firstChild) = &child;
    previous = &child;
    ++parent.m_childCount;
  }

  static void Insert(tree& parent, tree* before, T* child) noexcept { Link(parent, before, Links(*child)); }

  // Requires: `child` is one of `parent`'s children.
  // Effects: takes `child` (with its subtree) out of the list and makes it a root; returns
  //   the child that followed it, or null.
  // Complexity: O(1).
  static tree* Unlink(tree& parent, tree& child) noexcept {
    tree* const next = child.m_nextSibling;
    (child.m_prevSibling != nullptr ? child.m_prevSibling->m_nextSibling : parent.m_firstChild) = next;
    (next != nullptr ? next->m_prevSibling : parent.m_lastChild) = child.m_prevSibling;
    --parent.m_childCount;
    child.m_parent = child.m_nextSibling = child.m_prevSibling = nullptr;
    return next;
  }

  static tree* Unlink(tree& parent, T* child) noexcept { return Unlink(parent, Links(*child)); }

  // Requires: `node` has a parent; `before` is one of `parent`'s children or null (the end);
  //   `node` is neither `parent` nor one of its ancestors.
  // Effects: moves `node`, with its subtree, from its parent's list to before `before` in
  //   `parent`'s; moving it before itself or before its next sibling leaves it in place.
  // Complexity: O(1); no allocation.
  static void Move(tree& parent, tree* before, T* node) noexcept {
    tree& links = Links(*node);
    if (before == &links || (links.m_parent == &parent && links.m_nextSibling == before)) {
      return;
    }
    Unlink(*links.m_parent, links);
    Link(parent, before, links);
  }

  // Requires: `a` and `b` have parents, and neither is an ancestor of the other.
  // Effects: exchanges the places of `a` and `b`, each with its subtree: in one list (next to
  //   each other or not), in two lists of one tree, or in two trees; nothing when they are
  //   the same node.
  // Complexity: O(1); no allocation.
  static void Swap(tree& a, tree& b) noexcept {
    if (&a == &b) {
      return;
    }
    tree& parentA = *a.m_parent;
    tree& parentB = *b.m_parent;
    tree* const afterA = a.m_nextSibling;
    tree* const afterB = b.m_nextSibling;
    // Neighbours: the later one moves before the earlier one, whose next sibling it was.
    if (afterA == &b || afterB == &a) {
      tree& later = afterA == &b ? b : a;
      tree& earlier = afterA == &b ? a : b;
      Unlink(parentA, later);
      Link(parentA, &earlier, later);
      return;
    }
    // Each goes before the node that followed the other, which neither of them is.
    Unlink(parentA, a);
    Unlink(parentB, b);
    Link(parentB, afterB, a);
    Link(parentA, afterA, b);
  }

  // Requires: [first, last) are children of `from`, in order (`last` null: to the end of its
  //   list); `before` is one of `to`'s children or null (the end), and not in the range;
  //   neither `to` nor one of its ancestors is in the range.
  // Effects: moves the children of the range, with their subtrees and in order, to before
  //   `before` in `to`'s list, which may be `from`'s own; moving it before its own first
  //   child or before `last` leaves it in place.
  // Complexity: O(1) within one list; O(k) for k children moved to another list, whose parent
  //   links change. Stops the program, in every build, when `to` would hold more than
  //   kMaxChildren; it has then rewritten parent links already, which no one sees.
  static void MoveRange(tree& to, tree* before, tree& from, tree* first, tree* last) noexcept {
    if (first == last || (&to == &from && (before == first || before == last))) {
      return;
    }
    tree* const back = last != nullptr ? last->m_prevSibling : from.m_lastChild;
    if (&to != &from) {
      std::size_t moved = 0;
      for (tree* child = first; child != last; child = child->m_nextSibling) {
        child->m_parent = &to;
        ++moved;
      }
      GENERICTREE_LIMIT(moved <= kMaxChildren - ChildCount(to), "CGenericTree",
                        "a node would hold more than 2^30 - 1 children, the most it can hold");
      from.m_childCount -= static_cast<std::uint32_t>(moved);
      to.m_childCount += static_cast<std::uint32_t>(moved);
    }
    // Out of `from`'s list: first's predecessor and `last` now name each other.
    (first->m_prevSibling != nullptr ? first->m_prevSibling->m_nextSibling : from.m_firstChild) = last;
    (last != nullptr ? last->m_prevSibling : from.m_lastChild) = first->m_prevSibling;
    // Into `to`'s, as Link does for one child, with `first` and `back` as the two ends.
    tree*& previous = before != nullptr ? before->m_prevSibling : to.m_lastChild;
    first->m_prevSibling = previous;
    back->m_nextSibling = before;
    (previous != nullptr ? previous->m_nextSibling : to.m_firstChild) = first;
    previous = back;
  }

  // Effects: the root of `node`'s tree, and the number of edges up to it.
  // Complexity: O(depth).
  template <class TNode>
  static TNode* Root(TNode& node) noexcept {
    auto* top = &Links(node);
    while (top->m_parent != nullptr) {
      top = top->m_parent;
    }
    return NodeOf<TNode>(top);
  }
  static std::size_t Depth(const tree& node) noexcept {
    std::size_t depth = 0;
    for (const tree* up = node.m_parent; up != nullptr; up = up->m_parent) {
      ++depth;
    }
    return depth;
  }

  // Effects: true when appending `child` to `parent` would close a cycle, that is when
  //   `child` is `parent` or one of its ancestors.
  // Complexity: O(1) for a leaf `child`, else O(depth of `parent`).
  static bool WouldCycle(const tree& parent, const T* child) noexcept {
    const tree* candidate = &Links(*child);
    if (candidate == &parent) {
      return true;
    }
    // a leaf is nobody's ancestor
    return candidate->m_firstChild != nullptr && IsProperAncestor(*candidate, parent);
  }

  // Effects: true when `ancestor` is a proper ancestor of `node` (never `node` itself).
  // Complexity: O(depth of `node`).
  static bool IsProperAncestor(const tree& ancestor, const tree& node) noexcept {
    for (const tree* up = node.m_parent; up != nullptr; up = up->m_parent) {
      if (up == &ancestor) {
        return true;
      }
    }
    return false;
  }

  // Requires: `compare` is a strict weak order on const T*.
  // Effects: sorts `parent`'s children stably by relinking them (CLinkSort), so every
  //   iterator stays valid and keeps its node. If `compare` throws, every child is still
  //   there, in an unspecified order.
  // Complexity: O(k log k) comparisons for k children; no allocation, constant stack.
  template <class TCompare>
  static void Sort(tree& parent, TCompare& compare) {
    if (ChildCount(parent) > 1) {
      CLinkSort<TCompare>(parent, parent.m_firstChild, nullptr, compare).Run();
    }
  }

  // Requires: [first, last) is a range of `parent`'s children (`last` null: to the end of the
  //   list); `compare` as for Sort.
  // Effects: as Sort, for the children of the range only; the others keep their places.
  // Complexity: O(k log k) comparisons for the k children of the range; no allocation,
  //   constant stack.
  template <class TCompare>
  static void SortRange(tree& parent, tree* first, tree* last, TCompare& compare) {
    if (first != last && first->m_nextSibling != last) {
      CLinkSort<TCompare>(parent, first, last, compare).Run();
    }
  }

  // Requires: `taker` is a leaf.
  // Effects: moves `giver`'s children, in order, to `taker`, leaving `giver` a leaf.
  // Complexity: O(k) for the k children (their parent links); no allocation.
  static void TakeChildren(tree& taker, tree& giver) noexcept {
    for (tree* child = giver.m_firstChild; child != nullptr; child = child->m_nextSibling) {
      child->m_parent = &taker;
    }
    taker.m_firstChild = std::exchange(giver.m_firstChild, nullptr);
    taker.m_lastChild = std::exchange(giver.m_lastChild, nullptr);
    taker.m_childCount |= giver.m_childCount & ~kStorageBits;
    giver.m_childCount &= kStorageBits;
  }

  // Roots in order, chained by their sibling links with their parent links null: the nodes
  // whose deletion waits for a shallower one (NodeStorage.h).
  struct CRootChain {
    tree* m_first = nullptr;
    tree* m_last = nullptr;
  };

  // Requires: `root` is a root in no chain. Effects: appends it to `roots`. Complexity: O(1).
  static void AppendRoot(CRootChain& roots, T* root) noexcept {
    tree& links = Links(*root);
    links.m_prevSibling = roots.m_last;
    (roots.m_last != nullptr ? roots.m_last->m_nextSibling : roots.m_first) = &links;
    roots.m_last = &links;
  }

  // Effects: takes the first root out of `roots` and returns it, with null sibling links;
  //   null when `roots` is empty.
  // Complexity: O(1).
  static tree* TakeFirstRoot(CRootChain& roots) noexcept {
    tree* const root = roots.m_first;
    if (root != nullptr) {
      roots.m_first = root->m_nextSibling;
      (roots.m_first != nullptr ? roots.m_first->m_prevSibling : roots.m_last) = nullptr;
      root->m_nextSibling = root->m_prevSibling = nullptr;
    }
    return root;
  }

  // Roots chained back by their m_prevSibling links, the last pushed on top, their parent and
  // next-sibling links null: the clones that a copy has made and not yet given to their
  // parents (TreeCopy.h). A push writes to the new root alone; the adoption, which passes
  // each child for its parent link anyway, links the children forwards on the way.
  struct CRootStack {
    tree* m_top = nullptr;
  };

  // Requires: `root` is a root with null sibling links, in no chain or stack.
  // Effects: pushes it on `roots`. Complexity: O(1).
  static void PushRoot(CRootStack& roots, T* root) noexcept {
    tree& links = Links(*root);
    links.m_prevSibling = roots.m_top;
    roots.m_top = &links;
  }

  // Effects: takes the root on top of `roots` off and returns it, with null sibling links;
  //   null when `roots` is empty. Complexity: O(1).
  static tree* PopRoot(CRootStack& roots) noexcept {
    tree* const root = roots.m_top;
    if (root != nullptr) {
      roots.m_top = std::exchange(root->m_prevSibling, nullptr);
    }
    return root;
  }

  // Requires: `parent` is a leaf; `roots` holds at least `count` roots (`count` ≤ kMaxChildren).
  // Effects: makes the last `count` roots pushed on `roots`, in the order they were pushed,
  //   `parent`'s children, and takes them off.
  // Complexity: O(count); no allocation.
  static void AdoptLast(tree& parent, CRootStack& roots, std::size_t count) noexcept {
    if (count == 0) {
      return;
    }
    tree* const last = roots.m_top;
    tree* first = last;
    first->m_parent = &parent;
    for (std::size_t adopted = 1; adopted < count; ++adopted) {
      tree* const previous = first->m_prevSibling;
      previous->m_nextSibling = first;
      previous->m_parent = &parent;
      first = previous;
    }
    roots.m_top = std::exchange(first->m_prevSibling, nullptr);
    parent.m_firstChild = first;
    parent.m_lastChild = last;
    parent.m_childCount |= static_cast<std::uint32_t>(count);
  }

  // Effects: deletes the last `count` roots pushed on `roots` (all, if fewer) with their
  //   subtrees, last first, each after its subtree (DestroyChildren).
  // Complexity: O(n) for the n nodes; constant stack.
  static void DestroyLast(CRootStack& roots, std::size_t count) noexcept {
    for (; count > 0; --count) {
      tree* const root = PopRoot(roots);
      if (root == nullptr) {
        return;
      }
      DestroyChildren(*root);
      delete NodeOf<T>(root);
    }
  }
  static void DestroyAll(CRootStack& roots) noexcept { DestroyLast(roots, std::numeric_limits<std::size_t>::max()); }

  // Effects: deletes every node below `top`, each after its own children, siblings first to
  //   last, so that each subtree is gone before its parent's storage is released. No
  //   recursion: a post-order walk, which unlinks each node from the front of its parent's
  //   list, making it a root, and deletes it; its destructor has nothing left to walk. The
  //   tree is whole between deletions, so a destructor may read it, and may change it but for
  //   the siblings it leaves (checked in checking builds: the next one is read before the
  //   deletion).
  //   The walk takes its step before each deletion, and after it goes down from the next
  //   sibling again (from the cache), since a destructor may have changed what lies below
  //   it. Written as a loop that found its way on after each deletion instead, the destroy of
  //   a random tree of 10^6 took half as long again (bench/README.md).
  // Complexity: O(n) for the n nodes; no allocation, constant stack.
  GENERICTREE_NOINLINE static void DestroyChildren(tree& top) noexcept {
    if (top.m_firstChild == nullptr) {
      return;
    }
    CCursor<T> cursor{top.m_firstChild, &top};
    DescendToFirstLeaf(cursor);
    while (cursor.m_node != &top) {
      // A leaf, its parent's first child: unlinked from the front, it is a root.
      tree* const node = cursor.m_node;
      tree* const parent = cursor.m_parent;
      tree* const next = node->m_nextSibling;
      PostorderStep(cursor, &top);  // to `parent` after its last child, all of whose children are gone then
      parent->m_firstChild = next;
      (next != nullptr ? next->m_prevSibling : parent->m_lastChild) = nullptr;
      --parent->m_childCount;
      node->m_parent = node->m_nextSibling = nullptr;
      delete NodeOf<T>(node);
      GENERICTREE_CHECK(parent->m_firstChild == next, "destroying children",
                        "a destructor erased, moved or inserted the sibling to be destroyed next");
      if (next != nullptr) {
        cursor = {next, parent};
        DescendToFirstLeaf(cursor);
      }
    }
  }

 private:
  // A stable bottom-up merge sort of a run of a node's children on their links (as
  // std::list::sort does it): each child in turn is merged into a ladder of sorted runs, run
  // i holding 2^i children or none. The run's children are chained by m_nextSibling alone
  // while it runs, cut off from the children before and after it, and every one of them is
  // always in exactly one chain that this object can see, so a throwing comparison leaves
  // nothing lost: the destructor puts whatever chains remain back together, between the
  // same two neighbours.
  template <class TCompare>
  class CLinkSort {
   public:
    // Requires: [first, last) is a range of two or more of `parent`'s children.
    CLinkSort(tree& parent, tree* first, tree* last, TCompare& compare) noexcept
        : m_parent(parent), m_compare(compare), m_before(first->m_prevSibling), m_after(last) {
      m_input = first;
      (last != nullptr ? last->m_prevSibling : parent.m_lastChild)->m_nextSibling = nullptr;
    }
    CLinkSort(const CLinkSort&) = delete;
    CLinkSort& operator=(const CLinkSort&) = delete;

    // Runs on success too: all the children are then in run 0, sorted.
    ~CLinkSort() {
      tree* all = nullptr;
      for (tree* chain : {m_input, m_carry, m_merged, m_left, m_right}) {
        all = Concatenate(chain, all);
      }
      for (tree* run : m_runs) {
        all = Concatenate(run, all);
      }
      Relink(all);
    }

    void Run() {
      while (m_input != nullptr) {
        m_carry = m_input;
        m_input = m_input->m_nextSibling;
        m_carry->m_nextSibling = nullptr;
        std::size_t rung = 0;
        for (; m_runs[rung] != nullptr; ++rung) {
          m_carry = Merge(m_runs[rung], m_carry);  // the earlier children on the left: stable
        }
        m_runs[rung] = std::exchange(m_carry, nullptr);
      }
      for (tree*& run : m_runs) {
        if (run != nullptr) {
          m_carry = Merge(run, m_carry);  // a higher rung holds earlier children
        }
      }
      m_runs[0] = std::exchange(m_carry, nullptr);
    }

   private:
    static constexpr std::size_t kRungs = std::numeric_limits<std::uint32_t>::digits + 1;

    // Merges `left` and `right` (each sorted), taking from `left` on ties; returns the
    // merged chain. Between comparisons every child is in m_merged, m_left or m_right.
    tree* Merge(tree*& left, tree*& right) {
      m_left = std::exchange(left, nullptr);
      m_right = std::exchange(right, nullptr);
      tree** tail = &m_merged;
      while (m_left != nullptr && m_right != nullptr) {
        tree*& from = m_compare(NodeOf<const T>(m_right), NodeOf<const T>(m_left)) ? m_right : m_left;
        *tail = from;
        from = from->m_nextSibling;
        tail = &(*tail)->m_nextSibling;
        *tail = nullptr;
      }
      *tail = m_left != nullptr ? m_left : m_right;
      m_left = m_right = nullptr;
      return std::exchange(m_merged, nullptr);
    }

    // `chain` followed by `rest`.
    static tree* Concatenate(tree* chain, tree* rest) noexcept {
      if (chain == nullptr || rest == nullptr) {
        return chain != nullptr ? chain : rest;
      }
      tree* last = chain;
      while (last->m_nextSibling != nullptr) {
        last = last->m_nextSibling;
      }
      last->m_nextSibling = rest;
      return chain;
    }

    // Puts the chain `first` (not empty) back between the run's neighbours: the back links
    // and both ends.
    void Relink(tree* first) noexcept {
      (m_before != nullptr ? m_before->m_nextSibling : m_parent.m_firstChild) = first;
      tree* previous = m_before;
      for (tree* child = first; child != nullptr; child = child->m_nextSibling) {
        child->m_prevSibling = previous;
        previous = child;
      }
      previous->m_nextSibling = m_after;
      (m_after != nullptr ? m_after->m_prevSibling : m_parent.m_lastChild) = previous;
    }

    tree& m_parent;
    TCompare& m_compare;
    tree* const m_before;  // the child before the run, or null
    tree* const m_after;   // the child after it, or null
    tree* m_input = nullptr;  // the children not yet taken
    tree* m_carry = nullptr;
    tree* m_merged = nullptr;
    tree* m_left = nullptr;
    tree* m_right = nullptr;
    tree* m_runs[kRungs] = {};
  };
};

}  // namespace Types::Detail

#pragma once

// The links of a node of Types::CGenericTree<T> (child list, parent link, position in the
// parent's list) and the algorithms that read and rewrite them, apart from the iterators,
// which only call these.

#include <iterator>
#include <list>
#include <type_traits>

namespace Types::Detail {

template <class T>
struct CTreeAlgorithms;

// The links a node carries. Kept out of the polymorphic CGenericTree<T> so that only this
// plain base needs a friend. Invariant: for every child c in m_children, c's m_parent is this
// and c's m_position names c's element here.
template <class T>
class CTreeLinks {
  friend struct CTreeAlgorithms<T>;

 protected:
  CTreeLinks() noexcept = default;
  CTreeLinks(const CTreeLinks&) = delete;  // links are never copied, only rebuilt
  CTreeLinks& operator=(const CTreeLinks&) = delete;
  ~CTreeLinks() = default;

 private:
  std::list<T*> m_children;                       // owned, in append order
  CTreeLinks* m_parent = nullptr;                 // not owned; null for a root
  typename std::list<T*>::iterator m_position{};  // this node's element in m_parent's list
};

template <class T>
struct CTreeAlgorithms {
  using tree = CTreeLinks<T>;

  // The tree part of a node, with the node's constness (TNode is T or const T).
  template <class TNode>
  using tree_of = std::conditional_t<std::is_const_v<TNode>, const tree, tree>;

  template <class TNode>
  static tree_of<TNode>& Links(TNode& node) noexcept {
    return node;
  }

  static const std::list<T*>& Children(const tree& node) noexcept { return node.m_children; }

  template <class TNode>
  static TNode* Parent(TNode& node) noexcept {
    return static_cast<TNode*>(Links(node).m_parent);
  }

  static bool IsChildOf(const T& child, const tree& parent) noexcept {
    return Links(child).m_parent == &parent;
  }

  // A place in a walk: a node with its parent and its element in the parent's list, so that
  // a step only follows list links (the node itself is off the critical path of loads).
  // Invariant: parent and position are those of node; both null/singular when node is a root
  // or null.
  template <class TNode>
  struct CCursor {
    TNode* m_node = nullptr;
    tree_of<TNode>* m_parent = nullptr;
    typename std::list<T*>::const_iterator m_position{};
  };

  // Effects: the cursor standing on `node` (null: past the end of the tree).
  // Complexity: O(1).
  template <class TNode>
  static CCursor<TNode> CursorAt(TNode* node) noexcept {
    if (node == nullptr) {
      return {};
    }
    auto& links = Links(*node);
    return {node, links.m_parent, links.m_position};
  }

  // Effects: moves `cursor` past its node's subtree, in pre-order of the whole tree: to the
  //   next sibling, else to the next sibling of the nearest ancestor that has one, else null.
  // Complexity: O(1 + k), k the ancestors climbed; over a whole walk every edge is climbed
  //   once, so a step costs O(1) amortised.
  template <class TNode>
  static void SkipSubtree(CCursor<TNode>& cursor) noexcept {
    auto* parent = cursor.m_parent;
    auto position = cursor.m_position;
    while (parent != nullptr) {
      if (++position != parent->m_children.cend()) {
        cursor = {*position, parent, position};
        return;
      }
      position = parent->m_position;
      parent = parent->m_parent;
    }
    cursor = {};
  }

  // Effects: moves `cursor` to the pre-order successor of its node: its first child, else
  //   past its subtree (SkipSubtree). A cursor on null stays on null.
  // Complexity: as SkipSubtree.
  template <class TNode>
  static void PreorderStep(CCursor<TNode>& cursor) noexcept {
    if (cursor.m_node == nullptr) {
      return;
    }
    auto& links = Links(*cursor.m_node);
    if (links.m_children.empty()) {
      SkipSubtree(cursor);
    } else {
      cursor = {links.m_children.front(), &links, links.m_children.cbegin()};
    }
  }

  // Effects: the node after `child`'s subtree in pre-order of its whole tree, or null (so
  //   always null for a root).
  // Complexity: as SkipSubtree.
  template <class TNode>
  static TNode* NextAfterChild(TNode* child) noexcept {
    CCursor<TNode> cursor = CursorAt(child);
    SkipSubtree(cursor);
    return cursor.m_node;
  }

  // Requires: `child` is a root.
  // Effects: appends `child` to `parent`'s list and links it to `parent`. Strong guarantee:
  //   when the list's allocation throws, neither the list nor `child` has changed.
  // Complexity: O(1).
  static void Append(tree& parent, T* child) {
    parent.m_children.push_back(child);
    tree& links = Links(*child);
    links.m_parent = &parent;
    links.m_position = std::prev(parent.m_children.end());
  }

  // Requires: `child` is in `parent`'s list.
  // Effects: takes `child` (with its subtree) out of the list and makes it a root.
  // Complexity: O(1).
  static void Unlink(tree& parent, T* child) noexcept {
    tree& links = Links(*child);
    parent.m_children.erase(links.m_position);
    links.m_parent = nullptr;
    links.m_position = {};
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

  // Effects: deletes every node below `node`, leaving its list empty. Nodes are deleted
  //   after their own children (post-order), children first to last, so each subtree is gone
  //   before its parent's storage is released. No recursion: a node is only deleted once it
  //   has no children, so its own destructor has nothing left to walk.
  // Complexity: O(n) for n nodes below `node`; no allocation, constant stack.
  static void DestroyChildren(tree& node) noexcept {
    std::list<T*> pending;
    pending.splice(pending.end(), node.m_children);
    while (!pending.empty()) {
      T* front = pending.front();
      tree& links = Links(*front);
      if (!links.m_children.empty()) {
        // The grandchildren move ahead of their parent; their parent links still name it,
        // and it outlives them, but its list no longer holds them until it is deleted.
        pending.splice(pending.begin(), links.m_children);
        continue;
      }
      pending.pop_front();
      delete front;
    }
  }
};

}  // namespace Types::Detail

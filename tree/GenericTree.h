// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::CGenericTree<T>: turns the class T that derives from it into a node of an ordered
// tree that owns its children, with shallow, depth-first (pre-, post-, in- and full-order)
// and typed iteration. This file is the table of contents of the API; the work is done in
// tree/detail/ (TreeAlgorithms.h for the links, TreeCopy.h for copying, TreeQueries.h for
// measures). The free functions over trees (Compare.h, CommonAncestor.h, CloneUnique.h,
// Flatten.h), the writers and trees in memory resources have headers of their own, which
// include this one (All.h includes them all).

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "detail/AncestorIterator.h"
#include "detail/BreadthFirstIterator.h"
#include "detail/Check.h"
#include "detail/ChildIterator.h"
#include "detail/DepthWalkIterator.h"
#include "detail/FullorderIterator.h"
#include "detail/NodeStorage.h"
#include "detail/Range.h"
#include "detail/TreeAlgorithms.h"
#include "detail/TreeCopy.h"
#include "detail/TreeQueries.h"
#include "detail/TypedIterator.h"
#include "detail/WalkIterator.h"

namespace Types {

// T derives publicly from CGenericTree<T> and has a virtual destructor: children are deleted
// through T*. A node's links to its parent, its siblings and its children live in the node
// (Detail::CTreeLinks), so linking allocates nothing and every step is O(1). No operation
// recurses: stack use never grows with depth.
template <class T>
class CGenericTree : public Detail::CTreeLinks<T>, public Detail::CNodeStorageFunctions<T> {
  using algorithms = Detail::CTreeAlgorithms<T>;
  using storage = Detail::CNodeStorage<T>;
  using EWalkOrder = Detail::EWalkOrder;
  using queries = Detail::CTreeQueries<T>;
  using EDepthWalk = Detail::EDepthWalk;

 public:
  using iterator = Detail::CChildIterator<T>;
  using const_iterator = Detail::CChildIterator<const T>;
  using deep_iterator = Detail::CWalkIterator<T, EWalkOrder::kPreorder>;
  using const_deep_iterator = Detail::CWalkIterator<const T, EWalkOrder::kPreorder>;
  using postorder_iterator = Detail::CWalkIterator<T, EWalkOrder::kPostorder>;
  using const_postorder_iterator = Detail::CWalkIterator<const T, EWalkOrder::kPostorder>;
  using inorder_iterator = Detail::CWalkIterator<T, EWalkOrder::kInorder>;
  using const_inorder_iterator = Detail::CWalkIterator<const T, EWalkOrder::kInorder>;
  using fullorder_iterator = Detail::CFullorderIterator<T>;
  using const_fullorder_iterator = Detail::CFullorderIterator<const T>;
  using breadth_first_iterator = Detail::CBreadthFirstIterator<T>;
  using const_breadth_first_iterator = Detail::CBreadthFirstIterator<const T>;
  template <class U>
  using typed_iterator = Detail::CTypedIterator<iterator, U>;
  template <class U>
  using const_typed_iterator = Detail::CTypedIterator<const_iterator, const U>;
  template <class U>
  using typed_deep_iterator = Detail::CTypedIterator<deep_iterator, U>;
  template <class U>
  using const_typed_deep_iterator = Detail::CTypedIterator<const_deep_iterator, const U>;

  // Walks that count the depth below their start, the leaves and the levels they find, and
  // the climb to the root.
  using depth_iterator = Detail::CDepthWalkIterator<T, EDepthWalk::kPreorder>;
  using const_depth_iterator = Detail::CDepthWalkIterator<const T, EDepthWalk::kPreorder>;
  using fullorder_depth_iterator = Detail::CDepthWalkIterator<T, EDepthWalk::kFullorder>;
  using const_fullorder_depth_iterator = Detail::CDepthWalkIterator<const T, EDepthWalk::kFullorder>;
  using leaf_iterator = Detail::CDepthWalkIterator<T, EDepthWalk::kLeaves>;
  using const_leaf_iterator = Detail::CDepthWalkIterator<const T, EDepthWalk::kLeaves>;
  using level_iterator = Detail::CDepthWalkIterator<T, EDepthWalk::kLevel>;
  using const_level_iterator = Detail::CDepthWalkIterator<const T, EDepthWalk::kLevel>;
  using ancestor_iterator = Detail::CAncestorIterator<T>;
  using const_ancestor_iterator = Detail::CAncestorIterator<const T>;

  // Copying a whole tree in place would have to free the old one under whoever holds
  // pointers into it; copies are made by construction (Clone) only.
  CGenericTree& operator=(const CGenericTree&) = delete;

  // Storage (tree/detail/NodeStorage.h, tree/Resource.h): a node made by a plain `new` lives
  // on the heap, as any object does; one made by Types::MakeNode, by EmplaceChild under a node
  // in a memory resource, or by a copy into one (Types::CloneUnique) lives in that resource.
  // `delete` (or a std::unique_ptr) returns a node to where it came from, whichever tree it is
  // in then. The allocation functions are the base's (Detail::CNodeStorageFunctions); a node
  // class that declares its own operator new and delete keeps them.

  // Returns a new deep copy of the node and its subtree, owned by the caller. A node class
  // implements it as `return new X(*this);`.
  [[nodiscard]] virtual T* Clone() const = 0;

  // Building. Requires: `child` is not null, has no parent, and is neither this node nor
  //   one of its ancestors (the last checked in debug builds only); `position` is one of this
  //   node's child positions or end().
  // Effects: AddChild appends `child`; InsertChild inserts it before `position` (end()
  //   appends, begin() prepends) and returns its position. This node owns it from then on.
  //   Nothing is allocated (the links live in the child), so neither can fail.
  // Complexity: O(1); in debug builds, O(depth) when `child` has children (the cycle check).
  //   A node holds at most 2^30 - 1 children; one more stops the program, in every build.
  void AddChild(T* child) noexcept { Insert(end(), child, "AddChild"); }
  iterator InsertChild(const_iterator position, T* child) noexcept { return Insert(position, child, "InsertChild"); }

  // As AddChild(T*) and InsertChild(T*), for a node of T or of a class derived from it,
  // taking ownership from `child`.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  void AddChild(std::unique_ptr<U>&& child) noexcept {
    Insert(end(), static_cast<T*>(child.release()), "AddChild");
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  iterator InsertChild(const_iterator position, std::unique_ptr<U>&& child) noexcept {
    return Insert(position, static_cast<T*>(child.release()), "InsertChild");
  }

  // Effects: constructs a U (T or a class derived from it) from `args` and appends it;
  //   returns it. The new node lives where this one does: in its memory resource, if it is in
  //   one (and U does not declare its own operator new), else on the heap. If the allocation
  //   or the constructor throws, nothing has changed.
  template <class U = T, class... TArgs>
  U& EmplaceChild(TArgs&&... args) {
    static_assert(std::is_base_of_v<T, U>, "EmplaceChild<U>: U must be T or a class derived from T");
    auto child = MakeBeside<U>(std::forward<TArgs>(args)...);
    U& added = *child;
    AddChild(std::move(child));
    return added;
  }

  // Requires: `child` is one of this node's children.
  // Effects: takes `child` and its subtree out of the list, makes it a root and returns it.
  //   A walk standing on `child` is invalidated; one standing below it goes on in the
  //   detached tree.
  // Complexity: O(1).
  [[nodiscard]] std::unique_ptr<T> DetachChild(T* child) noexcept {
    algorithms::Unlink(*this, CheckChild(child, "DetachChild"));
    return std::unique_ptr<T>(child);
  }

  // Erasing. Requires: `position` is one of this node's children (not end()).
  // Effects: EraseChild destroys that child with its subtree and returns the position after
  //   it, so `it = EraseChild(it)` erases while iterating; EraseChildrenIf erases the
  //   children for which `predicate(const T*)` holds and returns how many; ClearChildren
  //   erases them all. Nodes are destroyed in the destructor's order, in constant stack. When
  //   `predicate` throws, the children it had already judged stay erased (basic guarantee).
  // Complexity: O(n) for the n nodes destroyed, plus one predicate call per child.
  iterator EraseChild(const_iterator position) noexcept {
    GENERICTREE_CHECK(position != end(), "EraseChild", "position is end()");
    T* const child = CheckChild(algorithms::template NodeOf<T>(ListPosition(position, *this)), "EraseChild");
    const auto next = algorithms::Unlink(*this, child);
    delete child;
    return iterator(algorithms::template NodeOf<T>(next), *this);
  }
  template <class TPredicate>
  std::size_t EraseChildrenIf(TPredicate predicate) noexcept(std::is_nothrow_invocable_v<TPredicate&, const T*>) {
    std::size_t erased = 0;
    for (auto it = begin(); it != end();) {
      if (predicate(static_cast<const T*>(*it))) {
        it = EraseChild(it);
        ++erased;
      } else {
        ++it;
      }
    }
    return erased;
  }
  void ClearChildren() noexcept { algorithms::DestroyChildren(*this); }

  // Requires: `node` has a parent (give a root with AddChild or InsertChild instead) and is
  //   neither this node nor one of its ancestors (checked in debug builds only); `position`
  //   is one of this node's child positions or end().
  // Effects: moves `node` with its subtree from under its parent, in this tree or another,
  //   to before `position` under this node. Nothing is copied or allocated; every iterator
  //   and pointer to a moved node stays valid. Moving a node before itself or before its next
  //   sibling leaves it where it is.
  // Complexity: O(1); in debug builds, O(depth) when `node` has children (the cycle check).
  void MoveChild(const_iterator position, T* node) noexcept {
    CheckPosition(position, "MoveChild");
    GENERICTREE_CHECK(node != nullptr && algorithms::Parent(*node) != nullptr, "MoveChild",
                      "node is null or a root (give a root with AddChild or InsertChild)");
    GENERICTREE_CHECK(node != Self(), "MoveChild", "node is this node, its own ancestor");
    GENERICTREE_DEBUG_CHECK(!algorithms::WouldCycle(*this, node), "MoveChild", "node is an ancestor of this node");
    CheckIsAT("MoveChild");
    algorithms::Move(*this, ListPosition(position, *this), node);
  }

  // Requires: `compare` is a strict weak order on const T*.
  // Effects: sorts the children, stably; every iterator stays valid and keeps its node. When
  //   `compare` throws, every child is still there, in an unspecified order.
  // Complexity: O(k log k) comparisons for k children; no allocation.
  template <class TCompare>
  void SortChildren(TCompare compare) {
    algorithms::Sort(*this, compare);
  }

  // Requires: [first, last) is a range of this node's children (one from end() to a child
  //   checked in every checking build, any other order in debug builds only); `compare` as
  //   above.
  // Effects: sorts the children of the range, stably, between the children before and after
  //   it, which keep their places; iterators stay valid and keep their nodes, as above (so
  //   `last` is still the end of the range, and `first` no longer its start, once its child
  //   has moved). When `compare` throws, every child is still there, the range's in an
  //   unspecified order among themselves.
  // Complexity: O(k log k) comparisons for the range's k children; no allocation; in debug
  //   builds, O(k) more for the check.
  template <class TCompare>
  void SortChildren(const_iterator first, const_iterator last, TCompare compare) {
    CheckPosition(first, "SortChildren");
    CheckRange(*Self(), ChildOrNull(first), last, "SortChildren");
    algorithms::SortRange(*this, ListPosition(first, *this), ListPosition(last, *this), compare);
  }

  // ---- Reshaping: erase by pointer, emplace at a position, replace, wrap, unwrap, move a
  // range. Each takes the positions and nodes that the edits above take, with their checks.

  // Requires: `child` is one of this node's children.
  // Effects: as EraseChild(PositionOf(child)): destroys `child` with its subtree and returns
  //   the position after it.
  // Complexity: O(n) for the n nodes destroyed.
  iterator EraseChild(T* child) noexcept { return EraseChild(const_iterator(CheckChild(child, "EraseChild"), *this)); }

  // Requires: `position` is one of this node's child positions or end().
  // Effects: constructs a U (T or a class derived from it) from `args`, inserts it before
  //   `position` and returns it. EmplaceChild(position, args...) is the same call: a first
  //   argument that is a child iterator of this tree is always the position, never an
  //   argument of U's constructor. The new node lives where this one does, as with
  //   EmplaceChild. If the allocation or the constructor throws, nothing has changed.
  // Complexity: O(1), besides the construction.
  template <class U = T, class... TArgs>
  U& EmplaceChildAt(const_iterator position, TArgs&&... args) {
    static_assert(std::is_base_of_v<T, U>, "EmplaceChildAt<U>: U must be T or a class derived from T");
    CheckPosition(position, "EmplaceChildAt");
    auto child = MakeBeside<U>(std::forward<TArgs>(args)...);
    U& added = *child;
    Insert(position, static_cast<T*>(child.release()), "EmplaceChildAt");
    return added;
  }
  template <class U = T, class TPosition, class... TArgs>
    requires std::is_convertible_v<TPosition, const_iterator>
  U& EmplaceChild(TPosition&& position, TArgs&&... args) {
    return EmplaceChildAt<U>(position, std::forward<TArgs>(args)...);
  }

  // Requires: `position` is one of this node's children (not end()); `replacement` is a
  //   child as InsertChild takes it: not null, a root, neither this node nor one of its
  //   ancestors (the last checked in debug builds only).
  // Effects: puts `replacement` in the place of the child at `position`, and returns that
  //   child with its subtree, a root now. Nothing is allocated or destroyed.
  // Complexity: O(1); in debug builds, O(depth) when `replacement` has children.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  [[nodiscard]] std::unique_ptr<T> ReplaceChild(const_iterator position, std::unique_ptr<U>&& replacement) noexcept {
    T* const old = ChildAtPosition(position, "ReplaceChild");
    T* const added = CheckNewChild(replacement.release(), "ReplaceChild");
    algorithms::Insert(*this, algorithms::Unlink(*this, old), added);
    return std::unique_ptr<T>(old);
  }

  // Requires: [first, last) is a range of this node's children (one from end() to a child
  //   checked in every checking build, any other order in debug builds only); `wrapper` is not null, a root, and neither this node nor one of its
  //   ancestors (the last checked in debug builds only).
  // Effects: moves the children in [first, last), with their subtrees and in order, to the
  //   end of `wrapper`'s children (after any it has), puts `wrapper` where they were and
  //   returns it. An empty range inserts `wrapper` at `first`. Nothing is allocated.
  // Complexity: O(1 + k) for the k children wrapped (their parent links); in debug builds,
  //   O(k + depth) more for the checks.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  U& WrapChildren(const_iterator first, const_iterator last, std::unique_ptr<U>&& wrapper) noexcept {
    CheckPosition(first, "WrapChildren");
    CheckRange(*Self(), ChildOrNull(first), last, "WrapChildren");
    U* const added = CheckNewChild(wrapper.release(), "WrapChildren");
    algorithms::MoveRange(*added, nullptr, *this, ListPosition(first, *this), ListPosition(last, *this));
    algorithms::Insert(*this, ListPosition(last, *this), added);
    return *added;
  }

  // Requires: `position` is one of this node's children (not end()).
  // Effects: puts that child's children, with their subtrees and in order, in its place, and
  //   returns the child, without children now, as a root.
  // Complexity: O(1 + k) for its k children (their parent links).
  [[nodiscard]] std::unique_ptr<T> UnwrapChild(const_iterator position) noexcept {
    T* const child = ChildAtPosition(position, "UnwrapChild");
    auto* const next = algorithms::Unlink(*this, child);
    algorithms::MoveRange(*this, next, *child, algorithms::FirstChild(*child), nullptr);
    return std::unique_ptr<T>(child);
  }

  // Requires: `position` is one of this node's child positions or end(); [first, last) is a
  //   range of the children of one node, this one or another, in this tree or another (one
  //   from end() to a child checked in every checking build, any other order in debug builds
  //   only); neither this node nor one of its ancestors is in
  //   the range, and `position` is not inside it (both checked in debug builds only).
  // Effects: moves the children in [first, last), with their subtrees and in order, to
  //   before `position` under this node. Nothing is copied or allocated; every iterator and
  //   pointer to a moved node stays valid. Moving a range of this node's children before its
  //   first child or before `last` leaves it where it is.
  // Complexity: O(1) among this node's children; O(1 + k) for k children of another node
  //   (their parent links); in debug builds, O(k + depth) more for the checks. A node holds
  //   at most 2^30 - 1 children; more stops the program, in every build.
  void MoveChildren(const_iterator position, iterator first, iterator last) noexcept {
    CheckPosition(position, "MoveChildren");
    if (first == last) {
      return;
    }
    GENERICTREE_CHECK(first != iterator(), "MoveChildren", "first is an end() but last is not");
    T* const firstChild = *first;
    T& from = *algorithms::Parent(*firstChild);
    CheckRange(from, firstChild, last, "MoveChildren");
    GENERICTREE_DEBUG_CHECK(!queries::RangeHoldsAncestorOf(firstChild, ChildOrNull(last), *Self()), "MoveChildren",
                            "the range holds this node or one of its ancestors");
    GENERICTREE_DEBUG_CHECK(&from != Self() || position == first ||
                                !queries::RangeHolds(firstChild, ChildOrNull(last), ChildOrNull(position)),
                            "MoveChildren", "position is inside the range");
    algorithms::MoveRange(*this, ListPosition(position, *this), from, firstChild, ListPosition(last, from));
  }

  // Navigation: null where there is no such node. Complexity: O(1), but O(depth) for
  // GetRoot and GetDepth (0 for a root).
  [[nodiscard]] T* GetParent() noexcept { return algorithms::Parent(*Self()); }
  [[nodiscard]] const T* GetParent() const noexcept { return algorithms::Parent(*Self()); }
  [[nodiscard]] T* GetFirstChild() noexcept { return algorithms::FirstChild(*Self()); }
  [[nodiscard]] const T* GetFirstChild() const noexcept { return algorithms::FirstChild(*Self()); }
  [[nodiscard]] T* GetLastChild() noexcept { return algorithms::LastChild(*Self()); }
  [[nodiscard]] const T* GetLastChild() const noexcept { return algorithms::LastChild(*Self()); }
  [[nodiscard]] T* GetNextSibling() noexcept { return algorithms::NextSibling(*Self()); }
  [[nodiscard]] const T* GetNextSibling() const noexcept { return algorithms::NextSibling(*Self()); }
  [[nodiscard]] T* GetPrevSibling() noexcept { return algorithms::PrevSibling(*Self()); }
  [[nodiscard]] const T* GetPrevSibling() const noexcept { return algorithms::PrevSibling(*Self()); }
  [[nodiscard]] T* GetRoot() noexcept { return algorithms::Root(*Self()); }
  [[nodiscard]] const T* GetRoot() const noexcept { return algorithms::Root(*Self()); }
  [[nodiscard]] std::size_t GetDepth() const noexcept { return algorithms::Depth(*this); }
  [[nodiscard]] bool IsRoot() const noexcept { return GetParent() == nullptr; }
  [[nodiscard]] bool IsLeaf() const noexcept { return algorithms::IsLeaf(*this); }
  [[nodiscard]] std::size_t GetChildCount() const noexcept { return algorithms::ChildCount(*this); }

  // Requires: `child` is one of this node's children.
  // Effects: its position, for InsertChild, EraseChild or MoveChild next to it.
  // Complexity: O(1).
  [[nodiscard]] iterator PositionOf(const T* child) noexcept {
    return iterator(const_cast<T*>(CheckChild(child, "PositionOf")), *this);  // a child of this mutable node
  }
  [[nodiscard]] const_iterator PositionOf(const T* child) const noexcept {
    return const_iterator(CheckChild(child, "PositionOf"), *this);
  }

  // Requires: `child` is one of this node's children.
  // Effects: returns the node after `child`'s subtree in pre-order of the whole tree, or null.
  // Complexity: O(1) amortised over a walk (see CTreeAlgorithms::SkipSubtree).
  [[nodiscard]] T* NextAfterChild(T* child) noexcept { return algorithms::NextAfterChild(CheckChild(child, "NextAfterChild")); }
  [[nodiscard]] const T* NextAfterChild(const T* child) const noexcept {
    return algorithms::NextAfterChild(CheckChild(child, "NextAfterChild"));
  }

  // ---- Measures and ancestry.
  // Effects: GetChild, the child at index `k` (0 the first), or null past the last;
  //   GetIndex, this node's index among its siblings (GetParent()->GetChild(GetIndex()) is
  //   this node; 0 for a root); GetSubtreeSize, the number of nodes in this subtree, this
  //   node included; GetHeight, the number of levels below this node (0 for a leaf: the
  //   largest depth in its subtree, counted from it); IsAncestorOf, whether this node is a
  //   proper ancestor of `node` (so never of itself; false for null).
  // Complexity: O(min(k, n - k)) for index k among n children (GetIndex steps towards both
  //   ends at once); O(n) for the subtree's n nodes, in constant stack; O(depth of `node`).
  [[nodiscard]] T* GetChild(std::size_t k) noexcept { return queries::ChildAt(*Self(), k); }
  [[nodiscard]] const T* GetChild(std::size_t k) const noexcept { return queries::ChildAt(*Self(), k); }
  [[nodiscard]] std::size_t GetIndex() const noexcept { return queries::Index(*Self()); }
  [[nodiscard]] std::size_t GetSubtreeSize() const noexcept { return queries::SubtreeSize(*Self()); }
  [[nodiscard]] std::size_t GetHeight() const noexcept { return queries::Height(*Self()); }
  [[nodiscard]] bool IsAncestorOf(const T& node) const noexcept { return queries::IsProperAncestor(*Self(), node); }
  [[nodiscard]] bool IsAncestorOf(const T* node) const noexcept { return node != nullptr && IsAncestorOf(*node); }

  // Shallow iteration: the direct children, in order.
  [[nodiscard]] iterator begin() noexcept { return iterator(GetFirstChild(), *this); }
  [[nodiscard]] iterator end() noexcept { return iterator(nullptr, *this); }
  [[nodiscard]] const_iterator begin() const noexcept { return const_iterator(GetFirstChild(), *this); }
  [[nodiscard]] const_iterator end() const noexcept { return const_iterator(nullptr, *this); }

  // Deep iteration: this node, then each child's subtree, in pre-order. The end is the node
  // after this subtree in the whole tree (null for a root); it is never yielded. The pair
  // walks the whole tree, with no bound: --deep_end() is this subtree's last node, and a walk
  // back from deep_begin() goes on through the nodes before this one, up to the root.
  [[nodiscard]] deep_iterator deep_begin() noexcept { return deep_iterator(Self()); }
  [[nodiscard]] deep_iterator deep_end() noexcept { return deep_iterator::After(*Self()); }
  [[nodiscard]] const_deep_iterator deep_begin() const noexcept { return const_deep_iterator(Self()); }
  [[nodiscard]] const_deep_iterator deep_end() const noexcept { return const_deep_iterator::After(*Self()); }

  // Post-order (each child's subtree, then this node) and in-order (the first child's
  // subtree, this node, then the other children's subtrees) over this subtree; the end is
  // equal to a default iterator, reached on leaving the subtree. The post-order end knows the
  // subtree: --postorder_end() is this node.
  [[nodiscard]] postorder_iterator postorder_begin() noexcept { return postorder_iterator::Over(*Self()); }
  [[nodiscard]] postorder_iterator postorder_end() noexcept { return postorder_iterator::EndOf(*Self()); }
  [[nodiscard]] const_postorder_iterator postorder_begin() const noexcept { return const_postorder_iterator::Over(*Self()); }
  [[nodiscard]] const_postorder_iterator postorder_end() const noexcept { return const_postorder_iterator::EndOf(*Self()); }
  [[nodiscard]] inorder_iterator inorder_begin() noexcept { return inorder_iterator::Over(*Self()); }
  [[nodiscard]] inorder_iterator inorder_end() noexcept { return {}; }
  [[nodiscard]] const_inorder_iterator inorder_begin() const noexcept { return const_inorder_iterator::Over(*Self()); }
  [[nodiscard]] const_inorder_iterator inorder_end() const noexcept { return {}; }

  // Typed iteration: the children, or the subtree, that are of class U (or derive from it).
  // Requires: U is T or a class derived from T. A U that declares `static bool
  //   classof(const T* node)` is matched by it and reached by a static_cast, which needs no
  //   run-time type information (tree/Kinds.h); any other U by dynamic_cast.
  // Complexity: O(1) per node passed.
  template <class U>
  [[nodiscard]] typed_iterator<U> typed_begin() {
    return {begin(), end()};
  }
  template <class U>
  [[nodiscard]] typed_iterator<U> typed_end() {
    return {end(), end()};
  }
  template <class U>
  [[nodiscard]] const_typed_iterator<U> typed_begin() const {
    return {begin(), end()};
  }
  template <class U>
  [[nodiscard]] const_typed_iterator<U> typed_end() const {
    return {end(), end()};
  }
  template <class U>
  [[nodiscard]] typed_deep_iterator<U> typed_deep_begin() {
    return {deep_begin(), deep_end()};
  }
  template <class U>
  [[nodiscard]] typed_deep_iterator<U> typed_deep_end() {
    return {deep_end(), deep_end()};
  }
  template <class U>
  [[nodiscard]] const_typed_deep_iterator<U> typed_deep_begin() const {
    return {deep_begin(), deep_end()};
  }
  template <class U>
  [[nodiscard]] const_typed_deep_iterator<U> typed_deep_end() const {
    return {deep_end(), deep_end()};
  }

  // The walks as views, for range-for and the std::ranges algorithms. A subtree range ends
  // exactly where this node's subtree ends, whatever changes beyond it; making one is O(1).
  // The pre-, post- and full-order ranges are bidirectional: std::views::reverse walks them
  // backwards, from the end, which knows the subtree, in constant stack, O(1) amortised a
  // step.
  [[nodiscard]] Detail::CChildRange<T> children() noexcept { return Detail::CChildRange<T>(*Self()); }
  [[nodiscard]] Detail::CChildRange<const T> children() const noexcept { return Detail::CChildRange<const T>(*Self()); }
  [[nodiscard]] Detail::CRange<deep_iterator> subtree() noexcept {
    return {deep_iterator::Over(*Self()), deep_iterator::EndOf(*Self())};
  }
  [[nodiscard]] Detail::CRange<const_deep_iterator> subtree() const noexcept {
    return {const_deep_iterator::Over(*Self()), const_deep_iterator::EndOf(*Self())};
  }
  [[nodiscard]] Detail::CRange<postorder_iterator> postorder_subtree() noexcept { return {postorder_begin(), postorder_end()}; }
  [[nodiscard]] Detail::CRange<const_postorder_iterator> postorder_subtree() const noexcept {
    return {postorder_begin(), postorder_end()};
  }
  [[nodiscard]] Detail::CRange<inorder_iterator> inorder_subtree() noexcept { return {inorder_begin(), {}}; }
  [[nodiscard]] Detail::CRange<const_inorder_iterator> inorder_subtree() const noexcept { return {inorder_begin(), {}}; }
  // Every node twice: {node, leaving} with leaving false on the way down, true on the way up.
  [[nodiscard]] Detail::CRange<fullorder_iterator> fullorder_subtree() noexcept {
    return {fullorder_iterator::Over(*Self()), fullorder_iterator::EndOf(*Self())};
  }
  [[nodiscard]] Detail::CRange<const_fullorder_iterator> fullorder_subtree() const noexcept {
    return {const_fullorder_iterator::Over(*Self()), const_fullorder_iterator::EndOf(*Self())};
  }
  // Level order: this node, its children, their children, ... (a queue of about one level).
  [[nodiscard]] Detail::CBreadthFirstRange<T, breadth_first_iterator> breadth_first() noexcept {
    return Detail::CBreadthFirstRange<T, breadth_first_iterator>(*Self());
  }
  [[nodiscard]] Detail::CBreadthFirstRange<const T, const_breadth_first_iterator> breadth_first() const noexcept {
    return Detail::CBreadthFirstRange<const T, const_breadth_first_iterator>(*Self());
  }
  template <class U>
  [[nodiscard]] Detail::CRange<typed_iterator<U>> typed_children() {
    return {typed_begin<U>(), typed_end<U>()};
  }
  template <class U>
  [[nodiscard]] Detail::CRange<const_typed_iterator<U>> typed_children() const {
    return {typed_begin<U>(), typed_end<U>()};
  }
  template <class U>
  [[nodiscard]] Detail::CRange<typed_deep_iterator<U>> typed_subtree() {
    return {{deep_iterator::Over(*Self()), {}}, {}};
  }
  template <class U>
  [[nodiscard]] Detail::CRange<const_typed_deep_iterator<U>> typed_subtree() const {
    return {{const_deep_iterator::Over(*Self()), {}}, {}};
  }

  // ---- Walks with depth, the leaves and a level of this subtree (each ends where the subtree
  // ends), and the climb to the root, as views. A depth is counted from this node (0), a
  // level a step, without GetDepth().
  // Complexity: a step O(1) amortised over a walk; making a range O(1), but for leaves() and
  //   level() the steps to their first node.
  // Pre-order, {node, depth}: `for (auto [node, depth] : n.subtree_with_depth())`.
  [[nodiscard]] Detail::CRange<depth_iterator> subtree_with_depth() noexcept { return {depth_iterator::Over(*Self()), {}}; }
  [[nodiscard]] Detail::CRange<const_depth_iterator> subtree_with_depth() const noexcept {
    return {const_depth_iterator::Over(*Self()), {}};
  }
  // Full order, {node, leaving, depth}: both passes of a node carry its depth.
  [[nodiscard]] Detail::CRange<fullorder_depth_iterator> fullorder_subtree_with_depth() noexcept {
    return {fullorder_depth_iterator::Over(*Self()), {}};
  }
  [[nodiscard]] Detail::CRange<const_fullorder_depth_iterator> fullorder_subtree_with_depth() const noexcept {
    return {const_fullorder_depth_iterator::Over(*Self()), {}};
  }
  // The leaves of this subtree, in pre-order (this node alone when it is a leaf).
  [[nodiscard]] Detail::CRange<leaf_iterator> leaves() noexcept { return {leaf_iterator::Over(*Self()), {}}; }
  [[nodiscard]] Detail::CRange<const_leaf_iterator> leaves() const noexcept { return {const_leaf_iterator::Over(*Self()), {}}; }
  // The nodes `depth` edges below this node (level(0): this node), left to right. The walk
  // goes no deeper: the whole of it is O(1 + m) for the m nodes of this subtree down to that
  // depth.
  [[nodiscard]] Detail::CRange<level_iterator> level(std::size_t depth) noexcept { return {level_iterator::Over(*Self(), depth), {}}; }
  [[nodiscard]] Detail::CRange<const_level_iterator> level(std::size_t depth) const noexcept {
    return {const_level_iterator::Over(*Self(), depth), {}};
  }
  // The ancestors, nearest first: the parent, its parent, ... the root; empty for a root.
  [[nodiscard]] Detail::CRange<ancestor_iterator> ancestors() noexcept { return {ancestor_iterator(GetParent()), {}}; }
  [[nodiscard]] Detail::CRange<const_ancestor_iterator> ancestors() const noexcept { return {const_ancestor_iterator(GetParent()), {}}; }

 protected:
  CGenericTree() noexcept { algorithms::NoteConstructed(*this); }

  // Clones every child of `other`, first to last, with its subtree, into a new root, each by
  // its own Clone(), in constant stack (Detail::CTreeCopy): into the resource that the copy
  // was asked for (Types::CloneUnique), else where this node lives. If a Clone() throws (an
  // allocation failure among others), the clones made so far are destroyed before the
  // exception leaves; `other` is never changed. The new children's parent links name this
  // base part: T is not constructed yet, so the conversion to T* waits until GetParent() is
  // asked.
  CGenericTree(const CGenericTree& other) : Detail::CTreeLinks<T>(), Detail::CNodeStorageFunctions<T>() {
    algorithms::NoteConstructed(*this);
    Detail::CTreeCopy<T>::CopyChildren(*this, other);
  }

  // Takes `other`'s children, in order, with their subtrees, leaving it none; the new node is
  // a root. For node classes that declare their move constructor (X(X&&) = default): one that
  // declares a destructor, as every node class does, has none of its own, and moving it copies.
  // Complexity: O(k) for `other`'s k children (their parent links).
  CGenericTree(CGenericTree&& other) noexcept : Detail::CTreeLinks<T>(), Detail::CNodeStorageFunctions<T>() {
    algorithms::NoteConstructed(*this);
    algorithms::TakeChildren(*this, other);
  }

  // Non-virtual: a node is always destroyed through T's virtual destructor.
  ~CGenericTree() {
    static_assert(std::is_base_of_v<CGenericTree, T>, "CGenericTree<T>: T must derive from CGenericTree<T>");
    static_assert(std::has_virtual_destructor_v<T>,
                  "CGenericTree<T>: T needs a virtual destructor, since children are deleted through T*");
    GENERICTREE_CHECK(algorithms::IsRoot(*this), "~CGenericTree",
                      "destroyed while it has a parent (erase it through the parent, or detach it first)");
    if (!IsLeaf()) {
      algorithms::DestroyChildren(*this);
    }
    algorithms::NoteDestroyed(*this);
  }

 private:
  // A new node of class U made from `args` where this node lives (EmplaceChild), or with U's
  // own operator new.
  template <class U, class... TArgs>
  std::unique_ptr<U> MakeBeside(TArgs&&... args) {
    if constexpr (Detail::UsesTreeStorage<U>) {
      if (const Detail::CResourceRef where = storage::ResourceOf(*this)) {
        return std::unique_ptr<U>(storage::template Make<U>(where, std::forward<TArgs>(args)...));
      }
      return std::unique_ptr<U>(new (Detail::COnHeap{}) U(std::forward<TArgs>(args)...));
    } else {
      return std::make_unique<U>(std::forward<TArgs>(args)...);
    }
  }

  T* Self() noexcept { return static_cast<T*>(this); }
  const T* Self() const noexcept { return static_cast<const T*>(this); }

  template <class TNode>
  TNode* CheckChild(TNode* child, [[maybe_unused]] const char* operation) const noexcept {
    GENERICTREE_CHECK(child != nullptr && algorithms::IsChildOf(*child, *this), operation, "not a child of this node");
    return child;
  }

  void CheckPosition([[maybe_unused]] const_iterator position, [[maybe_unused]] const char* operation) const noexcept {
    GENERICTREE_CHECK(IsPositionIn(position, *this), operation, "position is not one of this node's children");
  }

  // A class that derives from the tree of another node class (struct CScene :
  // CGenericTree<CNode>, CNode a node class) is not a T: every T* that this node handed out
  // would be a wrong downcast. Catching it at compile time would take `friend T` for the
  // constructors, which makes -Wnon-virtual-dtor warn in every node class.
  void CheckIsAT([[maybe_unused]] const char* operation) const noexcept {
#if GENERICTREE_DEBUG_CHECKS && GENERICTREE_RTTI
    if (dynamic_cast<const T*>(this) == nullptr) {
      Detail::FailForClass(operation, "this node is not a T: it derives from CGenericTree<T> but not from T: ", typeid(*this));
    }
#endif
  }

  iterator Insert(const_iterator position, T* child, [[maybe_unused]] const char* operation) noexcept {
    CheckPosition(position, operation);
    CheckNewChild(child, operation);
    algorithms::Insert(*this, ListPosition(position, *this), child);
    return iterator(child, *this);
  }

  // The checks of the reshaping edits.

  // A node about to become a child of this node.
  template <class U>
  U* CheckNewChild(U* child, [[maybe_unused]] const char* operation) const noexcept {
    CheckIsAT(operation);
    GENERICTREE_CHECK(child != nullptr, operation, "null child");
    GENERICTREE_CHECK(algorithms::Parent(*child) == nullptr, operation, "child has a parent");
    GENERICTREE_CHECK(child != Self(), operation, "child is this node, its own ancestor");
    GENERICTREE_DEBUG_CHECK(!algorithms::WouldCycle(*this, child), operation, "child is an ancestor of this node");
    return child;
  }

  // The child at `position`, which must be one of this node's children.
  T* ChildAtPosition(const_iterator position, [[maybe_unused]] const char* operation) noexcept {
    CheckPosition(position, operation);
    GENERICTREE_CHECK(position != end(), operation, "position is end()");
    return const_cast<T*>(*position);  // a child of this mutable node
  }

  // [first, last) among `parent`'s children, `first` being one of them or null for the end.
  // A range from the end to a child is told by one comparison; one whose ends are the wrong
  // way round otherwise takes a walk along the list.
  static void CheckRange([[maybe_unused]] const T& parent, [[maybe_unused]] const T* first,
                         [[maybe_unused]] const_iterator last, [[maybe_unused]] const char* operation) noexcept {
    GENERICTREE_CHECK(IsPositionIn(last, parent), operation, "last is not a position among first's siblings");
    GENERICTREE_CHECK(first != nullptr || ChildOrNull(last) == nullptr, operation, "first is an end() but last is not");
    GENERICTREE_DEBUG_CHECK(queries::IsRange(first, ChildOrNull(last)), operation, "last comes before first");
  }

  // The child a position stands on; null at the end of a list (a child iterator is equal to
  // a default one exactly there).
  static const T* ChildOrNull(const_iterator position) noexcept {
    return position == const_iterator() ? nullptr : *position;
  }
};

}  // namespace Types

#pragma once

// Types::CGenericTree<T>: turns the class T that derives from it into a node of an ordered
// tree that owns its children, with shallow, depth-first (pre-, post-, in- and full-order)
// and typed iteration. This file is the table of contents of the API; the work is done in
// tree/detail/ (TreeAlgorithms.h for the links, TreeCopy.h for copying).

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "detail/BreadthFirstIterator.h"
#include "detail/Check.h"
#include "detail/ChildIterator.h"
#include "detail/FullorderIterator.h"
#include "detail/NodeStorage.h"
#include "detail/Range.h"
#include "detail/TreeAlgorithms.h"
#include "detail/TreeCopy.h"
#include "detail/TypedIterator.h"
#include "detail/WalkIterator.h"

namespace Types {

// T derives publicly from CGenericTree<T> and has a virtual destructor: children are deleted
// through T*. A node's links to its parent, its siblings and its children live in the node
// (Detail::CTreeLinks), so linking allocates nothing and every step is O(1). No operation
// recurses: stack use never grows with depth.
template <class T>
class CGenericTree : public Detail::CTreeLinks<T> {
  using algorithms = Detail::CTreeAlgorithms<T>;
  using EWalkOrder = Detail::EWalkOrder;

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

  // Copying a whole tree in place would have to free the old one under whoever holds
  // pointers into it; copies are made by construction (Clone) only.
  CGenericTree& operator=(const CGenericTree&) = delete;

  // Storage (tree/detail/NodeStorage.h, tree/Resource.h). A node made by a plain `new` lives
  // on the global heap, as any object does; one made by Types::MakeNode, by EmplaceChild
  // under a node in a memory resource, or by a copy into one (Types::CloneUnique) lives in
  // that resource, after a header of 16 bytes that names it. `delete` (or a std::unique_ptr)
  // returns a node to where it came from, whichever tree it is in then: its destructor notes
  // a node of a resource for the deallocation function that follows. A node class that
  // declares its own operator new and delete keeps them, and cannot be put in a resource.
  static void* operator new(std::size_t size) { return Detail::AllocateNode(size, Detail::kNodeAlignment); }
  static void* operator new(std::size_t size, std::align_val_t alignment) {
    return Detail::AllocateNode(size, static_cast<std::size_t>(alignment));
  }
  static void* operator new(std::size_t size, Detail::CInResource in) {
    return Detail::AllocateIn(*in.m_resource, size, in.m_alignment);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* storage, std::size_t size) noexcept {
    Detail::Deallocate(storage, size, Detail::kNodeAlignment);
  }
  static void operator delete(void* storage, std::size_t size, std::align_val_t alignment) noexcept {
    Detail::Deallocate(storage, size, static_cast<std::size_t>(alignment));
  }
  static void operator delete(void* storage, Detail::CInResource in) noexcept {
    Detail::DeallocateFailedIn(storage, in.m_alignment);
  }
  static void operator delete(void*, void*) noexcept {}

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
  //   A node holds at most 2^32 - 1 children; one more stops the program, in every build.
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

  // Shallow iteration: the direct children, in order.
  [[nodiscard]] iterator begin() noexcept { return iterator(GetFirstChild(), *this); }
  [[nodiscard]] iterator end() noexcept { return iterator(nullptr, *this); }
  [[nodiscard]] const_iterator begin() const noexcept { return const_iterator(GetFirstChild(), *this); }
  [[nodiscard]] const_iterator end() const noexcept { return const_iterator(nullptr, *this); }

  // Deep iteration: this node, then each child's subtree, in pre-order. The end is the node
  // after this subtree in the whole tree (null for a root); it is never yielded.
  [[nodiscard]] deep_iterator deep_begin() noexcept { return deep_iterator(Self()); }
  [[nodiscard]] deep_iterator deep_end() noexcept { return deep_iterator(algorithms::NextAfterChild(Self())); }
  [[nodiscard]] const_deep_iterator deep_begin() const noexcept { return const_deep_iterator(Self()); }
  [[nodiscard]] const_deep_iterator deep_end() const noexcept {
    return const_deep_iterator(algorithms::NextAfterChild(Self()));
  }

  // Post-order (each child's subtree, then this node) and in-order (the first child's
  // subtree, this node, then the other children's subtrees) over this subtree; the end is a
  // default iterator, reached on leaving the subtree.
  [[nodiscard]] postorder_iterator postorder_begin() noexcept { return postorder_iterator::Over(*Self()); }
  [[nodiscard]] postorder_iterator postorder_end() noexcept { return {}; }
  [[nodiscard]] const_postorder_iterator postorder_begin() const noexcept { return const_postorder_iterator::Over(*Self()); }
  [[nodiscard]] const_postorder_iterator postorder_end() const noexcept { return {}; }
  [[nodiscard]] inorder_iterator inorder_begin() noexcept { return inorder_iterator::Over(*Self()); }
  [[nodiscard]] inorder_iterator inorder_end() noexcept { return {}; }
  [[nodiscard]] const_inorder_iterator inorder_begin() const noexcept { return const_inorder_iterator::Over(*Self()); }
  [[nodiscard]] const_inorder_iterator inorder_end() const noexcept { return {}; }

  // Typed iteration: the children, or the subtree, that are of class U (or derive from it).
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
  [[nodiscard]] Detail::CChildRange<T> children() noexcept { return Detail::CChildRange<T>(*Self()); }
  [[nodiscard]] Detail::CChildRange<const T> children() const noexcept { return Detail::CChildRange<const T>(*Self()); }
  [[nodiscard]] Detail::CRange<deep_iterator> subtree() noexcept { return {deep_iterator::Over(*Self()), {}}; }
  [[nodiscard]] Detail::CRange<const_deep_iterator> subtree() const noexcept { return {const_deep_iterator::Over(*Self()), {}}; }
  [[nodiscard]] Detail::CRange<postorder_iterator> postorder_subtree() noexcept { return {postorder_begin(), {}}; }
  [[nodiscard]] Detail::CRange<const_postorder_iterator> postorder_subtree() const noexcept { return {postorder_begin(), {}}; }
  [[nodiscard]] Detail::CRange<inorder_iterator> inorder_subtree() noexcept { return {inorder_begin(), {}}; }
  [[nodiscard]] Detail::CRange<const_inorder_iterator> inorder_subtree() const noexcept { return {inorder_begin(), {}}; }
  // Every node twice: {node, leaving} with leaving false on the way down, true on the way up.
  [[nodiscard]] Detail::CRange<fullorder_iterator> fullorder_subtree() noexcept { return {fullorder_iterator::Over(*Self()), {}}; }
  [[nodiscard]] Detail::CRange<const_fullorder_iterator> fullorder_subtree() const noexcept {
    return {const_fullorder_iterator::Over(*Self()), {}};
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

 protected:
  CGenericTree() noexcept { TakeStorage(); }

  // Clones every child of `other`, first to last, with its subtree, into a new root, each by
  // its own Clone(), in constant stack (Detail::CTreeCopy). If a Clone() throws (an
  // allocation failure among others), the clones made so far are destroyed before the
  // exception leaves; `other` is never changed. The new children's parent links name this
  // base part: T is not constructed yet, so the conversion to T* waits until GetParent() is
  // asked.
  CGenericTree(const CGenericTree& other) : Detail::CTreeLinks<T>() {
    Detail::CTreeCopy<T>::CopyChildren(*this, other, TakeStorage());
  }

  // Takes `other`'s children, in order, with their subtrees, leaving it none; the new node is
  // a root. For node classes that declare their move constructor (X(X&&) = default): one that
  // declares a destructor, as every node class does, has none of its own, and moving it copies.
  // Complexity: O(k) for `other`'s k children (their parent links).
  CGenericTree(CGenericTree&& other) noexcept : Detail::CTreeLinks<T>() {
    TakeStorage();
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
    if (algorithms::InResource(*this)) {
      Detail::NoteDestroyedInResource(this);  // for the deallocation function, which comes next
    }
  }

 private:
  // Notes that a node is constructed here and whether its storage is in a resource (the node
  // that this thread allocated there last, if this tree part lies in it); returns the resource.
  std::pmr::memory_resource* TakeStorage() noexcept {
    algorithms::NoteConstructed(*this);
    std::pmr::memory_resource* const resource = Detail::TakePending(this);
    if (resource != nullptr) {
      algorithms::SetInResource(*this);
    }
    return resource;
  }

  // A new node of class U made from `args` where this node lives (EmplaceChild).
  template <class U, class... TArgs>
  std::unique_ptr<U> MakeBeside(TArgs&&... args) {
    if constexpr (Detail::UsesTreeStorage<U>) {
      if (algorithms::InResource(*this)) {
        const Detail::CInResource in{Detail::ResourceOfNode(Self()), alignof(U)};
        return std::unique_ptr<U>(new (in) U(std::forward<TArgs>(args)...));
      }
    }
    return std::make_unique<U>(std::forward<TArgs>(args)...);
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
    CheckIsAT(operation);
    GENERICTREE_CHECK(child != nullptr, operation, "null child");
    GENERICTREE_CHECK(algorithms::Parent(*child) == nullptr, operation, "child has a parent");
    GENERICTREE_CHECK(child != Self(), operation, "child is this node, its own ancestor");
    GENERICTREE_DEBUG_CHECK(!algorithms::WouldCycle(*this, child), operation, "child is an ancestor of this node");
    algorithms::Insert(*this, ListPosition(position, *this), child);
    return iterator(child, *this);
  }
};

}  // namespace Types

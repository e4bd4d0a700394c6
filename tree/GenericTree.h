#pragma once

// Types::CGenericTree<T>: turns the class T that derives from it into a node of an ordered
// tree that owns its children, with shallow, deep (pre-order) and typed iteration.

#include <cassert>
#include <cstddef>
#include <list>
#include <memory>
#include <type_traits>

#include "tree/ChildIterator.h"
#include "tree/DeepIterator.h"
#include "tree/Range.h"
#include "tree/TreeAlgorithms.h"
#include "tree/TypedIterator.h"

namespace Types {

// T derives publicly from CGenericTree<T> and has a virtual destructor: children are deleted
// through T*. Each child knows its position in its parent's list (Detail::CTreeLinks), so a
// step to the next sibling is O(1).
template <class T>
class CGenericTree : public Detail::CTreeLinks<T> {
  using algorithms = Detail::CTreeAlgorithms<T>;

 public:
  using iterator = Detail::CChildIterator<T>;
  using const_iterator = Detail::CChildIterator<const T>;
  using deep_iterator = Detail::CDeepIterator<T>;
  using const_deep_iterator = Detail::CDeepIterator<const T>;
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

  // Returns a new deep copy of the node and its subtree, owned by the caller.
  virtual T* Clone() const = 0;

  // Requires: `child` is not null, has no parent, and is neither this node nor one of its
  //   ancestors (checked by assert).
  // Effects: appends `child` as the last child; this node owns it from then on. When the
  //   allocation throws, nothing has changed and the caller still owns `child`.
  // Complexity: O(1); with asserts on, O(depth) when `child` has children (the cycle check).
  void AddChild(T* child) {
    assert(child != nullptr && "AddChild: null child");
    assert(algorithms::Parent(*child) == nullptr && "AddChild: child has a parent");
    assert(!algorithms::WouldCycle(*this, child) && "AddChild: child is this node or an ancestor");
    algorithms::Append(*this, child);
  }

  // As AddChild(T*), for a node of T or of a class derived from it. When the allocation
  // throws, `child` still owns the node (a by-value parameter would have destroyed it).
  template <class U>
    requires std::is_convertible_v<U*, T*>
  void AddChild(std::unique_ptr<U>&& child) {
    AddChild(static_cast<T*>(child.get()));
    child.release();  // owned by the list now
  }

  // Requires: `child` is one of this node's children (checked by assert); no walk over this
  //   tree is standing on `child`'s subtree.
  // Effects: takes `child` and its subtree out of the list, makes it a root and returns it.
  // Complexity: O(1).
  std::unique_ptr<T> DetachChild(T* child) noexcept {
    assert(child != nullptr && algorithms::IsChildOf(*child, *this) &&
           "DetachChild: not a child of this node");
    algorithms::Unlink(*this, child);
    return std::unique_ptr<T>(child);
  }

  T* GetParent() noexcept { return algorithms::Parent(*Self()); }
  const T* GetParent() const noexcept { return algorithms::Parent(*Self()); }

  std::size_t GetChildCount() const noexcept { return Children().size(); }

  // Requires: `child` is one of this node's children (checked by assert).
  // Effects: returns the node after `child`'s subtree in pre-order of the whole tree, or null.
  // Complexity: O(1) amortised over a walk (see CTreeAlgorithms::NextAfterChild).
  T* NextAfterChild(T* child) noexcept { return algorithms::NextAfterChild(CheckedChild(child)); }
  const T* NextAfterChild(const T* child) const noexcept {
    return algorithms::NextAfterChild(CheckedChild(child));
  }

  // Shallow iteration: the direct children, in append order.
  iterator begin() noexcept { return iterator(Children().cbegin()); }
  iterator end() noexcept { return iterator(Children().cend()); }
  const_iterator begin() const noexcept { return const_iterator(Children().cbegin()); }
  const_iterator end() const noexcept { return const_iterator(Children().cend()); }

  // Deep iteration: this node, then each child's subtree, in pre-order. The end is the node
  // after this subtree in the whole tree (null for a root); it is never yielded.
  deep_iterator deep_begin() noexcept { return deep_iterator(Self()); }
  deep_iterator deep_end() noexcept { return deep_iterator(algorithms::NextAfterChild(Self())); }
  const_deep_iterator deep_begin() const noexcept { return const_deep_iterator(Self()); }
  const_deep_iterator deep_end() const noexcept {
    return const_deep_iterator(algorithms::NextAfterChild(Self()));
  }

  // Typed iteration: the children, or the subtree, that are of class U (or derive from it).
  template <class U>
  typed_iterator<U> typed_begin() {
    return {begin(), end()};
  }
  template <class U>
  typed_iterator<U> typed_end() {
    return {end(), end()};
  }
  template <class U>
  const_typed_iterator<U> typed_begin() const {
    return {begin(), end()};
  }
  template <class U>
  const_typed_iterator<U> typed_end() const {
    return {end(), end()};
  }
  template <class U>
  typed_deep_iterator<U> typed_deep_begin() {
    return {deep_begin(), deep_end()};
  }
  template <class U>
  typed_deep_iterator<U> typed_deep_end() {
    return {deep_end(), deep_end()};
  }
  template <class U>
  const_typed_deep_iterator<U> typed_deep_begin() const {
    return {deep_begin(), deep_end()};
  }
  template <class U>
  const_typed_deep_iterator<U> typed_deep_end() const {
    return {deep_end(), deep_end()};
  }

  // The same walks as forward ranges, for range-for and the std::ranges algorithms.
  Detail::CRange<iterator> children() noexcept { return {begin(), end()}; }
  Detail::CRange<const_iterator> children() const noexcept { return {begin(), end()}; }
  Detail::CRange<deep_iterator> subtree() noexcept { return {deep_begin(), deep_end()}; }
  Detail::CRange<const_deep_iterator> subtree() const noexcept { return {deep_begin(), deep_end()}; }
  template <class U>
  Detail::CRange<typed_iterator<U>> typed_children() {
    return {typed_begin<U>(), typed_end<U>()};
  }
  template <class U>
  Detail::CRange<const_typed_iterator<U>> typed_children() const {
    return {typed_begin<U>(), typed_end<U>()};
  }
  template <class U>
  Detail::CRange<typed_deep_iterator<U>> typed_subtree() {
    auto last = deep_end();
    return {{deep_begin(), last}, {last, last}};
  }
  template <class U>
  Detail::CRange<const_typed_deep_iterator<U>> typed_subtree() const {
    auto last = deep_end();
    return {{deep_begin(), last}, {last, last}};
  }

 protected:
  CGenericTree() noexcept = default;

  // Clones every child of `other`, first to last, into a new root. If a Clone() throws, the
  // clones made so far are destroyed before the exception leaves; `other` is never changed.
  // The new children's parent link names this base part: T is not constructed yet, so the
  // conversion to T* waits until GetParent() is asked.
  CGenericTree(const CGenericTree& other) : Detail::CTreeLinks<T>() {
    try {
      for (const T* child : other.Children()) {
        std::unique_ptr<T> clone(child->Clone());
        algorithms::Append(*this, clone.get());
        clone.release();
      }
    } catch (...) {
      algorithms::DestroyChildren(*this);
      throw;
    }
  }

  // Non-virtual: a node is always destroyed through T's virtual destructor.
  ~CGenericTree() { algorithms::DestroyChildren(*this); }

 private:
  const std::list<T*>& Children() const noexcept { return algorithms::Children(*this); }

  T* Self() noexcept { return static_cast<T*>(this); }
  const T* Self() const noexcept { return static_cast<const T*>(this); }

  template <class TNode>
  TNode* CheckedChild(TNode* child) const noexcept {
    assert(child != nullptr && algorithms::IsChildOf(*child, *this) &&
           "NextAfterChild: not a child of this node");
    return child;
  }
};

}  // namespace Types

// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::CloneUnique: a deep copy that comes back owned and with the type it was made from,
// so that no caller holds Clone()'s raw owning pointer or casts it; in the memory resource
// of its source, or in one that the caller names.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/NodeClass.h"
#include "detail/NodeStorage.h"
#include "detail/TreeCopy.h"

namespace Types {

namespace Detail {

// As CloneUnique(node, resource), with the resource as a node's header names it.
template <class U>
std::unique_ptr<U> CloneInto(const U& node, CResourceRef resource) {
  static_assert(IsNodeClass<U>, "CloneUnique<U>: U must be a node class, T or derived from T of a CGenericTree<T>");
  using T = NodeClassOf<U>;
  const CGenericTree<T>& source = node;
  std::unique_ptr<T> copy;
  {
    const typename CNodeStorage<T>::COffer offer(resource, &source);  // to the Clone()'s `new X(*this)`
    copy.reset(source.Clone());
    CTreeCopy<T>::Adopt(offer, node, copy.get());
  }
#if GENERICTREE_CHECKS && GENERICTREE_RTTI
  if (copy == nullptr) {
    FailForClass("CloneUnique", "Clone() returned null, for a ", typeid(node));
  }
  if (typeid(*copy) != typeid(node)) {
    FailForClass("CloneUnique",
                 "Clone() returned an object of another class (a class that does not override it?), for a ", typeid(node));
  }
  if (!copy->IsRoot()) {
    FailForClass("CloneUnique", "Clone() returned a node that has a parent (a shared prototype?), for a ", typeid(node));
  }
#else
  GENERICTREE_CHECK(copy != nullptr, "CloneUnique", "Clone() returned null");
  GENERICTREE_CHECK(copy->IsRoot(), "CloneUnique", "Clone() returned a node that has a parent (a shared prototype?)");
#endif
  return std::unique_ptr<U>(static_cast<U*>(copy.release()));
}

}  // namespace Detail

// Requires: U is a node class (T, or a class derived from T, of a CGenericTree<T>); the
//   dynamic class of `node` overrides Clone() (checked in checking builds with run-time
//   type information); `resource`, a std::pmr::memory_resource (or a class derived from it,
//   such as Types::CNodeArena), outlives the copy.
// Effects: returns a deep copy of `node` with its subtree, a root, made by node.Clone(), with
//   every node of it in `resource` (or on the heap, for nullptr): the copy offers the resource
//   to the `new X(*this)` of each Clone() it calls (a node class with an operator new of its
//   own makes its copies with that, and its children go to `resource` all the same).
// Throws: what Clone() or the resource throws (std::bad_alloc among others); the copy's own
//   nodes are then destroyed (CGenericTree's copy constructor), and `node` is never changed.
// Complexity: as Clone(): O(n) for the n nodes of the subtree, in constant stack.
template <class U, class TResource>
  requires std::is_base_of_v<Detail::CMemoryResource, TResource>
[[nodiscard]] std::unique_ptr<U> CloneUnique(const U& node, TResource* resource) {
  return Detail::CloneInto(node, Detail::CResourceRef::For(resource));
}
template <class U>
[[nodiscard]] std::unique_ptr<U> CloneUnique(const U& node, std::nullptr_t) {
  return Detail::CloneInto(node, {});
}

// Effects: as CloneUnique(node, resource), into the resource that `node` lives in (the heap
//   for a node on the heap).
template <class U>
[[nodiscard]] std::unique_ptr<U> CloneUnique(const U& node) {
  static_assert(Detail::IsNodeClass<U>, "CloneUnique<U>: U must be a node class, T or derived from T of a CGenericTree<T>");
  using T = Detail::NodeClassOf<U>;
  return Detail::CloneInto(node, Detail::CNodeStorage<T>::ResourceOf(node));
}

}  // namespace Types

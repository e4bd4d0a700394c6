// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::CloneUnique: a deep copy that comes back owned and with the type it was made from,
// so that no caller holds Clone()'s raw owning pointer or casts it; in the memory resource
// of its source, or in one that the caller names.

#include <memory>
#include <typeinfo>

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/NodeClass.h"
#include "detail/NodeStorage.h"

namespace Types {

// Requires: U is a node class (T, or a class derived from T, of a CGenericTree<T>); the
//   dynamic class of `node` overrides Clone() (checked in checking builds with run-time
//   type information); `resource` (a std::pmr::memory_resource*), when not null, outlives
//   the copy.
// Effects: returns a deep copy of `node` with its subtree, a root, made by node.Clone(), with
//   every node of it in `resource`, or on the heap for null: the copy offers the resource to
//   the `new X(*this)` of each Clone() it calls (a node class with an operator new of its own
//   makes its copies with that).
// Throws: what Clone() or the resource throws (std::bad_alloc among others); the copy's own
//   nodes are then destroyed (CGenericTree's copy constructor), and `node` is never changed.
// Complexity: as Clone(): O(n) for the n nodes of the subtree, in constant stack.
template <class U>
[[nodiscard]] std::unique_ptr<U> CloneUnique(const U& node, Detail::CMemoryResource* resource) {
  static_assert(Detail::IsNodeClass<U>, "CloneUnique<U>: U must be a node class, T or derived from T of a CGenericTree<T>");
  using T = Detail::NodeClassOf<U>;
  std::unique_ptr<T> copy;
  [[maybe_unused]] bool offerTaken = false;
  {
    const Detail::COffer offer(resource);
    copy.reset(static_cast<const CGenericTree<T>&>(node).Clone());
    offerTaken = Detail::COffer::Taken();
  }
#if GENERICTREE_CHECKS && GENERICTREE_RTTI
  if (copy == nullptr) {
    Detail::FailForClass("CloneUnique", "Clone() returned null, for a ", typeid(node));
  }
  if (typeid(*copy) != typeid(node)) {
    Detail::FailForClass("CloneUnique",
                         "Clone() returned an object of another class (a class that does not override it?), for a ",
                         typeid(node));
  }
#endif
  GENERICTREE_CHECK(copy != nullptr, "CloneUnique", "Clone() returned null");  // without RTTI too
  GENERICTREE_CHECK(resource == nullptr || !offerTaken || Detail::CTreeAlgorithms<T>::InResource(*copy), "CloneUnique",
                    "Clone() allocated a node before its copy (it must return new X(*this))");
  return std::unique_ptr<U>(static_cast<U*>(copy.release()));
}

// Effects: as CloneUnique(node, resource), into the resource that `node` lives in (the heap
//   for a node on the heap).
template <class U>
[[nodiscard]] std::unique_ptr<U> CloneUnique(const U& node) {
  static_assert(Detail::IsNodeClass<U>, "CloneUnique<U>: U must be a node class, T or derived from T of a CGenericTree<T>");
  using T = Detail::NodeClassOf<U>;
  const T& tree = node;
  return CloneUnique(node, Detail::CTreeAlgorithms<T>::InResource(tree) ? Detail::ResourceOfNode(&tree) : nullptr);
}


}  // namespace Types

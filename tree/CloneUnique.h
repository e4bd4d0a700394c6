#pragma once

// Types::CloneUnique: a deep copy that comes back owned and with the type it was made from,
// so that no caller holds Clone()'s raw owning pointer or casts it.

#include <memory>
#include <typeinfo>

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/NodeClass.h"

namespace Types {

// Requires: U is a node class (T, or a class derived from T, of a CGenericTree<T>); the
//   dynamic class of `node` overrides Clone() (checked in checking builds with run-time
//   type information).
// Effects: returns a deep copy of `node` with its subtree, a root, made by node.Clone().
// Throws: what Clone() throws (std::bad_alloc among others); the copy's own nodes are then
//   destroyed (CGenericTree's copy constructor), and `node` is never changed.
// Complexity: as Clone(): O(n) for the n nodes of the subtree, in constant stack.
template <class U>
[[nodiscard]] std::unique_ptr<U> CloneUnique(const U& node) {
  static_assert(Detail::IsNodeClass<U>, "CloneUnique<U>: U must be a node class, T or derived from T of a CGenericTree<T>");
  using T = Detail::NodeClassOf<U>;
  std::unique_ptr<T> copy(static_cast<const CGenericTree<T>&>(node).Clone());
#if GENERICTREE_CHECKS && (defined(__cpp_rtti) || defined(__GXX_RTTI) || defined(_CPPRTTI))
  if (copy == nullptr) {
    Detail::FailForClass("CloneUnique", "Clone() returned null, for a ", typeid(node));
  }
  if (typeid(*copy) != typeid(node)) {
    Detail::FailForClass("CloneUnique",
                         "Clone() returned an object of another class (a class that does not override it?), for a ",
                         typeid(node));
  }
#endif
  return std::unique_ptr<U>(static_cast<U*>(copy.release()));
}

}  // namespace Types

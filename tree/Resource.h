// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Trees in a std::pmr::memory_resource: a root made in a resource, the resource a node lives
// in (and an allocator on it, for a node's own members), and dropping a whole tree in an
// arena without walking it. The storage itself is the tree part's
// (tree/detail/NodeStorage.h): every node knows where it came from and goes back there when
// it is deleted, so a tree may mix nodes of several resources and of the heap.

#include <memory>
#include <type_traits>
#include <utility>

#include "GenericTree.h"
#include "detail/NodeClass.h"
#include "detail/NodeStorage.h"

#if !GENERICTREE_PMR
#error "tree/Resource.h needs the standard library's <memory_resource> (libstdc++ 9, libc++ 16 or later)"
// A missing include is a fatal error, where #error lets the compiler go on to the rest.
#include "tree/Resource.h needs <memory_resource>"
#endif

#include "NodeArena.h"

namespace Types {

// Requires: U is a node class (derived from CGenericTree<T> for its T, through T) that does
//   not declare its own operator new; `resource` (a std::pmr::memory_resource, or a class
//   derived from it such as Types::CNodeArena) outlives the node.
// Effects: a new root of class U made from `args` in `resource`: in a page of a
//   Types::CNodeArena with no header, else after a header of 16 bytes (more for a class
//   aligned to more) that names the resource. Its children made by
//   EmplaceChild, and the copies that Types::CloneUnique makes of it, go there too. While its
//   constructors run, Types::ResourceOf(*this) names `resource` already.
// Throws: what `resource` or U's constructor throws; nothing is then left allocated.
// Complexity: O(1) besides the construction.
template <class U, class TResource, class... TArgs>
  requires std::is_base_of_v<std::pmr::memory_resource, TResource>
std::unique_ptr<U> MakeNode(TResource& resource, TArgs&&... args) {
  static_assert(Detail::UsesTreeStorage<U>,
                "MakeNode<U>: U must be a node class that takes its storage from the tree (no operator new of its own)");
  using T = Detail::NodeClassOf<U>;
  return std::unique_ptr<U>(
      Detail::CNodeStorage<T>::template Make<U>(Detail::CResourceRef::For(&resource), std::forward<TArgs>(args)...));
}
// A pointer to a resource, as CloneUnique takes one, would otherwise meet a bare "no matching
// function".
template <class U, class TResource, class... TArgs>
  requires std::is_base_of_v<std::pmr::memory_resource, TResource>
std::unique_ptr<U> MakeNode(TResource*, TArgs&&...) {
  static_assert(sizeof(TResource) == 0,
                "MakeNode<U>(resource, ...) takes the resource itself, not a pointer to it (CloneUnique takes a pointer)");
  return nullptr;
}

// Effects: the memory resource that `node` lives in, or null for a node on the heap. In a
//   node's constructors (for its members, say) it names where the node is being made; it
//   must not be asked in the destructor of a base of the node's class, where the node is no
//   longer whole.
// Complexity: O(1).
template <class T>
[[nodiscard]] std::pmr::memory_resource* ResourceOf(const CGenericTree<T>& node) noexcept {
  return Detail::CNodeStorage<T>::ResourceOf(node).Resource();
}

// Effects: an allocator on the resource that `node` lives in, for its own members (a
//   std::pmr::string made with it allocates where the node does); on the default resource
//   (std::pmr::get_default_resource()) for a node on the heap. As ResourceOf, it may be asked
//   in the node's constructors.
// Complexity: O(1).
template <class T>
[[nodiscard]] std::pmr::polymorphic_allocator<> AllocatorOf(const CGenericTree<T>& node) noexcept {
  std::pmr::memory_resource* const resource = ResourceOf(node);
  return {resource != nullptr ? resource : std::pmr::get_default_resource()};
}

// Requires: `root` is a root, every node of its tree lives in a memory resource that frees
//   its memory as a whole (a Types::CNodeArena, or a std::pmr::monotonic_buffer_resource)
//   and outlives nothing that needs the nodes, and no node class's destructor does anything
//   the program needs (each owns only memory in such a resource, no file, lock or heap block).
// Effects: gives the tree up without destroying it: no destructor runs and no node is
//   freed, so it costs nothing; the resource takes the memory back when it is released (or
//   reset). Debug builds walk the tree first and stop the program at a node that lives on the
//   heap, which would leak; whether destructors matter no build can tell.
// Complexity: O(1); O(n) in debug builds.
template <class U>
void Abandon(std::unique_ptr<U> root) noexcept {
  static_assert(Detail::IsNodeClass<U>, "Abandon<U>: U must be a node class, T or derived from T of a CGenericTree<T>");
  using T = Detail::NodeClassOf<U>;
  if (root == nullptr) {
    return;
  }
  [[maybe_unused]] const T& top = *root;
  GENERICTREE_CHECK(top.IsRoot(), "Abandon", "not a root (its parent would keep a dangling child)");
#if GENERICTREE_DEBUG_CHECKS
  for (const T* node : top.subtree()) {
    GENERICTREE_CHECK(Detail::CTreeAlgorithms<T>::InResource(*node), "Abandon",
                      "a node of the tree lives on the heap, which would leak");
  }
#endif
  static_cast<void>(root.release());
}

}  // namespace Types

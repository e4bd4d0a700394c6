// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Trees in a std::pmr::memory_resource: a root made in a resource, the resource a node lives
// in, and dropping a whole tree in an arena without walking it. The storage itself is the
// tree part's (tree/detail/NodeStorage.h): every node knows where it came from and goes back
// there when it is deleted, so a tree may mix nodes of several resources and of the heap.

#include <memory>
#include <type_traits>
#include <utility>

#include "GenericTree.h"

#if !GENERICTREE_PMR
#error "tree/Resource.h needs the standard library's <memory_resource> (libstdc++ 9, libc++ 16 or later)"
#endif

namespace Types {

// Requires: U is a node class (derived from CGenericTree<T> for its T, through T) that does
//   not declare its own operator new; `resource` outlives the node.
// Effects: a new root of class U made from `args` in `resource`, after a header of 16 bytes
//   (more for a class aligned to more) that names the resource. Its children made by
//   EmplaceChild, and the copies that Types::CloneUnique makes of it, go there too.
// Throws: what `resource` or U's constructor throws; nothing is then left allocated.
template <class U, class... TArgs>
std::unique_ptr<U> MakeNode(std::pmr::memory_resource& resource, TArgs&&... args) {
  static_assert(Detail::UsesTreeStorage<U>,
                "MakeNode<U>: U must be a node class that takes its storage from the tree (no operator new of its own)");
  const Detail::CInResource in{&resource, alignof(U)};
  return std::unique_ptr<U>(new (in) U(std::forward<TArgs>(args)...));
}

// Effects: the memory resource that `node` lives in, or null for a node on the heap.
// Complexity: O(1).
template <class T>
[[nodiscard]] std::pmr::memory_resource* ResourceOf(const CGenericTree<T>& node) noexcept {
  if (!Detail::CTreeAlgorithms<T>::InResource(node)) {
    return nullptr;
  }
  return Detail::ResourceOfNode(static_cast<const T*>(&node));
}

// Requires: `root` is a root, every node of its tree lives in a memory resource that frees
//   its memory as a whole (std::pmr::monotonic_buffer_resource, say) and outlives nothing
//   that needs the nodes, and no node class's destructor does anything the program needs
//   (each owns only memory in such a resource, no file, lock or heap block).
// Effects: gives the tree up without destroying it: no destructor runs and no node is
//   freed, so it costs nothing; the resource takes the memory back when it is released.
//   Debug builds walk the tree first and stop the program at a node that lives on the heap,
//   which would leak; whether destructors matter no build can tell.
// Complexity: O(1); O(n) in debug builds.
template <class T>
void Abandon(std::unique_ptr<T> root) noexcept {
  if (root == nullptr) {
    return;
  }
  GENERICTREE_CHECK(root->IsRoot(), "Abandon", "not a root (its parent would keep a dangling child)");
#if GENERICTREE_DEBUG_CHECKS
  for (const T* node : std::as_const(*root).subtree()) {
    GENERICTREE_CHECK(Detail::CTreeAlgorithms<T>::InResource(*node), "Abandon",
                      "a node of the tree lives on the heap, which would leak");
  }
#endif
  static_cast<void>(root.release());
}

}  // namespace Types

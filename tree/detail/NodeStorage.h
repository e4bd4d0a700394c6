// SPDX-License-Identifier: MIT
#pragma once

// Where a node's storage comes from: the global heap, as for any object made by new, or a
// std::pmr::memory_resource that the user chose. A node in a resource sits right after a
// header that names the resource, so that it goes back there when it is destroyed, whichever
// tree it is in by then; a node on the heap has no header, and costs what it always did.
// The node itself carries one bit that tells which (CTreeLinks, beside its child count).
//
// The tree part's class-specific allocation functions (CGenericTree) call these:
// - a new node in a resource is allocated by name, through the placement form with
//   CInResource (EmplaceChild under a node in a resource, Types::MakeNode);
// - a copy into a resource comes from a node class's own Clone(), `return new X(*this);`,
//   which knows nothing of resources: the copy offers the resource to the next node
//   allocation on this thread (Offer), which the plain operator new of that Clone() takes;
// - the tree part's constructor then learns, from a per-thread record of the last node
//   allocated in a resource, whether it is part of that node (TakePending), and keeps the bit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Attributes.h"
#include "Check.h"

// Memory resources need the standard library's <memory_resource>, which libc++ has from
// version 16 on. Without it every node lives on the heap, and tree/Resource.h says why it
// cannot be used; the rest of the library is the same.
#if __has_include(<memory_resource>)
#include <memory_resource>
#define GENERICTREE_PMR 1
#else
#define GENERICTREE_PMR 0
#endif

namespace Types::Detail {

#if GENERICTREE_PMR
using CMemoryResource = std::pmr::memory_resource;
#else
// Stands in for std::pmr::memory_resource, so that the code compiles as it is; there is no
// object of it, so every pointer to one is null and the code that would use it never runs.
class CMemoryResource {
 public:
  CMemoryResource() = delete;
  void* allocate(std::size_t, std::size_t) { return nullptr; }
  void deallocate(void*, std::size_t, std::size_t) noexcept {}
};
#endif

// The alignment a plain new-expression may count on, which a node in a resource gets too.
inline constexpr std::size_t kNodeAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Names the resource to allocate a new node in, for the placement operator new of the tree.
struct CInResource {
  CMemoryResource* m_resource;
  std::size_t m_alignment;  // the node class's
};

// The header before a node of `alignment` in a resource: as long as that alignment, and at
// least as long as a plain new-expression's, so that the node stays aligned. Its last bytes,
// right before the node, name the resource and the size of the node.
struct CHeader {
  std::size_t m_size;
  CMemoryResource* m_resource;
};

constexpr std::size_t HeaderSize(std::size_t alignment) noexcept {
  return std::max({alignment, kNodeAlignment, sizeof(CHeader)});
}

// By the address as a number: the header is outside the node, and a compiler that follows
// the node as an object would take the read for one out of its bounds.
inline CHeader& HeaderOf(const void* node) noexcept {
  return *reinterpret_cast<CHeader*>(reinterpret_cast<std::uintptr_t>(node) - sizeof(CHeader));
}

// The last node allocated in a resource on this thread whose tree part has not been
// constructed yet; and the resource offered to the next plain node allocation (a Clone()).
struct CPendingNode {
  std::uintptr_t m_begin = 0;  // an address only
  std::size_t m_size = 0;
  CMemoryResource* m_resource = nullptr;
};
inline thread_local CPendingNode t_pendingNode;
inline thread_local CMemoryResource* t_offeredResource = nullptr;
// The tree parts of the nodes in a resource that have been destroyed on this thread and whose
// storage is yet to be released: a node's destructor runs before its deallocation function,
// which can then tell from this that the storage it is given is in a resource, without
// reading the dead node. A stack, for a destructor that deletes another node of a resource
// after the tree part's (a base of the node class declared before the tree, say).
// The latest stands apart, since it is the one the next deallocation looks for.
inline constexpr std::size_t kDestroyedDepth = 16;
inline thread_local std::uintptr_t t_destroyedPart = 0;
inline thread_local std::uintptr_t t_destroyedParts[kDestroyedDepth] = {};  // those before it
inline thread_local std::size_t t_destroyedCount = 0;

inline bool Contains(std::uintptr_t begin, std::size_t size, const void* part) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(part);
  return begin != 0 && at >= begin && at - begin < size;
}

// Effects: storage for a node of `size` bytes and `alignment` in `resource`, after its header,
//   recorded as the pending node of this thread.
// Throws: what `resource` throws (std::bad_alloc, say); nothing is then recorded.
inline void* AllocateIn(CMemoryResource& resource, std::size_t size, std::size_t alignment) {
  const std::size_t header = HeaderSize(alignment);
  void* const node = static_cast<char*>(resource.allocate(header + size, header)) + header;
  ::new (static_cast<void*>(&HeaderOf(node))) CHeader{size, &resource};
  t_pendingNode = {reinterpret_cast<std::uintptr_t>(node), size, &resource};
  return node;
}

// Requires: `node` was allocated by AllocateIn with this alignment.
inline void DeallocateIn(void* node, std::size_t alignment) noexcept {
  const std::size_t header = HeaderSize(alignment);
  const CHeader named = HeaderOf(node);
  named.m_resource->deallocate(static_cast<char*>(node) - header, header + named.m_size, header);
}

// Effects: the storage for a node that a plain new-expression makes: in the resource on offer,
//   if any (taking the offer), else on the global heap.
inline void* AllocateNode(std::size_t size, std::size_t alignment) {
  if (CMemoryResource* const offered = t_offeredResource) {
    t_offeredResource = nullptr;
    return AllocateIn(*offered, size, alignment);
  }
  return alignment > kNodeAlignment ? ::operator new(size, std::align_val_t{alignment}) : ::operator new(size);
}

inline void GlobalDelete(void* node, [[maybe_unused]] std::size_t size, std::size_t alignment) noexcept {
  if (alignment > kNodeAlignment) {
    ::operator delete(node, std::align_val_t{alignment});
    return;
  }
#if defined(__cpp_sized_deallocation)
  ::operator delete(node, size);
#else
  ::operator delete(node);
#endif
}

// Effects: notes that the tree part `part` of a node in a resource is destroyed, for
//   Deallocate. Stops the program when destructors nest deeper than kDestroyedDepth.
inline void NoteDestroyedInResource(const void* part) noexcept {
  if (t_destroyedPart != 0) [[unlikely]] {
    if (t_destroyedCount == kDestroyedDepth) {
      Fail("~CGenericTree", "destructors that delete nodes in a resource nest too deep");
    }
    t_destroyedParts[t_destroyedCount++] = t_destroyedPart;
  }
  t_destroyedPart = reinterpret_cast<std::uintptr_t>(part);
}

// While a tree part's copy constructor runs (the copy of its subtree can throw): if it is
// left by an exception, its destructor will not run to tell the deallocation function that
// follows where the storage came from, so this tells it.
class CConstructionNote {
 public:
  CConstructionNote(const void* part, bool inResource) noexcept : m_part(inResource ? part : nullptr) {}
  CConstructionNote(const CConstructionNote&) = delete;
  CConstructionNote& operator=(const CConstructionNote&) = delete;
  ~CConstructionNote() {
    if (m_part != nullptr) {
      NoteDestroyedInResource(m_part);
    }
  }
  void Done() noexcept { m_part = nullptr; }

 private:
  const void* m_part;
};

// Requires: `node` is a node of a resource whose destructor has run, its note taken.
inline void DeallocateNotedIn(void* node, [[maybe_unused]] std::size_t size, std::size_t alignment) noexcept {
  GENERICTREE_CHECK(HeaderOf(node).m_size == size, "delete",
                    "the header before a node in a memory resource is not the one it was made with");
  DeallocateIn(node, alignment);
}

// Effects: releases the storage of a node of `size` bytes and `alignment`, whole or (when a
//   constructor threw) never finished, to where it came from: to its resource when the tree
//   part of a node in a resource, just destroyed, lies in it, or when it is the pending node
//   (its constructor threw before the tree part was built); else to the global heap.
// Complexity: O(1) for the heap; O(k) for the k destructions nested meanwhile.
GENERICTREE_NOINLINE inline void DeallocateNoted(void* node, std::size_t size, std::size_t alignment) noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(node);
  std::uintptr_t* found = nullptr;
  if (Contains(begin, size, reinterpret_cast<const void*>(t_destroyedPart))) {
    found = &t_destroyedPart;
  } else {
    for (std::size_t i = t_destroyedCount; i-- > 0 && found == nullptr;) {
      if (Contains(begin, size, reinterpret_cast<const void*>(t_destroyedParts[i]))) {
        found = &t_destroyedParts[i];
      }
    }
  }
  if (found != nullptr) {
    *found = t_destroyedPart;  // the latest takes the place of the one found, and the
    t_destroyedPart = t_destroyedCount != 0 ? t_destroyedParts[--t_destroyedCount] : 0;  // one before the latest
    DeallocateNotedIn(node, size, alignment);
    return;
  }
  if (t_pendingNode.m_begin == begin) [[unlikely]] {
    t_pendingNode = {};
    DeallocateIn(node, alignment);
    return;
  }
  GlobalDelete(node, size, alignment);
}

// Effects: as DeallocateNoted. A program whose nodes all live on the heap pays two loads and a
//   test for it (the nodes noted before the latest are none when the latest is none); the
//   common case in a resource, the node whose destructor just ran with none nested, is
//   released inline, since destroying an arena's tree is mostly that.
inline void Deallocate(void* node, std::size_t size, std::size_t alignment) noexcept {
  const std::uintptr_t latest = t_destroyedPart;
  if ((latest | t_pendingNode.m_begin) == 0) [[likely]] {
    GlobalDelete(node, size, alignment);
  } else if (t_destroyedCount == 0 && Contains(reinterpret_cast<std::uintptr_t>(node), size,
                                               reinterpret_cast<const void*>(latest))) {
    t_destroyedPart = 0;
    DeallocateNotedIn(node, size, alignment);
  } else {
    DeallocateNoted(node, size, alignment);
  }
}

// Effects: releases a node allocated with CInResource whose constructor threw.
inline void DeallocateFailedIn(void* node, std::size_t alignment) noexcept {
  Deallocate(node, HeaderOf(node).m_size, alignment);
}

// Effects: the resource of the node whose tree part is `part`, if that node is the pending
//   one of this thread (so allocated in it), taking the record; else null (the heap).
inline CMemoryResource* TakePending(const void* part) noexcept {
  CPendingNode& pending = t_pendingNode;
  if (pending.m_begin == 0 || !Contains(pending.m_begin, pending.m_size, part)) [[likely]] {
    return nullptr;
  }
  CMemoryResource* const resource = pending.m_resource;
  pending = {};
  return resource;
}

// True when U takes its storage from the tree's allocation functions, not from its own
// operator new (which hides the tree's), so that it can be put in a resource.
template <class U>
concept UsesTreeStorage = requires(std::size_t size, CInResource in) { U::operator new(size, in); };

// Requires: `node` is a polymorphic node that lives in a resource.
// Effects: that resource, from the header before the whole object.
template <class TNode>
CMemoryResource* ResourceOfNode(TNode* node) noexcept {
  return HeaderOf(dynamic_cast<const void*>(node)).m_resource;
}

// Effects: offers `resource` (null: the heap) to the next plain node allocation on this
//   thread, and withdraws the offer when it ends, taken or not.
class COffer {
 public:
  explicit COffer(CMemoryResource* resource) noexcept { t_offeredResource = resource; }
  COffer(const COffer&) = delete;
  COffer& operator=(const COffer&) = delete;
  ~COffer() { t_offeredResource = nullptr; }

  // True when the allocation took the offer (or there was none to take).
  static bool Taken() noexcept { return t_offeredResource == nullptr; }
};

}  // namespace Types::Detail

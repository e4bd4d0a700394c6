// SPDX-License-Identifier: MIT
#pragma once

// Where a node's storage comes from and where it goes back.
//
// A node lives on the global heap, as any object made by new does, or in a
// std::pmr::memory_resource that the user chose, right after a header that names the resource.
// Which of the two is one bit of the node's own (beside its child count, CTreeLinks): the
// maker of a node sets it once the node is constructed (Types::MakeNode, EmplaceChild under a
// node in a resource, a copy into one). Giving the storage back needs nothing else: the tree
// part's destroying operator delete reads the bit, and the header, while the node is still
// whole, then runs the node's destructor and releases the storage.
//
// The one thing handed from a place to another is an offer (COffer). A node class's Clone()
// is `return new X(*this);` and knows nothing of resources, so a copy offers its resource to
// the next allocation of a node of this tree class on this thread, the one of that new
// expression; the makers do the same around their own. The offer records which allocation
// took it, so that the maker marks that node and no other, a node being constructed can ask
// where it lives (for its members), and a node that took it by mistake (one that a Clone()
// made before its copy) is found. Offers nest: a maker or a copy inside a constructor or a
// Clone() offers, and withdraws, its own.
//
// A destructor may delete nodes (a node class that owns a tree of its own, say). Such
// deletions nest as C++ runs them, up to kNestedDeletions on a thread; below that, a deleted
// node waits until the destructor that deleted it has returned, so that the stack stays
// bounded however deep they go.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "Attributes.h"
#include "BumpBlocks.h"
#include "Check.h"
#include "Poison.h"
#include "TreeAlgorithms.h"

// Memory resources need the standard library's <memory_resource>, which libc++ has from
// version 16 on. Without it every node lives on the heap, and tree/Resource.h says why it
// cannot be used; the rest of the library is the same.
#if __has_include(<memory_resource>)
#include <memory_resource>
#define GENERICTREE_PMR 1
#else
#define GENERICTREE_PMR 0
#endif

namespace Types {

class CNodeArena;

namespace Detail {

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

// How many node deletions may run inside each other's destructors on a thread, per tree
// class, before the next one waits for its deleter to return.
inline constexpr std::uint32_t kNestedDeletions = 32;

using CArenaBlocks = CBumpBlocks<CMemoryResource>;

// A resource as a header names it: a std::pmr::memory_resource, or the blocks of a
// Types::CNodeArena, which takes its memory back only as a whole (so that a node of it
// releases nothing) and whose allocation needs no virtual call. Empty for the heap.
class CResourceRef {
 public:
  CResourceRef() noexcept = default;
  explicit CResourceRef(CMemoryResource* resource) noexcept : m_bits(reinterpret_cast<std::uintptr_t>(resource)) {}
  explicit CResourceRef(CArenaBlocks* arena) noexcept
      : m_bits(arena != nullptr ? reinterpret_cast<std::uintptr_t>(arena) | 1u : 0u) {}

  // The ref for a resource of static type TResource (null: the heap).
  template <class TResource>
  static CResourceRef For(TResource* resource) noexcept {
    if constexpr (std::is_base_of_v<CNodeArena, TResource>) {
      return CResourceRef(resource != nullptr ? &resource->m_blocks : nullptr);
    } else {
      return CResourceRef(static_cast<CMemoryResource*>(resource));
    }
  }

  bool ReleasesAsAWhole() const noexcept { return (m_bits & 1u) != 0; }
  CMemoryResource* Resource() const noexcept {
    return ReleasesAsAWhole() ? Arena()->Owner() : reinterpret_cast<CMemoryResource*>(m_bits);
  }
  explicit operator bool() const noexcept { return m_bits != 0; }

// g++ 12 follows a resource's address into the arena's branch below, which that address
// never takes (its lowest bit is clear), and warns that the arena's members would lie outside
// the resource (-Warray-bounds; the false positives of GCC bug 99578 and its relatives).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
  void* Allocate(std::size_t bytes, std::size_t alignment) const {
    return ReleasesAsAWhole() ? Arena()->Allocate(bytes, alignment) : Resource()->allocate(bytes, alignment);
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

 private:
  CArenaBlocks* Arena() const noexcept { return reinterpret_cast<CArenaBlocks*>(m_bits & ~std::uintptr_t{1}); }

  std::uintptr_t m_bits = 0;
};

// The header before a node of `alignment` in a resource: as long as that alignment, and at
// least as long as a plain new-expression's, so that the node stays aligned. Its last bytes,
// right before the node, give the node's size and its resource.
struct CHeader {
  std::size_t m_size;
  CResourceRef m_resource;
};

constexpr std::size_t HeaderSize(std::size_t alignment) noexcept {
  return std::max({alignment, kNodeAlignment, sizeof(CHeader)});
}

// By the address as a number: the header is outside the node, and a compiler that follows
// the node as an object would take the read for one out of its bounds.
inline CHeader& HeaderOf(const void* node) noexcept {
  return *reinterpret_cast<CHeader*>(reinterpret_cast<std::uintptr_t>(node) - sizeof(CHeader));
}

inline bool Contains(std::uintptr_t begin, std::size_t size, const void* part) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(part);
  return at >= begin && at - begin < size;
}

inline void* GlobalNew(std::size_t size, std::size_t alignment) {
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

// Effects: storage for a node of `size` bytes and `alignment` in `resource`, after its header.
// Throws: what the resource throws (std::bad_alloc, say).
inline void* AllocateIn(CResourceRef resource, std::size_t size, std::size_t alignment) {
  const std::size_t header = HeaderSize(alignment);
  void* const node = static_cast<char*>(resource.Allocate(header + size, header)) + header;
  ::new (static_cast<void*>(&HeaderOf(node))) CHeader{size, resource};
  return node;
}

// Requires: `node` was allocated by AllocateIn with this alignment and is destroyed.
// Effects: gives its storage back to its resource, but to one that takes its memory back as
//   a whole, which then only tells AddressSanitizer that the node is gone.
inline void DeallocateIn(void* node, CHeader header, std::size_t alignment) noexcept {
  const std::size_t prefix = HeaderSize(alignment);
  void* const block = static_cast<char*>(node) - prefix;
  if (header.m_resource.ReleasesAsAWhole()) {
    GENERICTREE_POISON(block, prefix + header.m_size);
    return;
  }
  header.m_resource.Resource()->deallocate(block, prefix + header.m_size, prefix);
}

// Names the heap to the tree part's allocation functions, for a node that must not take an
// offer (EmplaceChild under a node on the heap).
struct COnHeap {};

// The storage of the nodes of the tree of T, per thread: the offers and the deletions.
template <class T>
class CNodeStorage {
  using algorithms = CTreeAlgorithms<T>;
  using tree = typename algorithms::tree;

 public:
  // Offers `resource` (null: the heap) to the next allocation of a node of this tree class on
  // this thread, for as long as it lives, and records which allocation took it. `source` is
  // the node whose copy the offer is for, if any, so that the copy's tree part knows where
  // its children go.
  class COffer {
   public:
    explicit COffer(CResourceRef resource, const tree* source = nullptr) noexcept
        : m_resource(resource), m_source(source), m_outer(s_thread.m_offer) {
      s_thread.m_offer = this;
    }
    COffer(const COffer&) = delete;
    COffer& operator=(const COffer&) = delete;
    ~COffer() { s_thread.m_offer = m_outer; }

    // Requires: `node` is the node that the maker made, or that a Clone() returned, under this
    //   offer.
    // Effects: marks `node` as living in the offered resource when it took the offer. Returns
    //   false when another node took the offer of a resource (one that a Clone() made before
    //   its copy): if it lives on, it has a header that nothing will find; if it is gone,
    //   `node` was made on the heap, not where it was asked for. The caller stops the program.
    [[nodiscard]] bool Adopt(tree& node) const noexcept {
      if (m_taken != 0 && Contains(m_taken, m_size, &node)) {
        if (m_resource) {
          algorithms::SetInResource(node);
        }
        return true;
      }
      // Not taken at all: the node has storage of its own (its class's operator new, say).
      return !m_resource || (m_taken == 0 && m_reopened == 0);
    }

   private:
    friend class CNodeStorage;

    // The node that took the offer is gone before it was marked (a node that a Clone()
    // made and deleted before its copy, or one whose constructor threw): the next may take it.
    void Reopen() noexcept {
      m_taken = 0;
      ++m_reopened;
    }

    CResourceRef m_resource;
    const tree* m_source;
    std::uintptr_t m_taken = 0;  // the storage that took the offer, an address only
    std::size_t m_size = 0;
    std::size_t m_reopened = 0;
    COffer* m_outer;
  };

  // Effects: storage for a node of `size` bytes and `alignment`: in the resource on offer, if
  //   an offer is open (taking it), else on the heap.
  static void* Allocate(std::size_t size, std::size_t alignment) {
    COffer* const offer = s_thread.m_offer;
    if (offer == nullptr || offer->m_taken != 0) [[likely]] {
      return GlobalNew(size, alignment);
    }
    void* const storage = offer->m_resource ? AllocateIn(offer->m_resource, size, alignment) : GlobalNew(size, alignment);
    offer->m_taken = reinterpret_cast<std::uintptr_t>(storage);
    offer->m_size = size;
    return storage;
  }

  // Requires: `storage` came from Allocate with this size and alignment, and the node's
  //   constructor threw.
  // Effects: gives the storage back where it came from.
  static void ReleaseUnbuilt(void* storage, std::size_t size, std::size_t alignment) noexcept {
    if (COffer* const offer = TakenBy(storage)) {
      Release(storage, offer->m_resource ? &HeaderOf(storage) : nullptr, size, alignment);
      offer->Reopen();
      return;
    }
    GlobalDelete(storage, size, alignment);
  }

  // Requires: `part` is the tree part of a whole node of `size` bytes and `alignment` (its
  //   dynamic class's) that is a root.
  // Effects: destroys the node, by its virtual destructor, and gives its storage back where it
  //   came from; but when kNestedDeletions are running on this thread already, only queues
  //   it, for the outermost of them to delete once its destructor has returned.
  // Complexity: O(1) besides the destructor.
  static void Delete(tree& part, std::size_t size, std::size_t alignment) noexcept {
    CThread& thread = s_thread;
    if (thread.m_depth == kNestedDeletions) [[unlikely]] {
      GENERICTREE_CHECK(algorithms::IsRoot(part), "~CGenericTree",
                        "destroyed while it has a parent (erase it through the parent, or detach it first)");
      algorithms::AppendRoot(thread.m_deferred, algorithms::template NodeOf<T>(&part));
      return;
    }
    T& node = *algorithms::template NodeOf<T>(&part);
    void* const whole = dynamic_cast<void*>(&node);  // the whole object, whatever the tree part's place in it
    // Read while the node is whole: a header, if it has one.
    COffer* const offer = algorithms::InResource(part) ? nullptr : TakenBy(whole);
    const bool headed = algorithms::InResource(part) || (offer != nullptr && offer->m_resource);
    CHeader header{};
    if (headed) {
      header = HeaderOf(whole);
      GENERICTREE_CHECK(header.m_size == size, "delete",
                        "the header before a node in a memory resource is not the one it was made with");
    }
    ++thread.m_depth;
    node.~T();
    --thread.m_depth;
    Release(whole, headed ? &header : nullptr, size, alignment);
    if (offer != nullptr) {
      offer->Reopen();  // a node made under the offer and gone before its maker marked it
    }
    if (thread.m_deferred.m_first != nullptr && thread.m_depth == kNestedDeletions - 1 && !thread.m_draining) [[unlikely]] {
      DeleteDeferred(thread);
    }
  }

  // Effects: a new node of class U made from `args` in `resource`, marked as living there (if
  //   U takes its storage from the tree; else with its own operator new).
  // Throws: what the resource or U's constructor throws; nothing is then left allocated.
  template <class U, class... TArgs>
  static U* Make(CResourceRef resource, TArgs&&... args) {
    const COffer offer(resource);
    U* const node = new U(std::forward<TArgs>(args)...);
    // The allocation took the offer before any constructor ran: it is this node's.
    static_cast<void>(offer.Adopt(*node));
    return node;
  }

  // Effects: the resource that the node whose tree part is `part` lives in, or an empty ref
  //   for the heap; in its constructor too, when an offer is what it was made under.
  // Complexity: O(1).
  static CResourceRef ResourceOf(const tree& part) noexcept {
    if (algorithms::InResource(part)) {
      return HeaderOf(dynamic_cast<const void*>(algorithms::template NodeOf<const T>(&part))).m_resource;
    }
    const COffer* const offer = s_thread.m_offer;
    if (offer != nullptr && offer->m_taken != 0 && Contains(offer->m_taken, offer->m_size, &part)) {
      return offer->m_resource;
    }
    return {};
  }

  // Effects: where the children of the copy `copy` of `source` go: where the caller of the
  //   copy said (the offer made for `source`), else where `copy` itself lives.
  static CResourceRef ResourceForCopy(const tree& copy, const tree& source) noexcept {
    const COffer* const offer = s_thread.m_offer;
    if (offer != nullptr && offer->m_source == &source) {
      return offer->m_resource;
    }
    return ResourceOf(copy);
  }

 private:
  struct CThread {
    COffer* m_offer = nullptr;                   // the innermost open offer
    std::uint32_t m_depth = 0;                   // deletions running inside each other
    bool m_draining = false;                     // DeleteDeferred runs
    typename algorithms::CRootChain m_deferred;  // nodes waiting for a deletion to return
  };
  static inline thread_local CThread s_thread;

  // The innermost offer, if `storage` is the storage that took it.
  static COffer* TakenBy(const void* storage) noexcept {
    COffer* const offer = s_thread.m_offer;
    return offer != nullptr && offer->m_taken == reinterpret_cast<std::uintptr_t>(storage) ? offer : nullptr;
  }

  static void Release(void* whole, const CHeader* header, std::size_t size, std::size_t alignment) noexcept {
    if (header != nullptr) {
      DeallocateIn(whole, *header, alignment);
    } else {
      GlobalDelete(whole, size, alignment);
    }
  }

  // Deletes the queued nodes, in the order they were deleted; those that their destructors
  // delete queue behind them, for this same loop. Out of line: only destructors nested
  // kNestedDeletions deep queue anything.
  GENERICTREE_NOINLINE static void DeleteDeferred(CThread& thread) noexcept {
    thread.m_draining = true;
    while (tree* root = algorithms::TakeFirstRoot(thread.m_deferred)) {
      delete algorithms::template NodeOf<T>(root);
    }
    thread.m_draining = false;
  }
};

// The allocation and deallocation functions of a node of the tree of T: a base of the tree
// part, so that a node class finds them as its own, as if it had declared them, unless it
// declares its own. Each passes its work to CNodeStorage<T>.
template <class T>
class CNodeStorageFunctions {
  using storage = CNodeStorage<T>;

 public:
  static void* operator new(std::size_t size) { return storage::Allocate(size, kNodeAlignment); }
  static void* operator new(std::size_t size, std::align_val_t alignment) {
    return storage::Allocate(size, static_cast<std::size_t>(alignment));
  }
  static void* operator new(std::size_t size, COnHeap) { return GlobalNew(size, kNodeAlignment); }
  static void* operator new(std::size_t size, std::align_val_t alignment, COnHeap) {
    return GlobalNew(size, static_cast<std::size_t>(alignment));
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }

  // A delete-expression: the node is whole when this runs (C++20's destroying form). Always
  // inlined into the deleting destructor, where g++ would otherwise take the call for one that
  // frees a pointer into the object (-Wfree-nonheap-object) whenever the tree part is not the
  // node class's first base.
  GENERICTREE_ALWAYS_INLINE static void operator delete(CNodeStorageFunctions* node, std::destroying_delete_t,
                                                        std::size_t size) noexcept {
    storage::Delete(*static_cast<T*>(node), size, kNodeAlignment);
  }
  GENERICTREE_ALWAYS_INLINE static void operator delete(CNodeStorageFunctions* node, std::destroying_delete_t,
                                                        std::size_t size, std::align_val_t alignment) noexcept {
    storage::Delete(*static_cast<T*>(node), size, static_cast<std::size_t>(alignment));
  }
  // A constructor that threw, after the allocation functions above.
  static void operator delete(void* storage, std::size_t size) noexcept {
    storage::ReleaseUnbuilt(storage, size, kNodeAlignment);
  }
  static void operator delete(void* storage, std::size_t size, std::align_val_t alignment) noexcept {
    storage::ReleaseUnbuilt(storage, size, static_cast<std::size_t>(alignment));
  }
  static void operator delete(void* storage, COnHeap) noexcept { ::operator delete(storage); }
  static void operator delete(void* storage, std::align_val_t alignment, COnHeap) noexcept {
    ::operator delete(storage, alignment);
  }
  static void operator delete(void*, void*) noexcept {}

 protected:
  CNodeStorageFunctions() noexcept = default;
  ~CNodeStorageFunctions() = default;
};

// True when U takes its storage from the tree's allocation functions, not from an operator
// new of its own (which hides the tree's), so that it can be put in a resource.
template <class U>
concept UsesTreeStorage = requires(std::size_t size) { U::operator new(size, COnHeap{}); };

}  // namespace Detail

}  // namespace Types

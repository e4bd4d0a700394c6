// SPDX-License-Identifier: MIT
#pragma once

// Where a node's storage comes from and where it goes back.
//
// A node lives in one of three places: on the global heap, as any object made by new does;
// in a std::pmr::memory_resource that the user chose, right after a header that names the
// resource; or in a page of a Types::CNodeArena, whose start names the arena, with no header.
// Which of the three is two bits of the node's own (beside its child count, CTreeLinks): the
// maker of a node sets them once the node is constructed (Types::MakeNode, EmplaceChild under
// a node in a resource, a copy into one). Giving the storage back needs nothing else: the
// tree part's destroying operator delete reads the bits, and the header, while the node is
// still whole, then runs the node's destructor and releases the storage.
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
// deletions nest as C++ runs them while they stay within kNestedStack bytes of stack below
// the outermost one on the thread; a node deleted deeper waits for a shallower frame (the
// next deletion that finishes nearer the outermost one, at the latest the return of the
// destructor that deleted it), so that the stack stays bounded however deep they go. The
// deletions within the first kInlineStack bytes, the tree's own destroy among them, pay one
// load and a comparison for this.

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
#include "StackPointer.h"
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

// How deep in the stack, below the outermost deletion of a node on a thread (per tree class),
// node deletions may run inside each other's destructors before the next one waits for its
// deleter to return; and how deep they run with no more than a comparison.
inline constexpr std::uintptr_t kNestedStack = 64 * 1024;
inline constexpr std::uintptr_t kInlineStack = 16 * 1024;

using CArenaBlocks = CBumpBlocks<CMemoryResource>;

// A resource as a maker or a header names it: a std::pmr::memory_resource, or the blocks of a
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

  bool IsArena() const noexcept { return (m_bits & 1u) != 0; }
  CArenaBlocks* Arena() const noexcept { return reinterpret_cast<CArenaBlocks*>(m_bits & ~std::uintptr_t{1}); }
  CMemoryResource* Resource() const noexcept {
    return IsArena() ? Arena()->Owner() : reinterpret_cast<CMemoryResource*>(m_bits);
  }
  explicit operator bool() const noexcept { return m_bits != 0; }
  std::uintptr_t Bits() const noexcept { return m_bits; }

 private:
  std::uintptr_t m_bits = 0;
};

// The header before a node of `alignment` in a resource: as long as that alignment, and at
// least as long as a plain new-expression's, so that the node stays aligned. Its last bytes,
// right before the node, give the node's size and its resource. The size is kept sealed with
// the resource (Size() undoes it), so that a write over either half shows as a wrong size.
class CHeader {
 public:
  CHeader() noexcept = default;
  CHeader(std::size_t size, CResourceRef resource) noexcept : m_sealedSize(size ^ Seal(resource)), m_resource(resource) {}

  std::size_t Size() const noexcept { return m_sealedSize ^ Seal(m_resource); }
  CResourceRef Resource() const noexcept { return m_resource; }

 private:
  // A multiplication by an odd number maps different resources to different seals.
  static std::size_t Seal(CResourceRef resource) noexcept {
    return static_cast<std::size_t>(resource.Bits() * std::uintptr_t{0x9e3779b97f4a7c15u});
  }

  std::size_t m_sealedSize = 0;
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

// g++ 12 follows a resource's address into the arena's branch below, which that address
// never takes (its lowest bit is clear), and warns that the arena's members would lie outside
// the resource (-Warray-bounds; the false positives of GCC bug 99578 and its relatives).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
// Effects: storage for `size` bytes of `alignment` (at least a new-expression's) in a page of
//   the arena that `resource` names; null when it names none, or when they do not fit in a
//   page.
// Throws: what the arena's upstream resource throws.
GENERICTREE_ALWAYS_INLINE void* AllocateInAPage(CResourceRef resource, std::size_t size, std::size_t alignment) {
  return resource.IsArena() && CArenaBlocks::FitsInAPage(size, alignment) ? resource.Arena()->Allocate(size, alignment)
                                                                          : nullptr;
}

// Effects: storage for a node of `size` bytes and `alignment` in `resource`, after a header.
// Throws: what the resource throws (std::bad_alloc, say).
inline void* AllocateHeaded(CResourceRef resource, std::size_t size, std::size_t alignment) {
  const std::size_t header = HeaderSize(alignment);
  const std::size_t bytes = header + size;
  void* const block = resource.IsArena() ? resource.Arena()->Allocate(bytes, header) : resource.Resource()->allocate(bytes, header);
  void* const node = static_cast<char*>(block) + header;
  ::new (static_cast<void*>(&HeaderOf(node))) CHeader{size, resource};
  return node;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Requires: `node` (the whole object) was allocated by AllocateHeaded with this alignment and
//   is destroyed; `header` is its header.
// Effects: gives its storage back: to its resource, but for an arena, which takes it back
//   as a whole (AddressSanitizer is then told that the node is gone).
inline void DeallocateHeaded(void* node, const CHeader& header, std::size_t alignment) noexcept {
  const std::size_t prefix = HeaderSize(alignment);
  void* const block = static_cast<char*>(node) - prefix;
  if (header.Resource().IsArena()) {
    GENERICTREE_POISON(block, prefix + header.Size());
    return;
  }
  header.Resource().Resource()->deallocate(block, prefix + header.Size(), prefix);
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
  // Offers `resource` (empty: the heap) to the next allocation of a node of this tree class
  // on this thread, for as long as it lives, and records which allocation took it. `source`
  // is the node whose copy the offer is for, if any, so that the copy's tree part knows where
  // its children go.
  class COffer {
   public:
    // While it is open, every deletion takes the way that knows of offers (Delete), since the
    // node that takes it lives where its bits do not say yet: the outermost deletion's place
    // is kept here, and the thread's is cleared.
    explicit COffer(CResourceRef resource, const tree* source = nullptr) noexcept
        : m_resource(resource), m_source(source), m_outer(s_thread.m_offer), m_outermost(s_thread.m_outermost) {
      s_thread.m_offer = this;
      s_thread.m_outermost = 0;
    }
    // An offer taken already, by the storage a maker allocated itself, `size` bytes at
    // `storage` in the place `bits` names: open while the node is constructed, for its
    // constructors to learn where it lives, and to give the storage back if one throws. No
    // deletion can be of that node meanwhile, so deletions go their usual way.
    COffer(CResourceRef resource, void* storage, std::size_t size, std::uint32_t bits) noexcept
        : m_resource(resource),
          m_source(nullptr),
          m_taken(reinterpret_cast<std::uintptr_t>(storage)),
          m_size(size),
          m_storage(bits),
          m_outer(s_thread.m_offer),
          m_outermost(kUntouched) {
      s_thread.m_offer = this;
    }
    COffer(const COffer&) = delete;
    COffer& operator=(const COffer&) = delete;
    ~COffer() {
      s_thread.m_offer = m_outer;
      if (m_outermost != kUntouched) {
        s_thread.m_outermost = m_outermost;
      }
    }

    // Requires: `node` is the node that the maker made, or that a Clone() returned, under this
    //   offer.
    // Effects: marks `node` as living where it was offered when it took the offer. Returns
    //   false when another node took the offer of a resource (one that a Clone() made before
    //   its copy): if it lives on, it is marked nowhere and would be freed wrongly; if it is
    //   gone, `node` was made on the heap, not where it was asked for. The caller stops the
    //   program.
    [[nodiscard]] bool Adopt(tree& node) const noexcept {
      if (m_taken != 0 && Contains(m_taken, m_size, &node)) {
        algorithms::SetStorage(node, m_storage);
        return true;
      }
      // Not taken at all: the node has storage of its own (its class's operator new, say).
      return !m_resource || (m_taken == 0 && m_reopened == 0);
    }

    // Requires: this is the innermost offer on its thread.
    // Effects: open again, as if just made, for the copy of `source`.
    void Renew(const tree* source) noexcept {
      m_source = source;
      m_taken = 0;
      m_reopened = 0;
    }

   private:
    friend class CNodeStorage;

    // The node that took the offer is gone before it was marked (a node that a Clone() made
    // and deleted before its copy, or one whose constructor threw): the next may take it.
    void Reopen() noexcept {
      m_taken = 0;
      ++m_reopened;
    }

    static constexpr std::uintptr_t kUntouched = ~std::uintptr_t{0};  // m_outermost of a maker's offer

    CResourceRef m_resource;
    const tree* m_source;
    std::uintptr_t m_taken = 0;  // the storage that took the offer, an address only
    std::size_t m_size = 0;
    std::uint32_t m_storage = 0;  // where it is: the bits its node is marked with
    std::uint32_t m_reopened = 0;
    COffer* m_outer;
    std::uintptr_t m_outermost;  // the thread's, to put back; kUntouched: left alone
  };

  // Effects: storage for a node of `size` bytes and `alignment`: in the resource on offer, if
  //   an offer is open (taking it), else on the heap.
  GENERICTREE_ALWAYS_INLINE static void* Allocate(std::size_t size, std::size_t alignment) {
    COffer* const offer = s_thread.m_offer;
    if (offer == nullptr || offer->m_taken != 0) [[likely]] {
      return GlobalNew(size, alignment);
    }
    return Take(*offer, size, alignment);
  }

  // True when no offer is open on this thread that a new node would take.
  static bool NoOpenOffer() noexcept {
    const COffer* const offer = s_thread.m_offer;
    return offer == nullptr || offer->m_taken != 0;
  }

  // Requires: `storage` came from Allocate with this alignment, and the node's constructor
  //   threw; `size` is the size it was allocated with, or 0 when the alignment is more than
  //   new's default (the aligned global delete takes none).
  // Effects: gives the storage back where it came from.
  static void ReleaseUnbuilt(void* storage, std::size_t size, std::size_t alignment) noexcept {
    if (COffer* const offer = TakenBy(storage)) {
      Release(storage, offer->m_storage, offer->m_size, alignment);
      offer->Reopen();
      return;
    }
    GlobalDelete(storage, size, alignment);
  }

  // Requires: `part` is the tree part of a whole node of `size` bytes and `alignment` (its
  //   dynamic class's) that is a root.
  // Effects: destroys the node, by its virtual destructor, and gives its storage back where it
  //   came from; but when the deletions running on this thread already take kNestedStack of
  //   stack, only queues it, for the deletion that was running to delete once its destructor
  //   has returned.
  // Complexity: O(1) besides the destructor.
  //   Inlined into each node class's deleting destructor, where the destructor call is then
  //   direct. The way that is taken inside a running deletion, near the outermost one, is
  //   inline; the outermost deletion, a deep one, and one while an offer is open take the way
  //   out of line.
  GENERICTREE_ALWAYS_INLINE static void Delete(tree& part, std::size_t size, std::size_t alignment) noexcept {
    // No deletion running (0) and an open offer (which clears it) wrap around past the bound.
    if (s_thread.m_outermost - GENERICTREE_STACK_HERE() > kInlineStack) [[unlikely]] {
      DeleteOutOfLine(part, size, alignment);
      return;
    }
    T& node = *algorithms::template NodeOf<T>(&part);
    switch (algorithms::Storage(part)) {
      case 0: {
        void* const whole = dynamic_cast<void*>(&node);  // the whole object, whatever the tree part's place in it
        node.~T();
        GlobalDelete(whole, size, alignment);
        return;
      }
      case algorithms::kInArenaPage: {
        // Nothing to give back; the whole object is wanted only to tell AddressSanitizer.
        [[maybe_unused]] void* const whole = GENERICTREE_ASAN ? dynamic_cast<void*>(&node) : nullptr;
        node.~T();
        GENERICTREE_POISON(whole, size);
        return;
      }
      default: DeleteHeaded(part, size, alignment); return;
    }
  }

  // Effects: a new node of class U made from `args` in `resource`, marked as living there (if
  //   U takes its storage from the tree; else with its own operator new).
  // Throws: what the resource or U's constructor throws; nothing is then left allocated.
  //   U's own allocation functions are the tree's (UsesTreeStorage<U>): the maker allocates
  //   the storage itself and constructs the node in place, under an offer taken by it, so
  //   that its constructors know where it lives.
  template <class U, class... TArgs>
  static U* Make(CResourceRef resource, TArgs&&... args) {
    constexpr std::size_t kAlignment = alignof(U) > kNodeAlignment ? alignof(U) : kNodeAlignment;
    std::uint32_t bits = 0;
    void* const storage = AllocateNodeIn(resource, sizeof(U), kAlignment, bits);
    const COffer made(resource, storage, sizeof(U), bits);
    CUnbuilt unbuilt(storage, sizeof(U), kAlignment);
    U* const node = ::new (storage) U(std::forward<TArgs>(args)...);
    unbuilt.Built();
    algorithms::SetStorage(*node, bits);
    return node;
  }

  // Effects: the resource that the node whose tree part is `part` lives in, or an empty ref
  //   for the heap; in its constructor too, when an offer is what it was made under.
  // Complexity: O(1).
  static CResourceRef ResourceOf(const tree& part) noexcept {
    switch (algorithms::Storage(part)) {
      case algorithms::kInArenaPage: return CResourceRef(CArenaBlocks::BlocksOf(&part));
      case algorithms::kHeaded:
        return HeaderOf(dynamic_cast<const void*>(algorithms::template NodeOf<const T>(&part))).Resource();
      default: break;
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
    std::uintptr_t m_outermost = 0;              // where the outermost deletion running stands; 0: none
    std::uintptr_t m_deferredOutermost = 0;      // m_outermost, while it is kDeleteNow
    bool m_draining = false;                     // DeleteDeferred runs
    typename algorithms::CRootChain m_deferred;  // nodes waiting for a deletion to return
  };
  // m_outermost while DeleteDeferred deletes a node, which then runs where it is, whatever
  // the depth (far past the bound, so that it takes the way out of line).
  static constexpr std::uintptr_t kDeleteNow = 1;
  static inline thread_local CThread s_thread;

  // Delete, for a node after a header.
  GENERICTREE_NOINLINE static void DeleteHeaded(tree& part, std::size_t size, std::size_t alignment) noexcept {
    T& node = *algorithms::template NodeOf<T>(&part);
    void* const whole = dynamic_cast<void*>(&node);
    const CHeader header = ReadHeader(whole, size);  // while the node is whole
    node.~T();
    DeallocateHeaded(whole, header, alignment);
  }

  static CHeader ReadHeader(const void* whole, [[maybe_unused]] std::size_t size) noexcept {
    const CHeader header = HeaderOf(whole);
    GENERICTREE_CHECK(header.Size() == size, "delete",
                      "the header before a node in a memory resource is not the one it was made with");
    return header;
  }

  static void Release(void* whole, std::uint32_t storage, const CHeader& header, std::size_t size,
                      std::size_t alignment) noexcept {
    switch (storage) {
      case 0: GlobalDelete(whole, size, alignment); return;
      case algorithms::kInArenaPage: GENERICTREE_POISON(whole, size); return;  // the arena takes it back whole
      default: DeallocateHeaded(whole, header, alignment); return;
    }
  }

  static void Release(void* whole, std::uint32_t storage, std::size_t size, std::size_t alignment) noexcept {
    Release(whole, storage, storage == algorithms::kHeaded ? HeaderOf(whole) : CHeader{}, size, alignment);
  }

  // Delete, when it is the outermost deletion on this thread (it notes where it stands), when
  // deletions take more than kInlineStack already (past kNestedStack the node waits in the
  // queue; short of it, the queue is emptied once its destructor has returned, which is when
  // the nodes its destructor deleted are due), or while an offer is open (the node may be the
  // one that took it, not yet marked).
  GENERICTREE_NOINLINE static void DeleteOutOfLine(tree& part, std::size_t size, std::size_t alignment) noexcept {
    CThread& thread = s_thread;
    const std::uintptr_t here = GENERICTREE_STACK_HERE();
    const bool now = thread.m_outermost == kDeleteNow;
    if (now) {
      thread.m_outermost = thread.m_deferredOutermost;
    }
    const bool outermost = thread.m_outermost == 0;
    if (!outermost && !now && thread.m_outermost - here > kNestedStack) {
      GENERICTREE_CHECK(algorithms::IsRoot(part), "~CGenericTree",
                        "destroyed while it has a parent (erase it through the parent, or detach it first)");
      algorithms::AppendRoot(thread.m_deferred, algorithms::template NodeOf<T>(&part));
      return;
    }
    if (outermost) {
      thread.m_outermost = here;
    }
    T& node = *algorithms::template NodeOf<T>(&part);
    void* const whole = dynamic_cast<void*>(&node);
    COffer* const offer = algorithms::InResource(part) ? nullptr : TakenBy(whole);
    const std::uint32_t storage = offer != nullptr ? offer->m_storage : algorithms::Storage(part);
    const CHeader header = storage == algorithms::kHeaded ? ReadHeader(whole, size) : CHeader{};
    node.~T();
    Release(whole, storage, header, size, alignment);
    if (offer != nullptr) {
      offer->Reopen();  // a node made under the offer and gone before its maker marked it
    }
    if (thread.m_deferred.m_first != nullptr && !thread.m_draining) {
      DeleteDeferred(thread);
    }
    if (outermost) {
      thread.m_outermost = 0;
    }
  }

  // Storage for a node of `size` bytes and `alignment` in `resource` (not the heap), and in
  // `bits` where it is: inline for a page of an arena, which makes and copies the most nodes.
  GENERICTREE_ALWAYS_INLINE static void* AllocateNodeIn(CResourceRef resource, std::size_t size, std::size_t alignment,
                                                        std::uint32_t& bits) {
    if (void* const storage = AllocateInAPage(resource, size, alignment < kNodeAlignment ? kNodeAlignment : alignment))
        [[likely]] {
      bits = algorithms::kInArenaPage;
      return storage;
    }
    bits = algorithms::kHeaded;
    return AllocateHeadedOutOfLine(resource, size, alignment);
  }

  GENERICTREE_NOINLINE static void* AllocateHeadedOutOfLine(CResourceRef resource, std::size_t size, std::size_t alignment) {
    return AllocateHeaded(resource, size, alignment);
  }

  // Takes the offer, for storage of `size` bytes and `alignment` where it offers: inline for
  // a page of an arena, as AllocateNodeIn.
  GENERICTREE_ALWAYS_INLINE static void* Take(COffer& offer, std::size_t size, std::size_t alignment) {
    void* storage = AllocateInAPage(offer.m_resource, size, alignment < kNodeAlignment ? kNodeAlignment : alignment);
    if (storage != nullptr) [[likely]] {
      offer.m_storage = algorithms::kInArenaPage;
    } else {
      storage = TakeElsewhere(offer, size, alignment);
    }
    offer.m_taken = reinterpret_cast<std::uintptr_t>(storage);
    offer.m_size = size;
    return storage;
  }

  GENERICTREE_NOINLINE static void* TakeElsewhere(COffer& offer, std::size_t size, std::size_t alignment) {
    if (!offer.m_resource) {
      return GlobalNew(size, alignment);
    }
    offer.m_storage = algorithms::kHeaded;
    return AllocateHeaded(offer.m_resource, size, alignment);
  }

  // Gives back the storage of a node whose constructor threw, unless told it was built.
  class CUnbuilt {
   public:
    CUnbuilt(void* storage, std::size_t size, std::size_t alignment) noexcept
        : m_storage(storage), m_size(size), m_alignment(alignment) {}
    CUnbuilt(const CUnbuilt&) = delete;
    CUnbuilt& operator=(const CUnbuilt&) = delete;
    ~CUnbuilt() {
      if (m_storage != nullptr) {
        ReleaseUnbuilt(m_storage, m_size, m_alignment);
      }
    }
    void Built() noexcept { m_storage = nullptr; }

   private:
    void* m_storage;
    std::size_t m_size;
    std::size_t m_alignment;
  };

  // The innermost offer, if `storage` is the storage that took it.
  static COffer* TakenBy(const void* storage) noexcept {
    COffer* const offer = s_thread.m_offer;
    return offer != nullptr && offer->m_taken == reinterpret_cast<std::uintptr_t>(storage) ? offer : nullptr;
  }

  // Deletes the queued nodes, in the order they were deleted, each where this runs, whatever
  // the depth; those that their destructors delete deeper queue behind them, for this loop.
  GENERICTREE_NOINLINE static void DeleteDeferred(CThread& thread) noexcept {
    thread.m_draining = true;
    while (tree* root = algorithms::TakeFirstRoot(thread.m_deferred)) {
      thread.m_deferredOutermost = std::exchange(thread.m_outermost, kDeleteNow);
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
  GENERICTREE_ALWAYS_INLINE static void* operator new(std::size_t size) { return storage::Allocate(size, kNodeAlignment); }
  GENERICTREE_ALWAYS_INLINE static void* operator new(std::size_t size, std::align_val_t alignment) {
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
  // A constructor that threw, after the allocation functions above. For a class aligned to
  // more than new's default, g++ and clang++ call the unsized aligned form only (without it,
  // nothing, and the storage leaks); the size it lacks is the offer's, or not needed by the
  // aligned global delete.
  static void operator delete(void* storage, std::size_t size) noexcept {
    storage::ReleaseUnbuilt(storage, size, kNodeAlignment);
  }
  static void operator delete(void* storage, std::size_t size, std::align_val_t alignment) noexcept {
    storage::ReleaseUnbuilt(storage, size, static_cast<std::size_t>(alignment));
  }
  static void operator delete(void* storage, std::align_val_t alignment) noexcept {
    storage::ReleaseUnbuilt(storage, 0, static_cast<std::size_t>(alignment));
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

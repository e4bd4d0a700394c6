#pragma once

// One allocation per node. A child list is a std::list<T*>, whose every element (two links
// and the child pointer) is a block of its own; with the standard allocator a node costs two
// allocations, the node and its element in its parent's list. Here each node reserves room
// for that element inside itself (CElementSlot), and the list's allocator hands that room
// out: just before an element is inserted for a child, the inserting code offers the child's
// slot (Offer), and the list's one allocation for the insertion takes it. Deallocation is a
// no-op: the storage is the child's, released with it.
//
// What this assumes of the standard library, and checks:
// - a list element of T* fits in three pointers with a pointer's alignment (libstdc++'s
//   _List_node and libc++'s __list_node both are two links and the value): a static_assert
//   in allocate();
// - a list allocates exactly one element for each insertion and nothing else (its sentinel
//   lives in the list object itself, as in libstdc++ and libc++): allocate() fails loudly
//   when no slot is on offer;
// - splicing, sorting and erasing never allocate, which the standard guarantees.
// The offer is per thread, so two threads may build two trees at once.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "tree/detail/Check.h"

namespace Types::Detail {

// Room for one list element of T*: the node's own element in its parent's list.
struct CElementSlot {
  alignas(void*) std::byte m_bytes[3 * sizeof(void*)];
};

// The slot on offer on this thread, for the next element a child list allocates.
inline thread_local void* t_offeredSlot = nullptr;

// Requires: an insertion of one element into a child list follows on this thread, before any
//   other offer; `slot` is the inserted child's and holds no element now.
inline void Offer(CElementSlot& slot) noexcept { t_offeredSlot = &slot; }

template <class TElement>
class CInNodeAllocator {
 public:
  using value_type = TElement;
  using is_always_equal = std::true_type;

  CInNodeAllocator() noexcept = default;
  template <class TOther>
  CInNodeAllocator(const CInNodeAllocator<TOther>&) noexcept {}  // NOLINT: rebinding is implicit

  TElement* allocate([[maybe_unused]] std::size_t count) noexcept {
    static_assert(sizeof(TElement) <= sizeof(CElementSlot) && alignof(TElement) <= alignof(CElementSlot),
                  "this standard library's list elements do not fit the slot each node reserves");
    void* slot = std::exchange(t_offeredSlot, nullptr);
    if (count != 1 || slot == nullptr) {
      Fail("child list", "allocated an element with no slot on offer (a standard library this allocator does not fit)");
    }
    return static_cast<TElement*>(slot);
  }

  void deallocate(TElement*, std::size_t) noexcept {}  // the storage is the node's own
};

template <class TElement, class TOther>
bool operator==(const CInNodeAllocator<TElement>&, const CInNodeAllocator<TOther>&) noexcept {
  return true;  // stateless: any one may release what another gave
}

}  // namespace Types::Detail

// SPDX-License-Identifier: MIT
#pragma once

// The memory of a parallel pass's bookkeeping (tree/Parallel.h): its parts, their levels and
// the shared levels' meets and joins. Any thread of the pass takes from it, without a lock
// but to add a block; nothing is given back before the pass ends, when the blocks go at once.
// A pass on a long sibling list makes hundreds of parts, each of which took three allocations
// from the heap and as many frees at the end, on the caller's thread alone, of memory that
// other threads had allocated; here that end is a few frees.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace Types::Detail {

class CParallelArena {
 public:
  // What Allocate hands out starts a cache line, and is a whole number of them: what threads
  // write that walk different parts never shares a line (a line and the one next to it, which
  // the processor may fetch with it).
  static constexpr std::size_t kLine = 128;

  CParallelArena() noexcept = default;
  CParallelArena(const CParallelArena&) = delete;
  CParallelArena& operator=(const CParallelArena&) = delete;
  ~CParallelArena() {
    for (CBlock* block = m_current.load(std::memory_order_acquire); block != nullptr;) {
      CBlock* const previous = block->m_previous;
      ::operator delete(block, std::align_val_t{kLine});
      block = previous;
    }
  }

  // Effects: `bytes` of memory aligned to kLine, until the arena ends.
  // Throws: std::bad_alloc.
  // Complexity: O(1); from any thread, concurrently.
  void* Allocate(std::size_t bytes) {
    const std::size_t size = (std::max<std::size_t>(bytes, 1) + kLine - 1) / kLine * kLine;
    for (;;) {
      CBlock* const block = m_current.load(std::memory_order_acquire);
      if (block != nullptr) {
        const std::size_t at = block->m_used.fetch_add(size, std::memory_order_relaxed);
        if (at <= block->m_size && size <= block->m_size - at) {
          return reinterpret_cast<std::byte*>(block) + at;
        }
      }
      Grow(block, size);
    }
  }

  // Effects: a T made from `arguments` in the arena; it is never destroyed, so T must not
  //   need to be.
  template <class T, class... TArgs>
  T* Make(TArgs&&... arguments) {
    static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= kLine);
    return ::new (Allocate(sizeof(T))) T(static_cast<TArgs&&>(arguments)...);
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{32} << 10;

  struct alignas(kLine) CBlock {
    CBlock(CBlock* previous, std::size_t size) noexcept : m_previous(previous), m_size(size) {}
    CBlock* const m_previous;
    const std::size_t m_size;
    std::atomic<std::size_t> m_used{sizeof(CBlock)};
  };

  // Effects: a new block after `full`, unless another thread has added one since.
  void Grow(CBlock* full, std::size_t size) {
    const std::size_t bytes = std::max(kBlock, sizeof(CBlock) + size);
    void* const memory = ::operator new(bytes, std::align_val_t{kLine});
    CBlock* const block = ::new (memory) CBlock(full, bytes);
    if (!m_current.compare_exchange_strong(full, block, std::memory_order_acq_rel, std::memory_order_acquire)) {
      ::operator delete(memory, std::align_val_t{kLine});
    }
  }

  std::atomic<CBlock*> m_current{nullptr};
};

// A growing array of trivially copyable T in a pass's arena: what a std::vector does for the
// few operations a part needs, with nothing to free. Growing leaves the old array behind in
// the arena (at most as much again as the array).
template <class T>
class CParallelArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  CParallelArray(CParallelArena& arena, std::size_t capacity)
      : m_data(static_cast<T*>(arena.Allocate(capacity * sizeof(T)))), m_capacity(capacity) {}

  void push_back(CParallelArena& arena, const T& value) {
    if (m_size == m_capacity) {
      T* const grown = static_cast<T*>(arena.Allocate(2 * m_capacity * sizeof(T)));
      std::memcpy(static_cast<void*>(grown), static_cast<const void*>(m_data), m_size * sizeof(T));
      m_data = grown;
      m_capacity *= 2;
    }
    ::new (static_cast<void*>(m_data + m_size)) T(value);
    ++m_size;
  }
  void pop_back() noexcept { --m_size; }

  T& operator[](std::size_t at) noexcept { return m_data[at]; }
  T& front() noexcept { return m_data[0]; }
  T& back() noexcept { return m_data[m_size - 1]; }
  T* begin() noexcept { return m_data; }
  T* end() noexcept { return m_data + m_size; }
  std::size_t size() const noexcept { return m_size; }
  bool empty() const noexcept { return m_size == 0; }

 private:
  T* m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity;
};

}  // namespace Types::Detail

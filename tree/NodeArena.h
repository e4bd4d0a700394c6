// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::CNodeArena: a std::pmr::memory_resource for whole trees. It hands out memory by
// bumping a pointer through blocks that it takes from an upstream resource (the heap by
// default), frees nothing until it is reset or released, and keeps its blocks when it is
// reset, so that the next tree is built into memory the last one warmed. A node that fits in
// one of its pages of 4 KiB lives there without a header (a node of 56 bytes takes a line of
// 64); deleting a node of it runs the node's destructor and releases nothing: the tree's
// destroy does no work a node for the memory.

#include <cstddef>

#include "detail/BumpBlocks.h"
#include "detail/NodeStorage.h"
#include "detail/Poison.h"

#if !GENERICTREE_PMR
#error "tree/NodeArena.h needs the standard library's <memory_resource> (libstdc++ 9, libc++ 16 or later)"
// A missing include is a fatal error, where #error lets the compiler go on to the rest.
#include "tree/NodeArena.h needs <memory_resource>"
#endif

namespace Types {

// Not synchronised: one thread at a time may allocate from it (make, copy or destroy nodes in
// it), as for std::pmr::monotonic_buffer_resource.
class CNodeArena final : public std::pmr::memory_resource {
 public:
  // 64 KiB: served by malloc from its heap, which recycles blocks that come back, not from
  // a fresh mapping of pages (glibc maps blocks of 128 KiB and more).
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;

  // Effects: an arena that takes its blocks of `blockSize` bytes (rounded up to whole pages
  //   of 4 KiB) from `upstream`, which must outlive it; a request that does not fit in a page
  //   gets a block of its own. No block is taken before the first allocation.
  explicit CNodeArena(std::size_t blockSize = kDefaultBlockSize,
                      std::pmr::memory_resource* upstream = std::pmr::get_default_resource()) noexcept
      : m_blocks(this, upstream, blockSize) {}
  explicit CNodeArena(std::pmr::memory_resource* upstream) noexcept : CNodeArena(kDefaultBlockSize, upstream) {}
  CNodeArena(const CNodeArena&) = delete;
  CNodeArena& operator=(const CNodeArena&) = delete;
  ~CNodeArena() override = default;  // gives every block back

  // Requires: nothing that the arena handed out is used any more: every node made in it is
  //   destroyed or abandoned (Types::Abandon), and so is every member of theirs that
  //   allocated in it.
  // Effects: makes all its memory free again, keeping its blocks for what comes next (and
  //   giving back the blocks of single large requests).
  // Complexity: O(b) for the b blocks.
  void Reset() noexcept { m_blocks.Reset(); }

  // Requires: as Reset. Effects: gives every block back to the upstream resource.
  // Complexity: O(b) for the b blocks.
  void Release() noexcept { m_blocks.Release(); }

  // Effects: the bytes of all the blocks it holds (what it takes from upstream).
  // Complexity: O(b) for the b blocks.
  [[nodiscard]] std::size_t Reserved() const noexcept { return m_blocks.Reserved(); }
  [[nodiscard]] std::size_t BlockSize() const noexcept { return m_blocks.BlockSize(); }
  [[nodiscard]] std::pmr::memory_resource* Upstream() const noexcept { return m_blocks.Upstream(); }

 private:
  friend class Detail::CResourceRef;  // a node's allocation bumps the blocks' pointer itself

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    return m_blocks.Allocate(bytes == 0 ? 1 : bytes, alignment);
  }
  // Nothing goes back but as a whole; AddressSanitizer is told that the memory is dead.
  void do_deallocate([[maybe_unused]] void* storage, [[maybe_unused]] std::size_t bytes, std::size_t) noexcept override {
    GENERICTREE_POISON(storage, bytes);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  Detail::CArenaBlocks m_blocks;
};

}  // namespace Types

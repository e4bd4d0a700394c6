// SPDX-License-Identifier: MIT
#pragma once

// The memory of a Types::CNodeArena: blocks taken from an upstream resource, handed out by
// bumping a pointer through them, and taken back only as a whole. The blocks are small enough
// (64 KiB by default) that malloc serves them from its heap, not from fresh mappings, and
// Reset keeps them for the next tree: a tree built after a Reset writes to memory that the
// last one warmed. The node allocation of the tree (NodeStorage.h) bumps the pointer inline,
// without the virtual call of a std::pmr::memory_resource.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Attributes.h"
#include "Poison.h"

namespace Types::Detail {

// TResource is std::pmr::memory_resource, or its stand-in where the standard library has none.
template <class TResource>
class CBumpBlocks {
 public:
  CBumpBlocks(TResource* owner, TResource* upstream, std::size_t blockSize) noexcept
      : m_owner(owner), m_upstream(upstream), m_blockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize) {}
  CBumpBlocks(const CBumpBlocks&) = delete;
  CBumpBlocks& operator=(const CBumpBlocks&) = delete;
  ~CBumpBlocks() { Release(); }

  // Requires: `alignment` is a power of two.
  // Effects: `bytes` of memory aligned to `alignment`, from the current block, else from the
  //   next one that a Reset kept, else from a new block (or, for a request larger than a
  //   quarter of a block, from a block of its own).
  // Throws: what the upstream resource throws; nothing then changes.
  // Complexity: O(1).
  void* Allocate(std::size_t bytes, std::size_t alignment) {
    const std::uintptr_t at = (m_cursor + (alignment - 1)) & ~(alignment - 1);
    if (at >= m_cursor && m_end - at >= bytes && at <= m_end) [[likely]] {
      m_cursor = at + bytes;
      return reinterpret_cast<void*>(at);
    }
    return AllocateSlowly(bytes, alignment);
  }

  // Effects: makes every block free again, keeping them (and giving back the blocks of single
  //   large requests); the memory is handed out again from the first block on.
  // Complexity: O(b) for the b blocks.
  void Reset() noexcept {
    ReleaseChain(m_large);
    for (CBlock* block = m_blocks; block != nullptr; block = block->m_next) {
      GENERICTREE_UNPOISON(Begin(*block), block->m_size - sizeof(CBlock));
    }
    Enter(m_blocks);
  }

  // Effects: gives every block back to the upstream resource.
  // Complexity: O(b) for the b blocks.
  void Release() noexcept {
    ReleaseChain(m_large);
    ReleaseChain(m_blocks);
    Enter(nullptr);
  }

  TResource* Owner() const noexcept { return m_owner; }
  TResource* Upstream() const noexcept { return m_upstream; }
  std::size_t BlockSize() const noexcept { return m_blockSize; }

  // Effects: the bytes that the blocks hold, headers included.
  // Complexity: O(b) for the b blocks.
  std::size_t Reserved() const noexcept {
    std::size_t bytes = 0;
    for (const CBlock* chain : {m_blocks, m_large}) {
      for (const CBlock* block = chain; block != nullptr; block = block->m_next) {
        bytes += block->m_size;
      }
    }
    return bytes;
  }

 private:
  // At the start of each block, followed by its memory.
  struct alignas(std::max_align_t) CBlock {
    CBlock* m_next;
    std::size_t m_size;  // the whole block's, this included
  };
  static constexpr std::size_t kMinBlockSize = 1024;

  static std::uintptr_t Begin(CBlock& block) noexcept { return reinterpret_cast<std::uintptr_t>(&block + 1); }

  void Enter(CBlock* block) noexcept {
    m_current = block;
    m_cursor = block != nullptr ? Begin(*block) : 0;
    m_end = block != nullptr ? reinterpret_cast<std::uintptr_t>(block) + block->m_size : 0;
  }

  CBlock* NewBlock(std::size_t size) {
    return ::new (m_upstream->allocate(size, alignof(CBlock))) CBlock{nullptr, size};
  }

  void ReleaseChain(CBlock*& chain) noexcept {
    while (CBlock* block = chain) {
      chain = block->m_next;
      GENERICTREE_UNPOISON(Begin(*block), block->m_size - sizeof(CBlock));
      m_upstream->deallocate(block, block->m_size, alignof(CBlock));
    }
  }

  GENERICTREE_NOINLINE void* AllocateSlowly(std::size_t bytes, std::size_t alignment) {
    const std::size_t room = bytes + (alignment > alignof(CBlock) ? alignment : 0);
    if (room > (m_blockSize - sizeof(CBlock)) / 4) {
      // A block of its own, so that the current block's rest is not wasted.
      CBlock* const block = NewBlock(sizeof(CBlock) + room);
      block->m_next = m_large;
      m_large = block;
      return reinterpret_cast<void*>((Begin(*block) + (alignment - 1)) & ~(alignment - 1));
    }
    if (m_current != nullptr && m_current->m_next != nullptr) {
      Enter(m_current->m_next);  // one that a Reset kept
    } else {
      CBlock* const block = NewBlock(m_blockSize);
      (m_current != nullptr ? m_current->m_next : m_blocks) = block;
      Enter(block);
    }
    return Allocate(bytes, alignment);
  }

  TResource* m_owner;     // the resource these blocks are the memory of
  TResource* m_upstream;  // where the blocks come from
  std::size_t m_blockSize;
  CBlock* m_blocks = nullptr;   // every block, in the order made
  CBlock* m_current = nullptr;  // the block being handed out
  std::uintptr_t m_cursor = 0;  // in m_current: where the next allocation may begin
  std::uintptr_t m_end = 0;     // m_current's end
  CBlock* m_large = nullptr;    // the blocks of single large requests
};

}  // namespace Types::Detail

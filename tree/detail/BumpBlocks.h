// SPDX-License-Identifier: MIT
#pragma once

// The memory of a Types::CNodeArena: blocks taken from an upstream resource, handed out by
// bumping a pointer through them, and taken back only as a whole. A block is made of pages
// of 4 KiB, each of which begins with a line that names these blocks, so that a node in a
// page needs no header of its own: where it lives is read at the start of its page. A node
// of 56 bytes then takes 64, one cache line. The blocks are small enough (64 KiB by default)
// that malloc serves them from its heap, not from fresh mappings, and Reset keeps them for the
// next tree, which is built into memory that the last one warmed. The node allocation of the
// tree (NodeStorage.h) bumps the pointer inline, without the virtual call of a
// std::pmr::memory_resource, and asks for the memory a page ahead of it.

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
  static constexpr std::size_t kPage = 4096;
  static constexpr std::size_t kPageHeader = 64;  // a line, so that what follows it is aligned to lines
  static constexpr std::size_t kPageRoom = kPage - kPageHeader;

  // `blockSize` is rounded up to whole pages, 1 at the least.
  CBumpBlocks(TResource* owner, TResource* upstream, std::size_t blockSize) noexcept
      : m_owner(owner), m_upstream(upstream), m_blockSize(blockSize < kPage ? kPage : (blockSize + kPage - 1) / kPage * kPage) {}
  CBumpBlocks(const CBumpBlocks&) = delete;
  CBumpBlocks& operator=(const CBumpBlocks&) = delete;
  ~CBumpBlocks() { Release(); }

  // True when `bytes` of `alignment` fit in one page, where a node needs no header.
  static constexpr bool FitsInAPage(std::size_t bytes, std::size_t alignment) noexcept {
    return bytes <= kPageRoom && alignment <= kPageHeader && bytes + alignment <= kPageRoom;
  }

  // Requires: `inside` lies in a page of some blocks (not in a block of a large request).
  // Effects: those blocks, named at the start of the page.
  static CBumpBlocks* BlocksOf(const void* inside) noexcept {
    return *reinterpret_cast<CBumpBlocks* const*>(reinterpret_cast<std::uintptr_t>(inside) & ~(kPage - 1));
  }

  // Requires: `alignment` is a power of two.
  // Effects: `bytes` of memory aligned to `alignment`: from the current page; else from the
  //   next one, of this block or of the next that a Reset kept or of a new block; or, for a
  //   request that does not fit in a page, from a block of its own.
  // Throws: what the upstream resource throws; nothing then changes.
  // Complexity: O(1).
  GENERICTREE_ALWAYS_INLINE void* Allocate(std::size_t bytes, std::size_t alignment) {
    const std::uintptr_t at = (m_cursor + (alignment - 1)) & ~(alignment - 1);
    if (at <= m_end && m_end - at >= bytes) [[likely]] {
      m_cursor = at + bytes;
      // The line a page further on, which the next allocations will write: the processor's
      // own prefetching stops at the end of a page, and a tree that outgrew the cache would
      // otherwise wait for each new page's lines.
      GENERICTREE_PREFETCH_FOR_WRITE(reinterpret_cast<const void*>(m_cursor + kPage));
      return reinterpret_cast<void*>(at);
    }
    return AllocateSlowly(bytes, alignment);
  }

  // Effects: makes every page free again, keeping the blocks (and giving back the blocks of
  //   large requests); the memory is handed out again from the first page on.
  // Complexity: O(b) for the b blocks.
  void Reset() noexcept {
    ReleaseChain(m_large, alignof(CBlock));
    for (CBlock* block = m_blocks; block != nullptr; block = block->m_next) {
      GENERICTREE_UNPOISON(block, block->m_size);
    }
    m_current = nullptr;
    m_cursor = m_end = 0;
  }

  // Effects: gives every block back to the upstream resource.
  // Complexity: O(b) for the b blocks.
  void Release() noexcept {
    ReleaseChain(m_large, alignof(CBlock));
    ReleaseChain(m_blocks, kPage);
    m_current = nullptr;
    m_cursor = m_end = 0;
  }

  TResource* Owner() const noexcept { return m_owner; }
  TResource* Upstream() const noexcept { return m_upstream; }
  std::size_t BlockSize() const noexcept { return m_blockSize; }

  // Effects: the bytes that the blocks hold, their headers included.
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
  // The start of a block, in the header of its first page (whose first word, as every page's,
  // names these blocks); a block of a large request has it too, for the chain.
  struct CBlock {
    CBumpBlocks* m_blocks;
    CBlock* m_next;
    std::size_t m_size;  // the whole block's
  };

  // Enters the page at `page`, whose first line names these blocks.
  void EnterPage(std::uintptr_t page) noexcept {
    *reinterpret_cast<CBumpBlocks**>(page) = this;
    m_cursor = page + kPageHeader;
    m_end = page + kPage;
  }

  static std::uintptr_t Begin(const CBlock& block) noexcept { return reinterpret_cast<std::uintptr_t>(&block); }

  void ReleaseChain(CBlock*& chain, std::size_t alignment) noexcept {
    while (CBlock* block = chain) {
      chain = block->m_next;
      const std::size_t size = block->m_size;
      GENERICTREE_UNPOISON(block, size);
      m_upstream->deallocate(block, size, alignment);
    }
  }

  GENERICTREE_NOINLINE void* AllocateSlowly(std::size_t bytes, std::size_t alignment) {
    if (!FitsInAPage(bytes, alignment)) {
      // A block of its own, past its header, so that no page is wasted on it.
      const std::size_t room = sizeof(CBlock) + bytes + alignment;
      CBlock* const block = ::new (m_upstream->allocate(room, alignof(CBlock))) CBlock{this, m_large, room};
      m_large = block;
      return reinterpret_cast<void*>((Begin(*block) + sizeof(CBlock) + (alignment - 1)) & ~(alignment - 1));
    }
    if (m_current != nullptr && m_end < Begin(*m_current) + m_current->m_size) {
      EnterPage(m_end);  // the next page of this block
    } else {
      CBlock* next = m_current != nullptr ? m_current->m_next : m_blocks;  // one that a Reset kept
      if (next == nullptr) {
        next = ::new (m_upstream->allocate(m_blockSize, kPage)) CBlock{this, nullptr, m_blockSize};
        (m_current != nullptr ? m_current->m_next : m_blocks) = next;
      }
      m_current = next;
      EnterPage(Begin(*next));  // the first page's header is the block's too
    }
    return Allocate(bytes, alignment);
  }

  TResource* m_owner;     // the resource these blocks are the memory of
  TResource* m_upstream;  // where the blocks come from
  std::size_t m_blockSize;
  CBlock* m_blocks = nullptr;   // every block of pages, in the order made
  CBlock* m_current = nullptr;  // the block being handed out
  std::uintptr_t m_cursor = 0;  // where the next allocation may begin, in the current page
  std::uintptr_t m_end = 0;     // the current page's end
  CBlock* m_large = nullptr;    // the blocks of large requests
};

}  // namespace Types::Detail

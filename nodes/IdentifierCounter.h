// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>

// Hands out the identifiers first, first + 1, ... up to the largest std::uint32_t, each
// exactly once, to any number of threads. Once every one is taken, Next() throws instead of
// wrapping around to identifiers that nodes still carry.
class CIdentifierCounter {
 public:
  explicit constexpr CIdentifierCounter(std::uint32_t first = 0) noexcept : m_next(first) {}
  CIdentifierCounter(const CIdentifierCounter&) = delete;
  CIdentifierCounter& operator=(const CIdentifierCounter&) = delete;

  // Throws std::overflow_error when all 2^32 identifiers are taken; the counter is then
  // unchanged, so every later call throws too.
  std::uint32_t Next() {
    std::uint32_t next = m_next.load(std::memory_order_relaxed);
    while (next != kLast) {
      if (m_next.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) {
        return next;
      }
    }
    // The counter cannot step past kLast, so a flag tells whether kLast itself is taken.
    if (m_lastTaken.exchange(true, std::memory_order_relaxed)) {
      throw std::overflow_error("node identifiers exhausted: all 2^32 have been given out");
    }
    return kLast;
  }

 private:
  static constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();

  std::atomic<std::uint32_t> m_next;
  std::atomic<bool> m_lastTaken{false};
};

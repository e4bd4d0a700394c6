// SPDX-License-Identifier: MIT
#pragma once

// A memory resource for the tests: it takes its memory from malloc, never from the global
// operator new, counts what it hands out and what comes back, and can be told to fail.

#include <cstddef>
#include <cstdlib>
#include <memory_resource>
#include <new>

namespace TestTree {

class CCountingResource : public std::pmr::memory_resource {
 public:
  std::size_t m_allocations = 0;
  std::size_t m_deallocations = 0;
  std::size_t m_liveBytes = 0;
  std::size_t m_failAt = 0;  // the allocation, counted from 1, that throws; 0: none

  std::size_t Live() const { return m_allocations - m_deallocations; }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (m_failAt != 0 && m_allocations + 1 == m_failAt) {
      throw std::bad_alloc();
    }
    void* storage = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (storage == nullptr) {
      throw std::bad_alloc();
    }
    ++m_allocations;
    m_liveBytes += bytes;
    return storage;
  }

  void do_deallocate(void* storage, std::size_t bytes, std::size_t) override {
    ++m_deallocations;
    m_liveBytes -= bytes;
    std::free(storage);
  }

  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return &other == this; }
};

}  // namespace TestTree

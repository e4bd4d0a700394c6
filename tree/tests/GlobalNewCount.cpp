// SPDX-License-Identifier: MIT
#include "tree/tests/GlobalNewCount.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t g_globalNews = 0;
std::size_t g_globalDeletes = 0;

}  // namespace

std::size_t TestTree::GlobalNews() noexcept { return g_globalNews; }
std::size_t TestTree::GlobalDeletes() noexcept { return g_globalDeletes; }

void* operator new(std::size_t size) {
  ++g_globalNews;
  if (void* storage = std::malloc(size == 0 ? 1 : size)) {
    return storage;
  }
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  ++g_globalNews;
  const auto align = static_cast<std::size_t>(alignment);
  if (void* storage = std::aligned_alloc(align, (size + align - 1) / align * align)) {
    return storage;
  }
  throw std::bad_alloc();
}
// Inlined into a class's operator delete, these let g++ 12 at -O3 see std::free take what
// operator new returned, a mismatch that the replacements themselves make right (GCC bug
// 103993: the warning follows the inlining decisions).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {

void Free(void* storage) noexcept {
  if (storage != nullptr) {
    ++g_globalDeletes;
    std::free(storage);
  }
}

}  // namespace

void operator delete(void* storage) noexcept { Free(storage); }
void operator delete(void* storage, std::size_t) noexcept { Free(storage); }
void operator delete(void* storage, std::align_val_t) noexcept { Free(storage); }
void operator delete(void* storage, std::size_t, std::align_val_t) noexcept { Free(storage); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

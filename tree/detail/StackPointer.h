// SPDX-License-Identifier: MIT
#pragma once

// GENERICTREE_STACK_HERE(): where the stack stands in the calling function, as a number (the
// stack grows down on every machine this library builds for), for the bound on how deep
// deletions nest (NodeStorage.h): the stack pointer itself where the compiler lets us read
// it, which costs one move, where the frame's address would make every deleting destructor
// set up a frame.

#include <cstdint>

#include "Attributes.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__aarch64__))
namespace Types::Detail {
GENERICTREE_ALWAYS_INLINE std::uintptr_t StackPointer() noexcept {
  std::uintptr_t pointer;
#if defined(__x86_64__)
  asm("mov %%rsp, %0" : "=r"(pointer));
#else
  asm("mov %0, sp" : "=r"(pointer));
#endif
  return pointer;
}
}  // namespace Types::Detail
#define GENERICTREE_STACK_HERE() ::Types::Detail::StackPointer()
#elif defined(__GNUC__) || defined(__clang__)
#define GENERICTREE_STACK_HERE() reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))
#elif defined(_MSC_VER)
#include <intrin.h>
#define GENERICTREE_STACK_HERE() reinterpret_cast<std::uintptr_t>(_AddressOfReturnAddress())
#endif

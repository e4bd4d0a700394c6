// SPDX-License-Identifier: MIT
#pragma once

// Telling AddressSanitizer, where it runs, that memory which no allocator of its own sees go
// back is dead (the storage of a destroyed node in an arena), and alive again when it is
// handed out anew. Elsewhere these cost nothing.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define GENERICTREE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GENERICTREE_ASAN 1
#endif
#endif
#ifndef GENERICTREE_ASAN
#define GENERICTREE_ASAN 0
#endif

#if GENERICTREE_ASAN
#include <sanitizer/asan_interface.h>
#define GENERICTREE_POISON(begin, size) ASAN_POISON_MEMORY_REGION(reinterpret_cast<const void*>(begin), size)
#define GENERICTREE_UNPOISON(begin, size) ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<const void*>(begin), size)
#else
#define GENERICTREE_POISON(begin, size) static_cast<void>(0)
#define GENERICTREE_UNPOISON(begin, size) static_cast<void>(0)
#endif

// SPDX-License-Identifier: MIT
#pragma once

// GENERICTREE_NOINLINE keeps a function out of its callers: a loop over a whole subtree,
// inlined into every node class's destructor, would make each leaf's destructor save the
// registers the loop needs, though a leaf never runs it.
#if defined(__GNUC__) || defined(__clang__)
#define GENERICTREE_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define GENERICTREE_NOINLINE __declspec(noinline)
#else
#define GENERICTREE_NOINLINE
#endif

// GENERICTREE_PURE: a function with no effect but its result, read from its arguments and
// the memory they reach, so that two calls with the same arguments and no store between them
// may be made once.
#if defined(__GNUC__) || defined(__clang__)
#define GENERICTREE_PURE __attribute__((pure))
#else
#define GENERICTREE_PURE
#endif

// GENERICTREE_ALWAYS_INLINE: a function that must disappear into its caller.
#if defined(__GNUC__) || defined(__clang__)
#define GENERICTREE_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define GENERICTREE_ALWAYS_INLINE __forceinline
#else
#define GENERICTREE_ALWAYS_INLINE inline
#endif

// GENERICTREE_PREFETCH(address): asks for the line at `address` (null is fine), which a walk
// will read after the subtree it goes down into: on a tree that does not fit in the cache the
// line then comes while the subtree is walked, instead of after it.
// GENERICTREE_PREFETCH_FOR_WRITE(address): the same, for a line that will be written.
#if defined(__GNUC__) || defined(__clang__)
#define GENERICTREE_PREFETCH(address) __builtin_prefetch(address)
#define GENERICTREE_PREFETCH_FOR_WRITE(address) __builtin_prefetch(address, 1)
#else
#define GENERICTREE_PREFETCH(address) static_cast<void>(0)
#define GENERICTREE_PREFETCH_FOR_WRITE(address) static_cast<void>(0)
#endif

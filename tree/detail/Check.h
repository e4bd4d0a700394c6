// SPDX-License-Identifier: MIT
#pragma once

// The library's precondition checks. GENERICTREE_CHECK guards what one comparison can tell
// (a null child, a child of another node, an iterator stepped at its end): it is on in debug
// builds and in optimised builds that define GENERICTREE_HARDENED, like the standard
// libraries' hardened modes. GENERICTREE_DEBUG_CHECK guards what costs a climb to the root;
// it is on in debug builds only. A violation writes one line to standard error and aborts:
// running on would corrupt the tree.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#if !defined(NDEBUG) || defined(GENERICTREE_HARDENED)
#define GENERICTREE_CHECKS 1
#else
#define GENERICTREE_CHECKS 0
#endif

#ifndef NDEBUG
#define GENERICTREE_DEBUG_CHECKS 1
#else
#define GENERICTREE_DEBUG_CHECKS 0
#endif

// Run-time type information, which typed walks, the strategies and the checks of Clone()
// need; the rest of the library works without it (-fno-rtti).
#if defined(__cpp_rtti) || defined(__GXX_RTTI) || defined(_CPPRTTI)
#define GENERICTREE_RTTI 1
#else
#define GENERICTREE_RTTI 0
#endif

namespace Types::Detail {

// Writes "GenericTree: <operation>: <broken><detail>" and aborts.
[[noreturn]] inline void Fail(const char* operation, const char* broken, const char* detail = "") noexcept {
  std::fprintf(stderr, "GenericTree: %s: %s%s\n", operation, broken, detail);
  std::fflush(stderr);
  std::abort();
}

// The name of a class, demangled where the ABI can. Only for a message before aborting: the
// demangled name is never freed.
inline const char* ClassName(const std::type_info& type) noexcept {
  const char* name = type.name();
#if __has_include(<cxxabi.h>)
  int status = 0;
  if (const char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status); status == 0) {
    name = demangled;
  }
#endif
  return name;
}

// As Fail, naming the class `type` after the message.
[[noreturn]] inline void FailForClass(const char* operation, const char* broken, const std::type_info& type) noexcept {
  Fail(operation, broken, ClassName(type));
}

// As Fail, with the message "<broken><first><between><second>" naming two classes.
[[noreturn]] inline void FailForClasses(const char* operation, const char* broken, const std::type_info& first,
                                        const char* between, const std::type_info& second) noexcept {
  std::fprintf(stderr, "GenericTree: %s: %s%s%s%s\n", operation, broken, ClassName(first), between, ClassName(second));
  std::fflush(stderr);
  std::abort();
}

#if GENERICTREE_CHECKS
// The tree part of the node most recently destroyed on this thread, so that stepping a walk
// or a child iterator that stood on it stops with a message instead of reading freed memory
// (a loop that erases the node it stands on). A node constructed at the same address clears
// it, and is told apart by its serial. Per thread, so it needs no synchronisation. An address
// only, never followed: it names a dead object. Volatile, so that every comparison with it is
// made at run time: an optimiser that sees which object's address it holds may fold a
// comparison with another object's address to false, though that object now stands in the
// dead one's place (clang++ -O2 does, for two trees on the stack of one function).
inline thread_local volatile std::uintptr_t t_lastDestroyed = 0;
// The serial of the node made last on this thread (CTreeLinks::m_serial).
inline thread_local std::uint32_t t_lastSerial = 0;
#endif

}  // namespace Types::Detail

#if GENERICTREE_CHECKS
#define GENERICTREE_CHECK(condition, operation, broken) \
  ((condition) ? static_cast<void>(0) : ::Types::Detail::Fail(operation, broken))
#else
#define GENERICTREE_CHECK(condition, operation, broken) static_cast<void>(0)
#endif

// A limit of the representation (a child count that fits 32 bits), checked in every build:
// past it the tree would be corrupt with nothing to show for it.
#define GENERICTREE_LIMIT(condition, operation, broken) \
  ((condition) ? static_cast<void>(0) : ::Types::Detail::Fail(operation, broken))

#if GENERICTREE_DEBUG_CHECKS
#define GENERICTREE_DEBUG_CHECK(condition, operation, broken) GENERICTREE_CHECK(condition, operation, broken)
#else
#define GENERICTREE_DEBUG_CHECK(condition, operation, broken) static_cast<void>(0)
#endif

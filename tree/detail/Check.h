#pragma once

// The library's precondition checks. GENERICTREE_CHECK guards what one comparison can tell
// (a null child, a child of another node, an iterator stepped at its end): it is on in debug
// builds and in optimised builds that define GENERICTREE_HARDENED, like the standard
// libraries' hardened modes. GENERICTREE_DEBUG_CHECK guards what costs a climb to the root;
// it is on in debug builds only. A violation writes one line to standard error and aborts:
// running on would corrupt the tree.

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

namespace Types::Detail {

// Writes "GenericTree: <operation>: <broken><detail>" and aborts.
[[noreturn]] inline void Fail(const char* operation, const char* broken, const char* detail = "") noexcept {
  std::fprintf(stderr, "GenericTree: %s: %s%s\n", operation, broken, detail);
  std::fflush(stderr);
  std::abort();
}

// As Fail, naming the dynamic class `type` after the message (demangled where the ABI can).
[[noreturn]] inline void FailForClass(const char* operation, const char* broken, const std::type_info& type) noexcept {
  const char* name = type.name();
#if __has_include(<cxxabi.h>)
  int status = 0;
  if (const char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status); status == 0) {
    name = demangled;  // never freed: the process ends here
  }
#endif
  std::fprintf(stderr, "GenericTree: %s: %s%s\n", operation, broken, name);
  std::fflush(stderr);
  std::abort();
}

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

#ifndef NDEBUG
#define GENERICTREE_DEBUG_CHECK(condition, operation, broken) GENERICTREE_CHECK(condition, operation, broken)
#else
#define GENERICTREE_DEBUG_CHECK(condition, operation, broken) static_cast<void>(0)
#endif

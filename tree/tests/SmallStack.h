// SPDX-License-Identifier: MIT
#pragma once

// Runs work on a thread with a deliberately small stack, so that a recursion as deep as a
// tree overflows it and fails the test on any machine, whatever its default stack size.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace TestTree {

inline constexpr std::size_t kSmallStack = 256 * 1024;

// Runs `work` on a new thread with `stackSize` bytes of stack and waits for it. `work` must
// not throw (report failures through what it captures).
inline void RunOnSmallStack(const std::function<void()>& work, std::size_t stackSize = kSmallStack) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t thread;
  auto run = [](void* raw) -> void* {
    (*static_cast<const std::function<void()>*>(raw))();
    return nullptr;
  };
  const int started = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    throw std::runtime_error("cannot start a thread with a small stack");
  }
  pthread_join(thread, nullptr);
}

}  // namespace TestTree

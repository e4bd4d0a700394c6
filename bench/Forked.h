// SPDX-License-Identifier: MIT
#pragma once

// Runs a function in a forked copy of this process and hands its result back through a pipe.
// The copy starts from the parent's heap exactly as it is at the fork, and its own frees
// never reach the parent: every job gets the same heap, whatever ran before it.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <type_traits>

// Returns the child's result, or nothing when the child died or could not be started (said
// on stderr).
template <class TResult, class TFunction>
std::optional<TResult> RunForked(TFunction&& function) {
  static_assert(std::is_trivially_copyable_v<TResult>, "the result crosses a pipe as bytes");
  int ends[2];
  if (pipe(ends) != 0) {
    std::perror("tree_bench: pipe");
    return std::nullopt;
  }
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const TResult result = function();
    const bool written = write(ends[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    _exit(written ? 0 : 1);  // no destructors: the trees die with the process
  }
  close(ends[1]);
  TResult result;
  const bool readAll = child > 0 && read(ends[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  close(ends[0]);
  int status = 0;
  if (child < 0) {
    std::perror("tree_bench: fork");
  } else if (waitpid(child, &status, 0) == child && WIFSIGNALED(status)) {
    std::fprintf(stderr, "tree_bench: the job's process died of signal %d\n", WTERMSIG(status));
  }
  return readAll ? std::optional<TResult>(result) : std::nullopt;
}

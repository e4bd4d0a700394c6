// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

// Types::ParallelForEach, Types::ParallelTopDown and Types::ParallelBottomUp: one pass over a
// subtree on every core, on oneTBB (Debian's libtbb-dev; link TBB::tbb, or the CMake target
// GenericTree::Parallel). The only header of the library that needs it.
//
// A pass starts as one part, the whole subtree, walked by the calling thread. While threads of
// the arena have nothing to do, a walking part cuts a piece at the shallowest level of its
// path that has something left and hands it to them as a new part: first the back of that
// level's siblings, which the new part walks towards it, then runs of the siblings between the
// two (tree/detail/ParallelPart.h). Every part walks with the stackless steps of the rest of
// the library, so no thread's stack grows with the tree's depth, and nothing is counted or
// flattened before the pass starts. In a bottom-up pass a node whose children were split
// between parts waits for the last of them, which then goes on as the part that had the node.
//
// The rules for f:
// - f is called through a const reference, from several threads at once: whatever it shares
//   needs its own synchronisation.
// - f may change its own node's data and read any node's; reading the data of a node that
//   another call may be changing is a data race, but for the orders a pass guarantees (the
//   parent's call before its children's in a top-down pass, every child's before the parent's
//   in a bottom-up one: the earlier call happens before the later).
// - f must not change the tree's shape: no edit of the subtree (insert, erase, move, sort)
//   while the pass runs. Debug builds stop with a message when the subtree's shape is not
//   what it was when the pass began.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "GenericTree.h"
#include "detail/Check.h"
#include "detail/NodeClass.h"
#include "detail/ParallelPart.h"

// A function that ThreadSanitizer leaves out; only CTask's call operator is one.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GENERICTREE_NO_SANITIZE_THREAD __attribute__((no_sanitize("thread")))
#endif
#endif
#if !defined(GENERICTREE_NO_SANITIZE_THREAD) && defined(__SANITIZE_THREAD__)
#define GENERICTREE_NO_SANITIZE_THREAD __attribute__((no_sanitize_thread))
#endif
#ifndef GENERICTREE_NO_SANITIZE_THREAD
#define GENERICTREE_NO_SANITIZE_THREAD
#endif

namespace Types {

// The grain that a pass takes when none is given: the children of a node whose subtree holds
// no more nodes are walked by one thread.
inline constexpr std::size_t kParallelGrain = 64;

namespace Detail {

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
inline constexpr bool kParallelExceptions = true;
#else
inline constexpr bool kParallelExceptions = false;
#endif

// The node type f is called with: T, or const T for a const node.
template <class U>
using ParallelNode = std::conditional_t<std::is_const_v<U>, const NodeClassOf<std::remove_const_t<U>>,
                                        NodeClassOf<std::remove_const_t<U>>>;

// The subtree's shape: its nodes and their child counts, in pre-order, which fix it.
template <class T>
std::uint64_t ShapeDigest(const T& top) noexcept {
  std::uint64_t digest = 14695981039346656037u;  // FNV-1a, a word at a time
  for (const T* node : top.subtree()) {
    for (const std::uint64_t word : {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)),
                                     static_cast<std::uint64_t>(node->GetChildCount())}) {
      digest = (digest ^ word) * 1099511628211u;
    }
  }
  return digest;
}

// One pass: f on every node of a subtree, in pre-order within each part (kBottomUp false: a
// parent before its children), or in post-order with joins (kBottomUp: children before their
// parent).
template <class TNode, bool kBottomUp, class F>
class CParallelPass {
  using part = CParallelPart<TNode>;
  using join = CParallelJoin<TNode>;
  using tree = typename part::tree;
  // Only a pass whose f may throw needs to look, before each call, whether another call threw.
  static constexpr bool kMayStop = kParallelExceptions && !std::is_nothrow_invocable_v<const F&, TNode&>;

 public:
  CParallelPass(const F& f, std::size_t grain, const char* operation) noexcept
      : m_f(f), m_grain(std::max<std::size_t>(grain, 1)), m_concurrency(Concurrency()), m_operation(operation) {}
  CParallelPass(const CParallelPass&) = delete;
  CParallelPass& operator=(const CParallelPass&) = delete;

  // Every part goes with the arena, whether it ran, waits at a join that an exception left
  // unfinished, or was never started; every task's end happens before (each releases m_busy).
  ~CParallelPass() { static_cast<void>(m_busy.load(std::memory_order_acquire)); }

  void Run(tree& top) {
#if GENERICTREE_DEBUG_CHECKS
    const std::uint64_t shape = ShapeDigest(static_cast<TNode&>(top));
#endif
    part& first = Make({{&top, &top, 1}});
    m_group.run_and_wait(CTask{this, &first});
    // Every task's end happens before this (each releases m_busy), and so before the caller
    // reads what f wrote.
    static_cast<void>(m_busy.load(std::memory_order_acquire));
    GENERICTREE_DEBUG_CHECK(ShapeDigest(static_cast<TNode&>(top)) == shape, m_operation,
                            "the subtree's shape changed during the pass (f may change its node's data only)");
  }

 private:
  // What the scheduler runs. Its members are copied into a task object on the thread that
  // spawns it and read on the thread that runs it, which the scheduler orders inside its own
  // library, where a race detector built into this program cannot see it; so they are read
  // without the detector, and RunTask's first step makes the hand-over of the part visible.
  struct CTask {
    CParallelPass* m_pass;
    part* m_part;
    GENERICTREE_NO_SANITIZE_THREAD void operator()() const { m_pass->RunTask(*m_part); }
  };

  // At the end of a task, also when f's exception leaves it: no call starts after that one.
  class CTaskEnd {
   public:
    explicit CTaskEnd(CParallelPass& pass) noexcept : m_pass(pass) {}
    CTaskEnd(const CTaskEnd&) = delete;
    CTaskEnd& operator=(const CTaskEnd&) = delete;
    ~CTaskEnd() {
      if (std::uncaught_exceptions() > m_exceptions) {
        m_pass.m_stop.store(true, std::memory_order_relaxed);
      }
      m_pass.m_busy.fetch_sub(1, std::memory_order_release);
    }

   private:
    CParallelPass& m_pass;
    const int m_exceptions = std::uncaught_exceptions();
  };

  // The threads that the caller's arena can run at once.
  static std::size_t Concurrency() noexcept {
    const auto arena = static_cast<std::size_t>(std::max(tbb::this_task_arena::max_concurrency(), 1));
    return std::min(arena, tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  }

  // Counts the nodes a walk enters, to look whether to cut a piece at every
  // part::kPollEvery-th, and keeps what the walk has `seen` (CParallelPart::Down): locals of
  // the task, so that they cost a register each.
  struct CPoll {
    bool Due() noexcept {
      if (--m_left != 0) [[likely]] {
        return false;
      }
      m_left = part::kPollEvery;
      return true;
    }

    std::uint32_t m_left = 1;  // the first node entered is looked at
    std::uintptr_t m_seen = 1;  // not zero: the path below the part's top has not been looked at
  };

  void RunTask(part& taken) {
    static_cast<void>(taken.m_ready.load(std::memory_order_acquire));
    const CTaskEnd end(*this);
    CPoll poll;
    if constexpr (kBottomUp) {
      for (part* walking = &taken; walking != nullptr;) {
        tree* node = std::exchange(walking->m_resume, nullptr);
        if (node == nullptr && (node = walking->Start()) != nullptr) {
          node = Descend(*walking, node, poll);
        }
        walking = node != nullptr ? LeaveFrom(*walking, node, poll) : Finished(*walking);
      }
    } else {
      const F& f = m_f;  // in a register, not reloaded after every call
      for (tree* node = taken.Start(); node != nullptr; node = taken.PreorderNext(node, poll.m_seen)) {
        if (Stopped()) [[unlikely]] {
          return;
        }
        std::invoke(f, static_cast<TNode&>(*node));
        Poll(taken, node, poll);
      }
    }
  }

  // Bottom-up: enters `node` and goes down its first children to a leaf, which it returns.
  tree* Descend(part& walking, tree* node, CPoll& poll) {
    for (tree* child = node; child != nullptr; child = part::Down(node, poll.m_seen)) {
      node = child;
      Poll(walking, node, poll);
    }
    return node;
  }

  // Bottom-up: leaves `node`, whose subtree is done, and goes on in post-order until the part
  // is done or waits at a join. Returns the part to go on with: the owner of the join that
  // this part finished last, or null.
  part* LeaveFrom(part& walking, tree* node, CPoll& poll) {
    for (;;) {
      if (Stopped()) [[unlikely]] {
        return nullptr;
      }
      Call(*node);
      if (tree* const next = walking.Across(node, poll.m_seen)) {
        node = Descend(walking, next, poll);
        continue;
      }
      join* parentJoin = nullptr;
      tree* const parent = walking.Up(node, parentJoin);
      if (parent == nullptr) {
        return Finished(walking);
      }
      if (parentJoin != nullptr) {
        walking.m_resume = parent;  // before arriving: the last share goes on from there
        if (!parentJoin->Arrive()) {
          return nullptr;
        }
        walking.m_resume = nullptr;
      }
      node = parent;
    }
  }

  // Bottom-up: the part is done; returns the part that had its parent, if this was the last
  // share of the parent's children to finish.
  static part* Finished(part& done) noexcept {
    join* const up = done.m_parentJoin;
    return up != nullptr && up->Arrive() ? &up->m_owner : nullptr;
  }

  // The walk has entered `node`: at every part::kPollEvery-th node, if the walk may have
  // something to cut (it has seen a sibling since it last looked, or has a level open) and a
  // thread of the arena has nothing to do, it looks. A walk that finds nothing to cut, as on a
  // chain, pays a countdown and two comparisons.
  void Poll(part& walking, tree* node, CPoll& poll) {
    if (poll.Due()) {
      walking.Earn(part::kPollEvery);
      if ((poll.m_seen != 0 || walking.HasOpenLevel()) && m_busy.load(std::memory_order_relaxed) < m_concurrency) {
        poll.m_seen = Look(walking, node, poll.m_seen);
      }
    }
  }

  // A piece goes to the thread that has nothing to do. The thread is claimed first, so that
  // parts that find the arena short of work at the same moment do not all cut a piece for the
  // one thread. Returns what the walk has `seen` since it looked. Out of line, so that the
  // walk's loop keeps its registers for itself.
  GENERICTREE_NOINLINE std::uintptr_t Look(part& walking, tree* node, std::uintptr_t seen) {
    if (seen == 0) {
      walking.LookedDownTo(node);
    }
    if (!walking.MayCut(node) || !walking.CanPay(m_grain) || !ClaimThread()) {
      return seen;
    }
    const CParallelPiece<TNode> piece = walking.template TakePiece<kBottomUp>(node, m_grain, m_concurrency);
    if (piece.Empty()) {
      m_busy.fetch_sub(1, std::memory_order_relaxed);
    } else {
      part& made = Make(piece);
      m_group.run(CTask{this, &made});
    }
    return walking.LookedAt(node) ? 0 : seen;
  }

  // Counts one more part busy if fewer than the arena's threads are.
  bool ClaimThread() noexcept {
    std::size_t busy = m_busy.load(std::memory_order_relaxed);
    do {
      if (busy >= m_concurrency) {
        return false;
      }
    } while (!m_busy.compare_exchange_weak(busy, busy + 1, std::memory_order_relaxed));
    return true;
  }

  part& Make(const CParallelPiece<TNode>& piece) {
    part* const made = m_arena.template Make<part>(piece, m_grain, m_arena);
    made->m_ready.store(true, std::memory_order_release);
    return *made;
  }

  bool Stopped() const noexcept {
    if constexpr (kMayStop) {
      return m_stop.load(std::memory_order_relaxed);
    } else {
      return false;
    }
  }

  void Call(tree& node) const { std::invoke(m_f, static_cast<TNode&>(node)); }

  const F& m_f;
  const std::size_t m_grain;
  const std::size_t m_concurrency;
  const char* const m_operation;
  std::atomic<bool> m_stop{false};  // an f threw
  // Parts handed out and not yet done, the running ones among them: while fewer than the
  // arena's threads, some thread has nothing to do. Apart from what is read at every node.
  alignas(64) std::atomic<std::size_t> m_busy{1};
  // The parts and their bookkeeping; it outlives the tasks, which m_group waits for.
  CParallelArena m_arena;
  // Isolated: a pass runs to its end, or to f's exception, whatever cancels the caller's tasks.
  tbb::task_group_context m_context{tbb::task_group_context::isolated};
  tbb::task_group m_group{m_context};
};

template <bool kBottomUp, class U, class F>
void RunParallel(U& node, const F& f, std::size_t grain, const char* operation) {
  static_assert(IsNodeClass<std::remove_const_t<U>>,
                "a parallel pass's U must be a node class, T or derived from T of a CGenericTree<T>");
  static_assert(std::is_invocable_v<const F&, ParallelNode<U>&>,
                "a parallel pass's f must be callable as f(T&) through a const reference (f(const T&) for a const node)");
  using TNode = ParallelNode<U>;
  using tree = ParallelLinks<TNode>;
  TNode& top = node;
  CParallelPass<TNode, kBottomUp, F>(f, grain, operation).Run(static_cast<tree&>(top));
}

}  // namespace Detail

// The three passes. Each calls f once on every node of `node`'s subtree, `node` included, on
// the threads of the caller's TBB arena (tbb::task_arena and tbb::global_control limit them,
// as they limit TBB's own algorithms), and returns when every call has returned.
// Requires: U is a node class (T, or a class derived from T, of a CGenericTree<T>); f is
//   callable as f(T&) through a const reference, or f(const T&) for a const node, and keeps
//   the rules at the top of this file.
// Effects: ParallelForEach calls f on the nodes in any order, concurrently; ParallelTopDown
//   calls f on a node only after f returned for its parent (`node` first); ParallelBottomUp
//   calls f on a node only after f returned for all its children (`node` last). The children
//   of a node go to several threads only when its subtree holds more than `grain` nodes (0
//   counts as 1): each subtree of at most `grain` nodes is walked by one thread, in pre-order
//   (post-order bottom-up).
// Throws: what f throws, or std::bad_alloc. Once the exception has reached the pass (left the
//   task whose call threw), no call starts on any thread; the pass waits for the calls that
//   run, then the exception leaves it (the first, if several threw). The nodes not reached
//   keep their data.
// Complexity: n calls of f for the n nodes; besides them, O(n) steps where nodes have few
//   children, O(n log n) at most (the runs of long sibling lists handed out). It takes under
//   a kilobyte for each piece handed to another thread, in blocks of 32 KiB that it frees at
//   its end, and nothing per node. Stack use does not grow with the depth, on any thread.
template <class U, class F>
void ParallelForEach(U& node, const F& f, std::size_t grain = kParallelGrain) {
  Detail::RunParallel<false>(node, f, grain, "ParallelForEach");
}

template <class U, class F>
void ParallelTopDown(U& node, const F& f, std::size_t grain = kParallelGrain) {
  Detail::RunParallel<false>(node, f, grain, "ParallelTopDown");
}

template <class U, class F>
void ParallelBottomUp(U& node, const F& f, std::size_t grain = kParallelGrain) {
  Detail::RunParallel<true>(node, f, grain, "ParallelBottomUp");
}

}  // namespace Types

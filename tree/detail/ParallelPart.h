// SPDX-License-Identifier: MIT
#pragma once

// One part of a parallel pass (tree/Parallel.h): siblings, with their subtrees, that one
// thread at a time walks, and the pieces of it that can be handed to another thread on the
// way. Nothing here knows of threads; the pass decides when a piece goes and who takes it.
//
// The walk keeps no stack. What it needs of its path from the part's top down to where it
// stands is kept per level only where a piece can still be cut, and only once it is asked
// for: a level records the node the walk stands on there and the last sibling of it that is
// still this part's. The pass cuts at the shallowest level that has something left, which
// tends to be the biggest piece. A level is cut first by sharing it: a new part walks its
// siblings from the back while this one goes on from the front, each taking a few siblings at
// a time from the middle (CParallelMeet), so that the cut costs nothing however many siblings
// there are; after that, pieces of the middle go to further parts.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "TreeAlgorithms.h"

namespace Types::Detail {

template <class TNode>
struct CParallelPart;

template <class TNode>
using ParallelLinks = typename CTreeAlgorithms<std::remove_const_t<TNode>>::template tree_of<TNode>;

// Siblings [m_first, m_last] in order, m_count of them (or about as many, where a part does not
// know); empty when m_first is null.
template <class TNode>
struct CParallelRun {
  ParallelLinks<TNode>* m_first = nullptr;
  ParallelLinks<TNode>* m_last = nullptr;
  std::size_t m_count = 0;
};

// Effects: the number of nodes in the subtrees of the siblings [first, last], or `limit` if
//   that is less.
// Complexity: O(limit).
template <class TNode>
std::size_t CountUpTo(const CParallelRun<TNode>& run, std::size_t limit) noexcept {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TNode>>;
  std::size_t count = 0;
  std::size_t depth = 0;  // below the run
  for (ParallelLinks<TNode>* node = run.m_first; count < limit;) {
    ++count;
    if (auto* const child = algorithms::FirstChild(*node)) {
      node = child;
      ++depth;
      continue;
    }
    for (;;) {
      if (depth == 0) {
        if (node == run.m_last) {
          return count;
        }
        node = algorithms::NextSibling(*node);
        break;
      }
      if (auto* const next = algorithms::NextSibling(*node)) {
        node = next;
        break;
      }
      node = algorithms::Parent(*node);
      --depth;
    }
  }
  return count;
}

// In a bottom-up pass, a node whose children were split between parts. The count is the
// number of parts that still have to finish their share of its children, the part that walks
// the node itself among them; the last one to finish leaves the node, as that part.
template <class TNode>
struct CParallelJoin {
  explicit CParallelJoin(CParallelPart<TNode>& owner) noexcept : m_owner(owner) {}

  // Before the piece that adds a share is handed away, so that the count cannot reach 0 early.
  void Add() noexcept { m_count.fetch_add(1, std::memory_order_relaxed); }
  // True for the last share to finish, which then sees everything the others did.
  bool Arrive() noexcept { return m_count.fetch_sub(1, std::memory_order_acq_rel) == 1; }

  std::atomic<std::size_t> m_count{1};
  CParallelPart<TNode>& m_owner;
};

// A lock held for a few steps of a walk at most, where a thread that waits had better not
// sleep.
class CParallelSpinLock {
 public:
  void lock() noexcept {
    while (m_held.exchange(true, std::memory_order_acquire)) {
      for (unsigned spins = 1; m_held.load(std::memory_order_relaxed); ++spins) {
        if (spins % 64 == 0) {
          std::this_thread::yield();  // the holder may have lost its processor
        }
      }
    }
  }
  void unlock() noexcept { m_held.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_held{false};
};

// The siblings of a shared level that neither of its two parts has taken yet: (m_frontEnd,
// m_lastFree]. The front part takes from the front, the back part from the back, a claim at a
// time; a claim may also take siblings to hand to a third part. Each claim is about a
// 4 * threads-th of the level, so that a level is claimed a few dozen times however long it
// is, and the lock is held for kStep siblings at most at a time.
template <class TNode>
class CParallelMeet {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TNode>>;
  using tree = ParallelLinks<TNode>;

 public:
  static constexpr std::size_t kStep = 256;

  // Requires: [frontEnd, last] are `siblings` siblings in order (or about as many); the front
  //   part has taken frontEnd; `threads` is at least 1.
  CParallelMeet(tree& frontEnd, tree& last, std::size_t siblings, std::size_t threads) noexcept
      : m_frontEnd(&frontEnd), m_lastFree(&last), m_claim(std::max<std::size_t>(siblings / (4 * threads), 1)) {}

  // Effects: takes the next free siblings from the back or the front: a claim's worth, more
  //   while their subtrees hold fewer than `grain` nodes, or all that are left; empty once the
  //   two ends have met.
  // Complexity: O(claim + grain).
  CParallelRun<TNode> Claim(bool back, std::size_t grain) {
    CParallelRun<TNode> run;
    std::size_t nodes = 0;
    for (bool more = true; more;) {
      const std::lock_guard<CParallelSpinLock> lock(m_lock);
      for (std::size_t step = 0; step < kStep; ++step) {
        if (m_frontEnd == m_lastFree) {
          m_met.store(true, std::memory_order_relaxed);
          more = false;
          break;
        }
        tree* node = nullptr;
        if (back) {
          node = std::exchange(m_lastFree, algorithms::PrevSibling(*m_lastFree));
          run.m_first = node;
          run.m_last = run.m_last != nullptr ? run.m_last : node;
        } else {
          node = m_frontEnd = algorithms::NextSibling(*m_frontEnd);
          run.m_first = run.m_first != nullptr ? run.m_first : node;
          run.m_last = node;
        }
        ++run.m_count;
        if (nodes < grain) {
          nodes += CountUpTo<TNode>({node, node}, grain - nodes);
        }
        if (run.m_count >= m_claim && nodes >= grain) {
          more = false;
          break;
        }
      }
    }
    return run;
  }

  // Whether every sibling is taken (a hint: once true, it stays true).
  bool Met() const noexcept { return m_met.load(std::memory_order_relaxed); }

 private:
  CParallelSpinLock m_lock;
  tree* m_frontEnd;
  tree* m_lastFree;
  const std::size_t m_claim;
  std::atomic<bool> m_met{false};
};

// What a cut hands away: a run of siblings, or the back of a shared level (m_meet); and, in a
// bottom-up pass, the join it finishes into.
template <class TNode>
struct CParallelPiece {
  CParallelRun<TNode> m_run;
  CParallelMeet<TNode>* m_meet = nullptr;
  CParallelJoin<TNode>* m_join = nullptr;

  bool Empty() const noexcept { return m_run.m_first == nullptr && m_meet == nullptr; }
};

template <class TNode>
struct CParallelPart {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TNode>>;
  using tree = ParallelLinks<TNode>;

  // A walk looks whether to cut a piece at every kPollEvery-th node it enters: often enough
  // for an idle thread to wait for a few steps of another's walk at most, rarely enough that
  // a walk with nothing to cut pays next to nothing for looking.
  static constexpr std::uint32_t kPollEvery = 16;

  // Effects: a part that walks `piece`. `credit`: the steps it may spend on counting before it
  //   has walked any (the pass's grain).
  CParallelPart(const CParallelPiece<TNode>& piece, std::size_t credit) : m_parentJoin(piece.m_join), m_credit(credit) {
    m_levels.reserve(16);
    m_levels.push_back({piece.m_run.m_first, piece.m_run.m_last, piece.m_run.m_count});
    if (piece.m_meet != nullptr) {
      m_levels.back().m_meet = piece.m_meet;
      m_levels.back().m_join = piece.m_join;
      m_levels.back().m_back = true;
    }
  }
  CParallelPart(const CParallelPart&) = delete;
  CParallelPart& operator=(const CParallelPart&) = delete;

  // The first node the part walks; null when the back of a shared level finds it all taken.
  tree* Start() {
    CLevel& top = m_levels.front();
    m_looked = top.m_node != nullptr ? top.m_node : TakeChunk(top);
    return m_looked;
  }

  // ---- The walk. Each step keeps the invariants of the levels: the listed levels are the
  // shallowest ones that were asked for; between the last of them and m_looked, the path has
  // no node with a next sibling that is not listed (TakePiece looked), and below m_looked
  // nothing has been cut. The steps down and across unlisted levels do nothing more than the
  // library's walks, so a part that never cuts walks as fast as they do.

  // Effects: the first child of `node`, which the walk enters, or null for a leaf.
  static tree* Down(tree* node) noexcept { return algorithms::FirstChild(*node); }

  // Requires: the walk is done with `node`'s subtree.
  // Effects: the next sibling of `node` that is this part's, which the walk enters (on a
  //   shared level, the first of the next siblings it claims); null when there is none (then
  //   Up).
  tree* Across(tree* node) {
    CLevel& back = m_levels.back();
    if (node == back.m_node) {
      if (node != back.m_last) {
        back.m_node = algorithms::NextSibling(*node);
      } else if (back.m_meet == nullptr || TakeChunk(back) == nullptr) {
        return nullptr;
      }
      m_looked = back.m_node;  // nothing below it looked at yet
      return back.m_node;
    }
    return algorithms::NextSibling(*node);  // not at m_looked, which has no next sibling
  }

  // Requires: Across(node) was null.
  // Effects: the parent of `node`, all of whose children that are this part's are done; null
  //   past the part's top, when the part is done. `join` is the parent's join when the level
  //   left was shared in a bottom-up pass (the parent then waits for the other parts' shares).
  tree* Up(tree* node, CParallelJoin<TNode>*& join) noexcept {
    join = nullptr;
    tree* const parent = algorithms::Parent(*node);
    if (node == m_levels.back().m_node) {
      join = m_levels.back().m_join;
      m_levels.pop_back();
      if (m_levels.empty()) {
        return nullptr;
      }
      m_open = std::min(m_open, m_levels.size());
      m_looked = parent;  // the levels above it were looked at when this one was listed
    } else if (node == m_looked) {
      m_looked = parent;
    }
    return parent;
  }

  // The pre-order successor of `node` in the part, or null when the part is done.
  tree* PreorderNext(tree* node) {
    if (tree* const child = Down(node)) {
      return child;
    }
    for (CParallelJoin<TNode>* join = nullptr;;) {
      if (tree* const next = Across(node)) {
        return next;
      }
      node = Up(node, join);
      if (node == nullptr) {
        return nullptr;
      }
    }
  }

  // ---- Cutting pieces.

  // Whether a piece may be left to cut with the walk on `at`: a level that TakePiece has not
  // yet found empty, or a path below the levels that it has not looked at.
  bool MayCut(const tree* at) const noexcept { return m_open < m_levels.size() || at != m_looked; }

  // One more node entered: true every kPollEvery nodes (the first one among them), when the
  // walk should look whether to cut; the steps count as credit for counting.
  bool Poll() noexcept {
    if (--m_poll != 0) {
      return false;
    }
    m_poll = kPollEvery;
    m_credit += kPollEvery;
    return true;
  }
  // Whether the part may count a piece of `grain` nodes now.
  bool CanPay(std::size_t grain) const noexcept { return grain <= 1 || m_credit >= grain; }

  // Requires: the walk stands on `at`, which it has entered; `grain` and `threads` (the
  //   threads that may walk parts) are at least 1.
  // Effects: cuts a piece at the shallowest level that has something left and returns it
  //   (empty when there is nothing to cut): on a level of its own, the part shares it if what
  //   is left beyond `at`'s ancestor there holds at least `grain` nodes, and hands away its
  //   back; on a shared level, it claims siblings from the middle to hand away, and once the
  //   middle is gone, the back half of what it has claimed itself, if that holds at least
  //   `grain` nodes. So a node's children go to several parts only when its subtree holds more
  //   than `grain` nodes. With kJoins (a bottom-up pass), the piece carries the join of its
  //   parent, which counts it. Counting walks up to `grain` nodes; the walk pays for that
  //   with its own steps (m_credit), so that cutting never costs more than walking.
  // Complexity: O(grain), O(c) for a claim of c siblings (about k / (4 * threads) of a level
  //   of k), or O(c) for the back half of them; listing levels is O(1) amortised over the
  //   walk. A level found empty is not looked at again.
  template <bool kJoins>
  CParallelPiece<TNode> TakePiece(tree* at, std::size_t grain, std::size_t threads) {
    for (;;) {
      while (m_open < m_levels.size() && Closed(m_levels[m_open])) {
        ++m_open;
      }
      if (m_open == m_levels.size()) {
        if (at == m_looked || !ListLevels(at)) {
          return {};
        }
        continue;
      }
      if (!CanPay(grain)) {
        return {};
      }
      CLevel& level = m_levels[m_open];
      CParallelPiece<TNode> piece;
      if (level.m_meet == nullptr) {
        if (!Enough(level, {algorithms::NextSibling(*level.m_node), level.m_last}, grain)) {
          continue;
        }
        m_shares.push_back(std::make_unique<CShare>(*this, level, threads));
        level.m_meet = &m_shares.back()->m_meet;
        level.m_join = m_open == 0 ? m_parentJoin : &m_shares.back()->m_join;
        level.m_last = level.m_node;
        piece.m_run.m_count = level.m_siblings;
        piece.m_meet = level.m_meet;
      } else if (!level.m_meet->Met() && (piece.m_run = level.m_meet->Claim(level.m_back, grain)).m_first != nullptr) {
        m_credit -= std::min(m_credit, grain);
      } else if (Closed(level)) {
        continue;  // the middle went meanwhile, and what is left of its own is nothing to cut
      } else {
        piece.m_run = BackHalf(level);
        if (!Enough(level, piece.m_run, grain)) {
          continue;
        }
        level.m_last = algorithms::PrevSibling(*piece.m_run.m_first);
      }
      if constexpr (kJoins) {
        piece.m_join = level.m_join;
        piece.m_join->Add();
      }
      return piece;
    }
  }

  // Bottom-up: where the part goes on after a join that it did not finish last: the node to
  // leave first. Null while it walks.
  tree* m_resume = nullptr;
  // The join this part's top finishes into; null for the pass's first part, and in passes
  // without joins.
  CParallelJoin<TNode>* const m_parentJoin;
  // The pass's parts, for it to free them all at the end, whatever became of them.
  CParallelPart* m_nextOwned = nullptr;
  // Written last by the thread that makes the part, read first by the one that walks it, so
  // that a race detector that does not see into the task scheduler's library sees the part
  // handed over (the scheduler orders the two already).
  std::atomic<bool> m_ready{false};

 private:
  struct CLevel {
    tree* m_node;                            // where the walk stands on this level
    tree* m_last;                            // the last sibling of it that is this part's now
    std::size_t m_siblings;                  // on the level: about as many as this at most
    CParallelMeet<TNode>* m_meet = nullptr;  // shared: where the level takes more siblings
    CParallelJoin<TNode>* m_join = nullptr;  // shared, bottom-up: the parent's join
    bool m_back = false;                     // the back part of a shared level
    bool m_small = false;                    // too little left to cut, up to m_last
  };

  // A shared level's meet, and its parent's join (but for the top level, whose parent's join
  // is the part's own): owned by the part that shared it, held by the parts given a piece.
  struct CShare {
    CShare(CParallelPart& owner, const CLevel& level, std::size_t threads) noexcept
        : m_meet(*level.m_node, *level.m_last, level.m_siblings, threads), m_join(owner) {}
    CParallelMeet<TNode> m_meet;
    CParallelJoin<TNode> m_join;
  };

  static bool Closed(const CLevel& level) noexcept {
    return (level.m_meet == nullptr || level.m_meet->Met()) && (level.m_small || level.m_node == level.m_last);
  }

  // Whether `run`, what is left beyond the walk on `level`, holds `grain` nodes; if not, the
  //   level is marked small (what is left only shrinks).
  bool Enough(CLevel& level, const CParallelRun<TNode>& run, std::size_t grain) noexcept {
    if (grain > 1) {
      const std::size_t counted = CountUpTo(run, grain);
      m_credit -= counted;
      if (counted < grain) {
        level.m_small = true;
        return false;
      }
    }
    return true;
  }

  // Effects: the walk goes on with the next siblings that the shared `level` claims, and
  //   returns the first; null once the level's two ends have met (the level then stays on
  //   the node it stood on, for Up to leave it).
  tree* TakeChunk(CLevel& level) {
    const CParallelRun<TNode> run = level.m_meet->Claim(level.m_back, 0);
    if (run.m_first != nullptr) {
      level.m_node = run.m_first;
      level.m_last = run.m_last;
    }
    return run.m_first;
  }

  // Requires: the walk stands on `at`.
  // Effects: lists, in path order, the nodes of the path from `at` up to m_looked (not
  //   included) that have a next sibling, and returns whether there was any; nothing of their
  //   levels is cut yet, so the rest of each is this part's. Then m_looked is `at`.
  // Complexity: O(d), d the levels climbed from `at`; a node is climbed over at most once while
  //   it is on the path, so O(1) amortised over the walk.
  bool ListLevels(tree* at) {
    const std::size_t listed = m_levels.size();
    for (tree* node = at; node != m_looked; node = algorithms::Parent(*node)) {
      if (algorithms::NextSibling(*node) != nullptr) {
        tree& parent = *algorithms::Parent(*node);
        m_levels.push_back({node, algorithms::LastChild(parent), algorithms::ChildCount(parent)});
      }
    }
    std::reverse(m_levels.begin() + static_cast<std::ptrdiff_t>(listed), m_levels.end());  // path order
    m_looked = at;
    return m_levels.size() > listed;
  }

  // Requires: something is left on `level` up to its m_last.
  // Effects: the back half of it (all of it when one sibling is), found by walking in from
  //   both ends.
  static CParallelRun<TNode> BackHalf(const CLevel& level) noexcept {
    tree* const first = algorithms::NextSibling(*level.m_node);
    tree* front = first;
    tree* back = level.m_last;
    std::size_t half = 1;
    for (; front != back && algorithms::NextSibling(*front) != back; ++half) {
      front = algorithms::NextSibling(*front);
      back = algorithms::PrevSibling(*back);
    }
    if (front == back && front != level.m_last) {  // an odd number left: the middle one stays
      back = algorithms::NextSibling(*front);
      --half;
    }
    return {back, level.m_last, half};
  }

  std::vector<CLevel> m_levels;  // [0]: the part's top
  std::size_t m_open = 0;        // the levels above it have nothing left to cut
  tree* m_looked = nullptr;      // how far down the path TakePiece looked for levels to list
  std::size_t m_credit = 0;
  std::uint32_t m_poll = 1;  // nodes to enter until the next look
  std::vector<std::unique_ptr<CShare>> m_shares;
};

}  // namespace Types::Detail

// SPDX-License-Identifier: MIT
#pragma once

// One part of a parallel pass (tree/Parallel.h): siblings, with their subtrees, that one
// thread at a time walks, and the pieces of it that can be handed to another thread on the
// way. Nothing here knows of threads; the pass decides when a piece goes and who takes it.
//
// The walk keeps no stack. What it needs of its path from the part's top down to where it
// stands is kept per level only where a piece can still be cut, and only once it is asked
// for: a level records the node the walk stands on there and how many siblings beyond it are
// still this part's. The pass cuts at the shallowest level that has something left, which
// tends to be the biggest piece. A level is cut first by sharing it: a new part walks its
// siblings from the back while this one goes on from the front, each reserving a number of
// the siblings between them at a time (CParallelMeet), so that sharing costs nothing however
// many siblings there are; after that, runs of the siblings between them go to further parts.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Attributes.h"
#include "ParallelArena.h"
#include "TreeAlgorithms.h"
#include "TreeQueries.h"

namespace Types::Detail {

template <class TNode>
struct CParallelPart;

template <class TNode>
using ParallelLinks = typename CTreeAlgorithms<std::remove_const_t<TNode>>::template tree_of<TNode>;

// m_count siblings, in order, from m_first to m_last; empty when m_first is null.
template <class TNode>
struct CParallelRun {
  ParallelLinks<TNode>* m_first = nullptr;
  ParallelLinks<TNode>* m_last = nullptr;
  std::size_t m_count = 0;
};

// Effects: the number of nodes in the subtrees of `siblings` siblings from `first` on, or
//   `limit` if that is less.
// Complexity: O(limit).
template <class TNode>
std::size_t CountUpTo(ParallelLinks<TNode>* first, std::size_t siblings, std::size_t limit) noexcept {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TNode>>;
  std::size_t count = 0;
  for (ParallelLinks<TNode>* sibling = first; siblings != 0 && count < limit; --siblings, sibling = algorithms::NextSibling(*sibling)) {
    for (auto cursor = algorithms::template CursorOn<TNode>(*sibling); cursor.m_node != nullptr && count < limit;
         algorithms::PreorderStep(cursor, sibling)) {
      ++count;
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

// The siblings of a shared level that neither of its two sides has taken yet, counted. The
// front side takes them from the front, the back side from the back; each reserves a number of
// them and then walks to them on its own, and the two never take the same sibling, since
// together they never reserve more than there are. A side reserves kOwnClaim siblings at a
// time for itself, or about a 4 * threads-th of the level to hand to another part, so that a
// level is handed out a few dozen times however long it is.
template <class TNode>
class CParallelMeet {
  using tree = ParallelLinks<TNode>;

 public:
  static constexpr std::size_t kOwnClaim = 256;

  // Requires: `free` siblings end with `last`; `threads` is at least 1.
  CParallelMeet(tree& last, std::size_t free, std::size_t threads) noexcept
      : m_last(last), m_free(free), m_handOut(std::max<std::size_t>(free / (4 * threads), 1)) {}

  // Effects: reserves `wanted` of the free siblings, or as many as are left; returns how many.
  std::size_t Reserve(std::size_t wanted) noexcept {
    std::size_t free = m_free.load(std::memory_order_relaxed);
    std::size_t taken = 0;
    do {
      taken = std::min(wanted, free);
      if (taken == 0) {
        return 0;
      }
    } while (!m_free.compare_exchange_weak(free, free - taken, std::memory_order_relaxed));
    return taken;
  }

  // Whether every sibling is taken; once true, it stays true.
  bool Met() const noexcept { return m_free.load(std::memory_order_relaxed) == 0; }
  std::size_t OwnClaim() const noexcept { return std::min(m_handOut, kOwnClaim); }
  std::size_t HandOut() const noexcept { return m_handOut; }
  // Where the back side starts.
  tree& Last() const noexcept { return m_last; }

 private:
  tree& m_last;
  std::atomic<std::size_t> m_free;
  const std::size_t m_handOut;
};

// What a cut hands away: a run of siblings, or the back side of a shared level (m_meet); and,
// in a bottom-up pass, the join it finishes into.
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

  // Effects: a part that walks `piece`, with its bookkeeping in `arena`. `credit`: the steps it
  //   may spend on counting before it has walked any (the pass's grain).
  CParallelPart(const CParallelPiece<TNode>& piece, std::size_t credit, CParallelArena& arena)
      : m_parentJoin(piece.m_join), m_credit(credit), m_arena(arena), m_levels(arena, 8) {
    if (piece.m_meet != nullptr) {
      m_levels.push_back(m_arena, {nullptr, nullptr, 0, piece.m_meet, nullptr, piece.m_join, true});
    } else {
      m_levels.push_back(m_arena, {piece.m_run.m_first, piece.m_run.m_last, piece.m_run.m_count - 1});
    }
  }
  CParallelPart(const CParallelPart&) = delete;
  CParallelPart& operator=(const CParallelPart&) = delete;

  // The first node the part walks; null when the back of a shared level finds it all taken.
  tree* Start() noexcept {
    CLevel& top = m_levels.front();
    if (top.m_node == nullptr && !TakeOwn(top)) {
      return nullptr;
    }
    m_looked = top.m_node;
    return top.m_node;
  }

  // ---- The walk. Each step keeps the invariants of the levels: the listed levels are the
  // shallowest ones that were asked for; between the last of them and m_looked, the path has
  // no node with a next sibling that is not listed (TakePiece looked), and below m_looked
  // nothing has been cut. The steps down and across unlisted levels do little more than the
  // library's walks; what they add is one instruction, on `seen`, which the caller keeps in a
  // register: the next siblings of the nodes entered since it last looked, or-ed together, so
  // zero when none had one.

  // Effects: the first child of `node`, which the walk enters, or null for a leaf.
  static tree* Down(tree* node, std::uintptr_t& seen) noexcept {
    tree* const child = algorithms::FirstChild(*node);
    if (child != nullptr) {
      GENERICTREE_PREFETCH(algorithms::NextSibling(*node));  // where the walk goes after this subtree
      seen |= reinterpret_cast<std::uintptr_t>(algorithms::NextSibling(*child));
    }
    return child;
  }

  // Requires: the walk is done with `node`'s subtree.
  // Effects: the next sibling of `node` that is this part's, which the walk enters (on a
  //   shared level, the first of the next siblings it reserves); null when there is none
  //   (then Up).
  tree* Across(tree* node, std::uintptr_t& seen) noexcept {
    CLevel& back = m_levels.back();
    if (node == back.m_node) {
      if (back.m_left != 0) {
        --back.m_left;
        back.m_node = Beyond(back, node);
      } else if (back.m_meet == nullptr || !TakeOwn(back)) {
        return nullptr;
      }
      m_looked = back.m_node;  // nothing below it looked at yet
      return back.m_node;
    }
    tree* const next = algorithms::NextSibling(*node);  // not at m_looked, which has no next sibling
    if (next != nullptr) {
      seen |= reinterpret_cast<std::uintptr_t>(algorithms::NextSibling(*next));
    }
    return next;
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
  tree* PreorderNext(tree* node, std::uintptr_t& seen) noexcept {
    if (tree* const child = Down(node, seen)) {
      return child;
    }
    for (CParallelJoin<TNode>* join = nullptr;;) {
      if (tree* const next = Across(node, seen)) {
        return next;
      }
      node = Up(node, join);
      if (node == nullptr) {
        return nullptr;
      }
    }
  }

  // ---- Cutting pieces.

  // Requires: the walk stands on `at`, and has entered no node with a next sibling since it
  //   last looked (`seen` zero).
  // Effects: the path down to `at` counts as looked at.
  void LookedDownTo(tree* at) noexcept { m_looked = at; }

  // Whether the walk on `at` may find a piece to cut: a level that TakePiece has not yet found
  // empty, or a path below the levels that it has not looked at.
  bool MayCut(const tree* at) const noexcept { return HasOpenLevel() || at != m_looked; }
  bool HasOpenLevel() const noexcept { return m_open < m_levels.size(); }
  bool LookedAt(const tree* at) const noexcept { return at == m_looked; }

  // `steps` more nodes entered, to spend on counting.
  void Earn(std::size_t steps) noexcept { m_credit += steps; }
  // Whether the part may count a piece of `grain` nodes now.
  bool CanPay(std::size_t grain) const noexcept { return grain <= 1 || m_credit >= grain; }

  // Requires: the walk stands on `at`, which it has entered; `grain` and `threads` (the
  //   threads that may walk parts) are at least 1.
  // Effects: cuts a piece at the shallowest level that has something left and returns it
  //   (empty when there is nothing to cut): a level of its own the part shares, if what is
  //   left beyond `at`'s ancestor there holds at least `grain` nodes, and hands away its back
  //   side; on a shared level, it reserves siblings between the two sides to hand away, and
  //   once there are none, the far half of the siblings it reserved itself, if that holds at
  //   least `grain` nodes. So a node's children go to several parts only when its subtree holds
  //   more than `grain` nodes. With kJoins (a bottom-up pass), the piece carries the join of its
  //   parent, which counts it. Counting walks up to `grain` nodes; the walk pays for that with
  //   its own steps (m_credit), so that cutting never costs more than walking.
  // Complexity: O(grain), or O(c) to walk to c siblings handed out (about k / (4 * threads) of
  //   a level of k) or to the far half of c reserved (at most kOwnClaim); listing levels is O(1)
  //   amortised over the walk. A level found empty is not looked at again.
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
        if (!Enough(level, algorithms::NextSibling(*level.m_node), level.m_left, grain)) {
          continue;
        }
        CShare* const share = m_arena.template Make<CShare>(*this, *level.m_last, level.m_left, threads);
        level.m_meet = piece.m_meet = &share->m_meet;
        level.m_join = m_open == 0 ? m_parentJoin : &share->m_join;
        level.m_left = 0;  // the part keeps the node it stands on; the rest is shared
      } else if (!level.m_meet->Met() && (piece.m_run = HandOut(level, grain)).m_first != nullptr) {
        m_credit -= std::min(m_credit, grain);
      } else if (Closed(level)) {
        continue;  // the last siblings between the sides went meanwhile
      } else {
        piece.m_run = FarHalf(level);
        if (!Enough(level, piece.m_run.m_first, piece.m_run.m_count, grain)) {
          continue;
        }
        level.m_left -= piece.m_run.m_count;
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
  // Written last by the thread that makes the part, read first by the one that walks it, so
  // that a race detector that does not see into the task scheduler's library sees the part
  // handed over (the scheduler orders the two already).
  std::atomic<bool> m_ready{false};

 private:
  struct CLevel {
    tree* m_node;    // where the walk stands on this level; null: a back side not yet started
    tree* m_last;    // the last sibling of the level's own, until it is shared
    std::size_t m_left;  // the siblings beyond m_node, in the walk's direction, that are its own
    CParallelMeet<TNode>* m_meet = nullptr;  // shared: where the level takes more siblings
    tree* m_frontier = nullptr;  // shared: the farthest sibling it has taken; null: its own last
    CParallelJoin<TNode>* m_join = nullptr;  // shared, bottom-up: the parent's join
    bool m_back = false;   // the back side of a shared level, walking by previous siblings
    bool m_small = false;  // its own siblings beyond m_node hold too few nodes to cut
  };

  // A shared level's meet, and its parent's join (but for the top level, whose parent's join
  // is the part's own): made by the part that shared it, held by the parts given a piece.
  struct CShare {
    CShare(CParallelPart& owner, tree& last, std::size_t free, std::size_t threads) noexcept
        : m_meet(last, free, threads), m_join(owner) {}
    CParallelMeet<TNode> m_meet;
    CParallelJoin<TNode> m_join;
  };

  static bool Closed(const CLevel& level) noexcept {
    return (level.m_meet == nullptr || level.m_meet->Met()) && (level.m_small || level.m_left == 0);
  }

  // The sibling after `node` in the level's direction, and the one `steps` further on.
  static tree* Beyond(const CLevel& level, tree* node) noexcept {
    return level.m_back ? algorithms::PrevSibling(*node) : algorithms::NextSibling(*node);
  }
  static tree* Walk(const CLevel& level, tree* node, std::size_t steps) noexcept {
    for (; steps != 0; --steps) {
      node = Beyond(level, node);
    }
    return node;
  }

  // Whether the `siblings` from `first` on, which the part would cut off `level`, hold `grain`
  //   nodes; if not, the level is marked small (what is left of its own only shrinks).
  bool Enough(CLevel& level, tree* first, std::size_t siblings, std::size_t grain) noexcept {
    if (grain > 1) {
      const std::size_t counted = CountUpTo<TNode>(first, siblings, grain);
      m_credit -= std::min(m_credit, counted);
      if (counted < grain) {
        level.m_small = true;
        return false;
      }
    }
    return true;
  }

  // Effects: the shared `level` goes on with the next siblings it reserves for itself; false
  //   once its two sides have met (the level then stays on the node it stood on, for Up).
  bool TakeOwn(CLevel& level) noexcept {
    const std::size_t taken = level.m_meet->Reserve(level.m_meet->OwnClaim());
    if (taken == 0) {
      return false;
    }
    tree* const farthest = level.m_frontier != nullptr ? level.m_frontier : level.m_node;
    level.m_node = farthest != nullptr ? Beyond(level, farthest) : &level.m_meet->Last();
    level.m_left = taken - 1;
    level.m_frontier = nullptr;
    return true;
  }

  // Effects: reserves siblings between the sides of `level` to hand away, at least `grain`
  //   nodes' worth while there are any, and returns them (empty if there were none).
  CParallelRun<TNode> HandOut(CLevel& level, std::size_t grain) noexcept {
    CParallelMeet<TNode>& meet = *level.m_meet;
    std::size_t taken = meet.Reserve(meet.HandOut());
    if (taken == 0) {
      return {};
    }
    tree* const near = Beyond(level, level.m_frontier != nullptr ? level.m_frontier : Walk(level, level.m_node, level.m_left));
    tree* far = near;
    std::size_t nodes = CountUpTo<TNode>(far, 1, grain);
    for (std::size_t walked = 1;;) {
      if (walked == taken) {
        // Short of the grain: as many siblings more as it lacks nodes are enough.
        const std::size_t more = nodes < grain ? meet.Reserve(grain - nodes) : 0;
        if (more == 0) {
          break;
        }
        taken += more;
      }
      far = Beyond(level, far);
      ++walked;
      nodes += nodes < grain ? CountUpTo<TNode>(far, 1, grain - nodes) : 0;
    }
    level.m_frontier = far;
    return level.m_back ? CParallelRun<TNode>{far, near, taken} : CParallelRun<TNode>{near, far, taken};
  }

  // Requires: `level` is shared and has siblings of its own beyond m_node.
  // Effects: the far half of them (one, when there is one), as a run in sibling order, which
  //   the level gives up.
  CParallelRun<TNode> FarHalf(CLevel& level) noexcept {
    const std::size_t given = std::max<std::size_t>(level.m_left / 2, 1);
    tree* const near = Beyond(level, Walk(level, level.m_node, level.m_left - given));
    tree* const far = Walk(level, near, given - 1);
    if (level.m_frontier == nullptr) {
      level.m_frontier = far;  // taken, if not by this part
    }
    return level.m_back ? CParallelRun<TNode>{far, near, given} : CParallelRun<TNode>{near, far, given};
  }

  // Requires: the walk stands on `at`.
  // Effects: lists, in path order, the nodes of the path from `at` up to m_looked (not
  //   included) that have a next sibling, and returns whether there was any; nothing of their
  //   levels is cut yet, so the rest of each is this part's. Then m_looked is `at`.
  // Complexity: O(d + s), d the levels climbed from `at`, s the siblings before the nodes
  //   listed (or after them, if fewer), which the walk has passed: O(1) amortised over the
  //   walk, since a node is climbed over, and a level listed, at most once while it is on the
  //   path.
  bool ListLevels(tree* at) {
    const std::size_t listed = m_levels.size();
    for (tree* node = at; node != m_looked; node = algorithms::Parent(*node)) {
      if (algorithms::NextSibling(*node) != nullptr) {
        tree& parent = *algorithms::Parent(*node);
        const std::size_t before = CTreeQueries<std::remove_const_t<TNode>>::Index(*algorithms::template NodeOf<TNode>(node));
        m_levels.push_back(m_arena, {node, algorithms::LastChild(parent), algorithms::ChildCount(parent) - 1 - before});
      }
    }
    std::reverse(m_levels.begin() + listed, m_levels.end());  // path order
    m_looked = at;
    return m_levels.size() > listed;
  }

  std::size_t m_credit = 0;
  CParallelArena& m_arena;          // where the levels and the shares are
  CParallelArray<CLevel> m_levels;  // [0]: the part's top
  std::size_t m_open = 0;           // the levels above it have nothing left to cut
  tree* m_looked = nullptr;         // how far down the path TakePiece looked for levels to list
};

}  // namespace Types::Detail

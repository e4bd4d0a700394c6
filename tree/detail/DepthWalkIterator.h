// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <type_traits>

#include "Check.h"
#include "IteratorFacade.h"
#include "TreeAlgorithms.h"
#include "WalkIterator.h"

namespace Types::Detail {

// The walks that know how deep they are: each is the full-order walk of a subtree with a
// depth counter beside the cursor, which a step moves by one at most, so that no node is
// asked for its depth.
enum class EDepthWalk {
  kPreorder,   // {node, depth} on entering each node
  kFullorder,  // {node, leaving, depth} at both passes of each node
  kLeaves,     // the leaves, on entering them (pre-order)
  kLevel,      // the nodes at one depth, left to right; the walk turns back there
};

// A node of a pre-order walk with its depth below the walk's start (0 for the start).
template <class TValue>
struct CDepthElement {
  TValue* node = nullptr;
  std::size_t depth = 0;

  friend bool operator==(const CDepthElement&, const CDepthElement&) = default;
};

// A pass of the full-order walk (as CFullorderElement) with the node's depth below the walk's
// start: both passes of a node carry the same depth.
template <class TValue>
struct CFullorderDepthElement {
  TValue* node = nullptr;
  bool leaving = false;
  std::size_t depth = 0;

  friend bool operator==(const CFullorderDepthElement&, const CFullorderDepthElement&) = default;
};

// Where a walk with depth stands (in both forms: const pointers): a pass of a node, with the
// node's depth.
template <class T>
struct CDepthWalkPlace : CWalkPlace<T> {
  std::size_t m_depth = 0;  // of the cursor's node, below m_root
  std::size_t m_level = 0;  // the level walk's depth
  bool m_leaving = false;
};

template <class TValue, EDepthWalk kWalk>
using DepthWalkElement =
    std::conditional_t<kWalk == EDepthWalk::kPreorder, CDepthElement<TValue>,
                       std::conditional_t<kWalk == EDepthWalk::kFullorder, CFullorderDepthElement<TValue>, TValue*>>;

// The walks of EDepthWalk over one subtree, ending where it ends. It stands on one pass of a
// node (null: past the end) and keeps no stack. The leaf and level walks yield node pointers;
// the others yield their element struct as a const value, which `auto [node, depth]`,
// `const auto&` and `auto&` all bind (the last to the temporary, which lives through the
// loop's body). Two iterators are equal when they stand on the same pass. TValue is T or
// const T; the mutable form converts to the const one.
template <class TValue, EDepthWalk kWalk>
class CDepthWalkIterator
    : public CIteratorFacade<CDepthWalkIterator<TValue, kWalk>, CDepthWalkIterator<std::remove_const_t<TValue>, kWalk>,
                             CDepthWalkPlace<std::remove_const_t<TValue>>, DepthWalkElement<TValue, kWalk>> {
  using T = std::remove_const_t<TValue>;
  using algorithms = CTreeAlgorithms<T>;
  using facade = CIteratorFacade<CDepthWalkIterator, CDepthWalkIterator<T, kWalk>, CDepthWalkPlace<T>,
                                 DepthWalkElement<TValue, kWalk>>;
  using place = CDepthWalkPlace<T>;
  using place::m_cursor;
  using place::m_depth;
  using place::m_leaving;
  using place::m_level;
  using place::m_root;
  friend facade;

 public:
  using facade::facade;
  using typename facade::reference;  // a node pointer, or a const element, which `auto&` binds too

  CDepthWalkIterator() = default;

  // Effects: the walk of `root`'s subtree, standing on its first element; the level walk
  //   yields the nodes `level` edges below `root`.
  // Complexity: as the steps that reach the first element.
  static CDepthWalkIterator Over(TValue& root, std::size_t level = 0) noexcept {
    CDepthWalkIterator walk;
    walk.m_cursor = algorithms::CursorAt(static_cast<const T*>(&root));
    walk.m_root = &root;
    walk.m_level = level;
    walk.Settle();
    return walk;
  }

  reference operator*() const noexcept {
    GENERICTREE_CHECK(m_cursor.m_node != nullptr, kNames[kIndex][0], "dereferenced at its end");
    TValue* const node = const_cast<TValue*>(m_cursor.Node());  // of the tree the mutable form came from
    if constexpr (kWalk == EDepthWalk::kPreorder) {
      return {node, m_depth};
    } else if constexpr (kWalk == EDepthWalk::kFullorder) {
      return {node, m_leaving, m_depth};
    } else {
      return node;
    }
  }

  // Complexity: O(1) amortised over a walk: each node's two passes are one step each.
  CDepthWalkIterator& operator++() noexcept {
    GENERICTREE_CHECK(m_cursor.m_node != nullptr, kNames[kIndex][1], "stepped at its end");
    algorithms::CheckStandsWhereItStood(m_cursor, kNames[kIndex][1]);
    Step();
    Settle();
    return *this;
  }

 private:
  bool SamePlace(const CDepthWalkIterator& other) const noexcept {
    return m_cursor.m_node == other.m_cursor.m_node && m_leaving == other.m_leaving;
  }

  static constexpr int kIndex = static_cast<int>(kWalk);
  static constexpr const char* kNames[][2] = {
      {"depth walk iterator *", "depth walk iterator ++"},
      {"depth walk iterator *", "depth walk iterator ++"},
      {"leaf iterator *", "leaf iterator ++"},
      {"level iterator *", "level iterator ++"},
  };

  // One pass further (CTreeAlgorithms::FullorderStep), keeping the depth: from entering a
  // node to entering its first child is one level down, from leaving a last child to
  // leaving its parent one level up, every other step stays on its level. The level walk
  // leaves a node of its level as soon as it enters it, as if it were a leaf.
  void Step() noexcept {
    const bool wasLeaving = m_leaving;
    if constexpr (kWalk == EDepthWalk::kLevel) {
      if (!m_leaving && m_depth == m_level) {
        m_leaving = true;
        return;
      }
    }
    algorithms::FullorderStep(m_cursor, m_leaving, m_root);
    if (!wasLeaving && !m_leaving) {
      ++m_depth;
    } else if (wasLeaving && m_leaving) {
      --m_depth;
    }
  }

  bool Yields() const noexcept {
    if constexpr (kWalk == EDepthWalk::kFullorder) {
      return true;
    } else if constexpr (kWalk == EDepthWalk::kPreorder) {
      return !m_leaving;
    } else if constexpr (kWalk == EDepthWalk::kLeaves) {
      return !m_leaving && algorithms::IsLeaf(*m_cursor.m_node);
    } else {
      return !m_leaving && m_depth == m_level;
    }
  }

  void Settle() noexcept {
    while (m_cursor.m_node != nullptr && !Yields()) {
      Step();
    }
    algorithms::Stamp(m_cursor);
  }
};

}  // namespace Types::Detail

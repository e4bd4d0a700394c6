// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>

#include "ByValueIterator.h"
#include "Check.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

// One pass of the full-order walk: `node` on the way down (`leaving` false, before its
// children) or on the way up (`leaving` true, after them).
template <class TValue>
struct CFullorderElement {
  TValue* node = nullptr;
  bool leaving = false;

  friend bool operator==(const CFullorderElement&, const CFullorderElement&) = default;
};

// The full-order walk of a subtree: every node twice, entering and leaving, so that a writer
// of nested output opens an element on the way down and closes it on the way up without a
// stack of its own. Same links and bound as CWalkIterator; equal when on the same pass.
template <class TValue>
class CFullorderIterator : public CByValueIterator<CFullorderElement<TValue>> {
  using algorithms = CTreeAlgorithms<std::remove_const_t<TValue>>;
  using tree = typename algorithms::tree;

 public:
  // A const value, so that `auto& [node, leaving]` binds as well (to the temporary, which lives
  // through the loop's body).
  using reference = const CFullorderElement<TValue>;

  CFullorderIterator() = default;

  // Effects: the walk of `root`'s subtree, entering `root`.
  static CFullorderIterator Over(TValue& root) noexcept {
    CFullorderIterator walk;
    walk.m_cursor = algorithms::CursorAt(&root);
    walk.m_root = &root;
    return walk;
  }

  template <class TOther>
    requires(!std::is_same_v<TOther, TValue> && std::is_convertible_v<TOther*, TValue*>)
  CFullorderIterator(const CFullorderIterator<TOther>& other) noexcept  // NOLINT: implicit by design
      : m_cursor{other.m_cursor.m_node, other.m_cursor.m_parent},
        m_root(other.m_root),
        m_leaving(other.m_leaving) {}

  reference operator*() const noexcept {
    GENERICTREE_CHECK(m_cursor.m_node != nullptr, "fullorder iterator *", "dereferenced at its end");
    return {m_cursor.Node(), m_leaving};
  }

  CFullorderIterator& operator++() noexcept {
    GENERICTREE_CHECK(m_cursor.m_node != nullptr, "fullorder iterator ++", "stepped at its end");
    algorithms::CheckStandsWhereItStood(m_cursor, "fullorder iterator ++");
    algorithms::FullorderStep(m_cursor, m_leaving, m_root);
    return *this;
  }
  CFullorderIterator operator++(int) noexcept {
    CFullorderIterator before = *this;
    ++*this;
    return before;
  }

  friend bool operator==(const CFullorderIterator& a, const CFullorderIterator& b) noexcept {
    return a.m_cursor.m_node == b.m_cursor.m_node && a.m_leaving == b.m_leaving;
  }

 private:
  template <class>
  friend class CFullorderIterator;

  typename algorithms::template CCursor<TValue> m_cursor{};
  const tree* m_root = nullptr;
  bool m_leaving = false;
};

}  // namespace Types::Detail

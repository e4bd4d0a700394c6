// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>
#include <type_traits>

#include "Check.h"
#include "IteratorFacade.h"
#include "Kind.h"
#include "MatchMemo.h"

namespace Types::Detail {

// What a typed walk asks of each node it passes: whether it is a TU. By U's classof, or for
// U = T, nothing to keep; by dynamic_cast, a memo of the classes met (CMatchMemo), which
// gives the cast's own answer.
template <class TU>
struct CKindTester {
  template <class TNode>
  bool Matches(TNode* node) const {
    return IsKind<std::remove_const_t<TU>>(node, "typed walk");
  }
};
template <class TU, class TNode>
using CKindMatcher = std::conditional_t<kKindTestOf<std::remove_const_t<TU>, TNode> == EKindTest::kDynamicCast,
                                        CMatchMemo<TU>, CKindTester<TU>>;

// Where a typed walk stands: its inner walk's position and end, which convert from the
// mutable form's as the inner iterators do.
template <class TInner>
struct CTypedPlace {
  CTypedPlace() = default;
  template <class TOtherInner>
    requires std::is_convertible_v<TOtherInner, TInner>
  CTypedPlace(const CTypedPlace<TOtherInner>& other) noexcept : m_current(other.m_current), m_last(other.m_last) {}

  TInner m_current{};
  TInner m_last{};
};

// Yields only the nodes of class TU (U or const U) met by an inner walk (shallow or deep)
// between a current and an end position. A node matches when U's classof says so, or, for a
// class without one, when it casts dynamically to TU*; classes derived from U match too
// (Kind.h). The end is not compared: two typed iterators are equal when their current
// positions are. Dereferencing casts afresh: a static_cast after classof, else dynamic_cast.
template <class TInner, class TU>
class CTypedIterator : public CIteratorFacade<CTypedIterator<TInner, TU>,
                                              CTypedIterator<MutableFormOf<TInner>, std::remove_const_t<TU>>,
                                              CTypedPlace<TInner>, TU*> {
  using facade =
      CIteratorFacade<CTypedIterator, CTypedIterator<MutableFormOf<TInner>, std::remove_const_t<TU>>, CTypedPlace<TInner>, TU*>;
  using place = CTypedPlace<TInner>;
  using place::m_current;
  using place::m_last;
  friend facade;
  using node_type = std::remove_const_t<std::remove_pointer_t<std::iter_value_t<TInner>>>;
  using match_type = std::remove_const_t<TU>;
  static_assert(std::is_class_v<match_type> && std::is_polymorphic_v<match_type>,
                "a typed walk's U must be a polymorphic class: the node class T or one derived from it");
  static_assert(std::is_base_of_v<node_type, match_type>,
                "a typed walk's U must be the node class T or a class derived from T");
  static_assert(CheckKindTest<match_type, node_type>());

 public:
  using facade::facade;

  CTypedIterator() = default;

  // Requires: `last` is met by stepping from `current` (or the walk's end, null, is).
  // Effects: settles on the first match at or after `current`, never passing `last`.
  CTypedIterator(TInner current, TInner last) {
    m_current = current;
    m_last = last;
    Settle();
  }

  TU* operator*() const {
    GENERICTREE_CHECK(!(m_current == m_last), "typed iterator *", "dereferenced at its end");
#if GENERICTREE_RTTI
    if constexpr (kKindTestOf<match_type, node_type> == EKindTest::kDynamicCast) {
      // Written here as before classof, so that the walk compiles to the same code as then
      // (through KindCast, g++ 12 allocates its registers otherwise).
      return dynamic_cast<TU*>(*m_current);
    }
#endif
    return KindCast<match_type>(*m_current);
  }

  // Requires: the iterator is not at its end.
  CTypedIterator& operator++() {
    GENERICTREE_CHECK(!(m_current == m_last), "typed iterator ++", "stepped at its end");
    ++m_current;
    Settle();
    return *this;
  }

 private:
  bool SamePlace(const CTypedIterator& other) const noexcept { return m_current == other.m_current; }

  // Stops at a match, at the end, or where the inner walk leaves the tree (an end that the
  // steps never meet then yields a walk that ends at null instead of looping).
  void Settle() {
    while (!(m_current == m_last) && !IsPastTree(m_current) && !m_matcher.Matches(*m_current)) {
      ++m_current;
    }
  }

  [[no_unique_address]] CKindMatcher<TU, node_type> m_matcher;
};

}  // namespace Types::Detail

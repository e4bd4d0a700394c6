// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>
#include <type_traits>

#include "ByValueIterator.h"
#include "Check.h"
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

// Yields only the nodes of class TU (U or const U) met by an inner walk (shallow or deep)
// between a current and an end position. A node matches when U's classof says so, or, for a
// class without one, when it casts dynamically to TU*; classes derived from U match too
// (Kind.h). The end is not compared: two typed iterators are equal when their current
// positions are. Dereferencing casts afresh: a static_cast after classof, else dynamic_cast.
template <class TInner, class TU>
class CTypedIterator : public CByValueIterator<TU*> {
  using node_type = std::remove_const_t<std::remove_pointer_t<std::iter_value_t<TInner>>>;
  using match_type = std::remove_const_t<TU>;
  static_assert(std::is_class_v<match_type> && std::is_polymorphic_v<match_type>,
                "a typed walk's U must be a polymorphic class: the node class T or one derived from it");
  static_assert(std::is_base_of_v<node_type, match_type>,
                "a typed walk's U must be the node class T or a class derived from T");
  static_assert(CheckKindTest<match_type, node_type>());

 public:
  using pointer = TU*;  // operator-> reaches the node itself

  CTypedIterator() = default;

  // Requires: `last` is met by stepping from `current` (or the walk's end, null, is).
  // Effects: settles on the first match at or after `current`, never passing `last`.
  CTypedIterator(TInner current, TInner last) : m_current(current), m_last(last) { Settle(); }

  template <class TOtherInner, class TOtherU>
    requires(!std::is_same_v<TOtherU, TU> && std::is_convertible_v<TOtherInner, TInner> &&
             std::is_convertible_v<TOtherU*, TU*>)
  CTypedIterator(const CTypedIterator<TOtherInner, TOtherU>& other)  // NOLINT: implicit by design
      : m_current(other.m_current), m_last(other.m_last) {}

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
  TU* operator->() const { return **this; }

  // Requires: the iterator is not at its end.
  CTypedIterator& operator++() {
    GENERICTREE_CHECK(!(m_current == m_last), "typed iterator ++", "stepped at its end");
    ++m_current;
    Settle();
    return *this;
  }
  CTypedIterator operator++(int) {
    CTypedIterator before = *this;
    ++*this;
    return before;
  }

  friend bool operator==(const CTypedIterator& a, const CTypedIterator& b) {
    return a.m_current == b.m_current;
  }

 private:
  template <class, class>
  friend class CTypedIterator;

  // Stops at a match, at the end, or where the inner walk leaves the tree (an end that the
  // steps never meet then yields a walk that ends at null instead of looping).
  void Settle() {
    while (!(m_current == m_last) && !IsPastTree(m_current) && !m_matcher.Matches(*m_current)) {
      ++m_current;
    }
  }

  TInner m_current{};
  TInner m_last{};
  [[no_unique_address]] CKindMatcher<TU, node_type> m_matcher;
};

}  // namespace Types::Detail

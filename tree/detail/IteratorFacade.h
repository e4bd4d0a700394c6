// SPDX-License-Identifier: MIT
#pragma once

#include <iterator>
#include <type_traits>
#include <utility>

#include "ByValueIterator.h"

namespace Types::Detail {

// What every iterator of the tree shares, written once (CRTP): the iterator traits, postfix
// ++ and -- from the prefix forms, -> for those that yield a node pointer, ==, and the
// conversion of the mutable form to the const one.
//
// TDerived is the iterator, TMutable its mutable form (TDerived itself in the mutable form),
// TElement what it yields by value, TConcept its iterator concept. TState holds where it
// stands: a base of this class, whose members TDerived names as its own (using-declarations).
// A state holds const pointers in both forms, which the mutable form hands out as mutable
// ones (they reach nodes of a mutable tree), or converts from the mutable form's; so the
// const form is made from the mutable one by its state alone.
//
// TDerived defines operator*, prefix ++ (and prefix -- for a bidirectional TConcept), and
// SamePlace(other), whether two iterators are equal, for this class (a friend).
template <class TDerived, class TMutable, class TState, class TElement, class TConcept = std::forward_iterator_tag>
class CIteratorFacade : public CByValueIterator<TElement, TConcept>, protected TState {
  static constexpr bool kBidirectional = std::is_base_of_v<std::bidirectional_iterator_tag, TConcept>;

 public:
  // A node pointer is yielded as itself and reached by ->; a struct as a const value, so that
  // `auto&` binds it as well (to the temporary, which lives through a loop's body).
  using reference = std::conditional_t<std::is_pointer_v<TElement>, TElement, const TElement>;
  using pointer = std::conditional_t<std::is_pointer_v<TElement>, TElement, void>;

  CIteratorFacade() = default;

  // The const form from the mutable one, standing where it stands; implicit, as a pointer
  // converts to a pointer to const. TDerived takes it with `using facade::facade;`.
  template <class TOtherDerived, class TOtherMutable, class TOtherState, class TOtherElement>
    requires(std::is_same_v<TOtherDerived, TMutable> && !std::is_same_v<TMutable, TDerived>)
  CIteratorFacade(  // NOLINT: implicit by design
      const CIteratorFacade<TOtherDerived, TOtherMutable, TOtherState, TOtherElement, TConcept>& other) noexcept(
      std::is_nothrow_constructible_v<TState, const TOtherState&>)
      : TState(other.State()) {}

  // Friends, found by argument-dependent lookup, which TDerived's own prefix ++ and -- do not
  // hide as members would be.
  friend TDerived operator++(TDerived& it, int) noexcept(noexcept(++it) && std::is_nothrow_copy_constructible_v<TDerived>) {
    TDerived before = it;
    ++it;
    return before;
  }
  friend TDerived operator--(TDerived& it, int) noexcept(noexcept(--it) && std::is_nothrow_copy_constructible_v<TDerived>)
    requires kBidirectional
  {
    TDerived before = it;
    --it;
    return before;
  }

  TElement operator->() const noexcept(noexcept(*std::declval<const TDerived&>()))
    requires std::is_pointer_v<TElement>
  {
    return *Derived();
  }

  friend bool operator==(const TDerived& a, const TDerived& b) noexcept(noexcept(CIteratorFacade::Equal(a, b))) {
    return CIteratorFacade::Equal(a, b);
  }

 protected:
  const TState& State() const noexcept { return *this; }

 private:
  template <class, class, class, class, class>
  friend class CIteratorFacade;

  static bool Equal(const TDerived& a, const TDerived& b) noexcept(noexcept(a.SamePlace(b))) { return a.SamePlace(b); }

  const TDerived& Derived() const noexcept { return static_cast<const TDerived&>(*this); }
};

// The mutable form of a tree iterator (itself, for a mutable one).
template <class TDerived, class TMutable, class TState, class TElement, class TConcept>
TMutable MutableFormOfFacade(const CIteratorFacade<TDerived, TMutable, TState, TElement, TConcept>&);
template <class TIterator>
using MutableFormOf = decltype(MutableFormOfFacade(std::declval<const TIterator&>()));

}  // namespace Types::Detail

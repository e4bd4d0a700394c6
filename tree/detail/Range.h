#pragma once

#include <ranges>

namespace Types::Detail {

// A pair of iterators as a view for range-for and the std::ranges algorithms. It owns
// nothing and its iterators do not point into it, so it may be borrowed: an algorithm's
// result stays valid after the range object is gone, while the walked nodes live.
// (std::ranges::view_base rather than view_interface, whose constraints clang 14 cannot
// check on a class template that derives from it.)
template <class TIterator>
class CRange : public std::ranges::view_base {
 public:
  CRange() = default;
  CRange(TIterator first, TIterator last) : m_first(first), m_last(last) {}

  TIterator begin() const { return m_first; }
  TIterator end() const { return m_last; }
  bool empty() const { return m_first == m_last; }

 private:
  TIterator m_first{};
  TIterator m_last{};
};

}  // namespace Types::Detail

template <class TIterator>
inline constexpr bool std::ranges::enable_borrowed_range<Types::Detail::CRange<TIterator>> = true;

#pragma once

namespace Types::Detail {

// A pair of iterators that range-for and the std::ranges algorithms take as a forward range.
// It owns nothing and adds no state to the tree: a view of it that is valid while the
// walked nodes are unchanged.
template <class TIterator>
class CRange {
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

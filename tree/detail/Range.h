// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <ranges>

#include "ChildIterator.h"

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

// A node's children as a sized view. It holds the node, not iterators, so it follows the
// list through every change: begin() and size() are asked afresh.
template <class TNode>
class CChildRange : public std::ranges::view_base {
  using iterator = CChildIterator<TNode>;

 public:
  CChildRange() = default;
  explicit CChildRange(TNode& node) noexcept : m_node(&node) {}

  iterator begin() const noexcept { return m_node->begin(); }
  iterator end() const noexcept { return m_node->end(); }
  std::size_t size() const noexcept { return m_node->GetChildCount(); }
  bool empty() const noexcept { return size() == 0; }

 private:
  TNode* m_node = nullptr;
};

// The level-order walk of a node's subtree as a view; each begin() starts a walk of its own.
template <class TNode, class TIterator>
class CBreadthFirstRange : public std::ranges::view_base {
 public:
  CBreadthFirstRange() = default;
  explicit CBreadthFirstRange(TNode& root) noexcept : m_root(&root) {}

  TIterator begin() const { return TIterator(*m_root); }
  TIterator end() const noexcept { return {}; }

 private:
  TNode* m_root = nullptr;
};

}  // namespace Types::Detail

template <class TIterator>
inline constexpr bool std::ranges::enable_borrowed_range<Types::Detail::CRange<TIterator>> = true;
template <class TNode>
inline constexpr bool std::ranges::enable_borrowed_range<Types::Detail::CChildRange<TNode>> = true;
template <class TNode, class TIterator>
inline constexpr bool std::ranges::enable_borrowed_range<Types::Detail::CBreadthFirstRange<TNode, TIterator>> = true;

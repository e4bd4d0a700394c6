#pragma once

#include <cstddef>
#include <iterator>

namespace Types::Detail {

// The iterator_traits members shared by the tree's iterators. They yield the node pointer
// itself, by value, so they are C++20 forward iterators and, as their reference is not a
// real reference, legacy input iterators.
template <class TValue>
struct CPointerIterator {
  using iterator_concept = std::forward_iterator_tag;
  using iterator_category = std::input_iterator_tag;
  using value_type = TValue*;
  using difference_type = std::ptrdiff_t;
  using reference = TValue*;
  using pointer = void;
};

}  // namespace Types::Detail

#pragma once

#include <cstddef>
#include <iterator>

namespace Types::Detail {

// The iterator_traits members shared by the tree's iterators. They yield their element (a
// node pointer, or a small struct naming one) by value, so they are C++20 iterators of
// TConcept and, as their reference is not a real reference, legacy input iterators.
template <class TElement, class TConcept = std::forward_iterator_tag>
struct CByValueIterator {
  using iterator_concept = TConcept;
  using iterator_category = std::input_iterator_tag;
  using value_type = TElement;
  using difference_type = std::ptrdiff_t;
  using reference = TElement;
  using pointer = void;
};

}  // namespace Types::Detail

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace Types::Detail {

// The iterator_traits members shared by the tree's iterators. They yield their element (a
// node pointer, or a small struct naming one) by value, so they are C++20 iterators of
// TConcept. As their reference is not a real reference, the forward ones are legacy input
// iterators; the bidirectional child iterators still claim the legacy bidirectional
// category (as std::vector<bool>'s iterators claim theirs), so that std::prev, std::advance
// and std::reverse_iterator step them backwards instead of failing.
template <class TElement, class TConcept = std::forward_iterator_tag>
struct CByValueIterator {
  using iterator_concept = TConcept;
  using iterator_category =
      std::conditional_t<std::is_same_v<TConcept, std::forward_iterator_tag>, std::input_iterator_tag, TConcept>;
  using value_type = TElement;
  using difference_type = std::ptrdiff_t;
  using reference = TElement;
  using pointer = void;
};

}  // namespace Types::Detail

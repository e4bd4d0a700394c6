#pragma once

// The library's walks, as the benchmarks time them. They add up the payload of every node
// they yield (Payload, found beside the node class), as the pointer tree's walks add up theirs.

#include <cstdint>

template <class TRange>
std::uint64_t SumPayloads(TRange&& range) {
  std::uint64_t sum = 0;
  for (const auto* node : range) {
    sum += Payload(*node);
  }
  return sum;
}

template <class TNode>
std::uint64_t SumSubtree(TNode& root) {
  return SumPayloads(root.subtree());
}

template <class TNode>
std::uint64_t SumPostorderSubtree(TNode& root) {
  return SumPayloads(root.postorder_subtree());
}

template <class TU, class TNode>
std::uint64_t SumTypedSubtree(TNode& root) {
  return SumPayloads(root.template typed_subtree<TU>());
}

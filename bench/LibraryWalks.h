// SPDX-License-Identifier: MIT
#pragma once

// The library's walks, as the benchmarks time them. They add up the payload of every node
// they yield (Payload, found beside the node class), as the pointer tree's walks add up theirs.

#include <cstdint>
#include <iterator>
#include <memory>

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

// The reverse walks, as std::views::reverse walks a range: by std::reverse_iterator, which
// stands after the node it yields, so that its dereference steps a copy back and its ++
// steps back again.
template <class TRange>
std::uint64_t SumPayloadsReversed(TRange&& range) {
  std::uint64_t sum = 0;
  const auto last = std::make_reverse_iterator(range.begin());
  for (auto it = std::make_reverse_iterator(range.end()); it != last; ++it) {
    sum += Payload(**it);
  }
  return sum;
}

// The same walk back by --, standing on each node it yields: one step a node.
template <class TRange>
std::uint64_t SumPayloadsBackwards(TRange&& range) {
  std::uint64_t sum = 0;
  const auto first = range.begin();
  for (auto it = range.end(); it != first;) {
    --it;
    sum += Payload(**it);
  }
  return sum;
}

template <class TNode>
std::uint64_t SumSubtreeReversed(TNode& root) {
  return SumPayloadsReversed(root.subtree());
}

template <class TNode>
std::uint64_t SumPostorderSubtreeReversed(TNode& root) {
  return SumPayloadsReversed(root.postorder_subtree());
}

template <class TNode>
std::uint64_t SumSubtreeBackwards(TNode& root) {
  return SumPayloadsBackwards(root.subtree());
}

template <class TNode>
std::uint64_t SumPostorderSubtreeBackwards(TNode& root) {
  return SumPayloadsBackwards(root.postorder_subtree());
}

// The recursive forms that the library's stack-free ones replace, over the same nodes: a
// post-order walk through the child lists, and a copy that clones each node alone and
// appends the copies of its children (TNode offers CloneAlone()). Their depth of recursion is
// the tree's.
template <class TNode>
std::uint64_t SumPostorderRecursive(TNode& node) {
  std::uint64_t sum = 0;
  for (TNode* child : node) {
    sum += SumPostorderRecursive(*child);
  }
  return sum + Payload(node);
}

template <class TNode>
std::unique_ptr<TNode> CopyRecursive(const TNode& node) {
  std::unique_ptr<TNode> copy(node.CloneAlone());
  for (const TNode* child : node) {
    copy->AddChild(CopyRecursive(*child));
  }
  return copy;
}

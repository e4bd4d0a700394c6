// SPDX-License-Identifier: MIT
#pragma once

// The one-line notation of the tests' trees: "n0(a1(a3 b4) b2)" is a node of kind n and
// label 0 with children a1 (children a3 and b4) and b2; each test's node classes give the
// kind letters their meaning. No GoogleTest, no exceptions: the builds without them use it too.

#include <cctype>
#include <string_view>
#include <type_traits>

namespace TestTree {

namespace Detail {

// One node of the notation, with its subtree; make(kind, label) makes a node.
template <class TMake>
std::invoke_result_t<const TMake&, char, int> ParseNode(std::string_view& text, const TMake& make) {
  const char kind = text.front();
  text.remove_prefix(1);
  int label = 0;
  while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
    label = label * 10 + (text.front() - '0');
    text.remove_prefix(1);
  }
  auto node = make(kind, label);
  if (!text.empty() && text.front() == '(') {
    do {
      text.remove_prefix(1);  // '(' or ' '
      node->AddChild(ParseNode(text, make));
    } while (text.front() == ' ');
    text.remove_prefix(1);  // ')'
  }
  return node;
}

}  // namespace Detail

// The tree that `text` notes, each node made by make(kind letter, label), which returns a
// std::unique_ptr to the node class.
template <class TMake>
auto ParseWith(std::string_view text, const TMake& make) {
  return Detail::ParseNode(text, make);
}

}  // namespace TestTree

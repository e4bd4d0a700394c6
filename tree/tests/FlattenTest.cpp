// SPDX-License-Identifier: MIT
// Flatten and Unflatten: a tree as its nodes in pre-order with their depths, and back.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tree/Flatten.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;
using TestTree::CNodeA;
using TestTree::CNodeB;
using TestTree::Describe;
using TestTree::Find;
using TestTree::Parse;

namespace {

using CEntry = std::pair<std::size_t, std::string>;

// A node in the tree notation's terms: its class letter and label, "a1".
std::string Token(const CNode& node) {
  const std::string tree = Describe(node);
  return tree.substr(0, tree.find('('));
}

std::unique_ptr<CNode> MakeNode(const std::string& token) {
  const int label = std::stoi(token.substr(1));
  switch (token.front()) {
    case 'a': return std::make_unique<CNodeA>(label);
    case 'b': return std::make_unique<CNodeB>(label);
    default: return std::make_unique<CNode>(label);
  }
}

std::vector<CEntry> Flat(const CNode& root) {
  std::vector<CEntry> entries;
  Types::Flatten(root, std::back_inserter(entries), Token);
  return entries;
}

}  // namespace

TEST(Flatten, WritesEachNodeWithItsDepthInPreorder) {
  const auto tree = Parse("n0(a1(a3 b4(n6)) b2)");
  EXPECT_EQ(Flat(*tree), (std::vector<CEntry>{{0, "n0"}, {1, "a1"}, {2, "a3"}, {2, "b4"}, {3, "n6"}, {1, "b2"}}));
  EXPECT_EQ(Flat(*Find(*tree, 4)), (std::vector<CEntry>{{0, "b4"}, {1, "n6"}})) << "depths count from the node given";
  // A pointer to a member serves as the function, and the output iterator comes back.
  std::pair<std::size_t, int> labels[6];
  const auto end = Types::Flatten(*tree, labels, &CNode::m_label);
  EXPECT_EQ(end, labels + 6);
  EXPECT_EQ(labels[4], (std::pair<std::size_t, int>{3, 6}));
}

TEST(Flatten, UnflattenBuildsTheTreeBack) {
  for (const char* text : {"n0", "n0(a1)", "n0(a1(a3 b4(n6)) b2)", "n0(n1(n2(n3)) n4 b5(a6 a7(n8)))", "b9(a1 a2 a3)"}) {
    SCOPED_TRACE(text);
    const auto tree = Parse(text);
    const std::vector<CEntry> entries = Flat(*tree);
    const std::unique_ptr<CNode> rebuilt = Types::Unflatten(entries.begin(), entries.end(), MakeNode);
    EXPECT_EQ(Describe(*rebuilt), text);
    EXPECT_TRUE(rebuilt->IsRoot());
  }
  // Any input range of pairs or tuples, with a depth of any integer type; `make` may return a
  // derived class, and the result is the node class.
  const std::list<std::tuple<int, int>> entries = {{0, 0}, {1, 1}, {2, 2}, {1, 3}};
  const std::unique_ptr<CNode> rebuilt =
      Types::Unflatten(entries.begin(), entries.end(), [](int label) { return std::make_unique<CNodeA>(label); });
  EXPECT_EQ(Describe(*rebuilt), "a0(a1(a2) a3)");
}

TEST(Flatten, UnflattenRejectsASequenceThatIsNotATreeAndLeaksNothing) {
  const struct {
    const char* name;
    std::vector<CEntry> entries;
    const char* message;
  } cases[] = {
      {"empty", {}, "Unflatten: the sequence is empty: a tree has at least its root"},
      {"a first depth that is not 0", {{1, "n0"}}, "Unflatten: entry 0 has depth 1: the first entry is the root, at depth 0"},
      {"a second root", {{0, "n0"}, {1, "n1"}, {0, "n2"}}, "Unflatten: entry 2 has depth 0: a second root"},
      {"a jump down two levels", {{0, "n0"}, {1, "n1"}, {3, "n2"}},
       "Unflatten: entry 2 has depth 3 after depth 1: a depth grows by one at most"},
      {"a jump from the root", {{0, "n0"}, {2, "n1"}}, "Unflatten: entry 1 has depth 2 after depth 0: a depth grows by one at most"},
      {"a node that make cannot make", {{0, "n0"}, {1, "n1"}, {1, "x2"}}, "Unflatten: entry 2 was made into null by make"},
  };
  const auto make = [](const std::string& token) { return token.front() == 'x' ? nullptr : MakeNode(token); };
  const auto rejects = [&](const auto& entries, const char* message) {
    const int live = CNode::s_live;
    try {
      static_cast<void>(Types::Unflatten(entries.begin(), entries.end(), make));
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), message);
    }
    EXPECT_EQ(CNode::s_live, live) << "the nodes made so far are destroyed";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rejects(c.entries, c.message);
  }
  // A signed depth below 0 is named as it was given, not as the size_t it would become.
  using CSignedEntry = std::pair<int, std::string>;
  rejects(std::vector<CSignedEntry>{{-1, "n0"}}, "Unflatten: entry 0 has depth -1: a depth is never negative");
  rejects(std::vector<CSignedEntry>{{0, "n0"}, {1, "n1"}, {-1, "n2"}},
          "Unflatten: entry 2 has depth -1: a depth is never negative");
  // An exception of make's own leaves the same way.
  const std::vector<CEntry> entries = {{0, "n0"}, {1, "n1"}, {2, "n2"}, {1, "n3"}};
  const int live = CNode::s_live;
  int made = 0;
  const auto failing = [&](const std::string& token) {
    if (++made == 4) {
      throw std::runtime_error("make failed");
    }
    return MakeNode(token);
  };
  EXPECT_THROW(static_cast<void>(Types::Unflatten(entries.begin(), entries.end(), failing)), std::runtime_error);
  EXPECT_EQ(CNode::s_live, live);
}

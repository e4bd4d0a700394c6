// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/Nodes.h"
#include "visitors/ConcreteVisitors.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"
#include "visitors/tests/Recorder.h"

namespace {

// Swaps standard output for a string while a test runs.
class CapturedOutput : public ::testing::Test {
 protected:
  // Calling rdbuf with an argument installs the new buffer and returns the old one, so one call
  // both redirects the output and keeps what TearDown needs.
  void SetUp() override { m_saved = std::cout.rdbuf(m_captured.rdbuf()); }
  // The old buffer must go back before the fixture is destroyed: m_captured dies with it, and
  // std::cout would be left writing through a dangling pointer.
  void TearDown() override { std::cout.rdbuf(m_saved); }
  std::string Take() {
    std::string text = m_captured.str();
    // Emptying the buffer makes each call return just what was written since the previous one, so
    // consecutive expectations in a test do not see each other's lines.
    m_captured.str({});
    return text;
  }

 private:
  std::ostringstream m_captured;
  std::streambuf* m_saved = nullptr;
};

std::unique_ptr<CNodeBase> MakeNode(char kind) {
  switch (kind) {
    case '1': return std::make_unique<CNodeDerived1>();
    case '2': return std::make_unique<CNodeDerived2>();
    // Any other character, 'b' included, gives a plain CNodeBase.
    default: return std::make_unique<CNodeBase>();
  }
}

// A tree whose node i has parent parents[i] (-1 for the root, which is node 0) and class
// kinds[i] ('b', '1', '2'). Nodes are created in index order, so a node's index is its
// identifier less the root's.
struct CIndexedTree {
  // A parent must come before its children in the list, because its pointer is looked up in
  // m_nodes, and kinds needs a character for each entry of parents. For example {-1, 0, 0} with
  // "b12" makes a base root with a derived1 and then a derived2 child.
  CIndexedTree(const std::vector<int>& parents, const std::string& kinds) {
    for (std::size_t i = 0; i < parents.size(); ++i) {
      std::unique_ptr<CNodeBase> node = MakeNode(kinds[i]);
      // The raw pointer is taken before the node is moved from. It stays valid afterwards, since
      // the move hands over ownership and leaves the node where it is.
      m_nodes.push_back(node.get());
      if (parents[i] < 0) {
        m_root = std::move(node);
      } else {
        m_nodes[static_cast<std::size_t>(parents[i])]->AddChild(std::move(node));
      }
    }
  }
  // Subtracting the root's identifier keeps the expected orders independent of how many nodes were
  // created before this tree. It relies on no other node being created while the tree is built.
  int IndexOf(const CNodeBase& node) const { return static_cast<int>(node.m_id - m_root->m_id); }

  // Owns the whole tree through its root; m_nodes only points into it, in index order.
  std::unique_ptr<CNodeBase> m_root;
  std::vector<CNodeBase*> m_nodes;
};

// Records the indices of the nodes it visits, every class through the base overload, in
// TStrategy's order.
template <template <class, class> class TStrategy>
class CIndexRecorder : public CVisitorBase, public TStrategy<CIndexRecorder<TStrategy>, CNodeBase> {
 public:
  explicit CIndexRecorder(const CIndexedTree& tree) : m_tree(tree) {}
  using CVisitorBase::Visit;
  void Visit(CNodeBase& node) override { m_visited.push_back(m_tree.IndexOf(node)); }

  // A reference, so the tree must outlive the recorder.
  const CIndexedTree& m_tree;
  std::vector<int> m_visited;
};

template <template <class, class> class TStrategy>
std::vector<int> Order(const CIndexedTree& tree) {
  CIndexRecorder<TStrategy> recorder(tree);
  // The tree is const, but a const unique_ptr still gives a pointer to a mutable node, which
  // Traverse and Visit take.
  recorder.Traverse(tree.m_root.get());
  return recorder.m_visited;
}

}  // namespace

using VisitorDispatch = CapturedOutput;

TEST_F(VisitorDispatch, EachVisitorWritesTheLineOfTheNodesClass) {
  const struct {
    char kind;
    const char* derived1;
    const char* derived2;
  } cases[] = {
      {'b', "Visiting base ", "Visiting base "},
      {'1', "Visiting derived1 ", "Visiting derived1 "},
      {'2', "Visiting base ", "Visiting derived2 "},  // CVisitorDerived1 falls back to the base line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::unique_ptr<CNodeBase> node = MakeNode(c.kind);
    const std::string id = std::to_string(node->m_id);
    CVisitorDerived1 derived1;
    node->Accept(derived1);
    // Each Accept is followed by a Take, so the same node can be given to three visitors and each
    // is judged by its own output.
    EXPECT_EQ(Take(), c.derived1 + id + "\n");
    CVisitorDerived2 derived2;
    node->Accept(derived2);
    EXPECT_EQ(Take(), c.derived2 + id + "\n");
    CVisitorBase base;
    node->Accept(base);
    EXPECT_EQ(Take(), "") << "a plain CVisitorBase writes nothing";
  }
}

// The acyclic visitor looks for a Visitor of the node's own class and does not fall back to that
// of its base class. A CNodeDerived2 therefore leaves the count at 0, while a CNodeBase raises it
// to 1.
TEST_F(VisitorDispatch, VisitorWithoutTheNodesClassIgnoresIt) {
  class CBaseOnly : public Loki::BaseVisitor, public Loki::Visitor<CNodeBase, void> {
   public:
    void Visit(CNodeBase&) override { ++m_visits; }
    int m_visits = 0;
  } visitor;
  CNodeDerived2 node;
  node.Accept(visitor);
  EXPECT_EQ(visitor.m_visits, 0);
  CNodeBase base;
  base.Accept(visitor);
  EXPECT_EQ(visitor.m_visits, 1);
  EXPECT_EQ(Take(), "");
}

// The demo tree is 0(1(3 4) 2(5 6 7) 8 9). Left to right visits the first child's subtree, then
// the node, then the remaining children: 3 1 4 below node 1, then the root 0, then 5 2 6 7, 8 and
// 9. With a single child this equals bottom to top, as the second case shows.
TEST(TraversalStrategies, VisitEveryNodeOnceInTheirOrder) {
  const struct {
    const char* name;
    CIndexedTree tree;
    std::vector<int> topToBottom, bottomToTop, leftToRight;
  } cases[] = {
      {"leaf", {{-1}, "b"}, {0}, {0}, {0}},
      {"one child", {{-1, 0}, "b1"}, {0, 1}, {1, 0}, {1, 0}},
      {"three leaves", {{-1, 0, 0, 0}, "b12b"}, {0, 1, 2, 3}, {1, 2, 3, 0}, {1, 0, 2, 3}},
      {"demo tree",
       {{-1, 0, 0, 1, 1, 2, 2, 2, 0, 0}, "b12122b11"},
       {0, 1, 3, 4, 2, 5, 6, 7, 8, 9},
       {3, 4, 1, 5, 6, 7, 2, 8, 9, 0},
       {3, 1, 4, 0, 5, 2, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Order<Types::CVisitorTopToBottom>(c.tree), c.topToBottom);
    EXPECT_EQ(Order<Types::CVisitorBottomToTop>(c.tree), c.bottomToTop);
    EXPECT_EQ(Order<Types::CVisitorLeftToRight>(c.tree), c.leftToRight);
  }
}

using ConcreteVisitors = CapturedOutput;

TEST_F(ConcreteVisitors, CombineTheirVisitorClassWithTheirOrder) {
  const CIndexedTree tree({-1, 0, 0}, "b12");
  const std::string id0 = std::to_string(tree.m_nodes[0]->m_id);
  const std::string id1 = std::to_string(tree.m_nodes[1]->m_id);
  const std::string id2 = std::to_string(tree.m_nodes[2]->m_id);

  // Node 2 is a derived2, for which this visitor writes the base line, so the output depends on
  // both the visitor class and the order 0 1 2.
  CVisitorDerived1TopToBottom().Traverse(tree.m_root.get());
  EXPECT_EQ(Take(), "Visiting base " + id0 + "\nVisiting derived1 " + id1 + "\nVisiting base " +
                        id2 + "\n");
  CVisitorDerived2BottomToTop().Traverse(tree.m_root.get());
  EXPECT_EQ(Take(), "Visiting derived1 " + id1 + "\nVisiting derived2 " + id2 +
                        "\nVisiting base " + id0 + "\n");
  // Node 1 is the root's first child and comes before it, node 2 comes after: 1 0 2.
  CVisitorDerived2LeftToRight().Traverse(tree.m_root.get());
  EXPECT_EQ(Take(), "Visiting derived1 " + id1 + "\nVisiting base " + id0 +
                        "\nVisiting derived2 " + id2 + "\n");
}

// A null node stops the program where checks are on; a plain optimised build walks it as an
// empty subtree, as the header promises.
TEST(TraversalStrategiesDeathTest, NullNodeIsAPreconditionViolation) {
#if GENERICTREE_CHECKS
  // EXPECT_EXIT runs its statement in a child process, so the abort does not end the test program,
  // and matches the child's error output against the pattern.
  const auto aborts = ::testing::KilledBySignal(SIGABRT);
  EXPECT_EXIT(CVisitorDerived1TopToBottom().Traverse(nullptr), aborts, "GenericTree: Traverse: null node");
  EXPECT_EXIT(CVisitorDerived2BottomToTop().Traverse(nullptr), aborts, "GenericTree: Traverse: null node");
  EXPECT_EXIT(CVisitorDerived2LeftToRight().Traverse(nullptr), aborts, "GenericTree: Traverse: null node");
#else
  CRecorder<Types::CVisitorTopToBottom> topToBottom;
  topToBottom.Traverse(nullptr);
  CRecorder<Types::CVisitorBottomToTop> bottomToTop;
  bottomToTop.Traverse(nullptr);
  CRecorder<Types::CVisitorLeftToRight> leftToRight;
  leftToRight.Traverse(nullptr);
  EXPECT_TRUE(topToBottom.m_visited.empty() && bottomToTop.m_visited.empty() && leftToRight.m_visited.empty());
#endif
}

namespace {

// A copy-paste slip: the second visitor names the first as its strategy's TVisitor, which
// derives from the same strategy, so the compiler cannot tell; and a strategy inherited
// privately, which the downcast cannot pass.
class CFirstVisitor : public CVisitorBase, public Types::CVisitorTopToBottom<CFirstVisitor, CNodeBase> {};
// The strategy base is the very type CFirstVisitor has, so a static downcast to CFirstVisitor
// compiles, although a CSecondVisitor object contains no CFirstVisitor.
class CSecondVisitor : public CVisitorBase, public Types::CVisitorTopToBottom<CFirstVisitor, CNodeBase> {};
class CPrivateStrategy : public CVisitorBase, private Types::CVisitorBottomToTop<CPrivateStrategy, CNodeBase> {
 public:
  // Private inheritance hides Traverse from callers outside the class, so the test has to enter
  // through a member.
  void Run(CNodeBase* node) { Traverse(node); }
};

}  // namespace

TEST(TraversalStrategiesDeathTest, AStrategyThatCannotReachItsVisitorNamesBothClasses) {
#if !GENERICTREE_CHECKS
  GTEST_SKIP() << "checked in debug and hardened builds";
#else
  // A real node, so that the null check is not what stops the program.
  CNodeBase node;
  // The pattern expects both names, since here the visitor's class and its TVisitor differ. The
  // wildcards before them leave room for whatever qualifies the names, such as the unnamed
  // namespace.
  EXPECT_EXIT(CSecondVisitor().Traverse(&node), ::testing::KilledBySignal(SIGABRT),
              "GenericTree: Traverse: the strategy cannot reach its TVisitor .*: this visitor is a .*CSecondVisitor, its "
              "TVisitor a .*CFirstVisitor");
  EXPECT_EXIT(CPrivateStrategy().Run(&node), ::testing::KilledBySignal(SIGABRT),
              "GenericTree: Traverse: the strategy cannot reach its TVisitor .*: this visitor is a .*CPrivateStrategy");
#endif
}

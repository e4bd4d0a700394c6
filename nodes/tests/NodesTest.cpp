// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "nodes/Nodes.h"

// Checks that identifiers rise by one per construction, that name, clone and visit follow the
// dynamic class, that a cloned subtree is numbered in post-order, and that the counter throws once
// exhausted. The tests share the process-wide counter and expect consecutive values from it, so no
// other thread may construct nodes while they run. The static assertions keep identifiers const
// and nodes unassignable at compile time.
static_assert(std::is_const_v<decltype(CNodeBase::m_id)>, "identifiers are never rewritten");
static_assert(!std::is_copy_assignable_v<CNodeBase>);

namespace {

// Records which overload a visit reached; has no Visit for CNodeDerived2.
class CRecordingVisitor : public Loki::BaseVisitor,
                          public Loki::Visitor<CNodeBase, void>,
                          public Loki::Visitor<CNodeDerived1, void> {
 public:
  void Visit(CNodeBase& node) override { m_seen.push_back("base " + std::to_string(node.m_id)); }
  void Visit(CNodeDerived1& node) override {
    m_seen.push_back("derived1 " + std::to_string(node.m_id));
  }
  std::vector<std::string> m_seen;
};

// One row per node class. `make` is a plain function pointer, so a row can name an instantiation
// of Make.
struct CNodeCase {
  std::unique_ptr<CNodeBase> (*make)();
  const char* name;
  const char* visited;  // what CRecordingVisitor records; empty: nothing
};

template <class TNode>
std::unique_ptr<CNodeBase> Make() {
  return std::make_unique<TNode>();
}

const CNodeCase kCases[] = {
    {Make<CNodeBase>, "CNodeBase", "base"},
    {Make<CNodeDerived1>, "CNodeDerived1", "derived1"},
    {Make<CNodeDerived2>, "CNodeDerived2", ""},
};

}  // namespace

TEST(Nodes, EveryConstructionTakesTheNextIdentifier) {
  CNodeBase first;
  CNodeDerived1 second;
  CNodeDerived2 third;
  // A copy takes a number of its own and does not repeat that of `second`.
  const CNodeDerived1 copy(second);
  const CNodeBase fifth;
  EXPECT_EQ(second.m_id, first.m_id + 1);
  EXPECT_EQ(third.m_id, first.m_id + 2);
  EXPECT_EQ(copy.m_id, first.m_id + 3);
  EXPECT_EQ(fifth.m_id, first.m_id + 4);
}

TEST(Nodes, NameCloneAndAcceptFollowTheDynamicClass) {
  for (const CNodeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CNodeBase> node = c.make();
    EXPECT_EQ(node->GetName(), c.name);

    const std::unique_ptr<CNodeBase> clone(node->Clone());
    EXPECT_EQ(clone->GetName(), c.name);
    const CNodeBase& cloned = *clone;
    const CNodeBase& original = *node;
    EXPECT_EQ(typeid(cloned), typeid(original));
    EXPECT_GT(clone->m_id, node->m_id);
    EXPECT_EQ(clone->GetChildCount(), 0u);
    EXPECT_EQ(clone->GetParent(), nullptr);

    CRecordingVisitor visitor;
    node->Accept(visitor);
    // A CNodeBase with identifier 12 gives "base 12". For CNodeDerived2 the list stays empty,
    // because Loki::DefaultCatchAll ignores a visitor that lacks the overload.
    const std::vector<std::string> expected =
        *c.visited ? std::vector<std::string>{std::string(c.visited) + " " + std::to_string(node->m_id)}
                   : std::vector<std::string>{};
    EXPECT_EQ(visitor.m_seen, expected) << "a visitor without Visit(CNodeDerived2&) ignores one";
  }
}

// Children are cloned before the copy takes its own identifier: the copies' identifiers
// follow the post-order of the source, one after another.
TEST(Nodes, CloneNumbersItsSubtreeInPostOrder) {
  CNodeBase head;  // 0(1(3 4(5)) 2(6) 7), in the classes below
  // Entry i is the index of node i's parent. It is smaller than i, so the parent is already in
  // `nodes` when its child is added.
  const int parents[] = {-1, 0, 0, 1, 1, 4, 2, 0};
  std::vector<CNodeBase*> nodes{&head};
  for (std::size_t i = 1; i < std::size(parents); ++i) {
    // Alternating classes let the comparison of names below notice nodes cloned as the wrong
    // class.
    CNodeBase* node = i % 2 != 0 ? static_cast<CNodeBase*>(new CNodeDerived1) : new CNodeDerived2;
    nodes[static_cast<std::size_t>(parents[i])]->AddChild(node);
    nodes.push_back(node);
  }

  const std::unique_ptr<const CNodeBase> copy(head.Clone());
  std::vector<std::uint32_t> ids;
  std::vector<std::string> copyNames, sourceNames;
  for (const CNodeBase* node : copy->postorder_subtree()) {
    ids.push_back(node->m_id);
    copyNames.push_back(node->GetName());
    for (const CNodeBase* child : *node) {
      EXPECT_EQ(child->GetParent(), node);
    }
  }
  for (const CNodeBase* node : std::as_const(head).postorder_subtree()) {
    sourceNames.push_back(node->GetName());
  }
  ASSERT_EQ(ids.size(), nodes.size());
  // The source's post-order is 3, 5, 4, 1, 6, 2, 7, 0, so the copy of node 3 has ids[0] and the
  // copy of the head has ids[0] + 7.
  for (std::size_t k = 0; k < ids.size(); ++k) {
    EXPECT_EQ(ids[k], ids[0] + k);
  }
  EXPECT_EQ(copyNames, sourceNames);
  // The last node added has the highest identifier in the source, so the copy's numbers all lie
  // above the source's.
  EXPECT_GT(ids[0], nodes.back()->m_id);
}

TEST(Nodes, TheIdentifierCounterThrowsRatherThanRepeatAnIdentifier) {
  constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();
  // Starting at kLast - 1 leaves two identifiers: the first call steps the counter to kLast, the
  // second sets the flag, and the third finds it set and throws.
  CIdentifierCounter counter(kLast - 1);
  EXPECT_EQ(counter.Next(), kLast - 1);
  EXPECT_EQ(counter.Next(), kLast);
  EXPECT_THROW(counter.Next(), std::overflow_error);
  EXPECT_THROW(counter.Next(), std::overflow_error) << "and stays exhausted";
}

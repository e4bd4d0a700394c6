#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "nodes/Nodes.h"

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
    const std::vector<std::string> expected =
        *c.visited ? std::vector<std::string>{std::string(c.visited) + " " + std::to_string(node->m_id)}
                   : std::vector<std::string>{};
    EXPECT_EQ(visitor.m_seen, expected) << "a visitor without Visit(CNodeDerived2&) ignores one";
  }
}

// Children are cloned before the copy takes its own identifier: post-order of the source.
TEST(Nodes, CloneNumbersItsSubtreeInPostOrder) {
  CNodeBase head;
  auto* a = new CNodeDerived1;
  head.AddChild(a);
  a->AddChild(new CNodeDerived2);
  head.AddChild(new CNodeBase);

  const std::unique_ptr<CNodeBase> copy(head.Clone());
  CNodeBase* copyA = *copy->begin();
  CNodeBase* copyA1 = *copyA->begin();
  CNodeBase* copyB = *std::next(copy->begin());
  EXPECT_EQ(copyA1->m_id + 1, copyA->m_id);
  EXPECT_EQ(copyA->m_id + 1, copyB->m_id);
  EXPECT_EQ(copyB->m_id + 1, copy->m_id);
  EXPECT_EQ(copyA1->GetName(), "CNodeDerived2");
  EXPECT_EQ(copyA1->GetParent(), copyA);
  EXPECT_EQ(copyA->GetParent(), copy.get());
}

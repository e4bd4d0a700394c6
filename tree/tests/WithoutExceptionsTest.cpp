// SPDX-License-Identifier: MIT
// The library in a program built without exceptions (-fno-exceptions), as scene graphs and
// game engines are, and, built a second time, without run-time type information as well
// (-fno-rtti): every operation that needs neither, the typed walks and kind tests of classes
// with classof, and with RTTI those of classes without it and the strategies. Without
// GoogleTest, which is built with both; exits 0 when every check holds. With the checks on,
// the checks of Clone() that need no RTTI stop the program in both.

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tree/CloneUnique.h"
#include "tree/Dot.h"
#include "tree/GenericTree.h"
#include "tree/Kinds.h"
#include "tree/Outline.h"
#include "tree/tests/KindTree.h"
#include "visitors/TraversalStrategies.h"

#if GENERICTREE_CHECKS
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#error "this test is built with -fno-exceptions"
#endif

namespace {

class CVisitor;

struct CNode : Types::CGenericTree<CNode> {
  explicit CNode(int value) : m_value(value) {}
  CNode(const CNode&) = default;
  virtual ~CNode() = default;
  CNode* Clone() const override { return new CNode(*this); }
  virtual void Accept(CVisitor& visitor);
  int m_value;
};

struct CLeaf : CNode {
  using CNode::CNode;
  CNode* Clone() const override { return new CLeaf(*this); }
};

class CVisitor {
 public:
  virtual ~CVisitor() = default;
  void Visit(CNode& node) { m_values.push_back(node.m_value); }
  std::vector<int> m_values;
};

void CNode::Accept(CVisitor& visitor) { visitor.Visit(*this); }

int failures = 0;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "without exceptions: %s\n", what);
    ++failures;
  }
}

int Value(const CNode& node) { return node.m_value; }
int Value(const KindTree::CNode<true>& node) { return node.m_label; }

template <class TRange>
std::vector<int> Values(const TRange& range) {
  std::vector<int> values;
  for (const auto* node : range) {
    values.push_back(Value(*node));
  }
  return values;
}

#if GENERICTREE_RTTI
class CRecorder : public CVisitor, public Types::CVisitorLeftToRight<CRecorder, CNode> {};
#endif

#if GENERICTREE_CHECKS
struct CReturnsNull : CNode {
  using CNode::CNode;
  CNode* Clone() const override { return nullptr; }
};

// A prototype shared instead of copied: its Clone() returns itself, a node with a parent.
struct CSharedPrototype : CNode {
  using CNode::CNode;
  CNode* Clone() const override { return const_cast<CSharedPrototype*>(this); }
};

// Runs `misuse` in a child process, which must abort with `message` on its standard error.
template <class TMisuse>
void ExpectStops(TMisuse misuse, const std::string& message) {
  int channel[2];
  if (pipe(channel) != 0) {
    Check(false, "a pipe for the child's standard error");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(channel[1], STDERR_FILENO);
    close(channel[0]);
    close(channel[1]);
    misuse();
    _exit(0);  // it did not stop
  }
  close(channel[1]);
  std::string written;
  char buffer[256];
  for (ssize_t got = 0; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
    written.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  const bool aborted = waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
  if (!aborted || written.find(message) == std::string::npos) {
    std::fprintf(stderr, "without exceptions: expected an abort with \"%s\", got \"%s\"\n", message.c_str(),
                 written.c_str());
    ++failures;
  }
}

// The checks of a copy that a null test or a parent link can make, with or without RTTI.
void CheckTheClonesChecks() {
  ExpectStops([] { static_cast<void>(Types::CloneUnique(CReturnsNull(1))); },
              "GenericTree: CloneUnique: Clone() returned null");
  ExpectStops(
      [] {
        CNode root(0);
        root.AddChild(new CReturnsNull(1));
        static_cast<void>(std::unique_ptr<CNode>(root.Clone()));
      },
      "GenericTree: Clone: returned null");
  ExpectStops(
      [] {
        CNode root(0);
        root.EmplaceChild(1).AddChild(new CSharedPrototype(2));
        static_cast<void>(std::unique_ptr<CNode>(root.Clone()));
      },
      "GenericTree: Clone: returned a node that has a parent");
}
#endif

}  // namespace

int main() {
  CNode root(0);
  CNode& one = root.EmplaceChild(1);
  one.EmplaceChild<CLeaf>(3);
  one.AddChild(std::make_unique<CLeaf>(4));
  root.InsertChild(root.end(), new CNode(2));
  Check(Values(root.subtree()) == std::vector<int>{0, 1, 3, 4, 2}, "pre-order");
  Check(Values(root.postorder_subtree()) == std::vector<int>{3, 4, 1, 2, 0}, "post-order");
  Check(Values(root.inorder_subtree()) == std::vector<int>{3, 1, 4, 0, 2}, "in-order");
  Check(Values(root.breadth_first()) == std::vector<int>{0, 1, 2, 3, 4}, "level order");
  int passes = 0;
  for (auto [node, leaving] : root.fullorder_subtree()) {
    passes += node != nullptr && leaving ? 1 : 0;
  }
  Check(passes == 5, "full order");

  const std::unique_ptr<CNode> copy(root.Clone());
  Check(Values(copy->subtree()) == Values(root.subtree()), "copy");
  one.SortChildren([](const CNode* a, const CNode* b) { return a->m_value > b->m_value; });
  Check(Values(one.children()) == std::vector<int>{4, 3}, "sort");
  root.GetLastChild()->MoveChild(root.GetLastChild()->end(), one.GetFirstChild());
  std::unique_ptr<CNode> detached = one.DetachChild(one.GetFirstChild());
  Check(detached->IsRoot() && one.IsLeaf(), "move and detach");
  Check(root.EraseChildrenIf([](const CNode* node) { return node->m_value == 1; }) == 1, "erase");

  std::ostringstream text;
  Types::WriteOutline(text, *copy, &CNode::m_value);
  Types::WriteDot(text, *copy, &CNode::m_value);
  Check(text.str().rfind("0\n├── 1\n", 0) == 0 && text.str().find("digraph") != std::string::npos, "writers");

  // Classes with classof, and T itself, need no dynamic_cast.
  Check(Values(copy->typed_subtree<CNode>()) == Values(copy->subtree()), "typed walk over T");
  using CGroup = KindTree::CGroup<true>;
  using CLeaf2 = KindTree::CLeaf<true>;
  const std::unique_ptr<KindTree::CNode<true>> kinds = KindTree::Parse<true>("n0(l1 g2(a3 l4) b5)");
  Check(Values(kinds->typed_subtree<CGroup>()) == std::vector<int>{2, 3, 5}, "typed walk by classof");
  Check(Values(std::as_const(*kinds).typed_children<CLeaf2>()) == std::vector<int>{1}, "typed children by classof");
  Check(Types::IsA<CGroup>(kinds->GetChild(1)) && !Types::IsA<CLeaf2>(kinds->GetChild(1)), "IsA by classof");
  Check(Types::DynCast<KindTree::CGroupB<true>>(std::as_const(*kinds).GetChild(2)) != nullptr &&
            Types::DynCast<CGroup>(kinds->GetFirstChild()) == nullptr,
        "DynCast by classof");
  Check(Types::Cast<CGroup>(kinds->GetChild(1))->m_label == 2, "Cast by classof");

#if GENERICTREE_RTTI
  Check(Values(copy->typed_subtree<CLeaf>()) == std::vector<int>{3, 4}, "typed walk");
  CRecorder recorder;
  recorder.Traverse(copy.get());
  Check(recorder.m_values == std::vector<int>{3, 1, 4, 0, 2}, "strategy");
#endif
  root.ClearChildren();
  Check(root.IsLeaf(), "clear");
#if GENERICTREE_CHECKS
  CheckTheClonesChecks();
#endif
  return failures == 0 ? 0 : 1;
}

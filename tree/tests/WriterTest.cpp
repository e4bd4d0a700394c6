// SPDX-License-Identifier: MIT
// The outline and DOT writers: their exact text on small shapes, labels that DOT must
// escape or that take the stream's format, and deep trees on a 256 KiB stack.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ios>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "tree/Dot.h"
#include "tree/Outline.h"
#include "tree/tests/SmallStack.h"
#include "tree/tests/TestTree.h"

using TestTree::CNode;

namespace {

std::string Outline(const CNode& node) {
  std::ostringstream out;
  Types::WriteOutline(out, node, &CNode::m_label);
  return out.str();
}

std::string Dot(const CNode& node) {
  std::ostringstream out;
  Types::WriteDot(out, node, &CNode::m_label);
  return out.str();
}

std::string DotGraph(std::string_view body) {
  std::string graph = "digraph {\n  ordering=out;\n";
  graph += body;
  graph += "}\n";
  return graph;
}

// Counts the lines written and keeps the end of the text, so that a deep tree's output
// need not be held in memory.
class CTally : public std::streambuf {
 public:
  std::size_t m_lines = 0;
  std::size_t m_lastLineLength = 0;  // without its '\n'
  std::string m_tail;                // at least the last kTail bytes

 protected:
  int_type overflow(int_type character) override {
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      const char written = traits_type::to_char_type(character);
      xsputn(&written, 1);
    }
    return traits_type::not_eof(character);
  }

  std::streamsize xsputn(const char* text, std::streamsize size) override {
    std::string_view rest(text, static_cast<std::size_t>(size));
    m_tail += rest.substr(rest.size() - std::min(rest.size(), kTail));
    if (m_tail.size() > 2 * kTail) {
      m_tail.erase(0, m_tail.size() - kTail);
    }
    for (std::size_t newline; (newline = rest.find('\n')) != rest.npos; rest.remove_prefix(newline + 1)) {
      ++m_lines;
      m_lastLineLength = m_lineLength + newline;
      m_lineLength = 0;
    }
    m_lineLength += rest.size();
    return size;
  }

 private:
  static constexpr std::size_t kTail = 64;
  std::size_t m_lineLength = 0;  // of the line not yet ended
};

// A chain of `nodes`, labelled 0, 1, ... from the top.
std::unique_ptr<CNode> MakeChain(int nodes) {
  auto root = std::make_unique<CNode>(0);
  CNode* last = root.get();
  for (int label = 1; label < nodes; ++label) {
    last = &last->EmplaceChild(label);
  }
  return root;
}

// A comb of `nodes` (even): a spine of nodes / 2 whose every node has the next spine node,
// then a leaf (the last, its leaf only). Labelled in pre-order: the spine 0, 1, ..., then
// the leaves from the bottom up, so the last node of all is the top's leaf.
std::unique_ptr<CNode> MakeComb(int nodes) {
  const int spine = nodes / 2;
  auto root = std::make_unique<CNode>(0);
  CNode* node = root.get();
  for (int label = 1; label < spine; ++label) {
    CNode& next = node->EmplaceChild(label);
    node->EmplaceChild(nodes - label);  // the leaf of spine node label - 1
    node = &next;
  }
  node->EmplaceChild(spine);
  return root;
}

}  // namespace

TEST(Writers, DrawEachShapeExactly) {
  const struct {
    const char* name;
    std::string_view tree;
    int top;  // the label of the node written
    const char* outline;
    const char* dotBody;
  } cases[] = {
      {"one node", "n0", 0, "0\n", "  n0 [label=\"0\"];\n"},
      {"wide", "n0(n1 n2 n3)", 0,
       "0\n"
       "├── 1\n"
       "├── 2\n"
       "└── 3\n",
       "  n0 [label=\"0\"];\n"
       "  n1 [label=\"1\"];\n  n0 -> n1;\n"
       "  n2 [label=\"2\"];\n  n0 -> n2;\n"
       "  n3 [label=\"3\"];\n  n0 -> n3;\n"},
      {"chain", "n0(n1(n2(n3)))", 0,
       "0\n"
       "└── 1\n"
       "    └── 2\n"
       "        └── 3\n",
       "  n0 [label=\"0\"];\n"
       "  n1 [label=\"1\"];\n  n0 -> n1;\n"
       "  n2 [label=\"2\"];\n  n1 -> n2;\n"
       "  n3 [label=\"3\"];\n  n2 -> n3;\n"},
      // Labels out of pre-order: the graph's names are indices, not labels.
      {"demonstration", TestTree::kDemoShape, 0,
       "0\n"
       "├── 1\n"
       "│   ├── 3\n"
       "│   └── 4\n"
       "├── 2\n"
       "│   ├── 5\n"
       "│   ├── 6\n"
       "│   └── 7\n"
       "├── 8\n"
       "└── 9\n",
       "  n0 [label=\"0\"];\n"
       "  n1 [label=\"1\"];\n  n0 -> n1;\n"
       "  n2 [label=\"3\"];\n  n1 -> n2;\n"
       "  n3 [label=\"4\"];\n  n1 -> n3;\n"
       "  n4 [label=\"2\"];\n  n0 -> n4;\n"
       "  n5 [label=\"5\"];\n  n4 -> n5;\n"
       "  n6 [label=\"6\"];\n  n4 -> n6;\n"
       "  n7 [label=\"7\"];\n  n4 -> n7;\n"
       "  n8 [label=\"8\"];\n  n0 -> n8;\n"
       "  n9 [label=\"9\"];\n  n0 -> n9;\n"},
      // Every pair of columns: rail then rail (3), rail then blank (5), blank then rail (8).
      {"columns", "n0(n1(n2(n3) n4(n5)) n6(n7(n8) n9))", 0,
       "0\n"
       "├── 1\n"
       "│   ├── 2\n"
       "│   │   └── 3\n"
       "│   └── 4\n"
       "│       └── 5\n"
       "└── 6\n"
       "    ├── 7\n"
       "    │   └── 8\n"
       "    └── 9\n",
       "  n0 [label=\"0\"];\n"
       "  n1 [label=\"1\"];\n  n0 -> n1;\n"
       "  n2 [label=\"2\"];\n  n1 -> n2;\n"
       "  n3 [label=\"3\"];\n  n2 -> n3;\n"
       "  n4 [label=\"4\"];\n  n1 -> n4;\n"
       "  n5 [label=\"5\"];\n  n4 -> n5;\n"
       "  n6 [label=\"6\"];\n  n0 -> n6;\n"
       "  n7 [label=\"7\"];\n  n6 -> n7;\n"
       "  n8 [label=\"8\"];\n  n7 -> n8;\n"
       "  n9 [label=\"9\"];\n  n6 -> n9;\n"},
      // A node with siblings on both sides: they, and its parent, stay out of the drawing.
      {"subtree", TestTree::kDemoShape, 2,
       "2\n"
       "├── 5\n"
       "├── 6\n"
       "└── 7\n",
       "  n0 [label=\"2\"];\n"
       "  n1 [label=\"5\"];\n  n0 -> n1;\n"
       "  n2 [label=\"6\"];\n  n0 -> n2;\n"
       "  n3 [label=\"7\"];\n  n0 -> n3;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tree = TestTree::Parse(c.tree);
    const CNode& top = *TestTree::Find(*tree, c.top);
    EXPECT_EQ(Outline(top), c.outline);
    EXPECT_EQ(Dot(top), DotGraph(c.dotBody));
  }
}

TEST(Writers, DotEscapesWhatWouldEndOrBendItsQuotedLabels) {
  const auto tree = TestTree::Parse("n0(n1 n2 n3)");
  const char* const names[] = {"plain", "say \"hi\"", "C:\\dir\\", "two\nlines"};
  std::ostringstream out;
  Types::WriteDot(out, *tree, [&names](const CNode& node) { return std::string(names[node.m_label]); });
  EXPECT_EQ(out.str(), DotGraph("  n0 [label=\"plain\"];\n"
                                "  n1 [label=\"say \\\"hi\\\"\"];\n  n0 -> n1;\n"
                                "  n2 [label=\"C:\\\\dir\\\\\"];\n  n0 -> n2;\n"
                                "  n3 [label=\"two\\nlines\"];\n  n0 -> n3;\n"));
}

namespace {

// A label as DOT should quote it, in one piece: what the writer's escaper must produce for a
// label of up to 8192 escaped bytes.
std::string Quoted(std::string_view label) {
  std::string quoted;
  for (char c : label) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\0': quoted += "\u2400"; break;
      default: quoted += c;
    }
  }
  return quoted;
}

// The labels of a one-level tree written by WriteDot, each as the text between its quotes.
std::string LabelsOf(const std::vector<std::string>& labels) {
  CNode root(0);
  for (int i = 1; i < static_cast<int>(labels.size()); ++i) {
    root.EmplaceChild(i);
  }
  std::ostringstream out;
  Types::WriteDot(out, root, [&labels](const CNode& node) { return labels[static_cast<std::size_t>(node.m_label)]; });
  return out.str();
}

}  // namespace

// Labels longer than the escaper's own buffer of 256 bytes, with escapes at its edges and in
// the middle, and a NUL byte, which DOT cannot hold.
TEST(Writers, DotEscapesLabelsOfAnyLengthWhereverTheEscapesFall) {
  std::vector<std::string> labels = {"a\"b\\c", std::string(601, 'x'), std::string("nul\0byte", 8)};
  for (std::size_t at : {0, 1, 254, 255, 256, 257, 511, 600}) {
    std::string label(601, 'y');
    label[at] = at % 2 == 0 ? '"' : '\\';
    labels.push_back(label);
  }
  std::string expected;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    expected += "  n" + std::to_string(i) + " [label=\"" + Quoted(labels[i]) + "\"];\n";
    if (i != 0) {
      expected += "  n0 -> n" + std::to_string(i) + ";\n";
    }
  }
  EXPECT_EQ(LabelsOf(labels), DotGraph(expected));
}

// Graphviz cannot read a quoted string of 16 384 bytes or more: a long label goes out in
// pieces of at most 8192 bytes joined by " + ", never split inside an escape or a UTF-8
// character, and the pieces put together are the label; gives the number of pieces.
std::size_t ExpectPiecesGraphvizCanRead(const std::string& label) {
  const std::string graph = LabelsOf({label});
  const std::string_view start = "  n0 [label=\"";
  const std::size_t begin = graph.find(start) + start.size();
  const std::size_t end = graph.rfind("\"];");
  std::string_view rest(graph.data() + begin, end - begin);
  std::string joined;
  std::size_t pieces = 0;
  for (;;) {
    ++pieces;
    const std::size_t cut = rest.find("\" + \"");
    const std::string_view piece = rest.substr(0, cut);
    EXPECT_LE(piece.size(), Types::Detail::CDotEscapeBuffer::kPiece);
    EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << "a piece starts inside a UTF-8 character";
    const std::size_t backslashes = piece.size() - piece.find_last_not_of('\\') - 1;
    EXPECT_EQ(backslashes % 2, 0u) << "a piece ends inside an escape";
    joined += piece;
    if (cut == rest.npos) {
      break;
    }
    rest.remove_prefix(cut + 5);
  }
  EXPECT_EQ(joined, Quoted(label));
  return pieces;
}

TEST(Writers, DotSplitsALongLabelIntoPiecesGraphvizCanRead) {
  std::string label;
  while (label.size() < 40'000) {
    label += "\xC3\xA9 \"quoted\" back\\slash\nline \xE2\x82\xAC";
  }
  EXPECT_GT(ExpectPiecesGraphvizCanRead(label), 5u);
  // Plain text, where a piece's end falls where the writer's buffer ends, with a character
  // of two, three or four bytes across it.
  for (const std::string_view character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    for (std::size_t before = 8188; before <= 8192; ++before) {
      SCOPED_TRACE(before);
      EXPECT_EQ(ExpectPiecesGraphvizCanRead(std::string(before, 'a') + std::string(character) + std::string(100, 'b')), 2u);
    }
  }
}

namespace {

// Takes `m_room` bytes, then fails every write.
class CFailingBuffer : public std::streambuf {
 public:
  explicit CFailingBuffer(std::size_t room) : m_room(room) {}
  std::string m_taken;

 protected:
  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
      return traits_type::not_eof(character);
    }
    const char c = traits_type::to_char_type(character);
    return xsputn(&c, 1) == 1 ? character : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    const auto taken = std::min(static_cast<std::size_t>(size), m_room - m_taken.size());
    m_taken.append(text, taken);
    return static_cast<std::streamsize>(taken);
  }

 private:
  std::size_t m_room;
};

}  // namespace

// A stream that fails part way, in the graph's own text or inside a label: the writer stops,
// leaves the stream bad, and what it wrote is the start of the whole graph.
TEST(Writers, DotStopsAtAFailingStreamAndLeavesItBad) {
  const std::vector<std::string> labels = {"top", std::string(700, 'x') + "\"end\"", "last"};
  const std::string whole = LabelsOf(labels);
  for (std::size_t room : {std::size_t{0}, std::size_t{5}, std::size_t{40}, std::size_t{300}, std::size_t{700},
                           whole.size() - 3}) {
    SCOPED_TRACE(room);
    CNode root(0);
    root.EmplaceChild(1);
    root.EmplaceChild(2);
    CFailingBuffer failing(room);
    std::ostream out(&failing);
    Types::WriteDot(out, root, [&labels](const CNode& node) { return labels[static_cast<std::size_t>(node.m_label)]; });
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(failing.m_taken, whole.substr(0, failing.m_taken.size()));
    EXPECT_LE(failing.m_taken.size(), room);
  }
}

TEST(Writers, LabelsTakeTheStreamsFormatAndTheGraphsNamesDoNot) {
  const auto tree = TestTree::Parse("a10(b11 n12)");
  const auto& top = dynamic_cast<const TestTree::CNodeA&>(*tree);  // a derived class names its base's tree
  std::ostringstream outline;
  std::ostringstream dot;
  outline << std::hex << std::showbase;
  dot << std::hex << std::showbase;
  Types::WriteOutline(outline, top, &CNode::m_label);
  Types::WriteDot(dot, top, &CNode::m_label);
  EXPECT_EQ(outline.str(), "0xa\n├── 0xb\n└── 0xc\n");
  EXPECT_EQ(dot.str(), DotGraph("  n0 [label=\"0xa\"];\n"
                                "  n1 [label=\"0xb\"];\n  n0 -> n1;\n"
                                "  n2 [label=\"0xc\"];\n  n0 -> n2;\n"));
}

TEST(Writers, AStreamWithoutABufferTakesNothing) {
  const auto tree = TestTree::Parse("n0(n1)");
  std::ostream nowhere(nullptr);
  Types::WriteOutline(nowhere, *tree, &CNode::m_label);
  Types::WriteDot(nowhere, *tree, &CNode::m_label);
  EXPECT_TRUE(nowhere.bad());
}

// An outline of a chain of depth d repeats its columns on every line, d^2 / 2 of them in
// all: a 10^6 chain would be 2 * 10^12 bytes. Depth 10^4 writes 200 MB, counted and not
// kept, and leaves a recursion 26 bytes of the small stack a level, less than any frame.
TEST(Writers, OutlineOfADeepChainRunsInConstantStack) {
  constexpr int kDepth = 10'000;
  const auto chain = MakeChain(kDepth);
  CTally tally;
  TestTree::RunOnSmallStack([&] {
    std::ostream out(&tally);
    Types::WriteOutline(out, *chain, &CNode::m_label);
  });
  EXPECT_EQ(tally.m_lines, std::size_t{kDepth});
  const std::string_view lastBranch = "└── ";
  EXPECT_EQ(tally.m_lastLineLength, 4 * (kDepth - 2) + lastBranch.size() + std::string_view("9999").size());
  EXPECT_TRUE(tally.m_tail.ends_with("    └── 9999\n")) << tally.m_tail;
}

namespace {

struct CDeepShape {
  const char* name;
  std::unique_ptr<CNode> (*make)(int);
  const char* lastEdge;  // a comb's last node hangs from the top, past every spine node
};

const CDeepShape kDeepShapes[] = {
    {"chain", MakeChain, "  n999998 -> n999999;\n"},
    {"comb", MakeComb, "  n0 -> n999999;\n"},
};

void PrintTo(const CDeepShape& shape, std::ostream* out) { *out << shape.name; }

class DeepDot : public ::testing::TestWithParam<CDeepShape> {};

}  // namespace

TEST_P(DeepDot, AMillionNodeTreeIsWrittenInConstantStack) {
  constexpr int kNodes = 1'000'000;
  const CDeepShape& shape = GetParam();
  const auto tree = shape.make(kNodes);
  CTally tally;
  TestTree::RunOnSmallStack([&] {
    std::ostream out(&tally);
    Types::WriteDot(out, *tree, &CNode::m_label);
  });
  EXPECT_EQ(tally.m_lines, std::size_t{2 * kNodes + 2});  // the nodes, the edges, and three lines of the graph's own
  std::string end = "  n999999 [label=\"999999\"];\n";
  end += shape.lastEdge;
  end += "}\n";
  EXPECT_TRUE(tally.m_tail.ends_with(end)) << tally.m_tail;
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepDot, ::testing::ValuesIn(kDeepShapes),
                         [](const ::testing::TestParamInfo<CDeepShape>& shape) { return std::string(shape.param.name); });

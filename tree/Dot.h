#pragma once

// Types::WriteDot: a subtree as a Graphviz graph (`dot -Tsvg tree.dot -o tree.svg`), for a
// tree too large or too wide to read as an outline.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <functional>
#include <ios>
#include <iterator>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "GenericTree.h"
#include "NodeLabel.h"

namespace Types {

namespace Detail {

// Hands what a label writes on to `target`, escaped for a DOT quoted string: `"` and `\`
// take a backslash (a bare one would escape the character after it, the closing quote
// too), and a newline becomes \n, which Graphviz draws as a line break. The label gathers
// in a buffer of its own, so the stream formats it without a virtual call per character,
// and goes out escaped when the buffer is full or flushed.
class CDotEscapeBuffer : public std::streambuf {
 public:
  explicit CDotEscapeBuffer(std::streambuf& target) noexcept : m_target(target) { Restart(); }
  CDotEscapeBuffer(const CDotEscapeBuffer&) = delete;
  CDotEscapeBuffer& operator=(const CDotEscapeBuffer&) = delete;

 protected:
  int_type overflow(int_type character) override {
    if (!Drain()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(character);
      pbump(1);
    }
    return traits_type::not_eof(character);
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Passes the buffer on, escaped; false when `target` took less than it was given.
  bool Drain() {
    std::string_view rest(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    Restart();
    while (!rest.empty()) {
      const std::size_t plain = std::min(rest.find_first_of("\"\\\n"), rest.size());
      if (!Put(rest.substr(0, plain))) {
        return false;
      }
      rest.remove_prefix(plain);
      if (!rest.empty()) {
        const char escaped[] = {'\\', rest.front() == '\n' ? 'n' : rest.front()};
        if (!Put({escaped, sizeof escaped})) {
          return false;
        }
        rest.remove_prefix(1);
      }
    }
    return true;
  }

  bool Put(std::string_view text) {
    const auto size = static_cast<std::streamsize>(text.size());
    return m_target.sputn(text.data(), size) == size;
  }

  void Restart() noexcept { setp(std::begin(m_buffer), std::end(m_buffer)); }

  std::streambuf& m_target;
  char m_buffer[256];
};

}  // namespace Detail

// Effects: writes `node`'s subtree to `out` as a Graphviz digraph, in pre-order: for each
//   node the line `  nK [label="..."];`, K its index in pre-order from 0 (`node` is n0),
//   then, but for n0, the line `  nP -> nK;` from its parent. So each node's edges come in
//   the order of its children, and `ordering=out` has Graphviz draw them so, left to right.
//   A label is `label(node)` written with `out`'s flags, precision and locale, and escaped
//   (see CDotEscapeBuffer), so the output is valid DOT whatever the labels hold; bytes
//   other than `"`, `\` and newline pass as they are. `node` may be any node of a tree of T,
//   or of a class derived from T; what lies outside its subtree does not show. Once `out`
//   fails nothing more is written; if `label` or the stream throws, the exception leaves
//   with part of the graph written.
// Complexity: linear in the nodes, plus one call of `label` per node; the stack stays the
//   same at any depth (the walk is subtree()). To name a node's parent the writer keeps,
//   on the heap, the index of each ancestor of the current node that still has children to
//   come (a first child's parent is the node just before it): none on a chain, one
//   std::size_t per level at most, as in a comb whose spine runs through first children.
template <class T, NodeLabel<T> TLabel>
void WriteDot(std::ostream& out, const CGenericTree<T>& node, TLabel&& label) {
  if (!out) {
    return;  // also the stream without a buffer, which the escaper would write through
  }
  Detail::CDotEscapeBuffer escaper(*out.rdbuf());
  std::ostream quoted(&escaper);
  quoted.copyfmt(out);
  // The graph's own text goes out unformatted, so that `out`'s flags and locale (hex,
  // digit grouping) reach the labels only and the names stay plain DOT identifiers; and in
  // one write before each label and one after it, which is most of the writer's time.
  std::string text;
  const auto append = [&text](std::size_t value) {
    char digits[std::numeric_limits<std::size_t>::digits10 + 1];
    text.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
  };
  const auto write = [&out, &text] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };

  const T& top = static_cast<const T&>(node);
  std::vector<std::size_t> waiting;  // the ancestors that still have children to come
  std::size_t index = 0;
  text = "digraph {\n  ordering=out;\n";
  for (const T* current : node.subtree()) {
    text += "  n";
    append(index);
    text += " [label=\"";
    write();
    if (!out) {
      return;
    }
    if (!(quoted << std::invoke(label, *current) << std::flush)) {
      out.setstate(std::ios::badbit);  // the buffer they share has failed
    }
    text += "\"];\n";
    if (current != &top) {
      const bool first = current->GetPrevSibling() == nullptr;
      const std::size_t parent = first ? index - 1 : waiting.back();
      if (!first && current->GetNextSibling() == nullptr) {
        waiting.pop_back();
      }
      text += "  n";
      append(parent);
      text += " -> n";
      append(index);
      text += ";\n";
    }
    if (current->GetChildCount() > 1) {
      waiting.push_back(index);
    }
    ++index;
  }
  text += "}\n";
  write();
}

}  // namespace Types

// SPDX-License-Identifier: MIT
#pragma once

#include "detail/RequireCxx20.h"  // first: below C++20 the compiler stops there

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
// too), a newline becomes \n, which Graphviz draws as a line break, and a NUL byte, which no
// DOT string can hold, becomes U+2400, the symbol for null. Graphviz's lexer stops at 16 383
// bytes a string, so a longer label goes out as strings of at most kPiece bytes joined by
// DOT's `+`, never split inside an escape or a UTF-8 character. The label
// gathers in a buffer of its own, so the stream formats it without a virtual call per
// character, and goes out escaped when the buffer is full or flushed.
class CDotEscapeBuffer : public std::streambuf {
 public:
  // The longest quoted piece, well below Graphviz's limit.
  static constexpr std::size_t kPiece = 8192;

  explicit CDotEscapeBuffer(std::streambuf& target) noexcept : m_target(target) { Restart(); }
  CDotEscapeBuffer(const CDotEscapeBuffer&) = delete;
  CDotEscapeBuffer& operator=(const CDotEscapeBuffer&) = delete;

  // A new label starts: its first piece is empty.
  void StartLabel() noexcept { m_pieceSize = 0; }

 protected:
  int_type overflow(int_type character) override {
    if (!Drain(true)) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(character);
      pbump(1);
    }
    return traits_type::not_eof(character);
  }

  int sync() override { return Drain(false) ? 0 : -1; }

 private:
  // Passes the buffer on, escaped; false when `target` took less than it was given. With
  // `keepTail`, a UTF-8 character that the buffer ends inside of stays in it, for the next
  // drain to pass on whole: a piece may end at a drain's end, and must not end inside it.
  bool Drain(bool keepTail) {
    const std::string_view all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const std::size_t kept = keepTail ? IncompleteTail(all) : 0;
    char tail[3];
    all.copy(tail, kept, all.size() - kept);
    std::string_view rest = all.substr(0, all.size() - kept);
    Restart();
    if (!Escaped(rest)) {
      return false;
    }
    std::copy_n(tail, kept, pptr());
    pbump(static_cast<int>(kept));
    return true;
  }

  // The bytes of a UTF-8 character begun but not ended at the end of `text` (0 to 3).
  static std::size_t IncompleteTail(std::string_view text) noexcept {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const auto byte = static_cast<unsigned char>(text[text.size() - back]);
      if ((byte & 0xC0) == 0x80) {
        continue;  // a continuation byte: the character began further back
      }
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? back : 0;
    }
    return 0;
  }

  bool Escaped(std::string_view rest) {
    while (!rest.empty()) {
      const std::size_t plain = std::min(rest.find_first_of(std::string_view("\"\\\n\0", 4)), rest.size());
      if (plain == 0) {
        if (!PutUnit(Escape(rest.front()))) {
          return false;
        }
        rest.remove_prefix(1);
        continue;
      }
      // As much of the plain run as the piece has room for, not cutting a UTF-8 character
      // (whose continuation bytes are at most three).
      std::size_t taken = std::min(plain, kPiece - m_pieceSize);
      for (int back = 0; back < 3 && taken > 0 && taken < plain && IsContinuation(rest[taken]); ++back) {
        --taken;
      }
      if (taken == 0 && !NextPiece()) {
        return false;
      }
      if (taken != 0 && !Put(rest.substr(0, taken))) {
        return false;
      }
      m_pieceSize += taken;
      rest.remove_prefix(taken);
    }
    return true;
  }

  static std::string_view Escape(char character) noexcept {
    switch (character) {
      case '"': return "\\\"";
      case '\\': return "\\\\";
      case '\n': return "\\n";
      default: return "\xE2\x90\x80";  // NUL: U+2400 SYMBOL FOR NULL
    }
  }

  static bool IsContinuation(char byte) noexcept { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

  // Writes an escape whole, in the current piece or, when it is full, in the next.
  bool PutUnit(std::string_view unit) {
    if (m_pieceSize + unit.size() > kPiece && !NextPiece()) {
      return false;
    }
    m_pieceSize += unit.size();
    return Put(unit);
  }

  // Closes the current piece and opens the next.
  bool NextPiece() {
    m_pieceSize = 0;
    return Put("\" + \"");
  }

  bool Put(std::string_view text) {
    const auto size = static_cast<std::streamsize>(text.size());
    return m_target.sputn(text.data(), size) == size;
  }

  void Restart() noexcept { setp(std::begin(m_buffer), std::end(m_buffer)); }

  std::streambuf& m_target;
  std::size_t m_pieceSize = 0;  // bytes in the quoted piece being written
  char m_buffer[256];
};

}  // namespace Detail

// Effects: writes `node`'s subtree to `out` as a Graphviz digraph, in pre-order: for each
//   node the line `  nK [label="..."];`, K its index in pre-order from 0 (`node` is n0),
//   then, but for n0, the line `  nP -> nK;` from its parent. So each node's edges come in
//   the order of its children, and `ordering=out` has Graphviz draw them so, left to right.
//   A label is `label(node)` written with `out`'s flags, precision and locale, and escaped
//   (see CDotEscapeBuffer), so the output is valid DOT whatever the labels hold: `"` and `\`
//   take a backslash, a newline becomes \n, a NUL byte U+2400 (the symbol for null), and a
//   label of more than 8192 bytes goes out as quoted pieces joined by `+`; other bytes pass
//   as they are. `node` may be any node of a tree of T,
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
    escaper.StartLabel();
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

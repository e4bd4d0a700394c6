// SPDX-License-Identifier: MIT
// Writes, with WriteDot, a graph whose labels are what Graphviz's own reader trips on when they
// are not escaped and split: a NUL byte, quotes, backslashes and newlines, UTF-8, and strings
// of 16 383 bytes and more. With --lengths it writes instead, one line per node in order, the
// length in bytes of each label that Graphviz keeps as it is (only plain bytes), or "-".

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tree/Dot.h"

namespace {

struct CLabelled : Types::CGenericTree<CLabelled> {
  explicit CLabelled(std::string label) : m_label(std::move(label)) {}
  virtual ~CLabelled() = default;
  CLabelled(const CLabelled&) = default;
  CLabelled* Clone() const override { return new CLabelled(*this); }
  std::string m_label;
};

std::vector<std::string> Labels() {
  std::string utf8;
  while (utf8.size() < 100'000) {
    utf8 += "abc\xC3\xA9\xE2\x82\xAC";  // é and €, so that pieces meet multibyte characters
  }
  std::string mixed;
  while (mixed.size() < 40'000) {
    mixed += "say \"hi\" C:\\dir\\ two\nlines ";
  }
  return {"",
          std::string(16'383, 'a'),
          std::string(16'384, 'b'),
          std::string(50'000, 'c'),
          utf8,
          std::string("nul\0in the middle", 17),
          mixed};
}

bool IsPlain(const std::string& label) { return label.find_first_of(std::string("\"\\\n\0", 4)) == std::string::npos; }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> labels = Labels();
  if (argc > 1 && std::strcmp(argv[1], "--lengths") == 0) {
    for (const std::string& label : labels) {
      std::cout << (IsPlain(label) ? std::to_string(label.size()) : "-") << '\n';
    }
    return 0;
  }
  CLabelled root(labels.front());
  for (std::size_t i = 1; i < labels.size(); ++i) {
    root.EmplaceChild(labels[i]);
  }
  Types::WriteDot(std::cout, root, &CLabelled::m_label);
  return std::cout ? 0 : 1;
}

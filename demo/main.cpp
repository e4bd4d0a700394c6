// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <iostream>

#include "demo/DemoTree.h"
#include "demo/Report.h"

int main() {
  CDemoTree tree = BuildDemoTree();
  WriteReport(tree);
  // At a terminal the report ends and the program seems to hang: say what it waits for.
  // Standard error, so that standard output stays the report; and nothing for a pipe or a
  // file, whose reader needs no hint.
  if (isatty(STDIN_FILENO) == 1) {
    std::cerr << "Type any non-blank character and Enter to exit (or end the input with Ctrl-D)."
              << std::endl;
  }
  char answer = 0;
  std::cin >> answer;  // waits for one non-blank character, or the end of input
  return 0;
}

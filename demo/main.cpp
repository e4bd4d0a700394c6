#include <iostream>

#include "demo/DemoTree.h"
#include "demo/Report.h"

int main() {
  CDemoTree tree = BuildDemoTree();
  WriteReport(tree);
  char answer = 0;
  std::cin >> answer;  // waits for one non-blank character, or the end of input
  return 0;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "nodes/Nodes.h"

// The fixed ten-node tree of the report. The head owns the whole tree; the other two
// pointers are views into it.
struct CDemoTree {
  std::unique_ptr<CNodeBase> m_head;
  CNodeBase* m_child1 = nullptr;
  CNodeBase* m_child2 = nullptr;
};

// Builds the tree in the report's order, so that the identifiers come out as 0 to 9 in a
// fresh process. Throws what allocation throws; nothing is leaked then.
CDemoTree BuildDemoTree();

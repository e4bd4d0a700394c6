// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tree/tests/TestTree.h"

// The demonstration tree's shape: 0(1(3 4) 2(5 6 7) 8 9), classes n/a/b as in the demo.
class DemoShape : public ::testing::Test {
 protected:
  TestTree::CNode& At(int label) { return *TestTree::Find(*m_tree, label); }
  const TestTree::CNode& ConstAt(int label) { return *TestTree::Find(*m_tree, label); }

  std::unique_ptr<TestTree::CNode> m_tree = TestTree::Parse(TestTree::kDemoShape);
};

// SPDX-License-Identifier: MIT
// Expression trees on Types::CGenericTree: (2 + 3 * 4) printed in infix and postfix order by
// visitors on two traversal strategies and evaluated by a third; then a symbolic expression
// simplified in place (operands inserted, moved, unwrapped and erased while iterating),
// printed with parentheses from the full-order walk, and drawn as an outline and as a
// Graphviz graph.

#include <loki/Visitor.h>

#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "tree/CloneUnique.h"
#include "tree/Dot.h"
#include "tree/GenericTree.h"
#include "tree/Outline.h"
#include "visitors/TraversalStrategies.h"

class CExpression : public Loki::BaseVisitable<>, public Types::CGenericTree<CExpression> {
 public:
  CExpression() = default;
  CExpression(const CExpression& other) : Loki::BaseVisitable<>(other), Types::CGenericTree<CExpression>(other) {}
  ~CExpression() override = default;
  virtual std::string Text() const = 0;  // a leaf's token, an operator's symbol
};

class CNumber : public CExpression {
 public:
  explicit CNumber(int value) : m_value(value) {}
  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
  CExpression* Clone() const override { return new CNumber(*this); }
  std::string Text() const override { return std::to_string(m_value); }
  int m_value;
};

class CVariable : public CExpression {
 public:
  explicit CVariable(std::string name) : m_name(std::move(name)) {}
  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
  CExpression* Clone() const override { return new CVariable(*this); }
  std::string Text() const override { return m_name; }
  std::string m_name;
};

// An operator over any number of operands, with the operand that changes nothing.
class COperator : public CExpression {
 public:
  virtual int Identity() const = 0;
};

class CSum : public COperator {
 public:
  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
  CExpression* Clone() const override { return new CSum(*this); }
  std::string Text() const override { return " + "; }
  int Identity() const override { return 0; }
};

class CProduct : public COperator {
 public:
  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
  CExpression* Clone() const override { return new CProduct(*this); }
  std::string Text() const override { return " * "; }
  int Identity() const override { return 1; }
};

// Writes a token per node, in the order of its strategy.
class CTokenWriter : public Loki::BaseVisitor,
                     public Loki::Visitor<CNumber>,
                     public Loki::Visitor<CSum>,
                     public Loki::Visitor<CProduct> {
 public:
  void Visit(CNumber& number) override { Write(std::to_string(number.m_value)); }
  void Visit(CSum&) override { Write("+"); }
  void Visit(CProduct&) override { Write("*"); }
  std::string m_text;

 private:
  void Write(const std::string& token) {
    if (!m_text.empty()) {
      m_text += ' ';
    }
    m_text += token;
  }
};

class CInfixWriter : public CTokenWriter, public Types::CVisitorLeftToRight<CInfixWriter, CExpression> {};
class CPostfixWriter : public CTokenWriter, public Types::CVisitorBottomToTop<CPostfixWriter, CExpression> {};

// Evaluates in post-order: each operator takes its operands' values off the stack.
class CEvaluator : public Loki::BaseVisitor,
                   public Loki::Visitor<CNumber>,
                   public Loki::Visitor<CSum>,
                   public Loki::Visitor<CProduct>,
                   public Types::CVisitorBottomToTop<CEvaluator, CExpression> {
 public:
  void Visit(CNumber& number) override { m_stack.push_back(number.m_value); }
  void Visit(CSum& sum) override { Combine(sum, 0, [](int a, int b) { return a + b; }); }
  void Visit(CProduct& product) override { Combine(product, 1, [](int a, int b) { return a * b; }); }
  std::vector<int> m_stack;

 private:
  template <class TOperation>
  void Combine(const CExpression& node, int value, TOperation operation) {
    for (std::size_t i = 0; i < node.GetChildCount(); ++i) {
      value = operation(value, m_stack.back());
      m_stack.pop_back();
    }
    m_stack.push_back(value);
  }
};

// Infix with parentheses around every operator but the outermost. The full-order walk says
// when an operator's operands begin and end, so no stack is needed.
std::string Parenthesised(const CExpression& root) {
  std::string text;
  for (auto [node, leaving] : root.fullorder_subtree()) {
    if (!leaving && node != &root && node->GetPrevSibling() != nullptr) {
      text += node->GetParent()->Text();
    }
    if (node->IsLeaf()) {
      text += leaving ? "" : node->Text();
    } else if (node != &root) {
      text += leaving ? ")" : "(";
    }
  }
  return text;
}

// Rewrites the operands of one operator, which are simplified already: an operand that is the
// same operator gives it its own operands ((a + (b + c)) is a + b + c), an identity operand
// goes (x * 1 is x), and an operator with one operand left is replaced by that operand.
void SimplifyOperands(CExpression& node) {
  const auto* op = dynamic_cast<const COperator*>(&node);
  if (op == nullptr) {
    return;
  }
  for (auto it = node.begin(); it != node.end();) {
    CExpression* operand = *it;
    const auto* number = dynamic_cast<const CNumber*>(operand);
    const bool sameOperator = typeid(*operand) == typeid(node);
    const bool single = dynamic_cast<const COperator*>(operand) != nullptr && operand->GetChildCount() == 1;
    if (sameOperator || single) {
      const auto next = std::next(it);
      const std::unique_ptr<CExpression> emptied = node.UnwrapChild(it);  // its operands in its place, in order
      it = next;
    } else if (number != nullptr && number->m_value == op->Identity()) {
      it = node.EraseChild(it);
    } else {
      ++it;
    }
  }
}

int main() {
  auto expression = std::make_unique<CSum>();
  expression->AddChild(std::make_unique<CNumber>(2));
  auto product = std::make_unique<CProduct>();
  product->AddChild(std::make_unique<CNumber>(3));
  product->AddChild(std::make_unique<CNumber>(4));
  expression->AddChild(std::move(product));

  CInfixWriter infix;
  infix.Traverse(expression.get());
  CPostfixWriter postfix;
  postfix.Traverse(expression.get());
  // The evaluator works on a copy, which CloneUnique hands over owned and typed: a CSum.
  const std::unique_ptr<CSum> copy = Types::CloneUnique(*expression);
  CEvaluator evaluator;
  evaluator.Traverse(copy.get());

  int numbers = 0;
  for ([[maybe_unused]] const CNumber* number : std::as_const(*expression).typed_subtree<CNumber>()) {
    ++numbers;
  }
  const auto products = std::distance(expression->typed_deep_begin<CProduct>(), expression->typed_deep_end<CProduct>());

  std::cout << "infix: " << infix.m_text << '\n'
            << "postfix: " << postfix.m_text << '\n'
            << "value: " << evaluator.m_stack.back() << '\n'
            << "numbers: " << numbers << ", products: " << products << '\n';

  // x * (y + 0 + (z + 3)) * (1 * w) * (v), built as written, then the simplifier applied to
  // every operator, operands first (it changes only what the post-order walk has finished).
  CProduct symbolic;
  symbolic.EmplaceChild<CVariable>("x");
  CSum& sum = symbolic.EmplaceChild<CSum>();
  sum.EmplaceChild<CVariable>("y");
  sum.EmplaceChild<CNumber>(0);
  CSum& inner = sum.EmplaceChild<CSum>();
  inner.EmplaceChild<CVariable>("z");
  inner.EmplaceChild<CNumber>(3);
  CProduct& scaled = symbolic.EmplaceChild<CProduct>();
  scaled.EmplaceChild<CNumber>(1);
  scaled.EmplaceChild<CVariable>("w");
  symbolic.EmplaceChild<CSum>().EmplaceChild<CVariable>("v");
  std::cout << "before: " << Parenthesised(symbolic) << '\n';
  for (CExpression* node : symbolic.postorder_subtree()) {
    SimplifyOperands(*node);
  }
  std::cout << "simplified: " << Parenthesised(symbolic) << '\n';
  // Constants to the front: the sum's 3 moves before its first operand, and a factor 2 is
  // inserted before the product's first.
  CExpression& firstSum = **symbolic.typed_children<CSum>().begin();
  firstSum.MoveChild(firstSum.begin(), *firstSum.typed_children<CNumber>().begin());
  symbolic.InsertChild(symbolic.begin(), std::make_unique<CNumber>(2));
  std::cout << "reordered: " << Parenthesised(symbolic) << '\n';

  // The tree itself, drawn for a person and for Graphviz.
  const auto label = [](const CExpression& node) {
    const std::string text = node.Text();
    return node.IsLeaf() ? text : text.substr(1, 1);  // an operator's symbol without its spaces
  };
  std::cout << "outline:\n";
  Types::WriteOutline(std::cout, symbolic, label);
  std::cout << "dot:\n";
  Types::WriteDot(std::cout, symbolic, label);
  return 0;
}

// (2 + 3 * 4) as a tree of expression nodes on Types::CGenericTree, printed in infix and
// postfix order by visitors on two traversal strategies, evaluated by a third, and inspected
// with typed iterators and ranges.

#include <loki/Visitor.h>

#include <iostream>
#include <memory>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tree/GenericTree.h"
#include "visitors/TraversalStrategies.h"

class CExpression : public Loki::BaseVisitable<>, public Types::CGenericTree<CExpression> {
 public:
  CExpression() = default;
  CExpression(const CExpression& other) : Loki::BaseVisitable<>(other), Types::CGenericTree<CExpression>(other) {}
  ~CExpression() override = default;
};

class CNumber : public CExpression {
 public:
  explicit CNumber(int value) : m_value(value) {}
  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
  CExpression* Clone() const override { return new CNumber(*this); }
  int m_value;
};

class CSum : public CExpression {
 public:
  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
  CExpression* Clone() const override { return new CSum(*this); }
};

class CProduct : public CExpression {
 public:
  void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
  CExpression* Clone() const override { return new CProduct(*this); }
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
  void Write(const std::string& token) { m_text += (m_text.empty() ? "" : " ") + token; }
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
  // The evaluator works on a copy: Clone() hands the caller a tree it owns.
  const std::unique_ptr<CExpression> copy(expression->Clone());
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
  return 0;
}

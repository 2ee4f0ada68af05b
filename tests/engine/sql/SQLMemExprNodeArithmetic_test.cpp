/*
 * Tests the arithmetic expression node, built by Op from an operator and up to three operand
 * nodes. Each case evaluates the node twice and checks both the text of its value and the result
 * type it declares. Other tests check that operands are left unchanged and that RANDOM stays in
 * its range. They also check the errors raised on evaluation, and CUMSUM and CUMPROD, which carry
 * a running value across successive evaluations of the same node.
 */
#include "engine/sql/SQLMemExprNodeArithmetic.h"

#include <gtest/gtest.h>

#include <functional>

#include "ExprTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"

namespace {

using ArithmeticTest = OneTableTest;
using Node = std::unique_ptr<TSQLMemExprNode>;

// The first operand goes to the constructor and the others are added as children in order. A null
// first operand is passed through as well, which gives RANDOM its form with no argument and gives
// the running operators their zero-children error.
Node Op(Byte op, Node first, Node second = nullptr, Node third = nullptr) {
  auto node = std::make_unique<TSQLMemExprNodeArithmetic>(op, std::move(first));
  if (second != nullptr) node->AddChild(std::move(second));
  if (third != nullptr) node->AddChild(std::move(third));
  return node;
}

TEST_F(ArithmeticTest, OperatorsGiveTheirValuesAndResultTypes) {
  // The cases show several rules. "+" concatenates when it meets text (1 + '2' gives "12"). A NULL
  // first operand of "+" yields the second operand, while a NULL second operand yields NULL.
  // Integer "/" truncates to Integer (7 / 2 is 3). ROUND takes halves to even (2.5 to 2, 3.5 to
  // 4), and MOD keeps the dividend's sign (-7 mod 3 is -1). A second argument to ROUND or TRUNC
  // makes the result a double.
  const struct {
    const char* name;
    std::function<Node()> make;
    const char* value;
    Integer type;
  } cases[] = {
      {"1 + 2 + 3", [] { return Op(opPlus, Int(1), Int(2), Int(3)); }, "6", sftLargeInt},
      {"Age + 1", [this] { return Op(opPlus, Field("Age"), Int(1)); }, "31", sftLargeInt},
      {"NULL + 5", [] { return Op(opPlus, NullOf(edtInteger), Int(5)); }, "5", sftLargeInt},
      {"5 + NULL", [] { return Op(opPlus, Int(5), NullOf(edtInteger)); }, "NULL", sftLargeInt},
      {"1 + '2' concatenates", [] { return Op(opPlus, Int(1), Text("2")); }, "12", sftVarchar},
      {"1 + 2.5", [] { return Op(opPlus, Int(1), Dbl(2.5)); }, "3.5", sftDouble},
      {"-Age", [this] { return Op(opNegate, Field("Age")); }, "-30", sftLargeInt},
      {"6 * 7", [] { return Op(opMultiply, Int(6), Int(7)); }, "42", sftLargeInt},
      {"7 / 2", [] { return Op(opDivide, Int(7), Int(2)); }, "3", sftInteger},
      // Integers of every width are carried in 64 bits by "+", "-" and "*".
      {"2147483647 + 2147483647", [] { return Op(opPlus, Int(2147483647), Int(2147483647)); }, "4294967294", sftLargeInt},
      {"65536 * 65536", [] { return Op(opMultiply, Int(65536), Int(65536)); }, "4294967296", sftLargeInt},
      {"-(-2147483648)", [] { return Op(opNegate, Int(-2147483647 - 1)); }, "2147483648", sftLargeInt},
      {"ABS(-4)", [] { return Op(opAbs, Int(-4)); }, "4", sftLargeInt},
      {"CEIL(2.1)", [] { return Op(opCeil, Dbl(2.1)); }, "3", sftLargeInt},
      {"FLOOR(2.9)", [] { return Op(opFloor, Dbl(2.9)); }, "2", sftLargeInt},
      {"MOD(-7, 3)", [] { return Op(opMod, Int(-7), Int(3)); }, "-1", sftLargeInt},
      {"POWER(2, 10)", [] { return Op(opPower, Int(2), Int(10)); }, "1024", sftLargeInt},
      {"POWER(2, 0.5)", [] { return Op(opPower, Int(4), Dbl(0.5)); }, "2", sftDouble},
      {"ROUND(2.5)", [] { return Op(opRound, Dbl(2.5)); }, "2", sftLargeInt},
      {"ROUND(3.5)", [] { return Op(opRound, Dbl(3.5)); }, "4", sftLargeInt},
      {"ROUND(2.567, 2)", [] { return Op(opRound, Dbl(2.567), Int(2)); }, "2.57", sftDouble},
      {"TRUNC(-2.9)", [] { return Op(opTrunc, Dbl(-2.9)); }, "-2", sftLargeInt},
      {"TRUNC(2.567, 1)", [] { return Op(opTrunc, Dbl(2.567), Int(1)); }, "2.5", sftDouble},
      {"SIGN(-5)", [] { return Op(opSign, Int(-5)); }, "-1", sftInteger},
      {"~0", [] { return Op(opBitNot, Int(0)); }, "-1", sftInteger},
      {"6 & 3", [] { return Op(opBitAnd, Int(6), Int(3)); }, "2", sftInteger},
      {"6 | 3", [] { return Op(opBitOr, Int(6), Int(3)); }, "7", sftInteger},
      {"1 << 4", [] { return Op(opShiftLeft, Int(1), Int(4)); }, "16", sftInteger},
      {"16 >> 2", [] { return Op(opShiftRight, Int(16), Int(2)); }, "4", sftInteger},
      {"6 ^ 3", [] { return Op(opXor, Int(6), Int(3)); }, "5", sftInteger},
      {"HEX(255)", [] { return Op(opHex, Int(255)); }, "000000FF", sftChar},
      {"HEX(255, 2)", [] { return Op(opHex, Int(255), Int(2)); }, "0x000000ff", sftChar},
      {"HEX('AB', 1)", [] { return Op(opHex, Text("AB"), Int(1)); }, "$4142", sftChar},
  };
  // HEX pads to eight hex digits, and its second argument picks the form: 2 gives lowercase digits
  // with 0x, and 1 gives a $ prefix. Text is shown by its bytes, so 'AB' becomes 4142.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node node = c.make();
    EXPECT_EQ(TextOf(node->Evaluate()), c.value);
    // The declared type must match what the value needs. For example, "+" on two Integer constants
    // declares sftLargeInt.
    EXPECT_EQ(node->GetResultType(), c.type);
    EXPECT_EQ(TextOf(node->Evaluate()), c.value) << "a second evaluation gives the same";
  }
}

TEST_F(ArithmeticTest, OperandsAreNotChangedByTheOperators) {
  // The node borrows its first operand's value: the operation must not write into the operand.
  Node sum = Op(opPlus, Int(1), Field("Age"));
  // Evaluating twice checks that the sum is not written into the first operand. If it were, the
  // operand would become 31 and the second result would be 61.
  EXPECT_EQ(TextOf(sum->Evaluate()), "31");
  EXPECT_EQ(TextOf(sum->Evaluate()), "31");
  // Child(0) is the constant 1 passed first, and it must still read 1.
  EXPECT_EQ(TextOf(sum->Child(0).Evaluate()), "1");
}

TEST_F(ArithmeticTest, RandomDrawsInItsRange) {
  // With no argument, RANDOM draws an extended value in [0, 1). With an argument n, it draws an
  // integer in [0, n).
  Node unit = Op(opRandom, nullptr);
  Node upToTen = Op(opRandom, Int(10));
  EXPECT_EQ(unit->GetResultType(), sftExtended);
  EXPECT_EQ(upToTen->GetResultType(), sftInteger);
  // Fifty draws of each check only the bounds, not how the values spread.
  for (int i = 0; i < 50; ++i) {
    const double f = unit->Evaluate().GetAsDouble();
    EXPECT_TRUE(f >= 0 && f < 1) << f;
    const Integer n = upToTen->Evaluate().GetAsInteger();
    EXPECT_TRUE(n >= 0 && n < 10) << n;
  }
}

TEST_F(ArithmeticTest, ErrorsOfTheArithmeticNode) {
  // Each error is raised by Evaluate, not by building the node. "||" is not handled here and
  // counts as an unknown operator.
  ExpectEngineError([] { Op(opDivide, Int(7), Int(0))->Evaluate(); }, SQLMemCode::VariantDivideDivisionError,
                    "Division error: Division by zero - Native error: 30128");
  ExpectEngineError([] { Op(opConcat, Int(1), Int(2))->Evaluate(); },
                    SQLMemCode::ExprNodeArithmeticEvaluateUnknownOperator,
                    "Unknown operator: '||' - Native error: 30121");
  // With no child, CUMSUM and CUMPROD each report the operand count under a code of their own.
  // With a text child, they report a non-numeric argument instead.
  ExpectEngineError([] { Op(opCumSum, nullptr)->Evaluate(); },
                    SQLMemCode::ExprNodeArithmeticEvaluateRunningInvalidOperandCountCumSum,
                    "Invalid number of parameters in expression. Operator = CUMSUM, Children.Count = 0, Expected "
                    "Children.Count = 1 - Native error: 11766");
  ExpectEngineError([] { Op(opCumProd, nullptr)->Evaluate(); },
                    SQLMemCode::ExprNodeArithmeticEvaluateRunningInvalidOperandCountOther,
                    "Invalid number of parameters in expression. Operator = CUMPROD, Children.Count = 0, Expected "
                    "Children.Count = 1 - Native error: 11767");
  ExpectEngineError([] { Op(opCumSum, Text("x"))->Evaluate(); },
                    SQLMemCode::ExprNodeArithmeticEvaluateRunningNotNumericArgumentCumSum,
                    "Not numeric argument in numeric operator 'CUMSUM' - Native error: 11765");
  ExpectEngineError([] { Op(opCumProd, Text("x"))->Evaluate(); },
                    SQLMemCode::ExprNodeArithmeticEvaluateRunningNotNumericArgumentOther,
                    "Not numeric argument in numeric operator 'CUMPROD' - Native error: 11768");
}

// The running sum and product over rows, a constant standing for the row's value.
TEST_F(ArithmeticTest, CumulativeSumsAndProductsRunOverTheRows) {
  const struct {
    Byte op;
    std::vector<const char*> rows;  // "NULL" or an integer; "2.5" a double
    std::vector<const char*> results;
    Integer type;
  } cases[] = {
      {opCumSum, {"1", "NULL", "2"}, {"1", "1", "3"}, sftLargeInt},
      {opCumSum, {"NULL", "4", "NULL"}, {"0", "4", "4"}, sftLargeInt},
      {opCumSum, {"2.5", "1.5"}, {"2.5", "4"}, sftDouble},
      {opCumProd, {"2", "3"}, {"2", "6"}, sftLargeInt},
      {opCumProd, {"NULL", "3", "NULL", "2"}, {"1", "3", "3", "6"}, sftLargeInt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << OperatorName(c.op) << " from " << c.rows.front());
    // The constant's type comes from the first row: a double when that row's text has a '.',
    // otherwise an integer.
    auto row = std::make_unique<TSQLMemExprNodeConst>(TSQLMemVariant(std::string(c.rows.front()).find('.') != std::string::npos
                                                                         ? edtDouble
                                                                         : edtInteger));
    // The raw pointer is kept so that each row's value can be set after ownership has moved into
    // the node.
    TSQLMemExprNodeConst* rowValue = row.get();
    TSQLMemExprNodeArithmetic node(c.op, std::move(row));
    // The result type is known before any row: a large integer over an integer operand, a double
    // over a double.
    EXPECT_EQ(node.GetResultType(), c.type);
    // The running value lives in the node across calls. CUMSUM over 1, NULL, 2 gives 1, 1, 3,
    // since a NULL adds nothing, and over NULL, 4, NULL it starts at 0. CUMPROD over NULL, 3,
    // NULL, 2 starts at 1 and gives 1, 3, 3, 6.
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::string text = c.rows[i];
      // The new value takes the constant's own type, and for "NULL" it is set without any text.
      TSQLMemVariant v(rowValue->Value().DataType());
      if (text != "NULL") v.SetAsString(text);
      rowValue->SetValue(v);
      EXPECT_EQ(TextOf(node.Evaluate()), c.results[i]) << "row " << i;
    }
  }
}

}  // namespace

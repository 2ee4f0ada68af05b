/*
 * Checks TSQLMemExprNodeComparison on a one-table fixture whose record holds Age 30 and a NULL
 * Score. Each case builds a comparison node from two operand nodes, resets it where the test needs
 * that, evaluates it and maps the result to a truth value. The cases cover NULL handling with the
 * raw-NULL flag on and off, IS NULL and IS NOT NULL, and locale text order under the
 * case-insensitive and partial flags. They also cover unknown operator codes, the one-time
 * narrowing of a wide constant, join-condition detection over two column sources, and whether an
 * index serves the comparison.
 */
#include "engine/sql/SQLMemExprNodeComparison.h"

#include <gtest/gtest.h>

#include "ExprTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemSchema.h"

namespace {

// Adds to OneTableTest a parser for operand text and a helper that builds, resets and evaluates
// one comparison. Compare passes its bool as the node's fourth constructor argument, which the
// cases below use as the raw-NULL switch.
class ComparisonTest : public OneTableTest {
 protected:
  // "Age" (30) and "Score" (NULL) are fields of the record, "NULL" an integer NULL, else a number.
  std::unique_ptr<TSQLMemExprNode> Operand(const char* text) {
    const std::string s = text;
    if (s == "Age" || s == "Score") return Field(text);
    if (s == "NULL") return NullOf(edtInteger);
    // Any other text must be a decimal integer, because std::stoi throws std::invalid_argument
    // otherwise; "5" gives Int(5).
    return Int(std::stoi(s));
  }
  Truth Compare(Byte op, const char* left, const char* right, bool rawNull) {
    // The last two flags are false, so these comparisons use neither the case-insensitive rule nor
    // the partial rule that are tested further down.
    TSQLMemExprNodeComparison node(op, Operand(left), Operand(right), rawNull, false, false);
    // Reset runs before every evaluation, in the same order the wide-constant test relies on,
    // where Reset is the step that converts the constant.
    node.Reset();
    return TruthOf(node.Evaluate());
  }
};

// SQL statements and filters (raw NULL): a NULL side makes every comparison false except "<>".
// Locate and foreign keys: NULL sorts before every value and equals NULL. Never NULL itself.
TEST_F(ComparisonTest, NullComparesBySQLRulesOrByLocateRules) {
  // Each row is checked twice, once with raw NULL on (column sql) and once with it off (column
  // locate). For example, Score < 5 is false under SQL rules but true under locate rules, because
  // there NULL sorts before 5.
  const struct {
    const char* left;
    Byte op;
    const char* right;
    Truth sql, locate;
  } cases[] = {
      {"Score", opEqual, "NULL", F, T},          {"Score", opNotEqual, "NULL", T, F},
      {"Score", opEqual, "5", F, F},             {"Score", opNotEqual, "5", T, T},
      {"Score", opLess, "5", F, T},              {"Score", opGreater, "5", F, F},
      {"Score", opLessOrEqual, "5", F, T},       {"Score", opGreaterOrEqual, "5", F, F},
      {"5", opGreater, "Score", F, T},           {"5", opNotEqual, "Score", T, T},
      {"Score", opGreaterOrEqual, "Score", F, T}, {"NULL", opLessOrEqual, "NULL", F, T},
      {"Age", opEqual, "30", T, T},              {"Age", opNotEqual, "30", F, F},
      {"Age", opGreaterOrEqual, "5", T, T},      {"Age", opLess, "5", F, F},
      {"5", opLess, "Age", T, T},                {"Age", opLessOrEqual, "30", T, T},
  };
  for (const auto& c : cases) {
    // The trace prints the case as left, operator, right, so a failing row names itself.
    SCOPED_TRACE(testing::Message() << c.left << " " << OperatorName(c.op) << " " << c.right);
    // TruthName turns both truth values into text, so a mismatch prints readable names instead of
    // raw values.
    EXPECT_EQ(TruthName(Compare(c.op, c.left, c.right, true)), TruthName(c.sql)) << "SQL";
    EXPECT_EQ(TruthName(Compare(c.op, c.left, c.right, false)), TruthName(c.locate)) << "Locate";
  }
}

// IS NULL and IS NOT NULL decide from the left operand alone. The right operand is either a
// varchar NULL or nullptr, and it never changes the result; Age IS NOT NULL with a NULL right
// operand is still true.
TEST_F(ComparisonTest, IsNullLooksAtTheLeftOperandOnly) {
  const struct {
    Byte op;
    const char* operand;
    bool withRight;
    Truth expected;
  } cases[] = {
      {opIsNull, "Score", false, T}, {opIsNull, "Age", false, F},    {opIsNull, "NULL", true, T},
      {opIsNotNull, "Score", true, F}, {opIsNotNull, "Age", true, T}, {opIsNotNull, "NULL", false, F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.operand << " " << OperatorName(c.op));
    // Reset is not called here, unlike in Compare, and the IS NULL node still evaluates.
    TSQLMemExprNodeComparison node(c.op, Operand(c.operand), c.withRight ? NullOf(edtVarchar) : nullptr, true, false,
                                   false);
    EXPECT_EQ(TruthName(TruthOf(node.Evaluate())), TruthName(c.expected));
  }
}

// Text compares in the locale's order: 'a' < 'B' holds even though the byte of 'a' is above that
// of 'B'. The case-insensitive flag makes B equal b. The partial flag lets the left text match
// when it begins with the right text, so Anna = An is true but An = Anna is false.
TEST_F(ComparisonTest, TextComparesByTheLocaleWithTheNodesCaseAndPartialRules) {
  const struct {
    const char* left;
    Byte op;
    const char* right;
    bool caseInsensitive, partial;
    Truth expected;
  } cases[] = {
      {"B", opEqual, "b", false, false, F},  {"B", opEqual, "b", true, false, T},
      {"a", opLess, "B", false, false, T},   // the locale's order, not the bytes'
      {"Anna", opEqual, "An", false, true, T}, {"Anna", opEqual, "an", false, true, F},
      {"Anna", opEqual, "an", true, true, T},  {"Anna", opEqual, "An", false, false, F},
      {"An", opEqual, "Anna", false, true, F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << OperatorName(c.op) << " " << c.right << (c.caseInsensitive ? " nocase" : "")
                                    << (c.partial ? " partial" : ""));
    // The fifth and sixth constructor arguments are the case-insensitive flag and the partial
    // flag.
    TSQLMemExprNodeComparison node(c.op, Text(c.left), Text(c.right), true, c.caseInsensitive, c.partial);
    EXPECT_EQ(TruthName(TruthOf(node.Evaluate())), TruthName(c.expected));
  }
}

// An operator code the comparison does not handle raises 30117 when Evaluate runs, not when the
// node is built. The message names opNot as NOT, while code 19 is reported as 'unknown'.
TEST_F(ComparisonTest, AnotherOperatorCodeRaises30117) {
  TSQLMemExprNodeComparison notNode(opNot, Int(1), Int(1), true, false, false);
  ExpectEngineError([&] { notNode.Evaluate(); }, SQLMemCode::ExprNodeComparisonEvaluateUnknownOperator,
                    "Unknown operator: 'NOT' - Native error: 30117");
  TSQLMemExprNodeComparison unused(19, Int(1), Int(1), true, false, false);
  ExpectEngineError([&] { unused.Evaluate(); }, SQLMemCode::ExprNodeComparisonEvaluateUnknownOperator,
                    "Unknown operator: 'unknown' - Native error: 30117");
}

// A wide constant compared with the eight-bit field Name becomes eight-bit varchar text on Reset.
// A second Reset leaves its generation unchanged, so the conversion happens once per node and not
// once per record. Against the wide field WName the constant stays wide.
TEST_F(ComparisonTest, AWideConstantMeetsAnEightBitFieldAsEightBitTextOnce) {
  TSQLMemExprNodeComparison narrowField(opEqual, WideText(u"Anna"), Field("Name"), true, false, false);
  // ConstOperand exposes the constant child, so its value and generation can be inspected after
  // Reset.
  TSQLMemExprNodeConst* constant = narrowField.ConstOperand();
  narrowField.Reset();
  EXPECT_EQ(constant->Value().DataType(), edtVarchar);
  EXPECT_EQ(constant->Value().GetAsString(), "Anna");
  // The generation changes whenever a constant's value is replaced, as the SetValue case in the
  // field test shows. An equal generation after the second Reset therefore means nothing was
  // converted again.
  const std::uint64_t generation = constant->ValueGeneration();
  narrowField.Reset();
  EXPECT_EQ(constant->ValueGeneration(), generation) << "converted once, not per record";
  EXPECT_EQ(TruthOf(narrowField.Evaluate()), T);

  TSQLMemExprNodeComparison wideField(opEqual, Field("WName"), WideText(u"Anna"), true, false, false);
  wideField.Reset();
  EXPECT_EQ(wideField.ConstOperand()->Value().DataType(), edtWideVarchar) << "a wide field keeps a wide constant";
  EXPECT_EQ(TruthOf(wideField.Evaluate()), T);
}

// Two operators: A (ID, X) and B (ID, Y).
TEST_F(ComparisonTest, JoinConditionsEquateOneColumnOfEachSide) {
  // Each column is given as table, name, field type, size and attribute, following the order the
  // field test reads them back in.
  TestColumnSource left({{"A", "ID", sftInteger, 0, 0}, {"A", "X", sftInteger, 0, 0}});
  TestColumnSource right({{"B", "ID", sftInteger, 0, 0}, {"B", "Y", sftInteger, 0, 0}});
  // Splits an optional table qualifier at the first dot: "A.ID" gives table A and field ID, and
  // "X" gives an empty table and field X. The null first argument means the field has no cursor.
  auto field = [](const char* qualified) {
    const std::string s = qualified;
    const std::size_t dot = s.find('.');
    return std::make_unique<TSQLMemExprNodeField>(nullptr, dot == std::string::npos ? "" : s.substr(0, dot),
                                                  dot == std::string::npos ? s : s.substr(dot + 1));
  };
  // A join condition is an equality whose two fields resolve to one column on each source, in
  // either order and with table names in any case. X = A.ID has both fields on the left source, X
  // <> Y is not an equality, and Z, found on neither source, gives false without an error. An
  // unqualified ID exists on both sources, so it raises the ambiguity code for the operand it sits
  // in.
  const struct {
    const char* left;
    Byte op;
    const char* right;
    bool join;
    TSQLMemErrorCode error;
  } cases[] = {
      {"A.ID", opEqual, "B.ID", true, kNoEngineError},
      {"b.id", opEqual, "a.id", true, kNoEngineError},
      {"X", opEqual, "Y", true, kNoEngineError},
      {"X", opEqual, "A.ID", false, kNoEngineError},
      {"X", opNotEqual, "Y", false, kNoEngineError},
      {"Z", opEqual, "Y", false, kNoEngineError},
      {"ID", opEqual, "Y", false, SQLMemCode::ExprNodeComparisonIsJoinConditionFindFirstOperand},
      {"X", opEqual, "ID", false, SQLMemCode::ExprNodeComparisonIsJoinConditionFindSecondOperand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << OperatorName(c.op) << " " << c.right);
    TSQLMemExprNodeComparison node(c.op, field(c.left), field(c.right), true, false, false);
    // Rows with kNoEngineError take the else branch, so that code compares equal to zero.
    if (c.error != 0)
      ExpectEngineError([&] { (void)node.IsJoinCondition(&left, &right); }, c.error,
                        "Ambiguous field reference to 'ID' - Native error: " + std::to_string(c.error.Value()));
    else
      EXPECT_EQ(node.IsJoinCondition(&left, &right), c.join);
  }
  // A comparison with a constant operand answers false, and so does an AND node, which is not a
  // comparison at all.
  TSQLMemExprNodeComparison withConstant(opEqual, field("X"), Int(1), true, false, false);
  EXPECT_FALSE(withConstant.IsJoinCondition(&left, &right));
  TSQLMemExprNodeBoolean notAComparison(opAnd, true, false, field("X"), field("Y"));
  EXPECT_FALSE(notAComparison.IsJoinCondition(&left, &right));
}

// An index on the single column SCORE serves Score = 1 but not Score IS NULL. The upper-case
// column name is enough to match the field written as Score.
TEST_F(ComparisonTest, NullTestsAreNotServedByAnIndex) {
  TSQLMemIndexDef byScore;
  byScore.SetColumnCount(1);
  byScore.GetColumn(0).Name = "SCORE";
  TSQLMemExprNodeComparison isNull(opIsNull, Field("Score"), NullOf(edtInteger), true, false, false);
  EXPECT_FALSE(isNull.IsIndexUsableForComparison(byScore));
  TSQLMemExprNodeComparison equal(opEqual, Field("Score"), Int(1), true, false, false);
  EXPECT_TRUE(equal.IsIndexUsableForComparison(byScore));
}

}  // namespace

/*
 * Checks the behaviour shared by all expression nodes: operator names, result types folded from
 * the children, result sizes by operator, and the walks that carry aggregation calls, parameter
 * collection and unresolved-field checks down a tree. It also covers the last-child field-list
 * lookup and the name-list splitter. Three small subclasses provide nodes for these tests:
 * PlainNode only forwards, HexNode reports Char, and AggregateProbe counts the aggregation calls
 * that reach it.
 */
#include "engine/sql/SQLMemExprNode.h"

#include <gtest/gtest.h>

#include "ExprTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "vcl/rtl/Strings.h"

namespace {

// A node of any operator code that only forwards, as the function and aggregate nodes do for what
// they do not override. It counts the aggregation calls it receives.
class PlainNode : public TSQLMemExprNode {
 public:
  using TSQLMemExprNode::TSQLMemExprNode;
  // Returns its own default value; the tests below call only the inherited type, size and walk
  // methods.
  TSQLMemVariant& Evaluate() override { return value_; }
};

// HEX gives Char text whatever its operand is.
class HexNode : public PlainNode {
 public:
  using PlainNode::PlainNode;
  // The HEX size cases below rely on this Char type; the base node would fold the operand's type
  // instead.
  Integer GetResultType() const override { return sftChar; }
};

class AggregateProbe : public PlainNode {
 public:
  // Picks COUNT(*) or SUM as its code, so the operator matches what HasCountAll answers.
  explicit AggregateProbe(bool countAll) : PlainNode(countAll ? opCountAll : opSum, true, false), countAll_(countAll) {}
  bool IsAggregated() const override { return true; }
  bool HasCountAll() const override { return countAll_; }
  // These counters show whether a walk over the tree reached this node: starts counts
  // StartAggregation calls, accumulated adds up the weights passed in.
  void StartAggregation() override { ++starts; }
  void Accumulate(Integer weight) override { accumulated += weight; }
  Integer starts = 0;
  Integer accumulated = 0;

 private:
  bool countAll_;
};

// Builds a constant holding v with a chosen data type, so a test can set the integer width that
// type folding and HEX sizing see.
std::unique_ptr<TSQLMemExprNodeConst> Typed(Byte dataType, Integer v) {
  TSQLMemVariant value(dataType);
  value.SetAsInteger(v);
  return std::make_unique<TSQLMemExprNodeConst>(value);
}

// Makes a fixed-width text constant (edtChar), where Text() gives the variable text of the size
// cases.
std::unique_ptr<TSQLMemExprNodeConst> Char(const char* v) {
  TSQLMemVariant value(edtChar);
  value.SetAsString(v);
  return std::make_unique<TSQLMemExprNodeConst>(value);
}

using ExprNodeTest = OneTableTest;

// Only codes with a printed name give text. IN, BETWEEN, most function codes and values such as 0,
// 19, 255 or -1 all give "unknown".
TEST(ExprNodeNames, OperatorNamesPrintTheOperatorOrUnknown) {
  const struct {
    Integer op;
    const char* name;
  } cases[] = {
      {opEqual, "="},          {opNotEqual, "<>"},  {opLessOrEqual, "<="},        {opNot, "NOT"},
      {opOr, "OR"},            {opIn, "unknown"},   {opNotBetween, "unknown"},    {opLike, "LIKE"},
      {opNotLike, "NOT LIKE"}, {opIsNullFunction, "ISNULL"}, {opIsNull, "IS NULL"}, {opIsNotNull, "IS NOT NULL"},
      {opPlus, "+"},           {opNegate, "-"},     {opDivide, "/"},              {opConcat, "||"},
      {opUpper, "UPPER"},      {opRTrim, "RTRIM"},  {opLength, "unknown"},        {opSubstring, "unknown"},
      {opSum, "SUM"},          {opCountAll, "COUNT(*)"}, {opSysDate, "unknown"},  {opMSecond, "unknown"},
      {opAbs, "unknown"},      {opHex, "unknown"},  {opToBlob, "unknown"},        {opCumSum, "CUMSUM"},
      {opCumProd, "CUMPROD"},  {opGroupConcat, "GROUP_CONCAT"},
      {0, "unknown"},          {19, "unknown"},     {20, "unknown"},              {79, "unknown"},
      {255, "unknown"},        {-1, "unknown"},
  };
  // The code is streamed on failure so the case that broke is named.
  for (const auto& c : cases) EXPECT_STREQ(OperatorName(c.op), c.name) << c.op;
}

TEST_F(ExprNodeTest, ResultTypesFoldTheChildrenAndRaiseWithoutOne) {
  // Integer and LargeInt fold to the wider LargeInt.
  PlainNode sum(opPlus, true, false, Typed(edtInteger, 1), Typed(edtLargeInt, 2));
  EXPECT_EQ(sum.GetResultType(), sftLargeInt);
  // A field joins the fold as well; with a Double among the operands the result is Double.
  PlainNode withField(opPlus, true, false, Field("Age"), Typed(edtSmallInt, 2), Typed(edtDouble, 1));
  EXPECT_EQ(withField.GetResultType(), sftDouble);

  // With no child there is nothing to fold, so the type can't be found and the call raises.
  PlainNode empty(opRandom, true, false);
  ExpectEngineError([&] { (void)empty.GetResultType(); },
                    SQLMemCode::ExprNodeGetResultTypeCannotDetermineExpressionType,
                    "Cannot determine expression type - Native error: 30283");
  // A NULL of no type adds no type either, so this raises the same error.
  PlainNode untyped(opPlus, true, false, NullOf(edtNone));
  ExpectEngineError([&] { (void)untyped.GetResultType(); },
                    SQLMemCode::ExprNodeGetResultTypeCannotDetermineExpressionType,
                    "Cannot determine expression type - Native error: 30283");

  // Conditions are Boolean whatever their operands are.
  TSQLMemExprNodeComparison comparison(opEqual, Field("Name"), Text("x"), true, false, false);
  EXPECT_EQ(comparison.GetResultType(), sftBoolean);
  TSQLMemExprNodeBoolean in(opIn, true, false, Field("Name"), Text("x"));
  EXPECT_EQ(in.GetResultType(), sftBoolean);
  // A comparison's size is 0, like any result that is not text.
  EXPECT_EQ(comparison.GetResultSize(), 0);
}

TEST_F(ExprNodeTest, ResultSizesFollowTheOperator) {
  // Traced sizes: concatenating fixed texts adds 3 + 2 = 5, and an operand of unknown size (the
  // integer 7) counts 1024, so 3 + 1024 = 1027. HEX of an integer gives two digits a byte plus
  // one: a byte 3, a word 5, a cardinal 9, a large integer 17. A second HEX operand of 1 adds one
  // (SmallInt 5 + 1 = 6), 2 adds two (ShortInt 3 + 2 = 5), and a NULL adds nothing (Integer 9).
  const struct {
    const char* name;
    std::function<std::unique_ptr<TSQLMemExprNode>()> make;
    Integer size;
  } cases[] = {
      {"fixed text side by side", [] { return std::make_unique<PlainNode>(opConcat, true, false, Char("abc"), Char("de")); }, 5},
      {"MIN of fixed text", [] { return std::make_unique<PlainNode>(opMin, true, false, Char("abcd")); }, 4},
      {"variable text side by side",
       [] { return std::make_unique<PlainNode>(opConcat, true, false, Text("abc"), Text("de")); }, 5},
      {"an operand of unknown size counts 1024",
       [] { return std::make_unique<PlainNode>(opConcat, true, false, Text("abc"), Int(7)); }, 1027},
      {"MAX of variable text", [] { return std::make_unique<PlainNode>(opMax, true, false, Text("abcdef")); }, 6},
      {"GROUP_CONCAT", [] { return std::make_unique<PlainNode>(opGroupConcat, true, false, Char("ab")); }, 1024},
      {"other codes", [] { return std::make_unique<PlainNode>(opUpper, true, false, Char("ab")); }, 0},
      {"not text", [] { return std::make_unique<PlainNode>(opPlus, true, false, Int(1), Int(2)); }, 0},
      {"HEX of text: two digits a byte", [] { return std::make_unique<HexNode>(opHex, true, false, Char("abc")); }, 8},
      {"HEX of a byte", [] { return std::make_unique<HexNode>(opHex, true, false, Typed(edtByte, 1)); }, 3},
      {"HEX of a word", [] { return std::make_unique<HexNode>(opHex, true, false, Typed(edtWord, 1)); }, 5},
      {"HEX of an integer", [] { return std::make_unique<HexNode>(opHex, true, false, Typed(edtCardinal, 1)); }, 9},
      {"HEX of a large integer", [] { return std::make_unique<HexNode>(opHex, true, false, Typed(edtLargeInt, 1)); }, 17},
      {"HEX with $", [] { return std::make_unique<HexNode>(opHex, true, false, Typed(edtSmallInt, 1), Int(1)); }, 6},
      {"HEX with 0x", [] { return std::make_unique<HexNode>(opHex, true, false, Typed(edtShortInt, 1), Int(2)); }, 5},
      {"HEX with a NULL style", [] { return std::make_unique<HexNode>(opHex, true, false, Typed(edtInteger, 1), NullOf(edtInteger)); }, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a fresh node, so no tree carries over from an earlier case.
    std::unique_ptr<TSQLMemExprNode> node = c.make();
    EXPECT_EQ(node->GetResultSize(), c.size);
  }
}

// The walks over a tree reach every node: aggregates under a comparison, parameters deep in an AND,
// unresolved fields anywhere.
TEST_F(ExprNodeTest, TreeWalksReachEveryNode) {
  auto count = std::make_unique<AggregateProbe>(true);
  auto sum = std::make_unique<AggregateProbe>(false);
  // Raw pointers are kept before the probes move into the tree, so their counters can still be
  // read after ownership passes.
  AggregateProbe* countProbe = count.get();
  AggregateProbe* sumProbe = sum.get();
  TSQLMemVariant five;
  five.SetAsInteger(5);
  // The constant is marked as a parameter named "limit"; the walk finds it by that mark, not by
  // its value.
  auto parameter = TSQLMemExprNodeConst::Parameter("limit", five);
  TSQLMemExprNodeConst* parameterNode = parameter.get();
  TSQLMemExprNodeBoolean tree(opAnd, true, false);
  // The tree is AND of (SUM > :limit) and (COUNT(*) = 1), so each probe and the parameter sit
  // under a comparison, one level below the root.
  tree.AddChild(std::make_unique<TSQLMemExprNodeComparison>(opGreater, std::move(sum), std::move(parameter), true, false, false));
  tree.AddChild(std::make_unique<TSQLMemExprNodeComparison>(opEqual, std::move(count), Int(1), true, false, false));

  // Both answers come from descendants: the AND is no aggregate itself, and HasCountAll holds only
  // because of the COUNT(*) probe.
  EXPECT_TRUE(tree.IsAggregated());
  EXPECT_TRUE(tree.HasCountAll());
  tree.StartAggregation();
  // Weights 3 and 1 reach the SUM probe, which adds them to 4; the single StartAggregation reaches
  // the COUNT(*) probe once.
  tree.Accumulate(3);
  tree.Accumulate(1);
  EXPECT_EQ(countProbe->starts, 1);
  EXPECT_EQ(sumProbe->accumulated, 4);

  std::vector<TSQLMemExprNodeConst*> parameters;
  tree.CollectParameters(parameters);
  // Only constants marked as parameters are collected, so the literal 1 beside COUNT(*) is left
  // out.
  ASSERT_EQ(parameters.size(), 1u) << "the literal 1 is no parameter";
  EXPECT_EQ(parameters[0], parameterNode);
  // The hash equals NameHash of the upper-cased "LIMIT" with true, although the parameter was made
  // as "limit".
  EXPECT_EQ(parameterNode->ParamNameHash(), NameHash("LIMIT", true));
  EXPECT_FALSE(Int(1)->IsParameter());

  TSQLMemExprNodeBoolean plain(opNot, true, false, Bool(T));
  EXPECT_FALSE(plain.IsAggregated());
  EXPECT_FALSE(plain.HasCountAll());
  // The walk returns quietly when the tree holds no field.
  plain.RaiseUnresolvedField();  // no field: nothing to raise

  // A field built with a null cursor stays unresolved, so the walk raises the not-found error that
  // names "Street".
  TSQLMemExprNodeBoolean withField(opOr, true, false, Bool(T), std::make_unique<TSQLMemExprNodeField>(nullptr, "t", "Street"));
  ExpectEngineError([&] { withField.RaiseUnresolvedField(); },
                    SQLMemCode::ExprNodeFieldRaiseUnresolvedFieldFieldNotFound,
                    "Field 'Street' not found - Native error: 11764");
}

// FindInFieldList answers only for the last child added: its index in the list, or -1 when there
// is no child or the last one isn't listed. The mixed-case "Age" finds the upper-cased "AGE".
TEST_F(ExprNodeTest, FieldListLookupsAnswerForTheLastChild) {
  TStringList list;
  SplitNameList(list, "NAME;AGE");
  TSQLMemExprNodeBoolean node(opAnd, true, false);
  EXPECT_EQ(node.FindInFieldList(list), -1) << "no children";
  node.AddChild(Field("Age"));
  EXPECT_EQ(node.FindInFieldList(list), 1);
  node.AddChild(Field("Name"));
  EXPECT_EQ(node.FindInFieldList(list), 0);
  node.AddChild(Field("City"));
  EXPECT_EQ(node.FindInFieldList(list), -1);
}

// SplitNameList clears the list first, so "stale" goes. It trims and upper-cases each piece
// between semicolons and keeps an empty piece between two of them, but not the empty piece after a
// trailing one: five pieces give four items. An empty text gives none.
TEST(ExprNodeNames, SplitNameListTrimsUpperCasesAndKeepsEmptyItems) {
  TStringList list;
  list.Add("stale");
  SplitNameList(list, "name; age ;;city;");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Get(0), "NAME");
  EXPECT_EQ(list.Get(1), "AGE");
  EXPECT_EQ(list.Get(2), "");
  EXPECT_EQ(list.Get(3), "CITY");
  SplitNameList(list, "");
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace

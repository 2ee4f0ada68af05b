/*
 * Checks TSQLMemExprNodeIsNullFunction in two forms. With one argument it tests the value for
 * NULL; with two it gives the first value, or, when that is NULL, the second converted to the
 * first's type. TSQLMemExprNodeCast conversions are checked as well. Values come from the
 * one-table fixture's record, where Score is NULL and Age is 30.
 */
#include "engine/sql/SQLMemExprNodeIsNull.h"

#include <gtest/gtest.h>

#include <functional>

#include "ExprTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemExprNodeCast.h"

namespace {

using IsNullFunctionTest = OneTableTest;
using Node = std::unique_ptr<TSQLMemExprNode>;

// A null second argument builds the one-argument form, which returns a boolean.
Node IsNull(Node first, Node second = nullptr) {
  return std::make_unique<TSQLMemExprNodeIsNullFunction>(std::move(first), std::move(second));
}

TEST_F(IsNullFunctionTest, IsNullGivesTheFirstValueOrTheSecondInTheFirstsType) {
  const struct {
    const char* name;
    std::function<Node()> make;
    const char* value;
    Byte dataType;
    Integer type;  // -1: not asked
  } cases[] = {
      {"ISNULL(Score)", [this] { return IsNull(Field("Score")); }, "True", edtBoolean, sftBoolean},
      {"ISNULL(Age)", [this] { return IsNull(Field("Age")); }, "False", edtBoolean, sftBoolean},
      {"ISNULL(Score, 5)", [this] { return IsNull(Field("Score"), Int(5)); }, "5", edtInteger, sftInteger},
      {"ISNULL(Age, 5)", [this] { return IsNull(Field("Age"), Int(5)); }, "30", edtInteger, sftInteger},
      {"ISNULL(City, 5)", [this] { return IsNull(Field("City"), Int(5)); }, "5", edtVarchar, sftVarchar},
      {"ISNULL(Score, '7')", [this] { return IsNull(Field("Score"), Text("7")); }, "7", edtInteger, sftVarchar},
      {"ISNULL(Score, NULL)", [this] { return IsNull(Field("Score"), NullOf(edtInteger)); }, "NULL", edtInteger, sftInteger},
      {"ISNULL(Age, 'x'): no conversion needed", [this] { return IsNull(Field("Age"), Text("x")); }, "30", edtInteger, sftVarchar},
      {"ISNULL(Age, a BLOB): no type check needed", [this] { return IsNull(Field("Age"), NullOf(edtBLOB)); }, "30",
       edtInteger, -1},
  };
  // The value's data type follows the first argument, while GetResultType gives the second
  // argument's type. ISNULL(Score, '7') yields the integer 7 with type sftVarchar, and
  // ISNULL(City, 5) yields varchar. When the first value is not NULL, the second is neither
  // converted nor type-checked, as the 'x' and BLOB rows show.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node node = c.make();
    const TSQLMemVariant& value = node->Evaluate();
    EXPECT_EQ(TextOf(value), c.value);
    EXPECT_EQ(value.DataType(), c.dataType);
    if (c.type >= 0) {
      EXPECT_EQ(node->GetResultType(), c.type);
    }
  }
  // ISNULL over two varchar fields, City and Name, reports a result size of 10.
  EXPECT_EQ(IsNull(Field("City"), Field("Name"))->GetResultSize(), 10);
}

// A NULL first argument with a BLOB second argument raises 11600, naming both data type codes.
// With two scalar types, text that is not a number fails in the conversion instead, with native
// error 30051.
TEST_F(IsNullFunctionTest, MismatchedTypesRaiseOnlyWhenTheFirstIsNull) {
  ExpectEngineError([this] { IsNull(Field("Score"), NullOf(edtBLOB))->Evaluate(); },
                    SQLMemCode::ExprNodeIsNullFunctionEvaluateFunctionTypesMismatch,
                    "Types mismatches in SQL function ISNULL: 7, 31 - Native error: 11600");
  // Both scalar: the second is converted, and text that is no number fails as a conversion.
  EXPECT_EQ(NativeErrorOf([this] { IsNull(Field("Score"), Text("x"))->Evaluate(); }), 30051);
}

// Cast turns the text 12 into an integer and Age into varchar with result size 1024. It keeps NULL
// as a NULL of the target type, and it raises 30051 for text that is not a number, the same error
// as ISNULL.
TEST_F(IsNullFunctionTest, CastConvertsToTheTargetType) {
  TSQLMemExprNodeCast number(Text("12"), sftInteger);
  EXPECT_EQ(number.Evaluate().DataType(), edtInteger);
  EXPECT_EQ(number.Evaluate().GetAsInteger(), 12);
  EXPECT_EQ(number.GetResultType(), sftInteger);
  TSQLMemExprNodeCast text(Field("Age"), sftVarchar);
  EXPECT_EQ(TextOf(text.Evaluate()), "30");
  EXPECT_EQ(text.Evaluate().DataType(), edtVarchar);
  EXPECT_EQ(text.GetResultSize(), 1024);
  TSQLMemExprNodeCast null(Field("Score"), sftVarchar);
  EXPECT_TRUE(null.Evaluate().IsNull());
  EXPECT_EQ(null.Evaluate().DataType(), edtVarchar);
  EXPECT_EQ(NativeErrorOf([] { TSQLMemExprNodeCast(Text("x"), sftInteger).Evaluate(); }), 30051);
}

}  // namespace

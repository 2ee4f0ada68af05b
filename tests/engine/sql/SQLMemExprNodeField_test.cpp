/*
 * Checks TSQLMemExprNodeField under two kinds of binding: the cursor from the one-table fixture,
 * and a TestColumnSource with columns T.ID, T.NAME, U.ID and U.TOTAL whose table fields are ID and
 * NAME. The tests cover how BindToOperator resolves a column and how binding one side clears the
 * other. They also cover the error codes for failed binds and reads, availability and
 * table-reference questions for single fields and whole trees, alias resolution against a select
 * list, and the types, sizes and value generations of constants.
 */
#include "engine/sql/SQLMemExprNodeField.h"

#include <gtest/gtest.h>

#include "ExprTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemSelectListItem.h"

namespace {

// An operator over two tables T and U: T.ID, T.NAME, U.ID, U.TOTAL; the table it reads is T.
class FieldNodeTest : public OneTableTest {
 protected:
  // The last argument lists the fields of the table this source reads, ID and NAME.
  // RefersOnlyToTable checks against that list, so U.TOTAL is a column here but not a table field.
  void SetUp() override {
    OneTableTest::SetUp();
    source_ = std::make_unique<TestColumnSource>(
        std::vector<TestColumnSource::Column>{{"T", "ID", sftInteger, 0, 0},
                                              {"T", "NAME", sftVarchar, 20, 0},
                                              {"U", "ID", sftInteger, 0, 0},
                                              {"U", "TOTAL", sftDouble, 0, 2}},
        "ID;NAME");
  }
  // The source is released before the base teardown runs.
  void TearDown() override {
    source_.reset();
    OneTableTest::TearDown();
  }
  // Writes one row into columns 0 to 2, that is T.ID, T.NAME and U.ID; a null name becomes a
  // varchar NULL. Column 3, U.TOTAL, is never written.
  void SetRow(Integer tId, const char* name, Integer uId) {
    TSQLMemVariant v;
    v.SetAsInteger(tId);
    source_->Set(0, v);
    if (name != nullptr)
      source_->Set(1, Text(name)->Value());
    else
      source_->Set(1, TSQLMemVariant(edtVarchar));
    v.SetAsInteger(uId);
    source_->Set(2, v);
  }

  std::unique_ptr<TestColumnSource> source_;
};

TEST_F(FieldNodeTest, FieldNodesReadTheOperatorsCurrentRow) {
  // Table and field names match in any case, so t.name binds to T.NAME at column index 1.
  TSQLMemExprNodeField name(nullptr, "t", "name");
  name.BindToOperator(source_.get());
  EXPECT_EQ(name.ColumnIndex(), 1);
  EXPECT_EQ(name.GetResultType(), sftVarchar);
  EXPECT_EQ(name.GetResultSize(), 20);
  EXPECT_EQ(name.DataType(), edtVarchar);
  // An unqualified Total is found because only U has a column of that name.
  TSQLMemExprNodeField total(nullptr, "", "Total");
  total.BindToOperator(source_.get());
  EXPECT_EQ(total.GetResultType(), sftDouble);
  EXPECT_EQ(total.ColumnAttribute(), 2);
  EXPECT_EQ(total.GetResultAttribute(), 0) << "no node answers the attribute";
  // markedLookups and reads are counters kept by TestColumnSource. Binding leaves the first
  // counter at zero, and each Evaluate adds one read, so two evaluations give 2.
  EXPECT_EQ(source_->markedLookups, 0) << "binding a condition marks no column as output";

  SetRow(1, "Anna", 7);
  EXPECT_EQ(name.Evaluate().GetAsString(), "Anna");
  SetRow(2, nullptr, 7);
  EXPECT_TRUE(name.Evaluate().IsNull());
  EXPECT_EQ(source_->reads, 2);

  // A whole condition over the operator follows its rows.
  TSQLMemExpression condition;
  condition.AddCondition(std::make_unique<TSQLMemExprNodeComparison>(
      opEqual, std::make_unique<TSQLMemExprNodeField>(nullptr, "U", "id"), Int(7), true, false, false));
  condition.AddCondition(std::make_unique<TSQLMemExprNodeComparison>(
      opGreater, std::make_unique<TSQLMemExprNodeField>(nullptr, "T", "ID"), Int(1), true, false, false));
  // Binding the expression binds every field in it. The row at that point is (2, NULL, 7), so U.ID
  // = 7 and T.ID > 1 both hold. The next row (1, Anna, 7) fails T.ID > 1, and (5, Bea, 8) fails
  // U.ID = 7.
  condition.BindToOperator(source_.get());
  EXPECT_TRUE(condition.GetBooleanValue());
  SetRow(1, "Anna", 7);
  EXPECT_FALSE(condition.GetBooleanValue());
  SetRow(5, "Bea", 8);
  EXPECT_FALSE(condition.GetBooleanValue());
}

// A field built on the cursor reads the cursor's Name. BindToOperator clears the cursor and reads
// from the source, and BindCursor clears the source again, so only one binding is live at a time.
// After rebinding, the size 10 is the cursor field's size, not the source's 20.
TEST_F(FieldNodeTest, BindingSwitchesBetweenCursorAndOperator) {
  // A table T whose field is called Name like the cursor's.
  TSQLMemExprNodeField name(cursor_.get(), "", "Name");
  EXPECT_EQ(name.Cursor(), cursor_.get());
  EXPECT_EQ(name.Evaluate().GetAsString(), "Anna");
  name.BindToOperator(source_.get());
  EXPECT_EQ(name.Cursor(), nullptr);
  EXPECT_EQ(name.Source(), source_.get());
  SetRow(1, "Bea", 1);
  EXPECT_EQ(name.Evaluate().GetAsString(), "Bea");
  name.BindCursor(cursor_.get());
  EXPECT_EQ(name.Source(), nullptr);
  EXPECT_EQ(name.Evaluate().GetAsString(), "Anna");
  EXPECT_EQ(name.GetResultType(), sftVarchar);
  EXPECT_EQ(name.GetResultSize(), 10);
}

// Each row gives an action, the code it must raise and the message text; the native number, taken
// from the code's value, is appended to the message. An unqualified id exists in both T and U and
// fails as not found. Total is not a column of T. A field with neither a cursor nor a source can
// neither evaluate nor report its type.
TEST_F(FieldNodeTest, BindingAndReadingErrorsRaiseTheirCodes) {
  const struct {
    const char* name;
    std::function<void()> action;
    TSQLMemErrorCode code;
    const char* message;
  } cases[] = {
      {"same name in two tables", [&] { TSQLMemExprNodeField(nullptr, "", "id").BindToOperator(source_.get()); },
       SQLMemCode::ExprNodeFieldBindToOperatorFieldNotFound, "Field '.id' not found"},
      {"no such column", [&] { TSQLMemExprNodeField(nullptr, "T", "Total").BindToOperator(source_.get()); },
       SQLMemCode::ExprNodeFieldBindToOperatorFieldNotFound, "Field 'T.Total' not found"},
      {"nil cursor", [&] { TSQLMemExprNodeField(nullptr, "", "Name").BindCursor(nullptr); },
       SQLMemCode::ExprNodeFieldBindCursorValueIsNull, "Value is Null"},
      {"no such field", [&] { TSQLMemExprNodeField(cursor_.get(), "", "Street"); },
       SQLMemCode::ExprNodeFieldFieldNotFound, "Field 'Street' not found"},
      {"never bound", [&] { TSQLMemExprNodeField(nullptr, "", "Name").Evaluate(); },
       SQLMemCode::ExprNodeFieldEvaluateDatasetAndAONotAssigned, "Dataset and AO not assigned"},
      {"unbound from the operator",
       [&] {
         TSQLMemExprNodeField field(nullptr, "T", "ID");
         field.BindToOperator(source_.get());
         // Binding to nullptr drops the earlier source, so the field has neither a cursor nor a
         // source.
         field.BindToOperator(nullptr);
         field.Evaluate();
       },
       SQLMemCode::ExprNodeFieldEvaluateDatasetAndAONotAssigned, "Dataset and AO not assigned"},
      {"a record buffer but no cursor",
       [&] {
         // With a record buffer set but only a source bound, evaluation raises the nil-pointer
         // code.
         TSQLMemExprNodeField field(nullptr, "T", "ID");
         field.BindToOperator(source_.get());
         field.SetRecordBuffer(cursor_->CurrentRecordBuffer);  // column 0 (Name) is not NULL there
         field.Evaluate();
       },
       SQLMemCode::ExprNodeFieldNilPointer, "Nil pointer occured"},
      {"type of an unbound field", [&] { (void)TSQLMemExprNodeField(nullptr, "", "Name").GetResultType(); },
       SQLMemCode::ExprNodeFieldGetResultTypeCannotDetermineExpressionType, "Cannot determine expression type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectEngineError(c.action, c.code, AnsiString(c.message) + " - Native error: " + std::to_string(c.code.Value()));
  }
}

// For single fields, IsAvailableIn and UsesOperator agree: a field is available where its name
// resolves to exactly one column. An unqualified id is ambiguous in the main source but found in
// other, which holds only V.ID. No field is available in a null source.
TEST_F(FieldNodeTest, AvailabilityQuestionsLookTheFieldsUp) {
  TestColumnSource other({{"V", "ID", sftInteger, 0, 0}});
  const struct {
    const char* table;
    const char* field;
    bool availableHere, availableInOther;
  } cases[] = {
      {"T", "ID", true, false},   {"", "NAME", true, false}, {"", "id", false, true},
      {"u", "total", true, false}, {"", "Street", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.table << "." << c.field);
    TSQLMemExprNodeField field(nullptr, c.table, c.field);
    EXPECT_EQ(field.IsAvailableIn(source_.get()), c.availableHere);
    EXPECT_EQ(field.UsesOperator(source_.get()), c.availableHere);
    EXPECT_EQ(field.IsAvailableIn(&other), c.availableInOther);
    EXPECT_FALSE(field.IsAvailableIn(nullptr));
  }

  // A condition is available where all its fields are; constants are available anywhere.
  TSQLMemExprNodeBoolean both(opAnd, true, false);
  both.AddChild(std::make_unique<TSQLMemExprNodeComparison>(opEqual, std::make_unique<TSQLMemExprNodeField>(nullptr, "T", "ID"),
                                                            Int(1), true, false, false));
  both.AddChild(std::make_unique<TSQLMemExprNodeComparison>(opEqual, std::make_unique<TSQLMemExprNodeField>(nullptr, "", "NAME"),
                                                            Text("x"), true, false, false));
  // Both comparisons use fields of T, which exist here and not in other.
  EXPECT_TRUE(both.IsAvailableIn(source_.get()));
  EXPECT_FALSE(both.IsAvailableIn(&other));
  EXPECT_TRUE(both.UsesOperator(source_.get()));
  // Adding V.ID makes the tree unavailable here, because every field must be available, while
  // UsesOperator now answers true for other as well.
  both.AddChild(std::make_unique<TSQLMemExprNodeField>(nullptr, "V", "ID"));
  EXPECT_FALSE(both.IsAvailableIn(source_.get()));
  EXPECT_TRUE(both.UsesOperator(&other)) << "one field of the other source is enough";
  EXPECT_TRUE(Int(1)->IsAvailableIn(source_.get()));
}

// RefersOnlyToTable is true only for a field bound to the given source whose column is one of that
// source's table fields. An unbound field, a field bound to another source and U.TOTAL all answer
// false. A comparison of a table field with a constant answers true once it is bound.
TEST_F(FieldNodeTest, OnlyFieldsBoundToTheTableOperatorReferToItsTable) {
  TestColumnSource other({{"T", "ID", sftInteger, 0, 0}}, "ID");
  TSQLMemExprNodeField id(nullptr, "T", "ID");
  EXPECT_FALSE(id.RefersOnlyToTable(source_.get())) << "not bound yet";
  id.BindToOperator(source_.get());
  EXPECT_TRUE(id.RefersOnlyToTable(source_.get()));
  EXPECT_FALSE(id.RefersOnlyToTable(&other)) << "bound to another operator";
  TSQLMemExprNodeField total(nullptr, "U", "TOTAL");
  total.BindToOperator(source_.get());
  EXPECT_FALSE(total.RefersOnlyToTable(source_.get())) << "a column that is not a field of the table";

  TSQLMemExprNodeComparison comparison(opEqual, std::make_unique<TSQLMemExprNodeField>(nullptr, "T", "NAME"), Text("x"),
                                       true, false, false);
  comparison.BindToOperator(source_.get());
  EXPECT_TRUE(comparison.RefersOnlyToTable(source_.get()));
}

TEST_F(FieldNodeTest, AliasesOfPlainColumnsResolveToTheirColumn) {
  // The select list is Name AS N, t.Age AS Years, an expression AS Total, and Letter AS Name.
  std::vector<TSQLMemSelectListItem> items(4);
  items[0].FieldName = "Name";
  items[0].Alias = "N";
  items[1].TableName = "t";
  items[1].FieldName = "Age";
  items[1].Alias = "Years";
  items[2].IsExpression = true;
  items[2].Expression = std::make_unique<TSQLMemExpression>();
  items[2].Alias = "Total";
  items[3].FieldName = "Letter";
  items[3].Alias = "Name";  // "SELECT Name AS N, ..., Letter AS Name": N is Name, not Letter
  // The sources have a column "Years": that name is a source column, not the alias.
  const TSQLMemSourceColumnTest isSourceColumn = [](const AnsiString& name) { return name == "Years"; };
  const struct {
    const char* table;
    const char* field;
    const char* resolvedTable;
    const char* resolvedField;
  } cases[] = {
      {"", "n", "", "Name"},           {"", "YEARS", "t", "Age"}, {"", "Total", "", "Total"},
      {"x", "n", "x", "n"},            {"", "City", "", "City"},  {"", "Name", "", "Letter"},
      {"", "Years", "", "Years"},
  };
  // An unqualified name that matches an alias in any case takes that item's table and field, so n
  // gives Name and YEARS gives t.Age. The alias of an expression, a qualified name and an unknown
  // name stay as written. isSourceColumn compares exactly, so Years stays as a source column while
  // YEARS resolves. Name resolves to Letter, while N still resolves to Name.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.table << "." << c.field);
    // The field is wrapped in a NOT node so ResolveAliases walks a tree, and the field is then
    // read back as child 0.
    TSQLMemExprNodeBoolean tree(opNot, true, false, std::make_unique<TSQLMemExprNodeField>(nullptr, c.table, c.field));
    tree.ResolveAliases(items, isSourceColumn);
    const auto& field = static_cast<const TSQLMemExprNodeField&>(tree.Child(0));
    EXPECT_EQ(field.TableName(), c.resolvedTable);
    EXPECT_EQ(field.FieldName(), c.resolvedField);
  }
}

// Text sizes count bytes: abc is 3 as eight-bit text and 6 as wide text. Numbers and NULLs report
// size 0, and an untyped NULL reports type 0. Evaluate returns a reference to the stored value
// itself.
TEST_F(FieldNodeTest, ConstantsAnswerTheirValuesTypeAndTextSize) {
  const struct {
    const char* name;
    std::unique_ptr<TSQLMemExprNodeConst> node;
    Integer type, size;
  } cases[] = {
      {"text", Text("abc"), sftVarchar, 3},
      {"wide text: bytes", WideText(u"abc"), sftWideVarchar, 6},
      {"number", Int(7), sftInteger, 0},
      {"typed NULL", NullOf(edtVarchar), sftVarchar, 0},
      {"untyped NULL", NullOf(edtNone), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.node->GetResultType(), c.type);
    EXPECT_EQ(c.node->GetResultSize(), c.size);
    EXPECT_EQ(&c.node->Evaluate(), &c.node->Value());
  }

  auto constant = Text("abc");
  // Two constants with equal values still have different generations, and SetValue changes the
  // generation. The comparison test uses this to show a constant was converted only once.
  const std::uint64_t generation = constant->ValueGeneration();
  EXPECT_NE(Text("abc")->ValueGeneration(), generation) << "no two constants share a generation";
  constant->SetValue(Int(4)->Value());
  EXPECT_NE(constant->ValueGeneration(), generation);
  EXPECT_EQ(constant->Evaluate().GetAsInteger(), 4);
}

}  // namespace

// The SELECT statement: the shapes its grammar reads, its errors with their positions, and the rows a
// one-table query gives through the processor, the diary's search first.
#include "engine/sql/SQLMemSelect.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

// Renders a table reference as short text: each join is wrapped in parentheses with its type word,
// an ON condition shows only as "ON", a sub-query shows its rebuilt SQL in braces, and a plain
// table shows as database.table; for example "a left join b on ..." gives "(DB.a LEFT DB.b ON)".
std::string Describe(const TSQLMemTableReference& ref) {
  // The join words are looked up by JoinType, so the expected shapes below depend on this order.
  static const char* const kJoins[] = {"CROSS", "INNER", "LEFT", "RIGHT", "FULL"};
  switch (ref.Kind) {
    case TSQLMemTableReference::kJoin: {
      std::string text = "(" + Describe(*ref.Left) + (ref.Natural ? " NATURAL " : " ") + kJoins[ref.JoinType] + " " +
                         Describe(*ref.Right);
      if (ref.OnCondition != nullptr) text += " ON";
      if (!ref.UsingFields.empty()) {
        text += " USING";
        for (const AnsiString& name : ref.UsingFields) text += " " + name;
      }
      return text + ")";
    }
    case TSQLMemTableReference::kSubQuery: return "{" + ref.SubQuerySQL + "}" + (ref.Alias.empty() ? "" : " AS " + ref.Alias);
    default: {
      std::string text = ref.DatabaseName + "." + ref.TableName;
      if (!ref.Alias.empty()) text += " AS " + ref.Alias;
      if (!ref.Password.empty()) text += " PASSWORD " + ref.Password;
      return text;
    }
  }
}

// Joins the described items with "; " inside brackets, so an empty list gives "[]".
template <typename T, typename F>
std::string List(const std::vector<T>& items, F describe) {
  std::string text;
  for (const T& item : items) text += (text.empty() ? "" : "; ") + describe(item);
  return "[" + text + "]";
}

// Renders one SELECT block; an expression in the select list shows only as "expr", and WHERE and
// HAVING show only whether they are present.
std::string Describe(const TSQLMemSQLSelect& block) {
  std::string text = "SELECT";
  if (block.Distinct) text += " DISTINCT";
  // A negative TopCount means no TOP clause at all; when the first row is not given it prints as
  // -1, so "top 3" becomes "TOP 3,-1".
  if (block.TopCount >= 0) text += " TOP " + std::to_string(block.TopCount) + "," + std::to_string(block.TopFirstRow);
  if (block.SelectAll) {
    text += " *";
  } else {
    text += " " + List(block.SelectList, [](const TSQLMemSelectListItem& item) {
      std::string t = item.IsExpression ? std::string("expr")
                                        : (item.TableName.empty() ? "" : item.TableName + ".") +
                                              (item.AllColumns ? std::string("*") : item.FieldName);
      return item.Alias.empty() ? t : t + " AS " + item.Alias;
    });
  }
  if (!block.IntoTableName.empty()) text += " INTO " + block.IntoDatabaseName + "." + block.IntoTableName;
  text += " FROM " + List(block.FromList, [](const auto& ref) { return Describe(*ref); });
  if (block.Where != nullptr) text += " WHERE";
  if (block.GroupBy.Count() > 0) {
    std::string names;
    for (const TSQLMemSelectListItem& item : block.GroupBy.Items())
      names += (names.empty() ? "" : ",") + (item.TableName.empty() ? "" : item.TableName + ".") + item.FieldName;
    text += " GROUP " + names;
  }
  if (block.Having != nullptr) text += " HAVING";
  if (!block.SortIndexName.empty()) text += " ORDER INDEX " + block.SortIndexName;
  if (!block.OrderBy.empty()) {
    text += " ORDER " + List(block.OrderBy, [](const TSQLMemSortSpecification& spec) {
      // A positive FieldNo is a sort by column position, printed as "#1"; otherwise the optional
      // table name and the field name are printed.
      std::string t = spec.FieldNo > 0 ? "#" + std::to_string(spec.FieldNo)
                                       : (spec.TableName.empty() ? "" : spec.TableName + ".") + spec.FieldName;
      if (spec.Descending) t += " DESC";
      if (spec.CaseInsensitive) t += " NOCASE";
      return t;
    });
  }
  return text;
}

// Renders the tree of set operations, one pair of parentheses per node, so the nesting shows how
// the parser grouped them: INTERSECT binds tighter than UNION, and EXCEPT chains to the left.
std::string Describe(const TSQLMemQueryExprNode& node) {
  // The operation word is looked up by Kind; index 0 is never printed, because a select node
  // returns before the lookup.
  static const char* const kOperations[] = {"", "UNION", "EXCEPT", "INTERSECT"};
  if (node.Kind == TSQLMemQueryExprNode::kSelect) return Describe(*node.Select);
  std::string text = "(" + Describe(*node.Left) + " " + kOperations[node.Kind];
  if (node.All) text += " ALL";
  if (node.Corresponding) text += " CORRESPONDING";
  for (const AnsiString& name : node.CorrespondingNames) text += " " + name;
  return text + " " + Describe(*node.Right) + ")";
}

class SelectParseTest : public ::testing::Test {
 protected:
  // Each test starts with the foundation running and one string parameter "p" set to "x", which
  // the statements reference as :p.
  void SetUp() override {
    InitializeEngineFoundation();
    params_.Add("p").Value.SetAsString("x");
  }

  // The statement parsed by the command the processor chooses for it.
  std::unique_ptr<TSQLMemSQLUnion> Parse(const char* text) {
    // The lexer and context are kept in members rather than locals, so they stay alive after Parse
    // returns, along with the command made from them.
    lexer_ = std::make_unique<TSQLMemLexer>(text, &params_);
    EXPECT_TRUE(lexer_->NextStatement());
    TSQLMemSQLContext context;
    context.DatabaseName = "DB";
    context.Params = &params_;
    context_ = context;
    // The processor chooses the command from the statement's tokens; a SELECT is expected to come
    // back as a union node, whose Root holds the tree.
    auto command = CreateSQLCommand(*lexer_, context_);
    auto* query = dynamic_cast<TSQLMemSQLUnion*>(command.get());
    EXPECT_NE(query, nullptr);
    // Ownership passes from the command's pointer to the returned one, now typed as the union.
    command.release();
    return std::unique_ptr<TSQLMemSQLUnion>(query);
  }

  TSQLMemSQLParams params_;
  TSQLMemSQLContext context_;
  std::unique_ptr<TSQLMemLexer> lexer_;
};

// In these cases, an alias may follow its item with or without AS, or as a quoted or bracketed
// name. A table with no database takes "DB" from the context, while "into memory y" gets an empty
// database. A sub-query's text is rebuilt with a space between tokens and the parameter written as
// :'p'.
TEST_F(SelectParseTest, StatementsParseIntoTheirShapes) {
  const struct {
    const char* sql;
    const char* shape;
  } cases[] = {
      {"select a, b c, d as e from t", "SELECT [a; b AS c; d AS e] FROM [DB.t]"},
      {"SELECT DISTINCT TOP 5, 10 * FROM t", "SELECT DISTINCT TOP 5,10 * FROM [DB.t]"},
      {"select all top 3 t.*, lower(Title) 'l', x.y [z] from MEMORY fans f, db2.u as v password 'pw'",
       "SELECT TOP 3,-1 [t.*; expr AS l; x.y AS z] FROM [MEMORY.fans AS f; db2.u AS v PASSWORD pw]"},
      {"select a from t order by 1 desc nocase, x.b asc, c nocase",
       "SELECT [a] FROM [DB.t] ORDER [#1 DESC NOCASE; x.b; c NOCASE]"},
      {"select a from t order by index ByTitle", "SELECT [a] FROM [DB.t] ORDER INDEX ByTitle"},
      {"select * from a, b where a.id = b.id", "SELECT * FROM [DB.a; DB.b] WHERE"},
      {"select * from a left outer join b on a.id = b.id join c using (id, k)",
       "SELECT * FROM [((DB.a LEFT DB.b ON) INNER DB.c USING id k)]"},
      {"select * from a natural full join b cross join (c right join d on c.x = d.x)",
       "SELECT * FROM [((DB.a NATURAL FULL DB.b) CROSS (DB.c RIGHT DB.d ON))]"},
      {"select * into x from db.t", "SELECT * INTO DB.x FROM [db.t]"},
      {"select * into memory y from t", "SELECT * INTO .y FROM [DB.t]"},
      {"select a from t group by a, t.b having count(*) > 1 order by a",
       "SELECT [a] FROM [DB.t] GROUP a,t.b HAVING ORDER [a]"},
      {"select a from t union select a from u intersect select a from v",
       "(SELECT [a] FROM [DB.t] UNION (SELECT [a] FROM [DB.u] INTERSECT SELECT [a] FROM [DB.v]))"},
      {"select a from t except all select a from u minus select a from v",
       "((SELECT [a] FROM [DB.t] EXCEPT ALL SELECT [a] FROM [DB.u]) EXCEPT SELECT [a] FROM [DB.v])"},
      {"(select a from t) union corresponding by (a, b) (select a from u)",
       "(SELECT [a] FROM [DB.t] UNION CORRESPONDING a b SELECT [a] FROM [DB.u])"},
      {"select * from (select a, 'it''s' from t where (x = :p)) s",
       "SELECT * FROM [{select a , 'it''s' from t where ( x = :'p' )} AS s]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto query = Parse(c.sql);
    EXPECT_EQ(Describe(*query->Root), c.shape);
  }
}

TEST_F(SelectParseTest, IntoTargetPassesToTheStatementFromItsFirstBlock) {
  // The INTO clause stands in the second block here, yet it lands on the whole statement together
  // with the in-memory flag.
  auto query = Parse("select a from t union select a into MEMORY r from u");
  EXPECT_EQ(query->IntoTableName, "r");
  EXPECT_EQ(query->IntoDatabaseName, "") << "an in-memory target's database is chosen when it runs";
  EXPECT_TRUE(query->InMemory);
}

// A sub-query is written again from its tokens: its names and texts keep their closing characters
// doubled, so the text reads back as the same tokens.
TEST_F(SelectParseTest, ASubQueryTextReadsBackAsItsTokens) {
  // The inner query mixes a bracketed name with a doubled "]", a backquoted name with a doubled
  // "`", a string with a doubled quote, and a double-quoted string, so the rebuilt text must
  // double those closing characters again.
  const char* inner = "select [a]]b], `q``x`, 'it''s', \"d\" from [t]] 1] where (y = :p or z in (1, 2))";
  const std::string text = std::string("select * from (") + inner + ") s";
  auto query = Parse(text.c_str());
  const TSQLMemTableReference& ref = *query->Root->Select->FromList.at(0);
  ASSERT_EQ(ref.Kind, TSQLMemTableReference::kSubQuery);

  // Both texts are split into tokens again, and the two lists must match in count, in each token's
  // text and in each token's type.
  TSQLMemLexer original(inner, &params_);
  TSQLMemLexer rebuilt(ref.SubQuerySQL, &params_);
  ASSERT_TRUE(original.NextStatement());
  ASSERT_TRUE(rebuilt.NextStatement()) << ref.SubQuerySQL;
  ASSERT_EQ(rebuilt.Command.Count(), original.Command.Count()) << ref.SubQuerySQL;
  for (Integer i = 0; i < original.Command.Count(); ++i) {
    const TToken& a = original.Command.Tokens[i];
    const TToken& b = rebuilt.Command.Tokens[i];
    EXPECT_EQ(b.Text, a.Text) << "token " << i << " of " << ref.SubQuerySQL;
    // Double quotes come back as single quotes: both are quoted strings.
    EXPECT_EQ(b.TokenType, a.TokenType) << "token " << i;
  }
}

TEST_F(SelectParseTest, ErrorsNameTheirTokenAndPosition) {
  const SQLErrorCase cases[] = {
      {"select * , a from t", SQLMemCode::SQLSelectParseFromExpected,
       "',' found at line 1, column 10"},
      {"select top x * from t", SQLMemCode::SQLSelectParseTopIntegerExpectedCount,
       "'x' found at line 1, column 12"},
      {"select top 5, y * from t", SQLMemCode::SQLSelectParseTopIntegerExpectedFirstRow,
       "'y' found at line 1, column 15"},
      {"select , a from t", SQLMemCode::SQLSelectParseSelectListExpressionExpected,
       "',' found at line 1, column 8"},
      {"select a as 5 from t", SQLMemCode::SQLSelectParseParseAlias,
       "'5' found at line 1, column 13"},
      {"select a b c from t", SQLMemCode::SQLSelectParseFromExpected,
       "'c' found at line 1, column 12"},
      {"select * into , from t", SQLMemCode::SQLSelectParseIntoTableNameExpected,
       "',' found at line 1, column 15"},
      {"select * from t into x", SQLMemCode::SQLSelectParseIntoBeforeFrom,
       "line 1, column 17"},
      {"select * from", SQLMemCode::SQLSelectParseFromFirstTableExpected,
       "line 1, column 10"},
      {"select * from t, ,", SQLMemCode::SQLSelectParseFromNextTableExpected,
       "',' found at line 1, column 18"},
      {"select * from t as 1", SQLMemCode::SQLSelectParsePrimaryReferenceParseAlias,
       "'1' found at line 1, column 20"},
      {"select * from t password x", SQLMemCode::SQLSelectParsePrimaryReferenceQuotedPasswordExpected,
       "'x' found at line 1, column 26"},
      {"select * from (,)", SQLMemCode::SQLSelectParsePrimaryReferenceFieldNameExpected,
       "',' found at line 1, column 16"},
      {"select * from a cross b", SQLMemCode::SQLSelectParseJoinJoinWordAfterCross,
       "'b' found at line 1, column 23"},
      {"select * from a natural x", SQLMemCode::SQLSelectParseJoinJoinWordAfterNatural,
       "'x' found at line 1, column 25"},
      {"select * from a inner b", SQLMemCode::SQLSelectParseJoinAfterInner,
       "'b' found at line 1, column 23"},
      {"select * from a left b", SQLMemCode::SQLSelectParseJoinAfterLeft,
       "'b' found at line 1, column 22"},
      {"select * from a right b", SQLMemCode::SQLSelectParseJoinAfterRight,
       "'b' found at line 1, column 23"},
      {"select * from a full b", SQLMemCode::SQLSelectParseJoinAfterFull,
       "'b' found at line 1, column 22"},
      {"select * from a left outer b", SQLMemCode::SQLSelectParseJoinJoinWordAfterOuter,
       "'b' found at line 1, column 28"},
      {"select * from a left where x = 1", SQLMemCode::SQLSelectParseJoinJoinExpected,
       "'where' found at line 1, column 22"},
      {"select * from a join ,", SQLMemCode::SQLSelectParseTableNameExpected,
       "',' found at line 1, column 22"},
      {"select * from a join b using x", SQLMemCode::SQLSelectParseJoinTokenExpected,
       "'x' found at line 1, column 30"},
      {"select * from (select a from t) as ,", SQLMemCode::SQLSelectParseSubQueryParseAlias,
       "',' found at line 1, column 36"},
      {"select * from t group x", SQLMemCode::SQLSelectParseGroupByExpected,
       "'x' found at line 1, column 23"},
      {"select * from t group by 1 + a", SQLMemCode::SQLCommandParseFieldListFieldNameExpected,
       "'1' found at line 1, column 26"},
      {"select a from t having a > 1", SQLMemCode::HavingWithoutAggregation,
       "line 1, column 17"},
      {"select * from t order x", SQLMemCode::SQLSelectParseOrderByByExpected,
       "'x' found at line 1, column 23"},
      {"select * from t order by ,", SQLMemCode::SQLSelectParseFieldNameExpected,
       "',' found at line 1, column 26"},
      {"select * from t order by a, ,", SQLMemCode::SQLSelectParseOrderByUnexpectedTokenNextItem,
       "',' found at line 1, column 29"},
      {"select * from t order by a.,", SQLMemCode::SQLSelectParseSortSpecificationUnexpectedToken,
       "',' found at line 1, column 28"},
      {"select * from t order by index ,", SQLMemCode::SQLSelectParseOrderByUnexpectedTokenIndexName,
       "',' found at line 1, column 32"},
      {"select a from t union corresponding by a select a from u", SQLMemCode::SQLUnionParseSetOptionsTokenExpected,
       "'a' found at line 1, column 40"},
      {"select a from t union from u", SQLMemCode::SQLUnionParsePrimarySelectExpected,
       "'from' found at line 1, column 23"},
      {"select a from t\n  union\n  select b frm u", SQLMemCode::SQLSelectParseFromExpected,
       "'u' found at line 3, column 16"},
      {"select * from t order by", SQLMemCode::SQLSelectParseFieldNameExpected,
       "'by' found at line 1, column 23"},
  };
  // Every case is parsed in turn and must raise its code with the given text.
  ExpectSQLErrors(cases, [&](const char* sql) { Parse(sql); });
}

// ---------------------------------------------------------------- running over the diary's table

class SelectRunTest : public FiveDaysSQLTest {};

TEST_F(SelectRunTest, TheDiarySearchGivesTheMatchingDaysInTitleOrder) {
  // Wrapping Text in lower() and using the pattern %rain% match "rain", "Rain" and "RAIN" alike.
  const char* search = "select * from fans where lower(Text) like :p order by Title";
  // The same query runs twice, the second time after an index on Title is added, and it must give
  // the same rows in the same order both times.
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "with an index on Title" : "without an index on Title");
    if (indexed) AddIndex("fans", "ByTitle", "Title");
    TSQLMemLocalSQLProcessor& processor = Processor(search, {{"p", "%rain%"}});
    processor.Prepare();
    ASSERT_NE(processor.ResultCursor(), nullptr);
    auto* result = dynamic_cast<TSQLMemTable*>(processor.ResultDataSet());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(RowsOf(*result), (SQLRows{"3|2024.01.02|Apple|rain, then sun", "1|2024.01.03|Cherry|Rain all day",
                                        "4|2024.01.05|Elder|no RAIN"}));
    EXPECT_TRUE(result->Temporary()) << "the result is a copy in TEMP";
    EXPECT_TRUE(processor.ResultIsReadOnly);
    // Without an index on Title, the copy is sorted by a temporary index of its own; with one, the
    // copy has no index definitions at all.
    const bool temporaryIndex = result->IndexName().starts_with("TEMPORARY_TABLE_INDEX_");
    EXPECT_EQ(temporaryIndex, !indexed) << "the copy is sorted by an index of its own only when the table has none";
    if (indexed) {
      EXPECT_EQ(result->IndexDefs().Count(), 0);
    }
  }
}

TEST_F(SelectRunTest, OneTableQueriesGiveTheirRows) {
  // Among the cases, "top 2, 2" starts at the second row in Title order, so the result is Banana
  // and Cherry and Apple is skipped. The alias t can be used in WHERE. "order by 1" sorts by the
  // first output column. The table name still resolves even when the table is given the alias f.
  const struct {
    const char* sql;
    SQLRows rows;
  } cases[] = {
      {"select Title from fans where Title like 'B%' or ShortDateDay > '2024.01.04' order by ShortDateDay",
       {"Banana", "Elder"}},
      {"select top 2 Title from fans order by Title desc", {"Elder", "Date"}},
      {"select top 2, 2 Title from fans order by Title", {"Banana", "Cherry"}},
      {"select Title t, ShortDateDay from fans where t = 'Apple'", {"Apple|2024.01.02"}},
      {"select ShortDateDay as DayKey from fans order by 1 desc", {"2024.01.05", "2024.01.04", "2024.01.03",
                                                               "2024.01.02", "2024.01.01"}},
      {"select upper(Title) from fans where RecID < 3 order by RecID", {"CHERRY", "BANANA"}},
      {"select fans.Title from fans f where f.RecID = 2", {"Banana"}},
      {"select Title from fans order by index ByShortDate", {"Banana", "Apple", "Cherry", "Date", "Elder"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Run(c.sql), c.rows);
  }
}

TEST_F(SelectRunTest, AWhereNoOperatorCanTakeIsAnError) {
  // An unknown column in WHERE and an unknown table each raise their own code; the empty text
  // passed with each is what ExpectSQLError receives.
  ExpectSQLError([&] { Run("select * from fans where Nope = 1"); },
                 SQLMemCode::ExprNodeFieldRaiseUnresolvedFieldFieldNotFound, "");
  ExpectSQLError([&] { Run("select * from nope"); }, SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery, "");
}

// Comparisons with the constant on the left, and comparisons over NULL values, give the same rows
// with and without an index on the compared column.
TEST_F(SelectRunTest, IndexScansGiveTheRowsOfTheRoadWithoutAnIndex) {
  {
    // Creates an in-memory table "people" with a Name column of up to 10 characters and an integer
    // Age column, then closes it so the statements can open it.
    TSQLMemLocalCursor creator;
    creator.Session = &EngineSession();
    creator.InMemory = 1;
    creator.TableName = "people";
    TSQLMemFieldDefs fields;
    TSQLMemFieldDef& name = fields.AddFieldDef();
    name.Name = "Name";
    name.SetDataType(sftVarchar, 10);
    TSQLMemFieldDef& age = fields.AddFieldDef();
    age.Name = "Age";
    age.SetDataType(sftInteger, 0);
    creator.CreateTable(fields, TSQLMemIndexDefs(), TSQLMemConstraintDefs());
    creator.CloseTable();
  }
  // The query runs once while the table is still empty.
  Run("select * from people");  // the table is empty
  {
    // The rows are written through a cursor, not through SQL. Field 0 is Name and field 1 is Age,
    // and an age of -1 leaves Age unset, so that row's Age is NULL.
    TSQLMemLocalCursor cursor;
    OpenEngineTable(cursor, "people");
    cursor.CurrentRecordBuffer = cursor.AllocRecordBuffer();
    const struct {
      const char* name;
      Integer age;  // -1: NULL
    } people[] = {{"Ann", 30}, {"Bob", 40}, {"Cid", -1}, {"Dan", 50}, {"Eve", 41}, {"Fay", -1}, {"Gus", 39}};
    for (const auto& person : people) {
      // The buffer is initialised and cleared before each row, so no value from the previous
      // person carries over.
      cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
      cursor.ClearRecordBuffer(cursor.CurrentRecordBuffer, true);
      TSQLMemVariant value;
      value.SetAsString(person.name);
      cursor.SetFieldValue(nullptr, value, 0, false);
      if (person.age >= 0) {
        value.SetAsInteger(person.age);
        cursor.SetFieldValue(nullptr, value, 1, false);
      }
      cursor.PostRecord(true);
      // Each post must succeed before the next row is written.
      ASSERT_EQ(cursor.ResultCode, 0) << cursor.ErrorText;
    }
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.CloseTable();
  }
  // "40 < Age" must give the same rows as "Age > 40". Rows with a NULL Age (Cid and Fay) fall out
  // of every comparison and show up only under "is null". "40 >= Age" keeps Ann (30), Bob (40) and
  // Gus (39).
  const struct {
    const char* sql;
    SQLRows rows;
  } cases[] = {
      {"select Name from people where 40 < Age order by Name", {"Dan", "Eve"}},
      {"select Name from people where Age > 40 order by Name", {"Dan", "Eve"}},
      {"select Name from people where 40 >= Age order by Name", {"Ann", "Bob", "Gus"}},
      {"select Name from people where Age < 40 order by Name", {"Ann", "Gus"}},
      {"select Name from people where Age <= 40 and Age >= 39 order by Name", {"Bob", "Gus"}},
      {"select Name from people where Age is null order by Name", {"Cid", "Fay"}},
  };
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "with an index on Age" : "without an index on Age");
    // The index is added only on the second pass, so every case runs once without it and once with
    // it, and each time must give the same rows.
    if (indexed) AddIndex("people", "ByAge", "Age");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.sql);
      EXPECT_EQ(Run(c.sql), c.rows);
    }
  }
}

}  // namespace

// Corpus: statements the engine refuses, each pinned by its error code and message: tokens after a
// statement's end, expressions nested past the parser's limit, errors raised while a table's rows are
// filtered, and missing tables. Also the rows of the statements just inside those limits.
#include <string>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/conformance/Conformance.h"

namespace conformance {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A condition of terms joined by OR: x = 0 or x = 1 ...
std::string OrChain(int terms) {
  std::string condition = "x = 0";
  for (int i = 1; i < terms; ++i) condition += " or x = " + std::to_string(i);
  return condition;
}

// Texts the cases point to: they outlive the parameterised suite.
const std::string kDeepParentheses = "select " + Repeated("(", 5000) + "1" + Repeated(")", 5000) + " from a";
const std::string kDeepCondition = "select x from a where " + Repeated("(", 5000) + "x = 1" + Repeated(")", 5000);
const std::string kDeepFunctions = "select " + Repeated("abs(", 3000) + "x" + Repeated(")", 3000) + " from a";
const std::string kDeepTextFunctions = "select " + Repeated("upper(", 3000) + "y" + Repeated(")", 3000) + " from a";
const std::string kLongOrChain = "select x from a where " + OrChain(20000);
const std::string kLongProduct = "select 1" + Repeated(" * x", 20000) + " from a";

// A statement refused for the token that follows its end.
Case TokenRefused(const char* name, const char* sql, const char* message = nullptr) {
  return Refused(name, sql, SQLMemCode::UnexpectedToken, message);
}
Case TooDeep(const char* name, const std::string& sql, const char* message = nullptr) {
  return Refused(name, sql.c_str(), SQLMemCode::NestingTooDeep, message);
}
Case NoSuchTable(const char* name, const char* sql) {
  return Refused(name, sql, SQLMemCode::SQLCommandTableDoesNotExist, "Table 'nosuch' does not exist").Changing();
}

const Case kStatementEnd[] = {
    // A token after the last clause would be a part of the statement that never ran.
    TokenRefused("sign_after_sign_refused", "select x from a where x < x + - 10",
                 "Unexpected token '+' found at line 1, column 29"),
    TokenRefused("order_by_expression_refused", "select x from a order by x * -1",
                 "Unexpected token '*' found at line 1, column 28"),
    TokenRefused("token_on_a_later_line", "select x\nfrom a\nwhere x = 1 and\ny = 'q' z",
                 "Unexpected token 'z' found at line 4, column 9"),
    TokenRefused("token_after_set_operation", "select x from a union select x from b where x > 1 extra",
                 "Unexpected token 'extra' found at line 1, column 51"),
    TokenRefused("token_after_parenthesised_query", "(select x from a) extra",
                 "Unexpected token 'extra' found at line 1, column 19"),
    TokenRefused("token_after_insert_values", "insert into a values (9, 'z') extra",
                 "Unexpected token 'extra' found at line 1, column 31").Changing(),
    TokenRefused("token_after_insert_select", "insert into a select x, y from b where x > 2 4",
                 "Unexpected token '4' found at line 1, column 46").Changing(),
    TokenRefused("token_after_update", "update a set y = 'z' where x = 1 2",
                 "Unexpected token '2' found at line 1, column 34").Changing(),
    TokenRefused("token_after_delete", "delete from a where x < 3 + - 10",
                 "Unexpected token '+' found at line 1, column 27").Changing(),
    TokenRefused("token_after_create_index", "create index ax on a (x) extra",
                 "Unexpected token 'extra' found at line 1, column 26").Changing(),
    TokenRefused("token_after_drop_index", "drop index a.ax extra",
                 "Unexpected token 'extra' found at line 1, column 17")
        .After("create index ax on a (x)")
        .Changing(),
    TokenRefused("token_after_start_transaction", "start transaction now",
                 "Unexpected token 'now' found at line 1, column 19").Changing(),
    TokenRefused("token_after_commit", "commit noflush now", "Unexpected token 'now' found at line 1, column 16")
        .Changing(),
    TokenRefused("token_after_rollback", "rollback work now", "Unexpected token 'now' found at line 1, column 15")
        .Changing(),
    TokenRefused("token_after_drop_database", "drop database memory nosuch extra",
                 "Unexpected token 'extra' found at line 1, column 29").Changing(),
    // The statements of a text run one after another: the first one ran before the second was read.
    TokenRefused("token_in_the_second_statement", "delete from a where x = 1; delete from a where x = 2 z",
                 "Unexpected token 'z' found at line 1, column 28").Changing(),
    // A sub-query is a statement of its own, and refuses its trailing tokens too.
    TokenRefused("token_after_a_sub_query", "select x from a where x in (select x from b limit 1)"),
};

const Case kNesting[] = {
    TooDeep("parentheses_past_the_limit", kDeepParentheses,
            "Expression nested too deeply (more than 200 levels) at line 1, column 208"),
    TooDeep("condition_parentheses_past_the_limit", kDeepCondition),
    TooDeep("function_arguments_past_the_limit", kDeepFunctions),
    TooDeep("text_functions_past_the_limit", kDeepTextFunctions),
    // Operators that chain to the left make a tree level each.
    TooDeep("or_chain_past_the_limit", kLongOrChain,
            "Expression nested too deeply (more than 1000 levels) at line 1, column 10902"),
    TooDeep("product_past_the_limit", kLongProduct),
};

const Case kFilterErrors[] = {
    // An error raised while the rows are filtered is reported as itself.
    Refused("cast_error_in_where", "select id from people where cast(name as integer) is null",
            SQLMemCode::ConvertValueCannotCast, "Cannot cast from 'STRING' to 'INTEGER'"),
    Refused("cast_error_in_delete", "delete from people where cast(name as integer) is null",
            SQLMemCode::ConvertValueCannotCast, "Cannot cast from 'STRING' to 'INTEGER'")
        .Changing(),
    Refused("memo_in_sub_query", "select t from m where body in (select body from m)",
            SQLMemCode::VariantGetAsVariantUnsupportedVariantType, "Unsupported Variant Type MEMO")
        .After("create table m (t varchar(10), body memo); insert into m values ('x', 'long one')"),
};

const Case kMissingTables[] = {
    NoSuchTable("create_index_on_a_missing_table", "create index i on nosuch (x)"),
    NoSuchTable("drop_index_on_a_missing_table", "drop index nosuch.i"),
    NoSuchTable("insert_select_into_a_missing_table", "insert into nosuch select x, y from a"),
    NoSuchTable("insert_values_into_a_missing_table", "insert into nosuch values (1, 'a')"),
};

INSTANTIATE_TEST_SUITE_P(StatementEnd, ConformanceTest, ::testing::ValuesIn(kStatementEnd), CaseName());
INSTANTIATE_TEST_SUITE_P(Nesting, ConformanceTest, ::testing::ValuesIn(kNesting), CaseName());
INSTANTIATE_TEST_SUITE_P(FilterError, ConformanceTest, ::testing::ValuesIn(kFilterErrors), CaseName());
INSTANTIATE_TEST_SUITE_P(MissingTable, ConformanceTest, ::testing::ValuesIn(kMissingTables), CaseName());

class RefusedStatementTest : public ConformanceBase {
 protected:
  void SetUp() override { SetUpSides(false); }
};

// A refused statement runs nothing: the table keeps every row it had.
TEST_F(RefusedStatementTest, NothingRunsWhenTokensFollowTheStatement) {
  const char* const statements[] = {
      "delete from a where x < 3 + - 10",
      "delete from a where x = 1 x",
      "update a set y = 'z' where x = 1 or x = 2 extra",
      "insert into a values (9, 'z') (10, 'w')",
      "insert into a select x, y from b limit 1",
  };
  const Rows before = EngineRun("select x, y from a", true);
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    try {
      EngineRun(sql, false);
      ADD_FAILURE() << "no error";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), SQLMemCode::UnexpectedToken) << e.Message();
    }
    std::string why;
    EXPECT_TRUE(SameRows(EngineRun("select x, y from a", true), before, Order::Multiset, 0, why)) << why;
  }
}

// Just inside the limits, deep statements run and give their rows.
TEST_F(RefusedStatementTest, StatementsInsideTheNestingLimitsRun) {
  const struct {
    std::string sql;
    const char* row;
  } cases[] = {
      {"select " + Repeated("(", 150) + "x + 1" + Repeated(")", 150) + " from a where x = 3", "4"},
      {"select x from a where " + Repeated("(", 150) + "x = 3" + Repeated(")", 150), "3"},
      {"select " + Repeated("abs(", 150) + "x - 10" + Repeated(")", 150) + " from a where x = 3", "7"},
      {"select " + Repeated("lower(", 150) + "'Q'" + Repeated(")", 150) + " from a where x = 3", "'q'"},
      // Each level of "(... || text)" is read once, not once per way of reading it.
      {"select " + Repeated("(", 90) + "y" + Repeated(" || 'a')", 90) + " from a where x = 3",
       nullptr},
      {"select count(*) from a where x = 99 or " + OrChain(900), "5"},
      {"select 1" + Repeated(" * x", 900) + " from a where x = 1", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql.substr(0, 80));
    const Rows rows = EngineRun(c.sql, true);
    ASSERT_EQ(rows.size(), 1u);
    const Row expected = ParseGolden(c.row != nullptr ? c.row : ("'r" + Repeated("a", 90) + "'").c_str());
    std::string why;
    EXPECT_TRUE(SameRows(rows, {expected}, Order::Ordered, 1e-9, why)) << why << Shown(rows);
  }
}

}  // namespace
}  // namespace conformance

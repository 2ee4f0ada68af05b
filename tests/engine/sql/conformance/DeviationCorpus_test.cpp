// Corpus: the deliberate differences of this engine from SQLite, each pinned by its golden result
// (the engine's documented answer), and the DDL statements, whose spellings differ from SQLite's.
#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/conformance/Conformance.h"

namespace conformance {
namespace {

using enum Order;

// Each entry pins one answer of this engine where it departs from SQLite. Golden gives the
// expected rows: "|" separates columns and texts are quoted. Refused gives the error code and,
// where given, the exact message. Accepted only requires the statement to run. After adds setup
// statements that run before the query, and InOrder makes row order part of the check. For
// example, equal_null_is_null shows that row 3 has a NULL age. That row is then in the answer to
// "age <> 25" and missing from "age < 30". In null_arithmetic the operand order matters: 5 + age
// is NULL while age + 5 is 5.
const Case kDeviations[] = {
    // NULL handling: "<>" is true for NULL, every other comparison false, so NOT (x = 5) is true.
    Golden("null_not_equal_is_true", "select id from people where age <> 25", {"1", "3", "4", "6", "7", "8"}),
    Golden("null_not_of_equal_is_true", "select id from people where not (age = 25)", {"1", "3", "4", "6", "7", "8"}),
    Golden("null_less_is_false", "select id from people where age < 30", {"2", "5", "7"}),
    Golden("equal_empty_is_null", "select id from people where city = ''", {"4"}),
    Golden("not_equal_empty_is_not_null", "select count(*) from people where city <> ''", {"7"}),
    Golden("equal_null_is_null", "select id from people where age = null", {"3"}),
    Golden("null_join_keys_match",
           "select p1.id, p2.id from people p1 join people p2 on p1.age = p2.age where p1.id = 3", {"3|3"}),
    Golden("in_list_with_null", "select x from a where x in (1, null)", {"1"}),
    Golden("not_in_list_with_null", "select x from a where x not in (1, null)", {"2", "2", "3", "4"}),
    Golden("null_arithmetic", "select 5 + age, age + 5 from people where id = 3", {"NULL|5"}),
    Golden("concatenating_null", "select name || city from people where id = 4", {"'dora'"}),
    Golden("length_of_null", "select length(city) from people where id = 4", {"0"}),
    Golden("sum_of_all_null", "select sum(age) from people where id = 3", {"0"}),
    // Text.
    Golden("like_double_percent", "select count(*) from a where 'a' like 'a%%'", {"0"}),
    Golden("lower_upper_cp1250",
           "select lower('\xC1RV\xCDZT\xDBR\xD5'), upper('\xE1rv\xEDzt\xFBr\xF5') from a where x = 1",
           {"'\xE1rv\xEDzt\xFBr\xF5'|'\xC1RV\xCDZT\xDBR\xD5'"}),
    Golden("trim_control_characters", "select trim('\t ab\r\n') from a where x = 1", {"'ab'"}),
    Golden("substring_from_zero", "select substring('hello', 0, 3) from a where x = 1", {"'hel'"}),
    // Arithmetic and types.
    Golden("plus_beside_text_concatenates", "select 1 + '2' from a where x = 1", {"'12'"}),
    Refused("division_by_zero", "select x / 0 from a", SQLMemCode::VariantDivideDivisionError),
    // An integer result beyond 64 bits is refused; SQLite gives the nearest real.
    Refused("largeint_overflow_refused", "select 9223372036854775807 + 1 from a where x = 1",
            SQLMemCode::ExprNodeArithmeticIntegerOverflow, "Integer overflow in '+'"),
    Golden("round_half_even", "select round(2.5), round(3.5), round(-2.5) from a where x = 1", {"2|4|-2"}),
    Golden("round_digits_half_up", "select round(2.25, 1) from a where x = 1", {"2.3"}),
    // A number beside a text compares as text.
    Golden("number_against_text", "select x from a where x = 'abc' or x = '3'", {"3"}),
    Golden("hexadecimal_dollar", "select $1F, 0x10 from a where x = 1", {"31|16"}),
    Golden("caret_is_xor", "select 6 ^ 3 from a where x = 1", {"5"}),
    // Query semantics.
    Golden("group_by_over_empty_input", "select y, count(*) from a where x > 100 group by y", {"NULL|0"}),
    Golden("group_concat_sorted", "select group_concat(y) from b", {"'q,r,r,t'"}),
    Golden("group_concat_memo_sorted", "select group_concat(body), group_concat(desc body, '/') from m",
           {"'apple,fig,pear'|'pear/fig/apple'"})
        .After("create table m (body memo); insert into m values ('pear'); insert into m values ('apple');"
               "insert into m values ('fig')"),
    Refused("intersect_refuses_memo", "select body from m intersect select body from m", SQLMemCode::BLOBInSetSearch,
            "INTERSECT and EXCEPT cannot compare the memo or BLOB column 'body'")
        .After("create table m (body memo)"),
    Refused("except_refuses_memo_on_the_right", "select t from m except select body from m",
            SQLMemCode::BLOBInSetSearch, "INTERSECT and EXCEPT cannot compare the memo or BLOB column 'body'")
        .After("create table m (t varchar(10), body memo)"),
    Golden("group_concat_descending", "select group_concat(desc y) from b", {"'t,r,r,q'"}),
    Golden("union_drops_unpaired_columns", "select x, y from a union select x from b", {"1", "2", "3", "4", "5"}),
    Golden("union_keeps_left_then_right", "select x from b union all select x from a",
           {"2", "3", "3", "5", "1", "2", "2", "3", "4"})
        .InOrder(),
    Golden("intersect_binds_tighter", "select x from a union select x from b intersect select k from h",
           {"1", "2", "3", "4"}),
    Golden("minus_is_except", "select x from a minus select x from b", {"1", "4"}),
    Golden("top_n", "select top 2 x from a order by x desc", {"4", "3"}).InOrder(),
    Golden("top_n_first", "select top 2, 3 x from a order by x", {"2", "3"}).InOrder(),
    // Statements and syntax.
    Refused("trailing_tokens_refused", "select x from a where x = 1 these words are not read",
            SQLMemCode::UnexpectedToken, "Unexpected token 'these' found at line 1, column 29"),
    Golden("double_semicolon_stops", "select x from a where x = 1;; select x from b", {"1"}),
    Golden("double_quotes_are_strings", "select \"abc\" from a where y = \"q\"", {"'abc'", "'abc'"}),
    Accepted("drop_missing_table", "drop table nosuch"),
};

// Each DDL statement goes in the setup (After or .setup) and is judged by the query that follows
// it. The one exception is FailsOnBoth, where the statement itself is the case. Entries above the
// spellings comment carry no golden rows, and .error = -1 accepts a refusal with any code. Entries
// below it pin this engine's own forms by their golden rows. For example, table a's five rows must
// still be counted as 5 under c after either spelling of the rename. Adding a column works as "add
// (z integer)", which gives 1|NULL for row 1, but "add column z integer" is refused with
// DDLTokenExpected.
const Case kDDL[] = {
    Query("create_table", "select * from t").After("create table t (i integer, s varchar(10), d double, b boolean)"),
    Query("create_table_primary_key", "select * from t")
        .After("create table t (i integer primary key, s varchar(10) not null)"),
    Query("create_table_unique", "select * from t").After("create table t (i integer unique, s varchar(5))"),
    FailsOnBoth("create_existing_table_fails", "create table a (z integer)"),
    {.name = "drop_table", .sql = "select count(*) from b", .setup = "drop table a"},
    {.name = "drop_table_then_read_fails", .sql = "select * from a", .setup = "drop table a", .error = -1},
    {.name = "create_index", .sql = "select x from a where x = 2", .setup = "create index ax on a (x)"},
    {.name = "create_unique_index",
     .sql = "select id from people where name = 'eve'",
     .setup = "create unique index pn on people (name)"},
    FailsOnBoth("create_unique_index_over_duplicates_fails", "create unique index ax on a (x)"),
    {.name = "create_index_if_not_exists",
     .sql = "select count(*) from a",
     .setup = "create index ax on a (x); create index if not exists ax on a (y)"},
    {.name = "index_serves_order",
     .sql = "select x, y from a order by x desc, y",
     .order = Ordered,
     .setup = "create index ax on a (x desc)"},
    // The spellings of this engine.
    Golden("drop_index_table_dot_index", "select x from a where x = 2", {"2", "2"})
        .After("create index ax on a (x); drop index a.ax"),
    Golden("alter_add_in_parentheses", "select x, z from a where x = 1", {"1|NULL"})
        .After("alter table a add (z integer)"),
    Refused("alter_add_column_without_parentheses", "alter table a add column z integer", SQLMemCode::DDLTokenExpected)
        .Changing(),
    Golden("alter_drop_column", "select * from a where x = 1", {"1"}).After("alter table a drop y"),
    Golden("alter_rename_column", "select z from a where x = 1", {"'p'"}).After("alter table a rename y to z"),
    Golden("rename_table", "select count(*) from c", {"5"}).After("rename table a to c"),
    Golden("alter_rename_to", "select count(*) from c", {"5"}).After("alter table a rename to c"),
};

// Makes one ConformanceTest per entry of kDeviations, with names prefixed Deviation and the
// per-case suffix chosen by CaseName(). The case names must therefore stay distinct within each
// array.
INSTANTIATE_TEST_SUITE_P(Deviation, ConformanceTest, ::testing::ValuesIn(kDeviations), CaseName());
// Makes the DDL cases under their own prefix in the same way, so they run apart from the
// deviations.
INSTANTIATE_TEST_SUITE_P(DDL, ConformanceTest, ::testing::ValuesIn(kDDL), CaseName());

}  // namespace
}  // namespace conformance

// Corpus: INSERT, UPDATE, DELETE and transactions, compared by the whole table afterwards and by the
// count of changed rows; sub-queries of every kind; the deviations of these statements by golden results.
#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/conformance/Conformance.h"

namespace conformance {
namespace {

// Every case marked with kChange runs through ExecuteSQL on the engine and sqlite3_exec on SQLite.
// If it names a table, that table is then read whole with "select * from" and compared as a
// multiset, and the counts of changed rows must also match.
constexpr Kind kChange = Kind::Change;

// These cases all start from the fixture and run on both sides. In insert_select, the rows of a
// with x > 2 are (3,'r') and (4,'s'), so b ends with 6 rows and both counts are 2. The cases with
// error -1 name no table, so Check only requires both sides to fail and compares no rows.
// insert_duplicate_primary_key collides with the fixture's people id 1, and
// insert_duplicate_unique collides with the row its own setup inserted.
const Case kInsert[] = {
    {.name = "insert_values", .sql = "insert into a values (9, 'z')", .kind = kChange, .table = "a"},
    {.name = "insert_column_list", .sql = "insert into a (x, y) values (8, 'w')", .kind = kChange, .table = "a"},
    {.name = "insert_column_list_reordered", .sql = "insert into a (y, x) values ('v', 7)", .kind = kChange, .table = "a"},
    {.name = "insert_partial_column_list", .sql = "insert into people (id, name) values (20, 'zoe')", .kind = kChange,
     .table = "people"},
    {.name = "insert_null", .sql = "insert into a values (null, null)", .kind = kChange, .table = "a"},
    {.name = "insert_expressions", .sql = "insert into g values (11, 2 * 3, 7 - 9, 'k' || '4')", .kind = kChange,
     .table = "g"},
    {.name = "insert_real_and_boolean", .sql = "insert into people values (21, 'ida', 33, 'eger', 1.125, true)",
     .kind = kChange, .table = "people"},
    {.name = "insert_select", .sql = "insert into b select x, y from a where x > 2", .kind = kChange, .table = "b"},
    {.name = "insert_select_all", .sql = "insert into a select * from b", .kind = kChange, .table = "a"},
    {.name = "insert_select_renamed", .sql = "insert into h select k + 100 as k, v * w as u from g where s = 'k1'",
     .kind = kChange, .table = "h"},
    // Result columns pair with the target's by position, whatever their names.
    {.name = "insert_select_pairs_by_position", .sql = "insert into h select k + 100, v * w from g where s = 'k1'",
     .kind = kChange, .table = "h"},
    {.name = "insert_select_grouped_by_position", .sql = "insert into h select v, count(*) from g group by v",
     .kind = kChange, .table = "h"},
    {.name = "insert_into_new_table", .sql = "insert into t values (1, 'one')", .setup = "create table t (i integer, s varchar(5))",
     .kind = kChange, .table = "t"},
    // Constraint violations and count mismatches fail on both sides.
    {.name = "insert_duplicate_primary_key", .sql = "insert into people (id, name) values (1, 'dup')", .kind = kChange,
     .error = -1},
    {.name = "insert_duplicate_unique", .sql = "insert into t values (1)",
     .setup = "create table t (i integer unique); insert into t values (1)", .kind = kChange, .error = -1},
    {.name = "insert_not_null_violated", .sql = "insert into t (i) values (1)",
     .setup = "create table t (i integer, s varchar(5) not null)", .kind = kChange, .error = -1},
    {.name = "insert_too_few_values", .sql = "insert into a (x, y) values (1)", .kind = kChange, .error = -1},
    {.name = "insert_too_many_values", .sql = "insert into a (x) values (1, 'p')", .kind = kChange, .error = -1},
    {.name = "insert_missing_table", .sql = "insert into nosuch values (1)", .kind = kChange, .error = -1},
};

// update_indexed_column matches the rows of a with x 1, 2 and 2, turning them into 11, 12 and 12
// while the index on x exists, so both counts must be 3. update_where_in changes h's rows (2,20)
// and (11,110). update_no_row must leave a unchanged with a count of 0 on each side.
// update_primary_key_clash moves id 2 onto the id 1 already in people.
const Case kUpdate[] = {
    {.name = "update_constant", .sql = "update a set y = 'm' where x = 2", .kind = kChange, .table = "a"},
    {.name = "update_all_rows", .sql = "update orders set amount = amount + 1", .kind = kChange, .table = "orders"},
    {.name = "update_expression", .sql = "update g set v = v * 2 - w where k > 5", .kind = kChange, .table = "g"},
    {.name = "update_two_columns", .sql = "update people set age = 50, city = 'vac' where id = 3", .kind = kChange,
     .table = "people"},
    {.name = "update_to_null", .sql = "update people set score = null where score < 3", .kind = kChange, .table = "people"},
    {.name = "update_no_row", .sql = "update a set x = 0 where x > 100", .kind = kChange, .table = "a"},
    {.name = "update_text_concat", .sql = "update orders set item = item || 's' where amount > 200", .kind = kChange,
     .table = "orders"},
    {.name = "update_indexed_column", .sql = "update a set x = x + 10 where x < 3", .setup = "create index ax on a (x)",
     .kind = kChange, .table = "a"},
    {.name = "update_where_in", .sql = "update h set u = 0 where k in (2, 11)", .kind = kChange, .table = "h"},
    {.name = "update_primary_key_clash", .sql = "update people set id = 1 where id = 2", .kind = kChange, .error = -1},
};

// delete_where_null removes people 3 (age null) and 4 (city null). delete_then_select keeps the
// default Kind::Query: its delete runs as setup and only the select's single row is compared.
// Removing person 4's orders (300 and 120) leaves 6 rows summing to 100+250+75+60+500+250 = 1235.
const Case kDelete[] = {
    {.name = "delete_where", .sql = "delete from a where x = 2", .kind = kChange, .table = "a"},
    {.name = "delete_all", .sql = "delete from b", .kind = kChange, .table = "b"},
    {.name = "delete_no_row", .sql = "delete from a where x > 100", .kind = kChange, .table = "a"},
    {.name = "delete_where_null", .sql = "delete from people where age is null or city is null", .kind = kChange,
     .table = "people"},
    {.name = "delete_where_like", .sql = "delete from orders where item like 'b%'", .kind = kChange, .table = "orders"},
    {.name = "delete_where_expression", .sql = "delete from g where v + w > 8", .kind = kChange, .table = "g"},
    {.name = "delete_with_index", .sql = "delete from a where x >= 3", .setup = "create index ax on a (x)", .kind = kChange,
     .table = "a"},
    {.name = "delete_then_select", .sql = "select count(*), sum(amount) from orders", .setup = "delete from orders where person = 4"},
};

// Plain entries are queries compared by rows as a multiset, Changes entries are compared like
// kChange, and Refused entries run only on the engine and are checked by error code. In
// scalar_in_where the average amount is 1655/8 = 206.875, so orders 2, 4, 7 and 8 qualify. In
// not_in_sub_query the ordering persons are 1, 2, 4, 5, 6 and 9, which leaves cid, gus and hanna.
// "''" is SQL's doubled quote inside a text literal.
const Case kSubQueries[] = {
    {.name = "scalar_in_where", .sql = "select id from orders where amount > (select avg(amount) from orders)"},
    {.name = "scalar_in_select_list", .sql = "select id, (select max(amount) from orders) from people where id < 3"},
    {.name = "in_sub_query",
     .sql = "select name from people where id in (select person from orders where amount > 100)"},
    {.name = "not_in_sub_query", .sql = "select name from people where id not in (select person from orders)"},
    {.name = "exists", .sql = "select x from a where exists (select * from b where x = 5)"},
    {.name = "not_exists", .sql = "select x from a where not exists (select * from b where x = 9)"},
    {.name = "from_sub_query",
     .sql = "select t.x, t.c from (select x, count(*) as c from a group by x) t where t.c > 1"},
    {.name = "from_sub_query_with_where", .sql = "select s.k from (select k, v from g where v > 3) s where s.k < 8"},
    {.name = "sub_query_with_quotes", .sql = "select x from a where y in (select y from b where y <> 'it''s')"},
    {.name = "from_sub_query_with_quotes", .sql = "select t.y from (select y from a where y = 'q' or y = 'it''s') t"},
    {.name = "having_count_star", .sql = "select item, count(*) from orders group by item having count(*) = 1"},
    Changes("update_from_sub_query", "update a set y = 'big' where x > (select avg(x) from b)", "a"),
    Changes("delete_with_in_sub_query", "delete from people where id in (select person from orders)", "people"),
    Changes("insert_select_with_sub_query", "insert into b select x, y from a where x not in (select x from b)", "b"),
    // The engine's own answers.
    Refused("scalar_of_no_row", "select (select x from a where x > 100) from b",
            SQLMemCode::ExprNodeSubQueryRunSubqueryReturnsNoRows),
    Refused("scalar_of_two_rows", "select x from a where x = (select x from b)",
            SQLMemCode::ExprNodeSubQueryRunSubqueryReturnsMultipleRows),
};

// These are EngineOnly cases: only the engine runs them, and their setup runs on the engine alone.
// In transaction_rollback_keeps, a starts with one x above 3 (the 4), so the golden 4 and 9 show
// that the insert survived the rollback. In transaction_commit, b's two x = 3 rows are deleted,
// leaving 2. Changing() makes the refused delete go through ExecuteSQL. Accepted passes as long as
// no error arises, because it has no table and no golden rows. rows_affected_delete drops a's two
// x = 2 rows and checks the count of 2.
const Case kChangeDeviations[] = {
    // Transactions are accepted and change nothing: ROLLBACK keeps what was done.
    Golden("transaction_rollback_keeps", "select x from a where x > 3", {"4", "9"})
        .After("start transaction; insert into a values (9, 'z'); rollback"),
    Golden("transaction_commit", "select count(*) from b", {"2"})
        .After("start transaction; delete from b where x = 3; commit"),
    // DEFAULT is evaluated once, when the table is made.
    Golden("default_value", "select i, s from t", {"1|'dflt'"})
        .After("create table t (i integer, s varchar(5) default 'dflt'); insert into t (i) values (1)"),
    // Rows changed, as the query component counts them.
    // DML never changes a copy of the table (here a result sorted into a work table).
    Refused("delete_on_a_copy_refused", "delete from a where x > 1 order by y", SQLMemCode::DataChange).Changing(),
    Accepted("create_and_drop_database", "drop database memory conformance_db")
        .After("create database memory conformance_db"),
    {.name = "rows_affected_delete",
     .sql = "delete from a where x = 2",
     .tag = Tag::EngineOnly,
     .kind = Kind::Change,
     .table = "a",
     .golden = {"1|'p'", "3|'r'", "4|'s'"},
     .rowsAffected = 2},
};

// Each array element becomes one ConformanceTest instance named by its case name, so names must be
// unique within a suite. SetUp rebuilds the fixture for every case and opens SQLite only for cases
// tagged Same.
INSTANTIATE_TEST_SUITE_P(Insert, ConformanceTest, ::testing::ValuesIn(kInsert), CaseName());
INSTANTIATE_TEST_SUITE_P(Update, ConformanceTest, ::testing::ValuesIn(kUpdate), CaseName());
INSTANTIATE_TEST_SUITE_P(Delete, ConformanceTest, ::testing::ValuesIn(kDelete), CaseName());
INSTANTIATE_TEST_SUITE_P(SubQuery, ConformanceTest, ::testing::ValuesIn(kSubQueries), CaseName());
INSTANTIATE_TEST_SUITE_P(ChangeDeviation, ConformanceTest, ::testing::ValuesIn(kChangeDeviations), CaseName());

}  // namespace
}  // namespace conformance

// Corpus: the remaining forms of the grammar: operator spellings, predicates and functions that only
// this engine has (golden), the join and set-operation variants, the table options of CREATE and ALTER,
// and the index mends (constant-first comparisons and NULLs under an index) beside SQLite.
#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/conformance/Conformance.h"

namespace conformance {
namespace {

// What Refused takes for a statement refused with any error, whatever its code.
constexpr TSQLMemErrorCode kAnyEngineError{-1};

constexpr const char* kAgeIndex = "create index pa on people (age)";

const Case kForms[] = {
    // Spellings SQLite shares.
    {.name = "bang_equal", .sql = "select id from orders where item != 'pen'"},
    {.name = "double_equal", .sql = "select id from orders where amount == 250"},
    {.name = "is_true_is_false", .sql = "select id from people where (age > 30) is true or (age < 20) is true"},
    {.name = "natural_join", .sql = "select a.x, b.y from a natural join b"},
    {.name = "parenthesised_join",
     .sql = "select p.id, o.id from (people p join orders o on p.id = o.person) where o.amount < 100"},
    {.name = "union_all_of_same_table", .sql = "select x from a where x < 3 union all select x from a where x > 2"},
    {.name = "trunc", .sql = "select trunc(score) from people where score is not null"},
    {.name = "bitwise_operators", .sql = "select k & 3, k | 8, k << 2, k >> 1 from g"},
    {.name = "nested_functions", .sql = "select upper(substring(name, 1, 1)) || lower(substring(name, 2)) from people"},
    // The index mends: the same rows with and without an index.
    Query("constant_first_with_index", "select id from people where 40 < age").After(kAgeIndex),
    Query("constant_first_less_equal_with_index", "select id from people where 25 >= age").After(kAgeIndex),
    Query("nulls_under_index_less", "select id from people where age < 30").After(kAgeIndex),
    Query("nulls_under_index_less_equal", "select id from people where age <= 31").After(kAgeIndex),
    Query("nulls_under_index_ordered", "select id, age from people where age < 100 order by age, id")
        .After(kAgeIndex)
        .InOrder(),
    Query("text_range_under_index", "select id from people where city < 'r'")
        .After("create index pc on people (city)"),
    // Forms of this engine only.
    // LIMIT is no word of this grammar (TOP limits): it is a token after the statement's end, refused.
    Refused("limit_is_refused", "select x from a order by x limit 3", SQLMemCode::UnexpectedToken,
            "Unexpected token 'limit' found at line 1, column 28"),
    Golden("not_bang", "select x from a where !(x = 2)", {"1", "3", "4"}),
    Golden("is_unknown", "select id from people where (age > 30) is unknown", {}),
    Golden("isnull_predicate", "select id from people where isnull(age)", {"3"}),
    Golden("isnull_replacement", "select isnull(age, -1) from people where id = 3 or id = 1", {"31", "-1"}),
    Golden("position_and_pos", "select pos('n', name), position('a' in name) from people where id = 8", {"3|2"}),
    Golden("substring_from_for", "select substring(name from 2 for 3) from people where id = 8", {"'ann'"}),
    Golden("cast_to_text_and_number",
           "select cast(x as varchar) || '!', cast('12' as integer) + 1 from a where x = 1", {"'1!'|13"}),
    Golden("cumulative_sum", "select cumsum(k) from g where k < 5", {"1", "3", "6", "10"}).InOrder(),
    Golden("hex", "select hex(255) from a where x = 1", {"'00000000000000FF'"}),
    Golden("aggregate_distinct_before_parenthesis", "select count distinct (age) from people", {"5"}),
    Golden("corresponding", "select x, y from a union corresponding select y, x from b",
           {"1|'p'", "2|'q'", "3|'r'", "4|'s'", "5|'t'"}),
    // INTERSECT ALL keeps every scanned row found in the searched side (here the table's own rows).
    Golden("intersect_all", "select x from a intersect all select x from b", {"2", "2", "3"}),
    Golden("date_parts",
           "select year(todate('2024.03.15', 'yyyy.mm.dd')), month(todate('2024.03.15', 'yyyy.mm.dd')),"
           " day(todate('2024.03.15', 'yyyy.mm.dd')) from a where x = 1",
           {"2024|3|15"}),
    Golden("extract_and_tostring",
           "select extract(month from todate('2024.11.05', 'yyyy.mm.dd')),"
           " tostring(todate('2024.11.05', 'yyyy.mm.dd'), 'dd/mm/yyyy') from a where x = 1",
           {"11|'05/11/2024'"}),
    // Table options and constraints.
    Golden("create_table_options", "select * from t", {})
        .After("create table t (i integer not null default 5 minvalue 0 maxvalue 9, s varchar(5) null, m memo,"
               " d date, c currency, l largeint, primary key pk (i desc))"),
    Refused("foreign_key_restricts_insert", "insert into child values (1, 99)", kAnyEngineError)
        .After("create table parent (id integer, primary key (id)); insert into parent values (1);"
               " create table child (id integer, pid integer, foreign key fk (pid) references parent)")
        .Changing(),
    Golden("alter_modify_column", "select x, y from a where x = 1", {"1|'p'"})
        .After("alter table a modify (y varchar(30))"),
    Refused("alter_add_primary_key", "insert into t values (3)", kAnyEngineError)
        .After("create table t (i integer); insert into t values (3); alter table t add primary key (i)")
        .Changing(),
    Golden("create_index_nocase", "select id from people where name = 'eve'", {"5"})
        .After("create index pn on people (name nocase desc)"),
    Accepted("drop_index_if_exists", "drop index if exists a.nosuch"),
    Golden("drop_table_cascade", "select count(*) from b", {"4"}).After("drop table a cascade"),
    Golden("commit_noflush", "select count(*) from a", {"5"}).After("start transaction; commit noflush"),
};

INSTANTIATE_TEST_SUITE_P(Grammar, ConformanceTest, ::testing::ValuesIn(kForms), CaseName());

}  // namespace
}  // namespace conformance

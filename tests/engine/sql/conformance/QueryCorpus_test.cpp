// Corpus: grouping and aggregates, joins, set operations and SELECT ... INTO, compared with SQLite's
// answers.
#include "tests/engine/sql/conformance/Conformance.h"

namespace conformance {
namespace {

using enum Order;

// Two more tables that share the column x with a and b.
constexpr const char* kFourTables =
    "create table c (x integer, y varchar(10)); create table d (x integer);"
    "insert into c values (1, 'u'); insert into d values (7); insert into d values (8)";
// A table with a memo column: a value twice in one group, the same value in two groups, a NULL.
constexpr const char* kMemoTable =
    "create table m (t varchar(10), body memo); insert into m values ('x', 'long one');"
    "insert into m values ('x', 'long two'); insert into m values ('x', 'long one');"
    "insert into m values ('y', 'long one'); insert into m (t) values ('z')";

// Five rows of two keys whose first rows hold neither their smallest nor their largest id, in gf, and
// the same rows in gi with an index on the key, whose walk meets equal keys in an order of its own.
constexpr const char* kGroupRows =
    "create table gf (id integer, k varchar(10), t varchar(10)); insert into gf values (3, 'a', 'x3');"
    "insert into gf values (1, 'b', 'x1'); insert into gf values (0, 'a', 'x0');"
    "insert into gf values (4, 'b', 'x4'); insert into gf values (2, 'a', 'x2');"
    "create table gi (id integer, k varchar(10), t varchar(10)); insert into gi select * from gf;"
    "create index gik on gi (k)";
// Keys and texts equal to the collation in other bytes: a soft hyphen (0xAD) is ignored.
constexpr const char* kHyphenRows =
    "create table gh (id integer, k varchar(10), t varchar(10)); create index ghk on gh (k);"
    "insert into gh values (0, 'ab', 'q'); insert into gh values (1, 'a\xAD" "b', 'q\xAD');"
    "insert into gh values (2, 'c\xAD" "d', 'p\xADq'); insert into gh values (3, 'cd', 'pq');"
    "insert into gh values (4, 'ab', '\xADq')";

const Case kGrouping[] = {
    {.name = "count_star", .sql = "select count(*) from people"},
    {.name = "count_column_skips_nulls", .sql = "select count(age), count(city) from people"},
    {.name = "count_distinct", .sql = "select count(distinct age) from people"},
    {.name = "sum_avg_min_max", .sql = "select sum(amount), avg(amount), min(amount), max(amount) from orders"},
    {.name = "aggregates_with_where", .sql = "select count(*), sum(amount) from orders where item = 'book'"},
    {.name = "min_max_text_one_case", .sql = "select min(item), max(item) from orders"},
    {.name = "avg_real", .sql = "select avg(score) from people where score is not null"},
    {.name = "group_by_one", .sql = "select item, count(*), sum(amount) from orders group by item"},
    {.name = "group_by_two", .sql = "select x, y, count(*) from a group by x, y"},
    {.name = "group_by_ordered", .sql = "select item, max(amount) from orders group by item order by item", .order = Ordered},
    {.name = "group_by_null_key", .sql = "select city, count(*) from people group by city"},
    {.name = "group_by_where", .sql = "select person, sum(amount) from orders where amount > 70 group by person"},
    {.name = "having_aggregate", .sql = "select item, count(*) from orders group by item having count(*) > 1"},
    {.name = "having_sum", .sql = "select person, sum(amount) from orders group by person having sum(amount) >= 250"},
    {.name = "having_on_key", .sql = "select s, min(v) from g group by s having s = 'k2'"},
    {.name = "group_expression_of_aggregates", .sql = "select s, max(v) - min(v) from g group by s"},
    {.name = "group_avg", .sql = "select s, avg(w) from g group by s"},
    {.name = "count_distinct_grouped", .sql = "select s, count(distinct v) from g group by s"},
    {.name = "sum_distinct", .sql = "select sum(distinct amount) from orders"},
    // Aggregates over constants count and add the constant per row.
    {.name = "aggregates_over_constants", .sql = "select count(1), max(5), sum(1), min(2), avg(4) from people"},
    {.name = "aggregates_over_constants_on_join",
     .sql = "select count(1), sum(2), max(7) from people p join orders o on p.id = o.person"},
    {.name = "aggregates_over_constants_on_cross_joins", .sql = "select count(1), max(5) from a cross join b"},
    {.name = "aggregates_over_constants_on_comma_joins", .sql = "select sum(1), min(3) from a, b"},
    {.name = "aggregates_over_constants_grouped", .sql = "select item, count(1), sum(3) from orders group by item"},
    {.name = "having_with_a_repeated_column", .sql = "select k, k from g group by k having k > 2"},
    {.name = "having_with_a_repeated_key_and_aggregate", .sql = "select s, count(*), s from g group by s having s > 'k1'"},
    {.name = "group_order_by_aggregate", .sql = "select person, count(*) as c from orders group by person order by c desc, person", .order = Ordered},
    // A group is shown on its first row, whichever way the grouping runs.
    {.name = "group_shows_its_first_row", .sql = "select k, id * 100 as e, count(*) as c from gf group by k", .setup = kGroupRows},
    {.name = "group_shows_its_first_row_by_an_index", .sql = "select k, id * 100 as e, count(*) as c from gi group by k", .setup = kGroupRows},
    {.name = "group_shows_its_first_row_by_a_sort", .sql = "select k, t || '', count(distinct id) from gf group by k", .setup = kGroupRows},
    {.name = "group_first_row_after_a_filter", .sql = "select k, t || '' from gi where id <> 3 group by k", .setup = kGroupRows},
    {.name = "having_over_an_ungrouped_column", .sql = "select k, id * 100 as e from gi group by k having id > 2", .setup = kGroupRows},
    {.name = "group_of_a_derived_table_first_row", .sql = "select k, e + 0, count(*) from (select k, id * 100 as e from gi) d group by k", .setup = kGroupRows},
    {.name = "aggregate_without_group_by_shows_the_first_row", .sql = "select id * 100, count(*) from gi where id <> 4", .setup = kGroupRows},
    {.name = "group_key_in_its_first_rows_bytes", .sql = "select k, count(*) from gh group by k", .setup = kHyphenRows},
    {.name = "min_max_of_equal_texts_first_row", .sql = "select k, min(t), max(t) from gh group by k", .setup = kHyphenRows},
};

const Case kJoins[] = {
    {.name = "comma_join", .sql = "select p.name, o.item from people p, orders o where p.id = o.person"},
    {.name = "inner_join", .sql = "select p.name, o.amount from people p inner join orders o on p.id = o.person"},
    {.name = "join_without_inner", .sql = "select p.name, o.amount from people p join orders o on o.person = p.id"},
    {.name = "left_join", .sql = "select p.id, o.id from people p left join orders o on p.id = o.person"},
    {.name = "left_outer_join", .sql = "select p.id, o.item from people p left outer join orders o on p.id = o.person"},
    {.name = "right_join", .sql = "select p.name, o.id from people p right join orders o on p.id = o.person"},
    {.name = "full_join", .sql = "select p.id, o.id from people p full join orders o on p.id = o.person"},
    {.name = "join_with_where", .sql = "select p.name, o.item from people p join orders o on p.id = o.person where o.amount > 100"},
    {.name = "left_join_on_extra_condition", .sql = "select p.id, o.id from people p left join orders o on p.id = o.person and o.amount > 100"},
    {.name = "left_join_where_on_right", .sql = "select p.id, o.id from people p left join orders o on p.id = o.person where o.item = 'book'"},
    {.name = "left_join_where_is_null", .sql = "select p.id from people p left join orders o on p.id = o.person where o.id is null"},
    // An outer join whose ON pairs no columns: its ON decides for every pair of rows.
    {.name = "left_join_on_one_side_only", .sql = "select p.id, o.id from people p left join orders o on o.amount > 100"},
    {.name = "left_join_on_an_inequality", .sql = "select p.id, o.id from people p left join orders o on o.person > p.id"},
    {.name = "right_join_on_an_inequality", .sql = "select p.id, o.id from people p right join orders o on p.id < o.person and p.age > 30"},
    {.name = "full_join_on_an_inequality", .sql = "select p.id, o.id from people p full join orders o on o.person > p.id and o.amount > 100"},
    {.name = "join_using", .sql = "select a.y, b.y from a join b using (x)"},
    {.name = "self_join", .sql = "select x1.k, x2.k from g x1 join g x2 on x1.v = x2.w"},
    {.name = "three_tables", .sql = "select p.name, o.item, h.u from people p join orders o on p.id = o.person join h on h.k = o.id"},
    {.name = "cross_join", .sql = "select a.x, b.x from a cross join b"},
    // Comma lists around a CROSS JOIN of tables that share column names: the join in the middle names
    // its second X "X_1", which must not be taken for the X of a table below it.
    {.name = "comma_then_cross_join_then_comma", .sql = "select * from a, b cross join c, d",
     .setup = kFourTables},
    {.name = "comma_then_cross_join_then_comma_counted", .sql = "select count(*) from a, b cross join c, d",
     .setup = kFourTables},
    {.name = "comma_then_cross_join_then_comma_other_tables", .sql = "select * from a, b cross join g, h"},
    {.name = "cross_join_then_comma", .sql = "select a.x, b.y, h.k from a cross join b, h where h.u > 100"},
    {.name = "join_grouped", .sql = "select p.name, count(*), sum(o.amount) from people p join orders o on p.id = o.person group by p.name"},
    {.name = "join_ordered", .sql = "select p.name, o.amount from people p join orders o on p.id = o.person order by o.amount, p.name", .order = Ordered},
    {.name = "join_on_text", .sql = "select a.x, b.x from a join b on a.y = b.y"},
    // An ON without an equality between the sides filters the cross join.
    {.name = "inner_join_on_inequality", .sql = "select p.id, o.id from people p join orders o on p.id < o.person - 3"},
};

const Case kSetOperations[] = {
    {.name = "union", .sql = "select x, y from a union select x, y from b"},
    {.name = "union_all", .sql = "select x, y from a union all select x, y from b"},
    {.name = "intersect", .sql = "select x, y from a intersect select x, y from b"},
    {.name = "except", .sql = "select x, y from a except select x, y from b"},
    {.name = "union_three", .sql = "select x from a union select x from b union select k from h"},
    {.name = "union_of_filtered", .sql = "select id from people where age > 40 union select person from orders where amount > 200"},
    {.name = "except_of_columns", .sql = "select id from people except select person from orders"},
    // Memo columns are kept by a duplicate-removing UNION and compared by their text.
    {.name = "union_keeps_memo_columns", .sql = "select t, body from m union select t, body from m", .setup = kMemoTable},
    {.name = "union_over_a_memo_column_alone", .sql = "select body from m union select body from m where t = 'y'",
     .setup = kMemoTable},
    {.name = "union_all_memo", .sql = "select body from m union all select body from m", .setup = kMemoTable},
    {.name = "count_distinct_memo", .sql = "select count(distinct body), count(body), count(distinct t) from m",
     .setup = kMemoTable},
    {.name = "count_distinct_memo_grouped", .sql = "select t, count(distinct body) from m group by t", .setup = kMemoTable},
    {.name = "union_of_aggregates", .sql = "select count(*) from a union all select count(*) from b"},
};

const Case kInto[] = {
    // INTO makes a table; the rows are read from it afterwards. SQLite spells it CREATE TABLE ... AS.
    {.name = "select_into", .sql = "select x, y from t_into", .setup = "select x, y into t_into from a where x > 1",
     .liteSetup = "create table t_into as select x, y from a where x > 1"},
};

INSTANTIATE_TEST_SUITE_P(Grouping, ConformanceTest, ::testing::ValuesIn(kGrouping), CaseName());
INSTANTIATE_TEST_SUITE_P(Join, ConformanceTest, ::testing::ValuesIn(kJoins), CaseName());
INSTANTIATE_TEST_SUITE_P(SetOperation, ConformanceTest, ::testing::ValuesIn(kSetOperations), CaseName());
INSTANTIATE_TEST_SUITE_P(Into, ConformanceTest, ::testing::ValuesIn(kInto), CaseName());

}  // namespace
}  // namespace conformance

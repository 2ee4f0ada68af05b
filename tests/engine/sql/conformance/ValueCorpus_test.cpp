// Corpus: values that a statement reads in one place and compares or stores in another: memo text read
// by WHERE and UPDATE, memo text copied into text columns, the length of a wide memo, rounded numbers
// compared with the number they show, select-list aliases named like source columns, the constants
// of an aggregate over no rows, CAST of a fraction to an integer (truncated toward zero), and integer
// sums and differences past 32 bits.
#include "tests/engine/sql/conformance/Conformance.h"

namespace conformance {
namespace {

constexpr char kMemoTable[] =
    "create table mm (id integer, t memo, u memo, v varchar(20)); insert into mm values (1, 'abc', 'UU', 'vv');"
    "insert into mm values (2, 'abcd', null, 'ww')";

constexpr char kWideIntegers[] =
    "create table wi (k integer, i integer, s smallint); insert into wi values (1, 2147483647, 32767);"
    "insert into wi values (1, 2147483647, 32767); insert into wi values (2, -2147483648, -32768);"
    "insert into wi values (2, 1, null)";

const Case kValues[] = {
    Changes("memo_concat_in_update", "update mm set t = t || 'def'", "mm").After(kMemoTable),
    Changes("memo_written_back", "update mm set t = t", "mm").After(kMemoTable),
    Changes("memo_from_other_memo", "update mm set t = u where u is not null", "mm").After(kMemoTable),
    Changes("memo_upper", "update mm set t = upper(t)", "mm").After(kMemoTable),
    Changes("memo_into_varchar", "update mm set v = t", "mm").After(kMemoTable),
    Changes("memo_concat_into_varchar", "update mm set v = t || 'q'", "mm").After(kMemoTable),
    Changes("delete_by_memo_concat", "delete from mm where t || 'x' = 'abcx'", "mm").After(kMemoTable),
    Query("where_memo_concat", "select id from mm where t || 'x' = 'abcx'").After(kMemoTable),
    Query("where_memo_length", "select id, length(t) from mm where length(t) = 3").After(kMemoTable),
    Changes("memo_into_varchar_by_insert_select", "insert into mm (id, v) select 5, t from mm where id = 1", "mm")
        .After(kMemoTable),
    Query("where_wide_memo_length", "select id, length(x) from wm where length(x) = 3")
        .After("create table wm (id integer, x widememo); insert into wm values (1, 'abc'); insert into wm values (2, 'abcd')"),
    Query("rounded_difference_is_zero", "select round(1.234, 2) - 1.23 from a where x = 1"),
    Query("where_rounded_quotient", "select id from people where round(score / 3, 2) = 1.08"),
    Query("where_rounded_equals_shown", "select id from people where round(score * 1.1, 1) = 4.4"),
    Query("cast_fraction_to_integer_truncates",
          "select cast(2.9 as integer), cast(-2.9 as integer), cast(2.5 as integer), cast(-0.5 as integer) "
          "from a where x = 1"),
    Query("where_cast_fraction_to_integer", "select id, cast(score * 1.5 as integer) from people where cast(score as integer) = 3"),
    Query("where_source_column_wins_over_alias", "select name as city from people where city = 'szeged'"),
    Query("where_alias_without_source_column", "select name as who from people where who = 'eve'"),
    Query("on_source_column_wins_over_alias",
          "select p.name as item from people p join orders o on o.person = p.id and item = 'lamp'"),
    Query("integer_sum_past_32_bits", "select k, sum(i), sum(s), sum(distinct i), avg(i) from wi group by k")
        .After(kWideIntegers),
    Query("integer_plus_minus_past_32_bits", "select i + i, i - k, -i, s + s - i, i * i from wi where s is not null").After(kWideIntegers),
    Query("integer_plus_past_32_bits", "select cast(2147483647 as integer) + x from a where x = 1"),
    Query("empty_aggregate_keeps_constants", "select 'x' as k, count(*) as c, 1 + 2 from people where id > 100"),
};

INSTANTIATE_TEST_SUITE_P(Value, ConformanceTest, ::testing::ValuesIn(kValues), CaseName());

}  // namespace
}  // namespace conformance

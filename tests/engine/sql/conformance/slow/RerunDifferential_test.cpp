// A query with parameters is prepared once and run again and again: every run's answer must be what
// the text gives with this run's values over the data as it is now. Each statement shape is prepared
// once on each side (the query component; SQLite's prepared statement, reset and bound anew) and run
// with random values, while rows are inserted, changed and deleted between the runs on both sides
// alike. Shapes whose text SQLite does not read the same way are compared with a new query of the
// engine that reads the text afresh. The random sequence has a fixed seed, shown with every failure.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/sql/SQLMemLocalSQLProcessor.h"
#include "tests/engine/sql/conformance/Conformance.h"
#include "vcl/db/Params.h"

namespace conformance {
namespace {

// Every test seeds its own generator with this value, so each shape draws the same parameter
// values and the same churn every time it runs, independently of the other shapes. The trace of a
// failure names the seed and the run, which is enough to replay it. Parameter draws and Churn's
// draws come in turn from the one generator, so adding a parameter to a shape also changes the
// churn that shape sees.
constexpr unsigned kSeed = 125;
// Runs per shape, each followed by one Churn. The loop stops after the first run that records a
// failure, so later runs add no further reports.
constexpr int kRuns = 100;

// One parameter and how its values are drawn.
struct ParamSpec {
  // Written without the colon. The engine looks the parameter up by this name, and BindParam adds
  // ':' for SQLite, so it must equal the name used in the shape's text.
  const char* name;
  // Called once per run, in the order of the shape's params, with the test's one generator.
  std::function<Value(std::mt19937&)> draw;
};

// Both bounds are inclusive because uniform_int_distribution draws from the closed range. For
// example, IntIn("id", 0, 40) yields one of 41 integers, so some draws can select no row, and both
// sides must then answer empty alike.
ParamSpec IntIn(const char* name, int lo, int hi) {
  return {name, [lo, hi](std::mt19937& random) {
            return Value::Int(std::uniform_int_distribution<int>(lo, hi)(random));
          }};
}

// Draws an integer between lo*4 and hi*4 and divides it by 4, so lo and hi bound the real value
// itself. For example, RealIn("s", 0, 6) draws from 0 to 24 and yields one of 0, 0.25, 0.5, ...,
// 6.
ParamSpec RealIn(const char* name, int lo, int hi) {  // quarters: exact on both sides
  return {name, [lo, hi](std::mt19937& random) {
            return Value::Real(std::uniform_int_distribution<int>(lo * 4, hi * 4)(random) / 4.0);
          }};
}

// The texts are captured by copy, so the spec keeps its own list. The index is drawn from 0 to
// size()-1 inclusive, so texts must not be empty.
ParamSpec OneOf(const char* name, std::vector<std::string> texts) {
  return {name, [texts](std::mt19937& random) {
            return Value::Str(texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(random)]);
          }};
}

// Shared by the city parameters and by Churn. Churn indexes it with a draw from 0 to 4, so the
// list must keep at least five entries.
const std::vector<std::string> kCities = {"pecs", "gyor", "szeged", "budapest", "eger"};

// One statement, kept prepared across all runs of a test. Entries in Shapes() fill the fields by
// position, so a shape that needs a later field must write out every earlier one. The
// data-changing shapes do this, spelling out Order::Multiset, nullptr and false before their
// table.
struct Shape {
  const char* name;
  const char* sql;
  // Drawn in this order on every run, and each name must occur as :name in the text, including
  // SQLite's spelling. A name that occurs twice, like :v in delete_exists, is drawn once and bound
  // once by name on each side.
  std::vector<ParamSpec> params;
  // Multiset ignores row order. Ordered compares rows in sequence and is used where an ORDER BY,
  // or a running sum such as cumsum, makes the sequence part of the answer.
  Order order = Order::Multiset;
  const char* liteSql = nullptr;  // SQLite's spelling, when it differs
  // Such a shape prepares no SQLite statement. Each run's reference answer comes from FreshEngine
  // over the same values and data, so these shapes compare the kept query with the engine itself,
  // not with SQLite.
  bool engineOnly = false;        // compared with a fresh parse of the engine
  // When set, the statement runs through ExecuteSQL and its count of affected rows is compared
  // with sqlite3_changes. Then every row of this table is read on both sides and compared.
  const char* table = nullptr;    // a data-changing statement: the table compared after each run
};

// Built once, on the first call, as a function-local static, and handed to gtest by reference
// through ValuesIn.
const std::vector<Shape>& Shapes() {
  // Some drawn values match no row, which both sides must answer alike. The pattern n1% matches
  // the names Churn gives new people: 'n' followed by their id, from 100 up.
  static const std::vector<Shape> shapes = {
      {"point", "select * from people where id = :id", {IntIn("id", 0, 40)}},
      {"range", "select id, name from people where age >= :lo and age < :hi",
       {IntIn("lo", 10, 50), IntIn("hi", 20, 70)}},
      {"between", "select id from people where score between :lo and :hi", {RealIn("lo", 0, 4), RealIn("hi", 2, 6)}},
      {"like", "select id, name from people where name like :pattern",
       {OneOf("pattern", {"%a%", "b%", "%e", "_o%", "F%", "n1%", "%"})}},
      {"in_list", "select id from people where id in (:a, :b, :c)", {IntIn("a", 0, 30), IntIn("b", 0, 30), IntIn("c", 0, 30)}},
      {"or_is_null", "select id from people where city = :city or age is null", {OneOf("city", kCities)}},
      // NULL + n is n in this engine: the rows without an age stay out.
      {"expression", "select id, age + :d from people where id <= :id and age is not null",
       {IntIn("d", -5, 5), IntIn("id", 0, 30)}},
      {"order_by", "select id, name, age from people where age > :age order by age desc, id", {IntIn("age", 10, 60)},
       Order::Ordered},
      {"distinct", "select distinct city from people where age > :age", {IntIn("age", 10, 60)}},
      {"top", "select top 3 id, name from people where age > :age order by id", {IntIn("age", 10, 60)},
       Order::Ordered, "select id, name from people where age > :age order by id limit 3"},
      // A parameter's text as a column: its length, and so the column's size, changes from run to run.
      {"param_text_column", "select :t as label, id from people where id <= :id",
       {OneOf("t", {"a", "a much longer label than the first", "mid"}), IntIn("id", 0, 30)}},
      {"alias_in_where", "select id as k, name || :t as n from people where k < :id order by k",
       {OneOf("t", {"-", "-suffix-", "--"}), IntIn("id", 0, 30)}, Order::Ordered, nullptr, true},
      {"aggregate", "select count(*), max(age), min(score) from people where city = :city", {OneOf("city", kCities)}},
      {"group_having",
       "select person, count(*), sum(amount) from orders where amount > :v group by person having count(*) >= :c",
       {IntIn("v", 0, 300), IntIn("c", 1, 3)}},
      {"join_two", "select p.name, o.amount from people p join orders o on o.person = p.id where o.amount > :v",
       {IntIn("v", 0, 400)}},
      {"join_three",
       "select p.name, o.item, g.v from people p join orders o on o.person = p.id join g on g.k = p.id "
       "where o.amount >= :v",
       {IntIn("v", 0, 400)}},
      {"left_join", "select p.id, o.id from people p left join orders o on o.person = p.id where p.age > :age",
       {IntIn("age", 10, 60)}},
      {"union", "select id from people where age < :age union select person from orders where amount > :v",
       {IntIn("age", 10, 60), IntIn("v", 0, 400)}},
      {"except", "select x from a where x > :v except select x from b", {IntIn("v", 0, 5)}},
      {"sub_query_in", "select name from people where id in (select person from orders where amount > :v)",
       {IntIn("v", 0, 400)}},
      {"scalar_sub_query", "select id from people where age < (select max(age) from people where city = :city)",
       {OneOf("city", kCities)}},
      {"exists", "select id from people where age > :age and exists (select id from orders where amount > :v)",
       {IntIn("age", 10, 60), IntIn("v", 0, 600)}},
      {"not_in_sub_query", "select id from people where id not in (select person from orders where amount > :v)",
       {IntIn("v", 0, 400)}},
      {"from_sub_query", "select s.id, s.name from (select id, name, age from people where age > :age) s where s.id < :id",
       {IntIn("age", 10, 60), IntIn("id", 0, 40)}},
      {"sub_query_without_parameters",
       "select id from people where age > :age and age < (select max(age) from people)", {IntIn("age", 10, 60)}},
      {"scalar_in_select_list",
       "select id, (select count(*) from orders where amount > :v) as n from people where id < :id",
       {IntIn("v", 0, 400), IntIn("id", 0, 30)}},
      {"last_autoinc", "select id, lastautoinc(counter, id) from people where id <= :id", {IntIn("id", 0, 10)},
       Order::Multiset, nullptr, true},
      {"cumsum", "select id, cumsum(amount) from orders where amount > :v", {IntIn("v", 0, 300)}, Order::Ordered,
       nullptr, true},
      // Sub-queries of every kind held with their block's plan, with a running sum and a system
      // function, one with a text answer whose length changes from run to run.
      {"in_exists_and_scalar",
       "select id, (select count(*) from orders where amount > :w) as n from people where id < :id "
       "and (id in (select person from orders where amount > :v) or not exists (select id from orders where amount > :w))",
       {IntIn("v", 0, 400), IntIn("w", 0, 600), IntIn("id", 0, 30)}},
      {"scalar_text_in_select_list",
       "select id, (select max(name) from people where city = :city) as best from people where id <= :id order by id",
       {OneOf("city", kCities), IntIn("id", 0, 30)}, Order::Ordered},
      {"sub_queries_and_system_function",
       "select id, lastautoinc(counter, id) as l, cumsum(id) as c from people "
       "where id in (select person from orders where amount > :v) and age < (select max(age) from people where city = :city)",
       {IntIn("v", 0, 400), OneOf("city", kCities)}, Order::Ordered, nullptr, true},
      // Whole trees over several tables, each of their operators run again: TOP, DISTINCT, groups with
      // HAVING, set operations and FROM sub-queries over joins.
      {"join_top", "select top 5 p.id, o.id from people p join orders o on o.person = p.id where o.amount > :v order by o.id",
       {IntIn("v", 0, 400)}, Order::Ordered,
       "select p.id, o.id from people p join orders o on o.person = p.id where o.amount > :v order by o.id limit 5"},
      {"join_distinct", "select distinct o.person from orders o join people p on p.id = o.person where p.age > :age",
       {IntIn("age", 10, 60)}},
      {"comma_join_three", "select p.id, o.item from people p, orders o, g where o.person = p.id and g.k = p.id and o.amount < :v",
       {IntIn("v", 0, 400)}},
      {"join_group_having",
       "select p.city, count(*), sum(o.amount) from people p join orders o on o.person = p.id where o.amount > :v "
       "group by p.city having count(*) >= :c",
       {IntIn("v", 0, 300), IntIn("c", 1, 3)}},
      {"group_top", "select top 3 person, count(*) from orders where amount > :v group by person order by person",
       {IntIn("v", 0, 300)}, Order::Ordered,
       "select person, count(*) from orders where amount > :v group by person order by person limit 3"},
      // A GROUP BY over no rows gives one row here (a decided difference): compared with a fresh parse.
      {"distinct_group", "select distinct count(*) from orders where amount < :v group by person", {IntIn("v", 0, 500)},
       Order::Multiset, nullptr, true},
      // Group operators held planned: their aggregates (DISTINCT ones too) and HAVING start from no row
      // at every run, also over no rows at all and over groups of NULLs only.
      {"group_distinct_aggregates",
       "select person, count(distinct amount), sum(distinct amount), avg(amount), max(item) from orders "
       "where amount > :v group by person having sum(amount) > :s",
       {IntIn("v", 0, 400), IntIn("s", 0, 600)}},
      {"aggregates_of_a_range",
       "select count(*), sum(amount), min(item), max(amount), count(distinct person) from orders "
       "where amount between :lo and :hi",
       {IntIn("lo", 0, 500), IntIn("hi", 0, 500)}},
      {"group_null_keys", "select city, count(*), max(age), min(score), count(age) from people where age > :age or "
                          "age is null group by city",
       {IntIn("age", 10, 80)}},
      {"union_of_grouped_blocks",
       "select city, count(*) from people where age > :age group by city union select item, count(*) from orders "
       "where amount > :v group by item",
       // A group over no rows answers one row of its aggregates here, where SQLite answers none.
       {IntIn("age", 10, 80), IntIn("v", 0, 400)}, Order::Multiset, nullptr, true},
      {"group_join_having_param",
       "select o.item, count(*), min(p.name), max(p.age) from orders o left join people p on p.id = o.person "
       "where o.amount < :v group by o.item having count(*) > :c order by o.item",
       {IntIn("v", 0, 500), IntIn("c", 0, 4)}, Order::Ordered},
      {"group_concat_param_separator",
       "select person, group_concat(item, :sep) from orders where amount > :v group by person",
       {OneOf("sep", {",", " and ", "/"}), IntIn("v", 0, 400)}, Order::Multiset, nullptr, true},
      {"union_all", "select id from people where age < :age union all select person from orders where amount > :v",
       {IntIn("age", 10, 60), IntIn("v", 0, 400)}},
      {"union_of_join_and_group",
       "select p.id from people p join orders o on o.person = p.id where o.amount > :v "
       "union select person from orders where amount < :w group by person",
       {IntIn("v", 0, 400), IntIn("w", 0, 400)}},
      // Set operations held planned between runs with their blocks: ORDER BY and TOP over or under
      // them, INTERSECT, unions of joins and of blocks with sub-queries, three blocks.
      {"union_order_by",
       "select id, name from people where age < :age union select person, item from orders where amount > :v "
       "order by 1 desc, 2",
       {IntIn("age", 10, 60), IntIn("v", 0, 400)}, Order::Ordered, nullptr, true},
      {"union_all_top_block",
       "select top 3 id from people where age > :age order by id union all select person from orders where amount > :v",
       {IntIn("age", 10, 60), IntIn("v", 0, 400)}, Order::Multiset, nullptr, true},
      {"intersect", "select person from orders where amount > :v intersect select id from people where age < :age",
       {IntIn("v", 0, 400), IntIn("age", 10, 60)}},
      {"except_params_both_sides", "select id from people where age > :age except select person from orders where amount < :v",
       {IntIn("age", 10, 60), IntIn("v", 0, 400)}},
      {"union_of_joins",
       "select p.id, o.id from people p join orders o on o.person = p.id where o.amount > :v "
       "union select p.id, g.v from people p join g on g.k = p.id where p.age < :age",
       {IntIn("v", 0, 400), IntIn("age", 10, 60)}},
      {"union_with_sub_queries",
       "select id from people where id in (select person from orders where amount > :v) "
       "union select x from a where x < (select max(age) from people where city = :city) except select x from b",
       {IntIn("v", 0, 400), OneOf("city", kCities)}},
      {"union_param_text_column",
       "select :t as label, id from people where id <= :id union all select item, person from orders where amount > :v",
       {OneOf("t", {"a", "a much longer label than the first", "mid"}), IntIn("id", 0, 30), IntIn("v", 0, 400)}},
      {"from_sub_query_join",
       "select s.name, o.amount from (select id, name from people where age > :age) s join orders o on o.person = s.id",
       {IntIn("age", 10, 60)}},
      {"from_sub_query_group", "select s.city, count(*) from (select city from people where age > :age) s group by s.city",
       {IntIn("age", 10, 60)}},
      // A derived table's column that is a parameter's text: a run of another length builds anew.
      {"from_sub_query_param_text",
       "select s.label, s.id, o.amount from (select :t as label, id from people where age > :age) s "
       "join orders o on o.person = s.id",
       {OneOf("t", {"a", "a much longer label than the first", "mid"}), IntIn("age", 10, 60)}},
      {"union_of_from_sub_query",
       "select s.id from (select id from people where age > :age) s union select person from orders where amount > :v",
       {IntIn("age", 10, 60), IntIn("v", 0, 400)}},
      {"group_over_join_sub_query",
       "select s.person, max(s.amount) from (select o.person, o.amount from orders o join people p on p.id = o.person "
       "where p.age > :age) s group by s.person",
       {IntIn("age", 10, 60)}, Order::Multiset, nullptr, true},
      // Joins held planned between runs: every kind, the parameters in the ON, the select list and the
      // WHERE, a self-join and joins on columns that are no key.
      {"join_params_everywhere",
       "select p.name || :t, o.amount * :k from people p join orders o on o.person = p.id and o.amount > :v "
       "where p.age < :age",
       {OneOf("t", {"-", "-a longer suffix-", ""}), IntIn("k", 1, 3), IntIn("v", 0, 400), IntIn("age", 20, 70)}},
      {"left_join_param_in_on",
       "select p.id, o.item from people p left join orders o on o.person = p.id and o.amount > :v where p.id < :id",
       {IntIn("v", 0, 400), IntIn("id", 0, 40)}},
      {"right_join", "select p.name, o.id from people p right join orders o on o.person = p.id where o.amount < :v",
       {IntIn("v", 0, 400)}},
      {"full_join", "select p.id, o.id from people p full join orders o on o.person = p.id and p.age > :age",
       {IntIn("age", 10, 60)}},
      {"cross_join", "select p.id, g.v from people p cross join g where p.id < :id and g.k > :k",
       {IntIn("id", 0, 20), IntIn("k", 0, 10)}},
      {"self_join", "select a.id, b.id from people a join people b on b.age = a.age where a.id < :id and b.id <> a.id",
       {IntIn("id", 0, 40)}},
      // Cities that are both NULL match in this engine's joins (a decided difference): compared with a
      // fresh parse.
      {"join_non_key", "select p.id, q.id from people p join people q on q.city = p.city where p.score > :s",
       {RealIn("s", 0, 6)}, Order::Multiset, nullptr, true},
      {"join_order_by", "select p.name, o.amount from people p join orders o on o.person = p.id where o.amount > :v "
       "order by o.amount desc, o.id",
       {IntIn("v", 0, 400)}, Order::Ordered},
      {"cumsum_join", "select o.id, cumsum(o.amount) from orders o join people p on p.id = o.person where p.age > :age",
       {IntIn("age", 10, 60)}, Order::Ordered, nullptr, true},
      {"join_sub_queries_and_cumsum",
       "select p.id, o.amount, (select max(age) from people where city = :city) as m, cumsum(o.amount) "
       "from people p join orders o on o.person = p.id "
       "where p.id in (select person from orders where amount > :v) and not exists (select x from a where x > :w)",
       {OneOf("city", kCities), IntIn("v", 0, 400), IntIn("w", 0, 9)}, Order::Ordered, nullptr, true},
      {"join_last_autoinc",
       "select p.id, o.id, lastautoinc(counter, id) as l from people p join orders o on o.person = p.id "
       "where o.amount > :v",
       {IntIn("v", 0, 400)}, Order::Multiset, nullptr, true},
      {"left_join_sub_query_in_on",
       "select p.id, o.id from people p left join orders o on o.person = p.id "
       "and o.amount > (select min(amount) from orders where item = :item) where p.age > :age",
       {OneOf("item", {"it0", "it1", "it2", "it3"}), IntIn("age", 10, 60)}},
      {"insert_values", "insert into a values (:x, :y)", {IntIn("x", 0, 9), OneOf("y", {"p", "q", "z"})},
       Order::Multiset, nullptr, false, "a"},
      {"insert_select", "insert into b select x, y from a where x > :v", {IntIn("v", 0, 6)}, Order::Multiset,
       nullptr, false, "b"},
      {"update", "update people set score = :s where age > :age", {RealIn("s", 0, 6), IntIn("age", 20, 70)},
       Order::Multiset, nullptr, false, "people"},
      {"delete", "delete from orders where amount < :v", {IntIn("v", 0, 150)}, Order::Multiset, nullptr, false,
       "orders"},
      {"update_in_sub_query",
       "update orders set amount = amount + 10 where person in (select id from people where age > :age)",
       {IntIn("age", 20, 70)}, Order::Multiset, nullptr, false, "orders"},
      {"delete_exists", "delete from b where x > :v and exists (select x from a where x = :v)", {IntIn("v", 0, 9)},
       Order::Multiset, nullptr, false, "b"},
      {"insert_from_sub_query", "insert into b select s.x, s.y from (select x, y from a where x > :v) s",
       {IntIn("v", 0, 6)}, Order::Multiset, nullptr, false, "b"},
  };
  return shapes;
}

// gtest shows a failing shape by its statement.
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.sql; }

// Sets one engine parameter from a drawn value. NULL clears it, text and reals go in as such, and
// an integral number goes in through SetAsInteger. The kind is tested first, so integral matters
// only for numbers. The integer is cast to Integer, which the small ranges drawn in this file fit.
void GiveValue(TParam& param, const Value& v) {
  if (v.kind == Value::Null) param.Clear();
  else if (v.kind == Value::Text) param.SetAsString(v.text);
  else if (v.integral) param.SetAsInteger(static_cast<Integer>(v.integer));
  else param.SetAsFloat(v.real);
}

// Binds a value on SQLite's side, choosing the bind call by the same tests as GiveValue, so both
// sides get the same type. SQLITE_TRANSIENT makes SQLite copy the text at once, so the Value may
// be destroyed after the call. The length -1 makes SQLite read up to the terminating NUL.
void BindParam(sqlite3_stmt* statement, const char* name, const Value& v) {
  // sqlite3_bind_parameter_index takes the name with its prefix. It answers 0 for a name the
  // statement lacks, and the assertion below then reports that name.
  const int at = sqlite3_bind_parameter_index(statement, (std::string(":") + name).c_str());
  // ASSERT_GT leaves only this function. The failure is recorded, this run still goes on to
  // compare, and the run loop's HasFailure check stops the test after it.
  ASSERT_GT(at, 0) << name;
  if (v.kind == Value::Null) sqlite3_bind_null(statement, at);
  else if (v.kind == Value::Text) sqlite3_bind_text(statement, at, v.text.c_str(), -1, SQLITE_TRANSIENT);
  else if (v.integral) sqlite3_bind_int64(statement, at, v.integer);
  else sqlite3_bind_double(statement, at, v.real);
}

// Fixture for the kept-query test. ConformanceBase supplies both sides and the row helpers, and
// Shape is the statement under test. nextId_ and the counter table carry state from SetUp through
// every Churn of one test.
class RerunDifferential : public ConformanceBase, public ::testing::WithParamInterface<Shape> {
 protected:
  // LASTAUTOINC's table is the engine's alone; a component of the session stays open on it, as the
  // session keeps the last values it handed out while a dataset of it is open.
  void SetUp() override {
    // Both sides are set up before the counter table is created. The table is created only through
    // the engine, so SQLite never sees it, and shapes that call lastautoinc over it are compared
    // with FreshEngine.
    SetUpSides(true);
    EngineRun("create table counter (id autoinc, n integer)", false);
    // The component is given no owner; counter_ owns it and keeps it open until TearDown.
    counter_ = std::make_unique<TSQLMemTable>(nullptr);
    counter_->SetDatabaseName(kDataSetTestDatabase);
    counter_->SetTableName("counter");
    counter_->Open();
    // One row is added before the first run, so the counter holds a row from the start.
    Count();
  }
  // The open table component is released first, while the sides it was opened on still exist. Only
  // then does ConformanceBase tear the sides down.
  void TearDown() override {
    counter_.reset();
    ConformanceBase::TearDown();
  }
  // Appends one counter row whose n is nextId_. In Churn this runs after nextId_ has been
  // incremented, so it stores the id after the one being inserted. For example, with nextId_ at
  // 100 the new person gets id 100 and the counter row gets n = 101.
  void Count() {
    counter_->Append();
    counter_->FieldByName("n")->SetAsInteger(nextId_);
    counter_->Post();
  }

  // The same statement on both sides.
  void Both(const std::string& sql) {
    // The engine runs the text first, then SQLite. The same string goes to both, so churn
    // statements must be valid in both dialects.
    EngineRun(sql, false);
    sqlite_->Execute(sql);
  }

  // Rows inserted, changed and deleted on both sides between two runs.
  void Churn(std::mt19937& random) {
    // Both bounds are inclusive. The lambda holds random by reference, so each pick advances the
    // test's single generator and the churn stays tied to the seed.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // The id is taken before the increment, so every churn uses up one id whichever branch runs.
    // Ids that churn inserts into people and orders therefore never repeat within one test.
    const std::string id = std::to_string(nextId_++);
    // Drawn on every churn, before the branch is chosen, even by branches that do not use it. It
    // is NULL one time in six; otherwise it is one of the five cities written as a quoted literal,
    // such as 'szeged'.
    const std::string city = pick(0, 5) == 0 ? "null" : "'" + kCities[static_cast<std::size_t>(pick(0, 4))] + "'";
    // Six equally likely branches: add, change or remove a person; add an order; reprice one
    // person's orders; or remove rows from b.
    switch (pick(0, 5)) {
      case 0:
        // The engine-only counter grows with every new person, before the insert that both sides
        // run.
        Count();
        // The new person is named 'n' plus the id, such as 'n100'. The score is an integer from 0
        // to 24 divided by 4: a quarter from 0 to 6. std::to_string writes it in full, as
        // 2.250000, and both sides read it as the same number.
        Both("insert into people (id, name, age, city, score) values (" + id + ", 'n" + id + "', " +
             std::to_string(pick(15, 70)) + ", " + city + ", " + std::to_string(pick(0, 24) / 4.0) + ")");
        break;
      // The id is drawn from 1 to nextId_, a range that includes ids never inserted or already
      // deleted. The statement may therefore change no row, and both sides then change nothing.
      case 1: Both("update people set age = " + std::to_string(pick(15, 70)) + ", city = " + city +
                   " where id = " + std::to_string(pick(1, nextId_))); break;
      // As with the update, the drawn id may match no row, and then neither side deletes anything.
      case 2: Both("delete from people where id = " + std::to_string(pick(1, nextId_))); break;
      case 3:
        // Values go in the orders table's column order. They are this churn's id, a person id that
        // may not exist, an amount in tens from 10 to 500, and an item from it0 to it3, the same
        // four items one shape draws from.
        Both("insert into orders values (" + id + ", " + std::to_string(pick(1, nextId_)) + ", " +
             std::to_string(pick(1, 50) * 10) + ", 'it" + std::to_string(pick(0, 3)) + "')");
        break;
      // Changes every order of one drawn person, or none if that person has no order.
      case 4: Both("update orders set amount = " + std::to_string(pick(1, 50) * 10) + " where person = " +
                   std::to_string(pick(1, nextId_))); break;
      // Reached only when the branch draw gives 5. It removes the rows of b with one x from 0 to
      // 9, some of which insert shapes may have added.
      default: Both("delete from b where x = " + std::to_string(pick(0, 9))); break;
    }
  }

  // The answer of a new query that reads the text afresh with these values.
  Rows FreshEngine(const Shape& shape, const std::vector<Value>& values) {
    // The query is built, opened and closed within this call, so its text is parsed anew every
    // time. values[p] belongs to shape.params[p], as in the run loop. It reads the same data as
    // the kept run just before it, because Churn comes only after both.
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName(kDataSetTestDatabase);
    query.SQL().SetText(shape.sql);
    for (std::size_t p = 0; p < values.size(); ++p) GiveValue(*query.Params().ParamByName(shape.params[p].name), values[p]);
    query.Open();
    Rows rows = EngineRows(query);
    query.Close();
    return rows;
  }

  // Supplies the ids of churned rows and the counter's n. It starts at 100 and grows by one per
  // Churn.
  int nextId_ = 100;
  std::unique_ptr<TSQLMemTable> counter_;
};

// Prepares the shape once on each side. Each run then draws values, binds them on both sides, runs
// the kept statement and the reference, compares them, and churns the data. The kept statement is
// never prepared again, which the checks after the loop confirm.
TEST_P(RerunDifferential, EveryRunAnswersForItsValuesAndTheDataAsItIsNow) {
  const Shape& shape = GetParam();
  // Seeded here, per test, so shapes never share a sequence.
  std::mt19937 random(kSeed);
  TSQLMemQuery kept(nullptr);
  kept.SetDatabaseName(kDataSetTestDatabase);
  kept.SQL().SetText(shape.sql);
  // The only Prepare in the test; every run below reuses it.
  kept.Prepare();
  sqlite3_stmt* lite = nullptr;
  // engineOnly shapes leave lite null: nothing is bound for SQLite, and FreshEngine gives the
  // answer. liteSql replaces the text only on SQLite's side, for example TOP 3 written as LIMIT 3.
  if (!shape.engineOnly) {
    ASSERT_EQ(sqlite3_prepare_v2(sqlite_->Handle(), shape.liteSql != nullptr ? shape.liteSql : shape.sql, -1, &lite,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(sqlite_->Handle());
  }
  // HasFailure() ends the runs after the first one that records a failure.
  for (int run = 0; run < kRuns && !HasFailure(); ++run) {
    // Every failure carries the seed and the run number, and the trace below adds the drawn
    // values.
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", run " + std::to_string(run));
    std::vector<Value> values;
    std::string shown;
    for (const ParamSpec& spec : shape.params) {
      values.push_back(spec.draw(random));
      // Each value is shown as " :name=" followed by Value::Shown(), in draw order.
      shown += std::string(" :") + spec.name + "=" + values.back().Shown();
    }
    SCOPED_TRACE("values" + shown);
    // Values are given by name on each run and replace the previous run's values on the kept
    // query.
    for (std::size_t p = 0; p < values.size(); ++p) GiveValue(*kept.Params().ParamByName(shape.params[p].name), values[p]);
    if (lite != nullptr) {
      // sqlite3_reset makes the statement runnable again but keeps the old bindings. The loop
      // below overwrites every parameter, so none is carried over.
      sqlite3_reset(lite);
      for (std::size_t p = 0; p < values.size(); ++p) BindParam(lite, shape.params[p].name, values[p]);
    }
    Rows ours, theirs;
    // For a data-changing shape, the statement runs once, then the count of changed rows and the
    // full table are compared. The changes persist into later runs along with the churn.
    if (shape.table != nullptr) {
      kept.ExecuteSQL();
      const Integer changed = kept.RowsAffected();
      // Must come before sqlite3_changes, which reports on the statement last completed on the
      // connection. The rows it gives are not used.
      StepRows(lite);
      EXPECT_EQ(changed, sqlite3_changes(sqlite_->Handle()));
      const std::string all = std::string("select * from ") + shape.table;
      ours = EngineRun(all, true);
      theirs = sqlite_->Query(all);
    } else {
      // Opened, read and closed on each run, so the next run opens it again with new values over
      // the churned data.
      kept.Open();
      ours = EngineRows(kept);
      kept.Close();
      // For engineOnly shapes the reference is a fresh engine query with the same values;
      // otherwise it is SQLite's rows.
      theirs = shape.engineOnly ? FreshEngine(shape, values) : StepRows(lite);
    }
    std::string why;
    // Reals are compared within 1e-9. why receives the reason for a mismatch, and both row sets
    // are shown with it.
    EXPECT_TRUE(SameRows(ours, theirs, shape.order, 1e-9, why))
        << why << "\n  kept run: " << Shown(ours) << "\n  answer:   " << Shown(theirs);
    // Churn comes after the comparison, so each run reads data changed since the one before, the
    // same on both sides.
    Churn(random);
  }
  // After all runs, the kept query must still be prepared and its processor must still hold
  // command 0. This shows the runs reused the parse instead of reading the text again.
  EXPECT_TRUE(kept.Prepared());
  ASSERT_NE(kept.Processor(), nullptr);
  EXPECT_NE(kept.Processor()->KeptCommand(0), nullptr) << "run again from its parse, not read again";
  // sqlite3_finalize accepts the null statement of engineOnly shapes and does nothing with it.
  sqlite3_finalize(lite);
  kept.Unprepare();
}

// Tests are named by Shape::name, which must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, RerunDifferential, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- schema changes between runs

// Other statements change the tables' definitions, indexes and names between the runs of a kept query:
// every run answers, or fails, as a new query that reads the text afresh with its values does then.
struct SchemaShape {
  // Every schema shape uses no parameter name but :v, which Answer sets as an integer.
  const char* name;
  const char* sql;
};

void PrintTo(const SchemaShape& shape, std::ostream* os) { *os << shape.sql; }

// Each shape reads people, orders or a, all of which kSchemaChanges alters, renames or removes.
// Between some steps the kept and the fresh query may both fail, and the test asks only that they
// agree.
const SchemaShape kSchemaShapes[] = {
    {"point", "select id, name from people where id = :v"},
    {"star", "select * from people where age < :v"},
    {"in_sub_query", "select id from people where id in (select person from orders where amount > :v)"},
    {"exists", "select id from people where exists (select x from a where x < :v)"},
    {"sub_query_without_parameters", "select id from people where id < (select max(x) from a) + :v"},
    {"from_sub_query", "select s.* from (select * from a where x < :v) s"},
    {"planned_expressions", "select id * :v as w, name from people where id < :v order by name desc"},
    {"alias_in_where", "select id as k, name from people where k < :v"},
    {"join", "select p.id, o.amount from people p join orders o on o.person = p.id where o.amount > :v"},
    {"left_join", "select p.id, a.y from people p left join a on a.x = p.id where p.id < :v"},
    {"self_join", "select a.id, b.name from people a join people b on b.id = a.id + 1 where a.id < :v"},
    {"join_three", "select p.name, o.amount, a.y from people p join orders o on o.person = p.id join a on a.x = p.id "
                   "where o.amount > :v"},
    {"cross_join", "select p.id, a.x from people p cross join a where p.id < :v"},
    {"group_having", "select city, count(*) from people where id < :v group by city having count(*) > 0"},
    {"group_join", "select p.city, count(*), sum(a.x), max(a.y) from people p join a on a.x = p.id where p.id < :v "
                   "group by p.city having count(*) >= 1"},
    {"aggregates", "select count(*), max(name), sum(distinct age), avg(score) from people where id < :v"},
    {"union", "select id from people where id < :v union select x from a"},
    {"union_order_by", "select id, name from people where id < :v union select x, y from a order by 1 desc"},
    {"union_of_grouped_blocks",
     "select city, count(*) from people where id < :v group by city union select y, count(*) from a group by y"},
    {"except_join", "select p.id from people p join orders o on o.person = p.id where o.amount > :v except select x from a"},
    {"intersect_all_columns", "select * from a where x < :v intersect select x, y from a"},
    {"from_sub_query_join", "select s.x, p.name from (select x from a where x < :v) s join people p on p.id = s.x"},
    {"union_from_sub_query", "select s.x from (select x from a where x < :v) s union select id from people"},
    {"join_sub_queries",
     "select p.id, o.amount, (select max(x) from a) as m from people p join orders o on o.person = p.id "
     "where o.amount > :v and p.id not in (select x from a where x > :v)"},
    {"sub_queries_in_select_list",
     "select id, (select max(y) from a where x < :v) as m from people where id not in (select x from a) and id < :v"},
};

// Applied in order, each on top of the ones before. The empty first entry lets the kept query run
// once before any change. Several steps undo earlier ones: the index is made and dropped, extra is
// added and dropped, name becomes title and back, and orders becomes orders2 and back. a is
// rebuilt with a third column z, then dropped and made again with x alone.
const char* const kSchemaChanges[] = {
    "",
    "create index people_age on people (age)",
    "alter table people add (extra integer)",
    "drop index people.people_age",
    "alter table people drop extra",
    "alter table people rename column name to title",
    "alter table people rename column title to name",
    "rename table orders to orders2",
    "rename table orders2 to orders",
    ("drop table a; create table a (x integer, y varchar(10), z integer); insert into a values (1, 'p', 3);"
     " insert into a values (40, 'q', 5)"),
    "create index a_x on a (x)",
    "alter table people drop age",
    "alter table people add (age integer default 30)",
    "drop table a",
    "create table a (x integer); insert into a values (2)",
};

// Compares a kept query only with fresh engine queries; no SQLite statement is used in this test.
class RerunAcrossSchemaChanges : public ConformanceBase, public ::testing::WithParamInterface<SchemaShape> {
 protected:
  void SetUp() override { SetUpSides(false); }

  // The rows of a run, or its failure.
  static Outcome Answer(TSQLMemQuery& query, int value) {
    // Sets :v, then opens the query, reads every row and closes it. An ESQLMemException from any
    // of these becomes the outcome's failure, with its native error code and message, so a failing
    // run is compared rather than aborted. Other exceptions leave Answer and fail the test.
    Outcome outcome;
    query.Params().ParamByName("v")->SetAsInteger(value);
    try {
      query.Open();
      outcome.rows = EngineRows(query);
      query.Close();
    } catch (const ESQLMemException& e) {
      outcome.failed = true;
      outcome.errorCode = e.NativeError();
      outcome.message = e.Message();
    }
    return outcome;
  }
};

// Prepared once, the kept query is run after every step of kSchemaChanges. Each run's rows or
// failure must match those of a query built anew at that moment.
TEST_P(RerunAcrossSchemaChanges, EveryRunAnswersOrFailsAsAFreshReadingOverTheTablesAsTheyAreNow) {
  const SchemaShape& shape = GetParam();
  TSQLMemQuery kept(nullptr);
  kept.SetDatabaseName(kDataSetTestDatabase);
  kept.SQL().SetText(shape.sql);
  kept.Prepare();
  for (const char* change : kSchemaChanges) {
    SCOPED_TRACE(std::string("after: ") + change);
    // Not refused because of the kept query, which holds no table between its runs.
    if (*change != '\0') {
      ASSERT_NO_THROW(EngineRun(change, false));
    }
    // Two values per state, so the kept query runs twice after each change with different
    // parameters. For example, id < :v admits ids below 3 on one run and below 40 on the other.
    for (const int value : {3, 40}) {
      SCOPED_TRACE(value);
      const Outcome ours = Answer(kept, value);
      // A fresh query is made for every value, inside the loop, so it reads the text over the
      // tables as they are now.
      TSQLMemQuery fresh(nullptr);
      fresh.SetDatabaseName(kDataSetTestDatabase);
      fresh.SQL().SetText(shape.sql);
      const Outcome theirs = Answer(fresh, value);
      // The test stops at the first state where one side fails and the other does not. When both
      // fail, only their native error codes must match, not their messages.
      ASSERT_EQ(ours.failed, theirs.failed) << "kept: " << ours.message << "\n  fresh: " << theirs.message;
      if (ours.failed) {
        EXPECT_EQ(ours.errorCode, theirs.errorCode) << ours.message << "\n  fresh: " << theirs.message;
        continue;
      }
      std::string why;
      // Rows are compared as multisets, even for shapes with an ORDER BY.
      EXPECT_TRUE(SameRows(ours.rows, theirs.rows, Order::Multiset, 1e-9, why))
          << why << "\n  kept run: " << Shown(ours.rows) << "\n  fresh:    " << Shown(theirs.rows);
    }
  }
}

// Tests are named by SchemaShape::name, which must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, RerunAcrossSchemaChanges, ::testing::ValuesIn(kSchemaShapes),
                         [](const ::testing::TestParamInfo<SchemaShape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace conformance

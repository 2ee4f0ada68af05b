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
#include "tests/engine/sql/conformance/Conformance.h"
#include "vcl/db/Params.h"

namespace conformance {
namespace {

constexpr unsigned kSeed = 125;
constexpr int kRuns = 100;

// One parameter and how its values are drawn.
struct ParamSpec {
  const char* name;
  std::function<Value(std::mt19937&)> draw;
};

ParamSpec IntIn(const char* name, int lo, int hi) {
  return {name, [lo, hi](std::mt19937& random) {
            return Value::Int(std::uniform_int_distribution<int>(lo, hi)(random));
          }};
}

ParamSpec RealIn(const char* name, int lo, int hi) {  // quarters: exact on both sides
  return {name, [lo, hi](std::mt19937& random) {
            return Value::Real(std::uniform_int_distribution<int>(lo * 4, hi * 4)(random) / 4.0);
          }};
}

ParamSpec OneOf(const char* name, std::vector<std::string> texts) {
  return {name, [texts](std::mt19937& random) {
            return Value::Str(texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(random)]);
          }};
}

const std::vector<std::string> kCities = {"pecs", "gyor", "szeged", "budapest", "eger"};

struct Shape {
  const char* name;
  const char* sql;
  std::vector<ParamSpec> params;
  Order order = Order::Multiset;
  const char* liteSql = nullptr;  // SQLite's spelling, when it differs
  bool engineOnly = false;        // compared with a fresh parse of the engine
  const char* table = nullptr;    // a data-changing statement: the table compared after each run
};

const std::vector<Shape>& Shapes() {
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
      {"cumsum", "select id, cumsum(amount) from orders where amount > :v", {IntIn("v", 0, 300)}, Order::Ordered,
       nullptr, true},
      {"insert_values", "insert into a values (:x, :y)", {IntIn("x", 0, 9), OneOf("y", {"p", "q", "z"})},
       Order::Multiset, nullptr, false, "a"},
      {"insert_select", "insert into b select x, y from a where x > :v", {IntIn("v", 0, 6)}, Order::Multiset,
       nullptr, false, "b"},
      {"update", "update people set score = :s where age > :age", {RealIn("s", 0, 6), IntIn("age", 20, 70)},
       Order::Multiset, nullptr, false, "people"},
      {"delete", "delete from orders where amount < :v", {IntIn("v", 0, 150)}, Order::Multiset, nullptr, false,
       "orders"},
  };
  return shapes;
}

// gtest shows a failing shape by its statement.
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.sql; }

void GiveValue(TParam& param, const Value& v) {
  if (v.kind == Value::Null) param.Clear();
  else if (v.kind == Value::Text) param.SetAsString(v.text);
  else if (v.integral) param.SetAsInteger(static_cast<Integer>(v.integer));
  else param.SetAsFloat(v.real);
}

void BindParam(sqlite3_stmt* statement, const char* name, const Value& v) {
  const int at = sqlite3_bind_parameter_index(statement, (std::string(":") + name).c_str());
  ASSERT_GT(at, 0) << name;
  if (v.kind == Value::Null) sqlite3_bind_null(statement, at);
  else if (v.kind == Value::Text) sqlite3_bind_text(statement, at, v.text.c_str(), -1, SQLITE_TRANSIENT);
  else if (v.integral) sqlite3_bind_int64(statement, at, v.integer);
  else sqlite3_bind_double(statement, at, v.real);
}

class RerunDifferential : public ConformanceBase, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override { SetUpSides(true); }

  // The same statement on both sides.
  void Both(const std::string& sql) {
    EngineRun(sql, false);
    sqlite_->Execute(sql);
  }

  // Rows inserted, changed and deleted on both sides between two runs.
  void Churn(std::mt19937& random) {
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::string id = std::to_string(nextId_++);
    const std::string city = pick(0, 5) == 0 ? "null" : "'" + kCities[static_cast<std::size_t>(pick(0, 4))] + "'";
    switch (pick(0, 5)) {
      case 0:
        Both("insert into people (id, name, age, city, score) values (" + id + ", 'n" + id + "', " +
             std::to_string(pick(15, 70)) + ", " + city + ", " + std::to_string(pick(0, 24) / 4.0) + ")");
        break;
      case 1: Both("update people set age = " + std::to_string(pick(15, 70)) + ", city = " + city +
                   " where id = " + std::to_string(pick(1, nextId_))); break;
      case 2: Both("delete from people where id = " + std::to_string(pick(1, nextId_))); break;
      case 3:
        Both("insert into orders values (" + id + ", " + std::to_string(pick(1, nextId_)) + ", " +
             std::to_string(pick(1, 50) * 10) + ", 'it" + std::to_string(pick(0, 3)) + "')");
        break;
      case 4: Both("update orders set amount = " + std::to_string(pick(1, 50) * 10) + " where person = " +
                   std::to_string(pick(1, nextId_))); break;
      default: Both("delete from b where x = " + std::to_string(pick(0, 9))); break;
    }
  }

  // The answer of a new query that reads the text afresh with these values.
  Rows FreshEngine(const Shape& shape, const std::vector<Value>& values) {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName(kDataSetTestDatabase);
    query.SQL().SetText(shape.sql);
    for (std::size_t p = 0; p < values.size(); ++p) GiveValue(*query.Params().ParamByName(shape.params[p].name), values[p]);
    query.Open();
    Rows rows = EngineRows(query);
    query.Close();
    return rows;
  }

  int nextId_ = 100;
};

TEST_P(RerunDifferential, EveryRunAnswersForItsValuesAndTheDataAsItIsNow) {
  const Shape& shape = GetParam();
  std::mt19937 random(kSeed);
  TSQLMemQuery kept(nullptr);
  kept.SetDatabaseName(kDataSetTestDatabase);
  kept.SQL().SetText(shape.sql);
  kept.Prepare();
  sqlite3_stmt* lite = nullptr;
  if (!shape.engineOnly) {
    ASSERT_EQ(sqlite3_prepare_v2(sqlite_->Handle(), shape.liteSql != nullptr ? shape.liteSql : shape.sql, -1, &lite,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(sqlite_->Handle());
  }
  for (int run = 0; run < kRuns && !HasFailure(); ++run) {
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", run " + std::to_string(run));
    std::vector<Value> values;
    std::string shown;
    for (const ParamSpec& spec : shape.params) {
      values.push_back(spec.draw(random));
      shown += std::string(" :") + spec.name + "=" + values.back().Shown();
    }
    SCOPED_TRACE("values" + shown);
    for (std::size_t p = 0; p < values.size(); ++p) GiveValue(*kept.Params().ParamByName(shape.params[p].name), values[p]);
    if (lite != nullptr) {
      sqlite3_reset(lite);
      for (std::size_t p = 0; p < values.size(); ++p) BindParam(lite, shape.params[p].name, values[p]);
    }
    Rows ours, theirs;
    if (shape.table != nullptr) {
      kept.ExecuteSQL();
      const Integer changed = kept.RowsAffected();
      StepRows(lite);
      EXPECT_EQ(changed, sqlite3_changes(sqlite_->Handle()));
      const std::string all = std::string("select * from ") + shape.table;
      ours = EngineRun(all, true);
      theirs = sqlite_->Query(all);
    } else {
      kept.Open();
      ours = EngineRows(kept);
      kept.Close();
      theirs = shape.engineOnly ? FreshEngine(shape, values) : StepRows(lite);
    }
    std::string why;
    EXPECT_TRUE(SameRows(ours, theirs, shape.order, 1e-9, why))
        << why << "\n  kept run: " << Shown(ours) << "\n  answer:   " << Shown(theirs);
    Churn(random);
  }
  EXPECT_TRUE(kept.Prepared());
  sqlite3_finalize(lite);
  kept.Unprepare();
}

INSTANTIATE_TEST_SUITE_P(Shapes, RerunDifferential, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace conformance

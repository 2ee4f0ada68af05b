// A property over every kind of column: for an expression e over a row, `select e` shows a value v;
// `where e = v` finds the row, and `update t set c = e` stores v, so that select, WHERE and UPDATE
// agree on what an expression is. Memo values read with a stray byte and rounded numbers computed
// wider than the Double they show broke this silently. Random rows and expressions, fixed seed.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "tests/engine/sql/MemorySQLFixture.h"

namespace {

using Random = std::mt19937;

int Pick(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

std::string Word(Random& random) {
  std::string word;
  const int length = Pick(random, 1, 8);
  for (int i = 0; i < length; ++i) word += static_cast<char>(Pick(random, 0, 1) ? 'a' + Pick(random, 0, 25) : 'A' + Pick(random, 0, 25));
  return word;
}

// A number with at most two decimals, as SQL text.
std::string Decimal(Random& random, int whole) {
  const int cents = Pick(random, -whole * 100, whole * 100);
  std::string text = cents < 0 ? "-" : "";
  const int magnitude = cents < 0 ? -cents : cents;
  text += std::to_string(magnitude / 100) + "." + std::to_string(magnitude % 100 / 10) + std::to_string(magnitude % 10);
  return text;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char ch : text) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
  return quoted + "'";
}

// One column of the table: its declaration, a random value for the row, random expressions of its
// own type over the row, and how a shown value is written back as a literal.
struct ColumnKind {
  const char* name;
  const char* type;
  std::function<std::string(Random&)> value;
  std::function<std::string(Random&, const std::string& column)> expression;
  bool numeric;  // its shown value is written unquoted
};

std::string IntegerExpression(Random& random, const std::string& c, int range) {
  const std::string k = std::to_string(Pick(random, 1, range));
  switch (Pick(random, 0, 4)) {
    case 0: return c + " + " + k;
    case 1: return c + " - " + k;
    case 2: return c + " * " + std::to_string(Pick(random, 0, 3));
    case 3: return "abs(" + c + " - " + k + ")";
    default: return "mod(" + c + ", " + k + ")";
  }
}

// A Double that rounding or truncating to a few decimals leaves: what it shows is exactly its value.
std::string RoundedExpression(Random& random, const std::string& c) {
  const char* operators[] = {" + ", " - ", " * ", " / "};
  std::string inner = c + operators[Pick(random, 0, 3)] + std::to_string(Pick(random, 1, 9));
  if (Pick(random, 0, 3) == 0) inner = "power(" + c + ", 2)";
  const std::string digits = std::to_string(Pick(random, 0, 4));
  return (Pick(random, 0, 1) ? "round(" : "trunc(") + inner + ", " + digits + ")";
}

std::string TextExpression(Random& random, const std::string& c) {
  switch (Pick(random, 0, 5)) {
    case 0: return c + " || " + Quoted(Word(random));
    case 1: return Quoted(Word(random)) + " || " + c;
    case 2: return "upper(" + c + ")";
    case 3: return "lower(" + c + ") || " + c;
    case 4: return c;
    default: return "trim(" + c + ")";
  }
}

std::vector<ColumnKind> Columns() {
  return {
      {"i", "integer", [](Random& r) { return std::to_string(Pick(r, -1000, 1000)); },
       [](Random& r, const std::string& c) { return IntegerExpression(r, c, 1000); }, true},
      {"s", "smallint", [](Random& r) { return std::to_string(Pick(r, -100, 100)); },
       [](Random& r, const std::string& c) { return IntegerExpression(r, c, 100); }, true},
      {"l", "largeint", [](Random& r) { return std::to_string(Pick(r, -100000, 100000)) + "000000"; },
       [](Random& r, const std::string& c) { return IntegerExpression(r, c, 100000); }, true},
      {"b", "byte", [](Random& r) { return std::to_string(Pick(r, 50, 100)); },
       [](Random& r, const std::string& c) { return c + " - " + std::to_string(Pick(r, 0, 50)); }, true},
      {"d", "double", [](Random& r) { return Decimal(r, 1000); }, RoundedExpression, true},
      {"m", "currency", [](Random& r) { return Decimal(r, 1000); },
       [](Random& r, const std::string& c) { return "round(" + c + " * " + std::to_string(Pick(r, 1, 9)) + ", 2)"; }, true},
      {"v", "varchar(40)", [](Random& r) { return Quoted(Word(r)); }, TextExpression, false},
      {"w", "widevarchar(40)", [](Random& r) { return Quoted(Word(r)); }, TextExpression, false},
      {"t", "memo", [](Random& r) { return Quoted(Word(r) + " " + Word(r)); }, TextExpression, false},
      {"x", "widememo", [](Random& r) { return Quoted(Word(r) + " " + Word(r)); }, TextExpression, false},
      {"dt", "date",
       [](Random& r) { return "todate('" + std::to_string(Pick(r, 1990, 2030)) + ".0" + std::to_string(Pick(r, 1, 9)) + ".1" + std::to_string(Pick(r, 0, 9)) + "', 'yyyy.mm.dd')"; },
       [](Random& r, const std::string& c) { return c + (Pick(r, 0, 1) ? " + " : " - ") + std::to_string(Pick(r, 0, 400)); },
       false},
      {"bo", "boolean", [](Random& r) { return Pick(r, 0, 1) ? "true" : "false"; },
       [](Random&, const std::string& c) { return c; }, false},
  };
}

using ValueRoundTripTest = MemoryQueryTest;

// A Boolean column is no condition by itself; its shown value is compared as the word it is.
std::string Literal(const ColumnKind& column, const std::string& shown) {
  if (std::string(column.type) == "boolean") return shown == "True" || shown == "true" ? "true" : "false";
  return column.numeric ? shown : Quoted(shown);
}

TEST_F(ValueRoundTripTest, SelectWhereAndUpdateAgreeOnEveryColumnType) {
  constexpr unsigned kSeed = 124;
  constexpr int kRounds = 20;
  Random random(kSeed);
  const std::vector<ColumnKind> columns = Columns();
  std::string declaration;
  for (const ColumnKind& column : columns) declaration += std::string(declaration.empty() ? "" : ", ") + column.name + " " + column.type;
  for (int round = 0; round < kRounds; ++round) {
    memory_sql::DropAllTables();
    memory_sql::RunText("create table pt (" + declaration + ")");
    std::string values;
    for (const ColumnKind& column : columns) values += (values.empty() ? "" : ", ") + column.value(random);
    memory_sql::RunText("insert into pt values (" + values + ")");
    for (const ColumnKind& column : columns) {
      const std::string e = column.expression(random, column.name);
      SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", round " << round << ": " << column.type
                                      << " column, e = " << e << ", row (" << values << ")");
      const SQLRows shown = Select("select " + e + " from pt");
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(Select("select count(*) from pt where " + e + " = " + Literal(column, shown[0])), SQLRows{"1"})
          << "where e = " << shown[0];
      memory_sql::RunText("update pt set " + std::string(column.name) + " = " + e);
      EXPECT_EQ(Select(std::string("select ") + column.name + " from pt"), shown) << "stored by update";
    }
  }
}

}  // namespace

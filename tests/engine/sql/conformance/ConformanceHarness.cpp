// The harness of the conformance suite: the fixture on both sides, the two runners and the comparison.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <stdexcept>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/dataset/SQLMemTable.h"
#include "tests/engine/sql/conformance/Conformance.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/AnsiStrings.h"

namespace conformance {

// ---------------------------------------------------------------- values

std::string Value::Shown() const {
  // Shown gives the spelling used in failure messages, matching what ParseGolden reads: NULL, a
  // bare number, or text in single quotes with no escaping of quotes inside.
  switch (kind) {
    case Null: return "NULL";
    case Text: return "'" + text + "'";
    case Number:
      if (integral) return std::to_string(integer);
      char buffer[40];
      // "%.15g" prints at most 15 significant digits, so 1.125 shows as 1.125 and 5.0 shows as 5.
      // An integral Number prints its exact int64 instead.
      std::snprintf(buffer, sizeof buffer, "%.15g", real);
      return buffer;
  }
  // This is reached only if kind holds a value outside the three enumerators.
  return "?";
}

std::string Shown(const Rows& rows) {
  std::string out;
  for (const Row& row : rows) {
    out += "\n  ";
    for (std::size_t i = 0; i < row.size(); ++i) out += (i > 0 ? "|" : "") + row[i].Shown();
  }
  // Each row starts on its own indented line, with values joined by "|". An empty result shows as
  // "(no rows)" so that a message never ends blank.
  return out.empty() ? "\n  (no rows)" : out;
}

Row ParseGolden(const std::string& text) {
  Row row;
  std::size_t start = 0;
  // Each pass reads one item beginning at start and leaves end on the "|" after it or at the end
  // of the text. For example, "1|'a|b'|2.5" gives Int 1, Str "a|b" and Real 2.5.
  while (true) {
    // A quoted text may hold "|".
    std::size_t end;
    if (start < text.size() && text[start] == '\'') {
      // The closing quote is simply the next quote, so a golden text cannot itself contain a
      // quote. ++end then steps onto the separator.
      end = text.find('\'', start + 1);
      if (end == std::string::npos) throw std::invalid_argument("unterminated golden text: " + text);
      row.push_back(Value::Str(text.substr(start + 1, end - start - 1)));
      ++end;
    } else {
      end = std::min(text.find('|', start), text.size());
      const std::string item = text.substr(start, end - start);
      if (item == "NULL") {
        row.push_back(Value{});
      } else if (item.find_first_of(".eE") == std::string::npos) {
        row.push_back(Value::Int(std::stoll(item)));
      } else {
        row.push_back(Value::Real(std::stod(item)));
      }
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  return row;
}

// The kinds must match first, so NULL equals only NULL and the text '1' never equals the number 1.
bool SameValue(const Value& a, const Value& b, double tolerance) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Value::Null: return true;
    case Value::Text: return a.text == b.text;
    case Value::Number:
      // Two integers compare exactly. If either side is a real, the real fields are compared
      // instead, which works because Value::Int fills its real field too.
      if (a.integral && b.integral) return a.integer == b.integer;
      // The tolerance scales with the larger magnitude. With 1e-9, 1000.0 and 1000.0000005 agree
      // (5e-7 ≤ 1e-6), while against 0 only an exact 0 agrees. The equality test comes first so
      // that equal infinities match, since their difference is NaN.
      return a.real == b.real || std::fabs(a.real - b.real) <= tolerance * std::max(std::fabs(a.real), std::fabs(b.real));
  }
  return false;
}

namespace {

// Orders rows for the multiset comparison: NULL, then numbers by value, then texts by bytes.
bool RowLess(const Row& a, const Row& b) {
  // Columns compare left to right up to the length of the shorter row, and the first difference
  // decides.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const Value& x = a[i];
    const Value& y = b[i];
    // The enumerator order Null < Number < Text gives the order of kinds.
    if (x.kind != y.kind) return x.kind < y.kind;
    // Numbers order by their real field, so an integer and a real of equal value sort together,
    // consistent with SameValue.
    if (x.kind == Value::Number && x.real != y.real) return x.real < y.real;
    if (x.kind == Value::Text && x.text != y.text) return x.text < y.text;
  }
  // Rows that are equal on their common columns put the shorter one first.
  return a.size() < b.size();
}

}  // namespace

// Both row sets are taken by value, so the multiset case sorts its own copies. Sorting both sides
// by RowLess puts equal rows at equal positions, which lets a positional walk decide equality. why
// is written only when the result is false.
bool SameRows(Rows a, Rows b, Order order, double tolerance, std::string& why) {
  if (order == Order::Multiset) {
    std::stable_sort(a.begin(), a.end(), RowLess);
    std::stable_sort(b.begin(), b.end(), RowLess);
  }
  // The row count is checked before any value, so a missing row is reported as a count rather than
  // as a shifted value.
  if (a.size() != b.size()) {
    why = std::to_string(a.size()) + " rows against " + std::to_string(b.size());
    return false;
  }
  for (std::size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size()) {
      why = "row " + std::to_string(r) + ": " + std::to_string(a[r].size()) + " columns against " +
            std::to_string(b[r].size());
      return false;
    }
    for (std::size_t c = 0; c < a[r].size(); ++c) {
      if (!SameValue(a[r][c], b[r][c], tolerance)) {
        why = "row " + std::to_string(r) + ", column " + std::to_string(c) + ": " + a[r][c].Shown() + " against " +
              b[r][c].Shown();
        return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- the fixture

const char* FixtureSchema() {
  // This is one text of statements separated by ";". EngineRun and sqlite3_exec each run it whole,
  // and SQLite receives it after ForSQLite has added the collation to the varchar columns.
  return "create table people (id integer, name varchar(20), age integer, city varchar(20), score double,"
         " active boolean, primary key (id));"
         "create table orders (id integer, person integer, amount integer, item varchar(20), primary key (id));"
         "create table a (x integer, y varchar(10));"
         "create table b (x integer, y varchar(10));"
         "create table g (k integer, v integer, w integer, s varchar(10));"
         "create table h (k integer, u integer)";
}

// Each row lists its values in FixtureSchema's column order, because SQLite's "values (?, ...)"
// and the engine's Fields()[c] both fill by position. Booleans are held as integers 1 and 0.
const std::vector<FixtureTable>& FixtureRows() {
  const Value null;
  auto i = [](std::int64_t v) { return Value::Int(v); };
  auto r = [](double v) { return Value::Real(v); };
  auto s = [](const char* v) { return Value::Str(v); };
  // This function-local static is built on the first call and then shared by both sides and every
  // case.
  static const std::vector<FixtureTable> tables = {
      {"people",
       {{i(1), s("ann"), i(31), s("pecs"), r(4.5), i(1)},
        {i(2), s("bob"), i(25), s("gyor"), r(3.25), i(0)},
        {i(3), s("cid"), null, s("pecs"), null, i(1)},
        {i(4), s("dora"), i(42), null, r(5.0), i(1)},
        {i(5), s("eve"), i(25), s("szeged"), r(2.75), i(0)},
        {i(6), s("Fred"), i(58), s("gyor"), r(3.5), i(1)},
        {i(7), s("gus"), i(19), s("budapest"), null, i(0)},
        {i(8), s("hanna"), i(31), s("szeged"), r(4.0), i(1)}}},
      {"orders",
       {{i(1), i(1), i(100), s("pen")},
        {i(2), i(1), i(250), s("book")},
        {i(3), i(2), i(75), s("pen")},
        {i(4), i(4), i(300), s("lamp")},
        {i(5), i(4), i(120), s("book")},
        {i(6), i(5), i(60), s("cup")},
        {i(7), i(9), i(500), s("desk")},
        {i(8), i(6), i(250), s("book")}}},
      {"a", {{i(1), s("p")}, {i(2), s("q")}, {i(2), s("q")}, {i(3), s("r")}, {i(4), s("s")}}},
      {"b", {{i(2), s("q")}, {i(3), s("r")}, {i(3), s("r")}, {i(5), s("t")}}},
      {"g",
       {{i(1), i(4), i(7), s("k1")},
        {i(2), i(-3), i(2), s("k2")},
        {i(3), i(4), i(0), s("k3")},
        {i(4), i(9), i(-5), s("k1")},
        {i(5), i(0), i(3), s("k2")},
        {i(6), i(12), i(12), s("k3")},
        {i(7), i(-8), i(1), s("k1")},
        {i(8), i(4), i(6), s("k2")},
        {i(9), i(5), i(-2), s("k3")},
        {i(10), i(1), i(8), s("k1")}}},
      {"h", {{i(1), i(10)}, {i(2), i(20)}, {i(4), i(40)}, {i(4), i(41)}, {i(11), i(110)}, {i(12), i(120)}}},
  };
  return tables;
}

std::string ForSQLite(const std::string& ddl) {
  // The pattern matches char(n) or varchar(n) in any letter case and keeps the match as $1, so
  // "varchar(20)" becomes "varchar(20) collate ENG". It is also applied to case setup and change
  // statements, while other types pass through unchanged.
  static const std::regex text(R"(((var)?char\s*\(\s*\d+\s*\)))", std::regex::icase);
  return std::regex_replace(ddl, text, "$1 collate ENG");
}

// ---------------------------------------------------------------- SQLite

namespace {

// SQLite passes byte lengths with no terminators, so the strings are wrapped as views.
// AnsiCompareStr's sign then orders every ENG column.
int EngineCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return AnsiCompareStr(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
                        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

// The handle is finalised when the Statement leaves scope, including on a throw.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

// The order matters: the ENG collation must exist before the schema that names it runs, and the
// tables must exist before any rows go in.
SQLiteSide::SQLiteSide() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("sqlite3_open failed");
  sqlite3_create_collation(db_, "ENG", SQLITE_UTF8, nullptr, EngineCollation);
  Execute("PRAGMA case_sensitive_like = ON");
  Execute(ForSQLite(FixtureSchema()));
  for (const FixtureTable& table : FixtureRows()) {
    for (const Row& row : table.rows) {
      std::string sql = "insert into " + std::string(table.name) + " values (";
      // The statement gets one "?" per value, so three values give "values (?, ?, ?)". Binding the
      // values means quotes inside texts need no escaping.
      for (std::size_t c = 0; c < row.size(); ++c) sql += c > 0 ? ", ?" : "?";
      sql += ")";
      Statement insert;
      sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert.handle, nullptr);
      // SQLite's parameter indexes start at 1, hence c + 1. Texts are bound with SQLITE_TRANSIENT,
      // so SQLite takes its own copy.
      for (std::size_t c = 0; c < row.size(); ++c) {
        const Value& v = row[c];
        const int at = static_cast<int>(c) + 1;
        if (v.kind == Value::Null) sqlite3_bind_null(insert.handle, at);
        else if (v.kind == Value::Text)
          sqlite3_bind_text(insert.handle, at, v.text.c_str(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
        else if (v.integral) sqlite3_bind_int64(insert.handle, at, v.integer);
        else sqlite3_bind_double(insert.handle, at, v.real);
      }
      // A single step inserts the row. Any result other than SQLITE_DONE aborts construction with
      // SQLite's message.
      if (sqlite3_step(insert.handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
}

SQLiteSide::~SQLiteSide() { sqlite3_close(db_); }

// sqlite3_exec runs the statements of the text in turn and stops at the first failure. Its
// allocated message is copied into a string before sqlite3_free, then thrown.
void SQLiteSide::Execute(const std::string& text) {
  char* error = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "error";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

// Each value takes the storage type SQLite reports for it, not the declared column type, so one
// column can mix integers and reals across rows.
Rows StepRows(sqlite3_stmt* statement) {
  Rows rows;
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    Row row;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_NULL: row.push_back(Value{}); break;
        case SQLITE_INTEGER: row.push_back(Value::Int(sqlite3_column_int64(statement, c))); break;
        case SQLITE_FLOAT: row.push_back(Value::Real(sqlite3_column_double(statement, c))); break;
        // SQLITE_TEXT and SQLITE_BLOB both land here. The length comes from column_bytes, which is
        // asked after column_text.
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.push_back(Value::Str(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c)))));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  // The loop stops at the first result that is not a row, and anything other than SQLITE_DONE
  // counts as a failure. The error is reported with the message of the statement's own connection.
  if (step != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(statement)));
  return rows;
}

Rows SQLiteSide::Query(const std::string& sql) {
  Statement statement;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement.handle, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db_));
  return StepRows(statement.handle);
}

// The steps mirror EngineOutcome: setup, then the statement, then for a change the count and the
// table. A runtime_error from any step sets failed and message, while errorCode stays 0.
Outcome SQLiteSide::Run(const Case& c) {
  Outcome outcome;
  try {
    // When present, liteSetup replaces setup on this side only.
    const char* setup = c.liteSetup != nullptr ? c.liteSetup : c.setup;
    if (*setup != '\0') Execute(ForSQLite(setup));
    if (c.kind == Kind::Query) {
      outcome.rows = Query(c.sql);
    } else {
      Execute(ForSQLite(c.sql));
      // sqlite3_changes counts the rows of the most recently completed INSERT, UPDATE or DELETE,
      // so for a text of several statements it reflects only the last of them.
      outcome.changed = sqlite3_changes(db_);
      if (c.table != nullptr) outcome.rows = Query(std::string("select * from ") + c.table);
    }
  } catch (const std::runtime_error& e) {
    outcome.failed = true;
    outcome.message = e.what();
  }
  return outcome;
}

// ---------------------------------------------------------------- the engine

Value EngineValue(const TField& field) {
  // NULL is tested before the data type, so a null field of any type becomes Value{}.
  if (field.IsNull()) return Value{};
  switch (field.DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
      return Value::Int(field.AsLargeInt());
    // Booleans become 1 and 0, matching the fixture's integers and SQLite's answers.
    case ftBoolean: return Value::Int(field.AsBoolean() ? 1 : 0);
    // Currency and BCD types are read through AsFloat, so they compare as reals within the
    // tolerance.
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return Value::Real(field.AsFloat());
    // Every other type is read as its string and compared as text bytes.
    default: return Value::Str(field.AsString());
  }
}

// Reading starts with First, so rows the cursor has already passed are still collected, each with
// its fields in the dataset's order.
Rows EngineRows(TDataSet& open) {
  Rows rows;
  for (open.First(); !open.Eof(); open.Next()) {
    Row row;
    for (int i = 0; i < open.FieldCount(); ++i) row.push_back(EngineValue(*open.Fields()[i]));
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// A null value writes nothing to the appended record's field. A boolean field is set from integer
// != 0, so the fixture's i(1) and i(0) become true and false.
void PutValue(TField& field, const Value& v) {
  if (v.kind == Value::Null) return;
  if (v.kind == Value::Text) field.SetAsString(v.text);
  else if (field.DataType() == ftBoolean) field.SetAsBoolean(v.integer != 0);
  else if (v.integral) field.SetAsLargeInt(v.integer);
  else field.SetAsFloat(v.real);
}

}  // namespace

// The base fixture's SetUp runs first, then the schema and rows are built on the engine. SQLite is
// built last and only when withSQLite is set, so EngineOnly cases leave sqlite_ null.
void ConformanceBase::SetUpSides(bool withSQLite) {
  DiaryDataSetTest::SetUp();
  EngineRun(FixtureSchema(), false);
  for (const FixtureTable& fixture : FixtureRows()) {
    // Rows go in through a table component with Append, field values and Post, so the fixture data
    // does not pass through the engine's SQL INSERT.
    TSQLMemTable table(nullptr);
    table.SetDatabaseName(kDataSetTestDatabase);
    table.SetTableName(fixture.name);
    table.Open();
    for (const Row& row : fixture.rows) {
      table.Append();
      for (std::size_t c = 0; c < row.size(); ++c) PutValue(*table.Fields()[static_cast<int>(c)], row[c]);
      table.Post();
    }
    table.Close();
  }
  if (withSQLite) sqlite_ = std::make_unique<SQLiteSide>();
}

// The SQLite side is closed before the base TearDown runs.
void ConformanceBase::TearDown() {
  sqlite_.reset();
  DiaryDataSetTest::TearDown();
}

// Each call uses a fresh query component bound to the tests' database. It runs ExecuteSQL when no
// rows are wanted, and Open, read and Close otherwise.
Rows ConformanceBase::EngineRun(const std::string& sql, bool wantRows, Integer* changed) {
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName(kDataSetTestDatabase);
  query.SQL().SetText(sql);
  Rows rows;
  if (!wantRows) {
    query.ExecuteSQL();
    // RowsAffected is read right after ExecuteSQL, while the query still exists.
    if (changed != nullptr) *changed = query.RowsAffected();
    return rows;
  }
  query.Open();
  rows = EngineRows(query);
  query.Close();
  return rows;
}

// A failure in setup also marks the outcome as failed. Engine exceptions keep their native error
// code, while any other Exception keeps only its message and an errorCode of 0.
Outcome ConformanceBase::EngineOutcome(const Case& c) {
  Outcome outcome;
  try {
    if (*c.setup != '\0') EngineRun(c.setup, false);
    if (c.kind == Kind::Query) {
      outcome.rows = EngineRun(c.sql, true);
    } else {
      EngineRun(c.sql, false, &outcome.changed);
      if (c.table != nullptr) outcome.rows = EngineRun(std::string("select * from ") + c.table, true);
    }
  } catch (const ESQLMemException& e) {
    outcome.failed = true;
    outcome.errorCode = e.NativeError();
    outcome.message = e.Message();
  } catch (const Exception& e) {
    outcome.failed = true;
    outcome.message = e.Message();
  }
  return outcome;
}

void ConformanceBase::Check(const Case& c) {
  // The trace attaches the case's statement, as printed by PrintTo, to every failure below.
  SCOPED_TRACE(::testing::PrintToString(c));
  const Outcome engine = EngineOutcome(c);
  std::string why;
  // EngineOnly cases are decided against their golden values alone.
  if (c.tag == Tag::EngineOnly) {
    // An error of -1 accepts any failure, and any other value must equal the native code. A given
    // message must carry the code as a suffix, so message "x" with code 5 must read "x - Native
    // error: 5".
    if (c.error != 0) {
      EXPECT_TRUE(engine.failed) << "the engine gave no error, expected " << c.error << Shown(engine.rows);
      if (c.error != -1) {
        EXPECT_EQ(engine.errorCode, c.error) << engine.message;
      }
      if (c.message != nullptr) {
        EXPECT_EQ(engine.message, std::string(c.message) + " - Native error: " + std::to_string(c.error));
      }
      return;
    }
    // The ASSERT ends the test on failure, so the rows of a failed run are never compared.
    ASSERT_FALSE(engine.failed) << engine.message;
    Rows golden;
    // Golden rows are compared in c.order, which is a multiset by default. For a Change case they
    // are the table's rows after the statement.
    for (const char* row : c.golden) golden.push_back(ParseGolden(row));
    EXPECT_TRUE(SameRows(engine.rows, golden, c.order, c.tolerance, why))
        << why << "\nengine:" << Shown(engine.rows) << "\ngolden:" << Shown(golden);
    // -2 marks the count as unchecked, which keeps 0 and -1 usable as expected counts.
    if (c.rowsAffected != -2) {
      EXPECT_EQ(engine.changed, c.rowsAffected);
    }
    return;
  }
  // Only Same cases reach this point, and for them SetUp created sqlite_.
  const Outcome lite = sqlite_->Run(c);
  // Both sides must fail, but their messages and codes are not compared.
  if (c.error == -1) {
    EXPECT_TRUE(engine.failed) << "the engine gave no error" << Shown(engine.rows);
    EXPECT_TRUE(lite.failed) << "SQLite gave no error" << Shown(lite.rows);
    return;
  }
  // SQLite is checked first, so a case that SQLite cannot run reports SQLite's message.
  ASSERT_FALSE(lite.failed) << "SQLite: " << lite.message;
  ASSERT_FALSE(engine.failed) << "engine: " << engine.message;
  // Change cases always compare as multisets, since "select * from" fixes no row order, while
  // queries use the case's own order.
  EXPECT_TRUE(SameRows(engine.rows, lite.rows, c.kind == Kind::Change ? Order::Multiset : c.order, c.tolerance, why))
      << why << "\nengine:" << Shown(engine.rows) << "\nSQLite:" << Shown(lite.rows);
  if (c.kind == Kind::Change) {
    // The engine's RowsAffected must match sqlite3_changes.
    EXPECT_EQ(engine.changed, lite.changed) << "rows affected";
  }
}

}  // namespace conformance

// SQL statements through the query component, as an application runs them, beside SQLite in the same
// program (in-memory database, prepared statement, the same rows): a point SELECT by the primary key
// with a parameter, and the same with new text at every run (SQLite: prepare, step, finalize); range
// scans over the primary key (1000 and 100 rows) and over a secondary index with two parameters; an
// UPDATE of one row by its key through one prepared statement; an ORDER BY that no
// index serves, and a GROUP BY with COUNT and SUM over a column without an index (100 groups); a join
// of two 10 000-row tables on an indexed key, and a chain of ten tables joined one to the next, written
// in an order where no FROM entry joins the one before it; INSERT ... SELECT of the whole table into an
// empty one of the same layout, at 100 000 and at 1 000 000 rows (SQLite in one transaction); an UPDATE and a DELETE of a tenth of the
// rows (chosen by a column without an index; the deleted rows are put back outside the timing). Every column of every row of each result is read on
// both sides. Ours against ours: a range of 100 keys by BETWEEN beside the same range by ">=" and "<=".
// For the profile, without a target: the fixed cost of one statement, the point SELECT's
// text run once by the SQL processor (lexer, parser, operator tree, result table, no query component)
// and its lexer and parser alone, each beside sqlite3_prepare_v2 and finalize of the same text. And the diary's search end to end: the text set, p set, open, Title and Text of every hit
// read, close, over 20 000 and 100 000 days with 2 KB Hungarian memos (SQLite with case_sensitive_like on, as our
// LIKE compares letter case). tools/bench prints ours / anchor for each "pair:sql/..." path.
//
// The table "items" (kRows rows) is shared by every benchmark of this program and may be joined with
// further tables of the same layout (RowsTable(name, count), or without ByCode RowsTable(name, count, false)):
//   ID     integer, primary key (index ByID), 1 .. count in insertion order
//   Code   integer, a permutation of 1 .. count, secondary index ByCode
//   Grp    integer, 0 .. 99, no index (for grouping)
//   Name   varchar(20), pseudo-random letters, no index (for sorting)
//   Amount double
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DiaryBenchTable.h"
#include "PageFaults.h"
#include "RealText.h"
#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemLocalSQLProcessor.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/TextConv.h"
#ifdef QN_BENCH_SQLITE
#include <sqlite3.h>
#include <unicode/ucol.h>
#endif

namespace {

constexpr char kDatabase[] = "SQLBENCH";
constexpr int kRows = 100000;
constexpr int kLookups = 1000;     // point SELECTs per iteration
constexpr int kRanges = 10;        // range scans per iteration
constexpr int kRangeWidth = 1000;  // rows per range scan
constexpr int kShortRange = 100;   // rows per short range scan

constexpr int kDiaryDays = 20000;
constexpr char kSearchTerm[] = "hiba";  // lower-case ASCII: both sides find the same days

constexpr char kPointSelect[] = "select * from items where ID = :id";
constexpr char kPointSelectText[] = "select * from items where ID = ";  // the key follows
// One row by its key joined to its partner row through the partner's primary key (Code is a
// permutation of the IDs), through one prepared statement: a kept tree of two table operators.
constexpr char kPointJoin[] = "select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID = :id";
// The point SELECT with a scalar sub-query in its select list and with an IN sub-query in its WHERE,
// each sub-query a look-up by key of its own: the cost of a kept statement that holds sub-queries.
constexpr char kPointSelectScalarSub[] =
    "select ID, Name, (select Amount from items where ID = 1) as Lead from items where ID = :id";
constexpr char kPointSelectInSub[] = "select * from items where ID = :id and Code in (select Code from items where ID = :id)";
constexpr char kRangeScan[] = "select * from items where Code >= :lo and Code < :hi";
constexpr char kRangeScanKey[] = "select * from items where ID >= :lo and ID < :hi";
// One closed range of the key written both ways: BETWEEN seeks it as the two comparisons do.
constexpr char kClosedRangeKey[] = "select * from items where ID >= :lo and ID <= :hi";
constexpr char kBetweenRangeKey[] = "select * from items where ID between :lo and :hi";
constexpr char kOrderBy[] = "select * from items order by Name";
// SQLite's side of the same ORDER BY in the text locale's order: ICU's Hungarian collation at the
// strength and normalisation of our case-sensitive text comparison.
constexpr char kOrderByCollated[] = "select * from items order by Name collate hu";
constexpr char kGroupBy[] = "select Grp, count(*), sum(Amount) from items group by Grp";
constexpr int kGroups = 100;  // the values of Grp
// A kept statement with a group operator over a range of kShortRange rows by the key: aggregates
// without GROUP BY (one row a run), and a GROUP BY of the range's rows.
constexpr char kRangeAggregates[] = "select count(*), sum(Amount) from items where ID >= :lo and ID < :hi";
constexpr char kRangeGroupBy[] =
    "select Grp, count(*), sum(Amount) from items where ID >= :lo and ID < :hi group by Grp";
// A kept statement over a range of kShortRange rows by the key, each row joined to its partner through
// the partner's primary key: as a join of two tables, and with the range read by a FROM sub-query.
constexpr char kRangeJoin[] =
    "select a.ID, b.Amount from items a join items b on b.ID = a.Code where a.ID >= :lo and a.ID < :hi";
constexpr char kRangeDerivedJoin[] =
    "select s.ID, b.Amount from (select ID, Code from items where ID >= :lo and ID < :hi) s "
    "join items b on b.ID = s.Code";
// The same for one row a run (the range's first): what a run costs beyond its rows.
constexpr char kPointRangeJoin[] =
    "select a.ID, b.Amount from items a join items b on b.ID = a.Code where a.ID = :lo and a.ID < :hi";
constexpr char kPointRangeDerivedJoin[] =
    "select s.ID, b.Amount from (select ID, Code from items where ID = :lo and ID < :hi) s "
    "join items b on b.ID = s.Code";
// Each row of ja finds its one partner in jb through jb's primary key (Code is a permutation of the IDs).
constexpr int kJoinRows = 10000;
constexpr char kJoin[] = "select * from ja join jb on ja.Code = jb.ID";
// Into a table with its primary key only, and, apart, into one that also keeps the secondary index ByCode
// up to date (the same added work on both sides).
// The source of an INSERT ... SELECT of `rows` rows: the shared table, or one of the same layout.
std::string InsertSelectSource(int rows) { return rows == kRows ? "items" : "items_" + std::to_string(rows); }
std::string InsertSelectText(int rows) { return "insert into keyed select * from " + InsertSelectSource(rows); }
constexpr char kEmptyKeyed[] = "delete from keyed";
constexpr char kInsertSelectTwoIndexes[] = "insert into copied select * from items";
constexpr char kEmptyCopy[] = "delete from copied";
// One row by its key, through one prepared statement run once per look-up key.
constexpr char kUpdateOneRow[] = "update updated_one set Amount = Amount + 1 where ID = :id";
// A tenth of the rows: Grp is 0 .. 99.
constexpr char kUpdateTenth[] = "update updated set Amount = Amount + 1 where Grp < 10";
constexpr char kDeleteTenth[] = "delete from deleted where Grp < 10";
constexpr char kRefillDeleted[] = "insert into deleted select * from items where Grp < 10";
// Ten tables c0 .. c9 of kChainRows rows, each row of c(i) joined to its one partner in c(i+1) through
// c(i+1)'s primary key; in FROM order no table joins the one before it.
constexpr int kChainRows = 2000;
constexpr char kChainJoin[] =
    "select * from c0, c2, c4, c6, c8, c1, c3, c5, c7, c9 where c0.Code = c1.ID and c1.Code = c2.ID and "
    "c2.Code = c3.ID and c3.Code = c4.ID and c4.Code = c5.ID and c5.Code = c6.ID and c6.Code = c7.ID and "
    "c7.Code = c8.ID and c8.Code = c9.ID";

// ---- the rows, the same on both sides ----

struct Row {
  int id, code, grp;
  std::string name;
  double amount;
};

// The rows of a table of `count` rows; the same count gives the same rows.
std::vector<Row> MakeRows(int count) {
  std::mt19937 random(7);
  std::vector<int> codes(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) codes[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(codes.begin(), codes.end(), random);
  std::vector<Row> rows(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Row& row = rows[static_cast<std::size_t>(i)];
    row.id = i + 1;
    row.code = codes[static_cast<std::size_t>(i)];
    row.grp = static_cast<int>(random() % 100);
    const std::size_t length = 6 + random() % 15;
    for (std::size_t c = 0; c < length; ++c) row.name += static_cast<char>('a' + random() % 26);
    row.amount = static_cast<double>(random() % 1000000) / 100.0;
  }
  return rows;
}

// The rows of the table with Grp < 10 (the UPDATE's and the DELETE's rows).
std::size_t TenthRows() {
  static const std::size_t count = [] {
    std::size_t n = 0;
    for (const Row& row : MakeRows(kRows)) n += row.grp < 10;
    return n;
  }();
  return count;
}

// The random keys of the point look-ups and the starts of the ranges.
struct Keys {
  Keys() {
    std::mt19937 random(11);
    for (int i = 0; i < kLookups; ++i) ids.push_back(1 + static_cast<int>(random() % kRows));
    for (int i = 0; i < kRanges; ++i) starts.push_back(1 + static_cast<int>(random() % (kRows - kRangeWidth)));
  }
  std::vector<int> ids, starts;
};

const Keys& TheKeys() {
  static const Keys keys;
  return keys;
}

// Every iteration must have read `perIteration` rows: a wrong plan or a wrong result is no measurement.
void CheckRows(benchmark::State& state, std::size_t rows, std::size_t perIteration) {
  if (rows != static_cast<std::size_t>(state.iterations()) * perIteration) state.SkipWithError("wrong row count");
}

// ---- ours: an in-memory database with the tables, made once for the whole program ----

struct Engine : bench::InMemoryDatabase {
  Engine() : InMemoryDatabase(kDatabase) {
  }

  // Creates table `name` of the layout above with the rows of MakeRows(count).
  void CreateRows(const AnsiString& name, int count, bool codeIndex) {
    TSQLMemLocalCursor cursor;
    bench::OpenNewTable(cursor, session, name,
                        {{"ID", sftInteger, 0}, {"Code", sftInteger, 0}, {"Grp", sftInteger, 0}, {"Name", sftVarchar, 20},
                         {"Amount", sftDouble, 0}},
                        "ByID", "ID", codeIndex ? "ByCode" : nullptr, "Code");
    for (const Row& row : MakeRows(count)) {
      cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
      cursor.ClearRecordBuffer(cursor.CurrentRecordBuffer, true);
      // A value keeps the type it was given first, so each column has its own.
      TSQLMemVariant id, code, grp, name, amount;
      id.SetAsInteger(row.id);
      code.SetAsInteger(row.code);
      grp.SetAsInteger(row.grp);
      name.SetAsString(row.name);
      amount.SetAsDouble(row.amount);
      Integer fieldNo = 0;
      for (TSQLMemVariant* value : {&id, &code, &grp, &name, &amount})
        cursor.SetFieldValue(nullptr, *value, fieldNo++, false);  // numbered from 0
      cursor.PostRecord(true);
      if (cursor.ResultCode != 0) throw std::runtime_error(cursor.ErrorText);
    }
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.CloseTable();
  }

  std::map<AnsiString, int> tables;
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// Table `name` of `count` rows in our database, made at its first use.
const AnsiString& RowsTable(const AnsiString& name = "items", int count = kRows, bool codeIndex = true) {
  Engine& engine = TheEngine();
  auto [it, made] = engine.tables.emplace(name, count);
  if (made) engine.CreateRows(name, count, codeIndex);
  if (it->second != count) throw std::logic_error("table " + name + " exists with another row count");
  return it->first;
}

// A query component on our database as an application holds one.
struct Query {
  // The engine and the shared table exist before the component.
  explicit Query(const char* text) : query((RowsTable(), std::make_unique<TSQLMemQuery>(nullptr))) {
    query->SetDatabaseName(kDatabase);
    query->SQL().SetText(text);
  }
  // Reads every column of every row of the open query; the sum of what it read. Counts the rows.
  std::size_t ReadAll() {
    std::vector<TField*> fields;
    for (int i = 0; i < query->FieldCount(); ++i) fields.push_back(query->Fields()[i]);
    std::size_t sum = 0;
    for (; !query->Eof(); query->Next()) {
      ++rows;
      for (TField* field : fields) {
        switch (field->DataType()) {
          case ftInteger: sum += static_cast<std::size_t>(field->AsInteger()); break;
          case ftFloat: sum += static_cast<std::size_t>(field->AsFloat()); break;
          default: sum += field->AsString().size(); break;
        }
      }
    }
    return sum;
  }
  std::unique_ptr<TSQLMemQuery> query;
  std::size_t rows = 0;
};

// ---- the diary's search ----

// The diary's days: key, title and a 2 KB memo of real Hungarian text (cp1250), in key order.
struct DiaryDay {
  std::string key, title, text;
};

// The days of a diary of `count` days, made once per count.
const std::vector<DiaryDay>& DiaryDays(int count) {
  static std::map<int, std::vector<DiaryDay>> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  return made[count] = [count] {
    std::vector<std::string> memos;
    for (const std::string& text : bench::DiaryTexts(256, 2048)) memos.push_back(Utf16ToCp1250(Utf8ToUtf16(text)));
    std::vector<DiaryDay> all;
    for (int n = 0; n < count; ++n) {
      char key[16];
      std::snprintf(key, sizeof key, "%04d.%02d.%02d", 1900 + n / 372, 1 + n / 31 % 12, 1 + n % 31);
      all.push_back({key, std::string(key) + " - nap", memos[static_cast<std::size_t>(n) % memos.size()]});
    }
    return all;
  }();
}

// The name of the diary's table of `count` days ("fans", as the diary names it, at kDiaryDays).
AnsiString DiaryTableName(int count) { return count == kDiaryDays ? AnsiString("fans") : "fans" + std::to_string(count); }

// The diary's table of `count` days in our database, made once per count.
const AnsiString& DiaryTable(int count = kDiaryDays) {
  static std::map<int, AnsiString> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  return made[count] = [count] {
    TSQLMemLocalCursor cursor;
    bench::OpenNewDiaryTable(cursor, TheEngine().session, DiaryTableName(count));
    for (const DiaryDay& day : DiaryDays(count)) {
      cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
      cursor.ClearRecordBuffer(cursor.CurrentRecordBuffer, true);
      bench::PutText(cursor, 1, day.key);
      bench::PutText(cursor, 2, day.title);
      TStream* stream = cursor.OpenBLOB(3, bomWrite);
      stream->WriteBuffer(day.text.data(), static_cast<Integer>(day.text.size()));
      cursor.CloseBLOB(3);
      cursor.PostRecord(true);
      if (cursor.ResultCode != 0) throw std::runtime_error(cursor.ErrorText);
    }
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.CloseTable();
    return DiaryTableName(count);
  }();
}

// state.range(0): the diary's days.
void OursDiarySearch(benchmark::State& state) {
  const AnsiString& table = DiaryTable(static_cast<int>(state.range(0)));
  Query q("");
  TSQLMemQuery& query = *q.query;
  const bench::PageFaults faults(state);
  std::size_t hits = 0;
  for (auto _ : state) {
    // As the diary's search handler does it.
    query.Close();
    query.SQL().Clear();
    query.SQL().Add("select * from " + table + " where lower(Text) like :p order by Title");
    query.Params().Items(0)->SetAsString(std::string("%") + kSearchTerm + "%");
    query.Open();
    TField* title = query.FieldByName("Title");
    TField* text = query.FieldByName("Text");
    std::size_t bytes = 0;
    hits = 0;
    for (query.First(); !query.Eof(); query.Next(), ++hits) bytes += title->AsString().size() + text->AsString().size();
    query.Close();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// Opens, reads and closes the query once per look-up key, setKey giving it the key (a parameter, or
// new text) before each open.
// Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t OursLookupRuns(Query& q, const std::function<void(int key)>& setKey) {
  std::size_t sum = 0;
  for (int key : TheKeys().ids) {
    setKey(key);
    q.query->Open();
    sum += q.ReadAll();
    q.query->Close();
  }
  return sum;
}

void OursLookups(benchmark::State& state, Query& q, const std::function<void(int key)>& setKey) {
  const bench::PageFaults faults(state);
  for (auto _ : state) benchmark::DoNotOptimize(OursLookupRuns(q, setKey));
  CheckRows(state, q.rows, static_cast<std::size_t>(kLookups));
  state.SetItemsProcessed(state.iterations() * kLookups);
}

// A prepared look-up by the key parameter :id.
void OursPreparedLookups(benchmark::State& state, const char* text) {
  Query q(text);
  TParam* id = q.query->ParamByName("id");
  q.query->Prepare();
  OursLookups(state, q, [id](int key) { id->SetAsInteger(key); });
}

void OursPointSelect(benchmark::State& state) { OursPreparedLookups(state, kPointSelect); }
void OursPointJoin(benchmark::State& state) { OursPreparedLookups(state, kPointJoin); }
void OursPointSelectScalarSub(benchmark::State& state) { OursPreparedLookups(state, kPointSelectScalarSub); }
void OursPointSelectInSub(benchmark::State& state) { OursPreparedLookups(state, kPointSelectInSub); }

// The point SELECT with the key written into new text at every run, as the diary's search does.
void OursPointSelectText(benchmark::State& state) {
  Query q("");
  OursLookups(state, q, [&q](int key) { q.query->SQL().SetText(kPointSelectText + std::to_string(key)); });
}

// One run of the prepared range query q per range start, over width keys each: hi is the first key
// past the range, or with closed the range's last key. Not inlined, so that a profile can collect
// exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t OursRangeRuns(Query& q, TParam& lo, TParam& hi, int width, bool closed) {
  std::size_t sum = 0;
  for (int start : TheKeys().starts) {
    lo.SetAsInteger(start);
    hi.SetAsInteger(start + width - (closed ? 1 : 0));
    q.query->Open();
    sum += q.ReadAll();
    q.query->Close();
  }
  return sum;
}

void OursRangeScanText(benchmark::State& state, const char* text, int width = kRangeWidth, bool closed = false) {
  Query q(text);
  TParam* lo = q.query->ParamByName("lo");
  TParam* hi = q.query->ParamByName("hi");
  q.query->Prepare();
  const bench::PageFaults faults(state);
  for (auto _ : state) benchmark::DoNotOptimize(OursRangeRuns(q, *lo, *hi, width, closed));
  CheckRows(state, q.rows, static_cast<std::size_t>(kRanges * width));
  state.SetItemsProcessed(state.iterations() * kRanges * width);
}

void OursRangeScan(benchmark::State& state) { OursRangeScanText(state, kRangeScan); }
void OursRangeScanKey(benchmark::State& state) { OursRangeScanText(state, kRangeScanKey); }
void OursShortRangeScanKey(benchmark::State& state) { OursRangeScanText(state, kRangeScanKey, kShortRange); }
void OursShortClosedRangeKey(benchmark::State& state) { OursRangeScanText(state, kClosedRangeKey, kShortRange, true); }
void OursShortBetweenRangeKey(benchmark::State& state) { OursRangeScanText(state, kBetweenRangeKey, kShortRange, true); }

// The prepared query q run kLookups times, each over the kShortRange rows from one of the ranges' starts.
// Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] void OursKeptGroupingRuns(benchmark::State& state, Query& q) {
  TParam* lo = q.query->ParamByName("lo");
  TParam* hi = q.query->ParamByName("hi");
  const std::vector<int>& starts = TheKeys().starts;
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    std::size_t sum = 0;
    for (int run = 0; run < kLookups; ++run) {
      const int start = starts[static_cast<std::size_t>(run) % starts.size()];
      lo->SetAsInteger(start);
      hi->SetAsInteger(start + kShortRange);
      q.query->Open();
      sum += q.ReadAll();
      q.query->Close();
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The kept statement text run as OursKeptGroupingRuns runs it; rowsPerRun: the rows each run gives (0:
// not checked).
void OursKeptGrouping(benchmark::State& state, const char* text, std::size_t rowsPerRun) {
  Query q(text);
  q.query->Prepare();
  OursKeptGroupingRuns(state, q);
  if (rowsPerRun > 0) CheckRows(state, q.rows, static_cast<std::size_t>(kLookups) * rowsPerRun);
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void OursKeptRangeAggregates(benchmark::State& state) { OursKeptGrouping(state, kRangeAggregates, 1); }
void OursKeptRangeGroupBy(benchmark::State& state) { OursKeptGrouping(state, kRangeGroupBy, 0); }
void OursKeptRangeJoin(benchmark::State& state) { OursKeptGrouping(state, kRangeJoin, kShortRange); }
void OursKeptRangeDerivedJoin(benchmark::State& state) { OursKeptGrouping(state, kRangeDerivedJoin, kShortRange); }
void OursKeptPointJoin(benchmark::State& state) { OursKeptGrouping(state, kPointRangeJoin, 1); }
void OursKeptPointDerivedJoin(benchmark::State& state) { OursKeptGrouping(state, kPointRangeDerivedJoin, 1); }

// Runs the prepared UPDATE q once per look-up key, given as its parameter id; the rows it changed.
// Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t OursUpdateRuns(Query& q, TParam& id) {
  std::size_t changed = 0;
  for (int key : TheKeys().ids) {
    id.SetAsInteger(key);
    q.query->ExecuteSQL();
    changed += static_cast<std::size_t>(q.query->RowsAffected());
  }
  return changed;
}

// One prepared UPDATE of one row by its key, run once per look-up key.
void OursUpdateOneRow(benchmark::State& state) {
  RowsTable("updated_one", kRows);
  Query q(kUpdateOneRow);
  TParam* id = q.query->ParamByName("id");
  q.query->Prepare();
  const bench::PageFaults faults(state);
  std::size_t changed = 0;
  for (auto _ : state) changed += OursUpdateRuns(q, *id);
  CheckRows(state, changed, static_cast<std::size_t>(kLookups));
  state.SetItemsProcessed(state.iterations() * kLookups);
}

// One open, read and close of q. Not inlined, so that a profile can collect exactly the runs (callgrind
// --toggle-collect).
[[gnu::noinline]] std::size_t OursWholeTableRun(Query& q) {
  q.query->Open();
  const std::size_t sum = q.ReadAll();
  q.query->Close();
  return sum;
}

// One statement without parameters giving `rows` rows, counted as `items` items per run.
void OursWholeTable(benchmark::State& state, const char* text, int rows, int items = kRows) {
  Query q(text);
  const bench::PageFaults faults(state);
  for (auto _ : state) benchmark::DoNotOptimize(OursWholeTableRun(q));
  CheckRows(state, q.rows, static_cast<std::size_t>(rows));
  state.SetItemsProcessed(state.iterations() * items);
}

void OursOrderBy(benchmark::State& state) { OursWholeTable(state, kOrderBy, kRows); }
void OursGroupBy(benchmark::State& state) { OursWholeTable(state, kGroupBy, kGroups); }
void OursJoin(benchmark::State& state) {
  RowsTable("ja", kJoinRows);
  RowsTable("jb", kJoinRows);
  OursWholeTable(state, kJoin, kJoinRows, kJoinRows);
}

// One run of the changing statement q; the rows it changed. Not inlined, so that a profile can collect
// exactly the runs (callgrind --toggle-collect), without the restore between them.
[[gnu::noinline]] std::size_t OursChangeRun(Query& q) {
  q.query->ExecuteSQL();
  return static_cast<std::size_t>(q.query->RowsAffected());
}

// A statement that changes `expected` rows of table `name` (kRows rows, or none when empty), run once
// per iteration; `restore`, when given, puts the table back outside the timing.
void OursChange(benchmark::State& state, const char* name, bool empty, const char* text, const char* restore,
                std::size_t expected) {
  RowsTable(name, empty ? 0 : kRows);
  Query change(text);
  std::unique_ptr<Query> back = restore != nullptr ? std::make_unique<Query>(restore) : nullptr;
  const bench::PageFaults faults(state);
  std::size_t changed = 0;
  for (auto _ : state) {
    changed += OursChangeRun(change);
    if (back == nullptr) continue;
    state.PauseTiming();
    back->query->ExecuteSQL();
    state.ResumeTiming();
  }
  CheckRows(state, changed, expected);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void OursInsertSelect(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  RowsTable(InsertSelectSource(rows), rows, rows == kRows);
  RowsTable("keyed", 0, false);
  OursChange(state, "keyed", true, InsertSelectText(rows).c_str(), kEmptyKeyed, static_cast<std::size_t>(rows));
  state.SetItemsProcessed(state.iterations() * rows);
}
void OursInsertSelectTwoIndexes(benchmark::State& state) {
  OursChange(state, "copied", true, kInsertSelectTwoIndexes, kEmptyCopy, static_cast<std::size_t>(kRows));
}
void OursUpdateTenth(benchmark::State& state) { OursChange(state, "updated", false, kUpdateTenth, nullptr, TenthRows()); }
void OursDeleteTenth(benchmark::State& state) {
  OursChange(state, "deleted", false, kDeleteTenth, kRefillDeleted, TenthRows());
}

void OursChainJoin(benchmark::State& state) {
  for (int i = 0; i < 10; ++i) RowsTable("c" + std::to_string(i), kChainRows);
  OursWholeTable(state, kChainJoin, kChainRows, kChainRows);
}

// ---- the fixed cost of one statement ----

// The statement context of a query component on our database.
TSQLMemSQLContext PointSelectContext() {
  const Query q("");
  TSQLMemSQLContext context;
  context.DatabaseName = q.query->DatabaseName();
  context.SessionName = q.query->SessionName();
  context.InMemory = q.query->InMemory();
  return context;
}

// The processor runs the point SELECT's text: lexer, parser, operator tree, result table and its row.
void OursStatementRun(benchmark::State& state) {
  // A prepared query holds the database, as an application's open components do: the runs find it
  // connected.
  Query holder(kPointSelect);
  holder.query->Prepare();
  TSQLMemLocalSQLProcessor processor(PointSelectContext());
  processor.SetSQLText(kPointSelect);
  processor.Params.Add("id").Value.SetAsInteger(TheKeys().ids.front());
  std::size_t rows = 0;
  for (auto _ : state) {
    processor.Prepare();
    rows += static_cast<std::size_t>(processor.ResultCursor()->GetRecordCount());
  }
  CheckRows(state, rows, 1);
}

// The lexer and the parser of the point SELECT's text, nothing run.
void OursStatementParse(benchmark::State& state) {
  const TSQLMemSQLContext context = PointSelectContext();
  TSQLMemSQLParams params;
  params.Add("id").Value.SetAsInteger(1);
  for (auto _ : state) {
    TSQLMemLexer lexer(kPointSelect, &params);
    lexer.NextStatement();
    benchmark::DoNotOptimize(CreateSQLCommand(lexer, context));
  }
}

#ifdef QN_BENCH_SQLITE
// ---- SQLite: the same tables in an in-memory database ----

struct Sqlite {
  Sqlite() {
    sqlite3_open(":memory:", &db);
    UErrorCode err = U_ZERO_ERROR;
    hungarian = ucol_open("hu_HU", &err);
    ucol_setStrength(hungarian, UCOL_TERTIARY);
    ucol_setAttribute(hungarian, UCOL_NORMALIZATION_MODE, UCOL_ON, &err);
    if (U_FAILURE(err)) throw std::runtime_error("no Hungarian collation");
    sqlite3_create_collation(db, "hu", SQLITE_UTF8, hungarian, [](void* collator, int n1, const void* s1, int n2, const void* s2) {
      UErrorCode e = U_ZERO_ERROR;
      return static_cast<int>(ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(s1), n1,
                                               static_cast<const char*>(s2), n2, &e));
    });
  }
  ~Sqlite() {
    sqlite3_close(db);
    ucol_close(hungarian);
  }
  void Exec(const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
  }
  // Creates table `name` of the layout above with the rows of MakeRows(count), once.
  void RowsTable(const std::string& name = "items", int count = kRows, bool codeIndex = true) {
    if (!tables.emplace(name, count).second) return;
    Exec("CREATE TABLE " + name +
         "(ID INTEGER PRIMARY KEY, Code INTEGER NOT NULL, Grp INTEGER NOT NULL, Name VARCHAR(20) NOT NULL, "
         "Amount DOUBLE NOT NULL)");
    if (codeIndex) Exec("CREATE INDEX " + name + "_ByCode ON " + name + "(Code)");
    Exec("BEGIN");
    sqlite3_stmt* insert = Prepare("INSERT INTO " + name + " VALUES(?, ?, ?, ?, ?)");
    for (const Row& row : MakeRows(count)) {
      sqlite3_bind_int(insert, 1, row.id);
      sqlite3_bind_int(insert, 2, row.code);
      sqlite3_bind_int(insert, 3, row.grp);
      sqlite3_bind_text(insert, 4, row.name.data(), static_cast<int>(row.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 5, row.amount);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  sqlite3* db = nullptr;
  UCollator* hungarian = nullptr;
  std::map<std::string, int> tables;
};

Sqlite& TheSqlite() {
  static Sqlite sqlite;
  sqlite.RowsTable();
  return sqlite;
}

// A prepared statement; the SQL text of ours serves unchanged, ":name" being SQLite's marker too.
struct Statement {
  explicit Statement(const char* text) : statement(TheSqlite().Prepare(text)) {}
  explicit Statement(sqlite3_stmt* prepared) : statement(prepared) {}
  ~Statement() { sqlite3_finalize(statement); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Steps through the result reading every column of every row; the sum of what it read.
  std::size_t ReadAll() {
    std::size_t sum = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
          case SQLITE_INTEGER: sum += static_cast<std::size_t>(sqlite3_column_int(statement, c)); break;
          case SQLITE_FLOAT: sum += static_cast<std::size_t>(sqlite3_column_double(statement, c)); break;
          default:
            sqlite3_column_text(statement, c);
            sum += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
            break;
        }
      }
    }
    sqlite3_reset(statement);
    return sum;
  }
  sqlite3_stmt* statement;
  std::size_t rows = 0;
};

void SqliteDiarySearch(benchmark::State& state) {
  Sqlite& sqlite = TheSqlite();
  const int count = static_cast<int>(state.range(0));
  const std::string table = DiaryTableName(count);
  static std::map<int, bool> madeTables;
  if (!madeTables[count]) {
    sqlite.Exec(("CREATE TABLE " + table + "(RecID INTEGER PRIMARY KEY AUTOINCREMENT, ShortDateDay VARCHAR(10) NOT NULL UNIQUE, "
                "Title VARCHAR(25), Text TEXT)").c_str());
    sqlite.Exec("BEGIN");
    sqlite3_stmt* insert = sqlite.Prepare(("INSERT INTO " + table + "(ShortDateDay, Title, Text) VALUES(?, ?, ?)").c_str());
    for (const DiaryDay& day : DiaryDays(count)) {
      sqlite3_bind_text(insert, 1, day.key.data(), static_cast<int>(day.key.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, day.title.data(), static_cast<int>(day.title.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, day.text.data(), static_cast<int>(day.text.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite.db));
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite.Exec("COMMIT");
    sqlite.Exec("PRAGMA case_sensitive_like = ON");
    madeTables[count] = true;
  }
  Statement s(("select * from " + table + " where lower(Text) like ?1 order by Title").c_str());
  const std::string pattern = std::string("%") + kSearchTerm + "%";
  const bench::PageFaults faults(state);
  std::size_t hits = 0;
  for (auto _ : state) {
    sqlite3_bind_text(s.statement, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_STATIC);
    std::size_t bytes = 0;
    hits = 0;
    while (sqlite3_step(s.statement) == SQLITE_ROW) {
      ++hits;
      for (int column : {2, 3}) {
        sqlite3_column_text(s.statement, column);
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(s.statement, column));
      }
    }
    sqlite3_reset(s.statement);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// Steps through the prepared statement once per look-up key, bound as its one parameter.
// Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t SqliteLookupRuns(Statement& s) {
  std::size_t sum = 0;
  for (int key : TheKeys().ids) {
    sqlite3_bind_int(s.statement, 1, key);
    sum += s.ReadAll();
  }
  return sum;
}

void SqliteLookups(benchmark::State& state, const char* text) {
  Statement s(text);
  const bench::PageFaults faults(state);
  for (auto _ : state) benchmark::DoNotOptimize(SqliteLookupRuns(s));
  CheckRows(state, s.rows, static_cast<std::size_t>(kLookups));
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void SqlitePointSelect(benchmark::State& state) { SqliteLookups(state, kPointSelect); }
void SqlitePointJoin(benchmark::State& state) { SqliteLookups(state, kPointJoin); }
void SqlitePointSelectScalarSub(benchmark::State& state) { SqliteLookups(state, kPointSelectScalarSub); }
void SqlitePointSelectInSub(benchmark::State& state) { SqliteLookups(state, kPointSelectInSub); }

void SqlitePointSelectText(benchmark::State& state) {
  Sqlite& sqlite = TheSqlite();
  const bench::PageFaults faults(state);
  std::size_t rows = 0;
  for (auto _ : state) {
    std::size_t sum = 0;
    for (int key : TheKeys().ids) {
      Statement s(sqlite.Prepare(kPointSelectText + std::to_string(key)));
      sum += s.ReadAll();
      rows += s.rows;
    }
    benchmark::DoNotOptimize(sum);
  }
  CheckRows(state, rows, static_cast<std::size_t>(kLookups));
  state.SetItemsProcessed(state.iterations() * kLookups);
}

// Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t SqliteRangeRuns(Statement& s, int width) {
  std::size_t sum = 0;
  for (int start : TheKeys().starts) {
    sqlite3_bind_int(s.statement, 1, start);
    sqlite3_bind_int(s.statement, 2, start + width);
    sum += s.ReadAll();
  }
  return sum;
}

void SqliteRangeScanText(benchmark::State& state, const char* text, int width = kRangeWidth) {
  Statement s(text);
  const bench::PageFaults faults(state);
  for (auto _ : state) benchmark::DoNotOptimize(SqliteRangeRuns(s, width));
  CheckRows(state, s.rows, static_cast<std::size_t>(kRanges * width));
  state.SetItemsProcessed(state.iterations() * kRanges * width);
}

void SqliteRangeScan(benchmark::State& state) { SqliteRangeScanText(state, kRangeScan); }
void SqliteRangeScanKey(benchmark::State& state) { SqliteRangeScanText(state, kRangeScanKey); }
void SqliteShortRangeScanKey(benchmark::State& state) { SqliteRangeScanText(state, kRangeScanKey, kShortRange); }

// As OursUpdateRuns. Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t SqliteUpdateRuns(Statement& s, sqlite3* db) {
  std::size_t changed = 0;
  for (int key : TheKeys().ids) {
    sqlite3_bind_int(s.statement, 1, key);
    s.ReadAll();
    changed += static_cast<std::size_t>(sqlite3_changes(db));
  }
  return changed;
}

void SqliteUpdateOneRow(benchmark::State& state) {
  Sqlite& sqlite = TheSqlite();
  sqlite.RowsTable("updated_one");
  Statement s(kUpdateOneRow);
  const bench::PageFaults faults(state);
  std::size_t changed = 0;
  for (auto _ : state) changed += SqliteUpdateRuns(s, sqlite.db);
  CheckRows(state, changed, static_cast<std::size_t>(kLookups));
  state.SetItemsProcessed(state.iterations() * kLookups);
}

// As OursWholeTableRun. Not inlined, so that a profile can collect exactly the runs (callgrind
// --toggle-collect).
[[gnu::noinline]] std::size_t SqliteWholeTableRun(Statement& s) { return s.ReadAll(); }

void SqliteWholeTable(benchmark::State& state, const char* text, int rows, int items = kRows) {
  Statement s(text);
  const bench::PageFaults faults(state);
  for (auto _ : state) benchmark::DoNotOptimize(SqliteWholeTableRun(s));
  CheckRows(state, s.rows, static_cast<std::size_t>(rows));
  state.SetItemsProcessed(state.iterations() * items);
}

void SqliteOrderByCollated(benchmark::State& state) { SqliteWholeTable(state, kOrderByCollated, kRows); }
void SqliteGroupBy(benchmark::State& state) { SqliteWholeTable(state, kGroupBy, kGroups); }
void SqliteJoin(benchmark::State& state) {
  TheSqlite().RowsTable("ja", kJoinRows);
  TheSqlite().RowsTable("jb", kJoinRows);
  SqliteWholeTable(state, kJoin, kJoinRows, kJoinRows);
}

// One INSERT ... SELECT in a transaction of its own; the rows it inserted. Not inlined, so that a profile
// can collect exactly the runs (callgrind --toggle-collect), without the emptying between them.
[[gnu::noinline]] std::size_t SqliteInsertSelectRun(Sqlite& sqlite, const std::string& text) {
  sqlite.Exec("BEGIN");
  sqlite.Exec(text.c_str());
  sqlite.Exec("COMMIT");
  return static_cast<std::size_t>(sqlite3_changes(sqlite.db));
}

void SqliteInsertSelectInto(benchmark::State& state, const char* table, bool codeIndex, const std::string& text,
                            const char* empty, int rows = kRows) {
  Sqlite& sqlite = TheSqlite();
  sqlite.RowsTable(table, 0, codeIndex);
  const bench::PageFaults faults(state);
  std::size_t inserted = 0;
  for (auto _ : state) {
    inserted += SqliteInsertSelectRun(sqlite, text);
    state.PauseTiming();
    sqlite.Exec(empty);
    state.ResumeTiming();
  }
  CheckRows(state, inserted, static_cast<std::size_t>(rows));
  state.SetItemsProcessed(state.iterations() * rows);
}
void SqliteInsertSelect(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  TheSqlite().RowsTable(InsertSelectSource(rows), rows, rows == kRows);
  SqliteInsertSelectInto(state, "keyed", false, InsertSelectText(rows), kEmptyKeyed, rows);
}
void SqliteInsertSelectTwoIndexes(benchmark::State& state) {
  SqliteInsertSelectInto(state, "copied", true, kInsertSelectTwoIndexes, kEmptyCopy);
}

// As OursChange.
void SqliteChange(benchmark::State& state, const char* name, const char* text, const char* restore,
                  std::size_t expected) {
  Sqlite& sqlite = TheSqlite();
  sqlite.RowsTable(name);
  Statement change(text);
  std::unique_ptr<Statement> back = restore != nullptr ? std::make_unique<Statement>(restore) : nullptr;
  const bench::PageFaults faults(state);
  std::size_t changed = 0;
  for (auto _ : state) {
    change.ReadAll();
    changed += static_cast<std::size_t>(sqlite3_changes(sqlite.db));
    if (back == nullptr) continue;
    state.PauseTiming();
    back->ReadAll();
    state.ResumeTiming();
  }
  CheckRows(state, changed, expected);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void SqliteUpdateTenth(benchmark::State& state) { SqliteChange(state, "updated", kUpdateTenth, nullptr, TenthRows()); }
void SqliteDeleteTenth(benchmark::State& state) {
  SqliteChange(state, "deleted", kDeleteTenth, kRefillDeleted, TenthRows());
}

void SqliteChainJoin(benchmark::State& state) {
  for (int i = 0; i < 10; ++i) TheSqlite().RowsTable("c" + std::to_string(i), kChainRows);
  SqliteWholeTable(state, kChainJoin, kChainRows, kChainRows);
}

void SqlitePrepare(benchmark::State& state) {
  Sqlite& sqlite = TheSqlite();
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(sqlite.db, kPointSelect, -1, &statement, nullptr) != SQLITE_OK) state.SkipWithError("prepare");
    sqlite3_finalize(statement);
  }
}
#endif

// The anchor of a pair: the same work in SQLite, where the program is built with it; without it each
// pair runs ours alone.
#ifdef QN_BENCH_SQLITE
#define QN_SQLITE_ANCHOR(f) f
constexpr bool kWithSqlite = true;
#else
#define QN_SQLITE_ANCHOR(f) nullptr
constexpr bool kWithSqlite = false;
#endif

using BenchFunction = void (*)(benchmark::State&);

// "pair:<group>/<what>/ours" and, with an anchor, ".../anchor"; with an argument both run with it.
void AddPair(const std::string& what, BenchFunction ours, BenchFunction anchor, const char* group = "sql",
             benchmark::TimeUnit unit = benchmark::kMillisecond, std::optional<int> argument = std::nullopt) {
  const std::string name = std::string("pair:") + group + "/" + what;
  for (const auto& [side, function] : {std::pair{"/ours", ours}, std::pair{"/anchor", anchor}}) {
    if (function == nullptr) continue;
    auto* bench = benchmark::RegisterBenchmark((name + side).c_str(), function)->Unit(unit);
    if (argument) bench->Arg(*argument);
  }
}

void Register() {
  // Both ORDER BY pairs hold ours against SQLite sorting by the same collation as ours (ICU's
  // Hungarian): SQLite's byte order would compare a cheaper sort. They differ only by their targets.
  // Outside "sql/": tools/bench shows these ratios without a target.
  const char* fixedCost = "sql_fixed_cost";
  const auto ms = benchmark::kMillisecond;
  AddPair("point_select_pk", OursPointSelect, QN_SQLITE_ANCHOR(SqlitePointSelect));
  AddPair("point_select_new_text", OursPointSelectText, QN_SQLITE_ANCHOR(SqlitePointSelectText));
  AddPair("point_join_pk", OursPointJoin, QN_SQLITE_ANCHOR(SqlitePointJoin));
  AddPair("range_scan_pk", OursRangeScanKey, QN_SQLITE_ANCHOR(SqliteRangeScanKey));
  AddPair("range_scan_pk_100", OursShortRangeScanKey, QN_SQLITE_ANCHOR(SqliteShortRangeScanKey));
  AddPair("range_between_pk_100", OursShortBetweenRangeKey, OursShortClosedRangeKey);
  AddPair("update_one_row", OursUpdateOneRow, QN_SQLITE_ANCHOR(SqliteUpdateOneRow));
  AddPair("range_scan_index", OursRangeScan, QN_SQLITE_ANCHOR(SqliteRangeScan));
  AddPair("order_by_no_index", OursOrderBy, QN_SQLITE_ANCHOR(SqliteOrderByCollated));
  // Ours alone it would only repeat order_by_no_index.
  if (kWithSqlite) AddPair("order_by_text_collated", OursOrderBy, QN_SQLITE_ANCHOR(SqliteOrderByCollated));
  AddPair("group_by_no_index", OursGroupBy, QN_SQLITE_ANCHOR(SqliteGroupBy));
  for (int days : {kDiaryDays, 100000})
    AddPair("diary_search/" + std::to_string(days) + "_days", OursDiarySearch, QN_SQLITE_ANCHOR(SqliteDiarySearch),
            "sql", ms, days);
  AddPair("join_indexed_key", OursJoin, QN_SQLITE_ANCHOR(SqliteJoin));
  for (int rows : {kRows, 10 * kRows})
    AddPair("insert_select", OursInsertSelect, QN_SQLITE_ANCHOR(SqliteInsertSelect), "sql", ms, rows);
  AddPair("insert_select_two_indexes", OursInsertSelectTwoIndexes, QN_SQLITE_ANCHOR(SqliteInsertSelectTwoIndexes));
  AddPair("update_tenth", OursUpdateTenth, QN_SQLITE_ANCHOR(SqliteUpdateTenth));
  AddPair("delete_tenth", OursDeleteTenth, QN_SQLITE_ANCHOR(SqliteDeleteTenth));
  AddPair("chain_join_10", OursChainJoin, QN_SQLITE_ANCHOR(SqliteChainJoin));
  AddPair("statement_run_vs_prepare", OursStatementRun, QN_SQLITE_ANCHOR(SqlitePrepare), fixedCost,
          benchmark::kMicrosecond);
  AddPair("point_select_scalar_subquery", OursPointSelectScalarSub, QN_SQLITE_ANCHOR(SqlitePointSelectScalarSub),
          "sql_subquery");
  AddPair("point_select_in_subquery", OursPointSelectInSub, QN_SQLITE_ANCHOR(SqlitePointSelectInSub), "sql_subquery");
  AddPair("lexer_parser_vs_prepare", OursStatementParse, QN_SQLITE_ANCHOR(SqlitePrepare), fixedCost,
          benchmark::kMicrosecond);
  // Ours alone: the cost of a run of a kept statement with a group operator.
  benchmark::RegisterBenchmark("sql_kept/range_aggregates_100", OursKeptRangeAggregates)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sql_kept/range_group_by_100", OursKeptRangeGroupBy)->Unit(benchmark::kMillisecond);
  // A kept join over a range, and the same with the range read by a FROM sub-query (a derived table).
  benchmark::RegisterBenchmark("sql_kept/range_join_100", OursKeptRangeJoin)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sql_kept/range_derived_join_100", OursKeptRangeDerivedJoin)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sql_kept/point_join", OursKeptPointJoin)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sql_kept/point_derived_join", OursKeptPointDerivedJoin)->Unit(benchmark::kMillisecond);
}

const int registered = (Register(), 0);

}  // namespace

BENCHMARK_MAIN();

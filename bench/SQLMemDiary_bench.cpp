// What the diary does with its table, through the dataset components, beside the same work elsewhere:
// a 20-row grid scrolling through every day in date order reading the title (SQLite stepping an ordered
// select over its index), the new-day dialog's Locate by day reading the day's RecID, ShortDateDay and
// Title (a prepared indexed point lookup reading the same columns), inserting and posting a day with a
// memo (SQLite inserting the run's rows in one transaction, committed at the last row, as ours keeps
// them until the table is saved), saving the table with zlib
// at level 9 on 8 and on 2 cores (zlib's compress2 at level 9 on one core over the bytes of the same table
// stored uncompressed, written to a file) and loading it back (reading that file and zlib's uncompress
// into a new buffer), the load timed by the CPU of every thread of the process and, on all cores and on
// 2, by the clock.
// 20000 days, about 2 KB of real Hungarian text each in cp1250. tools/bench prints ours / anchor for each
// "pair:diary/..." path.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "DiaryBenchTable.h"
#include "PageFaults.h"
#include "RealText.h"
#include "ScratchFolder.h"
#include "TableComponent.h"
#include "WholeFile.h"
#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemMain.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "vcl/db/DataSource.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TextConv.h"
#ifdef QN_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

constexpr char kDatabase[] = "DIARYBENCH";
constexpr int kDays = 20000;
constexpr int kLocates = 1000;
constexpr int kInserts = 1000;
constexpr int kGridRows = 20;

std::string Day(int n) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", 1900 + n / 372, 1 + n / 31 % 12, 1 + n % 31);
  return text;
}

std::string Title(const std::string& day) { return day + Utf16ToCp1250(Utf8ToUtf16(" - Csütörtök")); }

// The data of a run: the memos (cp1250), the days looked up and the days inserted.
struct Data {
  Data() {
    for (const std::string& text : bench::DiaryTexts(256, 2048)) memos.push_back(Utf16ToCp1250(Utf8ToUtf16(text)));
    std::mt19937 random(11);
    for (int i = 0; i < kLocates; ++i) lookups.push_back(Day(static_cast<int>(random() % kDays)));
  }
  const std::string& Memo(std::size_t i) const { return memos[i % memos.size()]; }
  std::vector<std::string> memos, lookups;
};

const Data& TheData() {
  static Data data;
  return data;
}

// The engine's database with the diary's tables, made once for the whole program.
struct Engine : bench::InMemoryDatabase {
  Engine() : InMemoryDatabase(kDatabase) {}
  AnsiString File(const char* name) const { return folder.File(name); }

  // A table of the diary's layout named `name` holding the days 0 .. days-1 (in a shuffled order).
  void CreateDiary(const AnsiString& name, int days) {
    TSQLMemLocalCursor cursor;
    bench::OpenNewDiaryTable(cursor, session, name);
    std::vector<int> order(static_cast<std::size_t>(days));
    for (int i = 0; i < days; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (int n : order) {
      const std::string day = Day(n);
      bench::PostDiaryDay(cursor, day, Title(day), TheData().Memo(static_cast<std::size_t>(n)));
      if (cursor.ResultCode != 0) throw std::runtime_error(cursor.ErrorText);
    }
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.CloseTable();
  }

  bench::ScratchFolder folder{"qn-diary-bench-"};
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// The shared table of kDays days every reading benchmark uses.
const AnsiString& DiaryTable() {
  static const AnsiString name = (TheEngine().CreateDiary("days", kDays), AnsiString("days"));
  return name;
}

class TGridLink : public TDataLink {
 public:
  explicit TGridLink(int rows) { SetBufferCount(rows); }
};

// The diary's table component as the main window has it: ordered by its date index, a grid on it
// (without the grid: the table component alone, as a look-up that shows nothing reads it).
struct OpenDiary : bench::TableComponent {
  explicit OpenDiary(const AnsiString& name, bool withGrid = true) : TableComponent(kDatabase, name) {
    table->SetIndexName("ByShortDate");
    source = New<TDataSource>(owner.get());
    source->SetDataSet(table);
    if (withGrid) {
      grid = std::make_unique<TGridLink>(kGridRows);
      grid->SetDataSource(source);
    }
    table->Open();
  }
  TDataSource* source;
  std::unique_ptr<TGridLink> grid;  // goes before the owner frees the source and the table
};

// ---- ours ----

// The grid's walk through every day reading the title; the bytes read. Not inlined, so that a profile can
// collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t OursScrollRun(TSQLMemTable& table, TField& title) {
  std::size_t bytes = 0;
  for (table.First(); !table.Eof(); table.Next()) bytes += title.AsString().size();
  return bytes;
}

void OursScroll(benchmark::State& state) {
  OpenDiary diary(DiaryTable());
  TField* title = diary.table->FieldByName("Title");
  const bench::PageFaults faults(state);
  for (auto _ : state) benchmark::DoNotOptimize(OursScrollRun(*diary.table, *title));
  state.SetItemsProcessed(state.iterations() * kDays);
}

// One Locate per looked-up day reading the day's columns; the days found. Not inlined, so that a profile
// can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] int OursLocateRuns(TSQLMemTable& table, TField* const (&columns)[3]) {
  int found = 0;
  std::size_t bytes = 0;
  for (const std::string& day : TheData().lookups) {
    if (!table.Locate("ShortDateDay", Variant(day), {})) continue;
    ++found;
    bytes += static_cast<std::size_t>(columns[0]->AsInteger());
    for (TField* column : {columns[1], columns[2]}) bytes += column->AsString().size();
  }
  benchmark::DoNotOptimize(bytes);
  return found;
}

void OursLocate(benchmark::State& state) {
  OpenDiary diary(DiaryTable(), false);
  TField* const columns[] = {diary.table->FieldByName("RecID"), diary.table->FieldByName("ShortDateDay"),
                             diary.table->FieldByName("Title")};
  const bench::PageFaults faults(state);
  for (auto _ : state)
    if (OursLocateRuns(*diary.table, columns) != kLocates) state.SkipWithError("a day was not found");
  state.SetItemsProcessed(state.iterations() * kLocates);
}

// Inserts and posts day n with its title and memo. Not inlined, so that a profile can collect exactly
// the runs (callgrind --toggle-collect).
[[gnu::noinline]] void OursInsertRun(TSQLMemTable& table, TField& day, TField& title, TField& text, const Data& data,
                                     int n) {
  const std::string key = Day(n);
  table.Insert();
  day.SetAsString(key);
  title.SetAsString(Title(key));
  text.SetAsString(data.Memo(static_cast<std::size_t>(n)));
  table.Post();
}

void OursInsert(benchmark::State& state) {
  const Data& data = TheData();
  static int run = 0;
  const AnsiString name = "ins" + std::to_string(++run);
  TheEngine().CreateDiary(name, kDays);
  {
    OpenDiary diary(name);
    TField* day = diary.table->FieldByName("ShortDateDay");
    TField* title = diary.table->FieldByName("Title");
    TField* text = diary.table->FieldByName("Text");
    int n = kDays;
    const bench::PageFaults faults(state);
    for (auto _ : state) OursInsertRun(*diary.table, *day, *title, *text, data, n++);
    diary.table->Close();
  }
  const bench::TableComponent drop(kDatabase, name);
  drop.table->DeleteTable();
  state.SetItemsProcessed(state.iterations());
}

struct Table : bench::TableComponent {
  explicit Table(const AnsiString& name) : TableComponent(kDatabase, name) {}
};

// Saving codes the body on `threads` threads: timed by the clock, not by this thread's CPU time.
void OursSave(benchmark::State& state, Integer threads) {
  Table t(DiaryTable());
  const AnsiString file = TheEngine().File("save.dat");
  const Integer threadsBefore = CompressionThreads;
  CompressionThreads = threads;
  const bench::PageFaults faults(state);
  for (auto _ : state) t.table->SaveToFile(file, 1, 9, 2097152);
  CompressionThreads = threadsBefore;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file.c_str()));
  state.SetItemsProcessed(state.iterations() * kDays);
}

// The body is inflated on `threads` threads (0: one per core). Each iteration loads the table anew in
// place of the one the iteration before loaded, which goes when the new one stands: the decoded bytes
// are written into new memory every time, as the anchor writes into a new buffer.
void OursLoad(benchmark::State& state, Integer threads) {
  const AnsiString file = TheEngine().File("load.dat");
  Table(DiaryTable()).table->SaveToFile(file, 1, 9, 2097152);
  Table t("loaded");
  const Integer threadsBefore = CompressionThreads;
  CompressionThreads = threads;
  {
    const bench::PageFaults faults(state);
    for (auto _ : state) t.table->LoadFromFile(file);
  }
  CompressionThreads = threadsBefore;
  state.SetItemsProcessed(state.iterations() * kDays);
}

// The load after a delete, as a reload or a second diary does it: the table loaded before is deleted
// first, so its memory is given back before the load, which may take it again.
void OursLoadAfterDelete(benchmark::State& state) {
  const AnsiString file = TheEngine().File("load-after-delete.dat");
  Table(DiaryTable()).table->SaveToFile(file, 1, 9, 2097152);
  Table t("reloaded");
  t.table->LoadFromFile(file);
  {
    const bench::PageFaults faults(state);
    for (auto _ : state) {
      t.table->DeleteTable();
      t.table->LoadFromFile(file);
    }
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}

// ---- zlib: the same table's bytes stored uncompressed ----

std::vector<Byte> StoredTable() {
  TMemoryStream stored;
  Table(DiaryTable()).table->SaveToStream(stored, 0, 0, 2097152);
  std::vector<Byte> bytes(static_cast<std::size_t>(stored.GetSize()));
  stored.SetPosition(0);
  stored.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  return bytes;
}

void WriteFile(const std::string& path, const Byte* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size) throw std::runtime_error("cannot write " + path);
  std::fflush(f);
  ::fsync(::fileno(f));
  std::fclose(f);
}

void ZlibSave(benchmark::State& state) {
  const std::vector<Byte> bytes = StoredTable();
  const std::string file = TheEngine().File("zlib.dat");
  std::vector<Byte> out(compressBound(static_cast<uLong>(bytes.size())));
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
      state.SkipWithError("compress2 failed");
    WriteFile(file, out.data(), size);
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
  state.SetItemsProcessed(state.iterations() * kDays);
}

void ZlibLoad(benchmark::State& state) {
  const std::vector<Byte> bytes = StoredTable();
  const std::string file = TheEngine().File("zlib-load.dat");
  {
    std::vector<Byte> out(compressBound(static_cast<uLong>(bytes.size())));
    uLongf size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9);
    WriteFile(file, out.data(), size);
  }
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    const std::vector<Byte> packed = bench::ReadWholeFile(file);
    // A new output buffer at every iteration, not zero-filled, as a program that loads a file makes one:
    // like the table that our load builds anew each time, its pages are fresh and fault in as the
    // output is written (neither side reuses the memory of the iteration before, as at start-up).
    const std::unique_ptr<Byte[]> table(new Byte[bytes.size()]);
    uLongf size = static_cast<uLongf>(bytes.size());
    if (uncompress(table.get(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(table.get());
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}

#ifdef QN_BENCH_SQLITE
// ---- SQLite ----

struct SqliteDiary {
  SqliteDiary() {
    sqlite3_open(":memory:", &db);
    Exec("CREATE TABLE days(RecID INTEGER PRIMARY KEY AUTOINCREMENT, ShortDateDay VARCHAR(10) NOT NULL UNIQUE, "
         "Title VARCHAR(25), Text TEXT)");
    Exec("BEGIN");
    std::vector<int> order(kDays);
    for (int i = 0; i < kDays; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    sqlite3_stmt* insert = Prepare("INSERT INTO days(ShortDateDay, Title, Text) VALUES(?, ?, ?)");
    for (int n : order) Insert(insert, n);
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  ~SqliteDiary() { sqlite3_close(db); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return statement;
  }
  void Insert(sqlite3_stmt* insert, int n) {
    const std::string day = Day(n);
    const std::string title = Title(day);
    const std::string& memo = TheData().Memo(static_cast<std::size_t>(n));
    sqlite3_bind_text(insert, 1, day.data(), static_cast<int>(day.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, title.data(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, memo.data(), static_cast<int>(memo.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
  sqlite3* db = nullptr;
};

// As OursScrollRun. Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] std::size_t SqliteScrollRun(sqlite3_stmt* scan) {
  std::size_t bytes = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    sqlite3_column_text(scan, 0);
    bytes += static_cast<std::size_t>(sqlite3_column_bytes(scan, 0));
  }
  sqlite3_reset(scan);
  return bytes;
}

// The diary's table in SQLite with the text prepared, run(statement) once an iteration, `items` an iteration.
template <class Run>
void SqliteDiaryRuns(benchmark::State& state, const char* text, int items, const Run& run) {
  SqliteDiary diary;
  sqlite3_stmt* statement = diary.Prepare(text);
  const bench::PageFaults faults(state);
  for (auto _ : state) run(statement);
  sqlite3_finalize(statement);
  state.SetItemsProcessed(state.iterations() * items);
}

void SqliteScroll(benchmark::State& state) {
  SqliteDiaryRuns(state, "SELECT Title FROM days ORDER BY ShortDateDay", kDays,
                  [](sqlite3_stmt* scan) { benchmark::DoNotOptimize(SqliteScrollRun(scan)); });
}

// As OursLocateRuns. Not inlined, so that a profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] int SqliteLocateRuns(sqlite3_stmt* find) {
  int found = 0;
  std::size_t bytes = 0;
  for (const std::string& day : TheData().lookups) {
    sqlite3_bind_text(find, 1, day.data(), static_cast<int>(day.size()), SQLITE_STATIC);
    if (sqlite3_step(find) == SQLITE_ROW) {
      ++found;
      bytes += static_cast<std::size_t>(sqlite3_column_int64(find, 0));
      for (int column = 1; column < 3; ++column) {
        sqlite3_column_text(find, column);
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(find, column));
      }
    }
    sqlite3_reset(find);
  }
  benchmark::DoNotOptimize(bytes);
  return found;
}

void SqliteLocate(benchmark::State& state) {
  SqliteDiaryRuns(state, "SELECT RecID, ShortDateDay, Title FROM days WHERE ShortDateDay = ?", kLocates,
                  [&state](sqlite3_stmt* find) {
                    if (SqliteLocateRuns(find) != kLocates) state.SkipWithError("a day was not found");
                  });
}

// Inserts day n; the insert of the run's last day (kDays + runs - 1) commits. Not inlined, so that a
// profile can collect exactly the runs (callgrind --toggle-collect).
[[gnu::noinline]] void SqliteInsertRun(SqliteDiary& diary, sqlite3_stmt* insert, int n, int runs) {
  diary.Insert(insert, n);
  if (n + 1 - kDays == runs) diary.Exec("COMMIT");
}

void SqliteInsert(benchmark::State& state) {
  SqliteDiary diary;
  sqlite3_stmt* insert = diary.Prepare("INSERT INTO days(ShortDateDay, Title, Text) VALUES(?, ?, ?)");
  int n = kDays;
  const bench::PageFaults faults(state);
  // One transaction for the run's rows, committed with the last one inside the timing.
  diary.Exec("BEGIN");
  for (auto _ : state) SqliteInsertRun(diary, insert, n++, static_cast<int>(state.max_iterations));
  sqlite3_finalize(insert);
  state.SetItemsProcessed(state.iterations());
}
#endif

void Register() {
  const auto add = [](const std::string& what, void (*ours)(benchmark::State&), void (*anchor)(benchmark::State&),
                      bool fixedRows) {
    const std::string name = "pair:diary/" + what;
    for (auto* b : {benchmark::RegisterBenchmark((name + "/ours").c_str(), ours),
                    anchor ? benchmark::RegisterBenchmark((name + "/anchor").c_str(), anchor) : nullptr}) {
      if (b == nullptr) continue;
      if (fixedRows) b->Iterations(kInserts)->Unit(benchmark::kMicrosecond);
      else b->Unit(benchmark::kMillisecond);
    }
  };
#ifdef QN_BENCH_SQLITE
  add("scroll", OursScroll, SqliteScroll, false);
  add("locate", OursLocate, SqliteLocate, false);
  add("insert", OursInsert, SqliteInsert, true);
#else
  add("scroll", OursScroll, nullptr, false);
  add("locate", OursLocate, nullptr, false);
  add("insert", OursInsert, nullptr, true);
#endif
  // Save on 8 and on 2 cores against zlib on one, both timed by the clock (file written and flushed).
  for (Integer threads : {8, 2}) {
    const std::string name = "pair:diary/save_zlib9_" + std::to_string(threads) + "cores";
    benchmark::RegisterBenchmark((name + "/ours").c_str(), OursSave, threads)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((name + "/anchor").c_str(), ZlibSave)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  // The load by the CPU of all the process's threads, and by the clock on all cores and on 2.
  benchmark::RegisterBenchmark("pair:diary/load/ours", OursLoad, Integer{0})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark("pair:diary/load/anchor", ZlibLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  // The same after the table loaded before was deleted, as a reload does it.
  benchmark::RegisterBenchmark("pair:diary/load_after_delete/ours", OursLoadAfterDelete)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark("pair:diary/load_after_delete/anchor", ZlibLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  for (Integer threads : {0, 2}) {
    const std::string name = threads == 0 ? "pair:diary/load_wall" : "pair:diary/load_wall_2cores";
    benchmark::RegisterBenchmark((name + "/ours").c_str(), OursLoad, threads)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((name + "/anchor").c_str(), ZlibLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
}

const int registered = (Register(), 0);

}  // namespace

BENCHMARK_MAIN();

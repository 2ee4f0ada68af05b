// The diary's table through the local cursor beside the same work in SQLite (in memory, one
// transaction, the same rows): inserting N days with 2 kB memos, a full forward scan reading every
// column, Locate by day, and saving and loading the table (the diary's file: zlib, level 9). Saving is
// held against zlib -9 over the same bytes (the stream stored uncompressed) and against SQLite's backup
// to a file (ours written to a file and flushed there as well); loading against SQLite's backup from that
// file, warm (the same process again and again) and in a fresh process (a child of this program loads
// once and reports its CPU time, the first touch of its memory included). The warm load is timed twice:
// by the CPU of every thread of the process (the body is inflated on several) and by the clock. The
// memory pairs run the diary's whole life (insert, save to a file, load it back) in a child process per
// side and compare the peak resident memory, and, on our side, what the save adds to the memory the
// table itself takes. tools/bench prints ours / anchor for each pair, with the targets: inserts within
// 1.5x of SQLite, scans and Locate no slower than SQLite, save on 8 cores within 0.2x of zlib -9 on one
// (2 cores reported) with a file no larger than zlib's, loading within 1.2x of SQLite, the run's peak
// within 0.6x of SQLite's and the save adding at most 0.25x of the table's own memory.
// QN_BENCH_QUICK=1 registers the 20 000-day pairs only.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "DiaryBenchTable.h"
#include "PageFaults.h"
#include "ProcessCpuTime.h"
#include "RealText.h"
#include "ResidentMemory.h"
#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Variant.h"
#ifdef QN_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

constexpr char kDatabase[] = "BENCHDIARY";
constexpr std::size_t kMemoSize = 2048;
constexpr int kLocates = 1000;
enum : Integer { kRecID = 0, kDay = 1, kTitle = 2, kText = 3 };

std::string Day(int n) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", 1900 + n / 372, 1 + n / 31 % 12, 1 + n % 31);
  return text;
}

// The rows of a run: day, title and memo, in a shuffled order of days.
struct Rows {
  explicit Rows(int n) : memos(bench::DiaryTexts(64, kMemoSize)) {
    for (int i = 0; i < n; ++i) days.push_back(Day(i));
    std::mt19937 random(7);
    std::shuffle(days.begin(), days.end(), random);
    for (int i = 0; i < kLocates; ++i) lookups.push_back(days[random() % days.size()]);
  }
  const std::string& Memo(std::size_t i) const { return memos[i % memos.size()]; }
  std::vector<std::string> days, memos, lookups;
};

const Rows& RowsOf(int n) {
  static std::vector<std::unique_ptr<Rows>> all;
  for (const auto& rows : all)
    if (static_cast<int>(rows->days.size()) == n) return *rows;
  all.push_back(std::make_unique<Rows>(n));
  return *all.back();
}

// ---- ours ----

struct Diary {
  Diary() {
    InitializeEngineFoundation();
    database = std::make_unique<TSQLMemMemoryDatabaseData>(kDatabase);
    session.InMemory = 1;
    session.DatabaseName = kDatabase;
    session.SetConnected(true);
    bench::OpenNewDiaryTable(cursor, session, "Days");
    cursor.SetIndexName("ByShortDate");
  }
  ~Diary() {
    CloseTable();
    cursor.DeleteTable(false);
    session.SetConnected(false);
  }
  void Put(Integer fieldNo, const std::string& text) {
    value.SetAsString(text);
    cursor.SetFieldValue(nullptr, value, fieldNo, false);
  }
  void Insert(const std::string& day, const std::string& memo) {
    cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.ClearRecordBuffer(cursor.CurrentRecordBuffer, true);
    Put(kDay, day);
    Put(kTitle, "Title of " + day);
    TStream* stream = cursor.OpenBLOB(kText, bomWrite);
    stream->WriteBuffer(memo.data(), static_cast<Integer>(memo.size()));
    cursor.CloseBLOB(kText);
    cursor.PostRecord(true);
    if (cursor.ResultCode != 0) throw std::runtime_error(cursor.ErrorText);
  }
  // Closes the table, as a save or a load wants it, with its record buffer.
  void CloseTable() {
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.CloseTable();
  }
  void InsertAll(const Rows& rows) {
    for (std::size_t i = 0; i < rows.days.size(); ++i) Insert(rows.days[i], rows.Memo(i));
  }

  std::unique_ptr<TSQLMemMemoryDatabaseData> database;
  TSQLMemLocalSession session;
  TSQLMemLocalCursor cursor;
  TSQLMemVariant value;
};

// Times the insertion of every row into a fresh diary; making and freeing the diary is not timed.
template <typename D>
void InsertTimed(benchmark::State& state) {
  const Rows& rows = RowsOf(static_cast<int>(state.range(0)));
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    state.PauseTiming();
    {
      D diary;
      state.ResumeTiming();
      diary.InsertAll(rows);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OursInsert(benchmark::State& state) { InsertTimed<Diary>(state); }

void OursScan(benchmark::State& state) {
  Diary diary;
  diary.InsertAll(RowsOf(static_cast<int>(state.range(0))));
  TSQLMemVariant value;
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    std::size_t bytes = 0;
    diary.cursor.SetBeginOfData();
    while (diary.cursor.GetRecord(1) == 0) {
      for (Integer field : {kRecID, kDay, kTitle, kText}) {
        diary.cursor.GetFieldValue(value, field, false, false);
        bytes += static_cast<std::size_t>(value.DataSize());
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OursLocate(benchmark::State& state) {
  Diary diary;
  const Rows& rows = RowsOf(static_cast<int>(state.range(0)));
  diary.InsertAll(rows);
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    int found = 0;
    for (const std::string& day : rows.lookups) found += diary.cursor.Locate("ShortDateDay", Variant(day), false, false);
    if (found != kLocates) state.SkipWithError("a day was not found");
  }
  state.SetItemsProcessed(state.iterations() * kLocates);
}

std::string BenchFile(const char* kind) {
  return (std::filesystem::temp_directory_path() / ("qn_bench_diary_" + std::to_string(::getpid()) + kind)).string();
}

// The table stream of the diary (closed, as the diary saves it).
void SaveDiary(Diary& diary, TStream& file, Byte algorithm) {
  diary.CloseTable();
  diary.cursor.SaveTableToStream(file, algorithm, 9, 2097152, false, false);
}

// Saves a closed diary of state.range(0) rows per iteration and hands each table stream to `store`.
// The body is coded on state.range(1) threads (0: one per core), so the save pairs are timed by the
// clock on both sides.
template <class Store>
void TimedSave(benchmark::State& state, Store store) {
  Diary diary;
  diary.InsertAll(RowsOf(static_cast<int>(state.range(0))));
  diary.CloseTable();
  const Integer threadsBefore = CompressionThreads;
  CompressionThreads = static_cast<Integer>(state.range(1));
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    TMemoryStream file;
    diary.cursor.SaveTableToStream(file, 1, 9, 2097152, false, false);
    store(file);
  }
  CompressionThreads = threadsBefore;
  diary.cursor.OpenTable(nullptr, nullptr, nullptr);
  diary.cursor.CurrentRecordBuffer = diary.cursor.AllocRecordBuffer();
}

void OursSave(benchmark::State& state) {
  Int64 fileBytes = 0;
  TimedSave(state, [&](TMemoryStream& file) { fileBytes = file.GetSize(); });
  state.counters["file_bytes"] = static_cast<double>(fileBytes);
}

// The same save into a file on disk, flushed there, as SQLite's backup into a file is.
void OursSaveFile(benchmark::State& state) {
  const std::string path = BenchFile(".save");
  TimedSave(state, [&](TMemoryStream& file) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(file.Memory(), 1, static_cast<std::size_t>(file.GetSize()), f) !=
                            static_cast<std::size_t>(file.GetSize()))
      state.SkipWithError("cannot write the file");
    if (f != nullptr) {
      std::fflush(f);
      ::fsync(::fileno(f));
      std::fclose(f);
    }
  });
  std::filesystem::remove(path);
}

// zlib -9 over the bytes of the same table stream stored uncompressed.
void ZlibSave(benchmark::State& state) {
  std::vector<Byte> bytes;
  {
    Diary diary;
    diary.InsertAll(RowsOf(static_cast<int>(state.range(0))));
    TMemoryStream stored;
    SaveDiary(diary, stored, 0);
    bytes.resize(static_cast<std::size_t>(stored.GetSize()));
    stored.SetPosition(0);
    stored.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    diary.cursor.OpenTable(nullptr, nullptr, nullptr);
    diary.cursor.CurrentRecordBuffer = diary.cursor.AllocRecordBuffer();
  }
  std::vector<Byte> out(compressBound(static_cast<uLong>(bytes.size())));
  uLongf size = 0;
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9);
    benchmark::DoNotOptimize(size);
  }
  state.counters["file_bytes"] = static_cast<double>(size);
}

// Loading reads the diary's file as the diary does: a file stream that others may only read.
constexpr Word kLoadMode = 0x20;

// The file of n days that write(path, rows) makes, written once per program run (per writer) and
// removed at its end.
template <class Write>
const std::string& FileOfDays(int n, const char* kind, Write write) {
  struct File {
    std::string path;
    ~File() { std::filesystem::remove(path); }
  };
  static std::vector<std::pair<int, std::unique_ptr<File>>> files;
  for (const auto& f : files)
    if (f.first == n) return f.second->path;
  auto file = std::make_unique<File>();
  file->path = BenchFile((kind + std::to_string(n)).c_str());
  write(file->path, RowsOf(n));
  files.emplace_back(n, std::move(file));
  return files.back().second->path;
}

// The diary's file of n days.
const std::string& DiaryFile(int n) {
  return FileOfDays(n, ".qnt", [](const std::string& path, const Rows& rows) {
    Diary diary;
    diary.InsertAll(rows);
    TSQLMemFileStream stream(path, SQLMemFileModeCreate);
    SaveDiary(diary, stream, 1);
    diary.cursor.OpenTable(nullptr, nullptr, nullptr);
    diary.cursor.CurrentRecordBuffer = diary.cursor.AllocRecordBuffer();
  });
}

void OursLoad(benchmark::State& state) {
  const std::string& path = DiaryFile(static_cast<int>(state.range(0)));
  Diary diary;
  diary.CloseTable();
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    TSQLMemFileStream file(path, kLoadMode);
    diary.cursor.LoadTableFromStream(file);
  }
  diary.cursor.OpenTable(nullptr, nullptr, nullptr);
  diary.cursor.CurrentRecordBuffer = diary.cursor.AllocRecordBuffer();
}

// ---- a fresh process ----

// The option that makes this program a child that loads one file and prints the CPU time of the load.
constexpr char kFreshLoadOption[] = "--fresh-load=";

// Runs this program as a child that loads `path` the `kind` way ("ours" or "anchor") and returns the
// CPU time it reports (user and system time: the first touch of a page is the system's).
double FreshLoadSeconds(const char* kind, const std::string& path) {
  const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe " + kFreshLoadOption + kind + ":" + path;
  std::FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) throw std::runtime_error("cannot start " + command);
  double seconds = -1;
  if (std::fscanf(child, "%lf", &seconds) != 1) seconds = -1;
  if (::pclose(child) != 0 || seconds < 0) throw std::runtime_error("the fresh load failed: " + command);
  return seconds;
}

void OursLoadFresh(benchmark::State& state) {
  const std::string& path = DiaryFile(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(FreshLoadSeconds("ours", path));
}

int OursFreshLoad(const std::string& path) {
  Diary diary;
  diary.CloseTable();
  const double start = bench::ProcessCpuSeconds();
  {
    TSQLMemFileStream file(path, kLoadMode);
    diary.cursor.LoadTableFromStream(file);
  }
  std::printf("%.9f\n", bench::ProcessCpuSeconds() - start);
  diary.cursor.OpenTable(nullptr, nullptr, nullptr);
  diary.cursor.CurrentRecordBuffer = diary.cursor.AllocRecordBuffer();
  return 0;
}

// ---- peak memory: the diary's whole run in a child process ----

// The option that makes this program a child that runs the diary's life once and prints its memory.
constexpr char kPeakRunOption[] = "--peak-run=";

struct PeakRun {
  double peak = -1;       // the whole run's peak resident memory, MB
  double table = -1;      // what the table takes once its rows are in, MB
  double saveAdded = -1;  // what the save adds to that at its peak, MB
  // The peak resident memory of each stage, MB, so that a miss names the stage that sets the peak: the
  // rows going in, the save (or backup), the load (or restore) into a fresh table.
  double insertPeak = -1;
  double savePeak = -1;
  double loadPeak = -1;
};

// Runs this program as a child that lives the diary's run of n days the `kind` way and reads its report.
PeakRun ChildPeakRun(const char* kind, int n) {
  const std::string command =
      "/proc/" + std::to_string(::getpid()) + "/exe " + kPeakRunOption + kind + ":" + std::to_string(n);
  std::FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) throw std::runtime_error("cannot start " + command);
  PeakRun run;
  if (std::fscanf(child, "%lf %lf %lf %lf %lf %lf", &run.peak, &run.table, &run.saveAdded, &run.insertPeak,
                  &run.savePeak, &run.loadPeak) != 6)
    run.peak = -1;
  if (::pclose(child) != 0 || run.peak <= 0) throw std::runtime_error("the run failed: " + command);
  return run;
}

// The memory pairs are "timed" by megabytes, one run of the `kind` side per iteration: one MB of
// `what` shows as one millisecond. The stages' peaks of the last run go beside it as counters.
void TimedByMegabytes(benchmark::State& state, const char* kind, double PeakRun::*what) {
  PeakRun run;
  for (auto _ : state) {
    run = ChildPeakRun(kind, static_cast<int>(state.range(0)));
    state.SetIterationTime(run.*what / 1000);
  }
  state.counters["insert_MB"] = run.insertPeak;
  state.counters["save_MB"] = run.savePeak;
  state.counters["load_MB"] = run.loadPeak;
}

void OursPeakMemory(benchmark::State& state) { TimedByMegabytes(state, "ours", &PeakRun::peak); }
// Ours: what the save adds at its peak; its anchor: the memory the table itself takes.
void OursSaveAddedMemory(benchmark::State& state) { TimedByMegabytes(state, "ours", &PeakRun::saveAdded); }
void TableOwnMemory(benchmark::State& state) { TimedByMegabytes(state, "ours", &PeakRun::table); }

// The child's report, read by ChildPeakRun.
void PrintPeakRun(const PeakRun& run) {
  std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", run.peak, run.table, run.saveAdded, run.insertPeak, run.savePeak,
              run.loadPeak);
}

// Inserts n days, saves them into a file (zlib 9, as the diary does) and, as the diary's next start
// would, loads that file into a fresh table.
int OursPeakRun(int n) {
  const Rows& rows = RowsOf(n);
  const std::string path = BenchFile(".peak");
  PeakRun run;
  {
    Diary diary;
    const double before = bench::ResidentMegabytes();
    diary.InsertAll(rows);
    diary.CloseTable();
    const double withTable = bench::ResidentMegabytes();
    run.table = withTable - before;
    run.insertPeak = bench::PeakResidentMegabytes();
    if (!bench::ResetPeakResident()) return 3;
    {
      TSQLMemFileStream file(path, SQLMemFileModeCreate);
      diary.cursor.SaveTableToStream(file, 1, 9, 2097152, false, false);
    }
    run.savePeak = bench::PeakResidentMegabytes();
    run.saveAdded = run.savePeak - withTable;
    diary.cursor.OpenTable(nullptr, nullptr, nullptr);
    diary.cursor.CurrentRecordBuffer = diary.cursor.AllocRecordBuffer();
  }
  if (!bench::ResetPeakResident()) return 3;
  {
    Diary diary;
    diary.CloseTable();
    {
      TSQLMemFileStream file(path, kLoadMode);
      diary.cursor.LoadTableFromStream(file);
    }
    diary.cursor.OpenTable(nullptr, nullptr, nullptr);
    diary.cursor.CurrentRecordBuffer = diary.cursor.AllocRecordBuffer();
  }
  std::filesystem::remove(path);
  run.loadPeak = bench::PeakResidentMegabytes();
  run.peak = std::max({run.insertPeak, run.savePeak, run.loadPeak});
  PrintPeakRun(run);
  return 0;
}

#ifdef QN_BENCH_SQLITE
// ---- the anchor ----

struct SqliteDiary {
  SqliteDiary() {
    sqlite3_open(":memory:", &db);
    Exec("CREATE TABLE Days(RecID INTEGER PRIMARY KEY AUTOINCREMENT, ShortDateDay VARCHAR(10) NOT NULL UNIQUE, "
         "Title VARCHAR(25), Text TEXT)");
  }
  ~SqliteDiary() { sqlite3_close(db); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  void InsertAll(const Rows& rows) {
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Days(ShortDateDay, Title, Text) VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (std::size_t i = 0; i < rows.days.size(); ++i) {
      const std::string title = "Title of " + rows.days[i];
      sqlite3_bind_text(insert, 1, rows.days[i].data(), static_cast<int>(rows.days[i].size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
      const std::string& memo = rows.Memo(i);
      sqlite3_bind_text(insert, 3, memo.data(), static_cast<int>(memo.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  sqlite3* db = nullptr;
};

void SqliteInsert(benchmark::State& state) { InsertTimed<SqliteDiary>(state); }

void SqliteScan(benchmark::State& state) {
  SqliteDiary diary;
  diary.InsertAll(RowsOf(static_cast<int>(state.range(0))));
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(diary.db, "SELECT RecID, ShortDateDay, Title, Text FROM Days ORDER BY ShortDateDay", -1, &scan,
                     nullptr);
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    std::size_t bytes = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      bytes += static_cast<std::size_t>(sqlite3_column_int64(scan, 0) != 0);
      for (int column = 1; column < 4; ++column) {
        sqlite3_column_text(scan, column);
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(scan, column));
      }
    }
    sqlite3_reset(scan);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(scan);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SqliteLocate(benchmark::State& state) {
  SqliteDiary diary;
  const Rows& rows = RowsOf(static_cast<int>(state.range(0)));
  diary.InsertAll(rows);
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(diary.db, "SELECT RecID, ShortDateDay, Title, Text FROM Days WHERE ShortDateDay = ?", -1, &find,
                     nullptr);
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    int found = 0;
    for (const std::string& day : rows.lookups) {
      sqlite3_bind_text(find, 1, day.data(), static_cast<int>(day.size()), SQLITE_STATIC);
      found += sqlite3_step(find) == SQLITE_ROW;
      sqlite3_reset(find);
    }
    if (found != kLocates) state.SkipWithError("a day was not found");
  }
  sqlite3_finalize(find);
  state.SetItemsProcessed(state.iterations() * kLocates);
}
// SQLite's save: the in-memory database backed up into a file.
void Backup(sqlite3* from, const char* path, bool toFile) {
  sqlite3* file = nullptr;
  sqlite3_open(path, &file);
  sqlite3_backup* backup = toFile ? sqlite3_backup_init(file, "main", from, "main")
                                  : sqlite3_backup_init(from, "main", file, "main");
  sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  sqlite3_close(file);
}

void SqliteSave(benchmark::State& state) {
  SqliteDiary diary;
  diary.InsertAll(RowsOf(static_cast<int>(state.range(0))));
  const std::string path = BenchFile(".db");
  const bench::PageFaults faults(state);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
    Backup(diary.db, path.c_str(), true);
  }
  std::filesystem::remove(path);
}

// SQLite's file of n days.
const std::string& SqliteFile(int n) {
  return FileOfDays(n, ".db", [](const std::string& path, const Rows& rows) {
    SqliteDiary diary;
    diary.InsertAll(rows);
    std::filesystem::remove(path);
    Backup(diary.db, path.c_str(), true);
  });
}

void SqliteLoadFile(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  Backup(db, path.c_str(), false);
  sqlite3_close(db);
}

void SqliteLoad(benchmark::State& state) {
  const std::string& path = SqliteFile(static_cast<int>(state.range(0)));
  const bench::PageFaults faults(state);
  for (auto _ : state) SqliteLoadFile(path);
}

void SqliteLoadFresh(benchmark::State& state) {
  const std::string& path = SqliteFile(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(FreshLoadSeconds("anchor", path));
}

int SqliteFreshLoad(const std::string& path) {
  const double start = bench::ProcessCpuSeconds();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  Backup(db, path.c_str(), false);
  const double took = bench::ProcessCpuSeconds() - start;
  std::printf("%.9f\n", took);
  sqlite3_close(db);
  return 0;
}

void SqlitePeakMemory(benchmark::State& state) { TimedByMegabytes(state, "anchor", &PeakRun::peak); }

// SQLite's run: the rows inserted in memory, backed up into a file, and that file restored into a
// fresh in-memory database.
int SqlitePeakRun(int n) {
  const Rows& rows = RowsOf(n);
  const std::string path = BenchFile(".peak.db");
  PeakRun run;
  {
    SqliteDiary diary;
    diary.InsertAll(rows);
    run.insertPeak = bench::PeakResidentMegabytes();
    if (!bench::ResetPeakResident()) return 3;
    std::filesystem::remove(path);
    Backup(diary.db, path.c_str(), true);
    run.savePeak = bench::PeakResidentMegabytes();
  }
  if (!bench::ResetPeakResident()) return 3;
  {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Backup(db, path.c_str(), false);
    sqlite3_close(db);
  }
  std::filesystem::remove(path);
  run.loadPeak = bench::PeakResidentMegabytes();
  run.peak = std::max({run.insertPeak, run.savePeak, run.loadPeak});
  run.table = 0;
  run.saveAdded = 0;
  PrintPeakRun(run);
  return 0;
}
#endif

void Register() {
  const bool quick = std::getenv("QN_BENCH_QUICK") != nullptr && std::strcmp(std::getenv("QN_BENCH_QUICK"), "1") == 0;
  for (int n : {1000, 20000, 100000}) {
    if (quick && n != 20000) continue;
    const std::string size = std::to_string(n);
    // Inserts build a whole table per iteration: a fixed, small number of them.
    // threads > 0: a save pair coding its body on that many threads, timed by the clock on both sides.
    const auto add = [&](const std::string& what, void (*ours)(benchmark::State&), void (*anchor)(benchmark::State&),
                         int threads = 0) {
      const std::string name =
          "pair:diary_cursor/" + what + (threads > 0 ? "_" + std::to_string(threads) + "cores" : "") + "/" + size;
      const auto configure = [&](benchmark::internal::Benchmark* b) {
        if (threads > 0) b->Args({n, threads})->UseRealTime();
        else b->Arg(n);
        b->Unit(benchmark::kMillisecond);
        if (what == "insert") b->Iterations(n >= 100000 ? 1 : 3);
        if (n >= 100000 && what != "scan" && what != "locate") b->Iterations(2);
        // A child process per iteration, timed by what it reports.
        if (what == "load_fresh") b->Iterations(quick ? 3 : 7)->UseManualTime();
        // The body is inflated on several threads: the CPU of all of them, and apart from it the clock.
        if (what == "load") b->MeasureProcessCPUTime();
        if (what == "load_wall") b->UseRealTime();
        // A child process per iteration, "timed" by its megabytes.
        if (what == "peak_memory" || what == "save_added_memory") b->Iterations(quick ? 1 : 3)->UseManualTime();
      };
      configure(benchmark::RegisterBenchmark((name + "/ours").c_str(), ours));
#ifdef QN_BENCH_SQLITE
      configure(benchmark::RegisterBenchmark((name + "/anchor").c_str(), anchor));
#else
      (void)anchor;
#endif
    };
#ifdef QN_BENCH_SQLITE
    add("insert", OursInsert, SqliteInsert);
    add("scan", OursScan, SqliteScan);
    add("locate", OursLocate, SqliteLocate);
    add("save_vs_zlib9", OursSave, ZlibSave, 8);
    add("save_vs_zlib9", OursSave, ZlibSave, 2);
    add("save", OursSaveFile, SqliteSave, 8);
    add("load", OursLoad, SqliteLoad);
    add("load_wall", OursLoad, SqliteLoad);
    if (n <= 20000) add("load_fresh", OursLoadFresh, SqliteLoadFresh);
    if (n >= 20000) {
      add("peak_memory", OursPeakMemory, SqlitePeakMemory);
      add("save_added_memory", OursSaveAddedMemory, TableOwnMemory);
    }
#else
    add("insert", OursInsert, nullptr);
    add("scan", OursScan, nullptr);
    add("locate", OursLocate, nullptr);
    add("save_vs_zlib9", OursSave, ZlibSave, 8);
    add("save_vs_zlib9", OursSave, ZlibSave, 2);
    if (n >= 20000) add("save_added_memory", OursSaveAddedMemory, TableOwnMemory);
#endif
  }
}

// A child started by FreshLoadSeconds: one load, its CPU time on standard output.
int FreshLoad(const std::string& request) {
  const std::size_t colon = request.find(':');
  const std::string kind = request.substr(0, colon);
  const std::string path = request.substr(colon + 1);
  if (kind == "ours") return OursFreshLoad(path);
#ifdef QN_BENCH_SQLITE
  if (kind == "anchor") return SqliteFreshLoad(path);
#endif
  return 2;
}

// A child started by ChildPeakRun: one run, its memory on standard output.
int PeakRunChild(const std::string& request) {
  const std::size_t colon = request.find(':');
  const std::string kind = request.substr(0, colon);
  const int n = std::atoi(request.c_str() + colon + 1);
  if (kind == "ours") return OursPeakRun(n);
#ifdef QN_BENCH_SQLITE
  if (kind == "anchor") return SqlitePeakRun(n);
#endif
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kPeakRunOption, std::strlen(kPeakRunOption)) == 0)
      return PeakRunChild(argv[i] + std::strlen(kPeakRunOption));
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kFreshLoadOption, std::strlen(kFreshLoadOption)) == 0)
      return FreshLoad(argv[i] + std::strlen(kFreshLoadOption));
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

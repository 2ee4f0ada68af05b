// The diary's data file: saving ten years of days (3650, about 1 KB of real Hungarian text each) with
// zlib at level 9 as the diary does, and loading it back. The save goes through a flushed temporary
// file that then replaces the data file; "pair:save/unsafe" writes the same stream straight into the
// file without flushing, so tools/bench shows what the crash safety costs beside the compression.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DiaryBenchTable.h"
#include "RealText.h"
#include "ScratchFolder.h"
#include "TableComponent.h"
#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemMain.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/TextConv.h"

namespace {

constexpr char kDatabase[] = "TABLEFILESBENCH";
constexpr int kDays = 3650;

// The diary's table in a database of its own, and a folder for the files.
struct Diary : bench::InMemoryDatabase {
  Diary() : InMemoryDatabase(kDatabase) {
    TSQLMemLocalCursor cursor;
    bench::OpenNewDiaryTable(cursor, session, "fans");
    const std::vector<std::string> texts = bench::DiaryTexts(kDays, 1000);
    for (int i = 0; i < kDays; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "%04d.%02d.%02d", 2000 + i / 372, 1 + i / 31 % 12, 1 + i % 31);
      bench::PostDiaryDay(cursor, key, std::string(key) + " - Hétfő",
                          Utf16ToCp1250(Utf8ToUtf16(texts[static_cast<std::size_t>(i)])));
    }
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.CloseTable();
  }
  AnsiString File(const char* name) const { return folder.File(name); }

  bench::ScratchFolder folder{"qnt-bench-"};
};

Diary& TheDiary() {
  static Diary diary;
  return diary;
}

// The diary's database, made on first use.
const char* DiaryDatabase() {
  TheDiary();
  return kDatabase;
}

struct Table : bench::TableComponent {
  explicit Table(const AnsiString& name = "fans") : TableComponent(DiaryDatabase(), name) {}
};

void BM_SaveToFile(benchmark::State& state) {
  Table t;
  const AnsiString file = TheDiary().File("qnt.dat");
  for (auto _ : state) t.table->SaveToFile(file, 1, 9, 2097152);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file.c_str()));
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_SaveToFile)->Name("pair:save/ours")->Unit(benchmark::kMillisecond);

void BM_SaveStraightIntoTheFile(benchmark::State& state) {
  Table t;
  const AnsiString file = TheDiary().File("unsafe.dat");
  for (auto _ : state) {
    TSQLMemFileStream stream(file, SQLMemFileModeCreate);
    t.table->SaveToStream(stream, 1, 9, 2097152);
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_SaveStraightIntoTheFile)->Name("pair:save/unsafe")->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
  const AnsiString file = TheDiary().File("load.dat");
  Table(AnsiString("fans")).table->SaveToFile(file, 1, 9, 2097152);
  Table t("loaded");
  for (auto _ : state) t.table->LoadFromFile(file);
  state.SetItemsProcessed(state.iterations() * kDays);
}
// The load decodes on several threads: its CPU time is that of all of them, its time the clock's.
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();

// The diary's start-up load timed in its parts, the same program natively and under Wine: a data file of
// N days with 2 KB Hungarian memos (zlib 9, as the diary saves it) is loaded R times as the main window
// loads it (the table component with its date index: delete, LoadFromFile, Open, Last), and, to tell
// the parts apart, the file read into memory alone, its body decompressed alone, and the load from the
// bytes in memory. It prints the median of each in milliseconds, by the clock and in the CPU time of all
// the process's threads (the decoding runs on several). The rounds in one process reuse the memory the
// earlier ones gave back, while a starting diary has only fresh pages, each of which costs a fault the
// first time it is written (tens of microseconds in a virtual machine): so the load is also timed in a
// fresh process of its own (the program started again with --once FILE), as the diary loads at its
// start, beside zlib's uncompress of the same table stored uncompressed and coded at level 9 in a fresh
// process too (--once-zlib FILE SIZE: the file read whole, then decoded into a new buffer), both in the
// CPU of every thread. A program, not a test.
//
//   build/native-release/bench/diary_load_timing [days] [rounds]
//   build/win64/wine-run build/win64/bench/diary_load_timing.exe [days] [rounds]
//   diary_load_timing --write FILE [days]   only writes the data file (to profile --once FILE on it)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "DiaryBenchTable.h"
#include "ProcessCpuTime.h"
#include "RealText.h"
#include "WholeFile.h"
#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemCompression.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TextConv.h"

namespace {

constexpr char kDatabase[] = "LOADTIMING";

// One part's time: by the clock and in the CPU of every thread, both in milliseconds.
struct Timing {
  std::vector<double> wall;
  std::vector<double> cpu;
};

void Time(Timing& timing, const std::function<void()>& work) {
  const double cpuStart = bench::ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  timing.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  timing.cpu.push_back((bench::ProcessCpuSeconds() - cpuStart) * 1000.0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The owner frees the component.
TSQLMemTable* DiaryComponent(TComponent& owner, const AnsiString& name) {
  TSQLMemTable* table = New<TSQLMemTable>(&owner);
  table->SetDatabaseName(kDatabase);
  table->SetTableName(name);
  table->IndexDefs().Add("ByShortDate", "ShortDateDay", TIndexOptions{ixPrimary});
  table->SetIndexName("ByShortDate");
  return table;
}

// Loads the file once into a new database, as the diary loads it, and prints the clock and CPU
// milliseconds on one line.
int LoadOnce(const char* fileName) {
  InitializeEngineFoundation();
  TSQLMemMemoryDatabaseData database(kDatabase);
  TComponent owner(nullptr);
  TSQLMemTable* table = DiaryComponent(owner, "fans");
  Timing once;
  Time(once, [&] {
    table->LoadFromFile(fileName);
    table->Open();
    table->Last();
  });
  table->Close();
  std::printf("%.1f %.1f\n", once.wall.front(), once.cpu.front());
  return 0;
}

// Reads the zlib file and decodes it into a new buffer of plainSize bytes once, as a program that
// starts by loading it does, and prints the clock and CPU milliseconds on one line.
int ZlibLoadOnce(const char* fileName, long long plainSize) {
  Timing once;
  bool decoded = false;
  Time(once, [&] {
    const std::vector<Byte> packed = bench::ReadWholeFile(fileName);
    const std::unique_ptr<Byte[]> plain(new Byte[static_cast<std::size_t>(plainSize)]);
    uLongf size = static_cast<uLongf>(plainSize);
    decoded = uncompress(plain.get(), &size, packed.data(), static_cast<uLong>(packed.size())) == Z_OK &&
              size == static_cast<uLongf>(plainSize);
  });
  if (!decoded) return 1;
  std::printf("%.1f %.1f\n", once.wall.front(), once.cpu.front());
  return 0;
}

// Writes the data file of `days` days: the days in a shuffled order, as a diary written over years is;
// and beside it, at zlibFileName, the same table stored uncompressed and coded by zlib's compress2 at
// level 9. Returns the stored table's size.
long long WriteDataFile(const std::string& fileName, int days, const std::string& zlibFileName = {}) {
  TSQLMemMemoryDatabaseData database(kDatabase);
  TSQLMemLocalSession session;
  bench::ConnectInMemory(session, kDatabase);
  bench::WriteDiaryDays(session, "fans", days);
  TComponent owner(nullptr);
  TSQLMemTable* table = DiaryComponent(owner, "fans");
  table->SaveToFile(fileName, 1, 9, 2097152);
  if (zlibFileName.empty()) return 0;
  TMemoryStream stored;
  table->SaveToStream(stored, 0, 0, 2097152);
  const auto plainSize = static_cast<uLong>(stored.GetSize());
  std::vector<Byte> packed(compressBound(plainSize));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  if (compress2(packed.data(), &packedSize, static_cast<const Bytef*>(stored.Memory()), plainSize, 9) != Z_OK)
    throw std::runtime_error("compress2 failed");
  std::FILE* f = std::fopen(zlibFileName.c_str(), "wb");
  if (f == nullptr || std::fwrite(packed.data(), 1, packedSize, f) != packedSize)
    throw std::runtime_error("cannot write " + zlibFileName);
  std::fclose(f);
  return static_cast<long long>(plainSize);
}

// A load in a fresh process of this program (started with `arguments`), `rounds` times: false when a
// child gave no figures.
bool TimeInFreshProcesses(const char* self, const std::string& arguments, int rounds, Timing& timing) {
  const std::string command = "\"" + std::string(self) + "\" " + arguments;
  for (int round = 0; round < rounds; ++round) {
#ifdef _WIN32
    // cmd /c takes off the outer quotes of a command that starts with one.
    std::FILE* child = _popen(("\"" + command + "\"").c_str(), "r");
#else
    std::FILE* child = popen(command.c_str(), "r");
#endif
    if (child == nullptr) return false;
    double wall = -1, cpu = -1;
    const int read = std::fscanf(child, "%lf %lf", &wall, &cpu);
#ifdef _WIN32
    _pclose(child);
#else
    pclose(child);
#endif
    if (read != 2) return false;
    timing.wall.push_back(wall);
    timing.cpu.push_back(cpu);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--once") return LoadOnce(argv[2]);
  if (argc > 3 && std::string(argv[1]) == "--once-zlib") return ZlibLoadOnce(argv[2], std::atoll(argv[3]));
  if (argc > 2 && std::string(argv[1]) == "--write") {
    InitializeEngineFoundation();
    WriteDataFile(argv[2], argc > 3 ? std::atoi(argv[3]) : 20000);
    return 0;
  }
  const int days = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  InitializeEngineFoundation();
  // QN_ALLOCATION_METHOD=0|1|2 sends every engine block to one allocator (runtime heap, VirtualAlloc,
  // GlobalAlloc), to see what the allocators cost on this system.
  if (const char* method = std::getenv("QN_ALLOCATION_METHOD")) MemoryManager().ForceAllocationMethod(std::atoi(method));
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qn-diary-load-timing.dat";
  const std::filesystem::path zlibFile = std::filesystem::temp_directory_path() / "qn-diary-load-timing.zlib";
  const long long storedSize = WriteDataFile(file.string(), days, zlibFile.string());
  TSQLMemMemoryDatabaseData database(kDatabase);

  Timing whole, read, inflate, fromMemory;
  for (int round = 0; round < rounds; ++round) {
    TComponent owner(nullptr);
    TSQLMemTable* table = DiaryComponent(owner, "fans");
    Time(whole, [&] {
      table->Close();
      if (table->Exists()) table->DeleteTable(false);
      table->LoadFromFile(file.string());
      table->Open();
      table->Last();
    });
    table->Close();

    TMemoryStream bytes;
    Time(read, [&] { bytes.LoadFromFile(file.string()); });
    // The body follows the 43-byte header, the table name and the object-id value.
    const auto* head = static_cast<const Byte*>(bytes.Memory());
    const std::size_t bodyAt = 43 + head[42] + 8;
    const Int64 plainSize = LoadValue<Int64>(head + 20);
    Time(inflate, [&] {
      THeapBlock out;
      Integer size = static_cast<Integer>(plainSize);
      if (!DecompressBuffer(1, head + bodyAt, static_cast<Integer>(bytes.GetSize() - static_cast<Int64>(bodyAt)), size, out))
        std::fprintf(stderr, "the body does not decompress\n");
    });
    Time(fromMemory, [&] {
      if (table->Exists()) table->DeleteTable(false);
      bytes.SetPosition(0);
      table->LoadFromStream(bytes);
      table->Open();
      table->Last();
    });
    table->Close();
  }
  std::printf("%d days, file %lld bytes, median of %d rounds:\n", days,
              static_cast<long long>(std::filesystem::file_size(file)), rounds);
  std::printf("%-28s %10s %12s\n", "", "clock ms", "CPU ms (all threads)");
  const auto print = [](const char* what, const Timing& t) {
    std::printf("  %-26s %10.1f %12.1f\n", what, Median(t.wall), Median(t.cpu));
  };
  print("load as the diary starts:", whole);
  Timing fresh, zlibFresh;
  if (TimeInFreshProcesses(argv[0], "--once \"" + file.string() + "\"", rounds, fresh))
    print("  in a fresh process:", fresh);
  else
    std::printf("  the load in a fresh process could not be timed\n");
  const std::string zlibArguments = "--once-zlib \"" + zlibFile.string() + "\" " + std::to_string(storedSize);
  if (TimeInFreshProcesses(argv[0], zlibArguments, rounds, zlibFresh)) {
    print("  zlib's, in a fresh process:", zlibFresh);
    if (!fresh.cpu.empty())
      std::printf("  fresh-process CPU ratio, ours / zlib's: %.2f\n", Median(fresh.cpu) / Median(zlibFresh.cpu));
  } else {
    std::printf("  zlib's load in a fresh process could not be timed\n");
  }
  print("file read alone:", read);
  print("body decompressed alone:", inflate);
  print("load from memory:", fromMemory);
  std::filesystem::remove(file);
  std::filesystem::remove(zlibFile);
  return 0;
}

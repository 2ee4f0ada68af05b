// The engine foundation's per-value paths beside the library each one is held against, in one run:
// text compare vs ICU's ucol_strcoll, number compare vs the plain C++ compare, GetMem/FreeMem vs
// malloc/free (also with four threads), CRC-32 vs zlib's crc32, the uncontended read lock vs
// std::shared_mutex. tools/bench prints ours / anchor for each "pair:" name.
#include <benchmark/benchmark.h>
#include <unicode/ucol.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <shared_mutex>
#include <string>
#include <vector>

#include "EngineBenchMain.h"
#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemCriticalSection.h"
#include "engine/foundation/SQLMemDecUtil.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "vcl/rtl/TextConv.h"

namespace {

// ---- text compare, 16 characters, case ignored ----

// Pairs of Hungarian words that differ late, as an index compares neighbouring keys.
const std::vector<std::pair<std::string, std::string>>& ComparePairsUtf8() {
  // Built once on first call and shared by both text benchmarks; each pair differs only near its
  // end, so a compare has to walk most of the 16 characters.
  static const std::vector<std::pair<std::string, std::string>> pairs = {
      {"árvíztűrő tükörf", "árvíztűrő tükörF"}, {"szeretettel üdvö", "szeretettel üdvő"},
      {"naplóbejegyzés 1", "naplóbejegyzés 2"}, {"kedves naplóm, m", "kedves naplóm, a"},
  };
  return pairs;
}

void OursTextCompare(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each word is converted to code page 1250 with a NUL appended, so the length handed to
  // CompareValues counts that terminator too.
  for (const auto& [a, b] : ComparePairsUtf8()) pairs.emplace_back(Utf8ToCp1250(a) + '\0', Utf8ToCp1250(b) + '\0');
  Integer sink = 0;
  std::size_t k = 0;
  for (auto _ : state) {
    // `k++ & 3` cycles 0, 1, 2, 3, 0, …, which reaches every pair only because there are exactly
    // four; `pairs` and `k` are locals, so each of the four threads in the threaded run has its
    // own.
    const auto& [a, b] = pairs[k++ & 3];
    const TSQLMemValueRef x{a.data(), static_cast<Integer>(a.size()), edtVarchar, false};
    const TSQLMemValueRef y{b.data(), static_cast<Integer>(b.size()), edtVarchar, false};
    sink += CompareValues(x, y, true, -1);
  }
  benchmark::DoNotOptimize(sink);
}

// At secondary strength an ICU collator tells accented letters apart but ignores case, which
// matches the case-ignored compare it is set against.
void AnchorTextCompare(benchmark::State& state) {
  UErrorCode err = U_ZERO_ERROR;
  UCollator* collator = ucol_open("hu_HU", &err);
  ucol_setStrength(collator, UCOL_SECONDARY);
  ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &err);
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (const auto& [a, b] : ComparePairsUtf8()) pairs.emplace_back(Utf8ToUtf16(a), Utf8ToUtf16(b));
  int sink = 0;
  std::size_t k = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[k++ & 3];
    // Lengths are passed explicitly, so the UTF-16 strings carry no terminator, unlike the
    // engine's inputs.
    sink += ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                         reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
  }
  benchmark::DoNotOptimize(sink);
  ucol_close(collator);
}

// ---- Integer against LargeInt ----

void OursNumberCompare(benchmark::State& state) {
  // A 4-byte Integer is compared with an 8-byte LargeInt, so the compare has to widen; 123456 <
  // 123457 gives the same ordering on every iteration.
  Byte a[4], b[8];
  StoreValue(a, Integer{123456});
  StoreValue(b, Int64{123457});
  Integer sink = 0;
  for (auto _ : state) {
    // Marking `a` as possibly changed each pass keeps the compiler from folding a compare of
    // constant bytes out of the loop.
    benchmark::DoNotOptimize(a);
    const TSQLMemValueRef x{a, 4, edtInteger, false};
    const TSQLMemValueRef y{b, 8, edtLargeInt, false};
    sink += CompareValues(x, y, false, -1);
  }
  benchmark::DoNotOptimize(sink);
}

void AnchorNumberCompare(benchmark::State& state) {
  Integer a = 123456;
  Int64 b = 123457;
  int sink = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    // Maps less, equal and greater to 1, 2 and 3; summing into `sink` keeps the result live.
    sink += static_cast<Int64>(a) < b ? 1 : static_cast<Int64>(a) == b ? 2 : 3;
  }
  benchmark::DoNotOptimize(sink);
}

// ---- GetMem / FreeMem of 64 bytes ----

void OursGetMem(benchmark::State& state) {
  // The manager is reached only inside the benchmark, after main has brought up the engine
  // foundation.
  auto& manager = MemoryManager();
  for (auto _ : state) {
    void* p = manager.GetMem(64);
    benchmark::DoNotOptimize(p);
    manager.FreeMem(p);
  }
}

void AnchorGetMem(benchmark::State& state) {
  for (auto _ : state) {
    void* p = std::malloc(64);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

// ---- CRC-32 of 1 MiB ----

const std::vector<Byte>& MiB() {
  // Generated once with a fixed seed (7), so both CRC benchmarks and every run hash the same 1 048
  // 576 bytes.
  static const std::vector<Byte> data = [] {
    std::vector<Byte> d(1 << 20);
    std::mt19937 rng(7);
    for (Byte& b : d) b = static_cast<Byte>(rng());
    return d;
  }();
  return data;
}

void OursCrc32(benchmark::State& state) {
  const auto& d = MiB();
  for (auto _ : state) benchmark::DoNotOptimize(Crc32Update(0, d.data(), static_cast<Integer>(d.size())));
  // Lets the library report throughput: iterations × 1 048 576 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

void AnchorCrc32(benchmark::State& state) {
  const auto& d = MiB();
  // A starting value of 0 makes zlib compute a fresh CRC, the same start as Crc32Update(0, …).
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, d.data(), static_cast<uInt>(d.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}

// ---- uncontended read lock ----

void OursReadLock(benchmark::State& state) {
  // Static, so one lock lives across all iterations and repetitions; only one thread ever takes
  // it, so every BeginRead finds it free.
  static TSQLMemReadWriteThreadSyncByCriticalSections lock;
  for (auto _ : state) {
    lock.BeginRead();
    lock.EndLock();
  }
}

void AnchorReadLock(benchmark::State& state) {
  static std::shared_mutex lock;
  for (auto _ : state) {
    lock.lock_shared();
    lock.unlock_shared();
  }
}

// Registers "pair:<label>/ours" and "pair:<label>/anchor"; with a thread count the library adds
// "/threads:N" to both names, so the same label can appear twice without a clash.
template <typename F>
void Pair(const char* label, F ours, F anchor, int threads = 1) {
  const std::string name = std::string("pair:") + label;
  auto* o = benchmark::RegisterBenchmark((name + "/ours").c_str(), ours);
  auto* a = benchmark::RegisterBenchmark((name + "/anchor").c_str(), anchor);
  if (threads > 1) {
    o->Threads(threads);
    a->Threads(threads);
  }
}

// Runs during static initialisation, so every pair is registered before main hands control to the
// benchmark library.
[[maybe_unused]] const bool registered = [] {
  using Fn = void (*)(benchmark::State&);
  Pair<Fn>("text compare 16 chars ci", OursTextCompare, AnchorTextCompare);
  Pair<Fn>("text compare 16 chars ci", OursTextCompare, AnchorTextCompare, 4);
  Pair<Fn>("Integer vs LargeInt compare", OursNumberCompare, AnchorNumberCompare);
  Pair<Fn>("GetMem+FreeMem 64 B", OursGetMem, AnchorGetMem);
  Pair<Fn>("GetMem+FreeMem 64 B", OursGetMem, AnchorGetMem, 4);
  Pair<Fn>("CRC-32 1 MiB", OursCrc32, AnchorCrc32);
  Pair<Fn>("uncontended read lock", OursReadLock, AnchorReadLock);
  return true;
}();

}  // namespace

// No cleanup function is passed, since these benchmarks keep nothing that needs freeing before the
// engine shuts down.
int main(int argc, char** argv) { return bench::RunEngineBenchmarks(argc, argv); }

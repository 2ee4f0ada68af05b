// Costs of the engine's small containers and of an uncontended lock round trip.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemCriticalSection.h"
#include "engine/foundation/SQLMemSettings.h"

namespace {

// Each iteration starts from a new empty array, so the time includes every growth step it takes on
// the way to range(0) elements. The items processed are iterations × range(0), so the reported
// rate is per appended element.
void BM_IntegerArrayAppend(benchmark::State& state) {
  InitializeEngineFoundation();
  for (auto _ : state) {
    TSQLMemIntegerArray a(0, 10, 100);
    for (Integer i = 0; i < state.range(0); ++i) a.Append(i);
    benchmark::DoNotOptimize(a.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IntegerArrayAppend)->Arg(1000)->Arg(100000);

// The fixed seed (7) gives the same keys on every call. SetSize(0) empties the array first, so
// repeated calls do not pile up elements. Keys fall in 0..999999.
void FillRandom(TSQLMemRecordIDArray& a, Integer n) {
  std::mt19937 random(7);
  a.SetSize(0);
  for (Integer i = 0; i < n; ++i) a.Append({static_cast<Integer>(random() % 1000000), 0});
}

void BM_RecordIdSort(benchmark::State& state) {
  InitializeEngineFoundation();
  TSQLMemRecordIDArray a(0, 10, 100000);
  for (auto _ : state) {
    // The refill is untimed so that only Sort counts. Without it, every iteration after the first
    // would sort input that is already in order.
    state.PauseTiming();
    FillRandom(a, static_cast<Integer>(state.range(0)));
    state.ResumeTiming();
    a.Sort();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordIdSort)->Arg(1000)->Arg(100000);

void BM_RecordIdSortedIndexOf(benchmark::State& state) {
  InitializeEngineFoundation();
  TSQLMemRecordIDArray a(0, 10, 100000);
  FillRandom(a, static_cast<Integer>(state.range(0)));
  a.Sort();
  // The probe steps by 7919 modulo 1000000. Because 7919 is prime and shares no factor with 10^6,
  // it runs through every key in 0..999999 before repeating (0, 7919, 15838, …). With 1000
  // elements, most probes miss.
  Integer i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.IndexOf({i, 0}));
    i = (i + 7919) % 1000000;
  }
}
BENCHMARK(BM_RecordIdSortedIndexOf)->Arg(1000)->Arg(100000);

// An uncontended lock taken by take(lock) and given back.
template <class Take>
void LockRoundTrip(benchmark::State& state, Take take) {
  InitializeEngineFoundation();
  // One lock serves every iteration. A single thread takes it and gives it back, so no other party
  // ever waits on it.
  TSQLMemReadWriteThreadSyncByCriticalSections lock;
  for (auto _ : state) {
    take(lock);
    lock.EndLock();
  }
}

void BM_LockReadRoundTrip(benchmark::State& state) {
  LockRoundTrip(state, [](auto& lock) { lock.BeginRead(); });
}
BENCHMARK(BM_LockReadRoundTrip);

void BM_LockWriteRoundTrip(benchmark::State& state) {
  LockRoundTrip(state, [](auto& lock) { lock.BeginWrite(); });
}
BENCHMARK(BM_LockWriteRoundTrip);

void BM_HashFindOrAdd(benchmark::State& state) {
  InitializeEngineFoundation();
  for (auto _ : state) {
    // The hash array is rebuilt on each iteration, and seed 3 gives the same 100000 keys each
    // time, so every iteration does identical work.
    TSQLMemHashArray h(0, 12, 0, 8);
    std::mt19937 random(3);
    for (int i = 0; i < 100000; ++i) h.FindOrAdd(static_cast<Cardinal>(random()), nullptr);
    benchmark::DoNotOptimize(h.EntriesStored());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_HashFindOrAdd);

}  // namespace

BENCHMARK_MAIN();

// The value operators on the paths an aggregate or a computed column runs per record: a running SUM
// adding into one value, an addition that promotes its left side, and a time stamp difference.
#include <benchmark/benchmark.h>

#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemVariant.h"

namespace {

// Same types: the sum is overwritten in its own block, nothing is allocated per row.
template <class T>
void RunningSum(benchmark::State& state, void (TSQLMemVariant::*set)(T), T (TSQLMemVariant::*get)() const, T step) {
  InitializeEngineFoundation();
  TSQLMemVariant sum, row;
  (sum.*set)(T{0});
  (row.*set)(step);
  for (auto _ : state) sum.Add(row);
  benchmark::DoNotOptimize((sum.*get)());
}

void BM_RunningSumOfIntegers(benchmark::State& state) {
  RunningSum<Integer>(state, &TSQLMemVariant::SetAsInteger, &TSQLMemVariant::GetAsInteger, 7);
}
BENCHMARK(BM_RunningSumOfIntegers);

void BM_RunningSumOfDoubles(benchmark::State& state) {
  RunningSum<double>(state, &TSQLMemVariant::SetAsDouble, &TSQLMemVariant::GetAsDouble, 0.25);
}
BENCHMARK(BM_RunningSumOfDoubles);

// Integer + Double: the left side becomes a Double each time (a new block and a conversion).
void BM_AddPromotingIntegerToDouble(benchmark::State& state) {
  InitializeEngineFoundation();
  TSQLMemVariant right;
  right.SetAsDouble(0.5);
  for (auto _ : state) {
    TSQLMemVariant v;
    v.SetAsInteger(2);
    v.Add(right);
    benchmark::DoNotOptimize(v.Data());
  }
}
BENCHMARK(BM_AddPromotingIntegerToDouble);

void BM_TimeStampDifference(benchmark::State& state) {
  InitializeEngineFoundation();
  TSQLMemVariant later, earlier;
  later.SetAsTimeStampValue(TSQLMemTimeStamp{738000, 3600000});
  earlier.SetAsTimeStampValue(TSQLMemTimeStamp{737990, 7200000});
  for (auto _ : state) {
    TSQLMemVariant v;
    v.Assign(later, false);
    v.Subtract(earlier);
    benchmark::DoNotOptimize(v.Data());
  }
}
BENCHMARK(BM_TimeStampDifference);

}  // namespace

BENCHMARK_MAIN();

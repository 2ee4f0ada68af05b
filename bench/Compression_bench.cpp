// Speed and ratio of the engine's buffer compression: every algorithm at its usual modes on 1 MB of
// English and Hungarian diary text and of table-like binary records. Besides bytes per second each
// run reports "ratio" (compressed size / original size) and "bpc" (compressed bits per byte).
#include <benchmark/benchmark.h>

#include <string>
#include "engine/foundation/SQLMemCompression.h"
#include "tests/engine/foundation/CompressionSamples.h"

namespace {

constexpr std::size_t kSampleSize = 1 << 20;

const std::string& Sample(int kind) {
  static const std::string english = samples::EnglishText(kSampleSize);
  static const std::string hungarian = samples::HungarianText(kSampleSize);
  static const std::string records = samples::RecordBinary(kSampleSize);
  return kind == 0 ? english : kind == 1 ? hungarian : records;
}

const char* SampleName(int kind) { return kind == 0 ? "English" : kind == 1 ? "Hungarian" : "records"; }

// One run's arguments: algorithm, mode, sample kind (0 English, 1 Hungarian, 2 records).
struct CompressionRun {
  explicit CompressionRun(const benchmark::State& state)
      : algorithm(static_cast<Byte>(state.range(0))),
        mode(static_cast<Byte>(state.range(1))),
        kind(static_cast<int>(state.range(2))),
        data(Sample(kind)) {}

  // The run's label, its bytes per second over the original, and "ratio" (compressed size / original
  // size) and "bpc" (compressed bits per byte).
  void Report(benchmark::State& state, Integer packed) const {
    state.SetLabel(CompressionAlgorithmName(algorithm) + " " + std::to_string(mode) + " " + SampleName(kind));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(data.size());
    state.counters["bpc"] = 8.0 * static_cast<double>(packed) / static_cast<double>(data.size());
  }

  const Byte algorithm;
  const Byte mode;
  const int kind;
  const std::string& data;
};

void BM_Compress(benchmark::State& state) {
  const CompressionRun run(state);
  Integer packed = 0;
  for (auto _ : state) {
    THeapBlock out;
    if (!CompressBuffer(run.algorithm, run.mode, run.data.data(), static_cast<Integer>(run.data.size()), out,
                        packed)) {
      state.SkipWithError("compression failed");
      return;
    }
    benchmark::DoNotOptimize(out.Data());
  }
  run.Report(state, packed);
}

void BM_Decompress(benchmark::State& state) {
  const CompressionRun run(state);
  THeapBlock packed;
  Integer packedSize = 0;
  if (!CompressBuffer(run.algorithm, run.mode, run.data.data(), static_cast<Integer>(run.data.size()), packed,
                      packedSize)) {
    state.SkipWithError("compression failed");
    return;
  }
  for (auto _ : state) {
    THeapBlock out;
    Integer size = static_cast<Integer>(run.data.size());
    if (!DecompressBuffer(run.algorithm, packed.Data(), packedSize, size, out)) {
      state.SkipWithError("decompression failed");
      return;
    }
    benchmark::DoNotOptimize(out.Data());
  }
  run.Report(state, packedSize);
}

void Modes(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < 3; ++kind) {
    for (int level : {1, 6, 9}) b->Args({1, level, kind});  // zlib
    for (int block : {1, 9}) b->Args({2, block, kind});     // bzip2
    for (int level = 1; level <= 9; ++level) b->Args({3, level, kind});  // PPM
  }
}

BENCHMARK(BM_Compress)->Apply(Modes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress)->Apply(Modes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

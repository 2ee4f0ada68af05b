// The main of an engine benchmark program: the engine's foundation is up while the benchmarks run.
#pragma once
#include <benchmark/benchmark.h>

#include "engine/SQLMemStartup.h"

namespace bench {

// beforeFinalize frees what the program kept between benchmarks (tables, sessions) while the engine
// still runs.
inline int RunEngineBenchmarks(int argc, char** argv, void (*beforeFinalize)() = nullptr) {
  InitializeEngineFoundation();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (beforeFinalize != nullptr) beforeFinalize();
  FinalizeEngineFoundation();
  return 0;
}

}  // namespace bench

// The foundation's units started for the tests of the foundation and of storage, which link no layer
// above them: the rows of the engine's start-up (SQLMemStartup.cpp) from Constants to DateFormats, in
// their order. Once per test program; nothing stops them.
#pragma once
#include "engine/foundation/SQLMemDateFormat.h"
#include "engine/foundation/SQLMemDecUtil.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"

inline void StartFoundationUnitsForTests() {
  static const bool started = [] {
    StartSettingsUnit();
    StartMemoryUnit();
    RegisterStringFormats();
    StartStreamUnit();
    StartDateFormatUnit();
    return true;
  }();
  (void)started;
}

/*
 * Gives each thread its own counters, made on its first call.
 */
#include "engine/foundation/SQLMemWorkCounters.h"

TSQLMemWorkCounters& WorkCounters() noexcept {
  thread_local TSQLMemWorkCounters counters;
  return counters;
}

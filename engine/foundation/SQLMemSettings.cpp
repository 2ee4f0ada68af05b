/*
 * Holds the engine's settings with their defaults, and their start and stop steps. The memory step
 * creates the process memory manager, sets the page budget from the manager's available memory,
 * and frees the manager again if that raises.
 */
#include "engine/foundation/SQLMemSettings.h"

#include "engine/foundation/SQLMemMemory.h"
#include "vcl/rtl/CheckedInt.h"

Integer TempPagesInMemory = 1000;
Integer PageCacheCapacity = 200;
Integer MemoryPageSize = 4096;
Integer TemporaryPageSize = 4096;
Integer MemoryTableGrowthStep = 1000;
Integer HashKeyBytes = 4;
Integer HashWordBits = 32;
Integer HashReferenceBytes = 4;
Integer CompressionThreads = 0;
bool EngineWipeMemory = false;
bool DataSetInDesignState = false;
WideString EngineTempFolder;

// Each division truncates: 8589934592 available bytes give 858993459 after the first division and
// 209715 pages after the second.
Integer TempPagesForAvailableMemory(Int64 availableBytes) { return CheckedCast<Integer>(availableBytes / 10 / 4096); }

void StartSettingsUnit() {
  EngineWipeMemory = false;
  DataSetInDesignState = false;
}

// The settings own the engine's strings; the temporary folder is one of them.
void StopSettingsUnit() noexcept { EngineTempFolder.clear(); }

void StartMemoryUnit() {
  CreateProcessMemoryManager();
  try {
    TempPagesInMemory = TempPagesForAvailableMemory(MemoryManager().GetAvailableMemory());
  } catch (...) {
    // A step either completes or leaves nothing behind.
    FreeProcessMemoryManager();
    throw;
  }
}

void StopMemoryUnit() noexcept { FreeProcessMemoryManager(); }

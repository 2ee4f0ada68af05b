// The engine's process-wide settings: the page budget follows the machine's memory, and the temporary
// folder is fixed before the first temporary file (the engine's start-up, SQLMemStartup.h, sets both).
#pragma once
#include "vcl/rtl/SysTypes.h"

// ---- settings (engine objects read them when they are created) ----

// Pages a temporary page manager keeps in memory before it spills: 1000 until start-up, which sets
// it to a tenth of the available physical memory counted in 4096-byte pages.
extern Integer TempPagesInMemory;
extern Integer PageCacheCapacity;       // pages a page manager keeps in its cache (200)
extern Integer MemoryPageSize;          // page size of the memory page manager (4096)
extern Integer TemporaryPageSize;       // page size of the temporary page manager (4096)
extern Integer MemoryTableGrowthStep;   // default record growth step of a memory table (1000)
extern Integer HashKeyBytes;            // bytes of a key and of a slot word of the hash array (4)
extern Integer HashWordBits;            // bits of a slot word: the upper bound of the hash array's slot bits (32)
extern Integer HashReferenceBytes;      // bytes of the bucket reference after each slot word (4)
// Threads a zlib compression of a saved table's body may code its pieces on, and a load may decode
// them on: 0 (the default) takes one per core (for a load, one per core free at its start), 1 codes the body in one piece on the calling thread
// (after the whole body is made) and decodes on the calling thread alone.
extern Integer CompressionThreads;
// When set, engine memory holding values, pages and BLOB data is zero-filled before release.
// Start-up clears it and nothing in the engine sets it.
extern bool EngineWipeMemory;
// Set by a dataset component created in design state; the engine itself never reads it.
extern bool DataSetInDesignState;
// Folder of the engine's temporary files, with its trailing separator; empty until start-up.
extern WideString EngineTempFolder;

// The page budget for availableBytes of memory: (availableBytes div 10) div 4096; ERangeError when it
// does not fit an Integer.
Integer TempPagesForAvailableMemory(Int64 availableBytes);

// The start-up steps of the settings (SQLMemStartup.h's Constants stage): start clears EngineWipeMemory
// and DataSetInDesignState, stop empties EngineTempFolder.
void StartSettingsUnit();
void StopSettingsUnit() noexcept;
// The memory manager's steps (the MemoryManager stage): start creates the process memory manager and
// sets TempPagesInMemory from the available memory; when the budget does not fit (ERangeError) the
// manager is freed again, so that a later start runs the step anew. Stop frees the manager.
void StartMemoryUnit();
void StopMemoryUnit() noexcept;

/*
 * Keeps held-byte counts in step with the memory manager's totals and ties heap blocks to them.
 */
#include "engine/foundation/SQLMemHeldBytes.h"

#include "engine/foundation/SQLMemMemory.h"

void TSQLMemHeldBytes::Set(Int64 bytes) {
  if (bytes < 0) bytes = 0;
  // Growth is counted before bytes_ changes, so a raise leaves it as it was; going from 100 to 40
  // uncounts 60.
  if (bytes > bytes_) MemoryManager().CountHeldMemory(bytes - bytes_);  // raises past the limit
  else if (bytes < bytes_ && MemoryManagerExists()) MemoryManager().UncountHeldMemory(bytes_ - bytes);
  bytes_ = bytes;
}

void TSQLMemHeldBytes::Clear() noexcept {
  if (bytes_ > 0 && MemoryManagerExists()) MemoryManager().UncountHeldMemory(bytes_);
  bytes_ = 0;
}

THeapBlock AllocateCountedBlock(std::size_t size, TSQLMemHeldBytes& count) {
  count.Set(static_cast<Int64>(size));
  try {
    return THeapBlock::Allocate(size, false);
  } catch (...) {
    // A failed allocation takes the count back to zero.
    count.Clear();
    throw;
  }
}

std::shared_ptr<THeapBlock> MakeCountedSharedBlock(std::size_t size) {
  auto counted = std::make_shared<TSQLMemCountedBlock>();
  counted->block = AllocateCountedBlock(size, counted->count);
  // The aliasing pointer owns the whole struct, so count and block are released together.
  return std::shared_ptr<THeapBlock>(counted, &counted->block);
}

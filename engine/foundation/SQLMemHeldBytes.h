// Memory the engine keeps outside the memory manager's blocks (a load's decode rooms, coded bytes and
// decoded body, taken from the ordinary heap), counted in the process-wide manager's totals and held
// to its limit for as long as the count lives, so that the manager sees all of the engine's memory.
#pragma once
#include <memory>
#include <utility>

#include "engine/foundation/SQLMemHeapBlock.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemHeldBytes {
 public:
  TSQLMemHeldBytes() noexcept = default;
  explicit TSQLMemHeldBytes(Int64 bytes) { Set(bytes); }
  ~TSQLMemHeldBytes() { Clear(); }
  TSQLMemHeldBytes(TSQLMemHeldBytes&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}
  TSQLMemHeldBytes& operator=(TSQLMemHeldBytes&& other) noexcept {
    if (this != &other) {
      Clear();
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  // Counts bytes in place of what was counted: a growth past the limit raises
  // SQLMemCode::MemoryManagerRefill and leaves the count as it was.
  void Set(Int64 bytes);
  void Clear() noexcept;
  Int64 Bytes() const noexcept { return bytes_; }

 private:
  Int64 bytes_ = 0;
};

// A heap block counted while it lives: the bytes are counted before they are allocated, so that past
// the limit nothing is allocated.
struct TSQLMemCountedBlock {
  TSQLMemHeldBytes count;
  THeapBlock block;
};

// A block of size bytes counted while it lives (THeapBlock::Allocate after the count).
THeapBlock AllocateCountedBlock(std::size_t size, TSQLMemHeldBytes& count);

// A shared block of size bytes whose count goes with its last share.
std::shared_ptr<THeapBlock> MakeCountedSharedBlock(std::size_t size);

// An engine memory manager block (SQLMemMemory.h) owned by its holder: freed when the holder goes,
// grown or shrunk where it lies when the manager can, and handed out on request. Engine objects keep
// their record areas, bitmaps and buffers in one, so that no path forgets a block or frees it twice.
#pragma once
#include "vcl/rtl/SysTypes.h"

class TSQLMemBlockHolder {
 public:
  TSQLMemBlockHolder() noexcept = default;
  // Takes over a block the memory manager handed out (nullptr: holds none).
  explicit TSQLMemBlockHolder(Byte* block) noexcept : block_(block) {}
  TSQLMemBlockHolder(TSQLMemBlockHolder&& other) noexcept : block_(other.Release()) {}
  TSQLMemBlockHolder& operator=(TSQLMemBlockHolder&& other) noexcept;
  TSQLMemBlockHolder(const TSQLMemBlockHolder&) = delete;
  TSQLMemBlockHolder& operator=(const TSQLMemBlockHolder&) = delete;
  ~TSQLMemBlockHolder() { Free(); }

  Byte* Get() const noexcept { return block_; }
  explicit operator bool() const noexcept { return block_ != nullptr; }

  // Sizes the block to size bytes, keeping the contents up to the smaller of the two sizes; takes a
  // new block when none is held. Raises as GetMem and ReallocMem do; the block held is then the
  // one the manager names (the old block, unchanged, when the new one could not be had).
  void Resize(Int64 size);
  // Frees the block and holds none. Never raises: a damaged block is released all the same.
  void Free() noexcept;
  // Frees the block and holds none; a damaged block is released and then reported as FreeMem
  // reports it.
  void FreeChecked();
  // Frees the block held (as Free does) and takes block over.
  void Reset(Byte* block) noexcept;
  // Hands the block out, holding none; the caller frees it.
  Byte* Release() noexcept;

 private:
  Byte* block_ = nullptr;
};

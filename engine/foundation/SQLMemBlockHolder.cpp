/*
 * Keeps one memory manager block in block_ and frees it at most once. Free, FreeChecked and Reset
 * clear block_ through Release before FreeMem runs, so a raise from FreeMem leaves the holder
 * empty. Resize takes a fresh block when none is held.
 */
#include "engine/foundation/SQLMemBlockHolder.h"

#include "engine/foundation/SQLMemMemory.h"

TSQLMemBlockHolder& TSQLMemBlockHolder::operator=(TSQLMemBlockHolder&& other) noexcept {
  // A self-move must not free the block it would then take back.
  if (this != &other) Reset(other.Release());
  return *this;
}

void TSQLMemBlockHolder::Resize(Int64 size) {
  void* block = block_;
  if (block == nullptr) {
    block_ = static_cast<Byte*>(MemoryManager().GetMem(size));
    return;
  }
  try {
    MemoryManager().ReallocMem(block, false, size);
  } catch (...) {
    block_ = static_cast<Byte*>(block);
    throw;
  }
  block_ = static_cast<Byte*>(block);
}

void TSQLMemBlockHolder::Free() noexcept {
  try {
    FreeChecked();
  } catch (...) {  // the block is released before a damaged one is reported
  }
}

void TSQLMemBlockHolder::FreeChecked() {
  if (block_ == nullptr) return;
  void* block = Release();
  MemoryManager().FreeMem(block);
}

void TSQLMemBlockHolder::Reset(Byte* block) noexcept {
  Free();
  block_ = block;
}

Byte* TSQLMemBlockHolder::Release() noexcept {
  Byte* block = block_;
  block_ = nullptr;
  return block;
}

#include "engine/foundation/SQLMemHeapBlock.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/OsSeam.h"

namespace {

// A block of many megabytes (a table stream's body, its compressed form) is written once from end to end
// right after it is allocated. Page by page, the first touch of fresh memory costs more than the coder
// spends on the bytes; where the system grants huge pages on request, the block asks for them, so it
// faults in 2 MiB at a time. For smaller blocks this does nothing.
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

void AdviseLargeBlock(void* data, std::size_t size) noexcept {
  if (size >= kLargeBlock) os::AdviseHugePages(data, size);
}

}  // namespace

THeapBlock::~THeapBlock() { std::free(data_); }

THeapBlock::THeapBlock(THeapBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

THeapBlock& THeapBlock::operator=(THeapBlock&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

THeapBlock THeapBlock::Allocate(std::size_t size, bool zeroFill) {
  THeapBlock block;
  if (size == 0) return block;
  void* p = zeroFill ? std::calloc(size, 1) : std::malloc(size);
  if (!p) throw EOutOfMemory("Out of memory");
  AdviseLargeBlock(p, size);
  block.data_ = static_cast<std::uint8_t*>(p);
  block.size_ = size;
  return block;
}

void THeapBlock::Resize(std::size_t size) {
  if (size == 0) {
    Reset();
    return;
  }
  void* p = std::realloc(data_, size);
  if (!p) throw EOutOfMemory("Out of memory");
  if (size > size_) AdviseLargeBlock(p, size);
  data_ = static_cast<std::uint8_t*>(p);
  size_ = size;
}

void THeapBlock::Reset() noexcept {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

#include "engine/foundation/SQLMemSegmentedStream.h"

#include <algorithm>
#include <cstring>
#include "vcl/rtl/CheckedInt.h"

namespace {

constexpr Integer kFirstSegmentBytes = 16 * 1024;
// Segments double up to this size. Sizes that keep growing let the C heap serve the next run's
// segments from what the last one gave back (it maps a block of a size it has freed before afresh).
constexpr Integer kLargestSegmentBytes = 64 * 1024 * 1024;

}  // namespace

TSQLMemSegmentedStream::~TSQLMemSegmentedStream() = default;

std::size_t TSQLMemSegmentedStream::SegmentOf(Int64 position, Int64& offset) const noexcept {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  const auto segment = static_cast<std::size_t>(after - starts_.begin()) - 1;
  offset = position - starts_[segment];
  return segment;
}

template <class Move>
Int64 TSQLMemSegmentedStream::ForEachPiece(Int64 count, Move move) {
  Int64 offset = 0;
  std::size_t segment = SegmentOf(position_, offset);
  Int64 done = 0;
  for (; done < count; ++segment, offset = 0) {
    const TSQLMemBlock& block = segments_[segment];
    const auto piece = static_cast<Integer>(std::min<Int64>(count - done, block.Size() - offset));
    const Integer moved = move(static_cast<Byte*>(block.Data()) + offset, piece);
    done += moved;
    if (moved < piece) break;
  }
  position_ += done;
  return done;
}

Integer TSQLMemSegmentedStream::Read(void* buffer, Integer count) {
  const Integer readable = ReadableCount(count);
  if (readable == 0) return 0;
  auto* out = static_cast<Byte*>(buffer);
  return static_cast<Integer>(ForEachPiece(readable, [&](Byte* bytes, Integer n) {
    std::memcpy(out, bytes, static_cast<std::size_t>(n));
    out += n;
    return n;
  }));
}

Integer TSQLMemSegmentedStream::Write(const void* buffer, Integer count) {
  if (PrepareWrite(count) < 0) return 0;
  const auto* in = static_cast<const Byte*>(buffer);
  return static_cast<Integer>(ForEachPiece(count, [&](Byte* bytes, Integer n) {
    std::memcpy(bytes, in, static_cast<std::size_t>(n));
    in += n;
    return n;
  }));
}

Int64 TSQLMemSegmentedStream::WriteFromStream(TStream& source, Int64 count) {
  if (count <= 0 || position_ < 0) return 0;
  const Int64 start = position_;
  const Int64 end = CheckedAdd<Int64>(position_, count);
  const Int64 sizeBefore = size_;
  if (end > size_) SetSize(end);
  const Int64 moved = ForEachPiece(count, [&](Byte* bytes, Integer n) { return source.Read(bytes, n); });
  // What the source did not give is not part of the stream.
  if (moved < count && end > sizeBefore) SetSize(std::max(sizeBefore, start + moved));
  return moved;
}

Int64 TSQLMemSegmentedStream::ReadToStream(TStream& dest, Int64 count) {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  return ForEachPiece(std::min(count, size_ - position_), [&](Byte* bytes, Integer n) { return dest.Write(bytes, n); });
}

const Byte* TSQLMemSegmentedStream::ContiguousBytes(Int64 position, Int64 count) const noexcept {
  if (count <= 0 || position < 0 || position > size_ - count) return nullptr;
  Int64 offset = 0;
  const TSQLMemBlock& block = segments_[SegmentOf(position, offset)];
  if (offset + count > block.Size()) return nullptr;
  return static_cast<const Byte*>(block.Data()) + offset;
}

void TSQLMemSegmentedStream::SetSize(Int64 newSize) {
  if (newSize < 0) newSize = 0;
  while (capacity_ < newSize) {
    const Integer bytes = segments_.empty()
                              ? kFirstSegmentBytes
                              : std::min(kLargestSegmentBytes, 2 * segments_.back().Size());
    // Both lists grow before the capacity counts the new segment, so a failure leaves them agreeing.
    starts_.reserve(starts_.size() + 1);
    segments_.push_back(TSQLMemBlock::Allocate(bytes, false));
    starts_.push_back(capacity_);
    capacity_ += bytes;
  }
  // Segments wholly past the new end go.
  while (!segments_.empty() && starts_.back() >= newSize) {
    capacity_ -= segments_.back().Size();
    segments_.pop_back();
    starts_.pop_back();
  }
  size_ = newSize;
  if (position_ > size_) position_ = size_;
}

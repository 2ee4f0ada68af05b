// A memory stream in segments that never move: growing it adds a segment instead of moving what is
// written to a larger block, so a store that only appends (a temporary table's BLOB values) costs one
// copy of each byte whatever its final size. Segments double from 16 KB up to 64 MB, then stay at 64 MB,
// so that a stream of n bytes has about log2(n) of them and at most half of its room unused.
#pragma once
#include <vector>
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemSegmentedStream : public TSQLMemPositionedStream {
 public:
  TSQLMemSegmentedStream() = default;
  ~TSQLMemSegmentedStream() override;

  using TStream::SetSize;
  // Reads and writes at a negative position do nothing and return 0; a write past the end first
  // extends the stream (the gap's bytes are undefined).
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  // Growing adds segments; shrinking frees the segments past the new end. 0 frees everything.
  void SetSize(Int64 newSize) override;

  // Copies up to count bytes between this stream's position and another stream's, straight from or
  // into the segments (no buffer between them); both positions advance. They answer the bytes moved,
  // fewer when the other stream reads or writes short (or, reading, when this stream ends first).
  Int64 WriteFromStream(TStream& source, Int64 count);
  Int64 ReadToStream(TStream& dest, Int64 count);

  // The count > 0 bytes from position on where they lie within one segment (borrowed until the stream
  // shrinks past them); nullptr where they cross a joint or pass the end.
  const Byte* ContiguousBytes(Int64 position, Int64 count) const noexcept;

  // Bytes held in segments (at least the size).
  Int64 Capacity() const noexcept { return capacity_; }

 private:
  // The segment holding byte `position` (< capacity_) and the offset of the byte within it.
  std::size_t SegmentOf(Int64 position, Int64& offset) const noexcept;
  // Runs move(segment bytes, length) over count bytes from the position on (all within the capacity),
  // stopping after a move that answers less than its length; answers the bytes moved.
  template <class Move>
  Int64 ForEachPiece(Int64 count, Move move);

  std::vector<TSQLMemBlock> segments_;
  std::vector<Int64> starts_;  // position of each segment's first byte
  Int64 capacity_ = 0;
};

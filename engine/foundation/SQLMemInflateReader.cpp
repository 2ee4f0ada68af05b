#include "engine/foundation/SQLMemInflateReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundation/SQLMemHeldBytes.h"
#include "engine/foundation/SQLMemZlib.h"
#include "vcl/rtl/Format.h"

namespace {

[[noreturn]] void RaiseInflateError(const char* what) {
  throw ECompressionError(Format("ZLib error: %s", {AnsiString(what)}));
}

// Coded bytes are taken from the source this many at a time.
constexpr Integer kCodedChunk = 256 * 1024;

}  // namespace

struct TZlibInflateReader::TState {
  TStream& source;
  Int64 codedLeft;
  Int64 codedRead = 0;
  z_stream z{};
  bool started = false;
  bool ended = false;  // the decoder reached the stream's end, and the stream checked
  TSQLMemHeldBytes codedCount;
  TSQLMemHeldBytes roomCount;
  THeapBlock coded;
  THeapBlock room;
  std::size_t roomFilled = 0;  // the plain bytes in the room
  Int64 decodedBefore = 0;  // plain bytes of the rooms before the current one

  TState(TStream& s, Int64 packed) : source(s), codedLeft(packed) {}
  ~TState() {
    if (started) inflateEnd(&z);
  }
};

TZlibInflateReader::TZlibInflateReader(TStream& source, Int64 packedSize, Int64 plainSize)
    : TDecodedReader(std::max<Int64>(plainSize, 0), "A stream being decoded can go back only within its current room"),
      state_(std::make_unique<TState>(source, std::max<Int64>(packedSize, 0))) {
  TState& s = *state_;
  s.coded = AllocateCountedBlock(static_cast<std::size_t>(std::min<Int64>(kCodedChunk, std::max<Int64>(s.codedLeft, 1))), s.codedCount);
  s.room = AllocateCountedBlock(static_cast<std::size_t>(std::min<Int64>(kRoomBytes, std::max<Int64>(plainSize_, 1))), s.roomCount);
  if (inflateInit2(&s.z, MAX_WBITS) != Z_OK) RaiseInflateError("cannot start the decoder");
  s.started = true;
}

TZlibInflateReader::~TZlibInflateReader() = default;

Int64 TZlibInflateReader::CodedRead() const { return state_->codedRead; }

bool TZlibInflateReader::NextRoom() {
  TState& s = *state_;
  s.decodedBefore += static_cast<Int64>(s.roomFilled);
  s.roomFilled = 0;
  ShowRoom(s.room.Data(), 0);
  if (s.ended) return false;
  const std::size_t want = static_cast<std::size_t>(std::min<Int64>(static_cast<Int64>(s.room.Size()), plainSize_ - s.decodedBefore));
  s.z.next_out = s.room.Data();
  // One byte more than the stream has left shows a stream that decodes to more than it says.
  s.z.avail_out = static_cast<uInt>(std::min(want + 1, s.room.Size()));
  for (;;) {
    if (s.z.avail_in == 0 && s.codedLeft > 0) {
      const auto n = static_cast<Integer>(std::min<Int64>(s.codedLeft, static_cast<Int64>(s.coded.Size())));
      s.source.ReadBuffer(s.coded.Data(), n);
      s.codedLeft -= n;
      s.codedRead += n;
      s.z.next_in = s.coded.Data();
      s.z.avail_in = static_cast<uInt>(n);
    }
    const uLong inBefore = s.z.total_in, outBefore = s.z.total_out;
    const int result = inflate(&s.z, Z_NO_FLUSH);
    s.roomFilled = static_cast<std::size_t>(s.z.next_out - s.room.Data());
    if (s.decodedBefore + static_cast<Int64>(s.roomFilled) > plainSize_)
      RaiseInflateError("the stream decodes to more than its size");
    if (result == Z_STREAM_END) {
      if (s.decodedBefore + static_cast<Int64>(s.roomFilled) != plainSize_)
        RaiseInflateError("the stream decodes to less than its size");
      s.ended = true;
      break;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) RaiseInflateError("the data does not decode");
    if (s.roomFilled == want && want == s.room.Size()) break;  // a full room; more follows
    // Nothing moved with input and room at hand, or the coded bytes are used up before the end.
    if (s.z.total_in == inBefore && s.z.total_out == outBefore && (s.z.avail_in > 0 || s.codedLeft == 0))
      RaiseInflateError("the stream ends early");
  }
  ShowRoom(s.room.Data(), s.roomFilled);
  return s.roomFilled > 0;
}

void TZlibInflateReader::Finish() {
  TState& s = *state_;
  while (!s.ended) NextRoom();
}

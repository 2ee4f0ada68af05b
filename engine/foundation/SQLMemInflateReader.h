// One zlib stream read as its bytes are decoded: a forward stream over the plain bytes of a stream
// coded in one go (as a save on one thread writes a body), so that a load neither holds the whole
// coded stream nor the whole decoded one, and its progress can follow the decoding.
#pragma once
#include <memory>

#include "engine/foundation/SQLMemDecodedReader.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/SysTypes.h"

class TZlibInflateReader : public TDecodedReader {
 public:
  // The bytes decoded at a time: the room Read serves from. Every byte of a room is decoded (and so
  // checked as far as the decoder checks while it goes) before the first of them is given.
  static constexpr Integer kRoomBytes = 1024 * 1024;

  // source stands at the stream's first byte; packedSize bytes belong to the stream, which must decode
  // to exactly plainSize bytes. The decoder's room and coded bytes count in the engine memory
  // manager's totals and limit while the reader lives (SQLMemCode::MemoryManagerRefill past it).
  TZlibInflateReader(TStream& source, Int64 packedSize, Int64 plainSize);
  ~TZlibInflateReader() override;

  // Read gives the decoded bytes in order. Data the decoder refuses, a stream that decodes to another
  // size than plainSize or ends before its packed size is read, and a wrong Adler-32 raise
  // ECompressionError before any byte of the room concerned is given. Forward moves skip decoded
  // bytes; a move back is allowed only within the room being read.
  // Decodes whatever was not read and checks the whole stream (ECompressionError when it fails).
  void Finish();
  // The coded bytes taken from the source so far.
  Int64 CodedRead() const;

 private:
  struct TState;
  bool NextRoom() override;

  std::unique_ptr<TState> state_;
};

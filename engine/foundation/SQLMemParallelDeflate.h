// One zlib stream coded in independent pieces on several threads. Each piece is raw deflate data of its
// own (no history from the piece before it), its last block turned into a non-final one and followed by
// an empty stored block, so that it ends on a byte boundary as a sync flush does; the pieces are joined
// behind one zlib header and closed by the Adler-32 of the whole input, combined from the pieces' sums.
// Any zlib reads the result as one ordinary stream, and a stream written this way is also read back in
// its pieces on several threads.
#pragma once
#include <memory>

#include "engine/foundation/SQLMemDecodedReader.h"
#include "engine/foundation/SQLMemHeapBlock.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/SysTypes.h"

// The smallest piece worth a thread of its own: below it the history each piece starts without costs
// more output than the thread saves time.
constexpr Integer kMinDeflatePieceBytes = 2 * 1024 * 1024;

// How many pieces inSize bytes are coded in with at most `threads` threads (0: one per core): one per
// kMinDeflatePieceBytes, at least one.
Integer DeflatePieceCount(Integer inSize, Integer threads);

// Compresses inSize > 0 bytes at level 0..9 in `pieces` >= 1 pieces of nearly equal size, one thread
// each (the calling thread codes the last). One piece writes exactly what DeflateZlibCompress writes.
// On success outBuf holds exactly outSize bytes. A level outside 0..9, an empty input, a piece count
// below 1 or above the input size, or a refusal of the library raises ECompressionError; a refused
// allocation EOutOfMemory.
void DeflateZlibCompressPieces(const void* inBuf, Integer inSize, Byte level, Integer pieces, THeapBlock& outBuf,
                               Integer& outSize);

// The piece of a stream coded as its bytes are written (TPiecedDeflateWriter): every piece but the last
// holds exactly this many bytes, and the last one 1 .. this many.
constexpr Integer kDeflateStreamPieceBytes = 1024 * 1024;

// A zlib stream coded while its bytes are written, so that the whole input is never held at once. The
// bytes are cut into pieces of kDeflateStreamPieceBytes; each full piece is coded on a thread of its own
// and the coded pieces go to the target in order, joined as DeflateZlibCompressPieces joins its pieces.
// An input of at most 2 * kMinDeflatePieceBytes, unless its expected size is larger, is coded in one go
// when finished, exactly as DeflateZlibCompress codes it. Writing only appends: Seek merely tells the
// position.
class TPiecedDeflateWriter : public TStream {
 public:
  // At most `threads` pieces are coded at once (0: one per core); given the input's expected size, also
  // at most one per ten pieces of it, so that what the pieces in flight hold (their input, coded bytes
  // and coder tables) stays within about a quarter of the input. A level outside 0..9 raises
  // ECompressionError.
  TPiecedDeflateWriter(TStream& target, Byte level, Integer threads, Int64 expectedSize = 0);
  ~TPiecedDeflateWriter() override;  // waits for the pieces being coded; an unfinished stream is left as it is

  Integer Read(void*, Integer) override { return 0; }
  // Raises what coding a piece raised (ECompressionError, EOutOfMemory) or what the target raises.
  Integer Write(const void* buffer, Integer count) override;
  using TStream::Seek;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;  // any move but to the current position raises EStreamError
  Int64 GetSize() override { return size_; }

  // Codes the rest, closes the stream and answers how many bytes it wrote to the target in all. Nothing
  // may be written afterwards. An empty input raises ECompressionError.
  Int64 Finish();

 private:
  struct TState;
  void StartPieces();
  void Launch(THeapBlock input);
  void WriteOldest();

  TStream& target_;
  Byte level_;
  std::unique_ptr<TState> state_;
  Int64 size_ = 0;
};

enum class TPiecedInflateResult {
  Done,       // outBuf holds the whole stream's plainSize bytes, decoded piece by piece
  NotPieced   // not a stream of pieces of this writer's cut (or not intact): decode it in one go
};

// Decodes a zlib stream written in pieces by DeflateZlibCompressPieces or TPiecedDeflateWriter that holds
// exactly plainSize bytes, each piece on a thread of its own (the calling thread is one of them). The
// joints are found by their sync-flush marks and the cut of plainSize into as many pieces (the writer's
// equal shares, or the stream writer's fixed pieces); every piece must decode to
// exactly its share, and the whole to the stream's Adler-32. Anything else, a stream of one piece
// included, answers NotPieced with outBuf empty, and the caller decodes the stream in one go. Never
// raises except EOutOfMemory.
// At most `threads` threads decode (0: one per free core), never more than there are pieces or free
// cores (os::FreeProcessorCount).
TPiecedInflateResult InflateZlibPieces(const void* inBuf, Integer inSize, Integer plainSize, THeapBlock& outBuf,
                                       Integer threads = 0);

// Reads a zlib stream that TPiecedDeflateWriter wrote in its fixed pieces, decoding the pieces as the
// bytes are read, a few ahead on threads of their own, so that neither the whole coded stream nor the
// whole decoded one is ever held: at most about `threads` pieces in flight and the one being read. Each
// piece must decode to exactly its share and the whole to the stream's Adler-32 and plain size.
class TPiecedInflateReader : public TDecodedReader {
 public:
  // source stands at the stream's first byte; packedSize bytes belong to the stream, which decodes to
  // plainSize bytes. At most `threads` pieces are decoded ahead (0: one per core free when the reader
  // is made), and at most one per ten pieces of the stream. With oneBlock the pieces cut after the first
  // lent one decode side by side into one block (fresh memory faults in fewer, larger steps); without,
  // each piece decodes into a room of its own, taken from the heap (memory a process already holds). The
  // reader's rooms, coded bytes and body block count in the engine memory manager's totals and limit
  // (SQLMemCode::MemoryManagerRefill past it) until they are lent, when the borrower counts them.
  TPiecedInflateReader(TStream& source, Int64 packedSize, Int64 plainSize, Integer threads, bool oneBlock = true);
  ~TPiecedInflateReader() override;  // waits for the pieces being decoded

  // Reads the zlib header and decodes the first piece. False when the stream is not in the writer's
  // fixed pieces (a stream coded in one go, in equal shares, or damaged): nothing has been read from
  // this reader then, and the caller decodes the stream another way from where it started.
  bool Start();
  // Read gives the decoded bytes in order. A piece that does not decode to its share, a stream longer
  // or shorter than plainSize, or a wrong Adler-32 raises ECompressionError before the bytes concerned
  // are given. Forward moves skip decoded bytes; a move back is allowed only within the piece being
  // read.
  // The next count bytes where they lie, in the decoded piece being read, read past as Read reads them;
  // the `before` bytes read just before them lie in that piece too, and the caller may write over all of
  // them. piece receives a share in the memory the piece lies in (its own block, or once a piece has
  // been lent, one block that the pieces after it decode into side by side), which keeps the bytes where
  // they are for as long as it is held, also after the reader is gone: a reader never decodes into memory
  // it shared, so that memory goes back exactly once, with its last share. nullptr, with nothing read,
  // when the bytes do not all lie in the current piece; the caller then reads them with Read.
  Byte* ReadInPlace(Integer count, Integer before, std::shared_ptr<THeapBlock>& piece);
  // Decodes whatever was not read and checks the whole stream (ECompressionError when it fails). The
  // source then stands right after the stream.
  void Finish();

 private:
  struct TState;
  // Makes the next piece the current one; false at the end of the stream.
  bool NextRoom() override;

  std::unique_ptr<TState> state_;
};

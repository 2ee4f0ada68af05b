// One zlib stream coded in independent pieces on several threads. Each piece is raw deflate data of its
// own (no history from the piece before it), its last block turned into a non-final one and followed by
// an empty stored block, so that it ends on a byte boundary as a sync flush does; the pieces are joined
// behind one zlib header and closed by the Adler-32 of the whole input, combined from the pieces' sums.
// Any zlib reads the result as one ordinary stream, and a stream written this way is also read back in
// its pieces on several threads.
#pragma once
#include "engine/foundation/SQLMemHeapBlock.h"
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

enum class TPiecedInflateResult {
  Done,       // outBuf holds the whole stream's plainSize bytes, decoded piece by piece
  NotPieced   // not a stream of pieces of this writer's cut (or not intact): decode it in one go
};

// Decodes a zlib stream written in pieces by DeflateZlibCompressPieces that holds exactly plainSize
// bytes, each piece on a thread of its own (the calling thread decodes the last). The joints are found
// by their sync-flush marks and the cut of plainSize into as many pieces; every piece must decode to
// exactly its share, and the whole to the stream's Adler-32. Anything else, a stream of one piece
// included, answers NotPieced with outBuf empty, and the caller decodes the stream in one go. Never
// raises except EOutOfMemory.
TPiecedInflateResult InflateZlibPieces(const void* inBuf, Integer inSize, Integer plainSize, THeapBlock& outBuf);

#include "engine/foundation/SQLMemParallelDeflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <vector>
#include "engine/foundation/SQLMemDeflate.h"
#include "engine/foundation/SQLMemHeldBytes.h"
#include "engine/foundation/SQLMemWorkerCrew.h"
#include "engine/foundation/SQLMemZlib.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/OsThread.h"

namespace {

[[noreturn]] void RaisePieceError(const char* what) {
  throw ECompressionError(Format("Deflate error: %s", {AnsiString(what)}));
}

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};
struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const noexcept { libdeflate_free_decompressor(d); }
};

// An empty stored block after a non-final block: its three header bits (all zero: not final, stored)
// and then, from the next byte boundary, LEN 0 and NLEN 0xFFFF. It is what a sync flush writes.
constexpr Byte kEmptyStoredLengths[4] = {0x00, 0x00, 0xFF, 0xFF};

struct TPiece {
  const Byte* data = nullptr;
  std::size_t size = 0;
  bool last = false;
  THeapBlock out;
  std::size_t outSize = 0;
  uLong adler = 1;
  std::exception_ptr error;
};

struct TBlockEnds {
  std::uint64_t finalBlockBit = 0;  // bit offset of the final block's header
  std::size_t bytes = 0;            // bytes the stream takes, its last one partly
  int unusedBits = 0;               // bits of the last byte after the final block's end
};

// Walks the raw deflate stream of one piece block by block through zlib's decoder (which also proves
// the piece decodes to exactly its input's size) and tells where its final block starts and where it ends.
TBlockEnds FindBlockEnds(const Byte* packed, std::size_t packedSize, std::size_t plainSize) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) RaisePieceError("cannot start the block walk");
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, inflateEnd);
  z.next_in = const_cast<Bytef*>(packed);
  z.avail_in = static_cast<uInt>(packedSize);
  std::vector<Byte> sink(256 * 1024);
  TBlockEnds ends;
  for (;;) {
    if (z.avail_out == 0) {
      z.next_out = sink.data();
      z.avail_out = static_cast<uInt>(sink.size());
    }
    const int result = inflate(&z, Z_BLOCK);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) RaisePieceError("a piece does not decode");
    // zlib stops before each block's header; 64 says the block just finished was the final one.
    if ((z.data_type & 128) == 0) continue;
    const std::uint64_t bit = std::uint64_t{z.total_in} * 8 - static_cast<unsigned>(z.data_type & 7);
    if ((z.data_type & 64) == 0) {
      ends.finalBlockBit = bit;
    } else {
      ends.bytes = z.total_in;
      ends.unusedBits = z.data_type & 7;
    }
  }
  if (ends.bytes == 0 || ends.bytes != packedSize || z.total_out != plainSize)
    RaisePieceError("a piece decodes to another size");
  return ends;
}

// Codes one piece as raw deflate data; a piece other than the last is made to end on a byte boundary
// without ending the stream.
void CodePiece(TPiece& piece, Byte level) {
  const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(level));
  if (!compressor) throw EOutOfMemory("Out of memory");
  const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), piece.size) + 1 + 4;
  piece.out = THeapBlock::Allocate(bound, false);
  Byte* out = piece.out.Data();
  std::size_t size = libdeflate_deflate_compress(compressor.get(), piece.data, piece.size, out, bound - 5);
  if (size == 0) RaisePieceError("output does not fit");
  piece.adler = static_cast<uLong>(libdeflate_adler32(1, piece.data, piece.size));
  if (!piece.last) {
    const TBlockEnds ends = FindBlockEnds(out, size, piece.size);
    Byte& header = out[ends.finalBlockBit / 8];
    const Byte finalBit = static_cast<Byte>(1u << (ends.finalBlockBit % 8));
    if ((header & finalBit) == 0) RaisePieceError("the final block is not where it should be");
    header = static_cast<Byte>(header & ~finalBit);
    // The stored block's header goes into the last byte's free bits (cleared) or, when fewer than its
    // three are free, into a byte of its own.
    const int usedBits = 8 - ends.unusedBits;
    out[size - 1] = static_cast<Byte>(out[size - 1] & ((1u << usedBits) - 1));
    if (ends.unusedBits < 3) out[size++] = 0;
    std::memcpy(out + size, kEmptyStoredLengths, sizeof kEmptyStoredLengths);
    size += sizeof kEmptyStoredLengths;
  }
  piece.outSize = size;
}

void CodePieceCatching(TPiece& piece, Byte level) noexcept {
  try {
    CodePiece(piece, level);
  } catch (...) {
    piece.error = std::current_exception();
  }
}

// The two header bytes: 32 KB window, deflate, the level hint that libdeflate gives for `level`.
void WriteZlibHeader(Byte* out, Byte level) {
  const unsigned hint = level < 2 ? 0 : level < 6 ? 1 : level < 8 ? 2 : 3;
  unsigned header = (0x78u << 8) | (hint << 6);
  header |= 31 - header % 31;
  out[0] = static_cast<Byte>(header >> 8);
  out[1] = static_cast<Byte>(header & 0xFF);
}

// The header the writer writes: a 32 KB deflate window, no preset dictionary, the header's check.
bool IsWritersZlibHeader(const Byte* header) {
  return header[0] == 0x78 && (header[1] & 0x20) == 0 && ((header[0] << 8) | header[1]) % 31 == 0;
}

// One piece of a stream being read: its deflate data and the share of the output it must fill.
struct TInflatePiece {
  const Byte* in = nullptr;
  std::size_t inSize = 0;
  bool last = false;
  Byte* out = nullptr;
  std::size_t outSize = 0;
  uLong adler = 1;
  bool decoded = false;
};

// An empty final stored block: put after a piece's own closing (an empty stored block that ends on a
// byte boundary), it makes the piece a whole raw deflate stream that decodes on its own.
constexpr Byte kEmptyFinalStoredBlock[5] = {0x01, 0x00, 0x00, 0xFF, 0xFF};

void InflatePiece(TInflatePiece& piece) noexcept {
  try {
    const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return;
    std::vector<Byte> closed;
    const Byte* in = piece.in;
    std::size_t inSize = piece.inSize;
    if (!piece.last) {
      closed.reserve(inSize + sizeof kEmptyFinalStoredBlock);
      closed.assign(piece.in, piece.in + inSize);
      closed.insert(closed.end(), std::begin(kEmptyFinalStoredBlock), std::end(kEmptyFinalStoredBlock));
      in = closed.data();
      inSize = closed.size();
    }
    std::size_t used = 0, produced = 0;
    if (libdeflate_deflate_decompress_ex(decompressor.get(), in, inSize, piece.out, piece.outSize, &used, &produced) !=
            LIBDEFLATE_SUCCESS ||
        used != inSize || produced != piece.outSize)
      return;
    piece.adler = static_cast<uLong>(libdeflate_adler32(1, piece.out, piece.outSize));
    piece.decoded = true;
  } catch (...) {
    // No memory for the copy: the piece stays undecoded and the stream is read in one go.
  }
}

// Offsets just past each joint mark (the four bytes 00 00 FF FF that end a piece's closing stored block)
// between the zlib header and the Adler-32 trailer.
std::vector<std::size_t> JointEnds(const Byte* in, std::size_t inSize) {
  std::vector<std::size_t> ends;
  const Byte* const stop = in + inSize - 4;
  for (const Byte* at = in + 2; at + 4 <= stop;) {
    const void* ff = std::memchr(at + 2, 0xFF, static_cast<std::size_t>(stop - (at + 2)));
    if (ff == nullptr) break;
    const Byte* mark = static_cast<const Byte*>(ff) - 2;
    if (mark + 4 <= stop && mark[0] == 0 && mark[1] == 0 && mark[3] == 0xFF) {
      ends.push_back(static_cast<std::size_t>(mark + 4 - in));
      at = mark + 4;
    } else {
      at = mark + 1;
    }
  }
  return ends;
}

}  // namespace

TPiecedInflateResult InflateZlibPieces(const void* inBuf, Integer inSize, Integer plainSize, THeapBlock& outBuf,
                                       Integer threads) {
  outBuf.Reset();
  // The writer cuts nothing smaller than two of its least pieces.
  if (inBuf == nullptr || inSize < 6 || plainSize < 2 * kMinDeflatePieceBytes) return TPiecedInflateResult::NotPieced;
  const Byte* in = static_cast<const Byte*>(inBuf);
  const auto size = static_cast<std::size_t>(inSize);
  if (!IsWritersZlibHeader(in)) return TPiecedInflateResult::NotPieced;
  const std::vector<std::size_t> ends = JointEnds(in, size);
  const std::size_t count = ends.size() + 1;
  const std::size_t plain = static_cast<std::size_t>(plainSize);
  // The two writers' cuts: the stream writer's fixed pieces, the last one taking the rest; or equal
  // shares of at least the least piece, the remainder to the last. They never give the same count.
  constexpr auto fixed = static_cast<std::size_t>(kDeflateStreamPieceBytes);
  const std::size_t step = count == (plain + fixed - 1) / fixed ? fixed : plain / count;
  if (ends.empty() || (step != fixed && step < static_cast<std::size_t>(kMinDeflatePieceBytes)))
    return TPiecedInflateResult::NotPieced;

  THeapBlock out = THeapBlock::Allocate(plain, false);
  std::vector<TInflatePiece> pieces(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t from = i == 0 ? 2 : ends[i - 1];
    const std::size_t to = i + 1 < count ? ends[i] : size - 4;
    if (to <= from) return TPiecedInflateResult::NotPieced;
    pieces[i].in = in + from;
    pieces[i].inSize = to - from;
    pieces[i].last = i + 1 == count;
    pieces[i].out = out.Data() + i * step;
    pieces[i].outSize = i + 1 < count ? step : plain - i * step;
  }
  // Workers take the pieces in turn, at most one per core; the calling thread is one of them.
  std::atomic<std::size_t> next{0};
  const auto work = [&]() noexcept {
    for (std::size_t i = next++; i < count; i = next++) InflatePiece(pieces[i]);
  };
  {
    // No more decoders than processors free just now: more would take turns with whatever else runs.
    std::size_t cores = os::FreeProcessorCount();
    if (threads > 0) cores = std::min(cores, static_cast<std::size_t>(threads));
    std::vector<os::Thread> workers;
    workers.reserve(std::min(count, cores) - 1);
    try {
      while (workers.size() + 1 < std::min(count, cores)) workers.emplace_back(work);
    } catch (...) {
      // Fewer threads than asked for: the ones there are take every piece.
    }
    work();
    for (os::Thread& t : workers) t.Join();
  }
  uLong adler = 1;
  for (const TInflatePiece& piece : pieces) {
    if (!piece.decoded) return TPiecedInflateResult::NotPieced;
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.outSize));
  }
  const Byte* trailer = in + size - 4;
  const uLong stored = (uLong{trailer[0]} << 24) | (uLong{trailer[1]} << 16) | (uLong{trailer[2]} << 8) | trailer[3];
  if (stored != adler) return TPiecedInflateResult::NotPieced;
  outBuf = std::move(out);
  return TPiecedInflateResult::Done;
}

Integer DeflatePieceCount(Integer inSize, Integer threads) {
  if (threads <= 0) threads = static_cast<Integer>(os::ProcessorCount());
  const Integer bySize = inSize / kMinDeflatePieceBytes;
  return bySize < 1 ? 1 : bySize < threads ? bySize : threads;
}

void DeflateZlibCompressPieces(const void* inBuf, Integer inSize, Byte level, Integer pieces, THeapBlock& outBuf,
                               Integer& outSize) {
  if (pieces == 1 || inSize <= 0 || inBuf == nullptr) {
    DeflateZlibCompress(inBuf, inSize, level, outBuf, outSize);
    return;
  }
  outBuf.Reset();
  outSize = 0;
  if (level > 9) RaisePieceError("level out of range");
  if (pieces < 1 || pieces > inSize) RaisePieceError("piece count out of range");

  const Byte* in = static_cast<const Byte*>(inBuf);
  std::vector<TPiece> parts(static_cast<std::size_t>(pieces));
  const std::size_t step = static_cast<std::size_t>(inSize) / parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].data = in + i * step;
    parts[i].size = i + 1 < parts.size() ? step : static_cast<std::size_t>(inSize) - i * step;
    parts[i].last = i + 1 == parts.size();
  }
  {
    std::vector<os::Thread> threads;
    threads.reserve(parts.size() - 1);
    try {
      for (std::size_t i = 0; i + 1 < parts.size(); ++i) threads.emplace_back([&part = parts[i], level] { CodePieceCatching(part, level); });
    } catch (...) {
      // No thread to spare: the pieces that got none are coded here.
      for (std::size_t i = threads.size(); i + 1 < parts.size(); ++i) CodePieceCatching(parts[i], level);
    }
    CodePieceCatching(parts.back(), level);
    for (os::Thread& t : threads) t.Join();
  }
  std::size_t total = 2 + 4;
  for (const TPiece& part : parts) {
    if (part.error) std::rethrow_exception(part.error);
    total += part.outSize;
  }
  if (total > static_cast<std::size_t>(std::numeric_limits<Integer>::max())) RaisePieceError("output does not fit");

  THeapBlock out = THeapBlock::Allocate(total, false);
  Byte* at = out.Data();
  WriteZlibHeader(at, level);
  at += 2;
  uLong adler = 1;
  for (const TPiece& part : parts) {
    std::memcpy(at, part.out.Data(), part.outSize);
    at += part.outSize;
    adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.size));
  }
  for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<Byte>(adler >> shift);
  outBuf = std::move(out);
  outSize = static_cast<Integer>(total);
}

// ---------------------------------------------------------------------------------------------
// The stream writer

// A piece being coded: its input (owned), the piece that codes it and the ticket of its coding, which
// is waited for before the piece and its input go.
struct TPiecedDeflateJob {
  THeapBlock input;
  TPiece piece;
  TSQLMemWorkerCrew::TTicket ticket;
};

struct TPiecedDeflateWriter::TState {
  std::size_t inFlight = 1;  // pieces coded at once
  // The input not yet handed to a coder, in blocks of a piece each; the last one is being filled. Until
  // the input passes the one-go size nothing is coded.
  std::vector<THeapBlock> held;
  std::size_t lastFilled = 0;  // bytes in the last held block
  bool pieced = false;         // the header is written and pieces are being coded
  std::deque<std::unique_ptr<TPiecedDeflateJob>> jobs;  // oldest first
  uLong adler = 1;
  Int64 written = 0;  // bytes written to the target
  bool finished = false;
  std::unique_ptr<TSQLMemWorkerCrew> crew;  // codes the pieces in flight

  ~TState() {
    for (auto& job : jobs) crew->Wait(job->ticket);
  }

  std::size_t HeldBytes() const {
    return held.empty() ? 0 : (held.size() - 1) * static_cast<std::size_t>(kDeflateStreamPieceBytes) + lastFilled;
  }
};

namespace {
constexpr std::size_t kOneGoBytes = 2 * static_cast<std::size_t>(kMinDeflatePieceBytes);
constexpr auto kPiece = static_cast<std::size_t>(kDeflateStreamPieceBytes);
}  // namespace

TPiecedDeflateWriter::TPiecedDeflateWriter(TStream& target, Byte level, Integer threads, Int64 expectedSize)
    : target_(target), level_(level), state_(std::make_unique<TState>()) {
  if (level > 9) RaisePieceError("level out of range");
  if (threads <= 0) threads = static_cast<Integer>(os::ProcessorCount());
  Int64 inFlight = std::max<Integer>(threads, 1);
  // Each piece in flight holds its input, its coded bytes and its coder's tables (0.65 MB at levels 6
  // to 9), about twice its size: one per ten pieces of the expected input keeps them within a quarter.
  if (expectedSize > 0) inFlight = std::clamp<Int64>(expectedSize / (10 * Int64{kDeflateStreamPieceBytes}), 1, inFlight);
  state_->inFlight = static_cast<std::size_t>(inFlight);
  state_->crew = std::make_unique<TSQLMemWorkerCrew>(state_->inFlight);
  // An input known to pass the one-go size is coded in pieces from its first piece on.
  if (expectedSize > static_cast<Int64>(kOneGoBytes)) StartPieces();
}

void TPiecedDeflateWriter::StartPieces() {
  Byte header[2];
  WriteZlibHeader(header, level_);
  target_.WriteBuffer(header, 2);
  state_->written = 2;
  state_->pieced = true;
}

TPiecedDeflateWriter::~TPiecedDeflateWriter() = default;

Int64 TPiecedDeflateWriter::Seek(Int64 offset, TSeekOrigin origin) {
  const Int64 target = SeekTarget(offset, origin, size_, size_);
  if (target != size_) throw EStreamError("The stream being compressed can only be appended to");
  return size_;
}

// Writes the oldest piece's coded bytes once it is done, and frees it.
void TPiecedDeflateWriter::WriteOldest() {
  std::unique_ptr<TPiecedDeflateJob> job = std::move(state_->jobs.front());
  state_->jobs.pop_front();
  state_->crew->Wait(job->ticket);
  if (job->piece.error) std::rethrow_exception(job->piece.error);
  target_.WriteBuffer(job->piece.out.Data(), static_cast<Integer>(job->piece.outSize));
  state_->written += static_cast<Int64>(job->piece.outSize);
  state_->adler = adler32_combine(state_->adler, job->piece.adler, static_cast<z_off_t>(job->piece.size));
}

// Starts coding a full piece once a coder is free: the oldest piece is waited for and written first.
void TPiecedDeflateWriter::Launch(THeapBlock input) {
  while (state_->jobs.size() >= state_->inFlight) WriteOldest();
  auto job = std::make_unique<TPiecedDeflateJob>();
  job->input = std::move(input);
  job->piece.data = job->input.Data();
  job->piece.size = kPiece;
  TPiecedDeflateJob& started = *job;
  state_->jobs.push_back(std::move(job));
  state_->crew->Run(started.ticket, [&piece = started.piece, level = level_] { CodePieceCatching(piece, level); });
}

Integer TPiecedDeflateWriter::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  TState& s = *state_;
  if (s.finished) throw EStreamError("The compressed stream is closed");
  const Byte* from = static_cast<const Byte*>(buffer);
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    if (s.held.empty() || s.lastFilled == kPiece) {
      // The input passes the one-go size: from now on it is coded in pieces. A full piece is handed on
      // only once more input follows it, so that the last piece, coded at the finish, is never empty.
      if (!s.pieced && s.HeldBytes() == kOneGoBytes) StartPieces();
      if (s.pieced) {
        for (THeapBlock& full : s.held) Launch(std::move(full));
        s.held.clear();
      }
      s.held.push_back(THeapBlock::Allocate(kPiece, false));
      s.lastFilled = 0;
    }
    const std::size_t n = std::min(left, kPiece - s.lastFilled);
    std::memcpy(s.held.back().Data() + s.lastFilled, from, n);
    s.lastFilled += n;
    from += n;
    left -= n;
  }
  size_ += count;
  return count;
}

Int64 TPiecedDeflateWriter::Finish() {
  TState& s = *state_;
  if (s.finished) throw EStreamError("The compressed stream is closed");
  s.finished = true;
  if (s.HeldBytes() == 0) RaisePieceError("nothing to compress");
  if (!s.pieced) {
    // At most the one-go size: gathered into one block and coded as one stream.
    THeapBlock whole = THeapBlock::Allocate(s.HeldBytes(), false);
    for (std::size_t i = 0; i < s.held.size(); ++i)
      std::memcpy(whole.Data() + i * kPiece, s.held[i].Data(), i + 1 < s.held.size() ? kPiece : s.lastFilled);
    s.held.clear();
    THeapBlock out;
    Integer outSize = 0;
    DeflateZlibCompress(whole.Data(), static_cast<Integer>(size_), level_, out, outSize);
    target_.WriteBuffer(out.Data(), outSize);
    return outSize;
  }
  // The last piece is coded here while the others finish, and closes the deflate data.
  TPiece last;
  last.data = s.held.back().Data();
  last.size = s.lastFilled;
  last.last = true;
  CodePiece(last, level_);
  while (!s.jobs.empty()) WriteOldest();
  s.held.clear();
  target_.WriteBuffer(last.out.Data(), static_cast<Integer>(last.outSize));
  const uLong adler = adler32_combine(s.adler, last.adler, static_cast<z_off_t>(last.size));
  Byte trailer[4];
  for (int i = 0; i < 4; ++i) trailer[i] = static_cast<Byte>(adler >> (24 - 8 * i));
  target_.WriteBuffer(trailer, 4);
  return s.written + static_cast<Int64>(last.outSize) + 4;
}

// ---------------------------------------------------------------------------------------------
// The stream reader

namespace {

// One piece of a stream being read: its coded bytes, with room behind them for the closing block that
// makes a piece other than the last a whole raw deflate stream, and what it decodes to.
struct TInflateJob {
  std::vector<Byte> in;  // coded bytes only
  bool last = false;
  // Where the piece decodes: a room of its own (out), or a piece's room in the reader's body block,
  // which the job then shares (body).
  THeapBlock out;
  TSQLMemHeldBytes outCount;  // out, counted while the reader holds it
  TSQLMemHeldBytes inCount;   // in's capacity
  Byte* room = nullptr;
  std::shared_ptr<THeapBlock> body;
  std::size_t produced = 0;
  uLong adler = 1;
  bool decoded = false;
  bool oversized = false;  // longer than any piece can be: never decoded
  TSQLMemWorkerCrew::TTicket ticket;
};

// A job without a room (none was free when it was started) gets one of its own.
void GiveOwnRoom(TInflateJob& job) {
  if (job.room != nullptr) return;
  if (job.out.Size() < kPiece) job.out = AllocateCountedBlock(kPiece, job.outCount);
  job.room = job.out.Data();
}

// A piece other than the last decodes to exactly kPiece bytes, the last to at most kPiece; either must
// use every coded byte.
void DecodeJob(TInflateJob& job) noexcept {
  if (job.oversized) return;
  try {
    const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return;
    const std::size_t coded = job.in.size();
    if (!job.last) job.in.insert(job.in.end(), std::begin(kEmptyFinalStoredBlock), std::end(kEmptyFinalStoredBlock));
    GiveOwnRoom(job);
    std::size_t used = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        decompressor.get(), job.in.data(), job.in.size(), job.room, kPiece, &used, &job.produced);
    const bool whole = result == LIBDEFLATE_SUCCESS && used == job.in.size() && (job.last || job.produced == kPiece);
    job.in.resize(coded);
    if (!whole) return;
    job.adler = static_cast<uLong>(libdeflate_adler32(1, job.room, job.produced));
    job.decoded = true;
  } catch (...) {
    // No memory for the piece: it stays undecoded, which the reader reports.
  }
}

// More coded bytes than a piece can take: deflate's stored blocks add five bytes to every 64 KB.
constexpr std::size_t kMaxCodedPiece = kPiece + kPiece / 64 + 1024;
constexpr std::size_t kSourceChunk = 256 * 1024;

}  // namespace

struct TPiecedInflateReader::TState {
  TStream& source;
  Int64 packedSize;
  Int64 codedLeft = 0;  // coded bytes of the pieces not yet read from the source
  std::size_t inFlight = 1;
  std::vector<Byte> carry;  // coded bytes read but not yet given to a piece
  TSQLMemHeldBytes carryCount;
  std::size_t scanned = 0;  // carry before this holds no joint mark
  bool cutAll = false;      // the last piece has been cut
  std::deque<std::unique_ptr<TInflateJob>> jobs;  // oldest first
  std::unique_ptr<TInflateJob> current;           // the piece being read
  // The current piece's decoded bytes once ReadInPlace has shared them (current->out is then empty).
  std::shared_ptr<THeapBlock> shared;
  // Once a piece has been lent, the pieces cut after it decode side by side into one block, a piece's
  // room each in stream order (a piece cut where bytes only looked like a joint leaves its room unused;
  // pieces past the block get rooms of their own). The lent values then lie in the block they were
  // decoded into, and that block, of many megabytes, faults its fresh pages in 2 MiB at a time where the
  // system grants huge pages (a piece's room of 1 MiB never does): in a process that starts by loading
  // a table, the first touch of the decoded bytes costs more than decoding them.
  std::shared_ptr<THeapBlock> body;
  std::size_t bodyRooms = 0;  // rooms of the body block given to pieces so far
  bool lent = false;          // a piece has been lent
  bool bodyAsked = false;
  bool oneBlock = true;       // the pieces after the first lent one decode into one block
  TSQLMemHeldBytes bodyCount;  // the body block's bytes until the first of them is lent
  // Rooms of pieces read, for pieces to come: fresh memory costs a page fault per page, and under Wine
  // a block of a piece's size is fresh memory at every allocation.
  struct TSpareRoom {
    THeapBlock block;
    TSQLMemHeldBytes count;
  };
  struct TSpareCoded {
    std::vector<Byte> bytes;
    TSQLMemHeldBytes count;
  };
  std::vector<TSpareRoom> spare;     // decoded bytes
  std::vector<TSpareCoded> spareIn;  // coded bytes
  Int64 decodedBefore = 0;  // plain bytes of the pieces before the current one
  uLong adler = 1;
  bool ended = false;  // the last piece is the current one and the stream checked
  std::unique_ptr<TSQLMemWorkerCrew> crew;        // decodes the pieces in flight

  Int64 plainSize;

  TState(TStream& s, Int64 packed, Int64 plain) : source(s), packedSize(packed), plainSize(plain) {}
  ~TState() {
    for (auto& job : jobs) crew->Wait(job->ticket);
  }

  // Cuts the next piece off the coded bytes: up to and including the next joint mark, or everything
  // left for the last piece. nullptr once the last piece was cut.
  std::unique_ptr<TInflateJob> Cut() {
    if (cutAll) return nullptr;
    for (;;) {
      if (carry.size() >= 4) {
        const Byte* base = carry.data();
        const Byte* stop = base + carry.size();
        for (const Byte* at = base + scanned; at + 4 <= stop;) {
          const void* ff = std::memchr(at + 2, 0xFF, static_cast<std::size_t>(stop - (at + 2)));
          if (ff == nullptr) break;
          const Byte* mark = static_cast<const Byte*>(ff) - 2;
          if (mark + 4 <= stop && mark[0] == 0 && mark[1] == 0 && mark[3] == 0xFF) {
            const auto end = static_cast<std::size_t>(mark + 4 - base);
            auto job = std::make_unique<TInflateJob>();
            // The coded bytes go into the room of a piece already read where there is one.
            if (!spareIn.empty()) {
              job->in = std::move(spareIn.back().bytes);
              job->inCount = std::move(spareIn.back().count);
              spareIn.pop_back();
            }
            job->inCount.Set(static_cast<Int64>(std::max(job->in.capacity(), end + sizeof kEmptyFinalStoredBlock)));
            job->in.reserve(end + sizeof kEmptyFinalStoredBlock);
            job->in.assign(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(end));
            carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(end));
            scanned = 0;
            return job;
          }
          at = mark + 1;
        }
        scanned = carry.size() - 3;
      }
      // No piece of the writer's codes to more bytes than this: a stream without a joint among them is
      // not in its pieces (a stream coded in one go), and is not read any further.
      if (carry.size() > kMaxCodedPiece + sizeof kEmptyStoredLengths) {
        auto job = std::make_unique<TInflateJob>();
        job->in = std::move(carry);
        job->inCount = std::move(carryCount);
        job->oversized = true;
        carry.clear();
        cutAll = true;
        return job;
      }
      if (codedLeft == 0) {
        auto job = std::make_unique<TInflateJob>();
        job->in = std::move(carry);
        job->inCount = std::move(carryCount);
        job->last = true;
        carry.clear();
        cutAll = true;
        return job;
      }
      const auto n = static_cast<std::size_t>(std::min<Int64>(codedLeft, kSourceChunk));
      const std::size_t had = carry.size();
      if (carry.capacity() < had + n) {
        const std::size_t room = std::max(had + n, 2 * carry.capacity());
        carryCount.Set(static_cast<Int64>(room));
        carry.reserve(room);
      }
      carry.resize(had + n);
      source.ReadBuffer(carry.data() + had, static_cast<Integer>(n));
      codedLeft -= static_cast<Int64>(n);
    }
  }

  // Starts decoding cut pieces until inFlight of them are under way.
  void FillFlight() {
    while (jobs.size() < inFlight) {
      std::unique_ptr<TInflateJob> job = Cut();
      if (!job) return;
      TInflateJob& started = *job;
      if (lent && oneBlock && !bodyAsked && !started.last) MakeBody();
      if (body && (bodyRooms + 1) * kPiece <= body->Size()) {
        started.body = body;
        started.room = body->Data() + bodyRooms++ * kPiece;
      } else if (!spare.empty()) {
        started.out = std::move(spare.back().block);
        started.outCount = std::move(spare.back().count);
        spare.pop_back();
      } else {
        // Taken here rather than on the decoding thread: the reading thread's heap keeps what earlier
        // loads gave back (a decoding thread's heap gives it to the system), so a later load reuses
        // memory already in place instead of faulting in fresh pages.
        started.out = AllocateCountedBlock(kPiece, started.outCount);
      }
      if (started.room == nullptr) started.room = started.out.Data();
      jobs.push_back(std::move(job));
      crew->Run(started.ticket, [&started] { DecodeJob(started); });
    }
  }

  // The body block for the pieces from the one just cut on: a room for each piece the stream's plain
  // size leaves for them. None when the memory can't be had: the pieces get rooms of their own.
  void MakeBody() {
    bodyAsked = true;
    const Int64 cut = decodedBefore + static_cast<Int64>(current->produced + jobs.size() * kPiece);
    const Int64 left = plainSize - cut;
    if (left <= static_cast<Int64>(kPiece)) return;
    const std::size_t rooms = static_cast<std::size_t>((left + static_cast<Int64>(kPiece) - 1) / static_cast<Int64>(kPiece));
    try {
      THeapBlock block = AllocateCountedBlock(rooms * kPiece, bodyCount);
      body = std::make_shared<THeapBlock>(std::move(block));
    } catch (const EOutOfMemory&) {
    } catch (const std::bad_alloc&) {
    }
  }

  // The next cut piece, nullptr after the last: one under way, else one cut now.
  std::unique_ptr<TInflateJob> Following() {
    if (jobs.empty()) return Cut();
    std::unique_ptr<TInflateJob> next = std::move(jobs.front());
    jobs.pop_front();
    crew->Wait(next->ticket);
    return next;
  }

  // The oldest piece, decoded. A piece that does not decode ended at bytes that only look like a joint
  // mark (or is damaged): it is decoded again by zlib's streaming decoder across the cut pieces after
  // it, which finds where the piece really ends.
  std::unique_ptr<TInflateJob> Oldest() {
    FillFlight();
    if (jobs.empty()) return nullptr;
    std::unique_ptr<TInflateJob> job = std::move(jobs.front());
    jobs.pop_front();
    crew->Wait(job->ticket);
    if (!job->decoded && !job->last && !job->oversized) DecodeAcrossCuts(*job);
    return job;
  }

  // Decodes one piece from the start of job's bytes on, taking in the cut pieces after it as the
  // decoder needs them, until it has given a piece's bytes and passed the closing block that ends the
  // piece, or reached the end of the stream's deflate data. That end must fall on a cut, where the next
  // piece begins; otherwise the piece stays undecoded.
  void DecodeAcrossCuts(TInflateJob& job) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return;
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, inflateEnd);
    GiveOwnRoom(job);
    z.next_out = job.room;
    z.avail_out = static_cast<uInt>(kPiece);
    std::vector<Byte> in = std::move(job.in);
    std::size_t fed = 0;  // bytes of `in` the decoder has been given
    bool last = job.last;
    for (;;) {
      if (z.avail_in == 0 && !(last && fed == in.size())) {
        if (fed == in.size()) {
          std::unique_ptr<TInflateJob> next = Following();
          if (!next) return;
          // What was given stays where the decoder left it: the new bytes go behind.
          const std::size_t used = fed;
          in.insert(in.end(), next->in.begin(), next->in.end());
          last = next->last;
          z.next_in = in.data() + used;
          z.avail_in = static_cast<uInt>(in.size() - used);
          fed = in.size();
          if (in.size() > kMaxCodedPiece + kPiece) return;  // far longer than a piece can be
        } else {
          z.next_in = in.data() + fed;
          z.avail_in = static_cast<uInt>(in.size() - fed);
          fed = in.size();
        }
      }
      const int result = inflate(&z, Z_BLOCK);
      if (result == Z_STREAM_END) {
        // The final block: the stream's last piece, which must use every coded byte.
        if (!last || z.avail_in != 0 || fed != in.size()) return;
        break;
      }
      if (result == Z_BUF_ERROR) {
        if (z.avail_in == 0 && !(last && fed == in.size())) continue;  // wants more coded bytes
        return;  // wants more room (more than a piece), or the coded bytes end early
      }
      if (result != Z_OK) return;
      const bool boundary = (z.data_type & 128) != 0;
      if (boundary && z.total_out == kPiece && z.total_in >= 4) {
        // A piece's bytes are out; the block just passed must be the closing one, ending on a cut.
        const std::size_t at = z.total_in;
        // (Data that merely ends in the mark's bytes is passed: the closing block follows it.)
        const bool closing = in[at - 4] == 0 && in[at - 3] == 0 && in[at - 2] == 0xFF && in[at - 1] == 0xFF;
        if (closing && at == in.size() && !last) break;
      }
    }
    job.inCount.Set(static_cast<Int64>(in.capacity()));
    job.in = std::move(in);
    job.last = last;
    job.produced = z.total_out;
    job.adler = static_cast<uLong>(libdeflate_adler32(1, job.room, job.produced));
    job.decoded = true;
  }
};

TPiecedInflateReader::TPiecedInflateReader(TStream& source, Int64 packedSize, Int64 plainSize, Integer threads,
                                           bool oneBlock)
    : TDecodedReader(plainSize, "A stream being decoded can go back only within its current piece"),
      state_(std::make_unique<TState>(source, packedSize, plainSize)) {
  state_->oneBlock = oneBlock;
  // Pieces decoded ahead run beside the reading thread: no more of them than processors free just now.
  if (threads <= 0) threads = static_cast<Integer>(os::FreeProcessorCount());
  // As the writer does: at most one piece ahead per ten pieces of the stream, so that the pieces in
  // flight (each its coded bytes and a piece's room) stay a small share of what the stream decodes to.
  const Int64 inFlight = std::clamp<Int64>(plainSize / (10 * Int64{kDeflateStreamPieceBytes}), 1, std::max<Integer>(threads, 1));
  state_->inFlight = static_cast<std::size_t>(inFlight);
  state_->crew = std::make_unique<TSQLMemWorkerCrew>(state_->inFlight);
}

TPiecedInflateReader::~TPiecedInflateReader() = default;

bool TPiecedInflateReader::Start() {
  TState& s = *state_;
  // The writer cuts pieces only past its one-go size; a zlib header without a preset dictionary.
  if (s.packedSize < 2 + 4 + 1 || plainSize_ <= static_cast<Int64>(kOneGoBytes)) return false;
  Byte header[2];
  if (s.source.Read(header, 2) != 2) return false;
  if (!IsWritersZlibHeader(header)) return false;
  s.codedLeft = s.packedSize - 2 - 4;
  std::unique_ptr<TInflateJob> first = s.Oldest();
  if (!first || !first->decoded || first->last) return false;
  s.current = std::move(first);
  ShowRoom(s.current->room, s.current->produced);
  s.adler = adler32_combine(s.adler, s.current->adler, static_cast<z_off_t>(s.current->produced));
  return true;
}

// Makes the next piece the current one; false at the end of the stream.
bool TPiecedInflateReader::NextRoom() {
  TState& s = *state_;
  if (s.ended || !s.current) return false;
  if (s.current->last) {
    s.ended = true;
    return false;
  }
  const Int64 before = s.decodedBefore + static_cast<Int64>(s.current->produced);
  std::unique_ptr<TInflateJob> job = s.Oldest();
  if (!job || !job->decoded) RaisePieceError("a piece does not decode");
  const Int64 after = before + static_cast<Int64>(job->produced);
  if (after > plainSize_ || (job->last && after != plainSize_)) RaisePieceError("the stream decodes to another size");
  uLong adler = adler32_combine(s.adler, job->adler, static_cast<z_off_t>(job->produced));
  if (job->last) {
    Byte trailer[4];
    s.source.ReadBuffer(trailer, 4);
    const uLong stored = (uLong{trailer[0]} << 24) | (uLong{trailer[1]} << 16) | (uLong{trailer[2]} << 8) | trailer[3];
    if (stored != adler) RaisePieceError("the stream's check sum differs");
  }
  s.adler = adler;
  s.decodedBefore = before;
  // A shared piece belongs to its holders now; only an unshared one is decoded into again (a room of
  // the body block is never decoded into twice).
  if (s.shared) s.shared.reset();
  else if (!s.current->body) s.spare.push_back({std::move(s.current->out), std::move(s.current->outCount)});
  s.spareIn.push_back({std::move(s.current->in), std::move(s.current->inCount)});
  s.current = std::move(job);
  ShowRoom(s.current->room, s.current->produced);
  return true;
}

Byte* TPiecedInflateReader::ReadInPlace(Integer count, Integer before, std::shared_ptr<THeapBlock>& piece) {
  TState& s = *state_;
  if (count < 0 || before < 0 || !s.current || static_cast<std::size_t>(before) > RoomRead() ||
      static_cast<std::size_t>(count) > RoomLeft())
    return nullptr;
  // A lent block is the borrower's memory from here on: the table that keeps values in it counts it
  // while it holds a share, so the reader stops counting it.
  if (s.current->body) {
    piece = s.current->body;
    s.bodyCount.Clear();
  } else {
    if (!s.shared) {
      s.shared = std::make_shared<THeapBlock>(std::move(s.current->out));
      s.current->outCount.Clear();
    }
    piece = s.shared;
  }
  s.lent = true;
  Byte* at = RoomPlace();
  Pass(static_cast<std::size_t>(count));
  return at;
}

void TPiecedInflateReader::Finish() {
  TState& s = *state_;
  if (!s.current) RaisePieceError("the stream was not started");
  while (NextRoom()) {
  }
  if (s.decodedBefore + static_cast<Int64>(s.current->produced) != plainSize_)
    RaisePieceError("the stream decodes to another size");
}

// A zlib stream coded in pieces on several threads: zlib and the engine's own reader take it back
// byte for byte whatever the data, level and piece count; one piece writes exactly the single coder's
// stream; pieces cost little size; and bad arguments are refused. The stream writer, which codes its
// pieces while the bytes are still being written, makes streams that every reader takes the same way.
#include "engine/foundation/SQLMemParallelDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemCompression.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemDeflate.h"
#include "engine/foundation/SQLMemInflateReader.h"
#include "engine/foundation/SQLMemZlib.h"
#include "tests/engine/foundation/CompressionSamples.h"

namespace {

std::string Pieces(const std::string& data, Byte level, Integer pieces) {
  THeapBlock packed;
  Integer size = 0;
  DeflateZlibCompressPieces(data.data(), static_cast<Integer>(data.size()), level, pieces, packed, size);
  EXPECT_EQ(packed.Size(), static_cast<std::size_t>(size));
  return std::string(reinterpret_cast<const char*>(packed.Data()), packed.Size());
}

// Hungarian text of at least `size` bytes, of samples seeded in turn from seed up to seed + seeds - 1,
// so that a long text is not one sample over and over.
std::string SampledText(std::size_t size, std::uint64_t seed, int seeds) {
  std::string text;
  for (int i = 0; text.size() < size; ++i)
    text += samples::HungarianText(300000, seed + static_cast<std::uint64_t>(i % seeds));
  return text;
}

// zlib's streaming decoder, fed in small portions so that piece joints fall inside and between them.
std::string ZlibInflate(const std::string& packed, std::size_t expected) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  std::string out(expected + 16, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int result = Z_OK;
  for (std::size_t at = 0; result == Z_OK && at < packed.size(); at += 1000) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()) + at);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(1000, packed.size() - at));
    result = inflate(&z, Z_NO_FLUSH);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

TEST(ParallelDeflate, ZlibAndTheEngineReadEveryPiecedStream) {
  // Text, incompressible noise (stored blocks) and long runs (tiny pieces) end their pieces at every
  // bit position of a byte, so the joints need both one and two bytes of stored-block header.
  const std::string text = samples::HungarianText(300000);
  const std::string mixed = samples::EnglishText(90000) + samples::RandomBytes(70000) + std::string(50000, 'a') +
                            samples::RecordBinary(60000);
  const struct {
    const char* name;
    const std::string& data;
    Byte level;
    Integer pieces;
  } cases[] = {
      {"text, two pieces, level 9", text, 9, 2},
      {"text, seven pieces, level 6", text, 6, 7},
      {"text, many small pieces, level 1", text, 1, 97},
      {"text, stored, three pieces", text, 0, 3},
      {"mixed data, many pieces, level 9", mixed, 9, 64},
      {"mixed data, five pieces, level 4", mixed, 4, 5},
      {"one byte per piece", text.substr(0, 40), 9, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = Pieces(c.data, c.level, c.pieces);
    EXPECT_EQ(ZlibInflate(packed, c.data.size()), c.data);
    THeapBlock back;
    Integer size = static_cast<Integer>(c.data.size());
    ASSERT_TRUE(DecompressBuffer(1, packed.data(), static_cast<Integer>(packed.size()), size, back));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Data()), back.Size()), c.data);
    // The trailer is the Adler-32 of the whole input.
    const uLong adler = adler32(1, reinterpret_cast<const Bytef*>(c.data.data()), static_cast<uInt>(c.data.size()));
    const auto tail = reinterpret_cast<const unsigned char*>(packed.data() + packed.size() - 4);
    EXPECT_EQ((uLong{tail[0]} << 24) | (uLong{tail[1]} << 16) | (uLong{tail[2]} << 8) | tail[3], adler);
  }
}

TEST(ParallelDeflate, OnePieceIsTheSingleCoderStreamAndPiecesCostLittle) {
  const std::string text = samples::HungarianText(3 * 1024 * 1024, 9);
  for (Byte level : {Byte{1}, Byte{9}}) {
    SCOPED_TRACE(static_cast<int>(level));
    THeapBlock single;
    Integer singleSize = 0;
    DeflateZlibCompress(text.data(), static_cast<Integer>(text.size()), level, single, singleSize);
    EXPECT_EQ(Pieces(text, level, 1), std::string(reinterpret_cast<const char*>(single.Data()), single.Size()));
    // Pieces of a megabyte start without the history before them: well within 1 % of the one stream.
    const std::string pieced = Pieces(text, level, 3);
    EXPECT_LT(static_cast<double>(pieced.size()), 1.01 * singleSize);
  }
}

// zlib's own stream with sync flushes every 700 000 bytes: the same marks, but pieces that reach back
// into the ones before them.
std::string ZlibSyncFlushed(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 6), Z_OK);
  std::string out(compressBound(static_cast<uLong>(data.size())) + 1000, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  for (std::size_t at = 0; at < data.size(); at += 700000) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()) + at);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(700000, data.size() - at));
    EXPECT_EQ(deflate(&z, at + 700000 >= data.size() ? Z_FINISH : Z_SYNC_FLUSH), at + 700000 >= data.size() ? Z_STREAM_END : Z_OK);
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(ParallelDeflate, PiecesAreReadBackOnSeveralThreadsAndAnythingElseInOneGo) {
  // Four pieces of the writer's least size; copies further apart than the deflate window, so that
  // generating the text costs little.
  std::string text;
  for (int i = 0; i < 29; ++i) text += samples::HungarianText(300000, 20 + static_cast<std::uint64_t>(i % 5));
  ASSERT_GE(text.size(), 4u * kMinDeflatePieceBytes);
  std::string marked = text;  // the joint's bytes inside incompressible data, stored as they are
  const std::string noise = samples::RandomBytes(200000);
  marked.replace(1000000, noise.size(), noise);
  marked.replace(1100000, 4, std::string("\0\0\xFF\xFF", 4));
  const std::string fourPieces = Pieces(text, 1, 4);
  std::string damaged = fourPieces;
  damaged[damaged.size() / 3] ^= 0x20;
  const struct {
    const char* name;
    const std::string& data;
    std::string packed;
    TPiecedInflateResult result;
    bool readable;
  } cases[] = {
      {"four pieces", text, fourPieces, TPiecedInflateResult::Done, true},
      {"two pieces, level 6", text, Pieces(text, 6, 2), TPiecedInflateResult::Done, true},
      {"two pieces, a mark in the stored data", marked, Pieces(marked, 1, 2), TPiecedInflateResult::NotPieced, true},
      {"one piece", text, Pieces(text, 1, 1), TPiecedInflateResult::NotPieced, true},
      {"zlib's sync flushes", text, ZlibSyncFlushed(text), TPiecedInflateResult::NotPieced, true},
      {"a damaged piece", text, damaged, TPiecedInflateResult::NotPieced, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THeapBlock out;
    EXPECT_EQ(InflateZlibPieces(c.packed.data(), static_cast<Integer>(c.packed.size()), static_cast<Integer>(c.data.size()), out),
              c.result);
    if (c.result == TPiecedInflateResult::Done) {
      EXPECT_TRUE(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()) == c.data);
    } else {
      EXPECT_TRUE(out.Empty());
    }
    // The engine's reader takes every intact stream, whichever way.
    Integer size = static_cast<Integer>(c.data.size());
    EXPECT_EQ(DecompressBuffer(1, c.packed.data(), static_cast<Integer>(c.packed.size()), size, out), c.readable);
    if (c.readable) {
      EXPECT_TRUE(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()) == c.data);
    }
  }
}

TEST(ParallelDeflate, PieceCountFollowsSizeAndThreads) {
  const Integer piece = kMinDeflatePieceBytes;
  const struct {
    Integer size, threads, pieces;
  } cases[] = {{1, 8, 1}, {piece - 1, 8, 1}, {2 * piece, 8, 2}, {2 * piece - 1, 8, 1},
               {20 * piece, 8, 8}, {20 * piece, 2, 2}, {20 * piece, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(DeflatePieceCount(c.size, c.threads), c.pieces) << c.size << " bytes, " << c.threads << " threads";
  EXPECT_GE(DeflatePieceCount(20 * piece, 0), 1);
}

// The data written through the stream writer in portions of `portion` bytes, into a memory stream
// after a few bytes of its own (the writer appends where the target stands).
std::string Streamed(const std::string& data, Byte level, Integer threads, std::size_t portion, Int64 expected = 0) {
  TMemoryStream target;
  target.WriteBuffer("head", 4);
  Int64 packedSize = 0;
  {
    TPiecedDeflateWriter writer(target, level, threads, expected);
    for (std::size_t at = 0; at < data.size(); at += portion) {
      const auto n = static_cast<Integer>(std::min(portion, data.size() - at));
      EXPECT_EQ(writer.Write(data.data() + at, n), n);
    }
    EXPECT_EQ(writer.GetSize(), static_cast<Int64>(data.size()));
    packedSize = writer.Finish();
  }
  EXPECT_EQ(target.GetSize(), 4 + packedSize);
  return std::string(static_cast<const char*>(target.Memory()) + 4, static_cast<std::size_t>(packedSize));
}

TEST(ParallelDeflate, StreamWriterCodesWhileWritingAndEveryReaderTakesItBack) {
  constexpr std::size_t piece = kDeflateStreamPieceBytes;
  constexpr std::size_t oneGo = 2 * static_cast<std::size_t>(kMinDeflatePieceBytes);
  const std::string text = SampledText(oneGo + 3 * piece + 12345, 30, 4);
  const std::string mixed = text.substr(0, oneGo) + samples::RandomBytes(piece + 7) + std::string(piece, 'a');
  const struct {
    const char* name;
    std::string data;
    Byte level;
    Integer threads;
    std::size_t portion;
    Int64 expected;  // the size the writer is told to expect (0: none)
    bool pieced;
  } cases[] = {
      {"small, one go", text.substr(0, 100000), 9, 4, 777, 0, false},
      {"exactly the one-go size", text.substr(0, oneGo), 6, 4, 65536, 0, false},
      {"one byte past the one-go size", text.substr(0, oneGo + 1), 6, 4, 65536, 0, true},
      {"expected past the one-go size: pieces from the start", text.substr(0, oneGo), 6, 4, 65536, oneGo + 1, true},
      {"many pieces, odd portions, level 9", text, 9, 3, 100003, 0, true},
      {"many pieces, few at a time for the expected size", text, 9, 8, 100003, static_cast<Int64>(text.size()), true},
      {"a piece's bytes exactly, one thread at a time", text.substr(0, oneGo + piece), 1, 1, piece, 0, true},
      {"noise and runs, one large portion", mixed, 4, 8, mixed.size(), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = Streamed(c.data, c.level, c.threads, c.portion, c.expected);
    EXPECT_TRUE(ZlibInflate(packed, c.data.size()) == c.data);
    if (!c.pieced) {
      THeapBlock single;
      Integer singleSize = 0;
      DeflateZlibCompress(c.data.data(), static_cast<Integer>(c.data.size()), c.level, single, singleSize);
      EXPECT_TRUE(packed == std::string(reinterpret_cast<const char*>(single.Data()), single.Size()))
          << "the one-go stream is the single coder's";
    }
    // The pieces are found again and read back on several threads.
    THeapBlock out;
    EXPECT_EQ(InflateZlibPieces(packed.data(), static_cast<Integer>(packed.size()), static_cast<Integer>(c.data.size()), out),
              c.pieced ? TPiecedInflateResult::Done : TPiecedInflateResult::NotPieced);
    if (c.pieced) {
      EXPECT_TRUE(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()) == c.data);
    }
  }
  // The bytes do not depend on how many pieces are coded at once: what one diary wrote, any other reads
  // and writes again the same.
  EXPECT_TRUE(Streamed(text, 1, 1, 100003) == Streamed(text, 1, 8, 100003));
  // The stream writer's pieces cost little beside one stream of the whole.
  THeapBlock single;
  Integer singleSize = 0;
  DeflateZlibCompress(text.data(), static_cast<Integer>(text.size()), 9, single, singleSize);
  EXPECT_LT(static_cast<double>(Streamed(text, 9, 4, 1 << 16).size()), 1.01 * singleSize);
}

TEST(ParallelDeflate, StreamWriterRefusesWhatItCannotWrite) {
  TMemoryStream target;
  EXPECT_THROW(TPiecedDeflateWriter(target, 10, 2), ECompressionError);
  TPiecedDeflateWriter empty(target, 9, 2);
  EXPECT_THROW(empty.Finish(), ECompressionError);
  TPiecedDeflateWriter writer(target, 9, 2);
  writer.WriteBuffer("abc", 3);
  EXPECT_EQ(writer.GetPosition(), 3);
  EXPECT_THROW(writer.Seek(Int64{0}, TSeekOrigin::soBeginning), EStreamError) << "only appends";
  EXPECT_GT(writer.Finish(), 0);
  EXPECT_THROW(writer.WriteBuffer("d", 1), EStreamError) << "closed";
  // A writer left unfinished while pieces are being coded waits for them as it goes.
  const std::string text = samples::HungarianText(3 * kMinDeflatePieceBytes, 7);
  {
    TMemoryStream abandoned;
    TPiecedDeflateWriter unfinished(abandoned, 9, 4);
    unfinished.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
  }
}

TEST(ParallelDeflate, BadArgumentsAreRefused) {
  const std::string text = samples::EnglishText(1000);
  THeapBlock out;
  Integer size = 0;
  EXPECT_THROW(DeflateZlibCompressPieces(text.data(), 1000, 10, 2, out, size), ECompressionError);
  EXPECT_THROW(DeflateZlibCompressPieces(text.data(), 1000, 9, 0, out, size), ECompressionError);
  EXPECT_THROW(DeflateZlibCompressPieces(text.data(), 1000, 9, 1001, out, size), ECompressionError);
  EXPECT_THROW(DeflateZlibCompressPieces(text.data(), 0, 9, 2, out, size), ECompressionError);
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(size, 0);
}

}  // namespace

namespace {

// Reads a stream back through the piece reader in portions of the given size: the bytes it gave, or
// the error it raised ("" when none).
struct ReaderRun {
  bool started = false;
  std::string out;
  std::string error;
};

ReaderRun ReadPieces(const std::string& packed, Int64 plainSize, Integer threads, std::size_t portion) {
  TMemoryStream source;
  source.WriteBuffer("head", 4);
  source.WriteBuffer(packed.data(), static_cast<Integer>(packed.size()));
  source.WriteBuffer("tail", 4);
  source.Seek(Int64{4}, TSeekOrigin::soBeginning);
  ReaderRun run;
  TPiecedInflateReader reader(source, static_cast<Int64>(packed.size()), plainSize, threads);
  try {
    run.started = reader.Start();
    if (!run.started) return run;
    std::string part(portion, '\0');
    while (const Integer n = reader.Read(part.data(), static_cast<Integer>(portion))) run.out.append(part, 0, n);
    reader.Finish();
    EXPECT_EQ(source.GetPosition(), 4 + static_cast<Int64>(packed.size())) << "the source stands after the stream";
  } catch (const ECompressionError& e) {
    run.error = e.Message();
  }
  EXPECT_LE(run.out.size(), static_cast<std::size_t>(plainSize)) << "never more than the stream's plain size";
  return run;
}

// A stream that holds just the packed bytes, positioned at their start.
void FillFromStart(TMemoryStream& source, const std::string& packed) {
  source.WriteBuffer(packed.data(), static_cast<Integer>(packed.size()));
  source.Seek(Int64{0}, TSeekOrigin::soBeginning);
}

// A value a reader lent: where it stands in the plain stream, its bytes, and the piece they lie in.
struct Lent {
  std::size_t at;
  const Byte* bytes;
  std::shared_ptr<THeapBlock> piece;
};

}  // namespace

// The stream writer's pieces are decoded as they are read: the bytes come back whatever the portions,
// also when the coded bytes hold what looks like a joint (level 0 stores the input, and the input here
// is full of the joint's four bytes). Streams in any other cut are left to the one-go readers, and a
// damaged stream raises instead of ending as if it were whole.
TEST(ParallelDeflate, StreamReaderGivesThePiecesBackAsTheyAreRead) {
  constexpr std::size_t piece = kDeflateStreamPieceBytes;
  const std::string text = SampledText(5 * piece + 4321, 40, 3);
  std::string marks;
  while (marks.size() < 5 * piece + 99) marks += std::string("\0\0\xFF\xFFjoint?", 10) + samples::RandomBytes(97, marks.size());
  const struct {
    const char* name;
    const std::string& data;
    Byte level;
    Integer threads;
    std::size_t portion;
  } cases[] = {
      {"text, level 9, three threads, odd portions", text, 9, 3, 77777},
      {"text, level 6, one thread, one byte more than a piece", text, 6, 1, piece + 1},
      {"joint marks stored in the data, level 0", marks, 0, 4, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = Streamed(c.data, c.level, 4, 1 << 16);
    const ReaderRun run = ReadPieces(packed, static_cast<Int64>(c.data.size()), c.threads, c.portion);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(run.out == c.data);
  }

  // Streams in another cut: coded in one go, or in equal shares of the whole.
  const std::string oneGo = [&] {
    THeapBlock single;
    Integer size = 0;
    DeflateZlibCompress(text.data(), static_cast<Integer>(text.size()), 9, single, size);
    return std::string(reinterpret_cast<const char*>(single.Data()), single.Size());
  }();
  EXPECT_FALSE(ReadPieces(oneGo, static_cast<Int64>(text.size()), 2, 4096).started);
  EXPECT_FALSE(ReadPieces(Pieces(text, 9, 2), static_cast<Int64>(text.size()), 2, 4096).started);

  // Damage: each raises before the reading ends. (A damaged piece that still decodes to a piece's size
  // is found by the check sum at the end, so its bytes may have been given by then.)
  const std::string packed = Streamed(text, 9, 4, 1 << 16);
  const auto plain = static_cast<Int64>(text.size());
  const struct {
    const char* name;
    std::string packed;
    Int64 plainSize;
  } damaged[] = {
      {"a byte in the third piece", [&] { std::string p = packed; p[p.size() / 2] ^= 0x10; return p; }(), plain},
      {"the Adler-32 trailer", [&] { std::string p = packed; p.back() ^= 0x01; return p; }(), plain},
      {"a plain size one byte short", packed, plain - 1},
      {"a plain size one byte long", packed, plain + 1},
      {"a plain size a piece short", packed, plain - static_cast<Int64>(piece)},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    const ReaderRun run = ReadPieces(d.packed, d.plainSize, 3, 65536);
    ASSERT_TRUE(run.started);
    EXPECT_NE(run.error, "");
  }
}

// A reader lends the piece it is reading: the bytes lent lie in the piece, stay as they were decoded
// after the reader has gone on and is gone, and are read past as Read would read them. Bytes that run
// past the piece, or whose `before` bytes do not lie in it, are not lent and nothing is read.
TEST(ParallelDeflate, StreamReaderLendsThePieceBeingReadAndNeverDecodesIntoItAgain) {
  const std::string text = SampledText(4 * kDeflateStreamPieceBytes + 777, 70, 3);
  const std::string packed = Streamed(text, 9, 4, 1 << 16);
  std::vector<Lent> lent;
  std::string out;
  int refused = 0;
  {
    TMemoryStream source;
    FillFromStart(source, packed);
    TPiecedInflateReader reader(source, static_cast<Int64>(packed.size()), static_cast<Int64>(text.size()), 3);
    ASSERT_TRUE(reader.Start());
    std::shared_ptr<THeapBlock> none;
    EXPECT_EQ(reader.ReadInPlace(10, 1, none), nullptr) << "nothing of the piece read before";
    EXPECT_EQ(reader.GetPosition(), 0);
    std::string head(20, '\0');
    for (;;) {
      const Integer n = reader.Read(head.data(), 20);
      out.append(head, 0, static_cast<std::size_t>(n));
      if (n < 20) break;
      constexpr Integer kValue = 7001;
      std::shared_ptr<THeapBlock> piece;
      const std::size_t at = out.size();
      if (Byte* bytes = reader.ReadInPlace(kValue, 12, piece)) {
        ASSERT_NE(piece, nullptr);
        ASSERT_GE(bytes - 12, piece->Data());
        ASSERT_LE(bytes + kValue, piece->Data() + piece->Size());
        out.append(reinterpret_cast<const char*>(bytes), kValue);
        std::memset(bytes - 12, 0xEE, 12);  // the caller may write over the bytes before
        lent.push_back({at, bytes, std::move(piece)});
      } else {
        ++refused;
        EXPECT_EQ(reader.GetPosition(), static_cast<Int64>(at)) << "nothing read";
        std::string value(kValue, '\0');
        out.append(value, 0, static_cast<std::size_t>(reader.Read(value.data(), kValue)));
      }
    }
    reader.Finish();
  }
  EXPECT_TRUE(out == text);
  EXPECT_GE(refused, 4) << "a value across each joint is read, not lent";
  ASSERT_GT(lent.size(), 500u);
  for (const Lent& l : lent) {
    ASSERT_TRUE(std::memcmp(l.bytes, text.data() + l.at, 7001) == 0) << "lent at " << l.at;
    EXPECT_GT(l.piece.use_count(), 1) << "the reader's share is gone; the lent ones are shared";
  }
  EXPECT_EQ(lent.back().piece.use_count(), static_cast<long>(std::count_if(lent.begin(), lent.end(), [&](const Lent& l) {
              return l.piece == lent.back().piece;
            })));
}

// Once a piece has been lent, the pieces after it are decoded side by side into one block, in stream
// order: a value lent from any of them lies in that block at its distance in the stream from the others,
// and the block (of several pieces, so that the system may map it in huge pages) is shared by them all.
// Before the first lend nothing changes: a stream nobody lends from never holds such a block.
TEST(ParallelDeflate, StreamReaderDecodesThePiecesAfterALentOneIntoOneBlock) {
  const std::string text = SampledText(8 * kDeflateStreamPieceBytes + 777, 90, 3);
  const std::string packed = Streamed(text, 6, 4, 1 << 16);
  constexpr std::size_t kPiece = kDeflateStreamPieceBytes;
  constexpr Integer kValue = 5003;
  std::vector<Lent> lent;
  std::string out;
  {
    TMemoryStream source;
    FillFromStart(source, packed);
    TPiecedInflateReader reader(source, static_cast<Int64>(packed.size()), static_cast<Int64>(text.size()), 3);
    ASSERT_TRUE(reader.Start());
    std::string head(16, '\0');
    for (;;) {
      const Integer n = reader.Read(head.data(), 16);
      out.append(head, 0, static_cast<std::size_t>(n));
      if (n < 16) break;
      std::shared_ptr<THeapBlock> piece;
      const std::size_t at = out.size();
      if (Byte* bytes = reader.ReadInPlace(kValue, 0, piece)) {
        out.append(reinterpret_cast<const char*>(bytes), kValue);
        lent.push_back({at, bytes, std::move(piece)});
      } else {
        std::string value(kValue, '\0');
        out.append(value, 0, static_cast<std::size_t>(reader.Read(value.data(), kValue)));
      }
    }
    reader.Finish();
  }
  ASSERT_TRUE(out == text);
  ASSERT_FALSE(lent.empty());
  const Lent& last = lent.back();
  ASSERT_GE(last.piece->Size(), 4 * kPiece) << "the later pieces share one block of several pieces";
  std::size_t inBlock = 0;
  for (const Lent& l : lent) {
    if (l.at < 3 * kPiece) continue;  // the pieces decoded before the first lend keep rooms of their own
    SCOPED_TRACE(l.at);
    ASSERT_EQ(l.piece, last.piece);
    EXPECT_EQ(l.bytes - last.bytes, static_cast<std::ptrdiff_t>(l.at) - static_cast<std::ptrdiff_t>(last.at))
        << "side by side in stream order";
    EXPECT_TRUE(std::memcmp(l.bytes, text.data() + l.at, kValue) == 0);
    ++inBlock;
  }
  EXPECT_GT(inBlock, 4 * kPiece / (kValue + 16));
  EXPECT_EQ(last.piece.use_count(), static_cast<long>(inBlock + std::count_if(lent.begin(), lent.end(), [&](const Lent& l) {
                                                         return l.at < 3 * kPiece && l.piece == last.piece;
                                                       })))
      << "the reader's share is gone";
}

// Both readers of a zlib stream, coded in one go or in the writer's pieces, move alike: forward over
// decoded bytes, back only within the room (the piece) being read. A room that does not decode gives
// none of its bytes, also to a read after its error (a damage that still decodes is found later, by the
// sizes or the check sum, so bytes before that room may differ from what was coded).
using StreamReaders = EngineBlocksTest;

// Both readers of a zlib stream, coded in one go or in the writer's pieces, move alike: forward over
// decoded bytes, back only within the room (the piece) being read. A room that does not decode gives
// none of its bytes, also to a read after its error (a damage that still decodes is found later, by the
// sizes or the check sum, so bytes before that room may differ from what was coded).
TEST_F(StreamReaders, BothMoveAlikeAndGiveNothingOfARoomThatFails) {
  const std::string text = SampledText(5 * kDeflateStreamPieceBytes + 999, 50, 2);
  const auto plain = static_cast<Int64>(text.size());
  THeapBlock single;
  Integer singleSize = 0;
  DeflateZlibCompress(text.data(), static_cast<Integer>(plain), 6, single, singleSize);
  const std::string oneGo(reinterpret_cast<const char*>(single.Data()), single.Size());
  const std::string pieced = Streamed(text, 6, 2, 1 << 16);
  struct Opened {
    TMemoryStream source;
    std::unique_ptr<TStream> reader;
  };
  const auto open = [plain](Opened& o, const std::string& packed, bool inPieces) {
    o.source.WriteBuffer(packed.data(), static_cast<Integer>(packed.size()));
    o.source.Seek(Int64{0}, TSeekOrigin::soBeginning);
    const auto packedSize = static_cast<Int64>(packed.size());
    if (!inPieces) {
      o.reader = std::make_unique<TZlibInflateReader>(o.source, packedSize, plain);
      return;
    }
    auto reader = std::make_unique<TPiecedInflateReader>(o.source, packedSize, plain, 2);
    if (reader->Start()) o.reader = std::move(reader);
  };
  const auto read = [](TStream& reader, std::size_t count) {
    std::string bytes(count, '\0');
    bytes.resize(static_cast<std::size_t>(reader.Read(bytes.data(), static_cast<Integer>(count))));
    return bytes;
  };
  for (const bool inPieces : {false, true}) {
    SCOPED_TRACE(inPieces ? "in pieces" : "in one go");
    Opened o;
    open(o, inPieces ? pieced : oneGo, inPieces);
    ASSERT_NE(o.reader, nullptr);
    TStream& reader = *o.reader;
    EXPECT_EQ(reader.GetSize(), plain);
    EXPECT_EQ(read(reader, 1000), text.substr(0, 1000));
    EXPECT_EQ(reader.Seek(Int64{-600}, TSeekOrigin::soCurrent), 400) << "back within the first room";
    EXPECT_EQ(read(reader, 10), text.substr(400, 10));
    EXPECT_EQ(reader.Seek(Int64{-5}, TSeekOrigin::soEnd), plain - 5) << "forward over every room but the last";
    EXPECT_EQ(read(reader, 100), text.substr(static_cast<std::size_t>(plain - 5)));
    EXPECT_EQ(read(reader, 100), "") << "nothing past the end";
    EXPECT_THROW(reader.Seek(Int64{0}, TSeekOrigin::soBeginning), EStreamError) << "back out of the last room";
  }

  for (const bool inPieces : {false, true}) {
    SCOPED_TRACE(inPieces ? "damaged, in pieces" : "damaged, in one go");
    std::string damaged = inPieces ? pieced : oneGo;
    damaged[damaged.size() * 9 / 10] ^= 0x40;
    Opened o;
    open(o, damaged, inPieces);
    ASSERT_NE(o.reader, nullptr);
    std::string got;
    bool failed = false;
    try {
      for (std::string part; !(part = read(*o.reader, 65536)).empty();) got += part;
    } catch (const ECompressionError&) {
      failed = true;
    }
    ASSERT_TRUE(failed);
    std::string after;
    try {
      after = read(*o.reader, 65536);
    } catch (const ECompressionError&) {
    }
    EXPECT_EQ(after.size(), 0u) << "a read after the error gives nothing of the room that failed";
  }
}

// The compressed data file and plain zlib: the body the writer compresses is one zlib stream that zlib
// itself inflates, a body compressed by zlib at any level loads, and a damaged body is refused with the
// body's read error whichever way the damage falls.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/ZlibReference.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemParallelDeflate.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemTableStream.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/TableStreamTestSupport.h"

namespace {

using TableStreamZlib = EngineBlocksTest;

// Header, the four-byte name "fans" and the object-id value come before the body.
constexpr std::size_t kBodyAt = 43 + 4 + 8;

std::string Inflate(const std::string& packed, std::size_t size) {
  std::string out(size + 1, '\0');
  uLongf produced = static_cast<uLongf>(out.size());
  const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                                reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
  EXPECT_EQ(result, Z_OK);
  out.resize(produced);
  return out;
}

// A compressed stream of the table with another body in place of its own: the header's two sizes are set
// for it.
std::string WithBody(std::string saved, const std::string& packed, Int64 uncompressedSize) {
  saved.resize(kBodyAt);
  StoreValue<Int64>(reinterpret_cast<Byte*>(saved.data()) + 20, uncompressedSize);
  StoreValue<Integer>(reinterpret_cast<Byte*>(saved.data()) + 36, static_cast<Integer>(packed.size()));
  return saved + packed;
}

// The table saved with zlib 9 by the given number of coding threads (the setting is restored).
std::string SavedOnThreads(StreamTable& table, Integer threads) {
  struct Setting {
    Integer before = CompressionThreads;
    ~Setting() { CompressionThreads = before; }
  } setting;
  CompressionThreads = threads;
  return SaveTable(table, 1, 9);
}

// The body of a compressed stream as zlib inflates it, checked to be the size the header gives.
std::string InflatedBody(const std::string& saved) {
  const Int64 size = LoadValue<Int64>(reinterpret_cast<const Byte*>(saved.data()) + 20);
  EXPECT_EQ(LoadValue<Integer>(reinterpret_cast<const Byte*>(saved.data()) + 36), static_cast<Integer>(saved.size() - kBodyAt));
  const std::string body = Inflate(saved.substr(kBodyAt), static_cast<std::size_t>(size));
  EXPECT_EQ(static_cast<Int64>(body.size()), size);
  return body;
}

TEST_F(TableStreamZlib, WrittenBodyIsOneStreamThatZlibInflates) {
  StreamTable source;
  BuildDiary(source, 400, 2500, 63);
  // The stored form's body holds the same records; only its BLOB positions count from the stream's start.
  const std::size_t storedBody = SaveTable(source, 0).size() - kBodyAt;
  std::string first;
  for (Byte level : {Byte{1}, Byte{6}, Byte{9}}) {
    SCOPED_TRACE(static_cast<int>(level));
    const std::string saved = SaveTable(source, 1, level);
    const std::string body = InflatedBody(saved);
    EXPECT_EQ(body.size(), storedBody);
    if (first.empty()) first = body;
    EXPECT_EQ(body, first) << "every level codes the same body";
    EXPECT_LT(saved.size() - kBodyAt, storedBody / 2);
  }
}

TEST_F(TableStreamZlib, BodyCompressedByZlibLoads) {
  StreamTable source;
  BuildDiary(source, 400, 2500, 64);
  const std::string stored = SaveTable(source, 0);
  const std::string saved = SaveTable(source, 1, 9);
  const std::string body = InflatedBody(saved);
  for (int level : {1, 6, 9}) {
    SCOPED_TRACE(level);
    const std::string file = WithBody(saved, ZlibCompress(body, level), static_cast<Int64>(body.size()));
    StreamTable loaded;
    EXPECT_EQ(LoadTable(loaded, file), static_cast<Int64>(file.size()));
    EXPECT_EQ(SaveTable(loaded, 0), stored) << "the loaded table is the saved one, record for record";
  }
}

// A body large enough for pieces, saved on one thread (one stream, as every earlier file was written) and
// on several (pieces joined into one stream): zlib inflates both to the same body, the table loads back
// from both, and the pieced file is within 1 % of the one-stream file's size.
TEST_F(TableStreamZlib, BodySavedInPiecesIsOneStreamAndLoads) {
  StreamTable source;
  BuildDiary(source, 7000, 2500, 66);
  const std::string stored = SaveTable(source, 0);
  ASSERT_GT(stored.size(), 3u * kMinDeflatePieceBytes) << "too small a table for three pieces";
  std::string oneStream;
  for (Integer threads : {1, 3}) {
    SCOPED_TRACE(threads);
    const std::string saved = SavedOnThreads(source, threads);
    const std::string body = InflatedBody(saved);
    EXPECT_EQ(body.size(), stored.size() - kBodyAt);
    // A joint between pieces is an empty stored block (bytes 00 00 FF FF); one stream of text has none.
    const bool joined = saved.find(std::string("\0\0\xFF\xFF", 4), kBodyAt) != std::string::npos;
    EXPECT_EQ(joined, threads > 1);
    StreamTable loaded;
    EXPECT_EQ(LoadTable(loaded, saved), static_cast<Int64>(saved.size()));
    EXPECT_EQ(SaveTable(loaded, 0), stored) << "the loaded table is the saved one, record for record";
    if (threads == 1) oneStream = saved;
    else EXPECT_LT(static_cast<double>(saved.size()), 1.01 * static_cast<double>(oneStream.size()));
  }
}

// A body saved in pieces is decoded piece by piece while the table is built from it: damage anywhere
// in it is still refused with the body's read error.
TEST_F(TableStreamZlib, DamagedPiecedBodyIsRefusedWithTheBodysReadError) {
  StreamTable source;
  BuildDiary(source, 7000, 2500, 67);
  const std::string saved = SavedOnThreads(source, 3);
  const Int64 bodySize = LoadValue<Int64>(reinterpret_cast<const Byte*>(saved.data()) + 20);
  const std::string packed = saved.substr(kBodyAt);
  ASSERT_GT(bodySize, 5 * kDeflateStreamPieceBytes) << "too small a table for pieces";
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a byte of the fourth piece", [&] { std::string f = saved; f[kBodyAt + packed.size() / 2] ^= 0x10; return f; }()},
      {"the Adler-32 trailer", [&] { std::string f = saved; f[saved.size() - 1] ^= 0x01; return f; }()},
      {"a plain size one byte short", WithBody(saved, packed, bodySize - 1)},
      {"a plain size one byte long", WithBody(saved, packed, bodySize + 1)},
      {"the last piece cut", WithBody(saved, packed.substr(0, packed.size() - 1000), bodySize)},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadOutcome(c.file), SQLMemCode::TableStreamDecompressFailed) << c.name;
}

TEST_F(TableStreamZlib, DamagedBodyIsRefusedWithTheBodysReadError) {
  StreamTable source;
  BuildDiary(source, 200, 2000, 65);
  const std::string saved = SaveTable(source, 1, 9);
  const std::string body = InflatedBody(saved);
  const std::size_t packedSize = saved.size() - kBodyAt;
  // A zlib header that asks for a preset dictionary, with its check bits made right again.
  std::string dictionary = saved;
  dictionary[kBodyAt + 1] = static_cast<char>((static_cast<Byte>(dictionary[kBodyAt + 1]) | 0x20) & 0xE0);
  const unsigned head = static_cast<Byte>(dictionary[kBodyAt]) * 256u + static_cast<Byte>(dictionary[kBodyAt + 1]);
  dictionary[kBodyAt + 1] = static_cast<char>(static_cast<Byte>(dictionary[kBodyAt + 1]) + (31 - head % 31) % 31);
  std::string packedLonger = ZlibCompress(body + "more bytes than the header says", 9);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a byte of the deflate data", [&] { std::string f = saved; f[kBodyAt + packedSize / 2] ^= 0x10; return f; }()},
      {"the Adler-32 trailer", [&] { std::string f = saved; f[saved.size() - 1] ^= 0x01; return f; }()},
      {"the compression method", [&] { std::string f = saved; f[kBodyAt] = 0x79; return f; }()},
      {"a preset dictionary", dictionary},
      {"a body longer than the header says", WithBody(saved, packedLonger, static_cast<Int64>(body.size()))},
      {"a body shorter than the header says", WithBody(saved, ZlibCompress(body, 9), static_cast<Int64>(body.size()) + 1)},
      {"the stream cut before its end", [&] {
         std::string f = WithBody(saved, saved.substr(kBodyAt, packedSize - 5), static_cast<Int64>(body.size()));
         return f + std::string(5, '\0');
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadOutcome(c.file), SQLMemCode::TableStreamDecompressFailed) << c.name;
}

// A file as a load reads it: bytes held here, read through a stream that counts what is read.
class CountingFile : public TStream {
 public:
  explicit CountingFile(const std::string& bytes) : bytes_(bytes) {}
  using TStream::Seek;
  Integer Read(void* buffer, Integer count) override {
    const Int64 n = std::clamp<Int64>(static_cast<Int64>(bytes_.size()) - position_, 0, count);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    read_ += n;
    return static_cast<Integer>(n);
  }
  Integer Write(const void*, Integer) override { return 0; }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    position_ = SeekTarget(offset, origin, position_, static_cast<Int64>(bytes_.size()));
    return position_;
  }
  Int64 GetSize() override { return static_cast<Int64>(bytes_.size()); }
  Int64 BytesRead() const { return read_; }

 private:
  const std::string& bytes_;
  Int64 position_ = 0;
  Int64 read_ = 0;
};

// The load's progress moves through every phase of both forms of a zlib body, the one coded in one go
// (as a save on one thread and every earlier version wrote it) and the one in pieces: the file is read
// once, as the fraction grows (a body coded in one go is not first read whole in search of pieces it
// does not have), and no phase passes without the fraction moving (its decoding included).
TEST_F(TableStreamZlib, LoadProgressMovesThroughEveryPhaseOfBothForms) {
  StreamTable source;
  BuildDiary(source, 7000, 2500, 68);
  for (Integer threads : {1, 3}) {
    SCOPED_TRACE(threads == 1 ? "one stream" : "pieces");
    const std::string saved = SavedOnThreads(source, threads);
    CountingFile file(saved);
    TSQLMemTableStreamHeader header;
    ReadTableStreamHeader(file, header);
    std::vector<std::pair<double, Int64>> reports;  // fraction, bytes read by then
    StreamTable loaded;
    loaded.name = header.TableName;
    LoadTableStreamBody(file, header, loaded, [&](double f) { reports.emplace_back(f, file.BytesRead()); });
    // Once, but for the first piece's worth (read in chunks) that the search for pieces looks at.
    const auto size = static_cast<Int64>(saved.size());
    EXPECT_LE(file.BytesRead(), size + kDeflateStreamPieceBytes * 3 / 2) << "the file is read once";
    ASSERT_FALSE(reports.empty());
    EXPECT_LT(reports.front().second, size) << "the fraction moves before the whole file is read";
    EXPECT_LE(reports.front().first, 0.1);
    EXPECT_DOUBLE_EQ(reports.back().first, 1.0);
    double step = 0;
    for (std::size_t i = 1; i < reports.size(); ++i) step = std::max(step, reports[i].first - reports[i - 1].first);
    EXPECT_LE(step, 0.05) << "a phase passed without the fraction moving";
  }
}

}  // namespace

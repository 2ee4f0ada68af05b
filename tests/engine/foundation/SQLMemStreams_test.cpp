/*
 * Checks the engine's memory, file, temp-file and temporary streams against byte models, driven by
 * scripts and by random walks, and then pins down bulk-copy progress, cancelling and error texts,
 * the checked read, write and seek routines, the memory stream's capacity steps, file open modes
 * and sharing, temp-file naming and cleanup, the temporary stream's move from memory to a file,
 * and locking across threads. Every fixture derives from EngineStreamTest, which points
 * EngineTempFolder at a folder of the test's own. Its TearDown fails the test if engine
 * allocations differ from the starting count or an ACR*.tmp file remains, so each test must have
 * destroyed its streams by then. ShortStream and RoomLimitedStream give the short reads and writes
 * that the error cases need.
 */
#include "engine/foundation/SQLMemStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/StreamScript.h"
#include "common/TempDir.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/TextConv.h"
#include "tests/engine/foundation/FoundationTestSupport.h"
#include "tests/engine/foundation/EngineTestSupport.h"

namespace {

// Same seed, same bytes, so a failing case can be replayed; e.g. every CopyFailure case gets the
// identical 3000 bytes from seed 3.
std::vector<Byte> Pattern(Int64 size, unsigned seed) {
  std::vector<Byte> v(static_cast<size_t>(size));
  std::mt19937 rng(seed);
  for (Byte& b : v) b = static_cast<Byte>(rng());
  return v;
}

// Names of the engine's temporary files ("ACR*.tmp") in a folder.
std::vector<std::filesystem::path> AcrFiles(const WideString& folder) {
  // Only engine temporaries are collected: names starting with "ACR" and ending in ".tmp".
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder))) {
    const std::u16string name = entry.path().filename().u16string();
    // The size check keeps substr from being called with size - 4 wrapping around on a
    // three-character name such as "ACR" itself.
    if (name.rfind(u"ACR", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == u".tmp") found.push_back(entry.path());
  }
  return found;
}

// The engine is started, its temporary files go to a folder of the test's own, and no engine block
// outlives the test.
class EngineStreamTest : public testing::Test {
 protected:
  // The engine starts before anything reads its settings, and the allocation baseline is taken
  // last so the engine's own start-up blocks are not counted as leaks.
  void SetUp() override {
    StartEngineForTests();
    savedTempFolder_ = EngineTempFolder;
    EngineTempFolder = dir_.Path();
    allocatedBefore_ = MemoryManager().Allocated();
  }
  // The wipe flag and memory limit are reset before the leak check, so a test that set them and
  // then failed part-way cannot spoil later tests. Derived fixtures must free their streams before
  // calling this.
  void TearDown() override {
    EngineWipeMemory = false;
    MemoryManager().SetMemoryLimit(0);
    EXPECT_EQ(MemoryManager().Allocated(), allocatedBefore_) << "engine blocks left allocated";
    EXPECT_TRUE(AcrFiles(dir_.Path()).empty()) << "temporary files left behind";
    EngineTempFolder = savedTempFolder_;
  }

  // Protected so tests build file names with dir_ / u"..." and dir_.Ansi(...). Folder names are
  // compared against EngineTempFolder.
  TempDir dir_;

 private:
  // Restored in TearDown, so tests may clear or change EngineTempFolder freely.
  WideString savedTempFolder_;
  Int64 allocatedBefore_ = 0;
};

// A stream that accepts at most writeRoom bytes in all and gives at most readPiece bytes per Read,
// to make the bulk copies and the checked routines fail.
class ShortStream : public TStream {
 public:
  // The content goes into the inner memory stream first, then the position is rewound so reads
  // start at 0. The write budget is separate and is not used up by the content.
  ShortStream(Int64 writeRoom, Integer readPiece, std::vector<Byte> content = {})
      : writeRoom_(writeRoom), readPiece_(readPiece) {
    if (!content.empty()) inner_.WriteBuffer64(content.data(), static_cast<Int64>(content.size()));
    inner_.SetPosition(0);
  }
  using TStream::Seek;
  using TStream::SetSize;
  // Each call returns at most readPiece_ bytes, e.g. 700 of a 1000-byte block in the
  // load_short_read case.
  Integer Read(void* buffer, Integer count) override { return inner_.Read(buffer, std::min(count, readPiece_)); }
  Integer Write(const void* buffer, Integer count) override {
    // The remaining room is clamped to [0, count]. With room 2500 and 1000-byte blocks the writes
    // take 1000, 1000, then 500, and 0 after that.
    const Integer n = static_cast<Integer>(std::clamp<Int64>(writeRoom_, 0, count));
    writeRoom_ -= n;
    return inner_.Write(buffer, n);
  }
  // Seeks pass straight through, so the position the failure tests read back is the inner stream's
  // position.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override { return inner_.Seek(offset, origin); }
  void SetSize(Int64 newSize) override { inner_.SetSize(newSize); }

 private:
  TMemoryStream inner_;
  Int64 writeRoom_;
  Integer readPiece_;
};

// ---- the same semantics for every kind of engine stream ----

struct StreamKind {
  // Used for the gtest name of each instance and to derive the random walk's seed.
  const char* name;
  // Receives the fixture's folder so the file kind can make its file there.
  std::function<std::unique_ptr<TSQLMemStream>(const TempDir&)> make;
  // True for every file-backed kind, including the temporary stream that was moved to a file
  // before its first use.
  bool growZeroes;  // bytes added by a grow read as zero (else they are undefined)
  bool wipe;        // run with EngineWipeMemory set
};

// One byte past Threshold() moves the stream to a file. Sizing it back to 0 leaves it empty but
// still file-backed, since the temporary stream never returns to memory, so the shared tests run
// on file storage from the first byte.
std::unique_ptr<TSQLMemStream> SpilledTemporaryStream() {
  auto s = std::make_unique<TSQLMemTemporaryStream>();
  s->SetSize(Int64{s->Threshold()} + 1);
  s->SetSize(Int64{0});
  return s;
}

// The tempfile kind appears twice, once with EngineWipeMemory set. Only the memory-held kinds
// leave grown bytes undefined.
const StreamKind kKinds[] = {
    {"memory", [](const TempDir&) { return std::make_unique<TSQLMemMemoryStream>(); }, false, false},
    {"file", [](const TempDir& d) { return std::make_unique<TSQLMemFileStream>(d / u"s.dat", SQLMemFileModeCreate); }, true, false},
    {"tempfile", [](const TempDir&) { return std::make_unique<TSQLMemTempFileStream>(); }, true, false},
    {"tempfile_wiping", [](const TempDir&) { return std::make_unique<TSQLMemTempFileStream>(); }, true, true},
    {"temporary", [](const TempDir&) { return std::make_unique<TSQLMemTemporaryStream>(); }, false, false},
    {"temporary_on_file", [](const TempDir&) { return SpilledTemporaryStream(); }, true, false},
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const StreamKind& kind, std::ostream* os) { *os << kind.name; }

class EveryEngineStream : public EngineStreamTest, public testing::WithParamInterface<StreamKind> {
 protected:
  // The base SetUp must run first so the file kinds create their files in the test's folder. The
  // wipe flag is set before construction, so the stream is built with it on.
  void SetUp() override {
    EngineStreamTest::SetUp();
    EngineWipeMemory = GetParam().wipe;
    s_ = GetParam().make(dir_);
  }
  // The stream is destroyed before the base check, so its block and any temporary file are already
  // gone when leaks are counted.
  void TearDown() override {
    s_.reset();
    EngineStreamTest::TearDown();
  }
  std::unique_ptr<TSQLMemStream> s_;
};

// gtest instance names may hold only letters, digits and underscores, which is why the kind names
// use underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryEngineStream, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

using Op = StreamOp;

// Offsets near 32768 cross the temporary file's blocks.
// clang-format off
// Goes on from the shared opening: "hello" written, the position at 4.
constexpr StreamStep kScript[] = {
    {Op::Seek, 105, 0, nullptr, 105},            // beyond the end: allowed, the size stays
    {Op::Check, 5, 0, nullptr, 105},
    {Op::Read, 1, 0, "", 0},
    {Op::Write, 0, 0, "!", 1},                   // writing there extends the stream
    {Op::Check, 106, 0, nullptr, 106},
    {Op::Seek, 32766, 0, nullptr, 32766},        // a write across a block boundary, beyond the end
    {Op::Write, 0, 0, "abcd", 4},
    {Op::Check, 32770, 0, nullptr, 32770},
    {Op::Seek, 32766, 0, nullptr, 32766},
    {Op::Read, 10, 0, "abcd", 4},
    {Op::Seek, 3, 0, nullptr, 3},
    {Op::Write, 0, 0, "LO", 2},                  // overwriting inside keeps the size
    {Op::Check, 32770, 0, nullptr, 5},
    {Op::Seek, 0, 0, nullptr, 0},
    {Op::Read, 5, 0, "helLO", 5},
    {Op::SetSize, 32767, 0, nullptr, 0},         // cutting below the position moves it to the end
    {Op::Seek, 0, 1, nullptr, 5},
    {Op::Seek, 40000, 0, nullptr, 40000},
    {Op::SetSize, 32768, 0, nullptr, 0},
    {Op::Check, 32768, 0, nullptr, 32768},
    {Op::Seek, -2, 2, nullptr, 32766},
    {Op::Read, 1, 0, "a", 1},                    // the cut kept the bytes below it
    {Op::Seek, 1, 0, nullptr, 1},
    {Op::SetSize, 70000, 0, nullptr, 0},         // growing keeps the position
    {Op::Check, 70000, 0, nullptr, 1},
    {Op::Read, 4, 0, "elLO", 4},
    {Op::Seek, 69998, 0, nullptr, 69998},
    {Op::Write, 0, 0, "yz", 2},
    {Op::Seek, -2, 2, nullptr, 69998},
    {Op::Read, 5, 0, "yz", 2},
    {Op::SetSize, 0, 0, nullptr, 0},
    {Op::Check, 0, 0, nullptr, 0},
    {Op::Write, 0, 0, "again", 5},
    {Op::Seek, 0, 0, nullptr, 0},
    {Op::Read, 9, 0, "again", 5},
};
// clang-format on

TEST_P(EveryEngineStream, SeekSizeReadAndWriteFollowTheScript) {
  // The script's expected sizes and positions assume the state that kStreamScriptOpening leaves,
  // so the opening must be played first.
  PlayStreamScript(*s_, kStreamScriptOpening);
  PlayStreamScript(*s_, kScript);
}

TEST_P(EveryEngineStream, TheThirtyTwoBitSlotsWorkAndRaiseBeyondTheirRange) {
  TStream& s = *s_;
  // The Integer overloads reach the same 64-bit size and seek logic. From the end of 100 bytes,
  // -10 lands at 90.
  s.SetSize(Integer{100});
  EXPECT_EQ(s.GetSize(), 100);
  EXPECT_EQ(s.Seek(Integer{-10}, soFromEnd), 90);
  s.Seek(Int64{5000000000}, soBeginning);
  // A zero move from current would return 5000000000, which does not fit the 32-bit result, so the
  // raise comes from the result. The 64-bit position stays as it was.
  EXPECT_THROW(s.Seek(Integer{0}, soFromCurrent), ERangeError);
  EXPECT_EQ(s.GetPosition(), 5000000000);
  Byte b = 0;
  // A read at a position beyond the end gives 0 bytes.
  EXPECT_EQ(s.Read(&b, 1), 0);
}

// A random walk of writes, reads, seeks and size changes, compared with a byte vector. Bytes whose
// content the stream leaves undefined (gaps and grows of memory parts) are not compared.
TEST_P(EveryEngineStream, RandomOperationsMatchAByteModel) {
  const StreamKind& kind = GetParam();
  // Each kind's name length differs (4, 6, 8, 9, 15, 17), so each kind gets its own reproducible
  // sequence; "memory" gives 0xE5E6.
  const unsigned seed = 0xE5E0 + static_cast<unsigned>(std::string(kind.name).size());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Inclusive range [lo, hi]. The spans used here stay far below 2^32, so the unsigned cast holds
  // them.
  auto pick = [&](Int64 lo, Int64 hi) { return lo + static_cast<Int64>(rng() % static_cast<unsigned>(hi - lo + 1)); };

  TStream& s = *s_;
  // Only used to decide whether a SetSize may jump past the threshold. The spilled kind matches
  // too.
  const bool temporary = dynamic_cast<TSQLMemTemporaryStream*>(&s) != nullptr;
  std::vector<Byte> model;
  // One flag per model byte: true once written, or on a grow when the kind zero-fills. Only
  // flagged bytes are ever compared.
  std::vector<bool> defined;
  Int64 pos = 0;
  // Used both for a write past the end and for a growing SetSize. The gap bytes take the kind's
  // zero-fill flag.
  auto grow = [&](Int64 newSize) {
    model.resize(static_cast<size_t>(newSize), 0);
    defined.resize(static_cast<size_t>(newSize), kind.growZeroes);
  };
  std::vector<Byte> buffer;
  for (int i = 0; i < 800; ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    const Int64 size = static_cast<Int64>(model.size());
    switch (pick(0, 6)) {
      case 0:
      case 1: {  // write, sometimes across several 32 KB blocks
        // Half of the writes are small (0-300 bytes). The other half go up to 100000 bytes and so
        // can cross several 32 KB blocks.
        const Integer n = static_cast<Integer>(pick(0, 1) ? pick(0, 300) : pick(0, 100000));
        buffer.resize(static_cast<size_t>(n));
        for (Byte& b : buffer) b = static_cast<Byte>(rng());
        // Writes are never short. A zero-byte write at a position past the end must not extend the
        // stream, so the model is left alone when n is 0.
        ASSERT_EQ(s.Write(buffer.data(), n), n);
        if (n > 0) {
          // A write starting beyond the end also creates the gap between the old size and pos.
          if (pos + n > size) grow(pos + n);
          std::copy(buffer.begin(), buffer.end(), model.begin() + pos);
          std::fill(defined.begin() + pos, defined.begin() + pos + n, true);
          pos += n;
        }
        break;
      }
      case 2:
      case 3: {  // read
        const Integer n = static_cast<Integer>(pick(0, 1) ? pick(0, 300) : pick(0, 100000));
        buffer.assign(static_cast<size_t>(n), 0xEE);
        // Reading from pos yields whatever is left, clamped to [0, n]. With size 100, pos 90 and n
        // 300 that is 10; with pos 150 it is 0.
        const Integer expected = static_cast<Integer>(std::clamp<Int64>(size - pos, 0, n));
        ASSERT_EQ(s.Read(buffer.data(), n), expected);
        for (Integer k = 0; k < expected; ++k) {
          // Gap and grow bytes of memory kinds hold unspecified content, so they are skipped.
          if (defined[static_cast<size_t>(pos + k)]) {
            ASSERT_EQ(buffer[static_cast<size_t>(k)], model[static_cast<size_t>(pos + k)]) << "at " << pos + k;
          }
        }
        // The position moves by what was read, not by what was asked.
        pos += expected;
        break;
      }
      case 4: {  // seek, sometimes beyond the end
        // Origins 0, 1 and 2 are cast to the seek origin. The offset is computed so each origin
        // lands on the same target; with size 1000, pos 300 and target 500 the offsets are 500,
        // 200 and -500.
        const int origin = static_cast<int>(pick(0, 2));
        const Int64 target = pick(0, size + 40000);
        const Int64 offset = target - (origin == 0 ? 0 : origin == 1 ? pos : size);
        ASSERT_EQ(s.Seek(offset, static_cast<TSeekOrigin>(origin)), target);
        pos = target;
        break;
      }
      case 5: {  // set size; the temporary stream is now and then sized past its threshold
        // A quarter of the time the size stays at or below the current size; otherwise it can
        // reach 80000 bytes past the end.
        Int64 newSize = pick(0, 3) == 0 ? pick(0, size) : pick(0, size + 80000);
        // About one time in sixteen, the temporary stream is sized just past its 1048576-byte
        // threshold, forcing the move to a file in the middle of the walk.
        if (temporary && pick(0, 15) == 0) newSize = 1048576 + pick(1, 5000);
        s.SetSize(newSize);
        if (newSize > size) {
          grow(newSize);
        } else {
          model.resize(static_cast<size_t>(newSize));
          defined.resize(static_cast<size_t>(newSize));
        }
        // A cut below the position moves it to the new end; a grow leaves it where it was.
        pos = std::min(pos, newSize);
        break;
      }
      case 6:
        // A pure check: the stream's size and position must equal the model's.
        ASSERT_EQ(s.GetSize(), size);
        ASSERT_EQ(s.GetPosition(), pos);
        break;
    }
  }
  ASSERT_EQ(s.GetSize(), static_cast<Int64>(model.size()));
  // A final full read catches differences in bytes that later operations never touched again.
  const std::vector<Byte> all = ReadAll(s);
  for (size_t k = 0; k < all.size(); ++k) {
    if (defined[k]) {
      ASSERT_EQ(all[k], model[k]) << "at " << k;
    }
  }
}

TEST_P(EveryEngineStream, SaveAndLoadCopyTheWholeContentAndRestorePositions) {
  TSQLMemStream& s = *s_;
  const std::vector<Byte> data = Pattern(250000, 7);
  TSQLMemMemoryStream source;
  source.WriteBuffer64(data.data(), static_cast<Int64>(data.size()));
  source.SetPosition(17);
  s.SetPosition(5);
  // The whole source is loaded from its start, whatever its position. Both positions come back as
  // they were.
  s.LoadWholeStream(source);
  EXPECT_EQ(source.GetPosition(), 17);
  EXPECT_EQ(s.GetPosition(), 5);
  EXPECT_EQ(ReadAll(s), data);

  TSQLMemMemoryStream dest;
  dest.WriteBuffer("head", 4);
  s.SetPosition(99);
  // The whole stream is written from its start even though its position is 99. It is appended at
  // the destination's position (4, after "head"), and both positions are restored afterwards.
  s.SaveToStream(dest);
  EXPECT_EQ(s.GetPosition(), 99);
  EXPECT_EQ(dest.GetPosition(), 4);
  std::vector<Byte> expected = {'h', 'e', 'a', 'd'};
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(ReadAll(dest), expected);
}

// ---- bulk copies ----

class BulkCopy : public EngineStreamTest {};

TEST_F(BulkCopy, ProgressRunsFromZeroToOneHundredInBlockPieces) {
  TSQLMemMemoryStream s;
  const std::vector<Byte> data = Pattern(250000, 1);
  // 250000 bytes in pieces of the default 102400 bytes: 0 first, then 102400/250000 = 40.96,
  // 204800/250000 = 81.92, then 100 after the last piece and 100 again at the end.
  s.WriteBuffer64(data.data(), static_cast<Int64>(data.size()));
  std::vector<double> seen;
  s.OnProgress = [&](TSQLMemStream& sender, double percent, bool&) {
    EXPECT_EQ(&sender, &s);
    seen.push_back(percent);
  };
  TSQLMemMemoryStream dest;
  s.SaveToStream(dest);
  EXPECT_EQ(seen, (std::vector<double>{0, 40.96, 81.92, 100, 100}));

  seen.clear();
  TSQLMemMemoryStream empty;
  empty.OnProgress = [&](TSQLMemStream&, double percent, bool&) { seen.push_back(percent); };
  // With nothing to copy only the opening 0 and the closing 100 are reported, and the destination
  // keeps its 250000 bytes.
  empty.SaveToStream(dest);
  EXPECT_EQ(seen, (std::vector<double>{0, 100}));
  EXPECT_EQ(dest.GetSize(), 250000);  // nothing was added

  // Loading: the percentage is the source's position within the source's size.
  seen.clear();
  TSQLMemMemoryStream target;
  target.OnProgress = [&](TSQLMemStream&, double percent, bool&) { seen.push_back(percent); };
  // 150000 bytes from source offset 50000. After the first piece the source sits at 152400 of
  // 250000, which is 60.96; after the second at 200000, which is 80; then a single closing 100.
  target.CopyFromStream(s, 150000, 50000);
  EXPECT_EQ(seen, (std::vector<double>{0, 60.96, 80, 100}));
  EXPECT_EQ(ReadAll(target), std::vector<Byte>(data.begin() + 50000, data.begin() + 200000));
}

TEST_F(BulkCopy, CancelStopsAfterThePieceInProgressWithoutAFinalReport) {
  TSQLMemMemoryStream s;
  const std::vector<Byte> data = Pattern(250000, 2);
  s.WriteBuffer64(data.data(), static_cast<Int64>(data.size()));
  std::vector<double> seen;
  s.OnProgress = [&](TSQLMemStream&, double percent, bool& cancel) {
    seen.push_back(percent);
    // Cancelling at the first nonzero report lets that piece finish, so exactly one 102400-byte
    // block arrives and no closing 100 is sent.
    if (percent > 0) cancel = true;
  };
  TSQLMemMemoryStream dest;
  s.SaveToStream(dest);
  EXPECT_EQ(seen, (std::vector<double>{0, 40.96}));
  EXPECT_EQ(dest.GetSize(), 102400);

  seen.clear();
  TSQLMemMemoryStream target;
  target.OnProgress = [&](TSQLMemStream&, double percent, bool& cancel) {
    seen.push_back(percent);
    if (percent > 0) cancel = true;
  };
  // Loading cancels the same way as saving, leaving one block in the target.
  target.LoadWholeStream(s);
  EXPECT_EQ(seen, (std::vector<double>{0, 40.96}));
  EXPECT_EQ(target.GetSize(), 102400);
}

struct CopyFailureCase {
  const char* name;
  // The case's blockSize is set on the engine stream, the one that runs the copy.
  bool save;          // SaveToStream, else CopyFromStream
  Integer blockSize;
  Int64 writeRoom;    // of the short stream
  Integer readPiece;  // of the short stream
  // The error code the copy must raise, checked against the code EngineErrorOf reports.
  TSQLMemErrorCode code;
  // The exact text of the raised message, including its numbers and native error code.
  const char* message;
};

// In save_short_write the blocks at 0 and 1000 fit in the 2500-byte room, and the block at 2000
// gets only 500. In load_short_read the first read returns 700 of 1000, so the expected message
// gives Position = 0 and the source's size of 3000. A zero block size is refused with its own
// code.
const CopyFailureCase kCopyFailures[] = {
    {"save_block_size_zero", true, 0, 1 << 30, 1 << 30, SQLMemCode::StreamSaveToStreamStreamBlockSizeZero,
     "Stream block size = 0 is not allowed - Native error: 10418"},
    {"load_block_size_zero", false, 0, 1 << 30, 1 << 30, SQLMemCode::StreamCopyFromStreamStreamBlockSizeZero,
     "Stream block size = 0 is not allowed - Native error: 10419"},
    {"save_short_write", true, 1000, 2500, 1 << 30, SQLMemCode::StreamSaveToStreamCannotWriteBlockToStream,
     "Cannot write to stream. Position = 2000, Stream size = 2500, Block size = 1000, Bytes Write = 500 - Native "
     "error: 10147"},
    {"load_short_read", false, 1000, 1 << 30, 700, SQLMemCode::StreamCopyFromStreamCannotReadBlockFromStream,
     "Cannot read from stream. Position = 0, Stream size = 3000, Block size = 1000, Bytes Read = 700 - Native error: "
     "10148"},
};

void PrintTo(const CopyFailureCase& c, std::ostream* os) { *os << c.name; }

class CopyFailure : public EngineStreamTest, public testing::WithParamInterface<CopyFailureCase> {};
INSTANTIATE_TEST_SUITE_P(Cases, CopyFailure, testing::ValuesIn(kCopyFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CopyFailure, RaisesItsCodeAndRestoresBothPositions) {
  const CopyFailureCase& c = GetParam();
  const std::vector<Byte> data = Pattern(3000, 3);
  TSQLMemMemoryStream s;
  s.SetBlockSize(c.blockSize);
  // The other stream only gets content when it is the source of a load.
  ShortStream other(c.writeRoom, c.readPiece, c.save ? std::vector<Byte>{} : data);
  if (c.save) s.WriteBuffer(data.data(), 3000);
  // Nonzero start positions make it visible that the positions are put back after the raise.
  s.SetPosition(11);
  other.SetPosition(0);
  // Runs the call, catches the engine exception and hands back its code and message.
  const auto [code, message] = EngineErrorOf([&] {
    if (c.save) {
      s.SaveToStream(other);
    } else {
      s.CopyFromStream(other, 3000, 0);
    }
  });
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(message, c.message);
  EXPECT_EQ(s.GetPosition(), 11);
  EXPECT_EQ(other.GetPosition(), 0);
}

TEST_F(BulkCopy, AShortWriteIntoThisStreamRaises10149) {
  TSQLMemMemoryStream source;
  const std::vector<Byte> data = Pattern(3000, 4);
  source.WriteBuffer(data.data(), 3000);
  source.SetPosition(0);
  // This stream accepts only 1200 bytes in all, so the second 1000-byte block gets 200, and the
  // message gives Position = 1000 and size 1200 with code 10149.
  RoomLimitedStream<> s(1200);
  s.SetBlockSize(1000);
  const auto [code, message] = EngineErrorOf([&] { s.CopyFromStream(source, 3000, 0); });
  EXPECT_EQ(code, SQLMemCode::StreamCopyFromStreamCannotWriteBlockToStream);
  EXPECT_EQ(message,
            "Cannot write to stream. Position = 1000, Stream size = 1200, Block size = 1000, Bytes Write = 200 - Native error: 10149");
  // The source's position is restored even though the write into this stream failed.
  EXPECT_EQ(source.GetPosition(), 0);
}

// ---- checked access ----

TEST_F(EngineStreamTest, CheckedRoutinesRaiseTheCallersCodeWithPositionsAndCounts) {
  TSQLMemMemoryStream s;
  s.WriteBuffer("0123456789", 10);
  char buf[8] = {};
  // Codes of no raise site: the routines raise whatever code their caller names.
  constexpr TSQLMemErrorCode kCallersCode{12345}, kSmallCode{7};

  s.SetPosition(2);
  // A full read from position 2 returns "2345" and raises nothing.
  StreamReadChecked(buf, 4, s, kCallersCode);
  EXPECT_EQ(std::string(buf, 4), "2345");
  s.SetPosition(8);
  // At position 8 of 10, only 2 of the 4 asked-for bytes exist. The message's "Block size" is the
  // requested count, and the code is the one the caller passed.
  auto [code, message] = EngineErrorOf([&] { StreamReadChecked(buf, 4, s, kCallersCode); });
  EXPECT_EQ(code, 12345);
  EXPECT_EQ(message, "Cannot read from stream. Position = 8, Stream size = 10, Block size = 4, Bytes Read = 2 - Native error: 12345");

  // Positions and sizes beyond 32 bits print in full.
  s.Seek(Int64{5000000000}, soBeginning);
  // The code is printed padded to five digits, so code 7 shows as 00007.
  std::tie(code, message) = EngineErrorOf([&] { StreamReadChecked(buf, 1, s, kSmallCode); });
  EXPECT_EQ(message, "Cannot read from stream. Position = 5000000000, Stream size = 10, Block size = 1, Bytes Read = 0 - Native error: 00007");

  // There is room for 3 bytes: "ab" takes 2, "cd" gets 1. The message reports the position before
  // the write and whichever code the caller passed.
  ShortStream full(3, 100);
  StreamWriteChecked("ab", 2, full, kCallersCode);
  std::tie(code, message) =
      EngineErrorOf([&] { StreamWriteChecked("cd", 2, full, SQLMemCode::DataSetOpenCursorErrorCreatingTableHandle); });
  EXPECT_EQ(message, "Cannot write to stream. Position = 2, Stream size = 3, Block size = 2, Bytes Write = 1 - Native error: 20001");

  // A seek within range goes through without raising.
  StreamSeekChecked(s, kCallersCode, 3);
  EXPECT_EQ(s.GetPosition(), 3);
  // A file stream is used because the memory stream accepts negative positions, as a later test
  // shows. The message gives the requested -5, the unchanged position 3 and the size.
  TSQLMemFileStream file(dir_ / u"seek.dat", SQLMemFileModeCreate);
  file.WriteBuffer("xyz", 3);
  std::tie(code, message) = EngineErrorOf(
      [&] { StreamSeekChecked(file, SQLMemCode::CompressedBLOBStreamCreateCannotSeekStartPosition, -5); });
  EXPECT_EQ(message, "Cannot set stream position to -5. Position = 3, Size = 3 - Native error: 10103");
}

// ---- memory stream ----

struct CapacityCase {
  const char* name;
  Int64 adopted;               // size of an adopted engine block, 0 for none
  std::vector<Int64> sizes;    // SetSize calls in order
  // The expected Capacity() after the SetSize calls.
  Int64 capacity;
  // The expected Growth(), e.g. 1024 when 1024 bytes grow to 2048.
  Int64 growth;
  // The expected ResizeCount(): size changes that fitted in the existing block.
  Integer resizeCount;
};

// Small first sizes get 1024 bytes; 5000 gets exactly 5000. Growth is one step (1024, or 10240
// above 10 KB) unless the need is larger, in which case the need is rounded to 4: 3001 gives 3004.
// A shrink by less than a step (50000 to 45000) keeps the block; 50000 to 30000 reallocates. A
// size of 0 or below frees the block.
const CapacityCase kCapacities[] = {
    {"one_byte_gets_1024", 0, {1}, 1024, 0, 0},
    {"four_bytes_get_1024", 0, {4}, 1024, 0, 0},
    {"a_large_first_block_is_exact", 0, {5000}, 5000, 0, 0},
    {"adopted_four_grows_to_1024", 4, {5}, 1024, 1020, 0},
    {"growth_by_the_step", 0, {1024, 1025}, 2048, 1024, 0},
    {"growth_by_the_need_rounded_to_4", 0, {1024, 3001}, 3004, 1980, 0},
    {"step_of_10240_above_10k", 0, {20000, 20001}, 30240, 10240, 0},
    {"within_capacity_counts", 0, {10, 20, 30, 1000}, 1024, 0, 3},
    {"shrink_less_than_a_step_keeps", 50000, {45000}, 50000, 0, 0},
    {"shrink_by_a_step_reallocates", 50000, {30000}, 30000, 0, 0},
    {"empty_frees", 50000, {0}, 0, 0, 0},
    {"negative_frees", 0, {300, -1}, 0, 0, 0},
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

class MemoryStreamCapacity : public EngineStreamTest, public testing::WithParamInterface<CapacityCase> {};
INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamCapacity, testing::ValuesIn(kCapacities),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MemoryStreamCapacity, FollowsTheAllocationSteps) {
  const CapacityCase& c = GetParam();
  // The adopted block is filled with 0x5A so its surviving bytes can be counted after
  // reallocations.
  void* block = c.adopted > 0 ? MemoryManager().GetMem(c.adopted) : nullptr;
  if (block) std::memset(block, 0x5A, static_cast<size_t>(c.adopted));
  TSQLMemMemoryStream s(block);
  EXPECT_EQ(s.GetSize(), c.adopted);
  for (Int64 size : c.sizes) s.SetSize(size);
  EXPECT_EQ(s.Capacity(), c.capacity);
  EXPECT_EQ(s.Growth(), c.growth);
  EXPECT_EQ(s.ResizeCount(), c.resizeCount);
  // A negative SetSize leaves size 0.
  EXPECT_EQ(s.GetSize(), std::max<Int64>(c.sizes.back(), 0));
  if (c.capacity == 0) {
    EXPECT_EQ(s.Memory(), nullptr);
  } else {
    // Capacity must be the engine block's real size, not just a figure the stream keeps.
    EXPECT_EQ(MemoryManager().GetBlockSize(s.Memory()), c.capacity);
    // Content below both the old and the new size survives every reallocation.
    const Int64 kept = std::min(c.adopted, s.GetSize());
    EXPECT_EQ(std::count(s.Memory(), s.Memory() + kept, Byte{0x5A}), kept);
  }
}

TEST_F(EngineStreamTest, MemoryStreamAdoptsABlockWithAGivenSize) {
  void* block = MemoryManager().GetMem(64);
  std::memcpy(block, "adopted", 7);
  {
    // The capacity becomes the given 7, not the 64-byte block's size.
    TSQLMemMemoryStream s(block, 7);
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(s.Capacity(), 7);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 7);
    EXPECT_STREQ(buf, "adopted");
  }  // the stream freed the block; the fixture checks that nothing is left

  void* other = MemoryManager().GetMem(16);
  // A size larger than the block (17 > 16) raises ERangeError, and the block is not taken.
  EXPECT_THROW(TSQLMemMemoryStream(other, 17), ERangeError);
  // Freed by hand, or the fixture would report it as a leak.
  MemoryManager().FreeMem(other);  // a refused block stays with the caller
}

TEST_F(EngineStreamTest, MemoryStreamGapAndNegativePositions) {
  TSQLMemMemoryStream s;
  s.WriteBuffer("abc", 3);
  // From position 3, moving 100 gives 103. A read there returns 0; a 1-byte write grows the stream
  // to 104.
  s.Seek(Int64{100}, soCurrent);
  Byte b = 0;
  EXPECT_EQ(s.Read(&b, 1), 0);
  EXPECT_EQ(s.Write("!", 1), 1);
  EXPECT_EQ(s.GetSize(), 104);
  EXPECT_EQ(s.GetPosition(), 104);
  // 104 - 500 = -396 is accepted as a position. Reads and writes there do nothing and the size
  // stays 104.
  s.Seek(Int64{-500}, soEnd);
  EXPECT_EQ(s.GetPosition(), -396);
  EXPECT_EQ(s.Read(&b, 1), 0);
  EXPECT_EQ(s.Write("x", 1), 0);
  EXPECT_EQ(s.GetSize(), 104);
}

TEST_F(EngineStreamTest, MemoryStreamUnderAMemoryLimitFailsWithoutLosingItsContent) {
  TSQLMemMemoryStream s;
  s.WriteBuffer("keep", 4);
  // The limit leaves only about 2000 bytes free, so growing the stream to 100000 must fail.
  MemoryManager().SetMemoryLimit(MemoryManager().Allocated() + 2000);
  EXPECT_THROW(s.SetSize(Int64{100000}), ESQLMemException);
  EXPECT_EQ(s.GetSize(), 4);
  // The failed grow keeps the old 1024-byte block and its content.
  EXPECT_EQ(s.Capacity(), 1024);
  s.SetPosition(0);
  char buf[4];
  s.ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "keep");
}

// Room reserved for appends: the content, size and position stay, later writes within the room keep the
// block, a smaller room changes nothing, and a room past the memory limit fails leaving all as it was.
TEST_F(EngineStreamTest, MemoryStreamReservesRoomWithoutChangingItsContent) {
  TSQLMemMemoryStream s;
  // 10 is rounded up to a multiple of 4, giving 12. Reserve never changes the size or position.
  s.Reserve(10);
  EXPECT_EQ(s.Capacity(), 12) << "a multiple of 4";
  EXPECT_EQ(s.GetSize(), 0);
  s.WriteBuffer("keep", 4);
  s.SetPosition(2);
  s.Reserve(Int64{100001});
  EXPECT_EQ(s.Capacity(), 100004);
  EXPECT_EQ(s.GetSize(), 4);
  EXPECT_EQ(s.GetPosition(), 2);
  const Byte* block = s.Memory();
  s.SetPosition(4);
  const std::vector<Byte> data = Pattern(99000, 3);
  // 99000 bytes from position 4 end at 99004, within the 100004 reserved, so the block is not
  // reallocated.
  s.WriteBuffer64(data.data(), static_cast<Int64>(data.size()));
  EXPECT_EQ(s.Memory(), block) << "writes within the room keep the block";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 4), "keep");
  // A smaller reservation leaves the larger capacity as it is.
  s.Reserve(10);
  EXPECT_EQ(s.Capacity(), 100004);
  MemoryManager().SetMemoryLimit(MemoryManager().Allocated() + 2000);
  // Failing under the memory limit leaves capacity, size and content untouched.
  EXPECT_THROW(s.Reserve(Int64{1000000}), ESQLMemException);
  EXPECT_EQ(s.Capacity(), 100004);
  EXPECT_EQ(s.GetSize(), 99004);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), s.Memory() + 4));
}

// ---- file stream ----

class FileStream : public EngineStreamTest {};

TEST_F(FileStream, OpenModesGiveTheirAccess) {
  const WideString name = dir_ / u"modes.dat";
  {
    TSQLMemFileStream s(name, SQLMemFileModeCreate);
    // The file stream's default block size is 102400.
    EXPECT_EQ(s.BlockSize(), 102400);
    EXPECT_EQ(s.WideFileName(), name);
    EXPECT_TRUE(s.FileName().empty());
    s.WriteBuffer("content", 7);
  }
  char buf[8] = {};
  {
    // Mode 0x00 is read-only: a write returns 0.
    TSQLMemFileStream s(name, 0x00);  // read
    EXPECT_EQ(s.Write("x", 1), 0);
    EXPECT_EQ(s.Read(buf, 8), 7);
  }
  {
    // Mode 0x01 is write-only: a read returns 0. The write overwrites byte 0, turning "content"
    // into "Content".
    TSQLMemFileStream s(name, 0x01);  // write
    EXPECT_EQ(s.Read(buf, 1), 0);
    EXPECT_EQ(s.Write("C", 1), 1);
  }
  {
    TSQLMemFileStream s(name, 0x02);  // read and write
    // Appending "!" gives 8 bytes, read back as "Content!".
    s.Seek(Int64{0}, soEnd);
    EXPECT_EQ(s.Write("!", 1), 1);
    s.SetPosition(0);
    EXPECT_EQ(s.Read(buf, 8), 8);
    EXPECT_EQ(std::string(buf, 8), "Content!");
  }
  {
    // Create truncates an existing file to size 0.
    TSQLMemFileStream s(name, SQLMemFileModeCreate);  // create empties an existing file
    EXPECT_EQ(s.GetSize(), 0);
  }
}

TEST_F(FileStream, EightBitNamesAreWindows1250) {
  // dir_.Ansi gives the 8-bit form of the path. Finding the file afterwards by its wide name shows
  // how the 8-bit name was converted.
  const AnsiString name = dir_.Ansi(u"napló-ő.dat");
  {
    TSQLMemFileStream s(name, SQLMemFileModeCreate);
    // An 8-bit name is kept in FileName and leaves WideFileName empty, the reverse of the wide
    // constructor.
    EXPECT_EQ(s.FileName(), name);
    EXPECT_TRUE(s.WideFileName().empty());
    s.WriteBuffer("x", 1);
  }
  EXPECT_TRUE(FileExistsAnsiOrWide("", dir_ / u"napló-ő.dat"));
}

TEST_F(FileStream, MissingOrUncreatableFilesRaiseTheirCodes) {
  const AnsiString missing = dir_.Ansi(u"missing.dat");
  // Mode 0x20 on a file that does not exist raises the open code, and the mode is printed in
  // decimal.
  auto [code, message] = EngineErrorOf([&] { TSQLMemFileStream s(missing, 0x20); });
  EXPECT_EQ(code, SQLMemCode::FileStreamOpenCannotOpenFile);
  EXPECT_EQ(message, "Cannot open file. FileName = " + missing + ", Mode = 32 - Native error: 10105");

  const WideString inMissingFolder = dir_ / u"no/such/folder.dat";
  // Creating in a folder that does not exist raises the create code, with the name converted by
  // Utf16ToCp1250 in the message.
  std::tie(code, message) = EngineErrorOf([&] { TSQLMemFileStream s(inMissingFolder, SQLMemFileModeCreate); });
  EXPECT_EQ(code, SQLMemCode::DataFileCannotCreateFile);
  EXPECT_EQ(message, "Cannot create file. FileName = " + Utf16ToCp1250(inMissingFolder) + " - Native error: 10104");
}

TEST_F(FileStream, SetSizeCutsAndExtendsKeepingThePositionWhereItCan) {
  TSQLMemFileStream s(dir_ / u"size.dat", SQLMemFileModeCreate);
  s.WriteBuffer("0123456789", 10);
  s.SetPosition(4);
  // Growing keeps position 4; cutting to 2 moves the position to the new end.
  s.SetSize(Int64{20});
  EXPECT_EQ(s.GetSize(), 20);
  EXPECT_EQ(s.GetPosition(), 4);
  s.SetSize(Int64{2});
  EXPECT_EQ(s.GetSize(), 2);
  EXPECT_EQ(s.GetPosition(), 2);
  // A negative size raises an OS error and leaves both size and position as they were.
  EXPECT_THROW(s.SetSize(Int64{-1}), EOSError);
  EXPECT_EQ(s.GetSize(), 2);
  EXPECT_EQ(s.GetPosition(), 2);
}

// Two opens of one file: the first one's mode, then whether a second open with another mode succeeds.
struct ShareCase {
  Word first;
  Word second;
  bool secondOpens;
};

const ShareCase kShares[] = {
    {0xFFFF, 0x00, false},  // a file being created is shared with no one
    {0x10, 0x00, false},    // exclusive read
    {0x00, 0x10, false},    // exclusive asked while someone reads
    {0x20, 0x20, true},     // readers that deny writing
    {0x20, 0x02, false},    // a writer while writing is denied
    {0x20, 0x01, false},
    {0x02, 0x20, false},    // denying writing while someone writes
    {0x00, 0x02, true},     // full sharing
    {0x01, 0x00, true},
    {0x02, 0x22, false},
    {0x00, 0x22, true},     // the first only reads, so the second may deny writing
    {0x00, 0xFFFF, false},  // creating needs the file to itself
};

// Printed in decimal, matching the instance names below, e.g. first_65535_second_0.
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.first << " then " << c.second; }

class FileShare : public EngineStreamTest, public testing::WithParamInterface<ShareCase> {};
INSTANTIATE_TEST_SUITE_P(Cases, FileShare, testing::ValuesIn(kShares), [](const auto& info) {
  return "first_" + std::to_string(info.param.first) + "_second_" + std::to_string(info.param.second);
});

TEST_P(FileShare, ConflictingOpensRaiseAndCompatibleOnesSucceed) {
  const ShareCase& c = GetParam();
  const WideString name = dir_ / u"shared.dat";
  { TSQLMemFileStream create(name, SQLMemFileModeCreate); }
  TSQLMemFileStream first(name, c.first);
  if (c.secondOpens) {
    // The unnamed stream is destroyed at once, closing the second handle before `first` goes away.
    EXPECT_NO_THROW(TSQLMemFileStream(name, c.second));
  } else {
    const auto [code, message] = EngineErrorOf([&] { TSQLMemFileStream second(name, c.second); });
    // A refused create and a refused open raise different codes.
    EXPECT_EQ(code, c.second == SQLMemFileModeCreate ? SQLMemCode::DataFileCannotCreateFile
                                                     : SQLMemCode::FileStreamOpenCannotOpenFile);
  }
}

TEST_F(FileStream, ExistenceIsTestedWithoutOpeningTheFile) {
  // Both names empty means no file.
  EXPECT_FALSE(FileExistsAnsiOrWide("", u""));
  EXPECT_FALSE(FileExistsAnsiOrWide(dir_.Ansi(u"none.dat"), u""));
  const WideString name = dir_ / u"here.dat";
  // The file is held open and shared with no one, yet it is still reported as existing, so the
  // check must not open the file.
  TSQLMemFileStream held(name, SQLMemFileModeCreate);  // open and shared with no one
  EXPECT_TRUE(FileExistsAnsiOrWide("", name));
  EXPECT_TRUE(FileExistsAnsiOrWide(dir_.Ansi(u"here.dat"), u""));
  // A non-empty wide name is used instead of the 8-bit one, even when the 8-bit name exists.
  EXPECT_FALSE(FileExistsAnsiOrWide(dir_.Ansi(u"here.dat"), dir_ / u"none.dat"));  // the wide name wins
  EXPECT_FALSE(FileExistsAnsiOrWide("", dir_.Path()));                              // a folder is no file
}

// ---- temporary files ----

class TempFiles : public EngineStreamTest {};

TEST_F(TempFiles, NamesAreReservedInTheEngineTempFolder) {
  // Each call makes an empty ACR*.tmp file in EngineTempFolder and returns its path; a second call
  // gives a different name.
  const WideString name = CreateTempFileName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.rfind(EngineTempFolder, 0), 0u);
  const auto files = AcrFiles(dir_.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(files[0]), 0u);
  EXPECT_NE(CreateTempFileName(), name);
  // No stream owns these files, so they are removed here or TearDown would report them.
  for (const auto& f : AcrFiles(dir_.Path())) std::filesystem::remove(f);

  // With no temp folder set, the returned name is empty. TearDown restores the folder.
  EngineTempFolder.clear();
  EXPECT_TRUE(CreateTempFileName().empty());
}

TEST_F(TempFiles, TheTempFileStreamLivesInOneFileThatGoesWithIt) {
  {
    TSQLMemTempFileStream s;
    // The temp-file stream uses 32768-byte blocks, unlike the file stream's 102400.
    EXPECT_EQ(s.BlockSize(), 32768);
    const auto files = AcrFiles(dir_.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], std::filesystem::path(s.TempFileName()));
    const std::vector<Byte> data = Pattern(100000, 9);
    s.WriteBuffer64(data.data(), 100000);
    // Locking and unlocking must not disturb the content read back below.
    s.Lock(true);  // no lock: ignored
    s.Unlock();
    EXPECT_EQ(ReadAll(s), data);
  }
  // The fixture checks that the file is gone.
}

TEST_F(TempFiles, ACachedBlockKeepsItsWritesAcrossOtherBlocks) {
  TSQLMemTempFileStream s;
  const std::vector<Byte> data = Pattern(3 * 32768, 10);
  s.WriteBuffer64(data.data(), static_cast<Int64>(data.size()));
  s.SetPosition(100);
  // Offset 100 lies in block 0, and 70000 lies in block 2 (70000 / 32768 is about 2.1). Reading
  // block 2 must not lose the unwritten change to block 0.
  s.WriteBuffer("0123456789", 10);  // block 0, left dirty
  s.SetPosition(70000);
  char other[4];
  s.ReadBuffer(other, 4);           // loads block 2
  EXPECT_EQ(std::memcmp(other, data.data() + 70000, 4), 0);
  s.SetPosition(98);
  char back[14];
  // Bytes 98 to 111 span old data, the 10 new bytes, and old data again.
  s.ReadBuffer(back, 14);
  EXPECT_EQ(std::memcmp(back, data.data() + 98, 2), 0);
  EXPECT_EQ(std::string(back + 2, 10), "0123456789");
  EXPECT_EQ(std::memcmp(back + 12, data.data() + 110, 2), 0);

  s.SetPosition(s.GetSize() - 5);
  std::vector<Byte> tail(50);
  // Only 5 bytes remain before the end, so a 50-byte read returns 5.
  EXPECT_EQ(s.Read(tail.data(), 50), 5);
}

TEST_F(TempFiles, ConstructionFailuresLeaveNoFile) {
  // With no folder, no file can be made, so construction raises the create code.
  EngineTempFolder.clear();
  auto [code, message] = EngineErrorOf([] { TSQLMemTempFileStream s; });
  EXPECT_EQ(code, SQLMemCode::DataFileCannotCreateFile);
  EngineTempFolder = dir_.Path();

  // The file is made, then the block buffer is refused: the file goes again.
  MemoryManager().SetMemoryLimit(MemoryManager().Allocated() + 1000);
  std::tie(code, message) = EngineErrorOf([] { TSQLMemTempFileStream s; });
  EXPECT_EQ(code, SQLMemCode::MemoryManagerRefill);
  MemoryManager().SetMemoryLimit(0);
  EXPECT_TRUE(AcrFiles(dir_.Path()).empty());
}

// ---- temporary stream ----

class TemporaryStream : public EngineStreamTest {};

TEST_F(TemporaryStream, WritesStayInMemoryAndSetSizePastTheThresholdMovesToAFile) {
  TSQLMemTemporaryStream s;
  EXPECT_EQ(s.BlockSize(), 32768);
  EXPECT_EQ(s.Threshold(), 1048576);
  const std::vector<Byte> data = Pattern(2 * 1048576, 11);
  // 2 MiB of writes stay in memory: only SetSize past the threshold moves the stream.
  s.WriteBuffer64(data.data(), static_cast<Int64>(data.size()));
  EXPECT_TRUE(s.InMemory());
  EXPECT_TRUE(AcrFiles(dir_.Path()).empty());

  s.SetSize(Int64{1048576});  // at the threshold: still memory
  EXPECT_TRUE(s.InMemory());
  s.SetPosition(1000);
  // One byte past 1048576 moves it to a single temporary file, keeping the first 1048576 bytes and
  // the position 1000.
  s.SetSize(Int64{1048577});
  EXPECT_FALSE(s.InMemory());
  const auto files = AcrFiles(dir_.Path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], std::filesystem::path(s.TempFileName()));
  EXPECT_EQ(s.GetSize(), 1048577);
  EXPECT_EQ(s.GetPosition(), 1000);  // carried over
  const std::vector<Byte> all = ReadAll(s);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 1048576, all.begin()));

  // Shrinking does not bring the stream back to memory; the file stays until the stream is
  // destroyed.
  s.SetSize(Int64{0});  // no way back
  EXPECT_FALSE(s.InMemory());
  EXPECT_EQ(AcrFiles(dir_.Path()).size(), 1u);
}

TEST_F(TemporaryStream, RoomIsReservedInMemoryOnly) {
  TSQLMemTemporaryStream s;
  // 4000000 is already a multiple of 4, so the capacity is exact, and reserving does not count
  // toward the threshold.
  s.Reserve(Int64{4000000});
  EXPECT_EQ(s.Capacity(), 4000000);
  EXPECT_TRUE(s.InMemory()) << "room is no size: the stream stays in memory";
  EXPECT_EQ(s.GetSize(), 0);
  s.SetSize(Int64{s.Threshold()} + 1);
  ASSERT_FALSE(s.InMemory());
  // Once file-backed, Reserve does nothing and Capacity() reports 0 memory room.
  s.Reserve(Int64{8000000});
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.GetSize(), Int64{s.Threshold()} + 1);
}

TEST_F(TemporaryStream, TheFileGoesWhenAnErrorUnwindsTheStream) {
  try {
    TSQLMemTemporaryStream s;
    s.WriteBuffer("x", 1);
    // Sizing to 3000000 moves the stream to a file; the throw then checks that the destructor
    // removes that file during unwinding.
    s.SetSize(Int64{3000000});
    ASSERT_EQ(AcrFiles(dir_.Path()).size(), 1u);
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(AcrFiles(dir_.Path()).empty());
}

TEST_F(TemporaryStream, AFailedMoveLeavesTheStreamInMemoryAndNoFile) {
  TSQLMemTemporaryStream s;
  const std::vector<Byte> data = Pattern(5000, 12);
  s.WriteBuffer(data.data(), 5000);
  s.SetPosition(10);

  // No file can be made.
  EngineTempFolder = dir_ / u"missing/";
  EXPECT_THROW(s.SetSize(Int64{2000000}), ESQLMemException);
  EngineTempFolder = dir_.Path();
  // The file is made, but its block buffer is refused.
  MemoryManager().SetMemoryLimit(MemoryManager().Allocated() + 1000);
  EXPECT_THROW(s.SetSize(Int64{2000000}), ESQLMemException);
  MemoryManager().SetMemoryLimit(0);

  EXPECT_TRUE(s.InMemory());
  EXPECT_TRUE(AcrFiles(dir_.Path()).empty());
  // Neither failed move changed the position or the 5000 bytes.
  EXPECT_EQ(s.GetPosition(), 10);
  EXPECT_EQ(ReadAll(s), data);
}

// ---- locking ----

TEST_F(EngineStreamTest, AnExclusiveLockHoldsOffReadersOfOtherThreads) {
  TSQLMemMemoryStream s;
  s.Lock(true);
  std::atomic<bool> granted{false};
  std::thread reader([&] {
    // A shared lock must wait while the main thread holds the exclusive one.
    s.Lock(false);
    granted = true;
    s.Unlock();
  });
  // The 50 ms pause only shows the reader did not get in during that time; the join after Unlock
  // shows it then does.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(granted);
  s.Unlock();
  reader.join();
  EXPECT_TRUE(granted);
}

// The lock is made by the first Lock call; threads that lock a new stream at once share one lock.
TEST_F(EngineStreamTest, ThreadsLockingANewStreamAtOnceExcludeEachOther) {
  // Each round uses a fresh stream, so every round races on the first Lock call that makes the
  // lock.
  for (int round = 0; round < 20; ++round) {
    TSQLMemMemoryStream s;
    constexpr int kThreads = 4;
    std::atomic<int> ready{0}, inside{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        ready.fetch_add(1);
        // Busy-waits until all four threads exist, so their Lock calls start as close together as
        // possible.
        while (ready.load() < kThreads) {
        }
        s.Lock(true);
        // inside counts current holders; most keeps the highest count seen, which must stay 1.
        const int now = inside.fetch_add(1) + 1;
        int seen = most.load();
        // compare_exchange_weak reloads `seen` on failure; the loop ends once `most` is at least
        // `now`.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // The 200 µs hold widens the window in which a second holder would show up.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        inside.fetch_sub(1);
        s.Unlock();
      });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(most.load(), 1) << "round " << round;
  }
}

}  // namespace

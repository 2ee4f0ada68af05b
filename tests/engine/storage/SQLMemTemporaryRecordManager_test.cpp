/*
 * Tests the temporary record manager. It numbers records in append order and keeps them in a
 * memory area that grows by steps up to a record limit. Past the limit it writes records through a
 * write buffer to a spill file. The helpers append records whose first 8 bytes hold their own
 * number, and they walk the store with navigation requests, checking each record met against that
 * number. The tests cover id encoding, the limit taken from available memory, growth, spilling,
 * navigation answers, and the saved stream form with the read error each damaged figure raises.
 */
#include "engine/storage/SQLMemTemporaryRecordManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "vcl/rtl/FileUtils.h"

namespace {

// 8 bytes of number and 4 of pattern.
constexpr Integer kRecordSize = 12;

// Record n: its number in the first 8 bytes, then a byte pattern of it.
std::vector<Byte> RecordOf(Int64 n) {
  std::vector<Byte> record(kRecordSize);
  StoreValue<Int64>(record.data(), n);
  // Bytes 8 to 11 are n × 7 + i, cut to a byte: record 1 gives 15, 16, 17 and 18.
  for (Integer i = 8; i < kRecordSize; ++i) record[i] = static_cast<Byte>(n * 7 + i);
  return record;
}

// Appends records from through to − 1 and checks that each new id decodes to the next sequence
// number. The store must therefore already hold exactly `from` records.
void AppendRecords(TSQLMemTemporaryRecordManager& records, Int64 from, Int64 to) {
  for (Int64 n = from; n < to; ++n) {
    TSQLMemRecordID id;
    ASSERT_TRUE(records.AppendRecord(RecordOf(n).data(), id, -1));
    ASSERT_EQ(TemporaryRecordIdToNumber(id), n);
  }
}

// Walks the store with the navigation requests a table makes, from the first record forward (or from
// the last backward); the numbers stored in the records met.
std::vector<Int64> Walk(TSQLMemTemporaryRecordManager& records, bool forward) {
  std::vector<Int64> numbers;
  std::vector<Byte> buffer(kRecordSize);
  TSQLMemNavigationRequest request;
  request.Direction = forward ? ndNext : ndPrior;
  (forward ? request.First : request.Last) = 1;
  request.RecordBuffer = buffer.data();
  // Each call moves on from the id the previous call left in the request. The loop stops at the
  // first answer other than nrFound.
  for (records.NavigateRecord(request); request.Result == nrFound; records.NavigateRecord(request)) {
    EXPECT_EQ(TemporaryRecordIdToNumber(request.RecordId), LoadValue<Int64>(buffer.data()));
    EXPECT_EQ(buffer, RecordOf(LoadValue<Int64>(buffer.data())));
    numbers.push_back(LoadValue<Int64>(buffer.data()));
  }
  return numbers;
}

// Numbers from through to − 1, reversed when forward is false: Range(0, 3, false) is 2, 1, 0.
std::vector<Int64> Range(Int64 from, Int64 to, bool forward = true) {
  std::vector<Int64> numbers;
  for (Int64 n = from; n < to; ++n) numbers.push_back(n);
  if (!forward) std::reverse(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

class TemporaryRecordManagerTest : public EngineBlocksTest {};

TEST_F(TemporaryRecordManagerTest, IdsAreSequenceNumbersInSixBytes) {
  // 0, 1, the largest 31-bit and 32-bit values, a 48-bit value, and the largest 48-bit number.
  for (Int64 n : {Int64{0}, Int64{1}, Int64{0x7FFFFFFF}, Int64{0xFFFFFFFF}, Int64{0x123456789ABC}, (Int64{1} << 48) - 1}) {
    const TSQLMemRecordID id = TemporaryNumberToRecordId(n);
    Byte bytes[6];
    StoreRecordID(bytes, id);
    Int64 fromBytes = 0;
    std::memcpy(&fromBytes, bytes, 6);  // the six bytes as one little-endian number
    EXPECT_EQ(fromBytes, n);
    EXPECT_EQ(TemporaryRecordIdToNumber(id), n);
  }
  // 2^48 has all of its low six bytes zero, so its id equals that of 0.
  EXPECT_EQ(TemporaryNumberToRecordId(Int64{1} << 48), TemporaryNumberToRecordId(0)) << "only the low six bytes";
}

TEST_F(TemporaryRecordManagerTest, CreationChecksTheRecordSizeAndTakesTheLimitFromTheAvailableMemory) {
  // A record size of 0 is refused at construction.
  EXPECT_EQ(NativeErrorOf([] { TSQLMemTemporaryRecordManager(0, 1000, 10); }),
            SQLMemCode::TemporaryRecordManagerCreateInvalidRecordSize);
  // Swaps in a source that reports 240000 bytes available, and puts the previous one back right
  // after construction.
  TAvailableMemorySource previous = SetAvailableMemorySource([] { return Int64{240000}; });
  TSQLMemTemporaryRecordManager records(kRecordSize, 1000, 0);
  SetAvailableMemorySource(previous);
  // A tenth of the available memory, counted in records: 240000 / 10 / 12 = 2000.
  EXPECT_EQ(records.MemoryLimit(), 240000 / 10 / kRecordSize);
  EXPECT_EQ(records.WriteBufferCapacity(), 1) << "a capacity of 0 is taken as 1";
}

TEST_F(TemporaryRecordManagerTest, BelowTheLimitTheMemoryAreaGrowsByStepsAndNothingSpills) {
  // Growth step 1000, write buffer 10, limit 2000.
  TSQLMemTemporaryRecordManager records(kRecordSize, 1000, 10, 2000);
  AppendRecords(records, 0, 1000);
  EXPECT_EQ(records.MemoryCapacity(), 1000);
  // Record 1000 grows the area by one step, from 1000 to 2000. At 1500 records the store is still
  // below the limit, so no spill file is named.
  AppendRecords(records, 1000, 1500);
  EXPECT_EQ(records.MemoryCapacity(), 2000);
  EXPECT_EQ(records.MemoryCount(), 1500);
  EXPECT_TRUE(records.SpillFileName().empty());
  EXPECT_EQ(Walk(records, true), Range(0, 1500));
}

// A step of wide records is cut to 64 KB, so that a result of one wide row holds about that row (a
// thousand records of 2 000 bytes were 2 MB); the area grows by that step, then by half its size.
TEST_F(TemporaryRecordManagerTest, AStepOfWideRecordsTakesAtMost64KB) {
  constexpr Integer kWide = 2000;
  // A step of 1000 records of 2000 bytes is cut to 65536 / 2000 = 32 records.
  TSQLMemTemporaryRecordManager records(kWide, 1000, 10, 100000);
  const std::vector<Byte> record(kWide, 0x5A);
  TSQLMemRecordID id;
  const Int64 before = MemoryManager().Allocated();
  ASSERT_TRUE(records.AppendRecord(record.data(), id, -1));
  EXPECT_EQ(records.MemoryCapacity(), 64 * 1024 / kWide);
  EXPECT_LE(MemoryManager().Allocated() - before, 64 * 1024);
  const Integer step = records.MemoryCapacity();
  // Up to 96 records the area grows one step at a time: 32, 64, 96. The 97th record grows it by
  // half its size, to 96 + 48 = 144.
  for (int i = 1; i < 3 * step; ++i) ASSERT_TRUE(records.AppendRecord(record.data(), id, -1));
  EXPECT_EQ(records.MemoryCapacity(), 3 * step);
  ASSERT_TRUE(records.AppendRecord(record.data(), id, -1));
  EXPECT_EQ(records.MemoryCapacity(), 3 * step + 3 * step / 2);
  // One record of 200000 bytes is larger than 64 KB, and the area still takes it.
  TSQLMemTemporaryRecordManager huge(200000, 1000, 10, 100);
  ASSERT_TRUE(huge.AppendRecord(std::vector<Byte>(200000, 1).data(), id, -1));
  EXPECT_EQ(huge.MemoryCapacity(), 1) << "at least one record";
}

TEST_F(TemporaryRecordManagerTest, PastTheLimitRecordsSpillThroughAOneRecordWriteBuffer) {
  // Step 3, write buffer 10, limit 7: capacity goes 3, 6, then 7.
  TSQLMemTemporaryRecordManager records(kRecordSize, 3, 10, 7);
  // Record 7 is the first past the limit and opens the spill file.
  AppendRecords(records, 0, 8);
  EXPECT_EQ(records.MemoryCapacity(), 7) << "the last step stops at the limit";
  EXPECT_EQ(records.MemoryCount(), 7);
  EXPECT_EQ(records.WriteBufferCount(), 1);
  const WideString file = records.SpillFileName();
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(FileExists(file));
  AppendRecords(records, 8, 40);
  EXPECT_EQ(records.WriteBufferCount(), 1) << "each append flushes the one before";
  // Records 7 to 39 are read back from the spill file.
  EXPECT_EQ(Walk(records, true), Range(0, 40));
  EXPECT_EQ(records.WriteBufferCount(), 0) << "reading a spilled record flushes the buffer";
  EXPECT_EQ(Walk(records, false), Range(0, 40, false));
  // Emptying deletes the spill file and releases the memory area. Numbering then starts again at
  // 0.
  records.EmptyRecords(-1);
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(records.GetRecordCount(), 0);
  EXPECT_EQ(records.MemoryCapacity(), 0);
  AppendRecords(records, 0, 10);
  EXPECT_EQ(Walk(records, true), Range(0, 10));
}

TEST_F(TemporaryRecordManagerTest, WithALimitOfZeroEveryRecordSpillsAndReadingTheFirstFlushes) {
  WideString file;
  {
    // Limit 0: the area never grows, and record 0 goes straight into the write buffer.
    TSQLMemTemporaryRecordManager records(kRecordSize, 1000, 10, 0);
    AppendRecords(records, 0, 1);
    EXPECT_EQ(records.MemoryCapacity(), 0);
    EXPECT_EQ(records.WriteBufferCount(), 1);
    std::vector<Byte> buffer(kRecordSize);
    // Reading record 0 while it is still in the write buffer flushes the buffer first.
    records.ReadRecord(0, buffer.data());
    EXPECT_EQ(buffer, RecordOf(0));
    EXPECT_EQ(records.WriteBufferCount(), 0);
    AppendRecords(records, 1, 5);
    EXPECT_EQ(Walk(records, true), Range(0, 5));
    // The name is taken inside the scope, so its removal can be checked once the destructor has
    // run.
    file = records.SpillFileName();
    EXPECT_TRUE(FileExists(file));
  }
  EXPECT_FALSE(FileExists(file)) << "the spill file goes with the store";
}

TEST_F(TemporaryRecordManagerTest, NavigationAnswersAndPositions) {
  // Limit 2: records 0 and 1 stay in memory.
  TSQLMemTemporaryRecordManager empty(kRecordSize, 1000, 10, 2);
  TSQLMemNavigationRequest request;
  request.Direction = ndNext;
  request.First = 1;
  empty.NavigateRecord(request);
  EXPECT_EQ(request.Result, nrAfterLast) << "no records";

  TSQLMemTemporaryRecordManager records(kRecordSize, 1000, 10, 2);
  AppendRecords(records, 0, 4);  // records 2 and 3 spill
  // With First set, `from` is ignored and the walk starts before record 0. With Last set, it
  // starts after record 3. When nothing is found the id keeps its start, so Next from 9 stays at
  // 9. Current with an end flag, and the unknown direction 7, both answer nrNotFound.
  struct Case {
    Byte direction, first, last;
    Int64 from;
    Byte result;
    Int64 position;  // the request's id afterwards
  } cases[] = {
      {ndNext, 1, 0, 3, nrFound, 0},        {ndPrior, 1, 0, 3, nrBeforeFirst, 3},
      {ndCurrent, 1, 0, 3, nrNotFound, 3},  {ndPrior, 0, 1, 0, nrFound, 3},
      {ndNext, 0, 1, 0, nrAfterLast, 0},    {ndCurrent, 0, 1, 0, nrNotFound, 0},
      {ndNext, 0, 0, 1, nrFound, 2},        {ndNext, 0, 0, 3, nrAfterLast, 3},
      {ndNext, 0, 0, 9, nrAfterLast, 9},    {ndPrior, 0, 0, 2, nrFound, 1},
      {ndPrior, 0, 0, 0, nrBeforeFirst, 0}, {ndCurrent, 0, 0, 3, nrFound, 3},
      {ndCurrent, 0, 0, 4, nrNotFound, 4},  {7, 0, 0, 1, nrNotFound, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << int{c.direction} << " first " << int{c.first} << " last "
                                    << int{c.last} << " from " << c.from);
    // Filled with 0xEE, so a found record must overwrite every byte to match.
    std::vector<Byte> buffer(kRecordSize, 0xEE);
    TSQLMemNavigationRequest step;
    step.Direction = c.direction;
    step.First = c.first;
    step.Last = c.last;
    step.RecordId = TemporaryNumberToRecordId(c.from);
    step.RecordBuffer = buffer.data();
    records.NavigateRecord(step);
    EXPECT_EQ(step.Result, c.result);
    EXPECT_EQ(TemporaryRecordIdToNumber(step.RecordId), c.position);
    if (c.result == nrFound) {
      EXPECT_EQ(buffer, RecordOf(c.position));
      EXPECT_EQ(step.First + step.Last, 0) << "a found record clears the end flags";
    }
  }
  EXPECT_TRUE(records.RecordExists(TemporaryNumberToRecordId(3), 0));
  EXPECT_FALSE(records.RecordExists(TemporaryNumberToRecordId(4), 0));
  // Record numbers count from 1: record 2's id gives 3, and an id past the last gives -1.
  EXPECT_EQ(records.GetRecordNo(TemporaryNumberToRecordId(2), 0), 3);
  EXPECT_EQ(records.GetRecordNo(TemporaryNumberToRecordId(4), 0), -1);
  // Update and delete are refused, returning false, even for an existing id.
  EXPECT_FALSE(records.UpdateRecord(RecordOf(9).data(), TemporaryNumberToRecordId(1), 0));
  EXPECT_FALSE(records.DeleteRecord(TemporaryNumberToRecordId(1), 0));
}

TEST_F(TemporaryRecordManagerTest, TheStreamFormCarriesMemoryAndSpilledRecords) {
  // Step 4, write buffer 10, limit 6.
  TSQLMemTemporaryRecordManager records(kRecordSize, 4, 10, 6);
  AppendRecords(records, 0, 9);  // 6 in memory, 3 spilled, the last still in the write buffer
  TSQLMemMemoryStream stream;
  // Layout: record size at 0, record count at 4, six Integer figures from 12 to 32, the memory
  // records from 36, then the spill's 8-byte size and its bytes.
  records.SaveToStream(stream);
  EXPECT_EQ(records.WriteBufferCount(), 0) << "saving flushes the write buffer";
  const Byte* bytes = stream.Memory();
  EXPECT_EQ(LoadValue<Integer>(bytes), kRecordSize);
  EXPECT_EQ(LoadValue<Int64>(bytes + 4), 9);
  EXPECT_EQ(LoadValue<Integer>(bytes + 12), 10);               // write-buffer capacity
  EXPECT_EQ(LoadValue<Integer>(bytes + 16), 10 * kRecordSize);  // write-buffer bytes
  EXPECT_EQ(LoadValue<Integer>(bytes + 20), 6);                 // memory count
  EXPECT_EQ(LoadValue<Integer>(bytes + 24), 6);                 // memory capacity (4, then the limit)
  EXPECT_EQ(LoadValue<Integer>(bytes + 28), 6);                 // memory limit
  EXPECT_EQ(LoadValue<Integer>(bytes + 32), 4);                 // growth step
  EXPECT_EQ(std::memcmp(bytes + 36, RecordOf(0).data(), kRecordSize), 0);
  // 36 + 6 × 12 = 108. The spill holds 3 × 12 = 36 bytes, for a total of 152.
  const Integer spillAt = 36 + 6 * kRecordSize;
  EXPECT_EQ(LoadValue<Int64>(bytes + spillAt), 3 * kRecordSize);
  EXPECT_EQ(std::memcmp(bytes + spillAt + 8, RecordOf(6).data(), kRecordSize), 0);
  EXPECT_EQ(stream.GetSize(), spillAt + 8 + 3 * kRecordSize);
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());

  // Made with another step, write buffer and limit. The stored figures replace them.
  TSQLMemTemporaryRecordManager loaded(kRecordSize, 1000, 1, 100);
  stream.Seek(0, soBeginning);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  EXPECT_EQ(loaded.MemoryLimit(), 6) << "the stored limit keeps the records in their places";
  EXPECT_EQ(loaded.WriteBufferCapacity(), 10);
  EXPECT_EQ(Walk(loaded, true), Range(0, 9));
  // Numbering goes on at 9, and with memory at its limit these records spill.
  AppendRecords(loaded, 9, 12);
  EXPECT_EQ(Walk(loaded, false), Range(0, 12, false));
}

TEST_F(TemporaryRecordManagerTest, ADamagedStreamFormRaisesTheReadCodeOfItsFigure) {
  // The good form is 152 bytes, with the spill size at offset 108.
  TSQLMemTemporaryRecordManager records(kRecordSize, 4, 10, 6);
  AppendRecords(records, 0, 9);
  TSQLMemMemoryStream saved;
  records.SaveToStream(saved);
  const std::vector<Byte> good(saved.Memory(), saved.Memory() + saved.GetSize());
  const Integer spillAt = 36 + 6 * kRecordSize;
  // Traced codes: memory count 7 exceeds capacity 6, and capacity 7 exceeds limit 6. Record count
  // 5 is below the 6 in memory, and spill size 24 is not (9 − 6) × 12 = 36. A cut at 22 ends
  // inside the memory count at 20, a cut at 50 inside the memory records from 36 to 108, and a cut
  // at 128 inside the 36 spilled bytes.
  struct Case {
    const char* what;
    Integer offset;   // where a figure is changed (-1: none)
    Int64 value;
    Integer width;
    Int64 cutTo;      // the stream's length (-1: whole)
    TSQLMemErrorCode code;
  } cases[] = {
      {"another record size", 0, kRecordSize + 1, 4, -1,
       SQLMemCode::TemporaryRecordManagerLoadFromStreamReadRecordSize},
      {"a negative record count", 4, -1, 8, -1, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadRecordCount},
      {"no write buffer", 12, 0, 4, -1, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadWriteBufferCapacity},
      {"write-buffer bytes of another size", 16, 5, 4, -1,
       SQLMemCode::TemporaryRecordManagerLoadFromStreamReadWriteBufferSize},
      {"more in memory than its capacity", 20, 7, 4, -1,
       SQLMemCode::TemporaryRecordManagerLoadFromStreamReadGrowthStepAndFigures},
      {"a capacity above the limit", 24, 7, 4, -1,
       SQLMemCode::TemporaryRecordManagerLoadFromStreamReadGrowthStepAndFigures},
      {"a record count the memory does not match", 4, 5, 8, -1,
       SQLMemCode::TemporaryRecordManagerLoadFromStreamReadGrowthStepAndFigures},
      {"a spill of another size", spillAt, 2 * kRecordSize, 8, -1,
       SQLMemCode::TemporaryRecordManagerLoadFromStreamReadSpillSize},
      {"cut inside the memory records", -1, 0, 0, 50, SQLMemCode::TemporaryRecordManagerLoadFromStreamDamaged},
      {"cut inside the spilled bytes", -1, 0, 0, spillAt + 8 + kRecordSize,
       SQLMemCode::TemporaryRecordManagerLoadFromStreamReadSpillSize},
      {"cut inside the header", -1, 0, 0, 22, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadMemoryCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Byte> bytes = good;
    // Writes the first `width` bytes of the Int64 value over the figure at `offset`.
    if (c.offset >= 0) std::memcpy(bytes.data() + c.offset, &c.value, static_cast<std::size_t>(c.width));
    if (c.cutTo >= 0) bytes.resize(static_cast<std::size_t>(c.cutTo));
    TSQLMemMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    stream.Seek(0, soBeginning);
    // A fresh store for each case. Its record size is 12, so the first case's stored 13 disagrees
    // with it.
    TSQLMemTemporaryRecordManager loaded(kRecordSize, 1000, 10, 100);
    EXPECT_EQ(NativeErrorOf([&] { loaded.LoadFromStream(stream); }), c.code);
  }
}

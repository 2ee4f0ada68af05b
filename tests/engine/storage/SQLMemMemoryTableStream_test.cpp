// The memory table saved to and loaded from its table stream: the diary's table with gaps and memos of
// every size goes through zlib and comes back identical in a fresh database; a damaged stream leaves
// the table that was to be replaced as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemParallelDeflate.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/storage/SQLMemBTreeIndex.h"
#include "engine/storage/SQLMemLoadMemory.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "tests/engine/foundation/CompressionThreadsScope.h"
#include "tests/engine/storage/TableTestSupport.h"

namespace {

constexpr int kDays = 1000;

std::string Day(int n) { return DiaryDayKey(n); }

// Day i's memo: empty for every tenth day, 1 MB for day 500, otherwise up to some kilobytes of text
// with Central European letters.
std::string Memo(int i) {
  if (i % 10 == 0) return {};
  const std::size_t size = i == 500 ? std::size_t{1} << 20 : static_cast<std::size_t>(i * 37 % 5000 + 1);
  std::string text(size, ' ');
  unsigned x = static_cast<unsigned>(i) * 2654435761u;
  static const char letters[] = "abcdefgh \xF5\xFB\xE1\xE9.\r\n";
  for (char& c : text) {
    x = x * 1103515245u + 12345u;
    c = letters[(x >> 16) % (sizeof letters - 1)];
  }
  return text;
}

// The low byte of the uncompressed-size field in the stream head of day 1's memo (stored as it is, so
// its text stands in the stream right after its 20-byte head: block count, size, length).
Byte* MemoSizeField(std::vector<Byte>& bytes) {
  const std::string text = Memo(1);
  const std::vector<Byte> memo(text.begin(), text.end());
  const auto at = std::search(bytes.begin(), bytes.end(), memo.begin(), memo.end());
  EXPECT_NE(at, bytes.end());
  return &*at - 20 + 4;
}

std::vector<Byte> Bytes(TSQLMemMemoryStream& stream) {
  const Byte* data = stream.Memory();
  return std::vector<Byte>(data, data + stream.GetSize());
}

}  // namespace

class MemoryTableStreamTest : public MemoryTableTest {
 protected:
  struct Row {
    Integer slot;
    Int64 recId;
    std::string day, title, memo;
    bool operator==(const Row&) const = default;
  };

  bool InsertDiaryDay(TableCursor& cursor, int i) { return InsertDay(cursor, Day(i), "title " + std::to_string(i), Memo(i)); }

  // 1000 days posted out of day order, then every 13th slot and the slots 400..449 deleted.
  void BuildDiary(TableCursor& cursor) {
    for (int n = 0; n < kDays; ++n) ASSERT_TRUE(InsertDiaryDay(cursor, n * 7919 % kDays));
    for (Integer slot = 0; slot < kDays; ++slot) {
      if (slot % 13 != 5 && (slot < 400 || slot >= 450)) continue;
      ASSERT_EQ(Read(cursor, slot), nrFound);
      ASSERT_TRUE(cursor.table->DeleteRecord(cursor));
    }
  }

  static std::string ReadMemo(TableCursor& cursor) {
    if (IsRecordFieldNull(kText, cursor.CurrentRecordBuffer)) return "<null>";
    auto stream = cursor.table->OpenBLOB(cursor, bomRead, kText);
    std::string text(static_cast<std::size_t>(stream->GetSize()), '\0');
    stream->ReadBuffer64(text.data(), static_cast<Int64>(text.size()));
    return text;
  }

  // Every record in slot order, with its slot.
  static std::vector<Row> RowsBySlot(TableCursor& cursor) {
    auto& table = static_cast<TSQLMemMemoryTableData&>(*cursor.table);
    std::vector<Row> rows;
    const TSQLMemMemoryRecordManager& records = *table.MemoryRecordManager();
    for (Integer slot = 0; slot < records.Capacity(); ++slot) {
      if (records.SlotIsFree(slot)) continue;
      EXPECT_EQ(Read(cursor, slot), nrFound);
      rows.push_back({slot, RecId(cursor), Text(cursor, kShortDateDay), Text(cursor, kTitle), ReadMemo(cursor)});
    }
    return rows;
  }

  static std::vector<Byte> Save(TSQLMemMemoryTableData& table, Byte algorithm) {
    TSQLMemMemoryStream stream;
    table.SaveToStream(stream, algorithm, 9, 2097152, true);
    return Bytes(stream);
  }
  static void Load(TSQLMemMemoryTableData& table, const std::vector<Byte>& bytes,
                   TSQLMemLoadMemory memory = TSQLMemLoadMemory::Auto) {
    TSQLMemMemoryStream stream;
    stream.WriteBuffer64(bytes.data(), static_cast<Int64>(bytes.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    table.LoadFromStream(stream, {}, memory);
  }

  // A new table of the second database `copy` (its session added), loaded from bytes, with a cursor.
  TableCursor& LoadIntoCopy(TSQLMemMemoryDatabaseData& copy, TableTestSession& copySession,
                            const std::vector<Byte>& bytes, TSQLMemLoadMemory memory = TSQLMemLoadMemory::Auto) {
    copy.AddSession(&copySession);
    TableCursor& copyCursor = NewCursor("fans", &copySession);
    auto* loaded = static_cast<TSQLMemMemoryTableData*>(copy.CreateTableData(copyCursor));
    Load(*loaded, bytes, memory);
    Attach(copyCursor, *loaded);
    return copyCursor;
  }

  static void ExpectSameSlots(TSQLMemMemoryTableData& a, TSQLMemMemoryTableData& b) {
    const TSQLMemMemoryRecordManager& x = *a.MemoryRecordManager();
    const TSQLMemMemoryRecordManager& y = *b.MemoryRecordManager();
    EXPECT_EQ(x.GetRecordCount(), y.GetRecordCount());
    EXPECT_EQ(x.Capacity(), y.Capacity());
    EXPECT_EQ(x.MinSlot(), y.MinSlot());
    EXPECT_EQ(x.MaxSlot(), y.MaxSlot());
    EXPECT_EQ(x.Dense(), y.Dense());
  }

  static TSQLMemBTreeIndex& PrimaryIndex(TSQLMemTableData& table) {
    return static_cast<TSQLMemBTreeIndex&>(
        table.IndexManager()->GetIndex(table.IndexManager()->IndexDefs.GetItem(0).ObjectId));
  }

  static std::vector<Integer> ObjectIds(TSQLMemTableData& table) {
    std::vector<Integer> ids;
    const TSQLMemFieldDefs& fields = table.TableFieldDefs();
    for (Integer i = 0; i < fields.GetCount(); ++i) {
      ids.push_back(fields.GetFieldDef(i).ObjectId);
      ids.push_back(fields.GetFieldDef(i).SequenceId);
    }
    for (Integer i = 0; i < table.IndexManager()->IndexDefs.GetCount(); ++i)
      ids.push_back(table.IndexManager()->IndexDefs.GetItem(i).ObjectId);
    for (Integer i = 0; i < table.ConstraintManager()->ConstraintDefs.GetCount(); ++i)
      ids.push_back(table.ConstraintManager()->ConstraintDefs.GetConstraintDef(i).ObjectId);
    return ids;
  }
};

TEST_F(MemoryTableStreamTest, TheDiaryRoundTripsThroughZlibIntoAFreshDatabase) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  BuildDiary(cursor);
  const std::vector<Row> rows = RowsBySlot(cursor);
  ASSERT_EQ(rows.size(), 877u);
  cursor.SetIndexName("ByShortDate");
  const std::vector<std::string> days = Days(cursor);
  const std::vector<Byte> saved = Save(table, 1);
  EXPECT_EQ(saved[40], 1) << "zlib";
  EXPECT_EQ(saved[41], 9) << "level 9";
  const std::vector<Byte> stored = Save(table, 0);

  TSQLMemMemoryDatabaseData copy("COPY");
  TableTestSession copySession;
  TableCursor& copyCursor = LoadIntoCopy(copy, copySession, saved);
  auto* loaded = static_cast<TSQLMemMemoryTableData*>(copyCursor.table);

  EXPECT_EQ(loaded->GetTableName(), "fans");
  ExpectSameSlots(table, *loaded);
  EXPECT_EQ(RowsBySlot(copyCursor), rows);
  copyCursor.SetIndexName("ByShortDate");
  EXPECT_EQ(Days(copyCursor), days);
  PrimaryIndex(*loaded).Validate(copySession.SessionId);
  EXPECT_TRUE(loaded->RebuiltIndexes().empty()) << "a tree the table wrote holds when it is loaded";
  EXPECT_EQ(ObjectIds(*loaded), ObjectIds(table));
  EXPECT_EQ(copy.ObjectIdSequenceValue(), database->ObjectIdSequenceValue());
  // The stored form of the copy is the original's byte for byte: definitions, pages, records, BLOBs.
  EXPECT_EQ(Save(*loaded, 0), stored);

  // Both continue with the same next RecID and the same next object id.
  ASSERT_TRUE(InsertDiaryDay(cursor, 5000));
  ASSERT_TRUE(InsertDiaryDay(copyCursor, 5000));
  EXPECT_EQ(RecId(copyCursor), kDays + 1);
  EXPECT_EQ(RecId(copyCursor), RecId(cursor));
  EXPECT_EQ(copy.NextObjectId(), database->NextObjectId());
  loaded->DetachCursor(copyCursor);
  copy.RemoveSession(&copySession);
}

TEST_F(MemoryTableStreamTest, ADamagedStreamLeavesTheTableAsItWas) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(InsertDiaryDay(cursor, i));
  ASSERT_EQ(Read(cursor, 7), nrFound);
  ASSERT_TRUE(table.DeleteRecord(cursor));
  const std::vector<Byte> good = Save(table, 1);
  const std::vector<Byte> stored = Save(table, 0);

  // Another table, with content of its own, is the target of every damaged load.
  TableCursor& other = NewCursor("other");
  TSQLMemMemoryTableData& target = Create(other);
  for (int i = 100; i < 140; ++i) ASSERT_TRUE(InsertDiaryDay(other, i));
  const std::vector<Row> before = RowsBySlot(other);
  const std::vector<Byte> targetStored = Save(target, 0);
  target.DetachCursor(other);

  struct Case {
    const char* what;
    const std::vector<Byte>* source;
    std::function<void(std::vector<Byte>&)> damage;
    TSQLMemErrorCode code;  // kNoEngineError: any coded engine error
  };
  const Case cases[] = {
      {"signature", &good, [](std::vector<Byte>& b) { b[3] = 'X'; }, SQLMemCode::ReadTableStreamHeaderInvalidSignature},
      {"version", &good, [](std::vector<Byte>& b) { b[11] = 0x7F; },
       SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberTooNew},
      {"truncated header", &good, [](std::vector<Byte>& b) { b.resize(30); }, SQLMemCode::ReadTableStreamHeaderRead},
      {"truncated compressed body", &good, [](std::vector<Byte>& b) { b.resize(b.size() - 10); },
       SQLMemCode::TableStreamCompressedBody},
      {"flipped compressed body", &good, [](std::vector<Byte>& b) { b[b.size() / 2] ^= 0x55; }, kNoEngineError},
      {"uncompressed size", &good, [](std::vector<Byte>& b) { b[20] += 1; }, SQLMemCode::TableStreamDecompressFailed},
      {"truncated last record", &stored, [](std::vector<Byte>& b) { b.resize(b.size() - 3); }, kNoEngineError},
      {"record count", &stored, [](std::vector<Byte>& b) { b[12] += 1; }, kNoEngineError},
      // A memo's head claims another size than the bytes behind it: refused while loading, not when
      // the day is shown.
      {"memo size claims more", &stored, [](std::vector<Byte>& b) { MemoSizeField(b)[0] += 1; },
       SQLMemCode::MemoryTableStreamGetBLOBBlock},
      {"memo size claims less", &stored, [](std::vector<Byte>& b) { MemoSizeField(b)[0] -= 1; },
       SQLMemCode::MemoryTableStreamGetBLOBBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Byte> bytes = *c.source;
    c.damage(bytes);
    try {
      Load(target, bytes);
      ADD_FAILURE() << "the damaged stream loaded";
    } catch (const ESQLMemException& e) {
      if (c.code != 0) {
        EXPECT_EQ(e.NativeError(), c.code) << e.what();
      }
    }
    EXPECT_EQ(target.GetTableName(), "other");
    EXPECT_EQ(Save(target, 0), targetStored);
  }
  Attach(other, target);
  EXPECT_EQ(RowsBySlot(other), before);
  PrimaryIndex(target).Validate(session.SessionId);

  // The good stream replaces the target's content and name; only the object-id value after the name
  // differs, as the database made another table since.
  target.DetachCursor(other);
  Load(target, good);
  EXPECT_EQ(target.GetTableName(), "fans");
  const auto withoutObjectIdValue = [](std::vector<Byte> bytes) {
    std::fill_n(bytes.begin() + 43 + 4, 8, Byte{0});
    return bytes;
  };
  EXPECT_EQ(withoutObjectIdValue(Save(target, 0)), withoutObjectIdValue(stored));
}

// A body saved in pieces is decoded into memory that the loaded memos keep instead of copies of their
// bytes: the first pieces' rooms, then one block the later pieces were decoded into side by side. Each
// buffer goes back exactly once: when the last memo in it is freed, with the table, or with a load that
// fails after some memos took their share (run under the address sanitizer).
TEST_F(MemoryTableStreamTest, MemosKeepThePiecesTheyWereDecodedIntoAndGiveThemBackOnce) {
  const CompressionThreadsScope threads(3);
  // As a diary's start decodes, whatever earlier tests gave back.
  constexpr TSQLMemLoadMemory kAsADiaryStartDecodes = TSQLMemLoadMemory::OneBlock;
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 2600; ++i) ASSERT_TRUE(InsertDiaryDay(cursor, i == 500 ? 2600 : i));
  const std::vector<Row> rows = RowsBySlot(cursor);
  const std::vector<Byte> saved = Save(table, 1);
  ASSERT_GT(LoadValue<Int64>(saved.data() + 20), 5 * kDeflateStreamPieceBytes) << "too small a body for pieces";
  const Int64 engineBefore = MemoryManager().Allocated();

  TSQLMemMemoryDatabaseData copy("COPY");
  TableTestSession copySession;
  TableCursor& copyCursor = LoadIntoCopy(copy, copySession, saved, kAsADiaryStartDecodes);
  auto* loaded = static_cast<TSQLMemMemoryTableData*>(copyCursor.table);
  TSQLMemBLOBBlockTable& blocks = loaded->RecordBLOBs().Blocks();
  EXPECT_GE(blocks.AdoptedBytes(), 5 * kDeflateStreamPieceBytes) << "the memos lie in the decoded body";
  EXPECT_LE(blocks.AdoptedBuffers(), 3) << "the pieces after the first lent one lie in one block";
  // The memory the memos lie in is the table's memory, beside its records and the few memos across a
  // joint.
  const Int64 pieces = blocks.AdoptedBytes();
  EXPECT_GE(MemoryManager().Allocated() - engineBefore, pieces);
  EXPECT_LT(MemoryManager().Allocated() - engineBefore, pieces + 2 * kDeflateStreamPieceBytes);
  EXPECT_EQ(RowsBySlot(copyCursor), rows);
  // Written again, the memos kept in the pieces give the stored form of the table that was saved.
  EXPECT_EQ(Save(*loaded, 0), Save(table, 0));

  // Deleted days free their memos; the last memo of a piece takes the piece with it.
  const Integer buffers = blocks.AdoptedBuffers();
  for (Integer slot = 0; slot < 2600; slot += 2) {
    ASSERT_EQ(Read(copyCursor, slot), nrFound);
    ASSERT_TRUE(loaded->DeleteRecord(copyCursor));
  }
  EXPECT_EQ(blocks.AdoptedBuffers(), buffers) << "every piece still holds memos";
  EXPECT_EQ(RowsBySlot(copyCursor).front().memo, rows[1].memo);
  for (Integer slot = 1; slot < 2600; slot += 2) {
    ASSERT_EQ(Read(copyCursor, slot), nrFound);
    ASSERT_TRUE(loaded->DeleteRecord(copyCursor));
  }
  EXPECT_EQ(blocks.AdoptedBuffers(), 0);
  EXPECT_EQ(blocks.Count(), 0);
  loaded->DetachCursor(copyCursor);
  copy.RemoveSession(&copySession);

  // A load that fails at the very end (the check sum of the body) after every memo took its piece.
  std::vector<Byte> damaged = saved;
  damaged.back() ^= 0x01;
  TableCursor& other = NewCursor("other");
  TSQLMemMemoryTableData& target = Create(other);
  ASSERT_TRUE(InsertDiaryDay(other, 7));
  target.DetachCursor(other);
  EXPECT_EQ(NativeErrorOf([&] { Load(target, damaged, kAsADiaryStartDecodes); }), SQLMemCode::TableStreamDecompressFailed);
  EXPECT_EQ(target.GetRecordCount(), 1);
  EXPECT_EQ(target.RecordBLOBs().Blocks().AdoptedBuffers(), 0);
}

// The memos of a load are engine memory in either body form: kept in the pieces they were decoded
// into, or copied out of a body decoded as one block. A stream whose table needs more than the memory
// limit leaves is refused with the limit's error in both forms, and the load leaves nothing behind: no
// memory counted, the table it was to replace as it was.
TEST_F(MemoryTableStreamTest, ALoadPastTheMemoryLimitIsRefusedInEitherBodyForm) {
  struct NoLimitAfter {
    ~NoLimitAfter() { MemoryManager().SetMemoryLimit(0); }
  } noLimitAfter;
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 2600; ++i) ASSERT_TRUE(InsertDiaryDay(cursor, i == 500 ? 2600 : i));
  std::vector<Byte> pieced, whole;
  {
    const CompressionThreadsScope threads(3);
    pieced = Save(table, 1);
  }
  {
    const CompressionThreadsScope threads(1);
    whole = Save(table, 1);
  }
  ASSERT_GT(LoadValue<Int64>(pieced.data() + 20), 5 * kDeflateStreamPieceBytes) << "too small a body for pieces";
  const CompressionThreadsScope threads(3);

  TableCursor& other = NewCursor("other");
  TSQLMemMemoryTableData& target = Create(other);
  for (int i = 100; i < 140; ++i) ASSERT_TRUE(InsertDiaryDay(other, i));
  const std::vector<Row> rows = RowsBySlot(other);
  target.DetachCursor(other);
  const std::vector<Byte> targetStored = Save(target, 0);
  // The streams are engine memory too: they are made before the limit is set.
  TSQLMemMemoryStream streams[2];
  for (int i = 0; i < 2; ++i) {
    const std::vector<Byte>& bytes = i == 0 ? pieced : whole;
    streams[i].WriteBuffer64(bytes.data(), static_cast<Int64>(bytes.size()));
  }
  const Int64 before = MemoryManager().Allocated();
  // Room for the records and the index, not for 6 MB of memos.
  MemoryManager().SetMemoryLimit(before + 2 * kDeflateStreamPieceBytes);
  for (TSQLMemMemoryStream& stream : streams) {
    SCOPED_TRACE(&stream == &streams[0] ? "pieced" : "one block");
    stream.Seek(0, TSeekOrigin::soBeginning);
    EXPECT_EQ(NativeErrorOf([&] { target.LoadFromStream(stream); }), SQLMemCode::MemoryManagerRefill);
    EXPECT_EQ(MemoryManager().Allocated(), before) << "the load left nothing behind";
    EXPECT_EQ(target.RecordBLOBs().Blocks().AdoptedBuffers(), 0);
  }
  MemoryManager().SetMemoryLimit(0);
  EXPECT_EQ(target.GetTableName(), "other");
  EXPECT_EQ(Save(target, 0), targetStored);
  Attach(other, target);
  EXPECT_EQ(RowsBySlot(other), rows);
  target.DetachCursor(other);

  // Without the limit the pieced stream loads, and its memos are counted where they lie.
  streams[0].Seek(0, TSeekOrigin::soBeginning);
  target.LoadFromStream(streams[0]);
  const Int64 adopted = target.RecordBLOBs().Blocks().AdoptedBytes();
  EXPECT_GE(adopted, 5 * kDeflateStreamPieceBytes);
  EXPECT_GE(MemoryManager().Allocated() - before, adopted);
}

TEST_F(MemoryTableStreamTest, GuardsRefuseLoadAndSaveOfAnOpenTable) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  ASSERT_TRUE(InsertDiaryDay(cursor, 1));
  TSQLMemMemoryStream stream;
  ExpectEngineError([&] { table.SaveToStream(stream, 1, 9, 2097152, false); },
                    SQLMemCode::TableDataCheckCanSaveCannotSaveOpenTable,
                    "Cannot save table 'fans'. Table is open by another dataset - Native error: 10153");
  EXPECT_EQ(stream.GetSize(), 0);
  table.SaveToStream(stream, 1, 9, 2097152, true);
  stream.Seek(0, TSeekOrigin::soBeginning);
  ExpectEngineError([&] { table.LoadFromStream(stream); }, SQLMemCode::TableDataCheckCanLoadCannotLoadOpenTable,
                    "Cannot load table 'fans'. Table is open by another dataset - Native error: 10152");
  EXPECT_EQ(table.GetRecordCount(), 1);
}

namespace {

// A table of days with memos of about 2 KB, large enough that its body is saved in pieces.
std::string RoomsMemo(int n) { return DiaryMemoText(n, 2000, 7); }

class LoadMemoryTest : public MemoryTableTest {
 protected:
  // Fills the table with days of RoomsMemo memos and saves it, compressed, into saved; the cursor that
  // filled it is detached.
  TSQLMemMemoryTableData& SavedRoomsTable(int days, TSQLMemMemoryStream& saved) {
    TableCursor& cursor = NewCursor();
    TSQLMemMemoryTableData& table = Create(cursor, DiarySchema{});
    for (int n = 0; n < days; ++n) {
      if (!InsertDay(cursor, Day(n), "t", RoomsMemo(n))) {
        ADD_FAILURE() << "day " << n << " not inserted";
        break;
      }
    }
    table.DetachCursor(cursor);
    table.SaveToStream(saved, 1, 9, 0, true);
    return table;
  }
};

// A load into a process that held a table and gave its memory back (the table deleted, then loaded from
// its file) decodes into piece-sized rooms taken from that memory, and the table keeps its values in
// them; one that never held that much decodes into one fresh block. The rooms, like every decode
// buffer, count in the memory manager while the load runs.
TEST_F(LoadMemoryTest, LoadAfterADeleteDecodesIntoRoomsOfTheMemoryGivenBack) {
  const CompressionThreadsScope threads(3);
  constexpr int kDays = 3000;
  TSQLMemMemoryStream saved;
  TSQLMemMemoryTableData& table = SavedRoomsTable(kDays, saved);
  const Int64 body = LoadValue<Int64>(saved.Memory() + 20);
  ASSERT_GT(body, 4 * kDeflateStreamPieceBytes) << "too small a body for pieces";

  struct Case {
    TSQLMemLoadMemory memory;
    bool rooms;
  };
  for (const Case c : {Case{TSQLMemLoadMemory::Auto, true}, Case{TSQLMemLoadMemory::OneBlock, false},
                       Case{TSQLMemLoadMemory::Rooms, true}}) {
    SCOPED_TRACE(static_cast<int>(c.memory));
    // The table's memory goes back before the load: the engine has held the body's worth and no longer does.
    table.EmptyTable(nullptr, true);
    ASSERT_GE(MemoryManager().PeakAllocated() - MemoryManager().Allocated(), body / 2);
    const Int64 emptied = MemoryManager().Allocated();
    Int64 highest = 0;
    saved.Seek(0, TSeekOrigin::soBeginning);
    table.LoadFromStream(
        saved, [&](double) { highest = std::max(highest, MemoryManager().Allocated() - emptied); }, c.memory);
    const Integer buffers = table.RecordBLOBs().Blocks().AdoptedBuffers();
    if (c.rooms) EXPECT_GE(buffers, body / kDeflateStreamPieceBytes - 2) << "a room of its own per piece";
    else EXPECT_LE(buffers, 2) << "the first lent piece and one block for the rest";
    EXPECT_EQ(table.GetRecordCount(), kDays);
    // While it ran, the load counted its table so far and its decode buffers: more than the table
    // holds once loaded by at least a piece's room.
    const Int64 loaded = MemoryManager().Allocated() - emptied;
    EXPECT_GE(highest, std::min<Int64>(loaded, body) / 2) << "the decoded values counted as they came";
  }
}

// The decode buffers are held to the memory limit: a limit that leaves room for the loaded table but
// not for its decoding refuses the load with the memory error, and the table stays as it was.
TEST_F(LoadMemoryTest, DecodeBuffersAreHeldToTheMemoryLimit) {
  constexpr int kDays = 600;
  const CompressionThreadsScope coding(1);
  const Int64 empty = MemoryManager().Allocated();
  TSQLMemMemoryStream saved;
  TSQLMemMemoryTableData& table = SavedRoomsTable(kDays, saved);
  // The stream is held outside the limit: only the load's own memory counts against it.
  const Int64 withTable = MemoryManager().Allocated();
  const Int64 tableBytes = withTable - empty;
  // The old table stays until the new one stands: room for both, and an eighth of one to spare.
  MemoryManager().SetMemoryLimit(withTable + tableBytes + tableBytes / 8);
  saved.Seek(0, TSeekOrigin::soBeginning);
  EXPECT_EQ(NativeErrorOf([&] { table.LoadFromStream(saved); }), SQLMemCode::MemoryManagerRefill);
  MemoryManager().SetMemoryLimit(0);
  EXPECT_EQ(table.GetRecordCount(), kDays);
  EXPECT_EQ(MemoryManager().Allocated(), withTable) << "the refused load gave back what it counted";
}

}  // namespace

/*
 * Tests for the tables of the temporary database: their naming, refusals at creation, appending
 * and reading rows past the memory limit into a spill file, record-id arithmetic, BLOB entries,
 * emptying, deletion when the last cursor detaches, and save and load. Each test gets a table from
 * the fixture's database through NewCursor and Create, then drives it through the table's own
 * methods or the fixture's Append, Rows, Row, Memo and PutMemo. The number given to Create shows
 * up again as the record manager's MemoryLimit. Expected rows always come from RowOf, so a row
 * read back can be compared whole, memo included.
 */
#include "engine/storage/SQLMemTemporaryDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemSegmentedStream.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemCursorPosition.h"
#include "tests/engine/storage/TemporaryTableTestSupport.h"
#include "vcl/rtl/FileUtils.h"

namespace {

// Every third row has no memo; the others a memo whose length varies with n.
ResultRow RowOf(int n) { return NumberedRow(n, n % 3 != 0, static_cast<std::size_t>(n % 50), 'x'); }

// The range is half-open, so RowsOf(1, 2) is the single row RowOf(1) and RowsOf(0, 20) holds
// twenty rows.
std::vector<ResultRow> RowsOf(int from, int to) { return RowsFrom(from, to, RowOf); }

}  // namespace

// Two tables from one database must get distinct generated names under a shared prefix, and each
// must report itself as temporary rather than in-memory.
TEST_F(TemporaryTableTest, TheStartupTEMPDatabaseMakesUniquelyNamedTemporaryTables) {
  TSQLMemDatabaseData* temp = FindDatabaseData(false, true, "TEMP", u"");
  ASSERT_NE(dynamic_cast<TSQLMemTemporaryDatabaseData*>(temp), nullptr);
  TableCursor& first = NewCursor();
  TableCursor& second = NewCursor();
  TSQLMemDatabaseTable* a = database->CreateTableData(first);
  TSQLMemDatabaseTable* b = database->CreateTableData(second);
  // rfind with start 0 returns 0 only when the name begins with the prefix.
  EXPECT_EQ(first.TableName.rfind("TEMPORARY_TABLE_", 0), 0u) << first.TableName;
  EXPECT_EQ(a->GetTableName(), first.TableName);
  EXPECT_NE(first.TableName, second.TableName);
  EXPECT_EQ(database->FindTableData(second), b);
  auto& table = static_cast<TSQLMemTemporaryTableData&>(*a);
  EXPECT_TRUE(table.IsTemporary());
  EXPECT_FALSE(table.IsInMemory());
}

// An empty field list and a foreign key are each refused with their own native code. The schema's
// other constraints and indexes are passed along unchanged.
TEST_F(TemporaryTableTest, CreationRefusesNoFieldsAndForeignKeys) {
  TableCursor& cursor = NewCursor();
  auto& table = static_cast<TSQLMemTemporaryTableData&>(*database->CreateTableData(cursor));
  EXPECT_EQ(NativeErrorOf([&] { table.CreateTable(cursor, TSQLMemFieldDefs(), {}, {}); }),
            SQLMemCode::TemporaryTableDataCreateTableCreateTableNoFieldsSpecified);
  ResultSchema schema;
  TSQLMemConstraintDefForeignKey& foreignKey = schema.constraints.AddForeignKey();
  foreignKey.Name = "FK_N";
  foreignKey.Columns = {{"N", -1}};
  EXPECT_EQ(NativeErrorOf([&] { table.CreateTable(cursor, schema.fields, schema.constraints, schema.indexes); }),
            SQLMemCode::TemporaryTableDataCreateTableForeignKeysNotInTemporaryTables);
  // The refusal comes after the field manager is made but before a record manager exists, so a
  // later call on this table finds no record manager.
  EXPECT_NE(table.FieldManager(), nullptr) << "the managers were made before the refusal";
  EXPECT_EQ(table.RecordManager(), nullptr);
}

// With a limit of 5 and twenty rows, the table must spill, so a spill file name has been set by
// the end of the loop.
TEST_F(TemporaryTableTest, RowsAppendAndReadBackInOrderWithTheirMemos) {
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor, ResultSchema(), 5);
  for (int n = 0; n < 20; ++n) {
    ASSERT_TRUE(Append(cursor, RowOf(n)));
    // RecordIdToNumber is zero-based, while GetRecNoNatural is one-based: after appending row n
    // the cursor is on record n + 1.
    EXPECT_EQ(table.RecordIdToNumber(CursorRecordId(cursor)), n) << "the cursor stands on the new row";
    EXPECT_EQ(table.GetRecNoNatural(cursor), n + 1);
  }
  EXPECT_EQ(table.GetRecordCount(), 20);
  EXPECT_FALSE(table.TemporaryRecordManager()->SpillFileName().empty());
  EXPECT_EQ(Rows(cursor), RowsOf(0, 20));

  std::vector<ResultRow> backward;
  // Walking backward from end-of-data and inserting each row at the front rebuilds forward order,
  // so it compares against the same RowsOf(0, 20).
  cursor.SetEndOfData();
  while (table.MoveCursor(cursor, ndPrior) == nrFound) backward.insert(backward.begin(), Row(cursor));
  EXPECT_EQ(backward, RowsOf(0, 20));

  struct Case {
    Int64 set, number;
  } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {20, 20}};
  for (const Case& c : cases) {
    table.SetRecNoNatural(cursor, c.set);
    EXPECT_EQ(table.GetRecNoNatural(cursor), c.number) << c.set;
  }
  // Natural record 12 is the twelfth row, which RowOf numbered 11.
  table.SetRecNoNatural(cursor, 12);
  ASSERT_EQ(table.MoveCursor(cursor, ndCurrent), nrFound);
  EXPECT_EQ(Row(cursor), RowOf(11));
}


// Converting a number to a record id and back must round-trip. Comparing two ids must order them
// as the numbers they came from.
TEST_F(TemporaryTableTest, RecordIdsCompareAsFortyEightBitNumbers) {
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor);
  // big sets bits above the low 32, so the last two cases check that the upper part of an id
  // decides the order before the low part.
  const Int64 big = Int64{0x1234} << 32;
  struct Case {
    Int64 a, b;
    int result;
  } cases[] = {{0, 0, 0}, {1, 2, -1}, {0xFFFFFFFF, 0x80000000, 1}, {big, 0xFFFFFFFF, 1}, {big + 1, big + 2, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(table.CompareRecordIds(table.NumberToRecordId(c.a), table.NumberToRecordId(c.b)), c.result)
        << c.a << " vs " << c.b;
    EXPECT_EQ(table.RecordIdToNumber(table.NumberToRecordId(c.a)), c.a);
  }
}

// A row, once appended, is neither updated nor deleted in place. UpdateRecord and DeleteRecord
// return false, DeleteRecords raises the code expected here, and the row reads back as appended.
TEST_F(TemporaryTableTest, RowsAreNeverChangedOneByOne) {
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor);
  ASSERT_TRUE(Append(cursor, RowOf(1)));
  EXPECT_FALSE(table.UpdateRecord(cursor));
  EXPECT_FALSE(table.DeleteRecord(cursor));
  EXPECT_EQ(NativeErrorOf([&] { table.DeleteRecords(cursor); }), SQLMemCode::DDLIndexTableNameExpected);
  EXPECT_EQ(Rows(cursor), RowsOf(1, 2));
}

// Before CreateTable there is no record manager or BLOB store, and each call reports its own code.
// After CreateTable, InsertRecord still fails because the cursor was never given a record buffer.
TEST_F(TemporaryTableTest, RecordOperationsWithoutAStoreOrBufferGiveTheirCodes) {
  TableCursor& cursor = NewCursor();
  auto& table = static_cast<TSQLMemTemporaryTableData&>(*database->CreateTableData(cursor));
  EXPECT_EQ(NativeErrorOf([&] { table.GetRecordCount(); }), SQLMemCode::TemporaryTableDataGetRecordCountNilPointer);
  EXPECT_EQ(NativeErrorOf([&] { table.InsertRecord(cursor); }),
            SQLMemCode::TemporaryTableDataInsertRecordNilRecordManager);
  EXPECT_EQ(NativeErrorOf([&] { table.SetRecNoNatural(cursor, 1); }),
            SQLMemCode::TemporaryTableDataSetRecNoNaturalNilPointer);
  EXPECT_EQ(NativeErrorOf([&] { table.GetRecNoNatural(cursor); }),
            SQLMemCode::TemporaryTableDataGetRecNoNaturalNilPointer);
  EXPECT_EQ(NativeErrorOf([&] { table.OpenBLOB(cursor, true, bomWrite, 0); }), SQLMemCode::TableDataNilBLOBStore);
  table.CreateTable(cursor, ResultSchema().fields, {}, {});
  EXPECT_EQ(NativeErrorOf([&] { table.InsertRecord(cursor); }),
            SQLMemCode::TemporaryTableDataInsertRecordNilRecordBuffer)
      << "no record buffer";
}

// With a limit of 3, most of the thirty rows are spilled, so the index must cover rows on disk as
// well as those in memory.
TEST_F(TemporaryTableTest, AnIndexOrdersTheRowsOfATemporaryTable) {
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor, ResultSchema(true), 3);
  std::vector<ResultRow> expected;
  for (int n = 0; n < 30; ++n) {
    ASSERT_TRUE(Append(cursor, RowOf(n)));
    expected.push_back(RowOf(n));
  }
  cursor.SetIndexName("ByName");
  ASSERT_TRUE(cursor.HasIndex());
  // The index orders by name; rows of one name come in no particular order.
  std::vector<ResultRow> rows = Rows(cursor);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                             [](const ResultRow& a, const ResultRow& b) { return a.name < b.name; }));
  const auto byNameThenN = [](const ResultRow& a, const ResultRow& b) {
    return a.name != b.name ? a.name < b.name : a.n < b.n;
  };
  // Both lists are sorted by name and then by n, so the comparison checks that the same rows came
  // back whatever their order within a name.
  std::sort(rows.begin(), rows.end(), byNameThenN);
  std::sort(expected.begin(), expected.end(), byNameThenN);
  EXPECT_EQ(rows, expected);
  // An index added to the filled table is built over the spilled rows as well.
  TSQLMemIndexDef byN;
  byN.Name = "ByN";
  byN.SetColumnCount(1);
  byN.GetColumn(0).Name = "N";
  // A descending index on N must yield rows 29 down to 0.
  byN.GetColumn(0).Descending = 1;
  table.AddIndex(byN, cursor);
  cursor.SetIndexName("ByN");
  std::vector<ResultRow> descending = RowsOf(0, 30);
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(Rows(cursor), descending);
}

// Each PutMemo appends a new entry to the BLOB stream and points the memo slot at it. An older
// entry is never rewritten or reclaimed.
TEST_F(TemporaryTableTest, EveryBLOBWriteAppendsAnEntryAndTheSlotPointsAtTheLast) {
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor);
  cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
  PutMemo(cursor, "first value");
  const Int64 firstEnd = table.BLOBStream()->GetSize();
  Int64 firstLength = 0;  // the entry's head: int32 block count, int64 size, int64 data length
  // The head is 4 + 8 + 8 = 20 bytes, and the data length sits at offset 12. So one entry ends at
  // 20 plus its data length.
  table.BLOBStream()->Seek(12, soBeginning);
  table.BLOBStream()->ReadBuffer(&firstLength, 8);
  EXPECT_EQ(firstEnd, 20 + firstLength);
  PutMemo(cursor, "second value");
  const TSQLMemFieldDef& memo = cursor.FieldDefs->GetFieldDef(kMemo);
  // The slot holds the stream offset of the second entry, which starts where the first one ended.
  EXPECT_EQ(LoadValue<Int64>(cursor.CurrentRecordBuffer + memo.RecordOffset), firstEnd);
  EXPECT_GT(table.BLOBStream()->GetSize(), firstEnd) << "the first entry stays, unused";
  EXPECT_EQ(Memo(cursor), "second value");

  // A reader stores nothing; a writer that writes nothing clears the value.
  std::unique_ptr<TSQLMemLocalBLOBStream> reader = table.OpenBLOB(cursor, false, bomRead, kMemo);
  // Storing from a read stream changes nothing: the slot still points at the second value.
  table.StoreBLOB(cursor, kMemo, *reader);
  EXPECT_EQ(Memo(cursor), "second value");
  PutMemo(cursor, "", false);
  EXPECT_TRUE(IsRecordFieldNull(kMemo, cursor.CurrentRecordBuffer));

  // A slot pointing past the stream's end holds no entry.
  SetRecordFieldNull(kMemo, false, cursor.CurrentRecordBuffer);
  // An offset one past the stream's end cannot be positioned to, which gives the seek error.
  StoreValue<Int64>(cursor.CurrentRecordBuffer + memo.RecordOffset, table.BLOBStream()->GetSize() + 1);
  EXPECT_EQ(NativeErrorOf([&] { table.OpenBLOB(cursor, false, bomRead, kMemo); }),
            SQLMemCode::TemporaryTableDataOpenBLOBCannotSetStreamPosition);
  // Four bytes before the end is a valid position, but a full 20-byte head cannot be read there,
  // which gives the read error.
  StoreValue<Int64>(cursor.CurrentRecordBuffer + memo.RecordOffset, table.BLOBStream()->GetSize() - 4);
  EXPECT_EQ(NativeErrorOf([&] { table.OpenBLOB(cursor, false, bomRead, kMemo); }),
            SQLMemCode::TemporaryTableDataOpenBLOBCannotReadBlockFromStream);
  // With the new-record flag set, OpenBLOB does not read the slot, so the bad offset raises no
  // error.
  EXPECT_EQ(NativeErrorOf([&] { table.OpenBLOB(cursor, true, bomRead, kMemo); }), 0) << "a new record's slot is not read";
}

// A value stored straight from memory leaves the entry a writer stream leaves, byte for byte, and reads
// back through a stream and as borrowed bytes, also when entries cross the BLOB stream's segment joints;
// a compressed field is left to the stream.
TEST_F(TemporaryTableTest, BLOBBytesStoredStraightMatchTheStreamsEntries) {
  // One table receives each value through a writer stream and the other through StoreBLOBBytes, so
  // their BLOB streams can be compared byte for byte.
  TableCursor& viaStream = NewCursor();
  TSQLMemTemporaryTableData& streamTable = Create(viaStream);
  TableCursor& direct = NewCursor();
  TSQLMemTemporaryTableData& directTable = Create(direct);
  viaStream.InitRecordBuffer(viaStream.CurrentRecordBuffer);
  direct.InitRecordBuffer(direct.CurrentRecordBuffer);
  const TSQLMemFieldDef& memo = direct.FieldDefs->GetFieldDef(kMemo);
  int borrowed = 0;
  for (int n = 0; n < 60; ++n) {
    SCOPED_TRACE(n);
    // Lengths step by 1777 modulo 9000: n = 0 is empty, n = 1 is 1777 bytes, n = 5 is 8885 bytes
    // and n = 6 wraps to 1662 bytes. The sixty entries together pass 64 KiB.
    std::string value(static_cast<std::size_t>(n * 1777 % 9000), '\0');
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('A' + (i * 13 + n) % 50);
    PutMemo(viaStream, value);
    ASSERT_TRUE(directTable.StoreBLOBBytes(direct, kMemo, reinterpret_cast<const Byte*>(value.data()),
                                           static_cast<Int64>(value.size())));
    EXPECT_EQ(IsRecordFieldNull(kMemo, direct.CurrentRecordBuffer), value.empty());
    EXPECT_EQ(Memo(direct), value);
    const Byte* data = nullptr;
    Int64 size = 0;
    // StoredBLOBBytes lends a pointer into the stream only when the entry lies within one segment.
    // Otherwise it returns false, and the value is read back through OpenBLOB, as Memo does above.
    if (directTable.StoredBLOBBytes(direct, kMemo, data, size)) {
      ++borrowed;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)), value);
    } else if (!value.empty()) {
      // Only an entry that crosses a joint is left to OpenBLOB.
      const Int64 at = LoadValue<Int64>(direct.CurrentRecordBuffer + memo.RecordOffset);
      // The entry spans its 20-byte head plus its data. ContiguousBytes returning null for that
      // span shows that it crosses a joint.
      EXPECT_EQ(directTable.BLOBStream()->ContiguousBytes(at, 20 + static_cast<Int64>(value.size())), nullptr);
    }
  }
  // Most of the sixty entries must fit inside one segment and be lent directly.
  EXPECT_GT(borrowed, 40);
  ASSERT_EQ(directTable.BLOBStream()->GetSize(), streamTable.BLOBStream()->GetSize());
  ASSERT_GT(directTable.BLOBStream()->GetSize(), 64 * 1024) << "entries cross several segments";
  std::string a(static_cast<std::size_t>(directTable.BLOBStream()->GetSize()), '\0'), b = a;
  directTable.BLOBStream()->Seek(0, soBeginning);
  directTable.BLOBStream()->ReadBuffer(a.data(), static_cast<Integer>(a.size()));
  streamTable.BLOBStream()->Seek(0, soBeginning);
  streamTable.BLOBStream()->ReadBuffer(b.data(), static_cast<Integer>(b.size()));
  EXPECT_EQ(a, b);

  ResultSchema compressed;
  // For a compressed field StoreBLOBBytes returns false and writes no bytes, so the stream is
  // still empty.
  compressed.fields.GetFieldDef(kMemo).BLOBCompressionAlgorithm = 1;
  compressed.fields.GetFieldDef(kMemo).BLOBCompressionLevel = 6;
  TableCursor& packed = NewCursor();
  TSQLMemTemporaryTableData& packedTable = Create(packed, compressed);
  packed.InitRecordBuffer(packed.CurrentRecordBuffer);
  EXPECT_FALSE(packedTable.StoreBLOBBytes(packed, kMemo, reinterpret_cast<const Byte*>("abc"), 3));
  EXPECT_EQ(packedTable.BLOBStream()->GetSize(), 0);
}

TEST_F(TemporaryTableTest, EmptyingRemovesRowsAndSpillAndKeepsTheTableWritable) {
  TableCursor& cursor = NewCursor();
  // A limit of 2 with ten rows leaves a spill file on disk to watch.
  TSQLMemTemporaryTableData& table = Create(cursor, ResultSchema(true), 2);
  for (int n = 0; n < 10; ++n) ASSERT_TRUE(Append(cursor, RowOf(n)));
  const WideString spill = table.TemporaryRecordManager()->SpillFileName();
  ASSERT_TRUE(FileExists(spill));
  // Emptying is refused while a cursor is attached. The refused call must leave the rows, their
  // memos and the spill file intact.
  EXPECT_EQ(NativeErrorOf([&] { table.EmptyTable(&cursor, false); }),
            SQLMemCode::TableDataEmptyTableCannotDeleteOpenTable)
      << "refused while a cursor is attached";
  EXPECT_EQ(Rows(cursor), RowsOf(0, 10)) << "a refused call keeps the rows and their memos";

  // Clearing the cursor's table pointer before the base DetachCursor keeps the table registered
  // and alive, so EmptyTable can then run on it.
  cursor.table = nullptr;
  table.TSQLMemTableData::DetachCursor(cursor);  // detached without the temporary table's deletion
  table.EmptyTable(&cursor, false);
  EXPECT_EQ(table.GetRecordCount(), 0);
  // Emptying deletes the spill file and replaces the BLOB stream with a new empty one. Once
  // reattached, the table accepts appends again.
  EXPECT_FALSE(FileExists(spill));
  ASSERT_NE(table.BLOBStream(), nullptr) << "an emptied table gets a fresh BLOB stream";
  EXPECT_EQ(table.BLOBStream()->GetSize(), 0);
  Attach(cursor, table);
  for (int n = 10; n < 15; ++n) ASSERT_TRUE(Append(cursor, RowOf(n)));
  EXPECT_EQ(Rows(cursor), RowsOf(10, 15));
}

// The table stays registered while any cursor is attached or while a detaching cursor is marked as
// loading. The next plain detach of the last cursor removes the table and deletes its spill file.
TEST_F(TemporaryTableTest, TheLastCursorToLetGoDeletesTheTableAndItsSpillFile) {
  TableCursor& first = NewCursor();
  TSQLMemTemporaryTableData& table = Create(first, ResultSchema(true), 2);
  for (int n = 0; n < 10; ++n) ASSERT_TRUE(Append(first, RowOf(n)));
  const WideString spill = table.TemporaryRecordManager()->SpillFileName();
  TableCursor& second = NewCursor(first.TableName);
  Attach(second, table);
  EXPECT_EQ(Rows(second), RowsOf(0, 10));

  Detach(first);
  EXPECT_EQ(database->FindTableData(second), &table) << "another cursor still holds it";
  second.Loading = 1;
  Detach(second);
  EXPECT_EQ(database->FindTableData(second), &table) << "a cursor loading the table keeps it";
  second.Loading = 0;
  Attach(second, table);
  Detach(second);
  EXPECT_EQ(database->FindTableData(second), nullptr);
  EXPECT_EQ(database->GetTableCount(), 0);
  EXPECT_FALSE(FileExists(spill));
}

TEST_F(TemporaryTableTest, ATableStreamLoadsAsANewTableEachTime) {
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor, ResultSchema(true), 4);
  for (int n = 0; n < 25; ++n) ASSERT_TRUE(Append(cursor, RowOf(n)));
  TSQLMemMemoryStream stream;
  // Saving starts at the stream's current position, after the four bytes already written. Each
  // load seeks back to offset 4.
  stream.WriteBuffer("head", 4);  // the form may follow other bytes
  table.CheckCanSave(stream, 1, 9, 2097152, false);
  // Saving leaves the position at the end of what it wrote, and each load must consume exactly
  // that much.
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  std::vector<AnsiString> names;
  // The same saved bytes are loaded twice. Each load makes a table with its own generated name,
  // distinct from the other copy and from the saved table.
  for (int copy = 0; copy < 2; ++copy) {
    stream.Seek(4, soBeginning);
    TableCursor& loader = NewCursor();
    auto* loaded = static_cast<TSQLMemTemporaryTableData*>(database->CreateTableData(loader));
    loaded->CheckCanLoad(stream);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    names.push_back(loaded->GetTableName());
    TableCursor& reader = NewCursor(loaded->GetTableName());
    Attach(reader, *loaded);
    EXPECT_EQ(Rows(reader), RowsOf(0, 25));
    reader.SetIndexName("ByName");
    EXPECT_EQ(Rows(reader).front().name, "name 0");
    // The memory limit given at creation is restored by the load.
    EXPECT_EQ(loaded->TemporaryRecordManager()->MemoryLimit(), 4);
    // A loaded table keeps accepting appends; the new row comes last in natural order.
    ASSERT_TRUE(Append(reader, RowOf(25)));
    reader.SetIndexName("");
    EXPECT_EQ(Rows(reader), RowsOf(0, 26));
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[0], table.GetTableName());
}

// The test takes the saved form to end with the BLOB stream's 8-byte size followed by the stream's
// bytes. It overwrites that size with one more than the bytes that follow.
TEST_F(TemporaryTableTest, ADamagedBLOBSizeIsRefused) {
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor);
  ASSERT_TRUE(Append(cursor, RowOf(1)));
  TSQLMemMemoryStream stream;
  table.CheckCanSave(stream, 0, 0, 0, true);
  const Int64 blobSize = table.BLOBStream()->GetSize();
  // The stream's total size minus the BLOB bytes minus 8 is where the size field starts.
  const Int64 at = stream.GetSize() - blobSize - 8;
  const Int64 damaged = blobSize + 1;
  stream.Seek(at, soBeginning);
  stream.WriteBuffer(&damaged, 8);
  stream.Seek(0, soBeginning);
  TableCursor& loader = NewCursor();
  TSQLMemDatabaseTable* loaded = database->CreateTableData(loader);
  // Loading must fail with the read-block code instead of reading past the stream's end.
  EXPECT_EQ(NativeErrorOf([&] { static_cast<TSQLMemTemporaryTableData&>(*loaded).CheckCanLoad(stream); }),
            SQLMemCode::TemporaryTableDataLoadFromStreamCannotReadBlockFromStream);
}

#include "engine/storage/SQLMemLocalEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemTableStream.h"
#include "tests/engine/storage/LocalCursorTestSupport.h"
#include "tests/engine/storage/TableTestSupport.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Variant.h"

namespace {

TEST_F(LocalCursorTest, TheDiaryLivesThroughTheCursor) {
  TSQLMemLocalCursor& cursor = CreateAndOpen();
  const std::string longMemo(5000, 'x');
  ASSERT_EQ(PostDay(cursor, "2024.03.02", "second", "second day"), 0) << cursor.ErrorText;
  EXPECT_EQ(cursor.GetTrailerFlag(cursor.CurrentRecordBuffer), kBookmarkFlagInserted);
  ASSERT_EQ(PostDay(cursor, "2024.03.01", "first", longMemo), 0) << cursor.ErrorText;
  ASSERT_EQ(PostDay(cursor, "2024.03.03", "third", ""), 0) << cursor.ErrorText;

  // A second record of a day breaks the primary key: result code and message, nothing raised; the
  // memo the failed post wrote is given back.
  EXPECT_EQ(PostDay(cursor, "2024.03.01", "again", "duplicate"), -8);
  EXPECT_EQ(cursor.ErrorText,
            "Primary Key constraint 'ByShortDate' violated. Duplicate found. - Native error: 30319");
  cursor.DiscardRecordChanges();
  EXPECT_EQ(cursor.ResultCode, 0);
  EXPECT_EQ(cursor.GetRecordCount(), 3);

  // Navigation in the index's order, memos read whole; an empty memo is NULL.
  EXPECT_EQ(DiaryRows(cursor), (std::vector<std::string>{"2024.03.01|first|" + longMemo, "2024.03.02|second|second day",
                                                    "2024.03.03|third|<null>"}));
  EXPECT_EQ(cursor.GetRecord(ndPrior), nrFound);
  EXPECT_EQ(Text(cursor, kShortDateDay), "2024.03.03");
  cursor.SetRecNo(2);
  EXPECT_EQ(cursor.GetRecNo(), 2);
  ASSERT_EQ(cursor.GetRecord(ndCurrent), nrFound);
  EXPECT_EQ(Text(cursor, kShortDateDay), "2024.03.02");

  // Locate, then edit the memo and the title of the day found.
  ASSERT_TRUE(cursor.Locate("ShortDateDay", Variant("2024.03.01"), false, false));
  EXPECT_EQ(Text(cursor, kTitle), "first");
  EXPECT_FALSE(cursor.Locate("ShortDateDay", Variant("2024.04.01"), false, false));
  ASSERT_TRUE(cursor.Locate("ShortDateDay", Variant("2024.03.01"), false, false));
  ASSERT_EQ(cursor.GetRecord(ndCurrent), nrFound);
  MarkCurrent(cursor);
  PutText(cursor, kTitle, "first, edited");
  TStream* memo = cursor.OpenBLOB(kText, bomReadWrite);
  memo->SetSize(0);
  memo->WriteBuffer("short now", 9);
  cursor.CloseBLOB(kText);
  cursor.PostRecord(false);
  ASSERT_EQ(cursor.ResultCode, 0) << cursor.ErrorText;
  // Clearing a memo is stored too.
  ASSERT_TRUE(cursor.Locate("ShortDateDay", Variant("2024.03.02"), false, false));
  MarkCurrent(cursor);
  PutBLOB(cursor, kText, "");
  cursor.PostRecord(false);
  ASSERT_EQ(cursor.ResultCode, 0) << cursor.ErrorText;

  // Delete a day; deleting it again reports -7, a record that is gone.
  ASSERT_TRUE(cursor.Locate("ShortDateDay", Variant("2024.03.03"), false, false));
  MarkCurrent(cursor);
  const std::vector<Byte> deleted(cursor.CurrentRecordBuffer, cursor.CurrentRecordBuffer + cursor.RecordBufferSize);
  cursor.DeleteRecord();
  EXPECT_EQ(cursor.ResultCode, 0);
  std::copy(deleted.begin(), deleted.end(), cursor.CurrentRecordBuffer);
  EXPECT_FALSE(cursor.RecordExists());
  cursor.DeleteRecord();
  EXPECT_EQ(cursor.ResultCode, -7);

  const std::vector<std::string> expected{"2024.03.01|first, edited|short now", "2024.03.02|second|<null>"};
  EXPECT_EQ(DiaryRows(cursor), expected);
  // The refused post took a RecID of its own.
  EXPECT_EQ(cursor.GetLastAutoincValue(kRecID), 4);

  // Saved as the diary saves its file (zlib, level 9), while no cursor is open on the table.
  TMemoryStream file;
  ExpectEngineError([&] { cursor.SaveTableToStream(file, 1, 9, 2097152, false, false); },
                    SQLMemCode::TableDataCheckCanSaveCannotSaveOpenTable,
                    "Cannot save table 'Days'. Table is open by another dataset - Native error: 10153");
  cursor.CloseTable();
  EXPECT_EQ(cursor.Open, 0);
  cursor.SaveTableToStream(file, 1, 9, 2097152, false, false);

  // Loaded again over the table of that name: the same rows, index order and memos, and new days
  // continue the RecIDs.
  file.SetPosition(0);
  TSQLMemLocalCursor& loader = NewCursor("Other");
  loader.LoadTableFromStream(file);
  EXPECT_EQ(loader.TableName, "Days");
  EXPECT_EQ(loader.Open, 0);
  Open(cursor);
  cursor.SetIndexName("ByShortDate");
  EXPECT_EQ(DiaryRows(cursor), expected);
  ASSERT_EQ(PostDay(cursor, "2024.03.05", "fifth", "after the load"), 0) << cursor.ErrorText;
  TSQLMemVariant recId;
  cursor.GetFieldValue(recId, kRecID, true, false);
  EXPECT_EQ(recId.GetAsLargeInt(), 5);
  cursor.CloseTable();
  cursor.DeleteTable(false);
}

TEST_F(LocalCursorTest, TableLevelErrorsAndResolution) {
  TSQLMemLocalCursor& cursor = NewCursor("Missing");
  ExpectEngineError([&] { cursor.DeleteTable(false); }, SQLMemCode::LocalCursorResolveTableDelete,
                    "Table not found, table name = Missing - Native error: 10027");
  ExpectEngineError([&] { cursor.EmptyTable(); }, SQLMemCode::LocalCursorEmptyTableResolveTable,
                    "Table not found, table name = Missing - Native error: 10073");
  ExpectEngineError([&] { cursor.RenameTable("Other"); }, SQLMemCode::LocalCursorResolveTableRename,
                    "Table not found, table name = Missing - Native error: 10151");

  // Definitions the table refuses leave no table behind.
  DiarySchema bad;
  bad.AddField("RecID", sftInteger, 0);
  EXPECT_THROW(cursor.CreateTable(bad.fields, bad.indexes, bad.constraints), ESQLMemException);
  ExpectEngineError([&] { cursor.DeleteTable(false); }, SQLMemCode::LocalCursorResolveTableDelete,
                    "Table not found, table name = Missing - Native error: 10027");

  // Rename, empty and delete of a real table; an open table refuses to be deleted.
  TSQLMemLocalCursor& days = CreateAndOpen();
  ASSERT_EQ(PostDay(days, "2024.01.01", "a", "memo"), 0);
  TSQLMemLocalCursor& other = NewCursor();
  EXPECT_THROW(other.DeleteTable(false), ESQLMemException);
  days.CloseTable();
  other.RenameTable("Napok");
  EXPECT_EQ(other.TableName, "Napok");
  Open(other);
  EXPECT_EQ(other.GetRecordCount(), 1);
  other.EmptyTable();
  Open(other);
  EXPECT_EQ(other.GetRecordCount(), 0);
  other.CloseTable();
  other.DeleteTable(false);
  ExpectEngineError([&] { other.DeleteTable(false); }, SQLMemCode::LocalCursorResolveTableDelete,
                    "Table not found, table name = Napok - Native error: 10027");
}

// A cursor that is neither in memory nor temporary keeps no table between calls: each table-level
// operation makes the table it works on (here a second "Days" beside the real one) and drops that one
// again, whether the operation succeeds or fails, and never the table of the same name.
TEST_F(LocalCursorTest, ATableMadeForOneCallGoesWithTheCall) {
  TSQLMemLocalCursor& days = CreateAndOpen();
  ASSERT_EQ(PostDay(days, "2024.01.01", "a", "memo"), 0);
  days.CloseTable();
  TSQLMemDatabaseData& database = *session.DatabaseData();
  const struct {
    const char* what;
    std::function<void(TSQLMemLocalCursor&)> operation;
    TSQLMemErrorCode code;
  } cases[] = {
      {"delete", [](TSQLMemLocalCursor& c) { c.DeleteTable(false); }, kNoEngineError},
      {"rename", [](TSQLMemLocalCursor& c) { c.RenameTable("Napok"); }, kNoEngineError},
      {"rename to a taken name", [](TSQLMemLocalCursor& c) { c.RenameTable("Days"); },
       SQLMemCode::MemoryTableDataRenameTableCannotRenameTableNameExists},
      {"rename a field of a table without fields", [](TSQLMemLocalCursor& c) { c.RenameField("Title", "Cim"); },
       SQLMemCode::SchemaCreateTableNoFieldsSpecified},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSQLMemLocalCursor& cursor = NewCursor("Days");
    cursor.InMemory = 0;
    EXPECT_EQ(NativeErrorOf([&] { c.operation(cursor); }), c.code);
    EXPECT_EQ(cursor.TableData(), nullptr);
    EXPECT_EQ(database.GetTableCount(), 1);
    EXPECT_TRUE(database.TableExists("Days"));
  }
  Open(days);
  EXPECT_EQ(days.GetRecordCount(), 1);
}

// An open that fails leaves no table it made behind, nor one it was rebuilding, and the cursor closed.
TEST_F(LocalCursorTest, AnOpenThatFailsDropsTheTableItMade) {
  DiarySchema refused;
  refused.AddField("Title", sftInteger, 0);
  for (bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "an empty table rebuilt" : "a new table");
    if (rebuild) CreateAndOpen().CloseTable();
    TSQLMemLocalCursor& cursor = NewCursor();
    cursor.RebuildOnOpen = 1;
    ExpectEngineError([&] { Open(cursor, &refused); },
                      SQLMemCode::TableDataValidateFieldDefsCreateTableDuplicateField,
                      "Cannot create table 'Days'. Duplicate field name 'Title' - Native error: 11430");
    EXPECT_EQ(cursor.Open, 0);
    EXPECT_EQ(cursor.TableData(), nullptr);
    EXPECT_EQ(cursor.TableName, "Days");
    EXPECT_EQ(session.DatabaseData()->GetTableCount(), 0);
  }
}

TEST_F(LocalCursorTest, AStreamThatIsNoTableStreamLeavesTheTableOfItsNameAlone) {
  TSQLMemLocalCursor& days = CreateAndOpen();
  ASSERT_EQ(PostDay(days, "2024.01.01", "a", "memo"), 0);
  days.CloseTable();
  // A table stream header naming the table, with a foreign signature: the name can be read, but the
  // stream is not one to replace a table with.
  TMemoryStream foreign;
  TSQLMemTableStreamHeader header;
  header.TableName = "Days";
  WriteTableStreamHeader(foreign, header);
  foreign.SetPosition(0);
  foreign.WriteBuffer("XXXX", 4);
  foreign.SetPosition(0);
  ASSERT_EQ(PeekTableStreamName(foreign), "Days");
  TSQLMemLocalCursor& loader = NewCursor();
  EXPECT_THROW(loader.LoadTableFromStream(foreign), ESQLMemException);
  EXPECT_EQ(foreign.GetPosition(), 0);
  Open(days);
  EXPECT_EQ(days.GetRecordCount(), 1);
  days.FreeRecordBuffer(days.CurrentRecordBuffer);
  days.CloseTable();
  days.DeleteTable(false);
}

TEST_F(LocalCursorTest, OpenRebuildsAnEmptyTableWithChangedDefinitionsButKeepsOneWithRecords) {
  DiarySchema changed;
  changed.AddField("Mood", sftInteger, 0);
  for (bool withRecords : {false, true}) {
    SCOPED_TRACE(withRecords ? "with records" : "empty");
    TSQLMemLocalCursor& first = CreateAndOpen();
    if (withRecords) {
      ASSERT_EQ(PostDay(first, "2024.01.01", "a", "m"), 0);
    }
    first.FreeRecordBuffer(first.CurrentRecordBuffer);
    first.CloseTable();

    TSQLMemLocalCursor& cursor = NewCursor();
    cursor.RebuildOnOpen = 1;
    Open(cursor, &changed);
    EXPECT_EQ(cursor.FieldDefs->GetCount(), withRecords ? 4 : 5);
    // Opening an open cursor changes nothing.
    Open(cursor, nullptr);
    EXPECT_EQ(cursor.FieldDefs->GetCount(), withRecords ? 4 : 5);
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.CloseTable();
    cursor.DeleteTable(false);
  }
}

TEST_F(LocalCursorTest, BLOBStreamsAllowOneWriterPerField) {
  TSQLMemLocalCursor& cursor = CreateAndOpen();
  ASSERT_EQ(PostDay(cursor, "2024.01.01", "a", "memo"), 0);
  ASSERT_NE(cursor.OpenBLOB(kText, bomWrite), nullptr);
  ExpectEngineError([&] { cursor.OpenBLOB(kText, bomReadWrite); }, SQLMemCode::LocalBLOBFieldAlreadyOpened,
                    "BLOB field already opened. FieldNo = 3, FieldName = Text - Native error: 10115");
  TStream* reader = cursor.OpenBLOB(kText, bomRead);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetSize(), 4);
  EXPECT_EQ(cursor.OpenBLOBCount(), 2);
  ExpectEngineError([&] { cursor.OpenBLOB(9, bomRead); }, SQLMemCode::LocalCursorOpenBLOBInvalidFieldNumber,
                    "Invalid field number - FieldNo = 9, FieldCount = 4 - Native error: 10110");
  // Closing the writers leaves the reader; closing everything leaves nothing.
  cursor.CloseBLOBStreams(true);
  EXPECT_EQ(cursor.OpenBLOBCount(), 1);
  cursor.CloseBLOBStreams(false);
  EXPECT_EQ(cursor.OpenBLOBCount(), 0);
  cursor.CloseTable();
  cursor.DeleteTable(false);
}

TEST_F(LocalCursorTest, ProjectionIsCheckedAndNamesTheFields) {
  TSQLMemLocalCursor& cursor = CreateAndOpen();
  ASSERT_EQ(PostDay(cursor, "2024.01.01", "a", ""), 0);
  ASSERT_EQ(PostDay(cursor, "2024.01.02", "b", ""), 0);

  ExpectEngineError(
      [&] {
        cursor.SetProjection({"Title"}, {"x", "y"});
      },
      SQLMemCode::LocalCursorSetProjectionDifferentListsLength,
      "Error - different lists length. L1 = 1, L2 = 2 - Native error: 10321");
  ExpectEngineError([&] { cursor.SetProjection({}, {}); }, SQLMemCode::LocalCursorSetProjectionNoProjectionFields,
                    "No fields were specified while setting projection - Native error: 10322");
  ExpectEngineError(
      [&] {
        cursor.SetProjection({"Title", "Nope"}, {"", ""});
      },
      SQLMemCode::LocalCursorSetProjectionCannotFindField, "Cannot find field Nope - Native error: 10323");
  EXPECT_EQ(cursor.ProjectedFieldDefs().GetCount(), 4) << "a refused projection changes nothing";
  cursor.SetProjection({"Title", "ShortDateDay"}, {"Cim", ""});
  ASSERT_EQ(cursor.ProjectedFieldDefs().GetCount(), 2);
  EXPECT_EQ(cursor.ProjectedFieldDefs().GetFieldDef(0).Name, "Cim");
  cursor.SetBeginOfData();
  ASSERT_EQ(cursor.GetRecord(ndNext), nrFound);
  EXPECT_EQ(Text(cursor, 0), "a");
  EXPECT_EQ(Text(cursor, 1), "2024.01.01");

  cursor.DeleteTable(false);
}

// Between two runs of a kept statement a cursor parks: it lets go of its table, so that another cursor
// may drop, rename or rebuild it, and takes it back only as it left it (the same table object with the
// same definitions), then reading the rows as they are now. A cursor that cannot park stays attached.
TEST_F(LocalCursorTest, AParkedCursorHoldsNoTableAndTakesItBackOnlyAsItLeftIt) {
  const DiarySchema schema;
  const struct {
    const char* what;
    std::function<void(TSQLMemLocalCursor& other)> change;
    bool takenBack;
    std::vector<std::string> rows;
  } cases[] = {
      {"nothing", [](TSQLMemLocalCursor&) {}, true, {"2024.01.01|a|one", "2024.01.02|b|two"}},
      {"a day added",
       [](TSQLMemLocalCursor& other) {
         Open(other);
         ASSERT_EQ(PostDay(other, "2024.01.03", "c", "three"), 0);
         other.CloseTable();
       },
       true,
       {"2024.01.01|a|one", "2024.01.02|b|two", "2024.01.03|c|three"}},
      {"dropped", [](TSQLMemLocalCursor& other) { other.DeleteTable(false); }, false, {}},
      {"renamed", [](TSQLMemLocalCursor& other) { other.RenameTable("Napok"); }, false, {}},
      {"dropped and made again alike",
       [&schema](TSQLMemLocalCursor& other) { other.CreateTable(schema.fields, schema.indexes, schema.constraints); },
       false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSQLMemLocalCursor& days = CreateAndOpen(schema);
    ASSERT_EQ(PostDay(days, "2024.01.01", "a", "one"), 0);
    ASSERT_EQ(PostDay(days, "2024.01.02", "b", "two"), 0);
    TSQLMemTableData* table = days.TableData();
    ASSERT_TRUE(days.Park());
    EXPECT_EQ(days.Idle(), TSQLMemLocalCursor::TIdle::Parked);
    EXPECT_EQ(days.TableData(), nullptr);
    EXPECT_EQ(table->CursorCount(), 0) << "in no other cursor's way";
    TSQLMemLocalCursor& other = NewCursor();
    EXPECT_NO_THROW(c.change(other));
    EXPECT_EQ(days.Resume(), c.takenBack);
    if (c.takenBack) {
      EXPECT_EQ(days.Idle(), TSQLMemLocalCursor::TIdle::No);
      EXPECT_EQ(days.IndexName(), "ByShortDate") << "the index it read by stays";
      EXPECT_EQ(DiaryRows(days), c.rows);
    } else {
      EXPECT_EQ(days.Idle(), TSQLMemLocalCursor::TIdle::Parked);
      EXPECT_EQ(days.TableData(), nullptr);
    }
    days.CloseTable();
    EXPECT_EQ(days.Idle(), TSQLMemLocalCursor::TIdle::No);
    other.CloseTable();
    for (const char* name : {"Days", "Napok"}) {
      TSQLMemLocalCursor& drop = NewCursor(name);
      if (session.DatabaseData()->TableExists(name)) drop.DeleteTable(false);
    }
  }

  // A cursor with a BLOB stream open, a saved position or a projection of its own keeps its table.
  TSQLMemLocalCursor& days = CreateAndOpen(schema);
  ASSERT_EQ(PostDay(days, "2024.01.01", "a", "one"), 0);
  days.SavePosition();
  EXPECT_FALSE(days.Park());
  days.FreeSavedPosition();
  days.SetProjection({"Title"}, {""});
  EXPECT_FALSE(days.Park());
  EXPECT_NE(days.TableData(), nullptr);
  days.CloseTable();
  EXPECT_FALSE(days.Park()) << "a closed cursor has nothing to park";
}

// A kept cursor is idle in one way at a time: resting (attached, in no one's way) or parked
// (detached). Asking the table whether it is open changes nothing; sending its readers away turns a
// rest into a park; either way the next run resumes on the rows as they are.
TEST_F(LocalCursorTest, AKeptCursorIsIdleOneWayAtATime) {
  using TIdle = TSQLMemLocalCursor::TIdle;
  const struct {
    const char* what;
    bool (TSQLMemLocalCursor::*leave)();
    TIdle idle;
  } cases[] = {{"rest", &TSQLMemLocalCursor::Rest, TIdle::Resting}, {"park", &TSQLMemLocalCursor::Park, TIdle::Parked}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSQLMemLocalCursor& days = CreateAndOpen();
    ASSERT_EQ(PostDay(days, "2024.01.01", "a", "one"), 0);
    TSQLMemTableData* table = days.TableData();
    ASSERT_TRUE((days.*c.leave)());
    EXPECT_EQ(days.Idle(), c.idle);
    // An idle cursor ends no run again, whichever way is asked.
    EXPECT_FALSE(days.Rest());
    EXPECT_FALSE(days.Park());
    EXPECT_EQ(days.Idle(), c.idle);

    EXPECT_FALSE(table->IsOpen()) << "an idle cursor reads nothing";
    EXPECT_EQ(days.Idle(), c.idle) << "the question sends no one away";
    table->SendReadersAway();
    EXPECT_EQ(days.Idle(), TIdle::Parked);
    EXPECT_EQ(days.TableData(), nullptr);

    TSQLMemLocalCursor& other = NewCursor();
    Open(other);
    ASSERT_EQ(PostDay(other, "2024.01.02", "b", "two"), 0);
    other.CloseTable();
    ASSERT_TRUE(days.Resume());
    EXPECT_EQ(days.Idle(), TIdle::No);
    EXPECT_FALSE(days.Resume()) << "a reading cursor has no run to resume";
    EXPECT_EQ(DiaryRows(days), (std::vector<std::string>{"2024.01.01|a|one", "2024.01.02|b|two"}));
    days.CloseTable();
    NewCursor().DeleteTable(false);
  }
}

}  // namespace

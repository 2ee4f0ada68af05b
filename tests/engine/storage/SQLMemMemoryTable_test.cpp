/*
 * Runs memory tables of the MEMORY database through the record operations: the startup database
 * hands out memory tables, and each test builds a diary table through the MemoryTableTest fixture,
 * then inserts, updates, deletes, renumbers and empties it. The cursor helpers (Read, Text, Days,
 * InsertDay, UpdateDay) read and write through a TableCursor, whose PageNo is the slot it stands
 * on. After each change a test checks the primary key index ByShortDate with Validate and compares
 * its key order with the expected days. The tests also cover the engine error codes and messages
 * for refused calls, a random run of 10 000 days checked against a std::map model, two threads
 * inserting at once, and the edit marks written behind a BLOB field.
 */
#include "engine/storage/SQLMemMemoryTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemBTreeIndex.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "tests/engine/storage/TableTestSupport.h"

namespace {

// Formats n as a zero-padded "YYYY.MM.DD" key with 31 days to each of 12 months, so 372 days make
// a year. For example, n = 40 gives year 2000, month 1 + 1 % 12 = 2 and day 1 + 9 = 10, which is
// "2000.02.10". Distinct n give distinct keys, and because of the padding, string order equals
// numeric order of n; the tests rely on this when they compare index order with Day(0), Day(1) and
// so on.
std::string Day(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", 2000 + n / 372, 1 + n / 31 % 12, 1 + n % 31);
  return text;
}

}  // namespace

// Adds a way to reach the table's first index as a B-tree to the shared memory-table fixture.
class MemoryTableRecordsTest : public MemoryTableTest {
 protected:
  // Looks up the index of index definition 0 by its object id and casts it to TSQLMemBTreeIndex.
  // The tests call Validate on it after changes.
  TSQLMemBTreeIndex& PrimaryIndex(TSQLMemTableData& table) {
    return static_cast<TSQLMemBTreeIndex&>(
        table.IndexManager()->GetIndex(table.IndexManager()->IndexDefs.GetItem(0).ObjectId));
  }
};

// The MEMORY database found at startup is a TSQLMemMemoryDatabaseData, and CreateTableData on it
// yields a TSQLMemMemoryTableData that FindTableData finds until DropTable removes it.
TEST_F(MemoryTableRecordsTest, TheStartupMemoryDatabaseMakesMemoryTables) {
  TSQLMemDatabaseData* memory = FindDatabaseData(true, false, "MEMORY", u"");
  ASSERT_NE(memory, nullptr);
  ASSERT_NE(dynamic_cast<TSQLMemMemoryDatabaseData*>(memory), nullptr);
  TableTestSession first, second;
  memory->AddSession(&first);
  memory->AddSession(&second);
  // Each AddSession gives the next session id.
  EXPECT_EQ(second.SessionId, first.SessionId + 1);
  TableCursor cursor(&first, "fans");
  TSQLMemDatabaseTable* table = memory->CreateTableData(cursor);
  EXPECT_NE(dynamic_cast<TSQLMemMemoryTableData*>(table), nullptr);
  EXPECT_EQ(memory->FindTableData(cursor), table);
  memory->DropTable(table);
  EXPECT_EQ(memory->FindTableData(cursor), nullptr);
  memory->RemoveSession(&first);
  memory->RemoveSession(&second);
}

// Days are inserted as 10, 9 and 8, so slot order and key order run opposite ways.
TEST_F(MemoryTableRecordsTest, InsertGivesRecIDsAndPlacesTheCursor) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(InsertDay(cursor, Day(10 - i), "title " + std::to_string(i)));
    EXPECT_EQ(cursor.PageNo, i) << "the cursor stands on the new record";
    // RecID is an autoincrement that starts at 1.
    EXPECT_EQ(RecId(cursor), i + 1);
  }
  EXPECT_EQ(table.GetRecordCount(), 3);
  EXPECT_EQ(table.GetLastAutoincValue(kRecID, &session), 3);
  ASSERT_EQ(Read(cursor, 1), nrFound);
  EXPECT_EQ(Text(cursor, kTitle), "title 1");
  // A memo that was never set reads back as "<null>".
  EXPECT_EQ(Text(cursor, kText), "<null>");

  // Natural order is slot order; the index orders by day.
  EXPECT_EQ(Days(cursor), (std::vector<std::string>{Day(10), Day(9), Day(8)}));
  cursor.SetIndexName("ByShortDate");
  EXPECT_EQ(Days(cursor), (std::vector<std::string>{Day(8), Day(9), Day(10)}));

  // The primary key refuses a second record of a day and a record without a day.
  ExpectEngineError([&] { InsertDay(cursor, Day(9), "again"); }, SQLMemCode::BTreeIndexPrimaryKeyDuplicate,
                    "Primary Key constraint 'ByShortDate' violated. Duplicate found. - Native error: 30319");
  ExpectEngineError([&] { InsertDay(cursor, "", "no day"); },
                    SQLMemCode::BaseConstraintManagerCheckRecordRaiseNullPrimaryKey,
                    "Constraint 'ByShortDate' violated. Value in field 'ShortDateDay' cannot be null - Native error: "
                    "30330");
  EXPECT_EQ(table.GetRecordCount(), 3);

  // The sequence continues where a caller puts it.
  table.SetFieldSequenceValue(kRecID, 100);
  ASSERT_TRUE(InsertDay(cursor, Day(20), "after"));
  EXPECT_EQ(RecId(cursor), 101);
  ExpectEngineError([&] { table.SetFieldSequenceValue(9, 1); },
                    SQLMemCode::MemoryTableDataSetFieldSequenceValueAutoincField,
                    "Field #9 not found - Native error: 10575");
  // Drawing a value through the field takes it from the records to come, and the session keeps it.
  EXPECT_EQ(table.GetFieldSequenceValue(kRecID, &session), 102);
  EXPECT_EQ(table.GetLastAutoincValue(kRecID, &session), 102);
  ASSERT_TRUE(InsertDay(cursor, Day(21), "drawn after"));
  EXPECT_EQ(RecId(cursor), 103);
  ExpectEngineError([&] { table.GetFieldSequenceValue(9, &session); }, SQLMemCode::MemoryTableDataAutoincField,
                    "Field #9 not found - Native error: 30335");
  ExpectEngineError([&] { table.GetLastAutoincValue(-1, &session); }, SQLMemCode::MemoryTableDataAutoincField,
                    "Field #-1 not found - Native error: 30335");
}

TEST_F(MemoryTableRecordsTest, UpdateMovesTheKeyAndRefusesAGoneRecord) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(InsertDay(cursor, Day(i), "t"));
  ASSERT_EQ(Read(cursor, 1), nrFound);
  // Slot 1 moves from Day(1) to Day(99); the index drops the old key and places the new one last.
  ASSERT_TRUE(UpdateDay(cursor, Day(99), "moved"));
  cursor.SetIndexName("ByShortDate");
  EXPECT_EQ(Days(cursor), (std::vector<std::string>{Day(0), Day(2), Day(3), Day(99)}));
  PrimaryIndex(table).Validate(session.SessionId);

  // Moving onto another record's day is a duplicate; keeping the own day is not.
  ASSERT_EQ(Read(cursor, 1), nrFound);
  ExpectEngineError([&] { UpdateDay(cursor, Day(2), "clash"); }, SQLMemCode::BTreeIndexPrimaryKeyDuplicate,
                    "Primary Key constraint 'ByShortDate' violated. Duplicate found. - Native error: 30319");
  ASSERT_EQ(Read(cursor, 1), nrFound);
  // Rewriting a record with its own key does not count as a duplicate.
  EXPECT_TRUE(UpdateDay(cursor, Day(99), "same day"));

  // A record deleted under the cursor cannot be updated: no index or slot changes.
  ASSERT_EQ(Read(cursor, 2), nrFound);
  // A second cursor deletes slot 2 while the first cursor still stands on it, so the first
  // cursor's UpdateRecord returns false and leaves the count and index unchanged.
  TableCursor& other = NewCursor();
  Attach(other, table);
  ASSERT_EQ(Read(other, 2), nrFound);
  ASSERT_TRUE(table.DeleteRecord(other));
  PutText(cursor, kTitle, "ghost");
  EXPECT_FALSE(table.UpdateRecord(cursor));
  EXPECT_EQ(table.GetRecordCount(), 3);
  PrimaryIndex(table).Validate(session.SessionId);
  other.SetIndexName("ByShortDate");
  EXPECT_EQ(Days(other), (std::vector<std::string>{Day(0), Day(3), Day(99)}));
}

// After a delete the cursor moves to the next record in the active order, or to the prior one when
// none follows. When the table is empty it ends before the first record.
TEST_F(MemoryTableRecordsTest, DeletePlacesTheCursorOnTheNextRecordElseThePrior) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  // Slots 0..3 hold days 3, 1, 2, 0: natural and index order differ.
  for (int day : {3, 1, 2, 0}) ASSERT_TRUE(InsertDay(cursor, Day(day), "t"));
  struct Step {
    bool byIndex;
    Integer slot;      // deleted
    Integer expected;  // slot the cursor stands on afterwards; -1: before the first
  };
  // The steps run in order on a shrinking table, so each expected slot depends on the deletes
  // before it.
  const Step steps[] = {
      {true, 1, 2},    // day 1 -> next in key order is day 2 (slot 2)
      {false, 0, 2},   // slot 0 -> next slot holding a record is 2
      {true, 2, 3},    // day 2 is the last by key: the prior one, day 0 (slot 3)
      {false, 3, -1},  // the only record left
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.slot);
    cursor.SetIndexName(step.byIndex ? "ByShortDate" : "");
    ASSERT_EQ(Read(cursor, step.slot), nrFound);
    ASSERT_TRUE(table.DeleteRecord(cursor));
    if (step.expected < 0) {
      EXPECT_EQ(cursor.Bof, 1);
    } else {
      EXPECT_EQ(cursor.Bof, 0);
      EXPECT_EQ(cursor.PageNo, step.expected);
    }
    PrimaryIndex(table).Validate(session.SessionId);
  }
  EXPECT_EQ(table.GetRecordCount(), 0);
  // Once the last record is deleted, the record manager's capacity falls back to 0.
  EXPECT_EQ(table.MemoryRecordManager()->Capacity(), 0);
  ASSERT_EQ(Read(cursor, 0), nrAfterLast);
  EXPECT_FALSE(table.DeleteRecord(cursor)) << "nothing is left to delete";
  // One-by-one deletes keep the index root page. DeleteRecords in BulkDeleteAndUpdate instead
  // leaves 0 pages.
  EXPECT_EQ(table.GetPageManager().GetPageCount(), 1) << "the empty index keeps its root page";
}

// Natural record numbers count only occupied slots in slot order, so a freed slot takes no number.
TEST_F(MemoryTableRecordsTest, RecordNumbersInSlotOrder) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(InsertDay(cursor, Day(i), "t"));
  ASSERT_EQ(Read(cursor, 1), nrFound);
  ASSERT_TRUE(table.DeleteRecord(cursor));
  // Slots 0, 2, 3, 4 are records 1..4.
  struct Case {
    Int64 recordNo;
    Integer slot;  // where the cursor stands afterwards (it starts on slot 4)
  };
  // Numbers 0, 5, 6 and -1 fall outside 1..4, and SetRecNoNatural leaves the cursor where it was,
  // on slot 4, which is record 4.
  for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{4, 4}, Case{0, 4}, Case{5, 4}, Case{6, 4}, Case{-1, 4}}) {
    SCOPED_TRACE(c.recordNo);
    ASSERT_EQ(Read(cursor, 4), nrFound);
    table.SetRecNoNatural(cursor, c.recordNo);
    EXPECT_EQ(cursor.PageNo, c.slot);
    EXPECT_EQ(table.GetRecNoNatural(cursor), c.slot == 4 ? 4 : c.recordNo);
  }
  // A cursor on a slot past the table has no record number and gets -1.
  cursor.PageNo = 1000;
  EXPECT_EQ(table.GetRecNoNatural(cursor), -1);
  // NumberToRecordId puts the number into the first member with 0 as the second, even for -5, and
  // throws ERangeError for 2^40.
  EXPECT_TRUE(table.NumberToRecordId(-5) == (TSQLMemRecordID{-5, 0}));
  EXPECT_THROW(table.NumberToRecordId(Int64{1} << 40), ERangeError);
  EXPECT_EQ(table.CompareRecordIds({1, 0}, {2, 0}), -1);
  // CompareRecordIds orders by the first member only: {2, 0} and {2, 5} compare equal.
  EXPECT_EQ(table.CompareRecordIds({2, 0}, {2, 5}), 0);
}

TEST_F(MemoryTableRecordsTest, BulkDeleteAndUpdate) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(InsertDay(cursor, Day(i), "t"));

  // Every record of an unfiltered cursor: the bulk update writes each one through the index.
  TSQLMemVariant title;
  title.SetAsString("all");
  // With no filter, the bulk update writes the title of all six records.
  table.UpdateRecords(cursor, {"title"}, {&title}, false);
  ASSERT_EQ(Read(cursor, 3), nrFound);
  EXPECT_EQ(Text(cursor, kTitle), "all");
  TSQLMemVariant day;
  day.SetAsString(Day(0));
  // Setting every record's day to Day(0) collides with the record that already holds it.
  ExpectEngineError([&] { table.UpdateRecords(cursor, {"ShortDateDay"}, {&day}, false); },
                    SQLMemCode::BTreeIndexPrimaryKeyDuplicate,
                    "Primary Key constraint 'ByShortDate' violated. Duplicate found. - Native error: 30319");
  ExpectEngineError(
      [&] {
        // Two field names but only one value: the error reports item 1 of 2.
        table.UpdateRecords(cursor, {"Title", "Text"}, {&title}, false);
      },
      SQLMemCode::TableDataUpdateRecordsInvalidItemNumber,
      "Invalid item number - ItemNo = 1, ItemCount = 2 - Native error: 11448");
  ExpectEngineError([&] { table.UpdateRecords(cursor, {"Nothing"}, {&title}, false); },
                    SQLMemCode::TableDataUpdateRecordsCannotFindFieldInTable,
                    "Cannot find field Nothing in table fans - Native error: 11447");

  // The fast clear empties records and indexes at once; inserting starts again from slot 0.
  table.DeleteRecords(cursor);
  EXPECT_EQ(table.GetRecordCount(), 0);
  EXPECT_EQ(cursor.Bof, 1);
  EXPECT_EQ(table.GetPageManager().GetPageCount(), 0);
  ASSERT_TRUE(InsertDay(cursor, Day(1), "again"));
  EXPECT_EQ(cursor.PageNo, 0);
  PrimaryIndex(table).Validate(session.SessionId);
  cursor.SetIndexName("ByShortDate");
  EXPECT_EQ(Days(cursor), (std::vector<std::string>{Day(1)}));
}

// With an active bitmap, DeleteRecords removes only the records it names, one at a time, keeping
// the index in step.
TEST_F(MemoryTableRecordsTest, OneByOneDeleteOfTheRecordsABitmapHolds) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(InsertDay(cursor, Day(i), "t"));
  // A filtered cursor's bitmap (as the record search builds it) names slots 1 and 4.
  cursor.View.Bitmap = std::make_unique<TSQLMemRecordBitmap>(&table);
  cursor.View.Bitmap->AddRecord({1, 0});
  cursor.View.Bitmap->AddRecord({4, 0});
  cursor.View.Bitmap->SetActive(true);
  table.DeleteRecords(cursor);
  cursor.View.Bitmap.reset();
  EXPECT_EQ(table.GetRecordCount(), 4);
  cursor.SetIndexName("ByShortDate");
  EXPECT_EQ(Days(cursor), (std::vector<std::string>{Day(0), Day(2), Day(3), Day(5)}));
  PrimaryIndex(table).Validate(session.SessionId);

  // A bitmap that names more records than the table holds is refused before anything is deleted.
  cursor.View.Bitmap = std::make_unique<TSQLMemRecordBitmap>(&table);
  // The bitmap names 5 slots while the table holds 4 records. The count check refuses the whole
  // call, so nothing is deleted.
  for (Integer slot = 0; slot < 5; ++slot) cursor.View.Bitmap->AddRecord({slot, 0});
  cursor.View.Bitmap->SetActive(true);
  ExpectEngineError([&] { table.DeleteRecords(cursor); }, SQLMemCode::MemoryTableDataDeleteRecordsInvalidRecordCount,
                    "Invalid record count = 5. Limit is 4 - Native error: 11311");
  EXPECT_EQ(table.GetRecordCount(), 4);
}

TEST_F(MemoryTableRecordsTest, EmptyTableFreesRecordsAndPages) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  // 300 keys with a long title are enough to split the index beyond its root page.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(InsertDay(cursor, Day(i), "a title that fills the key"));
  EXPECT_GT(table.GetPageManager().GetPageCount(), 1);
  table.DetachCursor(cursor);
  // EmptyTable runs with the cursor detached. It frees every record and index page but keeps the
  // RecID sequence, so the next insert gets 301.
  table.EmptyTable(nullptr, false);
  EXPECT_EQ(table.GetRecordCount(), 0);
  EXPECT_EQ(table.GetPageManager().GetPageCount(), 0);
  Attach(cursor, table);
  ASSERT_TRUE(InsertDay(cursor, Day(7), "new"));
  EXPECT_EQ(RecId(cursor), 301) << "emptying keeps the sequence";
}

// CreateTableData without CreateTable leaves the table with no record manager, so each record
// operation throws its own nil-pointer code.
TEST_F(MemoryTableRecordsTest, RecordOperationsWithoutAStoreOrBufferGiveTheirCodes) {
  TableCursor& cursor = NewCursor();
  auto* table = static_cast<TSQLMemMemoryTableData*>(database->CreateTableData(cursor));
  struct Case {
    const char* what;
    std::function<void()> call;
    TSQLMemErrorCode code;
  };
  const Case cases[] = {
      {"insert", [&] { table->InsertRecord(cursor); }, SQLMemCode::MemoryTableDataInsertRecordNilRecordManager},
      {"update", [&] { table->UpdateRecord(cursor); }, SQLMemCode::MemoryTableDataUpdateRecordNilRecordManager},
      {"delete", [&] { table->DeleteRecord(cursor); }, SQLMemCode::MemoryTableDataDeleteRecordNilPointer},
      {"bulk delete", [&] { table->DeleteRecords(cursor); }, SQLMemCode::MemoryTableDataDeleteRecordsNilPointer},
      {"bulk update", [&] { table->UpdateRecords(cursor, {}, {}, false); },
       SQLMemCode::MemoryTableDataUpdateRecordsNilPointer},
      {"count", [&] { table->GetRecordCount(); }, SQLMemCode::MemoryTableNilRecordManager},
      {"set record number", [&] { table->SetRecNoNatural(cursor, 1); },
       SQLMemCode::MemoryTableDataSetRecNoNaturalNilPointer},
      {"get record number", [&] { table->GetRecNoNatural(cursor); },
       SQLMemCode::MemoryTableDataGetRecNoNaturalNilPointer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every nil-pointer message has the same text followed by the numeric code.
    ExpectEngineError(c.call, c.code,
                      AnsiString("Nil pointer occured - Native error: ") + std::to_string(c.code.Value()));
  }
  DiarySchema schema;
  // After CreateTable the record manager exists, but the cursor still holds no record buffer, so
  // insert and update fail with a second pair of codes.
  table->CreateTable(cursor, schema.fields, schema.constraints, schema.indexes);
  ExpectEngineError([&] { table->InsertRecord(cursor); }, SQLMemCode::MemoryTableDataInsertRecordNilRecordBuffer,
                    "Nil pointer occured - Native error: 10018");
  ExpectEngineError([&] { table->UpdateRecord(cursor); }, SQLMemCode::MemoryTableDataUpdateRecordNilRecordBuffer,
                    "Nil pointer occured - Native error: 10017");
  database->DropTable(table);
}

// The diary's table in MEMORY through a year of use and more: 10 000 days inserted, rewritten and
// deleted at random, with the primary index checked against a model and validated along the way.
TEST_F(MemoryTableRecordsTest, TenThousandDiaryDaysKeepTheIndexConsistent) {
  // The fixed seed makes the sequence of picks repeat from run to run; SCOPED_TRACE reports it on
  // a failure.
  const unsigned seed = 31;
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  TSQLMemDatabaseData* memory = FindDatabaseData(true, false, "MEMORY", u"");
  ASSERT_NE(memory, nullptr);
  TableTestSession diarySession;
  memory->AddSession(&diarySession);
  TableCursor cursor(&diarySession, "fans");
  auto* table = static_cast<TSQLMemMemoryTableData*>(memory->CreateTableData(cursor));
  DiarySchema schema;
  table->CreateTable(cursor, schema.fields, schema.constraints, schema.indexes);
  Attach(cursor, *table);
  cursor.SetIndexName("ByShortDate");
  const Integer sessionId = diarySession.SessionId;
  TSQLMemBTreeIndex& index = PrimaryIndex(*table);

  // The model maps each live day to the slot holding it and its current title.
  std::map<std::string, std::pair<Integer, std::string>> model;  // day -> (slot, title)
  // Compares the table with the model: index validity, record count, index order against the
  // model's sorted keys, and the record manager's lowest and highest occupied slot.
  auto check = [&] {
    index.Validate(sessionId);
    ASSERT_EQ(table->GetRecordCount(), static_cast<Int64>(model.size()));
    std::vector<std::string> expected;
    for (const auto& entry : model) expected.push_back(entry.first);
    ASSERT_EQ(Days(cursor), expected);
    TSQLMemMemoryRecordManager& records = *table->MemoryRecordManager();
    if (model.empty()) return;
    Integer minSlot = 1 << 30, maxSlot = -1;
    for (const auto& [day, value] : model) {
      minSlot = std::min(minSlot, value.first);
      maxSlot = std::max(maxSlot, value.first);
    }
    ASSERT_EQ(records.MinSlot(), minSlot);
    ASSERT_EQ(records.MaxSlot(), maxSlot);
  };

  // Day(n) lands in slot n, because inserts into an empty table fill slots in order.
  for (int n = 0; n < 10000; ++n) ASSERT_TRUE(InsertDay(cursor, Day(n), "day " + std::to_string(n)));
  for (int n = 0; n < 10000; ++n) model[Day(n)] = {n, "day " + std::to_string(n)};
  // The cursor stands on the last insert, RecID 10000.
  EXPECT_EQ(RecId(cursor), 10000);
  check();

  std::vector<std::string> days;
  for (const auto& entry : model) days.push_back(entry.first);
  // Even steps rewrite the title of a randomly picked live day and odd steps delete one, so 5000
  // records remain. The swap with the last element keeps days a list of live days only.
  for (int step = 0; step < 10000; ++step) {
    ASSERT_FALSE(days.empty());
    const std::size_t pick = random() % days.size();
    const std::string day = days[pick];
    const Integer slot = model[day].first;
    ASSERT_EQ(Read(cursor, slot), nrFound);
    ASSERT_EQ(Text(cursor, kShortDateDay), day);
    ASSERT_EQ(Text(cursor, kTitle), model[day].second);
    if (step % 2 == 0) {
      // Rewrite the title, and every fourth time move the record to a day not yet written.
      const std::string title = "rewritten " + std::to_string(step);
      std::string newDay = day;
      // Day(20000 + step) lies above every initial day, and steps are distinct, so a moved key
      // never collides.
      if (step % 4 == 0) newDay = Day(20000 + step);
      ASSERT_TRUE(UpdateDay(cursor, newDay, title));
      model.erase(day);
      model[newDay] = {slot, title};
      days[pick] = newDay;
    } else {
      ASSERT_TRUE(table->DeleteRecord(cursor));
      model.erase(day);
      days[pick] = days.back();
      days.pop_back();
    }
    if (step % 1000 == 999) check();
  }
  check();
  // The deletes leave gaps between occupied slots, and Dense reports 0.
  EXPECT_EQ(table->MemoryRecordManager()->Dense(), 0);
  const Int64 left = table->GetRecordCount();
  EXPECT_EQ(left, 5000);
  // Record numbers 1, 998, 1995 and so on must read back as the numbers they were set to.
  for (Int64 recordNo = 1; recordNo <= left; recordNo += 997) {
    table->SetRecNoNatural(cursor, recordNo);
    EXPECT_EQ(table->GetRecNoNatural(cursor), recordNo);
  }

  TSQLMemTableData* toDrop = table;
  // With the cursor still attached, the drop is refused and toDrop stays set. After DetachCursor
  // the same call drops the table and clears the pointer.
  DropTableData(toDrop, &diarySession, false, true);
  ASSERT_NE(toDrop, nullptr) << "the table is open";
  table->DetachCursor(cursor);
  DropTableData(toDrop, &diarySession, false, false);
  EXPECT_EQ(toDrop, nullptr);
  memory->RemoveSession(&diarySession);
}

TEST_F(MemoryTableRecordsTest, TwoSessionsInsertingAtOnceAreSerialisedByTheTableLock) {
  TableCursor& first = NewCursor();
  TSQLMemMemoryTableData& table = Create(first);
  TableTestSession otherSession;
  database->AddSession(&otherSession);
  TableCursor& second = NewCursor("fans", &otherSession);
  Attach(second, table);
  constexpr int kPerThread = 400;
  std::atomic<int> failures{0};
  // Each thread inserts days offset, offset + 2, and so on. Thread a takes the even days and
  // thread b the odd ones, so together they cover Day(0) to Day(799) with no duplicates.
  auto insertMany = [&](TableCursor& cursor, int offset) {
    for (int i = 0; i < kPerThread; ++i) {
      try {
        // A false return and an exception both count as failures, so an exception never escapes
        // the thread.
        if (!InsertDay(cursor, Day(offset + 2 * i), "t")) ++failures;
      } catch (...) {
        ++failures;
      }
    }
  };
  std::thread a(insertMany, std::ref(first), 0);
  std::thread b(insertMany, std::ref(second), 1);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(table.GetRecordCount(), 2 * kPerThread);
  PrimaryIndex(table).Validate(session.SessionId);
  first.SetIndexName("ByShortDate");
  const std::vector<std::string> days = Days(first);
  ASSERT_EQ(days.size(), 2u * kPerThread);
  // The index must hold all 800 keys in order, with none lost or doubled.
  for (int n = 0; n < 2 * kPerThread; ++n) EXPECT_EQ(days[static_cast<std::size_t>(n)], Day(n));
  // Every record drew its own RecID.
  std::set<Int64> ids;
  first.SetIndexName("");
  first.SetBeginOfData();
  while (table.MoveCursor(first, ndNext) == nrFound) ids.insert(RecId(first));
  EXPECT_EQ(ids.size(), 2u * kPerThread);
  EXPECT_EQ(*ids.rbegin(), 2 * kPerThread);
}

TEST_F(MemoryTableRecordsTest, BLOBMarksFollowTheOwnerOfTheBlock) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  // A zeroed record buffer holds the marks that MarkBLOBs writes directly behind the memo field's
  // compact data.
  std::vector<Byte> record(static_cast<std::size_t>(table.RecordSize()), 0);
  const TSQLMemFieldDef& text = table.TableFieldDefs().GetFieldDef(kText);
  Byte* mark = record.data() + text.RecordOffset + text.CompactSize;
  SetRecordFieldNull(kText, true, record.data());
  table.MarkBLOBs(record.data(), true);
  // A NULL BLOB field gets no mark.
  EXPECT_FALSE(table.IsEditBLOB(record.data(), kText)) << "a NULL field keeps no mark";
  SetRecordFieldNull(kText, false, record.data());
  table.MarkBLOBs(record.data(), true);
  EXPECT_TRUE(table.IsEditBLOB(record.data(), kText));
  // Marking as owned writes 0x0F, and unmarking writes 0xF0 into both mark bytes.
  EXPECT_EQ(mark[0], 0x0F);
  table.MarkBLOBs(record.data(), false);
  EXPECT_FALSE(table.IsEditBLOB(record.data(), kText));
  EXPECT_EQ(mark[0], 0xF0);
  EXPECT_EQ(mark[1], 0xF0);
}

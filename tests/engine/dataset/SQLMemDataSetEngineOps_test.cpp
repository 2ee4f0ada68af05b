// The engine dataset's operations for the SQL layer: field values as engine values (BLOBs included),
// the filter condition, the projection, the bulk delete and update, the record position and the
// checks each operation makes first.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemExpression.h"
#include "tests/engine/dataset/DataSetEditingSupport.h"

namespace {

using DataSetEngineOps = DataSetEditingTest;

// Gives the variant's bytes as a std::string of exactly DataSize() bytes taken from Data(), so any
// zero bytes past the count are left out. A null variant gives the word "null", which lets an
// expectation tell null apart from empty text.
std::string Text(const TSQLMemVariant& value) {
  if (value.IsNull()) return "null";
  return std::string(static_cast<const char*>(value.Data()), static_cast<std::size_t>(value.DataSize()));
}

// Reads the first record's RecID, Title and Text by field index through GetFieldValue, then reads
// the second record, whose memo was stored as an empty string.
TEST_F(DataSetEngineOps, FieldValuesAreReadAsTheyAreStored) {
  AddDays({{"2024.01.01", "Day 0", "Text 0"}, {"2024.01.02", "Empty", ""}});
  edited->Open();
  TSQLMemVariant value;
  edited->GetFieldValue(value, kRecID);
  EXPECT_EQ(value.GetAsLargeInt(), 1);
  edited->GetFieldValue(value, kTitle);
  EXPECT_EQ(std::string(value.GetAsString()), "Day 0");
  // A BLOB counts its own bytes; the block holds two zero bytes after them.
  edited->GetFieldValue(value, kText);
  EXPECT_EQ(value.DataType(), edtMemo);
  // "Text 0" has six characters, so DataSize() is 6 and the two zero bytes checked below sit at
  // indexes 6 and 7, just past the counted bytes.
  EXPECT_EQ(value.DataSize(), 6);
  EXPECT_EQ(Text(value), "Text 0");
  EXPECT_EQ(static_cast<const char*>(value.Data())[6], '\0');
  EXPECT_EQ(static_cast<const char*>(value.Data())[7], '\0');

  // The second record was added with an empty memo, and reading it must still report the memo
  // type.
  edited->Next();
  edited->GetFieldValue(value, kText);
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(value.DataType(), edtMemo) << "an empty BLOB is a null of the field's type";
  // The dataset has four fields, RecID, ShortDateDay, Title and Text, so index 4 is past the last
  // projected field and raises instead of reading.
  EXPECT_EQ(EngineErrorOf([&] { edited->GetFieldValue(value, 4); }),
            SQLMemCode::CursorGetFieldValueFieldForValueProjectedField);
}

// Fills a new record by field index, posts it, then copies a memo from one record to another and
// clears fields by writing a null variant.
TEST_F(DataSetEngineOps, FieldValuesWrittenIntoANewRecordArePosted) {
  AddNumberedDays(1);
  edited->Open();
  edited->Append();
  TSQLMemVariant day, title, text;
  day.SetAsString("2024.03.01");
  title.SetAsString("Written");
  text.SetAsString("Memo text");
  edited->SetFieldValue(day, kShortDateDay);
  edited->SetFieldValue(title, kTitle);
  edited->SetFieldValue(text, kText);
  // Current() is compared after the writes but before Post, so the written values must already
  // show in the edit buffer.
  EXPECT_EQ(Current(), "Written") << "the fields show what was written";
  edited->Post();
  EXPECT_EQ(Rows().back(), "2024.03.01/Written/Memo text");

  // A BLOB read from one record and written into another arrives byte for byte.
  TSQLMemVariant copied;
  // After Post the set stays on the record it just posted, so this read returns "Memo text".
  edited->GetFieldValue(copied, kText);
  edited->Append();
  day.SetAsString("2024.03.02");
  edited->SetFieldValue(day, kShortDateDay);
  edited->SetFieldValue(copied, kText);
  edited->Post();
  TSQLMemVariant again;
  edited->GetFieldValue(again, kText);
  // "Memo text" has nine characters, so a byte-exact copy keeps DataSize() at 9 with no terminator
  // counted.
  EXPECT_EQ(again.DataSize(), 9);
  EXPECT_EQ(Text(again), "Memo text");

  // NULL clears a field, BLOBs included.
  edited->Edit();
  TSQLMemVariant null;
  null.SetNull();
  edited->SetFieldValue(null, kText);
  edited->SetFieldValue(null, kTitle);
  edited->Post();
  // The title of this second record was never written, so both fields end up null: the memo
  // because it was cleared and the title because it was cleared again.
  EXPECT_EQ(Rows().back(), "2024.03.02/null/null");
  // Index 9 is past the four fields, so the write is rejected with the projected-field error.
  EXPECT_EQ(EngineErrorOf([&] { edited->SetFieldValue(null, 9); }),
            SQLMemCode::CursorSetFieldValueFieldForValueProjectedField);
}

TEST_F(DataSetEngineOps, AFilterConditionHidesTheRecordsItRejects) {
  AddNumberedDays(4);
  edited->Open();
  auto condition = std::make_unique<TSQLMemExpression>();
  // The condition is built on the dataset's own cursor and compares Title with "Day 2". Of the
  // four numbered days only one matches, so RecordCount drops to 1.
  condition->BuildLocateCondition(edited->Cursor(), "Title", Variant("Day 2"), false, false);
  edited->SetFilterExpression(std::move(condition));
  edited->First();
  EXPECT_EQ(edited->RecordCount(), 1);
  EXPECT_EQ(Current(), "Day 2");
  // Removing the expression also needs the cursor's filter bitmap reset. After both steps and
  // First, all four records count again.
  edited->SetFilterExpression(nullptr);
  edited->Cursor()->ResetFilterBitmap();
  edited->First();
  EXPECT_EQ(edited->RecordCount(), 4);
}

TEST_F(DataSetEngineOps, AProjectionReopensOnTheSameCursorUnlessItChangesNothing) {
  AddNumberedDays(2);
  int opens = 0;
  // Counts each open, so the test can tell whether a projection reopened the set or left it alone.
  edited->AfterOpen = [&](TDataSet*) { ++opens; };
  edited->Open();
  // The fields shown already, under their own names: nothing happens.
  edited->SetProjection({"RecID", "ShortDateDay", "Title", "Text"}, {"", "", "", ""});
  edited->SetProjection({"RecID", "ShortDateDay", "Title", "Text"}, {"RecID", "SHORTDATEDAY", "Title", "Text"});
  EXPECT_EQ(opens, 1);

  // Renaming Title to Caption and dropping two fields is a change: the set reopens once more but
  // keeps its one cursor, and keptCursor_ is empty again afterwards.
  edited->SetProjection({"Title", "ShortDateDay"}, {"Caption", ""});
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(edited->cursorsMade, 1) << "the cursor was kept across the reopen";
  EXPECT_EQ(edited->keptCursor_, nullptr);
  ASSERT_EQ(edited->FieldCount(), 2);
  EXPECT_EQ(edited->Fields()[0]->FieldName(), "Caption");
  EXPECT_EQ(edited->Fields()[1]->FieldName(), "ShortDateDay");
  EXPECT_EQ(Current("Caption"), "Day 0");
  edited->Next();
  EXPECT_EQ(Current("ShortDateDay"), NumberedDay(1).day);

  // The same names over other fields are a change.
  edited->SetProjection({"ShortDateDay", "Title"}, {"Caption", "ShortDateDay"});
  EXPECT_EQ(opens, 3);
  edited->First();
  EXPECT_EQ(Current("Caption"), NumberedDay(0).day);
  EXPECT_EQ(Current("ShortDateDay"), "Day 0");

  // An unknown name leaves the dataset as it was.
  EXPECT_EQ(EngineErrorOf([&] { edited->SetProjection({"Nope"}, {""}); }),
            SQLMemCode::LocalCursorSetProjectionCannotFindField);
  // The failed projection leaves the set open with the two fields of the last good projection.
  EXPECT_TRUE(edited->Active());
  EXPECT_EQ(edited->FieldCount(), 2);
}

TEST_F(DataSetEngineOps, BulkDeleteAndUpdateLeaveTheSetShowingTheTable) {
  AddNumberedDays(3);
  edited->Open();
  // Moving to the last record first means the Bof check after the update shows that the set was
  // read again from the start.
  edited->Last();
  std::vector<TSQLMemVariant> values(1);
  values[0].SetAsString("Same");
  // One name paired with one value: all three titles become "Same" and the other columns keep
  // their values.
  edited->UpdateAllRecords({"Title"}, values);
  EXPECT_EQ(Current(), "Same");
  EXPECT_TRUE(edited->Bof()) << "the set reads again from the first record";
  EXPECT_EQ(Rows(), (std::vector<std::string>{NumberedDay(0).day + "/Same/Text 0", NumberedDay(1).day + "/Same/Text 1",
                                              NumberedDay(2).day + "/Same/Text 2"}));
  // A name that is not a column of the table fails in the table's own update code.
  EXPECT_EQ(EngineErrorOf([&] { edited->UpdateAllRecords({"Nope"}, values); }),
            SQLMemCode::TableDataUpdateRecordsCannotFindFieldInTable);

  edited->DeleteAllRecords();
  EXPECT_TRUE(edited->IsEmpty());
  EXPECT_EQ(edited->RecordCount(), 0);
  EXPECT_TRUE(Rows().empty());
}

// The set is never opened, so each operation is expected to fail its opening check. Field reads
// and writes report a nil pointer rather than a closed set.
TEST_F(DataSetEngineOps, TheOperationsNeedAnOpenSet) {
  AddNumberedDays(1);
  TSQLMemVariant value;
  std::vector<TSQLMemVariant> values;
  Integer recordNo = 0;
  SmallInt itemNo = 0;
  EXPECT_EQ(EngineErrorOf([&] { edited->DeleteAllRecords(); }), SQLMemCode::DataSetDeleteAllRecordsDatasetNotOpened);
  EXPECT_EQ(EngineErrorOf([&] { edited->UpdateAllRecords({}, values); }),
            SQLMemCode::DataSetUpdateAllRecordsDatasetNotOpened);
  EXPECT_EQ(EngineErrorOf([&] { edited->GetFieldValue(value, 0); }), SQLMemCode::DataSetReadFieldNilPointer);
  EXPECT_EQ(EngineErrorOf([&] { edited->SetFieldValue(value, 0); }), SQLMemCode::DataSetWriteFieldNilPointer);
  EXPECT_EQ(EngineErrorOf([&] { edited->SetFilterExpression(nullptr); }),
            SQLMemCode::DataSetSetFilterExpressionCheckCursor);
  EXPECT_EQ(EngineErrorOf([&] { edited->SetProjection({"Title"}, {""}); }),
            SQLMemCode::DataSetSetProjectionCheckCursor);
  EXPECT_EQ(EngineErrorOf([&] { edited->GetRecordPosition(recordNo, itemNo); }),
            SQLMemCode::DataSetGetRecordPositionCheckCursor);
  // Locate and IncTableUseCount raise database errors; the test checks only that the returned text
  // differs from "<no error>".
  EXPECT_NE(DatabaseErrorOf([&] { edited->Locate("Title", Variant("Day 0"), {}); }), "<no error>");
  EXPECT_NE(DatabaseErrorOf([&] { edited->IncTableUseCount(); }), "<no error>");
}

TEST_F(DataSetEngineOps, TheRecordPositionIsTheCurrentRecords) {
  AddNumberedDays(3);
  edited->Open();
  edited->Next();
  edited->Next();
  // Both outputs start at -5, so a value left unwritten by GetRecordPosition would fail the
  // comparisons.
  Integer recordNo = -5;
  SmallInt itemNo = -5;
  edited->GetRecordPosition(recordNo, itemNo);
  const TBookmark bookmark = edited->GetBookmark();
  ASSERT_FALSE(bookmark.IsNull());
  Integer bookmarkRecordNo;
  SmallInt bookmarkItemNo;
  // The bookmark holds a 4-byte record number followed by a 2-byte item number. After two Next
  // calls both parts must match the position of the third record.
  std::memcpy(&bookmarkRecordNo, bookmark.Data(), 4);
  std::memcpy(&bookmarkItemNo, bookmark.Data() + 4, 2);
  EXPECT_EQ(recordNo, bookmarkRecordNo);
  EXPECT_EQ(itemNo, bookmarkItemNo);
}

}  // namespace

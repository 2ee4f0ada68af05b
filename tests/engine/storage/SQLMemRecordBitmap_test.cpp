/*
 * Exercises TSQLMemRecordBitmap, an ordered list of record ids kept for a table, through a
 * FakeTable that only reports a record count and whether it is in memory or temporary. Ids go in
 * by AddRecord, usually between SetActive(false), which empties the list, and SetActive(true). A
 * flag tracks whether the ids arrived in ascending order, and searches find ids whether or not
 * that flag holds. The tests cover navigation requests, one-based positions, duplicate refusal
 * against the last id, the id order each table kind uses, insertion and removal, and how the
 * growth step follows the table's size.
 */
#include "engine/storage/SQLMemRecordBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"

namespace {

// Stands in for the table the bitmap asks for its size and kind; the public fields let each test
// set those answers directly.
class FakeTable : public TSQLMemRecordBitmapTable {
 public:
  Int64 GetRecordCount() override { return recordCount; }
  bool IsInMemory() const override { return inMemory; }
  bool IsTemporary() const override { return temporary; }

  Int64 recordCount = 0;
  bool inMemory = false;
  bool temporary = false;
};

// The item number defaults to zero, so Id(10) and Id(10, 0) are the same id.
TSQLMemRecordID Id(Integer recordNo, Word itemNo = 0) { return TSQLMemRecordID{recordNo, itemNo}; }

class RecordBitmapTest : public EngineBlocksTest {
 protected:
  // An active bitmap over the given record numbers, added in that order.
  void Filled(std::initializer_list<Integer> recordNos) {
    // Deactivating first empties anything added before, so the list holds exactly these ids and
    // its sorted flag starts fresh.
    bitmap_.SetActive(false);
    for (Integer n : recordNos) bitmap_.AddRecord(Id(n));
    bitmap_.SetActive(true);
  }
  // The bitmap's blocks go before the fixture counts them.
  void TearDown() override {
    // Resetting holder_ leaves bitmap_ dangling, so nothing may touch it after this point.
    holder_.reset();
    EngineBlocksTest::TearDown();
  }

  FakeTable table_;
  // Members are built in declaration order: table_ exists before the bitmap takes its address, and
  // bitmap_ must follow holder_ because it binds to *holder_.
  std::unique_ptr<TSQLMemRecordBitmap> holder_ = std::make_unique<TSQLMemRecordBitmap>(&table_);
  TSQLMemRecordBitmap& bitmap_ = *holder_;
};

TEST_F(RecordBitmapTest, NeedsItsTable) {
  // A null table is refused in the constructor itself, with native error 10425.
  ExpectEngineError([] { TSQLMemRecordBitmap bitmap(nullptr); }, SQLMemCode::MemoryTableNilFieldManagerOrArgument,
                    "Nil pointer occured - Native error: 10425");
}

TEST_F(RecordBitmapTest, NavigationOverTheList) {
  struct Case {
    const char* what;
    Byte direction, first, last;
    Integer from;
    Byte result;
    Integer found;  // record number answered with nrFound
  };
  // Every case runs on the list 10, 20, 30. With First or Last set, RecordId is 0, which is not in
  // the list, yet ndNext from First gives 10 and ndPrior from Last gives 30, so a flag replaces
  // the starting id. Without flags the request moves from RecordId, and an absent id such as 15
  // answers nrNotFound rather than its neighbour 20.
  const Case cases[] = {
      {"first flag, next: the first id", ndNext, 1, 0, 0, nrFound, 10},
      {"first flag, prior", ndPrior, 1, 0, 0, nrBeforeFirst, 0},
      {"first flag, current", ndCurrent, 1, 0, 0, nrNotFound, 0},
      {"last flag, prior: the last id", ndPrior, 0, 1, 0, nrFound, 30},
      {"last flag, next", ndNext, 0, 1, 0, nrAfterLast, 0},
      {"last flag, current", ndCurrent, 0, 1, 0, nrNotFound, 0},
      {"current", ndCurrent, 0, 0, 20, nrFound, 20},
      {"next", ndNext, 0, 0, 20, nrFound, 30},
      {"next at the end", ndNext, 0, 0, 30, nrAfterLast, 0},
      {"prior", ndPrior, 0, 0, 20, nrFound, 10},
      {"prior at the start", ndPrior, 0, 0, 10, nrBeforeFirst, 0},
      {"from an absent id", ndNext, 0, 0, 15, nrNotFound, 0},
  };
  Filled({10, 20, 30});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSQLMemNavigationRequest request;
    request.Direction = c.direction;
    request.First = c.first;
    request.Last = c.last;
    request.RecordId = Id(c.from);
    bitmap_.Navigate(request);
    EXPECT_EQ(request.Result, c.result);
    if (c.result == nrFound) {
      // The found id comes back in RecordId itself, replacing the starting id.
      EXPECT_EQ(request.RecordId, Id(c.found));
    }
    EXPECT_EQ(request.First, c.first) << "the flags are left alone";
    EXPECT_EQ(request.Last, c.last);
  }
}

TEST_F(RecordBitmapTest, EmptyActiveBitmapIsAtTheEndAndInactiveOneAnswersNotFound) {
  TSQLMemNavigationRequest request;
  request.Direction = ndNext;
  request.First = 1;
  // The bitmap has never been activated, so even a First-flag request answers nrNotFound; once
  // active, the same request on an empty list answers nrAfterLast.
  bitmap_.Navigate(request);
  EXPECT_EQ(request.Result, nrNotFound);
  bitmap_.SetActive(true);
  bitmap_.Navigate(request);
  EXPECT_EQ(request.Result, nrAfterLast);
}

TEST_F(RecordBitmapTest, IdsArrivingOutOfOrderMakeTheListUnsorted) {
  Filled({5, 3, 9});
  // 3 after 5 is a descent, so the flag drops and stays down even though 9 then arrives in order.
  EXPECT_FALSE(bitmap_.Sorted());
  // Searches still find every id (linearly).
  EXPECT_EQ(bitmap_.GetRecordNo(Id(5)), 1);
  EXPECT_EQ(bitmap_.GetRecordNo(Id(3)), 2);
  EXPECT_EQ(bitmap_.GetRecordNo(Id(9)), 3);
  // An absent id answers -1 instead of a position.
  EXPECT_EQ(bitmap_.GetRecordNo(Id(4)), -1);
  // Deactivating empties the list and makes it sorted again.
  bitmap_.SetActive(false);
  EXPECT_EQ(bitmap_.GetCount(), 0);
  EXPECT_TRUE(bitmap_.Sorted());
}

TEST_F(RecordBitmapTest, TheSameIdTwiceInARowIsRefused) {
  bitmap_.AddRecord(Id(5, 1));
  // The error text shows the id as record number, then item number; the refused add leaves the
  // count at one.
  ExpectEngineError([&] { bitmap_.AddRecord(Id(5, 1)); }, SQLMemCode::RecordBitmapAddRecordDuplicateRecordIDInMap,
                    "Error adding record to record map - duplicate record ID = 5 1 - Native error: 11328");
  EXPECT_EQ(bitmap_.GetCount(), 1);
}

TEST_F(RecordBitmapTest, InOrderIdsStaySortedAndAreFoundByBinarySearch) {
  bitmap_.SetActive(false);
  // Ids 0, 3, …, 117 ascend strictly, so the n-th id sits at position n + 1; 4 and 118 are absent
  // because neither is a multiple of 3.
  for (Integer n = 0; n < 40; ++n) bitmap_.AddRecord(Id(n * 3));
  bitmap_.SetActive(true);
  EXPECT_TRUE(bitmap_.Sorted());
  for (Integer n = 0; n < 40; ++n) EXPECT_EQ(bitmap_.GetRecordNo(Id(n * 3)), n + 1);
  EXPECT_EQ(bitmap_.GetRecordNo(Id(4)), -1);
  EXPECT_TRUE(bitmap_.CheckRecord(Id(117)));
  EXPECT_FALSE(bitmap_.CheckRecord(Id(118)));
}

TEST_F(RecordBitmapTest, TableKindFixesTheIdOrder) {
  // A temporary table orders ids as 48-bit numbers: the item number weighs more than the record number.
  FakeTable temporary;
  temporary.temporary = true;
  TSQLMemRecordBitmap byNumber(&temporary);
  byNumber.AddRecord(Id(7, 0));
  byNumber.AddRecord(Id(1, 1));
  // With the item number as the high part, (1, 1) counts as 2^32 + 1, above (7, 0) = 7, so the
  // order holds.
  EXPECT_TRUE(byNumber.Sorted());

  // An in-memory table compares record numbers alone, so a second item of the same record repeats it.
  FakeTable memory;
  memory.inMemory = true;
  TSQLMemRecordBitmap byRecord(&memory);
  byRecord.AddRecord(Id(7, 0));
  // (7, 1) compares equal to the last id (7, 0) and is refused as a duplicate.
  EXPECT_THROW(byRecord.AddRecord(Id(7, 1)), ESQLMemException);

  // Other tables compare the record number, then the item number.
  bitmap_.AddRecord(Id(7, 0));
  bitmap_.AddRecord(Id(1, 1));
  EXPECT_FALSE(bitmap_.Sorted());
}

TEST_F(RecordBitmapTest, PositionsAreOneBased) {
  Filled({10, 20, 30});
  TSQLMemRecordID id;
  // Positions start at 1. The error text reports the position minus one, so 0 shows as ItemNo = -1
  // and 4 as ItemNo = 3 against ItemCount = 3.
  bitmap_.GetRecordIdByNo(3, id);
  EXPECT_EQ(id, Id(30));
  ExpectEngineError([&] { bitmap_.GetRecordIdByNo(0, id); }, SQLMemCode::RecordBitmapGetRecordIdByNoInvalidItemNumber,
                    "Invalid item number - ItemNo = -1, ItemCount = 3 - Native error: 11326");
  ExpectEngineError([&] { bitmap_.GetRecordIdByNo(4, id); }, SQLMemCode::RecordBitmapGetRecordIdByNoInvalidItemNumber,
                    "Invalid item number - ItemNo = 3, ItemCount = 3 - Native error: 11326");
}

TEST_F(RecordBitmapTest, InsertAndRemovePlaceNewRecords) {
  Filled({10, 20, 30});
  // With both flags false, the new id goes right after the reference id (25 after 20). The fourth
  // flag puts it first and the third puts it last, and the reference (0, not in the list) is then
  // unused. Any insert clears the sorted flag, even when the result ascends.
  bitmap_.InsertRecord(Id(25), Id(20), false, false);
  bitmap_.InsertRecord(Id(5), Id(0), false, true);
  bitmap_.InsertRecord(Id(35), Id(0), true, false);
  EXPECT_FALSE(bitmap_.Sorted());
  std::vector<Integer> order;
  for (Int64 n = 1; n <= bitmap_.GetCount(); ++n) {
    TSQLMemRecordID id;
    bitmap_.GetRecordIdByNo(n, id);
    order.push_back(id.RecordNo);
  }
  EXPECT_EQ(order, (std::vector<Integer>{5, 10, 20, 25, 30, 35}));

  // A reference id missing from the list is refused; the message shows its record and item number.
  ExpectEngineError([&] { bitmap_.InsertRecord(Id(1), Id(99), false, false); },
                    SQLMemCode::RecordBitmapInsertRecordRecordDoesNotExist,
                    "Record does not exist, ID = 99, 0 - Native error: 11332");
  bitmap_.RemoveRecord(Id(20));
  EXPECT_FALSE(bitmap_.CheckRecord(Id(20)));
  EXPECT_EQ(bitmap_.GetCount(), 5);
  ExpectEngineError([&] { bitmap_.RemoveRecord(Id(20)); }, SQLMemCode::RecordBitmapRemoveRecordRecordDoesNotExist,
                    "Record does not exist, ID = 20, 0 - Native error: 11327");
}

// A filtered scan's list forgets a removed last id: a record stored again under that id (the table reuses
// a freed slot) or under any id past the new last one is taken in order, not as a duplicate.
TEST_F(RecordBitmapTest, RemovingTheLastIdLetsTheNextAddTakeItsPlace) {
  // Each case fills afresh, removes one id and adds one, so the count returns to the filled size.
  // Removing the last id makes the one before it last, so adding the removed id or anything above
  // the new last keeps the order. Removing 20 from the middle leaves 30 last, so adding 20 back is
  // a descent.
  const struct {
    const char* what;
    std::initializer_list<Integer> filled;
    Integer removed, added;
    bool sorted;
  } cases[] = {
      {"the same id again", {10, 20, 30}, 30, 30, true},
      {"an id between the new last and the removed one", {10, 20, 30}, 30, 25, true},
      {"the only id, then the same again", {10}, 10, 10, true},
      {"a middle id removed, the last still guards", {10, 20, 30}, 20, 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Filled(c.filled);
    bitmap_.RemoveRecord(Id(c.removed));
    bitmap_.AddRecord(Id(c.added));
    EXPECT_EQ(bitmap_.Sorted(), c.sorted);
    EXPECT_TRUE(bitmap_.CheckRecord(Id(c.added)));
    EXPECT_EQ(bitmap_.GetCount(), static_cast<Int64>(c.filled.size()));
  }
  // The duplicate check compares with the new last id: once 30 goes, 20 is last, so adding 20 is
  // refused.
  Filled({10, 20, 30});
  bitmap_.RemoveRecord(Id(30));
  ExpectEngineError([&] { bitmap_.AddRecord(Id(20)); }, SQLMemCode::RecordBitmapAddRecordDuplicateRecordIDInMap,
                    "Error adding record to record map - duplicate record ID = 20 0 - Native error: 11328");
}

TEST_F(RecordBitmapTest, GrowthFollowsTheTablesSize) {
  const struct {
    Int64 records;
    Integer step;
  } cases[] = {{0, 10}, {5, 10}, {50000, 50}, {10000000, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    table_.recordCount = c.records;
    // As the table does it: deactivate, tune, fill.
    bitmap_.SetActive(false);
    bitmap_.TuneGrowth();
    EXPECT_EQ(bitmap_.GrowStep(), c.step);
    // A look-up that finds one record at most starts the list at one, whatever the table's size.
    bitmap_.TuneGrowth(1);
    EXPECT_EQ(bitmap_.GrowStep(), 1);
    bitmap_.AddRecord(Id(7));
    EXPECT_EQ(bitmap_.GetRecordNo(Id(7)), 1);
    // With a step of one, the list holds at most two slots after a single add.
    EXPECT_LE(bitmap_.Capacity(), 2);
    bitmap_.SetActive(false);
  }
  // Tuning a filled list keeps its ids and its order.
  Filled({5, 3});
  // Retuning an active, unsorted list keeps positions (3 still second) and leaves the unsorted
  // flag as it was.
  bitmap_.TuneGrowth();
  EXPECT_EQ(bitmap_.GetCount(), 2);
  EXPECT_EQ(bitmap_.GetRecordNo(Id(3)), 2);
  EXPECT_FALSE(bitmap_.Sorted());
  table_.recordCount = Int64{1} << 40;  // a tenth does not fit 32 bits
  // A count of 2^40 pushes the step past its 32-bit range, which raises ERangeError.
  EXPECT_THROW(bitmap_.TuneGrowth(), ERangeError);
}

}  // namespace

// The index manager over a test table: indexes built, opened when needed and closed, keys kept in step
// with the records, the stored root page kept current, and navigation and comparison through an index.
#include "engine/storage/SQLMemIndexManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/ManagerTestSupport.h"
#include "vcl/rtl/Stream.h"

namespace {

// The session id used by every manager call and by Apply.
constexpr Integer kSession = ManagerTestTable::kSession;

// Each test gets a table with Num (integer) and Name (varchar of 6). owned_ is declared before
// table_, so table_ binds to an already built table. TearDown frees the table before the engine's
// own teardown.
class IndexManagerTest : public EngineBlocksTest {
 protected:
  void TearDown() override {
    owned_.reset();
    EngineBlocksTest::TearDown();
  }

  std::vector<Byte> Row(Integer num, const char* name = "x") { return table_.Buffer(0, &num, 1, name); }
  TSQLMemRecordID Store(Integer num, const char* name = "x") { return table_.Store(Row(num, name)); }
  // Stays INT_MIN if nothing is copied into it.
  Integer NumOf(const std::vector<Byte>& buffer) {
    Integer num = INT_MIN;
    GetRecordFieldData(0, table_.Fields(), &num, buffer.data());
    return num;
  }
  // The index definition as the manager stores it, found by object id. This is what a save writes,
  // as opposed to an opened index's own copy.
  TSQLMemIndexDef& Stored(Integer indexId) {
    return table_.Indexes().IndexDefs.GetItem(table_.Indexes().IndexDefs.IndexOfObjectID(indexId));
  }
  TSQLMemNavigationRequest Request(Integer indexId, std::vector<Byte>& buffer) {
    TSQLMemNavigationRequest request;
    request.SessionId = kSession;
    request.IndexId = indexId;
    request.RecordBuffer = buffer.data();
    request.Direction = ndNext;
    return request;
  }
  // The Num values of the records in the index's order, walked from the first with NavigateByIndex.
  std::vector<Integer> Walk(Integer indexId) {
    std::vector<Byte> buffer = table_.NewBuffer();
    TSQLMemNavigationRequest request = Request(indexId, buffer);
    // First=1 starts at the first key. Later calls clear it and go on with ndNext from the
    // RecordId that the previous call left in request.
    request.First = 1;
    std::vector<Integer> nums;
    for (table_.Indexes().NavigateByIndex(request); request.Result == nrFound; table_.Indexes().NavigateByIndex(request)) {
      nums.push_back(NumOf(buffer));
      request.First = 0;
      request.Direction = ndNext;
    }
    return nums;
  }
  // Sorted, to compare with a walk of an ascending Num index.
  std::vector<Integer> StoredNums() {
    std::vector<Integer> nums;
    for (const auto& row : table_.Records().Rows()) nums.push_back(NumOf(row.second));
    std::sort(nums.begin(), nums.end());
    return nums;
  }
  // Commits the session's page changes; the page counts and stored roots are checked after it.
  void Apply() { table_.Pages().ApplyChanges(kSession); }

  std::unique_ptr<ManagerTestTable> owned_ =
      std::make_unique<ManagerTestTable>(std::initializer_list<ManagerTestField>{{"Num", sftInteger}, {"Name", sftVarchar, 6}});
  ManagerTestTable& table_ = *owned_;
};

// AddIndex builds from the stored records and writes the new id and root into the caller's def. It
// does not open the index: GetIndex opens it and keeps it, so a second call returns the same
// object and the count stays 1.
TEST_F(IndexManagerTest, AddedIndexCoversTheStoredRecordsAndIsOpenedOnlyWhenNeeded) {
  for (Integer num : {30, 10, 20}) Store(num);
  TSQLMemIndexDef def;
  def.Name = "ByNum";
  def.SetColumnCount(1);
  def.GetColumn(0).Name = "Num";
  const Integer id = table_.Indexes().AddIndex(kSession, table_.AllRecords(), def);
  Apply();
  EXPECT_EQ(def.ObjectId, id);  // the caller's definition took the new id and the root
  EXPECT_EQ(Stored(id).Name, "ByNum");
  EXPECT_NE(Stored(id).RootPageNo, -1);
  EXPECT_EQ(Stored(id).RootPageNo, def.RootPageNo);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);

  TSQLMemIndex& index = table_.Indexes().GetIndex(id);
  EXPECT_EQ(&table_.Indexes().GetIndex(id), &index);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 1);
  EXPECT_EQ(Walk(id), (std::vector<Integer>{10, 20, 30}));
  table_.Indexes().CloseIndex(id);
  table_.Indexes().CloseIndex(id);  // not open: nothing happens
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);
  // An unknown id raises TableDataIndexNotFound with its message.
  ExpectEngineError([&] { table_.Indexes().GetIndex(id + 50); }, SQLMemCode::TableDataIndexNotFound,
                    "Index not found - Native error: 20018");
}

// A column name that is not in the table fails the build, and the definition is not left in
// IndexDefs.
TEST_F(IndexManagerTest, FailedBuildLeavesNoDefinitionBehind) {
  Store(1);
  TSQLMemIndexDef def;
  def.Name = "ByMissing";
  def.SetColumnCount(1);
  def.GetColumn(0).Name = "Missing";
  EXPECT_EQ(NativeErrorOf([&] { table_.Indexes().AddIndex(kSession, table_.AllRecords(), def); }),
            SQLMemCode::BTreeKeyRefBuildFieldNotFound);
  EXPECT_EQ(table_.Indexes().IndexDefs.GetCount(), 0);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);
}

// Hands out the table's records and raises after a given number of them.
class FailingRecords : public TSQLMemIndexRecordSource {
 public:
  FailingRecords(TSQLMemIndexRecordSource& records, int failAfter) : records_(records), left_(failAfter) {}
  bool NextRecord(Byte* recordBuffer, TSQLMemRecordID& recordId) override {
    if (left_-- == 0) SQLMemError(SQLMemCode::MemoryTableDataInsertRecordNilRecordManager, "Nil pointer occured");
    return records_.NextRecord(recordBuffer, recordId);
  }

 private:
  TSQLMemIndexRecordSource& records_;
  int left_;
};

TEST_F(IndexManagerTest, BuildFailingHalfwayLeavesNeitherDefinitionNorPages) {
  // 40 records, enough for the build to have taken pages before the 31st read fails.
  for (Integer num = 0; num < 40; ++num) Store(num);
  TSQLMemIndexDef def;
  def.Name = "ByNum";
  def.SetColumnCount(1);
  def.GetColumn(0).Name = "Num";
  FailingRecords records(table_.AllRecords(), 30);
  EXPECT_EQ(NativeErrorOf([&] { table_.Indexes().AddIndex(kSession, records, def); }),
            SQLMemCode::MemoryTableDataInsertRecordNilRecordManager);
  Apply();
  EXPECT_EQ(table_.Indexes().IndexDefs.GetCount(), 0);
  // Even after Apply, none of the pages taken by the half-built tree are left, and the caller's
  // def keeps root -1.
  EXPECT_EQ(table_.Pages().AllocatedPageCount(), 0);
  EXPECT_EQ(def.RootPageNo, -1);
}

// Eighty shuffled keys (a fixed seed, so every run is the same) split leaves and move the root.
// After every insert the stored definition must name the same root as the open index.
TEST_F(IndexManagerTest, StoredRootPageStaysTheTreesRootThroughSplitsAndAfterItsPagesWereDropped) {
  const Integer id = table_.AddIndex("ByNum", {"Num", "Name"});
  std::vector<Integer> nums(80);
  std::iota(nums.begin(), nums.end(), 0);
  std::shuffle(nums.begin(), nums.end(), std::mt19937(11));
  for (Integer num : nums) {
    Store(num, ("n" + std::to_string(num % 7)).c_str());
    ASSERT_EQ(Stored(id).RootPageNo, table_.Indexes().GetIndex(id).IndexDef().RootPageNo);
  }
  EXPECT_GT(table_.Pages().AllocatedPageCount(), 5) << "the keys should have split leaves and grown the tree";
  // The stored definition alone opens the whole tree again (as after saving and loading the table).
  table_.Indexes().CloseIndex(id);
  EXPECT_NO_THROW(table_.Indexes().GetIndex(id).Validate(kSession));
  EXPECT_EQ(Walk(id), StoredNums());

  // DropIndexPages frees the tree but keeps the definition, with root -1, and leaves the index
  // closed.
  table_.Indexes().DropIndexPages(kSession, id);
  Apply();
  EXPECT_EQ(Stored(id).RootPageNo, -1);
  EXPECT_EQ(table_.Pages().AllocatedPageCount(), 0);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);
  // The next key makes a new root, which the stored definition takes over.
  const Integer before = Stored(id).RootPageNo;
  // With no tree left, this key makes a new root, which must reach the stored definition.
  Store(500);
  EXPECT_NE(Stored(id).RootPageNo, before);
  table_.Indexes().CloseIndex(id);
  EXPECT_EQ(Walk(id), (std::vector<Integer>{500}));
}

TEST_F(IndexManagerTest, UpdatedRecordMovesToItsNewKeyInEveryIndex) {
  const Integer byNum = table_.AddIndex("ByNum", {"Num"});
  const Integer byName = table_.AddIndex("ByName", {"Name"});
  for (Integer num : {1, 2, 3}) Store(num, ("n" + std::to_string(num)).c_str());
  // Record numbers start at 1, so {2, 0} is the second stored record: Num 2, Name "n2".
  const TSQLMemRecordID second{2, 0};
  const std::vector<Byte> old = table_.Records().Rows().at(2);
  const std::vector<Byte> changed = Row(9, "n0");
  table_.Records().UpdateRecord(changed.data(), second, kSession);
  // Keys are moved using the old and new images together. By Name the order becomes n0, n1, n3,
  // which is Num 9, 1, 3.
  table_.Indexes().UpdateRecordKeys(TSQLMemIndexedRecord{kSession, changed.data(), old.data(), second});
  Apply();
  EXPECT_EQ(Walk(byNum), (std::vector<Integer>{1, 3, 9}));
  EXPECT_EQ(Walk(byName), (std::vector<Integer>{9, 1, 3}));
}

TEST_F(IndexManagerTest, DeletingKeysRereadsTheRecordAndDoesNothingForARecordAlreadyGone) {
  const Integer byNum = table_.AddIndex("ByNum", {"Num"});
  const Integer byName = table_.AddIndex("ByName", {"Name"});
  for (Integer num : {1, 2, 3}) Store(num, ("n" + std::to_string(num)).c_str());
  // The caller's buffer holds other values: the keys are found from the record as stored.
  std::vector<Byte> buffer = Row(77, "zz");
  // Only the keys go here; the record itself is deleted below. The stored record is read into
  // buffer, which then holds Num 2.
  table_.Indexes().DeleteRecordKeys(kSession, TSQLMemRecordID{2, 0}, buffer.data());
  Apply();
  EXPECT_EQ(NumOf(buffer), 2);
  table_.Records().DeleteRecord(TSQLMemRecordID{2, 0}, kSession);
  EXPECT_EQ(Walk(byNum), (std::vector<Integer>{1, 3}));
  EXPECT_EQ(Walk(byName), (std::vector<Integer>{1, 3}));

  // Removed meanwhile (by another session): no key is touched, nothing is raised.
  table_.Records().DeleteRecord(TSQLMemRecordID{3, 0}, kSession);
  std::vector<Byte> untouched = Row(55);
  EXPECT_NO_THROW(table_.Indexes().DeleteRecordKeys(kSession, TSQLMemRecordID{3, 0}, untouched.data()));
  EXPECT_EQ(NumOf(untouched), 55);
  // No page was taken for this session, so no key was touched.
  EXPECT_EQ(table_.Pages().SessionPageCount(kSession), 0);
}

TEST_F(IndexManagerTest, NavigationFromARecordThatIsGoneLeavesTheIndexAlone) {
  const Integer id = table_.AddIndex("ByNum", {"Num"});
  // Stored in the order 5, 1, 3, so they are records 1, 2 and 3.
  for (Integer num : {5, 1, 3}) Store(num);  // record numbers 1, 2, 3
  std::vector<Byte> buffer = Row(0);
  TSQLMemNavigationRequest request = Request(id, buffer);
  // Navigation starts from a record id; the record's key is read from the stored record.
  request.RecordId = TSQLMemRecordID{3, 0};  // Num 3: the next in key order is 5
  table_.Indexes().NavigateByIndex(request);
  ASSERT_EQ(request.Result, nrFound);
  EXPECT_EQ(NumOf(buffer), 5);
  EXPECT_EQ(request.RecordId, (TSQLMemRecordID{1, 0}));

  // The index is closed so that the gone-record case can also show that navigation does not open
  // it.
  table_.Indexes().CloseIndex(id);
  table_.Records().DeleteRecord(TSQLMemRecordID{2, 0}, kSession);
  buffer = Row(0);
  request = Request(id, buffer);
  request.RecordId = TSQLMemRecordID{2, 0};
  // Preset to nrFound, so a result of nrNotFound proves that the call set it.
  request.Result = nrFound;
  table_.Indexes().NavigateByIndex(request);
  EXPECT_EQ(request.Result, nrNotFound);
  EXPECT_EQ(request.RecordId, (TSQLMemRecordID{2, 0}));
  EXPECT_EQ(NumOf(buffer), 0);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);
}

// The last argument is the number of leading columns to compare, and 0 means all of them. With one
// column, Nums 1 and 1 compare equal. With all columns, "b" after "a" gives a positive result. An
// index opened only for the comparison is closed again.
TEST_F(IndexManagerTest, ComparingRecordsByAnIndexLeavesNoIndexOpenThatWasNotOpenBefore) {
  const Integer id = table_.AddIndex("ByNumName", {"Num", "Name"});
  const std::vector<Byte> a = Row(1, "b");
  const std::vector<Byte> b = Row(1, "a");
  EXPECT_EQ(table_.Indexes().CompareRecordsByIndex(id, a.data(), b.data(), 1), 0);
  EXPECT_GT(table_.Indexes().CompareRecordsByIndex(id, a.data(), b.data(), 0), 0);  // all columns
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);
  // An index open before the comparison stays open, and a reference to it stays good.
  TSQLMemIndex& open = table_.Indexes().GetIndex(id);
  // Two columns over (1,"a") against (1,"b") give a negative result.
  EXPECT_LT(table_.Indexes().CompareRecordsByIndex(id, b.data(), a.data(), 2), 0);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 1);
  EXPECT_EQ(open.IndexDef().ObjectId, id);
  table_.Indexes().CloseIndex(id);
  // With 0 columns an unknown id raises the manager's own error; with 1 column it raises
  // TableDataIndexNotFound.
  ExpectEngineError([&] { table_.Indexes().CompareRecordsByIndex(99, a.data(), b.data(), 0); },
                    SQLMemCode::BaseIndexManagerCompareRecordsByIndex,
                    "Cannot find index by ID = 99 - Native error: 11497");
  EXPECT_EQ(NativeErrorOf([&] { table_.Indexes().CompareRecordsByIndex(99, a.data(), b.data(), 1); }),
            SQLMemCode::TableDataIndexNotFound);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);
}

// A comparison over an index's leading integer column alone (a numbered key's, a range bound's on it)
// orders two records as their keys do over that column: NULL first, then by value, turned round by a
// descending column; over the key's next column too, equal texts leave the same order.
TEST_F(IndexManagerTest, ComparingByALeadingIntegerColumnOrdersAsTheKeysDo) {
  const Integer ascending = table_.AddIndex("ByNumName", {"Num", "Name"});
  TSQLMemIndexDef def;
  def.Name = "ByNumDown";
  def.SetColumnCount(1);
  def.GetColumn(0).Name = "Num";
  def.GetColumn(0).Descending = 1;
  const Integer descending = table_.Indexes().AddIndex(kSession, table_.AllRecords(), def);
  // Listed in ascending order with NULL first, so the expected sign for i against j is sign(i -
  // j).
  const std::optional<Integer> values[] = {std::nullopt, std::numeric_limits<Integer>::min(), -5, -1, 0, 1, 7,
                                           std::numeric_limits<Integer>::max()};
  // nullopt passes nullptr, which stores the value as NULL.
  const auto row = [&](const std::optional<Integer>& v) { return table_.Buffer(0, v ? &*v : nullptr, 1, "x"); };
  const auto sign = [](Integer n) { return (n > 0) - (n < 0); };
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::size_t j = 0; j < std::size(values); ++j) {
      SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
      const std::vector<Byte> a = row(values[i]);
      const std::vector<Byte> b = row(values[j]);
      // The values are listed in ascending order, NULL first.
      const int expected = (i > j) - (i < j);
      TSQLMemBaseIndexManager& indexes = table_.Indexes();
      EXPECT_EQ(sign(indexes.CompareRecordsByIndex(ascending, a.data(), b.data(), 1)), expected);
      // Every row has Name "x", so adding the second column keeps the first column's order.
      EXPECT_EQ(sign(indexes.CompareRecordsByIndex(ascending, a.data(), b.data(), 2)), expected);
      // The descending index reverses every non-equal result.
      EXPECT_EQ(sign(indexes.CompareRecordsByIndex(descending, a.data(), b.data(), 1)), -expected);
    }
  }
}

TEST_F(IndexManagerTest, DefinitionsAndPagesRoundTripThroughTheStreamForm) {
  const Integer id = table_.AddIndex("ByNum", {"Num"});
  // 7 and 40 share no factor, so num*7%40 stores each of 0..39 once in a scattered order: 0, 7,
  // 14, ...
  for (Integer num = 0; num < 40; ++num) Store(num * 7 % 40);
  TMemoryStream stream;
  table_.Indexes().SaveToStream(stream);
  // A second table with the same fields takes the loaded definitions and pages.
  ManagerTestTable copy{{"Num", sftInteger}, {"Name", sftVarchar, 6}};
  stream.SetPosition(0);
  copy.Indexes().LoadFromStream(stream);
  ASSERT_EQ(copy.Indexes().IndexDefs.GetCount(), 1);
  EXPECT_EQ(copy.Indexes().IndexDefs.GetItem(0).ObjectId, id);
  EXPECT_EQ(copy.Indexes().IndexDefs.GetItem(0).RootPageNo, Stored(id).RootPageNo);
  EXPECT_EQ(copy.Pages().AllocatedPageCount(), table_.Pages().AllocatedPageCount());
  // The loaded root must open a tree that passes Validate.
  EXPECT_NO_THROW(copy.Indexes().GetIndex(id).Validate(kSession));
}

TEST_F(IndexManagerTest, DeletingEveryIndexFreesTheirPagesAndDefinitions) {
  table_.AddIndex("ByNum", {"Num"});
  table_.AddIndex("ByName", {"Name"});
  for (Integer num = 0; num < 30; ++num) Store(num, "abc");
  // Opens the second index first, so that dropping its pages also has to deal with an open index.
  table_.Indexes().GetIndex(table_.Indexes().IndexDefs.GetItem(1).ObjectId);
  table_.Indexes().DropAllIndexPages(kSession);
  Apply();
  EXPECT_EQ(table_.Pages().AllocatedPageCount(), 0);
  EXPECT_EQ(table_.Indexes().IndexDefs.GetCount(), 2);
  // Definitions stay, with root -1.
  EXPECT_EQ(table_.Indexes().IndexDefs.GetItem(1).RootPageNo, -1);
  // Stores a record again after the drop, so the indexes have pages once more before they are
  // deleted.
  Store(99);
  // DeleteAllIndexes removes the definitions as well as their pages, and leaves no index open.
  table_.Indexes().DeleteAllIndexes(kSession);
  Apply();
  EXPECT_EQ(table_.Indexes().IndexDefs.GetCount(), 0);
  EXPECT_EQ(table_.Indexes().OpenIndexCount(), 0);
  EXPECT_EQ(table_.Pages().AllocatedPageCount(), 0);
}

}  // namespace

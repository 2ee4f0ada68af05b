// The engine dataset over the diary's table: opening and closing, the database hold, navigation
// through the framework's buffer ring, bookmarks, record numbers and the record count.
#include "engine/dataset/SQLMemDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/dataset/DataSetTestSupport.h"
#include "tests/engine/dataset/FoundComponent.h"
#include "vcl/db/DataSource.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Reader.h"

namespace {

using DataSetOpen = DiaryDataSetTest;
using DataSetNavigation = DiaryDataSetTest;
using DataSetBookmarks = DiaryDataSetTest;

// A grid of `rows` rows on the dataset, through a data source of its own; the grid goes first.
struct GridOn {
  // The grid's buffer count is set before it is linked, so the dataset's buffer ring takes the
  // grid's size; BufferCount confirms this later.
  GridOn(TDataSet* dataSet, int rows) : source(New<TDataSource>(nullptr)) {
    grid.SetBufferCount(rows);
    grid.SetDataSource(source.get());
    source->SetDataSet(dataSet);
  }
  // Declared before grid, so the grid is destroyed first and never outlives the source it points
  // at.
  std::unique_ptr<TDataSource> source;
  TGridTitles grid;
};

// Runs f and returns the native error code of any ESQLMemException it throws, copying the message
// when asked; returns 0 when f returns normally, and other exception types pass through.
template <class F>
Integer EngineErrorCode(F f, std::string* message = nullptr) {
  try {
    f();
  } catch (const ESQLMemException& e) {
    if (message != nullptr) *message = e.Message();
    return e.NativeError();
  }
  return 0;
}

std::string Title(TDataSet* dataSet) { return dataSet->FieldByName("Title")->AsString(); }

// Titles "Day from" through "Day to", both ends included; Titles(4, 15) has twelve entries.
std::vector<std::string> Titles(int from, int to) {
  std::vector<std::string> titles;
  for (int i = from; i <= to; ++i) titles.push_back("Day " + std::to_string(i));
  return titles;
}

TEST_F(DataSetOpen, TheDiaryTableOpensWithItsColumnsAndPrimaryIndex) {
  AddNumberedDays(3);
  dataSet->Open();
  ASSERT_TRUE(dataSet->Active());
  // The table has exactly four columns: the auto-increment ID, the day key, the title and the
  // memo.
  ASSERT_EQ(dataSet->FieldCount(), 4);
  struct Column {
    const char* name;
    TFieldType type;
    int size;
  };
  const Column columns[] = {
      {"RecID", ftAutoInc, 0}, {"ShortDateDay", ftString, 10}, {"Title", ftString, 25}, {"Text", ftMemo, 0}};
  for (int i = 0; i < 4; ++i) {
    TField* field = dataSet->Fields()[i];
    EXPECT_EQ(field->FieldName(), columns[i].name);
    EXPECT_EQ(field->DataType(), columns[i].type) << columns[i].name;
    EXPECT_EQ(field->Size(), columns[i].size) << columns[i].name;
    // Field numbers start at 1 in column order.
    EXPECT_EQ(field->FieldNo(), i + 1);
  }
  ASSERT_EQ(dataSet->IndexDefs().Count(), 1);
  TIndexDef* index = dataSet->IndexDefs().Items(0);
  EXPECT_EQ(index->Name(), "ByShortDate");
  EXPECT_EQ(index->Fields(), "ShortDateDay");
  EXPECT_TRUE(index->Options().Contains(ixPrimary));
  EXPECT_TRUE(index->Options().Contains(ixUnique));
  EXPECT_TRUE(dataSet->IndexDefs().Updated());
  EXPECT_EQ(dataSet->IndexDefsCopy().Count(), 1);
  EXPECT_EQ(dataSet->FindIndexDefByOption(ixPrimary), index);
  EXPECT_EQ(dataSet->FindIndexDefByOption(ixDescending), nullptr);
  // The key field is field number 2, ShortDateDay.
  EXPECT_EQ(dataSet->KeyFieldNos(), std::vector<Word>{2});
  EXPECT_EQ(dataSet->KeySize(), 11);
  EXPECT_TRUE(dataSet->GetIsIndexField(dataSet->FieldByName("ShortDateDay")));
  EXPECT_FALSE(dataSet->GetIsIndexField(dataSet->FieldByName("Title")));
  EXPECT_EQ(dataSet->RecordCount(), 3);
  // The first row opened is the first day, with RecID 1.
  EXPECT_EQ(dataSet->FieldByName("RecID")->AsInteger(), 1);
  EXPECT_EQ(dataSet->FieldByName("ShortDateDay")->AsString(), "2024.01.01");
  EXPECT_EQ(Title(dataSet), "Day 0");
  EXPECT_EQ(dataSet->FieldByName("Text")->AsString(), "Text 0");
}

TEST_F(DataSetOpen, HoldsItsDatabaseWhileOpenAndTheTemporaryOneDiesWithTheClose) {
  dataSet->Open();
  TSQLMemDatabase* database = dataSet->Database();
  ASSERT_NE(database, nullptr);
  // Opening holds the database for the hrOpen reason.
  EXPECT_TRUE(dataSet->HoldsDatabase(hrOpen));
  // No database component names this database, so a temporary one is made and registered in the
  // default session.
  EXPECT_TRUE(database->Temporary());
  EXPECT_EQ(database->DataSetCount(), 1);
  EXPECT_EQ(DefaultSession().FindDatabase(kDataSetTestDatabase), database);
  // A second reason keeps it over the close; the last one lets it go.
  dataSet->HoldDatabase(hrTableOperation, true);
  dataSet->Close();
  EXPECT_EQ(dataSet->Database(), database);
  // HoldSet is a bit set with one bit per hold reason; only hrTableOperation is left after the
  // close.
  EXPECT_EQ(dataSet->HoldSet(), 1u << hrTableOperation);
  dataSet->HoldDatabase(hrTableOperation, false);
  // Releasing the last reason drops the database, and the temporary one leaves the session.
  EXPECT_EQ(dataSet->Database(), nullptr);
  EXPECT_EQ(dataSet->HoldSet(), 0u);
  EXPECT_EQ(DefaultSession().FindDatabase(kDataSetTestDatabase), nullptr);
}

TEST_F(DataSetOpen, TwoDatasetsShareOneDatabase) {
  TDiaryDataSet* other = NewDataSet();
  dataSet->Open();
  other->Open();
  ASSERT_EQ(dataSet->Database(), other->Database());
  EXPECT_EQ(dataSet->Database()->DataSetCount(), 2);
  dataSet->Close();
  EXPECT_EQ(other->Database()->DataSetCount(), 1);
  other->Close();
  // The last dataset's close removes the shared temporary database from the session.
  EXPECT_EQ(DefaultSession().FindDatabase(kDataSetTestDatabase), nullptr);
}

TEST_F(DataSetOpen, DisconnectingATemporaryDatabaseClosesItsDatasetsAndSurvivesTheirRelease) {
  TDiaryDataSet* other = NewDataSet();
  dataSet->Open();
  other->Open();
  TSQLMemDatabase* database = dataSet->Database();
  ASSERT_TRUE(database->Temporary());
  database->Disconnect();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_FALSE(other->Active());
  EXPECT_FALSE(database->Connected());
  // Disconnect closes both datasets and clears every hold, leaving no references.
  EXPECT_EQ(database->ReferenceCount(), 0);
  EXPECT_EQ(dataSet->HoldSet(), 0u);
  // The next open finds the component and connects it again.
  dataSet->Open();
  // Open finds the same temporary object again, so it survived its datasets' release.
  EXPECT_EQ(dataSet->Database(), database);
  dataSet->Close();
}

TEST_F(DataSetOpen, ADatabaseComponentOfTheProgramIsUsedAndItsDisconnectClosesTheDatasets) {
  auto form = std::make_unique<TComponent>(nullptr);
  auto* database = New<TSQLMemDatabase>(form.get());
  database->SetDatabaseName(kDataSetTestDatabase);
  TDiaryDataSet* other = NewDataSet();
  dataSet->Open();
  other->Open();
  // The program's own database component, owned by the form, is used instead of a temporary one.
  ASSERT_EQ(dataSet->Database(), database);
  EXPECT_EQ(database->DataSetCount(), 2);
  database->Disconnect();
  EXPECT_FALSE(dataSet->Active());
  EXPECT_FALSE(other->Active());
  EXPECT_EQ(dataSet->HoldSet(), 0u);
  // After Disconnect the component is left with no datasets and no holds.
  EXPECT_EQ(database->DataSetCount(), 0);
  // Opening again connects it again.
  dataSet->Open();
  EXPECT_TRUE(database->Connected());
  dataSet->Close();
}

TEST_F(DataSetOpen, ADatabaseThatNamesTheDatasetsSessionMovesThereBeforeTheLookUp) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* database = New<TSQLMemDatabase>(owner.get());
  database->SetDatabaseName(kDataSetTestDatabase);
  database->SetSessionName("Other");
  // No session named "Other" exists yet, so the database falls back to the default session.
  ASSERT_EQ(database->Session(), &DefaultSession()) << "the session does not exist yet";
  auto* session = New<TSQLMemSession>(owner.get());
  session->SetSessionName("Other");
  dataSet->SetSessionName("Other");
  // Opening moves the database into the session it names before looking it up, so no temporary
  // database is made in that session.
  dataSet->Open();
  EXPECT_EQ(dataSet->Database(), database) << "no temporary database made in the named session";
  EXPECT_EQ(database->Session(), session);
  EXPECT_TRUE(session->Active());
  dataSet->Close();
}

TEST_F(DataSetOpen, AnUnknownDatabaseRaises11245AndLeavesNothingHeld) {
  dataSet->SetDatabaseName("NOSUCHDB");
  EXPECT_FALSE(dataSet->InMemory());
  std::string message;
  // The message carries the native error number after the text.
  EXPECT_EQ(EngineErrorCode([&] { dataSet->Open(); }, &message), SQLMemCode::DataSetHoldDatabaseCannotOpenDatabase);
  EXPECT_EQ(message, "Cannot open database 'NOSUCHDB' - Native error: 11245");
  EXPECT_FALSE(dataSet->Active());
  // The failed open leaves no state, hold, database, cursor or temporary database behind.
  EXPECT_EQ(dataSet->State(), dsInactive);
  EXPECT_EQ(dataSet->HoldSet(), 0u);
  EXPECT_EQ(dataSet->Database(), nullptr);
  EXPECT_EQ(dataSet->Cursor(), nullptr);
  EXPECT_EQ(DefaultSession().FindDatabase("NOSUCHDB"), nullptr) << "no temporary database left behind";
  // The dataset is usable again once it names a database that exists.
  dataSet->SetDatabaseName(kDataSetTestDatabase);
  EXPECT_TRUE(dataSet->InMemory());
  dataSet->Open();
  EXPECT_TRUE(dataSet->Active());
}

TEST_F(DataSetOpen, AnUnknownDatabaseOfAFormBeingReadOpensNothingQuietly) {
  auto form = std::make_unique<TComponent>(nullptr);
  auto* set = New<TDiaryDataSet>(form.get());
  set->SetDatabaseName("NOSUCHDB");
  // While the form is loading, Open of a missing database does nothing and raises nothing.
  form->Loading();
  set->Open();
  EXPECT_FALSE(set->Active());
  EXPECT_EQ(set->HoldSet(), 0u);
  form->Loaded();
}

// A form read from its definition: a dataset that names a database nobody has opens nothing while
// the form is created, and the form still comes up. Like the GUI's forms, it is "creating" until its
// definition is loaded, and answers the framework's question so.
class TfrmDataSetTest : public TComponent, public TDefinitionRoot {
 public:
  using TComponent::TComponent;
  // Registers the handler that the definition's AfterOpen names, so the test can count opens.
  void DefineMethods(TMethodTable& m) override {
    m.Add<TDataSetNotifyEvent>("DaysAfterOpen", [this](TDataSet*) { ++opens; });
  }
  // Called once the definition is read; from then on the form no longer counts as creating.
  void DefinitionLoaded() override { creating = false; }
  int opens = 0;
  bool creating = true;
};

// True only for a TfrmDataSetTest that is still creating; any other owner, including null, gives
// false.
bool TestFormCreating(const TComponent* owner) {
  const auto* form = dynamic_cast<const TfrmDataSetTest*>(owner);
  return form != nullptr && form->creating;
}

TEST_F(DataSetOpen, AFormDefinitionOpensItsDatasetOnceReadAndQuietlyWhenTheDatabaseIsMissing) {
  // The reader creates classes by name, so both components are registered before the text is read.
  RegisterSQLMemDataSet();
  RegisterStreamedClass<TDiaryDataSet, TSQLMemDataSet>("TDiaryDataSet");
  RegisterStreamedClass<TfrmDataSetTest, TComponent>("TfrmDataSetTest");
  // The query tells datasets whether their owner is still being created; it is cleared at the end
  // because it is global.
  SetOwnerCreatingQuery(&TestFormCreating);
  AddNumberedDays(2);
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* form = New<TfrmDataSetTest>(owner.get());
  ReadComponentFromText(*form, R"(object frmDataSetTest: TfrmDataSetTest
  object Days: TDiaryDataSet
    Active = True
    DatabaseName = 'DATASETTEST'
    ReadOnly = True
    StoreDefs = True
    CurrentVersion = '9.99 '
    AfterOpen = DaysAfterOpen
  end
  object Missing: TDiaryDataSet
    Active = True
    DatabaseName = 'NOSUCHDB'
  end
end)");
  auto* days = FoundComponent<TDiaryDataSet>(*form, "Days");
  auto* missing = FoundComponent<TDiaryDataSet>(*form, "Missing");
  EXPECT_TRUE(days->Active());
  // The streamed Active = True opens Days once, and AfterOpen fires once.
  EXPECT_EQ(form->opens, 1);
  EXPECT_TRUE(days->ReadOnly());
  EXPECT_TRUE(days->StoreDefs());
  // The streamed CurrentVersion is not kept; the dataset reports its own value.
  EXPECT_EQ(days->CurrentVersion(), "4.20 ");
  EXPECT_EQ(days->RecordCount(), 2);
  // The missing database is skipped quietly while the form is creating.
  EXPECT_FALSE(missing->Active());
  EXPECT_EQ(missing->HoldSet(), 0u);
  // Once the form is created the same open is an error.
  EXPECT_EQ(EngineErrorCode([&] { missing->Open(); }), SQLMemCode::DataSetHoldDatabaseCannotOpenDatabase);
  SetOwnerCreatingQuery(nullptr);
}

TEST_F(DataSetOpen, AFailedOpenClosesTheCursorAndLetsTheDatabaseGo) {
  dataSet->TableName = "nosuchtable";
  // An unknown table raises, leaves the dataset inactive and releases the temporary database.
  EXPECT_THROW(dataSet->Open(), Exception);
  EXPECT_EQ(dataSet->State(), dsInactive);
  EXPECT_EQ(dataSet->HoldSet(), 0u);
  EXPECT_EQ(DefaultSession().FindDatabase(kDataSetTestDatabase), nullptr);
  dataSet->TableName = "fans";
  dataSet->IndexName = "NoSuchIndex";
  // An unknown index raises the engine's index code, and the default fields made during the open
  // are removed.
  EXPECT_EQ(EngineErrorCode([&] { dataSet->Open(); }), SQLMemCode::DataSetCannotFindIndex);
  EXPECT_EQ(dataSet->Cursor(), nullptr);
  EXPECT_EQ(dataSet->HoldSet(), 0u);
  EXPECT_EQ(dataSet->FieldCount(), 0) << "default fields die with the failed open";
}

TEST_F(DataSetOpen, NamesCanChangeOnlyWhileClosed) {
  dataSet->Open();
  // The database name, session name and in-memory flag are refused while the dataset is open.
  EXPECT_THROW(dataSet->SetDatabaseName("OTHER"), EDatabaseError);
  EXPECT_THROW(dataSet->SetSessionName("Other"), EDatabaseError);
  EXPECT_THROW(dataSet->SetInMemory(true), EDatabaseError);
  dataSet->Close();
  dataSet->SetInMemory(true);
  // Turning InMemory on sets the database name to "MEMORY".
  EXPECT_EQ(dataSet->DatabaseName(), "MEMORY");
  dataSet->SetSessionName("NoSuchSession");
  // A session name that does not exist fails the open and leaves nothing held.
  EXPECT_EQ(EngineErrorCode([&] { dataSet->Open(); }), SQLMemCode::SessionListGetSessionInvalidSessionName);
  EXPECT_EQ(dataSet->HoldSet(), 0u);
}

TEST_F(DataSetOpen, ClosedDatasetCountsNothingAndReadsNothing) {
  AddNumberedDays(2);
  EXPECT_EQ(dataSet->RecordCount(), 0);
  dataSet->Open();
  TField* title = dataSet->FieldByName("Title");
  // A state-change handler still reads the field while the dataset turns inactive.
  std::string seenWhileClosing = "<not called>";
  auto source = std::unique_ptr<TDataSource>(New<TDataSource>(nullptr));
  // The handler reads a field while the dataset turns inactive; that read gives an empty string
  // instead of raising.
  source->OnStateChange = [&](TObject*) {
    if (dataSet->State() == dsInactive) seenWhileClosing = title->AsString();
  };
  source->SetDataSet(dataSet);
  dataSet->Close();
  EXPECT_EQ(seenWhileClosing, "");
  EXPECT_EQ(dataSet->RecordCount(), 0);
  // A closed dataset counts nothing and has no record number.
  EXPECT_EQ(dataSet->RecNo(), -1);
}

TEST_F(DataSetNavigation, DaysComeInKeyOrderWhateverTheInsertOrder) {
  AddDays({{"2024.03.01", "March", ""}, {"2024.01.01", "January", ""}, {"2024.02.01", "February", ""}});
  dataSet->Open();
  std::vector<std::string> forward, backward;
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) forward.push_back(Title(dataSet));
  // Walking backwards from Last gives the reverse of the forward order.
  for (dataSet->Last(); !dataSet->Bof(); dataSet->Prior()) backward.push_back(Title(dataSet));
  EXPECT_EQ(forward, (std::vector<std::string>{"January", "February", "March"}));
  EXPECT_EQ(backward, (std::vector<std::string>{"March", "February", "January"}));
}

TEST_F(DataSetNavigation, AnEmptyTableIsBothBofAndEof) {
  dataSet->Open();
  EXPECT_TRUE(dataSet->IsEmpty());
  EXPECT_TRUE(dataSet->Bof());
  EXPECT_TRUE(dataSet->Eof());
  EXPECT_EQ(dataSet->RecordCount(), 0);
  EXPECT_EQ(dataSet->RecNo(), -1);
  EXPECT_TRUE(dataSet->FieldByName("Title")->IsNull());
  // An empty table has no bookmark; GetBookmark returns a null one.
  EXPECT_TRUE(dataSet->GetBookmark().IsNull());
  // Next and Last on an empty table raise nothing and leave it at Eof.
  dataSet->Next();
  dataSet->Last();
  EXPECT_TRUE(dataSet->Eof());
}

TEST_F(DataSetNavigation, AGridSizedBufferRingHoldsTheRowsAroundTheCurrentOne) {
  AddNumberedDays(40);
  GridOn view(dataSet, 12);
  TGridTitles& grid = view.grid;
  dataSet->Open();
  // The ring is sized by the grid's twelve rows.
  EXPECT_EQ(dataSet->BufferCount(), 12);
  EXPECT_EQ(grid.Rows(), Titles(0, 11));

  // Scrolling inside the window moves only the current row.
  EXPECT_EQ(dataSet->MoveBy(5), 5);
  EXPECT_EQ(Title(dataSet), "Day 5");
  EXPECT_EQ(grid.Rows(), Titles(0, 11));
  // Past the window's end the ring scrolls by the distance.
  EXPECT_EQ(dataSet->MoveBy(10), 10);
  EXPECT_EQ(Title(dataSet), "Day 15");
  EXPECT_EQ(grid.Rows(), Titles(4, 15));
  // RecNo counts from 1, so Day 15 is record 16.
  EXPECT_EQ(dataSet->RecNo(), 16);
  // Backwards over the window's start.
  EXPECT_EQ(dataSet->MoveBy(-14), -14);
  EXPECT_EQ(Title(dataSet), "Day 1");
  EXPECT_EQ(grid.Rows(), Titles(1, 12));
  // From Day 1 only one step back is possible; MoveBy returns the steps taken, -1, and sets Bof.
  EXPECT_EQ(dataSet->MoveBy(-5), -1);
  EXPECT_TRUE(dataSet->Bof());
  EXPECT_EQ(Title(dataSet), "Day 0");

  dataSet->Last();
  EXPECT_EQ(Title(dataSet), "Day 39");
  EXPECT_EQ(grid.Rows(), Titles(28, 39));
  // At the last record MoveBy returns 0 and sets Eof.
  EXPECT_EQ(dataSet->MoveBy(3), 0);
  EXPECT_TRUE(dataSet->Eof());
  // A jump far away refills the window around the record (centred).
  dataSet->SetRecNo(20);
  EXPECT_EQ(Title(dataSet), "Day 19");
  EXPECT_EQ(dataSet->RecNo(), 20);
  const std::vector<std::string> rows = grid.Rows();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[static_cast<std::size_t>(grid.ActiveRecord())], "Day 19");
  // substr(4) removes "Day " from the top row's title, leaving the day number.
  const int top = std::stoi(rows[0].substr(4));
  EXPECT_EQ(rows, Titles(top, top + 11));
  // Every row reads its own memo.
  grid.SetActiveRecord(0);
  EXPECT_EQ(dataSet->FieldByName("Text")->AsString(), "Text " + rows[0].substr(4));
  grid.SetActiveRecord(11);
  EXPECT_EQ(dataSet->FieldByName("Text")->AsString(), "Text " + rows[11].substr(4));
  grid.SetDataSource(nullptr);
}

TEST_F(DataSetNavigation, RecNoFollowsTheIndexAndSetRecNoMovesThere) {
  AddNumberedDays(25);
  dataSet->Open();
  int expected = 1;
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) EXPECT_EQ(dataSet->RecNo(), expected++);
  EXPECT_EQ(dataSet->RecordCount(), 25);
  int scrolls = 0;
  dataSet->AfterScroll = [&](TDataSet*) { ++scrolls; };
  // Record 7 is Day 6; SetRecNo fires AfterScroll once.
  dataSet->SetRecNo(7);
  EXPECT_EQ(Title(dataSet), "Day 6");
  EXPECT_EQ(dataSet->RecNo(), 7);
  EXPECT_EQ(scrolls, 1);
  dataSet->Next();
  EXPECT_EQ(Title(dataSet), "Day 7") << "the ring continues from the record SetRecNo reached";
  // A number past the end addresses the last record.
  dataSet->SetRecNo(1000);
  EXPECT_EQ(Title(dataSet), "Day 24");
  // A record being inserted has no number yet.
  dataSet->Insert();
  EXPECT_EQ(dataSet->RecNo(), -1);
  dataSet->Cancel();
  // Cancel returns to Day 24, record 25.
  EXPECT_EQ(dataSet->RecNo(), 25);
  std::string message;
  // 0 and negative numbers are refused, with native error 11622 in the message.
  EXPECT_EQ(EngineErrorCode([&] { dataSet->SetRecNo(0); }, &message), SQLMemCode::DataSetSetRecNoInvalidSetRecNoValue);
  EXPECT_EQ(message, "Invalid value = 0 for SetRecNo - Native error: 11622");
  EXPECT_EQ(EngineErrorCode([&] { dataSet->SetRecNo(-3); }), SQLMemCode::DataSetSetRecNoInvalidSetRecNoValue);
}

TEST_F(DataSetNavigation, SwitchingTheIndexChangesTheOrderAndTheKeyFields) {
  AddDays({{"2024.03.01", "C", ""}, {"2024.01.01", "A", ""}, {"2024.02.01", "B", ""}});
  dataSet->Open();
  auto order = [&] {
    std::string seen;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) seen += Title(dataSet);
    return seen;
  };
  EXPECT_EQ(order(), "ABC");
  // A descending index on the title, added through the cursor: the dataset hears of it.
  TSQLMemIndexDef byTitle;
  byTitle.Name = "ByTitleDesc";
  byTitle.SetColumnCount(1);
  byTitle.GetColumn(0).Name = "Title";
  byTitle.GetColumn(0).Descending = 1;
  dataSet->Cursor()->AddIndex(byTitle);
  // The index added through the cursor is reflected at once in the dataset's IndexDefs.
  ASSERT_EQ(dataSet->IndexDefs().Count(), 2);
  TIndexDef* added = dataSet->IndexDefs().Items(1);
  EXPECT_EQ(added->Name(), "ByTitleDesc");
  EXPECT_TRUE(added->Options().Contains(ixDescending));
  EXPECT_EQ(dataSet->FindIndexDefByOption(ixDescending), added);

  dataSet->SwitchCursorIndex("ByTitleDesc");
  // Title is field 3, so it becomes the only key field.
  EXPECT_EQ(dataSet->KeyFieldNos(), std::vector<Word>{3});
  EXPECT_TRUE(dataSet->GetIsIndexField(dataSet->FieldByName("Title")));
  EXPECT_EQ(order(), "CBA");
  // The empty name drops the index: the key fields become empty, and rows come in storage order,
  // which is the insert order C, A, B.
  dataSet->SwitchCursorIndex("");
  EXPECT_TRUE(dataSet->KeyFieldNos().empty());
  EXPECT_EQ(order(), "CAB") << "without an index the records come in the order they were stored";
  // An unknown index name raises the same code as an unknown index at open.
  EXPECT_EQ(EngineErrorCode([&] { dataSet->SwitchCursorIndex("NoSuchIndex"); }), SQLMemCode::DataSetCannotFindIndex);
  dataSet->SwitchCursorIndex("ByShortDate");
  EXPECT_EQ(order(), "ABC");
}

TEST_F(DataSetNavigation, GetCurrentRecordCopiesTheRecordTheUserSees) {
  dataSet->Open();
  // The copy buffer is sized to the cursor's record buffer.
  std::vector<Byte> copy(static_cast<std::size_t>(dataSet->Cursor()->RecordBufferSize));
  EXPECT_FALSE(dataSet->GetCurrentRecord(copy.data())) << "an empty table has no current record";
  dataSet->Close();
  AddNumberedDays(6);
  dataSet->Open();
  dataSet->MoveBy(4);
  ASSERT_TRUE(dataSet->GetCurrentRecord(copy.data()));
  // The Title column has size 25, so 26 bytes hold it with its terminating null.
  char title[26] = {};
  ASSERT_TRUE(dataSet->Cursor()->GetFieldData(kTitle, title, copy.data()));
  EXPECT_STREQ(title, "Day 4");
  // The dataset reads on from where it was.
  dataSet->Next();
  // Copying the record did not move the dataset.
  EXPECT_EQ(Title(dataSet), "Day 5");
}

TEST_F(DataSetNavigation, RecordCountFollowsRecordsAddedByOthers) {
  AddNumberedDays(5);
  dataSet->Open();
  EXPECT_EQ(dataSet->RecordCount(), 5);
  AddDays({{"2030.01.01", "Later", "x"}});
  // RecordCount sees the added row at once, without Refresh.
  EXPECT_EQ(dataSet->RecordCount(), 6);
  // After Refresh, Last reaches the new row, which sorts last by its 2030 key.
  dataSet->Refresh();
  dataSet->Last();
  EXPECT_EQ(Title(dataSet), "Later");
}

TEST_F(DataSetBookmarks, ABookmarkLeadsBackToItsRecord) {
  AddNumberedDays(30);
  GridOn view(dataSet, 8);
  TGridTitles& grid = view.grid;
  dataSet->Open();
  // Thirteen rows on is Day 13, record 14.
  dataSet->MoveBy(13);
  const TBookmark mark = dataSet->GetBookmark();
  ASSERT_EQ(mark.Size(), 7);
  EXPECT_TRUE(dataSet->BookmarkValid(mark));
  dataSet->Last();
  const TBookmark last = dataSet->GetBookmark();
  // Going back to the bookmark from the last record lands on Day 13, and Next continues from
  // there.
  dataSet->GotoBookmark(mark);
  EXPECT_EQ(Title(dataSet), "Day 13");
  EXPECT_EQ(dataSet->RecNo(), 14);
  dataSet->Next();
  EXPECT_EQ(Title(dataSet), "Day 14");

  EXPECT_EQ(dataSet->CompareBookmarks(mark, mark), 0);
  // A bookmark of an earlier record compares as -1 against a later one.
  EXPECT_EQ(dataSet->CompareBookmarks(mark, last), -1);
  EXPECT_EQ(dataSet->CompareBookmarks(last, mark), 1);
  // A null bookmark equals another null bookmark and sorts after any valid one.
  EXPECT_EQ(dataSet->CompareBookmarks(nullptr, nullptr), 0);
  EXPECT_EQ(dataSet->CompareBookmarks(nullptr, mark), 1);
  EXPECT_EQ(dataSet->CompareBookmarks(mark, nullptr), -1);
  EXPECT_FALSE(dataSet->BookmarkValid(nullptr));
  // Comparing leaves the dataset where it was.
  EXPECT_EQ(Title(dataSet), "Day 14");
  dataSet->Next();
  EXPECT_EQ(Title(dataSet), "Day 15");
  grid.SetDataSource(nullptr);
}

TEST_F(DataSetBookmarks, BookmarksSurviveACloseAndReopen) {
  AddNumberedDays(12);
  dataSet->Open();
  dataSet->MoveBy(9);
  const TBookmark mark = dataSet->GetBookmark();
  dataSet->Close();
  dataSet->Open();
  ASSERT_TRUE(dataSet->BookmarkValid(mark));
  dataSet->GotoBookmark(mark);
  EXPECT_EQ(Title(dataSet), "Day 9");
  // And in another dataset over the same table.
  TDiaryDataSet* other = NewDataSet();
  other->Open();
  // A bookmark taken in one dataset also leads another dataset over the same table to its record.
  other->GotoBookmark(mark);
  EXPECT_EQ(Title(other), "Day 9");
}

TEST_F(DataSetBookmarks, ABookmarkOfADeletedRecordIsNoLongerValid) {
  AddNumberedDays(4);
  dataSet->Open();
  dataSet->Next();
  const TBookmark mark = dataSet->GetBookmark();
  const TBookmark first = [&] {
    dataSet->First();
    return dataSet->GetBookmark();
  }();
  {
    TSQLMemLocalCursor cursor;
    OpenEngineTable(cursor, "fans");
    cursor.CurrentRecordBuffer = cursor.AllocRecordBuffer();
    cursor.SetIndexName("ByShortDate");
    // From the beginning of the data, two GetRecord calls reach the second row in key order, Day
    // 1, which is the record mark points at.
    cursor.SetBeginOfData();
    ASSERT_EQ(cursor.GetRecord(1), 0);
    ASSERT_EQ(cursor.GetRecord(1), 0);
    // Passes the cursor's PageNo and ItemNo as the buffer's record ID before DeleteRecord is
    // called.
    cursor.SetTrailerPosition(cursor.CurrentRecordBuffer, TSQLMemRecordID{cursor.PageNo, static_cast<Word>(cursor.ItemNo)});
    cursor.DeleteRecord();
    ASSERT_EQ(cursor.ResultCode, 0);
    cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
    // The engine cursor is closed before the dataset checks the bookmarks again.
    cursor.CloseTable();
  }
  EXPECT_FALSE(dataSet->BookmarkValid(mark));
  // Only the deleted row's bookmark is invalid; the first row's bookmark still works.
  EXPECT_TRUE(dataSet->BookmarkValid(first));
  EXPECT_EQ(dataSet->CompareBookmarks(mark, first), -1) << "an invalid bookmark counts as record -1";
  // Going to the bookmark of a deleted row raises.
  EXPECT_THROW(dataSet->GotoBookmark(mark), Exception);
}

}  // namespace

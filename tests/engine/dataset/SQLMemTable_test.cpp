// The table component's whole-table operations (create, delete, empty, rename, field rename, foreign
// keys), its existence test, its sequences and its form definition.
#include "engine/dataset/SQLMemTable.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/dataset/FoundComponent.h"
#include "tests/engine/dataset/SQLMemTableTestSupport.h"
#include "tests/engine/dataset/TableModuleReading.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Reader.h"

namespace {

using TableOperations = TableComponentTest;

// The diary's table as a program defines it on a component before it creates the table.
void DefineDiaryTable(TSQLMemTable& table) {
  // The fourth argument of the ShortDateDay definition marks it required, which
  // CreateDeleteAndExists later reads back from both FieldDefs and AdvFieldDefs[1].
  table.FieldDefs().Add("RecID", ftAutoInc);
  table.FieldDefs().Add("ShortDateDay", ftString, 10, true);
  table.FieldDefs().Add("Title", ftString, 25);
  table.FieldDefs().Add("Text", ftMemo);
  table.IndexDefs().Add("ByShortDate", "ShortDateDay", TIndexOptions{ixPrimary});
}

// Each table name is taken from a separate throwaway component with no owner, so the test shows
// that every new component gets its own default name beginning with "Table".
TEST_F(TableOperations, NewComponentsStartWithTheirOwnTableNames) {
  TSQLMemTable* a = NewTable();
  TSQLMemTable* b = NewTable();
  a->SetTableName(TSQLMemTable(nullptr).TableName());
  b->SetTableName(TSQLMemTable(nullptr).TableName());
  EXPECT_EQ(std::string(a->TableName()).rfind("Table", 0), 0u);
  EXPECT_NE(a->TableName(), b->TableName());
}

TEST_F(TableOperations, CreateDeleteAndExists) {
  TSQLMemTable* table = NewTable("diary");
  EXPECT_FALSE(table->Exists());
  DefineDiaryTable(*table);
  table->CreateTable();
  EXPECT_TRUE(table->Exists());
  // CreateTable builds the table but neither opens the component nor leaves a database attached to
  // it.
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->Database(), nullptr);

  table->Open();
  EXPECT_TRUE(table->Exists());  // open: no question to the database
  ASSERT_EQ(table->FieldCount(), 4);
  EXPECT_EQ(table->Fields()[0]->DataType(), ftAutoInc);
  EXPECT_EQ(table->FieldByName("Text")->DataType(), ftMemo);
  EXPECT_TRUE(table->FieldDefs().Find("ShortDateDay")->Required());
  ASSERT_EQ(table->IndexDefs().Count(), 1);
  EXPECT_EQ(table->IndexDefs().Items(0)->Fields(), "ShortDateDay");
  ASSERT_EQ(table->AdvFieldDefs().Count(), 4);
  // Index 1 is ShortDateDay, so the required flag from the definition survives creation into the
  // advanced definitions.
  EXPECT_TRUE(table->AdvFieldDefs()[1]->Required);
  EXPECT_EQ(table->AdvFieldDefsCopy().Count(), 4);
  // An open table refuses deletion, and the component must be closed first.
  const std::string refused = ErrorText([&] { table->DeleteTable(); });
  EXPECT_EQ(refused, "Cannot perform this operation on an open dataset");
  table->Close();

  table->DeleteTable();
  EXPECT_FALSE(table->Exists());
  // A second delete of a table that is gone raises; rfind(..., 0) == 0 checks only that the
  // message starts with the text.
  EXPECT_EQ(ErrorText([&] { table->DeleteTable(); }).rfind("Table not found", 0), 0u);
}

TEST_F(TableOperations, NamesAndDatabasesThatAreMissing) {
  TSQLMemTable* table = NewTable("");
  table->SetDatabaseName("NO SUCH DATABASE");
  EXPECT_FALSE(table->Exists());  // an empty name asks no database
  EXPECT_EQ(ErrorText([&] { table->CreateTable(); }), "Missing TableName property");
  EXPECT_EQ(ErrorText([&] { table->DeleteTable(); }), "Missing TableName property");
  table->SetTableName("fans");
  EXPECT_FALSE(table->Exists());  // no database of that name
  // The database name is resolved only when CreateTable runs, and the engine's native error is
  // part of the message.
  EXPECT_EQ(ErrorText([&] { table->CreateTable(); }), "Cannot open database 'NO SUCH DATABASE' - Native error: 11245");
  EXPECT_EQ(table->Database(), nullptr);
}

// With no field definitions, CreateTable takes the fields attached through SetDataSet, their sizes
// included (Name becomes a 20-character definition).
TEST_F(TableOperations, DesignTimeFieldsWithoutDefinitionsReachTheTable) {
  TSQLMemTable* table = NewTable("notes");
  auto* name = New<TStringField>(table);
  name->SetFieldName("Name");
  name->SetSize(20);
  name->SetDataSet(table);
  auto* count = New<TIntegerField>(table);
  count->SetFieldName("Count");
  count->SetDataSet(table);
  table->CreateTable();
  ASSERT_EQ(table->FieldDefs().Count(), 2);
  EXPECT_EQ(table->FieldDefs().Items(0)->Name(), "Name");
  EXPECT_EQ(table->FieldDefs().Items(0)->Size(), 20);
  table->Open();
  EXPECT_EQ(table->FieldByName("Count")->DataType(), ftInteger);
  table->Close();
}

// The component's table is "fans" filled with five rows; RenameTable moves both the component and
// the stored table to "days", so "fans" no longer exists.
TEST_F(TableOperations, RenameEmptyAndRenameField) {
  AddNumberedDays(5);
  TSQLMemTable* table = NewTable();
  table->RenameTable("days");
  EXPECT_EQ(table->TableName(), "days");
  EXPECT_FALSE(TableExists("fans"));
  EXPECT_EQ(Rows(*table).size(), 5u);

  // RenameField works on the closed table, and the renamed column keeps its data.
  table->RenameField("Title", "Caption");
  table->Open();
  EXPECT_EQ(table->FindField("Title"), nullptr);
  EXPECT_EQ(table->FieldByName("Caption")->AsString(), "Day 0");
  table->Close();

  // EmptyTable removes every row but keeps the table and its structure.
  table->EmptyTable();
  EXPECT_TRUE(table->Exists());
  table->Open();
  EXPECT_EQ(table->RecordCount(), 0);
  table->Close();
}

TEST_F(TableOperations, ForeignKeysAddAndDrop) {
  TSQLMemTable* links = NewTable("links");
  TSQLMemForeignKeyDef key;
  key.Name = "FK_Day";
  key.ReferenceTableName = "fans";
  key.Fields = "Day";
  // Both constraint operations raise until "links" has been created.
  EXPECT_EQ(ErrorText([&] { links->AddForeignKey(key); }), "Table 'links' does not exist");
  EXPECT_EQ(ErrorText([&] { links->DropConstraint("FK_Day", false); }), "Table 'links' does not exist");

  links->FieldDefs().Add("Day", ftString, 10);
  links->CreateTable();
  links->AddForeignKey(key);
  links->Open();
  ASSERT_EQ(links->ForeignKeyDefs().Count(), 1);
  EXPECT_EQ(links->ForeignKeyDefs().Items(0)->ReferenceTableName, "fans");
  links->Close();

  // The referenced table cannot go while the key ties it, unless forced.
  TSQLMemTable* fans = NewTable();
  // Without forcing, a table referenced by a foreign key cannot be deleted, and the refused delete
  // leaves it in place.
  EXPECT_EQ(ErrorText([&] { fans->DeleteTable(false); }).rfind("Cannot delete table 'fans' - foreign key constraint(s) violated", 0),
            0u);
  EXPECT_TRUE(fans->Exists());

  links->DropConstraint("FK_Day", false);
  links->Open();
  EXPECT_EQ(links->ForeignKeyDefs().Count(), 0);
  links->Close();
  // Once the constraint is dropped, the same unforced delete succeeds.
  fans->DeleteTable(false);
  EXPECT_FALSE(fans->Exists());
}

TEST_F(TableOperations, AutoincValuesOfTheOpenTable) {
  AddNumberedDays(3);
  TSQLMemTable* table = NewTable();
  // Autoinc values are only available on an open dataset.
  EXPECT_EQ(ErrorText([&] { table->GetLastAutoincValue(0); }), "Dataset is not opened - Native error: 20112");
  table->Open();
  // Field 0 is RecID; the value set here is read back by index and by name, and "recid" shows that
  // the lookup ignores case.
  table->SetLastAutoincValue(0, 100);
  EXPECT_EQ(table->GetLastAutoincValue(0), 100);
  EXPECT_EQ(table->GetLastAutoincValueByName("recid"), 100);
  EXPECT_EQ(ErrorText([&] { table->GetLastAutoincValueByName("None"); }), "Field 'None' not found");
  // Field 1 (ShortDateDay) is not auto-increment, so asking it for an autoinc value throws.
  EXPECT_THROW(table->GetLastAutoincValue(1), ESQLMemException);  // not an auto-increment field
  table->Close();

  bool seenAbort = true;
  table->DoProgress(tbopCopy, seenAbort, 50);  // no handler: nothing happens
  // The handler aborts only a copy above 90 percent, so the call at 95 sets abort to true.
  table->OnProgress = [](TComponent*, double percent, TSQLMemTableOperation operation, bool& abort) {
    abort = percent > 90 && operation == tbopCopy;
  };
  bool abort = false;
  table->DoProgress(tbopCopy, abort, 95);
  EXPECT_TRUE(abort);
}

// An empty module class that serves as the root component ReadTableModule builds from the
// definition text.
class TdmTableTest : public TComponent {
 public:
  using TComponent::TComponent;
};

TEST_F(TableOperations, TableIsReadFromAFormDefinition) {
  const std::unique_ptr<TdmTableTest> module = ReadTableModule<TdmTableTest>("TdmTableTest", R"(object dmData: TdmTableTest
  object tblDays: TSQLMemTable
    DatabaseName = 'DATASETTEST'
    TableName = 'fans'
    Exclusive = True
    MemoryTableAllocBy = 50
    FieldDefs = <
      item
        Name = 'RecID'
        DataType = ftAutoInc
      end
      item
        Name = 'ShortDateDay'
        DataType = ftString
        Size = 10
        Required = True
      end>
    IndexDefs = <
      item
        Name = 'ByShortDate'
        Fields = 'ShortDateDay'
        Options = [ixPrimary, ixUnique]
      end>
  end
end)");
  // The reader created the component under its object name, "tblDays".
  auto* table = FoundComponent<TSQLMemTable>(*module, "tblDays");
  EXPECT_EQ(table->DatabaseName(), "DATASETTEST");
  EXPECT_EQ(table->TableName(), "fans");
  EXPECT_TRUE(table->Exclusive());
  // MemoryTableAllocBy is read from the definition as the integer 50.
  EXPECT_EQ(table->MemoryTableAllocBy(), 50);
  ASSERT_EQ(table->FieldDefs().Count(), 2);
  EXPECT_EQ(table->FieldDefs().Items(1)->DataType(), ftString);
  EXPECT_TRUE(table->FieldDefs().Items(1)->Required());
  ASSERT_EQ(table->IndexDefs().Count(), 1);
  // The bracketed Options set is read into an option set that contains ixPrimary.
  EXPECT_TRUE(table->IndexDefs().Items(0)->Options().Contains(ixPrimary));
  // Exists is true on the closed component, so the table the definition names is found in the
  // "DATASETTEST" database without opening the component.
  EXPECT_TRUE(table->Exists());
}

}  // namespace

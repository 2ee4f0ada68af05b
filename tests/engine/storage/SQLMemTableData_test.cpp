/*
 * Tests the in-memory table data object of the engine. It builds the fixture's "fans" table with
 * its field, index, sequence and constraint managers, and checks the codes for bad schemas. It
 * covers the guards that refuse load, save, empty, rename and delete while cursors are attached.
 * It also checks how attaching and detaching cursors create and drop the record buffer cache and
 * each session's cached index paths. The rest covers renaming, adding and deleting indexes, the
 * use count, and the foreign-key checks on delete and empty. The fixture's Create leaves the
 * creating cursor attached, so tests that need the table closed call DetachCursor first.
 */
#include "engine/storage/SQLMemTableData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemStreams.h"
#include "tests/engine/storage/TableTestSupport.h"

// Only renames the fixture for these tests.
class TableDataTest : public MemoryTableTest {};

TEST_F(TableDataTest, TheDiarysTableIsBuiltWithItsManagers) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  EXPECT_EQ(table.GetTableName(), "fans");
  EXPECT_EQ(database->GetTableCount(), 1);
  EXPECT_TRUE(table.IsInMemory());
  EXPECT_FALSE(table.IsTemporary());
  EXPECT_TRUE(table.HasBLOBFields());
  EXPECT_FALSE(table.HasForeignKeys());
  // Null bitmap (1 byte), RecID (4), ShortDateDay (11), Title (26), Text (8).
  EXPECT_EQ(table.RecordSize(), 50);
  // The cursor reads the same 50-byte record size from the table. Its record and key buffers come
  // out at 57 and 56 bytes.
  EXPECT_EQ(cursor.RecordDataSize, 50);
  EXPECT_EQ(cursor.RecordBufferSize, 57);
  EXPECT_EQ(cursor.KeyBufferSize, 56);

  // Every definition has an object id of the database, and the sequence of RecID is named after it.
  const TSQLMemFieldDefs& fields = table.TableFieldDefs();
  const TSQLMemIndexDef& index = table.IndexManager()->IndexDefs.GetItem(0);
  EXPECT_GT(fields.GetFieldDef(0).ObjectId, 0);
  // The index's object id is above that of field 3, so the index got its id after the fields.
  EXPECT_GT(index.ObjectId, fields.GetFieldDef(3).ObjectId);
  // The RecID field holds the id of its sequence, and the sequence's name follows the
  // $S_Autoinc$table$field form.
  const TSQLMemSequenceDef& sequence = table.SequenceManager()->GetSequenceDef(fields.GetFieldDef(kRecID).SequenceId);
  EXPECT_EQ(sequence.Name, "$S_Autoinc$fans$RecID");
  // The static_cast assumes constraint 0 is the primary key. Name2 holds the table's name and Id3
  // holds the id of the index it is bound to.
  const auto& primary = static_cast<const TSQLMemConstraintDefPrimary&>(
      table.ConstraintManager()->ConstraintDefs.GetConstraintDef(0));
  EXPECT_EQ(primary.Name2, "fans");
  EXPECT_EQ(primary.Id3, index.ObjectId) << "the key constraint is bound to the index as created";
  EXPECT_EQ(table.ConstraintManager()->NoConstraints, 0);

  // The first cursor made the buffer cache; the cursor read the table's definitions.
  ASSERT_NE(table.RecordBufferCache(), nullptr);
  EXPECT_EQ(table.RecordBufferCache()->BufferSize(), 50);
  EXPECT_EQ(cursor.IndexDefs->GetCount(), 1);
  // The cursor was refreshed exactly once, when the table was created.
  EXPECT_EQ(cursor.refreshes, 1);
}

// Each case changes a fresh schema, makes table data through the database, expects CreateTable to
// raise the given code and text, then drops the table so the next case starts from an empty
// database.
TEST_F(TableDataTest, SchemaValidationGivesItsCodes) {
  struct Case {
    const char* what;
    std::function<void(DiarySchema&)> change;
    TSQLMemErrorCode code;
    const char* message;
  };
  const Case cases[] = {
      {"no fields", [](DiarySchema& s) { s.fields.Clear(); },
       SQLMemCode::MemoryTableDataCreateTableCreateTableNoFieldsSpecified,
       "Error creating table - no fields were specified - Native error: 10025"},
      {"unnamed field", [](DiarySchema& s) { s.AddField("", sftInteger, 0); },
       SQLMemCode::TableDataValidateFieldDefsCreateTableUnnamedFields,
       "Cannot create table 'fans'. Unnamed fields are not allowed - Native error: 11432"},
      {"same name in another case", [](DiarySchema& s) { s.AddField("TITLE", sftInteger, 0); },
       SQLMemCode::TableDataValidateFieldDefsCreateTableDuplicateField,
       "Cannot create table 'fans'. Duplicate field name 'TITLE' - Native error: 11430"},
      {"unnamed index", [](DiarySchema& s) { s.indexes.AddIndexDef().SetColumnCount(1); },
       SQLMemCode::TableDataValidateIndexDefsCreateTableUnnamedIndexes,
       "Cannot create table 'fans'. Unnamed indexes are not allowed - Native error: 11433"},
      {"index without columns", [](DiarySchema& s) { s.indexes.AddIndexDef().Name = "Empty"; },
       SQLMemCode::TableDataValidateIndexDefsCreateTableNoIndexFields,
       "Cannot create table 'fans'. No fields defined in index 'Empty' - Native error: 11434"},
      {"duplicate index",
       [](DiarySchema& s) {
         // "byshortdate" clashes with the schema's ByShortDate index because index names compare
         // without case.
         TSQLMemIndexDef& index = s.indexes.AddIndexDef();
         index.Name = "byshortdate";
         index.SetColumnCount(1);
         index.GetColumn(0).Name = "Title";
       },
       SQLMemCode::TableDataValidateIndexDefsCreateTableDuplicateIndex,
       "Cannot create table 'fans'. Duplicate index name 'byshortdate' - Native error: 11428"},
      {"two primary indexes",
       [](DiarySchema& s) {
         // The schema already has a primary index, so adding a second primary index raises.
         TSQLMemIndexDef& index = s.indexes.AddIndexDef();
         index.Name = "ByTitle";
         index.Primary = 1;
         index.SetColumnCount(1);
         index.GetColumn(0).Name = "Title";
       },
       SQLMemCode::TableDataValidateIndexDefsCreateTableMultiplePrimaryIndexes,
       "Cannot create table 'fans'. Error in indexes definition - multiple primary indexes are not allowed - Native "
       "error: 11427"},
      {"duplicate constraint name",
       [](DiarySchema& s) {
         // The clash is reported as "BYSHORTDATE", so constraint names are checked, without case,
         // against a name the schema already has.
         TSQLMemConstraintDefNotNull& notNull = s.constraints.AddNotNull();
         notNull.Name = "BYSHORTDATE";
         notNull.Name3 = "Title";
       },
       SQLMemCode::TableDataValidateConstraintDefsCreateTableDuplicateConstraint,
       "Cannot create table 'fans'. Duplicate constraint name 'BYSHORTDATE' - Native error: 11431"},
      {"BLOB block size 0", [](DiarySchema& s) { s.fields.GetFieldDef(kText).BLOBBlockSize = 0; },
       SQLMemCode::TableDataCreateFieldManagerBLOBBlockSizeNotPositive,
       "BLOB block size should be > 0 for field Text - Native error: 10421"},
      {"foreign key to a missing table",
       [](DiarySchema& s) {
         // The related table "other" does not exist in the database, so binding the key raises
         // table not found.
         TSQLMemConstraintDefForeignKey& key = s.constraints.AddForeignKey();
         key.Name = "FK";
         key.RelatedTableName = "other";
         key.Columns.push_back({"Title", -1});
       },
       SQLMemCode::LocalCursorConstraintsOpenTableDataAddForeignKey,
       "Table not found, table name = other - Native error: 11582"},
      {"foreign key of another type than the key",
       [](DiarySchema& s) {
         // "FANS" finds this same table, ignoring case. The Text column's type differs from that
         // of the referenced primary key field ShortDateDay.
         TSQLMemConstraintDefForeignKey& key = s.constraints.AddForeignKey();
         key.Name = "FK";
         key.RelatedTableName = "FANS";
         key.Columns.push_back({"Text", -1});
       },
       SQLMemCode::TableDataValidateForeignKeyFKDefTypesMismatch,
       "Invalid foreign key 'FK' definition in table 'fans' - types of foreign key field 'Text' and primary key field "
       "'ShortDateDay' of the referenced table 'fans' mismatches - Native error: 11446"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiarySchema schema;
    c.change(schema);
    TableCursor& cursor = NewCursor();
    auto* table = static_cast<TSQLMemMemoryTableData*>(database->CreateTableData(cursor));
    ExpectEngineError([&] { table->CreateTable(cursor, schema.fields, schema.constraints, schema.indexes); }, c.code,
                      c.message);
    // Drops even the table whose creation failed, so the count below can reach 0.
    database->DropTable(table);
  }
  EXPECT_EQ(database->GetTableCount(), 0) << "a freed table leaves the database's list";

  // Unnamed constraints are not compared with each other.
  DiarySchema schema;
  // Adds two not-null constraints with no name on Title. They do not clash, and the table is
  // created.
  for (int i = 0; i < 2; ++i) schema.constraints.AddNotNull().Name3 = "Title";
  TableCursor& cursor = NewCursor();
  Create(cursor, schema);
  EXPECT_EQ(database->GetTableCount(), 1);
}

// The cursor from Create stays attached, so every guarded operation below refuses the open table.
TEST_F(TableDataTest, GuardsRefuseWhileCursorsAreAttached) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  TSQLMemMemoryStream stream;
  struct Case {
    const char* what;
    std::function<void()> call;
    TSQLMemErrorCode code;
    const char* message;
  };
  const Case cases[] = {
      {"load", [&] { table.CheckCanLoad(stream); }, SQLMemCode::TableDataCheckCanLoadCannotLoadOpenTable,
       "Cannot load table 'fans'. Table is open by another dataset - Native error: 10152"},
      {"save", [&] { table.CheckCanSave(stream, 1, 9, 2097152, false); },
       SQLMemCode::TableDataCheckCanSaveCannotSaveOpenTable,
       "Cannot save table 'fans'. Table is open by another dataset - Native error: 10153"},
      {"load the stream", [&] { table.LoadFromStream(stream); }, SQLMemCode::TableDataCheckCanLoadCannotLoadOpenTable,
       "Cannot load table 'fans'. Table is open by another dataset - Native error: 10152"},
      {"save the stream", [&] { table.SaveToStream(stream, 1, 9, 2097152, false); },
       SQLMemCode::TableDataCheckCanSaveCannotSaveOpenTable,
       "Cannot save table 'fans'. Table is open by another dataset - Native error: 10153"},
      {"empty", [&] { table.EmptyTable(&cursor, false); }, SQLMemCode::TableDataEmptyTableCannotDeleteOpenTable,
       "Cannot delete table 'fans'. Table is open by another dataset - Native error: 10072"},
      {"rename", [&] { table.RenameTable("days"); }, SQLMemCode::TableDataRenameTableCannotRenameOpenTable,
       "Cannot rename table 'fans'. Table is open by another dataset - Native error: 10150"},
      {"delete", [&] { table.DeleteTable(&session, false, false); },
       SQLMemCode::TableDataDeleteTableCannotDeleteOpenTable,
       "Cannot delete table 'fans'. Table is open by another dataset - Native error: 20017"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEngineError(c.call, c.code, c.message);
  }
  // Saving past open cursors is allowed on request; deleting with force keeps a table that is open.
  table.CheckCanSave(stream, 1, 9, 2097152, true);
  // The forced delete returns false and keeps the open table in the database.
  EXPECT_FALSE(table.DeleteTable(&session, false, true));
  EXPECT_EQ(database->GetTableCount(), 1);

  // Once the cursor is gone every guard passes.
  table.DetachCursor(cursor);
  // With no cursor attached, none of the guards raises.
  table.CheckCanLoad(stream);
  table.CheckCanSave(stream, 1, 9, 2097152, false);
  // The rename is seen by the database: a lookup of "DAYS", ignoring case, finds it.
  table.RenameTable("days");
  EXPECT_EQ(table.GetTableName(), "days");
  EXPECT_TRUE(database->TableExists("DAYS"));
  // With no cursor attached, EmptyTable accepts a null cursor.
  table.EmptyTable(nullptr, false);
}

TEST_F(TableDataTest, RenamingToAnExistingNameIsRefused) {
  TableCursor& first = NewCursor("fans");
  TSQLMemMemoryTableData& fans = Create(first);
  TableCursor& second = NewCursor("notes");
  Create(second);
  // Detaching first means the open-table guard cannot fire before the name check.
  fans.DetachCursor(first);
  // "NOTES" matches the other table "notes" without case, so the rename raises 11491.
  ExpectEngineError(
      [&] { fans.RenameTable("NOTES"); }, SQLMemCode::MemoryTableDataRenameTableCannotRenameTableNameExists,
      "Cannot rename table 'fans' to 'NOTES' - table with such name already exists - Native error: 11491");
}

// DropTableData takes the pointer by reference. It sets the pointer to null when the table is
// freed and leaves it set when the table is kept.
TEST_F(TableDataTest, ATableThatIsDeletedIsFreedByItsOwnerAfterTheCall) {
  TableCursor& cursor = NewCursor();
  TSQLMemTableData* table = &Create(cursor);
  ASSERT_TRUE(InsertDay(cursor, "2026.12.10", "day"));
  // Open: the forced delete keeps the object, the unforced one refuses.
  DropTableData(table, &session, false, true);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(database->GetTableCount(), 1);
  table->DetachCursor(cursor);
  DropTableData(table, &session, false, false);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(database->GetTableCount(), 0);
}

TEST_F(TableDataTest, AttachAndDetachKeepTheBufferCacheAndTheSessionsPaths) {
  TableCursor& first = NewCursor();
  TSQLMemMemoryTableData& table = Create(first);
  for (const char* day : {"2026.01.01", "2026.01.02", "2026.01.03"}) ASSERT_TRUE(InsertDay(first, day, "t"));
  TableTestSession other;
  // Adding the session gives it SessionId 1, so the second and third cursors belong to different
  // sessions.
  database->AddSession(&other);
  EXPECT_EQ(other.SessionId, 1);
  TableCursor& second = NewCursor("fans", &session);
  TableCursor& third = NewCursor("fans", &other);
  Attach(second, table);
  Attach(third, table);
  EXPECT_EQ(table.CursorCount(), 3);

  // Walking by the index leaves a remembered path for each session.
  for (TableCursor* cursor : {&second, &third}) {
    cursor->SetIndexName("ByShortDate");
    EXPECT_EQ(Days(*cursor).size(), 3u);
  }
  // The static_cast assumes the primary index is a B-tree index, so its path cache can be read.
  TSQLMemBTreeIndex& index = static_cast<TSQLMemBTreeIndex&>(table.IndexManager()->GetIndex(table.IndexManager()->IndexDefs.GetItem(0).ObjectId));
  // After each cursor walks the index, the cache holds two entries, one for each session.
  EXPECT_EQ(index.Cache().Count(), 2);
  table.DetachCursor(second);
  EXPECT_EQ(index.Cache().Count(), 2) << "the session still has a cursor on the table";
  table.DetachCursor(third);
  EXPECT_EQ(index.Cache().Count(), 1) << "the other session's paths went with its last cursor";
  // Detaching the last cursor frees the record buffer cache, and attaching again makes a new one.
  table.DetachCursor(first);
  EXPECT_EQ(table.RecordBufferCache(), nullptr);
  Attach(first, table);
  EXPECT_NE(table.RecordBufferCache(), nullptr);

  // This cursor, built with nullptr, was never attached to the table, and detaching it raises
  // 11631.
  TableCursor orphan(nullptr, "fans");
  ExpectEngineError([&] { table.DetachCursor(orphan); }, SQLMemCode::TableDataDetachCursorNilPointer,
                    "Nil pointer occured - Native error: 11631");
}

TEST_F(TableDataTest, RenameFieldChecksNamesAndIndexes) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  // Field lookups ignore case: "text" clashes with Text, and "shortdateday" is found but refused
  // because index ByShortDate uses it.
  ExpectEngineError([&] { table.RenameField("Nothing", "X"); }, SQLMemCode::TableDataRenameFieldFieldNotFound,
                    "Field 'Nothing' not found - Native error: 30343");
  ExpectEngineError([&] { table.RenameField("Title", "text"); },
                    SQLMemCode::TableDataRenameFieldCannotRenameFieldNameExists,
                    "Cannot rename field 'Title'. Field 'text' already exists - Native error: 30344");
  ExpectEngineError([&] { table.RenameField("shortdateday", "Day"); },
                    SQLMemCode::TableDataRenameFieldCannotRenameIndexField,
                    "Cannot rename field 'shortdateday' in table 'fans' - index 'ByShortDate' includes this field - "
                    "Native error: 11489");
  // "title" finds the Title field and renames it, so the field at kTitle is now named Caption.
  table.RenameField("title", "Caption");
  EXPECT_EQ(table.TableFieldDefs().GetFieldDef(kTitle).Name, "Caption");
}

TEST_F(TableDataTest, AddAndDeleteIndexKeepConstraintsAndCursorsInStep) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  // Each day string ends with the title's letter, for example "c" gives "2026.02.0c", so a walk by
  // title can be checked through the days.
  for (const char* title : {"c", "a", "b"}) ASSERT_TRUE(InsertDay(cursor, std::string("2026.02.0") + title[0], title));
  TableCursor& watcher = NewCursor();
  Attach(watcher, table);
  // Kept so the test can show that AddIndex refreshes the other attached cursor exactly once.
  const Integer refreshesBefore = watcher.refreshes;

  TSQLMemIndexDef byTitle;
  byTitle.Name = "ByTitle";
  byTitle.Unique = 1;
  byTitle.SetColumnCount(1);
  byTitle.GetColumn(0).Name = "Title";
  // AddIndex writes the new object id into byTitle. It also adds a unique constraint whose Id3 is
  // that id.
  table.AddIndex(byTitle, cursor);
  EXPECT_GT(byTitle.ObjectId, 0);
  EXPECT_EQ(table.IndexManager()->IndexDefs.GetCount(), 2);
  EXPECT_EQ(watcher.refreshes, refreshesBefore + 1);
  EXPECT_EQ(watcher.IndexDefs->GetCount(), 2);
  const TSQLMemConstraintDefs& constraints = table.ConstraintManager()->ConstraintDefs;
  ASSERT_EQ(constraints.GetCount(), 2);
  EXPECT_EQ(constraints.GetConstraintDef(1).Kind, ckUnique);
  EXPECT_EQ(static_cast<const TSQLMemConstraintDefUnique&>(constraints.GetConstraintDef(1)).Id3, byTitle.ObjectId);

  // The new index was filled with the records there were, and serves the sort by title.
  watcher.SetIndexName("ByTitle");
  // The new index holds the three rows already in the table, ordered a, b, c by title.
  EXPECT_EQ(Days(watcher), (std::vector<std::string>{"2026.02.0a", "2026.02.0b", "2026.02.0c"}));
  // The field name is matched without case, and an empty name comes back when no index sorts by
  // that field.
  EXPECT_EQ(table.FindIndexForSort({"TITLE"}, {"ASC"}, {"CASE"}), "ByTitle");
  EXPECT_EQ(table.FindIndexForSort({"Text"}, {"ASC"}, {"CASE"}), "");
  // Its unique constraint now refuses a second "a".
  ExpectEngineError([&] { InsertDay(cursor, "2026.02.09", "a"); }, SQLMemCode::BTreeIndexUniqueDuplicate,
                    "Constraint unique 'ByTitle' violated. Duplicate found. - Native error: 30320");

  // Deleting the index also removes its unique constraint and clears the watcher's current index
  // to -1.
  table.DeleteIndex(byTitle.ObjectId, &cursor);
  EXPECT_EQ(table.IndexManager()->IndexDefs.GetCount(), 1);
  EXPECT_EQ(constraints.GetCount(), 1);
  EXPECT_EQ(watcher.CurrentIndexId(), -1) << "the watcher's index is gone";
  // Once the unique constraint is gone, a second "a" is accepted.
  EXPECT_TRUE(InsertDay(cursor, "2026.02.09", "a"));

  // Deleting every index frees every page.
  table.DeleteAllIndexes(&cursor);
  EXPECT_EQ(table.IndexManager()->IndexDefs.GetCount(), 0);
  EXPECT_EQ(table.GetPageManager().GetPageCount(), 0);
  EXPECT_EQ(constraints.GetCount(), 0);
}

TEST_F(TableDataTest, UseCountIsCountedAndChecked) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  // Two increments and one decrement leave a use count of 1.
  table.IncUseCount();
  table.IncUseCount();
  table.DecUseCount();
  EXPECT_EQ(table.UseCount(), 1);
}

TEST_F(TableDataTest, ForeignKeysTyingTheTableHoldOffDeleteAndEmpty) {
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor);
  // Detached first, so the open-table guards do not fire before the foreign-key checks.
  table.DetachCursor(cursor);
  // Another table's foreign key that deletes along with this table's records (as binding it adds).
  TSQLMemConstraintDefs& constraints = table.ConstraintManager()->ConstraintDefs;
  // Adding the action to this table's own constraints is enough to make HasForeignKeys true.
  TSQLMemConstraintDefForeignKeyAction& action = constraints.AddForeignKeyAction();
  action.Name = "FK_Action";
  action.RelatedTableName = "notes";
  action.DeleteAction = 1;
  EXPECT_TRUE(table.HasForeignKeys());
  // An unforced delete raises 11481, and an unforced empty raises 11494 because a delete action
  // references this table.
  ExpectEngineError([&] { table.DeleteTable(&session, false, false); },
                    SQLMemCode::TableDataDeleteTableDeleteTableViolatesForeignKeys,
                    "Cannot delete table 'fans' - foreign key constraint(s) violated - Native error: 11481");
  ExpectEngineError([&] { table.EmptyTable(nullptr, false); },
                    SQLMemCode::MemoryTableDataEmptyTableCannotEmptyReferencedTable,
                    "Cannot empty table 'fans' - foreign key(s) with delete action referencing this table exists - "
                    "Native error: 11494");
  // With true as the second argument, the empty goes ahead despite the delete action.
  table.EmptyTable(nullptr, true);
  // Without a session nothing is dropped in other tables: the flags go and the table may be freed.
  EXPECT_TRUE(table.DeleteTable(nullptr, true, false));
  EXPECT_FALSE(table.HasForeignKeys());
}


// Foreign keys through the local cursor: the match types' check of child records, every referential
// action on delete and update of a parent, a cascade over two levels, self-referencing tables, adding
// and dropping foreign keys with their counterparts, renaming and deleting related tables.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemTableData.h"
#include "tests/engine/storage/LocalCursorTestSupport.h"
#include "tests/engine/storage/TableTestSupport.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Variant.h"

namespace {

// Handed to LocalCursorFixture by the constructor below; every table these tests create, rename or
// delete is reached through that fixture.
constexpr char kDatabase[] = "FKTEST";
using Value = std::optional<Integer>;
// A Value of kNull makes Put leave the field's variant unset, so the field is posted as null and
// Row shows it as "-".
constexpr Value kNull = std::nullopt;

// Integer fields, a primary index over some of them and foreign keys.
struct Schema {
  // Appends one integer field per name, in the given order, which is also the position Put and Row
  // use; a default, when given, is set on each of them, e.g. Fields({"f1", "f2"}, 0) gives both
  // fields default 0.
  Schema& Fields(std::initializer_list<const char*> names, Value defaultValue = kNull) {
    for (const char* name : names) {
      TSQLMemFieldDef& field = fields.AddFieldDef();
      field.Name = name;
      field.SetDataType(sftInteger, 0);
      if (defaultValue) field.DefaultValue.SetAsInteger(*defaultValue);
    }
    return *this;
  }
  // Builds a primary, unique index whose columns keep the listed order, then derives the matching
  // constraint from it, so the columns must be set before ConstraintFromIndexDef runs.
  Schema& PrimaryKey(const char* name, std::initializer_list<const char*> columns) {
    TSQLMemIndexDef& index = indexes.AddIndexDef();
    index.Name = name;
    index.Primary = index.Unique = 1;
    index.SetColumnCount(static_cast<Integer>(columns.size()));
    Integer i = 0;
    for (const char* column : columns) index.GetColumn(i++).Name = column;
    ConstraintFromIndexDef(index, constraints);
    return *this;
  }
  // Judging by the expectations below, match 0, 1 and 2 behave as simple, full and partial, and
  // actions 0 to 4 refuse, cascade, set null, set default and leave the children alone.
  Schema& ForeignKey(const char* name, std::initializer_list<const char*> columns, const char* parent, Byte match,
                     Byte onDelete, Byte onUpdate) {
    Define(constraints.AddForeignKey(), name, columns, parent, match, onDelete, onUpdate);
    return *this;
  }
  // Static so that a foreign key can be built outside a Schema, for AddForeignKey on a table that
  // already exists.
  static void Define(TSQLMemConstraintDefForeignKey& key, const char* name, std::initializer_list<const char*> columns,
                     const char* parent, Byte match, Byte onDelete, Byte onUpdate) {
    key.Name = name;
    for (const char* column : columns) key.Columns.push_back({column, -1});
    key.RelatedTableName = parent;
    key.MatchType = match;
    key.DeleteAction = onDelete;
    key.UpdateAction = onUpdate;
  }
  // The three lists CreateTable takes; PrimaryKey writes to both indexes and constraints,
  // ForeignKey only to constraints.
  TSQLMemFieldDefs fields;
  TSQLMemIndexDefs indexes;
  TSQLMemConstraintDefs constraints;
};

class TableForeignKeyTest : public LocalCursorFixture {
 protected:
  // All cursors of the fixture share the kDatabase database, so tables made by one test step are
  // visible to every later cursor.
  TableForeignKeyTest() : LocalCursorFixture(kDatabase) {}

  // A closed cursor on the table that opens it exclusively.
  TSQLMemLocalCursor& NewCursor(const AnsiString& tableName) {
    TSQLMemLocalCursor& cursor = LocalCursorFixture::NewCursor(tableName);
    // Exclusive mode is needed for AddForeignKey and DropConstraint; the shared cursor built by
    // hand in AddingAForeignKeyChecksItAndTheRecords is refused both.
    cursor.Exclusive = 1;
    return cursor;
  }
  // Creates the table and answers an open cursor on it with a record buffer, as the dataset has one.
  TSQLMemLocalCursor& Create(const AnsiString& tableName, const Schema& schema) {
    // The table is created through one cursor and answered through a second, freshly opened one,
    // so the returned cursor never is the one that ran CreateTable.
    NewCursor(tableName).CreateTable(schema.fields, schema.indexes, schema.constraints);
    return Open(tableName);
  }
  TSQLMemLocalCursor& Open(const AnsiString& tableName) {
    TSQLMemLocalCursor& cursor = NewCursor(tableName);
    cursor.OpenTable(nullptr, nullptr, nullptr);
    // Put, Row and Select all work on CurrentRecordBuffer, so a cursor without one cannot be used
    // by the helpers below.
    cursor.CurrentRecordBuffer = cursor.AllocRecordBuffer();
    return cursor;
  }

  // Values go to fields by position: values[0] to field 0 and so on; a kNull entry sets an empty
  // variant, which stores null.
  static void Put(TSQLMemLocalCursor& cursor, const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      TSQLMemVariant value;
      if (values[i]) value.SetAsInteger(*values[i]);
      cursor.SetFieldValue(nullptr, value, static_cast<Integer>(i), false);
    }
  }
  // Posts a new record; the result code (the message is in the cursor's ErrorText).
  static Integer Insert(TSQLMemLocalCursor& cursor, const std::vector<Value>& values) {
    // PostRecord(true) posts as a new record, while Update passes false to post over the selected
    // one.
    NewRecord(cursor);
    Put(cursor, values);
    cursor.PostRecord(true);
    // The tests expect 0 for success, -8 for a refused insert, -2 for a refused update and -3 for
    // a refused delete.
    return cursor.ResultCode;
  }
  // Reads each projected field of the current record into a variant; e.g. id 3 with null f1 and f2
  // gives "3,-,-".
  static std::string Row(TSQLMemLocalCursor& cursor) {
    std::string row;
    for (Integer i = 0; i < cursor.ProjectedFieldDefs().GetCount(); ++i) {
      TSQLMemVariant value;
      cursor.GetFieldValue(value, i, true, false);
      row += (i == 0 ? "" : ",") + (value.IsNull() ? std::string("-") : std::to_string(value.GetAsInteger()));
    }
    return row;
  }
  // Every record the cursor sees, "a,b,c" with "-" for null, in natural order.
  static std::vector<std::string> Rows(TSQLMemLocalCursor& cursor) {
    std::vector<std::string> rows;
    // Rewinds first, so the list always starts at the first record whatever position an earlier
    // Select or Rows left behind.
    cursor.SetBeginOfData();
    while (cursor.GetRecord(ndNext) == nrFound) rows.push_back(Row(cursor));
    return rows;
  }
  // Makes the record shown as row current, as the dataset does before an edit or delete.
  static void Select(TSQLMemLocalCursor& cursor, const std::string& row) {
    cursor.SetBeginOfData();
    while (cursor.GetRecord(ndNext) == nrFound) {
      if (Row(cursor) != row) continue;
      // Stamping the page and item of the found record into the buffer is what lets DeleteRecord
      // and PostRecord(false) act on that record.
      cursor.SetTrailerPosition(cursor.CurrentRecordBuffer, {cursor.PageNo, static_cast<Word>(cursor.ItemNo)});
      return;
    }
    // FAIL records a fatal failure and returns from Select alone; the calling helper still goes on
    // to its delete or post.
    FAIL() << "no record " << row;
  }
  static Integer Delete(TSQLMemLocalCursor& cursor, const std::string& row) {
    Select(cursor, row);
    cursor.DeleteRecord();
    return cursor.ResultCode;
  }
  static Integer Update(TSQLMemLocalCursor& cursor, const std::string& row, const std::vector<Value>& values) {
    Select(cursor, row);
    // Put must follow Select: Select's scan moves the cursor through other records before it
    // settles on the target.
    Put(cursor, values);
    cursor.PostRecord(false);
    return cursor.ResultCode;
  }
  static std::vector<std::string> ConstraintNames(TSQLMemLocalCursor& cursor) {
    std::vector<std::string> names;
    // Reads the table data's definitions, not the cursor's, so a counterpart such as FK_Action
    // added to the parent by a child's key shows up here.
    const TSQLMemConstraintDefs& constraints = cursor.TableData()->ConstraintManager()->ConstraintDefs;
    for (Integer i = 0; i < constraints.GetCount(); ++i) names.push_back(constraints.GetConstraintDef(i).Name);
    return names;
  }
};

// Builds the expected message of a child check; Violation("FK", "C0", code) gives "Constraint
// foreign key 'FK' violated in table 'C0' - Native error: " followed by the code's number.
std::string Violation(const char* foreignKey, const char* table, TSQLMemErrorCode code) {
  return "Constraint foreign key '" + std::string(foreignKey) + "' violated in table '" + table +
         "' - Native error: " + std::to_string(code.Value());
}

// A parent with a two-column key (1,1) and (1,2); children posted under each match type.
TEST_F(TableForeignKeyTest, MatchTypesScreenChildRecords) {
  // The two parent keys share k1 = 1, so a partial match on k1 alone finds a parent while (1,3)
  // matches neither record in full.
  TSQLMemLocalCursor& parent = Create("P", Schema().Fields({"k1", "k2"}).PrimaryKey("PK_P", {"k1", "k2"}));
  ASSERT_EQ(Insert(parent, {1, 1}), 0) << parent.ErrorText;
  ASSERT_EQ(Insert(parent, {1, 2}), 0) << parent.ErrorText;
  struct Case {
    Byte match;
    Value f1, f2;
    bool accepted;
  } const cases[] = {
      // simple: any null exempts the record; complete keys need their parent
      {0, 1, 1, true}, {0, 1, kNull, true}, {0, 9, kNull, true}, {0, kNull, kNull, true}, {0, 9, 9, false},
      {0, 1, 3, false},
      // full: all null or a parent for all columns; a half-null key is refused without a look-up
      {1, 1, 2, true}, {1, kNull, kNull, true}, {1, 1, kNull, false}, {1, kNull, 2, false}, {1, 9, 9, false},
      // partial: the non-null columns must match some parent
      {2, 1, 1, true}, {2, 1, kNull, true}, {2, kNull, 2, true}, {2, kNull, kNull, true}, {2, 9, kNull, false},
      {2, kNull, 3, false}, {2, 1, 3, false},
  };
  // Each case gets its own child table, C0, C1 and so on, since every one is created afresh under
  // its own name.
  Integer n = 0;
  for (const Case& c : cases) {
    const std::string name = "C" + std::to_string(n++);
    TSQLMemLocalCursor& child =
        Create(name, Schema().Fields({"f1", "f2"}).ForeignKey("FK", {"f1", "f2"}, "P", c.match, 4, 4));
    const Integer result = Insert(child, {c.f1, c.f2});
    // Row reads the buffer after the post, so the trace shows the key that was tried, e.g. "1,-"
    // for f1 = 1, f2 null.
    SCOPED_TRACE("match " + std::to_string(c.match) + " key " + Row(child));
    if (c.accepted) {
      EXPECT_EQ(result, 0) << child.ErrorText;
    } else {
      // A refused insert answers -8 and leaves the message in ErrorText.
      EXPECT_EQ(result, -8);
      EXPECT_EQ(child.ErrorText,
                Violation("FK", name.c_str(), SQLMemCode::BaseConstraintManagerCheckRecordForeignKeyViolated));
    }
  }
  // Match type 3 lies outside the three cases above and fails while checking, with its own error
  // message rather than a violation.
  TSQLMemLocalCursor& odd = Create("Odd", Schema().Fields({"f1", "f2"}).ForeignKey("FK", {"f1", "f2"}, "P", 3, 4, 4));
  EXPECT_EQ(Insert(odd, {1, 1}), -8);
  EXPECT_EQ(odd.ErrorText,
            "Error checking constraint foreign key 'FK' in table 'Odd' - invalid match type = 3 - Native error: 11421");
}

// Parent P(k1,k2) holds (0,0), (1,1), (1,2); child C(id, f1, f2) with defaults 0 holds 1:(1,1), 2:(1,2),
// 3:(null,null). The parent (1,1) is deleted or its key becomes (5,5), under every action and match type.
TEST_F(TableForeignKeyTest, ChildRecordsAreCheckedWhileNoCursorHasTheParentOpen) {
  TSQLMemLocalCursor& parent = Create("P", Schema().Fields({"k"}).PrimaryKey("PK_P", {"k"}));
  ASSERT_EQ(Insert(parent, {1}), 0) << parent.ErrorText;
  TSQLMemLocalCursor& child = Create("C", Schema().Fields({"f"}).ForeignKey("FK", {"f"}, "P", 0, 4, 4));
  // The record buffer is freed and cleared before the table is closed, so no open cursor on P
  // remains while the child posts.
  parent.FreeRecordBuffer(parent.CurrentRecordBuffer);
  parent.CurrentRecordBuffer = nullptr;
  parent.CloseTable();
  // With P closed, the child's key 1 is still found in P and key 2 still refused.
  EXPECT_EQ(Insert(child, {1}), 0) << child.ErrorText;
  EXPECT_EQ(Insert(child, {2}), -8);
  EXPECT_EQ(child.ErrorText, Violation("FK", "C", SQLMemCode::BaseConstraintManagerCheckRecordForeignKeyViolated));
}

TEST_F(TableForeignKeyTest, EveryActionOnDeleteAndUpdateGivesTheSpecifiedRows) {
  struct Case {
    bool update;
    Byte action;
    const char* error;  // nullptr: the change is made
    std::vector<std::string> children;
  } const cases[] = {
      {false, 0, "Cannot delete record(s) in table 'P%' - constraint foreign key 'FK' in table 'C%' violated - Native error: 11455",
       {"1,1,1", "2,1,2", "3,-,-"}},
      {false, 1, nullptr, {"2,1,2", "3,-,-"}},
      {false, 2, nullptr, {"1,-,-", "2,1,2", "3,-,-"}},
      {false, 3, nullptr, {"1,0,0", "2,1,2", "3,-,-"}},
      {false, 4, nullptr, {"1,1,1", "2,1,2", "3,-,-"}},
      {true, 0, "Cannot update record(s) in table 'P%' - constraint foreign key 'FK' in table 'C%' violated - Native error: 11454",
       {"1,1,1", "2,1,2", "3,-,-"}},
      {true, 1, nullptr, {"1,5,5", "2,1,2", "3,-,-"}},
      {true, 2, nullptr, {"1,-,-", "2,1,2", "3,-,-"}},
      {true, 3, nullptr, {"1,0,0", "2,1,2", "3,-,-"}},
      {true, 4, nullptr, {"1,1,1", "2,1,2", "3,-,-"}},
  };
  // n keeps counting across the three match types, so each of the 30 runs gets its own pair of
  // tables, P0/C0 up to P29/C29.
  Integer n = 0;
  for (Byte match = 0; match <= 2; ++match) {
    for (const Case& c : cases) {
      const std::string suffix = std::to_string(n++);
      const std::string parentName = "P" + suffix, childName = "C" + suffix;
      SCOPED_TRACE((c.update ? "update, action " : "delete, action ") + std::to_string(c.action) + ", match " +
                   std::to_string(match));
      TSQLMemLocalCursor& parent =
          Create(parentName, Schema().Fields({"k1", "k2"}).PrimaryKey("PK", {"k1", "k2"}));
      // The parent (0,0) exists so that set default, which writes the child's defaults 0 and 0,
      // gives a child key that still has a parent.
      for (const std::vector<Value>& key : {std::vector<Value>{0, 0}, {1, 1}, {1, 2}})
        ASSERT_EQ(Insert(parent, key), 0) << parent.ErrorText;
      TSQLMemLocalCursor& child = Create(childName, Schema()
                                                        .Fields({"id"})
                                                        .Fields({"f1", "f2"}, 0)
                                                        .PrimaryKey("PK", {"id"})
                                                        .ForeignKey("FK", {"f1", "f2"}, parentName.c_str(), match,
                                                                    c.update ? 4 : c.action, c.update ? c.action : 4));
      ASSERT_EQ(Insert(child, {1, 1, 1}), 0) << child.ErrorText;
      ASSERT_EQ(Insert(child, {2, 1, 2}), 0) << child.ErrorText;
      // The all-null child 3 passes every match type and is never touched by an action, as the
      // expected rows show in each case.
      ASSERT_EQ(Insert(child, {3, kNull, kNull}), 0) << child.ErrorText;

      const Integer result = c.update ? Update(parent, "1,1", {5, 5}) : Delete(parent, "1,1");
      std::vector<std::string> parents{"0,0", "1,1", "1,2"};
      if (c.error != nullptr) {
        // A refused update answers -2 and a refused delete -3, against -8 for a refused insert.
        EXPECT_EQ(result, c.update ? -2 : -3);
        std::string error = c.error;
        // The message holds two placeholders, the parent and then the child table name; each
        // replace fills the first one left, e.g. suffix 7 gives 'P7' and 'C7'.
        error.replace(error.find('%'), 1, suffix);
        error.replace(error.find('%'), 1, suffix);
        EXPECT_NE(parent.ErrorText.find(error), std::string::npos) << parent.ErrorText;
      } else {
        EXPECT_EQ(result, 0) << parent.ErrorText;
        // An update keeps the record where it was, so "5,5" takes the place of "1,1" in natural
        // order, while a delete just drops it.
        parents = c.update ? std::vector<std::string>{"0,0", "5,5", "1,2"} : std::vector<std::string>{"0,0", "1,2"};
      }
      EXPECT_EQ(Rows(parent), parents);
      EXPECT_EQ(Rows(child), c.children);
    }
  }
}

TEST_F(TableForeignKeyTest, UnchangedKeyRunsNoUpdateActionAndSetDefaultIsChecked) {
  TSQLMemLocalCursor& parent = Create("P", Schema().Fields({"k", "v"}).PrimaryKey("PK", {"k"}));
  ASSERT_EQ(Insert(parent, {1, 10}), 0);
  TSQLMemLocalCursor& child =
      Create("C", Schema().Fields({"id"}).Fields({"k"}, 7).PrimaryKey("PKC", {"id"}).ForeignKey("FK", {"k"}, "P", 0, 3, 0));
  ASSERT_EQ(Insert(child, {1, 1}), 0);
  // The key stays: the refusing update action does not look at the children.
  EXPECT_EQ(Update(parent, "1,10", {1, 11}), 0) << parent.ErrorText;
  // The default 7 has no parent: setting it is refused by the child's own check.
  EXPECT_EQ(Delete(parent, "1,11"), -3);
  EXPECT_NE(parent.ErrorText.find(Violation("FK", "C", SQLMemCode::BaseConstraintManagerCheckRecordForeignKeyViolated)),
            std::string::npos)
      << parent.ErrorText;
  // The refused delete leaves child 1 pointing at parent 1 as before.
  EXPECT_EQ(Rows(child), (std::vector<std::string>{"1,1"}));
}

// G(id) <- P(id, g) <- C(id, p): deleting a G record cascades to P and from there to C; a refusing
// second level stops the first.
TEST_F(TableForeignKeyTest, CascadeOverTwoLevels) {
  TSQLMemLocalCursor& g = Create("G", Schema().Fields({"id"}).PrimaryKey("PKG", {"id"}));
  TSQLMemLocalCursor& p =
      Create("P", Schema().Fields({"id", "g"}).PrimaryKey("PKP", {"id"}).ForeignKey("FKP", {"g"}, "G", 0, 1, 1));
  TSQLMemLocalCursor& c =
      Create("C", Schema().Fields({"id", "p"}).PrimaryKey("PKC", {"id"}).ForeignKey("FKC", {"p"}, "P", 0, 1, 0));
  for (Integer id : {1, 2}) ASSERT_EQ(Insert(g, {id}), 0);
  for (const std::vector<Value>& row : {std::vector<Value>{10, 1}, {11, 1}, {20, 2}}) ASSERT_EQ(Insert(p, row), 0);
  for (const std::vector<Value>& row : {std::vector<Value>{100, 10}, {101, 11}, {102, 11}, {200, 20}})
    ASSERT_EQ(Insert(c, row), 0) << c.ErrorText;

  // Deleting G 1 removes P 10 and 11, and with them C 100, 101 and 102.
  ASSERT_EQ(Delete(g, "1"), 0) << g.ErrorText;
  EXPECT_EQ(Rows(g), (std::vector<std::string>{"2"}));
  EXPECT_EQ(Rows(p), (std::vector<std::string>{"20,2"}));
  EXPECT_EQ(Rows(c), (std::vector<std::string>{"200,20"}));

  // The key of G cascades into P.g (P's own key stays, so C is not touched).
  ASSERT_EQ(Update(g, "2", {3}), 0) << g.ErrorText;
  // P.g follows G from 2 to 3, while P's id stays 20, so C's refusing update action is never
  // reached.
  EXPECT_EQ(Rows(p), (std::vector<std::string>{"20,3"}));

  // A refusing action one level down refuses the whole delete.
  TSQLMemLocalCursor& d =
      Create("D", Schema().Fields({"id", "c"}).PrimaryKey("PKD", {"id"}).ForeignKey("FKD", {"c"}, "C", 0, 0, 0));
  ASSERT_EQ(Insert(d, {1, 200}), 0);
  EXPECT_EQ(Delete(g, "3"), -3);
  EXPECT_NE(g.ErrorText.find("Cannot delete record(s) in table 'C' - constraint foreign key 'FKD' in table 'D' violated"),
            std::string::npos)
      << g.ErrorText;
  // Nothing of the chain is deleted: G 3, P 20, C 200 and D 1 all remain.
  EXPECT_EQ(Rows(g), (std::vector<std::string>{"3"}));
  EXPECT_EQ(Rows(d), (std::vector<std::string>{"1,200"}));
}

// E(id, boss -> E.id): the deleting cursor is filtered; the children are selected through the table's
// own cursors, so its filter, bitmap and openness stay its own.
TEST_F(TableForeignKeyTest, SelfReferenceCascadesWithoutTakingTheCallersCursor) {
  TSQLMemLocalCursor& e =
      Create("E", Schema().Fields({"id", "boss"}).PrimaryKey("PKE", {"id"}).ForeignKey("FKE", {"boss"}, "E", 0, 1, 1));
  for (const std::vector<Value>& row :
       {std::vector<Value>{1, kNull}, {2, 1}, {3, 2}, {4, 1}, {5, kNull}, {6, kNull}, {7, 6}})
    ASSERT_EQ(Insert(e, row), 0) << e.ErrorText;
  // Boss 9 does not exist, so the record is refused like any child without a parent.
  EXPECT_EQ(Insert(e, {8, 9}), -8);

  // A second cursor on E whose filter lets only id 1 through; the delete is run through it to show
  // that the cascade does not use or reset it.
  TSQLMemLocalCursor& filtered = Open("E");
  auto onlyOne = std::make_unique<TSQLMemExpression>();
  onlyOne->BuildLocateCondition(&filtered, "id", Variant(1), false, false);
  // The raw pointer is kept before the move so that the filter's identity can be compared after
  // the delete.
  const TSQLMemExpression* filter = onlyOne.get();
  filtered.SetFilterExpression(std::move(onlyOne));
  ASSERT_EQ(filtered.GetRecordCount(), 1);
  // Deleting 1 cascades to 2 and 4, whose boss is 1, and from 2 on to 3.
  ASSERT_EQ(Delete(filtered, "1,-"), 0) << filtered.ErrorText;
  EXPECT_EQ(filtered.Open, 1);
  EXPECT_EQ(filtered.FilterExpression.get(), filter);
  EXPECT_EQ(filtered.GetRecordCount(), 0);
  // The unfiltered cursor e sees what remains after the cascade: 5, 6 and 7.
  EXPECT_EQ(Rows(e), (std::vector<std::string>{"5,-", "6,-", "7,6"}));

  // A key change cascades to the table's own children.
  ASSERT_EQ(Update(e, "6,-", {60, kNull}), 0) << e.ErrorText;
  EXPECT_EQ(Rows(e), (std::vector<std::string>{"5,-", "60,-", "7,60"}));

  // A record that is its own child, and two that are each other's: the delete ends.
  ASSERT_EQ(Update(e, "5,-", {5, 5}), 0) << e.ErrorText;
  ASSERT_EQ(Update(e, "60,-", {60, 7}), 0) << e.ErrorText;
  ASSERT_EQ(Delete(e, "5,5"), 0) << e.ErrorText;
  ASSERT_EQ(Delete(e, "7,60"), 0) << e.ErrorText;
  // The two deletes remove all three records, 5 on its own and 7 and 60 together.
  EXPECT_TRUE(Rows(e).empty());
}

TEST_F(TableForeignKeyTest, SelfReferenceSetsChildrenNull) {
  TSQLMemLocalCursor& e =
      Create("E", Schema().Fields({"id", "boss"}).PrimaryKey("PKE", {"id"}).ForeignKey("FKE", {"boss"}, "E", 0, 2, 0));
  for (const std::vector<Value>& row : {std::vector<Value>{1, kNull}, {2, 1}, {3, 1}, {4, 2}})
    ASSERT_EQ(Insert(e, row), 0) << e.ErrorText;
  ASSERT_EQ(Delete(e, "1,-"), 0) << e.ErrorText;
  // Only direct children of 1 lose their boss; 4 keeps boss 2.
  EXPECT_EQ(Rows(e), (std::vector<std::string>{"2,-", "3,-", "4,2"}));
  // Record 4 still refers to 2, so changing 2's key is refused.
  EXPECT_EQ(Update(e, "2,-", {20, kNull}), -2);
}

TEST_F(TableForeignKeyTest, AddingAForeignKeyChecksItAndTheRecords) {
  TSQLMemLocalCursor& p = Create("P", Schema().Fields({"k", "v"}).PrimaryKey("PK", {"k"}));
  Create("NoKey", Schema().Fields({"k"}));
  ASSERT_EQ(Insert(p, {1, 0}), 0);
  TSQLMemLocalCursor& c = Create("C", Schema().Fields({"id", "k"}).PrimaryKey("PKC", {"id"}));
  ASSERT_EQ(Insert(c, {1, 1}), 0);
  ASSERT_EQ(Insert(c, {2, 2}), 0);
  // Every key added here cascades on delete and on update.
  const auto add = [&c](const char* name, std::initializer_list<const char*> columns, const char* parent) {
    TSQLMemConstraintDefForeignKey key;
    Schema::Define(key, name, columns, parent, 0, 1, 1);
    c.AddForeignKey(key);
  };
  // The checks shown fail in turn on a name clash with PKC, an unknown column, a parent without
  // primary key, a column count of 2 against 1, and finally the child record with k = 2 that has
  // no parent.
  ExpectEngineError(
      [&] { add("PKC", {"k"}, "P"); }, SQLMemCode::TableDataAddForeignKeyCreateForeignKeyNameExists,
      "Cannot create foreign key 'PKC' in table 'C' - constraint with such name already exists - Native error: 11588");
  ExpectEngineError([&] { add("FK", {"x"}, "P"); }, SQLMemCode::TableDataAddForeignKeyCreateForeignKeyColumnNotFound,
                    "Cannot create foreign key 'FK' - column 'x' does not exist in table 'C' - Native error: 11587");
  ExpectEngineError([&] { add("FK", {"k"}, "NoKey"); }, SQLMemCode::TableDataValidateForeignKeyFKDefNoPrimaryKey,
                    "Invalid foreign key 'FK' definition in table 'C' - referenced table 'NoKey' has no primary key - "
                    "Native error: 11442");
  ExpectEngineError(
      [&] {
        add("FK", {"k", "id"}, "P");
      },
      SQLMemCode::TableDataValidateForeignKeyFKDefColumnCountMismatch,
      "Invalid foreign key 'FK' definition in table 'C' - referenced table 'P' has primary key that does not "
      "correspond foreign key by number of fields - Native error: 11443");
  ExpectEngineError([&] { add("FK", {"k"}, "P"); }, SQLMemCode::TableDataAddForeignKeyForeignKeyViolated,
                    Violation("FK", "C", SQLMemCode::TableDataAddForeignKeyForeignKeyViolated));
  // None of the refused attempts leaves a counterpart in P.
  EXPECT_EQ(ConstraintNames(p), (std::vector<std::string>{"PK"}));

  ASSERT_EQ(Insert(p, {2, 0}), 0);
  // With parent 2 inserted, both child records have a parent and the key is accepted.
  add("FK", {"k"}, "P");
  EXPECT_EQ(ConstraintNames(c), (std::vector<std::string>{"PKC", "FK"}));
  // Adding the key to C also adds a counterpart, here FK_Action, to P's constraints.
  EXPECT_EQ(ConstraintNames(p), (std::vector<std::string>{"PK", "FK_Action"}));
  EXPECT_EQ(Insert(c, {3, 3}), -8);
  // The cascade turns child 2's k from 2 into 4.
  ASSERT_EQ(Update(p, "2,0", {4, 0}), 0) << p.ErrorText;
  EXPECT_EQ(Rows(c), (std::vector<std::string>{"1,1", "2,4"}));

  // Built by hand and opened without setting Exclusive, so both schema changes below are refused.
  TSQLMemLocalCursor reader;
  reader.Session = &session;
  reader.InMemory = 1;
  reader.TableName = "C";
  reader.OpenTable(nullptr, nullptr, nullptr);
  TSQLMemConstraintDefForeignKey key;
  Schema::Define(key, "FK2", {"k"}, "P", 0, 4, 4);
  ExpectEngineError([&] { reader.AddForeignKey(key); }, SQLMemCode::LocalCursorAddForeignKeyTableNotExclusive,
                    "Error - table 'C' is not opened in exclusive mode - Native error: 11583");
  ExpectEngineError([&] { reader.DropConstraint("FK", false, false); },
                    SQLMemCode::LocalCursorDropConstraintTableNotExclusive,
                    "Error - table 'C' is not opened in exclusive mode - Native error: 11486");
}

TEST_F(TableForeignKeyTest, DroppingTakesTheCounterpartAlong) {
  TSQLMemLocalCursor& p = Create("P", Schema().Fields({"k"}).PrimaryKey("PK", {"k"}));
  TSQLMemLocalCursor& c =
      Create("C", Schema().Fields({"id", "k"}).PrimaryKey("PKC", {"id"}).ForeignKey("FK", {"k"}, "P", 0, 0, 0));
  // Creating C with its key put the counterpart FK_Action into P.
  EXPECT_EQ(ConstraintNames(p), (std::vector<std::string>{"PK", "FK_Action"}));

  ExpectEngineError([&] { c.DropConstraint("Nope", false, false); },
                    SQLMemCode::TableDataDropConstraintConstraintDoesNotExist,
                    "Error - constraint 'Nope' does not exist in table 'C' - Native error: 11482");
  // The foreign key takes its action in the parent along, and the other way round.
  c.DropConstraint("FK", false, false);
  EXPECT_EQ(ConstraintNames(c), (std::vector<std::string>{"PKC"}));
  EXPECT_EQ(ConstraintNames(p), (std::vector<std::string>{"PK"}));
  // With the key gone, k = 9 needs no parent.
  EXPECT_EQ(Insert(c, {1, 9}), 0) << c.ErrorText;
  ASSERT_EQ(Delete(c, "1,9"), 0);

  TSQLMemConstraintDefForeignKey key;
  Schema::Define(key, "FK", {"k"}, "P", 0, 0, 0);
  c.AddForeignKey(key);
  // Dropping the counterpart from the parent also removes the key from the child.
  p.DropConstraint("FK_Action", false, false);
  EXPECT_EQ(ConstraintNames(c), (std::vector<std::string>{"PKC"}));
  // After the drop P has no foreign key ties left.
  EXPECT_FALSE(p.TableData()->HasForeignKeys());

  // A referenced primary key goes only with force, and takes the foreign keys with it.
  c.AddForeignKey(key);
  ExpectEngineError([&] { p.DropConstraint("PK", false, false); },
                    SQLMemCode::TableDataDropConstraintCannotDeleteReferencedPrimaryKey,
                    "Cannot delete constraint primary key 'PK' in table 'P' - foreign key(s) referencing this table "
                    "exists - Native error: 11483");
  // The last argument, true here, forces the drop; the primary key goes with its index and C's
  // foreign key.
  p.DropConstraint("PK", false, true);
  EXPECT_TRUE(ConstraintNames(p).empty());
  EXPECT_EQ(p.TableData()->IndexManager()->IndexDefs.GetCount(), 0);
  EXPECT_EQ(ConstraintNames(c), (std::vector<std::string>{"PKC"}));
}

TEST_F(TableForeignKeyTest, RenamingAndDeletingRelatedTables) {
  // Tables are renamed and deleted while no cursor holds them open.
  const auto make = [this](const char* name, const Schema& schema) {
    NewCursor(name).CreateTable(schema.fields, schema.indexes, schema.constraints);
  };
  make("P", Schema().Fields({"k"}).PrimaryKey("PK", {"k"}));
  // The key's name starts with a prefix that, as checked below, is gone after the rename.
  make("C", Schema().Fields({"id", "k"}).PrimaryKey("PKC", {"id"}).ForeignKey("SQLMemFKTNP_FK", {"k"}, "P", 0, 1, 1));
  // S refers to itself, so after the rename both its key and its counterpart must name T.
  make("S", Schema().Fields({"id", "up"}).PrimaryKey("PKS", {"id"}).ForeignKey("FKS", {"up"}, "S", 0, 1, 1));

  NewCursor("P").RenameTable("Q");
  NewCursor("S").RenameTable("T");
  {
    TSQLMemLocalCursor& q = Open("Q");
    TSQLMemLocalCursor& c = Open("C");
    TSQLMemLocalCursor& t = Open("T");
    // The other table's name follows the rename, and the temporary prefix is gone on both sides.
    EXPECT_EQ(ConstraintNames(c), (std::vector<std::string>{"PKC", "FK"}));
    EXPECT_EQ(ConstraintNames(q), (std::vector<std::string>{"PK", "FK_Action"}));
    const auto& key = static_cast<const TSQLMemConstraintDefForeignKey&>(
        c.TableData()->ConstraintManager()->ConstraintDefs.GetConstraintDef(1));
    // C's key names the renamed parent Q.
    EXPECT_EQ(key.RelatedTableName, "Q");
    EXPECT_EQ(key.RelatedConstraintName, "FK_Action");
    const auto& action = static_cast<const TSQLMemConstraintDefForeignKeyAction&>(
        q.TableData()->ConstraintManager()->ConstraintDefs.GetConstraintDef(1));
    EXPECT_EQ(action.RelatedTableName, "C");
    EXPECT_EQ(action.RelatedConstraintName, "FK");
    // Entries 1 and 2 of T are its key and its counterpart; both name T.
    for (Integer i : {1, 2}) {
      const auto& self = static_cast<const TSQLMemConstraintDefForeignKeyAction&>(
          t.TableData()->ConstraintManager()->ConstraintDefs.GetConstraintDef(i));
      EXPECT_EQ(self.RelatedTableName, "T");
    }
    // The renamed parent still serves its children.
    ASSERT_EQ(Insert(q, {1}), 0);
    // Key 2 has no parent in Q, so the insert is refused.
    EXPECT_EQ(Insert(c, {1, 2}), -8);
    ASSERT_EQ(Insert(c, {1, 1}), 0) << c.ErrorText;
    ASSERT_EQ(Update(q, "1", {3}), 0) << q.ErrorText;
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"1,3"}));
    // All three cursors are closed, so the schema changes below find no cursor holding the tables
    // open.
    for (TSQLMemLocalCursor* cursor : {&q, &c, &t}) cursor->CloseTable();
  }

  // The key's field keeps its name, and a parent with a delete action on its children is not emptied.
  ExpectEngineError(
      [&] { NewCursor("C").RenameField("k", "kk"); }, SQLMemCode::TableDataRenameFieldCannotRenameForeignKeyField,
      "Cannot rename field 'k' in table 'C' - foreign key 'FK' includes this field - Native error: 11488");
  // C's key cascades on delete, so Q may not be emptied.
  ExpectEngineError([&] { NewCursor("Q").EmptyTable(); },
                    SQLMemCode::MemoryTableDataEmptyTableCannotEmptyReferencedTable,
                    "Cannot empty table 'Q' - foreign key(s) with delete action referencing this table exists - Native "
                    "error: 11494");

  // A foreign key named only by the prefix cannot lose it.
  make("X", Schema().Fields({"k"}).ForeignKey("SQLMemFKTNP_", {"k"}, "Q", 0, 4, 4));
  // Renaming X is refused because its key's name would be empty without the prefix.
  ExpectEngineError([&] { NewCursor("X").RenameTable("Y"); },
                    SQLMemCode::WithoutTemporaryPrefixInvalidForeignKeyTemporaryName,
                    "Invalid foreign key tempoaray name = SQLMemFKTNP_ - Native error: 11585");

  // A table tied by foreign keys is deleted only with them; its counterparts go along.
  ExpectEngineError([&] { NewCursor("C").DeleteTable(false); },
                    SQLMemCode::TableDataDeleteTableDeleteTableViolatesForeignKeys,
                    "Cannot delete table 'C' - foreign key constraint(s) violated - Native error: 11481");
  // With true the delete goes through and C's counterpart in Q is removed.
  NewCursor("C").DeleteTable(true);
  TSQLMemLocalCursor& q = Open("Q");
  EXPECT_EQ(ConstraintNames(q).front(), "PK");
  // Q keeps PK and the counterpart of X's key.
  EXPECT_EQ(ConstraintNames(q).size(), 2u);  // X's action stays
  NewCursor("T").DeleteTable(true);
}

// Both sides of a foreign key travel in their tables' streams: saved, deleted and loaded again, the
// tables check and act as before.
TEST_F(TableForeignKeyTest, ForeignKeysSurviveTheTableStream) {
  {
    TSQLMemLocalCursor& p = Create("P", Schema().Fields({"k"}).PrimaryKey("PK", {"k"}));
    TSQLMemLocalCursor& c =
        Create("C", Schema().Fields({"id", "k"}).PrimaryKey("PKC", {"id"}).ForeignKey("FK", {"k"}, "P", 1, 1, 2));
    for (Integer k : {1, 2}) ASSERT_EQ(Insert(p, {k}), 0);
    for (Integer k : {1, 2}) ASSERT_EQ(Insert(c, {k, k}), 0);
    // Both tables are closed before the streams are written.
    p.CloseTable();
    c.CloseTable();
  }
  TMemoryStream parentFile, childFile;
  NewCursor("P").SaveTableToStream(parentFile, 1, 9, 2097152, false, false);
  NewCursor("C").SaveTableToStream(childFile, 0, 1, 2097152, false, false);
  // The deletes are forced since the two tables are tied by the key.
  NewCursor("C").DeleteTable(true);
  NewCursor("P").DeleteTable(true);
  for (TMemoryStream* file : {&parentFile, &childFile}) {
    // Each stream is rewound before loading; the parent is loaded before the child.
    file->SetPosition(0);
    NewCursor("").LoadTableFromStream(*file);
  }

  TSQLMemLocalCursor& p = Open("P");
  TSQLMemLocalCursor& c = Open("C");
  EXPECT_EQ(ConstraintNames(p), (std::vector<std::string>{"PK", "FK_Action"}));
  EXPECT_EQ(ConstraintNames(c), (std::vector<std::string>{"PKC", "FK"}));
  const auto& key =
      static_cast<const TSQLMemConstraintDefForeignKey&>(c.TableData()->ConstraintManager()->ConstraintDefs.GetConstraintDef(1));
  EXPECT_EQ(key.RelatedTableName, "P");
  EXPECT_EQ(key.RelatedConstraintName, "FK_Action");
  EXPECT_EQ(key.MatchType, 1);
  // Key 9 has no parent in the loaded P, so the check still refuses it.
  EXPECT_EQ(Insert(c, {3, 9}), -8);
  EXPECT_EQ(c.ErrorText, Violation("FK", "C", SQLMemCode::BaseConstraintManagerCheckRecordForeignKeyViolated));
  // The cascade removes child 1 and leaves child 2.
  ASSERT_EQ(Delete(p, "1"), 0) << p.ErrorText;
  EXPECT_EQ(Rows(c), (std::vector<std::string>{"2,2"}));
  ASSERT_EQ(Update(p, "2", {5}), 0) << p.ErrorText;
  // Set null on update empties child 2's k after P's key moves from 2 to 5.
  EXPECT_EQ(Rows(c), (std::vector<std::string>{"2,-"}));
}

}  // namespace

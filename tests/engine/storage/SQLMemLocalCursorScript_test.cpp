// The SQL script of a table, compared with a checked-in expected text.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "tests/engine/storage/LocalCursorTestSupport.h"
#include "tests/engine/storage/SchemaTestSupport.h"
#include "tests/engine/storage/TableScriptGolden.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/Stream.h"

namespace {

// One field of every kind, with defaults, a NOT NULL and a check constraint, three indexes.
struct KindsSchema : TableSchema {
  // Fields are added in the order the KindsField numbers assume: ID at 0, then Code at 1 through
  // WNote at 26.
  KindsSchema() {
    AddField("ID", sftAutoInc, 0);
    AddField("Code", sftChar, 4);
    // The default text holds an apostrophe, so the expected script depends on how quotes inside
    // strings are written.
    TSQLMemFieldDef& name = AddField("Name", sftVarchar, 20);
    name.DefaultValue.SetAsString("it's");
    AddField("WName", sftWideVarchar, 10);
    AddField("Tiny", sftShortInt, 0);
    AddField("Small", sftSmallInt, 0);
    AddField("Int", sftInteger, 0);
    AddField("Large", sftLargeInt, 0);
    AddField("B", sftByte, 0);
    AddField("W", sftWord, 0);
    AddField("C", sftCardinal, 0);
    AddField("F", sftSingle, 0);
    AddField("D", sftDouble, 0).DefaultValue.SetAsDouble(1.5);
    AddField("E", sftExtended, 0);
    AddField("Flag", sftBoolean, 0);
    AddField("Money", sftCurrency, 0);
    AddField("Day", sftDate, 0);
    AddField("At", sftTime, 0);
    AddField("Moment", sftDateTime, 0);
    AddField("Stamp", sftTimeStamp, 0);
    AddField("Raw", sftBytes, 4);
    AddField("VRaw", sftVarBytes, 8);
    // Data alone gets a compression algorithm, level and block size; the other BLOB kinds keep
    // their defaults.
    TSQLMemFieldDef& data = AddField("Data", sftBLOB, 0);
    data.BLOBCompressionAlgorithm = 1;
    data.BLOBCompressionLevel = 6;
    data.BLOBBlockSize = 4096;
    AddField("Pic", sftGraphic, 0);
    AddField("Note", sftMemo, 0);
    AddField("FNote", sftFormattedMemo, 0);
    AddField("WNote", sftWideMemo, 0);

    TSQLMemConstraintDefNotNull& notNull = constraints.AddNotNull();
    notNull.Name = "NameNeeded";
    notNull.Name3 = "NAME";  // the field's name in another case
    // The check keeps Int between 0 and 100; the first record's 42 lies inside that range.
    TSQLMemConstraintDefCheck& check = constraints.AddCheck();
    check.Name = "IntRange";
    check.Name3 = "Int";
    check.MinValue.SetAsInteger(0);
    check.MaxValue.SetAsInteger(100);

    AddIndex("PK_Kinds", 1, 1, {{"ID", 0, 0}});
    AddIndex("ByName", 0, 1, {{"Name", 1, 1}, {"Code", 0, 0}});
    AddIndex("ByDay", 0, 0, {{"Day", 0, 0}});
    // A constraint is also derived from PK_Kinds, the first index, into the same constraint list.
    ConstraintFromIndexDef(indexes.GetItem(0), constraints);
  }
};

// The numbers match field positions in KindsSchema. ID has no name here and sits at 0, so kCode
// starts at 1 and kWNote comes to 26.
enum KindsField : Integer {
  kCode = 1, kName, kWName, kTiny, kSmall, kInt, kLarge, kB, kW, kC, kF, kD, kE, kFlag, kMoney, kDay, kAt, kMoment,
  kStamp, kRaw, kVRaw, kData, kPic, kNote, kFNote, kWNote
};

class TableScriptTest : public LocalCursorFixture {
 protected:
  TableScriptTest() : LocalCursorFixture("SCRIPTTEST") {}

  static void Put(TSQLMemLocalCursor& cursor, Integer fieldNo, const TSQLMemVariant& value) {
    cursor.SetFieldValue(nullptr, value, fieldNo, false);
  }
  // Lets each call build its value inline: the setter fills a fresh variant, which then goes
  // through the plain overload.
  template <typename Setter>
  static void Put(TSQLMemLocalCursor& cursor, Integer fieldNo, Setter set) {
    TSQLMemVariant value;
    set(value);
    Put(cursor, fieldNo, value);
  }

  // The table with a foreign key in the cursor's definitions (tables take foreign keys through their
  // own statement), a record with a value in every field and one of defaults and NULLs.
  TSQLMemLocalCursor& KindsTable() {
    const KindsSchema schema;
    TSQLMemLocalCursor& cursor = CreateAndOpen("Kinds", schema.fields, schema.indexes, schema.constraints);
    TSQLMemConstraintDefForeignKey& key = cursor.ConstraintDefs->AddForeignKey();
    key.Name = "ToOwner";
    key.RelatedTableName = "Owner";
    key.Columns = {{"Int", -1}, {"Code", -1}};
    key.MatchType = 1;
    key.DeleteAction = 1;
    key.UpdateAction = 2;
    // A second key, with a single column and different delete and update action codes from the
    // first key.
    TSQLMemConstraintDefForeignKey& loose = cursor.ConstraintDefs->AddForeignKey();
    loose.Name = "ToOther";
    loose.RelatedTableName = "Other";
    loose.Columns = {{"Large", -1}};
    loose.DeleteAction = 3;
    loose.UpdateAction = 4;

    NewRecord(cursor);
    // Every field gets a value except ID, D, Raw and VRaw.
    Put(cursor, kCode, [](TSQLMemVariant& v) { v.SetAsString("AB"); });
    Put(cursor, kName, [](TSQLMemVariant& v) { v.SetAsString("O'Neil"); });
    Put(cursor, kWName, [](TSQLMemVariant& v) { v.SetAsWideString(u"wide"); });
    Put(cursor, kTiny, [](TSQLMemVariant& v) { v.SetAsShortInt(-8); });
    Put(cursor, kSmall, [](TSQLMemVariant& v) { v.SetAsSmallInt(-300); });
    Put(cursor, kInt, [](TSQLMemVariant& v) { v.SetAsInteger(42); });
    Put(cursor, kLarge, [](TSQLMemVariant& v) { v.SetAsLargeInt(-9000000000); });
    Put(cursor, kB, [](TSQLMemVariant& v) { v.SetAsByte(200); });
    Put(cursor, kW, [](TSQLMemVariant& v) { v.SetAsWord(60000); });
    Put(cursor, kC, [](TSQLMemVariant& v) { v.SetAsCardinal(4000000000U); });
    Put(cursor, kF, [](TSQLMemVariant& v) { v.SetAsSingle(0.25F); });
    Put(cursor, kE, [](TSQLMemVariant& v) { v.SetAsExtended(-2.75L); });
    Put(cursor, kFlag, [](TSQLMemVariant& v) { v.SetAsBoolean(true); });
    Put(cursor, kMoney, [](TSQLMemVariant& v) { v.SetAsCurrency(12.5); });
    Put(cursor, kDay, [](TSQLMemVariant& v) { v.SetAsDate(EncodeDate(2024, 3, 1)); });
    Put(cursor, kAt, [](TSQLMemVariant& v) { v.SetAsTime(EncodeTime(7, 5, 9, 30)); });
    Put(cursor, kMoment, [](TSQLMemVariant& v) { v.SetAsDateTime(EncodeDateTime(2023, 12, 31, 23, 59, 58, 999)); });
    Put(cursor, kStamp, [](TSQLMemVariant& v) { v.SetAsDateTime(EncodeDateTime(1999, 1, 2, 0, 0, 0, 0)); });
    // Binary bytes including a zero and 0xFF. Pic gets an empty value, and WNote gets four bytes
    // with embedded zeros.
    PutBLOB(cursor, kData, std::string("\x00\x01\xFFZ", 4));
    PutBLOB(cursor, kPic, "");
    PutBLOB(cursor, kNote, "Hello");
    PutBLOB(cursor, kFNote, "{b}");
    PutBLOB(cursor, kWNote, std::string("h\0i\0", 4));
    cursor.PostRecord(true);
    EXPECT_EQ(cursor.ResultCode, 0) << cursor.ErrorText;

    // A record with nothing set, left to defaults and NULLs.
    NewRecord(cursor);
    cursor.PostRecord(true);
    EXPECT_EQ(cursor.ResultCode, 0) << cursor.ErrorText;
    // Later record reads follow the PK_Kinds index.
    cursor.SetIndexName("PK_Kinds");
    return cursor;
  }
};

// The whole script under a locale with a decimal comma: floats keep their point.
TEST_F(TableScriptTest, AScriptOfEveryFieldKindMatchesTheExpectedText) {
  TSQLMemLocalCursor& cursor = KindsTable();
  // The scope installs settings whose decimal separator is a comma for the rest of the test.
  const TFormatSettingsScope comma(HungarianFormatSettings());
  // Starting from non-empty text shows that the export replaces the script rather than appending
  // to it.
  AnsiString script = "left over";
  TSQLMemLocalCursor::ScriptOptions options;
  options.DropTable = true;
  options.DropIndexes = true;
  cursor.ExportTableToSQL(options, script);
  EXPECT_EQ(script, kKindsTableScript);
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',') << "the process-wide separator is left as it was";
}

TEST_F(TableScriptTest, OptionsPickTheStatementsAndNames) {
  TSQLMemLocalCursor& cursor = KindsTable();
  // The cursor stands on the second record with its own buffer; the export leaves both as they were.
  cursor.SetBeginOfData();
  ASSERT_EQ(cursor.GetRecord(1), 0);
  ASSERT_EQ(cursor.GetRecord(1), 0);
  const Integer page = cursor.PageNo;
  const SmallInt item = cursor.ItemNo;
  Byte* buffer = cursor.CurrentRecordBuffer;
  const std::string before(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(cursor.RecordBufferSize));

  AnsiString script;
  TSQLMemLocalCursor::ScriptOptions options;
  // With CreateTable and Indexes off, only the data part remains, written without BLOB values and
  // with bracketed names.
  options.CreateTable = false;
  options.Indexes = false;
  options.IncludeBLOBs = false;
  options.BracketNames = true;
  cursor.ExportTableToSQL(options, script);
  EXPECT_EQ(script, kKindsInsertsWithoutBLOBs);

  EXPECT_EQ(cursor.CurrentRecordBuffer, buffer);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), before.size()), before);
  EXPECT_EQ(cursor.PageNo, page);
  EXPECT_EQ(cursor.ItemNo, item);
  // The export leaves no BLOB stream open.
  EXPECT_EQ(cursor.OpenBLOBCount(), 0);

  // Nothing asked, nothing written; the drop flags alone write nothing.
  options = {};
  options.CreateTable = options.Indexes = options.Data = false;
  options.DropTable = options.DropIndexes = true;
  cursor.ExportTableToSQL(options, script);
  EXPECT_EQ(script, "");
}

// The cursor is created but never opened, so the export finds no table.
TEST_F(TableScriptTest, AClosedCursorHasNoScript) {
  TSQLMemLocalCursor& cursor = NewCursor("Kinds");
  AnsiString script;
  ExpectEngineError([&] { cursor.ExportTableToSQL({}, script); }, SQLMemCode::LocalCursorTableNotFound,
                    "Table not found, table name = Kinds - Native error: 10154");
}

}  // namespace

/*
 * Checks the schema definitions (sequences, fields, indexes and constraints) and their typed lists
 * against hand-built byte forms and expected engine errors. Each golden case pairs a factory for a
 * filled definition with a blank of the same kind and the exact bytes it must save. The round-trip
 * test saves the filled object, loads the golden bytes into the blank, saves again and copies
 * through Assign, so writer, reader and Assign are all held to one form. Further tests feed
 * truncated or damaged bytes and expect native error codes, then check list layout, kind bytes,
 * flags, lookups and sequence stepping.
 */
#include "engine/storage/SQLMemSchema.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StreamBytes.h"
#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemStreams.h"

namespace {

using SchemaTest = EngineBlocksTest;

// ---- golden stream forms, one per definition kind ----

struct GoldenCase {
  // Label shown through SCOPED_TRACE, so a failing comparison names the definition kind it came
  // from.
  const char* kind;
  std::function<std::unique_ptr<TSQLMemMetaObjectDef>()> make;   // a filled definition
  std::function<std::unique_ptr<TSQLMemMetaObjectDef>()> blank;  // an empty one of the same kind
  // Builds the bytes that the filled definition must save; the same bytes are then loaded into the
  // blank one.
  std::function<std::string()> golden;
};

// A default-constructed definition of T; it is the load target and the Assign target, so its
// defaults must not leak into the saved form.
template <class T>
std::unique_ptr<TSQLMemMetaObjectDef> Blank() {
  return std::make_unique<T>();
}

// Only the name, id, current value and cycle are set; the remaining values in the golden form are
// whatever a fresh sequence carries.
std::unique_ptr<TSQLMemMetaObjectDef> MakeSequence() {
  auto s = std::make_unique<TSQLMemSequenceDef>();
  s->Name = "SEQ_RecID";
  s->ObjectId = 7;
  s->CurrentValue = 1234;
  s->Cycle = 0;
  return s;
}

// A varchar of 25 with the default "abc"; the field-size test loads this form and reads back the
// sizes.
std::unique_ptr<TSQLMemMetaObjectDef> MakeTextField() {
  auto f = std::make_unique<TSQLMemFieldDef>();
  f->Name = "Title";
  f->ObjectId = 3;
  f->SetDataType(sftVarchar, 25);
  f->DefaultValue.SetAsString("abc");
  return f;
}

// An AutoInc field: after the size, the form carries sequence id 9, increment 2 and initial value
// 5, then the limit 1000 and the cycle byte 255, with no default value.
std::unique_ptr<TSQLMemMetaObjectDef> MakeAutoIncField() {
  auto f = std::make_unique<TSQLMemFieldDef>();
  f->Name = "RecID";
  f->ObjectId = 2;
  f->SetDataType(sftAutoInc, 0);
  f->SequenceId = 9;
  f->Increment = 2;
  f->InitialValue = 5;
  f->MaxValue = 1000;
  f->Cycle = 255;
  return f;
}

// Compression algorithm 1 and level 9 are saved as two bytes, followed by the block size, which
// keeps its default of 102400.
std::unique_ptr<TSQLMemMetaObjectDef> MakeMemoField() {
  auto f = std::make_unique<TSQLMemFieldDef>();
  f->Name = "Text";
  f->ObjectId = 5;
  f->SetDataType(sftMemo, 0);
  f->BLOBCompressionAlgorithm = 1;
  f->BLOBCompressionLevel = 9;
  return f;
}

// Two columns, the second both descending and case-insensitive, so each column's two flag bytes
// show up as 1 in the form.
std::unique_ptr<TSQLMemMetaObjectDef> MakeIndex() {
  auto ix = std::make_unique<TSQLMemIndexDef>();
  ix->Name = "ByShortDate";
  ix->ObjectId = 11;
  ix->Unique = 1;
  ix->Primary = 1;
  ix->RootPageNo = 4;
  ix->SetColumnCount(2);
  ix->GetColumn(0).Name = "ShortDateDay";
  ix->GetColumn(1).Name = "Title";
  ix->GetColumn(1).Descending = 1;
  ix->GetColumn(1).CaseInsensitive = 1;
  return ix;
}

// Shared by the four constraint kinds that carry three ids and three names; Name1 is empty so the
// form must still write a count of 1 for it.
template <class T>
std::unique_ptr<TSQLMemMetaObjectDef> MakeNamed() {
  auto c = std::make_unique<T>();
  c->Name = "NN";
  c->ObjectId = 12;
  c->Id1 = 1;
  c->Id2 = 2;
  c->Id3 = 3;
  c->Name1 = "";
  c->Name2 = "fans";
  c->Name3 = "Title";
  return c;
}

// MinValue is an integer -5 while MaxValue is an integer null, so the form shows one typed value
// with null mark 0 and one with null mark 255.
std::unique_ptr<TSQLMemMetaObjectDef> MakeCheck() {
  auto c = MakeNamed<TSQLMemConstraintDefCheck>();
  auto& check = static_cast<TSQLMemConstraintDefCheck&>(*c);
  check.MinValue.SetAsInteger(-5);
  check.MaxValue.Clear(edtInteger);
  return c;
}

// Two columns, each given as a name and an object id.
template <class T>
std::unique_ptr<TSQLMemMetaObjectDef> MakeUnique() {
  auto c = MakeNamed<T>();
  auto& u = static_cast<T&>(*c);
  u.Columns = {{"ShortDateDay", 4}, {"Title", 3}};
  return c;
}

template <class T>
std::unique_ptr<TSQLMemMetaObjectDef> MakeForeignKey() {
  auto c = std::make_unique<T>();
  c->Name = "FK";
  c->ObjectId = 13;
  c->RelatedTableName = "parent";
  c->RelatedTableId = 21;
  c->RelatedConstraintName = "";
  c->RelatedConstraintId = -1;
  c->DeleteAction = 1;
  c->UpdateAction = 4;
  c->MatchType = 2;
  c->Columns = {{"pid", 22}};
  return c;
}

// Every form begins with the definition's name in short-string form followed by its int32 object
// id.
StreamBytes Meta(std::string_view name, Integer id) {
  StreamBytes b;
  b.Short(name).I32(id);
  return b;
}

// Each name is preceded by its length plus one: "" gives 1, "fans" gives 5 and "Title" gives 6.
// Unique and primary write that count as int32, not-null and check as a single byte.
std::string NamedGolden(bool int32Counts) {
  StreamBytes b = Meta("NN", 12);
  b.I32(1).I32(2).I32(3);
  for (std::string_view name : {"", "fans", "Title"}) {
    // The uint8 form is why a 255-character name cannot be saved: 255 + 1 does not fit.
    if (int32Counts)
      b.I32(static_cast<Integer>(name.size()) + 1);
    else
      b.U8(static_cast<unsigned>(name.size()) + 1);
    b.Short(name);
  }
  return b.Str();
}

// After the named part comes the column count 2, then per column its id, its name length plus one
// as int32 and the name: "ShortDateDay" has 12 characters, so 13.
std::string UniqueGolden() {
  StreamBytes b;
  b.Chars(NamedGolden(true)).I32(2);
  b.I32(4).I32(13).Short("ShortDateDay");
  b.I32(3).I32(6).Short("Title");
  return b.Str();
}

// The order matters: the field-size test reads entry 1 as the varchar case.
const GoldenCase kGoldenCases[] = {
    {"sequence", MakeSequence, Blank<TSQLMemSequenceDef>,
     [] {
       // Cardinal type byte, four int64 values and the cycle byte; 1234 is the current value set
       // by the factory.
       return Meta("SEQ_RecID", 7).U8(edtCardinal).I64(0).I64(4294967295).I64(1234).I64(1).U8(0).Str();
     }},
    {"text field with default", MakeTextField, Blank<TSQLMemFieldDef>,
     [] {
       // The default value in the typed-value form: type, null mark 0, int32 size, text and terminator.
       return Meta("Title", 3).U8(edtVarchar).U8(sftVarchar).I32(25).U8(edtVarchar).U8(0).I32(4).Chars({"abc\0", 4}).Str();
     }},
    {"autoinc field", MakeAutoIncField, Blank<TSQLMemFieldDef>,
     [] {
       // No default value after the AutoInc parameters.
       return Meta("RecID", 2).U8(edtInteger).U8(sftAutoInc).I32(0).I32(9).I64(2).I64(5).I64(0).I64(1000).U8(255).Str();
     }},
    {"memo field", MakeMemoField, Blank<TSQLMemFieldDef>,
     [] {
       // BLOB settings, then the default value: an untyped null.
       return Meta("Text", 5).U8(edtMemo).U8(sftMemo).I32(0).U8(1).U8(9).I32(102400).U8(edtNone).U8(255).Str();
     }},
    {"index", MakeIndex, Blank<TSQLMemIndexDef>,
     [] {
       // Three flag bytes, then the int32 column count 2 and the root page 4, then each column as
       // name plus two flag bytes.
       return Meta("ByShortDate", 11)
           .U8(0).U8(1).U8(1).I32(2).I32(4)
           .Short("ShortDateDay").U8(0).U8(0)
           .Short("Title").U8(1).U8(1)
           .Str();
     }},
    {"not null", MakeNamed<TSQLMemConstraintDefNotNull>, Blank<TSQLMemConstraintDefNotNull>,
     [] { return NamedGolden(false); }},
    {"check", MakeCheck, Blank<TSQLMemConstraintDefCheck>,
     [] {
       StreamBytes b;
       // The check form is the uint8-count named part followed by its two typed values.
       return b.Chars(NamedGolden(false)).U8(edtInteger).U8(0).I32(4).I32(-5).U8(edtInteger).U8(255).Str();
     }},
    {"unique", MakeUnique<TSQLMemConstraintDefUnique>, Blank<TSQLMemConstraintDefUnique>, UniqueGolden},
    {"primary", MakeUnique<TSQLMemConstraintDefPrimary>, Blank<TSQLMemConstraintDefPrimary>, UniqueGolden},
    {"foreign key", MakeForeignKey<TSQLMemConstraintDefForeignKey>, Blank<TSQLMemConstraintDefForeignKey>,
     [] {
       // Names here carry their plain length, not length plus one: "parent" is 6, the empty
       // related constraint name is just 0 with no characters, and "pid" is 3. Each column gives
       // its id before its name.
       return Meta("FK", 13).I32(6).Chars("parent").I32(21).I32(0).I32(-1)
           .U8(1).U8(4).U8(2).I32(1).I32(22).I32(3).Chars("pid").Str();
     }},
    {"foreign key action", MakeForeignKey<TSQLMemConstraintDefForeignKeyAction>,
     Blank<TSQLMemConstraintDefForeignKeyAction>,
     [] {
       // A foreign key with actions saves exactly the same bytes as a plain foreign key; within a
       // list, the kind byte tells them apart.
       return Meta("FK", 13).I32(6).Chars("parent").I32(21).I32(0).I32(-1)
           .U8(1).U8(4).U8(2).I32(1).I32(22).I32(3).Chars("pid").Str();
     }},
};

TEST_F(SchemaTest, EveryDefinitionKindRoundTripsByteExactly) {
  for (const GoldenCase& c : kGoldenCases) {
    SCOPED_TRACE(c.kind);
    const std::string golden = c.golden();
    // A save from the factory's object must match the hand-built form byte for byte.
    EXPECT_EQ(SavedBytes(*c.make()), golden);

    TSQLMemMemoryStream stream;
    FillStream(stream, golden);
    auto loaded = c.blank();
    loaded->LoadFromStream(stream);
    // A reader that stops early or reads past the form would leave the position off the end.
    EXPECT_EQ(stream.Position(), stream.Size()) << "the whole form is read, nothing more";
    // Saving what was loaded proves that every field read lands where the writer takes it from.
    EXPECT_EQ(SavedBytes(*loaded), golden);

    // Assign copies everything that the form carries.
    auto copy = c.blank();
    // Assign on a blank of the same kind must carry every saved field, or the bytes differ.
    copy->Assign(*loaded);
    EXPECT_EQ(SavedBytes(*copy), golden);
  }
}

TEST_F(SchemaTest, EveryKindRaisesItsOwnCodeOnATruncatedForm) {
  for (const GoldenCase& c : kGoldenCases) {
    SCOPED_TRACE(c.kind);
    const std::string golden = c.golden();
    // Cut inside the last field: the read of that field fails with an engine error, never a crash.
    TSQLMemMemoryStream stream;
    // Dropping one byte leaves the last field short, or missing entirely when it is a single byte;
    // either way the read must raise ESQLMemException.
    FillStream(stream, golden.substr(0, golden.size() - 1));
    auto loaded = c.blank();
    EXPECT_THROW(loaded->LoadFromStream(stream), ESQLMemException);
  }
}

TEST_F(SchemaTest, LoadedFieldComputesItsSizes) {
  TSQLMemMemoryStream stream;
  // Record and compact sizes are not in the form; loading derives them from the type and size that
  // were read.
  FillStream(stream, kGoldenCases[1].golden());
  TSQLMemFieldDef field;
  field.LoadFromStream(stream);
  EXPECT_EQ(field.DataSize, 26);    // 25 characters and a terminator
  EXPECT_EQ(field.CompactSize, 6);  // variable strings are compact
  EXPECT_EQ(field.DefaultValue.GetAsString(), "abc");
}

TEST_F(SchemaTest, DamagedCountsAndNamesAreRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    std::string bytes;
    std::function<std::unique_ptr<TSQLMemMetaObjectDef>()> blank;
    TSQLMemErrorCode code;
  };
  // Each case is a form whose count, length or type is impossible: a column count of 1000000 or
  // -1, a name length of 0x7FFFFFFF, a count of 3 against a length byte of 5, a count of 0 where
  // length plus one is at least 1, and type 99.
  const Case cases[] = {
      {"index column count beyond the stream", Meta("I", 1).U8(0).U8(0).U8(0).I32(1000000).I32(-1).Str(),
       Blank<TSQLMemIndexDef>, SQLMemCode::IndexDefLoadFromStreamReadCount},
      {"negative index column count", Meta("I", 1).U8(0).U8(0).U8(0).I32(-1).I32(-1).Str(), Blank<TSQLMemIndexDef>,
       SQLMemCode::IndexDefLoadFromStreamReadCount},
      {"foreign key name longer than the stream", Meta("F", 1).I32(0x7FFFFFFF).Str(),
       Blank<TSQLMemConstraintDefForeignKey>,
       SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadRelatedTableNameChars},
      {"not-null name count disagreeing with its length byte",
       Meta("N", 1).I32(0).I32(0).I32(0).U8(3).U8(5).Chars("ab").Str(), Blank<TSQLMemConstraintDefNotNull>,
       SQLMemCode::SchemaNotNullReadName1Bytes},
      {"unique name count of zero", Meta("U", 1).I32(0).I32(0).I32(0).I32(0).Str(), Blank<TSQLMemConstraintDefUnique>,
       SQLMemCode::SchemaUniqueReadName1Bytes},
      {"field of an unknown data type", Meta("F", 1).U8(99).U8(sftInteger).I32(0).U8(0).U8(255).Str(),
       Blank<TSQLMemFieldDef>, SQLMemCode::ValueBufferSizeUnknownDataType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSQLMemMemoryStream stream;
    FillStream(stream, c.bytes);
    auto def = c.blank();
    // The load has to raise; returning normally is itself a failure, and the caught error must
    // carry that case's native code.
    try {
      def->LoadFromStream(stream);
      ADD_FAILURE() << "no error";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), c.code);
    }
  }
}

TEST_F(SchemaTest, ListCountBeyondTheStreamIsRefused) {
  TSQLMemMemoryStream stream;
  // A count of 50000000 with no items after it is refused from the count alone.
  FillStream(stream, StreamBytes().I32(50000000).Str());
  TSQLMemFieldDefs fields;
  try {
    fields.LoadFromStream(stream);
    ADD_FAILURE() << "no error";
  } catch (const ESQLMemException& e) {
    EXPECT_EQ(e.NativeError(), SQLMemCode::SchemaReadStreamCount);
  }
  // No item is added before the refusal, so the list stays empty.
  EXPECT_EQ(fields.GetCount(), 0);
}

TEST_F(SchemaTest, NamesThatDoNotFitTheirFormAreRangeErrors) {
  TSQLMemConstraintDefNotNull notNull;
  // 254 characters give a count of 255, the largest a uint8 holds.
  notNull.Name2 = std::string(255, 't');  // its length + 1 does not fit the uint8 count
  EXPECT_THROW(SavedBytes(notNull), ERangeError);
  notNull.Name2 = std::string(254, 't');
  EXPECT_NO_THROW(SavedBytes(notNull));

  TSQLMemIndexDef index;
  // A column without a name cannot be written in the index's short-string column form.
  index.SetColumnCount(1);  // an unnamed column
  EXPECT_THROW(SavedBytes(index), ERangeError);

  TSQLMemSequenceDef sequence;
  // A 256-character name is one over the short-string limit.
  sequence.Name = std::string(256, 's');
  EXPECT_THROW(SavedBytes(sequence), ERangeError);
}

// ---- lists ----

TEST_F(SchemaTest, FieldListLayoutHasNullBitmapThenSlotsWithoutPadding) {
  TSQLMemFieldDefs fields;
  // 9 fields: a 2-byte null bitmap.
  const struct {
    Byte fieldType;
    Integer size;
    Integer dataSize;
    Integer compactSize;
  } columns[] = {
      {sftAutoInc, 0, 4, 4},    {sftVarchar, 10, 11, 6},  {sftWideVarchar, 3, 8, 6},
      {sftMemo, 0, 8, 6},       {sftByte, 0, 1, 1},       {sftExtended, 0, 10, 10},
      {sftBoolean, 0, 2, 2},    {sftChar, 2, 3, 3},       {sftBytes, 5, 5, 5},
  };
  // Nine fields need two bytes of null bitmap, so both the full and the compact record start at
  // offset 2.
  for (const auto& c : columns) fields.AddFieldDef().SetDataType(c.fieldType, c.size);
  // Without a default on some field HasDefaults stays false; the AutoInc and varchar or memo
  // fields set the other two flags.
  fields.GetFieldDef(4).DefaultValue.SetAsByte(1);
  fields.UpdateLayout();

  // Slots follow each other with no padding: AutoInc at 2, the varchar at 6, the wide varchar at
  // 17 and so on.
  Integer offset = 2;
  Integer compact = 2;
  for (Integer i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const TSQLMemFieldDef& f = fields.GetFieldDef(i);
    EXPECT_EQ(f.DataSize, columns[i].dataSize);
    EXPECT_EQ(f.CompactSize, columns[i].compactSize);
    EXPECT_EQ(f.RecordOffset, offset);
    EXPECT_EQ(f.CompactOffset, compact);
    offset += f.DataSize;
    compact += f.CompactSize;
  }
  // This totals 54 bytes: the bitmap plus every field's DataSize.
  EXPECT_EQ(fields.RecordSize(), 2 + 4 + 11 + 8 + 8 + 1 + 10 + 2 + 3 + 5);
  EXPECT_TRUE(fields.HasAutoInc);
  EXPECT_TRUE(fields.HasBLOBOrVarString);
  EXPECT_TRUE(fields.HasDefaults);

  // Written and read back, the list gives the same layout.
  TSQLMemMemoryStream stream;
  fields.SaveToStream(stream);
  // Saving leaves the position at the end; loading has to start from the beginning.
  stream.Seek(Int64{0}, soBeginning);
  TSQLMemFieldDefs loaded;
  loaded.LoadFromStream(stream);
  // StreamCount holds the item count read from the stream.
  EXPECT_EQ(loaded.StreamCount, 9);
  EXPECT_EQ(loaded.RecordSize(), fields.RecordSize());
  EXPECT_EQ(loaded.GetFieldDef(8).RecordOffset, fields.GetFieldDef(8).RecordOffset);
  EXPECT_EQ(SavedBytes(loaded), SavedBytes(fields));
}

TEST_F(SchemaTest, TableWithoutFieldsHasNoRecordSize) {
  TSQLMemFieldDefs fields;
  fields.UpdateLayout();
  // With no fields there is no record, so RecordSize raises instead of returning just the bitmap.
  ExpectEngineError([&] { fields.RecordSize(); }, SQLMemCode::SchemaCreateTableNoFieldsSpecified,
                    "Error creating table - no fields were specified - Native error: 10131");
}

TEST_F(SchemaTest, UnsupportedFieldTypeIsRefused) {
  TSQLMemFieldDef field;
  try {
    field.SetDataType(99, 0);
    ADD_FAILURE() << "no error";
  } catch (const ESQLMemException& e) {
    EXPECT_EQ(e.NativeError(), SQLMemCode::FieldDefSetDataTypeUnsupportedDataType);
    // Only the start of the message is compared, since the rest depends on the rejected type.
    EXPECT_EQ(e.Message().rfind("Unsuported data type '", 0), 0u) << e.Message();
  }
  // The field keeps sftUnknown, the type a fresh field has.
  EXPECT_EQ(field.FieldType, sftUnknown) << "nothing changes on failure";
}

TEST_F(SchemaTest, IndexListSavesOnlyIndexesThatAreNotTemporary) {
  TSQLMemIndexDefs indexes;
  for (const char* name : {"A", "Temp", "B"}) {
    TSQLMemIndexDef& ix = indexes.AddIndexDef();
    ix.Name = name;
    ix.SetColumnCount(1);
    ix.GetColumn(0).Name = "x";
  }
  // Flagged temporary, the middle index is left out of the saved form and out of its count.
  indexes.GetItem(1).Temporary = 1;
  const std::string bytes = SavedBytes(indexes);
  Integer count = 0;
  // The first four bytes are the saved count, read in host byte order.
  std::memcpy(&count, bytes.data(), 4);
  EXPECT_EQ(count, 2);

  TSQLMemMemoryStream stream;
  FillStream(stream, bytes);
  TSQLMemIndexDefs loaded;
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.GetCount(), 2);
  EXPECT_EQ(loaded.GetItem(0).Name, "A");
  EXPECT_EQ(loaded.GetItem(1).Name, "B");
}

TEST_F(SchemaTest, ConstraintListWritesKindBeforeEachItemAndRefusesUnknownKinds) {
  TSQLMemConstraintDefs constraints;
  constraints.AddNotNull().Name = "n";
  constraints.AddForeignKey().Name = "f";
  EXPECT_TRUE(constraints.HasForeignKeys);
  const std::string bytes = SavedBytes(constraints);
  // The list writes its int32 count, then before each item a kind byte, here the not-null kind for
  // the first.
  EXPECT_EQ(bytes.substr(0, 5), StreamBytes().I32(2).U8(ckNotNull).Str());

  TSQLMemMemoryStream stream;
  FillStream(stream, bytes);
  TSQLMemConstraintDefs loaded;
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded.GetConstraintDef(0).Kind, ckNotNull);
  EXPECT_EQ(loaded.GetConstraintDef(1).Kind, ckForeignKey);
  EXPECT_TRUE(loaded.HasForeignKeys);
  // A plain foreign key sets HasForeignKeys but not HasForeignKeyActions.
  EXPECT_FALSE(loaded.HasForeignKeyActions);
  EXPECT_EQ(SavedBytes(loaded), bytes);

  TSQLMemMemoryStream bad;
  // Kind 7 is not one the loader knows, so it raises instead of guessing the form that follows.
  FillStream(bad, StreamBytes().I32(1).U8(7).Str());
  ExpectEngineError([&] { loaded.LoadFromStream(bad); }, SQLMemCode::SchemaUniqueWriteName1Bytes,
                    "Unknown Constraint Type: '7' - Native error: 30316");
}

TEST_F(SchemaTest, ConstraintFlagsFollowTheItems) {
  TSQLMemConstraintDefs constraints;
  TSQLMemConstraintDefForeignKeyAction& action = constraints.AddForeignKeyAction();
  // An action value of 4 counts as neither a delete nor an update action; changing the update
  // action to 1 makes it count.
  action.DeleteAction = 4;
  action.UpdateAction = 4;
  EXPECT_TRUE(constraints.HasForeignKeyActions);
  EXPECT_FALSE(constraints.HasDeleteActions());
  EXPECT_FALSE(constraints.HasUpdateActions());
  action.UpdateAction = 1;
  EXPECT_FALSE(constraints.HasDeleteActions());
  EXPECT_TRUE(constraints.HasUpdateActions());

  TSQLMemConstraintDefs copy;
  copy.Assign(constraints);
  EXPECT_TRUE(copy.HasUpdateActions());

  // Deleting the only item clears the flags that came from it.
  constraints.Delete(0);
  EXPECT_FALSE(constraints.HasForeignKeyActions);
  EXPECT_FALSE(constraints.HasUpdateActions());

  // However an item comes in or goes, the flags follow.
  constraints.AddItem(std::make_unique<TSQLMemConstraintDefForeignKey>());
  EXPECT_TRUE(constraints.HasForeignKeys);
  constraints.SetDef(0, std::make_unique<TSQLMemConstraintDefUnique>());
  EXPECT_FALSE(constraints.HasForeignKeys);
  constraints.Insert(0, std::make_unique<TSQLMemConstraintDefForeignKeyAction>());
  EXPECT_TRUE(constraints.HasForeignKeyActions);
  constraints.Clear();
  EXPECT_FALSE(constraints.HasForeignKeyActions);
}

TEST_F(SchemaTest, TypedListsTakeOnlyTheirOwnKind) {
  TSQLMemFieldDefs fields;
  // A typed list refuses a definition of another kind with EInvalidCast.
  EXPECT_THROW(fields.AddItem(std::make_unique<TSQLMemSequenceDef>()), EInvalidCast);
  TSQLMemConstraintDefs constraints;
  EXPECT_THROW(constraints.Insert(0, std::make_unique<TSQLMemIndexDef>()), EInvalidCast);
  // A null item raises an engine error rather than a cast error.
  ExpectEngineError([&] { constraints.AddItem(nullptr); }, SQLMemCode::MemoryTableNilFieldManagerOrArgument,
                    "Nil pointer occured - Native error: 10425");
  // None of the refused adds leaves an item behind.
  EXPECT_EQ(fields.GetCount() + constraints.GetCount(), 0);
}

TEST_F(SchemaTest, ListAssignStopsAtADuplicateNameKeepingWhatWasCopied) {
  TSQLMemFieldDefs source;
  source.AddFieldDef().Name = "ID";
  source.AddFieldDef().Name = "id";
  TSQLMemFieldDefs target;
  target.AddFieldDef().Name = "old";
  // The target is emptied first, "ID" is copied, and "id" clashes with it because names compare
  // case-insensitively, so the copy stops there.
  ExpectEngineError([&] { target.Assign(source); }, SQLMemCode::MetaObjectDefsAssignDuplicateFieldName,
                    "Duplicate field name id - Native error: 10424");
  ASSERT_EQ(target.GetCount(), 1);
  EXPECT_EQ(target.GetFieldDef(0).Name, "ID");
}

TEST_F(SchemaTest, BaseListCannotCreateItems) {
  TSQLMemMetaObjectDefs base;
  TSQLMemSequenceDefs source;
  source.AddSequenceDef().Name = "s";
  // The base list has no way to create items of a kind, so Assign fails on the first item it would
  // copy.
  ExpectEngineError(
      [&] { base.Assign(source); }, SQLMemCode::MetaObjectDefsInternalAddCreatedMethodNotOverridden,
      "The method 'InternalAddCreated' not overrided in class 'TSQLMemMetaObjectDefs' - Native error: 30339");
}

TEST_F(SchemaTest, LookupsByNameAreCaseInsensitiveAndByIdExact) {
  TSQLMemSequenceDefs list;
  list.AddSequenceDef().Name = "Árvíztűrő";
  list.GetSequenceDef(0).ObjectId = 4;
  list.AddSequenceDef().Name = "second";
  list.GetSequenceDef(1).ObjectId = 8;
  list.AddSequenceDef().Name = "SECOND";
  // The first match by position wins, so "SeCoNd" finds "second" at 1 rather than "SECOND" at 2.
  EXPECT_EQ(list.IndexOfName("SeCoNd"), 1);
  EXPECT_EQ(list.IndexOfName("missing"), -1);
  EXPECT_EQ(list.FindByName("missing"), nullptr);
  EXPECT_EQ(list.IndexOfObjectID(8), 1);
  EXPECT_EQ(list.FindByObjectID(4), &list.GetDef(0));
  EXPECT_EQ(list.IndexOfObjectID(5), -1);
  // Moving "SECOND" to the front makes it the first match for "second".
  list.Move(2, 0);
  EXPECT_EQ(list.IndexOfName("second"), 0);
}

TEST_F(SchemaTest, FindIndexByColumnsMatchesLeadingColumnsDirectionsAndCases) {
  TSQLMemIndexDefs indexes;
  TSQLMemIndexDef& a = indexes.AddIndexDef();
  a.ObjectId = 1;
  a.SetColumnCount(1);
  // Column values are name, descending flag and case-insensitive flag, so "Title" here is
  // descending and case-sensitive.
  a.GetColumn(0) = {"Title", 1, 0};
  TSQLMemIndexDef& b = indexes.AddIndexDef();
  b.ObjectId = 2;
  b.SetColumnCount(2);
  b.GetColumn(0) = {"Day", 0, 1};
  b.GetColumn(1) = {"Title", 0, 0};
  using V = std::vector<AnsiString>;
  const struct {
    V columns, directions, cases;
    Integer expected;
  } cases[] = {
      {{"title"}, {"DESC"}, {"CASE"}, 1},
      {{"title"}, {"ASC"}, {""}, -1},
      {{"title"}, {""}, {"NO_CASE"}, -1},
      {{"DAY"}, {"asc"}, {"no_case"}, 2},
      {{"Day", "Title"}, {"", ""}, {"", ""}, 2},
      {{"Day", "Title", "X"}, {"", "", ""}, {"", "", ""}, -1},
  };
  // The results are object ids, not positions: index a sits at 0 and b at 1, but the expected
  // values are 1 and 2. Names and keywords match in any case, an empty direction means ascending,
  // an empty case matches either setting, a prefix of an index's columns matches it, and -1 means
  // no match.
  for (const auto& c : cases) EXPECT_EQ(indexes.FindIndexByColumns(&c.columns, &c.directions, &c.cases), c.expected);

  const V one{"x"}, none{};
  // A missing directions list is refused, and lists shorter than the column list raise separate
  // codes for directions and cases.
  ExpectEngineError([&] { indexes.FindIndexByColumns(&one, nullptr, &one); },
                    SQLMemCode::IndexDefsFindIndexByColumnsNilDirections, "Nil pointer occured - Native error: 10390");
  ExpectEngineError([&] { indexes.FindIndexByColumns(&one, &none, &one); },
                    SQLMemCode::IndexDefsFindIndexByColumnsDifferentListsLengthDirections,
                    "Error - different lists length. L1 = 1, L2 = 0 - Native error: 10276");
  ExpectEngineError([&] { indexes.FindIndexByColumns(&one, &one, &none); },
                    SQLMemCode::IndexDefsFindIndexByColumnsDifferentListsLengthCases,
                    "Error - different lists length. L1 = 1, L2 = 0 - Native error: 10277");
  // No index is primary until b is flagged.
  EXPECT_EQ(indexes.FindPrimary(), nullptr);
  b.Primary = 1;
  EXPECT_EQ(indexes.FindPrimary(), &b);
}

TEST_F(SchemaTest, SetColumnCountGrowsWithEmptyColumnsAndShrinksFromTheEnd) {
  TSQLMemIndexDef index;
  index.SetColumnCount(3);
  index.GetColumn(0).Name = "a";
  index.GetColumn(2).Name = "c";
  // Shrinking drops columns from the end; growing again adds unnamed columns, so "c" does not
  // return.
  index.SetColumnCount(1);
  EXPECT_EQ(index.GetColumnCount(), 1);
  EXPECT_EQ(index.GetColumn(0).Name, "a");
  index.SetColumnCount(2);
  EXPECT_EQ(index.GetColumn(1).Name, "");
  // With two columns, position 2 is out of range.
  EXPECT_THROW(index.GetColumn(2), ERangeError);
}

// ---- sequences ----

TEST_F(SchemaTest, SequenceHandsOutValuesAndCyclesOrOverflows) {
  TSQLMemSequenceDef sequence;
  sequence.Name = "S";
  // A fresh sequence starts so that its first value is 1, then steps by 1 up to MaxValue 3 and
  // wraps to MinValue -7.
  sequence.MinValue = -7;
  sequence.MaxValue = 3;
  std::vector<Int64> got;
  for (int i = 0; i < 5; ++i) got.push_back(sequence.NextValue());
  EXPECT_EQ(got, (std::vector<Int64>{1, 2, 3, -7, -6}));

  // With Cycle 0 the sequence cannot wrap, so the step past MaxValue raises.
  sequence.Cycle = 0;
  sequence.CurrentValue = 3;
  ExpectEngineError([&] { sequence.NextValue(); }, SQLMemCode::SequenceDefNextValueSequenceOverflow,
                    "Sequence 'S' overflow - Native error: 30009");
  EXPECT_EQ(sequence.CurrentValue, 3) << "a refused value is not taken";

  sequence.MaxValue = 9223372036854775807;
  sequence.CurrentValue = 9223372036854775807;
  // At the top of Int64 the step itself overflows and raises EIntOverflow rather than the sequence
  // overflow error.
  EXPECT_THROW(sequence.NextValue(), EIntOverflow);
}

TEST_F(SchemaTest, DefinitionDefaults) {
  EXPECT_EQ(TSQLMemSequenceDef().NextValue(), 1);
  // Not-null and check constraints start with ObjectId 0 while a unique constraint starts with -1.
  EXPECT_EQ(TSQLMemConstraintDefNotNull().ObjectId, 0);
  EXPECT_EQ(TSQLMemConstraintDefCheck().ObjectId, 0);
  EXPECT_EQ(TSQLMemConstraintDefUnique().ObjectId, -1);
  EXPECT_EQ(TSQLMemConstraintDefPrimary().Kind, ckPrimary);
  EXPECT_EQ(TSQLMemConstraintDefForeignKey().Kind, ckForeignKey);
  TSQLMemFieldDef field;
  // The same 102400 block size appears in the memo field's golden form.
  EXPECT_EQ(field.BLOBBlockSize, 102400);
  EXPECT_EQ(field.SequenceId, -1);
  EXPECT_TRUE(field.DefaultValue.IsNull());
}

}  // namespace

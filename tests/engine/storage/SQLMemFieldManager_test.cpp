// New records of a table: default values and autoincrement values written by the field manager.
#include "engine/storage/SQLMemFieldManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemSequenceManager.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/ManagerTestSupport.h"
#include "tests/engine/storage/SchemaTestSupport.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Stream.h"

namespace {

// Fixture holding a field manager wired to the fixture's sequence manager. The SetUp comment lists
// the fields; sequence ids 1 and 2 link ID and Small to their sequences.
class FieldManagerTest : public EngineBlocksTest {
 protected:
  // Fields: ID (autoinc integer), Small (autoinc smallint), Name (text of 5), Num (integer).
  void SetUp() override {
    EngineBlocksTest::SetUp();
    fields_ = std::make_unique<TSQLMemBaseFieldManager>(nullptr, &sequences_);
    AddField("ID", sftAutoIncInteger, 0, 1);
    AddField("Small", sftAutoIncSmallInt, 0, 2);
    AddField("Name", sftVarchar, 5, -1);
    AddField("Num", sftInteger, 0, -1);
    // Computes the offsets and the record size; NullBuffer and IntegerAt depend on this, and it is
    // called again after a default changes.
    fields_->FieldDefs.UpdateLayout();
  }
  void TearDown() override {
    // The field manager points at sequences_, so it is released first.
    fields_.reset();
    sequences_.SequenceDefs.Clear();
    EngineBlocksTest::TearDown();
  }

  // sequenceId -1 means no sequence. Otherwise the field gets a sequence whose ObjectId equals the
  // id and whose name is the prefix plus the field name. MaxValue is 2^40, so the sequence's own
  // limit is never reached in these tests.
  TSQLMemFieldDef& AddField(const char* name, Byte fieldType, Integer size, Integer sequenceId) {
    TSQLMemFieldDef& field = AddFieldDef(fields_->FieldDefs, name, fieldType, size);
    if (sequenceId != -1) {
      field.SequenceId = sequenceId;
      TSQLMemSequenceDef& sequence = sequences_.SequenceDefs.AddSequenceDef();
      sequence.Name = AnsiString("$S_Autoinc$T$") + name;
      sequence.ObjectId = sequenceId;
      sequence.MaxValue = 1LL << 40;
    }
    return field;
  }
  TSQLMemFieldDefs& Fields() { return fields_->FieldDefs; }
  std::vector<Byte> NullBuffer() {
    // 0xA5 marks bytes that nothing wrote, so a stray write shows up.
    std::vector<Byte> buffer(static_cast<std::size_t>(Fields().RecordSize()), 0xA5);
    for (Integer i = 0; i < Fields().GetCount(); ++i) SetRecordFieldNull(i, true, buffer.data());
    return buffer;
  }
  // Reads a 4-byte Integer at the field's offset, so it fits only the Integer fields (ID and Num).
  Integer IntegerAt(const std::vector<Byte>& buffer, Integer fieldNo) {
    return LoadValue<Integer>(buffer.data() + Fields().GetFieldDef(fieldNo).RecordOffset);
  }

  TSQLMemBaseSequenceManager sequences_{nullptr};
  std::unique_ptr<TSQLMemBaseFieldManager> fields_;
  // The session passed to ApplyDefaults; the sequence manager keeps the last drawn value for it.
  TestSession session_{1};
};

TEST_F(FieldManagerTest, NewRecordsGetIncreasingAutoincValuesAndTheSessionKeepsTheLast) {
  for (Integer expected = 1; expected <= 3; ++expected) {
    std::vector<Byte> buffer = NullBuffer();
    // With autoinc on, each new record draws the next value of ID's sequence: 1, 2, then 3.
    fields_->ApplyDefaults(&session_, buffer.data(), true);
    EXPECT_FALSE(IsRecordFieldNull(0, buffer.data()));
    EXPECT_EQ(IntegerAt(buffer, 0), expected);
    // Fields without a default stay NULL.
    EXPECT_TRUE(IsRecordFieldNull(2, buffer.data()));
    EXPECT_TRUE(IsRecordFieldNull(3, buffer.data()));
  }
  // The value per session is the last one drawn, 3.
  EXPECT_EQ(sequences_.GetCurrentValue(&session_, 1), 3);
}

TEST_F(FieldManagerTest, WithoutAutoincTheAutoincFieldsStayNullAndNoValueIsDrawn) {
  // Num gets a default of 42; UpdateLayout follows so that the new default is part of the layout.
  Fields().GetFieldDef(3).DefaultValue.SetAsInteger(42);
  Fields().UpdateLayout();
  std::vector<Byte> buffer = NullBuffer();
  fields_->ApplyDefaults(&session_, buffer.data(), false);
  EXPECT_TRUE(IsRecordFieldNull(0, buffer.data()));
  EXPECT_TRUE(IsRecordFieldNull(1, buffer.data()));
  EXPECT_EQ(IntegerAt(buffer, 3), 42);
  // CurrentValue is still 0, so with autoinc off no value was taken from the sequence.
  EXPECT_EQ(sequences_.GetSequenceDef(1).CurrentValue, 0);
}

TEST_F(FieldManagerTest, SmallIntAutoincWritesItsTwoBytesAndLeavesTheNextFieldAlone) {
  // The next draw is 0x1234, whose two bytes are distinct, so the check on them holds up.
  sequences_.GetSequenceDef(2).CurrentValue = 0x1233;
  std::vector<Byte> buffer = NullBuffer();
  fields_->ApplyDefaults(&session_, buffer.data(), true);
  const TSQLMemFieldDef& small = Fields().GetFieldDef(1);
  ASSERT_EQ(small.DataSize, 2);
  EXPECT_EQ(LoadValue<SmallInt>(buffer.data() + small.RecordOffset), 0x1234);
  // The bytes after the slot (the next field's) are not touched.
  EXPECT_EQ(buffer[static_cast<std::size_t>(small.RecordOffset + 2)], 0xA5);
  EXPECT_EQ(sequences_.GetCurrentValue(&session_, 2), 0x1234);
}

// A narrow autoincrement field takes values up to its range and then writes none: cut to its bytes,
// the next value would repeat one handed out before. A new record left so is refused by name, while an
// explicit value fills the field and goes in.
TEST(AutoincRange, ANarrowFieldWritesNoValuePastItsRangeAndNeverRepeatsOne) {
  // Not a fixture test, so the engine is started by hand.
  StartEngineForTests();
  const struct {
    Byte fieldType;
    Int64 last;  // the highest value the field holds
  } cases[] = {
      {sftAutoIncByte, 255},          {sftAutoIncShortInt, 127},       {sftAutoIncSmallInt, 32767},
      {sftAutoIncWord, 65535},        {sftAutoIncInteger, 2147483647}, {sftAutoInc, 2147483647},
      {sftAutoIncCardinal, 4294967295LL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fieldType));
    TSQLMemBaseSequenceManager sequences(nullptr);
    TSQLMemBaseFieldManager fields(nullptr, &sequences);
    TSQLMemFieldDef& field = fields.FieldDefs.AddFieldDef();
    field.Name = "ID";
    field.SetDataType(c.fieldType, 0);
    field.SequenceId = 1;
    TSQLMemSequenceDef& sequence = sequences.SequenceDefs.AddSequenceDef();
    sequence.Name = "$S_Autoinc$T$ID";
    sequence.ObjectId = 1;
    sequence.MaxValue = 1LL << 40;
    // Starting at last-2, four draws give last-1, last, last+1 and last+2; only the first two fit
    // the field. For a Byte field: 253 gives 254 and 255, while 256 and 257 leave the field NULL.
    sequence.CurrentValue = c.last - 2;
    fields.FieldDefs.UpdateLayout();
    const TSQLMemFieldDef& laidOut = fields.FieldDefs.GetFieldDef(0);
    std::vector<Byte> buffer(static_cast<std::size_t>(fields.FieldDefs.RecordSize()), 0);
    std::vector<Int64> handedOut;
    for (int i = 0; i < 4; ++i) {
      // Marked NULL before each pass, as in a new record.
      SetRecordFieldNull(0, true, buffer.data());
      fields.ApplyDefaults(nullptr, buffer.data(), true);
      if (IsRecordFieldNull(0, buffer.data())) {  // drawn, but the field's type cannot hold it
        try {
          fields.CheckAutoincFilled(buffer.data());
          ADD_FAILURE() << "a record without a value past the range is let in";
        } catch (const ESQLMemException& e) {
          // The refusal carries its own native error, and its message names the field in quotes.
          EXPECT_EQ(e.NativeError(), SQLMemCode::FieldManagerCheckAutoincFilledOutOfRange) << e.Message();
          EXPECT_NE(std::string(e.Message()).find("'ID'"), std::string::npos) << e.Message();
        }
        continue;
      }
      EXPECT_NO_THROW(fields.CheckAutoincFilled(buffer.data()));
      Byte bytes[8] = {};
      // Copies only the field's DataSize bytes into a zeroed 8-byte array; the loop then treats
      // byte 0 as the lowest. For example, the bytes {0xFF, 0x00} read as 255. The bytes are
      // unsigned, so a ShortInt's 127 reads back as 127.
      std::memcpy(bytes, buffer.data() + laidOut.RecordOffset, static_cast<std::size_t>(laidOut.DataSize));
      Int64 value = 0;
      for (int b = laidOut.DataSize - 1; b >= 0; --b) value = value << 8 | bytes[b];
      handedOut.push_back(value);
    }
    // Only the two values in range were ever written, and neither repeats.
    EXPECT_EQ(handedOut, (std::vector<Int64>{c.last - 1, c.last}));
  }
}

TEST_F(FieldManagerTest, TextDefaultsAreCutToTheirSlotAndStayTerminated) {
  // Eight characters into a 5-character slot: "abcde" must come back with its terminator.
  Fields().GetFieldDef(2).DefaultValue.SetAsString("abcdefgh");  // the slot holds 5 characters
  Fields().UpdateLayout();
  std::vector<Byte> buffer = NullBuffer();
  fields_->ApplyDefaults(&session_, buffer.data(), false);
  char text[16] = {};
  ASSERT_TRUE(GetRecordFieldData(2, Fields(), text, buffer.data()));
  EXPECT_STREQ(text, "abcde");
}

TEST_F(FieldManagerTest, TableWithoutDefaultsOrAutoincLeavesTheBufferUntouched) {
  // Num has no default and no sequence, so ApplyDefaults has nothing to write, even with autoinc
  // on.
  TSQLMemBaseFieldManager fields(nullptr, nullptr);  // never asks a sequence manager
  TSQLMemFieldDef& field = fields.FieldDefs.AddFieldDef();
  field.Name = "Num";
  field.SetDataType(sftInteger, 0);
  fields.FieldDefs.UpdateLayout();
  // Filled with 0x5A but no field is marked NULL: any write at all would change the bytes.
  std::vector<Byte> buffer(static_cast<std::size_t>(fields.FieldDefs.RecordSize()), 0x5A);
  const std::vector<Byte> before = buffer;
  fields.ApplyDefaults(nullptr, buffer.data(), true);
  EXPECT_EQ(buffer, before);
}

// The default is set without UpdateLayout, yet it must come back after loading, and so must the
// sequence link and the record size.
TEST_F(FieldManagerTest, FieldsRoundTripThroughTheManagersStreamForm) {
  Fields().GetFieldDef(3).DefaultValue.SetAsInteger(7);
  TMemoryStream stream;
  fields_->SaveToStream(stream);
  // The copy is given the same sequence manager, as a loaded table would be.
  TSQLMemBaseFieldManager loaded(nullptr, &sequences_);
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.FieldDefs.GetCount(), 4);
  EXPECT_EQ(loaded.FieldDefs.GetFieldDef(1).Name, "Small");
  EXPECT_EQ(loaded.FieldDefs.GetFieldDef(1).SequenceId, 2);
  EXPECT_EQ(loaded.FieldDefs.GetFieldDef(3).DefaultValue.GetAsInteger(), 7);
  EXPECT_EQ(loaded.FieldDefs.RecordSize(), Fields().RecordSize());
}

}  // namespace

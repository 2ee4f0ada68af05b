// The sequences of autoincrement fields: values drawn, the last value per session, and sequence names.
#include "engine/storage/SQLMemSequenceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/ManagerTestSupport.h"
#include "vcl/rtl/OsSeam.h"

namespace {

// Gives every test a sequence manager built with nullptr and two test sessions with ids 1 and 2
// that draw from that one manager.
class SequenceManagerTest : public EngineBlocksTest {
 protected:
  // Appends the definition to the manager's own SequenceDefs and returns it by reference, so a
  // test can set MaxValue or Cycle before any value is drawn.
  TSQLMemSequenceDef& AddSequence(const AnsiString& name, Integer id) {
    TSQLMemSequenceDef& def = sequences_.SequenceDefs.AddSequenceDef();
    def.Name = name;
    def.ObjectId = id;
    return def;
  }

  TSQLMemBaseSequenceManager sequences_{nullptr};
  TestSession first_{1};
  TestSession second_{2};
};

// The counter is shared, so the draws by first, second and first give 1, 2 and 3. Each session
// still keeps its own last value: first reads 3 and second reads 2. SetCurrentValue rewrites only
// second's value to 40, and the definition's CurrentValue stays at 3.
TEST_F(SequenceManagerTest, NextValuesIncreaseAndEachSessionSeesItsOwnLastValue) {
  AddSequence("$S_Autoinc$T$ID", 7);
  EXPECT_EQ(sequences_.GetNextValue(&first_, 7), 1);
  EXPECT_EQ(sequences_.GetNextValue(&second_, 7), 2);
  EXPECT_EQ(sequences_.GetNextValue(&first_, 7), 3);
  EXPECT_EQ(sequences_.GetCurrentValue(&first_, 7), 3);
  EXPECT_EQ(sequences_.GetCurrentValue(&second_, 7), 2);
  EXPECT_EQ(first_.NamedObjectCount(), 1);  // one named object per sequence, updated in place
  sequences_.SetCurrentValue(second_, 7, 40);
  EXPECT_EQ(sequences_.GetCurrentValue(&second_, 7), 40);
  EXPECT_EQ(sequences_.GetSequenceDef(7).CurrentValue, 3);
}

// Only the first session has drawn, so the second has no named object for the sequence and raises
// code 30012, whose message names the sequence.
TEST_F(SequenceManagerTest, CurrentValueBeforeAnyNextValueOfTheSessionRaises) {
  AddSequence("$S_Autoinc$T$ID", 7);
  sequences_.GetNextValue(&first_, 7);
  ExpectEngineError([&] { sequences_.GetCurrentValue(&second_, 7); }, SQLMemCode::BaseSequenceManagerGetCurrentValue,
                    "No SequenceLastValue in session for sequence '$S_Autoinc$T$ID'. Call GetNextVal first - "
                    "Native error: 30012");
  // The session's named object is found by the exact name: another sequence's value does not count.
  AddSequence("$s_autoinc$t$id", 8);
  // Sequence 8's name differs from sequence 7's only in case, so the first session's value for 7
  // is not found and the read raises.
  EXPECT_THROW(sequences_.GetCurrentValue(&first_, 8), ESQLMemException);
}

// Id 9 was never added, and each of the three lookups raises its own code.
TEST_F(SequenceManagerTest, UnknownSequenceRaisesTheCodeOfEachOperation) {
  struct Case {
    const char* what;
    std::function<void()> call;
    TSQLMemErrorCode code;
  } cases[] = {
      {"GetSequenceDef", [&] { sequences_.GetSequenceDef(9); }, SQLMemCode::TableStreamSequenceNotFound},
      {"GetNextValue", [&] { sequences_.GetNextValue(&first_, 9); },
       SQLMemCode::BaseSequenceManagerGetNextValueFindSequence},
      {"GetCurrentValue", [&] { sequences_.GetCurrentValue(&first_, 9); },
       SQLMemCode::BaseSequenceManagerGetCurrentValueFindSequence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected text is built from the code's Value, so the message stays in step with each
    // case's code.
    ExpectEngineError(c.call, c.code, "Sequence #9 not found - Native error: " + std::to_string(c.code.Value()));
  }
}

// MaxValue 1 with Cycle 0 allows one draw. The failed second draw leaves the session's last value
// at 1.
TEST_F(SequenceManagerTest, ExhaustedSequenceWithoutCycleRaisesAndRecordsNothing) {
  TSQLMemSequenceDef& def = AddSequence("S", 3);
  def.MaxValue = 1;
  def.Cycle = 0;
  EXPECT_EQ(sequences_.GetNextValue(&first_, 3), 1);
  EXPECT_THROW(sequences_.GetNextValue(&first_, 3), ESQLMemException);
  EXPECT_EQ(sequences_.GetCurrentValue(&first_, 3), 1);
}

// Base names are $S_Autoinc$ or $S_Linked$, then the table, then the field. Once a name is taken,
// compared without case, a decimal number of at most 65534 follows it.
TEST_F(SequenceManagerTest, SequenceNamesAreMadeUniqueWithARandomNumberAfterTheBaseName) {
  EXPECT_EQ(sequences_.MakeSequenceName(true, "ID", "T"), "$S_Autoinc$T$ID");
  EXPECT_EQ(sequences_.MakeSequenceName(false, "ID", "T"), "$S_Linked$T$ID");
  AddSequence("$S_AUTOINC$t$id", 1);  // names compare without case
  // Seeding makes the random number repeatable, so the next test step can force the same draw.
  os::RandSeed(5);
  const AnsiString taken = sequences_.MakeSequenceName(true, "ID", "T");
  ASSERT_GT(taken.size(), AnsiString("$S_Autoinc$T$ID").size());
  // 15 is the length of "$S_Autoinc$T$ID".
  EXPECT_EQ(taken.substr(0, 15), "$S_Autoinc$T$ID");
  const AnsiString digits = taken.substr(15);
  EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
  EXPECT_LE(std::stoi(digits), 65534);
  // The same seed draws the same name; when that one is taken too, the next draw is appended to the
  // base name, not to the taken name.
  AddSequence(taken, 2);
  // Reseeding repeats the first draw, which now collides with the name just added, so a further
  // number must be drawn.
  os::RandSeed(5);
  const AnsiString next = sequences_.MakeSequenceName(true, "ID", "T");
  EXPECT_NE(next, taken);
  EXPECT_EQ(next.substr(0, 15), "$S_Autoinc$T$ID");
  // At most 15 + 5 characters means one number of up to five digits was put after the base name,
  // not after the taken name.
  EXPECT_LE(next.size(), 15u + 5u);
}

}  // namespace

/*
 * Checks the defaults of a bare session, the named objects that hold each sequence's last value,
 * and the codes raised for database operations the session does not support. Checks too how the
 * SQL processor decides that it needs preparing again. Prepare compares a signature of the
 * parameters' current values with the one it kept. A changed signature sets NeedsPreparation, and
 * the new signature is then kept. A processor built with false as its second argument makes no
 * signature at all.
 */
#include "engine/storage/SQLMemSession.h"

#include <gtest/gtest.h>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemSQLProcessor.h"

namespace {

// Gives the base session the two connection overrides it needs. It always reports not connected
// and ignores SetConnected.
class Session : public TSQLMemBaseSession {
 public:
  bool GetConnected() override { return false; }
  void SetConnected(bool) override {}
};

// A new session has SessionId -1, both flags at 0 and no named objects.
TEST(BaseSession, StartsUnregisteredWithoutNamedObjects) {
  Session session;
  EXPECT_EQ(session.SessionId, -1);
  EXPECT_EQ(session.Temporary, 0);
  EXPECT_EQ(session.InMemory, 0);
  EXPECT_EQ(session.NamedObjectCount(), 0);
}

// SetSequenceValue overwrites the object whose name matches exactly. "Seq" set to 5 and then 9
// stays one object holding 9, while "SEQ" makes a second one.
TEST(BaseSession, SequenceValuesKeepOneObjectPerExactName) {
  Session session;
  session.SetSequenceValue("Seq", 5);
  session.SetSequenceValue("Seq", 9);
  session.SetSequenceValue("SEQ", 1);  // names are compared exactly
  EXPECT_EQ(session.NamedObjectCount(), 2);
  // The dynamic_cast checks that the stored object really is a sequence-value object before its
  // Value is read.
  auto* seq = dynamic_cast<TSQLMemSessionNamedObjectSequenceValue*>(session.FindNamedObject("Seq"));
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->Value, 9);
  EXPECT_EQ(dynamic_cast<TSQLMemSessionNamedObjectSequenceValue*>(session.FindNamedObject("SEQ"))->Value, 1);
  // A name that differs only in case finds nothing.
  EXPECT_EQ(session.FindNamedObject("seq"), nullptr);
}

// Each operation raises its own code, and the message has the same format with that code's number
// put in by Format.
TEST(BaseSession, DatabaseKindsOfOtherEnginesAreNotSupported) {
  Session session;
  const char* text = "Error - operation is not supported - Native error: %d";
  ExpectEngineError([&] { session.CreateDatabase(); }, SQLMemCode::LocalSessionOperationNotSupported,
                    Format(text, {SQLMemCode::LocalSessionOperationNotSupported.Value()}));
  ExpectEngineError([&] { session.SessionHook1(); }, SQLMemCode::BaseSessionSessionHook1OperationNotSupported,
                    Format(text, {SQLMemCode::BaseSessionSessionHook1OperationNotSupported.Value()}));
  ExpectEngineError([&] { session.SessionHook2(); }, SQLMemCode::BaseSessionSessionHook2OperationNotSupported,
                    Format(text, {SQLMemCode::BaseSessionSessionHook2OperationNotSupported.Value()}));
}

using SQLProcessorTest = EngineBlocksTest;

// Traced step by step: FirstPreparation starts at 1. Execute prepares, which clears RowsTotal from
// 5 to 0 and FirstPreparation to 0, and leaves NeedsPreparation at 0. A Prepare with unchanged
// values gives 0. Changing Title to "b" gives 1, and a further Prepare gives 0 again.
TEST_F(SQLProcessorTest, AChangedParameterValueAsksForPreparationAgain) {
  TSQLMemSQLProcessor processor(nullptr);
  EXPECT_EQ(processor.FirstPreparation, 1);
  processor.SetSQLText("select 1");
  EXPECT_EQ(processor.SQLText, "select 1");
  TSQLMemSQLParam& day = processor.Params.Add("Day");
  TSQLMemSQLParam& title = processor.Params.Add("Title");
  day.Value.SetAsInteger(1);
  title.Value.SetAsString("a");
  processor.RowsTotal = 5;
  processor.Execute();
  EXPECT_EQ(processor.NeedsPreparation, 0) << "the first preparation compares with nothing";
  EXPECT_EQ(processor.RowsTotal, 0);
  EXPECT_EQ(processor.FirstPreparation, 0);

  processor.Prepare();
  EXPECT_EQ(processor.NeedsPreparation, 0) << "same values";

  title.Value.SetAsString("b");
  processor.Prepare();
  EXPECT_EQ(processor.NeedsPreparation, 1);
  processor.Prepare();
  EXPECT_EQ(processor.NeedsPreparation, 0) << "the new signature was kept";
}

// A processor that binds every value anew at each run: other values ask for no preparation, and no
// signature of them is made; the rest of the preparation is the base's.
TEST_F(SQLProcessorTest, AProcessorWhoseValuesAskForNothingKeepsNoSignature) {
  // The false argument builds the processor whose values never ask for preparation. Prepare still
  // clears FirstPreparation and RowsTotal, but after Day changes, both NeedsPreparation and
  // ParamSignature stay 0.
  TSQLMemSQLProcessor processor(nullptr, false);
  TSQLMemSQLParam& day = processor.Params.Add("Day");
  day.Value.SetAsInteger(1);
  processor.RowsTotal = 5;
  processor.Prepare();
  EXPECT_EQ(processor.FirstPreparation, 0);
  EXPECT_EQ(processor.RowsTotal, 0);
  day.Value.SetAsInteger(2);
  processor.Prepare();
  EXPECT_EQ(processor.NeedsPreparation, 0);
  EXPECT_EQ(processor.ParamSignature, 0) << "no signature made";
}

// The signature is folded from the values in order. Parameter names do not count, while swapping
// the values 1 and 2, or nulling one of them, changes it.
TEST_F(SQLProcessorTest, ValueSignatureDependsOnValuesAndTheirOrder) {
  TSQLMemSQLParams a, b;
  // With no parameters the signature is the fold's starting value. The cast compares it as
  // unsigned.
  EXPECT_EQ(static_cast<Cardinal>(a.GetValueSignature()), 0xF37ADE3Bu) << "no parameters: the seed";
  a.Add("x").Value.SetAsInteger(1);
  a.Add("y").Value.SetAsInteger(2);
  b.Add("p").Value.SetAsInteger(1);
  b.Add("q").Value.SetAsInteger(2);
  EXPECT_EQ(a.GetValueSignature(), b.GetValueSignature()) << "names do not count";
  b.GetItem(0).Value.SetAsInteger(2);
  b.GetItem(1).Value.SetAsInteger(1);
  EXPECT_NE(a.GetValueSignature(), b.GetValueSignature());
  b.GetItem(1).Value.SetNull();
  EXPECT_NE(a.GetValueSignature(), b.GetValueSignature());
}

}  // namespace

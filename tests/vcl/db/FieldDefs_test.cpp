/*
 * Tests the field-definition list of a dataset: adding definitions, finding them by name without
 * regard to letter case, the errors for bad or clashing names, refilling the list from the
 * dataset's own columns, making fields from definitions, and copying definitions to another
 * dataset. The fixture builds a four-column array dataset named "fans", so every error message
 * carries that prefix and Update has real columns to read. The dataset and every field made by the
 * tests get owner as their owner component, and TearDown deletes only owner.
 */
#include "vcl/db/FieldDefs.h"

#include <functional>

#include <gtest/gtest.h>

#include "vcl/db/ArrayDataSet.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Strings.h"
#include "vcl/rtl/TextConv.h"

using dbtest::Column;
using dbtest::TArrayDataSet;

namespace {

class FieldDefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = new TComponent(nullptr);
    ds = New<TArrayDataSet>(owner, std::vector<Column>{{"RecID", ftAutoInc},
                                                      {"ShortDateDay", ftString, 10},
                                                      {"Title", ftString, 25},
                                                      {"Text", ftMemo}});
    // This name is the "fans:" prefix that the expected error texts below depend on.
    ds->SetName("fans");
  }
  void TearDown() override { delete owner; }

  TComponent* owner = nullptr;
  TArrayDataSet* ds = nullptr;
};

TEST_F(FieldDefsTest, AddFindAndIndexOf) {
  TFieldDefs& defs = ds->FieldDefs();
  defs.Add("RecID", ftAutoInc);
  defs.Add("Title", ftString, 25, true);
  // No precision is given here, yet the float definition reports 15 below, so Add fills in that
  // default for ftFloat.
  defs.Add("Amount", ftFloat);
  ASSERT_EQ(defs.Count(), 3);
  EXPECT_EQ(defs[1]->Name(), "Title");
  EXPECT_EQ(defs[1]->DataType(), ftString);
  EXPECT_EQ(defs[1]->Size(), 25);
  EXPECT_TRUE(defs[1]->Required());
  EXPECT_TRUE(defs[1]->Attributes().Contains(faRequired));
  EXPECT_FALSE(defs[0]->Required());
  EXPECT_EQ(defs[2]->Precision(), 15);
  // FieldNo counts from 1, so the definition at index 1 has FieldNo 2.
  EXPECT_EQ(defs[1]->FieldNo(), 2);
  EXPECT_EQ(defs.IndexOf("title"), 1) << "names ignore case";
  EXPECT_EQ(defs.IndexOf("Nope"), -1);
  EXPECT_EQ(defs.Find("AMOUNT"), defs[2]);

  struct Case {
    std::function<void()> act;
    const char* error;
  };
  // Each action must throw EDatabaseError with exactly this text; any other exception type is not
  // caught, so it escapes the loop and fails the test.
  const Case cases[] = {
      {[&] { (void)defs.Find("Nope"); }, "fans: Field 'Nope' not found"},
      {[&] { defs.Add("title", ftInteger); }, "fans: Duplicate name 'title' in TFieldDefs"},
      {[&] { defs.Add("", ftInteger); }, "fans: Field name missing"},
      {[&] { defs[0]->SetName("Amount"); }, "fans: Duplicate name 'Amount' in TFieldDefs"},
  };
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  EXPECT_EQ(defs.Count(), 3) << "failed adds leave nothing behind";

  TStringList names;
  defs.GetItemNames(names);
  EXPECT_EQ(names.CommaText(), "RecID,Title,Amount");

  // A renamed definition is found by its new name in any letter case (accented letters too), and no
  // longer by the old one.
  defs[2]->SetName(Utf8ToCp1250("Összeg"));
  EXPECT_EQ(defs.IndexOf(Utf8ToCp1250("ÖSSZEG")), 2);
  EXPECT_EQ(defs.IndexOf(Utf8ToCp1250("osszeg")), -1) << "o is not ö";
  EXPECT_EQ(defs.IndexOf("Amount"), -1);

  // With the name's key and a hint: the hint is only where the search starts.
  const auto key = [](const char* name) { return NameKeyHash(name); };
  // The hints -1 and 7 lie outside the three definitions, and the lookups must still succeed or
  // correctly miss, so a bad hint changes only where the search begins.
  for (const int hint : {-1, 0, 1, 2, 7}) {
    SCOPED_TRACE(hint);
    EXPECT_EQ(defs.IndexOf("TITLE", key("TITLE"), hint), 1);
    EXPECT_EQ(defs.IndexOf("recid", key("recid"), hint), 0);
    EXPECT_EQ(defs.IndexOf("Amount", key("Amount"), hint), -1);
  }
}

TEST_F(FieldDefsTest, UpdateReadsTheDefinitionsOnceUntilAPropertyChanges) {
  TFieldDefs& defs = ds->FieldDefs();
  EXPECT_FALSE(defs.Updated());
  defs.Update();  // a closed dataset opens its cursor just for the definitions
  EXPECT_TRUE(defs.Updated());
  // Update reads the columns but leaves the dataset closed afterwards.
  EXPECT_FALSE(ds->Active());
  ASSERT_EQ(defs.Count(), 4);
  EXPECT_EQ(defs[3]->Name(), "Text");
  EXPECT_EQ(defs[3]->DataType(), ftMemo);

  defs.Update();  // a mirror already: nothing is read
  EXPECT_TRUE(defs.Updated());
  int updates = 0;
  // The handler is attached only after the first Update, so it counts changes from this point on,
  // starting with the Add below.
  defs.OnUpdate = [&](TObject*) { ++updates; };
  defs.Add("Mine", ftInteger);
  EXPECT_FALSE(defs.Updated()) << "a definition added by hand";
  EXPECT_EQ(updates, 1);
  defs.Update();
  // Update drops the hand-added "Mine" and reads the four dataset columns again, giving 4 rather
  // than 5.
  EXPECT_EQ(defs.Count(), 4) << "read again from the dataset";
  EXPECT_EQ(updates, 1) << "the refill is not a change from outside";
  EXPECT_TRUE(defs.Updated());
  // A property-change event from the dataset clears Updated, so the next Update reads the columns
  // again.
  ds->DataEvent(dePropertyChange, 0);
  EXPECT_FALSE(defs.Updated()) << "a property of the dataset changed";
}

TEST_F(FieldDefsTest, CreateFieldMakesAFieldOfTheTypeJoinedToTheDataset) {
  TFieldDefs& defs = ds->FieldDefs();
  defs.Add("Title", ftFixedChar, 25, true);
  defs.Add("Price", ftCurrency);
  // ftBCD has no field class, so CreateField for this definition must fail.
  defs.Add("Odd", ftBCD);
  defs[1]->SetPrecision(10);
  defs[1]->SetAttributes(TFieldAttributes{faReadonly});
  // Fields made here get owner as their owner, yet they still attach to ds and can be found by
  // name.
  TField* title = defs[0]->CreateField(owner);
  EXPECT_EQ(title->ClassName(), "TStringField");
  EXPECT_EQ(title->DataType(), ftFixedChar);
  EXPECT_EQ(title->Size(), 25);
  EXPECT_TRUE(title->Required());
  EXPECT_EQ(title->DataSet(), ds);
  EXPECT_EQ(ds->FindField("Title"), title);
  TField* price = defs[1]->CreateField(owner);
  EXPECT_EQ(static_cast<TFloatField*>(price)->Precision(), 10);
  EXPECT_TRUE(price->ReadOnly());
  try {
    defs[2]->CreateField(owner);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Odd' is of an unknown type");
  }
  // Size 4 is refused for an integer field when it is made, not when the definition is added.
  defs.Add("Wrong", ftInteger, 4);
  EXPECT_THROW(defs[3]->CreateField(owner), EDatabaseError) << "Invalid field size";
  // Only Title and Price exist; neither the BCD field nor the wrongly sized field remains in the
  // dataset.
  EXPECT_EQ(ds->FieldCount(), 2) << "a field that could not be made is not left behind";
}

TEST_F(FieldDefsTest, AssignCopiesEveryDefinition) {
  TFieldDefs& defs = ds->FieldDefs();
  defs.Add("A", ftString, 5, true);
  defs.Add("B", ftDateTime);
  // This second dataset starts with no columns, so all of its definitions come from the copy.
  auto* other = New<TArrayDataSet>(owner);
  other->SetFieldDefs(defs);
  ASSERT_EQ(other->FieldDefs().Count(), 2);
  EXPECT_EQ(other->FieldDefs()[0]->Name(), "A");
  EXPECT_EQ(other->FieldDefs()[0]->Size(), 5);
  EXPECT_TRUE(other->FieldDefs()[0]->Required());
  EXPECT_EQ(other->FieldDefs()[1]->DataType(), ftDateTime);
  // The copied definitions belong to the receiving dataset, not to ds.
  EXPECT_EQ(other->FieldDefs().DataSet(), other);
}

}  // namespace

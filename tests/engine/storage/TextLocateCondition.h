// The row conditions of storage's own tests, which link no SQL layer: Locate by one 8-bit text field
// (the field named fieldNames holds exactly the text keyValues; NULL matches nothing). Storage's test
// start-up registers their factory, so that cursors locate records as the dataset components make
// them do. Filter texts and foreign keys are the SQL layer's, and tested with it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSchema.h"
#include "tests/engine/storage/FakeRowCondition.h"
#include "vcl/rtl/Variant.h"

class TextLocateCondition : public FakeRowCondition {
 public:
  void BuildLocateCondition(TSQLMemCursor* cursor, const AnsiString& fieldNames, const Variant& keyValues, bool,
                            bool) override {
    fieldDefs_ = cursor->FieldDefs.get();
    fieldNo_ = -1;
    for (Integer i = 0; i < fieldDefs_->GetCount(); ++i)
      if (fieldDefs_->GetFieldDef(i).Name == fieldNames) fieldNo_ = i;
    if (fieldNo_ == -1) ADD_FAILURE() << "the test locates by an unknown field " << fieldNames;
    text_ = keyValues.AsString();
  }
  bool IsEmpty() const override { return fieldDefs_ == nullptr; }
  bool GetBooleanValue() override {
    if (fieldDefs_ == nullptr) return true;
    if (fieldNo_ == -1) return false;
    std::vector<char> slot(static_cast<std::size_t>(fieldDefs_->GetFieldDef(fieldNo_).DataSize) + 1, '\0');
    return GetRecordFieldData(fieldNo_, *fieldDefs_, slot.data(), recordBuffer_) && text_ == slot.data();
  }

 private:
  const TSQLMemFieldDefs* fieldDefs_ = nullptr;
  Integer fieldNo_ = -1;
  AnsiString text_;
};

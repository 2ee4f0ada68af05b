// A row condition for storage's own tests, which link no SQL layer: it makes nothing of texts or keys,
// gives out no index lookups, holds the record buffer it is given and answers from a predicate over it
// (every record passes when none is set).
#pragma once
#include <functional>
#include <utility>

#include "engine/storage/SQLMemRowCondition.h"

class FakeRowCondition : public TSQLMemRowCondition {
 public:
  FakeRowCondition() = default;
  explicit FakeRowCondition(std::function<bool(const Byte* recordBuffer)> predicate)
      : predicate_(std::move(predicate)) {}

  void ParseText(TSQLMemCursor*, const AnsiString&, const TSQLMemFilterOptions&) override {}
  void BuildLocateCondition(TSQLMemCursor*, const AnsiString&, const Variant&, bool, bool) override {}
  void BuildForeignKeyCondition(TSQLMemCursor*, TSQLMemCursor*, const TSQLMemIndexDef&,
                                const TSQLMemConstraintDefForeignKeyAction&) override {}
  void BuildReferencingKeyCondition(TSQLMemCursor*, TSQLMemCursor*, const TSQLMemIndexDef&,
                                    const TSQLMemConstraintDefForeignKeyAction&) override {}
  bool IsEmpty() const override { return !predicate_; }
  void BindCursor(TSQLMemCursor*) override {}
  void SetRecordBuffer(Byte* recordBuffer) override { recordBuffer_ = recordBuffer; }
  bool GetBooleanValue() override { return !predicate_ || predicate_(recordBuffer_); }
  bool HasImpossibleTextEquality() const override { return false; }
  bool ScanComparisonRejectsNull(const TSQLMemExprNode*, Integer&, bool&) const override { return false; }
  void ExtractScanConditions(const TSQLMemIndexDefs&, TSQLMemScanSearchConditionArray&,
                             TSQLMemScanPendingList&) override {}
  void AddCondition(TSQLMemExprNode*) override {}  // it gives out no node, so none comes back

 protected:
  Byte* recordBuffer_ = nullptr;

 private:
  std::function<bool(const Byte*)> predicate_;
};

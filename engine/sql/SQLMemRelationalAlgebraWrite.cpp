#include "engine/sql/SQLMemRelationalAlgebraWrite.h"

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/sql/SQLMemRecordComparison.h"
#include "engine/sql/SQLMemRelationalAlgebra.h"

TSQLMemAOWrite::~TSQLMemAOWrite() {
  values_.clear();
  pointers_.clear();
  storedPlans_.clear();
  storedFields_.clear();
}

void TSQLMemAOWrite::Start() {
  Reserve();
  const TSQLMemAORun& run = *op_.run_;
  storesRows_ = (run.IntoTable.empty() || run.CopyIntoResult) && !op_.IsDistinct() && run.Result->AppendsDirect();
  output_ = &op_.Output();
  result_ = run.Result;
  links_ = op_.columns_.data();
  // Without DISTINCT the row's values are made once for the run (DISTINCT made its own).
  if (comparison_ == nullptr) {
    values_.resize(output_->size());
    for (auto& value : values_)
      if (value == nullptr) value = std::make_unique<TSQLMemVariant>();
  }
  storedPlans_.assign(output_->size(), TSQLMemAOStoredPlan{});
  storedFields_.assign(output_->size(), TSQLMemStoredField{});
  plans_ = storedPlans_.data();
  fields_ = storedFields_.data();
}

void TSQLMemAOWrite::Append() {
  const TSQLMemAORun& run = *op_.run_;
  if (!run.IntoTable.empty() && !run.CopyIntoResult) {
    // An INTO table filled here is the application's: its rows are posted as any other's.
    run.Result->Append();
    for (std::size_t i = 0; i < values_.size(); ++i) run.Result->SetFieldValue(*values_[i], static_cast<Integer>(i));
    run.Result->Post();
    return;
  }
  // The operator's own table: the record goes straight through its cursor (read from First later).
  pointers_.clear();
  for (const auto& value : values_) pointers_.push_back(value.get());
  const auto count = static_cast<Integer>(pointers_.size());
  // Never under DISTINCT, which compares the values (Start).
  if (storesRows_) {
    if (run.Result->AppendStoredRecord(pointers_.data(), count, storedFields_.data())) return;
    // Values after all: the stored fields are read as any other.
    for (std::size_t i = 0; i < storedFields_.size(); ++i)
      if (storedFields_[i].record != nullptr) op_.GetColumnValue(*values_[i], op_.Output()[i], true, 0);
  }
  run.Result->AppendRecordDirect(pointers_.data(), count);
}

bool TSQLMemAOWrite::TakeStoredField(std::size_t position) {
  TSQLMemStoredField& stored = fields_[position];
  stored.record = nullptr;
  const Integer column = (*output_)[position];
  if (op_.MakesValue(column)) return false;
  TSQLMemAOStoredPlan& plan = plans_[position];
  const TSQLMemFieldLink& link = links_[column];
  if (!plan.resolved || plan.linkDataSet != link.DataSet || plan.linkOwner != link.Owner ||
      plan.linkIndex != link.SourceIndex) {
    plan = TSQLMemAOStoredPlan{};
    plan.resolved = true;
    plan.linkDataSet = link.DataSet;
    plan.linkOwner = link.Owner;
    plan.linkIndex = link.SourceIndex;
    Integer field = -1;
    if (op_.StoredSource(column, plan.source, field)) {
      plan.fieldDef = plan.source->StoredFieldDef(field, plan.tableFieldNo);
      plan.asIs =
          plan.fieldDef != nullptr && result_->StoresAsIs(static_cast<Integer>(position), *plan.fieldDef);
    }
  }
  if (!plan.asIs) return false;
  if (plan.source != rowSource_) {
    rowSource_ = plan.source;
    const Byte* held = op_.HeldRecord(*plan.source);
    rowRecord_ = held != nullptr ? held : plan.source->RecordForRead();
  }
  stored = {rowRecord_, plan.fieldDef, plan.tableFieldNo};
  return stored.record != nullptr;
}

void TSQLMemAOWrite::Row(Int64& qualifying, Int64& written) {
  TSQLMemAO& op = op_;
  const TSQLMemAORun& run = *op.run_;
  const std::vector<Integer>& output = *output_;
  const std::size_t width = output.size();
  std::unique_ptr<TSQLMemVariant>* const values = values_.data();
  if (comparison_ != nullptr) {
    const auto visible = static_cast<std::size_t>(run.VisibleCount > 0 ? run.VisibleCount : static_cast<Integer>(width));
    for (std::size_t i = 0; i < width; ++i) {
      op.GetColumnValue(*values[i], output[i], true, 0);
      if (i < visible) comparison_->SetItem(*values[i], static_cast<Integer>(i));
    }
    comparison_->CombineHashes();
    if (!comparison_->IsNew()) return;
  } else {
    rowSource_ = nullptr;
    for (std::size_t i = 0; i < width; ++i) {
      // A field that the result stores as its source does is copied as stored when the row goes in.
      if (storesRows_ && TakeStoredField(i)) continue;
      op.GetColumnValue(*values[i], output[i], true, 0);
    }
  }
  // TOP n, m during the scan: the first m - 1 qualifying rows are skipped, and only appended rows count.
  if (run.TopDuringScan && op.Plan().TopFirstRow >= 0 && ++qualifying < op.Plan().TopFirstRow) return;
  Append();
  ++written;
}

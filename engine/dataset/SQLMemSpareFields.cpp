#include "engine/dataset/SQLMemSpareFields.h"

#include "vcl/db/DataSet.h"
#include "vcl/db/FieldDefs.h"
#include "vcl/db/Fields.h"

void TSQLMemSpareFields::Park(TDataSet& dataSet) {
  Drop();
  TFields& fields = dataSet.Fields();
  fields_.reserve(static_cast<std::size_t>(fields.Count()));
  for (TField* field : fields) fields_.push_back(field);
  // Leaving the list from its end keeps each removal cheap.
  for (auto field = fields_.rbegin(); field != fields_.rend(); ++field) (*field)->SetDataSet(nullptr);
}

bool TSQLMemSpareFields::FitDefinitions(const TDataSet& dataSet) const {
  // As TDataSet::CreateFields and TFieldDef::CreateField make them.
  std::size_t next = 0;
  const TFieldDefs& defs = dataSet.FieldDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    const TFieldDef& def = *defs.Items(i);
    if (def.DataType() == ftUnknown || def.Attributes().Contains(faHiddenCol)) continue;
    if (next == fields_.size()) return false;
    const TField& field = *fields_[next++];
    if (field.FieldName() != def.Name() || field.DataType() != def.DataType() || field.Size() != def.Size() ||
        field.Required() != def.Required() || field.ReadOnly() != def.Attributes().Contains(faReadonly) ||
        field.FieldKind() != (def.InternalCalcField() ? fkInternalCalc : fkData))
      return false;
    if (def.Precision() <= 0) continue;
    const auto* number = dynamic_cast<const TFloatField*>(&field);
    if (number != nullptr && number->Precision() != def.Precision()) return false;
  }
  return next == fields_.size();
}

bool TSQLMemSpareFields::Restore(TDataSet& dataSet, bool known) {
  if (fields_.empty()) return false;
  if (!known && !FitDefinitions(dataSet)) {
    Drop();
    return false;
  }
  std::vector<TField*> fields;
  fields.swap(fields_);
  std::size_t placed = 0;
  try {
    for (; placed < fields.size(); ++placed) fields[placed]->SetDataSet(&dataSet);
  } catch (...) {
    // What could not go back is freed; the open makes the fields anew.
    for (std::size_t i = placed; i < fields.size(); ++i) delete fields[i];
    dataSet.Fields().Clear();
    throw;
  }
  return true;
}

void TSQLMemSpareFields::Drop() noexcept {
  for (TField* field : fields_) delete field;
  fields_.clear();
}

/*
 * Moves a closed dataset's fields into one vector and gives them back on the next open when they
 * match, field by field and in order, the fields the definitions would make now; otherwise frees
 * them.
 */
#include "engine/dataset/SQLMemSpareFields.h"

#include "vcl/db/DataSet.h"
#include "vcl/db/FieldDefs.h"
#include "vcl/db/Fields.h"

void TSQLMemSpareFields::Park(TDataSet& dataSet) {
  Drop();
  // All at once: the fields leave the list together, as they come back.
  fields_ = dataSet.Fields().TakeAll();
}

bool TSQLMemSpareFields::FitDefinitions(const TDataSet& dataSet) const {
  // As TDataSet::CreateFields and TFieldDef::CreateField make them.
  std::size_t next = 0;
  const TFieldDefs& defs = dataSet.FieldDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    const TFieldDef& def = *defs.Items(i);
    // Unknown types and hidden columns make no field, so they take no slot among the parked
    // fields.
    if (def.DataType() == ftUnknown || def.Attributes().Contains(faHiddenCol)) continue;
    if (next == fields_.size()) return false;
    const TField& field = *fields_[next++];
    if (field.FieldName() != def.Name() || field.DataType() != def.DataType() || field.Size() != def.Size() ||
        field.Required() != def.Required() || field.ReadOnly() != def.Attributes().Contains(faReadonly) ||
        field.FieldKind() != (def.InternalCalcField() ? fkInternalCalc : fkData))
      return false;
    // Precision is compared only when the definition gives a positive one, and only for float
    // fields.
    if (def.Precision() <= 0) continue;
    const auto* number = dynamic_cast<const TFloatField*>(&field);
    if (number != nullptr && number->Precision() != def.Precision()) return false;
  }
  // Parked fields left over after the last definition also mean no match.
  return next == fields_.size();
}

bool TSQLMemSpareFields::Restore(TDataSet& dataSet, bool known) {
  if (fields_.empty()) return false;
  if (!known && !FitDefinitions(dataSet)) {
    Drop();
    return false;
  }
  std::vector<TField*> fields;
  // fields_ is empty from here on, so Drop never frees fields that went back to the dataset.
  fields.swap(fields_);
  try {
    dataSet.Fields().PutBack(std::move(fields));
  } catch (...) {
    // What could not go back is freed; the open makes the fields anew.
    for (TField* field : fields) delete field;
    throw;
  }
  return true;
}

void TSQLMemSpareFields::Drop() noexcept {
  for (TField* field : fields_) delete field;
  fields_.clear();
}

#include "engine/dataset/SQLMemSpareFields.h"

#include "vcl/db/DataSet.h"
#include "vcl/db/Fields.h"

void TSQLMemSpareFields::Park(TDataSet& dataSet) {
  Drop();
  TFields& fields = dataSet.Fields();
  fields_.reserve(static_cast<std::size_t>(fields.Count()));
  for (TField* field : fields) fields_.push_back(field);
  // Leaving the list from its end keeps each removal cheap.
  for (auto field = fields_.rbegin(); field != fields_.rend(); ++field) (*field)->SetDataSet(nullptr);
}

bool TSQLMemSpareFields::Restore(TDataSet& dataSet) {
  if (fields_.empty()) return false;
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

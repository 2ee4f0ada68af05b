#include "engine/dataset/SQLMemFieldPlaces.h"

#include <algorithm>

#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSchema.h"

namespace {

// The bytes an engine integer of type `engineType` and a framework integer field of type `fieldType`
// share unchanged (same width and sign); 0 where the value is converted (and range-checked) instead.
// The framework keeps smallint and word fields in 2 bytes, largeint fields in 8, every other one in 4.
Integer SameIntegerBytes(Byte engineType, TFieldType fieldType) {
  switch (engineType) {
    case edtSmallInt: return fieldType == ftSmallint ? 2 : 0;
    case edtWord: return fieldType == ftWord ? 2 : 0;
    case edtLargeInt: return fieldType == ftLargeint ? 8 : 0;
    case edtInteger: return fieldType == ftSmallint || fieldType == ftWord || fieldType == ftLargeint ? 0 : 4;
    default: return 0;
  }
}

}  // namespace

TSQLMemFieldPlace TSQLMemFieldPlace::Find(const TSQLMemCursor& cursor, const TField& field) {
  TSQLMemFieldPlace place;
  Integer tableFieldNo = -1;
  const TSQLMemFieldDef& def = cursor.ProjectedFieldDef(field.FieldNo() - 1, tableFieldNo);
  place.null = NullMarkOf(tableFieldNo);
  place.field = &field;
  place.offset = def.RecordOffset;
  place.engineSize = def.DataSize;
  place.engineType = def.DataType;
  switch (def.DataType) {
    case edtDouble:
    case edtCurrency:
      place.move = TSQLMemFieldMove::kCopy;
      place.length = 8;
      break;
    case edtDate:
    case edtTime:
      place.move = TSQLMemFieldMove::kCopy;
      place.length = 4;
      break;
    case edtChar:
    case edtVarchar:
      place.move = TSQLMemFieldMove::kNarrowText;
      place.length = std::min(def.DataSize, field.DataSize()) - 1;
      break;
    default:
      place.length = SameIntegerBytes(def.DataType, field.DataType());
      if (place.length > 0) place.move = TSQLMemFieldMove::kCopy;
      break;
  }
  return place;
}

void TSQLMemFieldPlaces::Renew(const TSQLMemCursor& cursor, const TFields& fields) {
  places_.clear();
  const Integer projected = cursor.ProjectedFieldDefs().GetCount();
  for (int i = 0; i < fields.Count(); ++i) {
    const TField& field = *fields[i];
    const int fieldNo = field.FieldNo();
    if (field.FieldKind() != fkData || fieldNo <= 0 || fieldNo > projected) continue;
    if (places_.size() < static_cast<std::size_t>(fieldNo)) places_.resize(static_cast<std::size_t>(fieldNo));
    places_[static_cast<std::size_t>(fieldNo - 1)] = TSQLMemFieldPlace::Find(cursor, field);
  }
}

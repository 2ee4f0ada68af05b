// Where each data field of an open dataset lies in the cursor's record, and how its value goes over to
// the framework's native form. A field read finds that through the cursor's projection and the table's
// definitions, and picks the conversion from both sides' types; a grid or a loop over a result reads
// every field of every row, so the dataset finds each field's place once, when it opens (and again when
// it goes over to another cursor), and a read is then a null-bit test and a copy.
//
// The places belong to the cursor and the field objects they were found for: the dataset renews them at
// every open, since the table's structure may have changed since the last one (a kept query or cursor
// opened again after an ALTER), and drops them when it closes.
#pragma once
#include <vector>

#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "vcl/db/Fields.h"

class TSQLMemCursor;

// How the engine's value of a field becomes the framework's native one.
enum class TSQLMemFieldMove : Byte {
  kCopy,        // the same bytes on both sides (an integer, a double, a date): `length` bytes (2, 4 or 8)
  kNarrowText,  // 8-bit text up to its terminator, at most `length` bytes, then a terminator
  kConvert,     // any other pair of types: converted by the engine type (TSQLMemDataSet::GetFieldData)
};

struct TSQLMemFieldPlace {
  const TField* field = nullptr;  // the field object the place was found for
  TSQLMemNullMark null;           // the table field's null mark in a record
  Integer offset = 0;             // the value's offset in the record
  Integer engineSize = 0;         // the engine value's size (TSQLMemFieldDef::DataSize)
  Integer length = 0;             // bytes a kCopy moves; the most text bytes a kNarrowText moves
  Byte engineType = 0;            // the engine's data type (edt...)
  TSQLMemFieldMove move = TSQLMemFieldMove::kConvert;

  // The place of data field `field` (its FieldNo numbering the cursor's projected fields from 1) in
  // the records of `cursor`; raises as the cursor does for a field number it does not project.
  static TSQLMemFieldPlace Find(const TSQLMemCursor& cursor, const TField& field);
};

class TSQLMemFieldPlaces {
 public:
  // Finds the place of every data field of `fields` in the records of `cursor`, forgetting the places
  // found before. A field the cursor does not project gets none (its read finds it, and raises).
  void Renew(const TSQLMemCursor& cursor, const TFields& fields);
  void Clear() noexcept { places_.clear(); }
  // The place found for `field` at the last renewal; nil for a field that has none (not a data field,
  // or a field object made since).
  const TSQLMemFieldPlace* Of(const TField& field) const {
    const auto index = static_cast<std::size_t>(field.FieldNo() - 1);
    if (index >= places_.size() || places_[index].field != &field) return nullptr;
    return &places_[index];
  }

 private:
  std::vector<TSQLMemFieldPlace> places_;  // by field number - 1
};

// The engine dataset's field data: values moved between the engine record and the framework's native
// forms, the calculated-fields area, and BLOB access at the cursor.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/dataset/SQLMemBlobStream.h"
#include "engine/dataset/SQLMemDataSet.h"
#include "engine/dataset/SQLMemFieldPlaces.h"
#include "engine/foundation/SQLMemColumnConvert.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/foundation/SQLMemVariant.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/Fields.h"
#include "vcl/db/SQLTimeStamp.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/Stream.h"

namespace {

constexpr double kMSecsPerDay = 86400000.0;

Int64 LoadEngineInteger(Byte dataType, const Byte* slot) {
  switch (dataType) {
    case edtShortInt: return LoadValue<std::int8_t>(slot);
    case edtSmallInt: return LoadValue<std::int16_t>(slot);
    case edtInteger: return LoadValue<std::int32_t>(slot);
    case edtLargeInt: return LoadValue<std::int64_t>(slot);
    case edtByte: return LoadValue<std::uint8_t>(slot);
    case edtWord: return LoadValue<std::uint16_t>(slot);
    case edtCardinal: return LoadValue<std::uint32_t>(slot);
    default: return 0;
  }
}

// Raises ERangeError (through CheckedCast) when the value does not fit the engine column.
void StoreEngineInteger(Byte dataType, Int64 value, Byte* slot) {
  switch (dataType) {
    case edtShortInt: StoreValue(slot, CheckedCast<std::int8_t>(value)); break;
    case edtSmallInt: StoreValue(slot, CheckedCast<std::int16_t>(value)); break;
    case edtInteger: StoreValue(slot, CheckedCast<std::int32_t>(value)); break;
    case edtLargeInt: StoreValue(slot, value); break;
    case edtByte: StoreValue(slot, CheckedCast<std::uint8_t>(value)); break;
    case edtWord: StoreValue(slot, CheckedCast<std::uint16_t>(value)); break;
    case edtCardinal: StoreValue(slot, CheckedCast<std::uint32_t>(value)); break;
    default: break;
  }
}

// Bytes of the 8-bit text at p before its terminator, at most limit.
Integer NarrowTextLength(const Byte* p, Integer limit) {
  if (limit <= 0) return 0;
  const void* end = std::memchr(p, 0, static_cast<std::size_t>(limit));
  return end != nullptr ? static_cast<Integer>(static_cast<const Byte*>(end) - p) : limit;
}

// UTF-16 units of the text at p before its terminating zero unit, at most limit.
Integer WideTextUnits(const Byte* p, Integer limit) {
  Integer units = 0;
  while (units < limit && (p[units * 2] != 0 || p[units * 2 + 1] != 0)) ++units;
  return units;
}

// The framework's integer fields hold 2 (smallint, word), 4 (integer, autoinc) or 8 bytes (largeint).
Int64 LoadFrameworkInteger(const TField* field, const Byte* native) {
  switch (field->DataType()) {
    case ftSmallint: return LoadValue<std::int16_t>(native);
    case ftWord: return LoadValue<std::uint16_t>(native);
    case ftLargeint: return LoadValue<std::int64_t>(native);
    default: return LoadValue<std::int32_t>(native);
  }
}

void StoreFrameworkInteger(const TField* field, Int64 value, Byte* native) {
  switch (field->DataType()) {
    case ftSmallint: StoreValue(native, CheckedCast<std::int16_t>(value)); break;
    case ftWord: StoreValue(native, CheckedCast<std::uint16_t>(value)); break;
    case ftLargeint: StoreValue(native, value); break;
    default: StoreValue(native, CheckedCast<std::int32_t>(value)); break;
  }
}

// A double as the 15-digit decimal text the framework's float conversion writes, read back: the
// single-precision value stored is then the one nearest to that text, not to the double's binary
// expansion (0.1 is stored as the float nearest 0.1).
float NarrowThroughText(double value) {
  if (!std::isfinite(value)) return static_cast<float>(value);
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  double parsed = value;
  std::from_chars(text, written.ptr, parsed);
  if (std::fabs(parsed) > std::numeric_limits<float>::max()) RaiseRangeError();
  return static_cast<float>(parsed);
}

TSQLTimeStamp EngineStampToSQLTimeStamp(Integer date, Integer time) {
  TSQLTimeStamp stamp;
  if (date == NullDate && time == NullTime) return stamp;
  Word year = 0, month = 0, day = 0;
  // A time alone (the null date) is the time on the date-time's day 0, 30 December 1899.
  const Int64 days = date == NullDate ? 0 : static_cast<Int64>(date) - DateDelta;
  DecodeDate(static_cast<TDateTime>(days), year, month, day);
  stamp.Year = static_cast<SmallInt>(year);
  stamp.Month = month;
  stamp.Day = day;
  const Integer ms = time == NullTime ? 0 : time;
  stamp.Hour = static_cast<Word>(ms / 3600000);
  stamp.Minute = static_cast<Word>(ms / 60000 % 60);
  stamp.Second = static_cast<Word>(ms / 1000 % 60);
  stamp.Fractions = static_cast<LongWord>(ms % 1000);
  return stamp;
}

void SQLTimeStampToEngineStamp(const TSQLTimeStamp& stamp, Integer& date, Integer& time) {
  if (IsSQLTimeStampBlank(stamp)) {
    date = DateDelta;
    time = 0;
    return;
  }
  const TDateTime day = EncodeDate(static_cast<Word>(stamp.Year), stamp.Month, stamp.Day);
  if (stamp.Hour > 23 || stamp.Minute > 59 || stamp.Second > 59 || stamp.Fractions > 999)
    EncodeTime(stamp.Hour, stamp.Minute, stamp.Second, static_cast<Word>(std::min<LongWord>(stamp.Fractions, 65535)));
  date = CheckedCast<Integer>(static_cast<Int64>(std::llround(day)) + DateDelta);
  time = ((stamp.Hour * 60 + stamp.Minute) * 60 + stamp.Second) * 1000 + static_cast<Integer>(stamp.Fractions);
}

// Moves a value of a number, date or time type between the engine's form and the framework's native
// one (toEngine picks the direction); false for every other type. The framework keeps floats as
// doubles; the engine keeps the framework's forms of currency (a double), dates and times (the day
// number with its offset, milliseconds of the day).
bool MoveNumber(const TField* field, Byte dataType, const Byte* from, Byte* to, bool toEngine) {
  if (IsIntegerDataType(dataType)) {
    if (toEngine)
      StoreEngineInteger(dataType, LoadFrameworkInteger(field, from), to);
    else
      StoreFrameworkInteger(field, LoadEngineInteger(dataType, from), to);
    return true;
  }
  switch (dataType) {
    case edtSingle:
      if (toEngine)
        StoreValue(to, NarrowThroughText(LoadValue<double>(from)));
      else
        StoreValue(to, static_cast<double>(LoadValue<float>(from)));
      return true;
    case edtExtended:
      if (toEngine)
        StoreExtended(to, static_cast<long double>(LoadValue<double>(from)));
      else
        StoreValue(to, static_cast<double>(LoadExtended(from)));
      return true;
    case edtDouble:
    case edtCurrency:
      StoreValue(to, LoadValue<double>(from));
      return true;
    case edtDate:
    case edtTime:
      StoreValue(to, LoadValue<Integer>(from));
      return true;
    default:
      return false;
  }
}

// The framework's native value of field in buffer, as the engine column def holds it, into engine
// (zero-filled, two bytes longer than the column).
void FrameworkToEngine(const TField* field, const TSQLMemFieldDef& def, const Byte* buffer, Byte* engine) {
  if (MoveNumber(field, def.DataType, buffer, engine, true)) return;
  switch (def.DataType) {
    case edtChar:
    case edtVarchar: {
      // The cursor cuts the text to the column and terminates it.
      const Integer length = NarrowTextLength(buffer, std::min(field->DataSize(), def.DataSize) - 1);
      std::memcpy(engine, buffer, static_cast<std::size_t>(length));
      break;
    }
    case edtWideChar:
    case edtWideVarchar: {
      const Integer units = WideTextUnits(buffer, std::min(field->DataSize(), def.DataSize) / 2 - 1);
      std::memcpy(engine, buffer, static_cast<std::size_t>(units) * 2);
      break;
    }
    case edtTimeStamp: {
      Integer date = 0, time = 0;
      if (field->DataType() == ftTimeStamp) {
        TSQLTimeStamp stamp;
        std::memcpy(&stamp, buffer, sizeof stamp);
        SQLTimeStampToEngineStamp(stamp, date, time);
      } else {
        const double ms = std::round(LoadValue<double>(buffer));
        const double days = std::floor(ms / kMSecsPerDay);
        if (!(days >= std::numeric_limits<Integer>::min() && days <= std::numeric_limits<Integer>::max()))
          RaiseRangeError();
        date = static_cast<Integer>(days);
        time = static_cast<Integer>(ms - days * kMSecsPerDay);
      }
      StoreValue(engine, date);
      StoreValue(engine + 4, time);
      break;
    }
    case edtBoolean:
      StoreValue(engine, static_cast<std::int16_t>(LoadValue<std::int16_t>(buffer) != 0 ? -1 : 0));
      break;
    case edtVarBytes: {
      const Integer length = std::min<Integer>(LoadValue<Word>(buffer), std::min(def.DataSize, field->DataSize() - 2));
      std::memcpy(engine, buffer + 2, static_cast<std::size_t>(std::max(length, 0)));
      break;
    }
    case edtBLOB:
    case edtMemo:
    case edtWideMemo:
      // BLOB values travel through CreateBlobStream; a value here only clears the null mark.
      break;
    default:
      std::memcpy(engine, buffer, static_cast<std::size_t>(std::min(def.DataSize, field->DataSize())));
      break;
  }
}

// A date, time or timestamp in engine form that its column cannot hold (outside 0001-01-01..9999-12-31,
// or outside the day) is refused as every write into a column refuses it.
void RefuseDateTimeOutsideColumn(const TSQLMemFieldDef& def, const Byte* engine) {
  if (def.DataType != edtDate && def.DataType != edtTime && def.DataType != edtTimeStamp) return;
  TSQLMemVariant value(def.DataType);
  value.SetData(const_cast<Byte*>(engine), def.DataSize, def.DataType, true, true);
  if (!HoldsShownDateTime(value)) ConvertForColumnNamed(value, def.DataType, def.Name);
}

}  // namespace

// ---- which record ----

Byte* TSQLMemDataSet::RecordBufferOfState() {
  switch (State()) {
    case dsBrowse:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsSetKey:
      return setKeyBuffer_;
    case dsCalcFields:
    case dsInternalCalc:
      return CalcBuffer();
    case dsFilter:
      return filterBuffer_;
    default:
      return nullptr;
  }
}

// ---- reading ----

bool TSQLMemDataSet::GetFieldData(TField* field, Byte* buffer) {
  if (field == nullptr || cursor_ == nullptr) return false;
  const Byte* record = RecordBufferOfState();
  if (record == nullptr) return false;
  if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup || field->FieldNo() <= 0) {
    const Byte* area = record + CalcFieldsOffset() + field->Offset();
    const bool hasValue = area[0] != 0;
    if (hasValue && buffer != nullptr) std::memcpy(buffer, area + 1, static_cast<std::size_t>(field->DataSize()));
    return hasValue;
  }
  // The place found when the dataset opened; a field object made since is found here.
  const TSQLMemFieldPlace* place = fieldPlaces_.Of(*field);
  TSQLMemFieldPlace found;
  if (place == nullptr) place = &(found = TSQLMemFieldPlace::Find(*cursor_, *field));
  if (place->null.In(record)) return false;
  if (buffer == nullptr) return true;
  const Byte* slot = record + place->offset;
  switch (place->move) {
    case TSQLMemFieldMove::kCopy:
      // Each width its own fixed-size copy: a plain load and store rather than a call.
      if (place->length == 4)
        std::memcpy(buffer, slot, 4);
      else if (place->length == 8)
        std::memcpy(buffer, slot, 8);
      else
        std::memcpy(buffer, slot, 2);
      return true;
    case TSQLMemFieldMove::kNarrowText: {
      const Integer length = NarrowTextLength(slot, place->length);
      std::memcpy(buffer, slot, static_cast<std::size_t>(length));
      buffer[length] = 0;
      return true;
    }
    case TSQLMemFieldMove::kConvert:
      break;
  }
  const Integer size = field->DataSize();
  if (MoveNumber(field, place->engineType, slot, buffer, false)) return true;
  switch (place->engineType) {
    case edtWideChar:
    case edtWideVarchar: {
      const Integer units = WideTextUnits(slot, std::min(place->engineSize, size) / 2 - 1);
      std::memcpy(buffer, slot, static_cast<std::size_t>(units) * 2);
      buffer[units * 2] = buffer[units * 2 + 1] = 0;
      break;
    }
    case edtTimeStamp: {
      const Integer date = LoadValue<Integer>(slot);
      const Integer time = LoadValue<Integer>(slot + 4);
      if (field->DataType() == ftTimeStamp) {
        const TSQLTimeStamp stamp = EngineStampToSQLTimeStamp(date, time);
        std::memcpy(buffer, &stamp, sizeof stamp);
      } else {
        // A time alone (the null date) is the time on the date-time's day 0, as for a time stamp.
        const Integer day = date == NullDate && time != NullTime ? DateDelta : date;
        StoreValue(buffer, static_cast<double>(day) * kMSecsPerDay + (time == NullTime ? 0 : time));
      }
      break;
    }
    case edtBoolean:
      StoreValue(buffer, static_cast<std::int16_t>(LoadValue<std::int16_t>(slot) != 0 ? 1 : 0));
      break;
    case edtVarBytes: {
      // The engine's slot keeps no length: the value ends with its last non-zero byte.
      Integer length = std::min(place->engineSize, size - 2);
      while (length > 0 && slot[length - 1] == 0) --length;
      StoreValue(buffer, static_cast<Word>(length));
      std::memcpy(buffer + 2, slot, static_cast<std::size_t>(length));
      break;
    }
    case edtBLOB:
    case edtMemo:
    case edtWideMemo:
      break;  // read through CreateBlobStream
    default:
      std::memcpy(buffer, slot, static_cast<std::size_t>(std::min(place->engineSize, size)));
      break;
  }
  return true;
}

// ---- writing ----

void TSQLMemDataSet::SetFieldData(TField* field, const Byte* buffer) {
  if (field == nullptr) SQLMemError(SQLMemCode::DataSetSetFieldDataNilField, SQLMemNilPointer);
  const TDataSetState state = State();
  if (!dsWriteModes.Contains(state))
    SQLMemError(SQLMemCode::DataSetSetFieldDataDatasetNotInEditOrInsert, SQLMemDatasetNotInEditOrInsert);
  const bool calculated =
      field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup || field->FieldNo() <= 0;
  if (state == dsSetKey) {
    bool inKey = keyFieldNos_.empty();
    for (Word no : keyFieldNos_)
      if (no == field->FieldNo()) inKey = true;
    if (calculated || !inKey)
      SQLMemError(SQLMemCode::DataSetSetFieldDataFieldNotInCurrentIndex, SQLMemFieldNotInCurrentIndex,
                  {field->DisplayName()});
  }
  Byte* record = RecordBufferOfState();
  if (record == nullptr || cursor_ == nullptr)
    SQLMemError(SQLMemCode::DataSetSetFieldDataNoRecordBuffer, SQLMemNilPointer);
  fieldChanged_ = true;
  const bool notify = state != dsCalcFields && state != dsFilter && state != dsNewValue;
  if (calculated) {
    Byte* area = record + CalcFieldsOffset() + field->Offset();
    area[0] = buffer != nullptr ? 1 : 0;
    if (buffer != nullptr) std::memcpy(area + 1, buffer, static_cast<std::size_t>(field->DataSize()));
    if (notify) DataEvent(deFieldChange, reinterpret_cast<NativeInt>(field));
    return;
  }
  field->Validate(buffer);
  TSQLMemCursor& cursor = *cursor_;
  const Integer fieldNo = field->FieldNo() - 1;
  if (buffer == nullptr) {
    cursor.SetFieldData(fieldNo, nullptr, record);
  } else {
    const TSQLMemFieldDef& projected = cursor.ProjectedFieldDefs().GetFieldDef(fieldNo);
    const TSQLMemFieldDef& def = cursor.FieldDefs->GetFieldDef(projected.TableFieldNo);
    std::vector<Byte> value(static_cast<std::size_t>(std::max(def.DataSize, 1)) + 2, 0);
    Byte* engine = value.data();
    FrameworkToEngine(field, def, buffer, engine);
    if (state != dsSetKey) RefuseDateTimeOutsideColumn(def, engine);
    if (!IsBLOBDataType(def.DataType)) {
      if (IsTextDataType(def.DataType) && engine[0] == 0 && (!IsWideDataType(def.DataType) || engine[1] == 0)) {
        // An empty text is stored as null: the engine never keeps a zero-length string.
        cursor.SetFieldData(fieldNo, nullptr, record);
      } else {
        cursor.SetFieldData(fieldNo, engine, record);
      }
    }
  }
  if (notify) DataEvent(deFieldChange, reinterpret_cast<NativeInt>(field));
}

void TSQLMemDataSet::DataConvert(TField* field, const Byte* source, Byte* dest, bool toNative) {
  if (field->DataType() == ftWideString || field->DataType() == ftFixedWideChar) {
    // Copied with both terminating zero bytes, never more than the field holds.
    const Integer maxUnits = field->DataSize() / 2;
    Integer units = 0;
    while (units < maxUnits - 1 && (source[units * 2] != 0 || source[units * 2 + 1] != 0)) ++units;
    std::memcpy(dest, source, static_cast<std::size_t>(units) * 2);
    dest[units * 2] = dest[units * 2 + 1] = 0;
    return;
  }
  TDataSet::DataConvert(field, source, dest, toNative);
}

bool TSQLMemDataSet::GetIsIndexField(TField* field) {
  if (field == nullptr || field->FieldNo() <= 0) return false;
  for (Word no : keyFieldNos_)
    if (no == field->FieldNo()) return true;
  return false;
}

// ---- BLOBs ----

TStream* TSQLMemDataSet::OpenCursorBlob(TField* field, TBlobStreamMode mode) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetOpenCursorBlobCheckCursor);
  if (field == nullptr || field->FieldNo() <= 0)
    SQLMemError(SQLMemCode::DataSetOpenCursorBlobNilPointer, SQLMemNilPointer);
  const bool writing = mode != bmRead;
  if (writing && State() != dsEdit && State() != dsInsert)
    SQLMemError(SQLMemCode::DataSetOpenCursorBlobDatasetNotInEditOrInsert, SQLMemDatasetNotInEditOrInsert);
  Byte* record = RecordBufferOfState();
  if (record == nullptr) return nullptr;
  cursor.CurrentRecordBuffer = record;
  if (GetBookmarkFlag(record) == bfCurrent) PositionCursorAt(record + BookmarkOffset());
  const Byte engineMode = mode == bmRead ? 1 : (mode == bmWrite ? 0 : 2);
  return cursor.OpenBLOB(field->FieldNo() - 1, engineMode);
}

std::unique_ptr<TStream> TSQLMemDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  if (mode != bmRead && readOnly_)
    SQLMemError(SQLMemCode::DataSetCreateBlobStreamDatasetReadOnly, SQLMemDatasetReadOnly);
  if (field == nullptr) SQLMemError(SQLMemCode::DataSetCreateBlobStreamNilPointer, SQLMemNilPointer);
  auto stream = std::make_unique<TSQLMemBlobStream>(field, mode);
  if (mode != bmRead) fieldChanged_ = true;
  return stream;
}

void TSQLMemDataSet::CloseBlob(TField* field) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetCloseBlobCheckCursor);
  if (field == nullptr || field->FieldNo() <= 0) return;
  // A writer stores its value into the record it was opened on.
  if (Byte* record = RecordBufferOfState()) cursor.CurrentRecordBuffer = record;
  cursor.CloseBLOB(field->FieldNo() - 1);
}

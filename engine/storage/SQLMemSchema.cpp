/*
 * Describes the parts of a table schema (fields, indexes, constraints and sequences) as definition
 * objects that copy one another and write themselves to and read themselves back from a binary
 * stream, and keeps each kind in an owning list. A list load clears the list, reads an int32 item
 * count, checks it against the bytes left, then reads each item and appends it. A list save writes
 * the count and then each item in the same order. Every single value passes through a checked
 * stream transfer tagged with its own error code. Each list edit ends in ItemsChanged, which the
 * constraint list uses to recompute its foreign-key flags. Field offsets inside a record are not
 * stored but derived by UpdateLayout, and RecordSize reads the offsets it last set.
 */
#include "engine/storage/SQLMemSchema.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemDateFormat.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

// Global and writable default for BLOB block size, 102400 (100 × 1024); a BLOB field read from a
// stream takes its block size from the stream instead.
Integer DefaultBLOBBlockSize = 102400;

namespace {

// Every field of a definition's stream form passes its own native code to the checked transfer.
template <typename T>
void Put(TStream& stream, T value, TSQLMemErrorCode code) {
  StreamWriteValue<T>(stream, value, code);
}

template <typename T>
T Get(TStream& stream, TSQLMemErrorCode code) {
  // Reads one T from the current position; the code is what the checked transfer reports for this
  // field.
  return StreamReadValue<T>(stream, code);
}

// A size or count read from the stream that the rest of the stream cannot hold (each counted item
// takes at least minItemBytes) is refused with the read code before anything is allocated for it.
void CheckReadCount(TStream& stream, Int64 count, Int64 minItemBytes, TSQLMemErrorCode code) {
  const Int64 position = stream.Position();
  const Int64 size = stream.Size();
  // Integer division keeps the test free of overflow. With position 100, size 120 and 9 bytes per
  // item, (120 - 100) / 9 = 2, so a count of 3 is refused and 2 passes. A negative count is
  // refused too, so callers can size a vector from the value once this returns.
  if (count < 0 || count > (size - position) / minItemBytes)
    SQLMemError(code, SQLMemCannotReadBlockFromStream, {position, size, count, 0});
}

void PutChars(TStream& stream, std::string_view text, TSQLMemErrorCode code) {
  // Writes only the raw characters with no length; callers write any length or count first.
  StreamWriteChecked(text.data(), CheckedCast<Integer>(text.size()), stream, code);
}

AnsiString GetChars(TStream& stream, Integer length, TSQLMemErrorCode code) {
  // The count check runs before the string is allocated, so a damaged length such as 2,000,000,000
  // with 50 bytes left fails without reserving memory; a length of 0 gives an empty string.
  CheckReadCount(stream, length, 1, code);
  AnsiString text(static_cast<std::size_t>(length), '\0');
  StreamReadChecked(text.data(), length, stream, code);
  return text;
}

// Short string: uint8 length, then the characters.
void PutShortString(TStream& stream, std::string_view text, TSQLMemErrorCode lengthCode, TSQLMemErrorCode charsCode) {
  // The uint8 length means this form holds at most 255 characters; the size goes through
  // CheckedCast<Byte> before it is written.
  Put<Byte>(stream, CheckedCast<Byte>(text.size()), lengthCode);
  PutChars(stream, text, charsCode);
}

AnsiString GetShortString(TStream& stream, TSQLMemErrorCode lengthCode, TSQLMemErrorCode charsCode) {
  // The byte read is the character count, so the result is 0 to 255 characters long.
  return GetChars(stream, Get<Byte>(stream, lengthCode), charsCode);
}

// n = length + 1 (as N), then n bytes: the length byte and the characters.
template <typename N>
void PutCountedShortString(TStream& stream, std::string_view text, TSQLMemErrorCode countCode,
                           TSQLMemErrorCode bytesCode) {
  const Byte length = CheckedCast<Byte>(text.size());
  // The count covers the length byte plus the text, so "AB" is written as count 3 followed by the
  // bytes 2, 'A', 'B'. With N = Byte the count itself must fit in a byte, which limits the text to
  // 254 characters; with N = Integer the length byte limits it to 255.
  Put<N>(stream, CheckedCast<N>(Integer{length} + 1), countCode);
  // The length byte goes in front of the text so both go out in one checked write.
  AnsiString bytes(1, static_cast<char>(length));
  bytes.append(text);
  PutChars(stream, bytes, bytesCode);
}

template <typename N>
AnsiString GetCountedShortString(TStream& stream, TSQLMemErrorCode countCode, TSQLMemErrorCode bytesCode) {
  const Integer n = Get<N>(stream, countCode);
  // The position is taken before the bytes are read so that an error reports where the damaged
  // string began.
  const Int64 position = stream.Position();
  const AnsiString bytes = GetChars(stream, n, bytesCode);
  // The leading length byte must agree with the count, or the form is damaged.
  if (n < 1 || n > 256 || static_cast<Byte>(bytes[0]) != n - 1)
    SQLMemError(bytesCode, SQLMemCannotReadBlockFromStream, {position, stream.Size(), n, 0});
  // Drops the length byte; for count 3 and bytes 2, 'A', 'B' the result is "AB".
  return bytes.substr(1);
}

// Key columns of unique and foreign-key constraints: int32 count, then per column the int32 object id
// and the name in the form that the kind uses.
struct ColumnCodes {
  // One code for each part of a key column list: the count, each object id, and each name's count
  // or length and its bytes.
  TSQLMemErrorCode count, id, nameCount, nameBytes;
};

void PutUniqueColumns(TStream& stream, const std::vector<TSQLMemConstraintColumn>& columns, const ColumnCodes& c) {
  Put<Integer>(stream, CheckedCast<Integer>(columns.size()), c.count);
  for (const TSQLMemConstraintColumn& column : columns) {
    Put<Integer>(stream, column.ObjectId, c.id);
    // Unique key column names use the counted form with an int32 count, so each column takes at
    // least 4 + 4 + 1 bytes.
    PutCountedShortString<Integer>(stream, column.Name, c.nameCount, c.nameBytes);
  }
}

std::vector<TSQLMemConstraintColumn> GetUniqueColumns(TStream& stream, const ColumnCodes& c) {
  const Integer count = Get<Integer>(stream, c.count);
  // Nine bytes is the least one unique key column can take: the int32 id, the int32 count and the
  // length byte of an empty name.
  CheckReadCount(stream, count, 9, c.count);
  std::vector<TSQLMemConstraintColumn> columns(static_cast<std::size_t>(count));
  for (TSQLMemConstraintColumn& column : columns) {
    column.ObjectId = Get<Integer>(stream, c.id);
    column.Name = GetCountedShortString<Integer>(stream, c.nameCount, c.nameBytes);
  }
  return columns;
}

void PutForeignKeyColumns(TStream& stream, const std::vector<TSQLMemConstraintColumn>& columns, const ColumnCodes& c) {
  Put<Integer>(stream, CheckedCast<Integer>(columns.size()), c.count);
  for (const TSQLMemConstraintColumn& column : columns) {
    Put<Integer>(stream, column.ObjectId, c.id);
    // Foreign-key column names use a plain int32 length with no length byte, unlike unique key
    // columns, so neither column list can be read with the other's function.
    Put<Integer>(stream, CheckedCast<Integer>(column.Name.size()), c.nameCount);
    PutChars(stream, column.Name, c.nameBytes);
  }
}

std::vector<TSQLMemConstraintColumn> GetForeignKeyColumns(TStream& stream, const ColumnCodes& c) {
  const Integer count = Get<Integer>(stream, c.count);
  // Eight bytes per column: the int32 id and the int32 length of an empty name.
  CheckReadCount(stream, count, 8, c.count);
  std::vector<TSQLMemConstraintColumn> columns(static_cast<std::size_t>(count));
  for (TSQLMemConstraintColumn& column : columns) {
    column.ObjectId = Get<Integer>(stream, c.id);
    // The name length is read first and then checked by GetChars against the bytes left, which
    // also refuses a negative length.
    column.Name = GetChars(stream, Get<Integer>(stream, c.nameCount), c.nameBytes);
  }
  return columns;
}

void CopyVariant(TSQLMemVariant& target, const TSQLMemVariant& source) { target.Assign(source, true); }

template <class T>
bool IsKind(const TSQLMemMetaObjectDef& item) {
  // dynamic_cast also accepts subclasses, so a list that holds a base kind accepts every kind
  // derived from it.
  return dynamic_cast<const T*>(&item) != nullptr;
}

bool SameName(std::string_view a, std::string_view b) { return SameNameText(a, b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Definitions

void TSQLMemMetaObjectDef::Assign(const TSQLMemMetaObjectDef& source) {
  // Only the common part is copied here. Description and DescriptionId are copied but are not part
  // of the stream form written by SaveToStream.
  Name = source.Name;
  ObjectId = source.ObjectId;
  Description = source.Description;
  DescriptionId = source.DescriptionId;
}

void TSQLMemMetaObjectDef::LoadFromStream(TStream& stream) {
  // Every definition shares this stream form: the name as a short string, then the int32 object
  // id. Derived LoadFromStream methods read their own fields after it.
  Name = GetShortString(stream, SQLMemCode::MetaObjectDefLoadFromStreamReadNameLength,
                        SQLMemCode::MetaObjectDefLoadFromStreamReadNameChars);
  ObjectId = Get<Integer>(stream, SQLMemCode::MetaObjectDefLoadFromStreamReadObjectId);
}

void TSQLMemMetaObjectDef::SaveToStream(TStream& stream) const {
  // Must write exactly what LoadFromStream reads, in the same order: name, then object id.
  PutShortString(stream, Name, SQLMemCode::MetaObjectDefSaveToStreamWriteNameLength,
                 SQLMemCode::MetaObjectDefSaveToStreamWriteNameChars);
  Put<Integer>(stream, ObjectId, SQLMemCode::MetaObjectDefSaveToStreamWriteObjectId);
}

void TSQLMemSequenceDef::Assign(const TSQLMemMetaObjectDef& source) {
  TSQLMemMetaObjectDef::Assign(source);
  // The common part is copied for any source. The sequence fields are copied only when the source
  // is a sequence definition or derives from one; otherwise they keep their old values.
  if (const auto* s = dynamic_cast<const TSQLMemSequenceDef*>(&source)) {
    DataType = s->DataType;
    MinValue = s->MinValue;
    MaxValue = s->MaxValue;
    CurrentValue = s->CurrentValue;
    Increment = s->Increment;
    Cycle = s->Cycle;
  }
}

void TSQLMemSequenceDef::LoadFromStream(TStream& stream) {
  TSQLMemMetaObjectDef::LoadFromStream(stream);
  // Reads after the common part in the order SaveToStream writes: data type, min, max, current,
  // increment, cycle flag.
  DataType = Get<Byte>(stream, SQLMemCode::SequenceDefLoadFromStreamReadDataType);
  MinValue = Get<Int64>(stream, SQLMemCode::SequenceDefLoadFromStreamReadMinValue);
  MaxValue = Get<Int64>(stream, SQLMemCode::SequenceDefLoadFromStreamReadMaxValue);
  CurrentValue = Get<Int64>(stream, SQLMemCode::SequenceDefLoadFromStreamReadCurrentValue);
  Increment = Get<Int64>(stream, SQLMemCode::SequenceDefLoadFromStreamReadIncrement);
  Cycle = Get<Byte>(stream, SQLMemCode::SequenceDefLoadFromStreamReadCycle);
}

void TSQLMemSequenceDef::SaveToStream(TStream& stream) const {
  TSQLMemMetaObjectDef::SaveToStream(stream);
  Put<Byte>(stream, DataType, SQLMemCode::SequenceDefSaveToStreamWriteDataType);
  Put<Int64>(stream, MinValue, SQLMemCode::SequenceDefSaveToStreamWriteMinValue);
  Put<Int64>(stream, MaxValue, SQLMemCode::SequenceDefSaveToStreamWriteMaxValue);
  Put<Int64>(stream, CurrentValue, SQLMemCode::SequenceDefSaveToStreamWriteCurrentValue);
  Put<Int64>(stream, Increment, SQLMemCode::SequenceDefSaveToStreamWriteIncrement);
  Put<Byte>(stream, Cycle, SQLMemCode::SequenceDefSaveToStreamWriteCycle);
}

Int64 TSQLMemSequenceDef::NextValue() {
  // The sum goes through CheckedAdd. With CurrentValue 9, Increment 1 and MaxValue 10 this call
  // returns 10. The next call computes 11, which raises a sequence overflow when Cycle is 0 and
  // restarts at MinValue otherwise.
  const Int64 next = CheckedAdd(CurrentValue, Increment);
  if (next > MaxValue) {
    if (Cycle == 0)
      SQLMemError(SQLMemCode::SequenceDefNextValueSequenceOverflow, SQLMemSequenceOverflow, {std::string_view(Name)});
    // On wrap the returned value is MinValue itself, not MinValue plus the excess, and it is
    // stored so that the next call continues from it.
    CurrentValue = MinValue;
  } else {
    CurrentValue = next;
  }
  return CurrentValue;
}

void TSQLMemFieldDef::Assign(const TSQLMemMetaObjectDef& source) {
  TSQLMemMetaObjectDef::Assign(source);
  // Without a field source the copy stops after the common part, and every field-specific member
  // keeps its value.
  const auto* s = dynamic_cast<const TSQLMemFieldDef*>(&source);
  if (s == nullptr) return;
  DataType = s->DataType;
  FieldType = s->FieldType;
  Size = s->Size;
  DataSize = s->DataSize;
  CompactSize = s->CompactSize;
  // Offsets are copied too, though UpdateLayout on the owning list recomputes them from list
  // position.
  RecordOffset = s->RecordOffset;
  CompactOffset = s->CompactOffset;
  SequenceId = s->SequenceId;
  // The default value is a variant and is copied through its own Assign.
  CopyVariant(DefaultValue, s->DefaultValue);
  BLOBCompressionAlgorithm = s->BLOBCompressionAlgorithm;
  BLOBCompressionLevel = s->BLOBCompressionLevel;
  BLOBBlockSize = s->BLOBBlockSize;
  Increment = s->Increment;
  InitialValue = s->InitialValue;
  MinValue = s->MinValue;
  MaxValue = s->MaxValue;
  Cycle = s->Cycle;
  TableFieldNo = s->TableFieldNo;
}

void TSQLMemFieldDef::LoadFromStream(TStream& stream) {
  TSQLMemMetaObjectDef::LoadFromStream(stream);
  DataType = Get<Byte>(stream, SQLMemCode::FieldDefLoadFromStreamReadDataType);
  // The default is cleared for the new data type first. Auto-increment fields, whose form carries
  // no default, therefore do not keep the default held before the load.
  DefaultValue.Clear(DataType);
  FieldType = Get<Byte>(stream, SQLMemCode::SchemaReadFieldType);
  Size = Get<Integer>(stream, SQLMemCode::FieldDefLoadFromStreamReadSize);
  // BLOB settings are in the stream only for BLOB data types; other fields keep whatever values
  // they had.
  if (IsBLOBDataType(DataType)) {
    BLOBCompressionAlgorithm = Get<Byte>(stream, SQLMemCode::FieldDefLoadFromStreamReadBLOBCompressionAlgorithm);
    BLOBCompressionLevel = Get<Byte>(stream, SQLMemCode::FieldDefLoadFromStreamReadBLOBCompressionLevel);
    BLOBBlockSize = Get<Integer>(stream, SQLMemCode::FieldDefLoadFromStreamReadBLOBBlockSize);
  }
  // The field type just read decides whether the stream holds the auto-increment block (sequence
  // id, increment, initial, min, max, cycle) or a default value, so the save side must make the
  // same choice.
  if (IsAutoIncFieldType(FieldType)) {
    SequenceId = Get<Integer>(stream, SQLMemCode::FieldDefLoadFromStreamReadSequenceId);
    Increment = Get<Int64>(stream, SQLMemCode::FieldDefLoadFromStreamReadIncrement);
    InitialValue = Get<Int64>(stream, SQLMemCode::FieldDefLoadFromStreamReadInitialValue);
    MinValue = Get<Int64>(stream, SQLMemCode::FieldDefLoadFromStreamReadMinValue);
    MaxValue = Get<Int64>(stream, SQLMemCode::FieldDefLoadFromStreamReadMaxValue);
    Cycle = Get<Byte>(stream, SQLMemCode::FieldDefLoadFromStreamReadCycle);
  } else {
    DefaultValue.LoadFromStream(stream);
  }
  // DataSize and CompactSize are not stored; they are derived here from DataType and Size. Offsets
  // are left to the owning list's UpdateLayout.
  ComputeSizes();
}

void TSQLMemFieldDef::SaveToStream(TStream& stream) const {
  TSQLMemMetaObjectDef::SaveToStream(stream);
  Put<Byte>(stream, DataType, SQLMemCode::FieldDefSaveToStreamWriteDataType);
  Put<Byte>(stream, FieldType, SQLMemCode::TableStreamUnknownDataType);
  Put<Integer>(stream, Size, SQLMemCode::FieldDefSaveToStreamWriteSize);
  // These two conditions must match LoadFromStream exactly, or every later field in the stream
  // would be read from the wrong position.
  if (IsBLOBDataType(DataType)) {
    Put<Byte>(stream, BLOBCompressionAlgorithm, SQLMemCode::FieldDefSaveToStreamWriteBLOBCompressionAlgorithm);
    Put<Byte>(stream, BLOBCompressionLevel, SQLMemCode::FieldDefSaveToStreamWriteBLOBCompressionLevel);
    Put<Integer>(stream, BLOBBlockSize, SQLMemCode::FieldDefSaveToStreamWriteBLOBBlockSize);
  }
  if (IsAutoIncFieldType(FieldType)) {
    Put<Integer>(stream, SequenceId, SQLMemCode::FieldDefSaveToStreamWriteSequenceId);
    Put<Int64>(stream, Increment, SQLMemCode::FieldDefSaveToStreamWriteIncrement);
    Put<Int64>(stream, InitialValue, SQLMemCode::FieldDefSaveToStreamWriteInitialValue);
    Put<Int64>(stream, MinValue, SQLMemCode::FieldDefSaveToStreamWriteMinValue);
    Put<Int64>(stream, MaxValue, SQLMemCode::FieldDefSaveToStreamWriteMaxValue);
    Put<Byte>(stream, Cycle, SQLMemCode::FieldDefSaveToStreamWriteCycle);
  } else {
    DefaultValue.SaveToStream(stream);
  }
}

void TSQLMemFieldDef::SetDataType(Integer fieldType, Integer size) {
  // The type is validated before anything is assigned, so an unsupported field type leaves the
  // definition unchanged.
  const EngineDataType dataType = FieldTypeToDataType(fieldType);
  if (dataType == edtNone)
    SQLMemError(SQLMemCode::FieldDefSetDataTypeUnsupportedDataType, SQLMemUnsupportedDataType,
                {FieldTypeName(fieldType)});
  FieldType = CheckedCast<Byte>(fieldType);
  DataType = dataType;
  Size = size;
  // Sizes follow the new type and size at once; offsets in the owning list change only when
  // UpdateLayout runs.
  ComputeSizes();
}

void TSQLMemFieldDef::ComputeSizes() {
  DataSize = ValueBufferSize(DataType, Size);
  // Variable-length values (BLOBs and variable strings) take 6 bytes in the compact layout
  // whatever their DataSize. Every other type takes its full DataSize in both layouts.
  CompactSize = IsBLOBDataType(DataType) || IsVarStringDataType(DataType) ? 6 : DataSize;
}

TSQLMemIndexColumn& TSQLMemIndexDef::GetColumn(Integer index) {
  // CheckIndex guards the position before the vector is indexed.
  CheckIndex(index, columns_.size());
  return columns_[static_cast<std::size_t>(index)];
}

const TSQLMemIndexColumn& TSQLMemIndexDef::GetColumn(Integer index) const {
  CheckIndex(index, columns_.size());
  return columns_[static_cast<std::size_t>(index)];
}

void TSQLMemIndexDef::SetColumnCount(Integer n) {
  // Growing adds default-built columns at the end; shrinking drops columns from the end.
  if (n < 0) RaiseRangeError();
  columns_.resize(static_cast<std::size_t>(n));
}

void TSQLMemIndexDef::Assign(const TSQLMemMetaObjectDef& source) {
  TSQLMemMetaObjectDef::Assign(source);
  const auto* s = dynamic_cast<const TSQLMemIndexDef*>(&source);
  if (s == nullptr) return;
  IndexKind = s->IndexKind;
  Unique = s->Unique;
  Primary = s->Primary;
  RootPageNo = s->RootPageNo;
  Temporary = s->Temporary;
  // The column vector is copied whole, replacing the current columns.
  columns_ = s->columns_;
}

void TSQLMemIndexDef::LoadFromStream(TStream& stream) {
  TSQLMemMetaObjectDef::LoadFromStream(stream);
  IndexKind = Get<Byte>(stream, SQLMemCode::IndexDefLoadFromStreamReadIndexKind);
  Unique = Get<Byte>(stream, SQLMemCode::IndexDefLoadFromStreamReadUnique);
  Primary = Get<Byte>(stream, SQLMemCode::IndexDefLoadFromStreamReadPrimary);
  // The column count is stored before RootPageNo, so it is read here but checked only after
  // RootPageNo, once the position points at the first column.
  const Integer count = Get<Integer>(stream, SQLMemCode::IndexDefLoadFromStreamReadCount);
  RootPageNo = Get<Integer>(stream, SQLMemCode::IndexDefLoadFromStreamReadRootPageNo);
  // Four bytes is the least one column can take: a length byte, at least one character (length 0
  // is refused below), and the descending and case flags.
  CheckReadCount(stream, count, 4, SQLMemCode::IndexDefLoadFromStreamReadCount);
  // Columns are read into a local vector and moved in at the end. A read that fails part way
  // leaves columns_ as it was, though the fields before it are already overwritten.
  std::vector<TSQLMemIndexColumn> columns(static_cast<std::size_t>(count));
  for (TSQLMemIndexColumn& column : columns) {
    const Byte length = Get<Byte>(stream, SQLMemCode::IndexDefLoadFromStreamReadLength);
    if (length == 0) RaiseRangeError();
    column.Name = GetChars(stream, length, SQLMemCode::IndexDefLoadFromStreamReadName);
    column.Descending = Get<Byte>(stream, SQLMemCode::IndexDefLoadFromStreamReadDescending);
    column.CaseInsensitive = Get<Byte>(stream, SQLMemCode::IndexDefLoadFromStreamReadCaseInsensitive);
  }
  columns_ = std::move(columns);
  // Temporary is not part of the stream form, so every loaded index counts as not temporary; the
  // index list's SaveToStream skips the ones that are.
  Temporary = 0;
}

void TSQLMemIndexDef::SaveToStream(TStream& stream) const {
  TSQLMemMetaObjectDef::SaveToStream(stream);
  Put<Byte>(stream, IndexKind, SQLMemCode::IndexDefSaveToStreamWriteIndexKind);
  Put<Byte>(stream, Unique, SQLMemCode::IndexDefSaveToStreamWriteUnique);
  Put<Byte>(stream, Primary, SQLMemCode::IndexDefSaveToStreamWritePrimary);
  Put<Integer>(stream, GetColumnCount(), SQLMemCode::IndexDefSaveToStreamWriteGetColumnCount);
  Put<Integer>(stream, RootPageNo, SQLMemCode::IndexDefSaveToStreamWriteRootPageNo);
  for (const TSQLMemIndexColumn& column : columns_) {
    // An empty column name is refused, to match the load side, which rejects length 0. By then
    // this index's header fields are already in the stream.
    if (column.Name.empty()) RaiseRangeError();
    PutShortString(stream, column.Name, SQLMemCode::IndexDefSaveToStreamWriteNameLength,
                   SQLMemCode::IndexDefSaveToStreamWriteNameChars);
    Put<Byte>(stream, column.Descending, SQLMemCode::IndexDefSaveToStreamWriteDescending);
    Put<Byte>(stream, column.CaseInsensitive, SQLMemCode::IndexDefSaveToStreamWriteCaseInsensitive);
  }
}

void TSQLMemConstraintDefNamed::Assign(const TSQLMemMetaObjectDef& source) {
  TSQLMemMetaObjectDef::Assign(source);
  // The three names and ids are copied only when the source is a named constraint. Not-null,
  // check, unique and primary constraints all derive from it.
  if (const auto* s = dynamic_cast<const TSQLMemConstraintDefNamed*>(&source)) {
    Name1 = s->Name1;
    Name2 = s->Name2;
    Name3 = s->Name3;
    Id1 = s->Id1;
    Id2 = s->Id2;
    Id3 = s->Id3;
  }
}

namespace {

// Codes of the not-null and check forms, in stream order: the three ids, then count and bytes per name.
struct NamedCodes {
  TSQLMemErrorCode ids[3];
  // Pairs in stream order: Name1 count and bytes, Name2 count and bytes, Name3 count and bytes.
  TSQLMemErrorCode names[6];
};

// The codes of a form and direction are named alike: <prefix>Id1 .. <prefix>Id3, then <prefix>Name1Length ..
// <prefix>Name3Bytes; and <prefix>Count, Id, NameLength, NameBytes for key columns.
#define SQLMEM_NAMED_CODES(prefix)                                                        \
  NamedCodes{{SQLMemCode::prefix##Id1, SQLMemCode::prefix##Id2, SQLMemCode::prefix##Id3}, \
             {SQLMemCode::prefix##Name1Length, SQLMemCode::prefix##Name1Bytes,            \
              SQLMemCode::prefix##Name2Length, SQLMemCode::prefix##Name2Bytes,            \
              SQLMemCode::prefix##Name3Length, SQLMemCode::prefix##Name3Bytes}}
#define SQLMEM_COLUMN_CODES(prefix)                                                       \
  ColumnCodes{SQLMemCode::prefix##Count, SQLMemCode::prefix##Id, SQLMemCode::prefix##NameLength, \
              SQLMemCode::prefix##NameBytes}
constexpr NamedCodes kNotNullRead = SQLMEM_NAMED_CODES(SchemaNotNullRead);
constexpr NamedCodes kNotNullWrite = SQLMEM_NAMED_CODES(SchemaNotNullWrite);
constexpr NamedCodes kCheckRead = SQLMEM_NAMED_CODES(SchemaCheckRead);
constexpr NamedCodes kCheckWrite = SQLMEM_NAMED_CODES(SchemaCheckWrite);
constexpr NamedCodes kUniqueRead = SQLMEM_NAMED_CODES(SchemaUniqueRead);
// Writing a unique constraint's second name reuses the codes of its third id.
constexpr NamedCodes kUniqueWrite{
    {SQLMemCode::SchemaUniqueWriteId1, SQLMemCode::SchemaUniqueWriteId2, SQLMemCode::SchemaUniqueWriteId3},
    {SQLMemCode::SchemaUniqueWriteName1Length, SQLMemCode::SchemaUniqueWriteName1Bytes, SQLMemCode::SchemaUniqueReadId3,
     SQLMemCode::SchemaUniqueWriteId3, SQLMemCode::SchemaUniqueWriteName3Length,
     SQLMemCode::SchemaUniqueWriteName3Bytes}};
constexpr ColumnCodes kUniqueColumnsRead = SQLMEM_COLUMN_CODES(SchemaUniqueColumnsRead);
constexpr ColumnCodes kUniqueColumnsWrite = SQLMEM_COLUMN_CODES(SchemaUniqueColumnsWrite);
constexpr ColumnCodes kForeignKeyColumnsRead = SQLMEM_COLUMN_CODES(SchemaForeignKeyColumnsRead);
constexpr ColumnCodes kForeignKeyColumnsWrite = SQLMEM_COLUMN_CODES(SchemaForeignKeyColumnsWrite);
#undef SQLMEM_NAMED_CODES
#undef SQLMEM_COLUMN_CODES

template <typename N>
void SaveNamed(const TSQLMemConstraintDefNamed& def, TStream& stream, const NamedCodes& c) {
  // The qualified call runs the base definition's form directly. A plain virtual call would
  // dispatch back to the derived SaveToStream that called this and recurse.
  def.TSQLMemMetaObjectDef::SaveToStream(stream);
  Put<Integer>(stream, def.Id1, c.ids[0]);
  Put<Integer>(stream, def.Id2, c.ids[1]);
  Put<Integer>(stream, def.Id3, c.ids[2]);
  // N sets the width of each name's count: Byte for not-null and check constraints, Integer for
  // unique and primary ones.
  PutCountedShortString<N>(stream, def.Name1, c.names[0], c.names[1]);
  PutCountedShortString<N>(stream, def.Name2, c.names[2], c.names[3]);
  PutCountedShortString<N>(stream, def.Name3, c.names[4], c.names[5]);
}

template <typename N>
void LoadNamed(TSQLMemConstraintDefNamed& def, TStream& stream, const NamedCodes& c) {
  // Uses the same qualified base call as SaveNamed, for the same reason. The read order must match
  // SaveNamed: common part, three ids, three names.
  def.TSQLMemMetaObjectDef::LoadFromStream(stream);
  def.Id1 = Get<Integer>(stream, c.ids[0]);
  def.Id2 = Get<Integer>(stream, c.ids[1]);
  def.Id3 = Get<Integer>(stream, c.ids[2]);
  def.Name1 = GetCountedShortString<N>(stream, c.names[0], c.names[1]);
  def.Name2 = GetCountedShortString<N>(stream, c.names[2], c.names[3]);
  def.Name3 = GetCountedShortString<N>(stream, c.names[4], c.names[5]);
}

}  // namespace

TSQLMemConstraintDefNotNull::TSQLMemConstraintDefNotNull() : TSQLMemConstraintDefNotNull(ckNotNull) {}

TSQLMemConstraintDefNotNull::TSQLMemConstraintDefNotNull(Byte kind) : TSQLMemConstraintDefNamed(kind) {
  // A not-null definition starts with object id 0. Check constraints reach this through the kind
  // constructor and also start at 0.
  ObjectId = 0;
}

void TSQLMemConstraintDefNotNull::LoadFromStream(TStream& stream) { LoadNamed<Byte>(*this, stream, kNotNullRead); }

void TSQLMemConstraintDefNotNull::SaveToStream(TStream& stream) const { SaveNamed<Byte>(*this, stream, kNotNullWrite); }

// A check constraint is a not-null constraint with kind ckCheck, with two variant bounds appended
// to the same stream form.
TSQLMemConstraintDefCheck::TSQLMemConstraintDefCheck() : TSQLMemConstraintDefNotNull(ckCheck) {}

void TSQLMemConstraintDefCheck::Assign(const TSQLMemMetaObjectDef& source) {
  // The named-constraint Assign copies the common part, names and ids; the bounds are added only
  // when the source is a check constraint.
  TSQLMemConstraintDefNamed::Assign(source);
  if (const auto* s = dynamic_cast<const TSQLMemConstraintDefCheck*>(&source)) {
    CopyVariant(MinValue, s->MinValue);
    CopyVariant(MaxValue, s->MaxValue);
  }
}

void TSQLMemConstraintDefCheck::LoadFromStream(TStream& stream) {
  LoadNamed<Byte>(*this, stream, kCheckRead);
  // The bounds follow the named part, MinValue before MaxValue, matching SaveToStream.
  MinValue.LoadFromStream(stream);
  MaxValue.LoadFromStream(stream);
}

void TSQLMemConstraintDefCheck::SaveToStream(TStream& stream) const {
  SaveNamed<Byte>(*this, stream, kCheckWrite);
  MinValue.SaveToStream(stream);
  MaxValue.SaveToStream(stream);
}

TSQLMemConstraintDefUnique::TSQLMemConstraintDefUnique() : TSQLMemConstraintDefUnique(ckUnique) {}

TSQLMemConstraintDefUnique::TSQLMemConstraintDefUnique(Byte kind) : TSQLMemConstraintDefNamed(kind) {}

void TSQLMemConstraintDefUnique::Assign(const TSQLMemMetaObjectDef& source) {
  TSQLMemConstraintDefNamed::Assign(source);
  // Primary constraints derive from this class, so a primary source also passes the cast and
  // copies its columns.
  if (const auto* s = dynamic_cast<const TSQLMemConstraintDefUnique*>(&source)) Columns = s->Columns;
}

void TSQLMemConstraintDefUnique::LoadFromStream(TStream& stream) {
  // Unique and primary constraints use int32 counts for their names, unlike the byte counts of
  // not-null and check constraints; the key columns follow the names.
  LoadNamed<Integer>(*this, stream, kUniqueRead);
  Columns = GetUniqueColumns(stream, kUniqueColumnsRead);
}

void TSQLMemConstraintDefUnique::SaveToStream(TStream& stream) const {
  SaveNamed<Integer>(*this, stream, kUniqueWrite);
  PutUniqueColumns(stream, Columns, kUniqueColumnsWrite);
}

// A primary constraint shares the unique stream form and Assign; only the kind differs.
TSQLMemConstraintDefPrimary::TSQLMemConstraintDefPrimary() : TSQLMemConstraintDefUnique(ckPrimary) {}

TSQLMemConstraintDefForeignKeyAction::TSQLMemConstraintDefForeignKeyAction()
    : TSQLMemConstraintDefForeignKeyAction(ckForeignKeyAction) {}

// Derives from TSQLMemConstraintDef directly rather than from the named form, so it has its own
// stream layout.
TSQLMemConstraintDefForeignKeyAction::TSQLMemConstraintDefForeignKeyAction(Byte kind) : TSQLMemConstraintDef(kind) {}

void TSQLMemConstraintDefForeignKeyAction::Assign(const TSQLMemMetaObjectDef& source) {
  // The common Assign is called directly, since this class does not derive from the named
  // constraint form.
  TSQLMemMetaObjectDef::Assign(source);
  const auto* s = dynamic_cast<const TSQLMemConstraintDefForeignKeyAction*>(&source);
  if (s == nullptr) return;
  RelatedTableName = s->RelatedTableName;
  RelatedTableId = s->RelatedTableId;
  RelatedConstraintName = s->RelatedConstraintName;
  RelatedConstraintId = s->RelatedConstraintId;
  DeleteAction = s->DeleteAction;
  UpdateAction = s->UpdateAction;
  MatchType = s->MatchType;
  Columns = s->Columns;
}

void TSQLMemConstraintDefForeignKeyAction::LoadFromStream(TStream& stream) {
  TSQLMemMetaObjectDef::LoadFromStream(stream);
  // Each related name is stored as an int32 length, then raw characters, then its int32 id. The
  // delete action, update action and match type bytes follow, then the key columns.
  RelatedTableName = GetChars(
      stream, Get<Integer>(stream, SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadRelatedTableNameLength),
      SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadRelatedTableNameChars);
  RelatedTableId = Get<Integer>(stream, SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadRelatedTableId);
  RelatedConstraintName = GetChars(
      stream,
      Get<Integer>(stream, SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadRelatedConstraintNameLength),
      SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadRelatedConstraintNameChars);
  RelatedConstraintId =
      Get<Integer>(stream, SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadRelatedConstraintId);
  DeleteAction = Get<Byte>(stream, SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadDeleteAction);
  UpdateAction = Get<Byte>(stream, SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadUpdateAction);
  MatchType = Get<Byte>(stream, SQLMemCode::ConstraintDefForeignKeyActionLoadFromStreamReadMatchType);
  Columns = GetForeignKeyColumns(stream, kForeignKeyColumnsRead);
}

void TSQLMemConstraintDefForeignKeyAction::SaveToStream(TStream& stream) const {
  TSQLMemMetaObjectDef::SaveToStream(stream);
  // Order and width here must mirror LoadFromStream field by field.
  Put<Integer>(stream, CheckedCast<Integer>(RelatedTableName.size()),
               SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteRelatedTableNameLength);
  PutChars(stream, RelatedTableName, SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteRelatedTableName);
  Put<Integer>(stream, RelatedTableId, SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteRelatedTableId);
  Put<Integer>(stream, CheckedCast<Integer>(RelatedConstraintName.size()),
               SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteRelatedConstraintNameLength);
  PutChars(stream, RelatedConstraintName,
           SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteRelatedConstraintName);
  Put<Integer>(stream, RelatedConstraintId,
               SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteRelatedConstraintId);
  Put<Byte>(stream, DeleteAction, SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteDeleteAction);
  Put<Byte>(stream, UpdateAction, SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteUpdateAction);
  Put<Byte>(stream, MatchType, SQLMemCode::ConstraintDefForeignKeyActionSaveToStreamWriteMatchType);
  PutForeignKeyColumns(stream, Columns, kForeignKeyColumnsWrite);
}

// A foreign key reuses the foreign-key-action form and differs only in kind, which the constraint
// list's flags and HasActions tell apart.
TSQLMemConstraintDefForeignKey::TSQLMemConstraintDefForeignKey()
    : TSQLMemConstraintDefForeignKeyAction(ckForeignKey) {}

// ---------------------------------------------------------------------------------------------
// Lists

void TSQLMemMetaObjectDefs::AddItem(std::unique_ptr<TSQLMemMetaObjectDef> item) { Append(std::move(item)); }

void TSQLMemMetaObjectDefs::CheckItem(const TSQLMemMetaObjectDef* item) const {
  // A null item raises the engine's nil-pointer error. An item of a kind the list does not hold
  // raises EInvalidCast with the list's class name. Append, Insert and SetDef all call this before
  // changing the list.
  if (item == nullptr) SQLMemError(SQLMemCode::MemoryTableNilFieldManagerOrArgument, SQLMemNilPointer);
  if (!Holds(*item)) throw EInvalidCast(AnsiString("Invalid item for ") + ClassName());
}

TSQLMemMetaObjectDef& TSQLMemMetaObjectDefs::Append(std::unique_ptr<TSQLMemMetaObjectDef> item) {
  // The item is checked before the list takes it, so a refused item leaves the list unchanged.
  CheckItem(item.get());
  items_.push_back(std::move(item));
  // The reference points at the owned object, not at the vector slot, so it stays valid when later
  // appends grow the vector.
  TSQLMemMetaObjectDef& added = *items_.back();
  ItemsChanged();
  return added;
}

TSQLMemMetaObjectDef& TSQLMemMetaObjectDefs::InternalAddCreated() {
  // The base list cannot create items of its own. A list that supports Assign must override this
  // to append a new, empty item of its kind.
  SQLMemError(SQLMemCode::MetaObjectDefsInternalAddCreatedMethodNotOverridden, SQLMemMethodNotOverridden,
              {"InternalAddCreated", ClassName()});
}

void TSQLMemMetaObjectDefs::LoadFromStream(TStream& stream) {
  Clear();
  // StreamCount drives the derived list's item loop. Each item takes at least one byte, so a count
  // larger than the bytes left is refused before any item is read.
  StreamCount = Get<Integer>(stream, SQLMemCode::SchemaReadStreamCount);
  CheckReadCount(stream, StreamCount, 1, SQLMemCode::SchemaReadStreamCount);
}

void TSQLMemMetaObjectDefs::SaveToStream(TStream& stream) const {
  // Only the count is written here; each derived list writes its items after it.
  Put<Integer>(stream, GetCount(), SQLMemCode::MetaObjectDefsSaveToStreamWriteGetCount);
}

void TSQLMemMetaObjectDefs::Assign(const TSQLMemMetaObjectDefs& source) {
  Clear();
  items_.reserve(source.items_.size());
  for (const auto& item : source.items_) {
    // Names are checked against the items already copied. If the source holds two names that
    // SameNameText treats as equal, a duplicate-name error is raised part way through, and the
    // earlier items stay in place.
    if (IndexOfName(item->Name) >= 0)
      SQLMemError(SQLMemCode::MetaObjectDefsAssignDuplicateFieldName, SQLMemDuplicateFieldName,
                  {std::string_view(item->Name)});
    // InternalAddCreated appends a fresh item of the list's own kind, which then copies the source
    // item through its virtual Assign.
    InternalAddCreated().Assign(*item);
  }
}

void TSQLMemMetaObjectDefs::Delete(Integer index) {
  CheckIndex(index, items_.size());
  // Erasing destroys the owned item, so any reference obtained from GetDef for it is no longer
  // valid.
  items_.erase(items_.begin() + index);
  ItemsChanged();
}

void TSQLMemMetaObjectDefs::Insert(Integer index, std::unique_ptr<TSQLMemMetaObjectDef> item) {
  // An index equal to the count is allowed and appends at the end.
  if (index < 0 || index > GetCount()) RaiseRangeError();
  CheckItem(item.get());
  items_.insert(items_.begin() + index, std::move(item));
  ItemsChanged();
}

void TSQLMemMetaObjectDefs::Move(Integer curIndex, Integer newIndex) {
  CheckIndex(curIndex, items_.size());
  CheckIndex(newIndex, items_.size());
  // The item is removed before it is reinserted, so newIndex counts positions in the shortened
  // list: moving 0 to 2 in [a, b, c] gives [b, c, a].
  auto item = std::move(items_[static_cast<std::size_t>(curIndex)]);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, std::move(item));
}

void TSQLMemMetaObjectDefs::Clear() {
  items_.clear();
  ItemsChanged();
}

TSQLMemMetaObjectDef& TSQLMemMetaObjectDefs::GetDef(Integer index) const {
  CheckIndex(index, items_.size());
  return *items_[static_cast<std::size_t>(index)];
}

void TSQLMemMetaObjectDefs::SetDef(Integer index, std::unique_ptr<TSQLMemMetaObjectDef> item) {
  CheckIndex(index, items_.size());
  CheckItem(item.get());
  // Assigning the pointer destroys the item previously held at this position.
  items_[static_cast<std::size_t>(index)] = std::move(item);
  ItemsChanged();
}

Integer TSQLMemMetaObjectDefs::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameNameText(items_[i]->Name, name)) return static_cast<Integer>(i);
  return -1;
}

TSQLMemMetaObjectDef* TSQLMemMetaObjectDefs::FindByName(std::string_view name) const {
  const Integer i = IndexOfName(name);
  // Returns a pointer to an item the list still owns, or nullptr when the name is absent.
  return i < 0 ? nullptr : &GetDef(i);
}

Integer TSQLMemMetaObjectDefs::IndexOfObjectID(Integer id) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->ObjectId == id) return static_cast<Integer>(i);
  return -1;
}

TSQLMemMetaObjectDef* TSQLMemMetaObjectDefs::FindByObjectID(Integer id) const {
  const Integer i = IndexOfObjectID(id);
  return i < 0 ? nullptr : &GetDef(i);
}

// ---- fields

void TSQLMemFieldDefs::LoadFromStream(TStream& stream) {
  TSQLMemMetaObjectDefs::LoadFromStream(stream);
  for (Integer i = 0; i < StreamCount; ++i) {
    auto field = std::make_unique<TSQLMemFieldDef>();
    // The list's FormatVersion is handed to each field before it reads, and the same is done on
    // save.
    field->FormatVersion = FormatVersion;
    field->LoadFromStream(stream);
    // Append checks the field and runs ItemsChanged after each one.
    Append(std::move(field));
  }
  // Offsets are derived only after all fields are in, since each offset depends on the sizes of
  // the fields before it.
  UpdateLayout();
}

void TSQLMemFieldDefs::SaveToStream(TStream& stream) const {
  TSQLMemMetaObjectDefs::SaveToStream(stream);
  for (Integer i = 0; i < GetCount(); ++i) {
    TSQLMemFieldDef& field = GetFieldDef(i);
    // GetFieldDef returns a non-const reference even from the const list, which lets this const
    // save stamp FormatVersion on each field.
    field.FormatVersion = FormatVersion;
    field.SaveToStream(stream);
  }
}

bool TSQLMemFieldDefs::Holds(const TSQLMemMetaObjectDef& item) const { return IsKind<TSQLMemFieldDef>(item); }

TSQLMemFieldDef& TSQLMemFieldDefs::GetFieldDef(Integer index) const {
  // The static_cast relies on Holds, which lets only field definitions into this list.
  return static_cast<TSQLMemFieldDef&>(GetDef(index));
}

TSQLMemFieldDef& TSQLMemFieldDefs::AddFieldDef() {
  return AppendNew<TSQLMemFieldDef>();
}

TSQLMemFieldDef* TSQLMemFieldDefs::FindByName(std::string_view name) const {
  return static_cast<TSQLMemFieldDef*>(TSQLMemMetaObjectDefs::FindByName(name));
}

void TSQLMemFieldDefs::UpdateLayout() {
  // The three flags are rebuilt from scratch on each call.
  HasBLOBOrVarString = HasAutoInc = HasDefaults = false;
  // Both layouts begin right after the null bitmap. With a 2-byte bitmap and fields of DataSize 4
  // and 8, RecordOffset is 2 and 6. If the second field is a BLOB, its CompactSize is 6, so the
  // compact offsets are also 2 and 6 and the compact record ends at 12 instead of 14.
  Integer recordOffset = NullBitmapSize();
  Integer compactOffset = recordOffset;
  for (Integer i = 0; i < GetCount(); ++i) {
    TSQLMemFieldDef& field = GetFieldDef(i);
    if (IsBLOBDataType(field.DataType) || IsVarStringDataType(field.DataType)) HasBLOBOrVarString = true;
    if (IsAutoIncFieldType(field.FieldType)) HasAutoInc = true;
    if (!field.DefaultValue.IsNull()) HasDefaults = true;
    field.RecordOffset = recordOffset;
    field.CompactOffset = compactOffset;
    recordOffset = CheckedAdd(recordOffset, field.DataSize);
    compactOffset = CheckedAdd(compactOffset, field.CompactSize);
  }
}

Integer TSQLMemFieldDefs::RecordSize() const {
  // An empty list has no record size and raises the no-fields error.
  if (GetCount() == 0) SQLMemError(SQLMemCode::SchemaCreateTableNoFieldsSpecified, SQLMemCreateTableNoFieldsSpecified);
  const TSQLMemFieldDef& last = GetFieldDef(GetCount() - 1);
  // The record ends where the last field ends, so the result is only as current as the last
  // UpdateLayout; in the example above it is 6 + 8 = 14.
  return CheckedAdd(last.RecordOffset, last.DataSize);
}

// ---- indexes

void TSQLMemIndexDefs::LoadFromStream(TStream& stream) {
  TSQLMemMetaObjectDefs::LoadFromStream(stream);
  for (Integer i = 0; i < StreamCount; ++i) {
    auto index = std::make_unique<TSQLMemIndexDef>();
    index->LoadFromStream(stream);
    Append(std::move(index));
  }
}

void TSQLMemIndexDefs::SaveToStream(TStream& stream) const {
  // Temporary indexes are left out of both the count and the items, so the count matches the items
  // that follow, and a later load sees only the saved ones.
  Integer saved = 0;
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetItem(i).Temporary == 0) ++saved;
  Put<Integer>(stream, saved, SQLMemCode::RelationalAlgebraGroupBy);
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetItem(i).Temporary == 0) GetItem(i).SaveToStream(stream);
}

bool TSQLMemIndexDefs::Holds(const TSQLMemMetaObjectDef& item) const { return IsKind<TSQLMemIndexDef>(item); }

TSQLMemIndexDef& TSQLMemIndexDefs::GetItem(Integer index) const {
  return static_cast<TSQLMemIndexDef&>(GetDef(index));
}

void TSQLMemIndexDefs::SetItem(Integer index, std::unique_ptr<TSQLMemIndexDef> item) { SetDef(index, std::move(item)); }

TSQLMemIndexDef& TSQLMemIndexDefs::AddIndexDef() {
  return AppendNew<TSQLMemIndexDef>();
}

TSQLMemIndexDef* TSQLMemIndexDefs::FindByName(std::string_view name) const {
  return static_cast<TSQLMemIndexDef*>(TSQLMemMetaObjectDefs::FindByName(name));
}

// Returns the first index with a nonzero Primary flag, or nullptr.
TSQLMemIndexDef* TSQLMemIndexDefs::FindPrimary() const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetItem(i).Primary != 0) return &GetItem(i);
  return nullptr;
}

namespace {

// A direction or case word that names one of two states demands it; any other word accepts either.
bool WordAccepts(const AnsiString& word, const char* whenClear, const char* whenSet, bool flag) {
  const AnsiString upper = UpperCase(word);
  if (upper == whenClear) return !flag;
  if (upper == whenSet) return flag;
  return true;
}

}  // namespace

Integer TSQLMemIndexDefs::FindIndexByColumns(const std::vector<AnsiString>* columns,
                                             const std::vector<AnsiString>* directions,
                                             const std::vector<AnsiString>* cases) const {
  if (columns == nullptr) SQLMemError(SQLMemCode::IndexDefsFindIndexByColumnsNilColumns, SQLMemNilPointer);
  if (directions == nullptr) SQLMemError(SQLMemCode::IndexDefsFindIndexByColumnsNilDirections, SQLMemNilPointer);
  if (cases == nullptr) SQLMemError(SQLMemCode::IndexDefsFindIndexByColumnsNilCases, SQLMemNilPointer);
  // All three lists must be given and must have the same length n.
  const auto n = static_cast<Integer>(columns->size());
  if (directions->size() != columns->size())
    SQLMemError(SQLMemCode::IndexDefsFindIndexByColumnsDifferentListsLengthDirections, SQLMemDifferentListsLength,
                {n, static_cast<Integer>(directions->size())});
  if (cases->size() != columns->size())
    SQLMemError(SQLMemCode::IndexDefsFindIndexByColumnsDifferentListsLengthCases, SQLMemDifferentListsLength,
                {n, static_cast<Integer>(cases->size())});
  for (Integer i = 0; i < GetCount(); ++i) {
    const TSQLMemIndexDef& index = GetItem(i);
    // An index matches when its first n columns match the request in order. Extra trailing columns
    // are allowed, so a request for (A) matches an index on (A, B).
    if (index.GetColumnCount() < n) continue;
    bool matches = true;
    for (Integer c = 0; c < n && matches; ++c) {
      const TSQLMemIndexColumn& column = index.GetColumn(c);
      const auto k = static_cast<std::size_t>(c);
      // Direction and case words are upper-cased before comparison, so "desc" demands a descending
      // column, and an empty word accepts either state.
      matches = SameName(column.Name, (*columns)[k]) &&
                WordAccepts((*directions)[k], "ASC", "DESC", column.Descending != 0) &&
                WordAccepts((*cases)[k], "CASE", "NO_CASE", column.CaseInsensitive != 0);
    }
    // Returns the matching index's ObjectId, not its list position. With n = 0 the first index in
    // the list matches.
    if (matches) return index.ObjectId;
  }
  return -1;
}

// ---- constraints

void TSQLMemConstraintDefs::LoadFromStream(TStream& stream) {
  TSQLMemMetaObjectDefs::LoadFromStream(stream);
  for (Integer i = 0; i < StreamCount; ++i) {
    // Each item is preceded by its kind byte, which picks the class to create before the item's
    // own fields are read.
    const Byte kind = Get<Byte>(stream, SQLMemCode::ConstraintDefsLoadFromStreamReadKind);
    // AddByKind appends the empty definition before it is loaded, so ItemsChanged sets the flags
    // from the kind alone.
    TSQLMemConstraintDef* def = AddByKind(kind);
    // An unknown kind byte stops the load, and the items read before it stay in the list.
    if (def == nullptr) SQLMemError(SQLMemCode::SchemaUniqueWriteName1Bytes, SQLMemUnknownConstraintType, {kind});
    def->LoadFromStream(stream);
  }
}

void TSQLMemConstraintDefs::SaveToStream(TStream& stream) const {
  TSQLMemMetaObjectDefs::SaveToStream(stream);
  for (Integer i = 0; i < GetCount(); ++i) {
    const TSQLMemConstraintDef& def = GetConstraintDef(i);
    // The kind is written ahead of each definition so the load side can choose its class.
    Put<Byte>(stream, def.Kind, SQLMemCode::ConstraintDefsSaveToStreamWriteKind);
    def.SaveToStream(stream);
  }
}

void TSQLMemConstraintDefs::Assign(const TSQLMemMetaObjectDefs& source) {
  Clear();
  for (Integer i = 0; i < source.GetCount(); ++i) {
    // Each source item is rebuilt by kind and copied; an item that is not a constraint or has an
    // unknown kind raises an error. No duplicate-name check is made here, unlike the base Assign.
    const auto* item = dynamic_cast<const TSQLMemConstraintDef*>(&source.GetDef(i));
    TSQLMemConstraintDef* def = item == nullptr ? nullptr : AddByKind(item->Kind);
    if (def == nullptr) SQLMemError(SQLMemCode::ArraysNotImplementedYet, SQLMemNotImplementedYet);
    def->Assign(*item);
  }
}

bool TSQLMemConstraintDefs::Holds(const TSQLMemMetaObjectDef& item) const { return IsKind<TSQLMemConstraintDef>(item); }

void TSQLMemConstraintDefs::ItemsChanged() {
  // Both flags are recomputed over the whole list after each change, and each kind sets only its
  // own flag.
  HasForeignKeys = HasForeignKeyActions = false;
  for (Integer i = 0; i < GetCount(); ++i) {
    const Byte kind = GetConstraintDef(i).Kind;
    if (kind == ckForeignKey) HasForeignKeys = true;
    if (kind == ckForeignKeyAction) HasForeignKeyActions = true;
  }
}

TSQLMemConstraintDef& TSQLMemConstraintDefs::GetConstraintDef(Integer index) const {
  // The cast relies on Holds, which admits only constraint definitions.
  return static_cast<TSQLMemConstraintDef&>(GetDef(index));
}

TSQLMemConstraintDefPrimary& TSQLMemConstraintDefs::AddPrimary() {
  return AppendNew<TSQLMemConstraintDefPrimary>();
}

TSQLMemConstraintDefForeignKey& TSQLMemConstraintDefs::AddForeignKey() {
  return AppendNew<TSQLMemConstraintDefForeignKey>();
}

TSQLMemConstraintDefUnique& TSQLMemConstraintDefs::AddUnique() {
  return AppendNew<TSQLMemConstraintDefUnique>();
}

TSQLMemConstraintDefNotNull& TSQLMemConstraintDefs::AddNotNull() {
  return AppendNew<TSQLMemConstraintDefNotNull>();
}

TSQLMemConstraintDefCheck& TSQLMemConstraintDefs::AddCheck() {
  return AppendNew<TSQLMemConstraintDefCheck>();
}

TSQLMemConstraintDefForeignKeyAction& TSQLMemConstraintDefs::AddForeignKeyAction() {
  return AppendNew<TSQLMemConstraintDefForeignKeyAction>();
}

// Any other kind returns nullptr and leaves the list unchanged; each of the six handled kinds
// appends a new, empty definition.
TSQLMemConstraintDef* TSQLMemConstraintDefs::AddByKind(Byte kind) {
  switch (kind) {
    case ckPrimary: return &AddPrimary();
    case ckForeignKey: return &AddForeignKey();
    case ckUnique: return &AddUnique();
    case ckNotNull: return &AddNotNull();
    case ckCheck: return &AddCheck();
    case ckForeignKeyAction: return &AddForeignKeyAction();
    default: return nullptr;
  }
}

bool TSQLMemConstraintDefs::HasActions(Byte TSQLMemConstraintDefForeignKeyAction::*action) const {
  // The flag kept by ItemsChanged lets a list without foreign-key actions skip the scan.
  if (!HasForeignKeyActions) return false;
  for (Integer i = 0; i < GetCount(); ++i) {
    const auto* def = dynamic_cast<const TSQLMemConstraintDefForeignKeyAction*>(&GetConstraintDef(i));
    // The action member is DeleteAction or UpdateAction. The kind test leaves out foreign keys,
    // which derive from the action class and so pass the cast. A constraint counts when its chosen
    // action holds any value other than 4.
    if (def != nullptr && def->Kind == ckForeignKeyAction && def->*action != 4) return true;
  }
  return false;
}

// ---- sequences

bool TSQLMemSequenceDefs::Holds(const TSQLMemMetaObjectDef& item) const { return IsKind<TSQLMemSequenceDef>(item); }

TSQLMemSequenceDef& TSQLMemSequenceDefs::GetSequenceDef(Integer index) const {
  // The cast relies on Holds, which admits only sequence definitions and their subclasses.
  return static_cast<TSQLMemSequenceDef&>(GetDef(index));
}

TSQLMemSequenceDef& TSQLMemSequenceDefs::AddSequenceDef() {
  return AppendNew<TSQLMemSequenceDef>();
}

/*
 * Base cursor over an in-memory table. It owns the table's field, index and constraint definitions
 * and a projection that maps the fields a caller sees onto table fields, and it moves values
 * between callers and raw record buffers. A record buffer holds the field data and then a trailer
 * made of a record id and one flag byte; ComputeBufferGeometry sets the sizes that the allocators
 * use. Values are read and written by projected number or, on request, by table number. Text is
 * stored cut to its slot with a terminator, and BLOBs are read from held bytes or a stream but
 * never written by value. The table, record, filter and navigation operations at the end only
 * raise the not-supported error.
 */
#include "engine/storage/SQLMemCursor.h"

#include <cstring>
#include <vector>

#include "engine/foundation/SQLMemColumnConvert.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/storage/SQLMemRowCondition.h"
#include "engine/storage/SQLMemRecordBLOB.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {

// The flag byte sits right after the record id stored at the start of the trailer.
constexpr Integer kTrailerFlagOffset = TSQLMemRecordID::kSize;

// Length in bytes of the text in a slot, terminator excluded, never past the slot.
Integer SlotTextBytes(const Byte* slot, Integer slotSize, bool wide) {
  const Integer unit = wide ? 2 : 1;
  for (Integer i = 0; i + unit <= slotSize; i += unit) {
    // A wide terminator is a zero pair at an even offset. Example: the narrow 4-byte slot A, B, 0,
    // x gives 2.
    if (slot[i] == 0 && (!wide || slot[i + 1] == 0)) return i;
  }
  // With no terminator the result is the whole slot cut to whole units; a wide 5-byte slot with no
  // zero pair gives 4.
  return slotSize - slotSize % unit;
}

}  // namespace

// The projection starts as the cursor's own empty field list, and AllocationStep starts at
// MemoryTableGrowthStep.
TSQLMemCursor::TSQLMemCursor()
    : AllocationStep(MemoryTableGrowthStep),
      ConstraintDefs(std::make_unique<TSQLMemConstraintDefs>()),
      FieldDefs(std::make_unique<TSQLMemFieldDefs>()),
      IndexDefs(std::make_unique<TSQLMemIndexDefs>()),
      ownProjection_(std::make_unique<TSQLMemFieldDefs>()),
      projectedFieldDefs_(ownProjection_.get()) {}

TSQLMemCursor::~TSQLMemCursor() {
  // Only the spare record buffer is freed here.
  if (spareRecordBuffer_ != nullptr) {
    void* p = spareRecordBuffer_;
    MemoryManager().FreeMem(p);
  }
}

void TSQLMemCursor::RenameField(const AnsiString& oldName, const AnsiString& newName) {
  TSQLMemFieldDef* field = FieldDefs->FindByName(oldName);
  if (field == nullptr) SQLMemError(SQLMemCode::CursorRenameFieldFieldNotFound, SQLMemFieldNotFound, {oldName});
  // A new name equal to the old one finds the field itself and raises.
  if (FieldDefs->FindByName(newName) != nullptr)
    SQLMemError(SQLMemCode::CursorRenameFieldCannotRenameFieldNameExists, SQLMemCannotRenameFieldNameExists,
                {oldName, newName});
  field->Name = newName.substr(0, 255);
}

// The name is kept even when no index has it; currentIndexId_ is then -1.
void TSQLMemCursor::SetIndexName(const AnsiString& name) {
  indexName_ = name;
  const TSQLMemIndexDef* index = IndexDefs->FindByName(name);
  currentIndexId_ = index != nullptr ? index->ObjectId : -1;
}

// Checks fieldNo against the projection, reports through tableFieldNo the table field it maps to,
// and returns that table field's definition rather than the projected one. Example: projecting C,
// A over table fields A, B, C, fieldNo 0 gives tableFieldNo 2 and C's definition.
const TSQLMemFieldDef& TSQLMemCursor::ProjectedField(Integer fieldNo, TSQLMemErrorCode code,
                                                     Integer& tableFieldNo) const {
  const Integer count = ProjectedFieldDefs().GetCount();
  if (fieldNo < 0 || fieldNo >= count) SQLMemError(code, SQLMemInvalidFieldNumber, {fieldNo, count});
  const TSQLMemFieldDef& projected = ProjectedFieldDefs().GetFieldDef(fieldNo);
  tableFieldNo = projected.TableFieldNo;
  return FieldDefs->GetFieldDef(tableFieldNo);
}

// byTableField picks table numbering, checked against the table's fields with tableCode; otherwise
// projected numbering is used with projectedCode.
const TSQLMemFieldDef& TSQLMemCursor::FieldForValue(Integer fieldNo, bool byTableField, TSQLMemErrorCode tableCode,
                                                    TSQLMemErrorCode projectedCode, Integer& tableFieldNo) const {
  if (!byTableField) return ProjectedField(fieldNo, projectedCode, tableFieldNo);
  const Integer count = FieldDefs->GetCount();
  if (fieldNo < 0 || fieldNo >= count) SQLMemError(tableCode, SQLMemInvalidFieldNumber, {fieldNo, count});
  tableFieldNo = fieldNo;
  return FieldDefs->GetFieldDef(fieldNo);
}

bool TSQLMemCursor::GetFieldData(Integer fieldNo, void* destination, const Byte* recordBuffer) const {
  Integer tableFieldNo = -1;
  // Called only for the bounds check and the mapping; the data is read by table field number.
  ProjectedField(fieldNo, SQLMemCode::CursorGetFieldDataProjectedField, tableFieldNo);
  return GetRecordFieldData(tableFieldNo, *FieldDefs, destination, recordBuffer);
}

const TSQLMemFieldDef& TSQLMemCursor::ProjectedFieldDef(Integer fieldNo, Integer& tableFieldNo) const {
  return ProjectedField(fieldNo, SQLMemCode::CursorGetFieldDataProjectedField, tableFieldNo);
}

void TSQLMemCursor::SetFieldData(Integer fieldNo, const void* source, Byte* recordBuffer) const {
  Integer tableFieldNo = -1;
  ProjectedField(fieldNo, SQLMemCode::CursorSetFieldDataProjectedField, tableFieldNo);
  PutRecordFieldData(tableFieldNo, *FieldDefs, source, recordBuffer);
  // A null source counts as clearing the value, which for a BLOB field also sets the edit mark.
  if (source == nullptr) MarkBLOBCleared(recordBuffer, tableFieldNo);
}

void TSQLMemCursor::MarkBLOBCleared(Byte* recordBuffer, Integer tableFieldNo) const {
  // The mark tells the post that this edit cleared the value, rather than never having read it.
  const TSQLMemFieldDef& field = FieldDefs->GetFieldDef(tableFieldNo);
  if (IsBLOBDataType(field.DataType)) SetBLOBSlotMark(recordBuffer, field, kBLOBMarkEdit);
}

// Reads the current record's field into value. The number is checked before the buffer, and a null
// field gives a cleared value of the field's type.
void TSQLMemCursor::GetFieldValue(TSQLMemVariant& value, Integer fieldNo, bool copy, bool byTableField) {
  Integer tableFieldNo = -1;
  const TSQLMemFieldDef& field =
      FieldForValue(fieldNo, byTableField, SQLMemCode::CursorGetFieldValueFieldForValueTableField,
                    SQLMemCode::CursorGetFieldValueFieldForValueProjectedField, tableFieldNo);
  if (CurrentRecordBuffer == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
  if (IsRecordFieldNull(tableFieldNo, CurrentRecordBuffer)) {
    value.Clear(field.DataType);
    return;
  }
  if (IsBLOBDataType(field.DataType)) {
    // OpenBLOB numbers the projected fields.
    Integer projectedNo = fieldNo;
    if (byTableField) {
      projectedNo = -1;
      // When a table field is projected more than once, the last projected number wins.
      for (Integer i = 0; i < ProjectedFieldDefs().GetCount(); ++i)
        if (ProjectedFieldDefs().GetFieldDef(i).TableFieldNo == tableFieldNo) projectedNo = i;
    }
    // A BLOB field outside the projection goes through ReadUnprojectedBLOBValue.
    if (projectedNo < 0)
      ReadUnprojectedBLOBValue(value, tableFieldNo, field);
    else
      ReadBLOBValue(value, projectedNo, field);
    return;
  }
  Byte* slot = CurrentRecordBuffer + field.RecordOffset;
  if (IsTextDataType(field.DataType)) {
    // The value holds its text with exactly one terminator, not the whole slot.
    const bool wide = IsWideDataType(field.DataType);
    const Integer bytes = SlotTextBytes(slot, field.DataSize, wide);
    const Integer terminator = wide ? 2 : 1;
    // Example: a narrow 10-byte slot holding AB gives bytes 2 and a 3-byte value taken from the
    // slot. A slot of ten letters has no room for a terminator, so an 11-byte zero-ended copy is
    // built instead.
    if (bytes + terminator <= field.DataSize) {
      value.SetData(slot, bytes + terminator, field.DataType, copy, false);
    } else {
      std::vector<Byte> text(static_cast<std::size_t>(bytes + terminator), 0);
      std::memcpy(text.data(), slot, static_cast<std::size_t>(bytes));
      // The temporary ends with this block, so the value is always told to copy, whatever copy
      // says.
      value.SetData(text.data(), bytes + terminator, field.DataType, true, false);
    }
    return;
  }
  value.SetData(slot, field.DataSize, field.DataType, copy, false);
}

// Bytes the cursor already holds for the field are taken directly. When there are none, or zero of
// them, the field is opened as a stream, read and closed.
void TSQLMemCursor::ReadBLOBValue(TSQLMemVariant& value, Integer fieldNo, const TSQLMemFieldDef& field) {
  const Byte* stored = nullptr;
  Int64 storedSize = 0;
  if (StoredBLOBBytes(fieldNo, stored, storedSize) && storedSize > 0) {
    TakeBLOBBytes(value, field, stored, storedSize);
    return;
  }
  TStream* stream = OpenBLOB(fieldNo, 1);
  if (stream == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
  // Closer calls CloseBLOB on every way out once the stream is open, including when ReadBLOBStream
  // raises.
  struct Closer {
    TSQLMemCursor& cursor;
    Integer fieldNo;
    ~Closer() {
      try {
        cursor.CloseBLOB(fieldNo);
      } catch (...) {  // closing a reader stores nothing; a failure here must not hide the read's own
      }
    }
  } closer{*this, fieldNo};
  ReadBLOBStream(value, field, *stream);
}

void TSQLMemCursor::ReadUnprojectedBLOBValue(TSQLMemVariant& value, Integer /*tableFieldNo*/,
                                             const TSQLMemFieldDef& field) {
  // OpenBLOB numbers the projected fields only: it raises for the field that has no number there.
  ReadBLOBValue(value, -1, field);
}

Byte* TSQLMemCursor::SizeBLOBValue(TSQLMemVariant& value, const TSQLMemFieldDef& field, Int64 size) {
  // A memo's value ends in its zero character (two bytes for a wide memo), past the stored bytes.
  const Integer zeros = field.DataType == edtWideMemo ? 2 : 1;
  // The size plus the zeros must fit an Integer, which CheckedCast and CheckedAdd check. Example:
  // a wide memo of 10 bytes gives a 12-byte value whose last 2 bytes are zero.
  const Integer n = CheckedAdd<Integer>(CheckedCast<Integer>(size), zeros);
  value.Clear(field.DataType);
  value.SetDataSize(n);
  Byte* const data = static_cast<Byte*>(value.Data());
  // Only the trailing zeros are set here; the caller fills the first size bytes.
  std::memset(data + size, 0, static_cast<std::size_t>(zeros));
  return data;
}

void TSQLMemCursor::TakeBLOBBytes(TSQLMemVariant& value, const TSQLMemFieldDef& field, const Byte* data, Int64 size) {
  std::memcpy(SizeBLOBValue(value, field, size), data, static_cast<std::size_t>(size));
}

void TSQLMemCursor::ReadBLOBStream(TSQLMemVariant& value, const TSQLMemFieldDef& field, TStream& stream) {
  const Int64 size = stream.GetSize();
  // An empty stream gives the same cleared value that a null field gives.
  if (size <= 0) {
    value.Clear(field.DataType);
    return;
  }
  Byte* const data = SizeBLOBValue(value, field, size);
  // The stream is read from its start, wherever it was left.
  stream.SetPosition(0);
  stream.ReadBuffer(data, static_cast<Integer>(size));  // fits: SizeBLOBValue checked it
}

// Writes value into recordBuffer, or into the current record buffer when that is nullptr. The
// conversion happens before the slot is touched, so a value that fails to convert leaves the slot
// and its null flag as they were.
void TSQLMemCursor::SetFieldValue(Byte* recordBuffer, const TSQLMemVariant& value, Integer fieldNo, bool byTableField) {
  Byte* buffer = recordBuffer != nullptr ? recordBuffer : CurrentRecordBuffer;
  Integer tableFieldNo = -1;
  const TSQLMemFieldDef& field =
      FieldForValue(fieldNo, byTableField, SQLMemCode::CursorSetFieldValueFieldForValueTableField,
                    SQLMemCode::CursorSetFieldValueFieldForValueProjectedField, tableFieldNo);
  if (buffer == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
  // A null value only sets the null flag and the BLOB edit mark; the slot bytes are left as they
  // are.
  if (value.IsNull()) {
    SetRecordFieldNull(tableFieldNo, true, buffer);
    MarkBLOBCleared(buffer, tableFieldNo);
    return;
  }
  // Non-null BLOB values cannot be set this way and raise.
  if (IsBLOBDataType(field.DataType))
    SQLMemError(byTableField ? SQLMemCode::CursorSetFieldValueBlobFieldValueNotAllowedTableField
                             : SQLMemCode::CursorSetFieldValueBlobFieldValueNotAllowedProjectedField,
                SQLMemBlobFieldValueNotAllowed, {fieldNo, TableName});
  // A value of the field's own type that the column holds is stored as it is; any other goes through
  // a copy converted as every write into a column converts it (which refuses a date or time outside
  // the column's range).
  TSQLMemVariant converted(field.DataType);
  const TSQLMemVariant* stored = &value;
  if (value.DataType() != field.DataType || !HoldsShownDateTime(value)) {
    converted.Assign(value, true);
    ConvertForColumnNamed(converted, field.DataType, field.Name);
    stored = &converted;
  }
  Byte* slot = buffer + field.RecordOffset;
  // Clearing the slot first removes the tail of a longer earlier value and gives text its
  // terminator.
  std::memset(slot, 0, static_cast<std::size_t>(field.DataSize));
  if (IsTextDataType(field.DataType)) {
    // Cut to the slot, keeping room for the terminator.
    const Integer terminator = IsWideDataType(field.DataType) ? 2 : 1;
    // Example: a narrow 10-byte slot and a 20-byte value (19 characters and a terminator) copy
    // min(19, 9) = 9 bytes, leaving slot[9] zero. An empty value copies nothing.
    const Integer bytes = std::min(stored->DataSize() - terminator, field.DataSize - terminator);
    if (bytes > 0) std::memcpy(slot, stored->Data(), static_cast<std::size_t>(bytes));
  } else {
    stored->CopyDataTo(slot, field.DataSize);
  }
  // The field becomes non-null only once its bytes are written.
  SetRecordFieldNull(tableFieldNo, false, buffer);
}

// Lays out a record buffer as the record data followed by the trailer at TrailerOffset, with a key
// buffer one byte shorter than a record buffer. Field 0 must exist, since its offset is read. Both
// sums go through CheckedAdd.
void TSQLMemCursor::ComputeBufferGeometry() {
  const Integer dataSize = FieldDefs->RecordSize();
  FirstFieldOffset = FieldDefs->GetFieldDef(0).RecordOffset;
  RecordDataSize = dataSize;
  TrailerOffset = dataSize;
  KeyBufferSize = CheckedAdd<Integer>(dataSize, 6);
  RecordBufferSize = CheckedAdd<Integer>(dataSize, 7);
}

Byte* TSQLMemCursor::AllocRecordBuffer() {
  // The first call also allocates the spare buffer, which is kept until FreeSpareRecordBuffer or
  // destruction. Every call returns a new buffer of RecordBufferSize, which FreeRecordBuffer
  // frees.
  if (spareRecordBuffer_ == nullptr) spareRecordBuffer_ = static_cast<Byte*>(MemoryManager().GetMem(RecordBufferSize));
  return static_cast<Byte*>(MemoryManager().GetMem(RecordBufferSize));
}

// Frees the buffer through the memory manager and nulls the caller's pointer.
void TSQLMemCursor::FreeRecordBuffer(Byte*& buffer) {
  void* p = buffer;
  MemoryManager().FreeMem(p);
  buffer = nullptr;
}

// Key buffers are KeyBufferSize long, without the trailer flag byte a record buffer has.
Byte* TSQLMemCursor::AllocBuffer() { return static_cast<Byte*>(MemoryManager().GetMem(KeyBufferSize)); }

void TSQLMemCursor::InitRecordBuffer(Byte* buffer) {
  // The whole buffer, trailer included, is zeroed before ClearRecordBuffer runs.
  std::memset(buffer, 0, static_cast<std::size_t>(RecordBufferSize));
  ClearRecordBuffer(buffer, false);
}

TSQLMemRecordID TSQLMemCursor::GetTrailerPosition(const Byte* recordBuffer) const {
  return LoadRecordID(recordBuffer + TrailerOffset);
}

void TSQLMemCursor::SetTrailerPosition(Byte* recordBuffer, const TSQLMemRecordID& position) const {
  StoreRecordID(recordBuffer + TrailerOffset, position);
}

Byte TSQLMemCursor::GetTrailerFlag(const Byte* recordBuffer) const {
  return recordBuffer[TrailerOffset + kTrailerFlagOffset];
}

void TSQLMemCursor::SetTrailerFlag(Byte* recordBuffer, Byte flag) const {
  recordBuffer[TrailerOffset + kTrailerFlagOffset] = flag;
}

// Returns a new block that the caller frees with FreeBookmark: byte 0 holds Bof, byte 1 holds Eof,
// PageNo starts at byte 2 and ItemNo at byte 6. The values are copied with memcpy, so the block
// needs no alignment.
void* TSQLMemCursor::GetBookmark() const {
  Byte* block = static_cast<Byte*>(MemoryManager().GetMem(kBookmarkSize));
  block[0] = Bof;
  block[1] = Eof;
  std::memcpy(block + 2, &PageNo, sizeof PageNo);
  std::memcpy(block + 6, &ItemNo, sizeof ItemNo);
  return block;
}

void TSQLMemCursor::SetBookmark(const void* bookmark) {
  // Reads the layout GetBookmark writes; the block itself is not checked.
  const Byte* block = static_cast<const Byte*>(bookmark);
  Bof = block[0];
  Eof = block[1];
  std::memcpy(&PageNo, block + 2, sizeof PageNo);
  std::memcpy(&ItemNo, block + 6, sizeof ItemNo);
}

void TSQLMemCursor::FreeBookmark(void*& bookmark) {
  if (bookmark != nullptr) MemoryManager().FreeMem(bookmark);
  bookmark = nullptr;
}

void TSQLMemCursor::SetKeyConditions(const std::vector<TSQLMemCursorKeyCondition>& conditions) {
  KeyConditions = conditions;
  View.Forget();
}

void TSQLMemCursor::NotifyIndexDefsChanged() {
  // Without an owner dataset, nothing is notified.
  if (OwnerDataSet != nullptr) OwnerDataSet->LoadIndexDefsFromCursor(*this);
}

void TSQLMemCursor::SetSuppliedProjection(TSQLMemFieldDefs* fieldDefs) {
  // nullptr returns to the cursor's own projection. A supplied list is only pointed to, not owned,
  // so it must outlive its use here.
  projectedFieldDefs_ = fieldDefs != nullptr ? fieldDefs : ownProjection_.get();
}

// True only when the projection is the identity: the same count, and each projected field i maps
// to table field i under the same name. Example: A, B over A, B is true, while B, A or a renamed A
// is false.
bool TSQLMemCursor::ShowsAllFieldsAsTheyAre() const {
  if (FieldDefs == nullptr) return false;
  const TSQLMemFieldDefs& shown = ProjectedFieldDefs();
  if (shown.GetCount() != FieldDefs->GetCount()) return false;
  for (Integer i = 0; i < shown.GetCount(); ++i) {
    const TSQLMemFieldDef& field = shown.GetFieldDef(i);
    if (field.TableFieldNo != i || field.Name != FieldDefs->GetFieldDef(i).Name) return false;
  }
  return true;
}

void TSQLMemCursor::ProjectAllFields() {
  // Fills the cursor's own projection with every table field in order. It does not switch away
  // from a supplied projection.
  ownProjection_->Assign(*FieldDefs);
  for (Integer i = 0; i < ownProjection_->GetCount(); ++i) ownProjection_->GetFieldDef(i).TableFieldNo = i;
}

void TSQLMemCursor::FreeSpareRecordBuffer() {
  // FreeRecordBuffer nulls the pointer, so the destructor does not free it again.
  if (spareRecordBuffer_ != nullptr) FreeRecordBuffer(spareRecordBuffer_);
}

// ---- operations a kind of cursor may not carry ----

void TSQLMemCursor::NotSupported() {
  // Raises the operation-not-supported error; each base operation below does only this.
  SQLMemError(SQLMemCode::CursorNotSupportedOperationNotSupported, SQLMemOperationNotSupported);
}
void TSQLMemCursor::CreateTable(const TSQLMemFieldDefs&, const TSQLMemIndexDefs&, const TSQLMemConstraintDefs&) {
  NotSupported();
}
void TSQLMemCursor::DeleteTable(bool) { NotSupported(); }
void TSQLMemCursor::EmptyTable() { NotSupported(); }
void TSQLMemCursor::RenameTable(const AnsiString&) { NotSupported(); }
void TSQLMemCursor::LoadTableFromStream(TStream&) { NotSupported(); }
void TSQLMemCursor::SaveTableToStream(TStream&, Byte, Byte, Int64, bool, bool) { NotSupported(); }
void TSQLMemCursor::ReadTableDefs() { NotSupported(); }
void TSQLMemCursor::OpenTable(const TSQLMemFieldDefs*, const TSQLMemIndexDefs*, const TSQLMemConstraintDefs*) {
  NotSupported();
}
void TSQLMemCursor::CloseTable() { NotSupported(); }
void TSQLMemCursor::AddIndex(const TSQLMemIndexDef&) { NotSupported(); }
void TSQLMemCursor::DeleteIndex(const AnsiString&) { NotSupported(); }
void TSQLMemCursor::DeleteAllIndexes() { NotSupported(); }
AnsiString TSQLMemCursor::FindIndexForSort(const std::vector<AnsiString>&, const std::vector<AnsiString>&,
                                           const std::vector<AnsiString>&) {
  NotSupported();
}
bool TSQLMemCursor::RecordExists() { NotSupported(); }
bool TSQLMemCursor::ReadRecordAsStored() { NotSupported(); }
Int64 TSQLMemCursor::GetRecordCount() { NotSupported(); }
Byte TSQLMemCursor::GetRecord(Byte) { NotSupported(); }
void TSQLMemCursor::SetRecNo(Int64) { NotSupported(); }
Int64 TSQLMemCursor::GetRecNo() { NotSupported(); }
void TSQLMemCursor::CancelRecord() { NotSupported(); }
void TSQLMemCursor::DiscardRecordChanges() { NotSupported(); }
void TSQLMemCursor::PostRecord(bool) { NotSupported(); }
void TSQLMemCursor::DeleteRecord() { NotSupported(); }
void TSQLMemCursor::DeleteAllRecords() { NotSupported(); }
void TSQLMemCursor::UpdateAllRecords(const std::vector<AnsiString>&, const std::vector<TSQLMemVariant>&, bool,
                                     const TSQLMemRecordValuesHook&) {
  NotSupported();
}
void TSQLMemCursor::ResetFilterBitmap() { NotSupported(); }
void TSQLMemCursor::SetProjection(const std::vector<AnsiString>&, const std::vector<AnsiString>&) { NotSupported(); }
void TSQLMemCursor::SetFilterText(const AnsiString&, TSQLMemFilterOptions) { NotSupported(); }
void TSQLMemCursor::ClearFilterText() { NotSupported(); }
bool TSQLMemCursor::Locate(const AnsiString&, const Variant&, bool, bool) { NotSupported(); }
bool TSQLMemCursor::GotoKey(Byte) { NotSupported(); }
void TSQLMemCursor::CancelRange() { NotSupported(); }
void TSQLMemCursor::SetRange(Byte*, Byte*, Integer, Integer, bool, bool) { NotSupported(); }
void TSQLMemCursor::SetFilterExpression(std::unique_ptr<TSQLMemRowCondition>) { NotSupported(); }
void TSQLMemCursor::CloseBLOBStreams(bool) { NotSupported(); }
Int64 TSQLMemCursor::GetLastAutoincValue(Integer) { NotSupported(); }
void TSQLMemCursor::SetLastAutoincValue(Integer, Int64) { NotSupported(); }
void TSQLMemCursor::IncTableUseCount() { NotSupported(); }
void TSQLMemCursor::DecTableUseCount() { NotSupported(); }

// The engine dataset's operations for the SQL layer: field values as engine values, the filter
// condition and the projection handed to the cursor, the table's use count, the bulk delete and
// update, and the record position.
#include <cstring>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/foundation/SQLMemColumnConvert.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/StrUtils.h"
#include "vcl/rtl/Stream.h"

// ---- field values ----

void TSQLMemDataSet::GetFieldValue(TSQLMemVariant& value, Integer fieldIndex) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetReadFieldNilPointer);
  // The record the dataset's state stands on; without one, the record the cursor last read.
  if (Byte* record = RecordBufferOfState()) cursor.CurrentRecordBuffer = record;
  ReadCursorField(value, fieldIndex);
}

const Byte* TSQLMemDataSet::RecordForRead() {
  if (cursor_ == nullptr) return nullptr;
  if (Byte* record = RecordBufferOfState()) cursor_->CurrentRecordBuffer = record;
  return cursor_->CurrentRecordBuffer;
}

const TSQLMemFieldDef* TSQLMemDataSet::StoredFieldDef(Integer fieldIndex, Integer& tableFieldNo) const {
  if (cursor_ == nullptr || fieldIndex < 0 || fieldIndex >= cursor_->ProjectedFieldDefs().GetCount()) return nullptr;
  tableFieldNo = cursor_->ProjectedFieldDefs().GetFieldDef(fieldIndex).TableFieldNo;
  return &cursor_->FieldDefs->GetFieldDef(tableFieldNo);
}

void TSQLMemDataSet::ReadCursorField(TSQLMemVariant& value, Integer fieldIndex) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetReadFieldNilPointer);
  if (fieldIndex < 0 || fieldIndex >= cursor.ProjectedFieldDefs().GetCount() || cursor.CurrentRecordBuffer == nullptr ||
      !IsBLOBDataType(cursor.ProjectedFieldDefs().GetFieldDef(fieldIndex).DataType)) {
    cursor.GetFieldValue(value, fieldIndex, true, false);
    return;
  }
  // A BLOB is read whole. The value's size is the BLOB's; two zero bytes follow it in the block, so
  // that text read from it always ends, and writing the value back stores exactly what was read.
  const Byte dataType = cursor.ProjectedFieldDefs().GetFieldDef(fieldIndex).DataType;
  if (!cursor.GetFieldData(fieldIndex, nullptr, cursor.CurrentRecordBuffer)) {
    value.Clear(dataType);
    return;
  }
  TStream* stream = cursor.OpenBLOB(fieldIndex, bomRead);
  if (stream == nullptr) SQLMemError(SQLMemCode::DataSetReadFieldNilPointer, SQLMemNilPointer);
  void* block = nullptr;
  try {
    const Integer size = CheckedCast<Integer>(stream->GetSize());
    if (size <= 0) {
      value.Clear(dataType);
    } else {
      block = MemoryManager().GetMem(CheckedAdd<Integer>(size, 2));
      stream->SetPosition(0);
      stream->ReadBuffer(block, size);
      std::memset(static_cast<Byte*>(block) + size, 0, 2);
      value.SetData(block, size, dataType, false, true);
      block = nullptr;
    }
  } catch (...) {
    if (block != nullptr) MemoryManager().FreeMem(block);
    try {
      cursor.CloseBLOB(fieldIndex);
    } catch (...) {  // closing a reader stores nothing; the read's own failure is the one to report
    }
    throw;
  }
  cursor.CloseBLOB(fieldIndex);
}

void TSQLMemDataSet::SetFieldValue(const TSQLMemVariant& value, Integer fieldIndex) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetWriteFieldNilPointer);
  if (Byte* record = RecordBufferOfState()) cursor.CurrentRecordBuffer = record;
  WriteCursorField(cursor, value, fieldIndex);
  fieldChanged_ = true;
}

void TSQLMemDataSet::WriteCursorField(TSQLMemCursor& cursor, const TSQLMemVariant& value, Integer fieldIndex) {
  if (fieldIndex < 0 || fieldIndex >= cursor.ProjectedFieldDefs().GetCount()) {
    // The cursor's own check names the field number and raises.
    cursor.SetFieldValue(nullptr, value, fieldIndex, false);
    return;
  }
  const TSQLMemFieldDef& field = cursor.ProjectedFieldDefs().GetFieldDef(fieldIndex);
  if (!IsBLOBDataType(field.DataType) || value.IsNull()) {
    cursor.SetFieldValue(nullptr, value, fieldIndex, false);
    return;
  }
  // A memo takes any other value converted as every write into a column converts it: numbers, dates and
  // Booleans as their text, text of the other width by its characters. A BLOB takes text and BLOBs as
  // their bytes; anything else goes through the same conversion, which refuses it.
  const bool memo = field.DataType == edtMemo || field.DataType == edtWideMemo;
  if (field.DataType != value.DataType() && (memo || (!value.IsText() && !value.IsBLOB()))) {
    TSQLMemVariant converted;
    converted.Assign(value, true);
    ConvertForColumnNamed(converted, field.DataType, field.Name);
    WriteCursorField(cursor, converted, fieldIndex);
    return;
  }
  // A BLOB value replaces the field's whole value; text is written without its terminator.
  Integer size = value.DataSize();
  if (value.IsText() && !value.IsBLOB()) size = value.IsWide() ? value.GetTextLength() * 2 : value.GetTextLength();
  // A table that keeps the bytes as they are takes them without a stream and its copy.
  if (cursor.StoreBLOBBytes(fieldIndex, static_cast<const Byte*>(value.Data()), size)) return;
  TStream* stream = cursor.OpenBLOB(fieldIndex, bomWrite);
  if (stream == nullptr) SQLMemError(SQLMemCode::DataSetWriteFieldNilPointer, SQLMemNilPointer);
  try {
    if (size > 0) stream->WriteBuffer(value.Data(), size);
  } catch (...) {
    try {
      cursor.CloseBLOB(fieldIndex);
    } catch (...) {  // the write's own failure is the one to report
    }
    throw;
  }
  cursor.CloseBLOB(fieldIndex);
}

// ---- filter condition and projection ----

void TSQLMemDataSet::SetFilterExpression(std::unique_ptr<TSQLMemExpression> expression) {
  CheckCursor(SQLMemCode::DataSetSetFilterExpressionCheckCursor).SetFilterExpression(std::move(expression));
}

void TSQLMemDataSet::SetProjection(const std::vector<AnsiString>& fieldNames, const std::vector<AnsiString>& aliases) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetSetProjectionCheckCursor);
  ++WorkCounters().ProjectionsCompared;
  // Nothing to do when the lists name the fields shown already, in that order and under those names.
  const TSQLMemFieldDefs& shown = cursor.ProjectedFieldDefs();
  bool same = fieldNames.size() == aliases.size() && static_cast<Integer>(fieldNames.size()) == shown.GetCount();
  for (std::size_t i = 0; same && i < fieldNames.size(); ++i) {
    const TSQLMemFieldDef& field = shown.GetFieldDef(static_cast<Integer>(i));
    const AnsiString& name = aliases[i].empty() ? fieldNames[i] : aliases[i];
    const bool sameSource = field.TableFieldNo >= 0 && field.TableFieldNo < cursor.FieldDefs->GetCount() &&
                            SameText(cursor.FieldDefs->GetFieldDef(field.TableFieldNo).Name, fieldNames[i]);
    same = sameSource && SameText(field.Name, name);
  }
  if (same) return;
  cursor.SetProjection(fieldNames, aliases);
  // The fields are made anew from the projection: the dataset closes and opens on the same cursor,
  // which keeps its table and filters meanwhile. Like any open, it starts at the first record.
  cursor.SetBeginOfData();
  TSQLMemCursor* kept = cursor_;
  try {
    ReopenOn(kept);
  } catch (...) {
    // An open that failed has let go of the cursor without freeing it.
    if (cursor_ != kept) delete kept;
    if (!Active() && HoldsDatabase(hrOpen)) HoldDatabase(hrOpen, false);
    throw;
  }
}

void TSQLMemDataSet::ReopenOn(TSQLMemCursor* cursor) {
  keptCursor_ = cursor;
  try {
    Close();
    Open();
  } catch (...) {
    keptCursor_ = nullptr;
    throw;
  }
  keptCursor_ = nullptr;
}

// ---- table use count ----

void TSQLMemDataSet::IncTableUseCount() {
  CheckActive();
  CheckCursor(SQLMemCode::DataSetUseCountOrGetRecordCheckCursor).IncTableUseCount();
}

void TSQLMemDataSet::DecTableUseCount() {
  CheckActive();
  CheckCursor(SQLMemCode::DataSetUseCountOrGetRecordCheckCursor).DecTableUseCount();
}

// ---- bulk operations ----

void TSQLMemDataSet::DeleteAllRecords(bool reread) {
  if (!Active()) SQLMemError(SQLMemCode::DataSetDeleteAllRecordsDatasetNotOpened, SQLMemDatasetNotOpened);
  if (ReadOnly()) SQLMemError(SQLMemCode::DataSetDeleteAllRecordsDatasetReadOnly, SQLMemDatasetReadOnly);
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetDeleteAllRecordsCheckCursor);
  First();
  cursor.CurrentRecordBuffer = ActiveBuffer();
  cursor.DeleteAllRecords();
  // The buffers still show the records that are gone, and a filtered cursor's list of the records it
  // sees may still name them: the list is made again, and the dataset reads again from the start.
  cursor.ResetFilterBitmap();
  if (reread) First();
}

void TSQLMemDataSet::UpdateAllRecords(const std::vector<AnsiString>& fieldNames,
                                      const std::vector<TSQLMemVariant>& values,
                                      const TSQLMemRecordValuesHook& perRecord, bool reread) {
  if (!Active()) SQLMemError(SQLMemCode::DataSetUpdateAllRecordsDatasetNotOpened, SQLMemDatasetNotOpened);
  if (ReadOnly()) SQLMemError(SQLMemCode::DataSetUpdateAllRecordsDatasetReadOnly, SQLMemDatasetReadOnly);
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetUpdateAllRecordsCheckCursor);
  First();
  cursor.CurrentRecordBuffer = ActiveBuffer();
  cursor.UpdateAllRecords(fieldNames, values, false, perRecord);
  // The buffers still hold the old values, and a filtered set may have lost records: the cursor's list
  // of the records it sees is made again.
  cursor.ResetFilterBitmap();
  if (reread) First();
}

// ---- position ----

void TSQLMemDataSet::GetRecordPosition(Integer& recordNo, SmallInt& itemNo) const {
  const TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetGetRecordPositionCheckCursor);
  recordNo = cursor.PageNo;
  itemNo = cursor.ItemNo;
}

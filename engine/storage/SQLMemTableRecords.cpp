// The table's record side: fetching and moving in natural or index order, the constraint check and
// new-record defaults, and the bulk delete and update that the statements and the referential actions
// use.
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemSession.h"
#include "engine/storage/SQLMemTableData.h"
#include "vcl/rtl/CheckedInt.h"

void TSQLMemTableData::FetchRecord(Integer sessionId, TSQLMemNavigationRequest& request) {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::TableDataNilRecordManager, SQLMemNilPointer);
  if (indexManager_ == nullptr) SQLMemError(SQLMemCode::TableDataNilIndexManager, SQLMemNilPointer);
  if (request.RecordBuffer == nullptr) SQLMemError(SQLMemCode::TableDataFetchRecordNilPointer, SQLMemNilPointer);
  request.SessionId = sessionId;
  // Navigates by index when the request names one and moves. ndCurrent always goes through the
  // record manager, even with an index.
  if (request.IndexId != -1 && request.Direction != ndCurrent)
    indexManager_->NavigateByIndex(request);
  else
    recordManager_->NavigateRecord(request);
}

Byte TSQLMemTableData::MoveCursor(TSQLMemCursor& cursor, Byte direction) {
  // An empty table reports after-last without touching the cursor.
  if (GetRecordCount() == 0) return nrAfterLast;
  // Filters, ranges and the continuation key are the record search's; their moves run over its bitmap.
  if (cursor.NeedsRecordFiltering()) return MoveFilteredCursor(cursor, direction);
  TSQLMemNavigationRequest request;
  request.Direction = direction;
  request.IndexId = cursor.CurrentIndexId();
  // The cursor's position becomes a record id, with PageNo as the record number and ItemNo as the
  // item.
  request.RecordId = TSQLMemRecordID{cursor.PageNo, static_cast<Word>(cursor.ItemNo)};
  request.RecordBuffer = cursor.CurrentRecordBuffer;
  request.StartRecord = cursor.MoveStartRecord;
  // First and Last come from Bof and Eof, so a move from either end starts at that end.
  request.First = cursor.Bof;
  request.Last = cursor.Eof;
  FetchRecord(SessionIdOf(&cursor), request);
  switch (request.Result) {
    case nrFound:
      // Only a found record updates the position; before-first and after-last set the matching
      // end, and any other result leaves the cursor as it was.
      cursor.PageNo = request.RecordId.RecordNo;
      cursor.ItemNo = static_cast<SmallInt>(request.RecordId.ItemNo);
      cursor.Bof = cursor.Eof = 0;
      break;
    case nrBeforeFirst:
      cursor.SetBeginOfData();
      break;
    case nrAfterLast:
      cursor.SetEndOfData();
      break;
    default:
      break;
  }
  return request.Result;
}

bool TSQLMemTableData::RecordExists(TSQLMemCursor& cursor) {
  const TSQLMemRecordID id{cursor.PageNo, static_cast<Word>(cursor.ItemNo)};
  // Existence is judged as the cursor's session sees it.
  return TableRecordManager().RecordExists(id, SessionIdOf(&cursor));
}

bool TSQLMemTableData::ReadStoredRecord(Integer sessionId, const TSQLMemRecordID& recordId, Byte* buffer) {
  return TableRecordManager().ReadStoredRecord(sessionId, recordId, buffer);
}

void TSQLMemTableData::FlushPages(Integer sessionId) {
  // Page changes are applied only when the table has indexes.
  if (HasIndexes()) GetPageManager().ApplyChanges(sessionId);
}

bool TSQLMemTableData::HasDuplicateKey(Integer sessionId, Integer indexId, const TSQLMemRecordID& recordId, bool insert,
                                       const Byte* oldRecordBuffer, const Byte* newRecordBuffer) {
  // Returns whether the new key is already taken in the index; an empty table never has a
  // duplicate.
  if (TableRecordManager().GetRecordCount() == 0) return false;
  TSQLMemIndex& index = TableIndexManager().GetIndex(indexId);
  // An insert needs its key to be free.
  if (insert) return !index.IsKeyFree(sessionId, newRecordBuffer);
  std::vector<Byte> stored;
  if (oldRecordBuffer == nullptr) {
    // Without the record as it was, the stored one is the old key.
    stored.resize(static_cast<std::size_t>(RecordSize()));
    // If the stored record cannot be read, the check falls back to the insert form.
    if (!ReadStoredRecord(sessionId, recordId, stored.data())) return !index.IsKeyFree(sessionId, newRecordBuffer);
    oldRecordBuffer = stored.data();
  }
  // An update checks against the old key, so the record's own key does not count as a duplicate.
  return !index.IsUpdateKeyFree(sessionId, oldRecordBuffer, newRecordBuffer);
}

void TSQLMemTableData::CheckConstraints(TSQLMemCursor& cursor, Integer sessionId, bool skipForeignKeys,
                                        const TSQLMemRecordID& recordId, bool insert, const Byte* oldRecordBuffer,
                                        const Byte* newRecordBuffer) {
  // On insert, the autoincrement check runs even when the table has no constraints.
  if (insert && fieldManager_ != nullptr) fieldManager_->CheckAutoincFilled(newRecordBuffer);
  // Nothing more is checked when the manager is missing or NoConstraints is set.
  if (constraintManager_ == nullptr || constraintManager_->NoConstraints != 0) return;
  constraintManager_->CheckRecord(&cursor, sessionId, skipForeignKeys, recordId, insert, oldRecordBuffer,
                                  newRecordBuffer);
}

void TSQLMemTableData::InitNewRecord(TSQLMemCursor& cursor, Byte* recordBuffer, bool withAutoinc) {
  if (fieldManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableNilFieldManagerOrArgument, SQLMemNilPointer);
  // Defaults are applied under the cursor's session; withAutoinc is passed on as is.
  fieldManager_->ApplyDefaults(cursor.StorageSession(), recordBuffer, withAutoinc);
}

// ---------------------------------------------------------------------------------------------
// Bulk delete and update

Int64 TSQLMemTableData::RecordsSeenBy(TSQLMemCursor& cursor) {
  // A filtered cursor sees its bitmap's records, built now if need be: never every record of the table.
  if (cursor.NeedsRecordFiltering()) return GetCursorRecordCount(cursor);
  // An unfiltered cursor with a built view counts the view's records; with no view, every record
  // of the table counts.
  if (const TSQLMemRecordBitmap* view = cursor.View.Built()) return view->GetCount();
  return GetRecordCount();
}

bool TSQLMemTableData::BulkRecordId(TSQLMemCursor& cursor, Integer sessionId, Int64 n, bool deleting,
                                    TSQLMemRecordID& recordId, Byte* buffer) {
  // Finds the n-th record of a bulk walk, counted from zero, reads it into buffer, and returns
  // false when it cannot be reached.
  TSQLMemNavigationRequest request;
  request.SessionId = sessionId;
  request.RecordBuffer = buffer;
  if (TSQLMemRecordBitmap* view = cursor.View.Built()) {
    // Bitmap numbers start at one, so n=0 asks for number 1.
    view->GetRecordIdByNo(n + 1, recordId);
    // ndCurrent reads the record at the id just taken from the bitmap.
    request.Direction = ndCurrent;
  } else {
    // The records in natural order: each is read as the next after the one just handled (a deleted
    // record's slot still orders the walk). A bulk delete starts again from the first.
    request.Direction = ndNext;
    // When deleting, the record just handled is gone, so the first remaining record is always the
    // next. With three records, each pass reads the first.
    request.First = n == 0 || deleting ? 1 : 0;
  }
  // For ndNext, recordId holds the record just handled as the starting point.
  request.RecordId = recordId;
  TableRecordManager().NavigateRecord(request);
  if (request.Result != nrFound) return false;
  recordId = request.RecordId;
  return true;
}

void TSQLMemTableData::DeleteOneRecord(TSQLMemCursor& cursor, Integer sessionId, const TSQLMemRecordID& recordId,
                                       Byte* buffer) {
  // The referential actions see the record's old contents while it still exists and is still
  // indexed. Its keys, then its BLOBs, then the record itself go afterwards.
  RaiseRecordsStamp();
  if (constraintManager_ != nullptr && constraintManager_->ConstraintDefs.HasDeleteActions())
    RunReferentialActions(cursor, true, recordId, buffer, nullptr);
  if (indexManager_ != nullptr) indexManager_->DeleteRecordKeys(sessionId, recordId, buffer);
  FreeRecordBLOBs(buffer);
  recordManager_->DeleteRecord(recordId, sessionId);
}

void TSQLMemTableData::DeleteRecords(TSQLMemCursor& cursor) {
  const Integer sessionId = SessionIdOf(&cursor);
  const Int64 n = RecordsSeenBy(cursor);
  // The table's record count is kept in recordCountSnapshot_ before any record goes.
  recordCountSnapshot_ = TableRecordManager().GetRecordCount();
  std::vector<Byte> buffer(static_cast<std::size_t>(RecordSize()));
  TSQLMemRecordID recordId;
  // n is fixed before the loop, so the records counted at the start are the ones deleted.
  for (Int64 i = 0; i < n; ++i) {
    // A record that cannot be reached raises an error naming the last record id held.
    if (!BulkRecordId(cursor, sessionId, i, true, recordId, buffer.data()))
      SQLMemError(SQLMemCode::TableDataDeleteRecordsCannotLoadRecord, SQLMemCannotLoadRecord,
                  {recordId.RecordNo, Integer{recordId.ItemNo}, tableName_});
    DeleteOneRecord(cursor, sessionId, recordId, buffer.data());
  }
  // Both end flags are cleared once the records are gone.
  cursor.Bof = cursor.Eof = 0;
}

void TSQLMemTableData::UpdateRecords(TSQLMemCursor& cursor, const std::vector<AnsiString>& fieldNames,
                                     const std::vector<const TSQLMemVariant*>& values, bool skipForeignKeys,
                                     const TSQLMemRecordValuesHook& perRecord) {
  // Sets the named fields to the matching values in each record the cursor sees, one record at a
  // time. For each record it runs the check, the update actions, the index update and the write.
  if (fieldNames.size() != values.size())
    SQLMemError(SQLMemCode::TableDataUpdateRecordsInvalidItemNumber, SQLMemInvalidItemNumber,
                {static_cast<Int64>(values.size()), static_cast<Int64>(fieldNames.size())});
  // Every name is resolved before the first record changes.
  std::vector<Integer> fieldNos;
  for (const AnsiString& name : fieldNames) {
    // Names are resolved against the cursor's field definitions.
    const Integer fieldNo = cursor.FieldDefs->IndexOfName(name);
    if (fieldNo < 0)
      SQLMemError(SQLMemCode::TableDataUpdateRecordsCannotFindFieldInTable, SQLMemCannotFindFieldInTable,
                  {name, tableName_});
    fieldNos.push_back(fieldNo);
  }
  const Integer sessionId = SessionIdOf(&cursor);
  const Int64 n = RecordsSeenBy(cursor);
  const std::size_t size = static_cast<std::size_t>(RecordSize());
  std::vector<Byte> record(size), old(size);
  TSQLMemRecordID recordId;
  for (Int64 i = 0; i < n; ++i) {
    if (!BulkRecordId(cursor, sessionId, i, false, recordId, record.data()))
      SQLMemError(SQLMemCode::TableDataUpdateRecordsCannotLoadRecord, SQLMemCannotLoadRecord,
                  {recordId.RecordNo, Integer{recordId.ItemNo}, tableName_});
    // The old image is taken before any field changes. The hook, the check, the actions and the
    // index update all compare against it.
    old = record;
    RaiseRecordsStamp();
    if (perRecord) perRecord(old.data());
    for (std::size_t f = 0; f < fieldNos.size(); ++f) cursor.SetFieldValue(record.data(), *values[f], fieldNos[f], true);
    // The check runs before the actions and the write. skipForeignKeys is true when a cascade
    // writes keys whose parent is still being written.
    CheckConstraints(cursor, sessionId, skipForeignKeys, recordId, false, old.data(), record.data());
    if (constraintManager_ != nullptr && constraintManager_->ConstraintDefs.HasUpdateActions())
      RunReferentialActions(cursor, false, recordId, old.data(), record.data());
    // Index keys move from the old image to the new before the record itself is written.
    if (indexManager_ != nullptr) indexManager_->UpdateRecordKeys({sessionId, record.data(), old.data(), recordId});
    recordManager_->UpdateRecord(record.data(), recordId, sessionId);
    KeepSequencesPast(record.data());
  }
}

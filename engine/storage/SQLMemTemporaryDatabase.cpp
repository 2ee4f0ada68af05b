/*
 * Temporary tables are database tables whose records live in a temporary record manager and whose
 * BLOB values are appended as entries (a 20-byte head, then the stored bytes) to one segmented
 * stream, each record's BLOB field holding the int64 position of its entry. The temporary database
 * makes one table per creating cursor, draws it a unique name under the tables' write lock, and
 * the table deletes itself when its last cursor detaches outside a load. Emptying, creating or
 * loading a table replaces the BLOB stream, so positions never outlive the records that hold them.
 * The stream form is the field definitions, the index definitions, the records, an int64 BLOB size
 * and then the BLOB stream's bytes, read back in that order.
 */
#include "engine/storage/SQLMemTemporaryDatabase.h"

#include <algorithm>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemSegmentedStream.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemBTreeIndex.h"
#include "engine/storage/SQLMemCursorPosition.h"
#include "engine/storage/SQLMemSession.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {

// The head of an entry of the BLOB stream: int32 block count of the value's compressed stream, int64
// uncompressed size, int64 length of the stored bytes that follow.
constexpr Integer kEntryHeadSize = 20;

// The three head fields in stream order, at offsets 0, 4 and 12; 4 + 8 + 8 bytes make up
// kEntryHeadSize.
struct TEntryHead {
  Integer BlockCount = 0;
  Int64 UncompressedSize = 0;
  Int64 DataLength = 0;
};

// The caller provides at least kEntryHeadSize bytes; nothing here checks the values.
void WriteEntryHead(Byte* bytes, const TEntryHead& head) {
  StoreValue<Integer>(bytes, head.BlockCount);
  StoreValue<Int64>(bytes + 4, head.UncompressedSize);
  StoreValue<Int64>(bytes + 12, head.DataLength);
}

// No check is made here: OpenBLOB compares DataLength with what the stream still holds, and
// StoredBLOBBytes requires the uncompressed form.
TEntryHead ReadEntryHead(const Byte* bytes) {
  return TEntryHead{LoadValue<Integer>(bytes), LoadValue<Int64>(bytes + 4), LoadValue<Int64>(bytes + 12)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSQLMemTemporaryTableData

TSQLMemTemporaryTableData::TSQLMemTemporaryTableData(TSQLMemDatabaseData& database, Integer growthStep,
                                                     Integer writeBufferSize)
    : TSQLMemTableData(database), writeBufferSize_(writeBufferSize), growthStep_(growthStep),
      pageManager_(std::make_unique<TSQLMemTemporaryPageManager>()) {
  // Set once the base part is built, so every later call on this table sees it as temporary and
  // not in memory.
  inMemory_ = 0;
  temporary_ = 1;
}

// The records go first, then the BLOB stream that their positions point into, then the managers;
// no step raises out of the destructor.
TSQLMemTemporaryTableData::~TSQLMemTemporaryTableData() {
  try {
    // The spill file goes now.
    if (recordManager_ != nullptr) recordManager_->EmptyRecords(-1);
  } catch (...) {  // a destructor never raises
  }
  // The indexes are not deleted one by one: their pages go with the page store below, and opening
  // each index to delete it would compare names through the locale, which a table freed at process
  // exit may no longer have. A table deleted the ordinary way has dropped its indexes already.
  blobStream_.reset();
  // The managers go before the page store: the open indexes hold it.
  FreeManagers();
}

// Draws names until one is found that no table of the database has. CreateTableData holds the
// tables' write lock around this and AddTable, so no other draw can take the same name in between.
void TSQLMemTemporaryTableData::DrawUniqueName() {
  AnsiString name;
  do {
    name = MakeUniqueName("TEMPORARY_TABLE_");
  } while (database_.TableExists(name));
  SetTableName(name);
}

// Relies on recordManager_ being the one CreateRecordManager installs; the result is nullptr when
// there is no record manager.
TSQLMemTemporaryRecordManager* TSQLMemTemporaryTableData::TemporaryRecordManager() const {
  return static_cast<TSQLMemTemporaryRecordManager*>(recordManager_.get());
}

// The stamp is raised before the old records go, and the old manager is freed before the new one
// is allocated, so the two never exist at the same time.
void TSQLMemTemporaryTableData::CreateRecordManager() {
  RaiseRecordsStamp();
  recordManager_.reset();
  recordManager_ =
      std::make_unique<TSQLMemTemporaryRecordManager>(RecordSize(), growthStep_, writeBufferSize_, recordMemoryLimit_);
}

// Every call drops the current store, so it runs only where no record still holds a position into
// it. A table without BLOB fields keeps nullptr, which the BLOB methods raise on or refuse.
void TSQLMemTemporaryTableData::NewBLOBStreamIfNeeded() {
  blobStream_.reset();
  if (hasBLOBFields_) blobStream_ = std::make_unique<TSQLMemSegmentedStream>();
}

// Every definition is validated before any manager is made; a table with no fields raises before
// it even takes the cursor's name.
void TSQLMemTemporaryTableData::CreateTable(TSQLMemCursor& cursor, const TSQLMemFieldDefs& fieldDefs,
                                            const TSQLMemConstraintDefs& constraintDefs,
                                            const TSQLMemIndexDefs& indexDefs) {
  if (fieldDefs.GetCount() == 0)
    SQLMemError(SQLMemCode::TemporaryTableDataCreateTableCreateTableNoFieldsSpecified,
                SQLMemCreateTableNoFieldsSpecified);
  SetTableName(cursor.TableName);
  ValidateFieldDefs(fieldDefs);
  ValidateIndexDefs(indexDefs, fieldDefs);
  ValidateConstraintDefs(constraintDefs);
  CreateFieldManager(fieldDefs);
  CreateIndexManager(indexDefs);
  CreateConstraintManager(constraintDefs);
  // Foreign keys are refused only after the constraint manager has resolved them, so the table
  // then has its managers but no record manager.
  if (constraintManager_->ConstraintDefs.HasForeignKeys)
    SQLMemError(SQLMemCode::TemporaryTableDataCreateTableForeignKeysNotInTemporaryTables,
                SQLMemForeignKeysNotInTemporaryTables);
  CreateRecordManager();
  SetCursorBufferSizes(cursor);
  NewBLOBStreamIfNeeded();
}

// The base decides whether the table is to be freed; the indexes and their page changes go here
// under the session's id, or kNoSessionId without a session.
bool TSQLMemTemporaryTableData::DeleteTable(TSQLMemBaseSession* session, bool dropForeignKeys, bool force) {
  const bool toFree = TSQLMemTableData::DeleteTable(session, dropForeignKeys, force);
  if (HasIndexes()) {
    const Integer sessionId = session != nullptr ? session->SessionId : kNoSessionId;
    indexManager_->DeleteAllIndexes(sessionId);
    pageManager_->ApplyChanges(sessionId);
  }
  return toFree;
}

void TSQLMemTemporaryTableData::EmptyTable(TSQLMemCursor* cursor, bool force) {
  // The guard runs first, so that a refused call leaves the BLOB values the records point at.
  TSQLMemTableData::EmptyTable(cursor, force);
  // After the base guard: the stamp goes up before the records are emptied, and the BLOB store is
  // replaced only once no record refers to it.
  RaiseRecordsStamp();
  if (recordManager_ != nullptr) recordManager_->EmptyRecords(-1);
  // An emptied table takes new records, and their BLOB values need a stream as well.
  NewBLOBStreamIfNeeded();
  // Page changes are applied for no session and then for the cursor's own session, when it has
  // one.
  pageManager_->ApplyChanges(kNoSessionId);
  if (cursor != nullptr && cursor->StorageSession() != nullptr) pageManager_->ApplyChanges(SessionIdOf(cursor));
}

// False means nothing was changed and the caller must take another path: for example, two attached
// cursors, or any index, leave the records untouched.
bool TSQLMemTemporaryTableData::EmptyUnderOwnCursor(TSQLMemCursor& cursor) {
  // Another cursor would be left on records that are gone; index pages would need the emptying of
  // every session's paths as well.
  const std::vector<TSQLMemCursor*> attached = AttachedCursors();
  if (attached.size() != 1 || attached.front() != &cursor || HasIndexes() || recordManager_ == nullptr) return false;
  RaiseRecordsStamp();
  recordManager_->EmptyRecords(-1);
  NewBLOBStreamIfNeeded();
  return true;
}

// ---- cursors and indexes ----

void TSQLMemTemporaryTableData::AttachCursor(TSQLMemCursor& cursor) {
  SetTableName(cursor.TableName);
  // A newly attached cursor holds the table, so a deletion decided by an earlier detach no longer
  // applies.
  freeAfterDetach_ = false;
  TSQLMemTableData::AttachCursor(cursor);
}

void TSQLMemTemporaryTableData::DetachCursor(TSQLMemCursor& cursor) {
  TSQLMemTableData::DetachCursor(cursor);
  // Only the last cursor to leave, and not while it is loading, deletes the table (dropping its
  // foreign keys, without force); the result says whether it is to be freed.
  if (cursors_.empty() && cursor.Loading == 0) freeAfterDetach_ = DeleteTable(cursor.StorageSession(), true, false);
}

void TSQLMemTemporaryTableData::AddIndex(TSQLMemIndexDef& indexDef, TSQLMemCursor& cursor) {
  TSQLMemTableData::AddIndex(indexDef, cursor);
  // The new index's pages are applied for the adding cursor's session right away.
  pageManager_->ApplyChanges(SessionIdOf(&cursor));
}

// ---- record ids ----

Int64 TSQLMemTemporaryTableData::RecordIdToNumber(const TSQLMemRecordID& recordId) const {
  return TemporaryRecordIdToNumber(recordId);
}

TSQLMemRecordID TSQLMemTemporaryTableData::NumberToRecordId(Int64 number) const {
  return TemporaryNumberToRecordId(number);
}

// Compares instead of subtracting, so that numbers far apart, such as 2^40 and 0, still give 1 and
// not an int overflow.
int TSQLMemTemporaryTableData::CompareNumbers(const TSQLMemRecordID& a, const TSQLMemRecordID& b) noexcept {
  const Int64 x = TemporaryRecordIdToNumber(a), y = TemporaryRecordIdToNumber(b);
  return x == y ? 0 : x > y ? 1 : -1;
}

// ---- records ----

bool TSQLMemTemporaryTableData::InsertRecord(TSQLMemCursor& cursor) {
  if (recordManager_ == nullptr)
    SQLMemError(SQLMemCode::TemporaryTableDataInsertRecordNilRecordManager, SQLMemNilPointer);
  Byte* buffer = cursor.CurrentRecordBuffer;
  if (buffer == nullptr) SQLMemError(SQLMemCode::TemporaryTableDataInsertRecordNilRecordBuffer, SQLMemNilPointer);
  TSQLMemRecordID recordId;
  RaiseRecordsStamp();
  // A refused append returns false without raising; the stamp has already been raised, and no
  // cursor or index has been touched.
  if (!recordManager_->AppendRecord(buffer, recordId, -1)) return false;
  PlaceCursor(cursor, recordId);
  const Integer sessionId = SessionIdOf(&cursor);
  // The keys use the record id that the append has just assigned, so the index entries point at
  // the new slot.
  if (indexManager_ != nullptr) indexManager_->InsertRecordKeys({sessionId, buffer, nullptr, recordId});
  FlushPages(sessionId);
  KeepFilterBitmapAfterInsert(cursor, recordId);
  return true;
}

void TSQLMemTemporaryTableData::DeleteRecords(TSQLMemCursor& /*cursor*/) {
  // Always raises: a temporary table's records are only appended or emptied as a whole.
  SQLMemError(SQLMemCode::DDLIndexTableNameExpected, SQLMemOperationNotSupported);
}

void TSQLMemTemporaryTableData::SetRecNoNatural(TSQLMemCursor& cursor, Int64 recordNo) {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::TemporaryTableDataSetRecNoNaturalNilPointer, SQLMemNilPointer);
  // Record numbers are 1-based: recordNo 5 goes to number 4, and anything below 2 (0, 1, negative)
  // goes to 0, the first record.
  PlaceCursor(cursor, NumberToRecordId(recordNo < 2 ? 0 : recordNo - 1));
}

Int64 TSQLMemTemporaryTableData::GetRecNoNatural(TSQLMemCursor& cursor) {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::TemporaryTableDataGetRecNoNaturalNilPointer, SQLMemNilPointer);
  // The inverse of SetRecNoNatural: number 4 gives record number 5.
  return RecordIdToNumber(CursorRecordId(cursor)) + 1;
}

Int64 TSQLMemTemporaryTableData::GetRecordCount() {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::TemporaryTableDataGetRecordCountNilPointer, SQLMemNilPointer);
  return recordManager_->GetRecordCount();
}

// ---- BLOB values ----

std::unique_ptr<TSQLMemLocalBLOBStream> TSQLMemTemporaryTableData::OpenBLOB(TSQLMemCursor& cursor, bool insert,
                                                                             Byte mode, Integer fieldNo) {
  // With no BLOB fields there is no store, so opening a BLOB raises instead of reading.
  if (blobStream_ == nullptr) SQLMemError(SQLMemCode::TableDataNilBLOBStore, SQLMemNilPointer);
  const TSQLMemFieldDef& field = TableFieldDefs().GetFieldDef(fieldNo);
  CompressedBLOBDescriptor descriptor;
  descriptor.BlockSize = field.BLOBBlockSize;
  descriptor.Algorithm = field.BLOBCompressionAlgorithm;
  descriptor.Mode = field.BLOBCompressionLevel;
  auto base = std::make_unique<TSQLMemTemporaryStream>();
  const Byte* buffer = cursor.CurrentRecordBuffer;
  // A stored value is copied into base only when it is read or changed; insert, write mode, a
  // missing buffer or a NULL field give an empty value.
  const bool stored = !insert && mode != bomWrite && buffer != nullptr && !IsRecordFieldNull(fieldNo, buffer);
  if (stored) {
    const Int64 position = LoadValue<Int64>(buffer + field.RecordOffset);
    // Example: a store of 100 bytes and a position of 60 put the head at 60..80, leaving 20 bytes,
    // so a DataLength of 30 is refused below.
    const Int64 size = blobStream_->GetSize();
    // A position past the end would seek, but hold no entry.
    if (position < 0 || position > size)
      SQLMemError(SQLMemCode::TemporaryTableDataOpenBLOBCannotSetStreamPosition, SQLMemCannotSetStreamPosition,
                  {position, blobStream_->GetPosition(), size});
    StreamSeekChecked(*blobStream_, SQLMemCode::TemporaryTableDataOpenBLOBCannotSetStreamPosition, position);
    Byte headBytes[kEntryHeadSize];
    StreamReadChecked(headBytes, kEntryHeadSize, *blobStream_,
                      SQLMemCode::TemporaryTableDataOpenBLOBCannotReadBlockFromStream);
    const TEntryHead head = ReadEntryHead(headBytes);
    const Int64 left = size - blobStream_->GetPosition();
    if (head.DataLength < 0 || head.DataLength > left)
      SQLMemError(SQLMemCode::TemporaryTableDataOpenBLOBCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                  {position, size, Int64{kEntryHeadSize}, left});
    const Int64 dataAt = blobStream_->GetPosition();
    // ReadToStream returns how many bytes it moved; a short copy is taken as a damaged entry.
    if (const Int64 moved = blobStream_->ReadToStream(*base, head.DataLength); moved != head.DataLength)
      SQLMemError(SQLMemCode::TemporaryTableDataOpenBLOBCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                  {dataAt, size, head.DataLength, moved});
    // Rewound so that the compressed stream decodes the stored bytes from their start.
    base->Seek(0, soBeginning);
    descriptor.BlockCount = head.BlockCount;
    descriptor.UncompressedSize = head.UncompressedSize;
  }
  // The third argument is true exactly when no stored value was copied into base.
  auto compressed = std::make_unique<TSQLMemCompressedBLOBStream>(*base, descriptor, !stored);
  return std::make_unique<TSQLMemLocalBLOBStream>(std::move(compressed), std::move(base), fieldNo, mode, &cursor);
}

void TSQLMemTemporaryTableData::StoreBLOB(TSQLMemCursor& cursor, Integer fieldNo, TSQLMemLocalBLOBStream& stream) {
  if (blobStream_ == nullptr) SQLMemError(SQLMemCode::TableDataStoreBLOBNilPointer, SQLMemNilPointer);
  // A stream opened for writing started empty, so it replaces the value even when nothing was written
  // (as in every other table): clearing a value must not bring the old one back.
  if (stream.Mode() == bomRead || (stream.Mode() != bomWrite && !stream.Modified)) return;
  Byte* buffer = cursor.CurrentRecordBuffer;
  if (buffer == nullptr) SQLMemError(SQLMemCode::TableDataStoreBLOBNilPointer, SQLMemNilPointer);
  const TSQLMemFieldDef& field = TableFieldDefs().GetFieldDef(fieldNo);
  TSQLMemCompressedBLOBStream& value = stream.BLOBStream();
  // An empty value makes the field NULL and writes no entry; the previous entry stays in the store
  // but nothing refers to it.
  if (value.GetSize() == 0) {
    SetRecordFieldNull(fieldNo, true, buffer);
    return;
  }
  TStream& data = stream.BaseStream();
  // BlockCount must fit an int32 (CheckedCast), UncompressedSize is the value's size, and
  // DataLength is the length of the stored bytes in the base stream.
  const TEntryHead head{CheckedCast<Integer>(value.Descriptor().BlockCount), value.GetSize(), data.GetSize()};
  // The entries only ever append, into segments that never move: a large result copies each value
  // once, however far the stream grows.
  const Int64 position = blobStream_->GetSize();
  StreamSeekChecked(*blobStream_, SQLMemCode::TemporaryTableDataStoreBLOBSeek, position);
  Byte headBytes[kEntryHeadSize];
  WriteEntryHead(headBytes, head);
  StreamWriteChecked(headBytes, kEntryHeadSize, *blobStream_,
                     SQLMemCode::TemporaryTableDataStoreBLOBCannotWriteBlockToStream);
  data.Seek(0, soBeginning);
  const Int64 dataAt = blobStream_->GetPosition();
  if (const Int64 moved = blobStream_->WriteFromStream(data, head.DataLength); moved != head.DataLength) {
    // Cutting the store back to position removes the head and any partly written bytes.
    blobStream_->SetSize(position);  // no half entry stays behind
    SQLMemError(SQLMemCode::TemporaryTableDataStoreBLOBCannotWriteBlockToStream, SQLMemCannotWriteBlockToStream,
                {dataAt, data.GetSize(), head.DataLength, moved});
  }
  // The record gets the new position only after the whole entry is written, so a failure leaves it
  // with its old value.
  StoreValue<Int64>(buffer + field.RecordOffset, position);
  SetRecordFieldNull(fieldNo, false, buffer);
}

// Hands out the stored bytes of an uncompressed value without a copy; false sends the caller to
// OpenBLOB. The pointer holds only while this store lives, since emptying or loading the table
// replaces it.
bool TSQLMemTemporaryTableData::StoredBLOBBytes(TSQLMemCursor& cursor, Integer fieldNo, const Byte*& data,
                                                Int64& size) {
  const Byte* buffer = cursor.CurrentRecordBuffer;
  const TSQLMemFieldDef& field = TableFieldDefs().GetFieldDef(fieldNo);
  if (blobStream_ == nullptr || buffer == nullptr || field.BLOBCompressionAlgorithm != 0 ||
      IsRecordFieldNull(fieldNo, buffer))
    return false;
  const Int64 position = LoadValue<Int64>(buffer + field.RecordOffset);
  // ContiguousBytes gives nullptr when the range is not readable in one piece, and that is taken
  // as false here, not as an error.
  const Byte* headBytes = blobStream_->ContiguousBytes(position, kEntryHeadSize);
  if (headBytes == nullptr) return false;
  const TEntryHead head = ReadEntryHead(headBytes);
  // An uncompressed entry holds the value's bytes as they are.
  if (head.BlockCount != 0 || head.DataLength != head.UncompressedSize || head.DataLength <= 0) return false;
  const Byte* bytes = blobStream_->ContiguousBytes(position + kEntryHeadSize, head.DataLength);
  if (bytes == nullptr) return false;
  data = bytes;
  size = head.DataLength;
  return true;
}

// Writes the entry directly, in the form an uncompressed stream would leave. False (compressed
// field, no store, no buffer, negative size) lets the caller store through a stream instead.
bool TSQLMemTemporaryTableData::StoreBLOBBytes(TSQLMemCursor& cursor, Integer fieldNo, const Byte* data, Int64 size) {
  Byte* buffer = cursor.CurrentRecordBuffer;
  const TSQLMemFieldDef& field = TableFieldDefs().GetFieldDef(fieldNo);
  if (blobStream_ == nullptr || buffer == nullptr || field.BLOBCompressionAlgorithm != 0 || size < 0) return false;
  if (size == 0) {
    SetRecordFieldNull(fieldNo, true, buffer);
    return true;
  }
  // The entry an uncompressed stream would leave: no blocks, the bytes as they are.
  const TEntryHead head{0, size, size};
  const Int64 position = blobStream_->GetSize();
  Byte headBytes[kEntryHeadSize];
  WriteEntryHead(headBytes, head);
  StreamSeekChecked(*blobStream_, SQLMemCode::TemporaryTableDataStoreBLOBSeek, position);
  try {
    StreamWriteChecked(headBytes, kEntryHeadSize, *blobStream_,
                       SQLMemCode::TemporaryTableDataStoreBLOBCannotWriteBlockToStream);
    for (Int64 done = 0; done < size;) {
      // The pieces are cast to Integer for the write, so each is capped at 2^30 bytes: a
      // 3·2^30-byte value goes in three writes.
      const auto piece = static_cast<Integer>(std::min<Int64>(size - done, 1 << 30));
      StreamWriteChecked(data + done, piece, *blobStream_,
                         SQLMemCode::TemporaryTableDataStoreBLOBCannotWriteBlockToStream);
      done += piece;
    }
  } catch (...) {
    blobStream_->SetSize(position);  // no half entry stays behind
    throw;
  }
  StoreValue<Int64>(buffer + field.RecordOffset, position);
  SetRecordFieldNull(fieldNo, false, buffer);
  return true;
}

// ---- the temporary table stream form ----

void TSQLMemTemporaryTableData::CheckCanLoad(TStream& stream) { LoadFromStream(stream); }

// The check is a full save to the given stream; algorithm, level, header size and the open-cursor
// flag play no part.
void TSQLMemTemporaryTableData::CheckCanSave(TStream& stream, Byte /*algorithm*/, Byte /*level*/,
                                             Int64 /*headerSizeValue*/, bool /*ignoreOpenCursors*/) {
  SaveToStream(stream);
}

// Reads the parts in the order SaveToStream writes them. The field definitions are read and
// checked in a manager of their own before the table's manager is replaced, and a new unique name
// is drawn, so a loaded table never keeps the name it was saved under.
void TSQLMemTemporaryTableData::LoadFromStream(TStream& stream) {
  DrawUniqueName();
  auto fields = std::make_unique<TSQLMemBaseFieldManager>(this, sequenceManager_.get());
  fields->LoadFromStream(stream);
  fields->FieldDefs.UpdateLayout();
  bool hasBLOBFields = false;
  for (Integer i = 0; i < fields->FieldDefs.GetCount(); ++i) {
    const TSQLMemFieldDef& field = fields->FieldDefs.GetFieldDef(i);
    if (!IsBLOBDataType(field.DataType)) continue;
    hasBLOBFields = true;
    // A BLOB field whose block size is 0 makes the load fail before anything of the table is
    // replaced.
    if (field.BLOBBlockSize == 0)
      SQLMemError(SQLMemCode::TemporaryTableDataLoadFromStreamBLOBBlockSizeNotPositive, SQLMemBLOBBlockSizeNotPositive,
                  {field.Name});
  }
  indexManager_.reset();
  fieldManager_ = std::move(fields);
  hasBLOBFields_ = hasBLOBFields;
  constraintManager_ = std::make_unique<TSQLMemBaseConstraintManager>(this);
  constraintManager_->ResolveAll();
  indexManager_ = std::make_unique<TSQLMemBaseIndexManager>(*this);
  indexManager_->LoadFromStream(stream);
  CreateRecordManager();
  recordManager_->LoadFromStream(stream);
  RaiseRecordsStamp();
  Int64 blobSize = 0;
  // Eight raw bytes in host order, as SaveToStream writes them.
  StreamReadChecked(&blobSize, 8, stream, SQLMemCode::TemporaryTableDataLoadFromStreamCannotReadBlockFromStream);
  const Int64 left = stream.GetSize() - stream.GetPosition();
  // Example: a stream of 1000 bytes, at 900 after the size, refuses a size of 150; a size above 0
  // also needs BLOB fields to exist.
  if (blobSize < 0 || blobSize > left || (blobSize > 0 && !hasBLOBFields_))
    SQLMemError(SQLMemCode::TemporaryTableDataLoadFromStreamCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                {stream.GetPosition() - 8, stream.GetSize(), Int64{8}, Int64{8}});
  NewBLOBStreamIfNeeded();
  if (blobSize > 0) {
    // The copy is given the source position, and the stream is then moved past the bytes
    // explicitly, ending at the end of the table form.
    blobStream_->CopyFromStream(stream, blobSize, stream.GetPosition());
    stream.Seek(blobSize, soCurrent);
  }
}

// Field definitions, index definitions, records, the BLOB size and the BLOB bytes; a table without
// a store writes the size 0 and no bytes.
void TSQLMemTemporaryTableData::SaveToStream(TStream& stream) {
  if (fieldManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableNilFieldManagerOrArgument, SQLMemNilPointer);
  fieldManager_->SaveToStream(stream);
  TableIndexManager().SaveToStream(stream);
  TableRecordManager().SaveToStream(stream);
  const Int64 blobSize = blobStream_ != nullptr ? blobStream_->GetSize() : 0;
  StreamWriteChecked(&blobSize, 8, stream, SQLMemCode::TemporaryTableDataSaveToStreamWriteBlobSize);
  // The copy puts both positions back where they were.
  if (blobSize > 0) blobStream_->SaveToStream(stream);
  // Leaves the stream at its end, after everything that was written.
  stream.Seek(0, soEnd);
}

// ---------------------------------------------------------------------------------------------
// TSQLMemTemporaryDatabaseData

TSQLMemTemporaryDatabaseData::TSQLMemTemporaryDatabaseData() : TSQLMemDatabaseData("TEMP", false, true) {}

// The database's list owns the table once AddTable has taken it; the raw pointer returned stays
// valid only while it is listed.
TSQLMemDatabaseTable* TSQLMemTemporaryDatabaseData::CreateTableData(TSQLMemCursor& cursor) {
  auto table = std::make_unique<TSQLMemTemporaryTableData>(*this, 1000, 10);
  TSQLMemTemporaryTableData* made = table.get();
  // The name is drawn and the table added under one write lock, so that two cursors cannot draw the
  // same name.
  LockTables(true);
  // The lock is released on both paths, and the exception goes on to the caller.
  try {
    made->DrawUniqueName();
    AddTable(std::move(table));
  } catch (...) {
    UnlockTables();
    throw;
  }
  UnlockTables();
  // The cursor learns the drawn name only after the table is listed and the lock has been
  // released.
  cursor.TableName = made->GetTableName();
  return made;
}

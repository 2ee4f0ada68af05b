/*
 * Stores fixed-size records that are only appended and read back by their number, counted from 0.
 * The first memoryLimit_ records go into a memory area that grows in steps. Later ones pass
 * through a write buffer into a temporary file stream, record n at (n - limit) x record size. A
 * record id carries the number: its low 32 bits in RecordNo and the next 16 in ItemNo. Reads flush
 * the write buffer first, navigation steps between numbers, and the stream form saves the figures,
 * the memory records and the spill bytes in one order that the load checks.
 */
#include "engine/storage/SQLMemTemporaryRecordManager.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {

// Ids are 48-bit: the largest sequence number a record can have.
constexpr Int64 kMaxRecordNumber = (Int64{1} << 48) - 1;
// Memory records are saved and loaded in pieces of this size, so that each length passed to a
// stream call fits an Integer.
constexpr Int64 kCopyPiece = 1 << 20;
// The most one growth step of the memory area takes, whatever the step in records.
constexpr Integer kStepBytes = 64 * 1024;

// A figure of the stream form that does not agree with the others: the stream is damaged.
[[noreturn]] void RaiseBadFigure(TStream& stream, TSQLMemErrorCode code, Integer width) {
  // Reports the figure just read, at position minus its width, along with the stream size.
  SQLMemError(code, SQLMemCannotReadBlockFromStream,
              {stream.GetPosition() - width, stream.GetSize(), Int64{width}, Int64{width}});
}

}  // namespace

Int64 TemporaryRecordIdToNumber(const TSQLMemRecordID& recordId) {
  // The cast to Cardinal keeps a negative RecordNo from sign-extending into the ItemNo bits.
  // RecordNo 5 with ItemNo 1 gives 0x100000005.
  return Int64{static_cast<Cardinal>(recordId.RecordNo)} | (Int64{recordId.ItemNo} << 32);
}

TSQLMemRecordID TemporaryNumberToRecordId(Int64 number) {
  // This is the inverse of the function above, keeping only the low 48 bits. 0x100000005 becomes
  // RecordNo 5 and ItemNo 1.
  return TSQLMemRecordID{static_cast<Integer>(static_cast<Cardinal>(number & 0xFFFFFFFF)),
                         static_cast<Word>((number >> 32) & 0xFFFF)};
}

TSQLMemTemporaryRecordManager::TSQLMemTemporaryRecordManager(Integer recordSize, Integer growthStep,
                                                             Integer writeBufferCapacity, Integer memoryLimit)
    : writeBufferCapacity_(writeBufferCapacity == 0 ? 1 : writeBufferCapacity), growthStep_(growthStep) {
  // A record size of 0 gets its own error; negative sizes and steps raise a range error. A buffer
  // capacity of 0 has already been turned into 1 in the initialiser, so it passes.
  if (recordSize == 0) SQLMemError(SQLMemCode::TemporaryRecordManagerCreateInvalidRecordSize, SQLMemInvalidRecordSize);
  if (recordSize < 0 || writeBufferCapacity_ < 0 || growthStep_ < 0) RaiseRangeError();
  recordSize_ = recordSize;
  recordLock_ = std::make_unique<TSQLMemReadWriteThreadSyncByCriticalSections>();
  recordLock_->SetOwner(this, "TSQLMemTemporaryRecordManager");
  // The limit is counted in records. Asked for -1 with 1073741824 bytes available and records of
  // 100 bytes, it becomes 1073741824 / 10 / 100 = 1073741. CheckedCast raises if the result does
  // not fit an Integer.
  memoryLimit_ = memoryLimit >= 0 ? memoryLimit
                                  : CheckedCast<Integer>(MemoryManager().GetAvailableMemory() / 10 / recordSize);
  // The write buffer is had when the first record spills: most results never do.
  writeBufferSize_ = CheckedMul(writeBufferCapacity_, recordSize_);
}

TSQLMemTemporaryRecordManager::~TSQLMemTemporaryRecordManager() {
  try {
    // Emptying drops the memory area and the spill stream together with its file.
    EmptyRecords(-1);
  } catch (...) {  // a destructor never raises
  }
}

WideString TSQLMemTemporaryRecordManager::SpillFileName() const {
  // Gives an empty string until the first record has spilled.
  return spill_ != nullptr ? spill_->TempFileName() : WideString();
}

void TSQLMemTemporaryRecordManager::FreeMemoryArea() noexcept {
  // When EngineWipeMemory is set, the area is zeroed over its whole capacity before it is freed.
  if (memoryArea_ && EngineWipeMemory)
    std::memset(memoryArea_.Get(), 0, static_cast<std::size_t>(Int64{memoryCapacity_} * recordSize_));
  memoryArea_.Free();
  memoryCount_ = 0;
  memoryCapacity_ = 0;
}

void TSQLMemTemporaryRecordManager::EmptyRecords(Integer /*sessionId*/) {
  // The session id is not used. Records waiting in the write buffer are dropped by zeroing the
  // count; the buffer block itself is kept.
  recordCount_ = 0;
  writeBufferCount_ = 0;
  FreeMemoryArea();
  // The temporary file stream deletes its file when it goes.
  spill_.reset();
}

Integer TSQLMemTemporaryRecordManager::StepRecords() const noexcept {
  // With a step of 1000 and records of 200 bytes: 65536 / 200 = 327, so the step is 327. A record
  // over 64 KiB, or a step of 0, still gives 1.
  return std::max(1, std::min(growthStep_, kStepBytes / recordSize_));
}

void TSQLMemTemporaryRecordManager::ResizeMemoryArea(Integer capacity) {
  // The byte count is checked in 64 bits before the area is resized.
  memoryArea_.Resize(CheckedMul<Int64>(capacity, recordSize_));
  memoryCapacity_ = capacity;
}

// With a limit of 1000 and records of 100 bytes, record 1005 lies at 500.
Int64 TSQLMemTemporaryRecordManager::SpillOffset(Int64 n) const { return CheckedMul<Int64>(n - memoryLimit_, recordSize_); }

// Any earlier stream is replaced; callers open one only when none exists or after emptying.
void TSQLMemTemporaryRecordManager::OpenSpillStream() { spill_ = std::make_unique<TSQLMemTempFileStream>(); }

// The buffered records are the last writeBufferCount_ appended ones. With 1007 records, a limit of
// 1000 and 3 buffered, they are records 1004 to 1006 and are written from offset 4 x record size.
void TSQLMemTemporaryRecordManager::FlushWriteBuffer() {
  if (writeBufferCount_ < 1) return;
  // A count above the capacity would mean writing past the buffer, so it raises instead.
  if (writeBufferCount_ > writeBufferCapacity_)
    SQLMemError(SQLMemCode::TemporaryRecordManagerFlushWriteBufferInvalidRecordCount, SQLMemInvalidRecordCount,
                {writeBufferCount_, writeBufferCapacity_});
  if (spill_ == nullptr) SQLMemError(SQLMemCode::TemporaryRecordManagerFlushWriteBufferNilPointer, SQLMemNilPointer);
  const Int64 position = SpillOffset(recordCount_ - writeBufferCount_);
  const Int64 before = spill_->GetPosition();
  if (spill_->Seek(position, soBeginning) != position)
    SQLMemError(SQLMemCode::TemporaryRecordManagerFlushWriteBufferNilPointer, SQLMemCannotSetStreamPosition,
                {position, before, spill_->GetSize()});
  const Integer bytes = writeBufferCount_ * recordSize_;
  if (spill_->Write(writeBuffer_.Get(), bytes) != bytes)
    SQLMemError(SQLMemCode::TemporaryRecordManagerFlushWriteBufferErrorWritingToStream, SQLMemErrorWritingToStream);
  // The count is cleared only after the whole block has been written, so a failed write leaves the
  // records buffered.
  writeBufferCount_ = 0;
}

bool TSQLMemTemporaryRecordManager::AppendRecord(const Byte* recordBuffer, TSQLMemRecordID& recordId,
                                                 Integer /*sessionId*/) {
  // Any failure is caught below, and the append then answers false.
  try {
    if (recordCount_ >= kMaxRecordNumber) return false;
    // A record spills only when the area is full and has already grown to the limit. With a limit
    // of 0, every record spills.
    if (memoryCount_ >= memoryCapacity_ && memoryCapacity_ >= memoryLimit_) {
      if (spill_ == nullptr) OpenSpillStream();
      // Any record still waiting in the buffer is written out before the new one takes the next
      // slot.
      FlushWriteBuffer();
      if (!writeBuffer_) writeBuffer_.Resize(writeBufferSize_);
      std::memcpy(writeBuffer_.Get() + Int64{writeBufferCount_} * recordSize_, recordBuffer,
                  static_cast<std::size_t>(recordSize_));
      ++writeBufferCount_;
    } else {
      // The area grows by the step (of at most kStepBytes), or by half its size once that is more: a
      // fixed step alone would copy the whole area again every step records, quadratic in a large
      // result, and a step of wide records would hold megabytes for a result of one row.
      if (memoryCount_ >= memoryCapacity_)
        ResizeMemoryArea(static_cast<Integer>(std::min<Int64>(
            Int64{memoryCapacity_} + std::max(StepRecords(), memoryCapacity_ / 2), memoryLimit_)));
      // No record has spilled while this branch runs, so recordCount_ equals memoryCount_ and
      // marks the next free slot.
      std::memcpy(memoryArea_.Get() + recordCount_ * recordSize_, recordBuffer, static_cast<std::size_t>(recordSize_));
      ++memoryCount_;
    }
    // The id is made before the count goes up, so the first record gets number 0.
    recordId = TemporaryNumberToRecordId(recordCount_);
    ++recordCount_;
    return true;
  } catch (...) {  // appends report failure by their answer
    return false;
  }
}

void TSQLMemTemporaryRecordManager::ReserveRecords(Int64 count) noexcept {
  // Once anything has spilled the area is at its limit, so there is nothing left to reserve.
  if (count <= 0 || memoryCount_ < recordCount_) return;  // spilling already: the area is full
  // With 100 records held, 50 asked for and a limit of 120, the area is sized to 120 records.
  const Int64 wanted = std::min<Int64>(Int64{memoryCount_} + count, memoryLimit_);
  if (wanted <= memoryCapacity_) return;
  try {
    ResizeMemoryArea(static_cast<Integer>(wanted));
  } catch (...) {
    // A hint: the appends grow the area as they go.
  }
}

void TSQLMemTemporaryRecordManager::ReadRecord(Int64 n, Byte* target) {
  if (n < 0 || n >= recordCount_) RaiseRangeError();
  // Records below the limit are always in the memory area, because the area fills up before
  // anything spills.
  if (n < memoryLimit_) {
    std::memcpy(target, memoryArea_.Get() + n * recordSize_, static_cast<std::size_t>(recordSize_));
    return;
  }
  try {
    // The flush makes sure a record appended last is in the file before it is read.
    FlushWriteBuffer();
    if (spill_ == nullptr) SQLMemError(SQLMemCode::TemporaryRecordManagerReadRecordNilPointer, SQLMemNilPointer);
    const Int64 position = SpillOffset(n);
    const Int64 before = spill_->GetPosition();
    if (spill_->Seek(position, soBeginning) != position)
      SQLMemError(SQLMemCode::TemporaryRecordManagerReadRecordNilPointer, SQLMemCannotSetStreamPosition,
                  {position, before, spill_->GetSize()});
    const Integer got = spill_->Read(target, recordSize_);
    if (got != recordSize_)
      SQLMemError(SQLMemCode::TemporaryRecordManagerReadRecordCannotReadBlockFromStream,
                  SQLMemCannotReadBlockFromStream, {position, spill_->GetSize(), Int64{recordSize_}, Int64{got}});
  } catch (...) {
    // Any failure, including the specific errors above, is reported as an error retrieving the
    // record.
    SQLMemError(SQLMemCode::TemporaryRecordManagerReadRecordErrorRetrievingRecord, SQLMemErrorRetrievingRecord);
  }
}

bool TSQLMemTemporaryRecordManager::RecordExists(const TSQLMemRecordID& recordId, Integer /*sessionId*/) {
  // The session id is not used; an id exists when its number is below the record count.
  const Int64 position = TemporaryRecordIdToNumber(recordId);
  return recordCount_ > 0 && position < recordCount_;
}

Int64 TSQLMemTemporaryRecordManager::GetRecordNo(const TSQLMemRecordID& recordId, Integer /*sessionId*/) {
  const Int64 position = TemporaryRecordIdToNumber(recordId);
  // Numbers are one-based here: number 0 gives 1, and a number at or past the count gives -1.
  return position < recordCount_ ? position + 1 : -1;
}

void TSQLMemTemporaryRecordManager::NavigateRecord(TSQLMemNavigationRequest& request) {
  Int64 position = TemporaryRecordIdToNumber(request.RecordId);
  Byte result = nrNotFound;
  // In an empty store every request answers after-last.
  if (recordCount_ == 0) {
    result = nrAfterLast;
  } else if (request.First != 0) {
    // With First set, next lands on record 0 and clears the flag; prior answers before-first.
    if (request.Direction == ndNext) {
      position = 0;
      result = nrFound;
      request.First = 0;
    } else if (request.Direction == ndPrior) {
      result = nrBeforeFirst;
    }
  } else if (request.Last != 0) {
    // With Last set, prior lands on the last record and clears the flag; next answers after-last.
    if (request.Direction == ndPrior) {
      position = recordCount_ - 1;
      result = nrFound;
      request.Last = 0;
    } else if (request.Direction == ndNext) {
      result = nrAfterLast;
    }
  } else if (request.Direction == ndCurrent) {
    result = position < recordCount_ ? nrFound : nrNotFound;
  } else if (request.Direction == ndNext) {
    // With 3 records, next from number 2 answers after-last and the position stays 2.
    if (position >= recordCount_ - 1) {
      result = nrAfterLast;
    } else {
      ++position;
      result = nrFound;
    }
  } else if (request.Direction == ndPrior) {
    if (position <= 0) {
      result = nrBeforeFirst;
    } else {
      --position;
      result = nrFound;
    }
  }
  // The record is read only when the caller passes a buffer. A read that fails turns the result
  // into not-found.
  if (result == nrFound && request.RecordBuffer != nullptr) {
    try {
      ReadRecord(position, request.RecordBuffer);
    } catch (const ESQLMemException&) {  // a record that cannot be read is not found
      result = nrNotFound;
    }
  }
  // The id is always written back, so when the request is not found it still holds the position it
  // started from.
  request.RecordId = TemporaryNumberToRecordId(position);
  request.Result = result;
}

// ---------------------------------------------------------------------------------------------
// Stream form

void TSQLMemTemporaryRecordManager::SaveToStream(TStream& stream) {
  // Flushing first makes sure the spill file holds every spilled record before its bytes are
  // copied.
  if (spill_ != nullptr) FlushWriteBuffer();
  // Eight figures in a fixed order and width (4, 8, 4, 4, 4, 4, 4, 4 bytes), which LoadFromStream
  // reads back in the same order.
  StreamWriteChecked(&recordSize_, 4, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteRecordSize);
  StreamWriteChecked(&recordCount_, 8, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteRecordCount);
  StreamWriteChecked(&writeBufferCapacity_, 4, stream,
                     SQLMemCode::TemporaryRecordManagerSaveToStreamWriteWriteBufferCapacity);
  StreamWriteChecked(&writeBufferSize_, 4, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteWriteBufferSize);
  StreamWriteChecked(&memoryCount_, 4, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteMemoryCount);
  StreamWriteChecked(&memoryCapacity_, 4, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteMemoryCapacity);
  StreamWriteChecked(&memoryLimit_, 4, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteMemoryLimit);
  StreamWriteChecked(&growthStep_, 4, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteGrowthStep);
  // Only the memoryCount_ records in use are written, not the unused capacity.
  if (memoryCapacity_ > 0) {
    const Int64 bytes = Int64{memoryCount_} * recordSize_;
    for (Int64 done = 0; done < bytes;) {
      const Integer piece = static_cast<Integer>(std::min(bytes - done, kCopyPiece));
      StreamWriteChecked(memoryArea_.Get() + done, piece, stream,
                         SQLMemCode::TemporaryRecordManagerSaveToStreamWriteDone);
      done += piece;
    }
  }
  // The spill size is 0 unless records lie past the limit.
  const Int64 spillSize = recordCount_ > memoryLimit_ && spill_ != nullptr ? spill_->GetSize() : 0;
  StreamWriteChecked(&spillSize, 8, stream, SQLMemCode::TemporaryRecordManagerSaveToStreamWriteSpillSize);
  if (spillSize > 0) {
    const Int64 keep = spill_->GetPosition();
    // The copy starts at the spill's beginning, and the spill's own position is put back
    // afterwards.
    spill_->Seek(0, soBeginning);
    // The destination's errors are its own: a short write raises 10147 inside the copy.
    spill_->SaveToStream(stream);
    spill_->Seek(keep, soBeginning);
    // The destination is moved on by the spill size, so that whatever is written next follows the
    // spill bytes.
    stream.Seek(spillSize, soCurrent);
  }
}

void TSQLMemTemporaryRecordManager::LoadFromStream(TStream& stream) {
  // Emptying comes first, so a load that raises leaves the manager empty rather than holding its
  // old records.
  EmptyRecords(-1);
  Integer recordSize = 0, writeBufferCapacity = 0, writeBufferSize = 0, memoryCount = 0, memoryCapacity = 0,
          memoryLimit = 0, growthStep = 0;
  Int64 recordCount = 0, spillSize = 0;
  StreamReadChecked(&recordSize, 4, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadRecordSize);
  // The record size is not taken from the stream. It must match this manager's size, which comes
  // from the table's fields.
  if (recordSize != recordSize_)
    RaiseBadFigure(stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadRecordSize, 4);
  StreamReadChecked(&recordCount, 8, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadRecordCount);
  if (recordCount < 0 || recordCount > kMaxRecordNumber)
    RaiseBadFigure(stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadRecordCount, 8);
  StreamReadChecked(&writeBufferCapacity, 4, stream,
                    SQLMemCode::TemporaryRecordManagerLoadFromStreamReadWriteBufferCapacity);
  if (writeBufferCapacity < 1)
    RaiseBadFigure(stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadWriteBufferCapacity, 4);
  StreamReadChecked(&writeBufferSize, 4, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadWriteBufferSize);
  // With a capacity of 10 and records of 100 bytes, the stored size must be exactly 1000.
  if (Int64{writeBufferSize} != Int64{writeBufferCapacity} * recordSize_)
    RaiseBadFigure(stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadWriteBufferSize, 4);
  StreamReadChecked(&memoryCount, 4, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadMemoryCount);
  StreamReadChecked(&memoryCapacity, 4, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadMemoryCapacity);
  StreamReadChecked(&memoryLimit, 4, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadMemoryLimit);
  StreamReadChecked(&growthStep, 4, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadGrowthStepAndFigures);
  // The memory area fills up to the limit before anything spills.
  const bool figuresAgree = memoryCount >= 0 && memoryCount <= memoryCapacity && memoryCapacity <= memoryLimit &&
                            memoryCount == std::min<Int64>(recordCount, memoryLimit) && growthStep >= 0;
  if (!figuresAgree)
    RaiseBadFigure(stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadGrowthStepAndFigures, 4);
  const Int64 memoryBytes = memoryCapacity > 0 ? Int64{memoryCount} * recordSize_ : 0;
  // The memory bytes must fit in what the stream has left before any area is allocated for them.
  if (memoryBytes > stream.GetSize() - stream.GetPosition())
    RaiseBadFigure(stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamDamaged, 0);

  writeBufferCapacity_ = writeBufferCapacity;
  // The old write buffer is dropped; AppendRecord gets a new one of the loaded size at the next
  // spill.
  writeBuffer_.Free();
  writeBufferSize_ = writeBufferSize;
  memoryLimit_ = memoryLimit;
  growthStep_ = growthStep;
  if (memoryCapacity > 0) ResizeMemoryArea(memoryCapacity);
  for (Int64 done = 0; done < memoryBytes;) {
    const Integer piece = static_cast<Integer>(std::min(memoryBytes - done, kCopyPiece));
    StreamReadChecked(memoryArea_.Get() + done, piece, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamDamaged);
    done += piece;
  }
  memoryCount_ = memoryCount;

  StreamReadChecked(&spillSize, 8, stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadSpillSize);
  const Int64 spilled = recordCount - memoryCount;
  // With 1500 records, 1000 of them in memory, and records of 100 bytes, the spill must be 500 x
  // 100 = 50000 bytes.
  if (spillSize != spilled * recordSize_ || spillSize > stream.GetSize() - stream.GetPosition())
    RaiseBadFigure(stream, SQLMemCode::TemporaryRecordManagerLoadFromStreamReadSpillSize, 8);
  if (spillSize > 0) {
    OpenSpillStream();
    // A fresh temporary file stream takes the bytes, and the source is then moved past them.
    spill_->CopyFromStream(stream, spillSize, stream.GetPosition());
    stream.Seek(spillSize, soCurrent);
  }
  // The record count is set last, after the memory and spill bytes have been read in.
  recordCount_ = recordCount;
}

/*
 * Defines the engine's stream types and the helpers around them. TSQLMemStream adds to TStream a
 * lock made on first use, a block size and a progress event, and copies whole streams block by
 * block through a TSQLMemStreamBuffer, putting both positions back afterwards. TSQLMemMemoryStream
 * keeps its bytes in one memory-manager block that grows by steps. TSQLMemTempFileStream puts a
 * temporary file behind a one-block cache that is written back lazily. TSQLMemTemporaryStream
 * starts as a memory stream and moves its bytes to a temporary file once its size passes a
 * threshold. The checked helpers turn short reads, writes and seeks into SQLMem errors.
 */
#include "engine/foundation/SQLMemStreams.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemCriticalSection.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Runs the restoring step of a failed operation without letting its own failure hide the first one.
template <class F>
void RestoreQuietly(F&& restore) noexcept {
  try {
    restore();
  } catch (...) {
  }
}

// Access and share rights of an open mode other than create.
Cardinal AccessOfMode(Word mode) {
  // Bit 0x02 is tested before 0x01, so a mode with both bits opens read-write; with neither bit
  // the file opens for reading only.
  if (mode & 0x02) return os::kAccessReadWrite;
  if (mode & 0x01) return os::kAccessWrite;
  return os::kAccessRead;
}

Cardinal ShareOfMode(Word mode) {
  // Bit 0x10 is tested before 0x20 and wins when both are set; with neither bit, others may both
  // read and write the file while it is open.
  if (mode & 0x10) return os::kShareNone;
  if (mode & 0x20) return os::kShareRead;
  return os::kShareRead | os::kShareWrite;
}

}  // namespace

// ---- TSQLMemStreamBuffer ----

void TSQLMemStreamBuffer::Allocate(Integer size, bool zeroFill) {
  // The new block is taken before the old one goes, so a failed allocation leaves the buffer
  // holding its previous block.
  TSQLMemBlock block = TSQLMemBlock::Allocate(size, zeroFill);
  Release();
  block_ = std::move(block);
}

void TSQLMemStreamBuffer::Release() noexcept {
  if (!block_) return;
  // Wiping covers the block's full size, whatever part of it was used.
  if (EngineWipeMemory) std::memset(block_.Data(), 0, static_cast<size_t>(block_.Size()));
  block_.Reset();
}

// ---- TSQLMemStream ----

TSQLMemStream::TSQLMemStream() : blockSize_(StreamDefaults[2]) {}

// A stream made this way has lockable_ false, so Lock and Unlock do nothing and no lock object is
// ever made.
TSQLMemStream::TSQLMemStream(NoLock) : blockSize_(StreamDefaults[2]), lockable_(false) {}

// lock_ stays null until TheLock first runs, and deleting null does nothing.
TSQLMemStream::~TSQLMemStream() { delete lock_.load(std::memory_order_acquire); }

TSQLMemReadWriteThreadSyncByCriticalSections& TSQLMemStream::TheLock() {
  TSQLMemReadWriteThreadSyncByCriticalSections* lock = lock_.load(std::memory_order_acquire);
  if (lock != nullptr) return *lock;
  // Two threads may lock a new stream at once: the first lock installed is the one both use.
  auto fresh = std::make_unique<TSQLMemReadWriteThreadSyncByCriticalSections>();
  fresh->SetOwner(this, "TSQLMemStream");
  // On success lock_ owns the fresh lock and the destructor frees it. On failure
  // compare_exchange_strong loads the winner into lock, and the unique_ptr discards the losing
  // thread's lock.
  if (lock_.compare_exchange_strong(lock, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
    return *fresh.release();
  }
  return *lock;
}

void TSQLMemStream::Lock(bool exclusive) {
  if (lockable_) TheLock().BeginLock(exclusive);
}

void TSQLMemStream::Unlock() {
  if (lockable_) TheLock().EndLock();
}

void TSQLMemStream::SetBlockSize(Integer blockSize) {
  // Zero passes here, but it makes SaveToStream and CopyFromStream raise their block-size error.
  if (blockSize < 0) RaiseRangeError();
  blockSize_ = blockSize;
}

void TSQLMemStream::DoProgress(double percent) {
  // cancel_ goes to the handler with the event; the copy loops test it before each block and stop
  // once it is set.
  if (OnProgress) OnProgress(*this, percent, cancel_);
}

void TSQLMemStream::SaveToStream(TStream& dest) {
  if (blockSize_ == 0) SQLMemError(SQLMemCode::StreamSaveToStreamStreamBlockSizeZero, SQLMemStreamBlockSizeZero);
  const Int64 ownPosition = GetPosition();
  const Int64 destPosition = dest.GetPosition();
  auto restore = [&] {
    SetPosition(ownPosition);
    dest.SetPosition(destPosition);
  };
  try {
    SetPosition(0);
    cancel_ = false;
    DoProgress(0);
    const Int64 size = GetSize();
    TSQLMemStreamBuffer buffer(blockSize_);
    for (Int64 done = 0; !cancel_ && done < size;) {
      const Integer n = static_cast<Integer>(std::min<Int64>(blockSize_, size - done));
      StreamReadChecked(buffer.Data(), n, *this, SQLMemCode::StreamSaveToStreamCannotReadBlockFromStream);
      StreamWriteChecked(buffer.Data(), n, dest, SQLMemCode::StreamSaveToStreamCannotWriteBlockToStream);
      done += n;
      DoProgress(static_cast<double>(done) / static_cast<double>(size) * 100.0);
    }
  } catch (...) {
    RestoreQuietly(restore);
    throw;
  }
  restore();
  // The closing 100 is reported even when the loop's last report already gave 100; a cancelled
  // copy gets no closing report.
  if (!cancel_) DoProgress(100);
}

// Loads the source from byte 0 through its whole size, replacing this stream's content.
void TSQLMemStream::LoadWholeStream(TStream& source) { CopyFromStream(source, source.GetSize(), 0); }

// Replaces this stream's content with the source's bytes from sourcePosition up to sourcePosition
// + count, then puts both streams' positions back as SaveToStream does.
void TSQLMemStream::CopyFromStream(TStream& source, Int64 count, Int64 sourcePosition) {
  if (blockSize_ == 0) SQLMemError(SQLMemCode::StreamCopyFromStreamStreamBlockSizeZero, SQLMemStreamBlockSizeZero);
  // CheckedAdd raises on overflow before any position or content changes.
  const Int64 end = CheckedAdd(sourcePosition, count);
  const Int64 ownPosition = GetPosition();
  const Int64 sourceStart = source.GetPosition();
  auto restore = [&] {
    source.SetPosition(sourceStart);
    SetPosition(ownPosition);
  };
  try {
    source.SetPosition(sourcePosition);
    // The content is emptied before the first block. The restore step puts back positions only, so
    // a failed or cancelled copy leaves the bytes copied so far.
    SetSize(Int64{0});
    SetPosition(0);
    cancel_ = false;
    DoProgress(0);
    TSQLMemStreamBuffer buffer(blockSize_);
    // at is read again from the source after each block rather than added up. Progress compares
    // the source's position with its whole size: copying bytes 500..999 of a 1000-byte source in
    // one block reports 0, then 100 percent.
    for (Int64 at = source.GetPosition(); !cancel_ && at < end; at = source.GetPosition()) {
      const Integer n = static_cast<Integer>(std::min<Int64>(blockSize_, end - at));
      StreamReadChecked(buffer.Data(), n, source, SQLMemCode::StreamCopyFromStreamCannotReadBlockFromStream);
      StreamWriteChecked(buffer.Data(), n, *this, SQLMemCode::StreamCopyFromStreamCannotWriteBlockToStream);
      const Int64 sourceSize = source.GetSize();
      // A source that reports size 0 gets no per-block report, which avoids dividing by zero.
      if (sourceSize > 0) {
        DoProgress(static_cast<double>(source.GetPosition()) / static_cast<double>(sourceSize) * 100.0);
      }
    }
  } catch (...) {
    RestoreQuietly(restore);
    throw;
  }
  restore();
  if (!cancel_) DoProgress(100);
}

// ---- TSQLMemPositionedStream ----

Int64 TSQLMemPositionedStream::Seek(Int64 offset, TSeekOrigin origin) {
  // SeekTarget's answer becomes the position as is; no other state changes with the move.
  position_ = SeekTarget(offset, origin, position_, size_);
  return position_;
}

// ---- TSQLMemMemoryStream ----

TSQLMemMemoryStream::TSQLMemMemoryStream(void* data, Integer dataSize) {
  // A null block makes an empty stream whose first growth allocates.
  if (data == nullptr) return;
  // The adopted block is sized and later freed through the engine memory manager. A dataSize above
  // the block's size raises, and a negative dataSize takes the whole block. For a 4096-byte block,
  // -1 gives size and capacity 4096, while 100 gives 100 and leaves the rest of the block unused.
  const Int64 blockSize = MemoryManager().GetBlockSize(data);
  if (dataSize > blockSize) RaiseRangeError();
  memory_ = static_cast<Byte*>(data);
  capacity_ = dataSize >= 0 ? dataSize : blockSize;
  size_ = capacity_;
}

TSQLMemMemoryStream::~TSQLMemMemoryStream() { FreeBlock(); }

void TSQLMemMemoryStream::FreeBlock() noexcept {
  if (memory_ == nullptr) return;
  // The block may be larger than the capacity (an adopted block with a smaller size).
  if (EngineWipeMemory) {
    RestoreQuietly([&] { std::memset(memory_, 0, static_cast<size_t>(MemoryManager().GetBlockSize(memory_))); });
  }
  // memory_ is cleared before FreeMem, so the stream never points at a freed block. A raise from
  // FreeMem is dropped to keep this noexcept.
  void* p = memory_;
  memory_ = nullptr;
  RestoreQuietly([&] { MemoryManager().FreeMem(p); });
}

Integer TSQLMemMemoryStream::Read(void* buffer, Integer count) {
  const Integer n = ReadableCount(count);
  if (n == 0) return 0;
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

Integer TSQLMemMemoryStream::Write(const void* buffer, Integer count) {
  const Int64 end = PrepareWrite(count);
  if (end < 0) return 0;
  std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

// A size of 0 or less frees the block and resets every counter, and a first block is at least 1024
// bytes. Otherwise the step is 4 for a capacity of 0, 1020 for a capacity of 4 (reaching 1024),
// and GetAllocationStep's answer beyond that. Shrinking reallocates only when at least a step
// would be freed, and growing adds at least a step. Sizes within the capacity only count in
// resizeCount_.
void TSQLMemMemoryStream::SetSize(Int64 newSize) {
  if (newSize == size_) return;
  if (newSize <= 0) {
    FreeBlock();
    capacity_ = 0;
    size_ = 0;
    growth_ = 0;
    resizeCount_ = 0;
  } else if (memory_ == nullptr) {
    const Int64 capacity = std::max<Int64>(newSize, 1024);
    memory_ = static_cast<Byte*>(MemoryManager().GetMem(capacity));
    capacity_ = capacity;
    size_ = newSize;
    resizeCount_ = 0;
  } else {
    const Int64 step = capacity_ <= 0 ? 4 : capacity_ == 4 ? 1020 : GetAllocationStep(capacity_);
    if (newSize < size_) {
      if (capacity_ - newSize >= step) {
        void* p = memory_;
        // A shrink sets the capacity to exactly newSize, without the rounding to 4 that growth
        // applies.
        MemoryManager().ReallocMem(p, false, newSize);
        memory_ = static_cast<Byte*>(p);
        capacity_ = newSize;
        resizeCount_ = 0;
      }
    } else if (newSize > capacity_) {
      // Growth covers the whole shortfall when it exceeds the step, then the capacity is rounded
      // up to a multiple of 4. Going from a capacity of 1024 to a size of 3001, with a smaller
      // step, growth is 1977 and the capacity 3001; rounding makes them 1980 and 3004.
      Int64 growth = std::max(step, newSize - capacity_);
      Int64 capacity = CheckedAdd(capacity_, growth);
      if (const Int64 odd = capacity % 4; odd != 0) {
        growth += 4 - odd;
        capacity += 4 - odd;
      }
      void* p = memory_;
      MemoryManager().ReallocMem(p, false, capacity);
      memory_ = static_cast<Byte*>(p);
      capacity_ = capacity;
      growth_ = growth;
      resizeCount_ = 0;
    } else {
      ++resizeCount_;
    }
    size_ = newSize;
  }
  // The position never stays past the new end.
  if (position_ > size_) position_ = size_;
}

// Only grows the capacity, rounded up to a multiple of 4 (1001 becomes 1004), and leaves the size
// alone, so later growth up to it needs no reallocation.
void TSQLMemMemoryStream::Reserve(Int64 capacity) {
  if (capacity <= capacity_) return;
  if (const Int64 odd = capacity % 4; odd != 0) capacity = CheckedAdd<Int64>(capacity, 4 - odd);
  if (memory_ == nullptr) {
    memory_ = static_cast<Byte*>(MemoryManager().GetMem(capacity));
  } else {
    void* p = memory_;
    MemoryManager().ReallocMem(p, false, capacity);
    memory_ = static_cast<Byte*>(p);
  }
  capacity_ = capacity;
}

// ---- TSQLMemFileStream ----

TSQLMemFileStream::TSQLMemFileStream(const AnsiString& fileName, Word mode) : fileName_(fileName), mode_(mode) {
  blockSize_ = StreamDefaults[3];
  Open(Cp1250ToUtf16(fileName), fileName);
}

// The wide name opens the file, and a code-page-1250 copy of it goes into messages.
TSQLMemFileStream::TSQLMemFileStream(const WideString& fileName, Word mode) : wideFileName_(fileName), mode_(mode) {
  blockSize_ = StreamDefaults[3];
  Open(fileName, Utf16ToCp1250(fileName));
}

void TSQLMemFileStream::Open(const WideString& path, const AnsiString& nameForMessage) {
  // Only the exact create mode creates a file, opened read-write with no sharing. Any other mode
  // opens an existing file with the access and sharing its bits select. Failure raises with the
  // name in its message.
  if (mode_ == SQLMemFileModeCreate) {
    handle_ = os::FileOpen(path, os::kAccessReadWrite, os::kShareNone, os::FileCreation::CreateAlways);
    if (handle_ == os::kInvalidFile)
      SQLMemError(SQLMemCode::DataFileCannotCreateFile, SQLMemCannotCreateFile, {nameForMessage});
  } else {
    handle_ = os::FileOpen(path, AccessOfMode(mode_), ShareOfMode(mode_), os::FileCreation::OpenExisting);
    if (handle_ == os::kInvalidFile)
      SQLMemError(SQLMemCode::FileStreamOpenCannotOpenFile, SQLMemCannotOpenFile, {nameForMessage, mode_});
  }
}

TSQLMemFileStream::~TSQLMemFileStream() {
  if (handle_ != os::kInvalidFile) os::FileClose(handle_);
}

// A negative answer from the system reads as 0 bytes, so callers see a short read.
Integer TSQLMemFileStream::Read(void* buffer, Integer count) {
  if (count <= 0) return 0;
  const Int64 n = os::FileRead(handle_, buffer, count);
  return n < 0 ? 0 : static_cast<Integer>(n);
}

Integer TSQLMemFileStream::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  const Int64 n = os::FileWrite(handle_, buffer, count);
  return n < 0 ? 0 : static_cast<Integer>(n);
}

// The origin goes to the system as its number; SetSize below passes 0 for the beginning and 1 for
// the current position the same way.
Int64 TSQLMemFileStream::Seek(Int64 offset, TSeekOrigin origin) {
  return os::FileSeek(handle_, offset, static_cast<int>(origin));
}

// Moves to newSize, sets the end of the file there, then returns to the old position, or to
// newSize when the file was cut below it. The system error is taken before the attempt to go back,
// so that attempt cannot replace the error that is raised.
void TSQLMemFileStream::SetSize(Int64 newSize) {
  const Int64 position = os::FileSeek(handle_, 0, 1);
  if (position < 0 || os::FileSeek(handle_, newSize, 0) < 0 || !os::FileSetEnd(handle_)) {
    const Cardinal error = os::LastError();
    if (position >= 0) os::FileSeek(handle_, position, 0);
    os::RaiseOSError(error);
  }
  if (os::FileSeek(handle_, newSize < position ? newSize : position, 0) < 0) os::RaiseLastOSError();
}

// ---- TSQLMemTempFileStream ----

TSQLMemTempFileStream::TempName::~TempName() {
  // An empty path, as made when no temporary folder is set, deletes nothing.
  if (!path.empty()) os::DeleteFile(path);
}

TSQLMemTempFileStream::TSQLMemTempFileStream() : TSQLMemPositionedStream(NoLock{}) {
  blockSize_ = StreamDefaults[0];
  // name_ is assigned before the file is created. If creating the file or the buffer raises, the
  // already built name_ member deletes whatever file the name refers to as the constructor
  // unwinds.
  name_.path = CreateTempFileName();
  file_ = std::make_unique<TSQLMemFileStream>(name_.path, SQLMemFileModeCreate);
  buffer_.Allocate(blockSize_);
}

// Members go in reverse order: the buffer, the file (closing the handle), then the name (deleting it).
TSQLMemTempFileStream::~TSQLMemTempFileStream() = default;

// CheckedMul raises where a block's start does not fit an Int64.
Int64 TSQLMemTempFileStream::BlockStart(Int64 block) const { return CheckedMul<Int64>(block, blockSize_); }

// The error names a write or a read according to forWrite, and reports 0 bytes moved since none
// were.
void TSQLMemTempFileStream::SeekFile(Int64 position, bool forWrite) {
  if (file_->Seek(position, soBeginning) != position) {
    if (forWrite)
      SQLMemError(SQLMemCode::TempFileStreamCannotWriteBlockToStream, SQLMemCannotWriteBlockToStream,
                  {position_, size_, blockSize_, Integer{0}});
    SQLMemError(SQLMemCode::TempFileStreamCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                {position_, size_, blockSize_, Integer{0}});
  }
}

// Fills the buffer with one block: the bytes the file holds below size_, or all zeros for a block
// wholly past the end (cachedLength_ 0). With blocks of 4096 and a size of 10000, block 2 loads
// the 1808 bytes from 8192 on, and block 3 is zeroed. It does not write back the block it
// replaces, so callers Flush first.
void TSQLMemTempFileStream::LoadBlock(Int64 block) {
  const Int64 start = BlockStart(block);
  // The buffer is about to change: until the load succeeds it holds no block.
  cachedBlock_ = -1;
  cachedLength_ = 0;
  if (start < size_) {
    SeekFile(start, false);
    const Integer length = static_cast<Integer>(std::min<Int64>(blockSize_, size_ - start));
    const Integer got = file_->Read(buffer_.Data(), length);
    if (got != length)
      SQLMemError(SQLMemCode::TempFileStreamCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                  {position_, size_, blockSize_, got});
    cachedLength_ = length;
  } else {
    std::memset(buffer_.Data(), 0, static_cast<size_t>(blockSize_));
  }
  cachedBlock_ = block;
}

// Writes cachedLength_ bytes of the buffer at the block's start. The block argument only places
// them, so it must be the cached block. A block with no valid bytes writes nothing.
void TSQLMemTempFileStream::WriteBlock(Int64 block) {
  if (cachedLength_ <= 0) return;
  SeekFile(BlockStart(block), true);
  const Integer length = static_cast<Integer>(cachedLength_);
  const Integer put = file_->Write(buffer_.Data(), length);
  if (put != length)
    SQLMemError(SQLMemCode::TempFileStreamCannotWriteBlockToStream, SQLMemCannotWriteBlockToStream,
                {position_, size_, blockSize_, put});
}

void TSQLMemTempFileStream::Flush() {
  // -1 means the buffer holds nothing the file lacks.
  if (dirtyBlock_ == -1) return;
  WriteBlock(dirtyBlock_);
  dirtyBlock_ = -1;
}

// Copies block by block through the cache, flushing a dirty block before another is loaded. A
// failure to load is caught, and the bytes copied before it are answered: the caller sees a short
// read, not a raise.
Integer TSQLMemTempFileStream::Read(void* buffer, Integer count) {
  auto* out = static_cast<Byte*>(buffer);
  Integer copied = 0;
  try {
    if (position_ < 0) return 0;
    while (copied < count && position_ < size_) {
      const Int64 block = position_ / blockSize_;
      const Int64 offset = position_ % blockSize_;
      if (block != cachedBlock_) {
        Flush();
        LoadBlock(block);
      }
      const Int64 n = std::min({blockSize_ - offset, Int64{count - copied}, size_ - position_});
      std::memcpy(out + copied, buffer_.Data() + offset, static_cast<size_t>(n));
      copied += static_cast<Integer>(n);
      position_ += n;
    }
  } catch (const Exception&) {
  }
  return copied;
}

// Walks every block the write touches. Each block but the last goes to the file at once; the last
// stays in the buffer marked dirty, so small appends within one block write nothing to the file.
// In a stream of 4200 bytes with blocks of 4096, writing 200 bytes at 4000 loads block 0, puts 96
// bytes in and writes it out. Block 1's 104 valid bytes are all overwritten, so it is staged
// without a read and left dirty.
Integer TSQLMemTempFileStream::Write(const void* buffer, Integer count) {
  const Int64 end = PrepareWrite(count);
  if (end < 0) return 0;
  const auto* in = static_cast<const Byte*>(buffer);
  const Int64 first = position_ / blockSize_;
  const Int64 last = (end - 1) / blockSize_;
  for (Int64 block = first; block <= last; ++block) {
    const Int64 start = BlockStart(block);
    const Int64 from = std::max(position_, start) - start;
    const Int64 to = std::min(end, start + blockSize_) - start;
    const Int64 valid = std::min<Int64>(blockSize_, size_ - start);
    // A block whose valid bytes are all overwritten is staged without reading it.
    const bool whole = from == 0 && to >= valid;
    if (block != cachedBlock_) {
      Flush();
      if (!whole) {
        try {
          LoadBlock(block);
        } catch (const Exception&) {
          return 0;
        }
      }
    }
    // start + from - position_ is the offset, in the caller's buffer, of this block's first
    // written byte.
    std::memcpy(buffer_.Data() + from, in + (start + from - position_), static_cast<size_t>(to - from));
    cachedBlock_ = block;
    cachedLength_ = valid;
    if (block != last) {
      WriteBlock(block);
      // A block just written matches the file; if it was the dirty one, it no longer is.
      if (dirtyBlock_ == block) dirtyBlock_ = -1;
    } else {
      dirtyBlock_ = block;
    }
  }
  position_ = end;
  return count;
}

void TSQLMemTempFileStream::SetSize(Int64 newSize) {
  if (newSize == size_) return;
  if (newSize < 0) RaiseRangeError();
  if (!EngineWipeMemory) {
    // The cached block stays cached (dirty or not): it is cut with the stream, or it takes on the zeros
    // the file grows by, so that appending in small pieces does not write the block back each time.
    file_->SetSize(newSize);
    // size_ is read back from the file rather than set, so it is what the file reports.
    size_ = file_->GetSize();
    if (cachedBlock_ != -1) {
      const Int64 start = BlockStart(cachedBlock_);
      if (start >= size_) {
        if (dirtyBlock_ == cachedBlock_) dirtyBlock_ = -1;
        cachedBlock_ = -1;
        cachedLength_ = 0;
      } else {
        const Int64 valid = std::min<Int64>(blockSize_, size_ - start);
        // Growth extends the cached block with zeros in the buffer too. A cached block 2 holding
        // 1808 bytes of a 10000-byte stream, grown to 12000, gains 2000 zero bytes and 3808 valid
        // ones.
        if (valid > cachedLength_) {
          std::memset(buffer_.Data() + cachedLength_, 0, static_cast<size_t>(valid - cachedLength_));
        }
        cachedLength_ = valid;
      }
    }
  } else {
    // The dirty block is flushed first and the cache is dropped at the end, so the steps below may
    // use the buffer freely.
    Flush();
    if (newSize > size_) {
      // Every byte up to the new end is written by the engine, so that the file never shows what the
      // disk held before.
      const Int64 first = size_ / blockSize_;
      const Int64 last = (newSize - 1) / blockSize_;
      // Going from 5000 to 10000 bytes with blocks of 4096 rewrites block 1 as its 904 bytes plus
      // zeros up to 4096, then writes block 2, wholly new, as 1808 zeros.
      for (Int64 block = first; block <= last; ++block) {
        const Int64 start = BlockStart(block);
        LoadBlock(block);
        std::memset(buffer_.Data() + cachedLength_, 0, static_cast<size_t>(blockSize_ - cachedLength_));
        cachedLength_ = std::min<Int64>(blockSize_, newSize - start);
        WriteBlock(block);
      }
    } else {
      if (const Int64 rest = newSize % blockSize_; rest != 0) {
        const Int64 block = newSize / blockSize_;
        LoadBlock(block);
        cachedLength_ = rest;
        WriteBlock(block);
      }
      file_->SetSize(newSize);
    }
    size_ = newSize;
    // The cached block may lie beyond the new end; it is read again when needed.
    cachedBlock_ = -1;
    cachedLength_ = 0;
  }
  if (position_ > size_) position_ = size_;
}

// ---- TSQLMemTemporaryStream ----

TSQLMemTemporaryStream::TSQLMemTemporaryStream()
    : threshold_(StreamDefaults[1]), memoryPart_(std::make_unique<TSQLMemMemoryStream>()) {
  blockSize_ = StreamDefaults[0];
}

TSQLMemTemporaryStream::~TSQLMemTemporaryStream() = default;

// Every access goes to the part the stream now lives in: memory until the first size past the
// threshold, the temporary file after that.
TStream& TSQLMemTemporaryStream::Part() {
  if (inMemory_) return *memoryPart_;
  return *filePart_;
}

Integer TSQLMemTemporaryStream::Read(void* buffer, Integer count) { return Part().Read(buffer, count); }

Integer TSQLMemTemporaryStream::Write(const void* buffer, Integer count) { return Part().Write(buffer, count); }

Int64 TSQLMemTemporaryStream::Seek(Int64 offset, TSeekOrigin origin) { return Part().Seek(offset, origin); }

Int64 TSQLMemTemporaryStream::GetSize() { return Part().GetSize(); }

// Only the memory part takes a reservation; once the stream is in a file the call is ignored.
void TSQLMemTemporaryStream::Reserve(Int64 capacity) {
  if (inMemory_) memoryPart_->Reserve(capacity);
}

WideString TSQLMemTemporaryStream::TempFileName() const {
  return filePart_ ? filePart_->TempFileName() : WideString();
}

void TSQLMemTemporaryStream::SetSize(Int64 newSize) {
  // Only this method moves the stream to a file. Writes go straight to the current part, so
  // growing the stream by writes alone does not move it.
  if (inMemory_ && newSize > threshold_) {
    // The file part is complete before the memory part goes, so that a failure leaves the stream in
    // memory as it was (and the new file is deleted with its part).
    auto filePart = std::make_unique<TSQLMemTempFileStream>();
    const Int64 size = memoryPart_->GetSize();
    for (Int64 done = 0; done < size;) {
      // Copies in chunks no larger than an Integer, since WriteBuffer takes an Integer count.
      const Integer n = static_cast<Integer>(std::min<Int64>(size - done, std::numeric_limits<Integer>::max()));
      filePart->WriteBuffer(memoryPart_->Memory() + done, n);
      done += n;
    }
    // The file part takes over the memory part's position and then its new size, so reads and
    // writes go on where they were.
    filePart->Seek(memoryPart_->GetPosition(), soBeginning);
    filePart->SetSize(newSize);
    filePart_ = std::move(filePart);
    memoryPart_.reset();
    inMemory_ = false;
  } else {
    Part().SetSize(newSize);
  }
  // Keeps the position within the new size, whichever part now holds the stream.
  if (Part().GetPosition() > Part().GetSize()) Part().SetPosition(Part().GetSize());
}

// ---- checked access ----

void StreamWriteChecked(const void* buffer, Integer count, TStream& stream, TSQLMemErrorCode code) {
  // The position and size are read around the write, so the error reports where the short write
  // began and how many bytes went.
  const Int64 position = stream.GetPosition();
  const Integer put = stream.Write(buffer, count);
  if (put < count) SQLMemError(code, SQLMemCannotWriteBlockToStream, {position, stream.GetSize(), count, put});
}

void StreamReadChecked(void* buffer, Integer count, TStream& stream, TSQLMemErrorCode code) {
  const Int64 position = stream.GetPosition();
  const Integer got = stream.Read(buffer, count);
  if (got < count) SQLMemError(code, SQLMemCannotReadBlockFromStream, {position, stream.GetSize(), count, got});
}

void StreamSeekChecked(TStream& stream, TSQLMemErrorCode code, Int64 newPosition) {
  const Int64 before = stream.GetPosition();
  stream.SetPosition(newPosition);
  // Compares the position actually reached, so a stream that clamps or ignores the move raises
  // with the target, the position before and the size.
  if (stream.GetPosition() != newPosition) SQLMemError(code, SQLMemCannotSetStreamPosition, {newPosition, before, stream.GetSize()});
}

// ---- names and start-up ----

WideString CreateTempFileName() {
  // Until start-up sets the folder, no name is made and the caller gets an empty one.
  if (EngineTempFolder.empty()) return {};
  return os::CreateTempFileName(EngineTempFolder, u"ACR");
}

// The wide name is preferred; an ANSI name is first converted from code page 1250; with both names
// empty the answer is false.
bool FileExistsAnsiOrWide(const AnsiString& fileName, const WideString& wideFileName) {
  if (!wideFileName.empty()) return os::FileExists(wideFileName);
  if (!fileName.empty()) return os::FileExists(Cp1250ToUtf16(fileName));
  return false;
}

// Fixes the folder that every later temporary file name is made in.
void StartStreamUnit() { EngineTempFolder = os::TempFolder(); }

// ---------------------------------------------------------------------------------------------
// TSQLMemByteView

Integer TSQLMemByteView::Read(void* buffer, Integer count) {
  // A position at or past the end, or a count of 0 or less, reads nothing; otherwise at most the
  // bytes left are copied.
  if (count <= 0 || position_ >= size_) return 0;
  const Integer n = static_cast<Integer>(std::min<Int64>(count, size_ - position_));
  std::memcpy(buffer, data_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

// The position is SeekTarget's answer as is, and the view's bytes never change.
Int64 TSQLMemByteView::Seek(Int64 offset, TSeekOrigin origin) {
  position_ = SeekTarget(offset, origin, position_, size_);
  return position_;
}

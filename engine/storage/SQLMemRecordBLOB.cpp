/*
 * Keeps a table's BLOB values as blocks named by 32-bit handles that record slots hold, and moves
 * values between those blocks and cursor streams. TSQLMemBLOBBlockTable maps each handle to a
 * block that is a memory-manager block of its own, a carving from a shared chunk, or a slice of an
 * adopted buffer, and counts live blocks per chunk so a chunk can go back with its last block.
 * TSQLMemRecordBLOBs reads and writes a slot's handle and ownership mark, opens a value by copying
 * its stored bytes into a temporary stream under a compressed stream, and stores a closed stream
 * into a new block before it frees the old edit block. The post, cancel and delete steps use the
 * marks to choose which blocks to free. FreeBlock and Clear give memory back only after leaving
 * the table's lock.
 */
#include "engine/storage/SQLMemRecordBLOB.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/rtl/CheckedInt.h"

namespace {

// Widths of the slot's handle and mark; MarkOffset checks the field's CompactSize against both.
constexpr Integer kHandleBytes = 4;
constexpr Integer kMarkBytes = 2;
// The largest piece moved by one Read call between a value's stream and its block.
constexpr Int64 kCopyPiece = 1 << 20;

const Byte* Slot(const Byte* recordBuffer, const TSQLMemFieldDef& field) { return recordBuffer + field.RecordOffset; }
Byte* Slot(Byte* recordBuffer, const TSQLMemFieldDef& field) { return recordBuffer + field.RecordOffset; }

// The room a block of size bytes takes in a chunk: every block's head stays 8-byte aligned.
Int64 CarvedRoom(Int64 size) { return (size + 7) & ~Int64{7}; }

// The mark sits at the field's CompactSize from the slot's start; a layout that leaves it no room in
// the slot is a damaged definition.
Integer MarkOffset(const TSQLMemFieldDef& field) {
  // E.g. CompactSize 6 with DataSize 8: 6 >= 4 and 6 <= 8 - 2, so the mark takes bytes 6..7.
  if (field.CompactSize < kHandleBytes || field.CompactSize > field.DataSize - kMarkBytes) RaiseRangeError();
  return field.CompactSize;
}

// Zero-fills (under EngineWipeMemory) and frees an engine block; errors of the wipe are ignored.
void ReleaseBlock(Byte* block) {
  // Clears the size the memory manager reports for the block; a failing wipe is swallowed so that
  // the block is still freed.
  if (EngineWipeMemory) {
    try {
      std::memset(block, 0, static_cast<std::size_t>(MemoryManager().GetBlockSize(block)));
    } catch (...) {
    }
  }
  void* p = block;
  MemoryManager().FreeMem(p);
}

}  // namespace

TSQLMemBLOBBlockHead ReadBLOBBlockHead(const Byte* block) {
  // The int64 follows the int32 at offset 4 with no padding, which gives the 12 bytes of
  // kBLOBBlockHeadSize.
  return {LoadValue<Integer>(block), LoadValue<Int64>(block + 4)};
}

void WriteBLOBBlockHead(Byte* block, const TSQLMemBLOBBlockHead& head) {
  StoreValue<Integer>(block, head.BlockCount);
  StoreValue<Int64>(block + 4, head.UncompressedSize);
}

CompressedBLOBDescriptor FieldBLOBDescriptor(const TSQLMemFieldDef& field) {
  // BlockCount and UncompressedSize keep their defaults here; OpenBLOB fills them from the head of
  // a stored value.
  CompressedBLOBDescriptor descriptor;
  descriptor.BlockSize = field.BLOBBlockSize;
  descriptor.Algorithm = field.BLOBCompressionAlgorithm;
  descriptor.Mode = field.BLOBCompressionLevel;
  return descriptor;
}

TSQLMemBLOBHandle GetBLOBSlotHandle(const Byte* recordBuffer, const TSQLMemFieldDef& field) {
  return LoadValue<TSQLMemBLOBHandle>(Slot(recordBuffer, field));
}

void SetBLOBSlotHandle(Byte* recordBuffer, const TSQLMemFieldDef& field, TSQLMemBLOBHandle handle) {
  Byte* slot = Slot(recordBuffer, field);
  StoreValue<TSQLMemBLOBHandle>(slot, handle);
  // Clears from byte 4 up to the mark; with CompactSize 6 that is bytes 4 and 5, and the mark is
  // not touched.
  std::memset(slot + kHandleBytes, 0, static_cast<std::size_t>(MarkOffset(field) - kHandleBytes));
}

Word GetBLOBSlotMark(const Byte* recordBuffer, const TSQLMemFieldDef& field) {
  return LoadValue<Word>(Slot(recordBuffer, field) + MarkOffset(field));
}

void SetBLOBSlotMark(Byte* recordBuffer, const TSQLMemFieldDef& field, Word mark) {
  StoreValue<Word>(Slot(recordBuffer, field) + MarkOffset(field), mark);
}

// ---- TSQLMemBLOBBlockTable ----

TSQLMemBLOBBlockTable::~TSQLMemBLOBBlockTable() { Clear(); }

TSQLMemBLOBHandle TSQLMemBLOBBlockTable::AddEntry(Byte* block, Int64 size, Integer chunk) {
  TSQLMemBLOBHandle handle;
  // Freed handles are reused last-freed first, which keeps blocks_ from growing while blocks come
  // and go.
  if (!freeHandles_.empty()) {
    handle = freeHandles_.back();
    freeHandles_.pop_back();
  } else {
    // Handle 0 stays "no block", so the last entry may not take the top handle plus one.
    if (blocks_.size() >= static_cast<std::size_t>(UINT32_MAX)) RaiseIntOverflow();
    blocks_.emplace_back();
    // The size after the append is the new handle, so the first entry gets handle 1 and handle n
    // always names index n - 1.
    handle = static_cast<TSQLMemBLOBHandle>(blocks_.size());
  }
  blocks_[handle - 1] = {block, size, chunk};
  ++count_;
  return handle;
}

TSQLMemBLOBHandle TSQLMemBLOBBlockTable::NewBlock(Int64 dataLength, Byte*& block) {
  if (dataLength < 0) RaiseRangeError();
  const Int64 size = CheckedAdd<Int64>(kBLOBBlockHeadSize, dataLength);
  // Memory is taken before the lock, so the lock covers only the table update.
  void* p = MemoryManager().GetMem(size);
  std::lock_guard guard(lock_);
  try {
    const TSQLMemBLOBHandle handle = AddEntry(static_cast<Byte*>(p), size, -1);
    block = static_cast<Byte*>(p);
    return handle;
  } catch (...) {
    MemoryManager().FreeMem(p);
    throw;
  }
}

Byte* TSQLMemBLOBBlockTable::Carve(Int64 size, Integer& chunkNo) {
  // E.g. a 12-byte head with 5 data bytes is 17 bytes and takes 24 bytes of the chunk, so the next
  // block starts 8-byte aligned.
  const Int64 room = CarvedRoom(size);
  // A new chunk is needed when none exists yet or the block would run past the end: with 262000
  // bytes used, a 200-byte room reaches 262200 > 262144.
  if (carving_ < 0 || chunks_[static_cast<std::size_t>(carving_)].used + room > kBLOBChunkBytes) {
    if (chunks_.size() >= static_cast<std::size_t>(INT32_MAX)) RaiseIntOverflow();
    // Capacity is reserved before the chunk memory is taken, so the push_back below cannot fail
    // and lose that memory.
    chunks_.reserve(chunks_.size() + 1);
    Chunk fresh;
    fresh.memory = static_cast<Byte*>(MemoryManager().GetMem(kBLOBChunkBytes));
    // The full chunk takes no more blocks: without live ones it goes now.
    if (carving_ >= 0) {
      Chunk& full = chunks_[static_cast<std::size_t>(carving_)];
      // ReleaseChunkBlock keeps the carving chunk even with no live blocks, so this is where such
      // a chunk is given back once it stops being the carving one.
      if (full.live == 0 && full.memory != nullptr) {
        void* memory = full.memory;
        full.memory = nullptr;
        MemoryManager().FreeMem(memory);
      }
    }
    chunks_.push_back(std::move(fresh));
    carving_ = static_cast<Integer>(chunks_.size() - 1);
  }
  chunkNo = carving_;
  const Chunk& chunk = chunks_[static_cast<std::size_t>(carving_)];
  // The room is only handed out here; used advances in TakeCarved, after the caller's AddEntry has
  // succeeded.
  return chunk.memory + chunk.used;
}

void TSQLMemBLOBBlockTable::TakeCarved(Integer chunkNo, Int64 size) {
  Chunk& chunk = chunks_[static_cast<std::size_t>(chunkNo)];
  // used advances by the aligned room, while liveBytes counts the exact size that
  // SettleAdoptedBlocks and release compare against.
  chunk.used += CarvedRoom(size);
  ++chunk.live;
  chunk.liveBytes += size;
}

TSQLMemBLOBHandle TSQLMemBLOBBlockTable::NewBulkBlock(Int64 dataLength, Byte*& block) {
  if (dataLength < 0) RaiseRangeError();
  const Int64 size = CheckedAdd<Int64>(kBLOBBlockHeadSize, dataLength);
  // A block of more than a sixteenth of a chunk would leave too much of its chunk unused.
  if (size > kBLOBChunkBytes / 16) return NewBlock(dataLength, block);
  std::lock_guard guard(lock_);
  Integer chunkNo = -1;
  // Carve and AddEntry may raise and leave the chunk's counts unchanged; TakeCarved cannot raise,
  // so it runs last.
  Byte* p = Carve(size, chunkNo);
  const TSQLMemBLOBHandle handle = AddEntry(p, size, chunkNo);
  TakeCarved(chunkNo, size);
  block = p;
  return handle;
}

TSQLMemBLOBHandle TSQLMemBLOBBlockTable::AdoptBlock(Byte* block, Int64 dataLength,
                                                    const std::shared_ptr<THeapBlock>& holder) {
  if (dataLength < 0 || block == nullptr || holder == nullptr) RaiseRangeError();
  const Int64 size = CheckedAdd<Int64>(kBLOBBlockHeadSize, dataLength);
  std::lock_guard guard(lock_);
  // A block joins the chunk of the last adopted buffer only when it shares that holder; otherwise
  // a new chunk is made for its buffer.
  const bool newBuffer = adopting_ < 0 || chunks_[static_cast<std::size_t>(adopting_)].holder != holder;
  Int64 counted = 0;
  if (newBuffer) {
    if (chunks_.size() >= static_cast<std::size_t>(INT32_MAX)) RaiseIntOverflow();
    chunks_.reserve(chunks_.size() + 1);
    counted = static_cast<Int64>(holder->Size());
    MemoryManager().CountHeldMemory(counted);  // raises past the memory limit
  }
  // Nothing can fail after the entry is taken: the chunk has its room reserved.
  const Integer chunkNo = newBuffer ? static_cast<Integer>(chunks_.size()) : adopting_;
  TSQLMemBLOBHandle handle = kNoBLOBBlock;
  try {
    handle = AddEntry(block, size, chunkNo);
  } catch (...) {
    // counted stays 0 when the buffer was already adopted, so only a new buffer's counting is
    // undone.
    MemoryManager().UncountHeldMemory(counted);
    throw;
  }
  if (newBuffer) {
    Chunk adopted;
    adopted.memory = holder->Data();
    adopted.holder = holder;
    adopted.counted = counted;
    // Cannot fail: capacity was reserved above, before anything was counted.
    chunks_.push_back(std::move(adopted));
    adopting_ = chunkNo;
  }
  Chunk& chunk = chunks_[static_cast<std::size_t>(chunkNo)];
  ++chunk.live;
  chunk.liveBytes += size;
  return handle;
}

void TSQLMemBLOBBlockTable::SettleAdoptedBlocks() noexcept {
  std::lock_guard guard(lock_);
  // The buffers to let go are chosen among the chunks there are now; the moves carve chunks of the
  // table's own behind them, which are never moved.
  const std::size_t settling = chunks_.size();
  std::vector<bool> moving(settling, false);
  bool any = false;
  for (std::size_t i = 0; i < settling; ++i) {
    const Chunk& chunk = chunks_[i];
    // E.g. a 1048576-byte buffer with 409600 live bytes moves, since 819200 < 1048576; chunks
    // already given back (memory nullptr) are skipped.
    moving[i] = chunk.holder != nullptr && chunk.memory != nullptr &&
                chunk.liveBytes * 2 < static_cast<Int64>(chunk.holder->Size());
    any = any || moving[i];
  }
  if (!any) return;
  try {
    for (Entry& entry : blocks_) {
      // Freed entries and blocks of their own (chunk -1) never lie in an adopted buffer.
      if (entry.block == nullptr || entry.chunk < 0) continue;
      const auto fromNo = static_cast<std::size_t>(entry.chunk);
      // Chunks that Carve appended during this pass lie at or past settling and are not
      // candidates.
      if (fromNo >= settling || !moving[fromNo]) continue;
      Integer to = -1;
      Byte* p = nullptr;
      // Large blocks become memory-manager blocks of their own and keep to at -1, as NewBulkBlock
      // would make them.
      if (entry.size > kBLOBChunkBytes / 16) {
        p = static_cast<Byte*>(MemoryManager().GetMem(entry.size));
      } else {
        p = Carve(entry.size, to);
        TakeCarved(to, entry.size);
      }
      // The head is copied with the data; the entry is changed in place, so every slot's handle
      // still finds the block.
      std::memcpy(p, entry.block, static_cast<std::size_t>(entry.size));
      entry.block = p;
      entry.chunk = to;
      // Taken after Carve, which may have moved the chunks.
      Chunk& from = chunks_[fromNo];
      --from.live;
      from.liveBytes -= entry.size;
      if (from.live > 0) continue;
      // The buffer's last block has moved: it goes now, making room for the next buffer's moves.
      if (adopting_ == static_cast<Integer>(fromNo)) adopting_ = -1;
      Chunk gone = std::move(from);
      from = Chunk{};
      // The buffer is given back under the lock here, unlike in FreeBlock.
      ReleaseChunk(gone);
    }
  } catch (...) {
    // No memory for a move: the blocks not moved stay where they are, their buffers with them.
  }
}

Integer TSQLMemBLOBBlockTable::AdoptedBuffers() const {
  std::lock_guard guard(lock_);
  Integer count = 0;
  for (const Chunk& chunk : chunks_)
    if (chunk.holder != nullptr && chunk.memory != nullptr) ++count;
  return count;
}

Int64 TSQLMemBLOBBlockTable::AdoptedBytes() const {
  std::lock_guard guard(lock_);
  Int64 bytes = 0;
  for (const Chunk& chunk : chunks_)
    if (chunk.holder != nullptr && chunk.memory != nullptr) bytes += chunk.counted;
  return bytes;
}

const TSQLMemBLOBBlockTable::Entry& TSQLMemBLOBBlockTable::Find(TSQLMemBLOBHandle handle, TSQLMemErrorCode code) const {
  // Handle 0, a handle past the table and a freed entry all raise the same nil-pointer error with
  // the caller's code.
  if (handle == kNoBLOBBlock || handle > blocks_.size() || blocks_[handle - 1].block == nullptr) {
    SQLMemError(code, SQLMemNilPointer);
  }
  return blocks_[handle - 1];
}

Byte* TSQLMemBLOBBlockTable::Block(TSQLMemBLOBHandle handle, TSQLMemErrorCode code) const {
  std::lock_guard guard(lock_);
  return Find(handle, code).block;
}

Int64 TSQLMemBLOBBlockTable::DataLength(TSQLMemBLOBHandle handle, TSQLMemErrorCode code) const {
  std::lock_guard guard(lock_);
  // E.g. a 112-byte block holds 100 stored bytes.
  return Find(handle, code).size - kBLOBBlockHeadSize;
}

TSQLMemBLOBBlockTable::Chunk TSQLMemBLOBBlockTable::ReleaseChunkBlock(Integer chunkNo, Int64 size) {
  Chunk& chunk = chunks_[static_cast<std::size_t>(chunkNo)];
  --chunk.live;
  chunk.liveBytes -= size;
  // The carving chunk still takes blocks; it goes when it is full and empty, or with the table.
  if (chunk.live > 0 || chunkNo == carving_) return Chunk{};
  // Once this chunk is emptied, a later block of the same holder gets a new chunk rather than this
  // cleared one.
  if (chunkNo == adopting_) adopting_ = -1;
  Chunk gone = std::move(chunk);
  chunk = Chunk{};
  return gone;
}

void TSQLMemBLOBBlockTable::ReleaseChunk(Chunk& chunk) noexcept {
  if (chunk.holder != nullptr) {
    chunk.holder.reset();  // the table's share; the last share gives the buffer back
    // Uncounting is skipped when MemoryManagerExists reports false.
    if (chunk.counted > 0 && MemoryManagerExists()) MemoryManager().UncountHeldMemory(chunk.counted);
    chunk.counted = 0;
  } else if (chunk.memory != nullptr) {
    try {
      ReleaseBlock(chunk.memory);
    } catch (...) {
      // A damaged chunk is left where it is.
    }
  }
  chunk.memory = nullptr;
}

void TSQLMemBLOBBlockTable::FreeBlock(TSQLMemBLOBHandle handle, TSQLMemErrorCode code) {
  Entry entry;
  Chunk gone;
  {
    std::lock_guard guard(lock_);
    entry = Find(handle, code);
    // The entry is given up before the block, so that a failing free cannot leave a handle to it.
    freeHandles_.reserve(blocks_.size());
    blocks_[handle - 1] = Entry{};
    freeHandles_.push_back(handle);
    --count_;
    if (entry.chunk >= 0) {
      // Carved blocks are wiped here under the lock; a block of its own is wiped in ReleaseBlock.
      if (EngineWipeMemory) std::memset(entry.block, 0, static_cast<std::size_t>(entry.size));
      gone = ReleaseChunkBlock(entry.chunk, entry.size);
    }
  }
  // Runs outside the lock; by now the handle no longer names the block.
  if (entry.chunk < 0) ReleaseBlock(entry.block);
  ReleaseChunk(gone);
}

void TSQLMemBLOBBlockTable::Clear() noexcept {
  std::vector<Entry> blocks;
  std::vector<Chunk> chunks;
  {
    std::lock_guard guard(lock_);
    // Swapping the state out under the lock lets the memory go back without the lock held.
    blocks.swap(blocks_);
    chunks.swap(chunks_);
    freeHandles_.clear();
    count_ = 0;
    carving_ = -1;
    adopting_ = -1;
  }
  for (const Entry& entry : blocks) {
    // Carved and adopted entries are skipped: their memory goes back with their chunk below.
    if (entry.block == nullptr || entry.chunk >= 0) continue;
    try {
      ReleaseBlock(entry.block);
    } catch (...) {
      // A damaged block is left where it is; the others still go.
    }
  }
  for (Chunk& chunk : chunks) ReleaseChunk(chunk);
}

Integer TSQLMemBLOBBlockTable::Count() const {
  std::lock_guard guard(lock_);
  return count_;
}

// ---- TSQLMemRecordBLOBs ----

TSQLMemRecordBLOBs::TSQLMemRecordBLOBs(const TSQLMemFieldDefs* fieldDefs) : fieldDefs_(nullptr) {
  // Goes through SetFieldDefs so that hasBLOBFields_ is computed for the first definitions too.
  SetFieldDefs(fieldDefs);
}

void TSQLMemRecordBLOBs::SetFieldDefs(const TSQLMemFieldDefs* fieldDefs) {
  fieldDefs_ = fieldDefs;
  hasBLOBFields_ = false;
  if (fieldDefs_ == nullptr) return;
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    // Keeps scanning after the first match; the result is the same.
    if (IsBLOBDataType(fieldDefs_->GetFieldDef(i).DataType)) hasBLOBFields_ = true;
  }
}

const TSQLMemFieldDef& TSQLMemRecordBLOBs::BLOBField(Integer fieldNo) const {
  if (fieldDefs_ == nullptr) RaiseRangeError();
  CheckIndex(fieldNo, fieldDefs_->GetCount());
  const TSQLMemFieldDef& field = fieldDefs_->GetFieldDef(fieldNo);
  // Raises for a non-BLOB field, so a slot is never read from a field of another type.
  if (!IsBLOBDataType(field.DataType)) RaiseRangeError();
  return field;
}

std::unique_ptr<TSQLMemLocalBLOBStream> TSQLMemRecordBLOBs::OpenBLOB(const Byte* recordBuffer, Byte mode,
                                                                     Integer fieldNo,
                                                                     TSQLMemCursor* recordContext) const {
  const TSQLMemFieldDef& field = BLOBField(fieldNo);
  if (field.BLOBBlockSize == 0)
    SQLMemError(SQLMemCode::RecordBLOBsOpenBLOBStreamBlockSizeZero, SQLMemStreamBlockSizeZero);
  CompressedBLOBDescriptor descriptor = FieldBLOBDescriptor(field);
  auto base = std::make_unique<TSQLMemTemporaryStream>();
  // A write-mode stream, a missing buffer or a NULL field starts from an empty value and never
  // reads the slot's handle.
  const bool isNew = mode == bomWrite || recordBuffer == nullptr || IsRecordFieldNull(fieldNo, recordBuffer);
  if (!isNew) {
    const TSQLMemBLOBHandle handle = GetBLOBSlotHandle(recordBuffer, field);
    const Byte* block = blocks_.Block(handle, SQLMemCode::RecordBLOBsBlock);
    const Int64 length = blocks_.DataLength(handle, SQLMemCode::RecordBLOBsBlock);
    const TSQLMemBLOBBlockHead head = ReadBLOBBlockHead(block);
    // The stored bytes are copied, so the stream does not depend on the block, which may be freed
    // while the stream is open.
    base->WriteBuffer64(block + kBLOBBlockHeadSize, length);
    base->Seek(0, soBeginning);
    descriptor.BlockCount = head.BlockCount;
    descriptor.UncompressedSize = head.UncompressedSize;
  }
  // The compressed stream keeps a reference to *base; moving the unique_ptr below does not move
  // the stream itself, so the reference stays valid.
  auto blobStream = std::make_unique<TSQLMemCompressedBLOBStream>(*base, descriptor, isNew);
  return std::make_unique<TSQLMemLocalBLOBStream>(std::move(blobStream), std::move(base), fieldNo, mode,
                                                  recordContext);
}

bool TSQLMemRecordBLOBs::StoredBytes(const Byte* recordBuffer, Integer fieldNo, const Byte*& data, Int64& size) const {
  const TSQLMemFieldDef& field = BLOBField(fieldNo);
  if (recordBuffer == nullptr || field.BLOBBlockSize == 0 || field.BLOBCompressionAlgorithm != 0 ||
      IsRecordFieldNull(fieldNo, recordBuffer))
    return false;
  const TSQLMemBLOBHandle handle = GetBLOBSlotHandle(recordBuffer, field);
  const Byte* block = blocks_.Block(handle, SQLMemCode::RecordBLOBsBlock);
  const Int64 length = blocks_.DataLength(handle, SQLMemCode::RecordBLOBsBlock);
  const TSQLMemBLOBBlockHead head = ReadBLOBBlockHead(block);
  // E.g. a head size of 100 in a 100-byte block passes, while 120 in a 100-byte block returns
  // false.
  if (head.UncompressedSize < 0 || head.UncompressedSize > length) return false;
  data = block + kBLOBBlockHeadSize;
  size = head.UncompressedSize;
  return true;
}

TSQLMemBLOBHandle TSQLMemRecordBLOBs::CopyToNewBlock(TSQLMemLocalBLOBStream& stream) {
  TSQLMemCompressedBLOBStream& blobStream = stream.BLOBStream();
  // The head records the compressed stream's block count and its GetSize, the value's uncompressed
  // length.
  const TSQLMemBLOBBlockHead head{CheckedCast<Integer>(blobStream.Descriptor().BlockCount), blobStream.GetSize()};
  TStream& base = stream.BaseStream();
  const Int64 length = base.GetSize();
  Byte* block = nullptr;
  const TSQLMemBLOBHandle handle = blocks_.NewBlock(length, block);
  WriteBLOBBlockHead(block, head);
  Int64 done = 0;
  if (base.Seek(0, soBeginning) == 0) {
    while (done < length) {
      // Reads at most 1 MiB at a time: a 2.5 MiB base stream takes reads of 1 MiB, 1 MiB and 0.5
      // MiB.
      const Integer got = base.Read(block + kBLOBBlockHeadSize + done,
                                    static_cast<Integer>(std::min(length - done, kCopyPiece)));
      if (got <= 0) break;
      done += got;
    }
  }
  // A failing seek leaves done at 0, so a non-empty base stream raises as well.
  if (done != length) {
    // The new block is freed before raising, so that a failed store leaves no block behind.
    blocks_.FreeBlock(handle, SQLMemCode::RecordBLOBsCopyToNewBlockCannotReadBlockFromStream);
    SQLMemError(SQLMemCode::RecordBLOBsCopyToNewBlockCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                {0, length, length, done});
  }
  return handle;
}

void TSQLMemRecordBLOBs::StoreBLOB(Byte* recordBuffer, Integer fieldNo, TSQLMemLocalBLOBStream& stream) {
  // Opening for writing empties the value, so a mode-0 stream replaces it even when nothing was
  // written: clearing a memo must not bring its old text back.
  if (stream.Mode() == bomRead || (stream.Mode() != bomWrite && !stream.Modified)) return;
  const TSQLMemFieldDef& field = BLOBField(fieldNo);
  // The new block is made before the old one goes, so that a failure changes nothing.
  const TSQLMemBLOBHandle handle = stream.BLOBStream().GetSize() == 0 ? kNoBLOBBlock : CopyToNewBlock(stream);
  // Only an edit's own block is freed; a block of the stored record stays for FreeReplacedBLOBs
  // when the record is stored.
  if (IsEditBLOB(recordBuffer, fieldNo)) FreeBLOB(recordBuffer, fieldNo);
  SetBLOBSlotHandle(recordBuffer, field, handle);
  // An emptied value is the edit's too: the post clears the stored value.
  SetBLOBSlotMark(recordBuffer, field, kBLOBMarkEdit);
  SetRecordFieldNull(fieldNo, handle == kNoBLOBBlock, recordBuffer);
}

void TSQLMemRecordBLOBs::FreeBLOB(Byte* recordBuffer, Integer fieldNo) {
  // Tested before BLOBField, so a table without BLOB fields returns rather than raising.
  if (!hasBLOBFields_) return;
  const TSQLMemFieldDef& field = BLOBField(fieldNo);
  if (IsRecordFieldNull(fieldNo, recordBuffer)) return;
  blocks_.FreeBlock(GetBLOBSlotHandle(recordBuffer, field), SQLMemCode::LocalCursorRecordsProjectedField);
  // The stale handle stays in the slot; the null bit now keeps it from being read.
  SetRecordFieldNull(fieldNo, true, recordBuffer);
}

void TSQLMemRecordBLOBs::FreeRecordBLOBs(Byte* recordBuffer) {
  if (!hasBLOBFields_) return;
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    if (IsBLOBDataType(fieldDefs_->GetFieldDef(i).DataType)) FreeBLOB(recordBuffer, i);
  }
}

void TSQLMemRecordBLOBs::DiscardNewBLOBs(Byte* recordBuffer) {
  if (!hasBLOBFields_) return;
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    // FreeBLOB skips NULL fields, so an edit mark that records a clearing frees nothing.
    if (IsBLOBDataType(fieldDefs_->GetFieldDef(i).DataType) && IsEditBLOB(recordBuffer, i)) FreeBLOB(recordBuffer, i);
  }
}

void TSQLMemRecordBLOBs::FreeReplacedBLOBs(Byte* storedRecord, const Byte* newRecord) {
  if (!hasBLOBFields_) return;
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    if (!IsBLOBDataType(fieldDefs_->GetFieldDef(i).DataType)) continue;
    // E.g. the stored field has a block: a NULL or edit-marked new field frees it, while a new
    // field still marked stored shares it and leaves it alone.
    if (IsRecordFieldNull(i, newRecord) || IsEditBLOB(newRecord, i)) FreeBLOB(storedRecord, i);
  }
}

void TSQLMemRecordBLOBs::MarkBLOBs(bool ownedByEdit, Byte* recordBuffer) const {
  if (!hasBLOBFields_) return;
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    const TSQLMemFieldDef& field = fieldDefs_->GetFieldDef(i);
    if (!IsBLOBDataType(field.DataType)) continue;
    if (!IsRecordFieldNull(i, recordBuffer))
      SetBLOBSlotMark(recordBuffer, field, ownedByEdit ? kBLOBMarkEdit : kBLOBMarkStored);
    else if (!ownedByEdit && GetBLOBSlotMark(recordBuffer, field) == kBLOBMarkEdit)
      SetBLOBSlotMark(recordBuffer, field, 0);  // a stored NULL is no clearing by an edit
  }
}

void TSQLMemRecordBLOBs::KeepStoredBLOBs(const Byte* storedRecord, Byte* newRecord) const {
  if (!hasBLOBFields_) return;
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    const TSQLMemFieldDef& field = fieldDefs_->GetFieldDef(i);
    if (!IsBLOBDataType(field.DataType) || IsEditBLOB(newRecord, i)) continue;
    // The whole slot is copied, mark included, so the kept field is marked as the stored record
    // marks it.
    std::memcpy(newRecord + field.RecordOffset, storedRecord + field.RecordOffset,
                static_cast<std::size_t>(field.DataSize));
    SetRecordFieldNull(i, IsRecordFieldNull(i, storedRecord), newRecord);
  }
}

void TSQLMemRecordBLOBs::DropForeignBLOBs(Byte* newRecord) const {
  if (!hasBLOBFields_) return;
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    if (IsBLOBDataType(fieldDefs_->GetFieldDef(i).DataType) && !IsRecordFieldNull(i, newRecord) &&
        !IsEditBLOB(newRecord, i))
      SetRecordFieldNull(i, true, newRecord);
  }
}

bool TSQLMemRecordBLOBs::IsEditBLOB(const Byte* recordBuffer, Integer fieldNo) const {
  // The mark is read whether or not the field is NULL, so an edit's clearing of a value counts as
  // the edit's.
  return GetBLOBSlotMark(recordBuffer, BLOBField(fieldNo)) == kBLOBMarkEdit;
}

const Byte* TSQLMemRecordBLOBs::GetBLOBBlock(const Byte* recordBuffer, Integer fieldNo, Int64& dataLength,
                                             TSQLMemErrorCode code) const {
  const TSQLMemFieldDef& field = BLOBField(fieldNo);
  dataLength = 0;
  // A NULL field returns nullptr with dataLength 0 and never reads the slot's handle.
  if (IsRecordFieldNull(fieldNo, recordBuffer)) return nullptr;
  const TSQLMemBLOBHandle handle = GetBLOBSlotHandle(recordBuffer, field);
  const Byte* block = blocks_.Block(handle, code);
  dataLength = blocks_.DataLength(handle, code);
  return block;
}

Byte* TSQLMemRecordBLOBs::AttachNewBLOBBlock(Byte* recordBuffer, Integer fieldNo, Int64 dataLength) {
  const TSQLMemFieldDef& field = BLOBField(fieldNo);
  Byte* block = nullptr;
  // The block is made before the slot is written, so a failing allocation leaves the buffer
  // unchanged.
  AttachStoredBlock(recordBuffer, fieldNo, field, blocks_.NewBulkBlock(dataLength, block));
  return block;
}

void TSQLMemRecordBLOBs::AttachStoredBlock(Byte* recordBuffer, Integer fieldNo, const TSQLMemFieldDef& field,
                                           TSQLMemBLOBHandle handle) const {
  SetBLOBSlotHandle(recordBuffer, field, handle);
  SetBLOBSlotMark(recordBuffer, field, kBLOBMarkStored);
  // The field stops being NULL only after its handle and mark are in place.
  SetRecordFieldNull(fieldNo, false, recordBuffer);
}

void TSQLMemRecordBLOBs::AttachAdoptedBLOBBlock(Byte* recordBuffer, Integer fieldNo, Byte* block, Int64 dataLength,
                                                const std::shared_ptr<THeapBlock>& holder) {
  const TSQLMemFieldDef& field = BLOBField(fieldNo);
  // AdoptBlock raises before the slot is touched, so a failure leaves the buffer unchanged.
  AttachStoredBlock(recordBuffer, fieldNo, field, blocks_.AdoptBlock(block, dataLength, holder));
}

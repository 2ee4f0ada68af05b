// How a table holds the values of its BLOB, memo and wide-memo fields inside record buffers: the slot
// that refers to a value's in-memory block and says who owns it, the blocks themselves, and the
// operations with which a cursor opens a value as a stream, stores it back, and the table frees it.
//
// The 8-byte BLOB slot of a record buffer, while the record is in memory:
//   bytes 0..3  uint32 handle of the value's block in the table's block table (0: no block)
//   bytes 4..5  zero, no meaning
//   bytes 6..7  uint16 ownership mark, at the field's CompactSize: 0x0F0F the block was made during the
//               current edit of this buffer and belongs to it alone (on a NULL field: the edit cleared
//               the value); 0xF0F0 it belongs to the stored record; any other value counts as not
//               made or cleared during this edit.
// A handle and not an address: the slot's layout is the stored one (a table stream puts an int64
// position in the same 8 bytes) and a 64-bit address would not leave room for the mark. Handles are
// checked when used, so a damaged slot raises instead of reaching into foreign memory.
//
// The null bit guards the slot: freeing a value sets the null bit and leaves the stale handle behind,
// so nothing may read a slot's handle while its field is NULL.
//
// An in-memory BLOB block (one engine memory-manager block, or a share of a bulk chunk for the blocks
// a table stream's load makes):
//   offset 0  int32 block count of the value's compressed stream
//   offset 4  int64 uncompressed size of the value
//   offset 12 the bytes the compressed stream wrote to its underlying stream (the block's size minus 12,
//             which the block table keeps beside the block)
//
// Ownership through an edit: a value written during an edit is an edit block until the record is
// posted; posting marks the buffer's blocks stored (MarkBLOBs(false)) so that the stored record owns
// them; replacing a value during an edit frees only an earlier edit block, never the stored record's,
// which the record manager frees when it stores the updated record; cancelling frees the edit blocks
// (DiscardNewBLOBs); deleting a record frees all of its blocks (FreeRecordBLOBs).
#pragma once
#include <memory>
#include <mutex>
#include <vector>
#include "engine/foundation/SQLMemErrorCode.h"
#include "engine/foundation/SQLMemHeapBlock.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemCursor;
class TSQLMemFieldDef;
class TSQLMemFieldDefs;

using TSQLMemBLOBHandle = Cardinal;
inline constexpr TSQLMemBLOBHandle kNoBLOBBlock = 0;
inline constexpr Word kBLOBMarkEdit = 0x0F0F;
inline constexpr Word kBLOBMarkStored = 0xF0F0;
inline constexpr Integer kBLOBBlockHeadSize = 12;

// The head of an in-memory BLOB block; the table stream copies these 12 bytes unchanged.
struct TSQLMemBLOBBlockHead {
  Integer BlockCount = 0;
  Int64 UncompressedSize = 0;
};
TSQLMemBLOBBlockHead ReadBLOBBlockHead(const Byte* block);
void WriteBLOBBlockHead(Byte* block, const TSQLMemBLOBBlockHead& head);

// How the field stores its values: its block size, compression algorithm and mode (a new value's
// descriptor; a stored value's adds its block count and size from the block head).
CompressedBLOBDescriptor FieldBLOBDescriptor(const TSQLMemFieldDef& field);

// The slot of a BLOB field in a record buffer, read and written in one place. The handle setter writes
// bytes 0..5 (handle and the two meaningless bytes) and leaves the mark alone.
TSQLMemBLOBHandle GetBLOBSlotHandle(const Byte* recordBuffer, const TSQLMemFieldDef& field);
void SetBLOBSlotHandle(Byte* recordBuffer, const TSQLMemFieldDef& field, TSQLMemBLOBHandle handle);
Word GetBLOBSlotMark(const Byte* recordBuffer, const TSQLMemFieldDef& field);
void SetBLOBSlotMark(Byte* recordBuffer, const TSQLMemFieldDef& field, Word mark);

// The in-memory BLOB blocks of one table, addressed by handle. Handle n names entry n - 1; the entry of
// a freed block is reused by the next new block. Whatever blocks remain are freed with the table (so a
// block that lost its last reference through a failure is still given back). Safe to use from several
// threads; a block itself is guarded by the table's record locks.
// Blocks made in bulk (a load's values, thousands at once) share chunks of kBLOBChunkBytes instead of
// taking one memory-manager block each; a chunk goes back when its last block is freed, or with the
// table. A load may also hand over blocks that already lie in memory it decoded (AdoptBlock): the table
// takes a share in that buffer as a chunk of its own, so the values are not copied. Such a buffer is
// the table's memory as much as its own chunks are: the engine's memory manager counts its bytes in
// its totals and holds them to its limit while the table keeps its share.
class TSQLMemBLOBBlockTable {
 public:
  TSQLMemBLOBBlockTable() = default;
  TSQLMemBLOBBlockTable(const TSQLMemBLOBBlockTable&) = delete;
  TSQLMemBLOBBlockTable& operator=(const TSQLMemBLOBBlockTable&) = delete;
  ~TSQLMemBLOBBlockTable();

  // A new block for dataLength stored bytes (kBLOBBlockHeadSize + dataLength bytes, contents undefined)
  // and its handle. The memory manager's errors pass through and leave nothing allocated.
  TSQLMemBLOBHandle NewBlock(Int64 dataLength, Byte*& block);
  // As NewBlock, the block carved from a shared chunk when it is small beside one (a larger block is a
  // block of its own).
  TSQLMemBLOBHandle NewBulkBlock(Int64 dataLength, Byte*& block);
  // A block that already lies in memory: its head and dataLength stored bytes at block, inside the
  // buffer that holder shares. The table keeps a share in the buffer while any block in it is live (or
  // until SettleAdoptedBlocks moves them out), so the buffer goes back exactly once, with its last share.
  // The first block of a buffer counts the whole buffer in the memory manager's totals; past its limit
  // that raises SQLMemCode::MemoryManagerRefill. Raises only for no memory or the limit, and then takes
  // no share and counts nothing.
  TSQLMemBLOBHandle AdoptBlock(Byte* block, Int64 dataLength, const std::shared_ptr<THeapBlock>& holder);
  // A buffer whose live blocks fill less than half of it holds the rest for nothing: its blocks move
  // into blocks of the table's own (their handles stay) and the table lets the buffer go as soon as its
  // last block has moved, so that the moves need room for one buffer's blocks at a time beside the
  // buffers. A load calls it once its values are placed. No memory for a move (or the memory limit)
  // leaves that block, and its buffer, as it is.
  void SettleAdoptedBlocks() noexcept;
  Integer AdoptedBuffers() const;  // buffers the table holds a share in
  Int64 AdoptedBytes() const;      // their bytes, as the memory manager counts them
  // The block of handle; a handle that names no live block raises code, "Nil pointer occured".
  Byte* Block(TSQLMemBLOBHandle handle, TSQLMemErrorCode code) const;
  // The stored bytes of the block after its head.
  Int64 DataLength(TSQLMemBLOBHandle handle, TSQLMemErrorCode code) const;
  // Frees the block, zero-filled first under EngineWipeMemory; an unknown handle raises code.
  void FreeBlock(TSQLMemBLOBHandle handle, TSQLMemErrorCode code);
  // Frees every block.
  void Clear() noexcept;
  Integer Count() const;  // live blocks

  static constexpr Int64 kBLOBChunkBytes = 256 * 1024;

 private:
  struct Entry {
    Byte* block = nullptr;  // nullptr when free
    Int64 size = 0;         // the block's bytes, head included
    Integer chunk = -1;     // the chunk it was carved from; -1: a memory-manager block of its own
  };
  struct Chunk {
    Byte* memory = nullptr;  // nullptr once given back
    Int64 used = 0;
    Integer live = 0;    // blocks in it not yet freed
    Int64 liveBytes = 0;  // their bytes
    std::shared_ptr<THeapBlock> holder;  // an adopted buffer's share; empty for an engine block
    Int64 counted = 0;  // the adopted buffer's bytes, counted in the memory manager's totals
  };

  const Entry& Find(TSQLMemBLOBHandle handle, TSQLMemErrorCode code) const;  // under lock_
  // Takes an entry for block (a chunk's when chunk >= 0); under lock_.
  TSQLMemBLOBHandle AddEntry(Byte* block, Int64 size, Integer chunk);
  // A block of size bytes carved from the carving chunk (a new one when it is full); under lock_. The
  // chunk counts the block only once TakeCarved says it is in use, so that a failure between the two
  // leaves the chunk as it was.
  Byte* Carve(Int64 size, Integer& chunkNo);
  void TakeCarved(Integer chunkNo, Int64 size);
  // A chunk's block of size bytes that is no longer used; when it was the chunk's last and the chunk
  // takes no more blocks, the chunk is taken out of the table and returned, to be given back outside
  // lock_ (ReleaseChunk); otherwise an empty chunk. Under lock_.
  Chunk ReleaseChunkBlock(Integer chunk, Int64 size);
  static void ReleaseChunk(Chunk& chunk) noexcept;

  mutable std::mutex lock_;
  std::vector<Entry> blocks_;               // entry handle - 1
  std::vector<TSQLMemBLOBHandle> freeHandles_;
  std::vector<Chunk> chunks_;
  Integer carving_ = -1;   // the chunk blocks are carved from; -1: none yet
  Integer adopting_ = -1;  // the chunk of the buffer adopted last; -1: none
  Integer count_ = 0;
};

// The BLOB operations of one table over record buffers laid out by its field definitions. The table
// owns one, keeps it on its current field definitions (SetFieldDefs after they are replaced) and calls
// it from its cursors' BLOB, post, cancel and delete steps; field numbers are the table's.
class TSQLMemRecordBLOBs {
 public:
  // fieldDefs is borrowed and must have its layout computed; nullptr means a table without fields.
  explicit TSQLMemRecordBLOBs(const TSQLMemFieldDefs* fieldDefs = nullptr);
  void SetFieldDefs(const TSQLMemFieldDefs* fieldDefs);
  bool HasBLOBFields() const noexcept { return hasBLOBFields_; }
  TSQLMemBLOBBlockTable& Blocks() noexcept { return blocks_; }

  // A stream over field fieldNo of recordBuffer (which may be nil), opened in mode 0 (write: starts
  // empty; the field keeps its value until the stream is stored), 1 (read) or 2 (read and write). The
  // stream works over a compressed stream with the field's algorithm, level and block size, over a new
  // temporary stream holding a copy of the stored bytes. Raises
  // SQLMemCode::RecordBLOBsOpenBLOBStreamBlockSizeZero "Stream block size = 0 is not
  // allowed" for a field with block size 0 and SQLMemCode::RecordBLOBsBlock "Nil pointer occured" for a
  // value without a block; a damaged value raises the compressed stream's errors.
  std::unique_ptr<TSQLMemLocalBLOBStream> OpenBLOB(const Byte* recordBuffer, Byte mode, Integer fieldNo,
                                                   TSQLMemCursor* recordContext = nullptr) const;
  // Puts the value of a closed stream into field fieldNo of recordBuffer. A stream opened in mode 2
  // changes nothing unless Modified is set; one opened in mode 0 always replaces the value (opening for
  // writing empties the value, so closing one without writing clears the field); mode 1 never stores.
  // An empty value makes the field NULL; any other goes into a new block marked as the edit's. The
  // earlier value's block is freed when it was the edit's own. A short read of the stored bytes raises
  // SQLMemCode::RecordBLOBsCopyToNewBlockCannotReadBlockFromStream; a failure leaves the buffer and
  // its blocks as they were.
  void StoreBLOB(Byte* recordBuffer, Integer fieldNo, TSQLMemLocalBLOBStream& stream);
  // The bytes of field fieldNo of recordBuffer where its block holds them uncompressed (algorithm 0),
  // borrowed from the block until the record's BLOBs change, so that reading a whole value needs no
  // stream over a copy. False for a NULL or compressed value and for a block shorter than its value,
  // which OpenBLOB reads (or refuses) as it does.
  bool StoredBytes(const Byte* recordBuffer, Integer fieldNo, const Byte*& data, Int64& size) const;
  // Frees the block of field fieldNo and makes it NULL; nothing for a NULL field or a table without BLOB
  // fields. A value without a block raises SQLMemCode::LocalCursorRecordsProjectedField "Nil pointer
  // occured".
  void FreeBLOB(Byte* recordBuffer, Integer fieldNo);
  // FreeBLOB for every BLOB field (a stored record that is deleted, or a table that is emptied).
  void FreeRecordBLOBs(Byte* recordBuffer);
  // FreeBLOB for every BLOB field whose block belongs to the edit (an edit that is cancelled).
  void DiscardNewBLOBs(Byte* recordBuffer);
  // The record manager's step before it stores an edited record over storedRecord: a stored block
  // that newRecord replaced by a block of its edit, or cleared, is freed (FreeBLOB on storedRecord). A
  // block that newRecord still shares with storedRecord stays.
  void FreeReplacedBLOBs(Byte* storedRecord, const Byte* newRecord);
  // Marks the block of every non-NULL BLOB field as the edit's (true) or the stored record's (false);
  // marking for the stored record also takes the edit's mark off NULL fields.
  void MarkBLOBs(bool ownedByEdit, Byte* recordBuffer) const;
  // Before an edited record is stored over storedRecord: every BLOB field that the edit did not write
  // or clear takes the stored record's slot and NULL state. The edit's buffer may hold a handle read
  // long ago, since freed and handed to another record; only the stored record says what this one
  // owns now.
  void KeepStoredBLOBs(const Byte* storedRecord, Byte* newRecord) const;
  // Before a new record is stored: a BLOB field whose block the edit did not make refers to another
  // record's value and becomes NULL.
  void DropForeignBLOBs(Byte* newRecord) const;
  bool IsEditBLOB(const Byte* recordBuffer, Integer fieldNo) const;

  // For the table stream: the block of a field (nullptr for a NULL field; a value without a block
  // raises code), and a new block attached to field fieldNo for dataLength stored bytes: its handle goes into
  // the slot, marked as the stored record's, and the field stops being NULL. The caller fills the block,
  // which is made in bulk (NewBulkBlock).
  const Byte* GetBLOBBlock(const Byte* recordBuffer, Integer fieldNo, Int64& dataLength, TSQLMemErrorCode code) const;
  Byte* AttachNewBLOBBlock(Byte* recordBuffer, Integer fieldNo, Int64 dataLength);
  // As AttachNewBLOBBlock, for a block that already lies filled in a buffer that holder shares
  // (TSQLMemBLOBBlockTable::AdoptBlock).
  void AttachAdoptedBLOBBlock(Byte* recordBuffer, Integer fieldNo, Byte* block, Int64 dataLength,
                              const std::shared_ptr<THeapBlock>& holder);

 private:
  // The definition of BLOB field fieldNo; another field number raises ERangeError.
  const TSQLMemFieldDef& BLOBField(Integer fieldNo) const;
  // Puts handle into the slot of field fieldNo, marked as the stored record's, and makes it not NULL.
  void AttachStoredBlock(Byte* recordBuffer, Integer fieldNo, const TSQLMemFieldDef& field,
                         TSQLMemBLOBHandle handle) const;
  // The block holding the stream's stored bytes, filled; its handle. Raises
  // SQLMemCode::RecordBLOBsCopyToNewBlockCannotReadBlockFromStream on a short read.
  TSQLMemBLOBHandle CopyToNewBlock(TSQLMemLocalBLOBStream& stream);

  const TSQLMemFieldDefs* fieldDefs_;
  bool hasBLOBFields_ = false;
  TSQLMemBLOBBlockTable blocks_;
};

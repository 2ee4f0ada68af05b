#include "engine/storage/SQLMemTableStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemCompression.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemHeldBytes.h"
#include "engine/foundation/SQLMemInflateReader.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemParallelDeflate.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/foundation/SQLMemZlib.h"
#include "engine/storage/SQLMemBTreeKey.h"
#include "engine/storage/SQLMemBTreePage.h"
#include "engine/storage/SQLMemLoadMemory.h"
#include "engine/storage/SQLMemMemoryPageManager.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Stream.h"

// Native codes this unit adds where the format leaves a failure without one.
//   10190  the body could not be compressed (nothing is written for it)
//   10191  the body could not be decompressed, or decompressed to another size than the header says
//   10456  the compressed body is shorter than its size says (read), or could not be written (write)
namespace {

constexpr Int64 kMaxBodySize = std::numeric_limits<Integer>::max();
// The object-id sequence is a default sequence definition: its values stay within 0..4294967295.
constexpr Int64 kMaxObjectIdSequenceValue = 4294967295;
// The smallest table stream: header, a one-byte name, the object-id value and at least one body byte.
constexpr Int64 kMinTableStreamSize = kTableStreamHeaderSize + 1 + 8 + 1;

Int64 BytesLeft(TStream& stream) { return std::max<Int64>(stream.GetSize() - stream.GetPosition(), 0); }

// Passes how far a load or save has got to its progress callback, only when the fraction has moved by a
// thousandth: a loop over many records calls the callback a thousand times at most.
// A part of the work can be given its share of the whole (Part): its fractions then fill that share.
class TProgressReport {
 public:
  explicit TProgressReport(const TSQLMemStreamProgress& progress) : progress_(progress) {}
  void Report(Int64 done, Int64 total) {
    if (!progress_ || total <= 0) return;
    // Bodies and record counts stay below 2^31, so the product cannot overflow.
    const int permille =
        partFrom_ + static_cast<int>(std::clamp<Int64>(done, 0, total) * (partTo_ - partFrom_) / total);
    if (permille <= reported_) return;
    reported_ = permille;
    progress_(permille / 1000.0);
  }
  // What Report reports from here on fills the thousandths from..to of the whole.
  void Part(int from, int to) {
    partFrom_ = from;
    partTo_ = to;
  }

 private:
  const TSQLMemStreamProgress& progress_;
  int reported_ = -1;
  int partFrom_ = 0;
  int partTo_ = 1000;
};

// A field read from the stream that holds an impossible value: the read error of that field.
[[noreturn]] void RaiseDamaged(TStream& stream, Int64 fieldPosition, Int64 fieldSize, TSQLMemErrorCode code) {
  SQLMemError(code, SQLMemCannotReadBlockFromStream, {fieldPosition, stream.GetSize(), fieldSize, fieldSize});
}

// Transfers of any length (a BLOB value may pass 2 GB in a stored body) in pieces the checked routines take.
constexpr Int64 kPiece = 1 << 30;

void WriteBytes(TStream& stream, const Byte* data, Int64 count, TSQLMemErrorCode code) {
  for (Int64 done = 0; done < count;) {
    const Integer n = static_cast<Integer>(std::min(count - done, kPiece));
    StreamWriteChecked(data + done, n, stream, code);
    done += n;
  }
}

void ReadBytes(TStream& stream, Byte* data, Int64 count, TSQLMemErrorCode code) {
  for (Int64 done = 0; done < count;) {
    const Integer n = static_cast<Integer>(std::min(count - done, kPiece));
    StreamReadChecked(data + done, n, stream, code);
    done += n;
  }
}

// A read-only stream over the decompressed body, so that the body is not copied once more.
using TBodyView = TSQLMemByteView;

// The body as the writer makes it before it is compressed: one heap block that grows geometrically and
// is not zero-filled first (a memory stream zeroes each step it grows by), so each byte is written once.
class TBodyWriter : public TStream {
 public:
  using TStream::Seek;
  Integer Read(void*, Integer) override { return 0; }
  Integer Write(const void* buffer, Integer count) override {
    if (count <= 0 || position_ < 0) return 0;
    const Int64 end = CheckedAdd<Int64>(position_, count);
    if (end > static_cast<Int64>(block_.Size()))
      block_.Resize(static_cast<std::size_t>(std::max<Int64>({end, kFirstSize, 2 * static_cast<Int64>(block_.Size())})));
    if (position_ > size_) std::memset(block_.Data() + size_, 0, static_cast<std::size_t>(position_ - size_));
    std::memcpy(block_.Data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    size_ = std::max(size_, end);
    return count;
  }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    position_ = SeekTarget(offset, origin, position_, size_);
    return position_;
  }
  Int64 GetSize() override { return size_; }
  const Byte* Data() const { return block_.Data(); }
  // Room for size bytes in all, so that the rest of the body is written without moving what is there.
  void Reserve(Int64 size) {
    if (size > static_cast<Int64>(block_.Size())) block_.Resize(static_cast<std::size_t>(size));
  }

 private:
  static constexpr Int64 kFirstSize = 1 << 20;
  THeapBlock block_;
  Int64 size_ = 0;
  Int64 position_ = 0;
};

// ---- definitions the writer and the reader agree on ----

// A field whose data type is not the one of its SQL field type would lay records out (and find its
// BLOB values) differently from the table that wrote them.
bool FieldTypesAgree(const TSQLMemFieldDef& field) {
  return field.DataType != edtNone && FieldTypeToDataType(field.FieldType) == field.DataType;
}

struct BLOBField {
  Integer fieldNo;
  Integer offset;
};

std::vector<BLOBField> BLOBFieldsOf(const TSQLMemFieldDefs& fields) {
  std::vector<BLOBField> result;
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    const TSQLMemFieldDef& field = fields.GetFieldDef(i);
    if (IsBLOBDataType(field.DataType)) result.push_back({i, field.RecordOffset});
  }
  return result;
}

bool FieldIsNull(const Byte* record, Integer fieldNo) { return (record[fieldNo / 8] >> (fieldNo % 8) & 1) != 0; }

// The slot map the record section may carry for count records: the clear bits among the Capacity
// slots are exactly count, MinSlot and MaxSlot are the lowest and highest of them, and with Dense set
// they are the slots 0..count - 1 (the i-th record is in slot i). Bits of the last byte past the
// capacity describe no slot: the writer stores them as 1 (free) and the reader ignores them.
bool SlotMapHolds(const TSQLMemSlotMap& map, Int64 count) {
  if (count <= 0 || map.Capacity < count || map.MinSlot < 0 || map.MinSlot > map.MaxSlot ||
      map.MaxSlot >= map.Capacity || map.FreeBits.size() != static_cast<std::size_t>((Int64{map.Capacity} + 7) / 8))
    return false;
  Int64 used = 0;
  Integer lowest = -1;
  Integer highest = -1;
  for (Integer slot = 0; slot < map.Capacity; ++slot) {
    if (map.IsFree(slot)) continue;
    ++used;
    if (lowest < 0) lowest = slot;
    highest = slot;
  }
  if (used != count || lowest != map.MinSlot || highest != map.MaxSlot) return false;
  return map.Dense == 0 || (map.MinSlot == 0 && map.MaxSlot == count - 1);
}

Integer NextUsedSlot(const TSQLMemSlotMap& map, Integer slot) {
  while (slot < map.Capacity && map.IsFree(slot)) ++slot;
  return slot;
}

Int64 CheckedRecordCount(Int64 count) {
  if (count < 0 || count > std::numeric_limits<Integer>::max()) RaiseRangeError();
  return count;
}

// ---- writing ----

void WriteSequences(TStream& body, TSQLMemTableStreamSource& table, const TSQLMemFieldDefs& fields) {
  // Each AutoInc field owns its sequence, so one sequence per such field; should two fields ever share
  // one, it is written once and the count says how many were written, so that the reader never takes
  // a field definition for a sequence.
  std::vector<const TSQLMemSequenceDef*> sequences;
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    const TSQLMemFieldDef& field = fields.GetFieldDef(i);
    if (!IsAutoIncFieldType(field.FieldType)) continue;
    const TSQLMemSequenceDef* sequence = table.FindSequence(field.SequenceId);
    if (sequence == nullptr)
      SQLMemError(SQLMemCode::TableStreamSequenceNotFound, SQLMemSequenceNotFound, {field.SequenceId});
    bool written = false;
    for (const TSQLMemSequenceDef* s : sequences) written = written || s->ObjectId == sequence->ObjectId;
    if (!written) sequences.push_back(sequence);
  }
  StreamWriteValue<Integer>(body, static_cast<Integer>(sequences.size()), SQLMemCode::WriteSequencesWrite);
  for (const TSQLMemSequenceDef* sequence : sequences) sequence->SaveToStream(body);
}

void WriteRecord(TStream& body, TSQLMemTableStreamSource& table, Byte* record, Integer recordSize,
                 const std::vector<BLOBField>& blobFields) {
  if (blobFields.empty()) {
    StreamWriteChecked(record, recordSize, body, SQLMemCode::WriteRecordInvalidRecordCount);
    return;
  }
  struct Value {
    const Byte* block;
    Int64 length;
  };
  std::vector<Value> values;
  // The value slot of each present BLOB takes the position of its block in the body: the blocks follow
  // the record back to back in field order.
  Int64 position = CheckedAdd<Int64>(body.GetPosition(), recordSize);
  for (const BLOBField& f : blobFields) {
    if (FieldIsNull(record, f.fieldNo)) continue;
    Int64 length = 0;
    const Byte* block = table.GetBLOBBlock(record, f.fieldNo, length);
    if (block == nullptr) SQLMemError(SQLMemCode::TableStreamNilPointer, SQLMemNilPointer);
    if (length < 0) RaiseRangeError();
    StoreValue<Int64>(record + f.offset, position);
    position = CheckedAdd<Int64>(position, CheckedAdd<Int64>(kStreamBLOBHeadSize, length));
    values.push_back({block, length});
  }
  StreamWriteChecked(record, recordSize, body, SQLMemCode::WriteRecord);
  for (const Value& v : values) {
    Byte head[kStreamBLOBHeadSize];
    std::memcpy(head, v.block, kMemoryBLOBHeadSize);
    StoreValue<Int64>(head + kMemoryBLOBHeadSize, v.length);
    StreamWriteChecked(head, kStreamBLOBHeadSize, body, SQLMemCode::WriteRecordWriteHead);
    WriteBytes(body, v.block + kMemoryBLOBHeadSize, v.length, SQLMemCode::WriteRecordWriteLength);
  }
}

// The bytes the records and their BLOB values take in the body.
Int64 RecordsSize(TSQLMemTableStreamSource& table, const TSQLMemFieldDefs& fields) {
  const Integer recordSize = fields.RecordSize();
  const std::vector<BLOBField> blobFields = BLOBFieldsOf(fields);
  TSQLMemStreamBuffer record(recordSize);
  Int64 size = 0;
  for (Integer slot = table.FetchRecord(true, record.Data()); slot >= 0; slot = table.FetchRecord(false, record.Data())) {
    size = CheckedAdd<Int64>(size, recordSize);
    for (const BLOBField& f : blobFields) {
      if (FieldIsNull(record.Data(), f.fieldNo)) continue;
      Int64 length = 0;
      if (table.GetBLOBBlock(record.Data(), f.fieldNo, length) != nullptr && length > 0)
        size = CheckedAdd<Int64>(size, kStreamBLOBHeadSize + length);
    }
  }
  return size;
}

// The record section; returns the number of records written.
Int64 WriteRecordSection(TStream& body, TSQLMemTableStreamSource& table, const TSQLMemFieldDefs& fields,
                         TProgressReport& report) {
  const Int64 count = CheckedRecordCount(table.RecordCount());
  if (count == 0) return 0;
  TSQLMemSlotMap map;
  table.GetSlotMap(map);
  WriteSlotMap(body, map, count);

  const Integer recordSize = fields.RecordSize();
  const std::vector<BLOBField> blobFields = BLOBFieldsOf(fields);
  TSQLMemStreamBuffer record(recordSize);
  // Writing into the body's own block: the records and their values are sized first, so the block grows
  // once and the bytes written so far are not moved again and again.
  if (auto* writer = dynamic_cast<TBodyWriter*>(&body))
    writer->Reserve(std::min(CheckedAdd<Int64>(body.GetPosition(), RecordsSize(table, fields)), kMaxBodySize));
  Int64 written = 0;
  Integer expected = map.MinSlot;
  for (Integer slot = table.FetchRecord(true, record.Data()); slot >= 0;
       slot = table.FetchRecord(false, record.Data())) {
    // The records must be the used slots of the map, in order, or the reader would place them elsewhere.
    if (written == count || slot != expected)
      SQLMemError(SQLMemCode::WriteRecordInvalidRecordCount, SQLMemInvalidRecordCount, {written + 1, count});
    WriteRecord(body, table, record.Data(), recordSize, blobFields);
    ++written;
    report.Report(written, count);
    expected = NextUsedSlot(map, slot + 1);
  }
  if (written != count)
    SQLMemError(SQLMemCode::WriteRecordInvalidRecordCount, SQLMemInvalidRecordCount, {written, count});
  return written;
}

// The size of the index's keys over the fields.
Integer IndexKeySize(const TSQLMemIndexDef& index, const TSQLMemFieldDefs& fields) {
  struct Fields : TSQLMemKeyFieldSource {
    const TSQLMemFieldDefs* defs;
    const TSQLMemFieldDefs* KeyFieldDefs() const override { return defs; }
  } source;
  source.defs = &fields;
  TSQLMemBTreeKeyRef keyRef;
  keyRef.Build(index, &source);
  return keyRef.KeySize();
}

// The page store with only the pages of the saved indexes' trees in use: a temporary index is not
// saved, and a page of its tree written as in use would belong to no index once the stream is loaded.
void WriteIndexPages(TStream& body, TSQLMemMemoryPageManager& pages, const TSQLMemIndexDefs& indexes,
                     const TSQLMemFieldDefs& fields) {
  std::vector<bool> keep(static_cast<std::size_t>(pages.PageCapacity()), false);
  for (Integer i = 0; i < indexes.GetCount(); ++i) {
    const TSQLMemIndexDef& index = indexes.GetItem(i);
    if (index.Temporary != 0 || index.RootPageNo == -1) continue;
    const Integer keySize = IndexKeySize(index, fields);
    const auto usable = [&](Integer pageNo) {
      return pageNo >= 0 && pageNo < pages.PageCapacity() && !keep[static_cast<std::size_t>(pageNo)];
    };
    // Every page reached from the root through the nodes' child numbers, and the key chains of a tree
    // that keeps its keys outside; a number seen before or out of the store is not followed again.
    std::vector<Integer> pending{index.RootPageNo};
    while (!pending.empty()) {
      const Integer pageNo = pending.back();
      pending.pop_back();
      if (!usable(pageNo)) continue;
      keep[static_cast<std::size_t>(pageNo)] = true;
      const Byte* page = pages.StoreBuffer(pageNo);
      const bool leaf = page[1] == 1;
      const Integer count = LoadValue<Word>(page + 14);
      const Integer inPageKey = LoadValue<Word>(page + 12);
      const Integer itemSize = inPageKey + (leaf ? TSQLMemRecordID::kSize : 4);
      for (Integer item = 0; item < count && 18 + Int64{item + 1} * itemSize <= pages.PageSize(); ++item) {
        const Byte* at = page + 18 + item * itemSize;
        if (inPageKey != keySize) {
          Integer link = LoadValue<Integer>(at);
          for (Integer n = KeyChainLength(keySize, pages.PageSize()); n > 0 && usable(link); --n) {
            keep[static_cast<std::size_t>(link)] = true;
            link = LoadValue<Integer>(pages.StoreBuffer(link));
          }
        }
        if (!leaf) pending.push_back(LoadValue<Integer>(at + inPageKey));
      }
    }
  }
  pages.SaveToStream(body, keep);
}

// The save's progress is the share of the records written.
Int64 WriteBody(TStream& body, TSQLMemTableStreamSource& table, TProgressReport& report) {
  const TSQLMemFieldDefs& fields = table.FieldDefs();
  for (Integer i = 0; i < fields.GetCount(); ++i)
    if (!FieldTypesAgree(fields.GetFieldDef(i)))
      SQLMemError(SQLMemCode::TableStreamUnknownDataType, SQLMemUnknownDataType,
                  {EngineDataTypeName(fields.GetFieldDef(i).DataType)});
  WriteSequences(body, table, fields);
  fields.SaveToStream(body);
  table.ConstraintDefs().SaveToStream(body);
  table.IndexDefs().SaveToStream(body);
  WriteIndexPages(body, table.PageManager(), table.IndexDefs(), fields);
  return WriteRecordSection(body, table, fields, report);
}

// A zlib body on more than one thread is compressed while it is written, piece by piece, so that a save
// holds a few pieces rather than the whole body and its compressed copy. On one thread the body is made
// first and compressed as one stream, as every earlier file was written; bzip2 and PPM code whole bodies.
bool StreamsWhileWriting(Byte algorithm, Byte level) {
  return algorithm == static_cast<Byte>(CompressionAlgorithm::Zlib) && level <= 9 && CompressionThreads != 1;
}

// Writes the body through the compressing writer into the stream and sets the header's two sizes;
// returns the number of records written.
Int64 WriteDeflatedBody(TStream& stream, TSQLMemTableStreamSource& table, TSQLMemTableStreamHeader& header,
                        TProgressReport& report) {
  // The records' size bounds the pieces coded at once, so that they hold a small part of the table.
  TPiecedDeflateWriter body(stream, header.Level, CompressionThreads, RecordsSize(table, table.FieldDefs()));
  Int64 written = 0;
  Int64 packedSize = 0;
  try {
    written = WriteBody(body, table, report);
    if (body.GetSize() > kMaxBodySize) RaiseRangeError();
    packedSize = body.Finish();
  } catch (const ECompressionError&) {
    packedSize = 0;  // the coder refused a piece: the save fails as a refused compression does
  }
  const Int64 bodySize = body.GetSize();
  if (packedSize <= 0 || packedSize > kMaxBodySize)
    SQLMemError(SQLMemCode::TableStreamCompressFailed, SQLMemCompressBufferFailed,
                {Byte{1}, header.Level, bodySize, packedSize});
  header.CompressedSize = static_cast<Integer>(packedSize);
  header.UncompressedSize = bodySize;
  return written;
}

// Rewrites the header at start with its final values and goes back to where the writing ended.
void FinishHeader(TStream& stream, Int64 start, TSQLMemTableStreamHeader& header, TSQLMemTableStreamSource& table) {
  const Int64 end = stream.GetPosition();
  if (stream.Seek(start, TSeekOrigin::soBeginning) != start)
    SQLMemError(SQLMemCode::FinishHeaderCannotSetStreamPosition, SQLMemCannotSetStreamPosition,
                {start, end, stream.GetSize()});
  header.RecordCount = CheckedRecordCount(table.RecordCount());
  WriteTableStreamHeader(stream, header);
  stream.Seek(end, TSeekOrigin::soBeginning);
}

// ---- reading ----

// Damage that a definition's own reader reports as a range or overflow error (an empty column name, a
// layout past 2 GB) is reported as the read error of the section, like all other damage.
template <typename Fn>
void ReadSection(TStream& body, TSQLMemErrorCode code, Fn&& read) {
  const Int64 start = body.GetPosition();
  try {
    read();
  } catch (const EIntError&) {
    RaiseDamaged(body, start, body.GetPosition() - start, code);
  }
}

void ReadSequences(TStream& body, TSQLMemSequenceDefs& sequences) {
  sequences.Clear();
  const Int64 at = body.GetPosition();
  const Integer count = StreamReadValue<Integer>(body, SQLMemCode::ReadReadCount);
  // A sequence record takes at least 39 bytes.
  if (count < 0 || count > BytesLeft(body) / 39) RaiseDamaged(body, at, 4, SQLMemCode::ReadReadCount);
  for (Integer i = 0; i < count; ++i) {
    auto sequence = std::make_unique<TSQLMemSequenceDef>();
    sequence->LoadFromStream(body);
    sequences.AddItem(std::move(sequence));
  }
}

void CheckFields(TStream& body, Int64 at, const TSQLMemFieldDefs& fields, const TSQLMemSequenceDefs& sequences) {
  if (fields.GetCount() == 0) RaiseDamaged(body, at, 4, SQLMemCode::SchemaReadStreamCount);
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    const TSQLMemFieldDef& field = fields.GetFieldDef(i);
    if (!FieldTypesAgree(field)) RaiseDamaged(body, at, 1, SQLMemCode::SchemaReadFieldType);
    if (IsAutoIncFieldType(field.FieldType) && sequences.FindByObjectID(field.SequenceId) == nullptr)
      SQLMemError(SQLMemCode::TableStreamSequenceNotFound, SQLMemSequenceNotFound, {field.SequenceId});
  }
}

// ---- index pages ----

// The index pages are used as they were saved (no tree is rebuilt), so the loader checks their structure
// before the table takes them: a damaged page could otherwise send a tree walk in circles, past the end
// of a page or to records that do not exist. Key order is not checked: that needs the collation, and a
// key out of order misplaces a search without reaching outside the tree.
class TIndexPagesCheck {
 public:
  TIndexPagesCheck(TStream& body, Int64 pagesAt, const TSQLMemMemoryPageManager& pages)
      : body_(body), pagesAt_(pagesAt), pages_(pages), seen_(static_cast<std::size_t>(pages.PageCapacity()), false) {}

  void CheckTree(const TSQLMemIndexDef& index, const TSQLMemFieldDefs& fields) {
    if (index.RootPageNo == -1) return;
    const Integer keySize = IndexKeySize(index, fields);
    // Keys in the pages, or (for keys too wide for that) in key chains: the root says which, and every
    // page of the tree must say the same.
    const Integer inPageKey = LoadValue<Word>(Page(index.RootPageNo, false) + 12);
    const bool outside = inPageKey != keySize;
    if (outside && InPageKeyLength(keySize, TSQLMemRecordID::kSize, pages_.PageSize()) != inPageKey) Damaged();
    Tree tree{inPageKey, {}};
    std::vector<Integer> level{index.RootPageNo};
    for (Integer depth = 1; !level.empty(); ++depth) {
      if (depth > 32) Damaged();
      const bool leafLevel = Page(level[0], false)[1] == 1;
      std::vector<Integer> below;
      for (std::size_t i = 0; i < level.size(); ++i) {
        const Byte* page = Page(level[i]);
        const Integer count = LoadValue<Word>(page + 14);
        const Integer itemSize = tree.keySize + (leafLevel ? 6 : 4);
        if (page[0] != (depth == 1 ? 1 : 0) || page[1] != (leafLevel ? 1 : 0) || page[11] != 0 ||
            LoadValue<Word>(page + 12) != tree.keySize || LoadValue<Word>(page + 16) != 0 ||
            LoadValue<Integer>(page + 2) != (i == 0 ? -1 : level[i - 1]) ||
            LoadValue<Integer>(page + 6) != (i + 1 == level.size() ? -1 : level[i + 1]) ||
            18 + Int64{count} * itemSize > pages_.PageSize() || (!leafLevel && count == 0))
          Damaged();
        for (Integer item = 0; item < count; ++item) {
          const Byte* at = page + 18 + item * itemSize;
          if (outside) CheckKeyChain(LoadValue<Integer>(at), keySize);
          if (!leafLevel) below.push_back(LoadValue<Integer>(at + tree.keySize));
        }
        if (leafLevel) tree.leaves.push_back(level[i]);
      }
      level = std::move(below);
    }
    trees_.push_back(std::move(tree));
  }

  // Every leaf item names a used slot with item number 0, and each tree names every record once.
  void CheckReferences(Int64 count, const TSQLMemSlotMap* map) {
    for (const Tree& tree : trees_) {
      Int64 items = 0;
      std::vector<bool> named(map == nullptr ? 0 : static_cast<std::size_t>(map->Capacity), false);
      for (Integer pageNo : tree.leaves) {
        const Byte* page = Page(pageNo, false);
        const Integer n = LoadValue<Word>(page + 14);
        for (Integer item = 0; item < n; ++item) {
          const TSQLMemRecordID id = LoadRecordID(page + 18 + item * (tree.keySize + 6) + tree.keySize);
          if (map == nullptr || id.RecordNo < 0 || id.RecordNo >= map->Capacity || map->IsFree(id.RecordNo) ||
              id.ItemNo != 0 || named[static_cast<std::size_t>(id.RecordNo)])
            Damaged();
          named[static_cast<std::size_t>(id.RecordNo)] = true;
        }
        items += n;
      }
      if (items != count) Damaged();
    }
  }

 private:
  struct Tree {
    Integer keySize;
    std::vector<Integer> leaves;
  };

  [[noreturn]] void Damaged() {
    RaiseDamaged(body_, pagesAt_, pages_.PageSize(), SQLMemCode::MemoryPageManagerDamaged);
  }

  // A key chain of its exact length, its pages used once (-1 is a zero key and has none).
  void CheckKeyChain(Integer head, Integer keySize) {
    if (head == -1) return;
    for (Integer n = KeyChainLength(keySize, pages_.PageSize()); n > 0; --n) {
      if (head == -1) Damaged();
      head = LoadValue<Integer>(Page(head));
    }
    if (head != -1) Damaged();
  }

  // A page of the tree; each page belongs to one tree and one place in it.
  const Byte* Page(Integer pageNo, bool firstVisit = true) {
    if (pageNo < 0 || pageNo >= pages_.PageCapacity() || !pages_.AllocationMap().GetBit(pageNo)) Damaged();
    if (firstVisit) {
      if (seen_[static_cast<std::size_t>(pageNo)]) Damaged();
      seen_[static_cast<std::size_t>(pageNo)] = true;
    }
    return pages_.StoreBuffer(pageNo);
  }

  TStream& body_;
  Int64 pagesAt_;
  const TSQLMemMemoryPageManager& pages_;
  std::vector<bool> seen_;
  std::vector<Tree> trees_;
};

// pieces is the body itself when it is decoded in pieces, so that a value's bytes stay in the piece
// they were decoded into; nullptr for any other body, whose values are copied.
void ReadRecordBLOB(TStream& body, TPiecedInflateReader* pieces, Byte* record, const BLOBField& f,
                    TSQLMemTableStreamSink& table) {
  // The blocks of a record follow it back to back; a position that points anywhere else is damage, and
  // following it could make two values share bytes or read outside the body.
  const Int64 at = body.GetPosition();
  const Int64 position = LoadValue<Int64>(record + f.offset);
  if (position != at)
    SQLMemError(SQLMemCode::ReadRecordBLOBCannotSetStreamPosition, SQLMemCannotSetStreamPosition,
                {position, at, body.GetSize()});
  Byte head[kStreamBLOBHeadSize];
  StreamReadChecked(head, kStreamBLOBHeadSize, body, SQLMemCode::MemoryTableStreamGetBLOBBlock);
  const Integer blockCount = LoadValue<Integer>(head);
  const Int64 size = LoadValue<Int64>(head + 4);
  const Int64 length = LoadValue<Int64>(head + kMemoryBLOBHeadSize);
  if (blockCount < 0 || size < 0 || length < 0 || length > BytesLeft(body) ||
      length > Int64{std::numeric_limits<Cardinal>::max()} - kMemoryBLOBHeadSize)
    RaiseDamaged(body, at, kStreamBLOBHeadSize, SQLMemCode::MemoryTableStreamGetBLOBBlock);
  // The slot's eight bytes held the position; in memory they become the block's 32-bit reference, two
  // zero bytes and the mark of a block that the stored record owns (the table's AttachNewBLOBBlock).
  std::shared_ptr<THeapBlock> piece;
  Byte* bytes = pieces != nullptr && length <= std::numeric_limits<Integer>::max()
                    ? pieces->ReadInPlace(static_cast<Integer>(length), kMemoryBLOBHeadSize, piece)
                    : nullptr;
  if (bytes != nullptr) {
    // The value's head goes over the last twelve bytes of its stream head (its size and length fields,
    // read already), right before its bytes: that is the in-memory block.
    Byte* block = bytes - kMemoryBLOBHeadSize;
    std::memcpy(block, head, kMemoryBLOBHeadSize);
    table.AttachBLOBBlockInPlace(record, f.fieldNo, block, length, piece);
  } else {
    Byte* block = table.AttachNewBLOBBlock(record, f.fieldNo, length);
    std::memcpy(block, head, kMemoryBLOBHeadSize);
    ReadBytes(body, block + kMemoryBLOBHeadSize, length, SQLMemCode::ReadRecordBLOBRead);
  }
  // A head whose sizes disagree with the bytes behind it is damage of the stream, not an error for
  // the moment the value is shown.
  if (!table.BLOBValueHolds(record, f.fieldNo))
    RaiseDamaged(body, at, kStreamBLOBHeadSize, SQLMemCode::MemoryTableStreamGetBLOBBlock);
}

// The load's progress is the share of the body read, from bodyStart on: the records take nearly all of
// it, and reading a record is where a body in pieces is read from the disk and decoded.
void ReadRecordSection(TStream& body, Int64 count, Integer recordSize, const std::vector<BLOBField>& blobFields,
                       TIndexPagesCheck& indexCheck, TSQLMemTableStreamSink& table, Int64 bodyStart,
                       TProgressReport& report) {
  if (count <= 0) {
    indexCheck.CheckReferences(0, nullptr);
    return;
  }
  TSQLMemSlotMap map;
  ReadSlotMap(body, count, map);
  indexCheck.CheckReferences(count, &map);
  if (CheckedMul<Int64>(count, recordSize) > BytesLeft(body))
    RaiseDamaged(body, body.GetPosition(), recordSize, SQLMemCode::ReadDamaged);

  table.LoadSlotMap(map);
  auto* pieces = dynamic_cast<TPiecedInflateReader*>(&body);
  TSQLMemStreamBuffer record(recordSize);
  Integer slot = map.MinSlot;
  for (Int64 i = 0; i < count; ++i) {
    StreamReadChecked(record.Data(), recordSize, body, SQLMemCode::ReadDamaged);
    for (const BLOBField& f : blobFields)
      if (!FieldIsNull(record.Data(), f.fieldNo)) ReadRecordBLOB(body, pieces, record.Data(), f, table);
    table.LoadRecord(record.Data(), slot);
    slot = NextUsedSlot(map, slot + 1);
    report.Report(body.GetPosition() - bodyStart, body.GetSize() - bodyStart);
  }
}

void ReadBody(TStream& body, const TSQLMemTableStreamHeader& header, TSQLMemTableStreamSink& table,
              TProgressReport& report) {
  const Int64 bodyStart = body.GetPosition();
  TSQLMemTableStreamDefs defs;
  ReadSection(body, SQLMemCode::ReadReadCount, [&] { ReadSequences(body, defs.Sequences); });
  const Int64 fieldsAt = body.GetPosition();
  defs.Fields.FormatVersion = header.Version;
  ReadSection(body, SQLMemCode::SchemaReadStreamCount, [&] { defs.Fields.LoadFromStream(body); });
  CheckFields(body, fieldsAt, defs.Fields, defs.Sequences);
  ReadSection(body, SQLMemCode::SchemaReadStreamCount, [&] { defs.Constraints.LoadFromStream(body); });
  ReadSection(body, SQLMemCode::SchemaReadStreamCount, [&] { defs.Indexes.LoadFromStream(body); });
  const Int64 pagesAt = body.GetPosition();
  TSQLMemMemoryPageManager& pages = table.PageManager();
  ReadSection(body, SQLMemCode::MemoryPageManagerReadCapacity, [&] { pages.LoadFromStream(body); });
  TIndexPagesCheck indexCheck(body, pagesAt, pages);
  ReadSection(body, SQLMemCode::MemoryPageManagerDamaged, [&] {
    for (Integer i = 0; i < defs.Indexes.GetCount(); ++i) indexCheck.CheckTree(defs.Indexes.GetItem(i), defs.Fields);
  });
  // The records must fit what is left, before the table sizes anything by the record size.
  const Integer recordSize = defs.Fields.RecordSize();
  if (header.RecordCount * recordSize > BytesLeft(body))
    RaiseDamaged(body, body.GetPosition(), recordSize, SQLMemCode::ReadDamaged);
  const std::vector<BLOBField> blobFields = BLOBFieldsOf(defs.Fields);
  table.DefinitionsLoaded(defs);
  ReadRecordSection(body, header.RecordCount, recordSize, blobFields, indexCheck, table, bodyStart, report);
}

// The whole content of a stream held in memory; nullptr for any other stream.
const Byte* StreamMemory(TStream& stream) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) return static_cast<const Byte*>(memory->Memory());
  if (auto* memory = dynamic_cast<TSQLMemMemoryStream*>(&stream)) return memory->Memory();
  return nullptr;
}

// The compressed body, read as one block (in pieces, each reported) and decompressed as one block.
THeapBlock ReadCompressedBody(TStream& stream, const TSQLMemTableStreamHeader& header, TProgressReport& report,
                              TSQLMemHeldBytes& counted) {
  const Int64 at = stream.GetPosition();
  if (header.CompressedSize <= 0 || header.CompressedSize > BytesLeft(stream))
    SQLMemError(SQLMemCode::TableStreamCompressedBody, SQLMemCannotReadBlockFromStream,
                {at, stream.GetSize(), header.CompressedSize, BytesLeft(stream)});
  if (header.UncompressedSize <= 0 || header.UncompressedSize > kMaxBodySize) RaiseRangeError();
  const Integer expected = static_cast<Integer>(header.UncompressedSize);
  // A stream in memory is decompressed where it lies; any other is read into one block first.
  const Byte* packed = StreamMemory(stream);
  THeapBlock copy;
  TSQLMemHeldBytes copyCount;
  if (packed != nullptr) {
    packed += at;
    stream.Seek(header.CompressedSize, TSeekOrigin::soCurrent);
  } else {
    copy = AllocateCountedBlock(static_cast<std::size_t>(header.CompressedSize), copyCount);
    constexpr Integer kReadPiece = 1 << 20;
    for (Integer done = 0; done < header.CompressedSize;) {
      const Integer n = std::min(kReadPiece, header.CompressedSize - done);
      StreamReadChecked(copy.Data() + done, n, stream, SQLMemCode::TableStreamCompressedBody);
      done += n;
      report.Report(done, header.CompressedSize);
    }
    packed = copy.Data();
  }
  THeapBlock body;
  Integer size = expected;
  // The stored size bounds the output, so that damaged data never decompresses into more memory.
  if (!DecompressBuffer(header.Algorithm, packed, header.CompressedSize, size, body, expected))
    SQLMemError(SQLMemCode::TableStreamDecompressFailed, SQLMemDecompressBufferFailed,
                {header.Algorithm, header.CompressedSize, expected});
  // A body of another size than the header says is refused: the header and the body disagree, so one
  // of them is damaged.
  if (size != expected)
    SQLMemError(SQLMemCode::TableStreamDecompressFailed, SQLMemDecompressSizeMismatch, {size, expected});
  counted.Set(static_cast<Int64>(body.Size()));  // the decoded body, while the caller reads it
  return body;
}

[[noreturn]] void RaiseUndecodableBody(const TSQLMemTableStreamHeader& header) {
  SQLMemError(SQLMemCode::TableStreamDecompressFailed, SQLMemDecompressBufferFailed,
              {header.Algorithm, header.CompressedSize, header.UncompressedSize});
}

// Reads a body decoded as it is read. A stream that does not decode is refused as an undecodable body,
// also when its damage first shows as a damaged record: as a body decoded whole before it is read, the
// decoding's verdict comes first.
template <class Decoder>
void ReadDecodedBody(Decoder& body, const TSQLMemTableStreamHeader& header, TSQLMemTableStreamSink& table,
                     TProgressReport& report) {
  try {
    try {
      ReadBody(body, header, table, report);
    } catch (const ESQLMemException&) {
      body.Finish();  // raises when the body does not decode
      throw;
    }
    body.Finish();
  } catch (const ECompressionError&) {
    RaiseUndecodableBody(header);
  } catch (const EReadError&) {
    RaiseUndecodableBody(header);  // the coded bytes ended early
  }
}

// Whether a zlib body's sizes are plausible before anything is decoded: a damaged header goes the
// one-block way, which refuses it with the errors it has always given.
bool PlausibleZlibBody(TStream& stream, const TSQLMemTableStreamHeader& header) {
  return header.Algorithm == static_cast<Byte>(CompressionAlgorithm::Zlib) && header.CompressedSize > 0 &&
         header.CompressedSize <= BytesLeft(stream) && header.UncompressedSize > 0 &&
         header.UncompressedSize <= kMaxBodySize &&
         header.UncompressedSize <= kZlibMaxInflateRatio * header.CompressedSize;
}

// A zlib body that the saver wrote in its fixed pieces is decoded as it is read, so that the load never
// holds the whole coded or decoded body beside the table it builds. False for any other body (the
// stream is back where it was): it is decoded as one block.
bool ReadPiecedBody(TStream& stream, const TSQLMemTableStreamHeader& header, TSQLMemTableStreamSink& table,
                    TProgressReport& report, TSQLMemLoadMemory memory) {
  const Int64 at = stream.GetPosition();
  if (!PlausibleZlibBody(stream, header)) return false;
  TPiecedInflateReader body(stream, header.CompressedSize, header.UncompressedSize, CompressionThreads,
                            LoadDecodesIntoOneBlock(header.UncompressedSize, memory));
  bool pieced = false;
  try {
    pieced = body.Start();
  } catch (const ECompressionError&) {
  } catch (const EReadError&) {
  }
  if (!pieced) {
    stream.Seek(at, TSeekOrigin::soBeginning);
    return false;
  }
  ReadDecodedBody(body, header, table, report);
  stream.Seek(at + header.CompressedSize, TSeekOrigin::soBeginning);
  return true;
}

// A zlib body coded in one go (as a save on one thread, and every earlier version, wrote it) is decoded
// as it is read too, so that the load holds neither the coded body nor the decoded one whole, and its
// progress follows the decoding. False for another algorithm or an implausible header, which the
// one-block way refuses with the errors it has always given.
bool ReadStreamedBody(TStream& stream, const TSQLMemTableStreamHeader& header, TSQLMemTableStreamSink& table,
                      TProgressReport& report) {
  const Int64 at = stream.GetPosition();
  if (!PlausibleZlibBody(stream, header)) return false;
  TZlibInflateReader body(stream, header.CompressedSize, header.UncompressedSize);
  ReadDecodedBody(body, header, table, report);
  stream.Seek(at + header.CompressedSize, TSeekOrigin::soBeginning);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header

namespace {
// Windows-1250's letters above ASCII: 0xC0-0xFF but for the signs of multiplication and division, and
// the ones below with carons, ogoneks, strokes, cedillas and dots.
bool IsWindows1250Letter(Byte c) noexcept {
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  static constexpr Byte kLetters[] = {0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F,
                                      0xA3, 0xA5, 0xAA, 0xAF, 0xB3, 0xB9, 0xBA, 0xBC, 0xBE, 0xBF};
  return std::find(std::begin(kLetters), std::end(kLetters), c) != std::end(kLetters);
}
}  // namespace

bool IsStorableTableName(const AnsiString& name) noexcept {
  if (name.empty() || name.size() > 255 || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<Byte>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' ||
           c == '#' || c == '@' || c == '-' || c == ' ' || IsWindows1250Letter(c);
  });
}

void WriteTableStreamHeader(TStream& stream, const TSQLMemTableStreamHeader& header) {
  if (!IsStorableTableName(header.TableName)) RaiseRangeError();
  Byte raw[kTableStreamHeaderSize];
  std::memcpy(raw, kTableStreamSignature, 4);
  StoreValue<double>(raw + 4, header.Version);
  StoreValue<Int64>(raw + 12, header.RecordCount);
  StoreValue<Int64>(raw + 20, header.UncompressedSize);
  StoreValue<Int64>(raw + 28, header.Reserved);
  StoreValue<Integer>(raw + 36, header.CompressedSize);
  raw[40] = header.Algorithm;
  raw[41] = header.Level;
  raw[42] = static_cast<Byte>(header.TableName.size());
  StreamWriteChecked(raw, kTableStreamHeaderSize, stream, SQLMemCode::TableStreamInvalidRecordCountHeader);
  StreamWriteChecked(header.TableName.data(), static_cast<Integer>(header.TableName.size()), stream,
                     SQLMemCode::WriteTableStreamHeaderWrite);
  StreamWriteValue<Int64>(stream, header.ObjectIdSequenceValue,
                          SQLMemCode::WriteTableStreamHeaderWriteObjectIdSequenceValue);
}

void ReadTableStreamHeader(TStream& stream, TSQLMemTableStreamHeader& header) {
  const Int64 start = stream.GetPosition();
  Byte raw[kTableStreamHeaderSize];
  StreamReadChecked(raw, kTableStreamHeaderSize, stream, SQLMemCode::ReadTableStreamHeaderRead);
  if (std::memcmp(raw, kTableStreamSignature, 4) != 0)
    SQLMemError(SQLMemCode::ReadTableStreamHeaderInvalidSignature, SQLMemInvalidSignature,
                {std::string_view(reinterpret_cast<const char*>(raw), 4), kTableStreamSignature});
  const double version = LoadValue<double>(raw + 4);
  // 10454 is also the code of a record placed past the slot bitmap; the two keep their one code, as
  // callers that test codes expect, and differ by their messages.
  if (std::isnan(version) || version > kTableStreamMaxVersion)
    SQLMemError(SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberTooNew, SQLMemInvalidVersionNumber,
                {version, kTableStreamVersion});
  if (version < 1.0001)
    SQLMemError(SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberBeforeFirst, SQLMemInvalidVersionNumber,
                {version, kTableStreamVersion});
  if (version < 1.010001)
    SQLMemError(SQLMemCode::MemoryRecordManagerInvalidRecordNo, SQLMemInvalidVersionNumber,
                {version, kTableStreamVersion});
  if (version < kTableStreamMinVersion)
    SQLMemError(SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberTooOld, SQLMemInvalidVersionNumber,
                {version, kTableStreamVersion});

  TSQLMemTableStreamHeader h;
  h.Version = version;
  h.RecordCount = LoadValue<Int64>(raw + 12);
  h.UncompressedSize = LoadValue<Int64>(raw + 20);
  h.Reserved = LoadValue<Int64>(raw + 28);
  h.CompressedSize = LoadValue<Integer>(raw + 36);
  h.Algorithm = raw[40];
  h.Level = raw[41];
  if (h.RecordCount < 0 || h.RecordCount > std::numeric_limits<Integer>::max())
    RaiseDamaged(stream, start + 12, 8, SQLMemCode::ReadTableStreamHeaderRead);
  if (h.Algorithm > static_cast<Byte>(CompressionAlgorithm::PPM))
    RaiseDamaged(stream, start + 40, 1, SQLMemCode::ReadTableStreamHeaderRead);
  // The two sizes mean something only for a compressed body; a stored body ignores them. A save that
  // failed before its body was compressed leaves the uncompressed size 0, so such a file is refused here.
  if (h.Algorithm != 0) {
    if (h.UncompressedSize <= 0 || h.UncompressedSize > kMaxBodySize)
      RaiseDamaged(stream, start + 20, 8, SQLMemCode::ReadTableStreamHeaderRead);
    if (h.CompressedSize <= 0) RaiseDamaged(stream, start + 36, 4, SQLMemCode::ReadTableStreamHeaderRead);
  }
  // A stream never carries an empty name: the writer refuses one, so an empty one is damage.
  const Byte nameLength = raw[42];
  if (nameLength == 0) RaiseDamaged(stream, start + 42, 1, SQLMemCode::ReadTableStreamHeaderDamaged);
  h.TableName.assign(nameLength, '\0');
  StreamReadChecked(h.TableName.data(), nameLength, stream, SQLMemCode::ReadTableStreamHeaderDamaged);
  // A name no table can have is a damaged one; taken as it is, it would name the rows anew.
  if (!IsStorableTableName(h.TableName))
    RaiseDamaged(stream, start + kTableStreamHeaderSize, nameLength, SQLMemCode::ReadTableStreamHeaderDamaged);
  const Int64 valueAt = stream.GetPosition();
  h.ObjectIdSequenceValue = StreamReadValue<Int64>(stream, SQLMemCode::ReadTableStreamHeaderReadObjectIdSequenceValue);
  if (h.ObjectIdSequenceValue < 0 || h.ObjectIdSequenceValue > kMaxObjectIdSequenceValue)
    RaiseDamaged(stream, valueAt, 8, SQLMemCode::ReadTableStreamHeaderReadObjectIdSequenceValue);
  h.BodyPosition = stream.GetPosition();
  if (h.Algorithm != 0 && h.CompressedSize > BytesLeft(stream))
    SQLMemError(SQLMemCode::TableStreamCompressedBody, SQLMemCannotReadBlockFromStream,
                {h.BodyPosition, stream.GetSize(), h.CompressedSize, BytesLeft(stream)});
  header = std::move(h);
}

TSQLMemTableStreamHeader CheckTableStreamHeader(TStream& stream) {
  const Int64 start = stream.GetPosition();
  TSQLMemTableStreamHeader header;
  try {
    ReadTableStreamHeader(stream, header);
  } catch (...) {
    stream.Seek(start, TSeekOrigin::soBeginning);
    throw;
  }
  stream.Seek(start, TSeekOrigin::soBeginning);
  return header;
}

AnsiString PeekTableStreamName(TStream& stream) {
  const Int64 start = stream.GetPosition();
  AnsiString name;
  try {
    Byte raw[kTableStreamHeaderSize];
    if (stream.Read(raw, kTableStreamHeaderSize) == kTableStreamHeaderSize) {
      name.assign(raw[42], '\0');
      if (stream.Read(name.data(), raw[42]) != raw[42]) name.clear();
    }
  } catch (const Exception&) {
    name.clear();
  }
  stream.Seek(start, TSeekOrigin::soBeginning);
  return name;
}

// ---------------------------------------------------------------------------------------------
// Slot map

void WriteSlotMap(TStream& stream, TSQLMemSlotMap map, Int64 count) {
  if (map.Capacity > 0 && map.FreeBits.size() == static_cast<std::size_t>((Int64{map.Capacity} + 7) / 8) &&
      map.Capacity % 8 != 0)
    map.FreeBits.back() |= static_cast<Byte>(0xFF << (map.Capacity % 8));
  // A map that the reader would refuse is not written: the save fails instead of leaving a file that
  // cannot be loaded.
  if (!SlotMapHolds(map, count))
    SQLMemError(SQLMemCode::TableStreamInvalidRecordCountSlotMap, SQLMemInvalidRecordCount, {count, map.Capacity});
  StreamWriteValue<Integer>(stream, map.Capacity, SQLMemCode::MemoryRecordManagerWriteCapacity);
  StreamWriteValue<Byte>(stream, map.Dense, SQLMemCode::MemoryRecordManagerWriteDense);
  StreamWriteValue<Integer>(stream, map.MinSlot, SQLMemCode::MemoryRecordManagerWriteMinSlot);
  StreamWriteValue<Integer>(stream, map.MaxSlot, SQLMemCode::MemoryRecordManagerWriteMaxSlot);
  StreamWriteChecked(map.FreeBits.data(), static_cast<Integer>(map.FreeBits.size()), stream,
                     SQLMemCode::TableStreamInvalidRecordCountSlotMap);
}

void ReadSlotMap(TStream& body, Int64 count, TSQLMemSlotMap& map) {
  const Int64 capacityAt = body.GetPosition();
  map.Capacity = StreamReadValue<Integer>(body, SQLMemCode::MemoryRecordManagerReadCapacity);
  // The bitmap must be there before anything is sized by the capacity.
  if (map.Capacity < count || (Int64{map.Capacity} + 7) / 8 > BytesLeft(body))
    RaiseDamaged(body, capacityAt, 4, SQLMemCode::MemoryRecordManagerReadCapacity);
  map.Dense = StreamReadValue<Byte>(body, SQLMemCode::MemoryRecordManagerReadDense);
  const Int64 minAt = body.GetPosition();
  map.MinSlot = StreamReadValue<Integer>(body, SQLMemCode::MemoryRecordManagerReadMinSlot);
  if (map.MinSlot < 0 || map.MinSlot >= map.Capacity)
    RaiseDamaged(body, minAt, 4, SQLMemCode::MemoryRecordManagerReadMinSlot);
  const Int64 maxAt = body.GetPosition();
  map.MaxSlot = StreamReadValue<Integer>(body, SQLMemCode::MemoryRecordManagerReadMaxSlot);
  if (map.MaxSlot < map.MinSlot || map.MaxSlot >= map.Capacity)
    RaiseDamaged(body, maxAt, 4, SQLMemCode::MemoryRecordManagerReadMaxSlot);
  const Int64 bitsAt = body.GetPosition();
  map.FreeBits.resize(static_cast<std::size_t>((Int64{map.Capacity} + 7) / 8));
  StreamReadChecked(map.FreeBits.data(), static_cast<Integer>(map.FreeBits.size()), body,
                    SQLMemCode::MemoryRecordManagerReadFreeBits);
  // Slots above the highest used one have never been placed since the capacity last grew, and a
  // writer need not have initialised their bits (records are placed only up to MaxSlot): whatever they
  // say, they are free.
  for (Integer slot = map.MaxSlot + 1; slot < map.Capacity; ++slot)
    map.FreeBits[static_cast<std::size_t>(slot / 8)] |= static_cast<Byte>(1 << (slot % 8));
  if (!SlotMapHolds(map, count))
    RaiseDamaged(body, bitsAt, static_cast<Int64>(map.FreeBits.size()), SQLMemCode::MemoryRecordManagerReadFreeBits);
}

// ---------------------------------------------------------------------------------------------
// Table stream

void SaveTableStream(TStream& stream, TSQLMemTableStreamSource& table, Byte algorithm, Byte level,
                     Integer headerSizeValue, const TSQLMemStreamProgress& progress) {
  TProgressReport report(progress);
  TSQLMemTableStreamHeader header;
  header.Algorithm = algorithm;
  header.Level = level == 0 ? 1 : level;
  header.CompressedSize = headerSizeValue;
  header.TableName = table.TableName();
  header.ObjectIdSequenceValue = table.ObjectIdSequenceValue();
  // Refused before anything is written: values the reader would not take back.
  if (!IsStorableTableName(header.TableName)) RaiseRangeError();
  if (header.ObjectIdSequenceValue < 0 || header.ObjectIdSequenceValue > kMaxObjectIdSequenceValue) RaiseRangeError();
  if (algorithm > static_cast<Byte>(CompressionAlgorithm::PPM))
    SQLMemError(SQLMemCode::TableStreamCompressFailed, SQLMemCompressBufferFailed, {algorithm, header.Level, 0, 0});

  const Int64 start = stream.GetPosition();
  Int64 written = 0;
  try {
    header.RecordCount = CheckedRecordCount(table.RecordCount());
    WriteTableStreamHeader(stream, header);
    if (algorithm == 0) {
      written = WriteBody(stream, table, report);
    } else if (StreamsWhileWriting(algorithm, header.Level)) {
      written = WriteDeflatedBody(stream, table, header, report);
    } else {
      THeapBlock packed;
      Integer packedSize = 0;
      Integer bodySize = 0;
      {
        TBodyWriter body;
        written = WriteBody(body, table, report);
        if (body.GetSize() > kMaxBodySize) RaiseRangeError();
        bodySize = static_cast<Integer>(body.GetSize());
        if (!CompressBuffer(algorithm, header.Level, body.Data(), bodySize, packed, packedSize) || packedSize <= 0)
          SQLMemError(SQLMemCode::TableStreamCompressFailed, SQLMemCompressBufferFailed,
                      {algorithm, header.Level, bodySize, packedSize});
      }
      StreamWriteChecked(packed.Data(), packedSize, stream, SQLMemCode::TableStreamCompressedBody);
      header.CompressedSize = packedSize;
      header.UncompressedSize = bodySize;
    }
  } catch (...) {
    // The header keeps the provisional sizes, so that a reader refuses what a failed save left.
    header.CompressedSize = headerSizeValue;
    header.UncompressedSize = 0;
    try {
      FinishHeader(stream, start, header, table);
    } catch (...) {
    }
    throw;
  }
  FinishHeader(stream, start, header, table);
  if (header.RecordCount != written)
    SQLMemError(SQLMemCode::TableStreamInvalidRecordCountHeader, SQLMemInvalidRecordCount,
                {header.RecordCount, written});
}

void LoadTableStreamBody(TStream& stream, const TSQLMemTableStreamHeader& header, TSQLMemTableStreamSink& table,
                         const TSQLMemStreamProgress& progress, TSQLMemLoadMemory memory) {
  TProgressReport report(progress);
  if (header.Algorithm == 0) {
    ReadBody(stream, header, table, report);
  } else if (!ReadPiecedBody(stream, header, table, report, memory) && !ReadStreamedBody(stream, header, table, report)) {
    // Read whole, then decoded whole, then the records: rough shares of the time each takes.
    report.Part(0, 300);
    TSQLMemHeldBytes counted;
    const THeapBlock body = ReadCompressedBody(stream, header, report, counted);
    report.Part(500, 1000);
    report.Report(0, 1);
    TBodyView view(body.Data(), static_cast<Int64>(body.Size()));
    ReadBody(view, header, table, report);
    report.Part(0, 1000);
  }
  report.Report(1, 1);
}

// ---------------------------------------------------------------------------------------------
// Load memory

bool LoadDecodesIntoOneBlock(Int64 plainSize, TSQLMemLoadMemory choice) {
  switch (choice) {
    case TSQLMemLoadMemory::OneBlock:
      return true;
    case TSQLMemLoadMemory::Rooms:
      return false;
    case TSQLMemLoadMemory::Auto:
      break;
  }
  // What the engine held at its highest and no longer holds is what its heap most likely keeps: half
  // the body's worth of it (a table of that body deleted gave back its values and records, a little
  // less than the body) is taken as a heap that holds the rooms.
  const TSQLMemMemoryManager& memory = MemoryManager();
  return memory.PeakAllocated() - memory.Allocated() < plainSize / 2;
}

// ---------------------------------------------------------------------------------------------
// Database stream

void SaveDatabaseStream(TStream& stream, Integer tableCount, const std::function<void(Integer)>& saveTable) {
  if (tableCount < 0) RaiseRangeError();
  StreamWriteValue<Integer>(stream, tableCount, SQLMemCode::SaveDatabaseStreamWriteTableCount);
  for (Integer i = 0; i < tableCount; ++i) saveTable(i);
}

void LoadDatabaseStream(TStream& stream, const std::function<void()>& loadTable) {
  const Int64 at = stream.GetPosition();
  const Integer count = StreamReadValue<Integer>(stream, SQLMemCode::LoadDatabaseStreamReadCount);
  if (count < 0 || count > BytesLeft(stream) / kMinTableStreamSize)
    RaiseDamaged(stream, at, 4, SQLMemCode::LoadDatabaseStreamReadCount);
  for (Integer i = 0; i < count; ++i) loadTable();
}

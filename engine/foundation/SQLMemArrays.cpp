/*
 * Growable typed arrays and hash tables built on memory taken from the process memory manager,
 * plus small bit, name and byte helpers. GrowableStorage keeps fixed-size items in one block and
 * grows or shrinks it in steps that double up to a cap; new items always read as zero. The number
 * arrays, the record-ID array and the compressed-block header table sit on top of it and encode
 * each item as little-endian bytes. TSQLMemBitsArray keeps a count of set bits beside its bytes
 * and saves both to a stream. TSQLMemHashArray has a directory of slots, each with a word holding
 * the bucket's entry count and a pointer to its bucket of key and data entries.
 */
#include "engine/foundation/SQLMemArrays.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/Stream.h"

namespace {

// ---- engine memory (every buffer of this unit comes from the process memory manager) ----

Byte* MemGet(Int64 bytes) { return static_cast<Byte*>(MemoryManager().GetMem(bytes)); }

// The block comes back zeroed; GrowableStorage relies on this so that the first items read as zero
// without a memset.
Byte* MemAllocZero(Int64 bytes) { return static_cast<Byte*>(MemoryManager().AllocMem(bytes)); }

void MemRealloc(Byte*& p, bool zeroFill, Int64 bytes) {
  // The manager updates q even when it throws, and p is set from it on both paths, so Resize can
  // compare with the old address and notice a block that moved before the failure.
  void* q = p;
  try {
    MemoryManager().ReallocMem(q, zeroFill, bytes);
  } catch (...) {
    p = static_cast<Byte*>(q);  // the manager tells where the bytes are, even on failure
    throw;
  }
  p = static_cast<Byte*>(q);
}

// Arrays that never held anything never reach the manager, so they may exist before the engine starts.
void MemFree(Byte*& p) {
  if (p == nullptr) return;
  void* q = p;
  // The caller's pointer is cleared before FreeMem, so a FreeMem that throws never leaves the
  // owner holding a freed address that its destructor would free again.
  p = nullptr;
  MemoryManager().FreeMem(q);
}

// Destructors release without raising: a damaged block is reported by the manager's checks when it
// is freed, and a destructor has nobody to report to.
void MemFreeQuietly(Byte*& p) noexcept {
  try {
    MemFree(p);
  } catch (...) {
  }
}

Int64 MemBlockSize(const void* p) { return MemoryManager().GetBlockSize(p); }

// Each header item is the header's bytes followed by an 8-byte Int64 stream position; GetPosition
// and SetPosition address it at offset CompressedBlockHeader::kSize.
constexpr Int64 kHeaderItemSize = CompressedBlockHeader::kSize + 8;  // header, then the position

}  // namespace

// ---------------------------------------------------------------------------------------------
// GrowableStorage

namespace sqlmem_detail {

// The one step value starts both the grow step and the shrink step, which then double on their
// own; initialSize items are allocated and read as zero.
GrowableStorage::GrowableStorage(Int64 itemSize, Int64 initialSize, Int64 step, Int64 maxStep)
    : itemSize_(itemSize), growStep_(step), shrinkStep_(step), maxStep_(maxStep) {
  if (step < 0 || maxStep < 0) RaiseRangeError();
  SetSize(initialSize);
}

GrowableStorage::~GrowableStorage() { MemFreeQuietly(data_); }

void GrowableStorage::SetSize(Int64 n) {
  if (n < 0) RaiseRangeError();
  if (n == 0) {
    MemFree(data_);
    count_ = 0;
    capacity_ = 0;
    return;
  }
  if (n > capacity_) {
    // The step doubles before use and is capped at maxStep. With step 10 and maxStep 10000, the
    // first growth from nothing gives a capacity of 20, the next 60, then 140, until the step
    // reaches 10000.
    const Int64 step = std::min(CheckedMul<Int64>(growStep_, 2), maxStep_);
    const Int64 stepped = CheckedAdd(capacity_, step);
    // A request beyond the stepped capacity gets exactly n items, e.g. capacity 20 and n = 500
    // gives 500.
    const Int64 newCapacity = stepped > n ? stepped : n;
    if (data_ == nullptr) {
      data_ = MemAllocZero(CheckedMul(newCapacity, itemSize_));
      capacity_ = newCapacity;
    } else {
      Resize(newCapacity, true);
    }
    growStep_ = step;
  } else if (n < count_) {
    // Memory is given back only when more than shrinkStep_ items would be spare, and then the
    // block shrinks to exactly n. With capacity 60, shrink step 10 and n = 5, the block becomes 5
    // items and the next shrink needs more than 20 spare.
    if (capacity_ - n > shrinkStep_) {
      const Int64 step = std::min(CheckedMul<Int64>(shrinkStep_, 2), maxStep_);
      Resize(n, false);
      shrinkStep_ = step;
    }
  }
  // Items that come back into use inside the kept storage read as zero, like freshly grown ones.
  if (n > count_) std::memset(data_ + count_ * itemSize_, 0, static_cast<std::size_t>((n - count_) * itemSize_));
  count_ = n;
}

// On failure the capacity and count follow the block only when the data moved; if data_ still
// equals old, the storage is as it was before the call.
void GrowableStorage::Resize(Int64 newCapacity, bool zeroFill) {
  Byte* const old = data_;
  try {
    MemRealloc(data_, zeroFill, CheckedMul(newCapacity, itemSize_));
  } catch (...) {
    // The manager moved the bytes before it found the old block damaged: the new block is ours.
    if (data_ != old) {
      capacity_ = newCapacity;
      count_ = std::min(count_, newCapacity);
    }
    throw;
  }
  capacity_ = newCapacity;
}

// Indexes are checked against the count, not the capacity, so the spare items past the count can't
// be reached.
Byte* GrowableStorage::At(Int64 i) {
  CheckIndex(i, count_);
  return data_ + i * itemSize_;
}

const Byte* GrowableStorage::At(Int64 i) const {
  CheckIndex(i, count_);
  return data_ + i * itemSize_;
}

// Later items move down one place and the capacity stays; the bytes left in the old last item are
// zeroed by SetSize if the count grows over them again.
void GrowableStorage::Delete(Int64 i) {
  CheckIndex(i, count_);
  std::memmove(data_ + i * itemSize_, data_ + (i + 1) * itemSize_,
               static_cast<std::size_t>((count_ - i - 1) * itemSize_));
  --count_;
}

// i equal to the count appends. SetSize grows the count first, then items i onward move up one
// place; the item at i keeps its old bytes for the caller to overwrite. With count 3 and i = 1,
// two items (1 and 2) move to 2 and 3.
void GrowableStorage::InsertGap(Int64 i) {
  if (i < 0 || i > count_) RaiseRangeError();
  SetSize(CheckedAdd<Int64>(count_, 1));
  std::memmove(data_ + (i + 1) * itemSize_, data_ + i * itemSize_,
               static_cast<std::size_t>((count_ - 1 - i) * itemSize_));
}

}  // namespace sqlmem_detail

// ---------------------------------------------------------------------------------------------
// TSQLMemIntegerArray and TSQLMemInt64Array

template <class T>
TSQLMemNumberArray<T>::TSQLMemNumberArray(T initialSize, T step, T maxStep)
    : items_(sizeof(T), initialSize, step, maxStep) {}

template <class T>
void TSQLMemNumberArray<T>::SetSize(T n) {
  items_.SetSize(n);
}

template <class T>
T TSQLMemNumberArray<T>::GetItem(T index) const {
  return LoadValue<T>(items_.At(index));
}

template <class T>
void TSQLMemNumberArray<T>::SetItem(T index, T value) {
  StoreValue(items_.At(index), value);
}

template <class T>
void TSQLMemNumberArray<T>::Append(T value) {
  // The new count is checked in T's own range, so an Integer array raises instead of wrapping past
  // its largest count.
  const T n = CheckedAdd<T>(Count(), 1);
  items_.SetSize(n);
  StoreValue(items_.At(n - 1), value);
}

template <class T>
void TSQLMemNumberArray<T>::Delete(T index) {
  items_.Delete(index);
}

// A linear scan that returns the first matching index, or -1 when the value is absent or the array
// is empty.
template <class T>
T TSQLMemNumberArray<T>::IndexOf(T value) const {
  const T n = Count();
  for (T i = 0; i < n; ++i)
    if (LoadValue<T>(items_.At(i)) == value) return i;
  return -1;
}

template class TSQLMemNumberArray<Integer>;
template class TSQLMemNumberArray<Int64>;

// ---------------------------------------------------------------------------------------------
// Record identifiers

void StoreRecordID(void* dest, const TSQLMemRecordID& id) {
  // Six bytes: RecordNo as four little-endian bytes, then ItemNo as two, whatever the host's byte
  // order; RecordNo 0x01020304 is stored as 04 03 02 01.
  auto* p = static_cast<Byte*>(dest);
  const Cardinal r = static_cast<Cardinal>(id.RecordNo);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<Byte>(r >> (8 * i));
  p[4] = static_cast<Byte>(id.ItemNo);
  p[5] = static_cast<Byte>(id.ItemNo >> 8);
}

// The inverse of StoreRecordID; going through Cardinal keeps a negative RecordNo intact.
TSQLMemRecordID LoadRecordID(const void* src) {
  const auto* p = static_cast<const Byte*>(src);
  Cardinal r = 0;
  for (int i = 0; i < 4; ++i) r |= static_cast<Cardinal>(p[i]) << (8 * i);
  TSQLMemRecordID id;
  id.RecordNo = static_cast<Integer>(r);
  id.ItemNo = static_cast<Word>(p[4] | (p[5] << 8));
  return id;
}

TSQLMemRecordIDArray::TSQLMemRecordIDArray(Integer initialSize, Integer step, Integer maxStep)
    : items_(TSQLMemRecordID::kSize, initialSize, step, maxStep) {}

void TSQLMemRecordIDArray::SetSize(Integer n) { items_.SetSize(n); }

TSQLMemRecordID TSQLMemRecordIDArray::GetItem(Integer index) const { return LoadRecordID(items_.At(index)); }

void TSQLMemRecordIDArray::SetItem(Integer index, const TSQLMemRecordID& id) { StoreRecordID(items_.At(index), id); }

void TSQLMemRecordIDArray::Append(const TSQLMemRecordID& id) {
  const Integer n = CheckedAdd(Count(), 1);
  items_.SetSize(n);
  StoreRecordID(items_.At(n - 1), id);
}

void TSQLMemRecordIDArray::Insert(Integer index, const TSQLMemRecordID& id) {
  // The result is discarded: the call only raises when one more item would overflow an Integer
  // count, before InsertGap touches the storage.
  CheckedAdd(Count(), 1);  // the count stays an Integer
  items_.InsertGap(index);
  StoreRecordID(items_.At(index), id);
}

void TSQLMemRecordIDArray::Delete(Integer index) { items_.Delete(index); }

// Three orders: by RecordNo alone; by ItemNo then RecordNo as unsigned, as if both were one number
// with ItemNo on top; or by RecordNo then ItemNo as a signed 16-bit value, so ItemNo 0xFFFF sorts
// before 0.
int TSQLMemRecordIDArray::CompareItems(const TSQLMemRecordID& a, const TSQLMemRecordID& b) const {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (compareByPageOnly_) return cmp(a.RecordNo, b.RecordNo);
  if (compareAsOneNumber_) {
    const int byItem = cmp(a.ItemNo, b.ItemNo);
    return byItem != 0 ? byItem : cmp(static_cast<Cardinal>(a.RecordNo), static_cast<Cardinal>(b.RecordNo));
  }
  const int byRecord = cmp(a.RecordNo, b.RecordNo);
  return byRecord != 0 ? byRecord : cmp(static_cast<SmallInt>(a.ItemNo), static_cast<SmallInt>(b.ItemNo));
}

// The sorted_ mark is what lets IndexOf use binary search.
void TSQLMemRecordIDArray::Sort() {
  if (Count() > 1) SortRange(0, Count() - 1);
  sorted_ = true;
}

// Quicksort with the middle item as pivot and a Hoare partition: after each swap both indexes move
// on, and the scan repeats until they cross, so every partition shrinks the range. The smaller part
// is sorted by recursion and the larger one by the loop, which keeps the depth logarithmic.
void TSQLMemRecordIDArray::SortRange(Integer lo, Integer hi) {
  while (lo < hi) {
    const TSQLMemRecordID pivot = GetItem(lo + (hi - lo) / 2);
    Integer i = lo;
    Integer j = hi;
    do {
      while (i < hi && CompareItems(GetItem(i), pivot) < 0) ++i;
      while (j > lo && CompareItems(GetItem(j), pivot) > 0) --j;
      if (i <= j) {
        if (i != j) {
          const TSQLMemRecordID t = GetItem(i);
          SetItem(i, GetItem(j));
          SetItem(j, t);
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // A partition that leaves the whole range on one side would never end; it can only come from a
    // comparison that is not an order.
    if (j >= hi || i <= lo)
      SQLMemError(SQLMemCode::RecordIDArraySortRange,
                  "Sorting error in TSQLMemRecordIDArray: Hi = %d, Lo = %d, iHi = %d, iLo = %d, ItemCount = %d",
                  {j, i, hi, lo, Count()});
    // Recursing on the smaller part keeps the stack depth logarithmic; the loop then carries on
    // with the larger part.
    if (j - lo < hi - i) {
      SortRange(lo, j);
      lo = i;
    } else {
      SortRange(i, hi);
      hi = j;
    }
  }
}

// Binary search runs only when the array is marked sorted and has more than 10 items. Its match is
// CompareItems returning 0, so with compareByPageOnly_ any id with the same RecordNo counts; the
// linear path needs full equality.
Integer TSQLMemRecordIDArray::IndexOf(const TSQLMemRecordID& id) const {
  const Integer n = Count();
  if (sorted_ && n > 10) {
    // Binary search for the first item not below id.
    Integer lo = 0;
    Integer hi = n;
    while (lo < hi) {
      const Integer mid = lo + (hi - lo) / 2;
      if (CompareItems(GetItem(mid), id) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    // lo reaches n when id is above every item, which is checked before reading.
    return lo < n && CompareItems(GetItem(lo), id) == 0 ? lo : -1;
  }
  for (Integer i = 0; i < n; ++i)
    if (GetItem(i) == id) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TSQLMemCompressedStreamBlockHeadersArray

TSQLMemCompressedStreamBlockHeadersArray::TSQLMemCompressedStreamBlockHeadersArray()
    : items_(kHeaderItemSize, 0, 10, 10000) {}

void TSQLMemCompressedStreamBlockHeadersArray::SetSize(Int64 n) { items_.SetSize(n); }

void TSQLMemCompressedStreamBlockHeadersArray::Append(const CompressedBlockHeader& header, Int64 position) {
  const Int64 n = CheckedAdd<Int64>(Count(), 1);
  items_.SetSize(n);
  SetHeader(n - 1, header);
  SetPosition(n - 1, position);
}

// Header fields sit at offsets 0, 4, 8 and 12: compressed size, uncompressed size, CRC and next
// offset, read from unaligned bytes.
CompressedBlockHeader TSQLMemCompressedStreamBlockHeadersArray::GetHeader(Int64 index) const {
  const Byte* p = items_.At(index);
  CompressedBlockHeader h;
  h.CompressedSize = LoadValue<Integer>(p);
  h.UncompressedSize = LoadValue<Integer>(p + 4);
  h.Crc32 = LoadValue<Cardinal>(p + 8);
  h.NextOffset = LoadValue<Int64>(p + 12);
  return h;
}

void TSQLMemCompressedStreamBlockHeadersArray::SetHeader(Int64 index, const CompressedBlockHeader& header) {
  Byte* p = items_.At(index);
  StoreValue(p, header.CompressedSize);
  StoreValue(p + 4, header.UncompressedSize);
  StoreValue(p + 8, header.Crc32);
  StoreValue(p + 12, header.NextOffset);
}

Int64 TSQLMemCompressedStreamBlockHeadersArray::GetPosition(Int64 index) const {
  return LoadValue<Int64>(items_.At(index) + CompressedBlockHeader::kSize);
}

void TSQLMemCompressedStreamBlockHeadersArray::SetPosition(Int64 index, Int64 position) {
  StoreValue(items_.At(index) + CompressedBlockHeader::kSize, position);
}

// Positions must ascend. With block positions 0, 100 and 250, position 120 ends with lo = 2 and
// gives block 1; a position before the first block, or an empty array, gives 0.
Int64 TSQLMemCompressedStreamBlockHeadersArray::FindBlock(Int64 position) const {
  // The first block starting after the position, minus one.
  Int64 lo = 0;
  Int64 hi = Count();
  while (lo < hi) {
    const Int64 mid = lo + (hi - lo) / 2;
    if (GetPosition(mid) <= position)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo > 0 ? lo - 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// TSQLMemBitsArray

namespace {

// Each pass clears the lowest set bit, so the loop runs once per set bit; 0b1011 takes three
// passes.
int PopCount(Byte b) {
  int n = 0;
  for (; b != 0; b &= static_cast<Byte>(b - 1)) ++n;
  return n;
}

}  // namespace

TSQLMemBitsArray::~TSQLMemBitsArray() { MemFreeQuietly(data_); }

// The bit count sets the byte count rounded up, 10 bits taking 2 bytes. Growing keeps
// setBitCount_, because new bytes come zeroed and padding bits are kept clear.
void TSQLMemBitsArray::SetSize(Integer n) {
  if (n < 0) RaiseRangeError();
  if (n == 0) {
    MemFree(data_);
    bitCount_ = 0;
    setBitCount_ = 0;
    return;
  }
  const Int64 bytes = (static_cast<Int64>(n) + 7) / 8;
  if (data_ == nullptr)
    data_ = MemAllocZero(bytes);
  else if (bytes != MemBlockSize(data_))
    MemRealloc(data_, true, bytes);
  const bool shrinking = n < bitCount_;
  bitCount_ = n;
  if (shrinking) {
    // Clear the bits past the new end in the last byte, so that growing again brings back clear bits.
    if (n % 8 != 0) data_[bytes - 1] &= static_cast<Byte>((1u << (n % 8)) - 1);
    setBitCount_ = CountSetBits();
  }
}

bool TSQLMemBitsArray::GetBit(Integer index) const {
  if (index < 0 || index >= bitCount_)
    SQLMemError(SQLMemCode::BitsArrayGetBit, "Invalid bit no = %d, number of bits = %d", {index, bitCount_});
  return ::GetBit(index, data_);
}

void TSQLMemBitsArray::SetBit(Integer index, bool value) {
  if (index < 0 || index >= bitCount_)
    SQLMemError(SQLMemCode::BitsArraySetBit, "Invalid bit no = %d, number of bits = %d", {index, bitCount_});
  // Only a real change moves the set-bit count, so setting a bit that is already set leaves it as
  // it is.
  if (::GetBit(index, data_) == value) return;
  ::SetBit(value, index, data_);
  setBitCount_ += value ? 1 : -1;
}

// A byte equal to skip can't hold the value and is passed over whole. The inner scan stops at
// bitCount_, so clear padding bits are never reported when searching for false; with 10 set bits,
// byte 1 is 0x03, only bits 8 and 9 are checked, and the search fails.
bool TSQLMemBitsArray::FindBit(bool value, Integer& index) const {
  const Byte skip = value ? 0x00 : 0xFF;  // a byte that cannot hold the value
  const Int64 bytes = DataSize();
  for (Int64 b = 0; b < bytes; ++b) {
    if (data_[b] == skip) continue;
    const Int64 end = std::min<Int64>(bitCount_, b * 8 + 8);
    for (Int64 i = b * 8; i < end; ++i) {
      if (::GetBit(static_cast<Integer>(i), data_) == value) {
        index = static_cast<Integer>(i);
        return true;
      }
    }
  }
  return false;
}

namespace {

// Exact-size transfers that raise the caller's native code, with the engine's stream messages.
void WriteChecked(TStream& stream, const void* buffer, Integer count, TSQLMemErrorCode code) {
  // The position is taken before writing, so the message tells where the failed block began.
  const Int64 position = stream.GetPosition();
  const Integer written = stream.Write(buffer, count);
  if (written != count)
    SQLMemError(code, "Cannot write to stream. Position = %d, Stream size = %d, Block size = %d, Bytes Write = %d",
                {position, stream.GetSize(), count, written});
}

void RaiseReadError(TStream& stream, Int64 position, Integer count, Integer done, TSQLMemErrorCode code) {
  SQLMemError(code, "Cannot read from stream. Position = %d, Stream size = %d, Block size = %d, Bytes Read = %d",
              {position, stream.GetSize(), count, done});
}

void ReadChecked(TStream& stream, void* buffer, Integer count, TSQLMemErrorCode code) {
  const Int64 position = stream.GetPosition();
  const Integer done = stream.Read(buffer, count);
  if (done != count) RaiseReadError(stream, position, count, done, code);
}

// Little-endian whatever the host, matching ReadInt32.
void WriteInt32(TStream& stream, Integer value, TSQLMemErrorCode code) {
  Byte bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<Byte>(static_cast<Cardinal>(value) >> (8 * i));
  WriteChecked(stream, bytes, 4, code);
}

Integer ReadInt32(TStream& stream, TSQLMemErrorCode code) {
  Byte bytes[4];
  ReadChecked(stream, bytes, 4, code);
  Cardinal v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<Cardinal>(bytes[i]) << (8 * i);
  return static_cast<Integer>(v);
}

}  // namespace

// Layout: bit count, set-bit count, then (bits + 7) / 8 data bytes; an empty array writes only the
// two counts.
void TSQLMemBitsArray::SaveToStream(TStream& stream) const {
  WriteInt32(stream, bitCount_, SQLMemCode::BitsArraySaveToStreamWriteBitCount);
  WriteInt32(stream, setBitCount_, SQLMemCode::BitsArraySaveToStreamWriteSetBitCount);
  if (bitCount_ > 0) WriteChecked(stream, data_, DataSize(), SQLMemCode::BitsArraySaveToStreamWriteDataSize);
}

void TSQLMemBitsArray::LoadFromStream(TStream& stream) {
  const Int64 start = stream.GetPosition();
  const Integer bits = ReadInt32(stream, SQLMemCode::BitsArrayLoadFromStreamReadBits);
  // A negative count is reported as a read failure at the count's own position, start.
  if (bits < 0) RaiseReadError(stream, start, 4, 4, SQLMemCode::BitsArrayLoadFromStreamReadBits);
  const Integer setBits = ReadInt32(stream, SQLMemCode::BitsArrayLoadFromStreamReadSetBits);
  // The stored set-bit count must lie between 0 and the bit count; it is taken as stored rather
  // than counted again from the data.
  if (setBits < 0 || setBits > bits)
    RaiseReadError(stream, start + 4, 4, 4, SQLMemCode::BitsArrayLoadFromStreamReadSetBits);
  const Integer bytes = static_cast<Integer>((Int64{bits} + 7) / 8);
  // Size the array only for data that is really there, so that a damaged count can't claim memory.
  const Int64 dataStart = stream.GetPosition();
  // With 100 bits, 13 bytes must remain after the two counts; a stream with fewer raises before
  // SetSize allocates anything.
  const Int64 available = std::max<Int64>(stream.GetSize() - dataStart, 0);
  if (available < bytes)
    RaiseReadError(stream, dataStart, bytes, static_cast<Integer>(available),
                   SQLMemCode::BitsArrayLoadFromStreamDamaged);
  SetSize(bits);
  if (bits > 0) {
    ReadChecked(stream, data_, bytes, SQLMemCode::BitsArrayLoadFromStreamDamaged);
    // Bits past the end of the last byte mean nothing; keep them clear, as SetSize does.
    if (bits % 8 != 0) data_[bytes - 1] &= static_cast<Byte>((1u << (bits % 8)) - 1);
  }
  setBitCount_ = setBits;
}

// Counting whole bytes is exact only because the padding bits of the last byte are kept clear.
Integer TSQLMemBitsArray::CountSetBits() const {
  Integer n = 0;
  const Integer bytes = DataSize();
  for (Integer b = 0; b < bytes; ++b) n += PopCount(data_[b]);
  return n;
}

// ---------------------------------------------------------------------------------------------
// TSQLMemHashArray

namespace {

constexpr Int64 kSlotWordSize = 4;
// A directory slot is a 4-byte word followed by a bucket pointer; a bucket entry is a 4-byte key
// followed by dataSize_ bytes.
constexpr Int64 kSlotSize = kSlotWordSize + static_cast<Int64>(sizeof(Byte*));  // word, then the bucket's address
constexpr Int64 kKeySize = 4;

}  // namespace

// bits must be 1 to 31: it sets 2^bits slots and leaves 32 - bits low bits of each slot word for
// the entry count.
TSQLMemHashArray::TSQLMemHashArray(Integer dataSize, Integer bits, Integer shift, Integer bucketStep)
    : dataSize_(dataSize), bits_(bits), shift_(shift), bucketStep_(bucketStep) {
  if (bits < 1 || bits >= 32)
    SQLMemError(SQLMemCode::HashArrayCreate, "Error setting Key, invalid KeySize = %d. KeySize should be >= 0 and < %d",
                {bits, 32});
  if (dataSize < 0 || shift < 0 || shift >= 32 || bucketStep < 1) RaiseRangeError();
  entrySize_ = kKeySize + dataSize;
  slotCount_ = Cardinal{1} << bits;
  const Int64 directoryBytes = CheckedMul<Int64>(slotCount_, kSlotSize);
  directory_ = MemAllocZero(directoryBytes);
  bytesTaken_ = directoryBytes;
  // Slot i starts with its index in the high bits and a count part of zero; with bits 8, slot 5
  // starts as 0x05000000.
  for (Cardinal i = 0; i < slotCount_; ++i) StoreValue<Cardinal>(directory_ + i * kSlotSize, i << (32 - bits));
}

// Buckets of empty slots are null, which MemFreeQuietly passes over.
TSQLMemHashArray::~TSQLMemHashArray() {
  if (directory_ == nullptr) return;
  for (Cardinal i = 0; i < slotCount_; ++i) {
    Byte* bucket = Bucket(i);
    MemFreeQuietly(bucket);
  }
  MemFreeQuietly(directory_);
}

Cardinal TSQLMemHashArray::SlotOf(Cardinal key) const {
  // By default the slot is the key shifted right by shift_ and masked to the slot count; with
  // shift 0 and bits 8, key 0x1234 goes to slot 0x34. A custom rule's result is range-checked too.
  const Cardinal slot = rules_.SlotOfKey ? rules_.SlotOfKey(key) : (key >> shift_) & (slotCount_ - 1);
  if (slot >= slotCount_) RaiseRangeError();
  return slot;
}

Cardinal TSQLMemHashArray::CountPartOf(Cardinal word) const {
  if (rules_.CountPart) return rules_.CountPart(word);
  // The low 32 - bits bits hold the number of entries minus one; a slot with no bucket has none,
  // whatever they say.
  return word & ((Cardinal{1} << (32 - bits_)) - 1);
}

Cardinal TSQLMemHashArray::WithCountPart(Cardinal word, Cardinal countPart) const {
  if (rules_.SetCountPart) return rules_.SetCountPart(word, countPart);
  const Cardinal mask = (Cardinal{1} << (32 - bits_)) - 1;
  if (countPart > mask)
    SQLMemError(SQLMemCode::HashArrayWithCountPart, "Invalid count = %d, max count = %d",
                {static_cast<Int64>(countPart) + 1, Int64{mask} + 1});
  return (word & ~mask) | countPart;
}

Cardinal TSQLMemHashArray::SlotWord(Cardinal slot) const {
  if (slot >= slotCount_) RaiseRangeError();
  return LoadValue<Cardinal>(directory_ + slot * kSlotSize);
}

Byte* TSQLMemHashArray::Bucket(Cardinal slot) const { return LoadValue<Byte*>(directory_ + slot * kSlotSize + kSlotWordSize); }

void TSQLMemHashArray::SetSlot(Cardinal slot, Cardinal word, Byte* bucket) {
  StoreValue(directory_ + slot * kSlotSize, word);
  StoreValue(directory_ + slot * kSlotSize + kSlotWordSize, bucket);
}

// Returns true when the key was added and false when it was already there, leaving the stored data
// untouched. A null data pointer stores zero bytes.
bool TSQLMemHashArray::FindOrAdd(Cardinal key, const void* data) {
  if (data != nullptr && dataSize_ < 1)
    SQLMemError(SQLMemCode::HashArrayFindOrAddInvalidDataSize, "Invalid data size = %d", {dataSize_});
  const Cardinal slot = SlotOf(key);
  const Cardinal word = SlotWord(slot);
  Byte* bucket = Bucket(slot);
  auto storeEntry = [&](Byte* entry) {
    StoreValue(entry, key);
    if (dataSize_ > 0) {
      if (data != nullptr)
        std::memcpy(entry + kKeySize, data, static_cast<std::size_t>(dataSize_));
      else
        std::memset(entry + kKeySize, 0, static_cast<std::size_t>(dataSize_));
    }
  };

  if (bucket == nullptr) {
    const Int64 bytes = CheckedMul<Int64>(bucketStep_, entrySize_);
    // A new bucket takes room for bucketStep_ entries and is not zeroed; only entries below the
    // count are ever read.
    bucket = MemGet(bytes);
    storeEntry(bucket);
    SetSlot(slot, WithCountPart(word, 0), bucket);
    bytesTaken_ += bytes;
    ++slotsUsed_;
    ++entriesStored_;
    return true;
  }

  const Int64 n = Int64{CountPartOf(word)} + 1;
  for (Int64 i = 0; i < n; ++i)
    if (LoadValue<Cardinal>(bucket + i * entrySize_) == key) return false;

  // The count part holds at most maxCount - 1, meaning maxCount entries, so a bucket already
  // holding maxCount entries can't take one more.
  const Int64 maxCount = Int64{1} << (32 - bits_);
  if (n >= maxCount)
    SQLMemError(SQLMemCode::HashArrayFindOrAddBucketFull, "Invalid count = %d, max count = %d", {n + 1, maxCount});
  const Int64 needed = CheckedMul(n + 1, entrySize_);
  // The manager's block size may exceed what was asked, so the bucket grows, by bucketStep_
  // entries, only when the real block is too small.
  const Int64 blockSize = MemBlockSize(bucket);
  if (blockSize < needed) {
    const Int64 grown = CheckedAdd(blockSize, CheckedMul<Int64>(bucketStep_, entrySize_));
    MemRealloc(bucket, false, grown);
    SetSlot(slot, word, bucket);
    bytesTaken_ += grown - blockSize;
    ++bucketEnlargements_;
  }
  storeEntry(bucket + n * entrySize_);
  // The count part becomes n, the new entry count minus one, keeping the slot's high bits.
  SetSlot(slot, WithCountPart(word, static_cast<Cardinal>(n)), bucket);
  ++entriesStored_;
  return true;
}

bool TSQLMemHashArray::Find(Cardinal key, void* data) const {
  const Cardinal slot = SlotOf(key);
  const Byte* bucket = Bucket(slot);
  if (bucket == nullptr) return false;
  // Only the entries below the count are compared; a found entry's data is copied out when data is
  // given.
  const Int64 n = Int64{CountPartOf(SlotWord(slot))} + 1;
  for (Int64 i = 0; i < n; ++i) {
    const Byte* entry = bucket + i * entrySize_;
    if (LoadValue<Cardinal>(entry) != key) continue;
    if (data != nullptr && dataSize_ > 0) std::memcpy(data, entry + kKeySize, static_cast<std::size_t>(dataSize_));
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool GetBit(Integer index, const void* buffer) {
  if (index < 0) RaiseRangeError();
  // Bits run from the lowest bit of each byte: index 10 is bit 2 of byte 1. Only the lower bound
  // is checked; the buffer's size is the caller's.
  return (static_cast<const Byte*>(buffer)[index / 8] >> (index % 8)) & 1;
}

void SetBit(bool value, Integer index, void* buffer) {
  if (index < 0) RaiseRangeError();
  Byte& b = static_cast<Byte*>(buffer)[index / 8];
  const Byte mask = static_cast<Byte>(1u << (index % 8));
  b = value ? static_cast<Byte>(b | mask) : static_cast<Byte>(b & ~mask);
}

AnsiString MakeUniqueName(std::string_view base) {
  const Cardinal r1 = os::RandomInt(2147483647);
  const Cardinal t1 = os::TickCount();
  const Cardinal r2 = os::RandomInt(2147483647);
  const Cardinal t2 = os::TickCount();
  // Two random numbers and two tick counts are XORed into one number; the thread id is appended
  // after a dash, giving base, number, "-", thread.
  const Cardinal number = r2 ^ (r1 ^ t1) ^ t2;
  const auto thread = static_cast<Cardinal>(os::CurrentThreadId());
  return AnsiString(base) + std::to_string(number) + "-" + std::to_string(thread);
}

void BurnString(AnsiString& s) {
  if (s.empty()) return;
  // Through a volatile pointer, so the compiler can't drop the stores to a buffer about to be emptied.
  volatile char* p = s.data();
  // Each byte is overwritten with 0xFF before the string is emptied.
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = static_cast<char>(0xFF);
  s.clear();
}

Cardinal MixInt32Bytes(Cardinal a, Cardinal b, Cardinal mode) {
  // For each mode, the byte of b mixed into result bytes 3, 2, 1 and 0.
  static constexpr Byte kPick[12][4] = {
      {0, 1, 2, 3}, {0, 3, 1, 2}, {3, 1, 2, 0}, {2, 3, 1, 0}, {2, 0, 3, 1}, {2, 1, 0, 3},
      {3, 0, 2, 1}, {1, 3, 0, 2}, {1, 0, 3, 2}, {0, 3, 2, 1}, {2, 1, 3, 0}, {1, 0, 2, 3},
  };
  // The mode wraps modulo 12, so any mode picks a row; mode 12 acts as mode 0.
  const Byte* pick = kPick[mode % 12];
  Cardinal mixed = 0;
  for (int k = 3; k >= 0; --k) {
    const Cardinal bByte = (b >> (8 * pick[3 - k])) & 0xFF;
    mixed |= bByte << (8 * k);
  }
  // Result byte k takes b's byte numbered pick[3 - k], and the whole is XORed into a, so mixing
  // the result again with the same b and mode gives a back.
  return a ^ mixed;
}

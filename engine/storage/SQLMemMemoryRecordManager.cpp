/*
 * Stores the fixed-size records of an in-memory table in one contiguous slot array, with a bit map
 * in which a set bit marks a free slot. Appends always go to the next unused slot number, and
 * deletes only set bits and tighten the MinSlot..MaxSlot bounds that limit every scan. A dense
 * flag, taken from a loaded stream and cleared by any delete, lets the conversions between record
 * numbers and slots skip the map. A load runs LoadFromStream for the slot bookkeeping, then
 * LoadRecord once per record in order, then CheckLoadedSlots.
 */
#include "engine/storage/SQLMemMemoryRecordManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/storage/SQLMemPageManager.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {

// Number of zero bits in each byte value: a clear bit in the free map is a used slot, so this
// gives the used slots of one map byte (0xF0 gives 4). Built at compile time.
constexpr std::array<Byte, 256> kUsedBitsPerByte = [] {
  std::array<Byte, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int zeros = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((v & (1 << bit)) == 0) ++zeros;
    table[static_cast<std::size_t>(v)] = static_cast<Byte>(zeros);
  }
  return table;
}();

// Map bytes for a capacity, rounded up (capacity 10 gives 2). The value is widened to Int64 so
// that the +7 cannot overflow near the Integer maximum.
Integer BitmapBytes(Integer capacity) { return static_cast<Integer>((Int64{capacity} + 7) / 8); }

}  // namespace

Byte TSQLMemMemoryRecordManager::UsedBitsPerByte(Byte value) { return kUsedBitsPerByte[value]; }

// A zero size is reported as an invalid record size and a negative one as a range error. The store
// starts empty and grows on the first append.
TSQLMemMemoryRecordManager::TSQLMemMemoryRecordManager(TSQLMemMemoryRecordTable* table, Integer allocBy,
                                                       Integer recordSize)
    : table_(table), allocBy_(allocBy) {
  if (recordSize == 0) SQLMemError(SQLMemCode::MemoryRecordManagerCreateInvalidRecordSize, SQLMemInvalidRecordSize);
  if (recordSize < 0) RaiseRangeError();
  recordSize_ = recordSize;
  recordLock_ = std::make_unique<TSQLMemReadWriteThreadSyncByCriticalSections>();
  recordLock_->SetOwner(this, "TSQLMemMemoryRecordManager");
}

TSQLMemMemoryRecordManager::~TSQLMemMemoryRecordManager() = default;

// Frees the slot array and the map, and numbering restarts at slot 0. The session id is not used.
void TSQLMemMemoryRecordManager::EmptyRecords(Integer /*sessionId*/) {
  recordCount_ = 0;
  SetCapacity(0);
  minSlot_ = maxSlot_ = 0;
  nextSlot_ = 0;
}

// Keeps every map bit from the capacity to the end of the last byte set (free), which the per-byte
// counts in RecordNoToSlot and SlotToRecordNo rely on. Example: growing from 10 to 20 slots fills
// the third byte with 0xFF, and the loop frees slots 10..15 of the second byte.
void TSQLMemMemoryRecordManager::SetCapacity(Integer n) {
  if (n < 0) RaiseRangeError();
  if (n == 0) {
    slots_.Free();
    freeBits_.Free();
    capacity_ = 0;
    return;
  }
  // The product is checked, so n times the record size cannot wrap before the resize.
  const Int64 slotBytes = CheckedMul<Int64>(n, recordSize_);
  slots_.Resize(slotBytes);
  const Integer oldBytes = BitmapBytes(capacity_);
  const Integer newBytes = BitmapBytes(n);
  freeBits_.Resize(newBytes);
  // Slots beyond the old capacity hold no record yet: their bits (also those in the old last byte)
  // start free, so neither a record number nor an existence test ever counts them.
  if (newBytes > oldBytes) std::memset(freeBits_.Get() + oldBytes, 0xFF, static_cast<std::size_t>(newBytes - oldBytes));
  for (Integer slot = capacity_; slot < n && slot < oldBytes * 8; ++slot) SetBit(true, slot, freeBits_.Get());
  capacity_ = n;
}

bool TSQLMemMemoryRecordManager::SlotIsFree(Integer slot) const {
  CheckIndex(slot, capacity_);
  return GetBit(slot, freeBits_.Get());
}

const Byte* TSQLMemMemoryRecordManager::SlotData(Integer slot) const {
  CheckIndex(slot, capacity_);
  return Slot(slot);
}

Byte* TSQLMemMemoryRecordManager::Slot(Integer slot) const {
  return slots_.Get() + static_cast<std::ptrdiff_t>(slot) * recordSize_;
}

void TSQLMemMemoryRecordManager::SetFree(Integer slot, bool isFree) { SetBit(isFree, slot, freeBits_.Get()); }

// There is no index check: a slot outside MinSlot..MaxSlot is answered false before the map is
// read, and while records exist both bounds lie within the capacity.
bool TSQLMemMemoryRecordManager::IsUsed(Integer slot) const {
  return recordCount_ > 0 && slot >= minSlot_ && slot <= maxSlot_ && !GetBit(slot, freeBits_.Get());
}

// Example: a 100-byte record gives 4294967295 / 100 = 42949672 slots, which is below the Integer
// maximum.
Int64 TSQLMemMemoryRecordManager::MaxCapacity() const {
  const Int64 bySize = Int64{std::numeric_limits<Cardinal>::max()} / recordSize_;
  return bySize < std::numeric_limits<Integer>::max() ? bySize : std::numeric_limits<Integer>::max();
}

// With no capacity yet or no positive allocBy, the capacity becomes the larger of allocBy and
// needed. Otherwise, example: capacity 1000 and slot 1000 give needed 1001. With a step S below
// 500 slots, minimal is 1000 + S, and 1500 is tried first; if that allocation raises, minimal is
// used.
void TSQLMemMemoryRecordManager::GrowFor(Integer slot) {
  const Int64 needed = CheckedAdd<Int64>(slot, 1);
  if (allocBy_ <= 0 || capacity_ == 0) {
    SetCapacity(CheckedCast<Integer>(allocBy_ > needed ? Int64{allocBy_} : needed));
    return;
  }
  Int64 step = GetAllocationStep(CheckedMul<Int64>(needed, recordSize_)) / recordSize_;
  const Int64 minimal = std::max<Int64>(Int64{capacity_} + step, needed);
  const Int64 geometric = std::min(std::max<Int64>(Int64{capacity_} + capacity_ / 2, minimal), MaxCapacity());
  if (geometric > minimal) {
    try {
      SetCapacity(static_cast<Integer>(geometric));
      return;
    } catch (const Exception&) {
      // The limit (or the system) refuses the larger block: the step alone may still fit.
    }
  }
  SetCapacity(CheckedCast<Integer>(minimal));
}

// Grows once to nextSlot plus count ahead of a bulk append. Counts that are already covered or
// that exceed MaxCapacity are ignored, and any failure is swallowed.
void TSQLMemMemoryRecordManager::ReserveRecords(Int64 count) noexcept {
  if (count <= 0) return;
  try {
    const Int64 wanted = Int64{nextSlot_} + count;
    if (wanted <= capacity_ || wanted > MaxCapacity()) return;
    SetCapacity(static_cast<Integer>(wanted));
  } catch (...) {
    // A hint: the appends grow the store as they go.
  }
}

// Because records always go to nextSlot_, a slot number is not handed out again until the store is
// emptied or reloaded. The successor is computed before anything changes, so an overflow or a
// failed growth returns false with the store untouched.
bool TSQLMemMemoryRecordManager::AppendRecord(const Byte* recordBuffer, TSQLMemRecordID& recordId,
                                              Integer /*sessionId*/) {
  if (recordBuffer == nullptr) return false;
  try {
    const Integer slot = nextSlot_;
    const Integer next = CheckedAdd(slot, 1);
    if (slot >= capacity_) GrowFor(slot);
    std::memcpy(Slot(slot), recordBuffer, static_cast<std::size_t>(recordSize_));
    SetFree(slot, false);
    if (recordCount_ == 0 || slot < minSlot_) minSlot_ = slot;
    if (recordCount_ == 0 || slot > maxSlot_) maxSlot_ = slot;
    recordCount_ = CheckedAdd<Int64>(recordCount_, 1);
    nextSlot_ = next;
    recordId = TSQLMemRecordID{slot, 0};
    return true;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool TSQLMemMemoryRecordManager::UpdateRecord(const Byte* recordBuffer, const TSQLMemRecordID& recordId,
                                              Integer /*sessionId*/) {
  // A freed slot still holds the deleted record's bytes, BLOB references included; writing into it
  // would free those blocks a second time and report success for a record nobody can see.
  const Integer slot = recordId.RecordNo;
  if (recordBuffer == nullptr || !IsUsed(slot)) return false;
  try {
    Byte* stored = Slot(slot);
    // BLOBs that only the old bytes referenced are freed before the copy, and the new bytes'
    // references are then marked as stored.
    const bool hasBLOBs = table_ != nullptr && table_->HasBLOBFields();
    if (hasBLOBs) table_->FreeReplacedBLOBs(stored, recordBuffer);
    // memmove also allows recordBuffer to be the stored slot itself.
    std::memmove(stored, recordBuffer, static_cast<std::size_t>(recordSize_));
    if (hasBLOBs) table_->MarkStoredBLOBs(stored);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TSQLMemMemoryRecordManager::DeleteRecord(const TSQLMemRecordID& recordId, Integer sessionId) {
  const Integer slot = recordId.RecordNo;
  if (!IsUsed(slot)) return false;
  try {
    // A freed slot breaks the rule slot = record number - 1, so the dense shortcut is dropped.
    dense_ = 0;
    if (recordCount_ == 1) {
      // The memory goes, the numbering does not: a later record never takes this one's id.
      const Integer next = nextSlot_;
      EmptyRecords(sessionId);
      nextSlot_ = next;
      return true;
    }
    // The slot is freed before the bounds move, so NextUsed and PriorUsed skip it. At least one
    // record remains, so each finds one.
    SetFree(slot, true);
    recordCount_ -= 1;
    if (slot == minSlot_) minSlot_ = NextUsed(slot);
    if (slot == maxSlot_) maxSlot_ = PriorUsed(slot);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TSQLMemMemoryRecordManager::RecordExists(const TSQLMemRecordID& recordId, Integer /*sessionId*/) {
  return IsUsed(recordId.RecordNo);
}

// Scans from the later of from+1 and MinSlot up to MaxSlot, returning -1 when none is used. from
// is Int64, so from+1 cannot overflow at the Integer maximum.
Integer TSQLMemMemoryRecordManager::NextUsed(Int64 from) const {
  for (Int64 slot = from + 1 < minSlot_ ? minSlot_ : from + 1; slot <= maxSlot_; ++slot)
    if (!GetBit(static_cast<Integer>(slot), freeBits_.Get())) return static_cast<Integer>(slot);
  return -1;
}

// Mirrors NextUsed, scanning down from the earlier of from-1 and MaxSlot to MinSlot.
Integer TSQLMemMemoryRecordManager::PriorUsed(Int64 from) const {
  for (Int64 slot = from - 1 > maxSlot_ ? maxSlot_ : from - 1; slot >= minSlot_; --slot)
    if (!GetBit(static_cast<Integer>(slot), freeBits_.Get())) return static_cast<Integer>(slot);
  return -1;
}

// Copies the slot into the caller's buffer. A null buffer raises an error rather than setting a
// result.
void TSQLMemMemoryRecordManager::CopyOut(Integer slot, TSQLMemNavigationRequest& request) const {
  if (request.RecordBuffer == nullptr)
    SQLMemError(SQLMemCode::MemoryRecordManagerCopyOutErrorRetrievingRecord, SQLMemErrorRetrievingRecord);
  std::memmove(request.RecordBuffer, Slot(slot), static_cast<std::size_t>(recordSize_));
  request.RecordId = TSQLMemRecordID{slot, 0};
  request.Result = nrFound;
}

// Entering from the First end, ndNext yields the lowest used slot and clears First, ndPrior gives
// nrBeforeFirst, and any other direction gives nrNotFound. The Last end mirrors this with MaxSlot.
void TSQLMemMemoryRecordManager::EnterFromEnd(TSQLMemNavigationRequest& request) const {
  const bool fromFirst = request.First != 0;
  const Byte inward = fromFirst ? ndNext : ndPrior;
  if (request.Direction == inward) {
    CopyOut(fromFirst ? minSlot_ : maxSlot_, request);
    (fromFirst ? request.First : request.Last) = 0;
  } else if (request.Direction == (fromFirst ? ndPrior : ndNext)) {
    request.Result = fromFirst ? nrBeforeFirst : nrAfterLast;
  } else {
    request.Result = nrNotFound;
  }
}

void TSQLMemMemoryRecordManager::NavigateRecord(TSQLMemNavigationRequest& request) {
  // An empty store answers nrAfterLast whatever the direction.
  if (recordCount_ == 0) {
    request.Result = nrAfterLast;
    return;
  }
  if (request.First != 0 || request.Last != 0) {
    EnterFromEnd(request);
    return;
  }
  const Integer from = request.RecordId.RecordNo;
  switch (request.Direction) {
    case ndCurrent:
      // A current slot that is no longer used is passed as -1, with nrNotFound as the fallback
      // result.
      CopyOutOr(IsUsed(from) ? from : -1, request, nrNotFound);
      return;
    case ndNext:
      CopyOutOr(NextUsed(from), request, nrAfterLast);
      return;
    case ndPrior:
      CopyOutOr(PriorUsed(from), request, nrBeforeFirst);
      return;
    default:
      request.Result = nrNotFound;
  }
}

Int64 TSQLMemMemoryRecordManager::GetRecordNo(const TSQLMemRecordID& recordId, Integer /*sessionId*/) {
  const Integer slot = recordId.RecordNo;
  if (recordCount_ == 0 || slot < minSlot_ || slot > maxSlot_) return -1;
  if (recordCount_ == 1) return 1;
  // The records spread evenly over MinSlot..MaxSlot: exact when there is no gap (count = span), an
  // interpolation otherwise; O(1) because the search only weighs candidate positions with it.
  const Int64 span = Int64{maxSlot_} - minSlot_ + 1;
  // Example: MinSlot 10, MaxSlot 19, five records and slot 14 give span 10 and 4 * 5 / 10 + 1 = 3.
  // With no gaps (MinSlot 0, MaxSlot 9, ten records), slot 4 gives exactly 5.
  const Int64 estimate = (Int64{slot} - minSlot_) * recordCount_ / span + 1;
  return estimate > recordCount_ ? recordCount_ : estimate;
}

// n counts used slots from 0, and n equal to the record count maps to one past MaxSlot. Whole map
// bytes are skipped by their used counts, then the bits of the stopping byte are walked. Example:
// with byte 0 = 0xF0 and slots 8 and 9 used, n = 5 skips byte 0 (running 4), passes slot 8
// (running 5) and returns 9.
Int64 TSQLMemMemoryRecordManager::RecordNoToSlot(Int64 n) const {
  if (n < 0 || n > recordCount_) return -1;
  if (dense_ != 0) return n;
  if (n == recordCount_) return recordCount_ == 0 ? 0 : Int64{maxSlot_} + 1;
  const Integer bytes = BitmapBytes(capacity_);
  Int64 running = 0;
  Integer byteIndex = 0;
  while (byteIndex < bytes && running + kUsedBitsPerByte[freeBits_.Get()[byteIndex]] <= n) {
    running += kUsedBitsPerByte[freeBits_.Get()[byteIndex]];
    ++byteIndex;
  }
  // Running off the end of the map means the record count and the map disagree.
  if (byteIndex >= bytes)
    SQLMemError(SQLMemCode::MemoryRecordManagerRecordNoToSlotInvalidBitNo, SQLMemInvalidBitNo,
                {Int64{byteIndex} * 8, capacity_});
  for (Integer bit = 0; bit < 8; ++bit) {
    const Integer slot = byteIndex * 8 + bit;
    if (slot >= capacity_) break;
    if (!GetBit(slot, freeBits_.Get())) {
      if (running == n) return slot;
      ++running;
    }
  }
  SQLMemError(SQLMemCode::MemoryRecordManagerRecordNoToSlotInvalidBitNo, SQLMemInvalidBitNo,
              {Int64{byteIndex} * 8, capacity_});
}

// Counts the used slots from 0 through slot, whole bytes by table and the rest bit by bit. For a
// used slot this is its 1-based position: in the example above, slot 9 gives 4 + 2 = 6. A dense
// store gives slot + 1 directly.
Int64 TSQLMemMemoryRecordManager::SlotToRecordNo(Int64 slot) const {
  if (slot < 0 || slot >= capacity_) return -1;
  if (dense_ != 0) return slot + 1;
  const Integer last = static_cast<Integer>(slot);
  Int64 count = 0;
  const Integer wholeBytes = (last + 1) / 8;
  for (Integer i = 0; i < wholeBytes; ++i) count += kUsedBitsPerByte[freeBits_.Get()[i]];
  for (Integer s = wholeBytes * 8; s <= last; ++s)
    if (!GetBit(s, freeBits_.Get())) ++count;
  return count;
}

// Writes only the slot bookkeeping: capacity, the dense byte, MinSlot, MaxSlot, then the map when
// there is one. The record bytes are not written here.
void TSQLMemMemoryRecordManager::SaveToStream(TStream& stream) {
  using namespace sqlmem_page_stream;
  WriteInt32(stream, capacity_, SQLMemCode::MemoryRecordManagerWriteCapacity);
  StreamWriteChecked(&dense_, 1, stream, SQLMemCode::MemoryRecordManagerWriteDense);
  WriteInt32(stream, minSlot_, SQLMemCode::MemoryRecordManagerWriteMinSlot);
  WriteInt32(stream, maxSlot_, SQLMemCode::MemoryRecordManagerWriteMaxSlot);
  if (capacity_ > 0)
    StreamWriteChecked(freeBits_.Get(), BitmapBytes(capacity_), stream,
                       SQLMemCode::TableStreamInvalidRecordCountSlotMap);
}

void TSQLMemMemoryRecordManager::LoadFromStream(TStream& stream) {
  using namespace sqlmem_page_stream;
  // The store is emptied first. The record count stays zero here, and LoadRecord brings the
  // records in and counts them.
  EmptyRecords(-2);
  const Int64 capacityAt = stream.GetPosition();
  const Integer capacity = ReadInt32(stream, SQLMemCode::MemoryRecordManagerReadCapacity);
  Byte dense = 0;
  StreamReadChecked(&dense, 1, stream, SQLMemCode::MemoryRecordManagerReadDense);
  const Int64 minAt = stream.GetPosition();
  const Integer minSlot = ReadInt32(stream, SQLMemCode::MemoryRecordManagerReadMinSlot);
  const Int64 maxAt = stream.GetPosition();
  const Integer maxSlot = ReadInt32(stream, SQLMemCode::MemoryRecordManagerReadMaxSlot);
  // The map follows at once, so a capacity whose map the stream cannot hold is damage, not a size to
  // allocate.
  if (capacity < 0 || BitmapBytes(capacity) > BytesLeft(stream))
    RaiseDamagedField(stream, capacityAt, 4, SQLMemCode::MemoryRecordManagerReadCapacity);
  // MinSlot and MaxSlot must lie within the capacity with MinSlot <= MaxSlot, and both must be
  // zero when the capacity is zero.
  if (minSlot < 0 || (capacity > 0 ? minSlot >= capacity : minSlot != 0))
    RaiseDamagedField(stream, minAt, 4, SQLMemCode::MemoryRecordManagerReadMinSlot);
  if (maxSlot < minSlot || (capacity > 0 ? maxSlot >= capacity : maxSlot != 0))
    RaiseDamagedField(stream, maxAt, 4, SQLMemCode::MemoryRecordManagerReadMaxSlot);
  SetCapacity(capacity);
  if (capacity > 0) {
    const Integer bytes = BitmapBytes(capacity);
    StreamReadChecked(freeBits_.Get(), bytes, stream, SQLMemCode::MemoryRecordManagerReadFreeBits);
    // Bits past the capacity carry no meaning in the stream; in memory they are free.
    for (Integer slot = capacity; slot < bytes * 8; ++slot) SetBit(true, slot, freeBits_.Get());
  }
  dense_ = dense;
  minSlot_ = minSlot;
  maxSlot_ = maxSlot;
}

// Places one loaded record. slot is the cursor, negative on the first call, and the calls must
// follow LoadFromStream directly. A dense store takes the next slot in turn and marks it used.
// Otherwise the next used bit of the loaded map decides, tracked across calls in loadByte_ and
// loadBit_.
void TSQLMemMemoryRecordManager::LoadRecord(Byte* recordBuffer, Int64& slot) {
  const Integer bytes = BitmapBytes(capacity_);
  Int64 next = slot < 0 ? 0 : slot + 1;
  if (dense_ == 0) {
    // Steps the load cursor bit by bit, past the slots that the map marks free.
    if (slot < 0) {
      loadByte_ = 0;
      loadBit_ = 0;
    } else if (++loadBit_ > 7) {
      loadBit_ = 0;
      ++loadByte_;
    }
    for (;;) {
      if (loadByte_ >= bytes)
        SQLMemError(SQLMemCode::MemoryRecordManagerInvalidRecordNo, SQLMemInvalidRecordNo, {loadByte_});
      if (!GetBit(loadByte_ * 8 + loadBit_, freeBits_.Get())) break;
      if (++loadBit_ > 7) {
        loadBit_ = 0;
        ++loadByte_;
      }
    }
    next = Int64{loadByte_} * 8 + loadBit_;
  }
  // Either way, the slot must lie within the loaded capacity.
  if (next >= capacity_)
    SQLMemError(SQLMemCode::MemoryRecordManagerLoadRecordInvalidRecordNo, SQLMemInvalidRecordNo, {capacity_});
  std::memcpy(Slot(static_cast<Integer>(next)), recordBuffer, static_cast<std::size_t>(recordSize_));
  if (dense_ != 0) SetFree(static_cast<Integer>(next), false);
  slot = next;
  recordCount_ = CheckedAdd<Int64>(recordCount_, 1);
  // Later appends go past every loaded slot.
  nextSlot_ = std::max(nextSlot_, static_cast<Integer>(next + 1));
}

// Run after the last LoadRecord. The used bits must match the record count, and the first and last
// used slots must match MinSlot and MaxSlot. The error carries the first stored figure that
// disagrees, and an empty store is not checked.
void TSQLMemMemoryRecordManager::CheckLoadedSlots() const {
  if (recordCount_ == 0) return;
  Int64 used = 0;
  Integer first = -1;
  Integer last = -1;
  for (Integer slot = 0; slot < capacity_; ++slot) {
    if (GetBit(slot, freeBits_.Get())) continue;
    if (first < 0) first = slot;
    last = slot;
    ++used;
  }
  if (used != recordCount_ || first != minSlot_ || last != maxSlot_)
    SQLMemError(SQLMemCode::MemoryRecordManagerInvalidRecordNo, SQLMemInvalidRecordNo,
                {used != recordCount_ ? recordCount_ : Int64{first != minSlot_ ? minSlot_ : maxSlot_}});
}

// What a cursor that needs filtering sees of its table, and where the records streamed to it stand.
// The view is a bitmap of the records the cursor's range and filters chose, built on demand
// (TSQLMemTableData::BuildFilterBitmap) and in step with the table's records as they were then. A
// cursor whose key conditions bound one index streams its records from that index instead
// (TSQLMemTableData::MoveStreamedCursor): the walk remembers the record it showed last, under which
// records stamp and from which index, so that the next move steps on from it. Whatever changes what
// the cursor sees (its key conditions, its filters, the end of a run) forgets both at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/SQLMemRecordBitmap.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemCursorView {
 public:
  // The records the view chose; nil until the cursor opens on a table. It stays with the table object
  // it was made for (ServesTable) while only its content is forgotten.
  std::unique_ptr<TSQLMemRecordBitmap> Bitmap;
  // The bitmap where it is built, nil where the next move builds (or streams) anew.
  TSQLMemRecordBitmap* Built() const { return Bitmap != nullptr && Bitmap->Active() ? Bitmap.get() : nullptr; }
  // The table's records stamp the bitmap was last built under by a visit of the records (0: none): a
  // reader that takes the cursor over finds the view in step while the stamp is the table's.
  std::uint64_t BuiltStamp() const { return builtStamp_; }
  void BuiltUnder(std::uint64_t recordsStamp) { builtStamp_ = recordsStamp; }

  // The next move builds the view anew and starts its walk again; the bitmap object stays.
  void Forget() noexcept {
    walk_.Valid = false;
    if (Bitmap != nullptr) Bitmap->SetActive(false);
  }
  // The cursor closes: nothing of the view is kept.
  void Clear() noexcept {
    Bitmap.reset();
    walk_ = {};
    builtStamp_ = 0;
  }

  // ---- the streamed walk ----
  // Where the walk stands: the record the last move showed, under the table's records stamp then, from
  // which index and in which order of the cursor (its current index then).
  struct TWalkPlace {
    bool Valid = false;
    TSQLMemRecordID RecordId;
    std::uint64_t Stamp = 0;
    Integer IndexId = -1;
    Integer OrderIndexId = -1;
  };
  // Whether the walk showed recordId last, with the records as stamp says.
  bool Showed(const TSQLMemRecordID& recordId, std::uint64_t stamp) const {
    return walk_.Valid && walk_.Stamp == stamp && walk_.RecordId == recordId;
  }
  // The index a move from recordId streams on in, where the walk showed it last under stamp in the
  // cursor's order orderIndexId; -1 otherwise.
  Integer WalksOnFrom(const TSQLMemRecordID& recordId, std::uint64_t stamp, Integer orderIndexId) const {
    return Showed(recordId, stamp) && walk_.OrderIndexId == orderIndexId ? walk_.IndexId : -1;
  }
  void Show(const TSQLMemRecordID& recordId, std::uint64_t stamp, Integer indexId, Integer orderIndexId) {
    walk_ = {true, recordId, stamp, indexId, orderIndexId};
  }
  void EndWalk() noexcept { walk_.Valid = false; }
  // The buffer the walk reads records into, of at least size bytes; it holds the record shown last.
  Byte* WalkBuffer(std::size_t size) {
    if (walkBuffer_.size() < size) walkBuffer_.resize(size);
    return walkBuffer_.data();
  }
  // The place, for whoever moves the cursor on its own and puts it back where it stood.
  const TWalkPlace& Place() const { return walk_; }
  void PutBack(const TWalkPlace& place) { walk_ = place; }

 private:
  TWalkPlace walk_;
  std::vector<Byte> walkBuffer_;
  std::uint64_t builtStamp_ = 0;
};

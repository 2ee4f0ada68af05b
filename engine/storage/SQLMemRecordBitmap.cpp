/*
 * Keeps the list of record ids that passed a cursor's filter and answers position and navigation
 * questions over it. AddRecord appends ids from a scan and keeps the list marked sorted while they
 * arrive ascending, so look-ups may bisect it. lastId_ holds the highest id appended so far and
 * guards each later append. A lower id, or any InsertRecord, clears the sorted mark. Positions
 * given out are 1-based over the list's 0-based indices.
 */
#include "engine/storage/SQLMemRecordBitmap.h"

#include <algorithm>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "vcl/rtl/CheckedInt.h"

namespace {

constexpr Integer kInitialStep = 10;
constexpr Integer kInitialMaxStep = 1000;

// The table's kind fixes how the list compares ids, so every list made for a table compares the
// same way, including the one TuneGrowth builds.
std::unique_ptr<TSQLMemRecordIDArray> NewIdList(const TSQLMemRecordBitmapTable& table, Integer step, Integer maxStep) {
  auto ids = std::make_unique<TSQLMemRecordIDArray>(0, step, maxStep);
  ids->SetCompareByPageOnly(table.IsInMemory());
  ids->SetCompareAsOneNumber(table.IsTemporary());
  return ids;
}

}  // namespace

TSQLMemRecordBitmap::TSQLMemRecordBitmap(TSQLMemRecordBitmapTable* table) : table_(table) {
  if (table == nullptr) SQLMemError(SQLMemCode::MemoryTableNilFieldManagerOrArgument, SQLMemNilPointer);
  ids_ = NewIdList(*table_, kInitialStep, kInitialMaxStep);
}

void TSQLMemRecordBitmap::SetActive(bool active) {
  active_ = active;
  if (!active) {
    ids_->SetSize(0);
    ids_->SetSorted(true);
  }
}

void TSQLMemRecordBitmap::TuneGrowth(Integer expected) {
  // Example: 25000 records give n = 2500, a step of max(25, 10) = 25 and a largest step of 2500.
  // An empty table gives n = 1000 and a step of 10.
  Integer n = CheckedCast<Integer>(table_->GetRecordCount() / 10);
  if (n < 1) n = 1000;
  // The list's steps are fixed when it is made, so a list with the new steps takes over the ids.
  auto ids = NewIdList(*table_, expected > 0 ? expected : std::max(n / 100, 10), n);
  ids->SetSize(ids_->Count());
  for (Integer i = 0; i < ids_->Count(); ++i) ids->SetItem(i, ids_->GetItem(i));
  // The old list's sorted mark is carried over unchanged, so lastId_ still guards appends to the
  // new list.
  ids->SetSorted(ids_->Sorted());
  ids_ = std::move(ids);
}

Int64 TSQLMemRecordBitmap::GetRecordNo(const TSQLMemRecordID& id) const {
  const Integer index = ids_->IndexOf(id);
  // Index 0 is record 1; widening to Int64 before adding keeps the sum from overflowing Integer.
  return index < 0 ? -1 : Int64{index} + 1;
}

void TSQLMemRecordBitmap::GetRecordIdByNo(Int64 number, TSQLMemRecordID& id) const {
  // Number 1 maps to index 0; the error reports the 0-based index and the count.
  if (number < 1 || number > GetCount())
    SQLMemError(SQLMemCode::RecordBitmapGetRecordIdByNoInvalidItemNumber, SQLMemInvalidItemNumber,
                {number - 1, GetCount()});
  id = ids_->GetItem(static_cast<Integer>(number - 1));
}

void TSQLMemRecordBitmap::AddRecord(const TSQLMemRecordID& id) {
  // The first id starts the sorted run and becomes the guard for later appends.
  if (ids_->Count() == 0) {
    ids_->Append(id);
    lastId_ = id;
    return;
  }
  // Once unsorted, ids are appended with no order or duplicate check.
  if (!ids_->Sorted()) {
    ids_->Append(id);
    return;
  }
  // Only the highest id so far is compared. After 3 and 7, adding 7 raises; adding 5 appends it,
  // marks the list unsorted and leaves lastId_ at 7.
  const int order = ids_->CompareItems(id, lastId_);
  if (order == 0)
    SQLMemError(SQLMemCode::RecordBitmapAddRecordDuplicateRecordIDInMap, SQLMemDuplicateRecordIDInMap,
                {id.RecordNo, id.ItemNo});
  ids_->Append(id);
  if (order < 0)
    ids_->SetSorted(false);
  else
    lastId_ = id;
}

void TSQLMemRecordBitmap::InsertRecord(const TSQLMemRecordID& id, const TSQLMemRecordID& afterId, bool atEnd,
                                       bool atStart) {
  // atEnd is tested first, so it wins when both flags are set.
  if (atEnd) {
    ids_->SetSorted(false);
    ids_->Append(id);
  } else if (atStart) {
    ids_->SetSorted(false);
    ids_->Insert(0, id);
  } else {
    // The position is looked up while the list may still be searched as sorted.
    const Integer after = ids_->IndexOf(afterId);
    if (after < 0)
      SQLMemError(SQLMemCode::RecordBitmapInsertRecordRecordDoesNotExist, SQLMemRecordDoesNotExist,
                  {afterId.RecordNo, afterId.ItemNo});
    ids_->SetSorted(false);
    ids_->Insert(after + 1, id);
  }
}

void TSQLMemRecordBitmap::RemoveRecord(const TSQLMemRecordID& id) {
  const Integer index = ids_->IndexOf(id);
  if (index < 0)
    SQLMemError(SQLMemCode::RecordBitmapRemoveRecordRecordDoesNotExist, SQLMemRecordDoesNotExist,
                {id.RecordNo, id.ItemNo});
  ids_->Delete(index);
  // A sorted list guards its appends with its last id: once that id is gone, the new last one guards, so a
  // record stored again in the freed slot is taken in order instead of refused as met twice.
  if (ids_->Sorted() && index == ids_->Count() && index > 0) lastId_ = ids_->GetItem(index - 1);
}

void TSQLMemRecordBitmap::Navigate(TSQLMemNavigationRequest& request) const {
  // Only the id moves into the request; no record data is copied.
  auto found = [&request](const TSQLMemRecordID& id) {
    request.RecordId = id;
    request.Result = nrFound;
  };
  const Integer count = ids_->Count();
  if (!active_) {
    request.Result = nrNotFound;
  } else if (count == 0) {
    request.Result = nrAfterLast;
  } else if (request.First != 0) {
    if (request.Direction == ndNext)
      found(ids_->GetItem(0));
    else
      request.Result = request.Direction == ndPrior ? nrBeforeFirst : nrNotFound;
  } else if (request.Last != 0) {
    if (request.Direction == ndPrior)
      found(ids_->GetItem(count - 1));
    else
      request.Result = request.Direction == ndNext ? nrAfterLast : nrNotFound;
  } else {
    // A move from an id that is no longer in the list answers nrNotFound, whatever the direction.
    const Integer index = ids_->IndexOf(request.RecordId);
    if (index < 0)
      request.Result = nrNotFound;
    else if (request.Direction == ndCurrent)
      request.Result = nrFound;
    else if (request.Direction == ndNext && index + 1 < count)
      found(ids_->GetItem(index + 1));
    else if (request.Direction == ndNext)
      request.Result = nrAfterLast;
    else if (request.Direction == ndPrior && index > 0)
      found(ids_->GetItem(index - 1));
    else
      request.Result = request.Direction == ndPrior ? nrBeforeFirst : nrNotFound;
  }
}

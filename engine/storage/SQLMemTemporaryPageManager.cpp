/*
 * Keeps index pages for temporary tables in two places. Page numbers below the memory budget are
 * handed out and held by an inner memory page store. Higher numbers live in a spill stream, page n
 * at (n - budget) x page size. An allocation bit map and a count of set bits record which numbers
 * are in use, across both places. Reads and writes check that bit, then choose the place by
 * comparing the number with the budget. SaveToStream and LoadFromStream write and read the same
 * field order, and a load checks every figure before it replaces anything.
 */
#include "engine/storage/SQLMemTemporaryPageManager.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"
#include "vcl/rtl/CheckedInt.h"

using namespace sqlmem_page_stream;

// CheckedCast raises if the engine's temporary page size does not fit in a Word.
TSQLMemTemporaryPageManager::TSQLMemTemporaryPageManager()
    : TSQLMemTemporaryPageManager(CheckedCast<Word>(TemporaryPageSize), PageCacheCapacity, TempPagesInMemory) {}

TSQLMemTemporaryPageManager::TSQLMemTemporaryPageManager(Word pageSize, Integer cacheCapacity, Integer memoryBudget)
    : TSQLMemPageManager(pageSize, cacheCapacity),
      memoryBudget_(memoryBudget),
      inner_(std::make_unique<TSQLMemMemoryPageManager>(pageSize, cacheCapacity)) {
  // A budget of 0 is allowed: pageCapacity_ starts at 0, so `0 < 0` fails on the first allocation
  // and every page spills.
  if (memoryBudget < 0) RaiseRangeError();
}

TSQLMemTemporaryPageManager::~TSQLMemTemporaryPageManager() = default;

void TSQLMemTemporaryPageManager::CheckStoreCanClose() {
  // Closing is refused while any number, in memory or spilled, is still marked in use.
  if (allocatedPageCount_ > 0)
    SQLMemError(SQLMemCode::TemporaryPageManagerCheckStoreCanCloseIndexPagesNotReleased, SQLMemIndexPagesNotReleased);
}

void TSQLMemTemporaryPageManager::FreeStore() noexcept {
  try {
    map_.SetSize(0);
  } catch (...) {
    // Releasing the map's block does not fail; nothing to report from here.
  }
  spill_.reset();
  inner_.reset();
}

void TSQLMemTemporaryPageManager::CheckInUse(Integer pageNo, TSQLMemErrorCode code) const {
  // Raises with the caller's code for a number outside the map or not marked in use.
  if (pageNo < 0 || pageNo >= map_.BitCount() || !map_.GetBit(pageNo)) SQLMemError(code, SQLMemNotReleasedPageAllocated);
}

Int64 TSQLMemTemporaryPageManager::SpillOffset(Integer pageNo) const {
  // With a budget of 4 and a page size of 4096, page 6 lies at (6 - 4) x 4096 = 8192. The checked
  // arithmetic raises on overflow instead of wrapping.
  return CheckedMul<Int64>(CheckedSub(pageNo, memoryBudget_), pageSize_);
}

TSQLMemTemporaryStream& TSQLMemTemporaryPageManager::Spill() {
  // The stream is made on first need, so a table whose pages never pass the budget has no spill
  // stream.
  if (!spill_) spill_ = std::make_unique<TSQLMemTemporaryStream>();
  return *spill_;
}

// Going through ReadPage keeps the in-use check and the spilled-page rules.
void TSQLMemTemporaryPageManager::AttachBuffer(TSQLMemPage* page) { ReadPage(page); }

void TSQLMemTemporaryPageManager::AllocatePage(TSQLMemPage* page) {
  Integer pageNo;
  // While fewer numbers than the budget have ever been used, the inner store picks the number and
  // may reuse a freed low one. Once pageCapacity_ reaches the budget, each new page takes number
  // pageCapacity_. With a budget of 2, pages 0 and 1 are in memory and the next ones get 2, 3 and
  // so on, even after 0 is released.
  if (pageCapacity_ < memoryBudget_) {
    inner_->AllocatePage(page);
    pageNo = page->PageNo();
    // The map only grows when the inner store hands out a number past the highest so far.
    if (pageNo >= pageCapacity_) {
      map_.SetSize(CheckedAdd(pageNo, 1));
      pageCapacity_ = pageNo + 1;
    }
  } else {
    pageNo = pageCapacity_;
    const Integer capacity = CheckedAdd(pageCapacity_, 1);
    // A spilled page has no inner store behind it, so it needs a buffer of its own.
    if (!page->OwnsBuffer() || page->Buffer() == nullptr) page->AllocBuffer();
    // This only makes sure the stream exists. No bytes are written until WritePage, which ReadPage
    // allows for by checking the stream's size.
    Spill();
    map_.SetSize(capacity);
    pageCapacity_ = capacity;
    page->SetPageNo(pageNo);
  }
  // The bit and the count are updated for both branches; CheckStoreCanClose and the load checks
  // depend on them agreeing.
  map_.SetBit(pageNo, true);
  allocatedPageCount_ = CheckedAdd(allocatedPageCount_, 1);
}

void TSQLMemTemporaryPageManager::ReleasePageNumber(Integer pageNo) {
  // Spilled bytes stay in the stream. Only numbers below the budget go back to the inner store,
  // which may reuse them.
  map_.SetBit(pageNo, false);
  allocatedPageCount_ = CheckedSub(allocatedPageCount_, 1);
  if (pageNo < memoryBudget_) inner_->ReleasePageNumber(pageNo);
}

void TSQLMemTemporaryPageManager::ReadPage(TSQLMemPage* page) {
  const Integer pageNo = page->PageNo();
  CheckInUse(pageNo, SQLMemCode::TemporaryPageManagerReadPageCheckInUse);
  // Pages below the budget come straight from the inner store.
  if (pageNo < memoryBudget_) {
    inner_->ReadPage(page);
    return;
  }
  const Int64 offset = SpillOffset(pageNo);
  // A spilled page is written when its changes are applied; until then the spill stream does not
  // hold it, and the page reads as the fresh page it was allocated as.
  if (!spill_ || spill_->GetSize() < offset + pageSize_) {
    page->AllocBuffer();
    return;
  }
  // An owned buffer is reused; otherwise one is allocated before the bytes are read into it.
  if (!page->OwnsBuffer() || page->Buffer() == nullptr) page->AllocBuffer();
  StreamSeekChecked(*spill_, SQLMemCode::TemporaryPageManagerReadPageCheckInUse, offset);
  // The checked helpers raise with the read-page code on a failed seek or a short read.
  StreamReadChecked(page->Buffer(), pageSize_, *spill_, SQLMemCode::TemporaryPageManagerReadPageCheckInUse);
}

void TSQLMemTemporaryPageManager::WritePage(TSQLMemPage* page) {
  const Integer pageNo = page->PageNo();
  CheckInUse(pageNo, SQLMemCode::TemporaryPageManagerWritePageCheckInUse);
  // Pages below the budget are written straight to the inner store.
  if (pageNo < memoryBudget_) {
    inner_->WritePage(page);
    return;
  }
  TSQLMemTemporaryStream& spill = Spill();
  const Int64 offset = SpillOffset(pageNo);
  const Int64 oldSize = spill.GetSize();
  if (oldSize < offset) {
    // Spilled pages allocated before this one and not yet written get their fresh image, so that the
    // stream never holds undefined bytes. Sizing first lets a large spill move to its file.
    spill.SetSize(CheckedAdd<Int64>(offset, pageSize_));
    TSQLMemPage fresh(this);
    fresh.AllocBuffer();
    StreamSeekChecked(spill, SQLMemCode::TemporaryPageManagerWritePageCheckInUse, oldSize);
    // With a budget of 2, a page size of 4096 and page 5 written first, the offset is 12288. The
    // stream is sized to 16384, fresh images go to 0, 4096 and 8192 for pages 2 to 4, and then
    // page 5 is written at 12288.
    for (Int64 at = oldSize; at < offset; at += pageSize_)
      StreamWriteChecked(fresh.Buffer(), pageSize_, spill, SQLMemCode::TemporaryPageManagerWritePageCheckInUse);
  } else if (oldSize < offset + pageSize_) {
    spill.SetSize(CheckedAdd<Int64>(offset, pageSize_));
  }
  StreamSeekChecked(spill, SQLMemCode::TemporaryPageManagerWritePageCheckInUse, offset);
  StreamWriteChecked(page->Buffer(), pageSize_, spill, SQLMemCode::TemporaryPageManagerWritePageCheckInUse);
}

void TSQLMemTemporaryPageManager::SaveToStream(TStream& stream) {
  // The order here must match LoadFromStream field for field.
  inner_->SaveToStream(stream);
  map_.SaveToStream(stream);
  WriteInt32(stream, pageCapacity_, SQLMemCode::TemporaryPageManagerSaveToStreamWritePageCapacity);
  WriteInt32(stream, memoryBudget_, SQLMemCode::TemporaryPageManagerSaveToStreamWriteMemoryBudget);
  WriteWord(stream, pageSize_, SQLMemCode::TemporaryPageManagerSaveToStreamWritePageSize);
  WriteWord(stream, reservedSize_, SQLMemCode::TemporaryPageManagerSaveToStreamWriteReservedSize);
  WriteInt32(stream, allocatedPageCount_, SQLMemCode::TemporaryPageManagerSaveToStreamWriteAllocatedPageCount);
  // Without a spill stream the size is written as 0 and no spill bytes follow.
  const Int64 spillSize = spill_ ? spill_->GetSize() : 0;
  WriteInt64(stream, spillSize, SQLMemCode::TemporaryPageManagerSaveToStreamWriteSpillSize);
  if (spillSize > 0) {
    // The copy leaves the destination's position where it was; the spill bytes are passed over.
    const Int64 at = stream.GetPosition();
    spill_->SaveToStream(stream);
    // The seek puts the destination just after the spill bytes, so anything written next follows
    // them.
    StreamSeekChecked(stream, SQLMemCode::TemporaryPageManagerSaveToStreamWriteSpillSize, at + spillSize);
  }
}

void TSQLMemTemporaryPageManager::LoadFromStream(TStream& stream) {
  PrepareForLoad();
  // Everything is read into new parts and checked before they replace the old ones.
  auto inner = std::make_unique<TSQLMemMemoryPageManager>(pageSize_, CacheCapacity());
  inner->LoadFromStream(stream);
  TSQLMemBitsArray map;
  map.LoadFromStream(stream);
  // The capacity must equal the map's bit count, since a number is marked by its bit.
  const Integer capacity = ReadCheckedField<Integer>(stream, SQLMemCode::TemporaryPageManagerLoadFromStreamReadCapacity,
                                                     [&map](Integer v) { return v == map.BitCount(); });
  const Integer budget = ReadCheckedField<Integer>(stream, SQLMemCode::TemporaryPageManagerLoadFromStreamReadBudget,
                                                   [](Integer v) { return v >= 0; });
  // The page size must match the one the inner store was loaded with. The reserved size that
  // follows is taken without a check.
  const Word pageSize = ReadCheckedField<Word>(stream, SQLMemCode::TemporaryPageManagerLoadFromStreamReadPageSize,
                                               [&inner](Word v) { return v == inner->PageSize(); });
  const Word reserved = ReadWord(stream, SQLMemCode::TemporaryPageManagerLoadFromStreamReadReserved);
  // The position is kept so that each damage report about the allocated count points at its 4
  // bytes.
  const Int64 allocatedAt = stream.GetPosition();
  const Integer allocated = ReadInt32(stream, SQLMemCode::TemporaryPageManagerLoadFromStreamReadAllocated);
  // The count must equal the number of set bits, counted both ways the map offers.
  if (allocated != map.CountSetBits() || allocated != map.SetBitCount())
    RaiseDamagedField(stream, allocatedAt, 4, SQLMemCode::TemporaryPageManagerLoadFromStreamReadAllocated);
  // The numbers below the budget are the inner store's, and both maps must agree on them.
  Integer inMemory = 0;
  // Each used number below the budget must also be allocated in the inner store, and the inner
  // store must hold no others.
  for (Integer pageNo = 0; pageNo < capacity && pageNo < budget; ++pageNo) {
    const bool used = map.GetBit(pageNo);
    inMemory += used ? 1 : 0;
    if (used && (pageNo >= inner->PageCapacity() || !inner->AllocationMap().GetBit(pageNo)))
      RaiseDamagedField(stream, allocatedAt, 4, SQLMemCode::TemporaryPageManagerLoadFromStreamReadAllocated);
  }
  if (inMemory != inner->AllocatedPageCount())
    RaiseDamagedField(stream, allocatedAt, 4, SQLMemCode::TemporaryPageManagerLoadFromStreamReadAllocated);
  const Int64 spillAt = stream.GetPosition();
  const Int64 spillSize = ReadInt64(stream, SQLMemCode::TemporaryPageManagerLoadFromStreamReadSpillSize);
  // Whole pages only, and none beyond the highest number allocated.
  const Int64 spillPages = capacity > budget ? Int64{capacity} - budget : 0;
  // With a capacity of 10 and a budget of 4, at most 6 pages can have spilled. So a spill size of
  // 3 x page size passes, while a size that is not a whole number of pages, or more than the
  // stream has left, is rejected.
  if (spillSize < 0 || spillSize % pageSize != 0 || spillSize / pageSize > spillPages || spillSize > BytesLeft(stream))
    RaiseDamagedField(stream, spillAt, 8, SQLMemCode::TemporaryPageManagerLoadFromStreamReadSpillSize);
  std::unique_ptr<TSQLMemTemporaryStream> spill;
  if (spillSize > 0) {
    spill = std::make_unique<TSQLMemTemporaryStream>();
    const Int64 at = stream.GetPosition();
    spill->CopyFromStream(stream, spillSize, at);
    spill->SetSize(spillSize);  // a large spill moves to its file
    // This moves the source past the spill bytes, ready for whatever the table stream holds next.
    StreamSeekChecked(stream, SQLMemCode::TemporaryPageManagerLoadFromStreamReadSpillSize, at + spillSize);
  }
  // Nothing is replaced until every check has passed. A load that raises leaves the inner store,
  // spill stream, map and figures as they were.
  inner_ = std::move(inner);
  spill_ = std::move(spill);
  CopyBits(map, map_);
  pageCapacity_ = capacity;
  memoryBudget_ = budget;
  TakeLoadedFigures(pageSize, reserved, allocated);
}

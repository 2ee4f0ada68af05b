/*
 * Manages page buffers and the lists that own pages. A page either owns a buffer from the memory
 * manager or borrows a store buffer it must never free; ownsBuffer_ decides which, and
 * ResizeBuffer turns a borrowed buffer into an owned copy. Each list owns its pages in a linked
 * list whose node each page keeps in position_, and enters them in a number index where pages of
 * one number from different lists are chained through nextOfNumber_. Every change to a page's list
 * or number updates the index first and puts it back if a later step throws.
 */
#include "engine/storage/SQLMemPage.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemPageManager.h"

// Callers pass a copy of their pointer and clear their own afterwards; only the failure path nulls
// this one.
void FreePageMemory(void*& block) noexcept {
  if (block == nullptr) return;
  try {
    // With wiping on, the whole block, at the size the memory manager reports for it, is zeroed
    // before release.
    if (EngineWipeMemory) std::memset(block, 0, static_cast<std::size_t>(MemoryManager().GetBlockSize(block)));
    MemoryManager().FreeMem(block);
  } catch (...) {
    // A damaged block is released all the same by FreeMem; its error can't be reported from here.
    block = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// TSQLMemPage

TSQLMemPage::TSQLMemPage(TSQLMemPageManager* manager)
    : manager_(manager), reservedSize_(manager->ReservedSize()), pageSize_(manager->PageSize()) {}

TSQLMemPage::~TSQLMemPage() { FreeBuffer(); }

// The new block is filled in before the old buffer is released, so a failed allocation leaves the
// page with its previous buffer.
void TSQLMemPage::AllocBuffer() {
  void* block = MemoryManager().AllocMem(pageSize_);
  Byte* bytes = static_cast<Byte*>(block);
  std::memcpy(bytes, "ACSP", 4);
  StoreValue<Integer>(bytes + 10, -1);
  StoreValue<Integer>(bytes + 22, -1);
  StoreValue<Integer>(bytes + 26, -1);
  FreeBuffer();
  buffer_ = bytes;
  bufferSize_ = pageSize_;
  ownsBuffer_ = true;
}

void TSQLMemPage::FreeBuffer() noexcept {
  if (ownsBuffer_) {
    void* block = buffer_;
    FreePageMemory(block);
  }
  buffer_ = nullptr;
  bufferSize_ = 0;
}

// Only grows: a size below the page size is refused. An owned buffer is reallocated; a borrowed
// store buffer is never resized but its first pageSize_ bytes are copied into a new owned block,
// leaving the store's block untouched.
void TSQLMemPage::ResizeBuffer(Integer newSize) {
  if (buffer_ == nullptr) SQLMemError(SQLMemCode::PageResizeBufferPageBufferNil, SQLMemPageBufferNil);
  if (newSize < pageSize_)
    SQLMemError(SQLMemCode::PageResizeBufferInvalidPageModification, SQLMemInvalidPageModification);
  if (ownsBuffer_) {
    void* block = buffer_;
    MemoryManager().ReallocMemZero(block, newSize);
    buffer_ = static_cast<Byte*>(block);
  } else {
    Byte* copy = static_cast<Byte*>(MemoryManager().AllocMem(newSize));
    std::memcpy(copy, buffer_, static_cast<std::size_t>(pageSize_));
    buffer_ = copy;
    ownsBuffer_ = true;
  }
  bufferSize_ = newSize;
}

// version_ is set only after ReadPage returns, so a read that throws leaves the page still counted
// as outdated.
void TSQLMemPage::Revalidate() {
  const Integer current = manager_->CurrentVersion();
  if (!manager_->IsOutdated(version_, current, kPageVersionKindApply)) return;
  manager_->ReadPage(this);
  version_ = current;
}

// Any buffer of the page's own is freed first; the store buffer is borrowed at page size, and
// FreeBuffer will not release it.
void TSQLMemPage::AttachStoreBuffer(Byte* buffer) noexcept {
  FreeBuffer();
  buffer_ = buffer;
  bufferSize_ = pageSize_;
  ownsBuffer_ = false;
}

// A page in a list is renumbered through the list so its index entry moves with the number.
void TSQLMemPage::SetPageNo(Integer pageNo) {
  if (list_ != nullptr) {
    list_->Renumber(this, pageNo);
  } else {
    pageNo_ = pageNo;
  }
}

// ---------------------------------------------------------------------------------------------
// TSQLMemPageNumberIndex

TSQLMemPage* const* TSQLMemPageNumberIndex::Head(Integer pageNo) const noexcept {
  // Numbers from 0 below kDenseNumbers live in a vector, all others, negatives included, in a map;
  // a dense number past the vector's end has no head and gives null.
  if (pageNo >= 0 && pageNo < kDenseNumbers)
    return static_cast<std::size_t>(pageNo) < dense_.size() ? &dense_[static_cast<std::size_t>(pageNo)] : nullptr;
  const auto it = sparse_.find(pageNo);
  return it == sparse_.end() ? nullptr : &it->second;
}

TSQLMemPage** TSQLMemPageNumberIndex::HeadForAdd(Integer pageNo) {
  if (pageNo >= 0 && pageNo < kDenseNumbers) {
    const auto at = static_cast<std::size_t>(pageNo);
    // The vector at least doubles: with 4 slots, adding page 5 resizes it to max(6, 8) = 8.
    if (at >= dense_.size()) dense_.resize(std::max(at + 1, 2 * dense_.size()), nullptr);
    return &dense_[at];
  }
  return &sparse_[pageNo];
}

// The page goes to the head of its number's chain, so Find meets the newest page of a number
// first.
void TSQLMemPageNumberIndex::Add(TSQLMemPage* page) {
  TSQLMemPage** head = HeadForAdd(page->pageNo_);
  page->nextOfNumber_ = *head;
  *head = page;
}

void TSQLMemPageNumberIndex::Remove(TSQLMemPage* page) noexcept {
  TSQLMemPage* const* head = Head(page->pageNo_);
  if (head == nullptr) return;
  for (TSQLMemPage** link = const_cast<TSQLMemPage**>(head); *link != nullptr; link = &(*link)->nextOfNumber_) {
    if (*link == page) {
      *link = page->nextOfNumber_;
      page->nextOfNumber_ = nullptr;
      break;
    }
  }
  // A sparse entry left with no pages is erased; dense slots stay in the vector even when empty.
  if (*head == nullptr && (page->pageNo_ < 0 || page->pageNo_ >= kDenseNumbers)) sparse_.erase(page->pageNo_);
}

// One index can chain pages of the same number from several lists; list picks which of them is
// meant.
TSQLMemPage* TSQLMemPageNumberIndex::Find(Integer pageNo, const TSQLMemPageList* list) const noexcept {
  TSQLMemPage* const* head = Head(pageNo);
  if (head == nullptr) return nullptr;
  for (TSQLMemPage* page = *head; page != nullptr; page = page->nextOfNumber_)
    if (page->list_ == list) return page;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TSQLMemPageList

TSQLMemPageList::TSQLMemPageList()
    : ownIndex_(std::make_unique<TSQLMemPageNumberIndex>()), index_(ownIndex_.get()) {}

TSQLMemPageList::~TSQLMemPageList() { Clear(); }

TSQLMemPage* TSQLMemPageList::Append(std::unique_ptr<TSQLMemPage> page) {
  TSQLMemPage* p = page.get();
  index_->Add(p);
  try {
    items_.push_back(std::move(page));
  } catch (...) {
    index_->Remove(p);
    throw;
  }
  p->list_ = this;
  p->position_ = std::prev(items_.end());
  return p;
}

// The index changes only when dest uses a different one; splice moves the node itself, so
// position_ stays valid in dest.
void TSQLMemPageList::MoveTo(TSQLMemPage* page, TSQLMemPageList& dest) {
  if (dest.index_ != index_) {
    // Entered in dest's index first: should that fail, the page stays where it was.
    index_->Remove(page);
    try {
      dest.index_->Add(page);
    } catch (...) {
      index_->Add(page);
      throw;
    }
  }
  dest.items_.splice(dest.items_.end(), items_, page->position_);
  page->list_ = &dest;
}

// Ownership goes back to the caller and the page leaves with no list, so a later SetPageNo sets
// its number directly.
std::unique_ptr<TSQLMemPage> TSQLMemPageList::Extract(TSQLMemPage* page) {
  index_->Remove(page);
  std::unique_ptr<TSQLMemPage> owned = std::move(*page->position_);
  items_.erase(page->position_);
  page->list_ = nullptr;
  return owned;
}

// Index entries are removed before the pages are destroyed, so the index never chains freed pages.
void TSQLMemPageList::Clear() noexcept {
  for (const auto& page : items_) index_->Remove(page.get());
  items_.clear();
}

void TSQLMemPageList::Renumber(TSQLMemPage* page, Integer newPageNo) {
  const Integer oldPageNo = page->pageNo_;
  index_->Remove(page);
  page->pageNo_ = newPageNo;
  try {
    index_->Add(page);
  } catch (...) {
    // The page goes back under its old number.
    page->pageNo_ = oldPageNo;
    index_->Add(page);
    throw;
  }
}

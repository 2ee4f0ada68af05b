/*
 * Implements one B+-tree page as a view over a page buffer taken from the tree's page manager:
 * header fields at fixed offsets, item addressing, key chains for wide keys, bulk item moves, room
 * checks and the search, insert, delete and lookup of items. The object releases its page when
 * destroyed, so each chain page and each neighbour is held only for the scope that reads or writes
 * it. InitRoot fixes the key length once, and KeysOutside, ItemSize and every item offset follow
 * from it and from the leaf flag. FindPosition and the tree share the insert-order hint: insert
 * searches record where they ended, and the next insert search reads it.
 */
#include "engine/storage/SQLMemBTreePage.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "vcl/rtl/CheckedInt.h"

namespace {
// Offsets of the header fields. Each int32 page number takes 4 bytes (2..5 and 6..9), each uint16
// takes 2 (12, 14 and 16), and the items start at byte 18.
constexpr Integer kRootOffset = 0;
constexpr Integer kLeafOffset = 1;
constexpr Integer kPriorOffset = 2;
constexpr Integer kNextOffset = 6;
constexpr Integer kFirstRootOffset = 10;
constexpr Integer kExtensionFlagOffset = 11;
constexpr Integer kKeyLengthOffset = 12;
constexpr Integer kCountOffset = 14;
constexpr Integer kExtensionLengthOffset = 16;
// Bytes added to every item while the extension flag is set. Clear and InitRoot leave the flag at
// 0.
constexpr Integer kItemExtensionSize = 6;
}  // namespace

// For example, with a 4096-byte page the item area is 4078 bytes. A key of 1000 bytes with a
// 6-byte reference needs 4 * 1006 = 4024 and stays in the page, while a key of 1100 bytes needs 4
// * 1106 = 4424 and goes outside, so the length is 4. The sum is computed in Int64 so that a large
// key cannot overflow it.
Integer InPageKeyLength(Integer keySize, Integer referenceSize, Integer pageSize) noexcept {
  const Int64 room = Int64{pageSize} - TSQLMemBTreePage::kHeaderSize;
  return Int64{kMinItemsPerPage} * (Int64{keySize} + referenceSize) > room ? kOutsideKeyLength : keySize;
}

// This is a ceiling division by the per-page payload. With 4096-byte pages the payload is 4092, so
// a 5000-byte key needs (5000 + 4091) / 4092 = 2 pages. A key of size 0 or less still counts as
// one page.
Integer KeyChainLength(Integer keySize, Integer pageSize) noexcept {
  const Integer payload = pageSize - kKeyChainHeaderSize;
  return keySize <= 0 ? 1 : static_cast<Integer>((Int64{keySize} + payload - 1) / payload);
}

TSQLMemBTreePage::TSQLMemBTreePage(TSQLMemBTreePages& tree, TSQLMemPage* page) noexcept
    : TSQLMemPageController(page), tree_(tree) {}

// A destructor can run while an exception unwinds, and a second exception thrown there would
// terminate the program, so every error is swallowed.
TSQLMemBTreePage::~TSQLMemBTreePage() {
  try {
    tree_.Manager().ReleasePage(page_);
  } catch (...) {
    // Releasing a page the operation took fails only when the manager's books are broken; the
    // operation's own error, if any, is the one to report.
  }
}

// The leaf flag is read at each call, so SetLeaf switches which operations the page dispatches to.
TSQLMemBTreePageController& TSQLMemBTreePage::Controller() noexcept {
  if (IsLeaf()) return leaf_;
  return node_;
}

// ---- header ----

Integer TSQLMemBTreePage::PriorPageNo() const { return LoadValue<Integer>(Buffer() + kPriorOffset); }
void TSQLMemBTreePage::SetPriorPageNo(Integer pageNo) { StoreValue<Integer>(Buffer() + kPriorOffset, pageNo); }
Integer TSQLMemBTreePage::NextPageNo() const { return LoadValue<Integer>(Buffer() + kNextOffset); }
void TSQLMemBTreePage::SetNextPageNo(Integer pageNo) { StoreValue<Integer>(Buffer() + kNextOffset, pageNo); }
Integer TSQLMemBTreePage::KeyLength() const { return LoadValue<Word>(Buffer() + kKeyLengthOffset); }
Integer TSQLMemBTreePage::Count() const { return LoadValue<Word>(Buffer() + kCountOffset); }
void TSQLMemBTreePage::SetCount(Integer count) { StoreValue<Word>(Buffer() + kCountOffset, CheckedCast<Word>(count)); }
Integer TSQLMemBTreePage::ExtensionLength() const { return LoadValue<Word>(Buffer() + kExtensionLengthOffset); }

// Leaves the items untouched. The zero extension length makes HeaderSize 18, and the -1 page
// numbers mean the page has no neighbours.
void TSQLMemBTreePage::Clear() {
  Byte* b = Buffer();
  b[kRootOffset] = 0;
  b[kLeafOffset] = 0;
  SetPriorPageNo(-1);
  SetNextPageNo(-1);
  b[kFirstRootOffset] = 0;
  b[kExtensionFlagOffset] = 0;
  StoreValue<Word>(b + kKeyLengthOffset, 0);
  StoreValue<Word>(b + kCountOffset, 0);
  StoreValue<Word>(b + kExtensionLengthOffset, 0);
}

// The key length stored here is the only place it is decided. From then on, KeysOutside compares
// it with the key ref's size.
void TSQLMemBTreePage::InitRoot() {
  Clear();
  Byte* b = Buffer();
  b[kRootOffset] = 1;
  b[kLeafOffset] = 1;
  b[kFirstRootOffset] = 1;
  const TSQLMemBTreeKeyRef& keys = KeyRef();
  StoreValue<Word>(b + kKeyLengthOffset, CheckedCast<Word>(InPageKeyLength(keys.KeySize(), keys.ReferenceSize(), PageSize())));
}

// For a leaf with an 8-byte key and a 6-byte reference, an item is 14 bytes. The same key in a
// node gives 12 bytes, and an outside key in a leaf gives 4 + 6 = 10.
Integer TSQLMemBTreePage::ItemSize() const {
  const Integer reference = IsLeaf() ? KeyRef().ReferenceSize() : kChildRefSize;
  return KeyLength() + reference + (Buffer()[kExtensionFlagOffset] != 0 ? kItemExtensionSize : 0);
}

// The offset is computed in ptrdiff_t, and the index is not checked. Index Count() addresses the
// free slot that inserts and appends fill.
Byte* TSQLMemBTreePage::ItemPtr(Integer i) const { return Buffer() + HeaderSize() + static_cast<std::ptrdiff_t>(i) * ItemSize(); }

const Byte* TSQLMemBTreePage::ItemKey(Integer i) const {
  if (!KeysOutside()) return ItemPtr(i);
  itemKey_.resize(static_cast<std::size_t>(KeyRef().KeySize()));
  ReadKeyChain(ItemChain(i), itemKey_.data());
  return itemKey_.data();
}

void TSQLMemBTreePage::CopyItemKey(Integer i, Byte* dest) const {
  if (KeysOutside()) {
    ReadKeyChain(ItemChain(i), dest);
  } else {
    std::memcpy(dest, ItemPtr(i), static_cast<std::size_t>(KeyLength()));
  }
}

// An item holding chain -1 (a zero key) gets a new chain of its own. Otherwise the existing chain
// is overwritten in place, because a chain's length depends only on the key size.
void TSQLMemBTreePage::SetItemKey(Integer i, const Byte* key) {
  if (!KeysOutside()) {
    std::memcpy(ItemPtr(i), key, static_cast<std::size_t>(KeyLength()));
    return;
  }
  const Integer head = ItemChain(i);
  if (head != -1) {
    WriteKeyChain(head, key);
  } else {
    StoreValue<Integer>(ItemPtr(i), NewKeyChain(key));
  }
}

// ---- key chains ----

Integer TSQLMemBTreePage::ItemChain(Integer i) const { return LoadValue<Integer>(ItemPtr(i)); }

Integer TSQLMemBTreePage::NewKeyChain(const Byte* key) {
  // Made from the last piece back, so that each page is written once with its successor's number.
  const Integer keySize = KeyRef().KeySize();
  const Integer payload = PageSize() - kKeyChainHeaderSize;
  Integer next = -1;
  try {
    // For a 5000-byte key on 4096-byte pages, piece 1 is built first: it holds 908 bytes from
    // offset 4092 and its link is -1. Piece 0 then holds the first 4092 bytes and links to piece
    // 1's page.
    for (Integer piece = KeyChainLength(keySize, PageSize()); piece-- > 0;) {
      TSQLMemBTreePage link(tree_, tree_.NewPage(page_->SessionId()));
      const Integer at = piece * payload;
      StoreValue<Integer>(link.Buffer(), next);
      std::memcpy(link.Buffer() + kKeyChainHeaderSize, key + at, static_cast<std::size_t>(std::min(payload, keySize - at)));
      link.SetDirty();
      next = link.PageNo();
    }
  } catch (...) {
    // The pieces made so far go again.
    try {
      // At this point next is the head of the pieces built so far, or -1 if none were built, in
      // which case nothing is freed. A failure while freeing is dropped so that the first error is
      // the one rethrown.
      FreeKeyChain(next);
    } catch (...) {
    }
    throw;
  }
  return next;
}

// Walks the existing chain and overwrites each piece in turn. A chain that ends before the whole
// key is written raises the internal index error.
void TSQLMemBTreePage::WriteKeyChain(Integer head, const Byte* key) {
  const Integer keySize = KeyRef().KeySize();
  const Integer payload = PageSize() - kKeyChainHeaderSize;
  for (Integer at = 0; at < keySize; at += payload) {
    if (head == -1) SQLMemError(SQLMemCode::BTreePageInternalIndexError, SQLMemInternalIndexError);
    TSQLMemBTreePage link(tree_, tree_.TakePage(page_->SessionId(), head));
    std::memcpy(link.Buffer() + kKeyChainHeaderSize, key + at, static_cast<std::size_t>(std::min(payload, keySize - at)));
    link.SetDirty();
    head = LoadValue<Integer>(link.Buffer());
  }
}

// Chain -1 reads as an all-zero key, which matches what InsertItem stores for a nil key. The chain
// pages are only read, so none is marked dirty.
void TSQLMemBTreePage::ReadKeyChain(Integer head, Byte* dest) const {
  const Integer keySize = KeyRef().KeySize();
  if (head == -1) {
    std::memset(dest, 0, static_cast<std::size_t>(keySize));
    return;
  }
  const Integer payload = PageSize() - kKeyChainHeaderSize;
  for (Integer at = 0; at < keySize; at += payload) {
    if (head == -1) SQLMemError(SQLMemCode::BTreePageInternalIndexError, SQLMemInternalIndexError);
    TSQLMemBTreePage link(tree_, tree_.TakePage(page_->SessionId(), head));
    std::memcpy(dest + at, link.Buffer() + kKeyChainHeaderSize, static_cast<std::size_t>(std::min(payload, keySize - at)));
    head = LoadValue<Integer>(link.Buffer());
  }
}

// The inner scope ends the link's page object, which releases the page, before FreePageNo gives
// its number back to the manager.
void TSQLMemBTreePage::FreeKeyChain(Integer head) {
  const Integer session = page_->SessionId();
  while (head != -1) {
    Integer next;
    {
      TSQLMemBTreePage link(tree_, tree_.TakePage(session, head));
      next = LoadValue<Integer>(link.Buffer());
    }
    tree_.FreePageNo(session, head);
    head = next;
  }
}

void TSQLMemBTreePage::FreeKeyChains() {
  if (!KeysOutside()) return;
  for (Integer i = 0; i < Count(); ++i) FreeKeyChain(ItemChain(i));
}

// Only meaningful on a node, where each item's data bytes are the int32 number of its child page.
Integer TSQLMemBTreePage::ChildPageNo(Integer i) const { return LoadValue<Integer>(DataPtr(i)); }

namespace {
// Makes sure the page's buffer holds count items; the page size alone decides when a page splits.
void EnsureBuffer(TSQLMemBTreePage& page, Integer count) {
  // The checked arithmetic raises an error on overflow instead of letting the size wrap.
  const Integer needed = CheckedAdd(page.HeaderSize(), CheckedMul(count, page.ItemSize()));
  if (needed > page.Page()->BufferSize()) page.ResizeBuffer(needed);
}
}  // namespace

// The header copy brings over the flags, neighbours and key length. The count is reset to 0 so
// that AppendFrom fills the page from slot 0. Only chain numbers are copied, so calling DeleteItem
// on the source afterwards would free chains that the copies use.
void TSQLMemBTreePage::CopyFrom(const TSQLMemBTreePage& src, Integer start, Integer n) {
  std::memcpy(Buffer(), src.Buffer(), static_cast<std::size_t>(src.HeaderSize()));
  SetCount(0);
  AppendFrom(src, start, n);
}

void TSQLMemBTreePage::AppendFrom(const TSQLMemBTreePage& src, Integer start, Integer n) {
  const Integer count = Count();
  EnsureBuffer(*this, CheckedAdd(count, n));
  // Uses memmove because src may be this same page. The copy uses this page's ItemSize for both
  // pages.
  std::memmove(ItemPtr(count), src.ItemPtr(start), static_cast<std::size_t>(n) * static_cast<std::size_t>(ItemSize()));
  SetCount(count + n);
}

void TSQLMemBTreePage::PrependFrom(const TSQLMemBTreePage& src, Integer start, Integer n) {
  const Integer count = Count();
  EnsureBuffer(*this, CheckedAdd(count, n));
  const std::size_t itemSize = static_cast<std::size_t>(ItemSize());
  // The existing items move up n slots first. For example, with 3 items and n = 2, items 0..2 land
  // in 2..4 and the new items fill 0..1.
  std::memmove(ItemPtr(n), ItemPtr(0), static_cast<std::size_t>(count) * itemSize);
  std::memmove(ItemPtr(0), src.ItemPtr(start), static_cast<std::size_t>(n) * itemSize);
  SetCount(count + n);
}

// ---- room ----

bool TSQLMemBTreePage::HasRoom() const { return (Count() + 1) * ItemSize() + HeaderSize() <= PageSize(); }
// InsertItem grows a full page by one item, so a page can hold one item past its size until the
// caller splits it. With 14-byte items on a 4096-byte page, HasRoom holds up to 290 items, and 292
// items (4106 bytes) count as an overflow.
bool TSQLMemBTreePage::IsOverflow() const { return Count() * ItemSize() + HeaderSize() > PageSize(); }
// A non-root page underflows when its items fill less than half the item area. With 14-byte items
// on a 4096-byte page, that means 145 items or fewer (2030 < 2039).
bool TSQLMemBTreePage::IsUnderflow() const { return !IsRoot() && Count() * ItemSize() < (PageSize() - HeaderSize()) / 2; }
// Uses a strict comparison, unlike HasRoom. The merged items are sized with this page's ItemSize
// and HeaderSize against the other page's size.
bool TSQLMemBTreePage::FitsInto(const TSQLMemBTreePage& other) const {
  return (Count() + other.Count()) * ItemSize() + HeaderSize() < other.PageSize();
}
void TSQLMemBTreePage::Grow() { ResizeBuffer(PageSize() + ItemSize()); }

// ---- items ----

TSQLMemFindOutcome TSQLMemBTreePage::FindPosition(const Byte* key, Integer low, TSQLMemFindMode mode, Integer& position) const {
  // An empty page gives position 0 and foEmpty, and in that case the insert-order hint is not
  // updated.
  const Integer count = Count();
  if (count == 0) {
    position = 0;
    return foEmpty;
  }
  const TSQLMemBTreeKeyRef& keys = KeyRef();
  // The items lie at equal steps from the first. A key of one integer column is compared in place.
  const Byte* const items = ItemPtr(0);
  const std::ptrdiff_t step = ItemSize();
  Integer intOffset = 0;
  bool intDescending = false;
  const bool integerKey = keys.SingleIntegerColumn(intOffset, intDescending);
  const bool outside = KeysOutside();
  const auto compareAt = [&](Integer i) {
    // With outside keys, every comparison reads the item's key chain page by page.
    if (outside) return keys.Compare(key, ItemKey(i));
    const Byte* item = items + static_cast<std::ptrdiff_t>(i) * step;
    return integerKey ? TSQLMemBTreeKeyRef::CompareInteger(key, item, intOffset, intDescending)
                      : keys.Compare(key, item);
  };
  // For example, with keys [1,3,3,3,5] and key 3, the binary search hits item 2. fmFirstEqual then
  // narrows to item 1, and fmLastEqual to item 3. Searching for key 4 ends with lo = 4, the place
  // before 5.
  Integer lo = low;
  Integer hi = count - 1;
  // Inserts search with any equal item: rows that come in ascending key order go past the last item,
  // which one comparison shows before the binary search would take its log2(count). The binary search
  // finds the same place, so the comparison is only made while inserts ascend.
  if (mode == fmAnyEqual && lo <= hi && Tree().InsertsAscend() && compareAt(hi) > 0) {
    position = count;
    return foNotFound;
  }
  while (lo <= hi) {
    const Integer mid = (lo + hi) / 2;
    const int c = compareAt(mid);
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      // The walk over equal keys is a binary search for the end of the run: the same item as a step
      // by step walk finds, without its cost on long runs of duplicates.
      position = mid;
      if (mode == fmFirstEqual) {
        Integer a = low;
        Integer b = mid;  // item b is equal; find the first equal in a..b
        while (a < b) {
          const Integer m = (a + b) / 2;
          if (compareAt(m) == 0) b = m; else a = m + 1;
        }
        position = b;
      } else if (mode == fmLastEqual) {
        Integer a = mid;  // item a is equal; find the last equal in a..count - 1
        Integer b = count - 1;
        while (a < b) {
          const Integer m = (a + b + 1) / 2;
          if (compareAt(m) == 0) a = m; else b = m - 1;
        }
        position = a;
      }
      return foFound;
    }
  }
  // The hint is written only by a binary search in fmAnyEqual mode that misses. A search that ends
  // past the last item sets it again after it has been cleared.
  position = lo;
  if (mode == fmAnyEqual) Tree().NoteInsertPlace(lo == count);
  return foNotFound;
}

// The page is grown before the key chain is made, and the chain is made before the shift. A failed
// chain allocation therefore leaves the existing items where they were.
void TSQLMemBTreePage::InsertItem(const Byte* key, const Byte* reference, Integer pos) {
  const Integer count = Count();
  if (pos < 0 || pos > count) RaiseRangeError();
  if (!HasRoom()) Grow();
  EnsureBuffer(*this, count + 1);
  // A zero key outside needs no chain: reading chain -1 gives zeros.
  const Integer chain = KeysOutside() && key != nullptr ? NewKeyChain(key) : -1;
  const Integer itemSize = ItemSize();
  std::memmove(ItemPtr(pos + 1), ItemPtr(pos), static_cast<std::size_t>(count - pos) * static_cast<std::size_t>(itemSize));
  Byte* item = ItemPtr(pos);
  const Integer keyLength = KeyLength();
  if (KeysOutside()) {
    StoreValue<Integer>(item, chain);
  } else {
    // Clearing the key bytes first leaves a zero key when key is nil.
    std::memset(item, 0, static_cast<std::size_t>(keyLength));
    if (key != nullptr) std::memcpy(item, key, static_cast<std::size_t>(keyLength));
  }
  // The caller's reference must hold the leaf's reference size (6 by default) or 4 bytes for a
  // child page number.
  const Integer referenceSize = IsLeaf() ? KeyRef().ReferenceSize() : kChildRefSize;
  std::memcpy(item + keyLength, reference, static_cast<std::size_t>(referenceSize));
  SetCount(count + 1);
}

// An empty page raises the page-empty error before the index check. The chain number is read from
// the item before the shift overwrites it.
void TSQLMemBTreePage::DeleteItem(Integer pos) {
  const Integer count = Count();
  if (count < 1) SQLMemError(SQLMemCode::BTreePageDeleteItemIndexPageEmpty, SQLMemIndexPageEmpty);
  CheckIndex(pos, count);
  if (KeysOutside()) FreeKeyChain(ItemChain(pos));
  std::memmove(ItemPtr(pos), ItemPtr(pos + 1), static_cast<std::size_t>(count - pos - 1) * static_cast<std::size_t>(ItemSize()));
  SetCount(count - 1);
}

bool TSQLMemBTreePage::FindItem(const Byte* key, const Byte* reference, Integer& pos) const {
  const Integer count = Count();
  const Integer referenceSize = IsLeaf() ? KeyRef().ReferenceSize() : kChildRefSize;
  // Without a key, the search compares references alone, scanning item by item from the first.
  if (key == nullptr) {
    for (Integer i = 0; i < count; ++i) {
      if (TSQLMemBTreeKeyRef::ReferencesEqual(DataPtr(i), reference, referenceSize)) {
        pos = i;
        return true;
      }
    }
    return false;
  }
  Integer i;
  // Starts at the first equal key and walks the run of equal keys until one has the same reference
  // bytes.
  if (FindPosition(key, 0, fmFirstEqual, i) != foFound) return false;
  for (; i < count && KeyRef().Compare(key, ItemKey(i)) == 0; ++i) {
    if (TSQLMemBTreeKeyRef::ReferencesEqual(DataPtr(i), reference, referenceSize)) {
      pos = i;
      return true;
    }
  }
  return false;
}

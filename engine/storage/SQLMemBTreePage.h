// The pages of a B+-tree index. Leaves hold (key, record id) items in key order, nodes hold (key,
// child page number) items, and the pages of each level are chained both ways in key order. A page is
// taken from the table's page manager for one step of an operation and released when that step ends.
//
// Page layout, little-endian, from the start of the page buffer:
//   0 root flag, 1 leaf flag, 2 int32 prior page (-1 none), 6 int32 next page (-1 none),
//   10 first-root mark (copied, never read), 11 item extension flag (always 0),
//   12 uint16 key length, 14 uint16 item count, 16 uint16 extension length (always 0),
//   18 the items: key bytes, then the record id (leaf) or the child page number as int32 (node).
// In a node, item i's child holds the keys from item i's key up to item i + 1's key; item 0's key is
// never searched (the first node of each level keeps a zero key there).
//
// Wide keys. A key that would leave room for fewer than kMinItemsPerPage leaf items is kept outside
// the tree's pages: the item's key bytes are then the int32 number of the first page of a key chain
// (-1 for a zero key) and the page header's key length is kOutsideKeyLength. A chain page holds the
// int32 number of the next chain page (-1 on the last) and up to page size - 4 bytes of the key; the
// chain belongs to its item and moves with it. Such a tree needs no more than a page's share per item,
// so every split makes progress and the tree stays shallow (its key path within 32 levels).
#pragma once
#include <atomic>
#include <vector>

#include "engine/storage/SQLMemBTreeKey.h"
#include "engine/storage/SQLMemPage.h"
#include "engine/storage/SQLMemPageManager.h"

class TSQLMemBTreePage;

inline constexpr Integer kMinItemsPerPage = 4;
inline constexpr Integer kOutsideKeyLength = 4;
inline constexpr Integer kKeyChainHeaderSize = 4;

// The key bytes an item of a tree holds in its page: the key itself, or the number of its key chain
// when fewer than kMinItemsPerPage leaf items of the whole key fit a page.
Integer InPageKeyLength(Integer keySize, Integer referenceSize, Integer pageSize) noexcept;
// The pages a key chain of keySize bytes takes.
Integer KeyChainLength(Integer keySize, Integer pageSize) noexcept;

// Where the pages of one tree come from and how its keys compare: the table's page manager, the
// index's key ref and the table whose page check GetPage asks. The index owns one.
class TSQLMemBTreePages {
 public:
  TSQLMemBTreePages(TSQLMemPageManager& manager, const TSQLMemBTreeKeyRef& keyRef,
                    TSQLMemPageOutdatedCheck pageCheck = nullptr, TSQLMemTableData* tableData = nullptr) noexcept
      : manager_(manager), keyRef_(keyRef), pageCheck_(pageCheck), tableData_(tableData) {}

  TSQLMemPageManager& Manager() const noexcept { return manager_; }
  const TSQLMemBTreeKeyRef& KeyRef() const noexcept { return keyRef_; }
  TSQLMemPage* NewPage(Integer session) { return manager_.AddPage(session); }
  TSQLMemPage* TakePage(Integer session, Integer pageNo) { return manager_.GetPage(session, pageNo, pageCheck_, tableData_); }
  void FreePageNo(Integer session, Integer pageNo) { manager_.FreePage(session, pageNo); }
  // Whether the last search for an insert's place (FindPosition's fmAnyEqual) went past a page's last
  // item: keys that come in ascending order do so at every level, so the next search compares with the
  // last item first; keys in random order seldom do, and their searches go straight to the binary search.
  bool InsertsAscend() const noexcept { return insertsAscend_.load(std::memory_order_relaxed); }
  void NoteInsertPlace(bool pastLast) noexcept { insertsAscend_.store(pastLast, std::memory_order_relaxed); }

 private:
  TSQLMemPageManager& manager_;
  const TSQLMemBTreeKeyRef& keyRef_;
  TSQLMemPageOutdatedCheck pageCheck_;
  TSQLMemTableData* tableData_;
  std::atomic<bool> insertsAscend_{true};
};

// What FindPosition found.
enum TSQLMemFindOutcome : Integer { foFound = 1, foNotFound = 2, foEmpty = 5 };
// Which of several equal keys FindPosition stops at.
enum TSQLMemFindMode : Integer { fmFirstEqual = 0, fmLastEqual = 1, fmAnyEqual = 2 };

// The operations of the two page kinds, in the order of their table.
class TSQLMemBTreePageController {
 public:
  explicit TSQLMemBTreePageController(TSQLMemBTreePage& page) noexcept : page_(page) {}
  virtual ~TSQLMemBTreePageController() = default;
  TSQLMemBTreePageController(const TSQLMemBTreePageController&) = delete;
  TSQLMemBTreePageController& operator=(const TSQLMemBTreePageController&) = delete;

  virtual void InsertKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) = 0;
  virtual bool DeleteKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) = 0;
  virtual void FreePages(Integer session) = 0;
  virtual void Validate(Integer session, TSQLMemKeyPath& path) = 0;
  virtual bool FindKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) = 0;
  virtual bool First(Integer session, TSQLMemKeyPath& path) = 0;
  virtual bool Last(Integer session, TSQLMemKeyPath& path) = 0;
  virtual bool FindByCondition(Integer session, bool forward, TSQLMemKeyPath& path, Byte kind, const Byte* key) = 0;
  virtual void GetFirstKey(Integer session, Byte* dest) = 0;
  virtual void GetLastKey(Integer session, Byte* dest) = 0;

 protected:
  TSQLMemBTreePage& page_;
};

class TSQLMemBTreeLeafController : public TSQLMemBTreePageController {
 public:
  using TSQLMemBTreePageController::TSQLMemBTreePageController;
  void InsertKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) override;
  // Puts the item at position pos of this leaf, found by the caller as InsertKey finds it; path holds
  // the node levels above the leaf, for a split.
  void InsertAt(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference, Integer pos);
  bool DeleteKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) override;
  void FreePages(Integer session) override;
  void Validate(Integer session, TSQLMemKeyPath& path) override;
  bool FindKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) override;
  bool First(Integer session, TSQLMemKeyPath& path) override;
  bool Last(Integer session, TSQLMemKeyPath& path) override;
  bool FindByCondition(Integer session, bool forward, TSQLMemKeyPath& path, Byte kind, const Byte* key) override;
  void GetFirstKey(Integer session, Byte* dest) override;
  void GetLastKey(Integer session, Byte* dest) override;
};

class TSQLMemBTreeNodeController : public TSQLMemBTreePageController {
 public:
  using TSQLMemBTreePageController::TSQLMemBTreePageController;
  void InsertKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) override;
  bool DeleteKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) override;
  void FreePages(Integer session) override;
  void Validate(Integer session, TSQLMemKeyPath& path) override;
  bool FindKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) override;
  bool First(Integer session, TSQLMemKeyPath& path) override;
  bool Last(Integer session, TSQLMemKeyPath& path) override;
  bool FindByCondition(Integer session, bool forward, TSQLMemKeyPath& path, Byte kind, const Byte* key) override;
  void GetFirstKey(Integer session, Byte* dest) override;
  void GetLastKey(Integer session, Byte* dest) override;

  // The children lo..hi that can hold keys matching key by kind (all children without a key).
  void ChildRange(const Byte* key, Byte kind, Integer& lo, Integer& hi) const;
};

// One taken page of a tree, released when the object goes. The leaf and node operations are
// dispatched on the leaf flag.
class TSQLMemBTreePage : public TSQLMemPageController {
 public:
  static constexpr Integer kHeaderSize = 18;  // without extension bytes
  static constexpr Integer kChildRefSize = 4;

  TSQLMemBTreePage(TSQLMemBTreePages& tree, TSQLMemPage* page) noexcept;
  ~TSQLMemBTreePage() override;  // releases the page

  TSQLMemBTreePages& Tree() const noexcept { return tree_; }
  const TSQLMemBTreeKeyRef& KeyRef() const noexcept { return tree_.KeyRef(); }
  TSQLMemBTreePageController& Controller() noexcept;
  TSQLMemBTreeLeafController& Leaf() noexcept { return leaf_; }

  // ---- header ----
  bool IsRoot() const { return Buffer()[0] == 1; }
  void SetRoot(bool value) { Buffer()[0] = value ? 1 : 0; }
  bool IsLeaf() const { return Buffer()[1] == 1; }
  void SetLeaf(bool value) { Buffer()[1] = value ? 1 : 0; }
  Integer PriorPageNo() const;
  void SetPriorPageNo(Integer pageNo);
  Integer NextPageNo() const;
  void SetNextPageNo(Integer pageNo);
  // The key bytes of an item in this page (see KeysOutside).
  Integer KeyLength() const;
  // Whether the keys are kept in key chains outside the tree's pages.
  bool KeysOutside() const { return KeyLength() != KeyRef().KeySize(); }
  Integer Count() const;
  void SetCount(Integer count);
  Integer ExtensionLength() const;

  void Clear();
  void InitRoot();
  Integer ItemSize() const;
  Integer HeaderSize() const { return kHeaderSize + ExtensionLength(); }
  Byte* ItemPtr(Integer i) const;
  Byte* DataPtr(Integer i) const { return ItemPtr(i) + KeyLength(); }
  // Item i's whole key (KeyRef().KeySize() bytes). A key kept outside is read into a buffer of the
  // page object, valid until the next ItemKey call on it; CopyItemKey copies into the caller's.
  const Byte* ItemKey(Integer i) const;
  void CopyItemKey(Integer i, Byte* dest) const;
  void SetItemKey(Integer i, const Byte* key);
  Integer ChildPageNo(Integer i) const;
  void CopyFrom(const TSQLMemBTreePage& src, Integer start, Integer n);
  void AppendFrom(const TSQLMemBTreePage& src, Integer start, Integer n);
  void PrependFrom(const TSQLMemBTreePage& src, Integer start, Integer n);

  // ---- room ----
  bool HasRoom() const;
  bool IsOverflow() const;
  bool IsUnderflow() const;
  bool FitsInto(const TSQLMemBTreePage& other) const;
  void Grow();

  // ---- items ----
  TSQLMemFindOutcome FindPosition(const Byte* key, Integer low, TSQLMemFindMode mode, Integer& position) const;
  // A nil key inserts a zero key. Keys kept outside get a chain of their own.
  void InsertItem(const Byte* key, const Byte* reference, Integer pos);
  // Frees the item's key chain, if any, with the item.
  void DeleteItem(Integer pos);
  // Frees the key chains of every item (the pages go next).
  void FreeKeyChains();
  bool FindItem(const Byte* key, const Byte* reference, Integer& pos) const;

  // ---- structure ----
  void InsertEntry(Integer session, const Byte* key, TSQLMemKeyPath& path, Integer childPageNo);
  void DeleteEntry(Integer session, TSQLMemKeyPath& path, bool intoLeft);
  void Split(Integer session, TSQLMemKeyPath& path);
  bool Merge(Integer session, TSQLMemKeyPath& path);

 private:
  bool MergeInto(Integer session, TSQLMemKeyPath& path, Integer siblingPageNo, bool intoLeft);
  void LinkPage(Integer session, Integer pageNo, bool setPrior, Integer target);
  // Key chains, on behalf of the session that took this page.
  Integer ItemChain(Integer i) const;
  Integer NewKeyChain(const Byte* key);
  void WriteKeyChain(Integer head, const Byte* key);
  void ReadKeyChain(Integer head, Byte* dest) const;
  void FreeKeyChain(Integer head);

  TSQLMemBTreePages& tree_;
  mutable std::vector<Byte> itemKey_;
  TSQLMemBTreeLeafController leaf_{*this};
  TSQLMemBTreeNodeController node_{*this};
};

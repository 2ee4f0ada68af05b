// The B-tree index of a table: a B+-tree of pages in the table's page manager, kept in step with the
// table's records, and the services the cursors and the SQL layer ask of an index: moving in key order,
// record numbers, range scans over scan conditions, a DISTINCT filter, range size estimates and the
// uniqueness checks. The index takes no lock; the table's locks serialise its operations. Pages changed
// by an operation stay with the session's changes until the table applies them.
#pragma once
#include <memory>
#include <vector>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/storage/SQLMemBTreePage.h"
#include "engine/storage/SQLMemIndexManager.h"
#include "engine/storage/SQLMemKeyPathCache.h"
#include "engine/storage/SQLMemRecordBitmap.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSchema.h"

// How a table orders two of its records naturally: below, at or above 0 as a comes before, with or
// after b.
using TSQLMemRecordOrder = int (*)(const TSQLMemRecordID& a, const TSQLMemRecordID& b) noexcept;

// What the index needs of its table: the pages, the field definitions for its keys, the page check
// that GetPage asks, the natural order of its records, and the copy of a record into a navigation
// request's buffer.
class TSQLMemIndexTable : public TSQLMemKeyFieldSource {
 public:
  virtual TSQLMemPageManager& IndexPageManager() = 0;
  virtual TSQLMemPageOutdatedCheck IndexPageCheck() const { return nullptr; }
  virtual TSQLMemTableData* IndexTableData() { return nullptr; }
  // Asked once by an index, which compares the records of its inserts with it without a virtual call
  // each; nullptr where the table tells no order (a stand-in table).
  virtual TSQLMemRecordOrder NaturalRecordOrder() const { return nullptr; }
  // Serves the request with direction ndCurrent: copies the record with the request's id into its
  // buffer.
  virtual void ReadIndexedRecord(TSQLMemNavigationRequest& request) = 0;
};

// The records an index is built over, one at a time (the table's cursor when the index is created).
class TSQLMemIndexRecordSource {
 public:
  virtual ~TSQLMemIndexRecordSource() = default;
  // Fills recordBuffer and recordId with the next record; false after the last.
  virtual bool NextRecord(Byte* recordBuffer, TSQLMemRecordID& recordId) = 0;
};

// One record whose key is added, removed or moved, on behalf of a session: its values, its values
// before the change (for UpdateKey), and its id.
struct TSQLMemIndexedRecord {
  Integer SessionId = 0;
  const Byte* RecordBuffer = nullptr;
  const Byte* OldRecordBuffer = nullptr;
  TSQLMemRecordID RecordId;
};

// Where a range scan stands: the direction of its first fetch, whether it has started, the position it
// must not pass and the current position.
struct TSQLMemIndexScanState {
  bool Forward = true;
  bool Started = false;
  // The scan's far end: where the bound's own key decides whether an item lies inside it, each item
  // is compared with that key (EndByKey); otherwise the bound's last position is found once (EndPath).
  bool EndByKey = false;
  std::unique_ptr<TSQLMemKeyPath> EndPath;
  std::unique_ptr<TSQLMemKeyPath> CurrentPath = std::make_unique<TSQLMemKeyPath>();
  // The end bound's key, made from its key buffer at the first comparison: a scan keeps its bound.
  std::vector<Byte> EndKey;
};

class TSQLMemBTreeIndex : public TSQLMemIndex {
 public:
  static constexpr Word kReferenceSize = TSQLMemRecordID::kSize;

  explicit TSQLMemBTreeIndex(TSQLMemIndexTable& table);
  TSQLMemBTreeIndex(const TSQLMemBTreeIndex&) = delete;
  TSQLMemBTreeIndex& operator=(const TSQLMemBTreeIndex&) = delete;

  const TSQLMemIndexDef& IndexDef() const noexcept override { return indexDef_; }
  const TSQLMemBTreeKeyRef& KeyRef() const noexcept { return keyRef_; }
  Integer RootPageNo() const noexcept { return indexDef_.RootPageNo; }

  // ---- the tree ----
  // Builds a new tree over the source's records; the new root's number goes into indexDef as well. A
  // unique or primary index over records that share a key raises SQLMemCode::BTreeIndexUniqueDuplicate
  // / SQLMemCode::BTreeIndexPrimaryKeyDuplicate (the index manager then drops what was built).
  void CreateIndex(Integer sessionId, TSQLMemIndexDef& indexDef, TSQLMemIndexRecordSource& records) override;
  // Takes over a tree that already exists (or none, RootPageNo -1).
  void OpenIndex(const TSQLMemIndexDef& indexDef) override;
  // Frees every page of the tree.
  void DropIndex(Integer sessionId) override;
  void ReleaseCache(Integer sessionId) override { cache_.Remove(sessionId); }
  const TSQLMemKeyPathCache& Cache() const noexcept { return cache_; }

  // ---- keeping step with the records ----
  // A new root is recorded only in the index's own copy of the definition. A key placed where the last
  // uniqueness check found room, without a split, leaves its path as the inserting session's place.
  void InsertKey(const TSQLMemIndexedRecord& record) override;
  // A record whose key is not in the tree (also in an empty tree) raises
  // SQLMemCode::BTreeIndexDeleteEntryNotFound.
  void DeleteKey(const TSQLMemIndexedRecord& record) override;
  // Moves the record from its old key to its new; equal keys touch no page.
  void UpdateKey(const TSQLMemIndexedRecord& record) override;
  // Whether the record's key may be stored: always in an index that is neither unique nor primary.
  // The check descends the tree as an insert of the key would and remembers where a free key goes, so
  // that the session's next InsertKey of the same key bytes, with the tree unchanged since, puts the
  // item there without descending again.
  bool FindEqualKey(Integer sessionId, const TSQLMemScanSearchCondition& equality, TSQLMemRecordID& recordId) override;
  bool IsKeyFree(Integer sessionId, const Byte* recordBuffer) override;
  bool IsUpdateKeyFree(Integer sessionId, const Byte* oldRecordBuffer, const Byte* newRecordBuffer) override;

  // ---- positions ----
  std::unique_ptr<TSQLMemKeyPath> CreateKeyPath() const override { return std::make_unique<TSQLMemKeyPath>(); }
  bool FindRecordPath(Integer sessionId, const TSQLMemRecordID& recordId, TSQLMemKeyPath& path, const Byte* recordBuffer) override;
  // Nil paths raise SQLMemCode::BTreeIndexComparePathsFirstNil /
  // SQLMemCode::BTreeIndexComparePathsSecondNil.
  static int ComparePaths(const TSQLMemKeyPath* a, const TSQLMemKeyPath* b);
  TSQLMemRecordID GetRecordId(Integer sessionId, const TSQLMemKeyPath& path);
  bool MoveFirst(Integer sessionId, TSQLMemKeyPath& path);
  bool MoveLast(Integer sessionId, TSQLMemKeyPath& path);
  bool MoveNext(Integer sessionId, TSQLMemKeyPath& path);
  bool MovePrior(Integer sessionId, TSQLMemKeyPath& path);
  bool Move(Integer sessionId, bool absolute, TSQLMemKeyPath& path, bool forward);
  // Moves a cursor in key order (see TSQLMemNavigationRequest); ndCurrent raises
  // SQLMemCode::BTreeIndexNavigate.
  void Navigate(TSQLMemNavigationRequest& request) override;

  // ---- record numbers ----
  // 1-based position in key order among the records an active bitmap accepts (all without one); -1
  // for a record that is not in the index.
  Int64 GetRecordNo(Integer sessionId, const TSQLMemRecordID& recordId, const TSQLMemRecordBitmap* bitmap,
                    const Byte* recordBuffer) override;
  // The record at a 1-based position: SQLMemCode::BTreeIndexGetRecordIdByNoEmptyIndex for an empty
  // index, SQLMemCode::BTreeIndexGetRecordIdByNoOutOfRange past the last record and below 1.
  TSQLMemRecordID GetRecordIdByNo(Integer sessionId, const TSQLMemRecordBitmap* bitmap, Int64 recordNo) override;
  // Keeps in the bitmap only the first record of each key.
  void RemoveDuplicates(Integer sessionId, TSQLMemRecordBitmap* bitmap) override;

  // ---- range scans ----
  std::unique_ptr<TSQLMemIndexScanState> CreateScanState() const override { return std::make_unique<TSQLMemIndexScanState>(); }
  // The next record of a range scan between a start and an end condition (either may be nil). The
  // first call of a scan passes first; later calls continue from the state. A state that has not
  // started without first continues after the record (recordId, recordBuffer) given. Every call of a
  // scan passes the same conditions.
  bool ScanNext(Integer sessionId, bool first, TSQLMemIndexScanState* state, TSQLMemRecordID& recordId,
                const Byte* recordBuffer, const TSQLMemScanSearchCondition* startCondition,
                const TSQLMemScanSearchCondition* endCondition, bool forward) override;
  void KeepScanPosition(Integer sessionId, const TSQLMemRecordID& recordId,
                        const TSQLMemIndexScanState& state) override;
  // -1, 0 or 1 over the first columnCount columns of both records' keys.
  int CompareKeys(const Byte* recordBuffer1, const Byte* recordBuffer2, Integer columnCount) override;
  // -1 for a lower bound (">", ">="), 1 for an upper bound ("<", "<="), otherwise 0.
  static int ConditionSide(const TSQLMemScanSearchCondition& condition) noexcept;
  // The records between the two bounds, estimated from their relative positions: 0..total.
  Int64 EstimateRangeCount(Integer sessionId, const TSQLMemScanSearchCondition& condition1,
                           const TSQLMemScanSearchCondition& condition2, Int64 total) override;

  // Checks the whole tree's structure (integrity errors
  // SQLMemCode::BTreeNodeControllerValidateIndexIntegrityViolatedItemOrder to
  // SQLMemCode::QueryNoSQLStatementAvailable).
  void Validate(Integer sessionId) override;

  // Known from the inserts since the tree was made; after the tree was opened as it stood, found by one
  // walk of the leaves at the first question.
  bool InNaturalOrder(Integer sessionId) override;

 private:
  class TakenKey;
  class ColumnsInUse;

  // A leaf of the tree as a session saw it: valid for that session while the tree has not changed since
  // (changes_ and the root as they were).
  struct TLeafPlace {
    bool Valid = false;
    Integer SessionId = 0;
    Integer Changes = 0;
    Integer RootPageNo = -1;
    Integer LeafPageNo = -1;
    Integer LeafCount = 0;
  };
  // Where the last uniqueness check found its free key would be inserted: the levels of nodes above
  // the leaf as the insert's descent records them, and the position in the leaf. Valid only for the
  // same key bytes as well.
  struct TInsertHint : TLeafPlace {
    Integer Position = 0;
    bool AtEnd = false;  // the place is after the last item of the tree's last leaf
    std::vector<Byte> Key;
    TSQLMemKeyPath Path;
  };

  // Whether the items' record ids ascend in the table's natural order: known to hold (an empty tree,
  // and every insert since went after the last item with a later record), known not to, or not known
  // (a tree opened as it stood).
  enum class TRecordOrder { Unknown, Natural, Other };

  TSQLMemBTreePage TakePage(Integer sessionId, Integer pageNo);
  // Before a key goes in by a descent: the order stays natural only when the key sorts after the tree's
  // last item and its record comes after that item's.
  void NoteInsertByDescent(Integer sessionId, const Byte* key, const TSQLMemRecordID& recordId);
  // Before a key goes in at the hint's place in the leaf, where the remembered last record does not
  // settle the order at once: the first key of an empty tree makes it known; otherwise it stays natural
  // only when the place is the tree's end and the record comes after the leaf's last item's.
  void NoteInsertAtHint(const TSQLMemBTreePage& leaf, const TSQLMemRecordID& recordId);
  // The order stays natural with recordId as the record of the tree's last item.
  void KeepNaturalLast(const TSQLMemRecordID& recordId) noexcept;
  // Descends from the root as InsertKey does, recording the node levels in hint.Path and the leaf and
  // position where the key goes; answers whether an equal key is stored. sure is false when a separator
  // on the way equals the key: an equal key may then stand in a neighbouring leaf as well.
  bool DescendForInsert(Integer sessionId, const Byte* key, TInsertHint& hint, bool& sure);
  // Whether the hint still places this key in the tree as it is now.
  bool HintHolds(Integer sessionId, const Byte* key) const;
  // Whether the key goes after the right edge's last item; if so, hint_ places it there.
  bool PastRightEdge(Integer sessionId, const Byte* key);
  // After the hint's insert into the leaf, which now holds count items: remembers the right edge when
  // the key went to the end of the tree's last leaf without a split, forgets it otherwise.
  void KeepRightEdge(Integer sessionId, Integer count);
  // Every change of the tree's items or pages goes through here first: remembered places are void.
  void TreeChanges() noexcept;
  // A new empty root leaf, released again; its page number.
  Integer NewRoot(Integer sessionId);
  // The first item of the leftmost leaf; false for an empty tree.
  bool FirstLeafPage(Integer sessionId, Integer& pageNo);
  bool FindByCondition(Integer sessionId, bool forward, TSQLMemKeyPath& path, const TSQLMemScanSearchCondition& condition);
  // The first item whose key is at or after the record's key (forward), else the last at or before it.
  bool FindFromKey(Integer sessionId, const Byte* record, bool forward, TSQLMemKeyPath& path);
  bool PositionScan(Integer sessionId, bool first, TSQLMemIndexScanState& state, const TSQLMemRecordID& recordId,
                    const Byte* recordBuffer, const TSQLMemScanSearchCondition* startCondition, bool forward,
                    bool& skipMove);
  // How a scan that found its start learns where it ends (see TSQLMemIndexScanState).
  void PlanScanEnd(Integer sessionId, TSQLMemIndexScanState& state, const TSQLMemScanSearchCondition* bound,
                   bool boundIsStart, bool forward, bool& found);
  // Whether item entryNo of the leaf (where the scan's path stands) meets the bound that ends a scan
  // in the given direction.
  bool WithinEndBound(TSQLMemIndexScanState& state, const TSQLMemScanSearchCondition& bound, bool forward,
                      const TSQLMemBTreePage& leaf, Integer entryNo);

  TSQLMemIndexTable& table_;
  TSQLMemIndexDef indexDef_;
  TSQLMemBTreeKeyRef keyRef_;
  TSQLMemBTreePages pages_;
  TSQLMemKeyPathCache cache_;
  Integer changes_ = 0;  // counts the tree's changes, wrapping
  TInsertHint hint_;
  // Where the last insert put its key when that was the end of the tree's last leaf and the leaf did
  // not split: a key above it goes right after it, which one comparison with the leaf's last item
  // shows instead of a descent (rows that come in key order). Valid while hint_.Path still holds the
  // levels above that leaf.
  TLeafPlace edge_;
  TRecordOrder recordOrder_ = TRecordOrder::Unknown;
  bool emptyChecked_ = false;  // whether an insert by descent looked whether the opened tree was empty
  TSQLMemRecordOrder naturalOrder_;  // the table's, asked once
  // While the order is natural: the record of the tree's last item, when known (lastKnown_). An insert
  // at the tree's end then compares with it instead of reading the leaf's last item; a delete forgets
  // it, since the last item may have gone.
  TSQLMemRecordID lastRecordId_;
  bool lastKnown_ = false;
};

// The key conditions of one table scan: the array that holds them (index lookups that the row
// conditions of its filters give out, and the conditions evaluated per record), and how two bounds on
// the same index are intersected, so that the scan keeps the fewest conditions that still select the
// same records, and a pair that no key can meet empties the scan before any record is read.
//
// A key condition compares a record's key on an index, over its first KeyFieldCount columns, with the
// condition's key (kinds: 1 equal, 2 less, 3 greater, 4 less or equal, 5 greater or equal). Two
// conditions are compared over the smaller of their key field counts, so a partial key is a prefix.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/foundation/SQLMemArrays.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemRowCondition;  // a condition over records (SQLMemRowCondition.h)
class TSQLMemExprNode;      // one node of its tree (the SQL layer's)
class TSQLMemIndexDefs;     // a table's index definitions (SQLMemSchema.h)

// One index lookup that a filter can use: compare the index's keys with the key buffer (a record
// buffer holding the search values) by the comparison kind (0 none, 1 "=", 2 "<", 3 ">", 4 "<=",
// 5 ">="). The key buffer and the expression are borrowed: whoever built the condition frees them.
struct TSQLMemScanSearchCondition {
  Byte Kind = 0;
  void* KeyBuffer = nullptr;
  Integer KeyFieldCount = 0;
  Integer IndexID = -1;  // -1: no index
  TSQLMemRowCondition* Expression = nullptr;
};

// A key condition that a cursor holds for its statement, kept apart from its filter: the condition
// (KeyFieldCount 1, its key buffer borrowed from whoever handed it over) and the table field of the
// index's first column. A record meets it only with a value in that field: the comparison it stands
// for follows the SQL rule for NULL, while the index orders NULL first.
struct TSQLMemCursorKeyCondition {
  TSQLMemScanSearchCondition Condition;
  Integer FieldNo = -1;
};

// A comparison that a row condition took out of itself to become a scan condition: the block holding
// its search values, the comparison node and the expression it came from, until the node is handed
// back to the expression.
struct TSQLMemScanPendingEntry {
  void* KeyBuffer = nullptr;
  TSQLMemExprNode* Node = nullptr;
  TSQLMemRowCondition* Expression = nullptr;
};

// The comparisons taken out of filters by one scan, waiting to be given back to their expressions.
using TSQLMemScanPendingList = std::vector<TSQLMemScanPendingEntry>;

// The scan search conditions of one table scan; owns its conditions.
class TSQLMemScanSearchConditionArray {
 public:
  Integer Count() const { return static_cast<Integer>(items_.size()); }
  TSQLMemScanSearchCondition& GetItem(Integer index);  // ERangeError outside 0..Count - 1
  const TSQLMemScanSearchCondition& GetItem(Integer index) const;

  // Appends a copy; a condition with neither an expression nor an index raises
  // SQLMemCode::ScanSearchConditionArrayAdd.
  void Add(const TSQLMemScanSearchCondition& condition);
  // Appends a condition that only evaluates the expression (kind 0, no key buffer, no index).
  void AddFromExpression(TSQLMemRowCondition* expression);
  void Delete(Integer index);  // SQLMemCode::ScanSearchConditionArrayDelete outside 0..Count - 1
  // Lets each condition's expression turn its index-servable comparisons into further conditions of
  // this array (the conditions present at the call only; the new ones are not searched again).
  void BindIndexes(const TSQLMemIndexDefs& indexDefs, TSQLMemScanPendingList& pending);
  // Gives each pending comparison back to its expression, frees its key block and removes the entry.
  // An entry without expression, node or block raises
  // SQLMemCode::ScanSearchConditionArrayAddFromListPointerIsNilExpression,
  // SQLMemCode::ScanSearchConditionArrayAddFromListPointerIsNilNode,
  // SQLMemCode::ScanSearchConditionArrayAddFromListPointerIsNilKeyBuffer "Pointer is nil" and stays
  // in the list with those after it.
  static void AddFromList(TSQLMemScanPendingList& pending);

 private:
  std::vector<std::unique_ptr<TSQLMemScanSearchCondition>> items_;
};


// The outcome of intersecting condition A (already kept) with condition B (arriving).
struct TSQLMemConditionIntersection {
  enum Outcome : Byte {
    kEmpty = 0,  // no key meets both: the scan is empty
    kOne = 1,    // one condition says it all (Kind and KeyFieldCount below, taken from A or from B)
    kBoth = 2,   // both are kept
  };
  Outcome Result = kBoth;
  bool FromA = false;          // with kOne: the kept condition is A (else B)
  Byte Kind = 0;               // with kOne: the kept condition's kind (an equality for "<=" with ">=")
  Integer KeyFieldCount = 0;   // with kOne: the kept condition's key field count
};

// Intersects A (kindA over countA key fields) with B, where order is the sign of comparing A's key with
// B's key over min(countA, countB) fields (-1: A < B, 0: equal, 1: A > B). Kinds outside 1..5 keep both.
TSQLMemConditionIntersection IntersectScanConditions(Byte kindA, Integer countA, Byte kindB, Integer countB, int order);

// Compares the keys of two conditions on one index over their first keyFieldCount fields: -1, 0, 1.
using TSQLMemConditionKeyCompare =
    std::function<int(const TSQLMemScanSearchCondition& a, const TSQLMemScanSearchCondition& b, Integer keyFieldCount)>;

// Whether the condition compares a key on an index (otherwise it evaluates an expression).
inline bool IsKeyCondition(const TSQLMemScanSearchCondition& condition) {
  return condition.IndexID != -1 && condition.KeyBuffer != nullptr && condition.Kind >= 1 && condition.Kind <= 5;
}

// Merges the key conditions index by index, in the order in which the indexes first appear: each one,
// in order, is intersected with every condition of its index already kept; a single survivor replaces
// the kept one and the new one is dropped, otherwise the new one is kept too. Then duplicates (same
// index, kind, count and key) are dropped, and the expression conditions follow in their order. The
// answer is false, with conditions unspecified, when the intersection proves the scan empty. Key
// buffers are borrowed: the merge copies conditions, never keys.
bool MergeScanConditions(std::vector<TSQLMemScanSearchCondition>& conditions, const TSQLMemConditionKeyCompare& compare);

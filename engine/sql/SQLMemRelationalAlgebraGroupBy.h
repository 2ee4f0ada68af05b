// The group-by operator: one output row per group of its input's rows, with the aggregates of the
// select list and of HAVING computed over the group. The input is asked for its rows in the order of
// the grouping columns, so a group is a run of rows with equal keys (NULL keys form one group) and one
// pass with one key comparison per row finds them all. Without GROUP BY the whole input is one group;
// a select list of COUNT(*) alone then takes the input's record count without reading a row.
//
// Without an index that serves the grouping columns, the groups are gathered in one pass over the
// unsorted input instead (a table of the groups with each aggregate's state per group) and given out
// in key order, as the sorted walk gives them. DISTINCT aggregates and GROUP_CONCAT, whose state is a
// table of values, keep the sorted walk.
//
// Every way gives the same answer: a group is shown on its first row (for the columns neither grouped
// nor aggregated, HAVING over them, and the key's own bytes where keys that compare equal differ), and
// MIN and MAX over values that compare equal give the first such row's. First is by the row's place in
// the input's result: over one table its own order (record position), whichever index or scan reads
// it; over a join or a derived table the order the rows were yielded in, which a sort keeps in its
// copy. The order in which a sort or an index holds equal keys, an accident of insertion, decides
// nothing.
//
// An empty input gives no row, except when the select list has aggregates: then one row, with the
// aggregates of no rows and every other column NULL.
#pragma once
#include <memory>
#include <vector>

#include "engine/sql/SQLMemRelationalAlgebra.h"

class TSQLMemExprNode;
class TSQLMemExprNodeAggregated;
class TSQLMemGroupTable;

class TSQLMemAOGroupBy : public TSQLMemAO {
 public:
  // groupByFields: the GROUP BY columns (none or empty: no grouping). Each must name exactly one
  // column of the input (SQLMemCode::RelationalAlgebraGroupBy); the input is sorted by them.
  TSQLMemAOGroupBy(std::unique_ptr<TSQLMemAO> input, const TSQLMemFields* groupByFields);
  ~TSQLMemAOGroupBy() override;

  // The base's select list. A plain column must exist
  // (SQLMemCode::AOGroupByCheckSelectListFieldNotFound) and, with GROUP BY, be a grouping column
  // (SQLMemCode::AOGroupByCheckSelectListFieldNotGrouped); the operator takes over every item's
  // expression, also when it fails.
  void SetSelectList(std::vector<TSQLMemSelectListItem> items, bool distinct) override;
  // Every column that anything bound to this operator looks up is read from the input's result, so the
  // input keeps it among its output whatever the caller asks.
  Integer FindColumns(const AnsiString& fieldName, const AnsiString& tableName, TSQLMemIntegerArray& result,
                      bool markUsed) override;
  void GetColumnValue(TSQLMemVariant& value, Integer columnIndex, bool allowHidden, Integer option) override;
  // Chooses between the one pass and the sorted walk (see above), then runs as every operator does.
  void Execute(bool topLevel) override;
  // The run is over: the groups, the rows they were shown on and what the aggregates collected go; the
  // aggregates of the plan start from no row at the next run, HAVING's are collected again from its
  // new copy.
  void EndRun() noexcept override;
  // Whether the latest run gathered its groups in one pass.
  bool GroupsInOnePass() const { return onePass_; }

  // Whether the input is counted instead of read: a select list of one expression whose aggregates are
  // all COUNT(*), without GROUP BY and without HAVING (whose aggregates must see every row, since HAVING
  // is tested before a row's columns are read). CountStarOnly: that expression is COUNT(*) itself.
  bool CountShortcut() const;
  bool CountStarOnly() const { return countStarOnly_; }

 protected:
  void DoFirst() override;
  void DoNext() override;
  bool DoEof() override;
  Integer DoGetRecordCount() override;
  // Until the result is made, every value is the group's.
  bool MakesValue(Integer) override { return !HasResult(run_->Rows); }

 private:
  TSQLMemAO& Input() const { return *left_; }
  void CheckSelectList(std::span<const TSQLMemSelectListItem> items);
  bool HasAggregates() const;
  void ResetAggregates();
  void AccumulateAggregates(Integer count);
  // Reads the group that starts at the input's current row; the input is left on the group's first
  // row, and where the next group starts is kept.
  void ReadGroup();

  // The one pass: whether it applies (its aggregates collected on the way), the whole input read into
  // the groups, and a group's row shown (the input on its last row, its aggregates' states selected).
  bool ChooseOnePass();
  void CollectAggregates(TSQLMemExprNode& node);
  void GatherGroups();
  void ShowGroup(std::size_t group);

  // A row's place in the input's result, as a bookmark of it holds it.
  struct TRowPosition {
    Integer recordNo = 0;
    SmallInt itemNo = 0;
    // The place in the table's own order: an in-memory table's slot number (item 0), a temporary
    // table's sequence number (whose high part is the item number).
    Int64 Order() const {
      return static_cast<Int64>(static_cast<Word>(itemNo)) << 32 | static_cast<Int64>(static_cast<LongWord>(recordNo));
    }
  };
  TRowPosition InputRow() const;
  void GoToInputRow(const TRowPosition& row);
  // Reads grouping column k of the input's current row. A grouping column is a column of the input as
  // it is (no expression, no aggregate) and the key is read before the result exists, so it is asked of
  // the input straight away: none of GetColumnValue's checks for the select list's items apply, and
  // this is the path of every row.
  void ReadKey(TSQLMemVariant& value, std::size_t k);
  // Adds the input's current row to the aggregates; its place decides between equal MIN and MAX values.
  void AccumulateRow(const TRowPosition& row);

  bool noGrouping_;
  std::vector<TSQLMemSortSpecification> groupSort_;
  std::vector<AnsiString> groupSortFields_;  // the input's field names it sorts by
  bool onePass_ = false;
  // Every aggregate of the select list and HAVING, for the run.
  std::vector<TSQLMemExprNodeAggregated*> aggregates_;
  // Per run of the one pass, emptied where a run starts (DoFirst): the groups, each one's first row,
  // the groups in key order and the one shown.
  std::unique_ptr<TSQLMemGroupTable> groups_;
  std::vector<TRowPosition> firstRows_;
  std::vector<std::size_t> groupOrder_;
  std::size_t shownGroup_ = 0;
  std::vector<Integer> groupColumns_;
  std::vector<std::unique_ptr<TSQLMemVariant>> groupValues_;
  TSQLMemVariant keyValue_;
  // The sorted walk: where the group after the one shown starts; none when the input ended.
  TRowPosition nextGroup_;
  bool inputEnded_ = false;
  bool shownIsLastRead_ = false;  // the shown row is the one before nextGroup_
  bool atEnd_ = false;
  // The empty input's one row: only aggregate columns are read, every other one is NULL.
  bool aggregateNullRow_ = false;
  bool countShortcut_ = false;
  bool countStarOnly_ = false;
  bool shortcutCounted_ = false;
};

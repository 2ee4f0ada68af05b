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
#include <optional>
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
  // The run is over: the way it gathered its groups goes with it (the aggregates of the plan start from
  // no row at the next run, HAVING's are collected again from its new copy).
  void EndRun() noexcept override;
  // Whether this run gathered (or gathers) its groups in one pass.
  bool GroupsInOnePass() const { return groupRun_.has_value() && groupRun_->OnePass; }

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
  // Each run starts from no group.
  void RestoreOwnPlan() override;
  // Chooses between the one pass and the sorted walk for every run of the held plan: an input read in
  // one pass is held without the grouping's order, so that no run sorts a copy of it.
  void SettleInputPlans() override;

 private:
  TSQLMemAO& Input() const { return *left_; }
  void CheckSelectList(std::span<const TSQLMemSelectListItem> items);
  bool HasAggregates() const;
  void ResetAggregates();
  void AccumulateAggregates(Integer count);
  // Reads the group that starts at the input's current row; the input is left on the group's first
  // row, and where the next group starts is kept.
  void ReadGroup();

  // The one pass: the aggregates of the select list and HAVING, whether it applies with them, the whole
  // input read into the groups, and a group's row shown (the input on its last row, its aggregates'
  // states selected).
  void CollectAggregates(std::vector<TSQLMemExprNodeAggregated*>& aggregates) const;
  static void CollectAggregates(TSQLMemExprNode& node, std::vector<TSQLMemExprNodeAggregated*>& aggregates);
  bool OnePassApplies(const std::vector<TSQLMemExprNodeAggregated*>& aggregates) const;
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

  // The reading of the input into groups: made where the run reads its input and gone as soon as the
  // result is written (the groups and what the aggregates collected; its aggregates point into the
  // run's expressions, which go with the inputs).
  struct TWalk {
    TWalk();
    // Every aggregate of the select list and HAVING.
    std::vector<TSQLMemExprNodeAggregated*> Aggregates;
    // The one pass: the groups, each one's first row, the groups in key order and the one shown.
    std::unique_ptr<TSQLMemGroupTable> Groups;
    std::vector<TRowPosition> FirstRows;
    std::vector<std::size_t> GroupOrder;
    std::size_t ShownGroup = 0;
    // The shown group's key (one value per grouping column) and a key read to compare with it.
    std::vector<std::unique_ptr<TSQLMemVariant>> GroupValues;
    TSQLMemVariant KeyValue;
    // The sorted walk: where the group after the one shown starts; none when the input ended.
    TRowPosition NextGroup;
    bool InputEnded = false;
    bool ShownIsLastRead = false;  // the shown row is the one before NextGroup
    bool AtEnd = false;
  };
  // One run: whether it gathers its groups in one pass, what its row being made reads (asked by
  // every column read before the result exists), and while it reads its input, the walk. Made when the
  // run starts (the operator built, or restored from its plan), gone at EndRun.
  struct TRun {
    TRun();
    bool OnePass = false;
    // The empty input's one row: only aggregate columns are read, every other one is NULL.
    bool AggregateNullRow = false;
    // The count shortcut's aggregates took the input's count for the row produced.
    bool ShortcutCounted = false;
    std::optional<TWalk> Walk;
  };
  TWalk& Walk() { return *groupRun_->Walk; }

  // The plan: the grouping, and what the select list allows.
  bool noGrouping_;
  std::vector<TSQLMemSortSpecification> groupSort_;
  std::vector<AnsiString> groupSortFields_;  // the input's field names it sorts by
  std::vector<Integer> groupColumns_;
  bool countShortcut_ = false;
  bool countStarOnly_ = false;
  // The held plan's choice of the one pass (SettleInputPlans), which its input's plan was held by;
  // none: each run chooses.
  std::optional<bool> heldOnePass_;
  std::optional<TRun> groupRun_;
};

// The aggregate node: SUM, AVG, MIN, MAX, COUNT, COUNT(*) and GROUP_CONCAT over the rows of a group,
// which the group's owner feeds row by row. DISTINCT and GROUP_CONCAT keep the values seen in a private
// temporary table, indexed on the value, that lives as long as the node. Memo and BLOB values, which
// no index holds, are kept in memory instead: their bytes in a set for DISTINCT, the values in a list
// that is sorted at the end for GROUP_CONCAT.
#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/sql/SQLMemExprNode.h"

class TSQLMemTable;

class TSQLMemExprNodeAggregated : public TSQLMemExprNode {
 public:
  explicit TSQLMemExprNodeAggregated(Byte op);  // COUNT(*)
  // descending orders GROUP_CONCAT; separator (GROUP_CONCAT only) may be nullptr for ",".
  TSQLMemExprNodeAggregated(Byte op, bool descending, std::unique_ptr<TSQLMemExprNode> argument, bool distinct,
                            std::unique_ptr<TSQLMemExprNode> separator = nullptr);
  ~TSQLMemExprNodeAggregated() override;  // drops the temporary table

  // Clears the running state for a new group; DISTINCT and GROUP_CONCAT make a fresh temporary table
  // (without an argument they raise SQLMemCode::ExprNodeAggregatedMakeTemporaryTableNoChildrenInNode).
  void StartAggregation() override;
  // Adds the current row, counted weight times by COUNT, COUNT(*) and AVG. NULLs count for nothing;
  // SUM and AVG of a value that is no number raise
  // SQLMemCode::ExprNodeAggregatedAccumulateNotNumericArgumentSum /
  // SQLMemCode::ExprNodeAggregatedAccumulateNotNumericArgumentAvg; another code raises
  // SQLMemCode::ExprNodeAggregatedAccumulateUnknownOperator.
  void Accumulate(Integer weight) override;
  // SUM of no row is NULL and of NULLs only 0; SUM of integers is a LargeInt (beyond 64 bits
  // SQLMemCode::ExprNodeAggregatedAccumulateIntegerOverflow); AVG divides as a Double; COUNT is an Integer;
  // GROUP_CONCAT joins the values in index order with the separator.
  TSQLMemVariant& Evaluate() override;
  bool KeepsRunState() const override { return true; }
  // The run is over: every group's running state, the values seen and their temporary table go, and
  // a parameter separator is read again; the owner starts and feeds the next run's groups anew.
  void EndRun() noexcept override;
  Integer GetResultType() const override;
  bool IsAggregated() const override { return true; }
  bool HasCountAll() const override { return operator_ == opCountAll; }

  // Whether the running state is a count and two values only, so that a caller may keep one per group
  // (SelectGroup): not for DISTINCT or GROUP_CONCAT, whose state is a table of the values seen.
  bool HasPlainState() const { return !distinct_ && operator_ != opGroupConcat; }
  // For a caller that feeds the rows of many groups interleaved: the rows, StartAggregation and
  // Evaluate go to group's running state from now on (0-based; a group not seen yet has an empty
  // state and is started by StartAggregation as usual). Only for HasPlainState.
  void SelectGroup(std::size_t group);
  // Drops every group's state; the node runs one group at a time again.
  void ClearGroups() noexcept;
  // The place of the row Accumulate adds next in the order that decides between values MIN and MAX
  // hold equal (texts equal to the collation in other bytes): the value of the lowest place is kept.
  // A caller that feeds the rows in that order need not set it (of equal places the first is kept).
  void SetRowPlace(Int64 place) { rowPlace_ = place; }

  // The name of the latest temporary table ("TEMPORARY_TABLE_..."); empty when none was made.
  const AnsiString& TemporaryTableName() const { return temporaryTableName_; }
  bool Distinct() const { return distinct_; }

 protected:
  // For CopyNode: what the node was made with, none of a run's state.
  TSQLMemExprNodeAggregated(const TSQLMemExprNodeAggregated& other);
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;

 private:
  void MakeTemporaryTable();
  void DropTemporaryTable() noexcept;
  // Whether the table has no record of this value yet; if so, the value is added.
  bool Remember(const TSQLMemVariant& value);
  void BuildConcatenation();
  void BuildConcatenationOfBLOBs();
  // The float argument of SUM or AVG into the running total; a total past its column's range is the
  // engine's float overflow.
  void AddFloat(TSQLMemVariant& total) const;

  // The running state: COUNT's and AVG's count, the running value of SUM, MIN and MAX, AVG's sum.
  struct TGroupState {
    Integer count = 0;
    TSQLMemVariant value;
    TSQLMemVariant sum;
    Int64 place = 0;  // MIN and MAX: the place of the row value came from
  };
  TGroupState ownState_;
  TGroupState* state_ = &ownState_;                   // the state rows go to: ownState_ or a group's
  std::vector<std::unique_ptr<TGroupState>> groups_;  // the states by group, while SelectGroup is used
  bool distinct_ = false;
  bool descending_ = false;
  Int64 rowPlace_ = 0;
  TSQLMemVariant work_;
  std::unique_ptr<TSQLMemTable> table_;
  bool blobArgument_ = false;                  // memo or BLOB values: kept in memory, no table
  std::unordered_set<std::string> seenBLOBs_;  // DISTINCT: the bytes of each value seen in the group
  std::vector<std::unique_ptr<TSQLMemVariant>> concatenatedBLOBs_;  // GROUP_CONCAT: the group's values
  AnsiString temporaryTableName_;
  AnsiString separator_;
  WideString wideSeparator_;
};

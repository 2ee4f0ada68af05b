// The join operator: the rows of two inputs combined. A cross join walks both inputs as nested loops;
// every other join walks one input (the driving side) and, for each of its rows, looks for the rows
// of the other (the lookup side) whose join columns hold the same values. The lookup is a filter on
// the lookup side's cursor (the join columns equal to constants that each driving row sets), so an
// index of the lookup side on a join column serves the search. Join columns that are both null match
// each other. Where every join column holds integers and the lookup side has no BLOB column, the
// lookup rows are instead read once into a hash by key (unless an index serves a driving side much
// smaller than the lookup side), and each driving row finds its matches there, in the lookup side's
// order as the filter finds them. The hash keeps a copy of each lookup row's stored record, from which
// the join's own result takes those fields byte for byte as it takes the driving side's; only the
// lookup columns that are no field of that record are read into values. An outer join produces a driving row without a match once, with the lookup side null; a
// full join then produces every lookup row no driving row matched, the driving side null.
//
// A join below a join writes no result of its own (unless it has an INTO, a sort, TOP, DISTINCT or an
// expression column): it is streamed, its reader moving it row by row and reading each column's value
// on its current row, down to the inputs' rows. The join above drives by it, or reads it once into its
// hash; where it must search it by filter or key, walk it again (the right side of a cross join) or
// mark its rows by record (the lookup side of a full join), the streamed join writes its result first.
// The result written at the top still copies stored fields byte for byte, from the records the
// streamed joins stand on (their hashed records included). A group by or a set operation reads its
// input's result by position, and so still has its input join written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/foundation/SQLMemErrorCode.h"
#include "engine/sql/SQLMemIntegerKeyHash.h"
#include "engine/sql/SQLMemRelationalAlgebra.h"
#include "engine/sql/SQLMemRelationalAlgebraTableSeek.h"
#include "engine/sql/SQLMemStreamedResult.h"

class TSQLMemExprNode;
class TSQLMemExprNodeComparison;
class TSQLMemExprNodeConst;

class TSQLMemAOJoin : public TSQLMemAO {
 public:
  enum : Byte { kCross = 0, kInner = 1, kLeft = 2, kRight = 3, kFull = 4 };

  // firstFields and secondFields hold, pair by pair, the two fields of the join's equalities (either
  // input in either list; each pair is sorted by input). A natural join pairs the columns of equal
  // names. SQLMemCode::AOJoinCreateDifferentFieldCounts to SQLMemCode::AOJoinCreateFieldsFromSameTable
  // for lists that do not make pairs of one left and one right column; an outer
  // join may have no pairs (its match condition alone decides which pairs match).
  TSQLMemAOJoin(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right, Byte joinType, bool natural,
                const TSQLMemFields& firstFields, const TSQLMemFields& secondFields);
  ~TSQLMemAOJoin() override;

  // The part of an outer join's ON that is tested on every candidate pair (never on produced rows).
  void SetMatchCondition(std::unique_ptr<TSQLMemExpression> condition);
  void Execute(bool topLevel) override;
  // Streamed where it has nothing of its own to write (MayStream): its inputs run, it writes nothing.
  bool RunStreamed() override;
  // Streamed this run, it writes its result now: its reader must search it, walk it again or mark
  // its rows by record.
  void WriteStreamed() override;
  // At the top of a query read row by row: streamed to its reader where it may stream at all, shows
  // every column it outputs, none of them a memo or BLOB, holds no sub-query (whose answers a stream
  // would ask while the reader reads) and streams no input (a chain: it writes its result then, run
  // as Execute(true) runs it, and answers nullptr).
  TSQLMemCursor* RunStreamedToReader() override;
  // A kept join streamed to its reader pauses between runs where its next run differs only in its
  // inputs' keys: an inner or one-sided outer join of a held plan, still streamed (its reader asked
  // for no written result), with no condition or match condition of its own, over two tables read in
  // place, each by its keys alone or whole (the lookup side the join seeks itself). Its inputs rest
  // attached between runs; the next run seeks them again with the plan's values as they are now, and
  // the stream starts again at the first row with a run of the join's own made anew: no tree is
  // restored, no cursor shaped, no result written.
  bool SeeksInPlace() const override;
  bool PauseInPlace() noexcept override;
  bool ReseekInPlace() override;
  // Held planned between runs: besides the base's, the lookups, the hash and the marks of matched rows
  // go, without touching the inputs' cursors (they end their own run).
  void EndRun() noexcept override;
  bool PassesConditionsTo(const TSQLMemAO& input) const override;
  void GetColumnValue(TSQLMemVariant& value, Integer columnIndex, bool allowHidden, Integer option) override;
  // A column null-extended now, or read from the lookup side's hash as a value (also by a streamed
  // input below).
  bool MakesValue(Integer column) override;

  Byte JoinType() const { return joinType_; }
  bool LeftDrives() const { return !joinRun_.has_value() || joinRun_->LeftDrives; }
  const std::vector<Integer>& LeftJoinColumns() const { return leftJoinColumns_; }
  const std::vector<Integer>& RightJoinColumns() const { return rightJoinColumns_; }

 protected:
  void DoFirst() override;
  void DoNext() override;
  bool DoEof() override;
  Integer DoGetRecordCount() override;
  // The rows a join is known to write at most: each row of one side once where the other side's join
  // column is unique (plus the unmatched rows of an outer side), otherwise no more than a few thousand
  // (the table grows past them as rows come).
  Int64 ExpectedResultRows() override;
  // The match condition is part of the plan: each run gets a new copy of it.
  bool CanKeepOwnPlan() const override;
  void SaveOwnPlan() override;
  void RestoreOwnPlan() override;
  void CollectOwnPlanParameters(std::vector<TSQLMemExprNodeConst*>& list) override;

 private:
  void AddPairColumn(const TSQLMemSelectListItem& field, std::vector<Integer>& target, Integer index,
                     TSQLMemErrorCode code);
  // Writes the join's result (its inputs read, its own run's lookups done with).
  void WriteResult();
  // The run's start: the conditions bound, the inputs run (a join input that may be streamed is
  // streamed; any other writes its result).
  void StartRun(bool topLevel);
  // Whether the join may run streamed under a join: nothing of its own to write (no INTO, sort, TOP,
  // DISTINCT or expression column).
  bool MayStream() const;
  // SeeksInPlace asked of the join alone, not of its inputs.
  bool StreamsInPlace() const;
  // The hashed record of source that this join or a streamed input below it stands on; nullptr: none.
  const Byte* HeldRecord(const TSQLMemDataSet& source) const final;
  // The rows of the inputs' counts that the join gives at most, as far as they tell (DoGetRecordCount).
  Integer EstimateRecordCount();
  void ChooseDrivingSide();
  // Whether an index of the input's result can serve the search on one of the input's join columns.
  bool HasUsableIndex(const TSQLMemAO& input, const std::vector<Integer>& joinColumns) const;
  // HasUsableIndex on the input's join columns, asked once: the inputs' indexes stay while the join
  // lives (a held join is dropped when a table's structure changes).
  bool IsIndexed(const TSQLMemAO& input);
  // Whether a unique index of the input's result holds one of its join columns alone: each row of the
  // other side matches at most one of the input's rows. Asked once, as IsIndexed.
  bool HasUniqueKey(const TSQLMemAO& input);
  // The input's record count, asked once a run for each place of its rows (a streamed input that
  // writes its result counts anew), before the lookups filter the lookup side: the choices of the
  // driving side, of the hash and of the room for the result all read it.
  Int64 InputCount(TSQLMemAO& input);
  // The input's record count, five times over for a table on disk with wide-character fields.
  Int64 WeightedCount(TSQLMemAO& input);
  // The name of the table field of the input's result that a join column reads; empty when the
  // column does not read a field of that result.
  AnsiString ResultFieldName(const TSQLMemAO& input, Integer joinColumn) const;
  TSQLMemAO& Driving() const { return joinRun_->LeftDrives ? *left_ : *right_; }
  TSQLMemAO& Lookup() const { return joinRun_->LeftDrives ? *right_ : *left_; }
  const std::vector<Integer>& DrivingColumns() const { return joinRun_->LeftDrives ? leftJoinColumns_ : rightJoinColumns_; }
  const std::vector<Integer>& LookupColumns() const { return joinRun_->LeftDrives ? rightJoinColumns_ : leftJoinColumns_; }
  // Sets the lookup condition as the lookup cursor's filter (the cursor's own filter becomes its last
  // operand); false when a join column reads no field of the lookup result, and the lookup side is
  // then walked and compared row by row.
  bool SetLookupFilter();
  // Gives the lookup cursor its own filter back and drops the lookup condition (or key).
  void ClearLookupFilter();
  // Whether the lookups seek the lookup side's index by the driving row's key instead: one join pair,
  // an index of the lookup table on its column, and no key conditions of the lookup side's own.
  bool UseLookupKeySeek();
  // The driving row's key as the lookup cursor's key condition; where the key cannot hold the value
  // (NULL, another type, out of range) the lookup side is walked and compared row by row.
  void SeekLookupKey();
  // Whether the lookups go through the hash of the lookup rows (see the class comment).
  bool UseLookupHash();
  // Whether the join columns and the lookup input's columns allow the hash (integer keys, no BLOB).
  bool Hashable(const TSQLMemAO& lookup);
  // Reads every lookup row (through the lookup side's own filter) into the hash.
  void BuildLookupHash();
  // Which lookup columns are fields of one stored record that the hash can copy whole per row (the
  // others are read into cells): the lookup input's dataset, where the driving side reads none of its
  // columns from that same dataset. Without copyRecords every column is read into cells.
  void ChooseLookupRecordSource(bool copyRecords);
  // One pass over the lookup rows into the hash; false where a row has no record to copy.
  bool FillLookupHash();
  // The value of lookup column column on the hashed row row.
  void ReadHashedValue(TSQLMemVariant& value, Integer row, Integer column);
  // The hash key of the current row's join columns of the given side, into the run's Probe.
  void HashKey(const std::vector<Integer>& columns);
  // The current lookup row passes: its keys equal the driving row's (when not filtered) and it meets
  // the match condition.
  bool PairMatches();
  // Moves the lookup side to the next row that matches the driving row (from its first match when
  // fromStart); false at its end.
  bool SeekMatch(bool fromStart);
  // The driving row's first output row: true when there is one.
  bool StartDrivingRow();
  void AdvanceDriving();
  void StartUnmatchedPass();
  void SkipMatched();

  bool MayMakeValues() const final;
  // Whether the streamed input that the column reads makes its value on its current row. Out of line:
  // MakesValue stays cheap on the rows where nothing makes a value.
  [[gnu::noinline]] bool InputMakesValue(const TSQLMemFieldLink& link);

  // ---- kept from run to run ----
  Byte joinType_;
  bool natural_;
  std::vector<Integer> leftJoinColumns_;
  std::vector<Integer> rightJoinColumns_;
  std::unique_ptr<TSQLMemExpression> plannedMatchCondition_;
  std::optional<bool> indexed_[2];  // per input, left and right: whether an index serves it, once asked
  std::optional<bool> uniqueKeyed_[2];  // per input: whether a unique index holds a join column, once asked
  // The keyed lookup's key seek, which keeps its key buffer and the index it chose from one driving
  // row (and one run) to the next.
  TSQLMemTableKeySeek lookupSeek_;
  // Per input as the lookup side (left, right): whether its columns allow the hash (a held plan's,
  // asked once), and the field its key seek seeks in its result, found under the result's structure
  // stamp.
  std::optional<bool> hashable_[2];
  struct TKeyField {
    const TSQLMemDataSet* Result = nullptr;
    std::uint64_t Stamp = 0;
    Integer FieldNo = -1;
  };
  TKeyField lookupKeyField_[2];

  // The cursor through which a reader reads the join's rows streamed at the top (RunStreamedToReader),
  // kept with the record layout it was shaped for, so that a kept join's runs shape it once.
  std::unique_ptr<TSQLMemStreamedCursor> readerCursor_;
  AnsiString readerLayout_;

  // ---- the join's own run, nested in the operator's: made and gone with it ----
  // The hashed lookup: the lookup rows (numbered in the lookup side's order) by key, each row's values
  // of the lookup input's columns that its record does not hold (row r, cell k in r * CellsPerRow + k,
  // the bytes of the values one after the other in Bytes, so that a row's values lie together) and
  // record position. The join stands on Row (-1: on the lookup cursor's row) among the driving row's
  // matches.
  struct TLookupCell {
    std::size_t offset = 0;
    Integer size = 0;
    Byte type = 0;
    bool null = true;
  };
  // Per lookup column: its field in the copied records, or else its cell among a row's cells.
  struct THashedColumn {
    Integer field = -1;
    Integer cell = -1;
  };
  struct TLookupHash {
    bool On = false;
    TSQLMemIntegerKeyHash Keys;
    std::vector<THashedColumn> Columns;
    // The dataset whose records the hash copies (nullptr: none), the bytes copied of each (its null
    // marks and fields), the copies row after row, and the cells each row has.
    TSQLMemDataSet* RecordSource = nullptr;
    std::size_t RecordBytes = 0;
    std::vector<Byte> Records;
    Integer CellsPerRow = 0;
    std::vector<TLookupCell> Cells;
    std::vector<Byte> Bytes;
    std::vector<Int64> Positions;
    Integer Row = -1;
  };
  struct TRun {
    TRun();
    // The run's copy of the match condition.
    std::unique_ptr<TSQLMemExpression> MatchCondition;
    bool LeftDrives = true;
    // An input is streamed this run: its columns' values may be made by it (MakesValue).
    bool StreamsInput = false;
    // A streamed join's count, estimated once a run.
    std::optional<Integer> StreamedCount;
    // Each input's count (left, right) and the place of its rows it was counted in (kNone: not yet).
    struct TInputCount {
      TSQLMemAORows Rows = TSQLMemAORows::kNone;
      Int64 Count = 0;
    };
    TInputCount InputCounts[2];
    bool DrivingNull = false;
    bool LookupNull = false;
    // A streamed input may make a column's value itself (null-extended, or a hashed cell): asked
    // through MakesValue. Known once the inputs stand on their first rows. (Beside the two above, which
    // MakesValue tests with it on every field of every row written.)
    bool InputMakesValues = false;
    bool InMatches = false;
    bool UnmatchedPass = false;
    bool LookupEmpty = false;
    // The lookup condition lives in the lookup cursor as its filter while LookupFiltered; the join
    // keeps pointers to its constants (one per join pair, in pair order) and comparisons.
    bool LookupFiltered = false;
    std::vector<TSQLMemExprNodeConst*> LookupConstants;
    std::vector<TSQLMemExprNodeComparison*> LookupComparisons;
    TSQLMemExprNode* LookupRoot = nullptr;
    // The lookup cursor's own filter: its root is the last operand of the lookup condition meanwhile.
    std::unique_ptr<TSQLMemExpression> OwnFilter;
    TSQLMemExprNode* OwnFilterRoot = nullptr;
    // The keyed lookup: the lookup cursor's field it seeks.
    bool LookupKeyed = false;
    bool LookupSought = false;  // the driving row's key is sought: the lookup cursor finds equal keys only
    bool LookupUnique = false;  // the sought column is unique: the driving row's one candidate is the first row
    Integer LookupKeyFieldNo = -1;
    // Full join: the record positions of the lookup rows that some driving row matched, sorted for the
    // unmatched pass.
    std::vector<Int64> MatchedLookupRows;
    TSQLMemVariant LeftKey;
    TSQLMemVariant RightKey;
    std::vector<Int64> Probe;
    Integer LookupWidth = 0;
    TLookupHash Hash;
  };
  // Made when the operator's run is (built, or RestoreOwnPlan), gone at EndRun: the run's end is the reset.
  std::optional<TRun> joinRun_;
};

// The base of the query operators: a query runs as a tree of operators (table at the leaves; join,
// union and group by above), each with its columns, an optional condition on its input rows, DISTINCT,
// TOP and ORDER BY, and a result table into which it writes its output. The result is a table of the
// temporary database "TEMP", the table named by SELECT ... INTO, or, for a table operator that needs
// no copy, the source table itself. A join below a join writes no result: it is streamed (TSQLMemAORows::kStreamed),
// read row by row by the join above. Ordering comes from an index: one of the source's, or a temporary
// index made on the result table.
//
// A statement drives an operator tree in this order: build it; hand the WHERE to the operators
// (SetCondition, or PushDownConditions of SQLMemRelationalAlgebraPlanning.h); SetTop; SetSelectList on the root; SetOrderBy; then
// LockTables, SetResultTable for INTO, Execute(true) and UnlockTables (also after a failure). A tree
// runs once, except an operator that a kept statement holds from one run to the next: its life (TLife
// below) takes it from its first run to being held and restored, planned or as a source to build on.
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemVariant.h"
#include "engine/sql/SQLMemColumnSource.h"
#include "engine/sql/SQLMemRelationalAlgebraRun.h"
#include "engine/sql/SQLMemSelectListItem.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemResultTables;
class TSQLMemDataSet;
class TSQLMemFieldDef;
struct TSQLMemStoredField;
class TSQLMemTable;
class TSQLMemExpression;
class TSQLMemHeldOperators;
class TSQLMemRecordComparison;
class TSQLMemExprNodeConst;
class TSQLMemAOWrite;
class TSQLMemCursor;
class TSQLMemStreamedCursor;

// One ORDER BY term: a column by name, or by its 1-based position in the select list (FieldNo > 0).
struct TSQLMemSortSpecification {
  AnsiString TableName;
  AnsiString FieldName;
  Integer FieldNo = -1;
  bool Descending = false;
  bool CaseInsensitive = false;
};

class TSQLMemAO;

// A column of an operator in two parts. Its planned part says what it is called and how its values
// are stored: it is made while the operator is built, and a held plan keeps it read-only for every
// run. Its link (TSQLMemFieldLink) says where its value comes from and what type this run's values
// give it: small, and made for each run from the plan's, since a run changes it in place.
struct TSQLMemPlannedColumn {
  AnsiString Name;         // the column's name inside the operator
  AnsiString DisplayName;  // the name it is shown under (the alias)
  AnsiString BaseName;     // the name before it was made unique
  AnsiString TableName;
  AnsiString TableAlias;
  Byte BlobCompressionAlgorithm = 0;
  Byte BlobCompressionMode = 0;
};

// Where a column's value comes from: a field of a dataset (DataSet, SourceIndex), a column of an input
// operator (Owner, SourceIndex) or an expression; and its type, size and precision for the run.
struct TSQLMemFieldLink {
  Byte FieldType = 0;  // SQL field type
  Integer Precision = 0;
  Integer Size = 0;
  Integer BlobBlockSize = 0;
  TSQLMemAO* Owner = nullptr;           // input operator that supplies the value
  TSQLMemDataSet* DataSet = nullptr;    // dataset that supplies the value
  bool Hidden = true;                   // not part of the output (yet)
  Integer SourceIndex = -1;             // field number in DataSet, or column index in Owner
  bool IsAggregate = false;
  TSQLMemExpression* Expression = nullptr;  // expression column; the operator owns the expression
};

// A column whole, as an operator is built from it.
struct TSQLMemColumn {
  TSQLMemPlannedColumn Planned;
  TSQLMemFieldLink Link;
};

// A growable list of select-list items (the parser's select list, the join's field lists).
class TSQLMemFields {
 public:
  void Add(TSQLMemSelectListItem item) { items_.push_back(std::move(item)); }
  Integer Count() const { return static_cast<Integer>(items_.size()); }
  const TSQLMemSelectListItem& Item(Integer index) const { return items_.at(static_cast<std::size_t>(index)); }
  std::span<const TSQLMemSelectListItem> Items() const { return items_; }

 private:
  std::vector<TSQLMemSelectListItem> items_;
};

class TSQLMemAO : public TSQLMemColumnSource {
 public:
  // The operator owns its inputs.
  TSQLMemAO(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right, const AnsiString& tableAlias,
            const AnsiString& tableName);
  ~TSQLMemAO() override;
  TSQLMemAO(const TSQLMemAO&) = delete;
  TSQLMemAO& operator=(const TSQLMemAO&) = delete;

  // ---- building ----
  // The operator takes the condition over; it is tested on every input row (nullptr: none).
  void SetCondition(std::unique_ptr<TSQLMemExpression> condition);
  TSQLMemExpression* Condition() const { return run_.has_value() ? run_->Condition.get() : nullptr; }
  // SELECT ... INTO: the target table, in an in-memory database or in databaseName.
  void SetResultTable(bool inMemory, const AnsiString& tableName, const AnsiString& databaseName);
  // TOP rowCount, firstRow (1-based; negative: from the first row).
  void SetTop(Integer firstRow, Integer rowCount);
  // DISTINCT: in the plan being built, or for this run only on an operator held planned (a set
  // operation asks it of the input it searches at every run).
  void SetDistinctFlag();
  // The run's operators (this one and every input below it) take their temporary result tables from
  // tables, where one of the layout is kept, and give them back there when they go (nullptr: each
  // creates and drops its own). tables outlives the operators.
  void UseResultTables(TSQLMemResultTables* tables);
  // Builds the output columns from the select list (SQLMemCode::AOSetSelectList for a column not
  // found). The operator takes over every item's expression, also when it fails.
  virtual void SetSelectList(std::vector<TSQLMemSelectListItem> items, bool distinct);
  // Every column an output, in column order and under its own name: the select list of a join's input.
  // Columns are taken by position, since a name made unique here ("X_1") may name another column of
  // an input below.
  void ShowAllColumns();
  // ORDER BY terms (count of them), or ORDER BY INDEX indexName.
  // SQLMemCode::AOSetOrderByInvalidFieldNumber for a position past the
  // output, SQLMemCode::AOSetOrderByColumnNotFound for a column not found, SQLMemCode::BLOBSortColumn
  // for a memo or BLOB column (an index cannot hold it).
  void SetOrderBy(std::span<const TSQLMemSortSpecification> specifications, const AnsiString& indexName);
  // The join's naming: each column named after its field (or "Expr..."), then made unique upper-cased
  // by appending "_1", then further digits.
  void MakeColumnNamesUnique();
  // Renames a column of this operator's own (its source keeps its name).
  void SetColumnName(Integer column, const AnsiString& name);
  void SetRequestLive(bool value) { requestLive_ = value; }
  // The operator is an input that its reader moves to the first row before it reads a row (a join): a
  // result that is its source, positioned on its first row when it opens, stays there at the reader's
  // first First instead of being sought again. A reader that changes the result's filter or keys
  // first forgets that place (ForgetPosition).
  void SetReadFromFirst() { run_->ReadFromFirst = true; }
  void ForgetPosition() { run_->AtFirst = false; }

  // ---- an operator's life across the runs of a kept statement ----
  // An operator is in one of these states, and only the steps drawn here lead from one to another
  // (kLifeSteps in SQLMemRelationalAlgebra.cpp lists them; SaveState, SavePlan, EndRun and RestoreState
  // take them, through Step):
  //
  //   kOneRun --SaveState / SavePlan--> kFirstRun --EndRun--> kHeld --RestoreState--> kRerun
  //                                                                  kRerun --EndRun--> kHeldAgain
  //                                                             kHeldAgain --RestoreState--> kRerun
  //
  //   kOneRun     built for one run, which frees it when it lets go of it (LetGo).
  //   kFirstRun   kept (SaveState: its columns as its source gave them; SavePlan: its whole plan) and
  //               in the run it was built for. Marked for a keeper (HoldIn), it goes there when the run
  //               lets go of it; the keeper ends its run.
  //   kHeld       between runs (EndRun): its result gone, its sources resting or closed, nothing of the
  //   kHeldAgain  run left on it. (kHeldAgain: after a restored run.)
  //   kRerun      restored for a later run (RestoreState true). An operator whose RestoreState is
  //               refused is dropped by whoever took it from its keeper.
  // What is kept and what is a run's: the operator object keeps its plan and its life; everything a run
  // builds or sets (where its rows are, its result table, its condition's copy, its output list, its
  // INTO target, its scratch) is the run object (TSQLMemAORun, SQLMemRelationalAlgebraRun.h), made when
  // the run starts (the operator built, or RestoreState) and destroyed by EndRun; a join's own run
  // (its lookups, hash and marks) is a run object nested in it likewise.
  // EndRun between runs changes nothing. What a kept operator keeps is its plan (PlanSaved: the statement
  // builds nothing on it) or else its source's columns (a source that a block's tree is built on). The
  // plan (TPlan) is held apart from each run's state and read-only: every run reads its DISTINCT, TOP,
  // sort, columns' planned parts and output list there, and makes its own column links and condition
  // copies from it (RestoreState; its own output list only where the run changes it); a run writes
  // only its parameter values into the plan's constants, and the run state its expressions carry
  // (sub-query answers, sums) ends with the run.
  enum class TLife : Byte { kOneRun, kFirstRun, kHeld, kRerun, kHeldAgain };

  // The sort: per key, the column, its direction and case mode; the source field names of the keys; the
  // index of the result table that sorts it.
  struct TSortPlan {
    std::vector<Integer> Columns;
    std::vector<bool> Descending;
    std::vector<bool> CaseInsensitive;
    std::vector<AnsiString> Fields;
    AnsiString IndexName;
  };
  // What a statement builds on an operator for a run: DISTINCT, TOP, the sort, whether a column is an
  // expression and the columns' planned parts, read by every run as they stand here. A held planned
  // operator (SavePlan) holds its plan read-only, with what it needs to make each run's own state: the
  // columns' links and the output columns as planned, the condition handed to it, and the select list's
  // expressions (the planned links point into them; they carry their run state in place: parameter
  // values, sub-query answers, sums).
  struct TPlan {
    bool Distinct = false;
    Int64 TopCount = -1;
    Int64 TopFirstRow = -1;
    // TOP or a first row given.
    bool HasLimit() const { return TopCount >= 0 || TopFirstRow >= 0; }
    TSortPlan Sort;
    bool HasExpressionColumns = false;
    // One per column, in column order (a set operation held planned pairs its inputs into these at
    // every run).
    std::vector<TSQLMemPlannedColumn> Columns;
    // Kept by SavePlan only.
    std::vector<TSQLMemFieldLink> Links;
    std::vector<Integer> OutputColumns;
    Integer VisibleCount = 0;
    // Only its copies run.
    std::unique_ptr<TSQLMemExpression> Condition;
    std::vector<std::unique_ptr<TSQLMemExpression>> Expressions;
  };
  // The plan the operator runs by: the one it holds (SavePlan), else the one the statement builds on it.
  const TPlan& Plan() const { return plan_ != nullptr ? *plan_ : building_; }
  // Keeps the state the operator has before any run: its columns as its sources gave them.
  virtual void SaveState();
  // The run is over and the operator is held for the next one: its result goes back (or is dropped),
  // its sources close so that it is in no other statement's way, and nothing the run built or set on it
  // stays (condition, select list, sort, TOP counters, DISTINCT set, scratch values). The inputs of an
  // operator held planned end their run too. Never raises.
  virtual void EndRun() noexcept;
  // Back to the state SaveState kept, its sources open again, for the statement to build the next run
  // on. false where that state no longer holds (an operator with inputs is held only planned, and only
  // while every input restores; the table operator: its table's structure changed or it does not
  // open): the operator is then dropped and a new one made, which reads the sources as they are now.
  virtual bool RestoreState();
  // A run that stays as it is for the next run of its plan, which differs from it only in its keys'
  // values (TSQLMemAOTable: a kept query that reads its one table in place by its keys alone, or a
  // join's input read in place; TSQLMemAOJoin: a join streamed to its reader over two such inputs).
  // SeeksInPlace: whether this run could, asking nothing of its sources; PauseInPlace: whether this
  // run can, and if so it does, its sources resting in no one's way; ReseekInPlace: the next run,
  // seeking again with the plan's values as they are now. False where the operator cannot (no other
  // operator can): the caller then ends the run.
  virtual bool SeeksInPlace() const { return false; }
  virtual bool PauseInPlace() noexcept { return false; }
  virtual bool ReseekInPlace() { return false; }
  bool StateSaved() const { return life_ != TLife::kOneRun; }
  // For an operator built and planned for a run but not yet run, whose leaves' state is saved: holds its
  // plan as it stands, read-only (TPlan: the plan as built, with the columns (each shown under its
  // name where it has no alias), the output list, the select list's expressions and the condition
  // handed to it; and what an operator adds of its own, as a join its
  // match condition), and its inputs likewise, so that RestoreState gives the tree back planned and the
  // statement builds nothing for the next run; the run it was built for reads the held plan too. An
  // operator held planned keeps its inputs through a run (they end their run once its result exists)
  // instead of letting go of them. The select list's expressions stay with the plan, the columns bound
  // to them; the conditions are kept aside and each run gets new copies of them (the run moves them
  // into cursors and binds them). False, and nothing kept, where any operator
  // of the tree has a condition that cannot be copied or an expression whose run state does not end in
  // place (EndsRunInPlace: an aggregate), or a leaf whose state is not saved. A tree is held with its
  // sub-queries, running sums and system functions: the run's end lets go of their answers, queries
  // and tables, and the next run asks them again. An input held planned already (a set operation's
  // block) is kept as its own plan keeps it.
  bool SavePlan();
  bool PlanSaved() const { return plan_ != nullptr; }
  // The constants that stand for parameters in the kept plan: the statement writes each run's values
  // into them before RestoreState.
  void CollectPlanParameters(std::vector<TSQLMemExprNodeConst*>& list);
  // Whether the operator runs (or last ran) again, restored from an earlier run.
  bool IsRerun() const { return life_ == TLife::kRerun || life_ == TLife::kHeldAgain; }
  // Whether the operator's condition or expressions, or those of its inputs, hold a scalar, IN or
  // EXISTS sub-query (kept or for this run).
  bool HasSubQueries() const;
  // HasSubQueries of a held plan, asked once (a run adds none: its condition and expressions are the
  // plan's copies); of any other operator, asked now.
  bool PlanHasSubQueries();
  // Marks the operator (a kept one, not kOneRun) as the one of a kept block's FROM entry that keeper
  // holds for the block's next run, when the run lets go of it.
  void HoldIn(TSQLMemHeldOperators& keeper, Integer entry);
  // The keeper and entry HoldIn marked the operator for (none: nullptr and -1).
  struct TKeptIn {
    TSQLMemHeldOperators* Keeper = nullptr;
    Integer Entry = -1;
  };
  const TKeptIn& KeptIn() const { return keptIn_; }
  // The run is done with op (an input once the result exists, or the root at the run's end): a marked
  // operator goes to its keeper, any other is freed. Never raises.
  static void LetGo(std::unique_ptr<TSQLMemAO> op) noexcept;
  bool RequestsLive() const { return requestLive_; }

  // ---- running ----
  virtual void Execute(bool topLevel);
  // Runs the operator as an input that its reader reads row by row (streamed), where it can: true.
  // False, and nothing done, where it writes its result instead (the reader runs it: Execute(false)).
  virtual bool RunStreamed() { return false; }
  // A streamed input that its reader must search, walk again or mark by record writes its result now
  // (only an operator that runs streamed has anything to do); so does the top operator whose reader
  // asks what its rows' stream cannot answer.
  virtual void WriteStreamed() {}
  // Runs the operator at the top of its query for a reader that reads its rows one by one (a dataset
  // that reads the query's result), where it can: the cursor through which the reader reads them
  // (TSQLMemStreamedCursor), no result table written. nullptr where the operator writes its result
  // instead: the caller runs Execute(true) unless the result exists already (HasResult(Rows())).
  virtual TSQLMemCursor* RunStreamedToReader() { return nullptr; }
  virtual void LockTables();
  virtual void UnlockTables();

  // ---- reading ----
  void First();
  void Next();
  bool Eof();
  Integer RecordCount();
  // The output: the result table, or the source table for a table operator without a copy.
  TSQLMemDataSet* ResultDataSet() const { return run_.has_value() ? run_->Result : nullptr; }
  // Where this run's rows are (TSQLMemAORows): kStreamed, an input that its reader reads row by row
  // (First/Next/Eof, and each column's value on the current row) without a result of its own (a join
  // below a join); kWritten or kSource once its result exists.
  // Between runs (no run): kNone.
  TSQLMemAORows Rows() const { return run_.has_value() ? run_->Rows : TSQLMemAORows::kNone; }
  // Whether GetColumnValue makes the column's value itself on the current row (an operator that
  // makes values of its own says when).
  virtual bool MakesValue(Integer /*column*/) { return false; }
  // Whether the operator may make a column's value itself on some row of this run (MakesValue).
  virtual bool MayMakeValues() const { return false; }
  // The record of source that the operator holds apart for its current row (a join's hashed lookup
  // row, also of a streamed input below it): the record that the row's fields stored there are copied
  // from (StoredSource's dataset). nullptr: none, the source's own current record counts.
  virtual const Byte* HeldRecord(const TSQLMemDataSet& /*source*/) const { return nullptr; }

  // ---- the column source ----
  Integer FindColumns(const AnsiString& fieldName, const AnsiString& tableName, TSQLMemIntegerArray& result,
                      bool markUsed) override;
  void GetColumnValue(TSQLMemVariant& value, Integer columnIndex, bool allowHidden, Integer option) override;
  Integer GetColumnType(Integer columnIndex) const override;
  Integer GetColumnSize(Integer columnIndex) const override;
  Integer GetColumnPrecision(Integer columnIndex) const override;
  bool TableHasField(const AnsiString& fieldName) const override;
  // The name of the field behind the column: followed down to the source unless own is set.
  AnsiString GetColumnName(Integer index, bool own) const;

  Integer ColumnCount() const { return static_cast<Integer>(columns_.size()); }
  // A column's link for this run, and its planned part (read where the plan keeps it).
  const TSQLMemFieldLink& Column(Integer index) const { return columns_.at(static_cast<std::size_t>(index)); }
  const TSQLMemPlannedColumn& PlannedColumn(Integer index) const {
    return Plan().Columns.at(static_cast<std::size_t>(index));
  }
  // Between runs: the held plan's list (none without a plan).
  const std::vector<Integer>& OutputColumns() const;
  Integer VisibleCount() const { return run_.has_value() ? run_->VisibleCount : 0; }
  TSQLMemAO* Left() const { return left_.get(); }
  TSQLMemAO* Right() const { return right_.get(); }
  // Whether conditions pushed down the tree may go into input (a join limits this by its kind).
  virtual bool PassesConditionsTo(const TSQLMemAO& input) const;
  const AnsiString& TableName() const { return tableName_; }

 protected:
  // The operator's own input (none in the base).
  virtual void DoFirst() {}
  virtual void DoNext() {}
  virtual bool DoEof() { return false; }
  virtual Integer DoGetRecordCount();
  // Defines, creates and opens the result table: one field per output column, the sort index.
  virtual void CreateResultTable();
  // The field definitions and record layout of the result this run would write, into cursor: taken
  // from a result table of that layout, made (or taken from the kept ones) and given back at once;
  // nothing where shapedLayout, the layout the cursor was shaped for last, is this run's kept layout.
  void ShapeStreamedCursor(TSQLMemStreamedCursor& cursor, AnsiString& shapedLayout);
  // The rows the writing makes room for ahead (a sort, a join): the record count (a join's own bound);
  // raises past the integer range.
  virtual Int64 ExpectedResultRows() { return DoGetRecordCount(); }
  virtual bool RecordMatches();
  bool IsDistinct() const { return Plan().Distinct || run_->DistinctThisRun; }
  // Runs the operator once: create the result and scan the input into it (TSQLMemAOWrite).
  virtual void Materialize();
  // A streamed operator's move past the rows its condition rejects. Out of line, so that First and
  // Next stay a jump on the paths of every other operator.
  [[gnu::noinline]] void SkipRejected();
  // Frees the inputs (a kept block's held table operator goes back to its keeper instead, LetGo) and the
  // column expressions once the result exists; the output columns read the result from then on (each
  // at its position), every other column reads nothing.
  void ReleaseInputs();
  // Whether the result table sorts the rows: the plan sorts and no index of the source gives the order.
  bool HasSort() const { return !Plan().Sort.Columns.empty() && !run_->SortedBySource; }
  // The run's result from now on: table, owned by the run (layout: where it goes back to, see
  // TSQLMemAORunResult).
  void SetResult(std::unique_ptr<TSQLMemDataSet> table, const AnsiString& layout = AnsiString(), bool readOnly = false);
  // The layout under which the result table goes back to the result tables (see SQLMemResultTables.h);
  // empty where the result is not kept. Needs the result's field names. Built again only when a
  // column's name or attributes differ from the last call's (a held operator's next run).
  const AnsiString& KeptResultLayout();
  // Where the column's value comes from, when it is a field of a dataset's current record read as it
  // is stored (no expression; an input's column only from an input whose result exists or that is
  // streamed): that dataset and its field. Holds for the whole run, except on the rows where
  // MakesValue.
  bool StoredSource(Integer column, TSQLMemDataSet*& dataSet, Integer& field);
  // What an operator keeps in its plan beyond the base's (SavePlan): whether it can be kept, keeping
  // it, making this run's state from it (RestoreState), and the parameter constants in it.
  virtual bool CanKeepOwnPlan() const { return true; }
  // What the operator settles in its inputs' plans before they are held (first in SavePlan).
  virtual void SettleInputPlans() {}
  virtual void SaveOwnPlan() {}
  virtual void RestoreOwnPlan() {}
  virtual void CollectOwnPlanParameters(std::vector<TSQLMemExprNodeConst*>& /*list*/) {}
  // Whether a restored run leaves the kept condition where it is instead of taking a copy of it: an
  // operator that answers it otherwise (the table operator, by key) takes its copy itself when it needs
  // one (the plan's condition).
  virtual bool WithholdsPlannedCondition() { return false; }
  // While the operator is built: a new last column, and a column's planned part to write (names, the
  // alias). A held plan's columns are never written.
  void AddColumn(TSQLMemColumn column);
  TSQLMemPlannedColumn& BuildingColumn(Integer index) { return building_.Columns.at(static_cast<std::size_t>(index)); }

  // ---- what the operator keeps from run to run ----
  bool isTableOperator_ = false;
  bool requestLive_ = false;
  AnsiString tableName_;
  AnsiString tableAlias_;
  // The run's column links: as the statement builds them, or made from the held plan's (or the saved
  // columns) for each run, since a run changes them in place (an expression column takes this run's
  // type and size, a condition bound to the operator marks the columns it reads, a set operation pairs
  // its inputs' columns anew, and once the result exists every column reads it). The columns' planned
  // parts are read in the plan (PlannedColumn).
  std::vector<TSQLMemFieldLink> columns_;
  // Where the result table is taken from and given back to.
  TSQLMemResultTables* resultTables_ = nullptr;
  std::unique_ptr<TSQLMemAO> left_;
  std::unique_ptr<TSQLMemAO> right_;
  // The room of the runs' lists (each run empties it as it starts), then this run (TSQLMemAORun): made
  // when the operator is built and by RestoreState, gone at EndRun.
  TSQLMemAORunRoom room_;
  std::optional<TSQLMemAORun> run_;
  // The run's output columns: the plan's list until the run changes it (OwnOutput: the run's copy
  // in its room from then on).
  const std::vector<Integer>& Output() const { return run_->OutputFromPlan ? plan_->OutputColumns : run_->Room.Output; }
  std::vector<Integer>& OwnOutput();

 private:
  friend class TSQLMemAOWrite;
  // The streamed top operator's rows are read through its output list and columns, as the writing does.
  friend class TSQLMemStreamedCursor;
  // CreateResultTable without counting a result written, under the names NameResultColumns gave.
  void MakeResultTable();
  // The result's field names, one per output column, made unique; a held plan's are made once and
  // kept with the output list they name.
  void NameResultColumns();
  void AddOutputColumn(Integer column);

  // SavePlan for the whole tree: whether it can be kept, and keeping it (inputs first).
  bool CanSavePlan() const;
  void KeepPlanned();
  // This run's state made from the held plan (SavePlan): the run's column links with their
  // expressions' types for this run's values, a new copy of the condition. DISTINCT, TOP, the sort,
  // the columns' planned parts and the output list are read from the plan.
  void StartRunFromPlan();

  // The plan the statement builds on an operator not held planned (reset between runs).
  TPlan building_;
  // The plan held from run to run (SavePlan), read-only.
  std::shared_ptr<const TPlan> plan_;

  // Takes the step to next where the life allows it (see TLife); false, and no step, where not.
  bool Step(TLife next) noexcept;

  TLife life_ = TLife::kOneRun;
  // SaveState of an operator not held planned: its columns as its source gave them.
  std::vector<TSQLMemFieldLink> savedColumns_;
  std::vector<TSQLMemPlannedColumn> savedPlannedColumns_;
  TKeptIn keptIn_;
  // PlanHasSubQueries of the held plan, once asked.
  std::optional<bool> planHasSubQueries_;
  // The layout of the result last given back (KeptResultLayout): what it was built from, per output
  // column, and the layout built.
  struct TResultColumnShape {
    AnsiString Name;
    Byte FieldType = 0;
    Integer Size = 0;
    Byte BlobCompressionAlgorithm = 0;
    Byte BlobCompressionMode = 0;
    Integer BlobBlockSize = 0;
  };
  std::vector<TResultColumnShape> layoutShapes_;
  AnsiString layoutKey_;
  // The output list that NameResultColumns last named, and its names.
  std::vector<Integer> namedOutput_;
  std::vector<AnsiString> keptFieldNames_;
};

// The type, size and precision of an expression column: its expression's result for the values it
// holds now (a parameter's text length sets the size).
void TakeTypeOfExpression(TSQLMemFieldLink& link, const TSQLMemExpression& expression);

// Column index of input as a column of an operator over it: named as there, read from input by
// position, with no expression of its own and not an aggregate.
TSQLMemColumn ColumnOfInput(TSQLMemAO& input, Integer index);

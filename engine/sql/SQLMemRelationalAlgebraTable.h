// The table operator, the leaf of every query tree: it reads one table through a table component, or
// the result of a sub-query of the FROM clause through a query component of its own. The part of the
// WHERE that concerns a table alone becomes the table cursor's filter, so the engine skips the records
// that fail it. When nothing asks for a copy (a live result of one table without TOP, DISTINCT, INTO
// or expression columns, in an order an index serves), the table itself, filtered and projected to the
// selected columns, is the result; otherwise the rows are copied into a result table as the base
// operator does. A sub-query's result may carry a filter of its own (its WHERE), so it is read as it is
// only as a statement's live result; under a condition, a sort or another operator it is copied, and
// the condition is tested row by row.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/sql/SQLMemRelationalAlgebra.h"
#include "engine/sql/SQLMemRelationalAlgebraTableSeek.h"

class TSQLMemNestedQuery;
class TSQLMemQuery;
class TSQLMemSourceTables;
class TSQLMemTable;
struct TSQLMemSQLContext;

class TSQLMemAOTable : public TSQLMemAO {
 public:
  // Opens the table (SQLMemCode::SQLCommandTableDoesNotExist for an in-memory table that does not
  // exist, asked after a failed open; any
  // other failure of the open becomes SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery carrying
  // the underlying message). One hidden column per
  // field. live: the statement asks for an editable result. keptSources: where the table component is
  // taken from and given back to when the operator goes (nullptr: the operator makes and frees its own);
  // it outlives the operator.
  TSQLMemAOTable(const AnsiString& databaseName, bool live, bool inMemory, const AnsiString& tableAlias,
                 const AnsiString& tableName, const AnsiString& sessionName = AnsiString(),
                 TSQLMemSourceTables* keptSources = nullptr);
  // A sub-query of the FROM clause, run live in the statement's context
  // (SQLMemCode::AOTableCreateSubQueryAliasMissing without an alias; a
  // failure of its run becomes SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery carrying the
  // underlying message). One hidden column per field of its result. held: the statement's query for
  // the sub-query, taken for the run and given back closed when the operator lets go of it (nullptr,
  // or one in use: the operator makes its own).
  TSQLMemAOTable(const TSQLMemSQLContext& context, const AnsiString& subQuerySQL, const AnsiString& tableAlias,
                 std::shared_ptr<TSQLMemNestedQuery> held = nullptr);
  ~TSQLMemAOTable() override;

  // A kept statement's table operator (made with keptSources) keeps its columns and its table's
  // structure stamp as it opened; between runs the table component stays with the operator, open,
  // its cursor resting attached to its table in no one's way (TSQLMemTable::RestAttachedForNextRun)
  // or, where it cannot rest, closed.
  // RestoreState takes the table back (or opens it again) and holds while the stamp is the one kept:
  // the columns and the component's definitions are then those of the table as it is, and are not
  // read again. A table that went or changed meanwhile is not taken back: a new operator raises the
  // fresh statement's error or reads the table as it is now.
  // A FROM sub-query's operator is held with the statement's query for it (one made with held): between
  // runs the query is given back closed, and RestoreState takes it again and runs it with this run's
  // values. It holds while the result's fields are the ones the operator opened with (names, types,
  // sizes); another layout (a parameter's text of another length, a changed table under the sub-query)
  // or a failing run is left to a new operator, which answers or raises as a fresh statement does.
  void SaveState() override;
  void EndRun() noexcept override;
  bool RestoreState() override;

  // ---- a kept query's next run that only seeks again ----
  // Whether this run's result is the table itself, read-only, found by the held plan's key comparisons
  // alone (no filter, no order of an index, nothing copied): then the next run of the same plan differs
  // from this one only in the keys' values. A join's input may also have no condition of its own: the
  // join then reads it whole or seeks it itself (its lookup side).
  bool SeeksInPlace() const override;
  // Between two such runs the run stays as it is (result, projection, columns, key buffers) while its
  // table rests attached as between any two runs (TSQLMemTable::RestAttachedForNextRun). False where the
  // table cannot rest: the caller then ends the run (EndRun).
  bool PauseInPlace() noexcept override;
  // The next run: the table wakes and the cursor's keys take the plan's constants' values as they are
  // now, before its first record (a join's input: the join moves it to its first record). False where
  // the table went or changed or a value does not go into its key: the caller then ends the run
  // (EndRun) and runs the statement the ordinary way.
  bool ReseekInPlace() override;

  // Raises the table's use count for the run (not for a temporary table); UnlockTables gives it back.
  void LockTables() override;
  void UnlockTables() override;
  bool TableHasField(const AnsiString& fieldName) const override;

  // The opened table while the operator reads it (nullptr once a copy was made, and for a sub-query).
  TSQLMemTable* SourceDataSet() const { return table_; }
  // The sub-query's query while the operator reads it (nullptr once a copy was made, and for a table).
  TSQLMemQuery* SubQuery() const { return query_; }
  bool ResultIsSource() const { return Rows() == TSQLMemAORows::kSource; }
  // A read-only top-level result that needs no copy is the table itself, as a live one is (the
  // statement's reader is a query component, which refuses to change it); not for a sub-query.
  void SetResultMayBeSource(bool value) { resultMayBeSource_ = value; }
  bool TableUseCounted() const { return tableRun_.has_value() && tableRun_->UseCounted; }

 protected:
  void DoFirst() override;
  void DoNext() override;
  bool DoEof() override;
  Integer DoGetRecordCount() override;
  // The base's result table, then the WHERE terms of this table alone go to the source's cursor.
  void CreateResultTable() override;
  void Materialize() override;
  // A held plan whose last run sought its whole condition by key leaves the condition kept: the next
  // run hands the kept comparisons' new values to the cursor's keys, with no copy to bind, split and
  // take apart.
  bool WithholdsPlannedCondition() override;

 private:
  // Whether the output must be copied; an ORDER BY that an index serves selects that index.
  bool NeedsCopy();
  // A read-only result that may be the source (SetResultMayBeSource) is, unless the table has a memo
  // or BLOB field or the result shows two columns under one name. Held planned, the operator
  // decides once per structure stamp of its table (DecideReadsSourceInPlace).
  bool ReadsSourceInPlace();
  bool DecideReadsSourceInPlace();
  // Whether the names the result shows differ from each other (a projection of the table cannot show
  // two fields under one name; a result table makes them unique instead).
  bool ShownNamesUnique() const;
  void MaterializeLive();
  void FreeSource() noexcept;
  // The run's copy of a withheld condition after all, bound and with its sub-queries asked, as a
  // restored run has it (a run that does not seek by key).
  void TakePlannedCondition();
  // After the run's copy, or at the run's end: a held operator closes its table component and keeps
  // it for the next run; any other frees it (FreeSource).
  void LetGoOfSource() noexcept;

  // Columns from the source's fields; then SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery for
  // a source that does not open.
  void OpenSource(const AnsiString& databaseName, const AnsiString& sessionName, bool inMemory);
  // One hidden column per field of the open source.
  std::vector<TSQLMemColumn> SourceColumns() const;
  // RestoreState of a held sub-query's operator.
  bool RestoreSubQuery();

  // One run of the table operator, beside the base's: made when the run starts (the operator built, or
  // restored before its plan makes the run's state) and gone at EndRun, so that the next run starts
  // from none of it. What the operator keeps from run to run is below: its table component (reading
  // for the run, or resting between runs), the key seek, the projection and the choices of the plan.
  struct TRun {
    TRun();  // out of line: the enclosing class is complete there, as its optional needs
    // The run raised its table's use count (LockTables); UnlockTables gives it back.
    bool UseCounted = false;
    // The run left the held plan's condition where it is (WithholdsPlannedCondition) and has no copy
    // of it yet: it hands its values to the cursor's keys, or takes its copy when it needs one.
    bool ConditionWithheld = false;
    // The run handed the withheld condition's values to the cursor's keys (a result read in place).
    bool KeysRetaken = false;
  };

  std::unique_ptr<TSQLMemDataSet> source_;
  // A held operator's table component between runs (resting attached, or closed), and its table's
  // stamp as it opened first.
  std::unique_ptr<TSQLMemTable> restingSource_;
  std::uint64_t savedStamp_ = 0;
  TSQLMemTable* table_ = nullptr;  // source_ when it is a table
  TSQLMemQuery* query_ = nullptr;  // source_ when it is a sub-query
  AnsiString subQuerySQL_;
  // Where the table component goes back to, under its key (nullptr: it is freed).
  TSQLMemSourceTables* keptSources_ = nullptr;
  AnsiString keptKey_;
  // Where the sub-query's query goes back to (nullptr: the operator's own, freed); a held operator's
  // query as it read it first (identity only), and the columns its result gave then.
  std::shared_ptr<TSQLMemNestedQuery> heldQuery_;
  const TSQLMemQuery* savedQuery_ = nullptr;
  std::vector<TSQLMemColumn> sourceColumns_;
  std::vector<AnsiString> fieldNames_;
  // The comparisons of the table's filter that seek by key, with their kept key buffers.
  TSQLMemTableKeySeek keySeek_;
  bool resultMayBeSource_ = false;
  // The last run of the held plan sought its whole condition by key: the next run withholds its copy
  // of the condition until it is needed (WithholdsPlannedCondition).
  bool keysOnly_ = false;
  // This run's (TRun above): made when the run starts, gone at EndRun.
  std::optional<TRun> tableRun_;
  // A held plan's projection of its table (MaterializeLive): the output it was made for, the fields'
  // names and the names they show under; and whether the table shows it still (an input's table
  // that stayed open since it was projected).
  std::vector<Integer> shownOutput_;
  std::vector<AnsiString> shownNames_;
  std::vector<AnsiString> shownAliases_;
  bool projectionStands_ = false;
  // ReadsSourceInPlace of the held plan, decided under the table's structure stamp inPlaceStamp_.
  bool readsInPlace_ = false;
  std::uint64_t inPlaceStamp_ = 0;
};

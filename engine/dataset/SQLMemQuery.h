// The query component: a dataset that runs an SQL text through the engine's SQL processor. It keeps the
// text and its parameters, turns "?" markers into named parameters, hands the parameter values to the
// processor as engine values and reads the last statement's result cursor as its own records. A text
// that yields no result runs through ExecuteSQL.
//
// The processor exists while the query is prepared and owns the result cursor; the dataset borrows
// that cursor. So unpreparing an open query closes it first, and a query without parameters unprepares
// when it closes, while one with parameters keeps its processor so that a new run with new values
// reuses the statements it keeps; its close sets the run's result aside (a result that is its table
// read by key alone stays for the next open to seek again in place, see SQLMemLocalSQLProcessor.h).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/sql/SQLMemStreamedResult.h"
#include "vcl/db/DataSource.h"
#include "vcl/db/Params.h"
#include "vcl/rtl/Strings.h"

class TSQLMemLocalSQLProcessor;
class TSQLMemQuery;
class TSQLMemResultCopy;
class TSQLMemTableData;

// The link through which a query follows its master data source: a new master record or a master that
// opens runs the query again, so that its parameters take the master's values.
class TSQLMemQueryDataLink : public TDetailDataLink {
 public:
  explicit TSQLMemQueryDataLink(TSQLMemQuery& query) : query_(query) {}
  TDataSet* GetDetailDataSet() override;

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;
  void CheckBrowseMode() override;

 private:
  TSQLMemQuery& query_;
};

// A read-only result is its rows at open. A result over one table may be read from the table itself
// while nothing changes the table: the query watches the table, and before anything changes it (a write
// by anyone, emptying, a load over it, ALTER, RENAME, DROP) the query copies the rows it shows, the
// table still as it was at open, and reads on from the copy beneath the open dataset: no close or open,
// no event, the same current record, Bof/Eof, record number and window. A copy that cannot be made
// refuses the change (SQLMemCode::MemoryManagerRefill). A closed query watches nothing.
//
// A result streamed from its operator (TSQLMemStreamedCursor: a join at the top hands its rows over one
// by one) reads its tables live: the query watches each of them, and before anything changes one it
// has the operator write its result and reads on from that beneath the open dataset, as above. So it
// does where the reader asks what a stream cannot answer (a move back, a count, a search).
class TSQLMemQuery : public TSQLMemDataSet, private TSQLMemStreamedRowsReader {
 public:
  explicit TSQLMemQuery(TComponent* owner);
  ~TSQLMemQuery() override;

  // ---- properties ----
  // The text; every change closes and unprepares the query and re-reads the parameters (SQLChanged).
  TStringList& SQL() const { return *sql_; }
  // Takes value's text when it differs from the current one; the change handler runs once.
  void SetSQL(const TStrings& value);
  TParams& Params() const { return *params_; }
  // Values by name; the parameter list itself stays.
  void SetParams(const TParams& value) { params_->AssignValues(value); }
  TParam* ParamByName(std::string_view name) const { return params_->ParamByName(name); }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool value) { paramCheck_ = value; }
  bool RequestLive() const { return requestLive_; }
  void SetRequestLive(bool value) { requestLive_ = value; }
  // Whether a read-only result of a statement with parameters over one table, that needs no copy, is
  // read from the table itself (on by default; a sub-query's query turns it off). Takes effect at the
  // next preparation.
  bool ResultMayBeSource() const { return resultMayBeSource_; }
  void SetResultMayBeSource(bool value) { resultMayBeSource_ = value; }
  // The master: every parameter that is not bound takes the value of the master's field of its name at
  // each run. A source linked to this query raises "Circular datalinks are not allowed".
  TDataSource* MasterSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* value);
  // The master fields that parameters name, and the query's fields of the same names.
  void GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) override;
  // Closes and opens an open query while its master is open and not setting a key.
  void RefreshFromMaster();
  // The text as the processor receives it: markers in their named form.
  const AnsiString& ParsedText() const { return parsedText_; }
  // A query that keeps its parsed statements between runs even when its text has no parameters: the
  // query of a statement's sub-query, held by the statement across its runs. It stays prepared when it
  // closes.
  bool KeepStatements() const { return keepStatements_; }
  void SetKeepStatements(bool value) { keepStatements_ = value; }
  // The processor while the query is prepared (for inspection).
  const TSQLMemLocalSQLProcessor* Processor() const { return processor_.get(); }

  // ---- preparation and execution ----
  bool Prepared() const { return prepared_; }
  // True on an open query raises SQLMemCode::QuerySetPreparedNotOnOpenDataset; True with a text
  // shorter than 2 characters SQLMemCode::QuerySetPreparedNoSQLStatementAvailable. False closes
  // an open query first, so that no dataset reads a freed result.
  void SetPrepared(bool value);
  void Prepare();
  void Unprepare();
  // Runs a text that needs no result; the query must be inactive. The execution hold is released also
  // when the run fails.
  void ExecuteSQL();
  // -1 before any run and after each preparation until the next run; then the rows that run's
  // statements affected, also after the query was unprepared.
  Integer RowsAffected() const;

  // ---- form definitions ----
  // The bytes of the definition's "Data", kept as they are and written back; dropped when SQL changes.
  const std::vector<Byte>& StoredData() const { return storedData_; }
  // "Data" while there are stored bytes; "ParamData" (the parameters with their types and values)
  // while there are parameters.
  void DefineProperties(TFiler& filer) override;

  void CloseDataSet() override;
  void HoldDatabase(Byte reason, bool hold) override;

  // ---- provider support (SQLMemQueryProvider.cpp) ----
  // The table the text reads when it is a SELECT of one table, else empty.
  AnsiString PSGetTableName() override;
  // The order of the text's ORDER BY as a new index definition (its columns, the descending and the
  // case-insensitive ones; a position names the result's column); nullptr without an ORDER BY of
  // columns.
  std::unique_ptr<TIndexDef> PSGetDefaultOrder() override;
  // A non-empty text becomes SQL.
  void PSSetCommandText(const AnsiString& text) override;
  // A non-empty list becomes Params; the query closes either way.
  void PSSetParams(const TParams& params) override;
  void PSExecute() override;

 protected:
  TDataSource* GetDataSource() override { return dataLink_->DataSource(); }
  TSQLMemCursor* CreateCursorHandle() override;
  void DestroyCursorHandle() override;

 private:
  // The change handler of SQL.
  void SQLChanged();
  // Replaces "?" markers of the text by named ones; the nested change runs with converting_ set.
  void ConvertMarkers();
  // The core of Open and ExecuteSQL: runs the text; the result cursor when wantCursor (may be nil).
  TSQLMemCursor* ExecuteQuery(bool wantCursor);
  void PrepareSQL(const AnsiString& text);
  void HandOverParams();
  void BindMasterValues();
  // A read-only result that is the table itself, or a streamed one: the tables it reads in place are
  // watched from now on, each through the cursor it reads it by (WatchTableOf; nothing for a cursor
  // on no table of the database's).
  class TTableWatch;
  void WatchResultTable();
  void WatchTableOf(TSQLMemCursor* reading);
  void StopWatching() noexcept;
  // Before a watched table, read through reading, changes: the result takes its copy (TakeCopyBeneath)
  // or has its rows written (PutWrittenBeneath); raises when it cannot.
  void BeforeWatchedTableChange(const TSQLMemCursor* reading);
  // Copies the rows the result shows and puts the copy's cursor beneath the open dataset, every record
  // buffer's position moved to its row in the copy; the statement's own result (the table's cursor)
  // goes now, or, while the dataset is inside a read of its own (a calculated field's or a filter's
  // handler wrote the table), when the query closes. Raises, changing nothing, when the copy cannot be
  // made.
  void TakeCopyBeneath();
  // TSQLMemStreamedRowsReader: the streamed result's operator writes its rows, and the written
  // result's cursor goes beneath the open dataset as a copy does.
  void PutWrittenBeneath(TSQLMemStreamedCursor& stream) override;
  // Puts target beneath the open dataset in place of source: every record buffer's position and the
  // cursor's own moved to their rows there (positionOf), the same current record, Bof/Eof and window.
  // Never raises once the field places are read.
  void PutCursorBeneath(TSQLMemCursor& source, TSQLMemCursor& target,
                        const std::function<bool(const TSQLMemRecordID&, TSQLMemRecordID&)>& positionOf);
  // A streamed result's tables are watched, each cursor it reads one through by a watch of its own.
  void WatchStreamedTables(TSQLMemStreamedCursor& stream);
  // Lets go of the statement's result that a copy replaced (retiredSource_, its table's cursor).
  void ReleaseRetiredSource() noexcept;

  std::unique_ptr<TSQLMemLocalSQLProcessor> processor_;
  // The watches of the tables the result reads in place, the first watchesUsed_ of them watching (each
  // taken off its table when watching stops, and taken again by the next watching), and the copy the
  // query reads once its table was about to change (nullptr: none).
  std::vector<std::unique_ptr<TTableWatch>> watches_;
  std::size_t watchesUsed_ = 0;
  std::unique_ptr<TSQLMemResultCopy> resultCopy_;
  // The streamed result read now and the tables it reads.
  TSQLMemStreamedCursor* streamedCursor_ = nullptr;
  std::vector<TSQLMemDataSet*> streamedTables_;
  TSQLMemCursor* retiredSource_ = nullptr;  // the statement's result cursor the copy replaced
  std::unique_ptr<TStringList> sql_;
  bool prepared_ = false;
  std::unique_ptr<TParams> params_;
  AnsiString parsedText_;
  std::unique_ptr<TSQLMemQueryDataLink> dataLink_;
  Integer rowsAffected_ = -1;
  bool requestLive_ = false;
  bool resultMayBeSource_ = true;
  bool paramCheck_ = true;
  bool rowsPending_ = false;
  bool ran_ = false;  // a run since the last preparation
  bool converting_ = false;
  bool keepStatements_ = false;
  std::vector<Byte> storedData_;
};

// Registers the query and its parameters for form definitions (the dataset's registration first).
void RegisterSQLMemQuery();

#include "engine/sql/SQLMemRelationalAlgebraTable.h"

#include <algorithm>
#include <utility>

#include "engine/dataset/SQLMemDefinitions.h"
#include "engine/dataset/SQLMemQuery.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/sql/SQLMemExprNodeSubQuery.h"
#include "engine/sql/SQLMemNestedQuery.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemRelationalAlgebraPlanning.h"
#include "engine/sql/SQLMemSQLCommand.h"
#include "engine/sql/SQLMemSourceTables.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/IndexDefs.h"
#include "vcl/rtl/AnsiStrings.h"

TSQLMemAOTable::TSQLMemAOTable(const AnsiString& databaseName, bool live, bool inMemory, const AnsiString& tableAlias,
                               const AnsiString& tableName, const AnsiString& sessionName,
                               TSQLMemSourceTables* keptSources)
    : TSQLMemAO(nullptr, nullptr, tableAlias, tableName) {
  // Its first run is the one it is built for.
  tableRun_.emplace();
  isTableOperator_ = true;
  requestLive_ = live;
  if (keptSources != nullptr) {
    keptKey_ = TSQLMemSourceTables::Key(databaseName, sessionName, inMemory, tableName);
    source_ = keptSources->Take(keptKey_);
    keptSources_ = keptSources;
    // A kept component of the table, closed between runs, opens again below.
    if (source_ != nullptr) ++WorkCounters().SourcesReattached;
  }
  if (source_ == nullptr) {
    table_ = New<TSQLMemTable>(nullptr);
    source_.reset(table_);
    table_->SetInMemory(inMemory);
    table_->SetDatabaseName(databaseName);
    if (!sessionName.empty()) table_->SetSessionName(sessionName);
    table_->SetTableName(tableName);
    table_->SetKeepDefinitions(keptSources != nullptr);
  } else {
    table_ = static_cast<TSQLMemTable*>(source_.get());
  }
  OpenSource(databaseName, sessionName, inMemory);
  if (keptSources != nullptr) SaveState();
}

void TSQLMemAOTable::SaveState() {
  // A sub-query's operator is held only with the statement's query, which it takes back at every run.
  if (query_ != nullptr && heldQuery_ == nullptr) return;
  savedQuery_ = query_;
  const TSQLMemCursor* cursor = table_ != nullptr ? table_->Cursor() : nullptr;
  savedStamp_ = cursor != nullptr ? cursor->TableStructureStamp() : 0;
  TSQLMemAO::SaveState();
}

void TSQLMemAOTable::EndRun() noexcept {
  try {
    TSQLMemAOTable::UnlockTables();
  } catch (...) {
    // The count goes with the cursor when it closes below.
  }
  // The run marked the cursor of a read-only result read-only; the table component reads on as it opened.
  if (run_.has_value() && ResultIsSource() && !requestLive_ && table_ != nullptr && table_->Cursor() != nullptr)
    table_->Cursor()->ReadOnly = table_->ReadOnly() ? 1 : 0;
  TSQLMemAO::EndRun();
  LetGoOfSource();
  tableRun_.reset();
}

TSQLMemAOTable::TRun::TRun() = default;

bool TSQLMemAOTable::RestoreState() {
  // The next run starts here: the base's restore already asks it whether it withholds the condition.
  tableRun_.emplace();
  if (savedQuery_ != nullptr) return RestoreSubQuery();
  if (restingSource_ == nullptr || savedStamp_ == 0 || !TSQLMemAO::RestoreState()) return false;
  table_ = restingSource_.get();
  source_ = std::move(restingSource_);
  // The projection of the last run stands only on a table that stayed open since.
  const bool projected = std::exchange(projectionStands_, false);
  try {
    // A resting table takes its table back as it left it; one that went or changed its definitions
    // meanwhile is closed, and a new operator opens it and raises what a new statement would.
    if (source_->Active()) {
      if (!table_->ResumeRun() || table_->Cursor()->TableStructureStamp() != savedStamp_) return false;
      projectionStands_ = projected;
      return true;
    }
    ++WorkCounters().SourcesReattached;
    source_->Open();
  } catch (...) {
    // Dropped, renamed or otherwise not to be opened as it was: as above.
    return false;
  }
  const TSQLMemCursor* cursor = table_->Cursor();
  return cursor != nullptr && cursor->TableStructureStamp() == savedStamp_;
}

bool TSQLMemAOTable::SeeksInPlace() const {
  const TPlan& plan = Plan();
  if (!PlanSaved() || !run_.has_value() || !ResultIsSource() || requestLive_ || table_ == nullptr ||
      run_->Result != source_.get() || run_->Condition != nullptr || table_->Cursor() == nullptr ||
      table_->Cursor()->FilterExpression != nullptr || !plan.Sort.Fields.empty() || !plan.Sort.IndexName.empty())
    return false;
  const TSQLMemExpression* planned = plan.Condition.get();
  if (planned == nullptr) return !run_->TopLevel;
  return keysOnly_ && keySeek_.RetakenFrom(*planned);
}

bool TSQLMemAOTable::PauseInPlace() noexcept {
  if (!SeeksInPlace()) return false;
  try {
    TSQLMemAOTable::UnlockTables();
    return table_->RestAttachedForNextRun();
  } catch (...) {
    return false;
  }
}

bool TSQLMemAOTable::ReseekInPlace() {
  if (!SeeksInPlace()) return false;
  // A table that went or changed its definitions meanwhile is closed, as RestoreState leaves it.
  if (!table_->ResumeRun() || table_->Cursor()->TableStructureStamp() != savedStamp_) {
    source_->Close();
    return false;
  }
  TSQLMemCursor& cursor = *table_->Cursor();
  const TSQLMemExpression* planned = Plan().Condition.get();
  if (planned != nullptr && !keySeek_.Rewrite(*planned, cursor)) return false;
  cursor.SetBeginOfData();
  // Not standing on a first record read at open: the reader's first First reads it.
  run_->AtFirst = false;
  return true;
}

bool TSQLMemAOTable::RestoreSubQuery() {
  if (source_ != nullptr || heldQuery_ == nullptr || !TSQLMemAO::RestoreState()) return false;
  query_ = heldQuery_->Take();
  if (query_ == nullptr) return false;
  source_.reset(query_);
  // The columns read the same query object; it runs again with this run's values.
  if (query_ != savedQuery_) return false;
  try {
    source_->Open();
  } catch (...) {
    // A new operator runs it again and raises what a new statement would.
    return false;
  }
  // Its result's fields must be the ones the plan was made over: a column of another name, type or
  // size (a parameter's text of another length) is another layout, and the tree is built anew.
  const std::vector<TSQLMemColumn> now = SourceColumns();
  return std::equal(now.begin(), now.end(), sourceColumns_.begin(), sourceColumns_.end(),
                    [](const TSQLMemColumn& a, const TSQLMemColumn& b) {
                      return a.Planned.Name == b.Planned.Name && a.Link.FieldType == b.Link.FieldType &&
                             a.Link.Size == b.Link.Size &&
                             a.Planned.BlobCompressionAlgorithm == b.Planned.BlobCompressionAlgorithm &&
                             a.Planned.BlobCompressionMode == b.Planned.BlobCompressionMode &&
                             a.Link.BlobBlockSize == b.Link.BlobBlockSize;
                    });
}

void TSQLMemAOTable::LetGoOfSource() noexcept {
  if (source_ == nullptr) return;
  if (!StateSaved() || table_ == nullptr) {
    FreeSource();
    return;
  }
  try {
    // Resting attached, the table stays open for the next run in no one's way; where it cannot rest
    // it is closed and opened again by the next run.
    if (!source_->Active() || !table_->RestAttachedForNextRun()) {
      if (source_->Active()) source_->Close();
      table_->SetIndexName(AnsiString());
      table_->SetReadOnly(false);
    }
  } catch (...) {
    FreeSource();
    return;
  }
  static_cast<void>(source_.release());
  restingSource_.reset(table_);
  table_ = nullptr;
}

TSQLMemAOTable::TSQLMemAOTable(const TSQLMemSQLContext& context, const AnsiString& subQuerySQL,
                               const AnsiString& tableAlias, std::shared_ptr<TSQLMemNestedQuery> held)
    : TSQLMemAO(nullptr, nullptr, tableAlias, AnsiString()), subQuerySQL_(subQuerySQL) {
  tableRun_.emplace();
  if (tableAlias.empty())
    SQLMemError(SQLMemCode::AOTableCreateSubQueryAliasMissing, AnsiString(SQLMemSubQueryAliasMissing) + subQuerySQL);
  isTableOperator_ = true;
  requestLive_ = context.RequestLive;
  query_ = held != nullptr ? held->Take() : nullptr;
  if (query_ != nullptr) {
    heldQuery_ = std::move(held);
    source_.reset(query_);
  } else {
    // The sub-query runs live: a result that is a table's own cursor is read without a copy of its own.
    std::unique_ptr<TSQLMemQuery> query = NewNestedQuery(subQuerySQL, context, true);
    query_ = query.get();
    source_ = std::move(query);
  }
  try {
    OpenSource(context.DatabaseName, context.SessionName, context.InMemory);
  } catch (...) {
    // A held query goes back to the statement, not with the operator that failed to open it.
    FreeSource();
    throw;
  }
}

void TSQLMemAOTable::OpenSource(const AnsiString& databaseName, const AnsiString& sessionName, bool inMemory) {
  try {
    source_->Open();
  } catch (const Exception& e) {
    // A missing in-memory table has an error of its own; asked only now, as the open of a table that
    // exists answers it at no cost.
    if (table_ != nullptr && inMemory && !table_->Exists())
      SQLMemError(SQLMemCode::SQLCommandTableDoesNotExist, "Table '%s' does not exist", {tableName_});
    SQLMemError(SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery, SQLMemCannotOpenTableOrSubQuery,
                {tableName_, databaseName, sessionName, inMemory ? 1 : 0, subQuerySQL_, e.Message()});
  }
  std::vector<TSQLMemColumn> columns = SourceColumns();
  for (const TSQLMemColumn& column : columns) {
    AddColumn(column);
    fieldNames_.push_back(column.Planned.Name);
  }
  if (query_ != nullptr) sourceColumns_ = std::move(columns);
}

std::vector<TSQLMemColumn> TSQLMemAOTable::SourceColumns() const {
  std::vector<TSQLMemColumn> columns;
  const auto addColumn = [&](const AnsiString& name, Byte fieldType, Integer size, Byte algorithm, Byte mode,
                             Integer blockSize) {
    TSQLMemColumn& column = columns.emplace_back();
    column.Planned.Name = name;
    column.Planned.BaseName = name;
    column.Planned.TableName = tableName_;
    column.Planned.TableAlias = tableAlias_;
    column.Planned.BlobCompressionAlgorithm = algorithm;
    column.Planned.BlobCompressionMode = mode;
    TSQLMemFieldLink& link = column.Link;
    link.FieldType = fieldType;
    link.Size = size;
    link.BlobBlockSize = blockSize;
    link.DataSet = source_.get();
    link.SourceIndex = static_cast<Integer>(columns.size()) - 1;
  };
  if (table_ != nullptr) {
    const TSQLMemAdvFieldDefs& fields = table_->AdvFieldDefs();
    for (Integer i = 0; i < fields.Count(); ++i) {
      const TSQLMemAdvFieldDef& field = *fields[i];
      addColumn(field.Name, field.FieldType, field.Size, field.BlobCompressionAlgorithm, field.BlobCompressionMode,
                field.BlobBlockSize);
    }
    return columns;
  }
  const TSQLMemFieldDefs& fields = source_->EngineFieldDefs();
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    const TSQLMemFieldDef& field = fields.GetFieldDef(i);
    addColumn(field.Name, field.FieldType, field.Size, field.BLOBCompressionAlgorithm, field.BLOBCompressionLevel,
              field.BLOBBlockSize);
  }
  return columns;
}

TSQLMemAOTable::~TSQLMemAOTable() {
  try {
    UnlockTables();
  } catch (...) {
    // The count goes with the table when it cannot be given back now.
  }
  FreeSource();
}

void TSQLMemAOTable::FreeSource() noexcept {
  if (restingSource_ != nullptr && keptSources_ != nullptr) keptSources_->Give(keptKey_, std::move(restingSource_));
  restingSource_.reset();
  if (source_ == nullptr) return;
  if (heldQuery_ != nullptr) {
    // Kept for a held operator's next run, which takes the query again.
    heldQuery_->Give(static_cast<TSQLMemQuery*>(source_.release()));
    query_ = nullptr;
    return;
  }
  try {
    if (source_->Active()) source_->Close();
  } catch (...) {
    // Closing a table or query component does not fail once it is open; nothing is left to undo.
  }
  if (keptSources_ != nullptr && table_ != nullptr) {
    keptSources_->Give(keptKey_, std::unique_ptr<TSQLMemTable>(static_cast<TSQLMemTable*>(source_.release())));
  }
  source_.reset();
  table_ = nullptr;
  query_ = nullptr;
}

bool TSQLMemAOTable::TableHasField(const AnsiString& fieldName) const {
  for (const AnsiString& name : fieldNames_)
    if (SameNameText(name, fieldName)) return true;
  return false;
}

void TSQLMemAOTable::LockTables() {
  // A sub-query's tables are its own statement's; its result is held by its open query.
  // Always inside a run: the statement locks the tree it runs.
  TRun& run = *tableRun_;
  if (run.UseCounted || table_ == nullptr || table_->Cursor() == nullptr || table_->Temporary()) return;
  table_->IncTableUseCount();
  run.UseCounted = true;
}

void TSQLMemAOTable::UnlockTables() {
  if (!TableUseCounted() || source_ == nullptr || source_->Cursor() == nullptr) return;
  tableRun_->UseCounted = false;
  source_->DecTableUseCount();
}

void TSQLMemAOTable::DoFirst() { (source_ != nullptr ? source_.get() : run_->Result)->First(); }

void TSQLMemAOTable::DoNext() { (source_ != nullptr ? source_.get() : run_->Result)->Next(); }

bool TSQLMemAOTable::DoEof() { return (source_ != nullptr ? source_.get() : run_->Result)->Eof(); }

Integer TSQLMemAOTable::DoGetRecordCount() {
  if (HasResult(run_->Rows) || source_ == nullptr) return run_->Result != nullptr ? run_->Result->RecordCount() : 0;
  return source_->RecordCount();
}

bool TSQLMemAOTable::WithholdsPlannedCondition() {
  tableRun_->ConditionWithheld = keysOnly_;
  return keysOnly_;
}

void TSQLMemAOTable::TakePlannedCondition() {
  tableRun_->ConditionWithheld = false;
  TSQLMemExpression* planned = Plan().Condition.get();
  if (planned == nullptr) return;
  run_->Condition = planned->Clone();
  if (run_->Condition->IsEmpty()) return;
  run_->Condition->BindToOperator(this);
  if (PlanHasSubQueries()) RunSubQueries(*run_->Condition->Root());
}

void TSQLMemAOTable::CreateResultTable() {
  TSQLMemAO::CreateResultTable();
  if (std::exchange(tableRun_->ConditionWithheld, false)) {
    TSQLMemExpression* planned = Plan().Condition.get();
    if (run_->TopLevel && table_ != nullptr && source_->Cursor() != nullptr && planned != nullptr &&
        keySeek_.Retake(*planned, *source_->Cursor()))
      return;
    TakePlannedCondition();
  }
  keysOnly_ = false;
  // A sub-query's cursor may hold its own WHERE as its filter: the condition stays here, row by row.
  if (table_ == nullptr || run_->Condition == nullptr || run_->Condition->IsEmpty()) return;
  std::unique_ptr<TSQLMemExpression> filter = ExtractTableCondition(*run_->Condition, *this);
  if (filter != nullptr) {
    if (source_->Cursor() != nullptr) keySeek_.Take(*filter, *source_->Cursor());
    // The base's run reads the source from its first row, under the filter and keys set here.
    if (!filter->IsEmpty()) {
      source_->SetFilterExpression(std::move(filter));
    } else {
      keysOnly_ = run_->Condition->IsEmpty() && run_->TopLevel && PlanSaved();
    }
  }
  if (run_->Condition->IsEmpty()) run_->Condition.reset();
}

bool TSQLMemAOTable::ReadsSourceInPlace() {
  // A fresh statement's table component lives as long as its result, which the statement's reader
  // reads through the component's cursor as a kept one does.
  if (!resultMayBeSource_ || table_ == nullptr || source_->Cursor() == nullptr) return false;
  // The answer reads the table's fields and the names the plan shows, none of which a run changes: a
  // held plan decides once for each structure of its table.
  if (!PlanSaved()) return DecideReadsSourceInPlace();
  const std::uint64_t stamp = source_->Cursor()->TableStructureStamp();
  if (stamp == 0 || stamp != inPlaceStamp_) {
    readsInPlace_ = DecideReadsSourceInPlace();
    inPlaceStamp_ = stamp;
  }
  return readsInPlace_;
}

bool TSQLMemAOTable::ShownNamesUnique() const {
  // As MaterializeLive shows them: the select list's names, or without one every column's own.
  const auto shownName = [this](Integer column) -> const AnsiString& {
    const TSQLMemPlannedColumn& planned = PlannedColumn(column);
    return planned.DisplayName.empty() && run_->VisibleCount == 0 ? planned.Name : planned.DisplayName;
  };
  std::vector<Integer> shown;
  if (run_->VisibleCount == 0) {
    for (Integer c = 0; c < ColumnCount(); ++c)
      if (!columns_[static_cast<std::size_t>(c)].Hidden) shown.push_back(c);
  } else {
    const std::size_t count = std::min(Output().size(), static_cast<std::size_t>(run_->VisibleCount));
    shown.assign(Output().begin(), Output().begin() + static_cast<std::ptrdiff_t>(count));
  }
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (SameNameText(shownName(shown[i]), shownName(shown[j]))) return false;
  return true;
}

bool TSQLMemAOTable::DecideReadsSourceInPlace() {
  // A memo or BLOB that the projection leaves out cannot be read by the table's filter: such a table
  // is copied. Any other is read where it lies, a point look-up by a unique key as much as a range or
  // a scan: the table's component stays with the statement (resting attached between runs), so reading it in
  // place costs no open, and the cursor seeks the sought record itself.
  const TSQLMemAdvFieldDefs& fields = table_->AdvFieldDefs();
  for (Integer i = 0; i < fields.Count(); ++i)
    if (IsBLOBFieldType(fields[i]->FieldType)) return false;
  // Rows that depend on another table's (a sub-query's) are copied at open: a copy taken later, before
  // a change of this table, would meet the other table as it is then.
  if (PlanHasSubQueries()) return false;
  return ShownNamesUnique();
}

bool TSQLMemAOTable::NeedsCopy() {
  const TPlan& plan = Plan();
  bool needed = plan.TopCount >= 0 || plan.HasExpressionColumns || IsDistinct() || !run_->IntoTable.empty() ||
                (run_->TopLevel && !requestLive_ && !ReadsSourceInPlace());
  // A sub-query's result may be a table's cursor that holds the sub-query's own WHERE as its filter:
  // only a top-level result that nothing filters or sorts any further is read as it is.
  if (query_ != nullptr)
    return needed || !run_->TopLevel || HasSort() || (run_->Condition != nullptr && !run_->Condition->IsEmpty());
  if (HasSort()) {
    // Per sort column: "ASC" or "DESC", "CASE" or "NO_CASE".
    std::vector<AnsiString> directions, cases;
    for (std::size_t k = 0; k < plan.Sort.Fields.size(); ++k) {
      directions.push_back(plan.Sort.Descending[k] ? "DESC" : "ASC");
      cases.push_back(plan.Sort.CaseInsensitive[k] ? "NO_CASE" : "CASE");
    }
    const AnsiString index = table_->FindIndexForSort(plan.Sort.Fields, directions, cases);
    table_->SetIndexName(index);
    if (index.empty()) {
      needed = true;
    } else {
      // The source's index gives the order: the rows are read (and copied) in it, no sort index is made.
      run_->SortedBySource = true;
    }
  }
  return needed;
}

void TSQLMemAOTable::Materialize() {
  if (HasResult(run_->Rows)) return;
  TRun& run = *tableRun_;
  if (run.ConditionWithheld && table_ == nullptr) TakePlannedCondition();
  // A held plan without sub-queries (asked once per plan) has none to run in its condition's copy.
  if (run_->Condition != nullptr && !run_->Condition->IsEmpty() && (!PlanSaved() || PlanHasSubQueries()))
    RunSubQueries(*run_->Condition->Root());
  const AnsiString& indexName = Plan().Sort.IndexName;
  if (!indexName.empty()) {
    bool exists = false;
    for (int i = 0; i < source_->IndexDefs().Count(); ++i)
      exists = exists || AnsiUpperCase(source_->IndexDefs().Items(i)->Name()) == AnsiUpperCase(indexName);
    if (!exists)
      SQLMemError(SQLMemCode::AOTableMaterialize, "Error - index '%s' does not exist in table '%s'",
                  {indexName, tableName_});
    if (table_ != nullptr) table_->SetIndexName(indexName);
  }
  if (!NeedsCopy()) {
    // A held plan whose last run sought its whole condition by key hands this run's values to the
    // cursor's keys as they are (the comparisons found by the last run's, where it found them in the
    // kept condition); else the run takes its copy of the condition. A join's input as much as the
    // statement's result: the table is read in place either way.
    if (std::exchange(run.ConditionWithheld, false)) {
      TSQLMemExpression* planned = Plan().Condition.get();
      TSQLMemCursor* cursor = table_ != nullptr ? source_->Cursor() : nullptr;
      run.KeysRetaken = cursor != nullptr && planned != nullptr &&
                        ((keySeek_.RetakenFrom(*planned) && keySeek_.Rewrite(*planned, *cursor)) ||
                         keySeek_.Retake(*planned, *cursor));
      if (!run.KeysRetaken) TakePlannedCondition();
    }
    MaterializeLive();
    return;
  }
  try {
    TSQLMemAO::Materialize();
  } catch (...) {
    run_->Rows = TSQLMemAORows::kWritten;
    try {
      UnlockTables();
    } catch (...) {
      // The first failure is the one reported.
    }
    FreeSource();
    run_->Condition.reset();
    throw;
  }
  run_->Rows = TSQLMemAORows::kWritten;
  UnlockTables();
  LetGoOfSource();
  run_->Condition.reset();
}

void TSQLMemAOTable::MaterializeLive() {
  if (run_->VisibleCount == 0) {
    std::vector<Integer>& output = OwnOutput();
    output.clear();
    for (Integer c = 0; c < ColumnCount(); ++c)
      if (!columns_[static_cast<std::size_t>(c)].Hidden) output.push_back(c);
  }
  // Columns read only for an ORDER BY stay out of the projection: the table's index gives the order.
  if (run_->VisibleCount > 0 && Output().size() > static_cast<std::size_t>(run_->VisibleCount))
    OwnOutput().resize(static_cast<std::size_t>(run_->VisibleCount));
  // A held plan shows the same columns under the same names at every run: its lists are made once,
  // and a table that stayed open since it was projected to them shows them still.
  const bool keptLists = PlanSaved() && shownOutput_ == Output();
  if (!keptLists) {
    projectionStands_ = false;
    shownOutput_.clear();
    shownNames_.clear();
    shownAliases_.clear();
  }
  std::vector<AnsiString>& names = shownNames_;
  std::vector<AnsiString>& aliases = shownAliases_;
  static const std::vector<Integer> none;
  for (Integer column : keptLists ? none : Output()) {
    const TSQLMemPlannedColumn& planned = PlannedColumn(column);
    if (columns_[static_cast<std::size_t>(column)].Hidden)
      SQLMemError(SQLMemCode::AOTableMaterializeLiveHiddenField,
                  "Cannot access hidden field: table name = %s, field name = %s, display name = %s, FieldNo = %d",
                  {tableName_, planned.Name, planned.DisplayName, column});
    // Without a select list (the input of a group-by) the columns others use show under their names.
    const AnsiString& shown =
        planned.DisplayName.empty() && run_->VisibleCount == 0 ? planned.Name : planned.DisplayName;
    if (shown.empty())
      SQLMemError(SQLMemCode::AOTableMaterializeLiveEmptyDisplayName,
                  "Error - empty field display name, table name = %s, field name = %s, field no = %d",
                  {tableName_, planned.Name, column});
    names.push_back(GetColumnName(column, false));
    aliases.push_back(shown);
  }
  // The whole WHERE becomes the table's filter; the cursor owns it from now on. The comparisons an
  // index serves become the cursor's keys: a condition that is only such comparisons leaves no
  // filter, and a held plan's next run hands its new values to those keys (Retake) with no copy of
  // the condition.
  bool readNow = true;
  try {
    bool keysOnly = std::exchange(tableRun_->KeysRetaken, false);
    if (run_->Condition != nullptr && !run_->Condition->IsEmpty() && table_ != nullptr && source_->Cursor() != nullptr) {
      keySeek_.Take(*run_->Condition, *source_->Cursor());
      keysOnly = run_->Condition->IsEmpty();
    }
    keysOnly_ = keysOnly && PlanSaved();
    const bool filtered = run_->Condition != nullptr && !run_->Condition->IsEmpty();
    if (filtered) source_->SetFilterExpression(std::move(run_->Condition));
    run_->Condition.reset();
    if (!projectionStands_) {
      source_->SetProjection(names, aliases);
      shownOutput_ = Output();
      // Only an input's table is this operator's alone between its runs: a statement's result is read
      // by its query, which may show it otherwise.
      projectionStands_ = PlanSaved() && !run_->TopLevel && table_ != nullptr;
    }
    // A read-only result's reader starts from the first record itself: a result read only by key has no
    // filter whose first test could fail here, and is not read twice. So does a join's input that
    // neither filters nor seeks: a lookup side, sought anew for every driving row, is not read from
    // the table's first record for nothing. Any other result's first record is read now, so that its
    // filter raises as the run's (and a reader that counts its rows finds them sought).
    const bool plainInput = !run_->TopLevel && run_->ReadFromFirst && source_->Cursor() != nullptr &&
                            !source_->Cursor()->IsFiltered() && !source_->Cursor()->IsRanged();
    readNow = (!run_->TopLevel && !plainInput) || requestLive_ || filtered || table_ == nullptr;
    if (readNow) source_->First();
  } catch (...) {
    run_->Rows = TSQLMemAORows::kSource;
    run_->Result = source_.get();
    throw;
  }
  run_->Rows = TSQLMemAORows::kSource;
  run_->Result = source_.get();
  run_->AtFirst = run_->ReadFromFirst && readNow;
  for (Integer c = 0; c < ColumnCount(); ++c) {
    TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(c)];
    link.Owner = nullptr;
    link.DataSet = nullptr;
    link.SourceIndex = -1;
  }
  for (std::size_t p = 0; p < Output().size(); ++p) {
    TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(Output()[p])];
    link.DataSet = source_.get();
    link.SourceIndex = static_cast<Integer>(p);
  }
}

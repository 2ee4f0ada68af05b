#include "engine/sql/SQLMemDataChange.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemColumnConvert.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemDatabaseStatements.h"
#include "engine/sql/SQLMemExprNodeSubQuery.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemLocalSQLProcessor.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"
#include "engine/sql/SQLMemSelect.h"
#include "engine/sql/SQLMemTransactionStatements.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {

TToken KeywordToken(const char* word, const char* text) {
  TToken token;
  token.TokenType = tktReservedWord;
  token.ReservedWord = static_cast<SmallInt>(FindSQLKeyword(word));
  token.Text = text;
  return token;
}

bool HasSubQuery(const TSQLMemExprNode& node) {
  if (dynamic_cast<const TSQLMemExprNodeSubQuery*>(&node) != nullptr) return true;
  for (Integer i = 0; i < node.ChildCount(); ++i)
    if (HasSubQuery(node.Child(i))) return true;
  return false;
}

TToken TextToken(const AnsiString& text) {
  TToken token;
  token.TokenType = tktString;
  token.Text = text;
  return token;
}

// The finder parses the rewritten statement from its first token.
std::unique_ptr<TSQLMemSQLSelect> MakeFinder(TSQLMemLexer& lexer, const TSQLMemSQLContext& context) {
  TToken first;
  lexer.SetTokenIndex(0, first);
  auto finder = std::make_unique<TSQLMemSQLSelect>(lexer, context);
  finder->Parse();
  return finder;
}

// The finder's result when it is the named table itself, showing the matching rows. A result that is
// a copy (an ORDER BY no index serves), or rows of several tables or of a sub-query, would take the
// changes away from the table: such a statement changes nothing and raises 11351.
TSQLMemDataSet& LiveResult(TSQLMemSQLSelect& finder, const AnsiString& tableName) {
  auto* table = dynamic_cast<TSQLMemAOTable*>(finder.Operator());
  TSQLMemDataSet* result = finder.GetResultDataSet();
  if (table == nullptr || !table->ResultIsSource() || result == nullptr || table->SourceDataSet() != result ||
      !SameText(table->TableName(), tableName))
    SQLMemError(SQLMemCode::DataChange,
                "Cannot change table '%s': the statement's rows are not read from the table itself", {tableName});
  return *result;
}

// A query's run goes when the statement's run ends (its tree, result and the tables it holds): an
// UPDATE's or DELETE's finder, an INSERT's source, which the next statement may change or drop.
template <class TQuery>
struct TRunRelease {
  TQuery& query;
  ~TRunRelease() { query.FreeTempObjects(); }
};

// An UPDATE's or DELETE's finder when the statement's run ends: a kept statement's finder holds its
// table operator for the next run (resting attached, in no one's way meanwhile), unless the run raised; then
// the run goes as above.
struct TFinderRelease {
  TSQLMemSQLSelect& finder;
  bool hold;
  ~TFinderRelease() {
    if (hold && std::uncaught_exceptions() == 0 && finder.Operator() != nullptr)
      TSQLMemAO::LetGo(finder.ReleaseOperator());
    finder.FreeTempObjects();
  }
};

bool AllCopyable(const std::vector<std::unique_ptr<TSQLMemExpression>>& expressions) {
  return std::all_of(expressions.begin(), expressions.end(), [](const auto& e) { return e->IsCopyable(); });
}

// The expressions one run evaluates: copies of the parsed ones, so that nothing a run keeps in them (a
// running sum, a binding) reaches the next run; the parsed ones themselves when a node cannot be copied
// (such a statement is parsed again for each run).
struct TRunExpressions {
  explicit TRunExpressions(const std::vector<std::unique_ptr<TSQLMemExpression>>& parsed) {
    const bool copy = AllCopyable(parsed);
    for (const auto& expression : parsed) {
      if (copy) copies.push_back(expression->Clone());
      items.push_back(copy ? copies.back().get() : expression.get());
    }
  }
  std::vector<std::unique_ptr<TSQLMemExpression>> copies;
  std::vector<TSQLMemExpression*> items;
};

void CollectParametersOf(const std::vector<std::unique_ptr<TSQLMemExpression>>& expressions,
                         std::vector<TSQLMemExprNodeConst*>& list) {
  for (const auto& expression : expressions) expression->CollectParameters(list);
}

}  // namespace

// ---- writing a value ----

namespace {

// The number of a field in the dataset's engine fields; an unknown name raises the dataset's error.
// Values go into the record being inserted or edited through TSQLMemDataSet::SetFieldValue, which
// converts them as every write into a column does (ConvertForColumn): INSERT VALUES, UPDATE and
// INSERT ... SELECT store the same thing for the same value.
Integer FieldIndex(TSQLMemDataSet& dataSet, const AnsiString& name) {
  return dataSet.FieldDefs().IndexOf(dataSet.FieldByName(name)->FieldName());
}

// One column of INSERT ... SELECT: the result's field and the target's field it goes into, and whether
// the stored bytes are the value (same type and size, no BLOB), so that they are copied as they are.
struct TInsertColumn {
  Integer sourceNo = -1;
  Integer targetNo = -1;
  const TSQLMemFieldDef* stored = nullptr;  // the source's table field when copied as it is
  Integer storedFieldNo = -1;
};

std::vector<TInsertColumn> PlanInsertColumns(TSQLMemDataSet& source, TSQLMemDataSet& target,
                                             const std::vector<AnsiString>& targetNames) {
  std::vector<TInsertColumn> columns;
  const TSQLMemFieldDefs& from = source.Cursor()->ProjectedFieldDefs();
  const TSQLMemFieldDefs& to = target.Cursor()->ProjectedFieldDefs();
  for (std::size_t i = 0; i < targetNames.size(); ++i) {
    TInsertColumn column;
    column.sourceNo = static_cast<Integer>(i);
    column.targetNo = FieldIndex(target, targetNames[i]);
    const TSQLMemFieldDef& a = from.GetFieldDef(column.sourceNo);
    const TSQLMemFieldDef& b = to.GetFieldDef(column.targetNo);
    Integer tableFieldNo = -1;
    const TSQLMemFieldDef* stored = source.StoredFieldDef(column.sourceNo, tableFieldNo);
    if (a.DataType == b.DataType && a.DataSize == b.DataSize && !IsBLOBDataType(a.DataType) && stored != nullptr &&
        target.StoresAsIs(column.targetNo, *stored)) {
      column.stored = stored;
      column.storedFieldNo = tableFieldNo;
    }
    columns.push_back(column);
  }
  return columns;
}

}  // namespace

// Every row of the query's result, in order, into the target: each value converted as every write into
// a column converts it. A value the column refuses refuses its row: nothing of it is stored, the rows
// before it stay (a statement is not atomic) and the statement stops with the row and the field named.
// A row the table refuses (a broken key) is left out and reported once all rows are read, or with the
// refused value when one stops the statement first.
void TSQLMemSQLInsert::InsertRows(TSQLMemDataSet& source, TSQLMemTable& target, const std::vector<AnsiString>& names) {
  const std::vector<TInsertColumn> columns = PlanInsertColumns(source, target, names);
  const std::size_t n = columns.size();
  std::vector<TSQLMemVariant> values(n);
  std::vector<const TSQLMemVariant*> pointers;
  std::vector<Integer> targetNos;
  std::vector<TSQLMemStoredField> stored(n);
  bool anyStored = false;
  for (std::size_t i = 0; i < n; ++i) {
    pointers.push_back(&values[i]);
    targetNos.push_back(columns[i].targetNo);
    anyStored = anyStored || columns[i].stored != nullptr;
  }
  const TSQLMemFieldDefs& to = target.Cursor()->ProjectedFieldDefs();
  target.Cursor()->ReserveRecords(source.RecordCount());
  AnsiString refusedRows;
  Int64 recordNo = 1;
  for (source.First(); !source.Eof(); source.Next(), ++recordNo) {
    const Byte* record = anyStored ? source.RecordForRead() : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      const TInsertColumn& column = columns[i];
      if (column.stored != nullptr && record != nullptr) {
        stored[i] = {record, column.stored, column.storedFieldNo};
        continue;
      }
      stored[i].record = nullptr;
      const TSQLMemFieldDef& field = to.GetFieldDef(column.targetNo);
      try {
        source.GetFieldValue(values[i], column.sourceNo);
        ConvertForColumnNamed(values[i], field.DataType, field.Name);
      } catch (const Exception& e) {
        // The rows left out before it are reported with it.
        SQLMemError(SQLMemCode::SQLInsertExecuteInsertFromSelectFailed,
                    "Error - INSERT from SELECT failed, table name = %s, error log: %s",
                    {TableName, refusedRows + Format("Record #%d, field '%s' was not stored: %s",
                                                     {recordNo, field.Name, e.Message()})});
      }
    }
    try {
      if (!target.AppendStoredRecord(pointers.data(), static_cast<Integer>(n), stored.data(), targetNos.data())) {
        // Through the insert state: the stored bytes go as values.
        for (std::size_t i = 0; i < n; ++i)
          if (stored[i].record != nullptr) source.GetFieldValue(values[i], columns[i].sourceNo);
        target.AppendRecordDirect(pointers.data(), static_cast<Integer>(n), targetNos.data());
      }
    } catch (const Exception& e) {
      refusedRows += Format("Error copying table. Record #%d was not imported due to error: %s\r\n", {recordNo, e.Message()});
    }
  }
  if (!refusedRows.empty())
    SQLMemError(SQLMemCode::SQLInsertExecuteInsertFromSelectFailed,
                "Error - INSERT from SELECT failed, table name = %s, error log: %s", {TableName, refusedRows});
}

// ---- INSERT ----

TSQLMemSQLInsert::TSQLMemSQLInsert(TSQLMemLexer& lexer, const TSQLMemSQLContext& context)
    : TSQLMemSQLCommand(lexer, context) {}

TSQLMemSQLInsert::~TSQLMemSQLInsert() = default;

void TSQLMemSQLInsert::Parse() {
  if (!ReadNextToken()) EndOfCommandError(SQLMemCode::SQLInsertParseEndOfCommandAfterInsert);
  if (!IsWord("INTO")) TokenExpectedError(SQLMemCode::SQLInsertParseIntoExpected, "INTO");
  if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
  ParseTableName();
  if (token_.TokenType == tktLeftParenthesis) {
    for (;;) {
      if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
      if (!IsName() && token_.TokenType != tktReservedWord)
        TokenError(SQLMemCode::SQLInsertParseTokenErrorColumnName,
                   "Field name expected, but '%s' found at line %d, column %d");
      Columns.push_back(token_.Text);
      if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
      if (token_.TokenType == tktRightParenthesis) break;
      if (token_.TokenType != tktComma)
        TokenError(SQLMemCode::SQLInsertParseTokenErrorColumnSeparator,
                   "')' or ',' symbol expected, but '%s' found at line %d, column %d");
    }
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::SQLInsertParseEndOfCommandAfterColumns);
  }
  if (IsWord("VALUES")) {
    const TToken valuesToken = token_;
    if (!ReadNextToken() || token_.TokenType != tktLeftParenthesis)
      TokenError(SQLMemCode::SQLInsertParseTokenErrorValuesOpen,
                 "'(' symbol expected, but '%s' found at line %d, column %d");
    for (;;) {
      if (!ReadNextToken()) EndOfCommandError(SQLMemCode::SQLInsertParseEndOfCommandInValues);
      auto value = NewExpression();
      value->ParseValueExpression(lexer_);
      if (value->IsEmpty()) TokenError(SQLMemCode::SQLTokenError, "Error parsing parameter '%s' at line %d, column %d");
      Values.push_back(std::move(value));
      if (!ReadCurrentToken()) EndOfCommandError(SQLMemCode::SQLInsertParseEndOfCommandInValues);
      if (token_.TokenType == tktRightParenthesis) break;
      // The token between two values is skipped, whatever it is.
    }
    ReadNextToken();  // past ")"
    ExpectStatementEnd();
    // Values that a column list cannot take in order would land in the wrong columns.
    if (!Columns.empty() && Columns.size() != Values.size())
      SQLMemError(SQLMemCode::SQLInsert, "Error - INSERT lists %d columns but %d values at line %d, column %d",
                  {static_cast<Integer>(Columns.size()), static_cast<Integer>(Values.size()), valuesToken.LineNum,
                   valuesToken.ColumnNum});
    return;
  }
  if (IsWord("SELECT") || token_.TokenType == tktLeftParenthesis) {
    sourceLine_ = token_.LineNum;
    sourceColumn_ = token_.ColumnNum;
    Source = std::make_unique<TSQLMemSQLUnion>(lexer_, context_);
    Source->Parse();  // up to the end of the statement
    return;
  }
  // INSERT INTO t alone writes one row of defaults; any other text is a mistyped statement.
  if (!AtEnd()) TokenExpectedError(SQLMemCode::SQLInsertParseIntoExpected, "VALUES");
}

void TSQLMemSQLInsert::Execute(bool makeDataSet, bool& readOnly, bool /*requestLive*/) {
  RowsAffected = 0;
  std::unique_ptr<TSQLMemTable> target(New<TSQLMemTable>(nullptr));
  SetupTable(*target);
  target->SetRaisesEngineErrors(true);
  OpenStatementTable(*target);
  struct CloseTarget {
    TSQLMemTable& table;
    ~CloseTarget() {
      try {
        if (table.Active()) table.Close();
      } catch (...) {
        // Closing a table component in browse mode does not fail; nothing is left to undo.
      }
    }
  } closeTarget{*target};
  if (Source != nullptr) {
    // A query of one other table reads that table itself; any other query is copied first, so that
    // the rows it reads never include the rows being inserted.
    const TSQLMemQueryExprNode* root = Source->Root.get();
    const bool readsOtherTable = root != nullptr && root->Kind == TSQLMemQueryExprNode::kSelect &&
                                 root->Select != nullptr && root->Select->FromList.size() == 1 &&
                                 root->Select->FromList[0]->Kind == TSQLMemTableReference::kTable &&
                                 !SameText(root->Select->FromList[0]->TableName, TableName);
    // The query's run goes with this run: the next statement may change or drop what it reads.
    const TRunRelease<TSQLMemSQLUnion> sourceRelease{*Source};
    Source->Execute(makeDataSet, readOnly, readsOtherTable);
    TDataSet& result = *Source->GetResultDataSet();
    // SQL pairs the result's columns with the target's by position, whatever their names.
    const Integer targetCount = Columns.empty() ? target->FieldCount() : static_cast<Integer>(Columns.size());
    if (result.Fields().Count() > targetCount)
      SQLMemError(SQLMemCode::SQLInsert,
                  "Error - INSERT lists %d columns but the query returns %d columns at line %d, column %d",
                  {targetCount, static_cast<Integer>(result.Fields().Count()), sourceLine_, sourceColumn_});
    std::vector<AnsiString> names;
    for (int i = 0; i < result.Fields().Count(); ++i)
      names.push_back(Columns.empty() ? target->Fields()[i]->FieldName()
                                      : target->FieldByName(Columns[static_cast<std::size_t>(i)])->FieldName());
    const Integer before = target->RecordCount();
    auto* engineResult = dynamic_cast<TSQLMemDataSet*>(&result);
    if (engineResult == nullptr || engineResult->Cursor() == nullptr)
      SQLMemError(SQLMemCode::SQLInsertExecuteInsertFromSelectFailed,
                  "Error - INSERT from SELECT failed, table name = %s, error log: %s", {TableName, "no result"});
    try {
      InsertRows(*engineResult, *target, names);
    } catch (...) {
      RowsAffected = target->RecordCount() - before;
      throw;
    }
    RowsAffected = target->RecordCount() - before;
    return;
  }
  if (Columns.empty() && static_cast<Integer>(Values.size()) > target->FieldCount())
    SQLMemError(SQLMemCode::SQLInsert, "Error - INSERT lists %d columns but %d values at line %d, column %d",
                {target->FieldCount(), static_cast<Integer>(Values.size()), token_.LineNum, token_.ColumnNum});
  const TRunExpressions values(Values);
  target->Insert();
  try {
    for (std::size_t i = 0; i < Values.size(); ++i) {
      TField& field = Columns.empty() ? *target->Fields()[static_cast<int>(i)] : *target->FieldByName(Columns[i]);
      TSQLMemVariant* value = values.items[i]->GetValue(true);
      if (value == nullptr)
        SQLMemError(
            SQLMemCode::SQLInsertExecuteParameterValueUndefined,
            "Parameter Value undefined (FieldName='%s', Type='%s')",
            {field.FieldName(), DataTypeName(target->AdvFieldDefs().FindByName(field.FieldName()) != nullptr
                                                 ? target->AdvFieldDefs().FindByName(field.FieldName())->FieldType
                                                 : 0)});
      target->SetFieldValue(*value, FieldIndex(*target, field.FieldName()));
    }
    target->Post();
  } catch (...) {
    target->Cancel();
    throw;
  }
  RowsAffected = 1;
}

bool TSQLMemSQLInsert::CanRerun() const { return AllCopyable(Values) && (Source == nullptr || Source->CanRerun()); }

void TSQLMemSQLInsert::FreeTempObjects() noexcept {
  if (Source != nullptr) Source->FreeTempObjects();
}

void TSQLMemSQLInsert::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  CollectParametersOf(Values, list);
  if (Source != nullptr) Source->CollectParameters(list);
}

// ---- UPDATE ----

TSQLMemSQLUpdate::TSQLMemSQLUpdate(TSQLMemLexer& lexer, const TSQLMemSQLContext& context)
    : TSQLMemSQLCommand(lexer, context) {}

TSQLMemSQLUpdate::~TSQLMemSQLUpdate() = default;

void TSQLMemSQLUpdate::Parse() {
  if (!ReadNextToken() || (!IsName() && token_.TokenType != tktReservedWord))
    TokenError(SQLMemCode::SQLUpdateParseTokenError, "Table name expected, but '%s' found at line %d, column %d");
  const bool memoryWritten = IsWord("MEMORY");
  ParseTableName();
  if (!IsWord("SET")) TokenExpectedError(SQLMemCode::SQLUpdateParseSetExpected, "SET");
  for (;;) {
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::SQLUpdateParseEndOfCommand);
    SetNames.push_back(token_.Text);
    if (!ReadNextToken() || token_.Text != "=") TokenExpectedError(SQLMemCode::SQLUpdateParseTokenExpectedEquals, "=");
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    auto value = NewExpression();
    value->ParseValueExpression(lexer_);
    if (value->IsEmpty()) TokenError(SQLMemCode::SQLTokenError, "Error parsing parameter '%s' at line %d, column %d");
    SetValues.push_back(std::move(value));
    if (!ReadCurrentToken() || IsWord("WHERE")) break;
    if (token_.TokenType != tktComma) TokenExpectedError(SQLMemCode::SQLUpdateParseTokenExpectedComma, ",");
  }
  // The finder: "select * from [MEMORY] [database .] table", then the WHERE and what follows it. The
  // finder takes the statement's context as this statement does, so only what the statement wrote
  // itself is written again.
  std::vector<TToken> tokens{KeywordToken("SELECT", "select"), TextToken("*"), KeywordToken("FROM", "from")};
  if (memoryWritten) tokens.push_back(KeywordToken("MEMORY", "memory"));
  if (!DatabaseName.empty() && !SameText(DatabaseName, "MEMORY") && !SameText(DatabaseName, context_.DatabaseName)) {
    tokens.push_back(TextToken(DatabaseName));
    TToken dot = TextToken(".");
    dot.TokenType = tktDot;
    tokens.push_back(dot);
  }
  tokens.push_back(TextToken(TableName));
  std::vector<TToken>& statement = lexer_.Command.Tokens;
  const auto rest = static_cast<std::size_t>(std::min<Integer>(lexer_.GetTokenIndex(), lexer_.Command.Count()));
  tokens.insert(tokens.end(), statement.begin() + static_cast<std::ptrdiff_t>(rest), statement.end());
  statement = std::move(tokens);
  Finder = MakeFinder(lexer_, context_);
  ExpectStatementEnd();
}

void TSQLMemSQLUpdate::Execute(bool makeDataSet, bool& readOnly, bool /*requestLive*/) {
  RowsAffected = 0;
  if (Finder == nullptr) return;
  const TFinderRelease release{*Finder, context_.SourceTables != nullptr};
  Finder->Execute(makeDataSet, readOnly, true);
  // Declared after the release: the values bound to the finder's rows go first.
  const TRunExpressions run(SetValues);
  const std::vector<TSQLMemExpression*>& setValues = run.items;
  TSQLMemDataSet& rows = LiveResult(*Finder, TableName);
  TSQLMemCursor& cursor = *rows.Cursor();
  for (TSQLMemExpression* value : setValues) value->BindCursor(&cursor);
  // Bulk when no record handler must see each row and every value is a constant that a bulk change can
  // write (no BLOB value other than NULL) as the field would store it.
  bool bulk = !rows.HasBeforeUpdateRecordEvent() && !rows.HasAfterUpdateRecordEvent();
  for (std::size_t i = 0; bulk && i < SetValues.size(); ++i) {
    if (!setValues[i]->IsConstant()) {
      bulk = false;
      break;
    }
    const Integer fieldNo = cursor.FieldDefs->IndexOfName(SetNames[i]);
    if (fieldNo < 0)
      SQLMemError(SQLMemCode::SQLUpdateExecute, "Cannot find field %s in table %s", {SetNames[i], TableName});
    const TSQLMemFieldDef& field = cursor.FieldDefs->GetFieldDef(fieldNo);
    if (field.FieldType >= 31 && field.FieldType <= 35 && !setValues[i]->IsNullConstant()) bulk = false;
  }
  if (bulk) {
    std::vector<TSQLMemVariant> values(SetValues.size());
    for (std::size_t i = 0; i < SetValues.size(); ++i) values[i].Assign(*setValues[i]->GetValue(true), true);
    const Integer count = rows.RecordCount();
    // The finder goes right after: its rows are not looked for again.
    rows.UpdateAllRecords(SetNames, values, {}, false);
    RowsAffected += count;
    return;
  }
  // Values computed from each row are written by the table itself, record by record, when no record
  // handler must see the rows and no column is a BLOB (which the table takes only through a stream),
  // without a sub-query (which would read tables while this one is held for the change). The table
  // converts each value as every write does. A NULL for a NOT NULL column is refused by the table's
  // constraint either way.
  bool computed = !rows.HasBeforeUpdateRecordEvent() && !rows.HasAfterUpdateRecordEvent();
  for (std::size_t i = 0; computed && i < SetValues.size(); ++i) {
    // An unknown field is reported by the row-by-row path, as before.
    const Integer fieldNo = cursor.FieldDefs->IndexOfName(SetNames[i]);
    if (fieldNo < 0) {
      computed = false;
      break;
    }
    const Integer fieldType = cursor.FieldDefs->GetFieldDef(fieldNo).FieldType;
    const TSQLMemExprNode* root = setValues[i]->Root();
    computed = root != nullptr && !HasSubQuery(*root) && !IsBLOBFieldType(fieldType);
  }
  if (computed) {
    std::vector<TSQLMemVariant> values(SetValues.size());
    const Integer count = rows.RecordCount();
    // Every value is taken from the row as it was before any of them is written.
    rows.UpdateAllRecords(SetNames, values, [&](Byte* oldRecord) {
      for (std::size_t i = 0; i < SetValues.size(); ++i) {
        setValues[i]->SetRecordBuffer(oldRecord);
        TSQLMemVariant* value = setValues[i]->GetValue(true);
        if (value == nullptr) SQLMemError(SQLMemCode::DataChangeValueIsNull, SQLMemValueIsNull);
        values[i].Assign(*value, true);
      }
    }, false);
    RowsAffected += count;
    return;
  }
  // Row by row: the matching rows are noted first and each is changed once, so that a change that
  // moves a row within the table's order, or out of the filter, never makes the walk visit a row twice
  // or skip one.
  std::vector<TBookmark> marks;
  for (rows.First(); !rows.Eof(); rows.Next()) marks.push_back(rows.GetBookmark());
  std::vector<Integer> fields;
  for (const AnsiString& name : SetNames) fields.push_back(FieldIndex(rows, name));
  rows.SetRaisesEngineErrors(true);
  std::vector<TSQLMemVariant> values(SetValues.size());
  for (const TBookmark& mark : marks) {
    rows.GotoBookmark(mark);
    // Every value is taken from the row as it was before any of them is written.
    for (std::size_t i = 0; i < SetValues.size(); ++i) {
      setValues[i]->SetRecordBuffer(rows.ActiveBuffer());
      TSQLMemVariant* value = setValues[i]->GetValue(true);
      if (value == nullptr) SQLMemError(SQLMemCode::DataChangeValueIsNull, SQLMemValueIsNull);
      values[i].Assign(*value, true);
    }
    rows.Edit();
    try {
      for (std::size_t i = 0; i < fields.size(); ++i) rows.SetFieldValue(values[i], fields[i]);
      rows.Post();
    } catch (...) {
      rows.Cancel();
      throw;
    }
    ++RowsAffected;
  }
}

bool TSQLMemSQLUpdate::CanRerun() const { return Finder != nullptr && AllCopyable(SetValues) && Finder->CanRerun(); }

void TSQLMemSQLUpdate::FreeTempObjects() noexcept {
  if (Finder != nullptr) Finder->FreeTempObjects();
}

void TSQLMemSQLUpdate::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  CollectParametersOf(SetValues, list);
  if (Finder != nullptr) Finder->CollectParameters(list);
}

// ---- DELETE ----

TSQLMemSQLDelete::TSQLMemSQLDelete(TSQLMemLexer& lexer, const TSQLMemSQLContext& context)
    : TSQLMemSQLCommand(lexer, context) {}

TSQLMemSQLDelete::~TSQLMemSQLDelete() = default;

void TSQLMemSQLDelete::Parse() {
  // DELETE FROM t WHERE c is read as select * FROM t WHERE c.
  std::vector<TToken>& statement = lexer_.Command.Tokens;
  statement[0] = KeywordToken("SELECT", "select");
  statement.insert(statement.begin() + 1, TextToken("*"));
  Finder = MakeFinder(lexer_, context_);
  ExpectStatementEnd();
  if (Finder->FromList.size() == 1 && Finder->FromList[0]->Kind == TSQLMemTableReference::kTable) {
    TableName = Finder->FromList[0]->TableName;
    DatabaseName = Finder->FromList[0]->DatabaseName;
  } else {
    TableName = Finder->FromList.empty() ? AnsiString() : Finder->FromList[0]->TableName;
  }
}

void TSQLMemSQLDelete::Execute(bool makeDataSet, bool& readOnly, bool /*requestLive*/) {
  RowsAffected = 0;
  if (Finder == nullptr) return;
  const TFinderRelease release{*Finder, context_.SourceTables != nullptr};
  Finder->Execute(makeDataSet, readOnly, true);
  // Only a single table can be the result itself.
  if (Finder->FromList.size() != 1 || Finder->FromList[0]->Kind != TSQLMemTableReference::kTable)
    SQLMemError(SQLMemCode::DataChange,
                "Cannot change table '%s': the statement's rows are not read from the table itself", {TableName});
  TSQLMemDataSet& rows = LiveResult(*Finder, TableName);
  if (rows.HasBeforeDeleteRecordEvent() || rows.HasAfterDeleteRecordEvent()) {
    for (rows.First(); !rows.Eof();) {
      rows.Delete();
      ++RowsAffected;
    }
    return;
  }
  RowsAffected = rows.RecordCount();
  // The finder goes right after: its rows are not looked for again.
  rows.DeleteAllRecords(false);
}

bool TSQLMemSQLDelete::CanRerun() const { return Finder != nullptr && Finder->CanRerun(); }

void TSQLMemSQLDelete::FreeTempObjects() noexcept {
  if (Finder != nullptr) Finder->FreeTempObjects();
}

void TSQLMemSQLDelete::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  if (Finder != nullptr) Finder->CollectParameters(list);
}

// ---- registration ----

namespace {

template <typename Command>
std::unique_ptr<TSQLMemSQLCommand> Make(TSQLMemLexer& lexer, const TSQLMemSQLContext& context) {
  return std::make_unique<Command>(lexer, context);
}

}  // namespace

void RegisterDataChangeStatements() {
  RegisterSQLCommand("INSERT", &Make<TSQLMemSQLInsert>);
  RegisterSQLCommand("UPDATE", &Make<TSQLMemSQLUpdate>);
  RegisterSQLCommand("DELETE", &Make<TSQLMemSQLDelete>);
  RegisterSQLCommand("START", &Make<TSQLMemStartTransaction>);
  RegisterSQLCommand("COMMIT", &Make<TSQLMemCommit>);
  RegisterSQLCommand("ROLLBACK", &Make<TSQLMemRollback>);
  RegisterSQLCommand("CREATE DATABASE", &Make<TSQLMemCreateDatabase>);
  RegisterSQLCommand("DROP DATABASE", &Make<TSQLMemDropDatabase>);
}

void UnregisterDataChangeStatements() noexcept {
  for (const char* kind : {"INSERT", "UPDATE", "DELETE", "START", "COMMIT", "ROLLBACK", "CREATE DATABASE", "DROP DATABASE"})
    RegisterSQLCommand(kind, nullptr);
}

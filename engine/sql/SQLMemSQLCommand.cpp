/*
 * Implements the shared parsing services of statements and the run cycle of statements that yield
 * rows. Every parsing helper reads through the lexer into token_, and lastRead_ keeps the last
 * token that was present, so that an end-of-command error can point at it. A kept statement's
 * parameter constants are gathered once and are then written on every run, and Rerun frees the
 * previous run before it executes again. A cursor command builds an operator tree, locks its
 * tables, runs the tree (or streams it to the reader) and unlocks the tables. A paused tree is
 * resumed by binding each parameter constant to the parameter found by its recorded index and
 * checked by its name hash.
 */
#include "engine/sql/SQLMemSQLCommand.h"

#include <cstring>
#include <utility>

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/sql/SQLMemExprNodeConst.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemRelationalAlgebra.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "vcl/rtl/FlagHold.h"

// Only a reserved-word token can match, so a quoted or plain name with the same text never counts
// as the keyword.
bool TokenIsWord(const TToken& token, const char* word) {
  return token.TokenType == tktReservedWord && std::strcmp(SQLKeyword(token.ReservedWord), word) == 0;
}

TSQLMemSQLCommand::TSQLMemSQLCommand(TSQLMemLexer& lexer, const TSQLMemSQLContext& context)
    : lexer_(lexer), context_(context) {
  // token_ and lastRead_ hold the statement's first token before Parse runs.
  ReadCurrentToken();
}

bool TSQLMemSQLCommand::ReadCurrentToken() {
  const bool present = lexer_.GetCurrentToken(token_);
  // lastRead_ changes only for a present token, so after the end of input it still holds the last
  // real token's line and column.
  if (present) lastRead_ = token_;
  return present;
}

bool TSQLMemSQLCommand::ReadNextToken() {
  const bool present = lexer_.NextToken(token_);
  if (present) lastRead_ = token_;
  return present;
}

void TSQLMemSQLCommand::ExpectStatementEnd() {
  // This reads the token again because a nested expression parser may have moved the lexer past
  // token_.
  ReadCurrentToken();
  if (!AtEnd()) TokenError(SQLMemCode::UnexpectedToken, SQLMemUnexpectedToken);
}

bool TSQLMemSQLCommand::IsWord(const char* word) const { return TokenIsWord(token_, word); }

void TSQLMemSQLCommand::TokenError(TSQLMemErrorCode code, const char* message) const {
  SQLMemError(code, message, {token_.Text, token_.LineNum, token_.ColumnNum});
}

void TSQLMemSQLCommand::TokenExpectedError(TSQLMemErrorCode code, const char* expected) const {
  SQLMemError(code, SQLMemTokenExpected, {expected, token_.Text, token_.LineNum, token_.ColumnNum});
}

void TSQLMemSQLCommand::EndOfCommandError(TSQLMemErrorCode code) const {
  SQLMemError(code, SQLMemUnexpectedEndOfCommand, {lastRead_.LineNum, lastRead_.ColumnNum});
}

bool TSQLMemSQLCommand::ExpectNextToken(TTokenKinds kinds, std::optional<TSQLMemErrorCode> code, const char* message) {
  if (!ReadNextToken()) {
    if (!code) return false;
    // The end of input always raises UnexpectedEndOfCommand, whatever code was given; the given
    // code is used only for a token of the wrong kind.
    EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
  }
  // An empty kinds set accepts any token.
  if (!kinds.Empty() && !kinds.Contains(token_.TokenType)) {
    if (!code) return false;
    TokenError(*code, message);
  }
  return true;
}

bool TSQLMemSQLCommand::ParseName(AnsiString& name) {
  if (!IsName()) return false;
  name = token_.Text;
  ReadNextToken();
  return true;
}

void TSQLMemSQLCommand::ParseNameList(std::vector<AnsiString>& names) {
  AnsiString name;
  if (!ParseName(name)) TokenError(SQLMemCode::SQLCommandParseNameListFieldNameExpectedFirst, SQLMemFieldNameExpected);
  names.push_back(name);
  // The loop runs while a comma follows a name, so "a, b c" stops with c as the current token.
  while (token_.TokenType == tktComma) {
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    if (!IsName()) TokenError(SQLMemCode::SQLCommandParseNameListUnexpectedToken, SQLMemUnexpectedToken);
    if (!ParseName(name)) TokenError(SQLMemCode::SQLCommandParseNameListFieldNameExpectedNext, SQLMemFieldNameExpected);
    names.push_back(name);
  }
}

void TSQLMemSQLCommand::ParseFieldList(TSQLMemFields& fields) {
  // Each item is parsed as a whole value expression and must then reduce to a single field
  // reference.
  auto parseItem = [&](TSQLMemErrorCode missingCode) {
    if (AtEnd()) EndOfCommandError(missingCode);
    const TToken start = token_;
    TSQLMemExpression expression;
    expression.InMemory = context_.InMemory;
    expression.DatabaseName = context_.DatabaseName;
    expression.SessionName = context_.SessionName;
    expression.ParseValueExpression(lexer_);
    if (expression.IsEmpty()) {
      // token_ is reset to the item's first token so that the error reports where the item began,
      // not where the expression parser stopped.
      token_ = start;
      TokenError(missingCode, SQLMemFieldNameExpected);
    }
    if (!expression.IsField()) {
      token_ = start;
      TokenError(SQLMemCode::SQLCommandParseFieldListFieldNameExpected, SQLMemFieldNameExpected);
    }
    TSQLMemSelectListItem item;
    expression.GetFieldName(item.TableName, item.FieldName);
    fields.Add(std::move(item));
    // This re-reads the lexer's position, because the expression parser advanced it without
    // updating token_.
    ReadCurrentToken();
  };
  parseItem(SQLMemCode::SQLCommandParseFieldListParseItemFirst);
  while (token_.TokenType == tktComma) {
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    // A reserved word passes this check and is left to the expression parser to judge.
    if (!IsName() && token_.TokenType != tktReservedWord)
      TokenError(SQLMemCode::SQLCommandParseFieldListUnexpectedToken, SQLMemUnexpectedToken);
    parseItem(SQLMemCode::SQLCommandParseFieldListParseItemNext);
  }
}

void TSQLMemSQLCommand::ParseTableName() {
  if (!IsName() && token_.TokenType != tktReservedWord)
    TokenError(SQLMemCode::DDLTableTableNameExpected, SQLMemTableNameExpected);
  if (IsWord("MEMORY")) {
    InMemory = true;
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    if (!IsName() && token_.TokenType != tktReservedWord)
      TokenError(SQLMemCode::SQLCommandParseTableNameTableNameExpected, SQLMemTableNameExpected);
  } else {
    InMemory = false;
  }
  TableName = token_.Text;
  DatabaseName.clear();
  bool databaseNamed = false;
  ReadNextToken();
  // The lexer peeks past the dot, so a dot that no name follows stays the current token for the
  // caller.
  if (token_.TokenType == tktDot) {
    TToken next;
    lexer_.PeekNextToken(next);
    if (kNameTokens.Contains(next.TokenType)) {
      // For "db.t", DatabaseName becomes "db" and TableName becomes "t".
      DatabaseName = TableName;
      databaseNamed = true;
      ReadNextToken();
      TableName = token_.Text;
      ReadNextToken();
    }
  }
  if (context_.InMemory) InMemory = true;
  // The context's database fills in only when the statement named none and its memory setting
  // matches the context. For example, with a disk context "MEMORY t" keeps DatabaseName empty.
  if (InMemory == context_.InMemory && !databaseNamed) DatabaseName = context_.DatabaseName;
}

std::unique_ptr<TSQLMemExpression> TSQLMemSQLCommand::NewExpression() const {
  auto expression = std::make_unique<TSQLMemExpression>();
  expression->SetParams(context_.Params);
  expression->InMemory = context_.InMemory;
  expression->DatabaseName = context_.DatabaseName;
  expression->SessionName = context_.SessionName;
  return expression;
}

void TSQLMemSQLCommand::SetupTable(TSQLMemDataSet& table) const {
  table.SetInMemory(InMemory);
  if (!DatabaseName.empty()) table.SetDatabaseName(DatabaseName);
  // Only a TSQLMemTable takes the table name here.
  if (auto* memTable = dynamic_cast<TSQLMemTable*>(&table)) memTable->SetTableName(TableName);
  // The session is handed on only when the table ends up in the context's own database.
  if (!context_.SessionName.empty() && context_.DatabaseName == table.DatabaseName())
    table.SetSessionName(context_.SessionName);
}

const std::vector<TSQLMemExprNodeConst*>& TSQLMemSQLCommand::ParamConstants() {
  // The constants belong to the parsed tree, so the list gathered on first use serves every later
  // run.
  if (!paramsCollected_) {
    CollectParameters(paramConstants_);
    paramsCollected_ = true;
  }
  return paramConstants_;
}

void TSQLMemSQLCommand::SetParams(const TSQLMemSQLParams& params) {
  for (TSQLMemExprNodeConst* constant : ParamConstants()) {
    const TSQLMemSQLParam* param = params.FindParam(constant->ParamName());
    if (param == nullptr)
      SQLMemError(SQLMemCode::EndTokenParameterValueNotFound, SQLMemParameterValueNotFound, {constant->ParamName()});
    // Every constant is written on every call, even when its value has not changed.
    constant->SetValue(param->Value);
  }
}

void TSQLMemSQLCommand::Rerun(bool makeDataSet, bool& readOnly, bool requestLive) {
  FreeTempObjects();
  // The count rises before Execute, so a run that raises is still counted.
  ++rerunCount_;
  const TFlagHold rerun(isRerun_);
  Execute(makeDataSet, readOnly, requestLive);
}

bool TSQLMemSQLCommand::ParseReadsNoValue() const {
  for (const TToken& token : lexer_.Command.Tokens)
    if (token.IsParameter || TokenIsWord(token, "DEFAULT")) return false;
  return true;
}

void OpenStatementTable(TSQLMemTable& table) {
  try {
    table.Open();
  } catch (const Exception&) {
    // A missing table has an error of its own; asked only now, since the open of a table that exists
    // answers it at no cost. The open's own error would speak of a table without fields.
    if (!table.Exists())
      SQLMemError(SQLMemCode::SQLCommandTableDoesNotExist, SQLMemTableDoesNotExist, {table.TableName()});
    // When the table exists, the open's own exception goes on unchanged.
    throw;
  }
}

TSQLMemSQLCursorCommand::TSQLMemSQLCursorCommand(TSQLMemLexer& lexer, const TSQLMemSQLContext& context)
    : TSQLMemSQLCommand(lexer, context), RequestLive(context.RequestLive) {}

TSQLMemSQLCursorCommand::~TSQLMemSQLCursorCommand() = default;

void TSQLMemSQLCursorCommand::Execute(bool makeDataSet, bool& readOnly, bool requestLive) {
  paused_ = false;
  // A new tree has new constants, so the gathered list and the pause state from the previous tree
  // no longer apply.
  constantsGathered_ = false;
  ++WorkCounters().OperatorTreesReadied;
  RowsAffected = 0;
  RequestLive = requestLive;
  // The previous tree and its result are freed before the new tree is built.
  operator_.reset();
  operator_ = BuildOperatorTree();
  operator_->UseResultTables(context_.ResultTables);
  try {
    operator_->LockTables();
  } catch (...) {
    // Locking raised, so the tree is dropped without unlocking.
    operator_.reset();
    throw;
  }
  try {
    if (!IntoTableName.empty()) {
      // An INTO with no database goes to "MEMORY" when the table is in-memory, and to the
      // context's database otherwise.
      if (IntoDatabaseName.empty()) IntoDatabaseName = InMemory ? AnsiString("MEMORY") : context_.DatabaseName;
      operator_->SetResultTable(InMemory, IntoTableName, IntoDatabaseName);
    }
    // A result that goes to its reader only is streamed to it where the tree can (no result table).
    streamed_ = makeDataSet && ResultMayBeSource && context_.Query != nullptr && !RequestLive && IntoTableName.empty()
                    ? operator_->RunStreamedToReader()
                    : nullptr;
    // The tree runs here only when it is not streamed and HasResult reports no result for its
    // rows.
    if (streamed_ == nullptr && !HasResult(operator_->Rows())) operator_->Execute(true);
    if (makeDataSet) {
      TSQLMemCursor* cursor = GetResultCursor();
      // For example, when RequestLive is false readOnly becomes true and the cursor's flag is set
      // to 1. A live request keeps whatever the cursor already says.
      readOnly = !RequestLive || cursor == nullptr || cursor->ReadOnly != 0;
      if (cursor != nullptr) cursor->ReadOnly = readOnly ? 1 : 0;
    }
  } catch (...) {
    streamed_ = nullptr;
    // On failure the tables are unlocked before the tree goes, matching the order of the success
    // path.
    operator_->UnlockTables();
    operator_.reset();
    throw;
  }
  operator_->UnlockTables();
}

void TSQLMemSQLCursorCommand::FreeTempObjects() noexcept {
  paused_ = false;
  streamed_ = nullptr;
  operator_.reset();
}

bool TSQLMemSQLCursorCommand::GatherPausedConstants() noexcept {
  if (constantsGathered_) return true;
  try {
    std::vector<TSQLMemExprNodeConst*> constants;
    operator_->CollectPlanParameters(constants);
    pausedConstants_.clear();
    for (TSQLMemExprNodeConst* constant : constants) {
      const Integer index = context_.Params->IndexOfParam(constant->ParamName());
      // A constant whose name matches no parameter fails the gather. constantsGathered_ stays
      // false, so the next pause gathers the list anew.
      if (index < 0) return false;
      pausedConstants_.emplace_back(constant, index);
    }
  } catch (...) {
    return false;
  }
  constantsGathered_ = true;
  return true;
}

bool TSQLMemSQLCursorCommand::PauseRun() noexcept {
  paused_ = false;
  // A pause needs a tree, the context's parameters and a tree that can pause in place.
  if (operator_ == nullptr || context_.Params == nullptr || !operator_->PauseInPlace()) return false;
  // A paused run whose constants cannot take the values is ended by the caller, as one that cannot pause.
  paused_ = GatherPausedConstants();
  return paused_;
}

bool TSQLMemSQLCursorCommand::ResumeRun(const TSQLMemSQLParams& params) {
  // std::exchange clears paused_ at once, so a failed resume never leaves the run marked as
  // paused.
  if (!std::exchange(paused_, false)) return false;
  bool resumed = false;
  try {
    bool bound = true;
    for (const auto& [constant, index] : pausedConstants_) {
      // Both the index and the name hash must match. A paused constant with index 2, checked
      // against parameters of count 2, fails here instead of binding some other parameter's value.
      if (index >= params.GetCount() || params.GetItem(index).NameHashValue != constant->ParamNameHash()) {
        bound = false;
        break;
      }
      constant->SetValue(params.GetItem(index).Value);
    }
    resumed = bound && operator_->ReseekInPlace();
  } catch (...) {
    resumed = false;
  }
  if (!resumed) {
    // A run that cannot resume is freed entirely, and the caller runs the statement afresh.
    FreeTempObjects();
    return false;
  }
  // RowsAffected is reset as it is at the start of Execute.
  RowsAffected = 0;
  return true;
}

std::unique_ptr<TSQLMemAO> TSQLMemSQLCursorCommand::ReleaseOperator() noexcept {
  paused_ = false;
  streamed_ = nullptr;
  // Clearing the pause and stream state keeps this command from referring to a tree it no longer
  // holds.
  return std::move(operator_);
}

TSQLMemDataSet* TSQLMemSQLCursorCommand::GetResultDataSet() const {
  return operator_ != nullptr ? operator_->ResultDataSet() : nullptr;
}

TSQLMemCursor* TSQLMemSQLCursorCommand::GetResultCursor() const {
  // Streamed until its reader asks for more than the stream answers; the written result from then on.
  if (streamed_ != nullptr && operator_ != nullptr && operator_->Rows() == TSQLMemAORows::kStreamed) return streamed_;
  TSQLMemDataSet* result = GetResultDataSet();
  return result != nullptr ? result->Cursor() : nullptr;
}

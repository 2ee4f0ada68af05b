/*
 * Parses and runs CREATE INDEX and DROP INDEX. Each Parse walks the tokens once, storing names,
 * flags and key columns in members, and raises a coded error at the first token that breaks the
 * grammar. Execute then opens the named table exclusively, honours IF [NOT] EXISTS by looking the
 * index up in its definitions, changes the index and closes the table.
 */
#include "engine/sql/SQLMemDDLIndex.h"

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"

namespace {

// Reads the next token; none raises code at the last token read.
void NextOrEnd(TSQLMemSQLCommand& command, TSQLMemErrorCode code) {
  if (!command.ReadNextToken()) command.EndOfCommandError(code);
}

// Raises keywordCode for a reserved word other than word, otherCode for a token that is no reserved
// word.
void ExpectWord(const TSQLMemSQLCommand& command, const char* word, TSQLMemErrorCode keywordCode,
                TSQLMemErrorCode otherCode, const char* message) {
  if (command.IsWord(word)) return;
  command.TokenError(command.Token().TokenType == tktReservedWord ? keywordCode : otherCode, message);
}

// A component on the statement's table in the query's database, or in "MEMORY" when the statement
// says so, opened exclusively. Without MEMORY the component keeps the in-memory flag its database name
// gives it: cleared on an in-memory database, the flag would send the open down the file tables' path,
// which makes an empty table of a name it does not find.
std::unique_ptr<TSQLMemTable> OpenIndexedTable(const TSQLMemSQLContext& context, const AnsiString& tableName,
                                               bool inMemory) {
  // The component has no owner; the returned unique_ptr is what frees it.
  std::unique_ptr<TSQLMemTable> table(New<TSQLMemTable>(nullptr));
  table->SetDatabaseName(context.DatabaseName);
  if (!context.SessionName.empty()) table->SetSessionName(context.SessionName);
  table->SetTableName(tableName);
  if (inMemory) table->SetInMemory(true);
  table->SetExclusive(true);
  OpenStatementTable(*table);
  return table;
}

}  // namespace

// ---------------------------------------------------------------- CREATE INDEX

void TSQLMemDDLCreateIndex::Parse() {
  // Only MEMORY in the statement sets InMemory again.
  InMemory = false;
  // The statement reads [UNIQUE INDEX] [IF NOT EXISTS] name ON [MEMORY] table (columns); without
  // UNIQUE the current token is skipped unchecked by the read below.
  if (IsWord("UNIQUE")) {
    Unique = true;
    // A missing token after UNIQUE counts as a blank command, not as an early end.
    if (!ReadNextToken()) SQLMemError(SQLMemCode::DDLCreateIndexParseBlankSQLCommand, SQLMemBlankSQLCommand);
    ExpectWord(*this, "INDEX", SQLMemCode::DDLCreateIndexParseIndexKeywordExpectedOtherKeyword,
               SQLMemCode::DDLCreateIndexParseIndexKeywordExpectedNoKeyword, SQLMemIndexKeywordExpected);
  }
  if (!ReadNextToken()) SQLMemError(SQLMemCode::DDLCreateIndexParseBlankSQLCommand, SQLMemBlankSQLCommand);
  if (IsWord("IF")) {
    NextOrEnd(*this, SQLMemCode::UnexpectedEndOfCommand);
    ExpectWord(*this, "NOT", SQLMemCode::DDLCreateIndexParseNotKeywordExpectedOtherKeyword,
               SQLMemCode::DDLCreateIndexParseNotKeywordExpectedNoKeyword, SQLMemNotKeywordExpected);
    NextOrEnd(*this, SQLMemCode::UnexpectedEndOfCommand);
    ExpectWord(*this, "EXISTS", SQLMemCode::DDLCreateIndexParseExistsKeywordExpectedOtherKeyword,
               SQLMemCode::DDLCreateIndexParseExistsKeywordExpectedNoKeyword, SQLMemExistsKeywordExpected);
    IfNotExists = true;
    NextOrEnd(*this, SQLMemCode::UnexpectedEndOfCommand);
  }
  if (!IsName()) TokenError(SQLMemCode::DDLIndexNameExpected, SQLMemIndexNameExpected);
  IndexName = token_.Text;
  NextOrEnd(*this, SQLMemCode::UnexpectedEndOfCommand);
  ExpectWord(*this, "ON", SQLMemCode::DDLCreateIndexParseOnKeywordExpectedOtherKeyword,
             SQLMemCode::DDLCreateIndexParseOnKeywordExpectedNoKeyword, SQLMemOnKeywordExpected);
  NextOrEnd(*this, SQLMemCode::UnexpectedEndOfCommand);
  // After MEMORY a missing name raises DDLIndexTableNameExpected, while a plain missing name
  // raises the CREATE-specific code.
  if (IsWord("MEMORY")) {
    InMemory = true;
    NextOrEnd(*this, SQLMemCode::UnexpectedEndOfCommand);
    if (!IsName()) TokenError(SQLMemCode::DDLIndexTableNameExpected, SQLMemTableNameExpected);
  } else if (!IsName()) {
    TokenError(SQLMemCode::DDLCreateIndexParseTableNameExpected, SQLMemTableNameExpected);
  }
  TableName = token_.Text;
  NextOrEnd(*this, SQLMemCode::UnexpectedEndOfCommand);
  if (token_.TokenType != tktLeftParenthesis)
    TokenError(SQLMemCode::DDLCreateIndexParseOpenParenExpected, SQLMemOpenParenExpected);
  // Each pass reads one list item, a PASSWORD 'text' pair or a column with its modifiers, and then
  // needs a comma or ')'. So (a, PASSWORD 'x', b) gives two columns and the password; a later
  // PASSWORD replaces an earlier one.
  for (;;) {
    NextOrEnd(*this, SQLMemCode::DDLCreateIndexParseEndOfCommand);
    if (IsWord("PASSWORD")) {
      NextOrEnd(*this, SQLMemCode::DDLCreateIndexParseEndOfCommand);
      if (token_.TokenType != tktQuotedString)
        TokenError(SQLMemCode::DDLCreateIndexParseQuotedPasswordExpected, SQLMemQuotedPasswordExpected);
      Password = token_.Text;
      NextOrEnd(*this, SQLMemCode::DDLCreateIndexParseEndOfCommand);
    } else {
      if (!IsName() && token_.TokenType != tktReservedWord)
        TokenError(SQLMemCode::DDLCreateIndexParseFieldNameExpected, SQLMemFieldNameExpected);
      TSQLMemDDLKeyColumn column{token_.Text};
      NextOrEnd(*this, SQLMemCode::DDLCreateIndexParseEndOfCommand);
      while (ApplyKeyModifier(token_, column)) NextOrEnd(*this, SQLMemCode::DDLCreateIndexParseEndOfCommand);
      IndexColumns.push_back(column);
    }
    if (token_.TokenType == tktRightParenthesis) break;
    if (token_.TokenType != tktComma)
      TokenError(SQLMemCode::DDLCreateIndexParseCloseParenOrCommaExpected, SQLMemCloseParenOrCommaExpected);
  }
  // Its result is ignored: the statement may end right after ')', and what follows is left to
  // ExpectStatementEnd.
  ReadNextToken();
  ExpectStatementEnd();
}

void TSQLMemDDLCreateIndex::Execute(bool, bool&, bool) {
  RowsAffected = 0;
  std::unique_ptr<TSQLMemTable> table = OpenIndexedTable(context_, TableName, InMemory);
  // IndexOf gives a negative value for a missing name, so an existing index ends the run quietly,
  // the table left to the unique_ptr without Close.
  if (IfNotExists && table->IndexDefs().IndexOf(IndexName) >= 0) return;
  TIndexOptions options;
  if (Unique) options.Include(ixUnique);
  // Fields go in as one ';'-joined list of names; the two later lists come from the same columns
  // through lambdas that pick Descending or CaseInsensitive.
  table->AddIndex(IndexName, JoinKeyColumns(IndexColumns, ";"), options,
                  JoinKeyColumns(IndexColumns, ";", [](const TSQLMemDDLKeyColumn& c) { return c.Descending; }),
                  JoinKeyColumns(IndexColumns, ";", [](const TSQLMemDDLKeyColumn& c) { return c.CaseInsensitive; }));
  table->Close();
}

// ---------------------------------------------------------------- DROP INDEX

void TSQLMemDDLDropIndex::Parse() {
  // The statement reads [IF EXISTS] [MEMORY] table.index [PASSWORD 'text']; IF EXISTS must come
  // before MEMORY.
  InMemory = false;
  if (!ReadNextToken()) EndOfCommandError(SQLMemCode::DDLDropIndexParseEndOfCommandAfterIndex);
  if (IsWord("IF")) {
    NextOrEnd(*this, SQLMemCode::DDLDropIndexParseEndOfCommandAfterOption);
    ExpectWord(*this, "EXISTS", SQLMemCode::DDLDropIndexParseExistsKeywordExpectedOtherKeyword,
               SQLMemCode::DDLDropIndexParseExistsKeywordExpectedNoKeyword, SQLMemExistsKeywordExpected);
    IfExists = true;
    NextOrEnd(*this, SQLMemCode::DDLDropIndexParseEndOfCommandAfterOption);
  }
  if (IsWord("MEMORY")) {
    InMemory = true;
    NextOrEnd(*this, SQLMemCode::DDLDropIndexParseEndOfCommandAfterOption);
  }
  if (!IsName()) TokenError(SQLMemCode::DDLDropIndexParseTableNameExpected, SQLMemTableNameExpected);
  TableName = token_.Text;
  NextOrEnd(*this, SQLMemCode::DDLDropIndexParseEndOfCommandAfterTableName);
  // The index is named through its table, as table.index, so a dot must follow the table name.
  if (token_.TokenType != tktDot) TokenExpectedError(SQLMemCode::DDLDropIndexParseTokenExpected, ".");
  NextOrEnd(*this, SQLMemCode::DDLDropIndexParseEndOfCommandAfterDot);
  if (!IsName()) TokenError(SQLMemCode::DDLIndexNameExpected, SQLMemIndexNameExpected);
  IndexName = token_.Text;
  // Unchecked: the statement may end after the index name.
  ReadNextToken();
  if (IsWord("PASSWORD")) {
    // The end of the command here also raises the quoted-password code.
    NextOrEnd(*this, SQLMemCode::DDLDropIndexParseQuotedPasswordExpected);
    if (token_.TokenType != tktQuotedString)
      TokenError(SQLMemCode::DDLDropIndexParseQuotedPasswordExpected, SQLMemQuotedPasswordExpected);
    Password = token_.Text;
    ReadNextToken();
  }
  ExpectStatementEnd();
}

void TSQLMemDDLDropIndex::Execute(bool, bool&, bool) {
  RowsAffected = 0;
  std::unique_ptr<TSQLMemTable> table = OpenIndexedTable(context_, TableName, InMemory);
  // Only with IF EXISTS is a missing index skipped; otherwise DeleteIndex is called with the name
  // as given.
  if (IfExists && table->IndexDefs().IndexOf(IndexName) < 0) return;
  table->DeleteIndex(IndexName);
  table->Close();
}

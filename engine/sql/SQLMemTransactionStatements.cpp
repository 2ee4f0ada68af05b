/*
 * Parses the three transaction statements token by token: each reads past its keyword's following
 * word, required for START and optional for the others, then demands the end of the statement;
 * only COMMIT keeps anything, whether NOFLUSH was given.
 */
#include "engine/sql/SQLMemTransactionStatements.h"

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"

void TSQLMemStartTransaction::Parse() {
  if (!ReadNextToken()) EndOfCommandError(SQLMemCode::StartTransactionParseEndOfCommand);
  if (!IsWord("TRANSACTION"))
    TokenError(SQLMemCode::StartTransactionParseTokenError, "SQL token expected, but '%s' found at line %d, column %d");
  ReadNextToken();
  ExpectStatementEnd();
}

// COMMIT and ROLLBACK take SQL's optional noise word WORK; COMMIT also NOFLUSH.
void TSQLMemCommit::Parse() {
  // Only one of NOFLUSH and WORK is taken; a second word is left to ExpectStatementEnd.
  if (ReadNextToken() && (IsWord("NOFLUSH") || IsWord("WORK"))) {
    if (IsWord("NOFLUSH")) Flush = false;
    ReadNextToken();
  }
  ExpectStatementEnd();
}

void TSQLMemRollback::Parse() {
  if (ReadNextToken() && IsWord("WORK")) ReadNextToken();
  ExpectStatementEnd();
}

// START TRANSACTION, COMMIT [NOFLUSH] and ROLLBACK: accepted and checked for their form, and nothing
// more. The engine keeps transactions per session and database, and SQL text cannot start or end one:
// ROLLBACK undoes nothing.
#pragma once
#include "engine/sql/SQLMemSQLCommand.h"

class TSQLMemStartTransaction : public TSQLMemSQLCommand {
 public:
  using TSQLMemSQLCommand::TSQLMemSQLCommand;
  // TRANSACTION must follow START (SQLMemCode::StartTransactionParseEndOfCommand at the end of the
  // statement, SQLMemCode::StartTransactionParseTokenError for another token).
  void Parse() override;
  void Execute(bool, bool&, bool) override { RowsAffected = 0; }
  bool CanRerun() const override { return true; }
};

class TSQLMemCommit : public TSQLMemSQLCommand {
 public:
  using TSQLMemSQLCommand::TSQLMemSQLCommand;
  // NOFLUSH after COMMIT clears Flush; any other token raises SQLMemCode::UnexpectedToken.
  void Parse() override;
  void Execute(bool, bool&, bool) override { RowsAffected = 0; }
  bool CanRerun() const override { return true; }
  bool Flush = true;
};

class TSQLMemRollback : public TSQLMemSQLCommand {
 public:
  using TSQLMemSQLCommand::TSQLMemSQLCommand;
  void Parse() override;  // nothing may follow ROLLBACK
  void Execute(bool, bool&, bool) override { RowsAffected = 0; }
  bool CanRerun() const override { return true; }
};

// The local engine's SQL processor: it runs a text statement by statement. Each statement becomes a
// command chosen by its first words, which parses itself and executes; the rows affected add up, and
// the last statement's result cursor is the run's result. The processor owns each command from its
// creation on.
//
// A text with parameters is read once: each statement's tokens are kept (KeptCommands), and a later run
// of the same text binds this run's value into every parameter token, all of them at every run, and
// parses and runs each kept statement again from its tokens. Every run builds its operator trees anew
// from a fresh parse, so that its answer is the one a first run with these values gives over the data
// as it is now: nothing a run depends on (materialised results, sub-query values, running sums,
// DISTINCT sets, TOP counts, join and group state, locks) outlives the run. Only the structure of the
// temporary result tables is kept: a run's operator takes the last run's table of its layout emptied
// instead of creating one (TSQLMemResultTables), and so are the table components the table operators
// read through, closed between runs, with their definitions (TSQLMemSourceTables). A text without
// parameters is read anew at every run; a failed run drops the kept statements, their result tables
// and their table components.
//
// Statements other than queries register their command class when they exist (RegisterSQLCommand);
// a statement whose class is not registered raises SQLMemCode::ArraysNotImplementedYet.
#pragma once
#include <memory>
#include <vector>

#include "engine/sql/SQLMemResultTables.h"
#include "engine/sql/SQLMemSQLCommand.h"
#include "engine/sql/SQLMemSourceTables.h"
#include "engine/storage/SQLMemSQLProcessor.h"

class TSQLMemCursor;
class TSQLMemDataSet;

using TSQLMemSQLCommandFactory = std::unique_ptr<TSQLMemSQLCommand> (*)(TSQLMemLexer& lexer,
                                                                       const TSQLMemSQLContext& context);

// Registers the command class of a statement kind: "INSERT", "UPDATE", "DELETE", "START", "COMMIT",
// "ROLLBACK", "RENAME", "CREATE TABLE", "CREATE INDEX" (also for CREATE UNIQUE), "CREATE DATABASE",
// "DROP TABLE", "DROP INDEX", "DROP DATABASE", "ALTER TABLE". The lexer stands on the word the choice
// table leaves it on. A later registration of a kind replaces the earlier one, which is returned
// (nullptr when none); a nullptr factory removes the kind.
TSQLMemSQLCommandFactory RegisterSQLCommand(const char* kind, TSQLMemSQLCommandFactory factory);

// The command class chosen for the statement the lexer stands on (on its first token), made and
// parsed; the lexer is moved to where the choice table leaves it. Raises
// SQLMemCode::LocalSQLProcessorRegistryCreateObjectExpected to
// SQLMemCode::LocalSQLProcessorCreateSQLCommandSQLTokenExpectedNoKeyword and
// SQLMemCode::CreateSQLCommandUnexpectedEndOfCommand.
std::unique_ptr<TSQLMemSQLCommand> CreateSQLCommand(TSQLMemLexer& lexer, const TSQLMemSQLContext& context);

class TSQLMemLocalSQLProcessor : public TSQLMemSQLProcessor {
 public:
  // context: the statement context; its Params is replaced by the processor's own Params.
  explicit TSQLMemLocalSQLProcessor(const TSQLMemSQLContext& context);
  ~TSQLMemLocalSQLProcessor() override;

  // Runs the text: every statement in order; RowsTotal sums their rows affected. The result is the
  // last statement's cursor, set before its first record, or none. A failing statement leaves what
  // the statements before it did, frees every command and propagates its error.
  void Prepare() override;
  // Marks the processor for preparation; the kept statements stay, every run binds its values anew.
  void Unprepare() override;

  // Frees the last run's commands with their results (a live result is the table itself, open), so
  // that a closed query holds no table; what is kept for the next run stays. Never raises.
  void ReleaseResult() noexcept;
  // The result of the last run; valid until the next run, ReleaseResult or the processor's end.
  TSQLMemCursor* ResultCursor() const { return resultCursor_; }
  TSQLMemDataSet* ResultDataSet() const;
  bool ResultIsReadOnly = true;
  bool RequestLive = false;

  // Whether the next run reads the text anew (no statements kept, the text changed, the last run
  // failed, or the text has no parameters).
  bool NeedsParse() const;
  // The statements kept for a text with parameters (0 when none are kept).
  Integer KeptCommandCount() const { return static_cast<Integer>(KeptCommands.size()); }
  // The table components kept closed for the next run.
  Integer KeptSourceCount() const { return sourceTables_.Count(); }

 private:
  // One statement of a text with parameters: its own lexer (tokens and parameter values), its tokens as
  // the lexer read them (a statement may rewrite them while it parses) and the command of its last run.
  struct TKeptCommand {
    std::unique_ptr<TSQLMemLexer> Lexer;
    std::vector<TToken> Tokens;
    std::unique_ptr<TSQLMemSQLCommand> Command;  // declared last: it goes before the lexer it reads
  };

  // Reads and runs the text statement by statement; keep: the statements are kept for later runs.
  void ParseAndRun(bool keep);
  // Runs the kept statements again with this run's parameter values.
  void RerunKept();
  // Runs the current command; its rows add to RowsTotal, its cursor becomes the result.
  void RunCurrentCommand();
  // Frees the commands of the last run and the kept statements.
  void FreeCommands() noexcept;

  TSQLMemSQLContext context_;
  // The result tables of the kept statements' last run, for the next run (see SQLMemResultTables.h).
  TSQLMemResultTables resultTables_;
  // The table components of the kept statements' last run, closed, for the next run.
  TSQLMemSourceTables sourceTables_;
  std::vector<TKeptCommand> KeptCommands;
  AnsiString keptText_;  // the text the kept statements were read from
  // The command whose result is the run's (a kept one's, or the last one made in a run without keeping).
  TSQLMemSQLCommand* CurrentCommand = nullptr;
  std::unique_ptr<TSQLMemSQLCommand> ownCommand_;  // the command of a run that keeps nothing
  bool needsParse_ = true;
  TSQLMemCursor* resultCursor_ = nullptr;
};

// The local engine's SQL processor: it runs a text statement by statement. Each statement becomes a
// command chosen by its first words, which parses itself and executes; the rows affected add up, and
// the last statement's result cursor is the run's result. The processor owns each command from its
// creation on.
//
// A text with parameters is read once: each statement is kept (KeptCommands) with its tokens and its
// parsed command. A later run of the same text, with parameters of the same types, writes this run's
// value into every parameter constant of the parsed commands, all of them at every run, and runs them
// again (SetParams, Rerun) without reading the text. Each run builds its operator trees and the
// expressions they evaluate from copies of the parsed statements, so that its answer is the one a first
// run with these values gives over the data as it is now: nothing a run depends on (materialised
// results, sub-query values, running sums, DISTINCT sets, TOP counts, join and group state, positions,
// locks) outlives the run. The trees are made again because their table operators must let go of their
// tables between runs (a closed query holds no table). What is kept is the parse, the structure of the
// temporary result tables (a run's operator takes the last run's table of its layout emptied instead of
// creating one, TSQLMemResultTables) and the table components the table operators read through,
// closed between runs, with their definitions (TSQLMemSourceTables).
//
// A sub-query of a kept statement is kept with it: the parsed statement holds the sub-query's query,
// which keeps its own parsed commands between runs (KeepStatements) and takes each run's values. A
// statement that cannot run again from its parse (CREATE and DROP DATABASE, DDL that holds a DEFAULT or a
// parameter) is parsed again from its kept tokens for each run, and so is every statement when a parameter's type or
// null-ness changed (the parse reads types). A text without parameters is read anew at every run (unless
// KeepStatements); a failed run drops the kept statements, their result tables and their table
// components, and the next run reads the text again.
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
  // Keeps the statements of a text without parameters too (a statement's sub-query held across the
  // statement's runs).
  bool KeepStatements = false;

  // Whether the next run reads the text anew (no statements kept, the text changed, the last run
  // failed, or the text has no parameters).
  bool NeedsParse() const;
  // The statements kept for a text with parameters (0 when none are kept).
  Integer KeptCommandCount() const { return static_cast<Integer>(KeptCommands.size()); }
  // The parsed command of kept statement index that runs again without being read again; nullptr for
  // one that is read again for each run (or outside 0..KeptCommandCount - 1).
  TSQLMemSQLCommand* KeptCommand(Integer index) const;
  // The table components kept closed for the next run.
  Integer KeptSourceCount() const { return sourceTables_.Count(); }

 private:
  // One statement of a text with parameters: its own lexer (tokens and parameter values), its tokens as
  // the lexer read them (a statement may rewrite them while it parses) and its command: the parsed
  // command kept for the next run when it can run again (Rerunnable), else the command of its last run.
  struct TKeptCommand {
    std::unique_ptr<TSQLMemLexer> Lexer;
    std::vector<TToken> Tokens;
    bool Rerunnable = false;
    std::unique_ptr<TSQLMemSQLCommand> Command;  // declared last: it goes before the lexer it reads
  };
  // What the parse read of a parameter's value: its type and whether it is null.
  struct TParamShape {
    Byte DataType = 0;
    bool IsNull = true;
    bool operator==(const TParamShape&) const = default;
  };
  std::vector<TParamShape> ParamShapes() const;
  // Whether the parameters have the types and null-ness the kept statements were read with.
  bool KeptShapesHold() const;
  // The last run's objects of a kept statement go: a rerunnable command keeps its parse.
  static void ReleaseRun(TKeptCommand& kept) noexcept;

  // Reads and runs the text statement by statement; keep: the statements are kept for later runs.
  void ParseAndRun(bool keep);
  // Runs the kept statements again with this run's parameter values.
  void RerunKept();
  // Runs the current command (again from its parse when rerun); its rows add to RowsTotal, its cursor
  // becomes the result.
  void RunCurrentCommand(bool rerun);
  // Frees the commands of the last run and the kept statements.
  void FreeCommands() noexcept;

  TSQLMemSQLContext context_;
  // The result tables of the kept statements' last run, for the next run (see SQLMemResultTables.h).
  TSQLMemResultTables resultTables_;
  // The table components of the kept statements' last run, closed, for the next run.
  TSQLMemSourceTables sourceTables_;
  std::vector<TKeptCommand> KeptCommands;
  AnsiString keptText_;  // the text the kept statements were read from
  std::vector<TParamShape> keptShapes_;  // the parameters' types when the kept statements were read
  // The command whose result is the run's (a kept one's, or the last one made in a run without keeping).
  TSQLMemSQLCommand* CurrentCommand = nullptr;
  std::unique_ptr<TSQLMemSQLCommand> ownCommand_;  // the command of a run that keeps nothing
  bool needsParse_ = true;
  TSQLMemCursor* resultCursor_ = nullptr;
};

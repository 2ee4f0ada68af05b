// The local engine's SQL processor: it runs a text statement by statement. Each statement becomes a
// command chosen by its first words, which parses itself and executes; the rows affected add up, and
// the last statement's result cursor is the run's result. The processor owns each command from its
// creation on. Statements other than queries register their command class when they exist
// (RegisterSQLCommand); a statement whose class is not registered raises
// SQLMemCode::ArraysNotImplementedYet.
//
// ---- A kept statement: what a run reuses, what it makes, and when it falls back ----
// A text with parameters (or any text under KeepStatements) is read once and kept; a text without
// parameters is read anew at every run. Every later run of a kept text answers exactly what a fresh
// reading with this run's values gives over the data as it is now, and nothing a run makes (results,
// sub-query answers, sums, DISTINCT sets, positions, locks) outlives it. Five mechanisms reuse work
// from one run to the next, each falling back to the one below it:
//
// 0. The paused run (SetResultAside; TSQLMemSQLCursorCommand::PauseRun and ResumeRun;
//    TSQLMemAO::PauseInPlace and ReseekInPlace). A text of one SELECT whose last run, restored from
//    its held plan (2), read its one table in place by the plan's key comparisons alone (no filter, no
//    order of an index, nothing copied, read-only) differs from its next run only in the keys' values.
//    So does one whose last run streamed a join to its reader (TSQLMemAOJoin) over two tables read in
//    place so, or whole where the join looks them up itself, with no condition of the join's own.
//    Kept: that run as it is when the reader closes (the table operators, their results, projections,
//    columns and key buffers; a join's streamed cursor), each table's cursor resting attached as
//    between any two runs, holding no lock. Per run: each parameter's value goes once into the plan's
//    constant that stands for it, the cursors wake and their keys take the new values, a join makes its
//    own run (lookups, hash) anew, and the reader opens on the same cursor before its first record; no
//    operator is readied and no projection compared by names. Falls back to ending that run and
//    running the statement through 1 and 2 when the table went or its structure stamp changed, a value
//    does not go into its key (the plan then answers it by its filter), a join's reader made it write
//    its result (a count, a move back, a search), or the text must be read anew (a parameter's type or
//    null-ness changed); a write by another statement meanwhile only makes the cursor attach again, as
//    in 2.
//
// 1. The kept parse (TKeptCommand below; TSQLMemSQLCommand::SetParams, Rerun). Kept: each statement's
//    lexer, tokens and parsed command. Per run: every parameter's value is written into every parameter
//    constant of the parse (all of them, whatever the values), and the command runs again. Falls back to
//    reading the text anew when the text changed, a parameter's type or null-ness changed (the parse
//    reads types: KeptShapesHold) or the last run failed. A statement that cannot run from its parse
//    (CanRerun false: CREATE and DROP DATABASE, DDL with a DEFAULT or a parameter, an expression that
//    cannot be copied) is parsed again from its kept tokens for each run.
//
// 2. The held planned tree (SELECT blocks, an UPDATE's or DELETE's row finder among them, and set
//    operations: TSQLMemSQLSelect and TSQLMemSQLUnion KeepPlan / TakePlannedTree in SQLMemSelectRun.cpp;
//    TSQLMemAO::SavePlan). Kept: the whole operator tree of a block (its table operators, FROM
//    sub-queries, joins, group operator) or of a set operation over such blocks, each operator with its
//    plan (TSQLMemAO::TPlan), held read-only: DISTINCT, TOP, the sort, each column's planned part
//    (TSQLMemPlannedColumn: names, alias, table, BLOB compression) and link as planned, the output
//    columns, the condition handed to it, the select-list expressions; a join keeps its match
//    condition. Every run reads DISTINCT, TOP, the sort, the columns' planned parts and the output
//    list where the plan holds them; a held table operator decides once per structure stamp of its
//    table whether a read-only result may be the table itself (whether its plan holds a sub-query,
//    once per plan). Between runs a table's cursor rests attached
//    to its table's data (TSQLMemTable::RestAttachedForNextRun: it reads nothing, whatever needs the
//    table without cursors sends it away first, and another writer's change makes the next run attach
//    again) and a sub-query's query is closed, so the kept tree is in no other statement's way. Per run: the run's values go into the plan's own parameter constants (the
//    expressions carry their run state in place), RestoreState reattaches each table, runs each FROM
//    sub-query's query again, and makes the run's own state from the plan: the columns' links
//    (TSQLMemFieldLink, small: an expression column typed for this run's values, a parameter's text
//    sets its size; a condition bound to the operator marks the columns it reads; once the result
//    exists every link reads it), new copies of the conditions that the run moves into cursors and
//    binds, and a set operation pairs its inputs anew into the plan's columns. A run that changes the
//    output list (a copy under TOP, a projection, a join showing every column of an input) takes its
//    own copy of it first. What the run decides on its own (DISTINCT that a set operation asks of the
//    input it searches, an order a source's index gives, a copy's row range) stays in the run's state.
//    Kept on an operator: its plan, its life, its columns' links as planned. A run's: everything the
//    run builds or sets on it is one run object (TSQLMemAORun: where the run's rows are, written, the
//    source itself, streamed or not yet; its result table; its output list; its INTO target; its
//    condition's copy; a join's lookups, hash and marks in a run object of the join's nested beside
//    it, a table operator's table use count and withheld condition in one of its own), made when the
//    run starts and destroyed by EndRun at the run's end: that is the reset, the result going back to
//    the pool or dropped. A table operator keeps its table component (resting between runs), its key
//    seek, its projection and its plan's choices (the result read in place, the keys alone seeking).
//    The plan's expressions end their run in place (groups, DISTINCT sets, sums, sub-query answers).
//    Falls back to
//    building the tree anew from the parse (and holding that one planned) when a table went or its
//    structure stamp changed, a FROM sub-query's result has another layout (field names, types,
//    sizes), a set operation's inputs pair into other columns, the statement asks for a live result
//    where it did not (or the reverse), or restoring raises; a tree that cannot be planned (a condition
//    that cannot be copied, an expression whose run state does not end in place) falls back to 3.
//
// 3. Held table operators under a block built per run (TSQLMemHeldOperators; TSQLMemSQLSelect::
//    OfferHeldSources). Kept: the table operator of each FROM entry of a block that is not held planned,
//    its cursor resting attached as in 2, with its columns as its table gave them. Per run: the operator's columns (planned
//    parts and links) are copied back from those kept, since the run's build names them anew (aliases),
//    and the block's tree is built from a copy of its parse (the run copy) on the restored operators.
//    Falls back to a new table operator for an entry whose table went or changed.
//
// 4. The pools (TSQLMemResultTables, TSQLMemSourceTables). Kept: the temporary result tables of the last
//    run by layout, and the table components with their definitions by table, closed. Per run: an
//    operator takes a result table of its layout emptied, or a table operator its component, instead of
//    making one. A table that cannot be emptied, or one the next run did not take, is dropped, so the
//    pools hold no more than one run needs.
//
// A sub-query (scalar, IN, EXISTS, or a FROM sub-query) is a query of its own that the parse holds for
// all runs (TSQLMemNestedQuery): it keeps its own statements by the same four mechanisms and takes the
// run's values when it opens. A query operator's own steps through these runs (built for one run, kept,
// held, restored) are named in one place: TSQLMemAO::TLife in SQLMemRelationalAlgebra.h.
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
  // context: the statement context; its Params is replaced by the processor's own Params. Every run
  // binds every value anew: no value asks for preparation.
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
  // As ReleaseResult, when the reader closes: a kept statement's run that reads its table in place by
  // its keys alone stays as it is instead, its table's cursor resting attached as between any two runs
  // (TSQLMemSQLCursorCommand::PauseRun), so that the next run with new values of the same types only
  // binds them and seeks again. Never raises.
  void SetResultAside() noexcept;
  // The result of the last run; valid until the next run, ReleaseResult or the processor's end.
  TSQLMemCursor* ResultCursor() const { return resultCursor_; }
  TSQLMemDataSet* ResultDataSet() const;
  bool ResultIsReadOnly = true;
  bool RequestLive = false;
  // A read-only result of a kept SELECT over one table may be the table itself (see
  // TSQLMemSQLCursorCommand::ResultMayBeSource); off for a sub-query's processor.
  bool ResultMayBeSource = false;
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
  // The paused run of the one kept statement, seeking again with this run's values; false where it
  // cannot (the paused run has ended then, and the statement runs again the ordinary way).
  bool ResumePausedRun();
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
  // The one kept statement whose last run was set aside paused (SetResultAside), for the next run.
  TSQLMemSQLCommand* pausedCommand_ = nullptr;
};

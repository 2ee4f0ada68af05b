// The statements of the SQL processor: every statement of a text becomes one command, which parses its
// tokens when it is made and then executes. TSQLMemSQLCommand holds what all statements share (the
// lexer position, the statement's context, the table it names) and the parsing services of the
// statement grammars; TSQLMemSQLCursorCommand is the base of the statements that yield rows: it builds
// a tree of query operators and runs it.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/foundation/SQLMemErrorCode.h"
#include "engine/sql/SQLMemLexer.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemAO;
class TSQLMemCursor;
class TSQLMemDataSet;
class TSQLMemExprNodeConst;
class TSQLMemExpression;
class TSQLMemFields;
class TSQLMemQuery;
class TSQLMemSQLParams;
class TSQLMemTable;

// What a statement runs in: the query's database and session, whether its tables are in-memory,
// whether it asks for an editable result, its parameter values and the query component it runs for
// (both borrowed, may be nullptr).
class TSQLMemResultTables;
class TSQLMemSourceTables;

struct TSQLMemSQLContext {
  AnsiString DatabaseName;
  AnsiString SessionName;
  bool InMemory = false;
  bool RequestLive = false;
  const TSQLMemSQLParams* Params = nullptr;
  TSQLMemQuery* Query = nullptr;
  // Where a kept statement's operators keep their result tables between runs (nullptr: not kept).
  TSQLMemResultTables* ResultTables = nullptr;
  // Where a kept statement's table operators keep their table components between runs (nullptr: not
  // kept).
  TSQLMemSourceTables* SourceTables = nullptr;
};

// A set of token kinds for ExpectNextToken.
class TTokenKinds {
 public:
  constexpr TTokenKinds() = default;
  constexpr TTokenKinds(std::initializer_list<TTokenType> kinds) {
    for (TTokenType kind : kinds) bits_ |= Bit(kind);
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Contains(TTokenType kind) const { return (bits_ & Bit(kind)) != 0; }

 private:
  static constexpr std::uint32_t Bit(TTokenType kind) { return std::uint32_t{1} << static_cast<unsigned>(kind); }
  std::uint32_t bits_ = 0;
};

// The token kinds that name something.
inline constexpr TTokenKinds kNameTokens = {tktString, tktQuotedString, tktBracketedString, tktBackQuotedString};

class TSQLMemSQLCommand {
 public:
  // The lexer (borrowed) stands on the statement's first token that the command reads.
  TSQLMemSQLCommand(TSQLMemLexer& lexer, const TSQLMemSQLContext& context);
  virtual ~TSQLMemSQLCommand() = default;
  TSQLMemSQLCommand(const TSQLMemSQLCommand&) = delete;
  TSQLMemSQLCommand& operator=(const TSQLMemSQLCommand&) = delete;

  // Reads the statement; the processor calls it right after making the command.
  virtual void Parse() {}
  // Runs the statement once; readOnly receives whether the result may not be edited.
  virtual void Execute(bool makeDataSet, bool& readOnly, bool requestLive) = 0;
  virtual TSQLMemCursor* GetResultCursor() const { return nullptr; }
  virtual TSQLMemDataSet* GetResultDataSet() const { return nullptr; }

  // ---- the runs of a kept statement: SetParams, then Rerun, for each run after the first ----
  // Whether the parsed statement can run again for other values of its parameters (of the same
  // types). One that cannot is parsed again from its tokens for each run.
  virtual bool CanRerun() const { return false; }
  // The constants that stand for the statement's parameters in the parsed statement, gathered on
  // first use.
  const std::vector<TSQLMemExprNodeConst*>& ParamConstants();
  // Writes this run's value into every parameter constant, each time and whatever the values: no
  // signature of the values decides that they are the same. A parameter without a value raises
  // SQLMemCode::EndTokenParameterValueNotFound.
  void SetParams(const TSQLMemSQLParams& params);
  // Runs the parsed statement again, as Execute; the last run's objects go first. IsRerun is true
  // while this run lasts and false again after it, also when it raises.
  void Rerun(bool makeDataSet, bool& readOnly, bool requestLive);
  // Whether the statement is running again from its parse right now (inside Rerun).
  bool IsRerun() const { return isRerun_; }
  // How many times the parsed statement ran again since it was parsed.
  Integer RerunCount() const { return rerunCount_; }
  // Frees what one run made (its result, materialised inputs, operator tree, locks); the parsed
  // statement stays for the next run.
  virtual void FreeTempObjects() noexcept {}
  // Adds the parameter constants of the statement's parsed expressions.
  virtual void CollectParameters(std::vector<TSQLMemExprNodeConst*>& /*list*/) {}
  // A run kept open for the next one (see TSQLMemSQLCursorCommand): none for this statement kind.
  virtual bool PauseRun() noexcept { return false; }
  virtual bool ResumeRun(const TSQLMemSQLParams& /*params*/) { return false; }

  Integer RowsAffected = 0;
  bool InMemory = true;
  AnsiString IntoDatabaseName;
  AnsiString IntoTableName;
  AnsiString DatabaseName;
  AnsiString TableName;

  const TSQLMemSQLContext& Context() const { return context_; }
  TSQLMemLexer& Lexer() const { return lexer_; }
  const TToken& Token() const { return token_; }

  // ---- parsing services: all read through the lexer into Token ----
  bool ReadCurrentToken();
  bool ReadNextToken();
  // Reads the next token. A token whose kind is not in kinds (when kinds is not empty) raises code
  // with message (token text, line, column), or gives false without a code. No next token gives false
  // without a code and raises SQLMemCode::UnexpectedEndOfCommand at the last token read otherwise.
  bool ExpectNextToken(TTokenKinds kinds, std::optional<TSQLMemErrorCode> code, const char* message);
  // A name token's text, then the next token; false (nothing read) when Token is no name.
  bool ParseName(AnsiString& name);
  // Comma-separated names (SQLMemCode::SQLCommandParseNameListUnexpectedToken for a comma without a
  // name after it, SQLMemCode::SQLCommandParseNameListFieldNameExpectedNext /
  // SQLMemCode::SQLCommandParseNameListFieldNameExpectedFirst for a missing
  // name); the token after the last name is current.
  void ParseNameList(std::vector<AnsiString>& names);
  // Comma-separated plain column references (SQLMemCode::SQLCommandParseFieldListFieldNameExpected for
  // an item that is no column, SQLMemCode::SQLCommandParseFieldListUnexpectedToken for a comma
  // followed by neither a name nor a reserved word, SQLMemCode::SQLCommandParseFieldListParseItemNext
  // / SQLMemCode::SQLCommandParseFieldListParseItemFirst for a missing item).
  void ParseFieldList(TSQLMemFields& fields);
  // [MEMORY] name [. name] into InMemory, DatabaseName and TableName
  // (SQLMemCode::DDLTableTableNameExpected / SQLMemCode::SQLCommandParseTableNameTableNameExpected
  // when no name); the
  // token after the name is current. The context's database applies when none is named.
  void ParseTableName();
  // Points a table component at the statement's table: in-memory flag, database, table name, and the
  // context's session when the table is in the context's database.
  void SetupTable(TSQLMemDataSet& table) const;

  // Whether Token is the reserved word (compared by keyword).
  bool IsWord(const char* word) const;
  bool IsName() const { return kNameTokens.Contains(token_.TokenType); }
  bool AtEnd() const { return token_.TokenType == tktNone; }
  // Raises code with a message whose arguments are Token's text, line and column.
  [[noreturn]] void TokenError(TSQLMemErrorCode code, const char* message) const;
  // Raises code with "Token '%s' expected, but '%s' found ..." at Token.
  [[noreturn]] void TokenExpectedError(TSQLMemErrorCode code, const char* expected) const;
  // Raises code with "Unexpected end of SQL command ..." at the last token read.
  [[noreturn]] void EndOfCommandError(TSQLMemErrorCode code) const;
  // The end of a statement's grammar: a token the lexer still holds raises SQLMemCode::UnexpectedToken
  // "Unexpected token '%s'
  // found at line %d, column %d" (read again from the lexer, which a nested parser may have moved on).
  // The statement then never runs: text it ignored could drop part of a condition.
  void ExpectStatementEnd();
  // A new expression that carries the statement's parameters, in-memory flag, database and session.
  std::unique_ptr<TSQLMemExpression> NewExpression() const;

 protected:
  TSQLMemLexer& lexer_;
  TToken token_;
  TToken lastRead_;  // the last token that was present
  const TSQLMemSQLContext& context_;

  // Whether the statement's tokens hold neither a parameter nor DEFAULT: then nothing its parse read
  // depends on a run's values or day (a DEFAULT is evaluated as it is read), and a statement whose
  // Execute works from its parse alone can run again from it.
  bool ParseReadsNoValue() const;

 private:
  std::vector<TSQLMemExprNodeConst*> paramConstants_;
  bool paramsCollected_ = false;
  bool isRerun_ = false;
  Integer rerunCount_ = 0;
};

// Opens the table a statement changes; a table that does not exist raises
// SQLMemCode::SQLCommandTableDoesNotExist "Table '%s' does not exist".
void OpenStatementTable(TSQLMemTable& table);

// Whether token is the reserved word (compared by keyword, so letter case is free and quoted words
// never match).
bool TokenIsWord(const TToken& token, const char* word);

class TSQLMemSQLCursorCommand : public TSQLMemSQLCommand {
 public:
  TSQLMemSQLCursorCommand(TSQLMemLexer& lexer, const TSQLMemSQLContext& context);
  ~TSQLMemSQLCursorCommand() override;

  // Builds a new operator tree, locks its tables, directs an INTO, runs the tree and unlocks the
  // tables on every path. A failed run frees the tree.
  void Execute(bool makeDataSet, bool& readOnly, bool requestLive) override;
  TSQLMemCursor* GetResultCursor() const override;
  TSQLMemDataSet* GetResultDataSet() const override;
  // A new operator tree for the parsed statement.
  virtual std::unique_ptr<TSQLMemAO> BuildOperatorTree() = 0;

  TSQLMemAO* Operator() const { return operator_.get(); }
  // The tree with its result and inputs.
  void FreeTempObjects() noexcept override;
  bool RequestLive = false;
  // The statement's result goes to its reader only (a query component's own, not an INSERT's source
  // nor a sub-query): a read-only result of one table that needs no copy (no TOP, DISTINCT, INTO,
  // expression column, group or an order no index serves) is the table itself, filtered and projected,
  // as a live one is. Set by the processor for each run.
  // Such a result of a query component's (the context's Query, which reads on from the written result
  // where the stream cannot answer) is also streamed to it where the tree can
  // (TSQLMemAO::RunStreamedToReader): the join at its top hands its rows over one by one, writing no
  // result table.
  bool ResultMayBeSource = false;
  // Hands the last run's tree over (for a statement that holds part of it for its next run).
  std::unique_ptr<TSQLMemAO> ReleaseOperator() noexcept;

  // ---- a run kept open for the next one: reset, bind, seek ----
  // A run whose tree pauses in place (TSQLMemAO::PauseInPlace: one table operator reading its table
  // in place by the held plan's keys alone) differs from the next run of the same parse and parameter
  // types only in the keys' values. PauseRun keeps such a run as it is after its reader let go of the
  // result, the table resting attached as between any two runs; false for any other run, which the
  // caller ends.
  bool PauseRun() noexcept override;
  bool RunPaused() const { return paused_; }
  // The paused run's next run: each parameter's value goes once into the plan's constant that stands
  // for it, and the table's cursor seeks again by them, before its first record; the result is the one
  // the paused run had. False where that does not hold (the table went or changed, a value does not go
  // into its key): the paused run has ended then (FreeTempObjects), and the caller runs the statement
  // the ordinary way (SetParams, Rerun), which answers or raises as a fresh statement would.
  bool ResumeRun(const TSQLMemSQLParams& params) override;

 private:
  std::unique_ptr<TSQLMemAO> operator_;
  // The cursor the tree streams its rows to the reader through, this run (nullptr: written).
  TSQLMemCursor* streamed_ = nullptr;
  // Whether the tree's run is paused, and its plan's parameter constants, each with the parameter it
  // takes its value from (an index into the statement's parameters), gathered once for the tree
  // (constantsGathered_; every run that readies a tree gathers them anew).
  bool paused_ = false;
  std::vector<std::pair<TSQLMemExprNodeConst*, Integer>> pausedConstants_;
  bool constantsGathered_ = false;
  // Gathers pausedConstants_ for the tree's plan where they are not yet; false where a constant names
  // no parameter.
  bool GatherPausedConstants() noexcept;
};

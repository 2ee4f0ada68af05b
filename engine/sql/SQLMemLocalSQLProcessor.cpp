/*
 * Picks a command class for each SQL statement by its first one or two words, through a registry
 * of factories, and runs a text statement by statement. CreateSQLCommand sends SELECT and "(" to
 * the union command, and sends single words and verb-object pairs to the registry. Prepare asks
 * NeedsParse whether to read the text anew (ParseAndRun) or to reuse the kept statements
 * (RerunKept). RerunKept first tries the paused run, then reruns each kept statement from its
 * parse or parses it again from its kept tokens. Before each statement runs, the previous
 * statement's run is released; a failure frees every command so that the next run reads the text
 * anew.
 */
#include "engine/sql/SQLMemLocalSQLProcessor.h"

#include <map>
#include <string>
#include <utility>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/sql/SQLMemDDLIndex.h"
#include "engine/sql/SQLMemDDLTable.h"
#include "engine/sql/SQLMemSelect.h"
#include "engine/storage/SQLMemCursor.h"

namespace {

// One factory per command class, instantiated so that its address matches
// TSQLMemSQLCommandFactory; the command is constructed on the lexer as CreateSQLCommand left it.
template <class Command>
std::unique_ptr<TSQLMemSQLCommand> MakeCommand(TSQLMemLexer& lexer, const TSQLMemSQLContext& context) {
  return std::make_unique<Command>(lexer, context);
}

// The statements the engine has, before any registration.
std::map<std::string, TSQLMemSQLCommandFactory>& Registry() {
  // A function-local static is built on its first use, so a RegisterSQLCommand call made during
  // another file's static initialization still finds the table ready. INSERT, UPDATE and the other
  // kinds not listed here raise ArraysNotImplementedYet until they are registered.
  static std::map<std::string, TSQLMemSQLCommandFactory> registry = {
      {"CREATE TABLE", &MakeCommand<TSQLMemDDLCreateTable>},
      {"DROP TABLE", &MakeCommand<TSQLMemDDLDropTable>},
      {"ALTER TABLE", &MakeCommand<TSQLMemDDLAlterTable>},
      {"RENAME", &MakeCommand<TSQLMemDDLRenameTable>},
      {"CREATE INDEX", &MakeCommand<TSQLMemDDLCreateIndex>},
      {"DROP INDEX", &MakeCommand<TSQLMemDDLDropIndex>},
  };
  return registry;
}

// The second word of CREATE, DROP and ALTER: the accepted words, the codes for another token and for
// the end of the statement.
struct TObjectWords {
  const char* verb;
  // Searched in order; "UNIQUE" makes the kind "CREATE INDEX", with the lexer left on UNIQUE for
  // the index command to read.
  std::initializer_list<const char*> objects;
  TSQLMemErrorCode wrongCode;
  TSQLMemErrorCode endCode;
};

// Each verb's second word names the kind as "verb object"; for example, DROP DATABASE gives "DROP
// DATABASE", which the initial registry lacks, so it raises not-implemented unless registered.
const TObjectWords kObjectWords[] = {
    {"CREATE",
     {"TABLE", "UNIQUE", "INDEX", "DATABASE"},
     SQLMemCode::LocalSQLProcessorRegistryCreateObjectExpected,
     SQLMemCode::LocalSQLProcessorRegistryCreateEndOfCommand},
    {"DROP",
     {"TABLE", "INDEX", "DATABASE"},
     SQLMemCode::LocalSQLProcessorRegistryDropObjectExpected,
     SQLMemCode::LocalSQLProcessorRegistryDropEndOfCommand},
    {"ALTER",
     {"TABLE"},
     SQLMemCode::LocalSQLProcessorRegistryAlterObjectExpected,
     SQLMemCode::LocalSQLProcessorRegistryAlterEndOfCommand},
};

// These kinds are named by the first word alone, and the lexer is not moved off that word.
constexpr const char* kSingleWords[] = {"INSERT", "UPDATE", "DELETE", "START", "COMMIT", "ROLLBACK"};

// Declared noreturn, so CreateSQLCommand may end on a call to it without returning a value; the
// token's text and position go into the error.
[[noreturn]] void TokenError(const TToken& token, TSQLMemErrorCode code, const char* message) {
  SQLMemError(code, message, {token.Text, token.LineNum, token.ColumnNum});
}

// The registered command of kind, made and parsed.
std::unique_ptr<TSQLMemSQLCommand> MakeRegistered(const std::string& kind, TSQLMemLexer& lexer,
                                                  const TSQLMemSQLContext& context) {
  // The kind string must match a registered key exactly, including the single space between the
  // two words.
  const auto found = Registry().find(kind);
  if (found == Registry().end()) SQLMemError(SQLMemCode::ArraysNotImplementedYet, SQLMemNotImplementedYet);
  std::unique_ptr<TSQLMemSQLCommand> command = found->second(lexer, context);
  // Parse runs here, so every command CreateSQLCommand returns is already parsed, reading from
  // where the lexer was left.
  command->Parse();
  return command;
}

}  // namespace

// Returns the factory the kind had before. Registering "INSERT" for the first time returns
// nullptr; passing nullptr for "RENAME" erases it and returns MakeCommand<TSQLMemDDLRenameTable>.
TSQLMemSQLCommandFactory RegisterSQLCommand(const char* kind, TSQLMemSQLCommandFactory factory) {
  auto& registry = Registry();
  const auto found = registry.find(kind);
  const TSQLMemSQLCommandFactory previous = found != registry.end() ? found->second : nullptr;
  if (factory != nullptr) {
    registry[kind] = factory;
  } else if (found != registry.end()) {
    registry.erase(found);
  }
  return previous;
}

std::unique_ptr<TSQLMemSQLCommand> CreateSQLCommand(TSQLMemLexer& lexer, const TSQLMemSQLContext& context) {
  TToken first;
  // When there is no token, first stays tktNone, which fails the reserved-word test below and
  // raises the no-keyword error.
  lexer.GetCurrentToken(first);
  if (TokenIsWord(first, "SELECT") || first.TokenType == tktLeftParenthesis) {
    auto command = std::make_unique<TSQLMemSQLUnion>(lexer, context);
    command->Parse();
    return command;
  }
  if (first.TokenType != tktReservedWord)
    TokenError(first, SQLMemCode::LocalSQLProcessorCreateSQLCommandSQLTokenExpectedNoKeyword, SQLMemSQLTokenExpected);
  for (const char* word : kSingleWords)
    if (TokenIsWord(first, word)) return MakeRegistered(word, lexer, context);
  TToken second;
  // RENAME TABLE a TO b and RENAME a TO b both leave the lexer on "a": the second token is read,
  // and an optional TABLE is stepped over.
  if (TokenIsWord(first, "RENAME")) {
    if (!lexer.NextToken(second))
      SQLMemError(SQLMemCode::CreateSQLCommandUnexpectedEndOfCommand, SQLMemUnexpectedEndOfCommand,
                  {first.LineNum, first.ColumnNum});
    if (TokenIsWord(second, "TABLE")) lexer.NextToken(second);
    return MakeRegistered("RENAME", lexer, context);
  }
  // For a matching verb, the lexer moves to the object word and stays there; the loop never goes
  // past the first matching verb, since that iteration either returns or raises.
  for (const TObjectWords& entry : kObjectWords) {
    if (!TokenIsWord(first, entry.verb)) continue;
    if (!lexer.NextToken(second))
      SQLMemError(entry.endCode, SQLMemUnexpectedEndOfCommand, {first.LineNum, first.ColumnNum});
    for (const char* object : entry.objects) {
      if (!TokenIsWord(second, object)) continue;
      const std::string kind = std::string(entry.verb) + " " + (std::string(object) == "UNIQUE" ? "INDEX" : object);
      return MakeRegistered(kind, lexer, context);
    }
    // The verb matched but the object word is none of the accepted ones, so the error points at
    // that word.
    TokenError(second, entry.wrongCode, SQLMemObjectTypeKeywordExpected);
  }
  // Reached only by a reserved word that neither the single words, RENAME nor any verb matched.
  TokenError(first, SQLMemCode::LocalSQLProcessorCreateSQLCommandSQLTokenExpectedUnknownKeyword,
             SQLMemSQLTokenExpected);
}

TSQLMemLocalSQLProcessor::TSQLMemLocalSQLProcessor(const TSQLMemSQLContext& context)
    : TSQLMemSQLProcessor(nullptr, false), RequestLive(context.RequestLive), context_(context) {
  // Commands read parameter values through the context, so it points at the processor's own
  // Params, not the caller's.
  context_.Params = &Params;
}

TSQLMemLocalSQLProcessor::~TSQLMemLocalSQLProcessor() { FreeCommands(); }

// ReleaseResult clears the pointers into kept commands before the kept commands themselves are
// destroyed; needsParse_ forces the next Prepare to read the text.
void TSQLMemLocalSQLProcessor::FreeCommands() noexcept {
  // Each command goes before the lexer it reads.
  ReleaseResult();
  KeptCommands.clear();
  resultTables_.Clear();
  sourceTables_.Clear();
  keptText_.clear();
  keptShapes_.clear();
  needsParse_ = true;
}

// A rerunnable command keeps its parse and frees only what its run made; any other command is
// destroyed, while its lexer and tokens stay for the next parse.
void TSQLMemLocalSQLProcessor::ReleaseRun(TKeptCommand& kept) noexcept {
  if (kept.Command == nullptr) return;
  if (kept.Rerunnable)
    kept.Command->FreeTempObjects();
  else
    kept.Command.reset();
}

void TSQLMemLocalSQLProcessor::ReleaseResult() noexcept {
  // A paused run ends with its command's run below.
  pausedCommand_ = nullptr;
  resultCursor_ = nullptr;
  CurrentCommand = nullptr;
  ownCommand_.reset();
  for (TKeptCommand& kept : KeptCommands) ReleaseRun(kept);
}

// Pausing requires exactly one kept statement, which must be rerunnable, be the current command
// and have a result cursor. If PauseRun declines, the result is released as usual; otherwise the
// run stays intact and only the processor's pointers to it are cleared.
void TSQLMemLocalSQLProcessor::SetResultAside() noexcept {
  TSQLMemSQLCommand* const current = CurrentCommand;
  const bool pause = current != nullptr && resultCursor_ != nullptr && KeptCommands.size() == 1 &&
                     KeptCommands.front().Rerunnable && KeptCommands.front().Command.get() == current;
  if (!pause || !current->PauseRun()) {
    ReleaseResult();
    return;
  }
  resultCursor_ = nullptr;
  CurrentCommand = nullptr;
  ownCommand_.reset();
  pausedCommand_ = current;
}

bool TSQLMemLocalSQLProcessor::ResumePausedRun() {
  // std::exchange clears the paused pointer whatever follows, so a resume that fails is never
  // tried a second time.
  TSQLMemSQLCommand* const command = std::exchange(pausedCommand_, nullptr);
  if (command == nullptr || !command->ResumeRun(Params)) return false;
  CurrentCommand = command;
  RowsTotal += command->RowsAffected;
  resultCursor_ = command->GetResultCursor();
  return resultCursor_ != nullptr;
}

std::vector<TSQLMemLocalSQLProcessor::TParamShape> TSQLMemLocalSQLProcessor::ParamShapes() const {
  // One shape per parameter, in list order, for KeptShapesHold to compare entry by entry.
  std::vector<TParamShape> shapes(static_cast<std::size_t>(Params.GetCount()));
  for (Integer i = 0; i < Params.GetCount(); ++i) {
    const TSQLMemVariant& value = Params.GetItem(i).Value;
    shapes[static_cast<std::size_t>(i)] = {value.DataType(), value.IsNull()};
  }
  return shapes;
}

bool TSQLMemLocalSQLProcessor::KeptShapesHold() const {
  // A parameter added or removed since the kept read changes the count, which alone fails the
  // test.
  if (keptShapes_.size() != static_cast<std::size_t>(Params.GetCount())) return false;
  for (Integer i = 0; i < Params.GetCount(); ++i) {
    const TSQLMemVariant& value = Params.GetItem(i).Value;
    if (keptShapes_[static_cast<std::size_t>(i)] != TParamShape{value.DataType(), value.IsNull()}) return false;
  }
  return true;
}

bool TSQLMemLocalSQLProcessor::NeedsParse() const {
  // With no parameters and KeepStatements off, this is always true, so such a text is read and
  // parsed on every run.
  return needsParse_ || KeptCommands.empty() || (Params.GetCount() == 0 && !KeepStatements) || keptText_ != SQLText ||
         !KeptShapesHold();
}

TSQLMemSQLCommand* TSQLMemLocalSQLProcessor::KeptCommand(Integer index) const {
  if (index < 0 || index >= KeptCommandCount()) return nullptr;
  const TKeptCommand& kept = KeptCommands[static_cast<std::size_t>(index)];
  return kept.Rerunnable ? kept.Command.get() : nullptr;
}

TSQLMemDataSet* TSQLMemLocalSQLProcessor::ResultDataSet() const {
  return CurrentCommand != nullptr ? CurrentCommand->GetResultDataSet() : nullptr;
}

void TSQLMemLocalSQLProcessor::Unprepare() {
  // Nothing kept depends on the values: every run binds all of them anew.
  TSQLMemSQLProcessor::Unprepare();
}

void TSQLMemLocalSQLProcessor::Prepare() {
  TSQLMemSQLProcessor::Prepare();
  // Copied on every run, because RequestLive and Query may change between runs while the kept
  // commands hold context_.
  context_.RequestLive = RequestLive;
  context_.Query = Query;
  try {
    if (NeedsParse()) {
      FreeCommands();
      ParseAndRun(Params.GetCount() > 0 || KeepStatements);
    } else {
      RerunKept();
    }
    // A last statement without a result (an UPDATE) holds nothing of its run until the next one.
    if (resultCursor_ == nullptr) ReleaseResult();
  } catch (...) {
    // The next run reads the text anew: a statement that failed half-way is not run again as it is.
    FreeCommands();
    NeedsPreparation = 1;
    throw;
  }
}

void TSQLMemLocalSQLProcessor::RunCurrentCommand(bool rerun) {
  // Only cursor commands take ResultMayBeSource; other commands run without it.
  if (auto* cursorCommand = dynamic_cast<TSQLMemSQLCursorCommand*>(CurrentCommand))
    cursorCommand->ResultMayBeSource = ResultMayBeSource;
  if (rerun)
    CurrentCommand->Rerun(true, ResultIsReadOnly, RequestLive);
  else
    CurrentCommand->Execute(true, ResultIsReadOnly, RequestLive);
  RowsTotal += CurrentCommand->RowsAffected;
  resultCursor_ = CurrentCommand->GetResultCursor();
  // The result starts before its first record, whichever path produced it.
  if (resultCursor_ != nullptr) resultCursor_->SetBeginOfData();
}

void TSQLMemLocalSQLProcessor::ParseAndRun(bool keep) {
  // Without keeping, the pools stay unset, so a run that keeps nothing leaves no tables pooled.
  context_.ResultTables = keep ? &resultTables_ : nullptr;
  context_.SourceTables = keep ? &sourceTables_ : nullptr;
  TSQLMemLexer lexer(SQLText, &Params);
  while (lexer.NextStatement()) {
    // The previous statement's command goes with its result before the next statement runs: a table
    // it still reads or holds would be in that statement's way.
    resultCursor_ = nullptr;
    CurrentCommand = nullptr;
    ownCommand_.reset();
    if (!KeptCommands.empty()) ReleaseRun(KeptCommands.back());
    if (!keep) {
      ownCommand_ = CreateSQLCommand(lexer, context_);
      CurrentCommand = ownCommand_.get();
    } else {
      // The entry exists before the parse; if CreateSQLCommand throws, Prepare's handler frees it
      // together with the rest.
      TKeptCommand& kept = KeptCommands.emplace_back();
      kept.Lexer = lexer.TakeStatement();
      // Copied before the command parses, since a statement may rewrite its tokens while it
      // parses, and a later reparse needs them as they were read.
      kept.Tokens = kept.Lexer->Command.Tokens;
      kept.Command = CreateSQLCommand(*kept.Lexer, context_);
      // Decided once per kept read; a non-rerunnable statement is parsed again on every later run.
      kept.Rerunnable = kept.Command->CanRerun();
      // Gathered once, from the parsed statement, which no run changes.
      if (kept.Rerunnable) kept.Command->ParamConstants();
      CurrentCommand = kept.Command.get();
    }
    RunCurrentCommand(false);
  }
  // The text and shapes are recorded only after every statement ran; a throw skips this and leaves
  // needsParse_ true.
  if (keep) {
    keptText_ = SQLText;
    keptShapes_ = ParamShapes();
    needsParse_ = false;
  }
}

void TSQLMemLocalSQLProcessor::RerunKept() {
  context_.ResultTables = &resultTables_;
  context_.SourceTables = &sourceTables_;
  if (ResumePausedRun()) return;
  // The last run's commands and everything they made go first, as a first run finds nothing of them.
  resultCursor_ = nullptr;
  CurrentCommand = nullptr;
  for (TKeptCommand& kept : KeptCommands) ReleaseRun(kept);
  resultTables_.StartRun();
  for (std::size_t i = 0; i < KeptCommands.size(); ++i) {
    TKeptCommand& kept = KeptCommands[i];
    // The previous statement's run goes with its result before the next statement runs.
    resultCursor_ = nullptr;
    CurrentCommand = nullptr;
    // Each statement's run is freed before the next statement runs, so its tables are not in that
    // statement's way.
    if (i > 0) ReleaseRun(KeptCommands[i - 1]);
    if (kept.Rerunnable) {
      kept.Command->SetParams(Params);
      CurrentCommand = kept.Command.get();
      RunCurrentCommand(true);
      continue;
    }
    // Restores the tokens as first read, rewinds to the first token and rebinds this run's values
    // before parsing again.
    kept.Lexer->Command.Tokens = kept.Tokens;
    kept.Lexer->Command.CurrentIndex = 0;
    kept.Lexer->RebindParams();
    kept.Command = CreateSQLCommand(*kept.Lexer, context_);
    CurrentCommand = kept.Command.get();
    RunCurrentCommand(false);
  }
}

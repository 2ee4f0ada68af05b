// The statement processor: which command a statement's first words choose, a text of several
// statements run in order, what a failing statement leaves, and parameter values on every run.
#include "engine/sql/SQLMemLocalSQLProcessor.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/dataset/SQLMemQuery.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/sql/SQLMemExprNodeSubQuery.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemDataChange.h"
#include "engine/sql/SQLMemSelect.h"
#include "engine/storage/SQLMemCursor.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

// A statement that stands for a data-changing one: it records the token the choice table left the
// lexer on, and affects two rows.
class TRecordingCommand : public TSQLMemSQLCommand {
 public:
  using TSQLMemSQLCommand::TSQLMemSQLCommand;
  static inline std::vector<std::string> seen;
  void Parse() override { seen.push_back(Token().Text); }
  void Execute(bool, bool&, bool) override { RowsAffected = 2; }
};

std::unique_ptr<TSQLMemSQLCommand> MakeRecording(TSQLMemLexer& lexer, const TSQLMemSQLContext& context) {
  return std::make_unique<TRecordingCommand>(lexer, context);
}

// Registers the recording command for a test's length, then gives the kinds back what they had.
class RecordingCommands {
 public:
  explicit RecordingCommands(std::vector<const char*> kinds) : kinds_(std::move(kinds)) {
    TRecordingCommand::seen.clear();
    for (const char* kind : kinds_) previous_.push_back(RegisterSQLCommand(kind, MakeRecording));
  }
  ~RecordingCommands() {
    for (std::size_t i = 0; i < kinds_.size(); ++i) RegisterSQLCommand(kinds_[i], previous_[i]);
  }

 private:
  std::vector<const char*> kinds_;
  std::vector<TSQLMemSQLCommandFactory> previous_;
};

class ProcessorTest : public FiveDaysSQLTest {};

TEST_F(ProcessorTest, TheFirstWordsChooseTheCommand) {
  RecordingCommands recording({"RENAME", "CREATE TABLE", "CREATE INDEX", "DROP DATABASE", "DELETE"});
  const struct {
    const char* sql;
    const char* leftOn;
  } cases[] = {
      {"RENAME TABLE a TO b", "a"},  {"rename a to b", "a"},           {"Create Table t (a int)", "Table"},
      {"create unique index i", "unique"}, {"CREATE INDEX i", "INDEX"}, {"drop database d", "database"},
      {"delete from t", "delete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TSQLMemLocalSQLProcessor& processor = Processor(c.sql);
    processor.Prepare();
    ASSERT_FALSE(TRecordingCommand::seen.empty());
    EXPECT_EQ(TRecordingCommand::seen.back(), c.leftOn);
    EXPECT_EQ(processor.RowsTotal, 2);
    EXPECT_EQ(processor.ResultCursor(), nullptr);
  }
}

TEST_F(ProcessorTest, StatementsThatChooseNoCommandNameTheirToken) {
  const SQLErrorCase cases[] = {
      {"create", SQLMemCode::LocalSQLProcessorRegistryCreateEndOfCommand,
       "line 1, column 1"},
      {"  create view v", SQLMemCode::LocalSQLProcessorRegistryCreateObjectExpected,
       "'view' found at line 1, column 10"},
      {"drop unique index i", SQLMemCode::LocalSQLProcessorRegistryDropObjectExpected,
       "'unique' found at line 1, column 6"},
      {"drop", SQLMemCode::LocalSQLProcessorRegistryDropEndOfCommand,
       "line 1, column 1"},
      {"alter index i", SQLMemCode::LocalSQLProcessorRegistryAlterObjectExpected,
       "'index' found at line 1, column 7"},
      {"alter", SQLMemCode::LocalSQLProcessorRegistryAlterEndOfCommand,
       "line 1, column 1"},
      {"rename", SQLMemCode::CreateSQLCommandUnexpectedEndOfCommand,
       "line 1, column 1"},
      {"where x = 1", SQLMemCode::LocalSQLProcessorCreateSQLCommandSQLTokenExpectedUnknownKeyword,
       "'where' found at line 1, column 1"},
      {"'select' * from fans", SQLMemCode::LocalSQLProcessorCreateSQLCommandSQLTokenExpectedNoKeyword,
       "'select' found at line 1, column 1"},
      {"x = 1", SQLMemCode::LocalSQLProcessorCreateSQLCommandSQLTokenExpectedNoKeyword,
       "'x' found at line 1, column 1"},
      // Positions count from the start of the statement.
      {"select * from fans;\n  drop view v", SQLMemCode::LocalSQLProcessorRegistryDropObjectExpected,
       "'view' found at line 2, column 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ExpectSQLError([&] { Run(c.sql); }, c.code, c.at);
    EXPECT_EQ(processor_->ResultCursor(), nullptr);
  }
}

TEST_F(ProcessorTest, StatementsRunInOrderAndTheLastOneGivesTheResult) {
  TSQLMemLocalSQLProcessor& processor = Processor(
      "select * into Rainy from fans where lower(Text) like '%rain%';\n"
      "select Title into Short from Rainy where RecID > 1;\n"
      "select Title from Short order by Title desc");
  processor.Prepare();
  ASSERT_NE(processor.ResultCursor(), nullptr);
  EXPECT_EQ(processor.ResultCursor()->Bof, 1) << "the cursor stands before its first record";
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Elder", "Apple"}));
  EXPECT_EQ(TableRows("Rainy").size(), 3U);
  EXPECT_EQ(TableRows("Short"), (SQLRows{"Apple", "Elder"}));

  RecordingCommands recording({"DELETE"});
  const struct {
    const char* sql;
    bool cursor;
  } cases[] = {
      {"select * from fans; delete from fans", false},
      {"delete from fans; select * from fans", true},
      {"", false},
      {"-- only a note", false},
      {";", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TSQLMemLocalSQLProcessor& next = Processor(c.sql);
    next.Prepare();
    EXPECT_EQ(next.ResultCursor() != nullptr, c.cursor);
    EXPECT_EQ(next.RowsTotal, std::string(c.sql).find("delete") != std::string::npos ? 2 : 0);
  }
}

TEST_F(ProcessorTest, AFailingStatementKeepsWhatTheOnesBeforeItDidAndTheNextRunStartsAfresh) {
  TSQLMemLocalSQLProcessor& processor = Processor(
      "select * into Kept from fans where RecID <= 2;\n"
      "select * from Later;\n"
      "select Title into Third from Kept");
  ExpectSQLError([&] { processor.Prepare(); }, SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery, "");
  EXPECT_EQ(processor.ResultCursor(), nullptr);
  EXPECT_EQ(processor.ResultDataSet(), nullptr);
  EXPECT_EQ(TableRows("Kept").size(), 2U) << "the first statement's table stays";
  EXPECT_FALSE(TableExists("Third")) << "the third statement did not run";

  // The missing table appears; the same processor reads its text again and runs all three.
  {
    TSQLMemLocalSQLProcessor other(Context());
    other.SetSQLText("select Title into Later from fans where RecID = 5");
    other.Prepare();
  }
  processor.Prepare();
  EXPECT_EQ(TableRows("Third"), (SQLRows{"Cherry", "Banana"}));
  ASSERT_NE(processor.ResultDataSet(), nullptr) << "SELECT ... INTO gives its table as the result";
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Cherry", "Banana"}));
}

TEST_F(ProcessorTest, EveryRunTakesTheCurrentParameterValues) {
  TSQLMemLocalSQLProcessor& processor =
      Processor("select Title from fans where lower(Text) like :p order by Title", {{"p", "%rain%"}});
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Apple", "Cherry", "Elder"}));
  processor.Params.GetItem(0).Value.SetAsString("s%");
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Banana", "Date"}));
  // Values whose hashes might agree are not trusted to be equal: a run always rebinds.
  processor.Params.GetItem(0).Value.SetAsString("%day");
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Cherry"}));

  ExpectSQLError([&] { Run("select * from fans where Title = :missing"); }, SQLMemCode::EndTokenParameterValueNotFound,
                 "");
}

// A text with parameters is read once and its statements kept; a text without parameters, or a changed
// text, is read anew.
TEST_F(ProcessorTest, ATextWithParametersKeepsItsStatementsUntilTheTextChanges) {
  TSQLMemLocalSQLProcessor& processor =
      Processor("select Title into Picked from fans where Title < :p; select Title from Picked order by Title",
                {{"p", "C"}});
  EXPECT_TRUE(processor.NeedsParse());
  processor.Prepare();
  EXPECT_EQ(processor.KeptCommandCount(), 2);
  EXPECT_FALSE(processor.NeedsParse());
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Apple", "Banana"}));
  // Both statements run again: the INTO table is made anew from this run's value.
  processor.Params.GetItem(0).Value.SetAsString("D");
  processor.Prepare();
  EXPECT_EQ(processor.KeptCommandCount(), 2);
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Apple", "Banana", "Cherry"}));
  EXPECT_EQ(TableRows("Picked").size(), 3U);

  processor.SetSQLText("select Title from fans where Title > :p order by Title");
  EXPECT_TRUE(processor.NeedsParse());
  processor.Prepare();
  EXPECT_EQ(processor.KeptCommandCount(), 1);
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Date", "Elder"}));

  TSQLMemLocalSQLProcessor& plain = Processor("select Title from fans where RecID = 1");
  plain.Prepare();
  EXPECT_EQ(plain.KeptCommandCount(), 0);
  EXPECT_TRUE(plain.NeedsParse());
}

// A statement's command goes before the next statement of the text runs, at the first run and at every
// rerun: the INSERT's query no longer reads the table that the DROP after it removes.
TEST_F(ProcessorTest, AKeptStatementHoldsNothingWhileTheNextOneRuns) {
  Run("select Title into Dst from fans where RecID = 0");
  processor_.reset();
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText("insert into Dst select Title from Src where Title < :p; drop table Src");
  processor.Params.Add("p").Value.SetAsString("C");
  for (const char* limit : {"C", "D"}) {
    SCOPED_TRACE(limit);
    Run("select Title into Src from fans");
    processor_.reset();  // its result is the table Src, open
    processor.Params.GetItem(0).Value.SetAsString(limit);
    processor.Prepare();
    EXPECT_FALSE(TableExists("Src"));
    EXPECT_EQ(processor.KeptCommandCount(), 2);
  }
  EXPECT_EQ(TableRows("Dst").size(), 5U) << "two rows, then three";
}

// Two value sets whose 32-bit signatures agree are still different values: the second run answers for
// its own.
TEST_F(ProcessorTest, ARerunWithValuesOfTheSameSignatureAnswersForTheNewValues) {
  TSQLMemSQLParams probe;
  TSQLMemVariant& value = probe.Add("v").Value;
  std::unordered_map<Integer, Integer> seen;
  Integer first = 0;
  Integer second = 0;
  for (Integer i = 1; i < 4000000 && second == 0; ++i) {
    value.SetAsInteger(i);
    const auto [at, added] = seen.emplace(probe.GetValueSignature(), i);
    if (!added) {
      first = at->second;
      second = i;
    }
  }
  ASSERT_NE(second, 0) << "no two values with one signature";
  // RecID 1 for the first value, RecID 1 + (second - first) for the second.
  const std::string text = "select Title from fans where RecID = :v - " + std::to_string(first - 1);
  const std::string moved = "select Title from fans where RecID = " + std::to_string(second - first + 1);
  TSQLMemLocalSQLProcessor& processor = Processor(text.c_str());
  processor.Params.Add("v").Value.SetAsInteger(first);
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), SQLRows{"Cherry"});
  const Integer signature = processor.Params.GetValueSignature();
  processor.Params.GetItem(0).Value.SetAsInteger(second);
  ASSERT_EQ(processor.Params.GetValueSignature(), signature);
  processor.Prepare();
  const SQLRows rerun = RowsOf(*processor.ResultDataSet());
  EXPECT_EQ(rerun, Run(moved.c_str()));
}

// A run that fails between two good ones drops the kept statements; the next run reads the text again
// and answers for its values over the tables as they are then.
TEST_F(ProcessorTest, AFailedRunBetweenTwoLeavesTheNextOneReadingTheTextAgain) {
  // A processor of its own: Run below makes the fixture's anew.
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText("select Title from Picked where Title <> :p order by Title");
  processor.Params.Add("p").Value.SetAsString("Apple");
  Run("select Title into Picked from fans where RecID <= 3");
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Banana", "Cherry"}));

  // The table goes between the runs.
  Run("drop table Picked");
  ExpectSQLError([&] { processor.Prepare(); }, SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery, "");
  EXPECT_EQ(processor.ResultDataSet(), nullptr);
  EXPECT_EQ(processor.KeptCommandCount(), 0);
  EXPECT_TRUE(processor.NeedsParse());
  Run("select Title into Picked from fans where RecID >= 3");
  processor.Params.GetItem(0).Value.SetAsString("Date");
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Apple", "Elder"}));
  EXPECT_EQ(processor.KeptCommandCount(), 1);

  // A run whose parameter list lacks a name of the text fails the same way, and the next one answers.
  processor.Params.Clear();
  processor.Params.Add("q").Value.SetAsString("x");
  ExpectSQLError([&] { processor.Prepare(); }, SQLMemCode::EndTokenParameterValueNotFound, "");
  EXPECT_EQ(processor.KeptCommandCount(), 0);
  processor.Params.Clear();
  processor.Params.Add("p").Value.SetAsString("Elder");
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), (SQLRows{"Apple", "Date"}));
}

// A rerun fills the last run's result table, emptied, where the layout is the same: its answer is a
// fresh parse's through rows, memos and an empty run, with rows changed between runs. A table that a
// reader of the last run left filtered is not taken: the next run makes its own.
TEST_F(ProcessorTest, ARerunRefillsTheLastRunsResultTableAndAnswersAsAFreshParse) {
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText("select Title, Text, RecID * 2 as Twice from fans where Title >= :p");
  processor.Params.Add("p").Value.SetAsString("B");
  const auto resultName = [&] {
    auto* table = dynamic_cast<TSQLMemTable*>(processor.ResultDataSet());
    return table != nullptr ? table->TableName() : AnsiString();
  };
  processor.Prepare();
  const AnsiString first = resultName();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()).size(), 4U);

  const struct {
    const char* value;
    const char* before;  // a change of the rows before the run ("" none)
  } runs[] = {
      {"Z", ""},  // no row after four: nothing of the last run's records shows
      {"A", "insert into fans (ShortDateDay, Title, Text) values ('2024.01.09', 'Fig', 'long memo text')"},
      {"C", "update fans set Text = 'changed' where Title = 'Date'"},
      {"A", "delete from fans where Title = 'Banana'"},
      {"E", ""},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.value);
    if (*run.before != '\0') Run(run.before);
    processor.Params.GetItem(0).Value.SetAsString(run.value);
    processor.Prepare();
    EXPECT_EQ(resultName(), first) << "the last run's table is filled again";
    EXPECT_EQ(RowsOf(*processor.ResultDataSet()),
              Run("select Title, Text, RecID * 2 as Twice from fans where Title >= :p", {{"p", run.value}}));
  }

  // A result left filtered is dropped, not emptied under its filter.
  auto* table = dynamic_cast<TSQLMemTable*>(processor.ResultDataSet());
  ASSERT_NE(table, nullptr);
  table->SetFilter("Title = 'Elder'");
  table->SetFiltered(true);
  processor.Params.GetItem(0).Value.SetAsString("C");
  processor.Prepare();
  EXPECT_NE(resultName(), first);
  const SQLRows rows = RowsOf(*processor.ResultDataSet());
  EXPECT_EQ(rows.size(), 4U) << "Cherry, Elder, Date, Fig";
  EXPECT_EQ(rows, Run("select Title, Text, RecID * 2 as Twice from fans where Title >= 'C'"));
}

// Processors share nothing per statement: one runs while another's live result is open over the same
// table, each with its own parameter values, and a statement whose sub-query runs a processor of its
// own inside it leaves the outer result as it was.
TEST_F(ProcessorTest, ProcessorsRunBesideAndInsideAnotherOnesStatement) {
  TSQLMemSQLContext context = Context();
  context.RequestLive = true;
  TSQLMemLocalSQLProcessor first(context);
  first.SetSQLText("select Title from fans where Title > :p");
  first.Params.Add("p").Value.SetAsString("C");
  first.Prepare();
  EXPECT_EQ(Run("select Title from fans where Title < :p order by Title", {{"p", "C"}}), (SQLRows{"Apple", "Banana"}));
  EXPECT_EQ(Run("select Title from fans where Title in (select Title from fans where Title < :p) order by Title",
                {{"p", "C"}}),
            (SQLRows{"Apple", "Banana"}));
  EXPECT_EQ(RowsOf(*first.ResultDataSet()), (SQLRows{"Cherry", "Elder", "Date"}));
  first.Prepare();
  EXPECT_EQ(RowsOf(*first.ResultDataSet()), (SQLRows{"Cherry", "Elder", "Date"}));
}

// A result's field names, then its rows.
SQLRows NamesAndRows(TSQLMemDataSet& result) {
  std::string names;
  for (int i = 0; i < result.FieldCount(); ++i) names += (i > 0 ? "|" : "") + result.Fields()[i]->FieldName();
  SQLRows rows = RowsOf(result);
  rows.insert(rows.begin(), names);
  return rows;
}

// A rerun reads its table through the last run's table component, kept closed between runs: other
// statements change, drop, alter and make the table again meanwhile, and every rerun answers as a
// fresh parse over the table as it is then, its columns included, whether the result is a copy or the
// table itself. A released live result and a prepared UPDATE leave the table free as well.
TEST_F(ProcessorTest, AKeptTableComponentIsInNoOnesWayAndReadsTheTableAsItIsNow) {
  const char* text = "select * from Src where Title >= :p";
  const struct {
    const char* change;  // statements run between the runs ("" none)
    const char* value;
  } runs[] = {
      {"", "B"},
      {"update Src set Title = 'Fig' where Title = 'Apple'", "C"},
      {"drop table Src; select RecID, Title into Src from fans where RecID > 2", "A"},
      {"alter table Src add (Extra integer default 7)", "A"},
      {"drop table Src; select Title, Text into Src from fans", "D"},
      {"alter table Src drop Text", "B"},
      {"drop table Src; select RecID, Title into Src from fans where RecID < 2", "A"},
  };
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live result" : "copied result");
    Run("select RecID, Title into Src from fans");
    TSQLMemLocalSQLProcessor processor(Context());
    processor.RequestLive = live;
    processor.SetSQLText(text);
    processor.Params.Add("p").Value.SetAsString("B");
    for (const auto& run : runs) {
      SCOPED_TRACE(run.change);
      if (*run.change != '\0') Run(run.change);
      processor_.reset();
      processor.Params.GetItem(0).Value.SetAsString(run.value);
      processor.Prepare();
      const SQLRows rerun = NamesAndRows(*processor.ResultDataSet());
      processor.ReleaseResult();
      EXPECT_EQ(processor.ResultDataSet(), nullptr);
      EXPECT_EQ(processor.KeptCommandCount(), 1);
      // The table component waits, closed, for the next run: with the held table operator, or kept.
      const auto* command = dynamic_cast<const TSQLMemSQLUnion*>(processor.KeptCommand(0));
      const bool held = command != nullptr && command->Root->Select->HeldOperator() != nullptr;
      EXPECT_EQ(processor.KeptSourceCount() + (held ? 1 : 0), 1);
      TSQLMemLocalSQLProcessor fresh(Context());
      fresh.RequestLive = live;
      fresh.SetSQLText(text);
      fresh.Params.Add("p").Value.SetAsString(run.value);
      fresh.Prepare();
      EXPECT_EQ(rerun, NamesAndRows(*fresh.ResultDataSet()));
    }
    Run("drop table Src");
    EXPECT_FALSE(TableExists("Src"));
  }

  // A prepared UPDATE holds nothing of its run: the table goes and comes again between two runs.
  Run("select RecID, Title into Src from fans");
  processor_.reset();
  TSQLMemLocalSQLProcessor update(Context());
  update.SetSQLText("update Src set Title = :t where RecID = 1");
  update.Params.Add("t").Value.SetAsString("One");
  update.Prepare();
  Run("drop table Src");
  EXPECT_FALSE(TableExists("Src"));
  Run("select RecID, Title into Src from fans where RecID <= 1");
  processor_.reset();
  update.Params.GetItem(0).Value.SetAsString("Two");
  update.Prepare();
  EXPECT_EQ(update.RowsTotal, 1);
  EXPECT_EQ(Run("select Title from Src where RecID = 1"), SQLRows{"Two"});
}

TEST_F(ProcessorTest, ALiveRequestGetsTheTableItselfAndItsEditability) {
  TSQLMemSQLContext context = Context();
  context.RequestLive = true;
  TSQLMemLocalSQLProcessor live(context);
  live.SetSQLText("select * from fans where Title = 'Apple'");
  live.Prepare();
  auto* result = dynamic_cast<TSQLMemTable*>(live.ResultDataSet());
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(result->Temporary()) << "the live result is the table";
  EXPECT_FALSE(live.ResultIsReadOnly);
  EXPECT_EQ(RowsOf(*result).size(), 1U);

  Run("select * from fans where Title = 'Apple'");
  EXPECT_TRUE(processor_->ResultIsReadOnly) << "a copy is read-only";
}

// A query whose database is in-memory reads and writes that database, not the shared "MEMORY".
TEST_F(ProcessorTest, AnInMemoryContextStaysInItsDatabase) {
  TSQLMemSQLContext context = Context();
  context.InMemory = true;
  TSQLMemLocalSQLProcessor processor(context);
  processor.SetSQLText("select Title into Picked from fans where RecID = 1; select * from Picked");
  processor.Prepare();
  EXPECT_EQ(RowsOf(*processor.ResultDataSet()), SQLRows{"Cherry"});
  EXPECT_EQ(TableRows("Picked"), SQLRows{"Cherry"});
}

}  // namespace

// ---- kept statements run again from their parse ----

// The integer parameter n and the text parameter s of one run.
struct RunValues {
  Integer n;
  const char* s;
};

void SetRunValues(TSQLMemLocalSQLProcessor& processor, const RunValues& values) {
  if (processor.Params.GetCount() == 0) {
    processor.Params.Add("n");
    processor.Params.Add("s");
  }
  processor.Params.FindParam("n")->Value.SetAsInteger(values.n);
  processor.Params.FindParam("s")->Value.SetAsString(values.s);
}

SQLRows ResultRows(const TSQLMemLocalSQLProcessor& processor) {
  return processor.ResultDataSet() != nullptr ? RowsOf(*processor.ResultDataSet()) : SQLRows{};
}

// Statement tests over "pairs" (K, V integers, S text) besides the five days.
class KeptStatementTest : public FiveDaysSQLTest {
 protected:
  void SetUp() override {
    FiveDaysSQLTest::SetUp();
    CreatePairs();
  }
  void CreatePairs() {
    CreateTable("pairs", {{"K", sftInteger}, {"V", sftInteger}, {"S", sftVarchar, 20}},
                {{"1", "2", "apple"}, {"2", "2", "banana"}, {"3", "1", "cherry"}, {"4", "5", "avocado"},
                 {"5", "3", std::nullopt}, {"6", "4", "cabbage"}});
  }

  // The answer of a processor that reads text for the first time, with values.
  SQLRows Fresh(const char* text, const RunValues& values) {
    TSQLMemLocalSQLProcessor fresh(Context());
    fresh.SetSQLText(text);
    SetRunValues(fresh, values);
    fresh.Prepare();
    return ResultRows(fresh);
  }

  // What a fresh parse answers: its rows, or the message of the error it raises.
  struct FreshAnswer {
    SQLRows rows;
    std::string error;
  };
  // The column names and rows of a processor that reads text for the first time, with values.
  SQLRows FreshNamesAndRows(const char* text, const RunValues& values) {
    TSQLMemLocalSQLProcessor fresh(Context());
    fresh.SetSQLText(text);
    SetRunValues(fresh, values);
    fresh.Prepare();
    return NamesAndRows(*fresh.ResultDataSet());
  }

  FreshAnswer FreshOrError(const char* text, const RunValues& values) {
    try {
      return {Fresh(text, values), ""};
    } catch (const ESQLMemException& e) {
      return {{}, e.Message()};
    }
  }

  // Runs the kept processor of text again with values after another statement changed the tables:
  // it answers as a fresh reading does, with the same column names (true), or raises its error (false).
  bool RerunAnswersAsFresh(TSQLMemLocalSQLProcessor& processor, const char* text, const RunValues& values) {
    processor_.reset();
    SetRunValues(processor, values);
    const auto [fresh, freshError] = FreshOrError(text, values);
    try {
      processor.Prepare();
      EXPECT_EQ(freshError, "");
      EXPECT_EQ(NamesAndRows(*processor.ResultDataSet()), FreshNamesAndRows(text, values));
      processor.ReleaseResult();
      return true;
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.Message(), freshError);
      return false;
    }
  }

  // Runs text kept with each of values in turn: each run answers as a fresh reading does (its rows or
  // its error).
  void ExpectEveryRunAsFresh(const char* text, std::span<const RunValues> values) {
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    for (const RunValues& run : values) {
      SCOPED_TRACE(run.n);
      SetRunValues(processor, run);
      const auto [fresh, freshError] = FreshOrError(text, run);
      try {
        processor.Prepare();
        EXPECT_EQ(freshError, "");
        EXPECT_EQ(ResultRows(processor), fresh);
        processor.ReleaseResult();
      } catch (const ESQLMemException& e) {
        EXPECT_EQ(e.Message(), freshError);
      }
    }
  }
};

// A kept query runs again without being read again: its parsed command stays and counts its reruns.
// Every statement is read again when a parameter's type changes, since the parse reads the types of
// the values.
TEST_F(KeptStatementTest, AKeptStatementRunsAgainWithoutBeingReadAgain) {
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText("select K from pairs where V = :n order by K; select S from pairs where K = :n");
  SetRunValues(processor, {2, ""});
  processor.Prepare();
  ASSERT_EQ(processor.KeptCommandCount(), 2);
  TSQLMemSQLCommand* kept = processor.KeptCommand(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->RerunCount(), 0);
  EXPECT_EQ(kept->ParamConstants().size(), 1U);
  EXPECT_EQ(ResultRows(processor), SQLRows{"banana"});

  SetRunValues(processor, {4, ""});
  processor.Prepare();
  EXPECT_EQ(processor.KeptCommand(1), kept) << "the parsed statement is the last run's";
  EXPECT_EQ(kept->RerunCount(), 1);
  EXPECT_EQ(processor.KeptCommand(0)->RerunCount(), 1);
  EXPECT_FALSE(kept->IsRerun()) << "only while its run lasts";
  EXPECT_EQ(ResultRows(processor), SQLRows{"avocado"});

  // A text value where an integer was: the statements are read again.
  processor.Params.Clear();
  processor.Params.Add("n").Value.SetAsString("3");
  processor.Params.Add("s").Value.SetAsString("");
  EXPECT_TRUE(processor.NeedsParse());
  processor.Prepare();
  ASSERT_NE(processor.KeptCommand(1), nullptr);
  EXPECT_EQ(processor.KeptCommand(1)->RerunCount(), 0);
  EXPECT_EQ(ResultRows(processor), SQLRows{"cherry"});
}

// The query a kept statement runs for one of its sub-queries: the held one's own processor.
const TSQLMemLocalSQLProcessor* SubQueryProcessor(const TSQLMemLocalSQLProcessor& processor) {
  const auto* command = dynamic_cast<const TSQLMemSQLUnion*>(processor.KeptCommand(0));
  if (command == nullptr || command->Root == nullptr || command->Root->Select == nullptr) return nullptr;
  const TSQLMemSQLSelect& block = *command->Root->Select;
  if (!block.FromList.empty() && block.FromList[0]->SubQuery != nullptr) {
    const TSQLMemQuery* held = block.FromList[0]->SubQuery->HeldQuery();
    return held != nullptr ? held->Processor() : nullptr;
  }
  std::vector<const TSQLMemExprNode*> pending;
  if (block.Where != nullptr && block.Where->Root() != nullptr) pending.push_back(block.Where->Root());
  while (!pending.empty()) {
    const TSQLMemExprNode* node = pending.back();
    pending.pop_back();
    if (const auto* subQuery = dynamic_cast<const TSQLMemExprNodeSubQuery*>(node))
      return subQuery->Nested().HeldQuery() != nullptr ? subQuery->Nested().HeldQuery()->Processor() : nullptr;
    for (Integer i = 0; i < node->ChildCount(); ++i) pending.push_back(&node->Child(i));
  }
  return nullptr;
}

// A statement with a sub-query of any kind is kept like any other: the statement and its sub-query's
// own commands are parsed once and run again with each run's values, over the rows as they are then.
TEST_F(KeptStatementTest, AStatementWithSubQueriesIsKeptWithItsSubQueriesCommands) {
  const struct {
    const char* text;
    RunValues first, second;
    SQLRows firstRows, secondRows;
  } cases[] = {
      {"select K from pairs where V in (select K from pairs where S like :s) order by K", {0, "b%"}, {0, "a%"},
       {"1", "2"}, {"3", "6"}},
      {"select K from pairs where exists (select K from pairs where V = :n) order by K", {5, ""}, {9, ""},
       {"1", "2", "3", "4", "5", "6"}, {}},
      {"select K from pairs where V = (select max(V) from pairs where K < :n) order by K", {3, ""}, {7, ""},
       {"1", "2"}, {"4"}},
      // The sub-query without parameters of a statement with some is kept too.
      {"select K from pairs where K > :n and V = (select min(V) from pairs)", {0, ""}, {4, ""}, {"3"}, {}},
      {"select X.K from (select K, V from pairs where V > :n) X order by X.K", {3, ""}, {4, ""}, {"4", "6"},
       {"4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(c.text);
    SetRunValues(processor, c.first);
    processor.Prepare();
    EXPECT_EQ(ResultRows(processor), c.firstRows);
    TSQLMemSQLCommand* kept = processor.KeptCommand(0);
    ASSERT_NE(kept, nullptr) << "kept, not read again for each run";
    const TSQLMemLocalSQLProcessor* nested = SubQueryProcessor(processor);
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->KeptCommand(0), nullptr) << "the sub-query keeps its own parse";
    const TSQLMemSQLCommand* nestedCommand = nested->KeptCommand(0);
    processor.ReleaseResult();

    SetRunValues(processor, c.second);
    processor.Prepare();
    EXPECT_EQ(ResultRows(processor), c.secondRows);
    EXPECT_EQ(processor.KeptCommand(0), kept);
    EXPECT_EQ(kept->RerunCount(), 1);
    ASSERT_EQ(SubQueryProcessor(processor), nested);
    EXPECT_EQ(nested->KeptCommand(0), nestedCommand);
    EXPECT_GE(nestedCommand->RerunCount(), 1);
    EXPECT_EQ(ResultRows(processor), Fresh(c.text, c.second));
  }
}

// LASTAUTOINC keeps its statement too and reads the table's last value at each run; between runs the
// statement holds no table, so another statement can drop it, and the next run fails as a fresh
// reading of the text does.
TEST_F(KeptStatementTest, AStatementWithASystemFunctionIsKeptAndHoldsNoTableBetweenRuns) {
  const char* text = "select K, lastautoinc(counted, ID) as L from pairs where K = :n";
  Run("create table counted (ID autoinc, N integer)");
  processor_.reset();
  std::unique_ptr<TSQLMemTable> counted(New<TSQLMemTable>(nullptr));
  counted->SetDatabaseName(kDataSetTestDatabase);
  counted->SetTableName("counted");
  // The session keeps the last values it handed out while a dataset of it is open.
  counted->Open();
  const auto addRows = [&](int rows) {
    for (int i = 0; i < rows; ++i) {
      counted->Append();
      counted->FieldByName("N")->SetAsInteger(i);
      counted->Post();
    }
  };
  addRows(1);
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText(text);
  SetRunValues(processor, {1, ""});
  ASSERT_NO_THROW(processor.Prepare());
  EXPECT_EQ(ResultRows(processor), SQLRows{"1|1"});
  TSQLMemSQLCommand* kept = processor.KeptCommand(0);
  ASSERT_NE(kept, nullptr);
  processor.ReleaseResult();

  addRows(2);
  SetRunValues(processor, {2, ""});
  ASSERT_NO_THROW(processor.Prepare());
  EXPECT_EQ(ResultRows(processor), SQLRows{"2|3"});
  EXPECT_EQ(processor.KeptCommand(0), kept);
  EXPECT_EQ(kept->RerunCount(), 1);
  processor.ReleaseResult();

  counted->Close();
  EXPECT_NO_THROW(Run("drop table counted"));
  processor_.reset();
  SetRunValues(processor, {3, ""});
  EXPECT_THROW(processor.Prepare(), Exception);
  EXPECT_THROW(Fresh(text, {3, ""}), Exception);
}

// Definition and transaction statements of a text with parameters run again from their parse as well;
// one that holds a DEFAULT is read again for each run, since its value is taken as it is read.
TEST_F(KeptStatementTest, DefinitionStatementsRunAgainFromTheirParse) {
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText(
      "drop table made; create table made (A integer, B varchar(5)); create index madeA on made (A);"
      "alter table made add (C integer default 4); insert into made (A, B) values (:n, :s);"
      "start transaction; commit; select A, B, C from made");
  const bool keptFromParse[] = {true, true, true, false, true, true, true, true};
  for (const RunValues& values : {RunValues{1, "x"}, RunValues{2, "y"}, RunValues{5, "z"}}) {
    SCOPED_TRACE(values.n);
    SetRunValues(processor, values);
    processor.Prepare();
    EXPECT_EQ(ResultRows(processor), SQLRows{std::to_string(values.n) + "|" + values.s + "|4"});
    ASSERT_EQ(processor.KeptCommandCount(), 8);
    for (Integer i = 0; i < 8; ++i)
      EXPECT_EQ(processor.KeptCommand(i) != nullptr, keptFromParse[i]) << "statement " << i;
    processor.ReleaseResult();
  }
  EXPECT_EQ(processor.KeptCommand(1)->RerunCount(), 2);
  EXPECT_EQ(processor.KeptCommand(6)->RerunCount(), 2);
}

// A statement that notes, at each run, whether it runs again from its parse, and fails when told to.
class TRerunProbe : public TSQLMemSQLCommand {
 public:
  using TSQLMemSQLCommand::TSQLMemSQLCommand;
  bool CanRerun() const override { return true; }
  void Execute(bool, bool&, bool) override {
    seen.push_back(IsRerun());
    if (fail) SQLMemError(SQLMemCode::UnexpectedToken, "probe");
  }
  std::vector<bool> seen;
  bool fail = false;
};

// IsRerun holds for one rerun: it is set while the rerun lasts and cleared after it, also when the
// rerun raises.
TEST(RerunFlag, IsSetForOneRerunAndClearedAfterItAlsoWhenItRaises) {
  TSQLMemSQLParams params;
  TSQLMemLexer lexer("commit", &params);
  ASSERT_TRUE(lexer.NextStatement());
  TSQLMemSQLContext context;
  TRerunProbe probe(lexer, context);
  bool readOnly = true;
  probe.Execute(false, readOnly, false);
  probe.Rerun(false, readOnly, false);
  EXPECT_FALSE(probe.IsRerun());
  probe.fail = true;
  EXPECT_THROW(probe.Rerun(false, readOnly, false), Exception);
  EXPECT_FALSE(probe.IsRerun());
  probe.fail = false;
  probe.Execute(false, readOnly, false);
  EXPECT_EQ(probe.seen, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(probe.RerunCount(), 2);
}

// Every rerun answers as a first reading of the text with its values over the rows as they are then:
// nothing of a run's bindings, running sums, DISTINCT sets, TOP counts, groups or join state reaches
// the next one.
TEST_F(KeptStatementTest, EveryRerunAnswersAsAFreshReadingOverTheRowsAsTheyAreNow) {
  const char* shapes[] = {
      "select * from pairs where K = :n",
      "select K, V from pairs where K >= :n and K < :n + 3 order by K",
      "select S from pairs where S like :s order by S",
      "select a.K, b.K from pairs a, pairs b where a.V = b.K and a.K > :n order by a.K, b.K",
      "select a.K, b.S from pairs a left join pairs b on b.K = a.V + :n order by a.K",
      "select V, count(*), sum(K) from pairs group by V having count(*) >= :n order by V",
      "select distinct V from pairs where K > :n order by V",
      "select top 2 K, S from pairs where V >= :n order by K desc",
      "select K, cumsum(V) from pairs where K > :n order by K",
      "select K from pairs where K < :n union select V from pairs where S like :s",
      "select count(distinct V), max(S) from pairs where K <= :n + 2",
      "select upper(S) as U, K * :n as P from pairs where S like :s or K = :n order by K",
      "select X.K, X.S from (select K, S from pairs where V > :n) X order by X.K",
      "select K, S from pairs where S is null or K = :n order by K",
  };
  const struct {
    const char* before;  // a change of the rows before the run
    RunValues values;
  } runs[] = {
      {"", {2, "a%"}},
      {"insert into pairs (K, V, S) values (7, 2, 'apricot')", {3, "%b%"}},
      {"update pairs set V = V + 1 where K <= 3", {1, "c%"}},
      {"delete from pairs where K = 4 or K = 7", {2, "%"}},
      {"update pairs set S = 'blueberry' where S is null", {0, "b%"}},
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(shape);
    for (const auto& run : runs) {
      SCOPED_TRACE(run.before);
      if (*run.before != '\0') Run(run.before);
      processor_.reset();
      SetRunValues(processor, run.values);
      processor.Prepare();
      const SQLRows rerun = ResultRows(processor);
      processor.ReleaseResult();
      EXPECT_EQ(rerun, Fresh(shape, run.values));
      ASSERT_NE(processor.KeptCommand(0), nullptr);
    }
    EXPECT_GT(processor.KeptCommand(0)->RerunCount(), 0);
    // The rows go back for the next shape.
    processor.ReleaseResult();
    Run("delete from pairs");
    Run("insert into pairs (K, V, S) values (1, 2, 'apple')");
    Run("insert into pairs (K, V, S) values (2, 2, 'banana')");
    Run("insert into pairs (K, V, S) values (3, 1, 'cherry')");
    Run("insert into pairs (K, V, S) values (4, 5, 'avocado')");
    Run("insert into pairs (K, V) values (5, 3)");
    Run("insert into pairs (K, V, S) values (6, 4, 'cabbage')");
    processor_.reset();
  }
}

// Kept INSERT, UPDATE and DELETE run again with each run's values, in one text, and count their rows.
TEST_F(KeptStatementTest, KeptDataChangesRunAgainWithEachRunsValues) {
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText(
      "insert into pairs (K, V, S) values (:n + 10, :n * 2, :s);"
      "update pairs set V = V + :n, S = S + '!' where K = :n;"
      "delete from pairs where K = :n + 1;"
      "select K, V, S from pairs order by K");
  const struct {
    RunValues values;
    SQLRows rows;
  } runs[] = {
      {{1, "x"}, {"1|3|apple!", "3|1|cherry", "4|5|avocado", "5|3|", "6|4|cabbage", "11|2|x"}},
      {{3, "y"}, {"1|3|apple!", "3|4|cherry!", "5|3|", "6|4|cabbage", "11|2|x", "13|6|y"}},
      {{11, "z"}, {"1|3|apple!", "3|4|cherry!", "5|3|", "6|4|cabbage", "11|13|x!", "13|6|y", "21|22|z"}},
  };
  Integer expectedTotal = 0;
  for (const auto& run : runs) {
    SCOPED_TRACE(run.values.n);
    SetRunValues(processor, run.values);
    processor.Prepare();
    EXPECT_EQ(ResultRows(processor), run.rows);
    // One row inserted, one changed, one deleted (none at the last run: K 12 is not there).
    expectedTotal = run.values.n == 11 ? 2 : 3;
    EXPECT_EQ(processor.RowsTotal, expectedTotal);
    ASSERT_EQ(processor.KeptCommandCount(), 4);
    for (Integer i = 0; i < 4; ++i) EXPECT_NE(processor.KeptCommand(i), nullptr) << i;
  }
  EXPECT_GT(processor.KeptCommand(0)->RerunCount(), 0);
}

// A value too large for its column fails the middle one of three runs of a kept INSERT and UPDATE:
// the kept statements go, and the next run reads the text again and writes its own values.
TEST_F(KeptStatementTest, AValueThatOverflowsInTheMiddleRunLeavesTheNextRunWritingRight) {
  CreateTable("small", {{"K", sftInteger}, {"Q", sftSmallInt}}, {{"1", "1"}});
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText("insert into small (K, Q) values (:n + 1, :n); update small set Q = :n where K = 1");
  SetRunValues(processor, {7, ""});
  processor.Prepare();
  EXPECT_EQ(TableRows("small"), (SQLRows{"1|7", "8|7"}));

  SetRunValues(processor, {100000, ""});
  EXPECT_THROW(processor.Prepare(), Exception);
  EXPECT_EQ(processor.KeptCommandCount(), 0);
  EXPECT_EQ(TableRows("small"), (SQLRows{"1|7", "8|7"})) << "nothing of the failed run is written";

  SetRunValues(processor, {9, ""});
  processor.Prepare();
  EXPECT_EQ(processor.RowsTotal, 2);
  EXPECT_EQ(TableRows("small"), (SQLRows{"1|9", "8|7", "10|9"}));
  SetRunValues(processor, {-3, ""});
  processor.Prepare();
  EXPECT_GT(processor.KeptCommand(1)->RerunCount(), 0);
  EXPECT_EQ(TableRows("small"), (SQLRows{"1|-3", "8|7", "10|9", "-2|-3"}));
}

// A kept query holds what one run needs, however many runs it makes: with a parameter text of another
// length at every run (another result layout each time) and with unaliased expressions and aggregates
// (generated column names), the engine's bytes after 2 000 runs stay within a small bound of those
// after the second run, when the statement holds its live result and the one spare result table it
// keeps for the next run (the two longest texts come first, so that no later run needs more), and the
// generated names stay the first run's.
TEST_F(KeptStatementTest, AKeptQueryHoldsNoMoreAfterThousandsOfRunsThanAfterTwo) {
  constexpr int kRuns = 2000;
  constexpr Int64 kBound = 256 * 1024;
  const char* texts[] = {
      "select :s as x, K from pairs where K = :n",
      "select count(*), sum(K), max(S), :s from pairs where V >= :n",
      "select V, count(*), K * 2 from pairs where K >= :n group by V, K",
      // A held group operator: unaliased aggregates, DISTINCT and a parameter in WHERE and in HAVING.
      "select V, count(*), sum(distinct K), max(S), min(:s) from pairs where K >= :n group by V "
      "having count(*) >= :n - 4 or max(S) <> :s",
      // A held plan with its sub-queries, each a kept query of its own.
      "select :s as x, K, (select max(S) from pairs where V >= :n) as m from pairs "
      "where K in (select K from pairs where V <= :n + 2)",
      // A set operation held planned as a whole, its blocks' results taken and given back every run.
      "select :s as x, K from pairs where K = :n union select S, V from pairs where V >= :n "
      "except select S, K from pairs where K > :n + 3",
      // A FROM sub-query whose column is the parameter's text: its layout changes at every run, and every
      // run builds its tree anew over the sub-query's kept query.
      "select s.x, s.K, t.S from (select :s as x, K from pairs where V >= :n) s join pairs t on t.K = s.K",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    std::vector<AnsiString> names;
    Int64 afterSecond = 0;
    for (int run = 0; run < kRuns; ++run) {
      const std::string value(static_cast<std::size_t>(kRuns - run), static_cast<char>('a' + run % 26));
      SetRunValues(processor, {1 + run % 5, value.c_str()});
      processor.Prepare();
      ASSERT_NE(processor.ResultDataSet(), nullptr);
      TSQLMemDataSet& result = *processor.ResultDataSet();
      if (run == 0) {
        for (int i = 0; i < result.Fields().Count(); ++i) names.push_back(result.Fields()[i]->FieldName());
      } else if (run == 1) {
        afterSecond = MemoryManager().Allocated();
      }
      // Checked as the runs go, so that a growing statement stops the test early.
      if (run % 100 != 99) continue;
      ASSERT_LE(MemoryManager().Allocated() - afterSecond, kBound) << "after run " << run + 1;
      ASSERT_EQ(static_cast<std::size_t>(result.Fields().Count()), names.size());
      for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(result.Fields()[static_cast<int>(i)]->FieldName(), names[i]) << "after run " << run + 1;
      EXPECT_EQ(RowsOf(result), Fresh(text, {1 + run % 5, value.c_str()})) << "after run " << run + 1;
    }
  }
}

// A kept query over one table holds its table operator from one run to the next: the run after
// restores it and builds on it, its table component closed in between (in no other statement's way)
// and opened again without reading the table's definitions while the table's structure stamp stays.
TEST_F(KeptStatementTest, AKeptQueryOverOneTableHoldsItsTableOperatorFromRunToRun) {
  for (const char* text : {"select K, S from pairs where V = :n", "select K, S from pairs where V = :n order by S desc"}) {
    for (const bool live : {false, true}) {
      SCOPED_TRACE(std::string(text) + (live ? ", live result" : ", copied result"));
      TSQLMemLocalSQLProcessor processor(Context());
      processor.RequestLive = live;
      processor.SetSQLText(text);
      SetRunValues(processor, {2, ""});
      processor.Prepare();
      auto* command = dynamic_cast<TSQLMemSQLUnion*>(processor.KeptCommand(0));
      ASSERT_NE(command, nullptr);
      const TSQLMemAO* held = command->Operator();
      EXPECT_FALSE(held->IsRerun());
      processor.ReleaseResult();
      EXPECT_EQ(command->Root->Select->HeldOperator(), held);
      for (const RunValues& values : {RunValues{1, ""}, RunValues{2, ""}, RunValues{9, ""}, RunValues{4, ""}}) {
        SCOPED_TRACE(values.n);
        SetRunValues(processor, values);
        processor.Prepare();
        EXPECT_EQ(command->Operator(), held) << "the last run's operator, restored";
        EXPECT_TRUE(held->IsRerun());
        EXPECT_EQ(ResultRows(processor), Fresh(text, values));
        processor.ReleaseResult();
      }
    }
  }
}

// A processor whose result only its reader reads (a query component's) answers a kept query over one
// table that needs no copy from the table itself, read-only; a query that needs a copy (TOP, DISTINCT,
// an expression column, a group, a join, an order no index serves) still copies. Either way every run
// answers as a fresh copying reading does, whatever other statements changed between runs, and an
// INSERT reading its own table through such a query never reads the rows it inserts.
TEST_F(KeptStatementTest, AReadOnlyKeptQueryOverOneTableReadsTheTableItselfAndAnswersAsACopy) {
  const struct {
    const char* text;
    bool inPlace;
  } cases[] = {
      {"select * from pairs where K >= :n and K < :n + 3", true},
      {"select S, K from pairs where S like :s", true},
      {"select K from pairs where S like :s or V = :n", true},
      {"select K as Number, V from pairs where V <> :n", true},
      {"select top 2 K, S from pairs where V >= :n", false},
      {"select distinct V from pairs where K > :n", false},
      {"select K * :n as P from pairs", false},
      {"select count(*), max(S) from pairs where K > :n", false},
      {"select S from pairs where K > :n order by S", false},
      {"select a.K, b.S from pairs a, pairs b where a.V = b.K and a.K > :n", false},
      {"select K from pairs where K < :n union select V from pairs where S like :s", false},
  };
  const struct {
    const char* before;  // a change of the rows before the run
    RunValues values;
  } runs[] = {
      {"", {2, "a%"}},
      {"insert into pairs (K, V, S) values (7, 2, 'apricot')", {3, "%b%"}},
      {"update pairs set V = V + 1, S = 'beet' where K <= 3", {1, "b%"}},
      {"delete from pairs where K = 4 or K = 7", {2, "%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.ResultMayBeSource = true;
    processor.SetSQLText(c.text);
    for (const auto& run : runs) {
      SCOPED_TRACE(run.before);
      if (*run.before != '\0') Run(run.before);
      processor_.reset();
      SetRunValues(processor, run.values);
      processor.Prepare();
      auto* table = dynamic_cast<TSQLMemTable*>(processor.ResultDataSet());
      EXPECT_EQ(table != nullptr && !table->Temporary(), c.inPlace) << "the result is the table itself";
      EXPECT_TRUE(processor.ResultIsReadOnly);
      // A copy names an expression column anew at each reading: the names are compared where there is none.
      if (c.inPlace)
        EXPECT_EQ(NamesAndRows(*processor.ResultDataSet()), FreshNamesAndRows(c.text, run.values));
      else
        EXPECT_EQ(ResultRows(processor), Fresh(c.text, run.values));
      processor.ReleaseResult();
    }
    processor.ReleaseResult();
    // The rows go back for the next case.
    Run("drop table pairs");
    processor_.reset();
    CreatePairs();
  }
  TSQLMemLocalSQLProcessor insert(Context());
  insert.ResultMayBeSource = true;
  insert.SetSQLText("insert into pairs select * from pairs where K >= :n");
  SetRunValues(insert, {5, ""});
  insert.Prepare();
  EXPECT_EQ(insert.RowsTotal, 2) << "the rows it inserts are not read again";
  processor_.reset();
  EXPECT_EQ(Run("select count(*) from pairs where K >= 5"), SQLRows{"4"});
  // One record found by a unique key is read in place, as a range of that key is.
  Run("drop table pairs");
  processor_.reset();
  CreatePairs();
  Run("create unique index ByK on pairs (K)");
  processor_.reset();
  for (const auto& [text, inPlace] : {std::pair{"select * from pairs where K = :n", true},
                                      std::pair{"select * from pairs where K >= :n and V > 1", true}}) {
    SCOPED_TRACE(text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.ResultMayBeSource = true;
    processor.SetSQLText(text);
    SetRunValues(processor, {3, ""});
    processor.Prepare();
    auto* table = dynamic_cast<TSQLMemTable*>(processor.ResultDataSet());
    EXPECT_EQ(table != nullptr && !table->Temporary(), inPlace);
    EXPECT_EQ(NamesAndRows(*processor.ResultDataSet()), FreshNamesAndRows(text, {3, ""}));
  }
}

// Whether a kept query reads its table in place follows the table's shape as it is at each run: a
// unique index on the sought column seeks the one record in place, dropping it reads in place still,
// and a memo column (which the filter cannot read once projected away) makes a copy.
TEST_F(KeptStatementTest, AKeptQueryReadsItsTableInPlaceAsTheTablesShapeAllowsAtEachRun) {
  const struct {
    const char* before;  // a change of the table before the run
    Integer key;
    bool inPlace;
  } runs[] = {
      {"", 2, true},
      {"", 5, true},
      {"create unique index pairs_k on pairs (K)", 3, true},
      {"", 4, true},
      {"drop index pairs.pairs_k", 1, true},
      {"alter table pairs add (M memo)", 6, false},
      {"", 2, false},
  };
  const char* text = "select K, S from pairs where K = :n";
  TSQLMemLocalSQLProcessor processor(Context());
  processor.ResultMayBeSource = true;
  processor.SetSQLText(text);
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.before) + " / " + std::to_string(run.key));
    if (*run.before != '\0') Run(run.before);
    processor_.reset();
    SetRunValues(processor, {run.key, "x"});
    processor.Prepare();
    auto* table = dynamic_cast<TSQLMemTable*>(processor.ResultDataSet());
    EXPECT_EQ(table != nullptr && !table->Temporary(), run.inPlace) << "the result is the table itself";
    EXPECT_EQ(ResultRows(processor), Fresh(text, {run.key, "x"}));
    processor.ReleaseResult();
  }
}

// Between runs the held operator blocks no statement: the table can be dropped, made again with other
// columns or altered, and the next run sees it as a fresh reading would (its error, or the table as it
// is now, through a new operator).
TEST_F(KeptStatementTest, AHeldTableOperatorSeesEveryChangeOfItsTable) {
  const char* text = "select * from pairs where V >= :n";
  TSQLMemLocalSQLProcessor processor(Context());
  processor.SetSQLText(text);
  SetRunValues(processor, {3, ""});
  processor.Prepare();
  processor.ReleaseResult();
  const char* changes[] = {
      "drop table pairs",
      "create table pairs (K integer, V integer)",
      "insert into pairs values (7, 8)",
      "alter table pairs add (W varchar(5))",
      "update pairs set W = 'w'",
      "alter table pairs rename column W to Z",
      "create index pairsV on pairs (V)",
      "alter table pairs drop column K",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    // None after a run that failed: the next one reads the text again.
    const auto* command = dynamic_cast<const TSQLMemSQLUnion*>(processor.KeptCommand(0));
    const TSQLMemAO* held = command != nullptr ? command->Root->Select->HeldOperator() : nullptr;
    EXPECT_NO_THROW(Run(change)) << "the kept query is in no one's way";
    processor_.reset();
    SetRunValues(processor, {3, ""});
    const auto [fresh, freshError] = FreshOrError(text, {3, ""});
    try {
      processor.Prepare();
      EXPECT_EQ(freshError, "");
      EXPECT_EQ(ResultRows(processor), fresh);
      EXPECT_EQ(NamesAndRows(*processor.ResultDataSet()).front(), FreshNamesAndRows(text, {3, ""}).front())
          << "the columns of the table as it is now";
      command = dynamic_cast<const TSQLMemSQLUnion*>(processor.KeptCommand(0));
      ASSERT_NE(command, nullptr);
      // A change of the rows alone keeps the operator, restored; any other makes a new one (which may
      // lie where the dropped one lay, so the addresses do not tell).
      const bool rowsOnly = std::string(change).rfind("update", 0) == 0 || std::string(change).rfind("insert", 0) == 0;
      if (held != nullptr) {
        EXPECT_EQ(command->Operator()->IsRerun(), rowsOnly);
      }
      processor.ReleaseResult();
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.Message(), freshError);
    }
  }
}

// A kept UPDATE or DELETE holds its finder's table operator from run to run as a query does; in
// between, other statements add, change and delete rows, and then drop the table: nothing is refused,
// each run changes the rows that are there now, and the run after the drop raises what a fresh
// statement raises.
TEST_F(KeptStatementTest, AKeptChangeHoldsItsFinderAndSeesWhatOtherStatementsDidBetweenRuns) {
  for (const char* text : {"update pairs set S = 'x' where K = :n", "delete from pairs where K = :n"}) {
    SCOPED_TRACE(text);
    Run("delete from pairs");
    Run("insert into pairs values (1, 1, 'a')");
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    const bool update = std::string(text).starts_with("update");
    const struct {
      const char* between;
      Integer n;
      Integer rows;
    } runs[] = {
        {"", 1, 1},
        {"insert into pairs values (7, 1, 'fig')", 7, 1},
        {"delete from pairs where K = 2", 2, 0},
        {"update pairs set K = 20 where K = 7", 20, update ? 1 : 0},
        {"insert into pairs values (8, 1, 'kiwi')", 8, 1},
    };
    const TSQLMemAO* held = nullptr;
    for (const auto& run : runs) {
      SCOPED_TRACE(run.n);
      if (*run.between != 0) {
        EXPECT_NO_THROW(Run(run.between));
      }
      processor_.reset();
      SetRunValues(processor, {run.n, ""});
      processor.Prepare();
      EXPECT_EQ(processor.RowsTotal, run.rows);
      auto* command = processor.KeptCommand(0);
      ASSERT_NE(command, nullptr);
      TSQLMemSQLSelect* finder = update ? dynamic_cast<TSQLMemSQLUpdate*>(command)->Finder.get()
                                        : dynamic_cast<TSQLMemSQLDelete*>(command)->Finder.get();
      ASSERT_NE(finder->HeldOperator(), nullptr) << "the finder's table operator is held for the next run";
      if (held != nullptr) {
        EXPECT_TRUE(finder->HeldOperator()->IsRerun());
      }
      held = finder->HeldOperator();
    }
    EXPECT_EQ(TableRows("pairs"), update ? (SQLRows{"1|1|x", "20|1|x", "8|1|x"}) : (SQLRows{}));
    EXPECT_NO_THROW(Run("drop table pairs")) << "the kept statement is in no one's way";
    processor_.reset();
    const auto [fresh, freshError] = FreshOrError(text, {1, ""});
    ASSERT_NE(freshError, "");
    SetRunValues(processor, {1, ""});
    try {
      processor.Prepare();
      ADD_FAILURE() << "a run over a dropped table";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.Message(), freshError);
    }
    CreateTable("pairs", {{"K", sftInteger}, {"V", sftInteger}, {"S", sftVarchar, 20}}, {});
  }
}

// A held operator keeps nothing of its last run: TOP counters, DISTINCT sets, running sums, sorts and
// expression columns start anew, also after a run that raised half-way through its rows.
TEST_F(KeptStatementTest, AHeldTableOperatorStartsEveryRunAfresh) {
  const char* texts[] = {
      "select top 2 K, S from pairs where V >= :n",
      "select top 2, 2 K from pairs where V >= :n order by K desc",
      "select distinct V from pairs where K >= :n",
      "select K, cumsum(V) as C from pairs where V >= :n",
      "select K, V * :n as P, upper(S) as U from pairs where K <> :n order by P",
      // Raises on 'apple' and the other words, but only when they are among the rows (n < 4).
      "select K, cast(S as integer) as I from pairs where K > :n",
  };
  const RunValues runs[] = {{1, ""}, {3, ""}, {5, ""}, {2, ""}, {4, ""}, {1, ""}, {6, ""}};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ExpectEveryRunAsFresh(text, runs);
  }
}

// ---- kept statements hold the table operators of their whole trees ----

// Kept-statement tests over a second table, "tags" (K integer, T text), joined with "pairs" on K.
class HeldTreeTest : public KeptStatementTest {
 protected:
  void SetUp() override {
    KeptStatementTest::SetUp();
    CreateTags();
  }
  void CreateTags() {
    CreateTable("tags", {{"K", sftInteger}, {"T", sftVarchar, 10}},
                {{"1", "one"}, {"2", "two"}, {"4", "four"}, {"6", "six"}, {"7", "seven"}});
  }

  // The SELECT blocks of a kept query, left to right.
  static std::vector<const TSQLMemSQLSelect*> Blocks(const TSQLMemLocalSQLProcessor& processor) {
    std::vector<const TSQLMemSQLSelect*> blocks;
    const auto* command = dynamic_cast<const TSQLMemSQLUnion*>(processor.KeptCommand(0));
    if (command == nullptr) return blocks;
    std::vector<const TSQLMemQueryExprNode*> pending = {command->Root.get()};
    while (!pending.empty()) {
      const TSQLMemQueryExprNode* node = pending.back();
      pending.pop_back();
      if (node == nullptr) continue;
      if (node->Select != nullptr) blocks.push_back(node->Select.get());
      pending.push_back(node->Right.get());
      pending.push_back(node->Left.get());
    }
    return blocks;
  }

  // The set operation a kept query holds whole between runs (nullptr: none).
  static const TSQLMemAO* HeldSetOperation(const TSQLMemLocalSQLProcessor& processor) {
    const auto* command = dynamic_cast<const TSQLMemSQLUnion*>(processor.KeptCommand(0));
    return command != nullptr ? command->HeldTree() : nullptr;
  }

  // Every operator the kept query holds between runs: its set operation, then block by block, entry by
  // entry.
  static std::vector<const TSQLMemAO*> HeldOperators(const TSQLMemLocalSQLProcessor& processor) {
    std::vector<const TSQLMemAO*> held = {HeldSetOperation(processor)};
    for (const TSQLMemSQLSelect* block : Blocks(processor))
      for (Integer entry = 0; entry < 4; ++entry) held.push_back(block->HeldOperator(entry));
    return held;
  }

  // The kept processor's result has the column names, rows and field sizes of a fresh reading of text
  // with values (live: both ask for an editable result).
  void ExpectNamesRowsAndSizesAsFresh(TSQLMemLocalSQLProcessor& processor, const char* text, const RunValues& values,
                                      bool live) {
    TSQLMemLocalSQLProcessor fresh(Context());
    fresh.RequestLive = live;
    fresh.SetSQLText(text);
    SetRunValues(fresh, values);
    fresh.Prepare();
    EXPECT_EQ(NamesAndRows(*processor.ResultDataSet()), NamesAndRows(*fresh.ResultDataSet()));
    TFields& fields = fresh.ResultDataSet()->Fields();
    ASSERT_EQ(processor.ResultDataSet()->Fields().Count(), fields.Count());
    for (int f = 0; f < fields.Count(); ++f)
      EXPECT_EQ(processor.ResultDataSet()->Fields()[f]->Size(), fields[f]->Size()) << fields[f]->FieldName();
  }

  // Everything a plan holds that a run reads, as text: DISTINCT, TOP, the sort, the planned columns
  // (name, type, size, whether shown) and the output.
  static std::string PlanText(const TSQLMemAO::TPlan& plan) {
    std::ostringstream text;
    text << "distinct " << plan.Distinct << " top " << plan.TopFirstRow << "," << plan.TopCount << " expressions "
         << plan.HasExpressionColumns << " sort";
    for (std::size_t k = 0; k < plan.Sort.Columns.size(); ++k)
      text << " " << plan.Sort.Columns[k] << (plan.Sort.Descending[k] ? " desc" : "")
           << (plan.Sort.CaseInsensitive[k] ? " nocase" : "");
    for (const AnsiString& field : plan.Sort.Fields) text << " " << field;
    text << " index " << plan.Sort.IndexName << " columns";
    for (const TSQLMemPlannedColumn& column : plan.Columns)
      text << " " << column.Name << "/" << column.DisplayName << "/" << column.TableName << "/" << column.TableAlias;
    text << " links";
    for (const TSQLMemFieldLink& link : plan.Links)
      text << " " << int{link.FieldType} << ":" << link.Size << (link.Hidden ? "h" : "");
    text << " output";
    for (Integer column : plan.OutputColumns) text << " " << column;
    text << " visible " << plan.VisibleCount << " condition " << (plan.Condition != nullptr) << " expressions "
         << plan.Expressions.size();
    return text.str();
  }

  // The operators under op, depth first.
  static std::vector<const TSQLMemAO*> InputsOf(const TSQLMemAO& op) {
    std::vector<const TSQLMemAO*> inputs;
    std::vector<const TSQLMemAO*> pending = {op.Left(), op.Right()};
    while (!pending.empty()) {
      const TSQLMemAO* input = pending.back();
      pending.pop_back();
      if (input == nullptr) continue;
      inputs.push_back(input);
      pending.push_back(input->Left());
      pending.push_back(input->Right());
    }
    return inputs;
  }
};

// Joins, groups, set operations and FROM sub-queries: the kept statement holds the table operator of
// every table entry of each of its blocks between runs (a block of joins over tables holds its whole
// join tree as one, a set operation over such blocks its whole tree), and every run restores those
// same operators and answers as a fresh reading does. A FROM sub-query's entry is the sub-query's own
// kept statement.
TEST_F(HeldTreeTest, AKeptQueryOfEveryShapeHoldsTheTableOperatorsOfItsTreeFromRunToRun) {
  const struct {
    const char* text;
    Integer held;  // operators held, all blocks together
  } cases[] = {
      {"select pairs.K, tags.T from pairs join tags on tags.K = pairs.K where pairs.V >= :n", 1},
      {"select p.K, t.T from pairs p left join tags t on t.K = p.K where p.V >= :n", 1},
      {"select p.K, q.S from pairs p, tags t, pairs q where t.K = p.K and q.K = p.K and p.V >= :n", 1},
      {"select V, count(*) as C from pairs where K <= :n group by V having count(*) >= 1", 1},
      {"select t.T, sum(p.V) as C from pairs p join tags t on t.K = p.K where p.K <= :n group by t.T", 1},
      {"select K from pairs where V = :n union select K from tags where T <> :s", 1},
      {"select K from pairs where V >= :n except select K from tags", 1},
      {"select s.K, t.T from (select K from pairs where V >= :n) s join tags t on t.K = s.K", 1},
  };
  // The same types throughout (an empty text would be a null, which reads the text again).
  const RunValues runs[] = {{2, "one"}, {1, "two"}, {4, "six"}, {9, "x"}, {3, "four"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(c.text);
    std::vector<const TSQLMemAO*> held;
    for (const RunValues& values : runs) {
      SCOPED_TRACE(values.n);
      SetRunValues(processor, values);
      processor.Prepare();
      EXPECT_EQ(ResultRows(processor), Fresh(c.text, values));
      processor.ReleaseResult();
      Integer count = HeldSetOperation(processor) != nullptr ? 1 : 0;
      for (const TSQLMemSQLSelect* block : Blocks(processor)) count += block->HeldOperatorCount();
      EXPECT_EQ(count, c.held);
      if (held.empty()) {
        held = HeldOperators(processor);
        continue;
      }
      ASSERT_EQ(HeldOperators(processor), held) << "the first run's operators, restored and held again";
      for (const TSQLMemAO* op : held) {
        if (op != nullptr) {
          EXPECT_TRUE(op->IsRerun());
        }
      }
    }
  }
}

// Between runs the held operators of a join, a set operation or a FROM sub-query block no statement:
// either table can be dropped, made again, altered, indexed or renamed, and the next run answers or
// fails as a fresh reading does (a derived table of all of a table's columns changes its layout with it).
TEST_F(HeldTreeTest, HeldOperatorsOfAJoinOrASetOperationSeeEveryChangeOfTheirTables) {
  const char* texts[] = {
      "select * from pairs p join tags t on t.K = p.K where p.V >= :n",
      "select K, S from pairs where V >= :n union select K, T from tags where K <> :n order by 1",
      "select K from tags where K > :n except select K from pairs where V >= :n",
      "select s.K, t.T from (select K from pairs where V >= :n) s join tags t on t.K = s.K",
      "select * from (select * from tags where K > :n) d",
  };
  const char* changes[] = {
      "update tags set T = 'eight' where K = 2",
      "drop table tags",
      "create table tags (K integer, T varchar(5))",
      "insert into tags values (2, 'b')",
      "alter table tags add (W integer default 9)",
      "create index tagsK on tags (K)",
      "rename table pairs to pairs2",
      "rename table pairs2 to pairs",
      "alter table pairs drop column V",
      "alter table pairs add (V integer default 3)",
      "alter table tags rename column T to U",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    SetRunValues(processor, {2, ""});
    processor.Prepare();
    processor.ReleaseResult();
    for (const char* change : changes) {
      SCOPED_TRACE(change);
      EXPECT_NO_THROW(Run(change)) << "the kept query is in no one's way";
      RerunAnswersAsFresh(processor, text, {2, ""});
    }
    Run("drop table pairs");
    Run("drop table tags");
    CreatePairs();
    CreateTags();
  }
}

// The held operators keep nothing of a run over a whole tree: TOP, DISTINCT, running sums, groups and
// set operations start anew, also after a run that raised half-way (the casts raise on the words, but
// only when they are among the rows).
TEST_F(HeldTreeTest, EveryRunOfAHeldTreeStartsAfresh) {
  const char* texts[] = {
      "select top 2 p.K, t.T from pairs p join tags t on t.K = p.K where p.V >= :n order by p.K desc",
      "select distinct p.V from pairs p join tags t on t.K = p.K where p.K >= :n",
      "select p.K, cumsum(p.V) as C from pairs p join tags t on t.K = p.K where p.V >= :n",
      "select top 2 V, count(*) as C from pairs where K >= :n group by V order by V",
      "select distinct count(*) as C from pairs where K >= :n group by V",
      "select K from pairs where V >= :n union all select K from tags where K > :n",
      "select top 3 K from pairs where V >= :n union select K from tags order by K",
      "select p.K, cast(p.S as integer) as I from pairs p join tags t on t.K = p.K where p.K > :n",
      "select V, sum(cast(S as integer)) as I from pairs where K > :n group by V",
      "select K from tags union select cast(S as integer) from pairs where K > :n",
      "select s.V, count(*) as C from (select p.V from pairs p join tags t on t.K = p.K where p.K > :n) s group by s.V",
  };
  const RunValues runs[] = {{1, ""}, {3, ""}, {5, ""}, {2, ""}, {4, ""}, {1, ""}, {6, ""}};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ExpectEveryRunAsFresh(text, runs);
  }
}

// A block over one table is one table operator, a block of joins over tables a join tree, either with a
// group operator over it: the kept statement holds it planned (columns, select list, conditions, join
// conditions, grouping, aggregates, HAVING, sort, TOP, DISTINCT), and every run restores that plan with
// the run's values instead of building a tree. Running sums and scalar, IN and EXISTS sub-queries stay
// with the plan and start anew at every run, as do the aggregates of a group operator (their groups,
// DISTINCT sets and a separator given by a parameter); a FROM sub-query's operator stays with the plan and
// runs its query again with the run's values.
// Each run answers as a fresh reading does, with the same column names and sizes: a parameter's text
// (and a sub-query's answer) sets its column's size anew at every run. The runs include one over no rows
// (n = 9), groups of NULLs only and a HAVING that no group passes.
TEST_F(HeldTreeTest, ABlockOfTablesIsHeldPlannedAndAnswersEachRunsValues) {
  const struct {
    const char* text;
    std::vector<bool> planned;  // per block, left to right
  } cases[] = {
      {"select * from pairs where K = :n", {true}},
      {"select K, V from pairs where K >= :n and K < :n + 3 order by K", {true}},
      {"select upper(S) as U, K * :n as P from pairs where S like :s or K = :n order by K", {true}},
      {"select :s as X, K, S || :s as Y from pairs where K <= :n", {true}},
      {"select K as A, S from pairs where A >= :n order by S desc", {true}},
      {"select distinct V from pairs where K > :n order by V", {true}},
      {"select top 2 K, S from pairs where V >= :n order by K desc", {true}},
      {"select top 2, 2 K from pairs where V >= :n order by K", {true}},
      {"select K, cumsum(V) as C from pairs where K > :n", {true}},
      {"select K from pairs where K in (select K from tags where T <> :s)", {true}},
      {"select K, (select max(T) from tags where K <= :n) as M from pairs where V >= :n order by M, K", {true}},
      {"select K, S from pairs where V not in (select K from tags where T like :s) and K <= :n", {true}},
      {"select K, S from pairs where exists (select * from tags where T like :s) or K = :n", {true}},
      // Grouping over one table.
      {"select V, count(*) as C from pairs where K >= :n group by V", {true}},
      {"select count(*) as N, sum(V) as T, avg(V) as A, min(S) as L, max(S) as H, count(S) as C from pairs "
       "where K > :n",
       {true}},
      {"select S, count(*) as C, max(S) as M, sum(K) as T from pairs where S like :s or S is null group by S", {true}},
      {"select V, min(S) as M, count(S) as C from pairs where K >= :n group by V order by V", {true}},
      {"select count(distinct V) as D, sum(distinct V) as T, count(*) as C from pairs where K >= :n", {true}},
      {"select V, count(distinct S) as D from pairs where K <= :n or S like :s group by V", {true}},
      {"select V, group_concat(S, :s) as G from pairs where K >= :n group by V", {true}},
      {"select V, count(*) as C from pairs where K >= :n group by V having count(*) > :n - 3", {true}},
      {"select V from pairs group by V having sum(K) >= :n and max(S) <> :s", {true}},
      {"select top 2 V, count(*) as C from pairs where K >= :n group by V order by C desc, V", {true}},
      {"select distinct count(*) as C from pairs where K <= :n group by V", {true}},
      {"select V, count(*) as C, (select max(T) from tags where K <= :n) as M from pairs group by V", {true}},
      // Joins over tables: the join tree with its tables.
      {"select p.K, t.T from pairs p join tags t on t.K = p.K where p.V >= :n", {true}},
      {"select p.K, t.T, :s as X from pairs p left join tags t on t.K = p.K and t.T <> :s where p.K <= :n",
       {true}},
      {"select p.S, t.T from pairs p right join tags t on t.K = p.K where t.K <> :n order by t.T", {true}},
      {"select p.K, t.K from pairs p full join tags t on t.K = p.K and p.V >= :n", {true}},
      {"select p.K, t.T from pairs p cross join tags t where p.K = :n and t.T like :s", {true}},
      {"select a.K, b.S from pairs a join pairs b on b.V = a.K where a.K >= :n", {true}},
      {"select p.K, q.S, t.T from pairs p, tags t, pairs q where t.K = p.K and q.K = p.K and p.V >= :n",
       {true}},
      {"select distinct p.V, t.T from pairs p join tags t on t.T like :s where p.K > :n order by t.T", {true}},
      {"select top 2 p.K, upper(t.T) as U from pairs p join tags t using (K) where p.K > :n order by U", {true}},
      {"select p.K, cumsum(p.V) as C from pairs p join tags t on t.K = p.K where p.V >= :n", {true}},
      // A join with sub-queries in its select list, its WHERE (on one side and on both) and its ON.
      {"select p.K, t.T, (select max(T) from tags where K <= :n) as M from pairs p join tags t on t.K = p.K "
       "where p.K in (select K from tags where T like :s)",
       {true}},
      {"select p.K, t.T from pairs p left join tags t on t.K = p.K and exists (select * from tags where T like :s) "
       "where p.V not in (select K from tags where K > :n)",
       {true}},
      {"select p.K, t.T, cumsum(t.K) as C from pairs p join tags t on t.K = p.K "
       "where p.V + t.K > (select min(K) from tags where T like :s) - :n",
       {true}},
      // FROM sub-queries: a derived table alone, joined, and under a group operator, its query run again
      // with the run's values under the same plan.
      {"select s.K, t.T from (select K from pairs where V >= :n) s join tags t on t.K = s.K", {true}},
      {"select * from (select K, S from pairs where V >= :n) s where s.K <> :n + 1 order by s.K desc", {true}},
      {"select s.V, count(*) as C, max(s.S) as M from (select V, S from pairs where K > :n) s group by s.V", {true}},
      {"select p.K, d.T from pairs p left join (select K, T from tags where T like :s) d on d.K = p.K "
       "where p.V >= :n",
       {true}},
      // Grouping over joins.
      {"select t.T, sum(p.V) as C from pairs p join tags t on t.K = p.K where p.K <= :n group by t.T", {true}},
      {"select t.T, count(*) as C, max(p.S) as M from pairs p left join tags t on t.K = p.K where p.V >= :n "
       "group by t.T having count(*) >= 1",
       {true}},
      {"select count(*) as C, sum(t.K) as T from pairs p join tags t on t.K = p.K and t.T like :s where p.K > :n",
       {true}},
      {"select p.V, cumsum(p.V) as C from pairs p join tags t on t.K = p.K where p.K >= :n group by p.V", {true}},
  };
  // Texts of other lengths from run to run; the same types throughout.
  const RunValues runs[] = {{2, "a%"}, {1, "a much longer text value"}, {4, "%e%"}, {9, "x"}, {3, "%"}, {0, "b%"}};
  for (const auto& c : cases) {
    for (const bool live : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (live ? ", live result" : ", copied result"));
      TSQLMemLocalSQLProcessor processor(Context());
      processor.RequestLive = live;
      processor.SetSQLText(c.text);
      std::vector<const TSQLMemAO*> held;
      for (const RunValues& values : runs) {
        SCOPED_TRACE(values.s);
        SetRunValues(processor, values);
        processor.Prepare();
        ExpectNamesRowsAndSizesAsFresh(processor, c.text, values, live);
        processor.ReleaseResult();
        const std::vector<const TSQLMemSQLSelect*> blocks = Blocks(processor);
        ASSERT_EQ(blocks.size(), c.planned.size());
        std::vector<const TSQLMemAO*> now;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
          // The first entry a block holds (a FROM sub-query's entry holds nothing).
          const TSQLMemAO* op = nullptr;
          for (Integer entry = 0; op == nullptr && entry < 4; ++entry) op = blocks[b]->HeldOperator(entry);
          ASSERT_NE(op, nullptr);
          EXPECT_EQ(op->PlanSaved(), c.planned[b]) << "block " << b;
          now.push_back(op);
          // A held join keeps its inputs, planned, closed between runs.
          for (const TSQLMemAO* input : InputsOf(*op)) {
            EXPECT_TRUE(input->PlanSaved());
            EXPECT_EQ(input->ResultDataSet(), nullptr);
            now.push_back(input);
          }
        }
        if (held.empty()) held = now;
        EXPECT_EQ(now, held) << "the first run's operators, restored and held again";
      }
    }
  }
}

// A set operation over blocks that are each held planned is held planned as a whole: the statement
// keeps the set operator with its blocks' planned trees under it, and every run restores that same
// tree, runs the blocks with the run's values, pairs their columns anew (a parameter's text may widen
// one) and starts its DISTINCT set, its search index and its ORDER BY afresh. Between runs every
// operator of it is closed. A block with grouping is held planned with its group operator, and so the
// set operation over it too.
TEST_F(HeldTreeTest, ASetOperationOverPlannedBlocksIsHeldPlannedAndAnswersEachRunsValues) {
  const struct {
    const char* text;
    bool planned;
  } cases[] = {
      {"select K from pairs where V = :n union select K from tags where T <> :s order by K", true},
      {"select K, S from pairs where V >= :n union all select K, T from tags where T like :s", true},
      {"select :s as X, K from pairs where K <= :n union select T, K from tags where K >= :n order by 1 desc, 2", true},
      {"select K from pairs where V >= :n except select K from tags where T like :s", true},
      {"select K from tags where T like :s intersect select K from pairs where V >= :n", true},
      // The left block is one table operator: the right one is searched.
      {"select K from pairs intersect all select K from tags where K <> :n", true},
      {"select top 2 K from pairs where V >= :n union select K from tags where T like :s order by K desc", true},
      {"select p.K, t.T from pairs p join tags t on t.K = p.K where p.V >= :n union select K, T from tags "
       "where T like :s",
       true},
      {"select K from pairs where V = :n union select K from tags where T <> :s except select K from pairs "
       "where K > :n + 2",
       true},
      {"select K, S from pairs where K < :n union corresponding select T as S, K from tags where T like :s", true},
      {"select K, cumsum(V) as C from pairs where K > :n union all select K, K * 2 as D from tags where T like :s",
       true},
      {"select K from pairs where K in (select K from tags where T like :s) union select K from tags where K > :n",
       true},
      {"select V from pairs where K >= :n group by V union select K from tags where T like :s", true},
      {"select V, count(*) as C from pairs where K >= :n group by V having count(*) >= 1 except select K, 1 from tags "
       "where T like :s",
       true},
      {"select s.K from (select K from pairs where V >= :n) s union select K from tags where T like :s", true},
      {"select s.K, t.T from (select K from pairs where V >= :n) s join tags t on t.K = s.K except "
       "select K, T from tags where T like :s",
       true},
  };
  // Texts of other lengths from run to run; the same types throughout.
  const RunValues runs[] = {{2, "%o%"}, {1, "a much longer text value"}, {4, "%e%"}, {9, "x"}, {3, "%"}, {0, "t%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(c.text);
    std::vector<const TSQLMemAO*> held;
    for (const RunValues& values : runs) {
      SCOPED_TRACE(values.s);
      SetRunValues(processor, values);
      processor.Prepare();
      ExpectNamesRowsAndSizesAsFresh(processor, c.text, values, false);
      processor.ReleaseResult();
      const TSQLMemAO* tree = HeldSetOperation(processor);
      ASSERT_EQ(tree != nullptr, c.planned);
      if (tree == nullptr) continue;
      EXPECT_TRUE(tree->PlanSaved());
      EXPECT_EQ(tree->ResultDataSet(), nullptr);
      std::vector<const TSQLMemAO*> now = InputsOf(*tree);
      for (const TSQLMemAO* input : now) {
        EXPECT_TRUE(input->PlanSaved());
        EXPECT_EQ(input->ResultDataSet(), nullptr) << "closed between runs";
      }
      now.insert(now.begin(), tree);
      if (held.empty()) {
        held = now;
        continue;
      }
      EXPECT_EQ(now, held) << "the first run's operators, restored and held again";
      EXPECT_TRUE(tree->IsRerun());
    }
  }
}

// A held planned operator reads its plan (columns, sort, TOP, DISTINCT) where the plan is kept: no run
// copies it into the operator or changes it, also a run whose values make it read fewer or other rows,
// or whose sort a table's own index gives. Between runs and after each the held operator still shows
// the first run's plan, in the same object.
TEST_F(HeldTreeTest, AHeldOperatorReadsItsPlanWhichNoRunCopiesOrChanges) {
  const char* const texts[] = {
      "select K, V from pairs where K >= :n order by K",
      "select K, S from pairs where V >= :n or S like :s order by S desc, K",
      "select top 2, 2 K, S from pairs where V >= :n order by K desc",
      "select distinct V from pairs where K > :n order by V",
      "select p.K, t.T from pairs p join tags t on t.K = p.K where p.K > :n or t.T like :s order by t.T",
  };
  const RunValues runs[] = {{0, "a%"}, {3, "x"}, {1, "%e%"}, {9, "zz"}, {2, "c%"}};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    const TSQLMemAO* held = nullptr;
    const TSQLMemAO::TPlan* plan = nullptr;
    std::vector<AnsiString> sortFields;
    std::string planned;
    for (const RunValues& values : runs) {
      SCOPED_TRACE(values.n);
      SetRunValues(processor, values);
      processor.Prepare();
      ExpectNamesRowsAndSizesAsFresh(processor, text, values, false);
      processor.ReleaseResult();
      const std::vector<const TSQLMemSQLSelect*> blocks = Blocks(processor);
      ASSERT_EQ(blocks.size(), 1U);
      const TSQLMemAO* op = blocks[0]->HeldOperator(0);
      ASSERT_NE(op, nullptr);
      ASSERT_TRUE(op->PlanSaved());
      if (held == nullptr) {
        held = op;
        plan = &op->Plan();
        planned = PlanText(*plan);
        sortFields = op->Plan().Sort.Fields;
        EXPECT_FALSE(sortFields.empty()) << "the held operator shows its plan's sort";
      }
      ASSERT_EQ(op, held);
      EXPECT_EQ(&op->Plan(), plan) << "the same plan object";
      EXPECT_EQ(PlanText(op->Plan()), planned);
      EXPECT_EQ(op->Plan().Sort.Fields, sortFields);
    }
  }
}

// Every operator of a held tree reads its columns' names where its plan keeps them: the same objects
// from run to run, which no run copies or changes, also where a run types an expression column for a
// text of another length, binds a condition to the columns, pairs a set operation's inputs anew or
// relinks the columns to its result.
TEST_F(HeldTreeTest, AHeldTreesColumnsAreReadInItsPlanAndNoRunChangesThem) {
  const char* const texts[] = {
      "select K, :s as X, V + :n as W from pairs where K >= :n order by K",
      "select p.K, t.T, :s as X from pairs p join tags t on t.K = p.K where p.V > :n or t.T like :s",
      "select V, count(*) as C, max(:s) as M from pairs where K >= :n group by V",
      "select :s as X, K from pairs where K <= :n union select T, K from tags where K >= :n order by 1 desc, 2",
      "select K from pairs where V >= :n except select K from tags where T like :s",
  };
  const RunValues runs[] = {{1, "a"}, {3, "a much longer text"}, {0, "%e%"}, {9, "z"}, {2, "t%"}};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    struct THeldColumns {
      const TSQLMemAO* op;
      const void* storage;
      std::string planned;
    };
    std::vector<THeldColumns> first;
    for (const RunValues& values : runs) {
      SCOPED_TRACE(values.s);
      SetRunValues(processor, values);
      processor.Prepare();
      ExpectNamesRowsAndSizesAsFresh(processor, text, values, false);
      processor.ReleaseResult();
      const TSQLMemAO* root = HeldSetOperation(processor);
      if (root == nullptr) {
        const std::vector<const TSQLMemSQLSelect*> blocks = Blocks(processor);
        ASSERT_EQ(blocks.size(), 1U);
        root = blocks[0]->HeldOperator(0);
      }
      ASSERT_NE(root, nullptr);
      std::vector<const TSQLMemAO*> tree = InputsOf(*root);
      tree.insert(tree.begin(), root);
      std::vector<THeldColumns> now;
      for (const TSQLMemAO* op : tree) {
        ASSERT_TRUE(op->PlanSaved());
        const TSQLMemAO::TPlan& plan = op->Plan();
        ASSERT_EQ(op->ColumnCount(), static_cast<Integer>(plan.Columns.size()));
        for (Integer c = 0; c < op->ColumnCount(); ++c)
          EXPECT_EQ(&op->PlannedColumn(c), &plan.Columns[static_cast<std::size_t>(c)])
              << "column " << c << " is named where the plan keeps it";
        now.push_back({op, plan.Columns.data(), PlanText(plan)});
      }
      if (first.empty()) {
        first = now;
        continue;
      }
      ASSERT_EQ(now.size(), first.size());
      for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i].op, first[i].op) << "the first run's operators, held";
        EXPECT_EQ(now[i].storage, first[i].storage) << "the same planned columns";
        EXPECT_EQ(now[i].planned, first[i].planned) << "as the first run planned them";
      }
    }
  }
}

// A FROM sub-query's columns are its result's: a column that is a parameter's text is as wide as this
// run's text. A run whose text has the length of the last run's restores the held plan; one of another
// length finds the derived table's layout changed and builds the tree anew (and holds that one planned
// for the next run). Every run answers as a fresh reading does, with its column sizes.
TEST_F(HeldTreeTest, AHeldDerivedTableWhoseLayoutChangedIsBuiltAnew) {
  const char* texts[] = {
      "select s.X, t.T from (select K, :s as X from pairs where V >= :n) s join tags t on t.K = s.K",
      "select * from (select :s as X, K from pairs where K <= :n) s",
      "select X, K from (select :s as X, K from pairs where K <= :n) s union select T, K from tags where K > :n",
  };
  const struct {
    RunValues values;
    bool restored;  // the run restored the plan of the run before
  } runs[] = {
      {{2, "ab"}, false}, {{1, "cd"}, true},  {{3, "a longer text"}, false}, {{4, "the same size"}, true},
      {{0, "x"}, false},  {{9, "y"}, true},   {{2, "ab"}, false},
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    for (const auto& run : runs) {
      SCOPED_TRACE(run.values.s);
      SetRunValues(processor, run.values);
      processor.Prepare();
      ExpectNamesRowsAndSizesAsFresh(processor, text, run.values, false);
      processor.ReleaseResult();
      const TSQLMemAO* held = HeldSetOperation(processor);
      const std::vector<const TSQLMemSQLSelect*> blocks = Blocks(processor);
      if (held == nullptr && !blocks.empty()) held = blocks[0]->HeldOperator(0);
      ASSERT_NE(held, nullptr);
      EXPECT_TRUE(held->PlanSaved());
      EXPECT_EQ(held->IsRerun(), run.restored);
    }
  }
}

// A held plan asks its sub-queries and system functions again at every run, as a fresh reading does,
// while other statements change the rows and the structure of the tables the sub-queries read and the
// rows of the table LASTAUTOINC reads: nothing they do is refused because of the kept query, and each
// run answers or raises as a fresh reading does. A run that answers holds its plan again. (A dropped
// LASTAUTOINC table: AStatementWithASystemFunctionIsKeptAndHoldsNoTableBetweenRuns.)
TEST_F(HeldTreeTest, AHeldPlanAsksItsSubQueriesAgainAcrossChangesByOtherStatements) {
  const struct {
    const char* text;
    bool subQueries;
  } cases[] = {
      {"select K, (select max(T) from tags where K <= :n) as M from pairs "
       "where K in (select K from tags where T <> :s) or exists (select * from tags where K = :n + 3)",
       true},
      {"select K, lastautoinc(counted, ID) as L, cumsum(V) as C from pairs where K >= :n", false},
      {"select K, S from pairs where V not in (select K from tags) and K > (select min(K) from tags) - :n", true},
  };
  const char* changes[] = {
      "update tags set T = 'zz' where K = 2",
      "insert into tags values (3, 'thr')",
      "delete from tags where K = 1",
      "insert into counted (N) values (5)",
      "alter table tags add (W integer default 9)",
      "alter table tags rename column T to U",
      "alter table tags rename column U to T",
      "drop table tags",
      "create table tags (K integer, T varchar(3))",
      "insert into tags values (2, 'b')",
  };
  Run("create table counted (ID autoinc, N integer)");
  for (const auto& c : cases) {
    const char* text = c.text;
    SCOPED_TRACE(text);
    // The session keeps the last values it handed out while a dataset of it is open.
    std::unique_ptr<TSQLMemTable> counted(New<TSQLMemTable>(nullptr));
    counted->SetDatabaseName(kDataSetTestDatabase);
    counted->SetTableName("counted");
    counted->Open();
    counted->Append();
    counted->Post();
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    SetRunValues(processor, {2, "one"});
    processor.Prepare();
    processor.ReleaseResult();
    for (const char* change : changes) {
      SCOPED_TRACE(change);
      EXPECT_NO_THROW(Run(change)) << "the kept query is in no one's way";
      if (!RerunAnswersAsFresh(processor, text, {2, "one"})) continue;
      const std::vector<const TSQLMemSQLSelect*> blocks = Blocks(processor);
      ASSERT_EQ(blocks.size(), 1U);
      const TSQLMemAO* held = blocks[0]->HeldOperator(0);
      ASSERT_NE(held, nullptr);
      EXPECT_TRUE(held->PlanSaved());
      EXPECT_EQ(held->HasSubQueries(), c.subQueries);
    }
  }
}

// A kept SELECT whose rerun raises (its scalar sub-query finds two rows this time) is a rerun no
// longer once that run is over, and its held plan asked the sub-query anew rather than keeping the
// answer of the run before.
TEST_F(HeldTreeTest, ARerunThatRaisesIsARerunNoLongerAfterIt) {
  TSQLMemSQLParams params;
  params.Add("n").Value.SetAsInteger(7);
  // What a kept statement keeps its result and source tables in, as its processor gives them.
  TSQLMemResultTables resultTables;
  TSQLMemSourceTables sourceTables;
  TSQLMemSQLContext context = Context();
  context.Params = &params;
  context.ResultTables = &resultTables;
  context.SourceTables = &sourceTables;
  TSQLMemLexer lexer("select K, (select T from tags where K >= :n) as M from pairs where K >= :n - 2", &params);
  ASSERT_TRUE(lexer.NextStatement());
  std::unique_ptr<TSQLMemSQLCommand> command = CreateSQLCommand(lexer, context);
  ASSERT_TRUE(command->CanRerun());
  bool readOnly = true;
  command->Execute(true, readOnly, false);
  command->Rerun(true, readOnly, false);
  EXPECT_FALSE(command->IsRerun());
  const auto* query = dynamic_cast<const TSQLMemSQLUnion*>(command.get());
  ASSERT_NE(query, nullptr);
  ASSERT_NE(query->Operator(), nullptr);
  EXPECT_TRUE(query->Operator()->PlanSaved()) << "the run's tree is the held plan";
  EXPECT_TRUE(query->Operator()->IsRerun());
  ASSERT_NE(command->GetResultCursor(), nullptr);
  EXPECT_EQ(command->GetResultCursor()->GetRecordCount(), 2);
  params.FindParam("n")->Value.SetAsInteger(6);
  command->SetParams(params);
  ExpectSQLError([&] { command->Rerun(true, readOnly, false); },
                 SQLMemCode::ExprNodeSubQueryRunSubqueryReturnsMultipleRows, "");
  EXPECT_FALSE(command->IsRerun());
  EXPECT_EQ(command->RerunCount(), 2);
}

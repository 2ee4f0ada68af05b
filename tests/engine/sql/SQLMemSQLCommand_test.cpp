// The parsing services every statement uses: expecting a token, names and name lists, column lists,
// table names with their database, and pointing a table component at the statement's table.
#include "engine/sql/SQLMemSQLCommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemRelationalAlgebra.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

// Execute does nothing, so a test can build a command over a lexer and call its parsing services
// directly without running any statement.
class TServiceCommand : public TSQLMemSQLCommand {
 public:
  using TSQLMemSQLCommand::TSQLMemSQLCommand;
  void Execute(bool, bool&, bool) override {}
};

class SQLCommandServicesTest : public ::testing::Test {
 protected:
  // The engine foundation is set up before each test, and the context's database "DB" and session
  // "S" are what a table name without its own database takes.
  void SetUp() override {
    InitializeEngineFoundation();
    context_.DatabaseName = "DB";
    context_.SessionName = "S";
  }

  // Builds a fresh command over the first statement of text; the old command is dropped before its
  // lexer is replaced, since each command is built over *lexer_.
  TServiceCommand& Command(const char* text) {
    command_.reset();
    lexer_ = std::make_unique<TSQLMemLexer>(text, nullptr);
    EXPECT_TRUE(lexer_->NextStatement());
    command_ = std::make_unique<TServiceCommand>(*lexer_, context_);
    return *command_;
  }
  // Points table at the table named by text, as a statement does.
  void SetupTableNamedBy(const char* text, TSQLMemTable& table) {
    TServiceCommand& command = Command(text);
    command.ParseTableName();
    command.SetupTable(table);
  }

  TSQLMemSQLContext context_;
  // Declared before command_, so the command is destroyed before the lexer it was built over.
  std::unique_ptr<TSQLMemLexer> lexer_;
  std::unique_ptr<TServiceCommand> command_;
};

// In "a . b" the first call accepts '.'; the second sees 'b', which is no comma, and with no code
// returns false instead of raising, leaving 'b' current; at the end an empty kind list also gives
// false.
TEST_F(SQLCommandServicesTest, ExpectNextTokenChecksTheKindOrReportsTheEnd) {
  TServiceCommand& command = Command("a . b");
  EXPECT_TRUE(command.ExpectNextToken({tktDot}, SQLMemCode::UnexpectedToken, SQLMemUnexpectedToken));
  EXPECT_FALSE(command.ExpectNextToken({tktComma}, std::nullopt, SQLMemUnexpectedToken)) << "no code answers instead";
  EXPECT_EQ(command.Token().Text, "b");
  EXPECT_FALSE(command.ExpectNextToken({}, std::nullopt, SQLMemUnexpectedToken));
  // Over "a ." the first call takes '.', and the second runs past the end, which raises
  // UnexpectedEndOfCommand whatever code it was given.
  ExpectSQLError(
      [&] {
        Command("a .").ExpectNextToken({}, SQLMemCode::UnexpectedToken, "");
        command_->ExpectNextToken({}, SQLMemCode::UnexpectedToken, "");
      },
      SQLMemCode::UnexpectedEndOfCommand, "line 1, column 3");
  // A wrong token raises the code it was given, and the message names the token and its place.
  ExpectSQLError(
      [&] {
        Command("a ,").ExpectNextToken({tktDot}, SQLMemCode::SQLCommandParseNameListUnexpectedToken,
                                       SQLMemUnexpectedToken);
      },
      SQLMemCode::SQLCommandParseNameListUnexpectedToken, "',' found at line 1, column 3");
}

// Each case gives the text, whether the context is in memory, and the expected InMemory flag,
// database, table and the token left current afterwards.
TEST_F(SQLCommandServicesTest, TableNamesTakeTheirDatabaseFromTheTextOrTheContext) {
  const struct {
    const char* text;
    bool contextInMemory;
    bool inMemory;
    const char* database;
    const char* table;
    const char* next;
  } cases[] = {
      {"fans where", false, false, "DB", "fans", "where"},
      {"other.fans x", false, false, "other", "fans", "x"},
      {"[my table]", false, false, "DB", "my table", ""},
      {"MEMORY fans", false, true, "", "fans", ""},
      {"MEMORY m.fans", false, true, "m", "fans", ""},
      {"fans", true, true, "DB", "fans", ""},
      {"date", false, false, "DB", "date", ""},  // a reserved word may name a table
      {"fans.", false, false, "DB", "fans", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    context_.InMemory = c.contextInMemory;
    TServiceCommand& command = Command(c.text);
    command.ParseTableName();
    EXPECT_EQ(command.InMemory, c.inMemory);
    EXPECT_EQ(command.DatabaseName, c.database);
    EXPECT_EQ(command.TableName, c.table);
    // At the end of the text the current token is tktNone, compared here as an empty string.
    EXPECT_EQ(command.Token().TokenType == tktNone ? std::string() : command.Token().Text, c.next);
  }
  ExpectSQLError([&] { Command("(x)").ParseTableName(); }, SQLMemCode::DDLTableTableNameExpected,
                 "'(' found at line 1, column 1");
  // After MEMORY a table name is still required: the comma at column 8 raises the parse-table-name
  // code.
  ExpectSQLError([&] { Command("memory ,").ParseTableName(); }, SQLMemCode::SQLCommandParseTableNameTableNameExpected,
                 "',' found at line 1, column 8");
}

// Bracketed and backquoted names lose their quoting; each list stops at the first token that does
// not continue it, which stays current.
TEST_F(SQLCommandServicesTest, NameAndColumnListsStopAtTheFirstTokenAfterThem) {
  std::vector<AnsiString> names;
  TServiceCommand& command = Command("a, [b c], `d` where");
  command.ParseNameList(names);
  EXPECT_EQ(names, (std::vector<AnsiString>{"a", "b c", "d"}));
  EXPECT_TRUE(command.IsWord("WHERE"));

  TSQLMemFields fields;
  TServiceCommand& columns = Command("a, t.b, c having");
  columns.ParseFieldList(fields);
  ASSERT_EQ(fields.Count(), 3);
  // Item is zero-based: item 1 is "t.b", split into its table and its column.
  EXPECT_EQ(fields.Item(1).TableName, "t");
  EXPECT_EQ(fields.Item(1).FieldName, "b");
  EXPECT_TRUE(columns.IsWord("HAVING"));

  // columnList picks ParseFieldList over ParseNameList; a column list rejects expressions,
  // literals and function calls, naming the offending token.
  const struct {
    const char* text;
    bool columnList;
    TSQLMemErrorCode code;
    const char* at;
  } errors[] = {
      {"(a)", false, SQLMemCode::SQLCommandParseNameListFieldNameExpectedFirst, "'(' found at line 1, column 1"},
      {"a, 5", false, SQLMemCode::SQLCommandParseNameListUnexpectedToken, "'5' found at line 1, column 4"},
      {"a,", false, SQLMemCode::UnexpectedEndOfCommand, "line 1, column 2"},
      {"a + 1", true, SQLMemCode::SQLCommandParseFieldListFieldNameExpected, "'a' found at line 1, column 1"},
      {"a, 5", true, SQLMemCode::SQLCommandParseFieldListUnexpectedToken, "'5' found at line 1, column 4"},
      {"a, 'x'", true, SQLMemCode::SQLCommandParseFieldListFieldNameExpected, "'x' found at line 1, column 4"},
      {"a, upper(b)", true, SQLMemCode::SQLCommandParseFieldListFieldNameExpected, "'upper' found at line 1, column 4"},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.text);
    ExpectSQLError(
        [&] {
          // Both outputs are built each time, but only the list the case picks is parsed.
          TServiceCommand& c = Command(e.text);
          std::vector<AnsiString> list;
          TSQLMemFields columnsOut;
          if (e.columnList) {
            c.ParseFieldList(columnsOut);
          } else {
            c.ParseNameList(list);
          }
        },
        e.code, e.at);
  }
}

// The context's session is given only to a table in the context's database: "other" gets none,
// "DB" gets "S", and a MEMORY table gets database "MEMORY" and no session.
TEST_F(SQLCommandServicesTest, SetupTablePointsATableAtTheStatementsTable) {
  TSQLMemTable table(nullptr);
  SetupTableNamedBy("other.fans", table);
  EXPECT_EQ(table.TableName(), "fans");
  EXPECT_EQ(table.DatabaseName(), "other");
  EXPECT_EQ(table.SessionName(), "") << "the context's session serves only the context's database";

  TSQLMemTable sameTable(nullptr);
  SetupTableNamedBy("DB.fans", sameTable);
  EXPECT_EQ(sameTable.DatabaseName(), "DB");
  EXPECT_EQ(sameTable.SessionName(), "S");

  TSQLMemTable memoryTable(nullptr);
  SetupTableNamedBy("MEMORY fans", memoryTable);
  EXPECT_TRUE(memoryTable.InMemory());
  EXPECT_EQ(memoryTable.DatabaseName(), "MEMORY");
  EXPECT_EQ(memoryTable.SessionName(), "");
}

}  // namespace

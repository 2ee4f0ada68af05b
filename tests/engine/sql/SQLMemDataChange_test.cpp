// INSERT, UPDATE, DELETE and the transaction statements through the SQL processor: after each
// statement of a table of cases the whole table and the rows affected, once in bulk and once row by row
// (the database component then has record handlers), and the statements that must change nothing.
#include <algorithm>

#include "engine/dataset/SQLMemDatabaseComponent.h"
#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

const std::vector<IntRow> kRows = {{1, 10}, {2, 20}, {3, 30}};

class DataChangeTest : public SQLStatementTest {
 protected:
  void SetUp() override {
    SQLStatementTest::SetUp();
    CreateTable("t", {"id", "x"}, kRows);
    CreateTable("u", {"id", "x"}, {{7, 70}});
  }

  void TearDown() override {
    processor_.reset();
    owner_.reset();
    SQLStatementTest::TearDown();
  }

  // A database component for the fixture's database whose record handlers count what they see: the
  // statements then change rows one by one.
  void AddHandlers() {
    owner_ = std::make_unique<TComponent>(nullptr);
    auto* database = New<TSQLMemDatabase>(owner_.get());
    database_ = database;
    database->SetDatabaseName(kDataSetTestDatabase);
    database->BeforeUpdateRecord = [this](TSQLMemDataSet*, const AnsiString&, const TSQLMemArrayOfTSQLMemVariant&,
                                          const TSQLMemArrayOfTSQLMemVariant&, bool&) { ++updates; };
    database->BeforeDeleteRecord = [this](TSQLMemDataSet*, const AnsiString&, const TSQLMemArrayOfTSQLMemVariant&,
                                          bool&) { ++deletes; };
  }

  // Runs a statement; its rows affected.
  Int64 Change(const char* sql) {
    TSQLMemLocalSQLProcessor& processor = Processor(sql);
    processor.Prepare();
    return processor.RowsTotal;
  }

  // The error a statement that must fail raises.
  struct Refusal {
    Integer code = 0;
    std::string message;
  };
  Refusal RefusalOf(const char* sql) {
    try {
      Change(sql);
      ADD_FAILURE() << "no error: " << sql;
    } catch (const ESQLMemException& e) {
      return {e.NativeError(), e.Message()};
    }
    return {};
  }

  SQLRows SortedRows(const char* table) {
    SQLRows rows = TableRows(table);
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  int updates = 0;
  int deletes = 0;
  std::unique_ptr<TComponent> owner_;
  TSQLMemDatabase* database_ = nullptr;  // owned by owner_
};

struct ChangeCase {
  const char* sql;
  Int64 rowsAffected;
  SQLRows rows;  // the whole of t afterwards, sorted
};

const ChangeCase kCases[] = {
    {"insert into t (id, x) values (4, 40)", 1, {"1|10", "2|20", "3|30", "4|40"}},
    {"insert into t values (4, 40)", 1, {"1|10", "2|20", "3|30", "4|40"}},
    {"insert into t (x, id) values (40, 4)", 1, {"1|10", "2|20", "3|30", "4|40"}},
    {"insert into t (x) values (5 * 8)", 1, {"1|10", "2|20", "3|30", "|40"}},
    {"insert into t", 1, {"1|10", "2|20", "3|30", "|"}},
    {"insert into t select * from u", 1, {"1|10", "2|20", "3|30", "7|70"}},
    {"insert into t select id + 10 as id, x from t where x > 10", 2,
     {"1|10", "12|20", "13|30", "2|20", "3|30"}},
    {"insert into t select * from u where x < 0", 0, {"1|10", "2|20", "3|30"}},
    // Result columns go into the target's columns by position, whatever their names.
    {"insert into t select x, id from u", 1, {"1|10", "2|20", "3|30", "70|7"}},
    {"insert into t select id + 20, x * 2 from u", 1, {"1|10", "2|20", "3|30", "27|140"}},
    {"insert into t (x, id) select id, x + 1 from u", 1, {"1|10", "2|20", "3|30", "71|7"}},
    {"insert into t (x) select max(x) from u", 1, {"1|10", "2|20", "3|30", "|70"}},
    {"insert into t select id + 30 from t where id < 3", 2, {"1|10", "2|20", "3|30", "31|", "32|"}},
    {"update t set x = 0", 3, {"1|0", "2|0", "3|0"}},
    {"update t set x = x + 1 where id >= 2", 2, {"1|10", "2|21", "3|31"}},
    // A changed row leaves the rows the WHERE selects; the walk still visits each matching row once.
    {"update t set x = x + 1 where x = 10", 1, {"1|11", "2|20", "3|30"}},
    {"update t set x = x + 10 where x < 30", 2, {"1|20", "2|30", "3|30"}},
    // Every value is taken from the row before any is written.
    {"update t set id = x, x = id where id = 1", 1, {"10|1", "2|20", "3|30"}},
    {"update t set x = x * 2 - id, id = id + 100 where id <> 2", 2, {"101|19", "103|57", "2|20"}},
    // A NULL operand: both ways write what the engine's arithmetic gives for it.
    {"insert into t (id) values (4); update t set x = x + 1 where id > 2", 3, {"1|10", "2|20", "3|31", "4|1"}},
    {"update t set x = 5 where id = 9", 0, {"1|10", "2|20", "3|30"}},
    {"delete from t where id = 2", 1, {"1|10", "3|30"}},
    {"delete from t where x > 100", 0, {"1|10", "2|20", "3|30"}},
    {"delete from t", 3, {}},
    {"start transaction", 0, {"1|10", "2|20", "3|30"}},
    {"commit", 0, {"1|10", "2|20", "3|30"}},
    {"commit noflush", 0, {"1|10", "2|20", "3|30"}},
    {"commit work", 0, {"1|10", "2|20", "3|30"}},
    {"rollback", 0, {"1|10", "2|20", "3|30"}},
    {"rollback work", 0, {"1|10", "2|20", "3|30"}},
    // Two statements: the rows affected add up.
    {"delete from t where id = 1; update t set x = 1", 3, {"2|1", "3|1"}},
};

TEST_F(DataChangeTest, EveryStatementLeavesTheTableAndRowsAffectedItShould) {
  for (bool handlers : {false, true}) {
    if (handlers) AddHandlers();
    for (const ChangeCase& c : kCases) {
      SCOPED_TRACE(std::string(c.sql) + (handlers ? " (row by row)" : " (bulk)"));
      FillTable("t", kRows);
      try {
        EXPECT_EQ(Change(c.sql), c.rowsAffected);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
      }
      SQLRows expected = c.rows;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(SortedRows("t"), expected);
    }
  }
  EXPECT_GT(updates, 0) << "the handlers saw the updates";
  EXPECT_GT(deletes, 0) << "the handlers saw the deletes";
}

// INSERT ... SELECT copies a value into a column of the same type and size as it is stored, and into
// any other column through the field's conversion: the rows read back are the source's either way.
TEST_F(DataChangeTest, InsertSelectCopiesEveryValueAsTheSourceHoldsIt) {
  const std::vector<TextRow> rows = {{"1", "\xF5r\xFCl\xE9s", "2.5", "9000000000"},
                                     {"2", std::nullopt, "-0.125", std::nullopt},
                                     {std::nullopt, "", std::nullopt, "-1"}};
  CreateTable("src", {{"n", sftInteger}, {"s", sftVarchar, 12}, {"d", sftDouble}, {"l", sftLargeInt}}, rows);
  CreateTable("same", {{"n", sftInteger}, {"s", sftVarchar, 12}, {"d", sftDouble}, {"l", sftLargeInt}}, {});
  CreateTable("other", {{"n", sftLargeInt}, {"s", sftVarchar, 30}, {"d", sftDouble}, {"l", sftLargeInt}}, {});
  for (const char* target : {"same", "other"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Change((std::string("insert into ") + target + " select * from src").c_str()), 3);
    SQLRows copied = SortedRows(target);
    EXPECT_EQ(copied, SortedRows("src"));
  }
}

// INSERT ... SELECT into a table with a primary key: written straight through the table when nothing
// watches its records, and record by record through an insert handler, a copy refuses the duplicate
// keys with the same error and message and keeps every other row, those before the duplicate and after.
// A column list leaves the other columns to their defaults either way.
TEST_F(DataChangeTest, InsertSelectRefusesDuplicateKeysTheSameWayWhicheverWayItWrites) {
  CreateTable("src", {"id", "x"}, {{1, 10}, {2, 20}, {5, 50}, {2, 21}, {3, 30}});
  std::vector<std::string> messages;
  int inserts = 0;
  for (bool handlers : {false, true}) {
    SCOPED_TRACE(handlers ? "record by record" : "straight through the table");
    if (handlers) {
      AddHandlers();
      database_->BeforeInsertRecord = [&](TSQLMemDataSet*, const AnsiString&, const TSQLMemArrayOfTSQLMemVariant&,
                                         bool&) { ++inserts; };
    }
    Change("create table k (id integer, x integer default 7, primary key pk (id))");
    Change("insert into k (id) values (5)");
    try {
      Change("insert into k select id, x from src");
      ADD_FAILURE() << "no error";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), SQLMemCode::SQLInsertExecuteInsertFromSelectFailed);
      messages.push_back(e.Message());
    }
    EXPECT_EQ(SortedRows("k"), (SQLRows{"1|10", "2|20", "3|30", "5|7"}));
    EXPECT_EQ(Change("insert into k (id) select id + 10 from src where x <= 20"), 2);
    EXPECT_EQ(SortedRows("k"), (SQLRows{"11|7", "12|7", "1|10", "2|20", "3|30", "5|7"}));
    Change("drop table k");
  }
  EXPECT_GT(inserts, 0) << "the handler saw the inserts";
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], messages[1]);
  EXPECT_NE(messages[0].find("Record #3 was not imported"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Record #4 was not imported"), std::string::npos) << messages[0];
}

// The two ways INSERT ... SELECT writes: straight through the target table while nothing watches its
// records, and record by record through its insert state when an insert handler does. Each way's
// statement runs through run(), which tells the way; the handler counts the records it saw.
class InsertSelectWaysTest : public DataChangeTest {
 protected:
  template <typename Run>
  void BothWays(Run run) {
    for (bool handlers : {false, true}) {
      SCOPED_TRACE(handlers ? "record by record" : "straight through the table");
      if (handlers) {
        AddHandlers();
        database_->BeforeInsertRecord = [this](TSQLMemDataSet*, const AnsiString&,
                                               const TSQLMemArrayOfTSQLMemVariant&, bool&) { ++inserts; };
      }
      run(handlers);
    }
    EXPECT_GT(inserts, 0) << "the handler saw the inserts";
  }

  // Runs an INSERT ... SELECT; the text of its error ("" when it had none).
  std::string TryChange(const std::string& sql) {
    try {
      Change(sql.c_str());
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), SQLMemCode::SQLInsertExecuteInsertFromSelectFailed) << e.Message();
      return e.Message();
    }
    return "";
  }

  int inserts = 0;
};

// A value copied into a column of another type: what each column type makes of it, NULLs included, and
// the values it refuses (the row is written with NULL there and the statement reports the field).
TEST_F(InsertSelectWaysTest, ColumnsOfOtherTypesTakeTheSameValuesWhicheverWayTheRowsAreWritten) {
  Change("create table src (i integer, sm smallint, l largeint, f double, s varchar(10), w widevarchar(10), "
         "m memo, wm widememo, d date, b boolean, bl blob, n varchar(10))");
  Change("insert into src values (42, -7, 9000000000, 2.75, 'abcdefghij', 'wide', 'memo text', 'wide memo', "
         "todate('2024.01.03', 'yyyy.mm.dd'), true, 'bytes', '17')");
  Change("insert into src (i) values (null)");
  const struct {
    const char* column;  // the target's one column
    const char* source;  // the select list
    SQLRows rows;        // the target's rows afterwards, sorted (the second source row is all NULL)
    bool refused;        // the statement reports an error (and writes every row)
  } cases[] = {
      // Into a wider type, the ways that skip the insert state.
      {"double", "i", {"", "42"}, false},
      {"largeint", "i", {"", "42"}, false},
      {"integer", "sm", {"", "-7"}, false},
      {"double", "sm", {"", "-7"}, false},
      {"varchar(30)", "s", {"", "abcdefghij"}, false},
      {"memo", "s", {"", "abcdefghij"}, false},
      {"widememo", "w", {"", "wide"}, false},
      {"memo", "m", {"", "memo text"}, false},
      {"widememo", "wm", {"", "wide memo"}, false},
      {"blob", "bl", {"", "bytes"}, false},
      {"date", "d", {"", "1/3/2024"}, false},
      {"boolean", "b", {"", "True"}, false},
      // Conversions through the fields: a longer text is cut, a number out of range or a text that is
      // no number is refused, and with it its row (the first here, so the statement stores nothing).
      {"integer", "l", {}, true},
      {"integer", "f", {"", "3"}, false},
      {"varchar(4)", "s", {"", "abcd"}, false},
      {"varchar(10)", "m", {"", "memo text"}, false},
      {"widevarchar(20)", "s", {"", "abcdefghij"}, false},
      {"varchar(10)", "w", {"", "wide"}, false},
      {"varchar(20)", "i", {"", "42"}, false},
      {"varchar(20)", "f", {"", "2.75"}, false},
      {"integer", "n", {"", "17"}, false},
      {"integer", "s", {}, true},
      {"timestamp", "d", {"", "1/3/2024"}, false},
      {"varchar(20)", "d", {"", "1/3/2024"}, false},
      {"integer", "b", {"", "1"}, false},
      {"boolean", "i", {"", "True"}, false},
      {"smallint", "i", {"", "42"}, false},
      {"memo", "bl", {"", "bytes"}, false},
  };
  std::vector<std::vector<std::string>> messages(std::size(cases));
  BothWays([&](bool) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const auto& c = cases[k];
      SCOPED_TRACE(std::string(c.column) + " <- " + c.source);
      Change((std::string("create table dst (c ") + c.column + ")").c_str());
      const std::string message = TryChange(std::string("insert into dst select ") + c.source + " from src");
      EXPECT_EQ(!message.empty(), c.refused) << message;
      messages[k].push_back(message);
      EXPECT_EQ(SortedRows("dst"), c.rows);
      Change("drop table dst");
    }
  });
  for (std::size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(messages[k].front(), messages[k].back()) << cases[k].column << " <- " << cases[k].source;
}

// Columns the statement does not list take their defaults, an auto-increment column numbers the rows
// it is given no value for and keeps the values it is given, the same both ways.
TEST_F(InsertSelectWaysTest, DefaultsAndAutoIncrementsAreTheSameWhicheverWayTheRowsAreWritten) {
  BothWays([&](bool) {
    Change("create table a (id autoinc, x integer, y varchar(5) default 'dft', primary key (id))");
    EXPECT_EQ(Change("insert into a (x) select x from t"), 3);
    EXPECT_EQ(Change("insert into a (id, x, y) select id + 10, x, 'given' from t where id > 1"), 2);
    EXPECT_EQ(Change("insert into a (x) select x from u"), 1);
    // A given id past the sequence moves it, so the next generated one comes after every given one.
    EXPECT_EQ(SortedRows("a"),
              (SQLRows{"12|20|given", "13|30|given", "14|70|dft", "1|10|dft", "2|20|dft", "3|30|dft"}));
    Change("drop table a");
  });
}

// A change that moves a row within the index order the rows are read in still changes each row once,
// written by the table record by record and row by row.
TEST_F(DataChangeTest, UpdateChangesEachRowOnceWhateverTheIndexOrder) {
  AddIndex("t", "t_x", "x");
  for (bool handlers : {false, true}) {
    SCOPED_TRACE(handlers ? "row by row" : "record by record");
    if (handlers) AddHandlers();
    FillTable("t", kRows);
    EXPECT_EQ(Change("update t set x = x + 10"), 3);
    EXPECT_EQ(SortedRows("t"), (SQLRows{"1|20", "2|30", "3|40"}));
    EXPECT_EQ(Change("update t set x = x + 100 where x >= 0 order by x"), 3) << "the index serves the order";
    EXPECT_EQ(SortedRows("t"), (SQLRows{"1|120", "2|130", "3|140"}));
    EXPECT_EQ(Change("update t set x = x - 100 where x > 125"), 2);
    EXPECT_EQ(SortedRows("t"), (SQLRows{"1|120", "2|30", "3|40"}));
  }
  EXPECT_EQ(updates, 8);
}

// A NULL computed for a NOT NULL column is refused the same way whether the rows are written by the
// table or one by one, and the row keeps its value.
TEST_F(DataChangeTest, ANullForARequiredColumnIsRefusedTheSameBothWays) {
  std::vector<std::string> messages;
  for (bool handlers : {false, true}) {
    SCOPED_TRACE(handlers ? "row by row" : "record by record");
    if (handlers) AddHandlers();
    Change("create table nn (id integer, x integer not null)");
    Change("insert into nn (id, x) values (NULL, 1)");
    try {
      Change("update nn set x = x + id");
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      messages.push_back(e.Message());
    }
    EXPECT_EQ(SortedRows("nn"), SQLRows{"|1"});
    Change("drop table nn");
  }
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], messages[1]);
}

// A value the column cannot hold gets the same answer from UPDATE as from INSERT: refused with the
// same code and message (the row keeps its value), or stored the same way. UPDATE writes a constant
// straight through the table and, with record handlers, row by row; both ways must agree with INSERT.
TEST_F(DataChangeTest, UpdateStoresOrRefusesAValueExactlyAsInsertDoes) {
  const struct {
    const char* column;
    const char* value;
    const char* stored;  // what reads back; nullptr: the value is refused
  } cases[] = {
      {"smallint", "100000", nullptr},
      {"smallint", "-32769", nullptr},
      {"smallint", "-32768", "-32768"},
      {"smallint", "32767", "32767"},
      {"shortint", "200", nullptr},
      {"shortint", "-128", "-128"},
      {"byte", "256", nullptr},
      {"byte", "-1", nullptr},
      {"byte", "255", "255"},
      {"word", "65536", nullptr},
      {"word", "-1", nullptr},
      {"word", "65535", "65535"},
      {"integer", "3000000000", nullptr},
      {"integer", "-2147483648", "-2147483648"},
      {"largeint", "9000000000", "9000000000"},
      // A fraction into an integer column, and text longer than its column, as the field converts them.
      {"integer", "2.5", "2"},
      {"integer", "3.5", "4"},
      {"smallint", "40000.0", nullptr},
      {"varchar(3)", "'abcdef'", "abc"},
      {"char(2)", "'xyz'", "xy"},
  };
  for (bool handlers : {false, true}) {
    if (handlers) AddHandlers();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.column) + " = " + c.value + (handlers ? " (row by row)" : " (bulk)"));
      Change((std::string("create table n (id integer, v ") + c.column + ")").c_str());
      Change("insert into n (id) values (1)");
      const std::string insert = std::string("insert into n (id, v) values (2, ") + c.value + ")";
      const std::string update = std::string("update n set v = ") + c.value + " where id = 1";
      if (c.stored == nullptr) {
        const Refusal inserted = RefusalOf(insert.c_str());
        EXPECT_EQ(inserted.code, SQLMemCode::DataChange);
        const Refusal updated = RefusalOf(update.c_str());
        EXPECT_EQ(updated.code, inserted.code);
        EXPECT_EQ(updated.message, inserted.message);
        EXPECT_EQ(SortedRows("n"), SQLRows{"1|"});
      } else {
        EXPECT_EQ(Change(insert.c_str()), 1);
        EXPECT_EQ(Change(update.c_str()), 1);
        const std::string row = std::string("|") + c.stored;
        EXPECT_EQ(SortedRows("n"), (SQLRows{"1" + row, "2" + row}));
      }
      Change("drop table n");
    }
  }
}

// A value computed from the row that the column cannot hold stops the UPDATE at that row with INSERT's
// error; the rows changed before it keep their new values (a statement is not undone as a whole).
TEST_F(DataChangeTest, AComputedValueTheColumnCannotHoldStopsTheUpdateAtThatRow) {
  Change("create table n (id integer, v smallint, w integer, primary key pk (id))");
  Change("insert into n values (1, 10, 10); insert into n values (2, 300, 100000); insert into n values (3, 20, 20)");
  const std::string insertError = RefusalOf("insert into n (id, v) values (4, 300000)").message;
  const struct {
    const char* sql;
    SQLRows rows;
  } cases[] = {
      {"update n set v = v * 1000", {"1|10000|10", "2|300|100000", "3|20|20"}},
      {"update n set v = w", {"1|10|10", "2|300|100000", "3|20|20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // The same message but for the value named.
    const Refusal refused = RefusalOf(c.sql);
    EXPECT_EQ(refused.code, SQLMemCode::DataChange);
    const std::string& message = refused.message;
    EXPECT_EQ(message.substr(0, message.find(':')), insertError.substr(0, insertError.find(':')));
    EXPECT_EQ(TableRows("n"), c.rows);
    Change("update n set v = 10 where id = 1");
  }
}

// A row-by-row UPDATE (a memo value) stopped at its second row, whose filtered rows can no longer be
// brought in step: their WHERE divides by zero on the row the statement changed first, before the write
// and again at the cancel. The statement fails with that error, the first row keeps its change, and the
// rows' dataset, left in its edit, still gives back everything when it closes.
TEST_F(DataChangeTest, AnUpdateStoppedWhileItsRowsCannotBeFilteredGivesBackAllItTook) {
  Change("create table m (id integer, about memo, primary key pk (id))");
  Change("insert into m values (1, 'a'); insert into m values (2, 'b'); insert into m values (3, 'c')");
  const char* const update = "update m set id = 0, about = 'q' where id / id > 0";
  // The first attempt may leave what the tables keep for good; every later one gives back all it took.
  EXPECT_EQ(RefusalOf(update).code, SQLMemCode::VariantDivideDivisionError);
  Change("update m set id = 1, about = 'a' where id = 0");
  const Int64 before = MemoryManager().Allocated();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RefusalOf(update).code, SQLMemCode::VariantDivideDivisionError);
    EXPECT_EQ(SortedRows("m"), (SQLRows{"0|q", "2|b", "3|c"}));
    Change("update m set id = 1, about = 'a' where id = 0");
  }
  EXPECT_EQ(MemoryManager().Allocated(), before);
}

TEST_F(DataChangeTest, StatementsThatCannotChangeTheTableChangeNothing) {
  const struct {
    const char* sql;
    TSQLMemErrorCode code;
  } cases[] = {
      // Column and value lists of different lengths would put values into the wrong columns.
      {"insert into t (id) values (1, 2)", SQLMemCode::SQLInsert},
      {"insert into t (id, x) values (1)", SQLMemCode::SQLInsert},
      {"insert into t values (1, 2, 3)", SQLMemCode::SQLInsert},
      {"insert into t select id, x, x + 1 from u", SQLMemCode::SQLInsert},
      {"insert into t (x) select id, x from u", SQLMemCode::SQLInsert},
      {"insert into t value (1)", SQLMemCode::SQLInsertParseIntoExpected},
      {"insert t values (1)", SQLMemCode::SQLInsertParseIntoExpected},
      {"insert into t (id x) values (1)", SQLMemCode::SQLInsertParseTokenErrorColumnSeparator},
      {"delete t", SQLMemCode::SQLSelectParseFromExpected},
      {"update t x = 1", SQLMemCode::SQLUpdateParseSetExpected},
      {"update t set x 1", SQLMemCode::SQLUpdateParseTokenExpectedEquals},
      {"update t set x = 1 id = 2", SQLMemCode::SQLUpdateParseTokenExpectedComma},
      {"update t set nope = 1", SQLMemCode::SQLUpdateExecute},
      // Rows of several tables, or a copy (an order no index serves): the table itself is not the result.
      {"delete from t, u where t.id = u.id", SQLMemCode::DataChange},
      {"delete from t order by x", SQLMemCode::DataChange},
      {"update t set x = 1 where id > 0 order by x", SQLMemCode::DataChange},
      {"start work", SQLMemCode::StartTransactionParseTokenError},
      {"start", SQLMemCode::StartTransactionParseEndOfCommand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ExpectSQLError([&] { Change(c.sql); }, c.code, "");
    EXPECT_EQ(SortedRows("t"), (SQLRows{"1|10", "2|20", "3|30"}));
    EXPECT_EQ(SortedRows("u"), SQLRows{"7|70"});
  }
}

// Text and memo columns of the diary's table: values are written through the field's own form.
class DataChangeTextTest : public FiveDaysSQLTest {
 protected:
  Int64 Change(const char* sql, const std::vector<std::pair<const char*, const char*>>& params = {}) {
    TSQLMemLocalSQLProcessor& processor = Processor(sql, params);
    processor.Prepare();
    return processor.RowsTotal;
  }
};

TEST_F(DataChangeTextTest, TextAndMemoValuesAreWrittenWhole) {
  EXPECT_EQ(Change("insert into fans (ShortDateDay, Title, Text) values ('2024.01.06', :t, 'Fog, then ''sun''')",
                   {{"t", "Fig"}}),
            1);
  EXPECT_EQ(Run("select Title, Text from fans where ShortDateDay = '2024.01.06'"), SQLRows{"Fig|Fog, then 'sun'"});
  // A BLOB value makes the update go row by row.
  EXPECT_EQ(Change("update fans set Text = 'Hail' where Title < 'C'"), 2);
  EXPECT_EQ(Run("select Title, Text from fans where Text = 'Hail' order by Title"), (SQLRows{"Apple|Hail", "Banana|Hail"}));
  EXPECT_EQ(Change("update fans set Text = Title || '!' where Title = 'Date'"), 1);
  EXPECT_EQ(Run("select Text from fans where Title = 'Date'"), SQLRows{"Date!"});
  EXPECT_EQ(Change("delete from fans where Text = 'Hail'"), 2);
  EXPECT_EQ(Run("select Title from fans").size(), 4u);
}

// The query component reports what its data-changing statements changed, also with parameters.
TEST_F(DataChangeTextTest, TheQueryComponentCountsTheRowsItsStatementsChange) {
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName(kDataSetTestDatabase);
  const struct {
    const char* sql;
    const char* param;
    Integer rows;
  } cases[] = {
      {"update fans set Title = :p where Title < 'C'", "B", 2},
      {"insert into fans (ShortDateDay, Title) values (:p, 'New')", "2024.02.01", 1},
      {"delete from fans where Title = :p", "B", 2},
      {"delete from fans where Title = :p", "nothing", 0},
      {"start transaction; update fans set Text = :p; commit", "x", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    query.SQL().SetText(c.sql);
    query.ParamByName("p")->SetAsString(c.param);
    query.ExecuteSQL();
    EXPECT_EQ(query.RowsAffected(), c.rows);
  }
  EXPECT_EQ(Run("select Title, Text from fans order by Title"),
            (SQLRows{"Cherry|x", "Date|x", "Elder|x", "New|x"}));
}

}  // namespace

namespace {

bool MemoryDatabaseExists(const char* name) {
  TThreadList<TSQLMemDatabaseData>::Locked hold(DatabaseList());
  return FindDatabaseData(true, false, name, WideString()) != nullptr;
}

TEST_F(DataChangeTextTest, DatabasesAreCreatedAndDroppedButNeverUnderAnOpenTable) {
  for (const char* create : {"create database qx", "create database memory qx"}) {
    SCOPED_TRACE(create);
    Change(create);
    EXPECT_TRUE(MemoryDatabaseExists("qx"));
    Change("drop database memory qx");
    EXPECT_FALSE(MemoryDatabaseExists("qx"));
  }
  // The diary's table is open: its database stays, and the table still reads.
  TSQLMemTable table(nullptr);
  table.SetDatabaseName(kDataSetTestDatabase);
  table.SetTableName("fans");
  table.Open();
  const std::string drop = std::string("drop database memory ") + kDataSetTestDatabase;
  ExpectSQLError([&] { Change(drop.c_str()); }, SQLMemCode::DropDatabaseExecute, "");
  EXPECT_TRUE(MemoryDatabaseExists(kDataSetTestDatabase));
  EXPECT_EQ(RowsOf(table).size(), 5u);
  table.Close();
  const struct {
    const char* sql;
    TSQLMemErrorCode code;
  } errors[] = {
      {"drop database", SQLMemCode::DropDatabaseParseBlankSQLCommand},
      {"drop database ,", SQLMemCode::DropDatabaseParseNameExpected},
      {"drop database file", SQLMemCode::DropDatabaseParseFileNameExpected},
      {"drop database memory", SQLMemCode::DropDatabaseParseMemoryNameExpected},
      {"create database", SQLMemCode::CreateDatabaseParseBlankSQLCommand},
      {"create database ,", SQLMemCode::CreateDatabaseParseNameExpected},
      {"create database memory", SQLMemCode::CreateDatabaseParseMemoryNameExpected},
      {"create database file ;", SQLMemCode::CreateDatabaseParseFileNameExpected},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.sql);
    ExpectSQLError([&] { Change(e.sql); }, e.code, "");
  }
}

}  // namespace

namespace {

// DROP DATABASE run by a query component goes through the query's own database component: refused, with
// nothing changed, while a table of the database is open; otherwise the component lets the database go
// before it is freed, and a component of another database keeps its tables open.
TEST_F(DataChangeTextTest, TheQueryDropsItsOwnDatabaseOnlyWhenNoTableOfItIsOpen) {
  Change("create database memory qx");
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("qx");
  const auto run = [&query](const char* sql) {
    query.SQL().SetText(sql);
    query.ExecuteSQL();
  };
  run("create table days (id integer, t varchar(10)); insert into days values (1, 'a')");
  TSQLMemTable table(nullptr);
  table.SetDatabaseName("qx");
  table.SetTableName("days");
  table.Open();
  ASSERT_EQ(query.Database(), nullptr) << "the query holds its database only while it runs";
  ExpectSQLError([&] { run("drop database memory qx"); }, SQLMemCode::DropDatabaseExecute, "");
  EXPECT_TRUE(MemoryDatabaseExists("qx"));
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(RowsOf(table), SQLRows{"1|a"});
  table.Close();
  run("drop database memory qx");
  EXPECT_FALSE(MemoryDatabaseExists("qx"));

  // A query of the diary's database drops another one; the diary's open table stays open and reads.
  query.SetDatabaseName(kDataSetTestDatabase);
  run("create database memory qx");
  EXPECT_TRUE(MemoryDatabaseExists("qx"));
  TSQLMemTable diary(nullptr);
  diary.SetDatabaseName(kDataSetTestDatabase);
  diary.SetTableName("fans");
  diary.Open();
  run("drop database memory qx");
  EXPECT_FALSE(MemoryDatabaseExists("qx"));
  ASSERT_TRUE(diary.Active());
  EXPECT_EQ(RowsOf(diary).size(), 5u);
  ExpectSQLError([&] { run(("drop database memory " + AnsiString(kDataSetTestDatabase)).c_str()); },
                 SQLMemCode::DropDatabaseExecute, "");
  EXPECT_EQ(RowsOf(diary).size(), 5u);
}

}  // namespace

// The DDL grammar: what a CREATE TABLE's column list makes of types, sizes, auto-increment and column
// options, keys and foreign keys, as the table component reads the table back; and every parse error of
// the DDL statements with the token, line and column it names.
#include "engine/sql/SQLMemDDLTableManipulation.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemDDLTable.h"
#include "engine/sql/SQLMemLocalSQLProcessor.h"
#include "tests/engine/sql/DDLTestSupport.h"
#include "vcl/rtl/DateUtils.h"

namespace {

// A fixture that adds nothing to DDLTest: every test below uses its helpers to run statements,
// read a table's columns, indexes and foreign keys back as text, open the table, insert rows and
// build a statement context.
class DDLGrammarTest : public DDLTest {};

// Each case makes a one-column table, reads its column back as "name TYPE size" and drops it.
// Aliases fold onto one shown name: DOUBLE shows as FLOAT, CLOB as MEMO, BIT and BOOLEAN as
// LOGICAL, and a type written without a size shows size 0.
TEST_F(DDLGrammarTest, TypeNamesGiveTheirFieldTypesAndSizes) {
  // Every spelling of a type, shown by the first name the type map has for it.
  const struct {
    // The spelling written after the column name in CREATE TABLE, size included.
    const char* type;
    // The expected text after "x ": the type's first name in the type map, then its size.
    const char* shown;
  } cases[] = {
      {"CHAR(5)", "CHAR 5"},           {"FIXEDCHAR(2)", "CHAR 2"},      {"VARCHAR(20)", "STRING 20"},
      {"STRING(3)", "STRING 3"},       {"varchar2(4)", "STRING 4"},     {"WIDECHAR(6)", "WIDECHAR 6"},
      {"WIDESTRING(7)", "WIDESTRING 7"}, {"WIDEVARCHAR(8)", "WIDESTRING 8"}, {"SHORTINT", "SIGNEDINT8 0"},
      {"SMALLINT", "SIGNEDINT16 0"},   {"INTEGER", "INTEGER 0"},        {"SIGNEDINT32", "INTEGER 0"},
      {"LARGEINT", "SIGNEDINT64 0"},   {"INT64", "SIGNEDINT64 0"},      {"BYTE", "UNSIGNEDINT8 0"},
      {"WORD", "UNSIGNEDINT16 0"},     {"CARDINAL", "UNSIGNEDINT32 0"}, {"AUTOINC", "AUTOINC 0"},
      {"AUTOINCLARGEINT", "AUTOINCLARGEINT 0"}, {"SINGLE", "SINGLE 0"}, {"FLOAT", "FLOAT 0"},
      {"DOUBLE", "FLOAT 0"},           {"EXTENDED", "EXTENDED 0"},      {"BOOLEAN", "LOGICAL 0"},
      {"BIT", "LOGICAL 0"},            {"MONEY", "CURRENCY 0"},         {"DATE", "DATE 0"},
      {"TIME", "TIME 0"},              {"DATETIME", "DATETIME 0"},      {"TIMESTAMP", "TIMESTAMP 0"},
      {"BYTES(8)", "BYTES 8"},         {"VARBYTES(9)", "VARBYTES 9"},   {"BLOB", "BLOB 0"},
      {"GRAPHIC", "GRAPHIC 0"},        {"CLOB", "MEMO 0"},              {"FORMATTEDMEMO", "FORMATTEDMEMO 0"},
      {"WIDECLOB", "WIDEMEMO 0"},
  };
  // Every case reuses the table name t, so the table is dropped at the end of each pass before the
  // next case makes it again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The std::string temporary lives until the end of the full expression, so the pointer from
    // c_str() stays valid for the whole Run call.
    Run(("CREATE TABLE t (x " + std::string(c.type) + ")").c_str());
    EXPECT_EQ(Columns("t"), SchemaLines{"x " + std::string(c.shown)});
    Run("DROP TABLE t");
  }
}

// The id column's definition is read straight from the opened table, so the sequence fields are
// checked as stored, not as shown text. Plain AUTOINC and AUTOINC(INTEGER) give the same defaults:
// increment 1, initial 0, minimum 0, maximum INT64_MAX, not cycled. The fifth case shows that a
// later NOMAXVALUE, NOMINVALUE or NOCYCLED undoes the option before it, and that the width keyword
// may come last. The hexadecimal 0x10 is read as 16.
TEST_F(DDLGrammarTest, AutoIncrementOptionsPickTheWidthAndTheSequence) {
  const struct {
    const char* type;
    Byte fieldType;
    // Expected sequence settings, compared one by one with the stored definition.
    Int64 increment, initialValue, minSequence, maxSequence;
    bool cycled;
  } cases[] = {
      {"AUTOINC", sftAutoInc, 1, 0, 0, INT64_MAX, false},
      {"AUTOINC(INTEGER)", sftAutoInc, 1, 0, 0, INT64_MAX, false},
      {"AUTOINC(LARGEINT)", sftAutoIncLargeInt, 1, 0, 0, INT64_MAX, false},
      {"AUTOINC(SIGNEDINT16, INCREMENT 5, INITIALVALUE 100, MINVALUE 1, MAXVALUE 1000, CYCLED)", sftAutoIncSmallInt,
       5, 100, 1, 1000, true},
      {"AUTOINC(MAXVALUE 9, NOMAXVALUE, MINVALUE 3, NOMINVALUE, CYCLED, NOCYCLED, BYTE)", sftAutoIncByte, 1, 0, 0,
       INT64_MAX, false},
      {"AUTOINC(AUTOINCWORD)", sftAutoIncWord, 1, 0, 0, INT64_MAX, false},
      {"AUTOINCCARDINAL(INCREMENT 0x10)", sftAutoIncCardinal, 16, 0, 0, INT64_MAX, false},
      // A descending sequence: the minus sign goes with the number.
      {"AUTOINCLARGEINT(INCREMENT -1, INITIALVALUE 0, MINVALUE -100)", sftAutoIncLargeInt, -1, 0, -100,
       INT64_MAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Run(("CREATE TABLE t (id " + std::string(c.type) + ", n INTEGER)").c_str());
    // The id column is declared first, so it is definition 0; n only makes sure the list continues
    // past the AUTOINC options.
    WithTable("t", [&](TSQLMemTable& table) {
      const TSQLMemAdvFieldDef& def = *table.AdvFieldDefs()[0];
      EXPECT_EQ(def.FieldType, c.fieldType);
      EXPECT_EQ(def.Increment, c.increment);
      EXPECT_EQ(def.InitialValue, c.initialValue);
      EXPECT_EQ(def.MinSequence, c.minSequence);
      EXPECT_EQ(def.MaxSequence, c.maxSequence);
      EXPECT_EQ(def.Cycled, c.cycled);
    });
    Run("DROP TABLE t");
  }
}

// Traced through the expected lines: FOO after b's default is skipped; c's default 1 + 2 * 3 is
// stored as 7, so multiplication binds first; d's later NULL cancels NOT NULL, so no NOT NULL is
// shown; e's DEFAULT NULL leaves no default while its NOT NULL holds.
TEST_F(DDLGrammarTest, ColumnOptionsReachTheColumns) {
  // Unknown words among the options are passed over; the last of NULL / NOT NULL wins.
  Run("CREATE TABLE t (a INTEGER NOT NULL, b VARCHAR(10) DEFAULT 'abc' FOO, c INTEGER DEFAULT 1 + 2 * 3 NULL, "
      "d INTEGER NOT NULL NULL, e LARGEINT DEFAULT NULL NOT NULL, f DOUBLE DEFAULT 7, g INTEGER DEFAULT '12')");
  // An expected line shows the type, its size, NOT NULL when set and DEFAULT with the stored
  // value; the null default of e shows nothing.
  EXPECT_EQ(Columns("t"), (SchemaLines{"a INTEGER 0 NOT NULL", "b STRING 10 DEFAULT abc", "c INTEGER 0 DEFAULT 7",
                                       "d INTEGER 0", "e SIGNEDINT64 0 NOT NULL", "f FLOAT 0 DEFAULT 7",
                                       "g INTEGER 0 DEFAULT 12"}));
  // Definitions 5 and 6 are the columns f and g, counted from 0 in declaration order.
  WithTable("t", [](TSQLMemTable& table) {
    // The default takes the column's type as the statement is read.
    EXPECT_EQ(table.AdvFieldDefs()[5]->DefaultValue.DataType(), edtDouble);
    // The quoted '12' of g is kept as an integer because g is an INTEGER column, just as f's
    // integer 7 became a double.
    EXPECT_EQ(table.AdvFieldDefs()[6]->DefaultValue.DataType(), edtInteger);
  });
}

// Column limits and blob storage options are read back from the stored definitions. The algorithm
// name is matched whatever its case, since the lower-case "bzip" is accepted, and "none" stores 0.
TEST_F(DDLGrammarTest, LimitsAndBlobOptionsReachTheColumns) {
  // Columns in order: a, b and c at indexes 0 to 2, then the blob columns m, n and o at 3 to 5.
  Run("CREATE TABLE t (a INTEGER MINVALUE 1 MAXVALUE 10, b INTEGER MINVALUE -5 NOMAXVALUE, c INTEGER NOMINVALUE, "
      "m BLOB BLOBBLOCKSIZE 4096 BLOBCOMPRESSIONALGORITHM ZLIB BLOBCOMPRESSIONMODE 5, "
      "n MEMO BLOBCOMPRESSIONALGORITHM bzip, o BLOB BLOBCOMPRESSIONALGORITHM none)");
  // NOMAXVALUE and NOMINVALUE store a null limit rather than a number, which is what IsNull
  // checks.
  WithTable("t", [](TSQLMemTable& table) {
    const TSQLMemAdvFieldDefs& defs = table.AdvFieldDefs();
    // Limits are read as 64-bit integers whatever the column's own width.
    EXPECT_EQ(defs[0]->MinValue.GetAsLargeInt(), 1);
    EXPECT_EQ(defs[0]->MaxValue.GetAsLargeInt(), 10);
    EXPECT_EQ(defs[1]->MinValue.GetAsLargeInt(), -5);
    EXPECT_TRUE(defs[1]->MaxValue.IsNull());
    EXPECT_TRUE(defs[2]->MinValue.IsNull());
    // Definition 3 is m, the only column that sets a block size and a compression mode.
    EXPECT_EQ(defs[3]->BlobBlockSize, 4096);
    EXPECT_EQ(defs[3]->BlobCompressionAlgorithm, 1);
    EXPECT_EQ(defs[3]->BlobCompressionMode, 5);
    // Definition 4 is the MEMO column n; a compression algorithm is accepted on a MEMO as well as
    // on a BLOB.
    EXPECT_EQ(defs[4]->BlobCompressionAlgorithm, 2);
    // Definition 5 is o, whose algorithm "none" stores 0.
    EXPECT_EQ(defs[5]->BlobCompressionAlgorithm, 0);
  });
  // The limits hold: a value outside them is refused.
  EXPECT_NO_THROW(Insert("t", {{"1", "-5", "0"}}));
  // 11 is past a's MAXVALUE 10. The row gives values only for a, b and c, so the blob columns play
  // no part in the check.
  EXPECT_THROW(Insert("t", {{"11", "0", "0"}}), Exception);
  // -6 is below b's MINVALUE -5, while a = 5 sits inside its range.
  EXPECT_THROW(Insert("t", {{"5", "-6", "0"}}), Exception);
}

// The clock hook makes CURRENT_DATE predictable. The default is taken when CREATE TABLE is read,
// under the first hook, so a later change of the clock no longer reaches it.
TEST_F(DDLGrammarTest, DefaultIsEvaluatedOnceWhenTheStatementIsRead) {
  // SetClockHook hands back the hook it replaced; this guard keeps that hook and puts it back when
  // the test ends, so later tests get the clock they had before.
  struct RestoreClock {
    TClockHook previous;
    ~RestoreClock() { SetClockHook(previous); }
  } restore{SetClockHook([] { return EncodeDateTime(2024, 3, 15, 12, 0, 0, 0); })};
  Run("CREATE TABLE t (a INTEGER, d DATE DEFAULT CURRENT_DATE)");
  // The hook is swapped only after the table exists, so a default worked out at insert time would
  // show the second day, not the first.
  SetClockHook([] { return EncodeDate(2025, 1, 1); });
  // Only a is given; d takes its default.
  Insert("t", {{"1"}});
  WithTable("t", [](TSQLMemTable& table) {
    // Both the stored default and the inserted row hold the first hook's day with its noon
    // dropped, since the column is a DATE.
    EXPECT_EQ(table.AdvFieldDefs()[1]->DefaultValue.GetAsDate(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(table.Fields()[1]->AsDateTime(), EncodeDate(2024, 3, 15));
  });
}

// An expected index line reads name|fields|descending fields|case-insensitive fields|flags, with P
// for primary, U for unique and D when the index is descending. A key with no name gets a made-up
// one such as C_PK$a* or C_Unique$b*, built from the key's fields.
TEST_F(DDLGrammarTest, KeysMakeIndexes) {
  const struct {
    const char* sql;
    // Every index the table holds, in order, as the Indexes helper writes them.
    SchemaLines indexes;
  } cases[] = {
      {"CREATE TABLE t (a INTEGER PRIMARY KEY, b VARCHAR(20) UNIQUE)",
       {"C_PK$a*|a|||PU", "C_Unique$b*|b|||U"}},
      // The key's fields are joined by ","; the table component reads both.
      {"CREATE TABLE t (a INTEGER, b VARCHAR(5), PRIMARY KEY (a DESC, b NOCASE))", {"C_PK$a$b*|a;b|a|b|PU"}},
      {"CREATE TABLE t (a INTEGER, b VARCHAR(5), PRIMARY KEY pk (b DESC ASC CASE NOCASE, a))", {"pk|b;a||b|PU"}},
      {"CREATE TABLE t (a INTEGER PRIMARY DESC, b INTEGER UNIQUE, c INTEGER UNIQUE)",
       {"C_PK$a*|a|||PUD", "C_Unique$b*|b|||U", "C_Unique$c*|c|||U"}},
      {"CREATE TABLE t (a INTEGER, PRIMARY (a))", {"C_PK$a*|a|||PU"}},
  };
  // Each statement makes t from scratch, and the table is dropped after the check so the next case
  // can use the name again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Run(c.sql);
    EXPECT_EQ(Indexes("t"), c.indexes);
    Run("DROP TABLE t");
  }
}

// The parent p is made once and kept; only the child t is dropped after each case. A foreign-key
// line holds the key's name, its fields, the table it references and three numbers, which change
// with the MATCH clause and the ON DELETE and ON UPDATE actions as the cases show.
TEST_F(DDLGrammarTest, ForeignKeysKeepTheirMatchAndActions) {
  Run("CREATE TABLE p (id INTEGER PRIMARY KEY, id2 INTEGER)");
  const struct {
    // The foreign-key clause placed after the column a in CREATE TABLE t.
    const char* key;
    // The line the ForeignKeys helper is expected to give for that key.
    const char* shown;
  } cases[] = {
      {"FOREIGN KEY fk (a) REFERENCES p", "fk|a|p|0|0|0"},
      {"FOREIGN KEY fk (a) REFERENCES p MATCH FULL ON DELETE CASCADE", "fk|a|p|1|1|0"},
      {"FOREIGN KEY fk (a) REFERENCES p MATCH PARTIAL ON UPDATE SET NULL ON DELETE SET DEFAULT", "fk|a|p|2|3|2"},
      {"FOREIGN KEY fk (a) REFERENCES p ON DELETE NO ACTION ON UPDATE CASCADE", "fk|a|p|0|4|1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Run(("CREATE TABLE t (a INTEGER, " + std::string(c.key) + ")").c_str());
    EXPECT_EQ(ForeignKeys("t"), SchemaLines{c.shown});
    // t references p, and it is dropped with CASCADE while p stays for the next case.
    Run("DROP TABLE t CASCADE");
  }
  // A key over two columns lists them with ";".
  Run("CREATE TABLE q (x INTEGER, y INTEGER, PRIMARY KEY (x, y))");
  Run("CREATE TABLE t (a INTEGER, b INTEGER, FOREIGN KEY (a, b) REFERENCES q)");
  WithTable("t", [](TSQLMemTable& table) {
    // ASSERT stops the lambda before Items(0) is read when no key was stored.
    ASSERT_EQ(table.ForeignKeyDefs().Count(), 1);
    EXPECT_EQ(table.ForeignKeyDefs().Items(0)->Fields, "a;b");
  });
}

// Every case is run through ExpectSQLErrors, which checks the code and the message. Columns count
// from 1; in "CREATE TABLE t a INTEGER", CREATE takes 1 to 6, TABLE 8 to 12, t 14 and a 16, which
// is the column named. An end-of-command error gives the position of the last token read: for
// "CREATE TABLE t" that is t at column 14.
TEST_F(DDLGrammarTest, ParseErrorsNameTheirTokenLineAndColumn) {
  // A statement that ends inside an open parenthesis stops the lexer first (30059), so the ends of a
  // column's options are reached only through an unknown token.
  const SQLErrorCase cases[] = {
      {"CREATE TABLE", SQLMemCode::DDLCreateTableParseBlankSQLCommand,
       "Blank SQL command"},
      {"CREATE TABLE t a INTEGER", SQLMemCode::DDLTokenExpected,
       "Token '(' expected, but 'a' found at line 1, column 16"},
      {"CREATE TABLE t", SQLMemCode::UnexpectedEndOfCommand,
       "Unexpected end of SQL command found at line 1, column 14"},
      {"CREATE TABLE t (1 INTEGER)", SQLMemCode::DDLFieldNameExpected,
       "Field name expected, but '1' found at line 1, column 17"},
      {"CREATE TABLE t (a)", SQLMemCode::DDLTableManipulationParseColumnDefinitionFieldTypeExpected,
       "Field type expected, but ')' found at line 1, column 18"},
      {"CREATE TABLE t (a NUMBER)", SQLMemCode::DDLTableManipulationParseColumnDefinitionUnknownFieldType,
       "Unknown field type 'NUMBER' at line 1, column 19"},
      {"CREATE TABLE t (id AUTOINC(INTEGER, INCREMENT 5, INITIALVALUE 100), n VARCHAR)",
       SQLMemCode::DDLTableManipulationParseTypeArgumentsOpenParenExpected,
       "'(' symbol expected, but ')' found at line 1, column 78"},
      {"CREATE TABLE t (n VARCHAR(x))", SQLMemCode::DDLTableManipulationParseTypeArgumentsDecimalConstantExpected,
       "Decimal constant expected, but 'x' found at line 1, column 27"},
      {"CREATE TABLE t (n VARCHAR(5 6))", SQLMemCode::DDLTableManipulationParseTypeArgumentsCloseParenOrCommaExpected,
       "')' or ',' symbol expected, but '6' found at line 1, column 29"},
      {"CREATE TABLE t (id AUTOINC(INCREMENT x))", SQLMemCode::DDLTableManipulationReadInt64IntegerExpected,
       "Integer expected, but 'x' found at line 1, column 38"},
      {"CREATE TABLE t (id AUTOINC(INCREMENT 99999999999999999999))", SQLMemCode::DDLTableManipulationIntegerExpected,
       "Integer expected, but '99999999999999999999' found at line 1, column 38"},
      {"CREATE TABLE t (id AUTOINC(DOUBLE))", SQLMemCode::DDLTableManipulationParseAutoIncOptionsUnsupportedAutoincType,
       "Unsupported Autoinc DataType (DOUBLE) found at line 1, column 28"},
      {"CREATE TABLE t (id AUTOINCWORD(SMALLINT))", SQLMemCode::DDLTableManipulationParseAutoIncOptionsUnexpectedToken,
       "Unexpected token 'SMALLINT' found at line 1, column 32"},
      {"CREATE TABLE t (a INTEGER NOT 5)", SQLMemCode::DDLTableManipulationParseColumnOptionsEndOfCommand,
       "Unexpected end of SQL command found at line 1, column 31"},
      {"CREATE TABLE t (a INTEGER NOT UNIQUE)", SQLMemCode::DDLTableManipulationParseColumnOptionsNullKeywordExpected,
       "'NULL' expected (for NOT NULL), but 'UNIQUE' found at line 1, column 31"},
      {"CREATE TABLE t (a INTEGER DEFAULT 1 DEFAULT 2)",
       SQLMemCode::DDLTableManipulationParseDefaultDefaultDeclaredTwice,
       "default value for column 'a' declared twice"},
      {"CREATE TABLE t (a INTEGER FOO 5)", SQLMemCode::DDLTableManipulationCloseParenOrCommaExpected,
       "')' or ',' symbol expected, but '5' found at line 1, column 31"},
      {"CREATE TABLE t (a INTEGER NULL 5)", SQLMemCode::DDLTableManipulationCloseParenOrCommaExpected,
       "')' or ',' symbol expected, but '5' found at line 1, column 32"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY a)", SQLMemCode::DDLTableManipulationParsePrimaryKeyOpenParenExpected,
       "'(' symbol expected, but ')' found at line 1, column 41"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (1))", SQLMemCode::DDLTableManipulationParsePrimaryKeyFieldNameExpected,
       "Field name expected, but '1' found at line 1, column 41"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (a b))",
       SQLMemCode::DDLTableManipulationParsePrimaryKeyCloseParenOrCommaExpected,
       "')' or ',' symbol expected, but 'b' found at line 1, column 43"},
      {"CREATE TABLE t (a INTEGER, FOREIGN (a) REFERENCES p)",
       SQLMemCode::DDLTableManipulationParseForeignKeyKeyExpected,
       "Token 'KEY' expected, but '(' found at line 1, column 36"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY fk 1)", SQLMemCode::DDLTableManipulationParseForeignKeyOpenParenExpected,
       "'(' symbol expected, but '1' found at line 1, column 43"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (1))", SQLMemCode::DDLTableManipulationParseForeignKeyFieldNameExpected,
       "Field name expected, but '1' found at line 1, column 41"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a b))",
       SQLMemCode::DDLTableManipulationParseForeignKeyCloseParenOrCommaExpected,
       "')' or ',' symbol expected, but 'b' found at line 1, column 43"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) p)",
       SQLMemCode::DDLTableManipulationParseForeignKeyReferencesExpected,
       "Token 'REFERENCES' expected, but 'p' found at line 1, column 44"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) REFERENCES 1)",
       SQLMemCode::DDLTableManipulationParseForeignKeyTableNameExpected,
       "Table name expected, but '1' found at line 1, column 55"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) REFERENCES p MATCH SIMPLE)",
       SQLMemCode::DDLTableManipulationParseForeignKeyTokenExpected,
       "Token 'FULL or PARTIAL' expected, but 'SIMPLE' found at line 1, column 63"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) REFERENCES p ON INSERT CASCADE)",
       SQLMemCode::DDLTableManipulationParseForeignKeyParseReferentialActionFirst,
       "Token 'UPDATE or DELETE' expected, but 'INSERT' found at line 1, column 60"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) REFERENCES p ON DELETE CASCADE ON DELETE CASCADE)",
       SQLMemCode::DDLTableManipulationParseForeignKeyParseReferentialActionSecond,
       "Token 'UPDATE or DELETE' expected, but 'DELETE' found at line 1, column 78"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) REFERENCES p ON DELETE RESTRICT)",
       SQLMemCode::DDLTableManipulationParseReferentialActionTokenExpectedAction,
       "Token 'CASCADE or SET or NO' expected, but 'RESTRICT' found at line 1, column 67"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) REFERENCES p ON UPDATE SET ZERO)",
       SQLMemCode::DDLTableManipulationParseReferentialActionTokenExpectedAfterSet,
       "Token 'NULL or DEFAULT' expected, but 'ZERO' found at line 1, column 71"},
      {"CREATE TABLE t (a INTEGER, FOREIGN KEY (a) REFERENCES p ON UPDATE NO WAY)",
       SQLMemCode::DDLTableManipulationParseReferentialActionActionExpected,
       "Token 'ACTION' expected, but 'WAY' found at line 1, column 70"},
      {"CREATE TABLE t (a INTEGER) x", SQLMemCode::DDLTableManipulationParseUnexpectedToken,
       "Unexpected token 'x' found at line 1, column 28"},
      {"ALTER TABLE t ADD PRIMARY", SQLMemCode::DDLTableManipulationParseEndOfCommand,
       "Unexpected end of SQL command found at line 1, column 19"},
      {"ALTER TABLE t ADD PRIMARY KEY pk", SQLMemCode::DDLTableManipulationParseEndOfCommand,
       "Unexpected end of SQL command found at line 1, column 31"},
      {"DROP TABLE", SQLMemCode::DDLDropTableParseBlankSQLCommand,
       "Blank SQL command"},
      {"DROP TABLE t x", SQLMemCode::DDLTableManipulationParseUnexpectedToken,
       "Unexpected token 'x' found at line 1, column 14"},
      {"ALTER TABLE", SQLMemCode::DDLAlterTableParseBlankSQLCommand,
       "Blank SQL command"},
      {"ALTER TABLE t", SQLMemCode::UnexpectedEndOfCommand,
       "Unexpected end of SQL command found at line 1, column 13"},
      {"ALTER TABLE t ADD COLUMN c INTEGER", SQLMemCode::DDLTokenExpected,
       "Token '(' expected, but 'c' found at line 1, column 26"},
      {"ALTER TABLE t CREATE c", SQLMemCode::DDLAlterTableParseAlterationAddDropAlterExpectedUnknownKeyword,
       "ADD, DROP or ALTER keyword expected, but 'CREATE' found at line 1, column 15"},
      {"ALTER TABLE t 5", SQLMemCode::DDLAlterTableParseAlterationAddDropAlterExpectedNoKeyword,
       "ADD, DROP or ALTER keyword expected, but '5' found at line 1, column 15"},
      {"ALTER TABLE t MODIFY c INTEGER", SQLMemCode::DDLTokenExpected,
       "Token '(' expected, but 'c' found at line 1, column 22"},
      {"ALTER TABLE t ADD (PRIMARY KEY (a) x)", SQLMemCode::DDLTokenExpected,
       "Token ')' expected, but 'x' found at line 1, column 36"},
      {"ALTER TABLE t DROP a,", SQLMemCode::UnexpectedEndOfCommand,
       "Unexpected end of SQL command found at line 1, column 21"},
      {"ALTER TABLE t DROP a, 5", SQLMemCode::SQLCommandParseNameListUnexpectedToken,
       "Unexpected token '5' found at line 1, column 23"},
      {"ALTER TABLE t DROP CONSTRAINT 5", SQLMemCode::DDLAlterTableParseDropConstraintNameExpected,
       "Constraint name expected, but '5' found at line 1, column 31"},
      {"ALTER TABLE t DROP CONSTRAINT c FORCE", SQLMemCode::DDLAlterTableParseDropTokenExpected,
       "Token 'CASCADE or RESTRICT' expected, but 'FORCE' found at line 1, column 33"},
      {"ALTER TABLE t RENAME COLUMN a b", SQLMemCode::DDLAlterTableParseRenameToExpected,
       "Token 'TO' expected, but 'b' found at line 1, column 31"},
      {"ALTER TABLE t ADD (c INTEGER) x", SQLMemCode::DDLTableManipulationParseUnexpectedToken,
       "Unexpected token 'x' found at line 1, column 31"},
      {"RENAME TABLE", SQLMemCode::DDLRenameTableParseBlankSQLCommand,
       "Blank SQL command"},
      {"RENAME a b", SQLMemCode::DDLRenameTableParseToExpected,
       "Token 'TO' expected, but 'b' found at line 1, column 10"},
      {"RENAME a TO 5", SQLMemCode::DDLTableTableNameExpected,
       "Table name expected, but '5' found at line 1, column 13"},
      {"CREATE INDEX", SQLMemCode::DDLCreateIndexParseBlankSQLCommand,
       "Blank SQL command"},
      {"CREATE UNIQUE", SQLMemCode::DDLCreateIndexParseBlankSQLCommand,
       "Blank SQL command"},
      {"CREATE UNIQUE TABLE t", SQLMemCode::DDLCreateIndexParseIndexKeywordExpectedOtherKeyword,
       "'INDEX' keyword expected, but 'TABLE' found at line 1, column 15"},
      {"CREATE UNIQUE x", SQLMemCode::DDLCreateIndexParseIndexKeywordExpectedNoKeyword,
       "'INDEX' keyword expected, but 'x' found at line 1, column 15"},
      {"CREATE INDEX IF EXISTS i", SQLMemCode::DDLCreateIndexParseNotKeywordExpectedOtherKeyword,
       "'NOT' keyword expected, but 'EXISTS' found at line 1, column 17"},
      {"CREATE INDEX IF x", SQLMemCode::DDLCreateIndexParseNotKeywordExpectedNoKeyword,
       "'NOT' keyword expected, but 'x' found at line 1, column 17"},
      {"CREATE INDEX IF NOT NULL", SQLMemCode::DDLCreateIndexParseExistsKeywordExpectedOtherKeyword,
       "'EXISTS' keyword expected, but 'NULL' found at line 1, column 21"},
      {"CREATE INDEX IF NOT x", SQLMemCode::DDLCreateIndexParseExistsKeywordExpectedNoKeyword,
       "'EXISTS' keyword expected, but 'x' found at line 1, column 21"},
      {"CREATE INDEX ON fans", SQLMemCode::DDLIndexNameExpected,
       "index name expected, but 'ON' found at line 1, column 14"},
      {"CREATE INDEX i IN fans", SQLMemCode::DDLCreateIndexParseOnKeywordExpectedOtherKeyword,
       "'ON' keyword expected, but 'IN' found at line 1, column 16"},
      {"CREATE INDEX i fans", SQLMemCode::DDLCreateIndexParseOnKeywordExpectedNoKeyword,
       "'ON' keyword expected, but 'fans' found at line 1, column 16"},
      {"CREATE INDEX i ON 5", SQLMemCode::DDLCreateIndexParseTableNameExpected,
       "Table name expected, but '5' found at line 1, column 19"},
      {"CREATE INDEX i ON MEMORY 5", SQLMemCode::DDLIndexTableNameExpected,
       "Table name expected, but '5' found at line 1, column 26"},
      {"CREATE INDEX i ON fans Title", SQLMemCode::DDLCreateIndexParseOpenParenExpected,
       "'(' symbol expected, but 'Title' found at line 1, column 24"},
      {"CREATE INDEX i ON fans (5)", SQLMemCode::DDLCreateIndexParseFieldNameExpected,
       "Field name expected, but '5' found at line 1, column 25"},
      {"CREATE INDEX i ON fans (PASSWORD x)", SQLMemCode::DDLCreateIndexParseQuotedPasswordExpected,
       "Quoted password expected (for PASSWORD \"passwordData\"), but 'x' found at line 1, column 34"},
      {"CREATE INDEX i ON fans (PASSWORD 'x' y)", SQLMemCode::DDLCreateIndexParseCloseParenOrCommaExpected,
       "')' or ',' symbol expected, but 'y' found at line 1, column 38"},
      {"CREATE INDEX i ON fans (Title y)", SQLMemCode::DDLCreateIndexParseCloseParenOrCommaExpected,
       "')' or ',' symbol expected, but 'y' found at line 1, column 31"},
      {"DROP INDEX", SQLMemCode::DDLDropIndexParseEndOfCommandAfterIndex,
       "Unexpected end of SQL command found at line 1, column 6"},
      {"DROP INDEX IF", SQLMemCode::DDLDropIndexParseEndOfCommandAfterOption,
       "Unexpected end of SQL command found at line 1, column 12"},
      {"DROP INDEX IF NOT", SQLMemCode::DDLDropIndexParseExistsKeywordExpectedOtherKeyword,
       "'EXISTS' keyword expected, but 'NOT' found at line 1, column 15"},
      {"DROP INDEX IF x", SQLMemCode::DDLDropIndexParseExistsKeywordExpectedNoKeyword,
       "'EXISTS' keyword expected, but 'x' found at line 1, column 15"},
      {"DROP INDEX MEMORY 5", SQLMemCode::DDLDropIndexParseTableNameExpected,
       "Table name expected, but '5' found at line 1, column 19"},
      {"DROP INDEX fans", SQLMemCode::DDLDropIndexParseEndOfCommandAfterTableName,
       "Unexpected end of SQL command found at line 1, column 12"},
      {"DROP INDEX fans i", SQLMemCode::DDLDropIndexParseTokenExpected,
       "Token '.' expected, but 'i' found at line 1, column 17"},
      {"DROP INDEX fans.", SQLMemCode::DDLDropIndexParseEndOfCommandAfterDot,
       "Unexpected end of SQL command found at line 1, column 16"},
      {"DROP INDEX fans.i PASSWORD x", SQLMemCode::DDLDropIndexParseQuotedPasswordExpected,
       "Quoted password expected (for PASSWORD \"passwordData\"), but 'x' found at line 1, column 28"},
  };
  // The lambda captures by reference so it can call the fixture's Run for each case's text.
  ExpectSQLErrors(cases, [&](const char* sql) { Run(sql); });
  // Nothing was made along the way.
  EXPECT_FALSE(TableExists("t"));
}

// SetTokenCount cuts the token list, so the parser sees the command end after the kept tokens and
// reports where the last kept token starts. For "CREATE TABLE t (a INTEGER NULL)" with 6 tokens
// kept, parsing stops after INTEGER, which starts at column 19.
TEST_F(DDLGrammarTest, StatementsEndingInsideTheirListsNameTheLastToken) {
  // The lexer refuses a text whose parentheses stay open, so these ends are made by cutting the
  // statement's tokens after a complete text was read.
  const struct {
    const char* sql;
    // How many tokens of the statement are left for the parser; for the first case, 8 keeps CREATE
    // through INCREMENT, which starts at column 28.
    Integer keep;  // tokens kept
    TSQLMemErrorCode code;
    // The position that ends the expected message, written after its shared opening words.
    const char* at;
  } cases[] = {
      {"CREATE TABLE t (id AUTOINC(INCREMENT 5))", 8, SQLMemCode::DDLTableManipulationParseAutoIncOptionsEndOfCommand,
       "line 1, column 28"},
      {"CREATE TABLE t (a INTEGER NOT NULL)", 7, SQLMemCode::DDLTableManipulationParseColumnOptionsEndOfCommand,
       "line 1, column 27"},
      {"CREATE TABLE t (a INTEGER DEFAULT 1)", 7, SQLMemCode::DDLTableManipulationParseDefaultEndOfCommand,
       "line 1, column 27"},
      {"CREATE TABLE t (a INTEGER MAXVALUE 1)", 7, SQLMemCode::DDLTableManipulationParseColumnOptionsRead,
       "line 1, column 27"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (a))", 11, SQLMemCode::DDLTableManipulationParseEndOfCommand,
       "line 1, column 41"},
      {"CREATE TABLE t (a INTEGER NULL)", 6, SQLMemCode::UnexpectedEndOfCommand, "line 1, column 19"},
      {"CREATE INDEX i ON t (a, b)", 7, SQLMemCode::DDLCreateIndexParseEndOfCommand, "line 1, column 22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // The lexer has to read a complete statement first; the cut comes afterwards.
    TSQLMemLexer lexer(c.sql, nullptr);
    ASSERT_TRUE(lexer.NextStatement());
    lexer.SetTokenCount(c.keep);
    const TSQLMemSQLContext context = Context();
    // The error is raised while the command is built and parsed, before anything would run, so no
    // table is made.
    ExpectSQLError([&] { CreateSQLCommand(lexer, context); }, c.code,
                   std::string("Unexpected end of SQL command found at ") + c.at);
  }
}

// Before the table component reads the definitions back, the primary key's fields are joined by
// commas; the Indexes lines earlier show them joined by semicolons once the table holds them.
TEST_F(DDLGrammarTest, ThePrimaryKeysFieldsAreJoinedByCommas) {
  // The component's definitions as CREATE TABLE hands them over, before the engine reads them back.
  class TExposedCreateTable : public TSQLMemDDLCreateTable {
   public:
    using TSQLMemDDLCreateTable::TSQLMemDDLCreateTable;
    using TSQLMemDDLCreateTable::AddPrimaryKeyIndex;
  };
  // Field c has neither DESC nor NOCASE, so it appears only in the full field list.
  TSQLMemLexer lexer("CREATE TABLE t (a INTEGER, b VARCHAR(5), c INTEGER, PRIMARY KEY (a DESC, b NOCASE, c))",
                     nullptr);
  ASSERT_TRUE(lexer.NextStatement());
  // One token is taken from the statement before the command object is built directly on the
  // lexer.
  TToken table;
  lexer.NextToken(table);
  const TSQLMemSQLContext context = Context();
  // The exposed subclass keeps the base constructors and makes AddPrimaryKeyIndex callable from
  // the test.
  TExposedCreateTable command(lexer, context);
  command.Parse();
  TSQLMemTable component(nullptr);
  command.AddPrimaryKeyIndex(component, true);
  // The same single definition is expected both in IndexDefs and in IndexDefsCopy.
  for (const TIndexDefs* defs : {&component.IndexDefs(), &component.IndexDefsCopy()}) {
    ASSERT_EQ(defs->Count(), 1);
    EXPECT_EQ(defs->Items(0)->Fields(), "a,b,c");
    // Only a was marked DESC, and only b was marked NOCASE on the line after.
    EXPECT_EQ(defs->Items(0)->DescFields(), "a");
    EXPECT_EQ(defs->Items(0)->CaseInsFields(), "b");
    EXPECT_TRUE(defs->Items(0)->Options().Contains(ixPrimary));
  }
}

TEST_F(DDLGrammarTest, PositionsCountFromTheStatementStart) {
  ExpectSQLError([&] { Run("CREATE TABLE a (x INTEGER);\nCREATE TABLE b (\n  x INTEGER,\n  y NUMBER)"); },
                 SQLMemCode::DDLTableManipulationParseColumnDefinitionUnknownFieldType,
                 "Unknown field type 'NUMBER' at line 4, column 5");
  // The first statement was run before the second one failed, and its table stays.
  EXPECT_TRUE(TableExists("a"));
}

}  // namespace

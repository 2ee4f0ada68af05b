// The ground of the tests that run statements through the query component on "MEMORY", as the diary
// does: the fixture's people, cities and visits made anew before each test and dropped after it, and
// the runners that read a result, count a change or catch a refusal.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemExcept.h"
#include "tests/engine/sql/MemorySQLFixture.h"
#include "tests/engine/sql/SQLTestSupport.h"

class MemoryQueryTest : public SQLStatementTest {
 protected:
  void SetUp() override {
    SQLStatementTest::SetUp();
    memory_sql::ResetFixture();
  }
  void TearDown() override {
    memory_sql::DropAllTables();
    SQLStatementTest::TearDown();
  }

  // The rows of a query's result.
  static SQLRows Select(const std::string& sql) {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText(sql);
    query.Open();
    SQLRows rows = RowsOf(query);
    query.Close();
    return rows;
  }

  // Runs a statement without a result; the rows it changed.
  static int Change(const std::string& sql) {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText(sql);
    query.ExecuteSQL();
    return query.RowsAffected();
  }

  // The error a statement is refused with: its code and message. Any other exception fails the test.
  static std::pair<Integer, std::string> Refusal(const std::string& sql) {
    try {
      memory_sql::RunText(sql);
    } catch (const ESQLMemException& e) {
      return {e.NativeError(), e.Message()};
    }
    ADD_FAILURE() << "not refused: " << sql.substr(0, 120);
    return {0, {}};
  }
};

// The ground of the tests over one small table of numbered rows on "MEMORY", beside MemoryQueryTest's
// own tables: the table made anew before each test (and dropped with the others after it), and the
// query component over "MEMORY" that the tests open on it, made as the diary makes one.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/dataset/SQLMemQuery.h"
#include "tests/engine/sql/MemoryQueryTest.h"

class NumberedTableTest : public MemoryQueryTest {
 public:
  // A closed query component on "MEMORY" with the text sql.
  static std::unique_ptr<TSQLMemQuery> NewQuery(const std::string& sql) {
    auto query = std::make_unique<TSQLMemQuery>(nullptr);
    query->SetDatabaseName("MEMORY");
    query->SQL().SetText(sql);
    return query;
  }

 protected:
  // Creates table `name` of `columns` and inserts its rows for id 1 to rows, row(id) giving a row's values.
  static void MakeNumberedTable(const std::string& name, const std::string& columns, int rows,
                                const std::function<std::string(int id)>& row) {
    memory_sql::RunText("create table " + name + " (" + columns + ")");
    for (int id = 1; id <= rows; ++id) Change("insert into " + name + " values (" + row(id) + ")");
  }
};

// The ground of the SQL fuzz target and of the statement generator's test: a few tables in the engine's
// in-memory database "MEMORY" (integer, text, memo, date and double columns; primary keys, plain,
// descending, case-insensitive, compound and unique indexes; some NULLs), made anew through the query
// component before each run, and a runner that puts a text through the query component as the diary
// does: a statement with a result is opened and read row by row, any other is executed.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "vcl/db/Fields.h"

namespace memory_sql {

inline TSQLMemDatabaseData& MemoryDatabase() { return *FindDatabaseData(true, false, "MEMORY", WideString()); }

// The fixture's text: one statement per line. Dates are written through TODATE with a pattern so that
// they do not depend on the date format of the machine.
inline constexpr char kFixture[] =
    "create table people (id integer, name varchar(20), born date, note memo, city integer, weight double,"
    " primary key (id))\n"
    "create index peopleName on people (name)\n"
    "create index peopleBorn on people (born desc, id)\n"
    "create table cities (id integer, title varchar(30), founded date, about memo, primary key (id))\n"
    "create unique index citiesTitle on cities (title nocase)\n"
    "create table visits (person integer, city integer, visited date, remark varchar(40), spent integer)\n"
    "create index visitsDay on visits (person, visited)\n"
    "insert into cities values (1, 'Pecs', todate('1009.01.01', 'yyyy.mm.dd'), 'old town')\n"
    "insert into cities values (2, 'Gyor', todate('1271.05.12', 'yyyy.mm.dd'), null)\n"
    "insert into cities values (3, 'Szeged', null, 'river side')\n"
    "insert into cities values (4, 'budapest', todate('1873.11.17', 'yyyy.mm.dd'), 'capital')\n"
    "insert into people values (1, 'ann', todate('1990.02.14', 'yyyy.mm.dd'), 'likes tea', 1, 61.5)\n"
    "insert into people values (2, 'Bob', todate('1985.07.01', 'yyyy.mm.dd'), null, 2, 80)\n"
    "insert into people values (3, 'cid', null, 'no birthday', 1, null)\n"
    "insert into people values (4, 'dora', todate('2001.12.31', 'yyyy.mm.dd'), '', null, 55.25)\n"
    "insert into people values (5, 'eve', todate('1990.02.14', 'yyyy.mm.dd'), 'twin of nobody', 3, 70)\n"
    "insert into people values (6, null, todate('1979.09.09', 'yyyy.mm.dd'), 'nameless', 4, 90.75)\n"
    "insert into visits values (1, 2, todate('2024.01.05', 'yyyy.mm.dd'), 'rain', 120)\n"
    "insert into visits values (1, 3, todate('2024.03.10', 'yyyy.mm.dd'), null, 40)\n"
    "insert into visits values (2, 1, todate('2023.12.24', 'yyyy.mm.dd'), 'family', 300)\n"
    "insert into visits values (3, 4, null, 'undated', null)\n"
    "insert into visits values (5, 4, todate('2024.03.10', 'yyyy.mm.dd'), 'work', 75)\n"
    "insert into visits values (5, 4, todate('2024.03.11', 'yyyy.mm.dd'), 'work', 75)\n"
    "insert into visits values (9, 9, todate('2022.06.30', 'yyyy.mm.dd'), 'nobody', 10)\n";

// Raised by opening a query whose text ran without giving a result.
inline constexpr TSQLMemErrorCode kRanWithoutResult = SQLMemCode::DataSetOpenCursorErrorCreatingTableHandle;

// Runs one text through a query on "MEMORY" and returns the number of result rows read (0 for a
// statement without a result). Errors of the engine and of the component layer reach the caller; a
// result that gives another number of rows read backwards raises std::logic_error.
inline int RunText(std::string_view text) {
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("MEMORY");
  query.SQL().SetText(text);
  int rows = 0;
  try {
    query.Open();
  } catch (const ESQLMemException& e) {
    // The text ran but its last statement gives no result: the query has no cursor to open.
    if (e.NativeError() == kRanWithoutResult) return rows;
    throw;
  }
  for (query.First(); !query.Eof(); query.Next()) {
    for (int i = 0; i < query.FieldCount(); ++i) (void)query.Fields()[i]->AsString();
    ++rows;
  }
  // Backwards too: a result cursor read from its end must give the same rows.
  int back = 0;
  for (query.Last(); !query.Bof(); query.Prior()) ++back;
  if (back != rows) {
    throw std::logic_error(std::to_string(rows) + " rows read forwards, " + std::to_string(back) + " backwards");
  }
  query.Close();
  return rows;
}

// Drops every table of "MEMORY", whatever made it.
inline void DropAllTables() { MemoryDatabase().FreeAllTables(); }

// "MEMORY" holds exactly the fixture's tables with their rows.
inline void ResetFixture() {
  DropAllTables();
  std::string_view rest = kFixture;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    RunText(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

}  // namespace memory_sql

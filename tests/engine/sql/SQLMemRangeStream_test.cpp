// A read-only range over an index (its bounds handed to the table's cursor as key conditions) streams
// its rows from the index: reading it forward or backward builds no view of the records it holds, and
// its rows are those a filter of every row gives, in the result's order. A question that needs the
// positions of the rows (the record count, a record number) builds the view then and answers as before;
// a write by another component while the result is read leaves the result its rows at open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemWorkCounters.h"
#include "tests/engine/sql/MemoryQueryTest.h"

namespace {

// One row of the table r as the test made it.
struct Row {
  int id;
  std::optional<int> code;  // duplicates, NULL every tenth row, not in the rows' order
  int seq;                  // ascending: its index holds the rows in their order
  int amount;               // a descending index
  std::string name;         // no index
};

class RangeStreamTest : public MemoryQueryTest {
 protected:
  void SetUp() override {
    MemoryQueryTest::SetUp();
    MakeTable();
  }

  void MakeTable() {
    rows_.clear();
    memory_sql::RunText(
        "create table r (id integer, code integer, seq integer, amount integer, name varchar(10), primary key (id))");
    Change("create index rcode on r (code)");
    Change("create index ramount on r (amount desc)");
    for (int id = 1; id <= 30; ++id) {
      Row row{id, id % 10 == 0 ? std::nullopt : std::optional<int>(id * 7 % 11), id * 2, id * 13 % 17,
              "n" + std::to_string(id)};
      rows_.push_back(row);
      Change("insert into r values (" + std::to_string(id) + ", " + (row.code ? std::to_string(*row.code) : "null") +
             ", " + std::to_string(row.seq) + ", " + std::to_string(row.amount) + ", '" + row.name + "')");
    }
    // Made over the rows there: the index learns its order by looking.
    Change("create index rseq on r (seq)");
  }

  static TSQLMemWorkCounters Now() { return WorkCounters(); }

  std::vector<Row> rows_;
};

std::string Text(const Row& row, const std::string& columns) {
  return columns == "id" ? std::to_string(row.id) : std::to_string(*row.code) + "|" + std::to_string(row.id);
}

TEST_F(RangeStreamTest, ARangeOverAnIndexStreamsTheRowsAFilterOfEveryRowGives) {
  enum class Order { Natural, Code, AmountDesc };
  const struct {
    const char* where;
    std::function<bool(const Row&)> holds;
    Order order;
    bool streams;  // false: a view is built as before
  } cases[] = {
      {"id >= 5 and id < 12", [](const Row& r) { return r.id >= 5 && r.id < 12; }, Order::Natural, true},
      {"id > 5 and id <= 12", [](const Row& r) { return r.id > 5 && r.id <= 12; }, Order::Natural, true},
      {"id between 7 and 7", [](const Row& r) { return r.id == 7; }, Order::Natural, true},
      {"id between 12 and 5", [](const Row&) { return false; }, Order::Natural, true},
      {"id >= 25 and id < 100", [](const Row& r) { return r.id >= 25; }, Order::Natural, true},
      {"id > -5 and id < 3", [](const Row& r) { return r.id < 3; }, Order::Natural, true},
      {"id > 40", [](const Row&) { return false; }, Order::Natural, true},
      {"id < 4", [](const Row& r) { return r.id < 4; }, Order::Natural, true},
      {"id >= 28", [](const Row& r) { return r.id >= 28; }, Order::Natural, true},
      {"id >= 5 and id < 20 and name <> 'n7' and name not like '%9'",
       [](const Row& r) { return r.id >= 5 && r.id < 20 && r.name != "n7" && r.name.back() != '9'; }, Order::Natural,
       true},
      // Bounds on two indexes: the view chooses the one that drives.
      {"id >= 5 and id < 20 and amount > 3",
       [](const Row& r) { return r.id >= 5 && r.id < 20 && r.amount > 3; }, Order::Natural, false},
      {"seq >= 12 and seq <= 25", [](const Row& r) { return r.seq >= 12 && r.seq <= 25; }, Order::Natural, true},
      {"seq between 8 and 8 and id <> 13", [](const Row& r) { return r.seq == 8 && r.id != 13; }, Order::Natural,
       true},
      {"code >= 2 and code < 6 order by code", [](const Row& r) { return r.code && *r.code >= 2 && *r.code < 6; },
       Order::Code, true},
      {"code between 3 and 3 order by code", [](const Row& r) { return r.code == 3; }, Order::Code, true},
      {"code < 3 order by code", [](const Row& r) { return r.code && *r.code < 3; }, Order::Code, true},
      {"code > 8 and name > 'n2' order by code", [](const Row& r) { return r.code && *r.code > 8 && r.name > "n2"; },
       Order::Code, true},
      {"amount >= 4 and amount < 9 order by amount desc", [](const Row& r) { return r.amount >= 4 && r.amount < 9; },
       Order::AmountDesc, true},
      {"amount > 14 order by amount desc", [](const Row& r) { return r.amount > 14; }, Order::AmountDesc, true},
      // The index does not hold the rows in their order.
      {"code >= 2 and code < 6", [](const Row& r) { return r.code && *r.code >= 2 && *r.code < 6; }, Order::Natural,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    std::vector<Row> expected;
    for (const Row& row : rows_)
      if (c.holds(row)) expected.push_back(row);
    auto key = [&c](const Row& r) { return c.order == Order::Code ? *r.code : c.order == Order::AmountDesc ? -r.amount : 0; };
    // An index holds the rows of one key latest first.
    if (c.order != Order::Natural)
      std::sort(expected.begin(), expected.end(),
                [&key](const Row& a, const Row& b) { return key(a) != key(b) ? key(a) < key(b) : a.id > b.id; });
    const std::string columns = c.order == Order::Code ? "code, id" : "id";
    SQLRows forward, backward;
    for (const Row& row : expected) forward.push_back(Text(row, c.order == Order::Code ? "code" : "id"));
    backward.assign(forward.rbegin(), forward.rend());

    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText("select " + columns + " from r where " + c.where);
    const TSQLMemWorkCounters before = Now();
    query.Open();
    EXPECT_EQ(RowsOf(query), forward);
    SQLRows read;
    for (query.Last(); !query.Bof(); query.Prior()) {
      read.push_back(query.Fields()[0]->AsString());
      for (int i = 1; i < query.FieldCount(); ++i) read.back() += "|" + query.Fields()[i]->AsString();
    }
    EXPECT_EQ(read, backward);
    EXPECT_EQ(Now().FilterViewsBuilt - before.FilterViewsBuilt, c.streams ? 0 : 1);
    // The positions are asked for: the view is built now, and answers as before.
    EXPECT_EQ(query.RecordCount(), static_cast<int>(expected.size()));
    if (!expected.empty()) {
      query.First();
      query.MoveBy(static_cast<int>(expected.size()) / 2);
      EXPECT_EQ(query.RecNo(), static_cast<int>(expected.size()) / 2 + 1);
      EXPECT_EQ(query.Fields()[query.FieldCount() - 1]->AsInteger(), expected[expected.size() / 2].id);
    }
    query.Close();
  }
}

// A kept range (its bounds parameters) read while another component writes the table: the rows read
// after the write are those of the result at its open, as for the same text answered by a copy.
TEST_F(RangeStreamTest, AWriteWhileTheRangeIsReadLeavesTheResultItsRowsAtOpen) {
  const std::vector<std::function<void()>> writes = {
      [] { Change("insert into r values (31, 1, 10, 1, 'n31')"); },
      [] { Change("update r set name = 'changed' where id = 9"); },
      [] { Change("update r set id = 40 where id = 10"); },
      [] { Change("delete from r where id = 11"); },
  };
  for (std::size_t w = 0; w < writes.size(); ++w) {
    SCOPED_TRACE(w);
    Change("drop table r");
    MakeTable();
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText("select id, name from r where id >= :lo and id < :hi");
    SQLRows rows;
    for (int run = 0; run < 2; ++run) {  // the second run is the kept one
      query.ParamByName("lo")->SetAsInteger(6);
      query.ParamByName("hi")->SetAsInteger(13);
      const TSQLMemWorkCounters before = Now();
      query.Open();
      rows.clear();
      query.First();
      for (int i = 0; i < 2; ++i, query.Next()) rows.push_back(query.Fields()[0]->AsString() + "|" + query.Fields()[1]->AsString());
      EXPECT_EQ(Now().FilterViewsBuilt - before.FilterViewsBuilt, 0);
      if (run == 1) writes[w]();
      for (; !query.Eof(); query.Next()) rows.push_back(query.Fields()[0]->AsString() + "|" + query.Fields()[1]->AsString());
      if (run == 0) query.Close();
    }
    EXPECT_EQ(rows, (SQLRows{"6|n6", "7|n7", "8|n8", "9|n9", "10|n10", "11|n11", "12|n12"}));
    EXPECT_EQ(query.RecordCount(), 7);
    query.Close();
  }
}

}  // namespace

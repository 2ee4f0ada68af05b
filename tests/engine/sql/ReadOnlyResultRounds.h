// Random rounds over open read-only results: a result of one of the shapes the diary and programs use
// (a point, a range, a scan, a text filter, IN and scalar sub-queries over another table, ORDER BY, a
// join, joins streamed to the query, a FROM sub-query),
// kept or fresh, read to some depth (none, one row, several, past its end, back before its start),
// then one change of its table or of the sub-query's table by a statement, a table component, a bulk
// statement, EMPTY, ALTER, DROP, RENAME, a load over it or a save, while the result's handlers count,
// refuse or raise. After the change the result must read exactly as at open: its current row and
// ends, its record number, then every row from its first. No change may be refused.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemTable.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Variant.h"

namespace read_only_rounds {

struct Outcome {
  int rounds = 0;
  int differences = 0;
  int refusals = 0;
  std::string firstDifference;
};

inline constexpr int kRows = 12;

inline void MakeTables(int indexForm) {
  memory_sql::RunText("drop table k; drop table k2; drop table o");
  memory_sql::RunText(indexForm == 1 ? "create table k (id integer primary key, name varchar(10), grp integer)"
                                     : "create table k (id integer, name varchar(10), grp integer)");
  if (indexForm == 2) memory_sql::RunText("create index k_name on k (name)");
  for (int id = 1; id <= kRows; ++id)
    memory_sql::RunText("insert into k values (" + std::to_string(id) + ", 'n" + std::to_string(id) + "', " +
                        std::to_string(id % 3) + ")");
  memory_sql::RunText("create table o (x integer)");
  for (const int x : {2, 5, 7}) memory_sql::RunText("insert into o values (" + std::to_string(x) + ")");
}

inline void Run(const std::string& sql) {
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("MEMORY");
  query.SQL().SetText(sql);
  query.ExecuteSQL();
}

inline void WithTable(const char* name, const std::function<void(TSQLMemTable&)>& use) {
  TSQLMemTable table(nullptr);
  table.SetDatabaseName("MEMORY");
  table.SetTableName(name);
  use(table);
}

inline std::string RowText(TDataSet& query) {
  return std::string(query.FieldByName("id")->AsString()) + "|" + std::string(query.FieldByName("name")->AsString());
}

// What a reader sees where the result stands: its ends, its record number and its current row.
inline std::string Place(TSQLMemQuery& query) {
  std::string place = std::string(query.Bof() ? "bof " : "") + (query.Eof() ? "eof " : "");
  if (!query.IsEmpty()) place += "#" + std::to_string(query.RecNo()) + " " + RowText(query);
  return place;
}

inline std::vector<std::string> AllRows(TSQLMemQuery& query) {
  std::vector<std::string> rows;
  for (query.First(); !query.Eof(); query.Next()) rows.push_back(RowText(query));
  return rows;
}

inline Outcome RunRounds(unsigned seed, int rounds) {
  const std::vector<std::string> shapes = {
      "select id, name from k where id = 5",
      "select id, name from k where id >= 3 and id <= 9",
      "select id, name from k where grp = 1",
      "select id, name from k where name like 'n1%'",
      "select id, name from k where id in (select x from o)",
      "select id, name from k where id > (select min(x) from o)",
      "select id, name from k where id > 1 order by name desc",
      "select k.id, k.name from k, o where k.id = o.x",
      // Joins that stream their rows to the query: a point join and a self join over a range.
      "select a.id, a.name from k a join k b on b.id = a.id where a.id = 5",
      "select a.id, a.name from k a join k b on b.grp = a.grp where a.id >= 3 and a.id <= 5",
      "select id, name from (select id, name from k where id > 2) t where id < 10",
  };
  TMemoryStream saved;
  const std::vector<std::pair<const char*, std::function<void()>>> writers = {
      {"insert", [] { Run("insert into k values (50, 'n50', 1)"); }},
      {"update", [] { Run("update k set name = 'zz' where id = 5 or id = 4"); }},
      {"delete", [] { Run("delete from k where id = 5 or id = 10"); }},
      {"bulk update", [] { Run("update k set grp = 1, name = 'b'"); }},
      {"bulk delete", [] { Run("delete from k"); }},
      {"component insert",
       [] {
         WithTable("k", [](TSQLMemTable& t) {
           t.Open();
           t.Append();
           t.FieldByName("id")->SetAsInteger(60);
           t.FieldByName("name")->SetAsString("n1x");
           t.FieldByName("grp")->SetAsInteger(1);
           t.Post();
         });
       }},
      {"component edit",
       [] {
         WithTable("k", [](TSQLMemTable& t) {
           t.Open();
           if (!t.Locate("id", Variant(7), {})) return;
           t.Edit();
           t.FieldByName("name")->SetAsString("e7");
           t.Post();
         });
       }},
      {"component delete",
       [] {
         WithTable("k", [](TSQLMemTable& t) {
           t.Open();
           if (t.Locate("id", Variant(5), {})) t.Delete();
         });
       }},
      {"EMPTY", [] { WithTable("k", [](TSQLMemTable& t) { t.EmptyTable(); }); }},
      {"ALTER", [] { Run("alter table k add (extra integer)"); }},
      {"DROP", [] { Run("drop table k"); }},
      {"RENAME", [] { Run("rename table k to k2"); }},
      {"component rename", [] { WithTable("k", [](TSQLMemTable& t) { t.RenameTable("k2"); }); }},
      {"load",
       [&saved] {
         saved.SetPosition(0);
         WithTable("k", [&saved](TSQLMemTable& t) { t.LoadFromStream(saved); });
       }},
      {"save",
       [] {
         TMemoryStream out;
         WithTable("k", [&out](TSQLMemTable& t) { t.SaveToStream(out, 0, 0, 0); });
       }},
      {"sub-query table insert", [] { Run("insert into o values (1); insert into o values (9)"); }},
      {"sub-query table delete", [] { Run("delete from o where x = 2 or x = 7"); }},
  };
  const std::vector<std::pair<const char*, std::function<void(TSQLMemQuery&)>>> handlers = {
      {"none", [](TSQLMemQuery&) {}},
      {"BeforeClose refuses", [](TSQLMemQuery& q) { q.BeforeClose = [](TDataSet*) { throw EAbort("kept open"); }; }},
      {"AfterOpen raises", [](TSQLMemQuery& q) { q.AfterOpen = [](TDataSet*) { throw Exception("after open"); }; }},
      {"AfterScroll raises",
       [](TSQLMemQuery& q) { q.AfterScroll = [](TDataSet*) { throw Exception("after scroll"); }; }},
  };
  std::mt19937 random(seed);
  const auto pick = [&random](std::size_t count) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
  };
  Outcome outcome;
  for (int round = 0; round < rounds; ++round) {
    const int indexForm = static_cast<int>(pick(3));
    const std::size_t shape = pick(shapes.size());
    const bool kept = pick(2) == 1;
    const int depth = static_cast<int>(pick(5));  // 0, 1, several, past the end, back before the start
    const std::size_t writer = pick(writers.size());
    const std::size_t handler = pick(handlers.size());
    MakeTables(indexForm);
    saved.Clear();
    WithTable("k", [&saved](TSQLMemTable& t) { t.SaveToStream(saved, 0, 0, 0); });
    std::string text = shapes[shape];
    // A parameter makes the statement a kept one; its value leaves the rows as they are.
    if (kept) text.insert(text.find(" where ") + 7, "id > :n and ");
    auto query = std::make_unique<TSQLMemQuery>(nullptr);
    query->SetDatabaseName("MEMORY");
    query->SQL().SetText(text);
    if (kept) {
      query->ParamByName("n")->SetAsInteger(-1000);
      query->Open();
      query->Close();
    }
    query->Open();
    const std::vector<std::string> atOpen = AllRows(*query);
    query->First();
    switch (depth) {
      case 1: query->Next(); break;
      case 2: query->MoveBy(3); break;
      case 3: query->Last(); query->Next(); break;
      case 4: query->Last(); query->First(); query->Prior(); break;
      default: break;
    }
    const std::string placeBefore = Place(*query);
    handlers[handler].second(*query);
    try {
      writers[writer].second();
    } catch (const Exception& e) {
      ++outcome.refusals;
      if (outcome.firstDifference.empty())
        outcome.firstDifference = std::string("refused: ") + writers[writer].first + ": " + e.Message();
    }
    query->BeforeClose = nullptr;
    query->AfterOpen = nullptr;
    query->AfterScroll = nullptr;
    const std::string placeAfter = Place(*query);
    const std::vector<std::string> rowsAfter = AllRows(*query);
    const int count = query->RecordCount();
    if (placeAfter != placeBefore || rowsAfter != atOpen || count != static_cast<int>(atOpen.size())) {
      ++outcome.differences;
      if (outcome.firstDifference.empty())
        outcome.firstDifference = "round " + std::to_string(round) + ": " + text + (kept ? " (kept)" : " (fresh)") +
                                  ", depth " + std::to_string(depth) + ", " + writers[writer].first + ", " +
                                  handlers[handler].first + ": place " + placeBefore + " -> " + placeAfter +
                                  ", rows " + std::to_string(atOpen.size()) + " -> " + std::to_string(rowsAfter.size());
    }
    query.reset();
    ++outcome.rounds;
  }
  memory_sql::RunText("drop table k; drop table k2; drop table o");
  return outcome;
}

// Runs the rounds and expects no difference and no refusal; prints the seed and the counts.
inline void ExpectRoundsAlike(unsigned seed, int rounds) {
  const Outcome outcome = RunRounds(seed, rounds);
  std::printf("read-only result rounds, seed %u: %d rounds, %d differences, %d refused changes\n", seed,
              outcome.rounds, outcome.differences, outcome.refusals);
  EXPECT_EQ(outcome.rounds, rounds);
  EXPECT_EQ(outcome.differences, 0) << "seed " << seed << ", first: " << outcome.firstDifference;
  EXPECT_EQ(outcome.refusals, 0) << "seed " << seed << ", first: " << outcome.firstDifference;
}

}  // namespace read_only_rounds

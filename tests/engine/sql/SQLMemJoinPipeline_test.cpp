// Joins hand their rows on one at a time: a chain of joins writes only the statement's result, and the
// point join seeks its driving row and its lookup row once each. A join at the top of a query
// component's statement hands its rows to the query the same way, writing no result table; whatever a
// stream cannot answer (a move back, Last, a count, a search, a bookmark, a filter, a grid's window)
// answers as on a written result, and a writer of a table the join reads, between the open and the
// reading, changes none of the rows the open result shows. The work counters say which path was
// taken; every answer equals the same join over tables without indexes written in another order, or
// nested loops over the same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "tests/engine/sql/SQLTestSupport.h"
#include "tests/engine/sql/ThreeRowWindow.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Variant.h"

namespace {

class JoinPipelineTest : public SQLStatementTest {
 protected:
  // The counters' growth over what counted did.
  template <typename F>
  static TSQLMemWorkCounters Growth(F&& counted) {
    const TSQLMemWorkCounters before = WorkCounters();
    counted();
    const TSQLMemWorkCounters& after = WorkCounters();
    return {after.ResultTables - before.ResultTables, after.RowsCopied - before.RowsCopied,
            after.FilterViewsBuilt - before.FilterViewsBuilt, after.RecordsInViews - before.RecordsInViews,
            after.FilteredSeeks - before.FilteredSeeks};
  }

  // items (ID, Code, Name, Amount) of 100 rows, row id pointing by its Code at row id % 100 + 1, with
  // an index on each of ID (unique) and Code: enough rows that a lookup seeks its key rather than
  // reading the table into a hash.
  void MakeItems() {
    std::vector<TextRow> rows;
    for (int id = 1; id <= 100; ++id)
      rows.push_back(
          {std::to_string(id), std::to_string(id % 100 + 1), "n" + std::to_string(id), std::to_string(10 * id)});
    CreateTable("items", {{"ID", sftInteger}, {"Code", sftInteger}, {"Name", sftVarchar, 10}, {"Amount", sftInteger}},
                rows);
    Run("create unique index items_id on items (ID)");
    Run("create index items_code on items (Code)");
  }
};

TEST_F(JoinPipelineTest, ThePointJoinSeeksItsDrivingRowAndItsLookupOnce) {
  MakeItems();
  TSQLMemQuery kept(nullptr);
  kept.SetDatabaseName(kDataSetTestDatabase);
  kept.SQL().SetText("select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID = :id");
  TParam* id = kept.ParamByName("id");
  kept.Prepare();
  const struct {
    int id;
    SQLRows rows;
  } runs[] = {{1, {"1|n1|20"}}, {100, {"100|n100|10"}}, {0, {}}, {37, {"37|n37|380"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.id);
    id->SetAsInteger(run.id);
    SQLRows rows;
    const TSQLMemWorkCounters grown = Growth([&] {
      kept.Open();
      rows = RowsOf(kept);
      kept.Close();
    });
    EXPECT_EQ(rows, run.rows);
    // The driving row is sought once and its lookup once; a driving view that holds no row is sought
    // twice by its dataset (its first move and the filling of its buffers), and nothing is looked up.
    EXPECT_EQ(grown.FilteredSeeks, 2);
  }
}

// A kept join's reruns read its tables as its plan found them: each table shows the columns it showed
// (its projection is not compared again), and a WHERE that sought by key hands the new values to the
// keys found before (no condition is taken apart again). A NULL is a value of another type: its run
// and the next integer's build their trees anew (a NULL goes into no key; the filter answers it).
// Every run answers as the same statement written with the value in its text.
TEST_F(JoinPipelineTest, AKeptJoinsRerunsReadTheirTablesAsThePlanFoundThem) {
  MakeItems();
  struct Step {
    const char* id;
    const char* hi;
    Int64 compared;  // projections compared
    Int64 taken;     // conditions taken apart into keys
  };
  const struct {
    const char* sql;
    std::vector<Step> steps;
  } cases[] = {
      {"select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID = :id",
       {{"1", "0", 2, 1}, {"100", "0", 0, 0}, {"null", "0", 2, 0}, {"37", "0", 2, 1}, {"0", "0", 0, 0}}},
      // Both sides seek by key: the lookup walks its own range for every driving row.
      {"select a.ID, b.ID, b.Amount from items a join items b on b.ID = a.Code where a.ID >= :id and "
       "b.ID < :hi",
       {{"95", "50", 2, 2}, {"90", "95", 0, 0}, {"98", "null", 2, 1}, {"1", "3", 2, 2}, {"99", "101", 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TSQLMemQuery kept(nullptr);
    kept.SetDatabaseName(kDataSetTestDatabase);
    kept.SQL().SetText(c.sql);
    kept.Prepare();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::string(step.id) + ", " + step.hi);
      for (const auto& [name, value] : {std::pair{"id", step.id}, std::pair{"hi", step.hi}}) {
        if (TParam* param = kept.Params().FindParam(name)) {
          if (std::string(value) == "null")
            param->Clear();
          else
            param->SetAsInteger(std::stoi(value));
        }
      }
      const TSQLMemWorkCounters before = WorkCounters();
      kept.Open();
      const SQLRows rows = RowsOf(kept);
      kept.Close();
      const Int64 compared = WorkCounters().ProjectionsCompared - before.ProjectionsCompared;
      const Int64 taken = WorkCounters().KeysTakenApart - before.KeysTakenApart;
      std::string text = c.sql;
      for (const auto& [name, value] : {std::pair{":id", step.id}, std::pair{":hi", step.hi}})
        if (const std::size_t at = text.find(name); at != std::string::npos) text.replace(at, 3, value);
      EXPECT_EQ(rows, Run(text.c_str()));
      EXPECT_EQ(compared, step.compared);
      EXPECT_EQ(taken, step.taken);
    }
  }
}

// A chain of joins hands its rows up one at a time: only the statement's result is written, and only
// its rows are copied; a group by above the joins reads them written once. The answers are the same
// chain's over tables without indexes, joined in another order.
TEST_F(JoinPipelineTest, AChainOfJoinsWritesOnlyTheStatementsResult) {
  const char* names[] = {"c0", "c1", "c2", "c3", "c4"};
  for (const char* name : names) {
    std::vector<TextRow> rows;
    for (int id = 1; id <= 40; ++id)
      rows.push_back({std::to_string(id), std::to_string((id * 7) % 45 + 1), std::to_string(id % 3)});
    const std::vector<Column> columns = {{"ID", sftInteger}, {"Code", sftInteger}, {"Grp", sftInteger}};
    CreateTable(name, columns, rows);
    CreateTable((std::string("p") + name).c_str(), columns, rows);
    Run(("create unique index " + std::string(name) + "_id on " + name + " (ID)").c_str());
  }
  const struct {
    const char* sql;    // over the indexed tables c0..c4
    const char* plain;  // the same over p0..p4, written in another order
    Int64 tables;       // result tables at most
  } cases[] = {
      {"select * from c0, c1, c2, c3, c4 where c0.Code = c1.ID and c1.Code = c2.ID and c2.Code = c3.ID and "
       "c3.Code = c4.ID",
       "select * from pc0 c0, pc1 c1, pc2 c2, pc3 c3, pc4 c4 where c3.Code = c4.ID and c2.Code = c3.ID and "
       "c1.Code = c2.ID and c0.Code = c1.ID",
       1},
      {"select c0.ID, c3.Grp from c0 join c1 on c1.ID = c0.Code join c2 on c2.ID = c1.Code join c3 on c3.ID = "
       "c2.Code order by c3.Grp, c0.ID",
       "select c0.ID, c3.Grp from pc3 c3 join pc2 c2 on c3.ID = c2.Code join pc1 c1 on c2.ID = c1.Code join pc0 c0 "
       "on c1.ID = c0.Code order by c3.Grp, c0.ID",
       1},
      {"select c0.ID, c2.Code from c0 left join c1 on c1.ID = c0.Code left join c2 on c2.ID = c1.Code where "
       "c0.Grp = 1",
       "select c0.ID, c2.Code from pc0 c0 left join pc1 c1 on c1.ID = c0.Code left join pc2 c2 on c2.ID = c1.Code "
       "where c0.Grp = 1",
       1},
      // The group by reads the joins' rows written once.
      {"select c2.Grp, count(*) from c0 join c1 on c1.ID = c0.Code join c2 on c2.ID = c1.Code group by c2.Grp",
       "select c2.Grp, count(*) from pc2 c2 join pc1 c1 on c2.ID = c1.Code join pc0 c0 on c1.ID = c0.Code group by "
       "c2.Grp",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    SQLRows rows;
    const TSQLMemWorkCounters grown = Growth([&] { rows = Run(c.sql); });
    std::sort(rows.begin(), rows.end());
    SQLRows expected = Run(c.plain);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(rows.empty());
    EXPECT_LE(grown.ResultTables, c.tables);
    if (c.tables == 1) {
      EXPECT_EQ(grown.RowsCopied, static_cast<Int64>(rows.size()));
    }
  }
}

// Three tables joined two at a time by every kind, the first join read row by row by the second (or
// written where the second must search it), against nested loops over the same rows: NULL keys (which
// match each other in a join), duplicate keys, a match condition in an outer join's ON and an empty
// table. Each row is (k, v), v telling the rows apart.
class JoinKindsTest : public JoinPipelineTest {
 protected:
  using Rows = std::vector<IntRow>;
  void SetUp() override {
    JoinPipelineTest::SetUp();
    tables_ = {{"a", {{1, 10}, {2, 11}, {std::nullopt, 12}, {4, 13}, {1, 14}}},
               {"b", {{1, 20}, {std::nullopt, 21}, {3, 22}, {1, 23}, {5, 24}}},
               {"c", {{1, 30}, {3, 31}, {std::nullopt, 32}, {6, 33}}},
               {"e", {}}};
    for (const auto& [name, rows] : tables_) CreateTable(name.c_str(), {"k", "v"}, rows);
  }

  // The rows of left joined with right by kind: left's column leftKey with right's column 0, and
  // matchOn on the right row where it is given. A row of left has a column per two of its key.
  static Rows Join(const Rows& left, const Rows& right, const std::string& kind, std::size_t leftKey,
                   const std::function<bool(const IntRow&)>& matchOn) {
    const std::size_t leftWidth = leftKey + 2;
    Rows out;
    std::vector<bool> rightMatched(right.size(), false);
    for (const IntRow& l : left) {
      bool matched = false;
      for (std::size_t r = 0; r < right.size(); ++r) {
        const bool keys = kind == "cross" || l[leftKey] == right[r][0];
        if (!keys || (matchOn && !matchOn(right[r]))) continue;
        matched = true;
        rightMatched[r] = true;
        IntRow row = l;
        row.insert(row.end(), right[r].begin(), right[r].end());
        out.push_back(row);
      }
      if (!matched && (kind == "left" || kind == "full")) {
        IntRow row = l;
        row.resize(leftWidth + 2);
        out.push_back(row);
      }
    }
    if (kind == "right" || kind == "full")
      for (std::size_t r = 0; r < right.size(); ++r) {
        if (rightMatched[r]) continue;
        IntRow row(leftWidth);
        row.insert(row.end(), right[r].begin(), right[r].end());
        out.push_back(row);
      }
    return out;
  }

  static SQLRows Texts(const Rows& rows, const std::vector<std::size_t>& columns) {
    SQLRows texts;
    for (const IntRow& row : rows) {
      std::string text;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) text += "|";
        if (row[columns[i]].has_value()) text += std::to_string(*row[columns[i]]);
      }
      texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  std::map<std::string, Rows> tables_;
};

TEST_F(JoinKindsTest, EveryKindOfJoinOverAJoinAnswersAsNestedLoops) {
  const char* kinds[] = {"inner", "left", "right", "full", "cross"};
  const struct {
    const char *first, *second, *third;
  } tableSets[] = {{"a", "b", "c"}, {"a", "e", "c"}, {"a", "b", "e"}, {"e", "b", "c"}};
  for (const auto& set : tableSets)
    for (const char* k1 : kinds)
      for (const char* k2 : kinds)
        for (bool withMatch : {false, true}) {
          const std::string t1 = set.first, t2 = set.second, t3 = set.third;
          std::string sql = "select " + t1 + ".v, " + t2 + ".v, " + t3 + ".v from " + t1 + " " + k1 + " join " + t2;
          if (std::string(k1) != "cross") sql += " on " + t1 + ".k = " + t2 + ".k";
          sql += std::string(" ") + k2 + " join " + t3;
          // The second join's ON reads the first join's row: its key and (in the match) its values.
          std::function<bool(const IntRow&)> match;
          if (std::string(k2) != "cross") {
            sql += " on " + t2 + ".k = " + t3 + ".k";
            if (withMatch) sql += " and " + t3 + ".v <> 31";
            if (withMatch) match = [](const IntRow& r) { return r[1] != 31; };
          } else if (withMatch) {
            continue;
          }
          // An inner join's ON with a second term is a filter of its own: only the outer ones match.
          if (withMatch && (std::string(k2) == "inner")) continue;
          SCOPED_TRACE(sql);
          const Rows first = Join(tables_[t1], tables_[t2], k1, 0, nullptr);
          const Rows all = Join(first, tables_[t3], k2, 2, match);
          SQLRows rows;
          const TSQLMemWorkCounters grown = Growth([&] { rows = Run(sql.c_str()); });
          std::sort(rows.begin(), rows.end());
          EXPECT_EQ(rows, Texts(all, {1, 3, 5}));
          // The first join is written only where the second searches it: a full or cross join's
          // second side, or a lookup side not hashed.
          EXPECT_LE(grown.ResultTables, 2);
        }
}

// TOP, DISTINCT and ORDER BY above a chain of joins, and a kept statement run again with new
// parameters and after another statement wrote one of its tables.
TEST_F(JoinKindsTest, WhatIsAboveAChainAndAKeptChainAnswerAsNestedLoops) {
  const Rows abc = Join(Join(tables_["a"], tables_["b"], "inner", 0, nullptr), tables_["c"], "left", 2, nullptr);
  SQLRows distinct = Texts(abc, {3});
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  SQLRows rows = Run("select distinct b.v from a join b on a.k = b.k left join c on b.k = c.k");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, distinct);
  SQLRows ordered = Texts(abc, {1, 3});
  EXPECT_EQ(Run("select a.v, b.v from a join b on a.k = b.k left join c on b.k = c.k order by a.v, b.v"), ordered);
  ordered.resize(2);
  EXPECT_EQ(Run("select top 2 a.v, b.v from a join b on a.k = b.k left join c on b.k = c.k order by a.v, b.v"),
            ordered);

  TSQLMemLocalSQLProcessor kept(Context());
  kept.SetSQLText("select a.v, b.v, c.v from a join b on a.k = b.k left join c on b.k = c.k where a.v > :p");
  kept.Params.Add("p");
  const auto run = [&kept](Integer p) {
    kept.Params.FindParam("p")->Value.SetAsInteger(p);
    kept.Prepare();
    SQLRows rows = RowsOf(*kept.ResultDataSet());
    kept.ReleaseResult();
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const auto expected = [this](Integer p) {
    Rows rows = Join(Join(tables_["a"], tables_["b"], "inner", 0, nullptr), tables_["c"], "left", 2, nullptr);
    std::erase_if(rows, [p](const IntRow& row) { return !row[1].has_value() || *row[1] <= p; });
    return Texts(rows, {1, 3, 5});
  };
  for (Integer p : {0, 12, 13, 0}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(run(p), expected(p));
  }
  Run("insert into c values (1, 34)");
  tables_["c"].push_back({1, 34});
  Run("delete from b where v = 23");
  std::erase_if(tables_["b"], [](const IntRow& row) { return row[1] == 23; });
  for (Integer p : {0, 13}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(run(p), expected(p));
  }
}

// ---- a join read by a query component streams its rows to it ----

std::unique_ptr<TSQLMemQuery> NewQuery(const std::string& text) {
  auto query = std::make_unique<TSQLMemQuery>(nullptr);
  query->SetDatabaseName(kDataSetTestDatabase);
  query->SQL().SetText(text);
  return query;
}

// The result tables written while opening the query.
Int64 TablesWrittenOpening(TSQLMemQuery& query) {
  const Int64 before = WorkCounters().ResultTables;
  query.Open();
  return WorkCounters().ResultTables - before;
}

// Where the reader stands: its ends, its record number and its row.
std::string Place(TSQLMemQuery& query) {
  std::string place = std::string(query.Bof() ? "bof " : "") + (query.Eof() ? "eof " : "");
  if (!query.IsEmpty())
    place += "#" + std::to_string(query.RecNo()) + " " + std::string(query.FieldByName("ID")->AsString()) + "|" +
             std::string(query.FieldByName("Name")->AsString());
  return place;
}

constexpr char kPointJoin[] =
    "select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID = :id";

// The join writes no result table, and every run answers as the statement with the value in its text,
// whose result a count has written.
TEST_F(JoinPipelineTest, AJoinReadByAQueryWritesNoResultTableAndAnswersAsAWrittenOne) {
  MakeItems();
  const struct {
    const char* text;
    std::vector<int> values;  // runs of a kept statement (:id); none: the text runs once as it is
    bool streamed;
  } cases[] = {
      {kPointJoin, {1, 100, 0, 37}, true},
      {"select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID = 5", {}, true},
      {"select a.ID, a.Name, b.ID from items a join items b on b.ID = a.Code where a.ID > :id", {96, 100}, true},
      // A join over a streamed join writes its result (the chain's stored fields copied as they are).
      {"select a.ID, a.Name, c.Name from items a join items b on b.ID = a.Code join items c on c.ID = b.Code "
       "where a.ID >= :id",
       {98}, false},
      {"select a.ID, a.Name, b.Name from items a left join items b on b.ID = a.Code + 1000 where a.ID < 3", {}, true},
      // What a join has to write itself: its order, TOP.
      {"select a.ID, a.Name from items a join items b on b.ID = a.Code where a.ID < :id order by a.Name desc", {4},
       false},
      {"select top 2 a.ID, a.Name from items a join items b on b.ID = a.Code where a.ID > :id", {90}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto query = NewQuery(c.text);
    const std::vector<int> values = c.values.empty() ? std::vector<int>{0} : c.values;
    for (const int value : values) {
      SCOPED_TRACE(value);
      if (!c.values.empty()) query->ParamByName("id")->SetAsInteger(value);
      EXPECT_EQ(TablesWrittenOpening(*query) == 0, c.streamed) << "no result table written";
      const SQLRows rows = RowsOf(*query);
      query->Close();
      std::string text = c.text;
      if (!c.values.empty()) text.replace(text.find(":id"), 3, std::to_string(value));
      auto written = NewQuery(text);
      written->Open();
      written->RecordCount();
      EXPECT_EQ(rows, RowsOf(*written));
    }
  }
}

// Random access on a streamed join answers as on the same result written: each step list is run on a
// query that streams and on one whose count had the rows written first, and every place compared.
TEST_F(JoinPipelineTest, RandomAccessOnAStreamedJoinAnswersAsOnAWrittenOne) {
  MakeItems();
  const std::string text = "select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID <= 6";
  using Step = std::function<std::string(TSQLMemQuery&)>;
  const Step next = [](TSQLMemQuery& q) { q.Next(); return Place(q); };
  const Step prior = [](TSQLMemQuery& q) { q.Prior(); return Place(q); };
  const Step last = [](TSQLMemQuery& q) { q.Last(); return Place(q); };
  const Step first = [](TSQLMemQuery& q) { q.First(); return Place(q); };
  const Step count = [](TSQLMemQuery& q) { return std::to_string(q.RecordCount()) + " " + Place(q); };
  const Step moveBy3 = [](TSQLMemQuery& q) { q.MoveBy(3); return Place(q); };
  const Step recNo5 = [](TSQLMemQuery& q) { q.SetRecNo(5); return Place(q); };
  const Step locate4 = [](TSQLMemQuery& q) {
    return std::string(q.Locate("ID", Variant(4), {}) ? "found " : "not found ") + Place(q);
  };
  const Step bookmarkBack = [](TSQLMemQuery& q) {
    q.Next();
    TBookmark mark = q.GetBookmark();
    q.Next();
    q.Next();
    q.GotoBookmark(mark);
    q.FreeBookmark(mark);
    return Place(q);
  };
  const Step evenOnly = [](TSQLMemQuery& q) {
    q.SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 2 == 0; });
    q.SetFiltered(true);
    return Place(q);
  };
  const Step textFilter = [](TSQLMemQuery& q) {
    q.SetFilter("Amount > 40");
    q.SetFiltered(true);
    return Place(q);
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"Next to the end", {next, next, next, next, next, next}},
      {"Last, Prior", {last, prior, prior}},
      {"Next, Prior", {next, next, prior}},
      {"the count, then on", {next, count, next}},
      {"MoveBy, record number", {moveBy3, recNo5, next}},
      {"Locate", {locate4, next, prior}},
      {"a bookmark", {bookmarkBack, next}},
      {"back to the first", {next, next, first, next}},
      {"Last, First, Prior", {last, first, prior}},
      {"a filter handler", {next, evenOnly, next, last}},
      {"a text filter", {next, textFilter, next, prior}},
      {"both filters", {textFilter, evenOnly, next}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto streamed = NewQuery(text);
    EXPECT_EQ(TablesWrittenOpening(*streamed), 0);
    auto written = NewQuery(text);
    written->Open();
    written->RecordCount();
    EXPECT_EQ(Place(*streamed), Place(*written));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(c.steps[i](*streamed), c.steps[i](*written));
    }
    EXPECT_EQ(RowsOf(*streamed), RowsOf(*written));
  }
}

// A grid over a streamed join fills its window, scrolls down and back up as over a written one.
TEST_F(JoinPipelineTest, AGridsWindowOverAStreamedJoinIsTheWrittenOnes) {
  MakeItems();
  const std::string text = "select a.ID, a.Name from items a join items b on b.ID = a.Code where a.ID <= 8";
  std::vector<std::string> windows[2];
  for (const bool streams : {true, false}) {
    auto query = NewQuery(text);
    TDataSource source(nullptr);
    source.SetDataSet(query.get());
    ThreeRowLink link;
    link.SetDataSource(&source);
    EXPECT_EQ(TablesWrittenOpening(*query), 0);
    // A count has the rows written.
    if (!streams) query->RecordCount();
    std::vector<std::string>& seen = windows[streams ? 0 : 1];
    seen.push_back(WindowOf(*query, link, "ID"));
    for (int i = 0; i < 4; ++i) {
      query->Next();
      seen.push_back(WindowOf(*query, link, "ID"));
    }
    for (int i = 0; i < 3; ++i) {
      query->Prior();
      seen.push_back(WindowOf(*query, link, "ID"));
    }
    query->Last();
    seen.push_back(WindowOf(*query, link, "ID"));
    link.SetDataSource(nullptr);
  }
  EXPECT_EQ(windows[0], windows[1]);
  EXPECT_EQ(windows[0].front(), "[*1 2 3]");
}

// A write of a table the streamed join reads, by a statement or a table component, emptying, ALTER or
// DROP, between the open and the reading, leaves the open result as it was: its place, then its rows;
// a save of the table runs beside it.
TEST_F(JoinPipelineTest, AWriterBetweenOpenAndReadingChangesNoRowOfAStreamedJoin) {
  const auto withItems = [](const std::function<void(TSQLMemTable&)>& use) {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName(kDataSetTestDatabase);
    table.SetTableName("items");
    use(table);
  };
  const struct {
    const char* name;
    std::function<void()> write;
  } writers[] = {
      {"insert", [this] { Run("insert into items values (101, 3, 'n101', 1010)"); }},
      {"update", [this] { Run("update items set Name = 'zz', Code = 50 where ID <= 4"); }},
      {"delete", [this] { Run("delete from items where ID = 3 or ID = 4"); }},
      {"component edit",
       [&withItems] {
         withItems([](TSQLMemTable& t) {
           t.Open();
           ASSERT_TRUE(t.Locate("ID", Variant(3), {}));
           t.Edit();
           t.FieldByName("Name")->SetAsString("e3");
           t.Post();
         });
       }},
      {"EMPTY", [&withItems] { withItems([](TSQLMemTable& t) { t.EmptyTable(); }); }},
      {"ALTER", [this] { Run("alter table items add (Extra integer)"); }},
      {"DROP", [this] { Run("drop table items"); }},
      // Changes nothing, and runs beside the stream's readers.
      {"save",
       [&withItems] {
         TMemoryStream out;
         withItems([&out](TSQLMemTable& t) { t.SaveToStream(out, 0, 0, 0); });
         EXPECT_GT(out.GetSize(), 0);
       }},
  };
  for (const bool kept : {false, true}) {
    for (const auto& writer : writers) {
      SCOPED_TRACE(std::string(writer.name) + (kept ? ", kept" : ", fresh"));
      MakeItems();
      auto query = NewQuery(kept ? "select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code "
                                   "where a.ID <= :n"
                                 : "select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code "
                                   "where a.ID <= 5");
      if (kept) {
        query->ParamByName("n")->SetAsInteger(5);
        query->Open();
        query->Close();
      }
      EXPECT_EQ(TablesWrittenOpening(*query), 0);
      query->Next();
      const std::string place = Place(*query);
      ASSERT_EQ(place, "#2 2|n2");
      writer.write();
      EXPECT_EQ(Place(*query), place);
      EXPECT_EQ(RowsOf(*query), (SQLRows{"1|n1|20", "2|n2|30", "3|n3|40", "4|n4|50", "5|n5|60"}));
      EXPECT_EQ(query->RecordCount(), 5);
      query.reset();
      if (std::string(writer.name) != "DROP") Run("drop table items");
    }
  }
}

}  // namespace

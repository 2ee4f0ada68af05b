// A join at the top of a query component's statement hands its rows to the query one by one, writing
// no result table; whatever a stream cannot answer (a move back, Last, a count, a search, a bookmark, a
// grid's window) answers as on a written result, and a writer of a table the join reads, between the
// open and the reading, changes none of the rows the open result shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "tests/engine/sql/SQLTestSupport.h"
#include "vcl/db/DataSource.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Variant.h"

namespace {

class StreamedJoinTest : public SQLStatementTest {
 protected:
  // items (ID, Code, Name, Amount) of 100 rows, row id pointing by its Code at row id % 100 + 1, with
  // an index on ID (unique) and on Code.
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

  std::unique_ptr<TSQLMemQuery> NewQuery(const std::string& text) {
    auto query = std::make_unique<TSQLMemQuery>(nullptr);
    query->SetDatabaseName(kDataSetTestDatabase);
    query->SQL().SetText(text);
    return query;
  }

  // The result tables written while opening the query.
  static Int64 TablesWrittenOpening(TSQLMemQuery& query) {
    const Int64 before = WorkCounters().ResultTables;
    query.Open();
    return WorkCounters().ResultTables - before;
  }
};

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
TEST_F(StreamedJoinTest, AJoinReadByAQueryWritesNoResultTableAndAnswersAsAWrittenOne) {
  MakeItems();
  const struct {
    const char* text;
    std::vector<int> values;  // runs of a kept statement (:id); none: the text runs once as it is
    bool streamed;
  } cases[] = {
      {kPointJoin, {1, 100, 0, 37}, true},
      {"select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID = 5", {}, true},
      {"select a.ID, a.Name, b.ID from items a join items b on b.ID = a.Code where a.ID > :id", {96, 100}, true},
      {"select a.ID, a.Name, c.Name from items a join items b on b.ID = a.Code join items c on c.ID = b.Code "
       "where a.ID >= :id",
       {98}, true},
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
TEST_F(StreamedJoinTest, RandomAccessOnAStreamedJoinAnswersAsOnAWrittenOne) {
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

// A data link that shows three rows, as a grid of three lines does.
class ThreeRowLink : public TDataLink {
 public:
  ThreeRowLink() { SetBufferCount(3); }
  using TDataLink::ActiveRecord;
  using TDataLink::SetActiveRecord;
};

std::string WindowOf(TDataSet& query, ThreeRowLink& link) {
  std::string text = "[";
  const int active = link.ActiveRecord();
  for (int i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    text += (i > 0 ? " " : "") + std::string(i == active ? "*" : "") + std::string(query.FieldByName("ID")->AsString());
  }
  link.SetActiveRecord(active);
  return text + "]";
}

// A grid over a streamed join fills its window, scrolls down and back up as over a written one.
TEST_F(StreamedJoinTest, AGridsWindowOverAStreamedJoinIsTheWrittenOnes) {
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
    seen.push_back(WindowOf(*query, link));
    for (int i = 0; i < 4; ++i) {
      query->Next();
      seen.push_back(WindowOf(*query, link));
    }
    for (int i = 0; i < 3; ++i) {
      query->Prior();
      seen.push_back(WindowOf(*query, link));
    }
    query->Last();
    seen.push_back(WindowOf(*query, link));
    link.SetDataSource(nullptr);
  }
  EXPECT_EQ(windows[0], windows[1]);
  EXPECT_EQ(windows[0].front(), "[*1 2 3]");
}

// A write of a table the streamed join reads, by a statement or a table component, emptying, ALTER or
// DROP, between the open and the reading, leaves the open result as it was: its place, then its rows;
// a save of the table runs beside it.
TEST_F(StreamedJoinTest, AWriterBetweenOpenAndReadingChangesNoRowOfAStreamedJoin) {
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

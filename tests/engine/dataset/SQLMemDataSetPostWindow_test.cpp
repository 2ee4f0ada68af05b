// The window a grid shows after a new record is posted: the records, their order, their bookmarks and
// the current row must be those a full refresh around the new record shows, whatever the window held
// before, under an index, a filter, a range or a master's link, and only the records the window did not
// hold are read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/dataset/TableIndexTestSupport.h"

namespace {

// A table component that counts the records it reads.
class TCountingTable : public TSQLMemTable {
 public:
  explicit TCountingTable(TComponent* owner) : TSQLMemTable(owner) {}
  int reads = 0;

 protected:
  TGetResult GetRecord(Byte* buffer, TGetMode getMode, bool doCheck) override {
    ++reads;
    return TSQLMemTable::GetRecord(buffer, getMode, doCheck);
  }
};

class TWindowLink : public TDataLink {
 public:
  explicit TWindowLink(int rows) { SetBufferCount(rows); }
  using TDataLink::ActiveRecord;
  using TDataLink::SetActiveRecord;
};

// A record as a window or a scan shows it: its bookmark's bytes and its values.
struct Shown {
  TBookmark bookmark;
  std::string values;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::string ValuesOf(TDataSet& table) {
  return std::string(table.FieldByName("Day")->AsString()) + "|" + std::string(table.FieldByName("Grp")->AsString()) +
         "|" + std::string(table.FieldByName("Title")->AsString());
}

struct Window {
  std::vector<Shown> rows;
  int active = -1;
  friend bool operator==(const Window&, const Window&) = default;
};

std::string Text(const Window& window) {
  std::string text;
  for (std::size_t i = 0; i < window.rows.size(); ++i)
    text += (static_cast<int>(i) == window.active ? "*" : " ") + window.rows[i].values + "\n";
  return text;
}

// The posting table's days and what each case sets up on a table (the one posting and a fresh one alike).
struct Setting {
  const char* name;
  std::function<void(TSQLMemTable&)> apply;
};

class DataSetPostWindow : public TableIndexTest {
 protected:
  void SetUp() override {
    TableIndexTest::SetUp();
    groups_ = NewTable("grps");
    groups_->FieldDefs().Add("Grp", ftInteger);
    groups_->IndexDefs().Add("ByGrp", "Grp", {ixPrimary});
    groups_->CreateTable();
    groups_->Open();
    for (int g : {0, 1, 2}) groups_->AppendRecord({Variant(g)});
    groups_->First();
    groups_->Next();  // the master stands on group 1
    groupSource_ = New<TDataSource>(owner_.get());
    groupSource_->SetDataSet(groups_);

    TSQLMemTable* creator = NewTable("days");
    creator->FieldDefs().Add("Day", ftString, 10);
    creator->FieldDefs().Add("Grp", ftInteger);
    creator->FieldDefs().Add("Title", ftString, 20);
    creator->IndexDefs().Add("ByDay", "Day", {ixPrimary});
    creator->IndexDefs().Add("ByTitle", "Title", {});
    creator->IndexDefs().Add("ByGrpDay", "Grp;Day", {ixUnique});
    creator->CreateTable();
  }

  // Days d010 .. d(10 n), group n % 3, titles in the opposite order of the days.
  void Fill(int days) {
    TSQLMemTable* filler = NewTable("days");
    filler->Open();
    for (int n = 1; n <= days; ++n) filler->AppendRecord({Variant(Day(10 * n)), Variant(n % 3), Variant(Title(10 * n))});
    filler->Close();
  }
  static std::string Day(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "d%03d", n);
    return text;
  }
  static std::string Title(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "t%03d", 1000 - n);
    return text;
  }

  TCountingTable* OpenDays(const Setting& setting) {
    auto* table = New<TCountingTable>(owner_.get());
    table->SetDatabaseName(kDataSetTestDatabase);
    table->SetTableName("days");
    table->SetIndexName("ByDay");
    setting.apply(*table);
    table->Open();
    return table;
  }

  // What a fresh table with the same setting shows, first to last.
  std::vector<Shown> Scan(const Setting& setting) {
    TCountingTable* fresh = OpenDays(setting);
    std::vector<Shown> rows;
    for (fresh->First(); !fresh->Eof(); fresh->Next()) rows.push_back({fresh->GetBookmark(), ValuesOf(*fresh)});
    fresh->Close();
    return rows;
  }

  static Window Shows(TDataSet& table, TWindowLink& link) {
    Window window;
    const int saved = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
      link.SetActiveRecord(i);
      window.rows.push_back({table.GetBookmark(), ValuesOf(table)});
    }
    link.SetActiveRecord(saved);
    window.active = saved;
    return window;
  }

  // A refresh around the posted record: as many records before it as stood before the new row, the
  // window then filled after it and, where the records end, before it.
  static Window Refreshed(const std::vector<Shown>& order, const TBookmark& posted, int above, int rows) {
    const auto at = std::find_if(order.begin(), order.end(), [&](const Shown& s) { return s.bookmark == posted; });
    if (at == order.end()) return {};
    const int p = static_cast<int>(at - order.begin());
    const int n = static_cast<int>(order.size());
    int start = p - std::min(above, p);
    const int end = std::min(n, start + rows);
    start = std::max(0, std::min(start, end - rows));
    Window window;
    window.rows.assign(order.begin() + start, order.begin() + end);
    window.active = p - start;
    return window;
  }

  TSQLMemTable* groups_ = nullptr;
  TDataSource* groupSource_ = nullptr;
};

// Where the table stands before a new row goes in, and the row.
struct Post {
  std::function<void(TDataSet&)> standAt;
  int day;
  int group;
  bool append = false;
};

void AtFirst(TDataSet& t) { t.First(); }
void AtLast(TDataSet& t) { t.Last(); }
std::function<void(TDataSet&)> After(int moves) {
  return [moves](TDataSet& t) {
    t.First();
    t.MoveBy(moves);
  };
}
std::function<void(TDataSet&)> BeforeLast(int moves) {
  return [moves](TDataSet& t) {
    t.Last();
    t.MoveBy(-moves);
  };
}
void Stay(TDataSet&) {}

TEST_F(DataSetPostWindow, ShowsWhatAFreshTableShowsAroundTheNewRecordReadingOnlyWhatItDidNotHold) {
  const Setting byDay{"by day", [](TSQLMemTable&) {}};
  const Setting byTitle{"by title", [](TSQLMemTable& t) { t.SetIndexName("ByTitle"); }};
  const Setting filtered{"filtered to group 1", [](TSQLMemTable& t) {
                           t.SetFilter("Grp = 1");
                           t.SetFiltered(true);
                         }};
  const Setting ranged{"range d100..d300", [](TSQLMemTable& t) {
                         t.Open();
                         t.SetRangeStart();
                         t.FieldByName("Day")->SetAsString("d100");
                         t.SetRangeEnd();
                         t.FieldByName("Day")->SetAsString("d300");
                         t.ApplyRange();
                       }};
  const Setting detail{"detail of group 1", [this](TSQLMemTable& t) {
                         t.SetIndexName("ByGrpDay");
                         t.SetMasterSource(groupSource_);
                         t.SetMasterFields("Grp");
                       }};
  struct Case {
    const char* what;
    const Setting& setting;
    int days;       // in the table before the first post
    int gridRows;
    std::vector<Post> posts;
    int mostReads;  // per post, beside the posted record's own read; -1: not bounded
  };
  const Case cases[] = {
      {"a day that sorts where it goes in", byDay, 40, 20, {{After(5), 55, 0}, {Stay, 57, 0}}, 2},
      {"days after the last, at the last row (as the diary adds days)", byDay, 40, 20,
       {{AtLast, 401, 0}, {Stay, 402, 1}, {Stay, 403, 2}, {Stay, 404, 0}}, 3},
      {"a day below the window's end", byDay, 40, 20, {{AtFirst, 999, 0}, {After(3), 998, 0}}, -1},
      {"a day above the window's start", byDay, 40, 20, {{AtLast, 1, 0}, {BeforeLast(4), 2, 1}}, -1},
      {"a day further down inside the window", byDay, 40, 20, {{After(2), 155, 0}, {After(12), 35, 1}}, -1},
      {"a new first day at the first row", byDay, 40, 20, {{AtFirst, 5, 0}, {Stay, 3, 0}}, 3},
      {"appended days", byDay, 40, 20,
       {{AtFirst, 255, 1, true}, {Stay, 405, 1, true}, {AtFirst, 7, 1, true}}, -1},
      {"an empty table", byDay, 0, 20, {{Stay, 50, 0}, {Stay, 40, 0}, {Stay, 60, 0}, {Stay, 45, 0}}, 4},
      {"fewer days than rows", byDay, 6, 20, {{After(2), 35, 0}, {AtLast, 5, 0}, {AtFirst, 95, 0}}, 4},
      {"a grid of three rows", byDay, 40, 3, {{After(10), 105, 0}, {Stay, 107, 0}, {After(1), 999, 0}}, 3},
      {"another index, titles in the opposite order", byTitle, 40, 20,
       {{After(5), 355, 0}, {Stay, 15, 0}, {AtLast, 995, 0}}, -1},
      {"a filter", filtered, 40, 8, {{After(3), 205, 1}, {AtLast, 999, 1}, {AtFirst, 2, 1}}, -1},
      {"a range", ranged, 40, 8, {{After(3), 205, 1}, {AtLast, 295, 1}, {AtFirst, 101, 1}}, -1},
      {"a master's link", detail, 40, 6, {{After(2), 205, 1}, {AtLast, 999, 1}, {AtFirst, 2, 1}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.days);
    TCountingTable* table = OpenDays(c.setting);
    TDataSource* source = New<TDataSource>(owner_.get());
    source->SetDataSet(table);
    TWindowLink link(c.gridRows);
    link.SetDataSource(source);
    for (std::size_t i = 0; i < c.posts.size(); ++i) {
      const Post& post = c.posts[i];
      SCOPED_TRACE("post " + std::to_string(i) + " of " + Day(post.day));
      post.standAt(*table);
      if (post.append)
        table->Append();
      else
        table->Insert();
      const int above = link.ActiveRecord();
      table->FieldByName("Day")->SetAsString(Day(post.day));
      table->FieldByName("Grp")->SetAsInteger(post.group);
      table->FieldByName("Title")->SetAsString(Title(post.day));
      table->reads = 0;
      table->Post();
      const int reads = table->reads;
      const Window shown = Shows(*table, link);
      const Window expected = Refreshed(Scan(c.setting), table->GetBookmark(), above, c.gridRows);
      ASSERT_FALSE(expected.rows.empty()) << "the posted record is not among the records a fresh table shows";
      EXPECT_EQ(shown, expected) << "shown:\n" << Text(shown) << "a fresh table:\n" << Text(expected);
      EXPECT_EQ(ValuesOf(*table), expected.rows[static_cast<std::size_t>(expected.active)].values);
      if (c.mostReads >= 0) {
        EXPECT_LE(reads, 1 + c.mostReads) << "records read again after the post";
      }
    }
    link.SetDataSource(nullptr);
    table->Close();
    TSQLMemTable* emptier = NewTable("days");
    emptier->EmptyTable();
  }
}

}  // namespace

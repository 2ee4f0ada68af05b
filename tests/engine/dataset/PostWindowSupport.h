// The ground of the post-window tests: table "days" (a unique day, a group, a title) with indexes in
// both directions, a master table of groups, table components that count what they read, a grid's
// window as a data link holds it, and the window a refresh around a record shows, worked out from the
// records a fresh table component shows.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/dataset/TableIndexTestSupport.h"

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

inline std::string ValuesOf(TDataSet& table) {
  return std::string(table.FieldByName("Day")->AsString()) + "|" + std::string(table.FieldByName("Grp")->AsString()) +
         "|" + std::string(table.FieldByName("Title")->AsString());
}

struct Window {
  std::vector<Shown> rows;
  int active = -1;
  friend bool operator==(const Window&, const Window&) = default;
};

inline std::string Text(const Window& window) {
  std::string text;
  for (std::size_t i = 0; i < window.rows.size(); ++i)
    text += (static_cast<int>(i) == window.active ? "*" : " ") + window.rows[i].values + "\n";
  return text.empty() ? "(no rows)\n" : text;
}

// What a case sets up on a table (the one posting and a fresh one alike).
struct Setting {
  std::string name;
  std::function<void(TSQLMemTable&)> apply;
};

// The window a grid's link shows, its active row included.
inline Window Shows(TDataSet& table, TWindowLink& link) {
  Window window;
  const int saved = link.ActiveRecord();
  for (int i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    window.rows.push_back({table.GetBookmark(), ValuesOf(table)});
  }
  link.SetActiveRecord(saved);
  window.active = link.RecordCount() > 0 ? saved : -1;
  return window;
}

// Expects the link to show the window a fresh table shows; prints both windows where it does not.
inline void ExpectShowsAsFresh(TDataSet& table, TWindowLink& link, const Window& expected) {
  const Window shown = Shows(table, link);
  EXPECT_EQ(shown, expected) << "shown:\n" << Text(shown) << "a fresh table:\n" << Text(expected);
}

// A refresh around a record of `order`: as many records before it as stood above the active row,
// the window then filled after it and, where the records end, before it. No rows where the record is
// not in the order.
inline Window Refreshed(const std::vector<Shown>& order, const TBookmark& at, int above, int rows) {
  const auto found = std::find_if(order.begin(), order.end(), [&](const Shown& s) { return s.bookmark == at; });
  if (found == order.end()) return {};
  const int p = static_cast<int>(found - order.begin());
  const int n = static_cast<int>(order.size());
  int start = p - std::min(above, p);
  const int end = std::min(n, start + rows);
  start = std::max(0, std::min(start, end - rows));
  Window window;
  window.rows.assign(order.begin() + start, order.begin() + end);
  window.active = p - start;
  return window;
}

// Where a refresh after posting the record with key `day` stands: on that record where the dataset
// shows it (`shown`), otherwise on the record the dataset shows next after its place in the index
// order (`all`: the same index, nothing hidden), else on the one before it; nil when it shows none.
inline const TBookmark* LandingOfNewRecord(const std::vector<Shown>& shown, const std::vector<Shown>& all,
                                           const std::string& day) {
  const auto isShown = [&](const Shown& row) {
    return std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.bookmark == row.bookmark; });
  };
  const auto at = std::find_if(all.begin(), all.end(), [&](const Shown& s) { return s.values.rfind(day + "|", 0) == 0; });
  if (at == all.end()) return nullptr;
  for (auto next = at; next != all.end(); ++next)
    if (isShown(*next)) return &next->bookmark;
  for (auto prior = at; prior != all.begin();)
    if (isShown(*--prior)) return &prior->bookmark;
  return nullptr;
}

// Where a refresh stands once the record at `bookmark` of `before` (what the dataset showed) is no
// longer shown: on the record that followed it, else on the one before it; nil when none is left.
inline const TBookmark* LandingOfLeavingRecord(const std::vector<Shown>& before, const TBookmark& bookmark) {
  const auto at = std::find_if(before.begin(), before.end(), [&](const Shown& s) { return s.bookmark == bookmark; });
  if (at == before.end()) return nullptr;
  if (at + 1 != before.end()) return &(at + 1)->bookmark;
  if (at != before.begin()) return &(at - 1)->bookmark;
  return nullptr;
}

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
    StandMasterOn(1);
    groupSource_ = New<TDataSource>(owner_.get());
    groupSource_->SetDataSet(groups_);

    TSQLMemTable* creator = NewTable("days");
    creator->FieldDefs().Add("Day", ftString, 10);
    creator->FieldDefs().Add("Grp", ftInteger);
    creator->FieldDefs().Add("Title", ftString, 20);
    creator->IndexDefs().Add("ByDay", "Day", {ixPrimary});
    creator->IndexDefs().Add("ByTitle", "Title", {});
    creator->IndexDefs().Add("ByGrpDay", "Grp;Day", {ixUnique});
    creator->IndexDefs().Add("ByDayDown", "Day", {ixUnique, ixDescending});
    creator->IndexDefs().Add("ByGrpDayDown", "Grp;Day", {ixUnique, ixDescending});
    creator->CreateTable();
  }

  void StandMasterOn(int group) {
    groups_->First();
    groups_->MoveBy(group);
  }

  // Days d010 .. d(10 n), group n % 3, titles in the opposite order of the days.
  void Fill(int days) {
    TSQLMemTable* filler = NewTable("days");
    filler->Open();
    for (int n = 1; n <= days; ++n) filler->AppendRecord({Variant(Day(10 * n)), Variant(n % 3), Variant(Title(10 * n))});
    filler->Close();
  }
  void EmptyDays() {
    TComponent owner(nullptr);
    TSQLMemTable* emptier = New<TSQLMemTable>(&owner);
    emptier->SetDatabaseName(kDataSetTestDatabase);
    emptier->SetTableName("days");
    emptier->EmptyTable();
  }
  // A data source over the table, owned by the test, for a grid's link to show it.
  TDataSource* SourceFor(TDataSet* table) {
    TDataSource* source = New<TDataSource>(owner_.get());
    source->SetDataSet(table);
    return source;
  }
  // Ends a case: the grid lets the table go, the table closes and the days are emptied for the next.
  void EndCase(TWindowLink& link, TDataSet& table) {
    link.SetDataSource(nullptr);
    table.Close();
    EmptyDays();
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

  // Writes a day's row into the table's active record: the day, its group and the day's title.
  static void WriteDay(TDataSet& table, int day, int group) {
    table.FieldByName("Day")->SetAsString(Day(day));
    table.FieldByName("Grp")->SetAsInteger(group);
    table.FieldByName("Title")->SetAsString(Title(day));
  }

  TCountingTable* OpenDays(const Setting& setting, TComponent* owner = nullptr) {
    auto* table = New<TCountingTable>(owner != nullptr ? owner : owner_.get());
    table->SetDatabaseName(kDataSetTestDatabase);
    table->SetTableName("days");
    table->SetIndexName("ByDay");
    setting.apply(*table);
    table->Open();
    return table;
  }

  // What a fresh table with the same setting shows, first to last.
  std::vector<Shown> Scan(const Setting& setting) {
    TComponent owner(nullptr);
    TCountingTable* fresh = OpenDays(setting, &owner);
    std::vector<Shown> rows;
    for (fresh->First(); !fresh->Eof(); fresh->Next()) rows.push_back({fresh->GetBookmark(), ValuesOf(*fresh)});
    fresh->Close();
    return rows;
  }

  // Post rounds of random settings and edits, each compared with fresh tables (PostWindowRounds.h).
  void RunPostRounds(unsigned seed, int rounds);

  TSQLMemTable* groups_ = nullptr;
  TDataSource* groupSource_ = nullptr;
};

// A table component under another writer: rows to start from, the other writer's writes through a
// second component, and the check that the component shows what a fresh one shows.
class DataSetWithOtherWriter : public DataSetPostWindow {
 public:
  // Rows of "days" as day|group pairs.
  void Rows(const std::vector<std::pair<int, int>>& rows) {
    TSQLMemTable* filler = NewTable("days");
    filler->Open();
    for (const auto& [day, group] : rows) filler->AppendRecord({Variant(Day(day)), Variant(group), Variant(Title(day))});
    filler->Close();
  }
  // The other writer: a second component on the same table.
  TSQLMemTable* Other() {
    TSQLMemTable* other = NewTable("days");
    other->Open();
    return other;
  }
  void OtherDeletes(int day) {
    TSQLMemTable* other = Other();
    ASSERT_TRUE(other->Locate("Day", Variant(Day(day)), {}));
    other->Delete();
    other->Close();
  }
  void OtherSetsGroup(int day, int group) {
    TSQLMemTable* other = Other();
    ASSERT_TRUE(other->Locate("Day", Variant(Day(day)), {}));
    other->Edit();
    other->FieldByName("Grp")->SetAsInteger(group);
    other->Post();
    other->Close();
  }
  void OtherAppends(int day, int group) {
    TSQLMemTable* other = Other();
    other->AppendRecord({Variant(Day(day)), Variant(group), Variant(Title(day))});
    other->Close();
  }
  static std::string DayOf(TDataSet& table) { return std::string(table.FieldByName("Day")->AsString()); }

  // Expects the table (and the grid's link, where it has one) to show what a fresh table with the
  // setting shows around the same record, with as many rows above it as the link shows.
  void ExpectAsFresh(TDataSet& table, TWindowLink& link, bool grid, const Setting& setting) {
    const std::vector<Shown> fresh = Scan(setting);
    EXPECT_EQ(table.RecordCount(), static_cast<Integer>(fresh.size()));
    if (fresh.empty()) {
      EXPECT_TRUE(table.IsEmpty());
      return;
    }
    ASSERT_FALSE(table.IsEmpty()) << "a fresh table shows " << fresh.size() << " rows";
    const TBookmark at = table.GetBookmark();
    EXPECT_TRUE(std::any_of(fresh.begin(), fresh.end(), [&](const Shown& s) { return s.bookmark == at; }))
        << ValuesOf(table) << " is not shown by a fresh table";
    if (grid) ExpectShowsAsFresh(table, link, Refreshed(fresh, at, link.ActiveRecord(), link.BufferCount()));
  }
};

// The window a grid shows after a new record is posted: the records, their order, their bookmarks and
// the current row must be those a full refresh around the new record shows, whatever the window held
// before, under an index, a filter, a range or a master's link, and only the records the window did not
// hold are read again. A new record that the filter, the range or the link hides is not shown: the
// refresh stands on the record shown after its place, else the one before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemBatchMove.h"
#include "tests/engine/dataset/PostWindowRounds.h"
#include "tests/engine/dataset/PostWindowSupport.h"

namespace {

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
  const Setting byGroup{"by group and day", [](TSQLMemTable& t) { t.SetIndexName("ByGrpDay"); }};
  const Setting byDayDown{"by day, descending", [](TSQLMemTable& t) { t.SetIndexName("ByDayDown"); }};
  struct Case {
    const char* what;
    const Setting& setting;
    const Setting& unrestricted;  // the same order with nothing hidden
    int days;       // in the table before the first post
    int gridRows;
    std::vector<Post> posts;
    int mostReads;  // per post, beside the posted record's own read; -1: not bounded
  };
  const Case cases[] = {
      {"a day that sorts where it goes in", byDay, byDay, 40, 20, {{After(5), 55, 0}, {Stay, 57, 0}}, 2},
      {"days after the last, at the last row (as the diary adds days)", byDay, byDay, 40, 20,
       {{AtLast, 401, 0}, {Stay, 402, 1}, {Stay, 403, 2}, {Stay, 404, 0}}, 3},
      {"a day below the window's end", byDay, byDay, 40, 20, {{AtFirst, 999, 0}, {After(3), 998, 0}}, -1},
      {"a day above the window's start", byDay, byDay, 40, 20, {{AtLast, 1, 0}, {BeforeLast(4), 2, 1}}, -1},
      {"a day further down inside the window", byDay, byDay, 40, 20, {{After(2), 155, 0}, {After(12), 35, 1}}, -1},
      {"a new first day at the first row", byDay, byDay, 40, 20, {{AtFirst, 5, 0}, {Stay, 3, 0}}, 3},
      {"appended days", byDay, byDay, 40, 20,
       {{AtFirst, 255, 1, true}, {Stay, 405, 1, true}, {AtFirst, 7, 1, true}}, -1},
      {"an empty table", byDay, byDay, 0, 20, {{Stay, 50, 0}, {Stay, 40, 0}, {Stay, 60, 0}, {Stay, 45, 0}}, 4},
      {"fewer days than rows", byDay, byDay, 6, 20, {{After(2), 35, 0}, {AtLast, 5, 0}, {AtFirst, 95, 0}}, 4},
      {"a grid of three rows", byDay, byDay, 40, 3, {{After(10), 105, 0}, {Stay, 107, 0}, {After(1), 999, 0}}, 3},
      {"another index, titles in the opposite order", byTitle, byTitle, 40, 20,
       {{After(5), 355, 0}, {Stay, 15, 0}, {AtLast, 995, 0}}, -1},
      {"a filter", filtered, byDay, 40, 8, {{After(3), 205, 1}, {AtLast, 999, 1}, {AtFirst, 2, 1}}, -1},
      {"a range", ranged, byDay, 40, 8, {{After(3), 205, 1}, {AtLast, 295, 1}, {AtFirst, 101, 1}}, -1},
      {"a master's link", detail, byGroup, 40, 6, {{After(2), 205, 1}, {AtLast, 999, 1}, {AtFirst, 2, 1}}, -1},
      {"a descending index", byDayDown, byDayDown, 40, 20,
       {{After(5), 355, 0}, {Stay, 353, 0}, {AtLast, 1, 0}, {AtFirst, 999, 0}}, -1},
      // The window once showed a neighbour of such a record twice.
      {"new days the filter hides", filtered, byDay, 40, 9,
       {{After(1), 25, 0}, {Stay, 27, 2}, {AtLast, 999, 0}, {AtFirst, 1, 2}, {After(3), 205, 1}}, -1},
      {"new days the filter hides, all in one window", filtered, byDay, 12, 9, {{After(1), 25, 0}, {Stay, 5, 0}}, -1},
      {"new days outside the range", ranged, byDay, 40, 8,
       {{After(1), 95, 1}, {AtLast, 305, 1}, {AtFirst, 5, 1}, {After(2), 205, 1}}, -1},
      {"new days of another group than the master's", detail, byGroup, 40, 6,
       {{After(1), 25, 0}, {AtLast, 999, 2}, {AtFirst, 1, 0}, {After(2), 205, 1}}, -1},
      {"a filter that shows one day", filtered, byDay, 2, 9, {{Stay, 5, 0}, {Stay, 35, 2}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.days);
    TCountingTable* table = OpenDays(c.setting);
    TWindowLink link(c.gridRows);
    link.SetDataSource(SourceFor(table));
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
      const std::vector<Shown> fresh = Scan(c.setting);
      const std::vector<Shown> all = Scan(c.unrestricted);
      const TBookmark* landing = LandingOfNewRecord(fresh, all, Day(post.day));
      if (landing == nullptr) {
        EXPECT_TRUE(table->IsEmpty()) << "shown:\n" << Text(shown) << "a fresh table shows no rows";
      } else {
        const Window expected = Refreshed(fresh, *landing, above, c.gridRows);
        EXPECT_EQ(shown, expected) << "shown:\n" << Text(shown) << "a fresh table:\n" << Text(expected);
        EXPECT_EQ(ValuesOf(*table), expected.rows[static_cast<std::size_t>(expected.active)].values);
      }
      if (c.mostReads >= 0) {
        EXPECT_LE(reads, 1 + c.mostReads) << "records read again after the post";
      }
    }
    EndCase(link, *table);
  }
}

// A shorter run of the rounds the slow suite runs by the thousand (engine_dataset_slow_tests).
TEST_F(DataSetPostWindow, AfterEveryPostAndDeleteTheWindowIsWhatAFreshTableShowsInRandomRounds) {
  RunPostRounds(post_rounds::SeedOr(20261214), 200);
}

}  // namespace

namespace {

// A Post refused for a taken day leaves the record being inserted or edited; the window after the
// day is changed and posted again, or after Cancel, is the one a fresh table shows.
TEST_F(DataSetPostWindow, AfterARefusedPostTheNextPostOrCancelShowsWhatAFreshTableShows) {
  const Setting byDay{"by day", [](TSQLMemTable&) {}};
  const Setting filtered{"filtered to group 1", [](TSQLMemTable& t) {
                           t.SetFilter("Grp = 1");
                           t.SetFiltered(true);
                         }};
  struct Case {
    const char* what;
    const Setting& setting;
    std::function<void(TDataSet&)> standAt;
    bool append;
    bool edit;
    int takenDay;
    int freeDay;              // 0: Cancel instead
    bool takenByOther = false;  // another component stores the taken day after the window was read
  };
  const Case cases[] = {
      {"an insert, posted again", byDay, After(5), false, false, 50, 55},
      {"an insert at the last row, posted again", byDay, AtLast, false, false, 10, 401},
      {"an append, posted again", byDay, After(5), true, false, 50, 401},
      {"an edit, posted again", byDay, After(5), false, true, 30, 65},
      {"an insert, cancelled", byDay, After(5), false, false, 50, 0},
      {"an append, cancelled", byDay, After(5), true, false, 50, 0},
      {"an edit, cancelled", byDay, After(5), false, true, 30, 0},
      {"a filtered insert, posted again", filtered, After(2), false, false, 100, 105},
      {"a filtered insert, cancelled", filtered, After(2), false, false, 100, 0},
      {"a filtered insert of a day another component took, posted again", filtered, After(2), false, false, 75, 85,
       true},
      {"a filtered insert of a day another component took, cancelled", filtered, After(2), false, false, 75, 0, true},
      {"a filtered edit to a day another component took, cancelled", filtered, After(2), false, true, 75, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(40);
    TCountingTable* table = OpenDays(c.setting);
    TWindowLink link(8);
    link.SetDataSource(SourceFor(table));
    c.standAt(*table);
    const TBookmark before = table->GetBookmark();
    if (c.takenByOther) {
      TSQLMemTable* other = NewTable("days");
      other->Open();
      other->AppendRecord({Variant(Day(c.takenDay)), Variant(1), Variant(Title(c.takenDay))});
      other->Close();
    }
    if (c.edit)
      table->Edit();
    else if (c.append)
      table->Append();
    else
      table->Insert();
    const int above = link.ActiveRecord();
    table->FieldByName("Day")->SetAsString(Day(c.takenDay));
    table->FieldByName("Grp")->SetAsInteger(1);
    table->FieldByName("Title")->SetAsString(Title(c.takenDay));
    EXPECT_THROW(table->Post(), EDatabaseError);
    const std::vector<Shown> fresh = Scan(c.setting);
    if (c.freeDay == 0) {
      table->Cancel();
      // The refresh stands where the dataset stood before: the edited record, the record the new
      // row went in before, or after an append the last record.
      const Window expected = Refreshed(fresh, c.append ? fresh.back().bookmark : before, above, 8);
      ExpectShowsAsFresh(*table, link, expected);
    } else {
      table->FieldByName("Day")->SetAsString(Day(c.freeDay));
      ASSERT_NO_THROW(table->Post());
      const std::vector<Shown> after = Scan(c.setting);
      const Window expected = Refreshed(after, table->GetBookmark(), above, 8);
      ExpectShowsAsFresh(*table, link, expected);
      EXPECT_EQ(ValuesOf(*table), Day(c.freeDay) + "|1|" + Title(c.takenDay));
    }
    EndCase(link, *table);
  }
}

}  // namespace

namespace {

// A Post whose row is stored never reports a failure: not after another component deleted a row the
// filtered window holds, nor when the filter hides the edited or new row. The window is then the one
// a fresh table shows.
TEST_F(DataSetPostWindow, APostOfAStoredRowOnAFilteredTableRaisesNothing) {
  const Setting filtered{"filtered to group 1", [](TSQLMemTable& t) {
                           t.SetFilter("Grp = 1");
                           t.SetFiltered(true);
                         }};
  const Setting byDay{"by day", [](TSQLMemTable&) {}};
  struct Case {
    const char* what;
    int deletedByOther;  // 0: none
    bool edit;
    int day;
    int group;
  };
  const Case cases[] = {
      {"another component deleted a row the window holds, then a new row", 70, false, 45, 1},
      {"another component deleted a row the window holds, then a new row the filter hides", 70, false, 45, 0},
      {"an edit the filter hides", 0, true, 40, 2},
      {"an edit moving the row and hiding it", 0, true, 205, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(40);
    TCountingTable* table = OpenDays(filtered);
    TWindowLink link(6);
    link.SetDataSource(SourceFor(table));
    After(1)(*table);
    if (c.deletedByOther != 0) {
      TSQLMemTable* other = NewTable("days");
      other->Open();
      ASSERT_TRUE(other->Locate("Day", Variant(Day(c.deletedByOther)), {}));
      other->Delete();
      other->Close();
    }
    const std::vector<Shown> before = Scan(filtered);
    const TBookmark edited = table->GetBookmark();
    if (c.edit)
      table->Edit();
    else
      table->Insert();
    const int above = link.ActiveRecord();
    WriteDay(*table, c.day, c.group);
    ASSERT_NO_THROW(table->Post());
    const std::vector<Shown> fresh = Scan(filtered);
    const std::vector<Shown> all = Scan(byDay);
    const TBookmark* landing =
        c.edit && c.group != 1 ? LandingOfLeavingRecord(before, edited) : LandingOfNewRecord(fresh, all, Day(c.day));
    ASSERT_NE(landing, nullptr);
    const Window expected = Refreshed(fresh, *landing, above, 6);
    ExpectShowsAsFresh(*table, link, expected);
    EndCase(link, *table);
  }
}

}  // namespace

namespace {

const Setting kGroupOne{"filtered to group 1", [](TSQLMemTable& t) {
                          t.SetFilter("Grp = 1");
                          t.SetFiltered(true);
                        }};
const Setting kGroupOneNatural{"filtered to group 1, natural order", [](TSQLMemTable& t) {
                                 t.SetIndexName("");
                                 kGroupOne.apply(t);
                               }};

std::vector<std::string> ValuesIn(const std::vector<Shown>& rows) {
  std::vector<std::string> values;
  for (const Shown& row : rows) values.push_back(row.values);
  return values;
}

// A filtered table that deletes the table's last record and then stores a new one: the table hands the
// freed slot to the new record, which the filtered view takes as a new record, not as one met twice.
TEST_F(DataSetPostWindow, AFilteredTableStoresANewRowInTheSlotItsOwnDeleteFreed) {
  const struct {
    const char* what;
    bool append;
    int day;
    int group;
  } cases[] = {
      {"an append the filter shows", true, 500, 1},
      {"an insert the filter shows", false, 500, 1},
      {"an append the filter hides", true, 500, 2},
      {"an insert sorting before the deleted day", false, 15, 1},
  };
  for (const auto& c : cases) {
    for (const Setting* setting : {&kGroupOne, &kGroupOneNatural}) {
      SCOPED_TRACE(std::string(c.what) + ", " + setting->name);
      Fill(40);  // d400, the table's last record, is in group 1
      TCountingTable* table = OpenDays(*setting);
      TWindowLink link(5);
      link.SetDataSource(SourceFor(table));
      table->Last();
      ASSERT_EQ(std::string(table->FieldByName("Day")->AsString()), Day(400));
      ASSERT_NO_THROW(table->Delete());
      if (c.append)
        table->Append();
      else
        table->Insert();
      const int above = link.ActiveRecord();
      WriteDay(*table, c.day, c.group);
      ASSERT_NO_THROW(table->Post());
      const std::vector<Shown> fresh = Scan(*setting);
      const std::vector<Shown> all = Scan({"all days", [setting](TSQLMemTable& t) {
                                             setting->apply(t);
                                             t.SetFiltered(false);
                                           }});
      const TBookmark* landing = LandingOfNewRecord(fresh, all, Day(c.day));
      ASSERT_NE(landing, nullptr);
      const Window expected = Refreshed(fresh, *landing, above, 5);
      ExpectShowsAsFresh(*table, link, expected);
      EXPECT_EQ(table->RecordCount(), static_cast<int>(fresh.size()));
      EndCase(link, *table);
    }
  }
}

// Rows a batch move appends to a filtered table whose view another component left behind (it deleted
// the table's last record, whose slot the first appended row takes): every row is stored without an
// error, and the table then shows what a fresh one shows.
TEST_F(DataSetPostWindow, ABatchMoveIntoAFilteredTableAfterAnotherWritersDeleteStoresEveryRow) {
  for (const bool engineValues : {true, false}) {
    for (const Setting* setting : {&kGroupOne, &kGroupOneNatural}) {
      SCOPED_TRACE(std::string(engineValues ? "engine values straight through the cursor" : "through the insert state") +
                   ", " + setting->name);
      Fill(40);
      TSQLMemTable* creator = NewTable("moved");
      creator->FieldDefs().Add("Day", ftString, 10);
      creator->FieldDefs().Add("Grp", ftInteger);
      creator->FieldDefs().Add("Title", ftString, 20);
      creator->CreateTable();
      creator->Open();
      for (int day : {500, 510, 25})
        creator->AppendRecord({Variant(Day(day)), Variant(day == 510 ? 2 : 1), Variant(Title(day))});

      TCountingTable* table = OpenDays(*setting);
      TWindowLink link(5);
      link.SetDataSource(SourceFor(table));
      table->Last();  // the view is built and ends at d400
      TSQLMemTable* other = NewTable("days");
      other->Open();
      ASSERT_TRUE(other->Locate("Day", Variant(Day(400)), {}));
      other->Delete();
      other->Close();

      TSQLMemBatchMoveOptions options;
      options.CopyEngineValues = engineValues;
      AnsiString errors = "not run";
      BatchMoveRecords(*creator, *table, options, errors);
      EXPECT_EQ(std::string(errors), "");
      // Counted before anything reads the table again: the view the appends kept is the one counted.
      const std::vector<Shown> fresh = Scan(*setting);
      EXPECT_EQ(table->RecordCount(), static_cast<int>(fresh.size()));
      std::vector<std::string> shown;
      for (table->First(); !table->Eof(); table->Next()) shown.push_back(ValuesOf(*table));
      EXPECT_EQ(shown, ValuesIn(fresh));
      link.SetDataSource(nullptr);
      table->Close();
      creator->Close();
      creator->DeleteTable();
      EmptyDays();
    }
  }
}

// Scrolling a filtered table past its window onto rows another component deleted: the rows are gone,
// so the table moves on to the rows a fresh table shows there and raises nothing.
TEST_F(DataSetPostWindow, MoveByOverRowsAnotherComponentDeletedLandsWhereAFreshTableShows) {
  const struct {
    const char* what;
    std::vector<int> deleted;  // days another component deletes once the window is read
    bool fromLast;
    int by;
    int landsOn;
  } cases[] = {
      {"the next row below the window", {130}, false, 1, 160},
      {"two rows in a row below the window", {130, 160}, false, 1, 190},
      {"the window's last row and the one after it", {100, 130}, false, 1, 160},
      {"rows further down", {190, 250}, false, 4, 280},
      {"the row above the window, scrolling up", {280}, true, -1, 250},
      {"every row below the window", {310, 340, 370, 400}, false, 20, 280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(40);  // group 1: d010, d040, d070, ... d400
    TCountingTable* table = OpenDays(kGroupOne);
    TWindowLink link(4);
    link.SetDataSource(SourceFor(table));
    if (c.fromLast) {
      table->Last();
      table->MoveBy(-3);  // the window shows d310 .. d400, standing on d310
    } else {
      table->First();
      table->MoveBy(3);  // the window shows d010 .. d100, standing on d100
    }
    TSQLMemTable* other = NewTable("days");
    other->Open();
    for (int day : c.deleted) {
      ASSERT_TRUE(other->Locate("Day", Variant(Day(day)), {}));
      other->Delete();
    }
    other->Close();
    EXPECT_NO_THROW(table->MoveBy(c.by));
    EXPECT_EQ(std::string(table->FieldByName("Day")->AsString()), Day(c.landsOn));
    std::vector<std::string> seen;
    for (table->First(); !table->Eof(); table->Next()) seen.push_back(ValuesOf(*table));
    EXPECT_EQ(seen, ValuesIn(Scan(kGroupOne)));
    EndCase(link, *table);
  }
}

// The same moves on a table that hides nothing, in the order of an index, with a grid and without one:
// the rows another component deleted are gone, so the move counts only the rows a fresh table shows,
// from the place of a current row that is gone too, and raises nothing.
TEST_F(DataSetPostWindow, MoveByInIndexOrderOverRowsAnotherComponentDeletedLandsWhereAFreshTableShows) {
  const Setting byDay{"by day", [](TSQLMemTable&) {}};
  const Setting byTitle{"by title", [](TSQLMemTable& t) { t.SetIndexName("ByTitle"); }};
  const Setting byDayDown{"by day, descending", [](TSQLMemTable& t) { t.SetIndexName("ByDayDown"); }};
  const struct {
    const char* what;
    bool fromLast;
    int standBy;               // rows from the first (or the last) the table stands on
    std::vector<int> deleted;  // rows another component deletes, counted from the one the table stands on
    int by;
  } cases[] = {
      {"the next row", false, 3, {1}, 1},
      {"the current row and the next", false, 3, {0, 1}, 1},
      {"two rows further down", false, 3, {3, 4}, 4},
      {"the row above, scrolling up", true, 3, {-1}, -1},
      {"the current row, scrolling up", true, 3, {0}, -1},
  };
  for (const Setting* setting : {&byDay, &byTitle, &byDayDown}) for (const int gridRows : {4, 0}) {
    SCOPED_TRACE(setting->name + (gridRows > 0 ? ", a grid" : ", no grid"));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      Fill(12);
      const std::vector<Shown> before = Scan(*setting);
      TCountingTable* table = OpenDays(*setting);
      TWindowLink link(std::max(gridRows, 1));
      if (gridRows > 0) link.SetDataSource(SourceFor(table));
      if (c.fromLast) {
        table->Last();
        table->MoveBy(-c.standBy);
      } else {
        table->First();
        table->MoveBy(c.standBy);
      }
      const int at = c.fromLast ? static_cast<int>(before.size()) - 1 - c.standBy : c.standBy;
      ASSERT_EQ(ValuesOf(*table), before[static_cast<std::size_t>(at)].values);
      std::vector<bool> gone(before.size(), false);
      TSQLMemTable* other = NewTable("days");
      other->Open();
      for (int offset : c.deleted) {
        const std::string day = before[static_cast<std::size_t>(at + offset)].values.substr(0, 4);
        gone[static_cast<std::size_t>(at + offset)] = true;
        ASSERT_TRUE(other->Locate("Day", Variant(day), {}));
        other->Delete();
      }
      other->Close();
      // The row a fresh table shows `by` rows away from the place the table stood on.
      int landing = at;
      for (int left = std::abs(c.by); left > 0;) {
        landing += c.by > 0 ? 1 : -1;
        if (!gone[static_cast<std::size_t>(landing)]) --left;
      }
      EXPECT_NO_THROW(table->MoveBy(c.by));
      EXPECT_EQ(ValuesOf(*table), before[static_cast<std::size_t>(landing)].values);
      std::vector<std::string> seen;
      for (table->First(); !table->Eof(); table->Next()) seen.push_back(ValuesOf(*table));
      EXPECT_EQ(seen, ValuesIn(Scan(*setting)));
      EndCase(link, *table);
    }
  }
}

}  // namespace

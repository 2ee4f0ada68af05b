// A table component whose table another component writes: its record list under a filter, a range or
// a master's link, its current record and its grid's window hold for one state of the table. Whatever
// reads them next (a move, Locate, Refresh, Cancel, RecordCount, a grid letting it go) first brings
// them in step, keeping the component's place by its current record, and raises nothing for a row
// that is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/dataset/PostWindowSupport.h"

namespace {

// A component's setting with its name: an order and what hides records in it.
Setting Filtered(const std::string& index, const std::string& filter) {
  return {"index '" + index + "', filter " + filter, [=](TSQLMemTable& t) {
            t.SetIndexName(index);
            t.SetFilter(filter);
            t.SetFiltered(true);
          }};
}
Setting EventFiltered(const std::string& index, int hiddenGroup) {
  return {"index '" + index + "', event filter hiding group " + std::to_string(hiddenGroup), [=](TSQLMemTable& t) {
            t.SetIndexName(index);
            t.SetOnFilterRecord(
                [=](TDataSet* d, bool& accept) { accept = d->FieldByName("Grp")->AsInteger() != hiddenGroup; });
            t.SetFiltered(true);
          }};
}

class DataSetFollowsTable : public DataSetWithOtherWriter {};

// The settings each case runs under: every index order, a text or an event filter, a detail of group 0.
std::vector<Setting> HidingGroupTwo(TDataSource* groups) {
  std::vector<Setting> settings;
  for (const char* index : {"", "ByDay", "ByDayDown", "ByTitle"}) {
    settings.push_back(Filtered(index, "Grp <> 2"));
    settings.push_back(EventFiltered(index, 2));
  }
  for (const char* index : {"ByGrpDay", "ByGrpDayDown"})
    settings.push_back({std::string("detail of group 0 by ") + index, [=](TSQLMemTable& t) {
                          t.SetIndexName(index);
                          t.SetMasterSource(groups);
                          t.SetMasterFields("Grp");
                        }});
  return settings;
}

TEST_F(DataSetFollowsTable, LocateFindsARowAnotherComponentInsertedIntoAHidingView) {
  for (const Setting& setting : HidingGroupTwo(groupSource_)) for (const bool grid : {false, true}) {
    SCOPED_TRACE(setting.name + (grid ? ", a grid of 3 rows" : ", no grid"));
    StandMasterOn(0);
    Rows({{33, 0}, {37, 2}});
    TCountingTable* table = OpenDays(setting);
    TWindowLink link(3);
    if (grid) link.SetDataSource(SourceFor(table));
    OtherAppends(31, 0);
    bool found = false;
    EXPECT_NO_THROW(found = table->Locate("Day", Variant(Day(31)), {}));
    EXPECT_TRUE(found);
    EXPECT_EQ(DayOf(*table), Day(31));
    ExpectAsFresh(*table, link, grid, setting);
    EndCase(link, *table);
  }
}

TEST_F(DataSetFollowsTable, LocateOnARangeWhoseRowsItDeletedFindsARowAnotherComponentInserted) {
  const Setting ranged{"range d030..d040", [](TSQLMemTable& t) {
                         t.Open();
                         t.SetRangeStart();
                         t.FieldByName("Day")->SetAsString("d030");
                         t.SetRangeEnd();
                         t.FieldByName("Day")->SetAsString("d040");
                         t.ApplyRange();
                       }};
  Rows({{20, 0}, {33, 0}, {37, 1}, {50, 0}});
  TCountingTable* table = OpenDays(ranged);
  table->First();
  table->Delete();
  table->Delete();
  ASSERT_TRUE(table->IsEmpty());
  OtherAppends(35, 1);
  bool found = false;
  EXPECT_NO_THROW(found = table->Locate("Day", Variant(Day(35)), {}));
  EXPECT_TRUE(found);
  EXPECT_EQ(DayOf(*table), Day(35));
  EXPECT_EQ(table->RecordCount(), 1);
}

// The moves of a component over rows another component wrote: a filtered detail of group 1 by day,
// standing on d040.
TEST_F(DataSetFollowsTable, MovesLandOnlyOnRowsTheSettingShowsNowAndCountTheRowsItShowsNow) {
  const Setting setting{"detail of group 1, filter Title <> 'x'", [this](TSQLMemTable& t) {
                          t.SetIndexName("ByGrpDay");
                          t.SetMasterSource(groupSource_);
                          t.SetMasterFields("Grp");
                          t.SetFilter("Title <> 'x'");
                          t.SetFiltered(true);
                        }};
  const struct {
    const char* what;
    std::function<void(DataSetFollowsTable&)> write;
    int by;
    int landsOn;
  } cases[] = {
      // The row above leaves the filter, the current row moves to another master.
      {"prior over a row hidden now, from a row moved away",
       [](DataSetFollowsTable& t) {
         TSQLMemTable* other = t.Other();
         ASSERT_TRUE(other->Locate("Day", Variant(Day(30)), {}));
         other->Edit();
         other->FieldByName("Title")->SetAsString("x");
         other->Post();
         other->Close();
         t.OtherSetsGroup(40, 2);
       },
       -1, 20},
      {"next from a row moved away", [](DataSetFollowsTable& t) { t.OtherSetsGroup(40, 2); }, 1, 50},
      {"next onto a row inserted after it", [](DataSetFollowsTable& t) { t.OtherAppends(45, 1); }, 1, 45},
      {"prior onto a row inserted before it", [](DataSetFollowsTable& t) { t.OtherAppends(35, 1); }, -1, 35},
      {"two on, over a row moved in and one moved out",
       [](DataSetFollowsTable& t) {
         t.OtherSetsGroup(60, 1);
         t.OtherSetsGroup(50, 0);
       },
       2, 70},
      {"next past a row deleted after it", [](DataSetFollowsTable& t) { t.OtherDeletes(50); }, 1, 70},
  };
  for (const int gridRows : {1, 4}) for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", a window of " + std::to_string(gridRows));
    StandMasterOn(1);
    Rows({{10, 1}, {20, 1}, {30, 1}, {40, 1}, {50, 1}, {60, 0}, {70, 1}});
    TCountingTable* table = OpenDays(setting);
    TWindowLink link(gridRows);
    link.SetDataSource(SourceFor(table));
    ASSERT_TRUE(table->Locate("Day", Variant(Day(40)), {}));
    c.write(*this);
    EXPECT_NO_THROW(table->MoveBy(c.by));
    EXPECT_EQ(DayOf(*table), Day(c.landsOn));
    ExpectAsFresh(*table, link, true, setting);
    EndCase(link, *table);
  }
}

// Refresh, and Cancel after a refused Post, once another component deleted the current row or moved
// it out of the component's view: the component shows the row its setting shows next (else the one
// before), as a fresh component standing there shows it; letting the grid go then raises nothing.
TEST_F(DataSetFollowsTable, RefreshAndCancelAfterTheCurrentRowWentElsewhereShowTheNextRowShown) {
  const std::vector<Setting> settings = HidingGroupTwo(groupSource_);
  const struct {
    const char* what;
    std::function<void(DataSetFollowsTable&)> write;
  } writes[] = {
      {"deleted", [](DataSetFollowsTable& t) { t.OtherDeletes(40); }},
      {"moved to group 2", [](DataSetFollowsTable& t) { t.OtherSetsGroup(40, 2); }},
  };
  enum class Then { Refresh, RefusedPostAndCancel, Cancel };
  for (const Setting& setting : settings) for (const auto& w : writes)
    for (const Then then : {Then::Refresh, Then::RefusedPostAndCancel, Then::Cancel}) for (const bool last : {false, true}) {
      SCOPED_TRACE(setting.name + ", the current row " + w.what +
                   (then == Then::Refresh ? ", Refresh" : then == Then::Cancel ? ", Edit and Cancel" : ", a refused Post and Cancel") +
                   (last ? ", the last row shown" : ""));
      StandMasterOn(0);
      Rows({{10, 0}, {20, 0}, {30, 0}, {35, 2}, {40, 0}, {50, 0}, {60, 0}, {70, 0}});
      if (last) {
        OtherDeletes(50);
        OtherDeletes(60);
        OtherDeletes(70);
      }
      TCountingTable* table = OpenDays(setting);
      TWindowLink link(3);
      link.SetDataSource(SourceFor(table));
      ASSERT_TRUE(table->Locate("Day", Variant(Day(40)), {}));
      if (then != Then::Refresh) {
        table->Edit();
        table->FieldByName("Title")->SetAsString("edited");
      }
      w.write(*this);
      if (then == Then::RefusedPostAndCancel) {
        table->FieldByName("Day")->SetAsString(Day(20));
        EXPECT_THROW(table->Post(), Exception);
      }
      if (then == Then::Refresh)
        EXPECT_NO_THROW(table->Refresh());
      else
        EXPECT_NO_THROW(table->Cancel());
      // In descending order (titles run against the days) the row shown next after d040's place is
      // d030; in ascending order d050, or d030 where no row is shown after it.
      const bool down = setting.name.find("Down") != std::string::npos || setting.name.find("ByTitle") != std::string::npos;
      EXPECT_EQ(DayOf(*table), Day(down || last ? 30 : 50));
      ExpectAsFresh(*table, link, true, setting);
      EXPECT_NO_THROW(link.SetDataSource(nullptr));
      EXPECT_NO_THROW(table->Close());
      EmptyDays();
    }
}

}  // namespace

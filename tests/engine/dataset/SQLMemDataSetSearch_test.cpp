// The engine dataset's searching and filters: Locate and Lookup on the diary's day key, FindRecord,
// and the OnFilterRecord callback that the cursor asks for each record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/dataset/DataSetEditingSupport.h"
#include "vcl/rtl/ExceptionHandler.h"

namespace {

// Fixture over the editing test base that adds five diary days for the search tests; the lettered
// key "2024.Nov.5" sorts after the numeric keys, so "Odd key" comes last in key order, as the
// listings below show.
class DataSetSearch : public DataSetEditingTest {
 protected:
  // Adds the days in key order, so Next from "Day 2" reaches "Feast" and every search has a known
  // neighbour on both sides.
  void AddSearchDays() {
    AddDays({{"2024.01.01", "Day 0", "Text 0"},
             {"2024.01.02", "Day 1", "Text 1"},
             {"2024.01.03", "Day 2", "Text 2"},
             {"2024.02.10", "Feast", "Cake"},
             {"2024.Nov.5", "Odd key", "Letters in the key"}});
  }
};

// One Locate probe: a semicolon-separated field list, one value or a variant array with one value
// per field in the same order, the options, and the title expected to be found.
struct LocateCase {
  const char* name;
  const char* fields;
  Variant values;
  TLocateOptions options;
  const char* found;  // title of the record found; nullptr when none
};

TEST_F(DataSetSearch, LocateFindsTheDayByItsKey) {
  AddSearchDays();
  // A prefix of the key matches only with loPartialKey, and a key in other letter case matches
  // only with loCaseInsensitive; with two fields every value must match, so changing one title
  // fails the search.
  const LocateCase cases[] = {
      {"exact", "ShortDateDay", Variant("2024.01.03"), {}, "Day 2"},
      {"missing", "ShortDateDay", Variant("2024.03.01"), {}, nullptr},
      {"partial", "ShortDateDay", Variant("2024.02"), {loPartialKey}, "Feast"},
      {"partial without the option", "ShortDateDay", Variant("2024.02"), {}, nullptr},
      {"other case", "ShortDateDay", Variant("2024.NOV.5"), {}, nullptr},
      {"case-insensitive", "ShortDateDay", Variant("2024.NOV.5"), {loCaseInsensitive}, "Odd key"},
      {"case-insensitive and partial", "ShortDateDay", Variant("2024.nov"), {loCaseInsensitive, loPartialKey},
       "Odd key"},
      {"two fields", "ShortDateDay;Title", VarArrayOf({Variant("2024.01.02"), Variant("Day 1")}), {}, "Day 1"},
      {"two fields, one differs", "ShortDateDay;Title", VarArrayOf({Variant("2024.01.02"), Variant("Day 2")}), {},
       nullptr},
  };
  edited->Open();
  int scrolls = 0;
  // Counts scrolls so that a successful Locate is seen to scroll exactly once and a failed one not
  // at all.
  edited->AfterScroll = [&](TDataSet*) { ++scrolls; };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    edited->First();
    edited->Next();  // "Day 1": a failed search must leave it current
    // Reset after First and Next, which scroll themselves, so only the Locate's scroll is counted.
    scrolls = 0;
    const bool found = edited->Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != nullptr);
    // A failed search leaves "Day 1", the record that was current before it, in place.
    EXPECT_EQ(Current(), c.found != nullptr ? c.found : "Day 1");
    EXPECT_EQ(scrolls, found ? 1 : 0);
    // Navigation goes on from the record found.
    if (found && std::string(c.found) == "Day 2") {
      // Day 2's successor in key order is "Feast", so this proves the cursor continues from the
      // record found and not from "Day 1".
      edited->Next();
      EXPECT_EQ(Current(), "Feast");
    }
  }
}

TEST_F(DataSetSearch, LocateRefusesAnUnknownFieldAndWorksInAFilteredSet) {
  AddSearchDays();
  edited->Open();
  // An unknown field name raises the expression engine's field-not-found code instead of returning
  // false, and the dataset stays on its first record.
  EXPECT_EQ(EngineErrorOf([&] { edited->Locate("Weekday", Variant("x"), {}); }),
            SQLMemCode::ExprNodeFieldFieldNotFound);
  EXPECT_EQ(Current(), "Day 0");
  // Hides "Day 2" only; Locate searches the filtered view, so that day's key must not be found.
  edited->SetOnFilterRecord([](TDataSet* set, bool& accept) {
    accept = set->FieldByName("Title")->AsString() != "Day 2";
  });
  edited->SetFiltered(true);
  EXPECT_FALSE(edited->Locate("ShortDateDay", Variant("2024.01.03"), {})) << "the record is filtered out";
  EXPECT_TRUE(edited->Locate("ShortDateDay", Variant("2024.02.10"), {}));
  EXPECT_EQ(Current(), "Feast");
}

TEST_F(DataSetSearch, LocatePostsAPendingEditFirst) {
  AddSearchDays();
  edited->Open();
  edited->Edit();
  edited->FieldByName("Title")->SetAsString("First day");
  // Locate in dsEdit posts the pending change before it moves: the state is browse again and the
  // first stored row carries the new title.
  EXPECT_TRUE(edited->Locate("ShortDateDay", Variant("2024.01.03"), {}));
  EXPECT_EQ(edited->State(), dsBrowse);
  EXPECT_EQ(Rows().front(), "2024.01.01/First day/Text 0");
}

TEST_F(DataSetSearch, LookupLeavesTheCurrentRecord) {
  AddSearchDays();
  edited->Open();
  edited->Next();
  ASSERT_EQ(Current(), "Day 1");
  int scrolls = 0;
  // AfterScroll is counted so the test can prove that Lookup never scrolls.
  edited->AfterScroll = [&](TDataSet*) { ++scrolls; };

  // Lookup returns the named result field of the matching record; the current record stays "Day
  // 1".
  EXPECT_EQ(edited->Lookup("ShortDateDay", Variant("2024.02.10"), "Title").AsString(), "Feast");
  EXPECT_EQ(Current(), "Day 1");
  // Several result fields, separated by semicolons, come back as a variant array in the order they
  // are named.
  const Variant both = edited->Lookup("ShortDateDay", Variant("2024.01.03"), "Title;Text");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(VarArrayGet(both, 0).AsString(), "Day 2");
  EXPECT_EQ(VarArrayGet(both, 1).AsString(), "Text 2");
  // A key that matches no record gives Null, not an exception.
  EXPECT_TRUE(VarIsNull(edited->Lookup("ShortDateDay", Variant("2030.01.01"), "Title")));
  // Lookup compares exactly: no partial key, no case folding.
  EXPECT_TRUE(VarIsNull(edited->Lookup("ShortDateDay", Variant("2024.02"), "Title")));
  EXPECT_TRUE(VarIsNull(edited->Lookup("ShortDateDay", Variant("2024.NOV.5"), "Title")));

  EXPECT_EQ(Current(), "Day 1");
  // No Lookup fired AfterScroll, although each one read another record.
  EXPECT_EQ(scrolls, 0);
  edited->Next();
  EXPECT_EQ(Current(), "Day 2") << "navigation goes on from the record that stayed current";
  // Two steps back from "Day 2" must reach "Day 0", so the buffers around the current record were
  // left intact.
  edited->Prior();
  edited->Prior();
  EXPECT_EQ(Current(), "Day 0");
}

TEST_F(DataSetSearch, TheFilterCallbackDecidesWhichRecordsTheSetShows) {
  AddSearchDays();
  edited->Open();
  int calls = 0;
  edited->SetOnFilterRecord([&](TDataSet* set, bool& accept) {
    ++calls;
    // Inside the callback the set is in dsFilter, so FieldByName reads the record being judged.
    EXPECT_EQ(set->State(), dsFilter);
    // rfind at position 0 is a prefix test: only records whose Text begins with "Text" pass, which
    // leaves out "Feast" (Cake) and "Odd key".
    accept = set->FieldByName("Text")->AsString().rfind("Text", 0) == 0;
  });
  // While Filtered is off, the handler is installed but not applied to what the set shows.
  EXPECT_EQ(Titles().size(), 5u) << "a handler alone does not filter";
  edited->SetFiltered(true);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Day 0", "Day 1", "Day 2"}));
  EXPECT_EQ(edited->State(), dsBrowse);
  // A record written by another cursor is judged when the set is refreshed.
  AddDays({{"2024.01.04", "Day 3", "Text 3"}, {"2024.01.05", "Day 4", "No text"}});
  // Of the two new days only "Day 3" passes; "Day 4" has the text "No text", which does not begin
  // with "Text".
  edited->Refresh();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Day 0", "Day 1", "Day 2", "Day 3"}));

  // A new handler takes over at once; removing it shows everything again.
  edited->SetOnFilterRecord([](TDataSet* set, bool& accept) { accept = set->FieldByName("Title")->AsString() == "Feast"; });
  // Replacing the handler while Filtered is on reapplies the filter at once, with no Refresh.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Feast"}));
  edited->SetOnFilterRecord(nullptr);
  // Seven records: the five search days plus the two added, because no handler means no record is
  // rejected.
  EXPECT_EQ(Titles().size(), 7u);

  edited->SetOnFilterRecord([](TDataSet* set, bool& accept) { accept = set->FieldByName("Title")->AsString() == "Feast"; });
  edited->SetFiltered(false);
  // With Filtered off, installing a handler changes nothing that is shown.
  EXPECT_EQ(Titles().size(), 7u);
}

TEST_F(DataSetSearch, ASetFilteredBeforeItOpensFiltersFromItsFirstRecord) {
  AddSearchDays();
  edited->SetOnFilterRecord([](TDataSet* set, bool& accept) { accept = set->FieldByName("Title")->AsString() != "Day 0"; });
  edited->SetFiltered(true);
  edited->Open();
  // The set opens on "Day 1" because the first record in key order, "Day 0", is rejected.
  EXPECT_EQ(Current(), "Day 1");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Day 1", "Day 2", "Feast", "Odd key"}));
  // Closed and opened again, the set keeps filtering.
  edited->Close();
  edited->Open();
  // Four again after the reopen: the handler and the Filtered flag survive Close.
  EXPECT_EQ(Titles().size(), 4u);
}

TEST_F(DataSetSearch, AFailingFilterHandlerIsReportedAndTheRecordKeepsItsAnswer) {
  AddSearchDays();
  std::vector<std::string> reported;
  // The handler is called while an exception is being handled; the bare rethrow inside try
  // recovers it so its message can be recorded.
  InstallExceptionHandler(this, [&](TObject*) {
    try {
      throw;
    } catch (const Exception& e) {
      reported.push_back(e.Message());
    }
  });
  edited->Open();
  edited->SetOnFilterRecord([](TDataSet* set, bool& accept) {
    const std::string title = set->FieldByName("Title")->AsString();
    if (title == "Day 1") throw Exception("bad day");  // before the answer: the record stays in
    if (title == "Day 2") {
      accept = false;
      throw Exception("worse day");  // after it: the record stays out
    }
  });
  // Turning the filter on runs the throwing handler, and each failure goes to the installed
  // handler instead of escaping.
  edited->SetFiltered(true);
  // Listed before the handler is removed, because walking the set calls the filter again and so
  // raises the same exceptions.
  const std::vector<std::string> titles = Titles();
  RemoveExceptionHandler(this);
  // "Day 1" stays because the handler threw before it set accept, so the preset answer holds; "Day
  // 2" had already been set to false and stays out.
  EXPECT_EQ(titles, (std::vector<std::string>{"Day 0", "Day 1", "Feast", "Odd key"}));
  ASSERT_FALSE(reported.empty());
  // "bad day" comes first because "Day 1" precedes "Day 2" in key order.
  EXPECT_EQ(reported.front(), "bad day");
  // After the failures the set is back in dsBrowse, not left in dsFilter.
  EXPECT_EQ(edited->State(), dsBrowse);
}

TEST_F(DataSetSearch, FindRecordSearchesWithTheHandlerThoughTheSetIsNotFiltered) {
  AddSearchDays();
  edited->Open();
  edited->SetOnFilterRecord([](TDataSet* set, bool& accept) {
    // Rejects every title that begins with "Day", so only "Feast" and "Odd key" match.
    accept = set->FieldByName("Title")->AsString().rfind("Day", 0) != 0;
  });
  // The set is not filtered, so all five records remain visible.
  EXPECT_EQ(Titles().size(), 5u);
  // FindFirst applies the handler although Filtered is off.
  EXPECT_TRUE(edited->FindFirst());
  EXPECT_EQ(Current(), "Feast");
  EXPECT_TRUE(edited->FindNext());
  EXPECT_EQ(Current(), "Odd key");
  // Past the last match, FindNext returns false, clears Found and leaves the last match current.
  EXPECT_FALSE(edited->FindNext());
  EXPECT_FALSE(edited->Found());
  EXPECT_EQ(Current(), "Odd key");
  EXPECT_TRUE(edited->FindPrior());
  EXPECT_EQ(Current(), "Feast");
  EXPECT_TRUE(edited->FindLast());
  EXPECT_EQ(Current(), "Odd key");
  // The search over, the set shows every record again.
  EXPECT_EQ(Titles().size(), 5u);

  // Without a handler every record matches: FindNext moves one record on.
  edited->SetOnFilterRecord(nullptr);
  // Without a handler every record matches, so FindFirst lands on the first record.
  EXPECT_TRUE(edited->FindFirst());
  EXPECT_EQ(Current(), "Day 0");
  EXPECT_TRUE(edited->FindNext());
  EXPECT_EQ(Current(), "Day 1");
}

TEST_F(DataSetSearch, UnderAGridTheSearchesMoveTheWindowToTheRecordFound) {
  AddNumberedDays(30);
  // A grid window of seven rows, which the searches below must move.
  TGridTitles& grid = AttachGrid(7);
  edited->Open();
  auto titles = [](int from, int to) {
    std::vector<std::string> list;
    for (int i = from; i <= to; ++i) list.push_back("Day " + std::to_string(i));
    return list;
  };
  // On open the window holds the first seven days.
  ASSERT_EQ(grid.Rows(), titles(0, 6));
  // MoveBy(2) stays inside the window, so a later search must be what moves it.
  edited->MoveBy(2);

  ASSERT_TRUE(edited->Locate("ShortDateDay", Variant(NumberedDay(20).day), {}));
  EXPECT_EQ(Current(), "Day 20");
  // Day 20 lies outside the window, so the window is rebuilt around it with three rows on each
  // side: 17 to 23.
  EXPECT_EQ(grid.Rows(), titles(17, 23)) << "the record found sits in the middle";
  edited->Next();
  EXPECT_EQ(Current(), "Day 21");

  EXPECT_EQ(edited->Lookup("ShortDateDay", Variant(NumberedDay(3).day), "Title").AsString(), "Day 3");
  EXPECT_EQ(Current(), "Day 21");
  // Lookup left both the current record and the window as they were.
  EXPECT_EQ(grid.Rows(), titles(17, 23));
  edited->Prior();
  EXPECT_EQ(Current(), "Day 20");

  edited->SetOnFilterRecord([](TDataSet* set, bool& accept) {
    const std::string title = set->FieldByName("Title")->AsString();
    // Accepts titles ending in '5', which among thirty days are Day 5, Day 15 and Day 25.
    accept = !title.empty() && title.back() == '5';
  });
  // From Day 20 the next match is Day 25.
  ASSERT_TRUE(edited->FindNext());
  EXPECT_EQ(Current(), "Day 25");
  ASSERT_TRUE(edited->FindPrior());
  // From Day 25 the previous match is Day 15, skipping Day 16 to Day 24.
  EXPECT_EQ(Current(), "Day 15");
  // Day 15 lay outside the window 17 to 23 shown so far, so the window is recentred on it: 12 to
  // 18.
  EXPECT_EQ(grid.Rows(), titles(12, 18));
  edited->Next();
  EXPECT_EQ(Current(), "Day 16") << "the unfiltered set goes on from the record found";
}

TEST_F(DataSetSearch, UnderAGridALocateAcrossIndexPagesShowsItsNeighboursInKeyOrder) {
  // Enough days for an index of several pages, so that the window around a record found by a search is
  // read backwards and forwards from where the search stood, across page boundaries and the ends.
  constexpr int kDays = 1500;
  // Fifteen hundred days give the index of several pages that the comment above needs.
  AddNumberedDays(kDays);
  TGridTitles& grid = AttachGrid(7);
  edited->Open();
  // The list mixes middle days, both ends of the table and neighbouring pairs, and is visited out
  // of order, so each Locate starts from somewhere else.
  for (const int day : {700, 0, 1, 3, 1023, 1024, 256, 255, 1200, 1497, kDays - 1, 511, 512, 2}) {
    ASSERT_TRUE(edited->Locate("ShortDateDay", Variant(NumberedDay(day).day), {})) << day;
    EXPECT_EQ(Current(), "Day " + std::to_string(day));
    // The window is centred, three rows above and three below, then clamped to the table: day 0
    // gives 0 to 6, and day 1497 (1494 clamped to 1493) gives 1493 to 1499.
    const int from = std::clamp(day - 3, 0, kDays - 7);
    std::vector<std::string> rows;
    for (int i = from; i < from + 7; ++i) rows.push_back("Day " + std::to_string(i));
    EXPECT_EQ(grid.Rows(), rows) << "around day " << day;
  }
  // The last Locate was day 2, so Prior reaches Day 1 and MoveBy(4) reaches Day 5, which shows the
  // buffers were read in key order.
  edited->Prior();
  EXPECT_EQ(Current(), "Day 1");
  edited->MoveBy(4);
  EXPECT_EQ(Current(), "Day 5");
}

TEST_F(DataSetSearch, LookupComputesTheCalculatedFieldsOfTheRecordFound) {
  AddSearchDays();
  // Each stored column gets a field object from its definition before the calculated Label is
  // added beside them.
  edited->FieldDefs().Update();
  for (int i = 0; i < edited->FieldDefs().Count(); ++i) edited->FieldDefs().Items(i)->CreateField(edited);
  auto* label = New<TStringField>(edited);
  label->SetFieldName("Label");
  label->SetSize(40);
  label->SetFieldKind(fkCalculated);
  label->SetDataSet(edited);
  // Label joins the day key and the title of whichever record is being calculated.
  edited->OnCalcFields = [](TDataSet* set) {
    set->FieldByName("Label")->SetAsString(set->FieldByName("ShortDateDay")->AsString() + " - " +
                                           set->FieldByName("Title")->AsString());
  };
  edited->Open();
  // Lookup computes the calculated field for the record it found, here Feast's.
  EXPECT_EQ(edited->Lookup("ShortDateDay", Variant("2024.02.10"), "Label").AsString(), "2024.02.10 - Feast");
  // The current record's Label is still Day 0's, so computing the found record's value did not
  // overwrite the current buffer.
  EXPECT_EQ(Current("Label"), "2024.01.01 - Day 0");
  EXPECT_TRUE(edited->Locate("Title", Variant("Day 2"), {}));
  EXPECT_EQ(Current("Label"), "2024.01.03 - Day 2");
}

}  // namespace

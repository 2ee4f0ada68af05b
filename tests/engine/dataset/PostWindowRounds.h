// Random rounds of posts against fresh tables: each round fills "days" with random rows, opens a
// table component under a random setting (natural order or an index in either direction, a text or
// event filter, a range, a master's link, some together) with a grid's window of random height, and
// inserts, appends, edits and deletes through it while another component writes to the same table.
// After every Post and Delete the window (rows, order, bookmarks, active row) must be the one a fresh
// table with the same setting shows around where the refresh stands; a Post is refused exactly when
// the day is taken, and a refused Post leaves the window a Cancel or a second Post can refresh.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/dataset/PostWindowSupport.h"

namespace post_rounds {

// The seed of a run: QN_POST_WINDOW_SEED where set, otherwise the given one.
inline unsigned SeedOr(unsigned fallback) {
  const char* text = std::getenv("QN_POST_WINDOW_SEED");
  return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// A title whose number is even.
inline bool EvenTitle(TDataSet& table) {
  const std::string title = table.FieldByName("Title")->AsString();
  return !title.empty() && (title.back() - '0') % 2 == 0;
}

}  // namespace post_rounds

inline void DataSetPostWindow::RunPostRounds(unsigned seed, int rounds) {
  using namespace post_rounds;
  constexpr int kDays = 60;  // days are drawn from d000 .. d059, titles from t000 .. t029
  const auto titleOf = [](int n) { return Title(1000 - n); };  // "t" and the number
  for (int round = 0; round < rounds && !HasFailure(); ++round) {
    std::mt19937 random(seed * 7919u + static_cast<unsigned>(round));
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    EmptyDays();
    // What a round makes goes with it.
    auto roundOwner = std::make_unique<TComponent>(nullptr);
    const auto newDays = [&] {
      auto* days = New<TSQLMemTable>(roundOwner.get());
      days->SetDatabaseName(kDataSetTestDatabase);
      days->SetTableName("days");
      return days;
    };
    {
      TSQLMemTable* filler = newDays();
      filler->Open();
      std::vector<int> days(kDays);
      for (int d = 0; d < kDays; ++d) days[static_cast<std::size_t>(d)] = d;
      std::shuffle(days.begin(), days.end(), random);
      const int count = pick(25);
      for (int i = 0; i < count; ++i)
        filler->AppendRecord({Variant(Day(days[static_cast<std::size_t>(i)])), Variant(pick(3)), Variant(titleOf(pick(30)))});
      filler->Close();
    }

    // The setting: an order, then what hides records in it.
    const bool detail = pick(5) == 0;
    const bool down = pick(2) == 0;
    std::string index;
    if (detail)
      index = down ? "ByGrpDayDown" : "ByGrpDay";
    else
      index = std::vector<std::string>{"", "ByDay", "ByDayDown", "ByTitle"}[static_cast<std::size_t>(pick(4))];
    const bool descending = index.find("Down") != std::string::npos;
    const int master = pick(3);
    std::string filter;
    bool eventFilter = false;
    switch (pick(6)) {
      case 0: filter = "Grp = " + std::to_string(pick(3)); break;
      case 1: filter = "Grp <> " + std::to_string(pick(3)); break;
      case 2: filter = "Title > '" + titleOf(pick(30)) + "'"; break;
      case 3: eventFilter = true; break;
      default: break;
    }
    const bool ranged = !detail && !index.empty() && pick(3) == 0;
    const std::string rangeField = index == "ByTitle" ? "Title" : "Day";
    int low = pick(index == "ByTitle" ? 30 : kDays), high = pick(index == "ByTitle" ? 30 : kDays);
    if (low > high) std::swap(low, high);
    const std::string lowKey = rangeField == "Title" ? titleOf(low) : Day(low);
    const std::string highKey = rangeField == "Title" ? titleOf(high) : Day(high);

    std::string name = "index '" + index + "'";
    if (detail) name += ", detail of group " + std::to_string(master);
    if (!filter.empty()) name += ", filter " + filter;
    if (eventFilter) name += ", event filter (even titles)";
    if (ranged) name += ", range " + lowKey + ".." + highKey;
    const Setting unrestricted{"index only", [index](TSQLMemTable& t) { t.SetIndexName(index); }};
    const Setting setting{name, [=, this](TSQLMemTable& t) {
                            t.SetIndexName(index);
                            if (detail) {
                              t.SetMasterSource(groupSource_);
                              t.SetMasterFields("Grp");
                            }
                            if (!filter.empty()) t.SetFilter(filter);
                            if (eventFilter) t.SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = EvenTitle(*d); });
                            if (!filter.empty() || eventFilter) t.SetFiltered(true);
                            if (ranged) {
                              t.Open();
                              t.SetRangeStart();
                              t.FieldByName(rangeField)->SetAsString(descending ? highKey : lowKey);
                              t.SetRangeEnd();
                              t.FieldByName(rangeField)->SetAsString(descending ? lowKey : highKey);
                              t.ApplyRange();
                            }
                          }};
    const int gridRows = 1 + pick(9);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QN_POST_WINDOW_SEED), round " + std::to_string(round) + ": " +
                 name + ", a window of " + std::to_string(gridRows) + " rows");
    StandMasterOn(master);
    TCountingTable* table = OpenDays(setting, roundOwner.get());
    TDataSource* source = New<TDataSource>(roundOwner.get());
    source->SetDataSet(table);
    TWindowLink link(gridRows);
    link.SetDataSource(source);
    TSQLMemTable* other = newDays();
    other->SetIndexName("ByDay");
    other->Open();

    const auto stored = [&](const std::string& day) { return other->Locate("Day", Variant(day), {}); };
    // The table's current row as it is stored (not changed or deleted by the other component).
    const auto currentIsStored = [&] {
      if (table->IsEmpty()) return false;
      const std::string values = ValuesOf(*table);
      return stored(table->FieldByName("Day")->AsString()) && ValuesOf(*other) == values;
    };
    const auto expectWindow = [&](const TBookmark* landing, int above, const std::vector<Shown>& fresh,
                                  const std::string& what) {
      const Window shown = Shows(*table, link);
      if (landing == nullptr) {
        EXPECT_TRUE(table->IsEmpty()) << what << ": shown:\n" << Text(shown) << "a fresh table shows no rows";
        return;
      }
      const Window expected = Refreshed(fresh, *landing, above, gridRows);
      EXPECT_EQ(shown, expected) << what << ": shown:\n" << Text(shown) << "a fresh table:\n" << Text(expected);
    };

    std::string log;  // the round's steps, shown with a failure
    // The table's window holds what it read before the other component's last write: it goes to an
    // end or changes the table next. A filtered table also scrolls from a row that is still stored as
    // it was read, after the other component inserted or deleted a row (past its window, over rows the
    // other component deleted); other moves from a window another writer changed are not what these
    // rounds try.
    bool othersWrote = false;
    bool othersEdited = false;
    // One step: a move, then a change through the table or the other component; false ends the round.
    const auto step = [&]() -> bool {
      const bool mayScroll = (!filter.empty() || eventFilter) && !othersEdited && currentIsStored();
      switch (othersWrote ? (mayScroll ? pick(3) * 2 : pick(2) * 5) : pick(6)) {
        case 0: table->First(); log += "First; "; break;
        case 1: table->Last(); log += "Last; "; break;
        case 2:
        case 3: {
          const int by = pick(9) - 4;
          table->MoveBy(by);
          log += "MoveBy(" + std::to_string(by) + "); ";
          break;
        }
        default: break;
      }
      const int action = pick(20);
      othersWrote = action >= 16;
      othersEdited = false;
      if (othersWrote) {
        // The other component writes: a new day, a changed one or a deleted one.
        const std::string day = Day(pick(kDays));
        if (action == 16 && !stored(day)) {
          other->AppendRecord({Variant(day), Variant(pick(3)), Variant(titleOf(pick(30)))});
          log += "other inserts " + day + "\n";
        } else if (action == 17 && stored(day)) {
          other->Edit();
          other->FieldByName("Grp")->SetAsInteger(pick(3));
          other->FieldByName("Title")->SetAsString(titleOf(pick(30)));
          other->Post();
          othersEdited = true;
          log += "other edits " + day + "\n";
        } else if (stored(day)) {
          other->Delete();
          log += "other deletes " + day + "\n";
        }
        return true;
      }
      const bool canChange = currentIsStored();
      const int above = link.ActiveRecord();
      if (action >= 13 && canChange) {
        const std::vector<Shown> before = Scan(setting);
        const TBookmark leaving = table->GetBookmark();
        log += "Delete " + std::string(table->FieldByName("Day")->AsString()) + "\n";
        table->Delete();
        expectWindow(LandingOfLeavingRecord(before, leaving), above, Scan(setting), "after Delete");
        return true;
      }
      const bool editing = action >= 9 && canChange;
      const bool appending = !editing && action >= 7;
      const std::vector<Shown> before = Scan(setting);
      // The record the dataset stands on (the one edited, or the one a new row goes in before).
      const TBookmark edited = canChange ? table->GetBookmark() : TBookmark{};
      const std::string oldDay = editing ? std::string(table->FieldByName("Day")->AsString()) : "";
      if (editing)
        table->Edit();
      else if (appending)
        table->Append();
      else
        table->Insert();
      const int rowAbove = link.ActiveRecord();
      std::string day = editing && pick(2) == 0 ? oldDay : Day(pick(kDays));
      table->FieldByName("Day")->SetAsString(day);
      table->FieldByName("Grp")->SetAsInteger(pick(3));
      table->FieldByName("Title")->SetAsString(titleOf(pick(30)));
      log += std::string(editing ? "Edit " + oldDay + " to " : appending ? "Append " : "Insert ") + ValuesOf(*table) + "; Post";
      const bool taken = day != oldDay && stored(day);
      std::string refusal;
      try {
        table->Post();
      } catch (const Exception& e) {
        refusal = e.Message();
      }
      if (taken) {
        log += " refused";
        EXPECT_FALSE(refusal.empty()) << "a Post of a taken day went through";
        if (refusal.empty()) return false;
        if (pick(2) == 0) {
          log += "; Cancel\n";
          const bool wasAppend = appending;
          const std::vector<Shown> fresh = Scan(setting);
          table->Cancel();
          // The refresh stands where the dataset stood: the edited record, the record the new row went
          // in before, or (after an append) the last record.
          if (editing || (canChange && !wasAppend)) {
            expectWindow(&edited, rowAbove, fresh, "after a refused Post and Cancel");
          } else if (wasAppend) {
            expectWindow(fresh.empty() ? nullptr : &fresh.back().bookmark, rowAbove, fresh,
                         "after a refused Post and Cancel");
          }
          return true;
        }
        // The day is changed to a free one and posted again.
        do day = Day(pick(kDays));
        while (day != oldDay && stored(day));
        table->FieldByName("Day")->SetAsString(day);
        log += "; again as " + day;
        refusal.clear();
        try {
          table->Post();
        } catch (const Exception& e) {
          refusal = e.Message();
        }
      }
      log += "\n";
      if (!refusal.empty()) {
        ADD_FAILURE() << "a Post of a free day raised \"" << refusal << "\""
                      << (stored(day) ? " although the row was stored" : "");
        return false;
      }
      const std::vector<Shown> fresh = Scan(setting);
      const std::vector<Shown> all = Scan(unrestricted);
      const TBookmark* landing = LandingOfNewRecord(fresh, all, day);
      if (editing && landing != nullptr && *landing != edited) {
        const bool shownNow = std::any_of(fresh.begin(), fresh.end(), [&](const Shown& s) { return s.bookmark == edited; });
        if (!shownNow) landing = LandingOfLeavingRecord(before, edited);
      }
      expectWindow(landing, rowAbove, fresh, editing ? "after an edit's Post" : "after a new row's Post");
      return true;
    };
    for (int steps = 0; steps < 12 && !HasFailure(); ++steps) {
      bool goOn = false;
      try {
        goOn = step();
      } catch (const Exception& e) {
        ADD_FAILURE() << "raised \"" << e.Message() << "\" in the step after the last listed";
      }
      if (HasFailure()) ADD_FAILURE() << "the round's steps, the failing one last:\n" << log;
      if (!goOn) break;
    }
    link.SetDataSource(nullptr);
    table->Close();
    other->Close();
    roundOwner.reset();
  }
}

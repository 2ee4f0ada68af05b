// Random rounds of posts against fresh tables: each round fills "days" with random rows, opens a
// table component under a random setting (natural order or an index in either direction, a text or
// event filter, a range, a master's link, some together) with a grid's window of random height or none,
// and moves, locates, refreshes, scans, inserts, appends, edits, cancels and deletes through it while a
// second writer (another component or SQL statements) inserts, edits (the filter's, range's and
// master's fields too) and deletes rows of the same table. After every Post and Delete the window
// (rows, order, bookmarks, active row) must be the one a fresh table with the same setting shows
// around where the refresh stands; a Post is refused exactly when the day is taken. After every step
// of either writer the component's current record, window and record count are those of a fresh
// table standing on the same record, and nothing is raised for a stored row.
// The component also writes over rows the second writer changed since it read them: the second writer
// inserts, edits or deletes the component's current row or a neighbour (or deletes the row stored last
// and appends one, whose record then comes after it), and the component deletes, edits and posts, or
// inserts or appends (perhaps posting a taken day) and cancels; or the second writer cuts across the
// component's edit before its Post. A write over a row the second writer deleted, and the Post of an
// edit whose row it changed or deleted, are refused with the texts that say so (the refused edit stays
// open for Cancel); every other write goes through, starting from the row as stored. After every step
// the table's rows are those of a model that follows both writers: no write is lost or made twice.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "tests/engine/dataset/PostWindowSupport.h"
#include "tests/engine/dataset/SQLMemTableTestSupport.h"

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

// The texts of a write refused over another writer's change.
inline constexpr char kDeleteOfDeleted[] = "Error deleting record - record was deleted by other process";
inline constexpr char kUpdateOfDeleted[] = "Error updating record - record was deleted by other process";
inline constexpr char kUpdateOfModified[] = "Error updating record - record was modified by other process";

// What ErrorText answers for a write that goes through.
inline constexpr char kNoError[] = "<no error>";

// The day of a row's values ("day|group|title").
inline std::string DayOfValues(const std::string& values) { return values.substr(0, values.find('|')); }

// Runs one statement on the test database.
inline void RunStatement(const std::string& sql) {
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName(kDataSetTestDatabase);
  query.SQL().SetText(sql);
  query.ExecuteSQL();
}

}  // namespace post_rounds

inline void DataSetPostWindow::RunPostRounds(unsigned seed, int rounds) {
  using namespace post_rounds;
  constexpr int kDays = 60;  // days are drawn from d000 .. d059, titles from t000 .. t029
  const auto titleOf = [](int n) { return Title(1000 - n); };  // "t" and the number
  std::printf("post-window rounds: seed %u (QN_POST_WINDOW_SEED), %d rounds\n", seed, rounds);
  RecordProperty("seed", static_cast<int>(seed));
  for (int round = 0; round < rounds && !HasFailure(); ++round) {
    std::mt19937 random(seed * 7919u + static_cast<unsigned>(round));
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    EmptyDays();
    // The rows the table holds, day -> values, as both writers' writes that went through leave them.
    std::map<std::string, std::string> model;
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
      for (int i = 0; i < count; ++i) {
        const std::string day = Day(days[static_cast<std::size_t>(i)]);
        const int group = pick(3);
        const std::string title = titleOf(pick(30));
        filler->AppendRecord({Variant(day), Variant(group), Variant(title)});
        model[day] = day + "|" + std::to_string(group) + "|" + title;
      }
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
    // No grid, a grid of one row, or of several.
    const int gridKind = pick(3);
    const int gridRows = gridKind == 0 ? 0 : gridKind == 1 ? 1 : 2 + pick(8);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QN_POST_WINDOW_SEED), round " + std::to_string(round) + ": " +
                 name + ", a window of " + std::to_string(gridRows) + " rows");
    StandMasterOn(master);
    TCountingTable* table = OpenDays(setting, roundOwner.get());
    TDataSource* source = New<TDataSource>(roundOwner.get());
    source->SetDataSet(table);
    TWindowLink link(std::max(gridRows, 1));
    if (gridRows > 0) link.SetDataSource(source);
    // The rows a window shows: the grid's, else the current record alone.
    const int windowRows = std::max(gridRows, 1);
    const auto shows = [&]() -> Window {
      if (gridRows > 0) return Shows(*table, link);
      if (table->IsEmpty()) return {};
      return Window{{{table->GetBookmark(), ValuesOf(*table)}}, 0};
    };
    const auto rowAboveActive = [&] { return gridRows > 0 ? link.ActiveRecord() : 0; };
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
      const Window shown = shows();
      if (landing == nullptr) {
        EXPECT_TRUE(table->IsEmpty()) << what << ": shown:\n" << Text(shown) << "a fresh table shows no rows";
        return;
      }
      const Window expected = Refreshed(fresh, *landing, above, windowRows);
      EXPECT_EQ(shown, expected) << what << ": shown:\n" << Text(shown) << "a fresh table:\n" << Text(expected);
    };

    std::string log;  // the round's steps, shown with a failure
    // What a fresh table standing on the table's current record shows: the record count (read first,
    // as an operation that reads the view), the record itself and the window around it.
    const auto expectInStep = [&](const std::string& what) {
      const Integer count = table->RecordCount();
      const std::vector<Shown> fresh = Scan(setting);
      EXPECT_EQ(count, static_cast<Integer>(fresh.size())) << what << ": the record count";
      if (fresh.empty()) {
        EXPECT_TRUE(table->IsEmpty()) << what << ": shown:\n" << Text(shows()) << "a fresh table shows no rows";
        return;
      }
      if (table->IsEmpty()) {
        ADD_FAILURE() << what << ": no rows shown, a fresh table shows " << fresh.size();
        return;
      }
      const Window shown = shows();
      const Window expected = Refreshed(fresh, table->GetBookmark(), rowAboveActive(), windowRows);
      EXPECT_EQ(shown, expected) << what << ": shown:\n" << Text(shown) << "a fresh table on the same record:\n"
                                 << Text(expected);
    };
    // The second writer: another component or SQL statements, on the given day (a random one when
    // empty) in a random way (insert, edit, delete) or the given one.
    const auto otherWritesOn = [&](std::string day, int kind) {
      if (day.empty()) day = Day(pick(kDays));
      const bool bySQL = pick(2) == 0;
      const std::string by = bySQL ? " by SQL" : "";
      if (kind < 0) kind = pick(3);
      if (kind == 0 && !stored(day)) {
        const int group = pick(3);
        const std::string title = titleOf(pick(30));
        if (bySQL)
          RunStatement("INSERT INTO days ([Day], Grp, Title) VALUES ('" + day + "', " + std::to_string(group) + ", '" +
                       title + "')");
        else
          other->AppendRecord({Variant(day), Variant(group), Variant(title)});
        model[day] = day + "|" + std::to_string(group) + "|" + title;
        log += "other inserts " + day + by + "\n";
      } else if (kind == 1 && stored(day)) {
        // The group (the master's and the filters' field), the title (a filter's and an index's) and
        // sometimes the day itself (the key, a range's field).
        const int group = pick(3);
        const std::string title = titleOf(pick(30));
        std::string newDay = day;
        if (pick(3) == 0) {
          const std::string free = Day(pick(kDays));
          if (!stored(free)) newDay = free;
          ASSERT_TRUE(stored(day));
        }
        if (bySQL) {
          RunStatement("UPDATE days SET [Day] = '" + newDay + "', Grp = " + std::to_string(group) + ", Title = '" + title +
                       "' WHERE [Day] = '" + day + "'");
        } else {
          other->Edit();
          other->FieldByName("Day")->SetAsString(newDay);
          other->FieldByName("Grp")->SetAsInteger(group);
          other->FieldByName("Title")->SetAsString(title);
          other->Post();
        }
        model.erase(day);
        model[newDay] = newDay + "|" + std::to_string(group) + "|" + title;
        log += "other edits " + day + " to " + newDay + "|" + std::to_string(group) + "|" + title + by + "\n";
      } else if (stored(day)) {
        if (bySQL)
          RunStatement("DELETE FROM days WHERE [Day] = '" + day + "'");
        else
          other->Delete();
        model.erase(day);
        log += "other deletes " + day + by + "\n";
      }
    };
    const auto otherWrites = [&] { otherWritesOn("", -1); };
    // The table's rows against the model.
    const Setting byDay{"by day", [](TSQLMemTable& t) { t.SetIndexName("ByDay"); }};
    const auto expectModel = [&](const std::string& what) {
      std::vector<std::string> rows, expected;
      for (const Shown& s : Scan(byDay)) rows.push_back(s.values);
      for (const auto& [day, values] : model) expected.push_back(values);
      EXPECT_EQ(rows, expected) << what << ": the table's rows differ from the model's";
    };
    // The table's current record as stored now (found by its bookmark), empty when it is gone.
    const auto storedNow = [&](const TBookmark& mine) -> std::string {
      for (const Shown& s : Scan(unrestricted))
        if (s.bookmark == mine) return s.values;
      return {};
    };
    // The second writer writes the component's current row or one next to it: an edit or a delete of
    // the row itself, of the row before or after it as the component shows them, or an insert next to it.
    const auto otherWritesNear = [&] {
      if (table->IsEmpty()) {
        otherWritesOn("", 0);
        return;
      }
      const std::vector<Shown> fresh = Scan(setting);
      const TBookmark mine = table->GetBookmark();
      const auto at = std::find_if(fresh.begin(), fresh.end(), [&](const Shown& s) { return s.bookmark == mine; });
      std::string day = DayOfValues(ValuesOf(*table));
      const int which = pick(3);
      if (which == 1 && at != fresh.end() && at != fresh.begin()) day = DayOfValues((at - 1)->values);
      if (which == 2 && at != fresh.end() && at + 1 != fresh.end()) day = DayOfValues((at + 1)->values);
      const int kind = pick(3);
      if (kind == 0) {
        // A free day next to the chosen one.
        const int n = std::atoi(day.c_str() + 1) + (pick(2) == 0 ? -1 : 1);
        if (n < 0 || n >= kDays) return;
        day = Day(n);
      }
      otherWritesOn(day, kind);
    };
    // The second writer deletes the row stored last (the last in natural order) and appends a row, whose
    // record comes after the deleted one.
    const auto otherRestoresLast = [&] {
      const std::vector<Shown> natural = Scan({"natural", [](TSQLMemTable& t) { t.SetIndexName(""); }});
      if (!natural.empty()) otherWritesOn(DayOfValues(natural.back().values), 2);
      std::string day = Day(pick(kDays));
      while (model.count(day) > 0) day = Day(pick(kDays));
      otherWritesOn(day, 0);
    };
    // One step: a move, a search or a scan, then a change through the table or the second writer;
    // false ends the round.
    const auto step = [&]() -> bool {
      switch (pick(10)) {
        case 0: table->First(); log += "First; "; break;
        case 1: table->Last(); log += "Last; "; break;
        case 2:
        case 3:
        case 4: {
          const int by = pick(9) - 4;
          table->MoveBy(by);
          log += "MoveBy(" + std::to_string(by) + "); ";
          break;
        }
        case 5: {
          const std::string day = Day(pick(kDays));
          const std::vector<Shown> fresh = Scan(setting);
          const bool shown = std::any_of(fresh.begin(), fresh.end(), [&](const Shown& r) { return r.values.rfind(day + "|", 0) == 0; });
          log += "Locate " + day + "; ";
          const bool found = table->Locate("Day", Variant(day), {});
          EXPECT_EQ(found, shown) << "Locate " << day;
          if (found) {
            EXPECT_EQ(std::string(table->FieldByName("Day")->AsString()), day);
          }
          break;
        }
        case 6: table->Refresh(); log += "Refresh; "; break;
        case 7: {
          log += "scan; ";
          std::vector<Shown> rows;
          for (table->First(); !table->Eof(); table->Next()) rows.push_back({table->GetBookmark(), ValuesOf(*table)});
          const std::vector<Shown> fresh = Scan(setting);
          EXPECT_EQ(rows.size(), fresh.size()) << "a full scan";
          EXPECT_TRUE(rows == fresh) << "a full scan differs from a fresh table's";
          break;
        }
        default: break;
      }
      expectInStep("after the move");
      const int action = pick(24);
      if (action >= 20) {
        otherWrites();
        expectInStep("after the second writer's step");
        expectModel("after the second writer's step");
        return true;
      }
      if (action >= 18 && !table->IsEmpty()) {
        // An edit the second writer cuts across (on its row, a neighbour or anywhere), then cancelled or
        // posted: the Post is refused where that writer changed or deleted the row since the Edit.
        table->Edit();
        const std::string read = ValuesOf(*table);
        const TBookmark mine = table->GetBookmark();
        table->FieldByName("Title")->SetAsString(titleOf(pick(30)));
        log += "Edit " + read + "; ";
        if (action == 18)
          otherWrites();
        else
          otherWritesNear();
        if (pick(2) == 0) {
          log += "Cancel\n";
          table->Cancel();
          expectInStep("after Cancel");
          expectModel("after Cancel");
          return true;
        }
        const std::string now = storedNow(mine);
        const std::string posted = ValuesOf(*table);
        const std::string refusal = ErrorText([&] { table->Post(); });
        log += "Post" + std::string(refusal == kNoError ? "" : " refused") + "\n";
        if (now != read) {
          EXPECT_EQ(refusal, now.empty() ? kUpdateOfDeleted : kUpdateOfModified) << "a Post over the other's write";
          EXPECT_EQ(table->State(), dsEdit) << "the refused edit stays open";
          log += "Cancel\n";
          table->Cancel();
        } else {
          EXPECT_EQ(refusal, kNoError) << "a Post of a row as stored";
          if (refusal == kNoError) model[DayOfValues(posted)] = posted;
          if (table->State() != dsBrowse) table->Cancel();
        }
        expectInStep("after the cut-across edit");
        expectModel("after the cut-across edit");
        return true;
      }
      if (action >= 16) {
        // The second writer writes near the component's row (or deletes the row stored last and appends
        // one), then the component writes from where it stood.
        const bool empty = table->IsEmpty();
        const TBookmark mine = empty ? TBookmark{} : table->GetBookmark();
        const std::vector<Shown> before = Scan(setting);
        if (action == 16)
          otherWritesNear();
        else
          otherRestoresLast();
        const std::string now = empty ? std::string() : storedNow(mine);
        const int kind = empty ? 2 + pick(2) : pick(4);
        if (kind == 0) {
          log += "Delete " + ValuesOf(*table);
          const std::string refusal = ErrorText([&] { table->Delete(); });
          log += (refusal == kNoError ? "" : " refused") + std::string("\n");
          EXPECT_EQ(refusal, now.empty() ? kDeleteOfDeleted : kNoError) << "a Delete";
          if (refusal == kNoError) model.erase(DayOfValues(now));
        } else if (kind == 1) {
          log += "Edit " + ValuesOf(*table);
          const std::string refusal = ErrorText([&] { table->Edit(); });
          if (refusal != kNoError) {
            log += " refused\n";
            EXPECT_EQ(refusal, now.empty() ? kUpdateOfDeleted : kNoError) << "an Edit";
            EXPECT_EQ(table->State(), dsBrowse);
          } else {
            EXPECT_EQ(ValuesOf(*table), now) << "an Edit starts from the row as stored";
            table->FieldByName("Grp")->SetAsInteger(pick(3));
            table->FieldByName("Title")->SetAsString(titleOf(pick(30)));
            const std::string posted = ValuesOf(*table);
            log += " to " + posted + "; Post\n";
            const std::string postRefusal = ErrorText([&] { table->Post(); });
            EXPECT_EQ(postRefusal, kNoError) << "a Post of a row as stored";
            if (postRefusal == kNoError)
              model[DayOfValues(posted)] = posted;
            else
              table->Cancel();
          }
        } else {
          const bool append = kind == 3;
          log += append ? "Append" : "Insert";
          if (append)
            table->Append();
          else
            table->Insert();
          if (!model.empty() && pick(2) == 0) {
            const std::string taken = std::next(model.begin(), pick(static_cast<int>(model.size())))->first;
            table->FieldByName("Day")->SetAsString(taken);
            log += " " + taken + "; Post refused";
            EXPECT_NE(ErrorText([&] { table->Post(); }), kNoError) << "a Post of a taken day went through";
          }
          log += "; Cancel\n";
          table->Cancel();
          const std::vector<Shown> fresh = Scan(setting);
          if (append && !fresh.empty()) {
            EXPECT_TRUE(!table->IsEmpty() && table->GetBookmark() == fresh.back().bookmark)
                << "after an Append and Cancel: on the last row";
          }
        }
        // A write refused over a deleted row, or an insert cancelled before it, leaves the component on
        // the row shown after the row's place (else before it), as a fresh one standing there.
        if (!empty && now.empty() && kind != 3) {
          const std::vector<Shown> fresh = Scan(setting);
          // Where the other writer deleted only the component's row from the rows shown.
          const auto at = std::find_if(before.begin(), before.end(), [&](const Shown& r) { return r.bookmark == mine; });
          // The place of a row among rows of the same title (the title index is not unique) is where
          // the first of them stands: only a key no other row shares names one place.
          const auto titlePart = [](const std::string& values) { return values.substr(values.rfind('|') + 1); };
          const bool keyShared =
              at != before.end() && index == "ByTitle" &&
              std::count_if(before.begin(), before.end(), [&](const Shown& r) { return titlePart(r.values) == titlePart(at->values); }) > 1;
          if (at != before.end() && !keyShared && fresh.size() + 1 == before.size()) {
            const TBookmark* landing = LandingOfLeavingRecord(before, mine);
            if (landing == nullptr) {
              EXPECT_TRUE(table->IsEmpty()) << "nothing is left to stand on";
            } else {
              EXPECT_TRUE(!table->IsEmpty() && table->GetBookmark() == *landing) << "where a fresh component stands";
            }
          }
        }
        expectInStep("after a write over the other's");
        expectModel("after a write over the other's");
        return true;
      }
      const bool canChange = currentIsStored();
      const int above = rowAboveActive();
      if (action >= 13 && canChange) {
        const std::vector<Shown> before = Scan(setting);
        const TBookmark leaving = table->GetBookmark();
        log += "Delete " + std::string(table->FieldByName("Day")->AsString()) + "\n";
        model.erase(std::string(table->FieldByName("Day")->AsString()));
        table->Delete();
        expectWindow(LandingOfLeavingRecord(before, leaving), above, Scan(setting), "after Delete");
        expectInStep("after Delete");
        expectModel("after Delete");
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
      const int rowAbove = rowAboveActive();
      std::string day = editing && pick(2) == 0 ? oldDay : Day(pick(kDays));
      const int group = pick(3);
      const std::string title = titleOf(pick(30));
      table->FieldByName("Day")->SetAsString(day);
      table->FieldByName("Grp")->SetAsInteger(group);
      table->FieldByName("Title")->SetAsString(title);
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
          expectInStep("after a refused Post and Cancel");
          expectModel("after a refused Post and Cancel");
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
      if (editing) model.erase(oldDay);
      model[day] = day + "|" + std::to_string(group) + "|" + title;
      const std::vector<Shown> fresh = Scan(setting);
      const std::vector<Shown> all = Scan(unrestricted);
      const TBookmark* landing = LandingOfNewRecord(fresh, all, day);
      if (editing && landing != nullptr && *landing != edited) {
        const bool shownNow = std::any_of(fresh.begin(), fresh.end(), [&](const Shown& s) { return s.bookmark == edited; });
        if (!shownNow) landing = LandingOfLeavingRecord(before, edited);
      }
      expectWindow(landing, rowAbove, fresh, editing ? "after an edit's Post" : "after a new row's Post");
      expectInStep("after the Post");
      expectModel("after the Post");
      return true;
    };
    for (int steps = 0; steps < 16 && !HasFailure(); ++steps) {
      bool goOn = false;
      try {
        goOn = step();
      } catch (const Exception& e) {
        ADD_FAILURE() << "raised \"" << e.Message() << "\" in the step after the last listed";
      }
      if (HasFailure()) ADD_FAILURE() << "the round's steps, the failing one last:\n" << log;
      if (!goOn) break;
    }
    EXPECT_NO_THROW(link.SetDataSource(nullptr)) << log;
    table->Close();
    other->Close();
    roundOwner.reset();
  }
}

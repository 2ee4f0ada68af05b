// A table component's own writes (Edit and Post, Delete, Insert or Append and Cancel) over rows another
// component or statement wrote meanwhile: nothing the other writer stored is deleted or overwritten
// unseen, a write over a row that writer changed or deleted is refused with a text that says so, and
// after every refusal and cancel the component stands where a fresh one would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "tests/engine/dataset/PostWindowSupport.h"
#include "tests/engine/dataset/SQLMemTableTestSupport.h"

namespace {

class DataSetWritesUnderOtherWriter : public DataSetWithOtherWriter {
 public:
  static void Run(const std::string& sql) {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName(kDataSetTestDatabase);
    query.SQL().SetText(sql);
    query.ExecuteSQL();
  }
  // Every stored row, in day order, as the values a component shows.
  std::vector<std::string> Stored() {
    std::vector<std::string> rows;
    for (const Shown& s : Scan({"index only", [](TSQLMemTable& t) { t.SetIndexName("ByDay"); }})) rows.push_back(s.values);
    return rows;
  }
  // As a fresh table (see DataSetWithOtherWriter), and so is a full scan through the component.
  void ExpectAsFresh(TDataSet& table, TWindowLink& link, const Setting& setting) {
    DataSetWithOtherWriter::ExpectAsFresh(table, link, true, setting);
    const std::vector<Shown> fresh = Scan(setting);
    std::vector<Shown> scanned;
    for (table.First(); !table.Eof(); table.Next()) scanned.push_back({table.GetBookmark(), ValuesOf(table)});
    EXPECT_TRUE(scanned == fresh) << "a full scan differs from a fresh table's";
  }
};

// The texts of the refusals.
constexpr char kDeleteOfDeleted[] = "Error deleting record - record was deleted by other process";
constexpr char kUpdateOfDeleted[] = "Error updating record - record was deleted by other process";
constexpr char kUpdateOfModified[] = "Error updating record - record was modified by other process";

std::vector<Setting> EveryOrder() {
  std::vector<Setting> settings;
  for (const char* index : {"", "ByDay", "ByDayDown", "ByTitle"})
    settings.push_back({std::string("index '") + index + "'", [=](TSQLMemTable& t) { t.SetIndexName(index); }});
  return settings;
}

// d005, d006 and d038 appended in this order; the component stands on d038; another component deletes
// d038 and appends d037, the new row stored where d038 was last. The component's Delete and its Edit and
// Post are refused as a write over a deleted row, and d037 stays as the other writer stored it.
TEST_F(DataSetWritesUnderOtherWriter, ARowStoredAfterTheCurrentRowsDeleteIsNeverTakenForIt) {
  const std::string deletedText = kDeleteOfDeleted;
  const std::string updateText = kUpdateOfDeleted;
  const struct {
    const char* what;
    std::function<void(TDataSet&)> write;
    const std::string& text;
  } writes[] = {
      {"Delete", [](TDataSet& t) { t.Delete(); }, deletedText},
      {"Edit and Post",
       [](TDataSet& t) {
         t.Edit();
         t.FieldByName("Title")->SetAsString("mine");
         t.Post();
       },
       updateText},
  };
  for (const Setting& setting : EveryOrder()) for (const int gridRows : {1, 4}) for (const auto& w : writes) {
    SCOPED_TRACE(setting.name + ", a window of " + std::to_string(gridRows) + ", " + w.what);
    Rows({{5, 0}, {6, 0}, {38, 0}});
    TCountingTable* table = OpenDays(setting);
    TWindowLink link(gridRows);
    link.SetDataSource(SourceFor(table));
    ASSERT_TRUE(table->Locate("Day", Variant(Day(38)), {}));
    OtherDeletes(38);
    OtherAppends(37, 1);
    EXPECT_EQ(ErrorText([&] { w.write(*table); }), w.text);
    if (table->State() != dsBrowse) table->Cancel();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"d005|0|" + Title(5), "d006|0|" + Title(6), "d037|1|" + Title(37)}));
    // In every order d037 is shown next to d038's place with nothing beyond it.
    EXPECT_EQ(DayOf(*table), Day(37));
    ExpectAsFresh(*table, link, setting);
    EndCase(link, *table);
  }
}

// The component stands on d040; another writer changes or deletes it before the component's Edit
// (the edit starts from the row as stored now) or between its Edit and Post (the Post is refused, the
// edit stays open, and Cancel shows what a fresh component shows). Also under a filter the change takes
// the row out of.
TEST_F(DataSetWritesUnderOtherWriter, AnEditNeverWritesOverAnotherWritersChangeUnseen) {
  const Setting settings[] = {
      {"index 'ByDay'", [](TSQLMemTable& t) { t.SetIndexName("ByDay"); }},
      {"natural order, filter Grp = 1", [](TSQLMemTable& t) {
         t.SetIndexName("");
         t.SetFilter("Grp = 1");
         t.SetFiltered(true);
       }},
  };
  enum class When { BeforeEdit, BeforePost };
  const struct {
    const char* what;
    std::string sql;
    const char* refusal;  // the Post's when the write comes between Edit and Post
    std::string stored;   // d040 as stored at the end; empty: gone
  } writes[] = {
      {"sets its group", "UPDATE days SET Grp = 2 WHERE [Day] = 'd040'", kUpdateOfModified,
       "d040|2|" + Title(40)},
      {"sets its title", "UPDATE days SET Title = 'theirs' WHERE [Day] = 'd040'", kUpdateOfModified,
       "d040|1|theirs"},
      {"deletes it", "DELETE FROM days WHERE [Day] = 'd040'", kUpdateOfDeleted, ""},
  };
  for (const Setting& setting : settings) for (const auto& w : writes) for (const When when : {When::BeforeEdit, When::BeforePost})
    for (const int gridRows : {1, 4}) {
      SCOPED_TRACE(setting.name + ", the other writer " + w.what +
                   (when == When::BeforeEdit ? " before the Edit" : " between Edit and Post") + ", a window of " +
                   std::to_string(gridRows));
      Rows({{10, 1}, {20, 1}, {30, 1}, {40, 1}, {50, 1}, {60, 1}});
      TCountingTable* table = OpenDays(setting);
      TWindowLink link(gridRows);
      link.SetDataSource(SourceFor(table));
      ASSERT_TRUE(table->Locate("Day", Variant(Day(40)), {}));
      if (when == When::BeforeEdit) Run(w.sql);
      const std::string refusal = ErrorText([&] {
        table->Edit();
        if (when == When::BeforePost) Run(w.sql);
        // The component changes the field the other writer did not.
        if (w.sql.find("Title") != std::string::npos)
          table->FieldByName("Grp")->SetAsInteger(0);
        else
          table->FieldByName("Title")->SetAsString("mine");
        table->Post();
      });
      std::string expectedStored = w.stored;
      if (when == When::BeforePost) {
        EXPECT_EQ(refusal, w.refusal);
        EXPECT_EQ(table->State(), dsEdit) << "the refused edit stays open";
        table->Cancel();
      } else if (w.stored.empty()) {
        EXPECT_EQ(refusal, kUpdateOfDeleted) << "an edit of a deleted row";
        EXPECT_EQ(table->State(), dsBrowse);
      } else {
        // The edit started from the row as stored: the other writer's change stays beside the component's.
        EXPECT_EQ(refusal, "<no error>");
        expectedStored = w.sql.find("Title") != std::string::npos ? "d040|0|theirs" : "d040|2|mine";
      }
      const std::vector<std::string> stored = Stored();
      const auto d040 = std::find_if(stored.begin(), stored.end(), [](const std::string& r) { return r.rfind("d040|", 0) == 0; });
      EXPECT_EQ(d040 == stored.end() ? std::string() : *d040, expectedStored);
      EXPECT_EQ(stored.size(), expectedStored.empty() ? 5u : 6u);
      ExpectAsFresh(*table, link, setting);
      EndCase(link, *table);
    }
}

// Another component deletes the component's current row (the last one appended, so a row stored next
// takes the place after the others), then the component inserts or appends a row, perhaps posts a day
// that is taken (refused) and cancels: it stands where a fresh component stands, after an insert on the
// row shown after the deleted one's place (else before it), after an append on the last row.
TEST_F(DataSetWritesUnderOtherWriter, InsertOrAppendAndCancelAfterTheCurrentRowsDeleteStandAsAFreshComponent) {
  for (const Setting& setting : EveryOrder()) for (const bool append : {false, true})
    for (const bool refusedPost : {false, true}) for (const int gridRows : {1, 4}) {
      SCOPED_TRACE(setting.name + (append ? ", Append" : ", Insert") + (refusedPost ? ", a refused Post" : "") +
                   ", a window of " + std::to_string(gridRows));
      Rows({{10, 0}, {20, 0}, {30, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {40, 0}});
      TCountingTable* table = OpenDays(setting);
      TWindowLink link(gridRows);
      link.SetDataSource(SourceFor(table));
      ASSERT_TRUE(table->Locate("Day", Variant(Day(40)), {}));
      OtherDeletes(40);
      if (append)
        table->Append();
      else
        table->Insert();
      if (refusedPost) {
        WriteDay(*table, 20, 1);
        EXPECT_NE(ErrorText([&] { table->Post(); }), "<no error>");
      }
      table->Cancel();
      EXPECT_FALSE(table->IsEmpty());
      EXPECT_EQ(table->RecordCount(), 7);
      // An insert stood before d040: the row after d040's place, d050 by day, d030 against it (titles run
      // against the days), and in natural order, where d040 was last, the row before it. An append
      // stood after the last row: that row, d080 or against the days d010.
      const bool down = setting.name.find("Down") != std::string::npos || setting.name.find("ByTitle") != std::string::npos;
      const bool natural = setting.name == "index ''";
      if (append)
        EXPECT_EQ(DayOf(*table), Day(down ? 10 : 80));
      else
        EXPECT_EQ(DayOf(*table), Day(natural ? 80 : down ? 30 : 50));
      ExpectAsFresh(*table, link, setting);
      EndCase(link, *table);
    }
}

// A Delete of a row another writer deleted is refused as such, and the component then stands on the
// row shown after the deleted one's place, as a fresh component does: its Next skips no row.
TEST_F(DataSetWritesUnderOtherWriter, ARefusedDeleteLeavesTheComponentWhereAFreshOneStands) {
  for (const Setting& setting : EveryOrder()) for (const int gridRows : {1, 4}) for (const bool bySQL : {false, true}) {
    SCOPED_TRACE(setting.name + ", a window of " + std::to_string(gridRows) + (bySQL ? ", deleted by SQL" : ""));
    Rows({{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}});
    TCountingTable* table = OpenDays(setting);
    TWindowLink link(gridRows);
    link.SetDataSource(SourceFor(table));
    ASSERT_TRUE(table->Locate("Day", Variant(Day(30)), {}));
    if (bySQL)
      Run("DELETE FROM days WHERE [Day] = 'd030'");
    else
      OtherDeletes(30);
    const std::vector<Shown> fresh = Scan(setting);
    EXPECT_EQ(ErrorText([&] { table->Delete(); }), kDeleteOfDeleted);
    EXPECT_EQ(Stored().size(), 4u);
    // The row after d030's place in the component's order.
    const bool down = setting.name.find("Down") != std::string::npos || setting.name.find("ByTitle") != std::string::npos;
    EXPECT_EQ(DayOf(*table), Day(down ? 20 : 40));
    const std::string before = DayOf(*table);
    table->Next();
    const auto at = std::find_if(fresh.begin(), fresh.end(), [&](const Shown& s) { return s.values.rfind(before + "|", 0) == 0; });
    ASSERT_NE(at, fresh.end());
    if (at + 1 != fresh.end()) {
      EXPECT_EQ(ValuesOf(*table), (at + 1)->values) << "Next after the refusal";
    }
    ExpectAsFresh(*table, link, setting);
    EndCase(link, *table);
  }
}

}  // namespace

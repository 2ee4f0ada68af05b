// Queries and changes that seek by key: a kept statement answers as a fresh one over a table with a
// primary key and a unique text key, and both answer what the same statement answers over a copy of the
// table without indexes, which reads every row, for values of the keys' types and NULL.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/sql/SQLMemLocalSQLProcessor.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

// How a run sets one parameter.
struct ParamValue {
  const char* shown;
  std::function<void(TSQLMemVariant&)> set;
};

ParamValue Int(Integer v) { return {"int", [v](TSQLMemVariant& p) { p.SetAsInteger(v); }}; }
ParamValue Large(Int64 v) { return {"large", [v](TSQLMemVariant& p) { p.SetAsLargeInt(v); }}; }
ParamValue Small(SmallInt v) { return {"small", [v](TSQLMemVariant& p) { p.SetAsSmallInt(v); }}; }
ParamValue Text(const char* v) { return {v, [v](TSQLMemVariant& p) { p.SetAsString(v); }}; }
ParamValue Float(double v) { return {"float", [v](TSQLMemVariant& p) { p.SetAsDouble(v); }}; }
ParamValue Null() { return {"null", [](TSQLMemVariant& p) { p.Clear(); }}; }
ParamValue NullInt() { return {"null int", [](TSQLMemVariant& p) { p.Clear(edtInteger); }}; }

struct RunParams {
  ParamValue p;
  ParamValue q;
  // Values of the keys' own types: the answer is also the full scan's. With other types the index's
  // search and a scan convert differently (left alone here); kept and fresh still answer alike.
  bool asScan = false;
};

class KeySeekTest : public SQLStatementTest {
 protected:
  void SetUp() override {
    SQLStatementTest::SetUp();
    // Rows out of key order, so that natural order and key order differ; one without a code.
    const char* rows[] = {"8, 'fir', 80",    "1, 'ash', 10",   "13, 'oak', 130", "3, 'cedar', 30",
                          "-4, 'yew', -40",  "2, 'birch', 20", "5, 'elm', 50",   "21, null, 210",
                          "32767, 'lime', 1"};
    Change("create table keyed (ID integer, Code varchar(8), Amount integer, primary key pk (ID))");
    Change("create unique index kcode on keyed (Code)");
    Change("create table plain (ID integer, Code varchar(8), Amount integer)");
    for (const char* table : {"keyed", "plain"})
      for (const char* row : rows)
        Change(("insert into " + std::string(table) + " (ID, Code, Amount) values (" + row + ")").c_str());
  }

  void Change(const char* text) {
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(text);
    processor.Prepare();
  }

  static std::string On(const char* shape, const char* table) {
    std::string text = shape;
    for (std::size_t at; (at = text.find("$t")) != std::string::npos;) text.replace(at, 2, table);
    return text;
  }

  static void SetValues(TSQLMemLocalSQLProcessor& processor, const RunParams& run) {
    if (processor.Params.GetCount() == 0) {
      processor.Params.Add("p");
      processor.Params.Add("q");
    }
    run.p.set(processor.Params.FindParam("p")->Value);
    run.q.set(processor.Params.FindParam("q")->Value);
  }

  // The rows (sorted: a query without ORDER BY promises no order) or the error of one run; a
  // statement without a result answers with the rows of its table after the run.
  std::string Answer(TSQLMemLocalSQLProcessor& processor, const RunParams& run, const char* table) {
    SetValues(processor, run);
    try {
      processor.Prepare();
    } catch (const Exception& e) {
      std::string message = e.Message();
      for (std::size_t at; (at = message.find(table)) != std::string::npos;) message.replace(at, std::string(table).size(), "$t");
      return "error: " + message;
    }
    SQLRows rows = processor.ResultDataSet() != nullptr ? RowsOf(*processor.ResultDataSet()) : TableRows(table);
    processor.ReleaseResult();
    std::sort(rows.begin(), rows.end());
    std::string answer;
    for (const std::string& row : rows) answer += row + ";";
    return answer;
  }

  std::string Fresh(const char* shape, const RunParams& run, const char* table) {
    TSQLMemLocalSQLProcessor processor(Context());
    processor.SetSQLText(On(shape, table).c_str());
    return Answer(processor, run, table);
  }

  // Each shape runs kept over the keyed table through all runs in turn; every run answers as a fresh
  // statement over the keyed table and as one over the plain table. A shape that changes rows runs on
  // both tables side by side, so that each run starts from the same rows.
  void ExpectKeyedAsPlain(const std::vector<const char*>& shapes, const std::vector<RunParams>& runs) {
    for (const char* shape : shapes) {
      SCOPED_TRACE(shape);
      TSQLMemLocalSQLProcessor kept(Context());
      kept.SetSQLText(On(shape, "keyed").c_str());
      TSQLMemLocalSQLProcessor keptPlain(Context());
      keptPlain.SetSQLText(On(shape, "plain").c_str());
      for (const RunParams& run : runs) {
        SCOPED_TRACE(std::string(run.p.shown) + " / " + run.q.shown);
        const bool changes = std::string(shape).rfind("select", 0) != 0;
        if (changes) {
          const std::string plain = Answer(keptPlain, run, "plain");
          const std::string keyed = Answer(kept, run, "keyed");
          if (run.asScan) {
            EXPECT_EQ(keyed, plain);
          }
          continue;
        }
        const std::string fresh = Fresh(shape, run, "keyed");
        if (run.asScan) {
          EXPECT_EQ(fresh, Fresh(shape, run, "plain"));
        }
        EXPECT_EQ(Answer(kept, run, "keyed"), fresh);
      }
    }
  }
};

TEST_F(KeySeekTest, AKeyEqualityAnswersAsAFullScanForValuesOfTheKeysTypes) {
  ExpectKeyedAsPlain(
      {
          "select ID, Code, Amount from $t where ID = :p",
          "select Code from $t where ID = :p and Amount > 0",
          "select ID from $t where :p = ID or ID = :q",
          "select ID, Amount from $t where Code = :p",
          "select ID from $t where ID = :p and Code = :q",
      },
      {
          {Int(3), Int(3)}, {Int(4), Int(5)}, {Int(-4), Int(21)}, {Int(32767), Int(99)}, {Large(5), Large(8)},
          {Small(13), Small(1)}, {Null(), Int(2)}, {Int(2), Null()},
      });
  ExpectKeyedAsPlain({"select ID, Code, Amount from $t where ID = :p", "select ID from $t where :p = ID or ID = :q"},
                     {{Int(3), Int(3), true},
                      {Int(4), Int(5), true},
                      {Int(-4), Int(21), true},
                      {Large(13), Int(32767), true},
                      {Small(13), Small(1), true}});
  ExpectKeyedAsPlain({"select ID, Amount from $t where Code = :p"},
                     {{Text("cedar"), Text(""), true}, {Text("CEDAR"), Text(""), true}, {Text("cedarwoods"), Text(""), true}});
}

TEST_F(KeySeekTest, AKeyRangeAnswersAsAFullScanForValuesOfTheKeysTypes) {
  ExpectKeyedAsPlain(
      {
          "select ID, Amount from $t where ID >= :p and ID < :q",
          "select ID from $t where ID between :p and :q",
          "select ID from $t where :p < ID and :q >= ID and Amount <> 50",
          "select ID, Code from $t where ID > :p order by ID desc",
      },
      {
          {Int(2), Int(8), true}, {Int(-10), Int(100), true}, {Int(8), Int(2), true}, {Int(3), Int(3), true},
          {Small(1), Small(5), true}, {Null(), Int(8)}, {Int(1), NullInt()},
      });
  ExpectKeyedAsPlain({"select ID from $t where Code >= :p and Code < :q", "select Code from $t where :p <= Code"},
                     {{Text("b"), Text("f"), true}, {Text("birch"), Text("oak"), true}, {Text("cedarwoods"), Text("z"), true},
                      {Null(), Text("m")}});
}

// A kept look-up whose whole condition seeks by key runs again on the new values alone; a value that
// the key does not hold sends that run through the filter, and the run after it seeks again.
TEST_F(KeySeekTest, AKeptLookUpByKeysAloneAnswersEachRunsValuesAlsoAfterARunByItsFilter) {
  ExpectKeyedAsPlain({"select ID, Code, Amount from $t where ID = :p", "select ID from $t where ID >= :p and ID < :q",
                      "select Code, ID from $t where :q > ID and ID > :p"},
                     {{Float(3), Float(8), true},
                      {Float(5), Float(14), true},
                      {Float(1.5), Float(4), true},
                      {Float(8), Float(40), true},
                      {Float(2), Float(2.5), true},
                      {Float(1e15), Float(3), true},
                      {Float(-4), Float(3), true},
                      {Float(13), Float(32768), true}});
  ExpectKeyedAsPlain({"select ID, Amount from $t where Code = :p"},
                     {{Text("cedar"), Text(""), true},
                      {Text("elm"), Text(""), true},
                      {Text("cedarwoods"), Text(""), true},
                      {Text("oak"), Text(""), true},
                      {Text("OAK"), Text(""), true}});
}

// BETWEEN on a key answers as a full scan: ascending and descending keys, a text key that ignores case
// as BETWEEN does, bounds the wrong way round, NULL, a fraction, values out of the key's range and a
// text longer than the key, kept from run to run and fresh; NOT BETWEEN is no range.
TEST_F(KeySeekTest, ABetweenOnAKeyAnswersAsAFullScan) {
  Change("create index kamount on keyed (Amount desc)");
  Change("create index kcodenocase on keyed (Code nocase)");
  const std::vector<const char*> shapes = {
      "select ID, Amount from $t where ID between :p and :q",
      "select ID from $t where Amount between :p and :q",
      "select ID, Code from $t where ID between :p and :q and Amount <> 50",
      "select ID from $t where ID not between :p and :q",
      "select Amount from $t where Amount between :p and :q and ID between :q and :p",
      "select ID from $t where :p between ID and Amount",
      "select ID from $t where ID between :p and :q order by ID desc",
  };
  // A kept parameter converts a value of another type into its own: each list keeps to one type.
  ExpectKeyedAsPlain(shapes, {{Int(2), Int(8), true},
                              {Int(-10), Int(100), true},
                              {Int(8), Int(2), true},
                              {Int(3), Int(3), true},
                              {Int(30), Int(130), true},
                              {Null(), Int(8), true},
                              {Int(1), NullInt(), true},
                              {Int(2), Int(8), true}});
  ExpectKeyedAsPlain(shapes, {{Small(1), Small(5), true}, {Small(-40), Small(32767), true}});
  ExpectKeyedAsPlain(shapes, {{Large(-40), Large(32767), true},
                              {Large(-5000000000), Large(5), true},
                              {Large(1), Large(5000000000), true},
                              {Large(3), Large(21), true}});
  ExpectKeyedAsPlain(shapes, {{Float(1.5), Float(8), true},
                              {Float(2), Float(13.5), true},
                              {Float(-4), Float(21), true},
                              {Float(-1e15), Float(1e15), true},
                              {Float(2), Float(8), true},
                              {Float(7.5), Float(1), true}});
  ExpectKeyedAsPlain({"select ID, Code from $t where Code between :p and :q",
                      "select ID from $t where Code not between :p and :q"},
                     {{Text("b"), Text("f"), true},
                      {Text("B"), Text("ELM"), true},
                      {Text("oak"), Text("cedar"), true},
                      {Text("cedarwoods"), Text("z"), true},
                      {Text("a"), Text("cedarwoods"), true},
                      {Text("ash"), Text("yew"), true},
                      {Null(), Text("m"), true},
                      {Text("CEDAR"), Text("Oak"), true}});
}

// BETWEEN on a key seeks the key's range as ">=" and "<=" do: the live result's cursor holds the two
// bounds as key conditions and no filter, so only the range is read, in a fresh run and in each run
// of a kept one. Where a bound cannot seek, the filter answers it.
TEST_F(KeySeekTest, ABetweenOnAKeySeeksItsRangeInsteadOfReadingEveryRow) {
  Change("create index kamount on keyed (Amount desc)");
  Change("create index kcodenocase on keyed (Code nocase)");
  struct Case {
    const char* text;
    RunParams before;  // the kept statement's first run, with values of the same types
    RunParams run;
    std::size_t keys;  // key conditions the cursor seeks by
    bool filtered;     // whether a filter is left to read rows with
  };
  const RunParams ints{Int(3), Int(5)};
  const Case cases[] = {
      {"select * from keyed where ID >= :p and ID <= :q", ints, {Int(2), Int(8)}, 2, false},
      {"select * from keyed where ID between :p and :q", ints, {Int(2), Int(8)}, 2, false},
      {"select * from keyed where ID between :p and :q", {Float(3), Small(5)}, {Float(2), Small(8)}, 2, false},
      {"select * from keyed where ID between :p and :q", ints, {Int(8), Int(2)}, 2, false},
      {"select * from keyed where Amount between :p and :q", ints, {Int(20), Int(80)}, 2, false},
      {"select * from keyed where Code between :p and :q", {Text("a"), Text("z")}, {Text("B"), Text("f")}, 2, false},
      {"select * from keyed where ID between :p and :q and Amount > 0", ints, {Int(2), Int(8)}, 3, false},
      {"select * from keyed where ID between :p and :q and Code <> 'x'", ints, {Int(2), Int(8)}, 2, true},
      {"select * from keyed where ID between :p and :q", {Float(3), Int(5)}, {Float(1.5), Int(8)}, 0, true},
      {"select * from keyed where ID between :p and :q", ints, {Null(), Int(8)}, 0, true},
      {"select * from keyed where Code between :p and :q", {Text("a"), Text("z")}, {Text("b"), Text("cedarwoods")}, 0, true},
      {"select * from keyed where ID not between :p and :q", ints, {Int(2), Int(8)}, 0, true},
  };
  const auto open = [](TSQLMemLocalSQLProcessor& live, const RunParams& run) -> TSQLMemCursor* {
    SetValues(live, run);
    live.Prepare();
    auto* result = dynamic_cast<TSQLMemTable*>(live.ResultDataSet());
    return result != nullptr ? result->Cursor() : nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.run.p.shown + " / " + c.run.q.shown);
    TSQLMemSQLContext context = Context();
    context.RequestLive = true;
    TSQLMemLocalSQLProcessor fresh(context), kept(context);
    fresh.SetSQLText(c.text);
    kept.SetSQLText(c.text);
    ASSERT_NE(open(kept, c.before), nullptr);
    kept.ReleaseResult();
    for (TSQLMemLocalSQLProcessor* live : {&fresh, &kept}) {
      SCOPED_TRACE(live == &fresh ? "fresh" : "kept");
      TSQLMemCursor* cursor = open(*live, c.run);
      ASSERT_NE(cursor, nullptr);
      EXPECT_EQ(cursor->KeyConditions.size(), c.keys);
      EXPECT_EQ(cursor->FilterExpression != nullptr, c.filtered);
      live->ReleaseResult();
    }
  }
}

TEST_F(KeySeekTest, AKeptChangeByKeyChangesWhatAFullScanChanges) {
  ExpectKeyedAsPlain(
      {
          "update $t set Amount = Amount + 1 where ID = :p",
          "update $t set Amount = Amount * 2 where ID >= :p and ID <= :q",
          "update $t set ID = ID + 100 where ID = :p",
          "delete from $t where ID = :p or ID = :q",
      },
      {
          {Int(3), Int(5), true}, {Int(5), Int(13), true}, {Int(4), Int(2), true}, {Large(8), Large(8), true},
          {Null(), Int(1)}, {Int(13), Null()}, {Int(-4), Int(-4), true},
      });
}

// A live result sought by key is the table itself seen through its key conditions: rows written
// through it that leave the range leave the view, and new ones join it only within the range, as over
// the plain table, whose view the filter alone decides. A key that finds one record moves the cursor
// straight to it without a bitmap until a count asks for one: each shape runs with and without counts.
TEST_F(KeySeekTest, ALiveResultSoughtByKeyKeepsItsViewAsRowsAreWrittenThroughIt) {
  struct Step {
    const char* what;
    std::function<void(TSQLMemTable&)> write;
  };
  const auto append = [](Integer id, Integer amount) {
    return [id, amount](TSQLMemTable& t) {
      t.Append();
      t.FieldByName("ID")->SetAsInteger(id);
      t.FieldByName("Code")->SetAsString("c" + std::to_string(id));
      t.FieldByName("Amount")->SetAsInteger(amount);
      t.Post();
    };
  };
  const auto edit = [](Integer id, const char* field, Integer value) {
    return [id, field, value](TSQLMemTable& t) {
      for (t.First(); !t.Eof() && t.FieldByName("ID")->AsInteger() != id; t.Next()) {
      }
      if (t.Eof()) return;  // not in this view: both sides leave it alone
      t.Edit();
      t.FieldByName(field)->SetAsInteger(value);
      t.Post();
    };
  };
  const Step asOpened{"as opened", [](TSQLMemTable&) {}};
  // The one key k, absent at first: written around, appended, changed, and moved away.
  const auto oneKey = [&](Integer k) {
    return std::vector<Step>{asOpened,
                             {"append outside", append(k * 10, 1)},
                             {"append the key", append(k, 70)},
                             {"amount changed", edit(k, "Amount", 77)},
                             {"append after it", append(k * 10 + 1, 1)},
                             {"key moved out", edit(k, "ID", k * 100)}};
  };
  struct Shape {
    const char* text;
    bool counted;  // each step also asks for the count and the record number
    // The view holds one record at most, so both sides agree on the row the dataset shows after a
    // write, as the cursor was left by it (with more, the key's order and the natural one differ).
    bool oneRecord;
    std::vector<Step> steps;
  };
  // The steps of each shape write keys that only one run over each table may write.
  const Shape shapes[] = {
      {"select * from $t where ID >= 2 and ID < 9", true, false,
       {asOpened,
        {"append within", append(4, 40)},
        {"append outside", append(50, 500)},
        {"key moved out", edit(3, "ID", 30)},
        {"amount changed", edit(5, "Amount", 55)},
        {"key moved within", edit(8, "ID", 6)}}},
      {"select * from $t where ID = 7", false, true, oneKey(7)},
      {"select * from $t where ID = 9", true, true, oneKey(9)},
      {"select * from $t where Code = 'elm' and Amount > 0", false, true,
       {asOpened, {"amount changed", edit(5, "Amount", 56)}, {"filtered out", edit(5, "Amount", -5)}}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.text);
    std::vector<std::string> seen[2];
    const char* tables[] = {"keyed", "plain"};
    for (int side = 0; side < 2; ++side) {
      TSQLMemSQLContext context = Context();
      context.RequestLive = true;
      TSQLMemLocalSQLProcessor live(context);
      live.SetSQLText(On(shape.text, tables[side]).c_str());
      live.Prepare();
      auto* result = dynamic_cast<TSQLMemTable*>(live.ResultDataSet());
      ASSERT_NE(result, nullptr);
      for (const Step& step : shape.steps) {
        step.write(*result);
        std::string view = step.what;
        if (shape.oneRecord) view += result->Eof() ? " (at the end)" : " (at " + result->FieldByName("ID")->AsString() + ")";
        SQLRows rows = RowsOf(*result);
        std::sort(rows.begin(), rows.end());
        if (shape.counted) {
          result->First();
          view += ": " + std::to_string(result->RecordCount()) + " rows, first no " + std::to_string(result->RecNo());
        }
        for (const std::string& row : rows) view += "; " + row;
        seen[side].push_back(view);
      }
      // Counted or not, the view's count and numbers at the end are the same.
      result->Last();
      seen[side].push_back(std::to_string(result->RecordCount()) + " rows, last no " + std::to_string(result->RecNo()));
      live.ReleaseResult();
    }
    EXPECT_EQ(seen[0], seen[1]);
  }
}

}  // namespace

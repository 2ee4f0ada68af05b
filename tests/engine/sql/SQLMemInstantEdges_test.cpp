// A time stamp made from a text is that text's instant to the millisecond, whichever path makes it
// (TODATE, CAST, a parameter, a table saved and loaded). The expected instants are counted here from
// the civil calendar, independently of the engine's date routines.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemTable.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "vcl/db/Params.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/Stream.h"

namespace {

using InstantEdgesTest = MemoryQueryTest;

constexpr Int64 kMSecsPerDay = 86400000;

// Days from 0001-01-01 to the date, on the proleptic Gregorian calendar.
Int64 DaysFromYearOne(int year, int month, int day) {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const Int64 y = year - 1;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return y * 365 + y / 4 - y / 100 + y / 400 + kBefore[month - 1] + (leap && month > 2 ? 1 : 0) + day - 1;
}

struct TInstant {
  int year, month, day, hour, minute, second, msec;
  // Milliseconds since 0001-01-01 00:00:00.000.
  Int64 MSecs() const {
    return DaysFromYearOne(year, month, day) * kMSecsPerDay + ((hour * 60 + minute) * 60 + second) * Int64{1000} + msec;
  }
  std::string Text() const {  // YYYY-MM-DD HH24:NN:SS.ZZZ
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second, msec);
    return text;
  }
};

constexpr char kPattern[] = "YYYY-MM-DD HH24:NN:SS.ZZZ";
constexpr char kYearOne[] = "todate('0001-01-01 00:00:00.000', 'YYYY-MM-DD HH24:NN:SS.ZZZ')";

// Random instants over the years 1..9999, every part drawn whole.
std::vector<TInstant> RandomInstants(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<TInstant> instants;
  for (std::size_t i = 0; i < count; ++i) {
    TInstant t{draw(1, 9999), draw(1, 12), 1, draw(0, 23), draw(0, 59), draw(0, 59), draw(0, 999)};
    t.day = draw(1, 28);
    instants.push_back(t);
  }
  return instants;
}

TEST_F(InstantEdgesTest, ATodateTimeStampIsItsTextsInstant) {
  memory_sql::RunText("create table tsd (k integer, st timestamp, d date, y timestamp)");
  // The reported texts and the ends of the range, each against its own day and against year one.
  const struct {
    const char* text;
    Int64 sinceDay;  // milliseconds since the text's midnight
    Int64 sinceYearOne;
  } cases[] = {
      {"3899-12-28 20:04:59", 72299000, 123040238699000},
      {"9999-12-31 23:59:59", 86399000, 315537897599000},
      {"0001-01-01 00:00:01", 1000, 1000},
      {"2026-01-12 00:00:00", 0, 63903772800000},
      {"1899-12-29 23:59:59", 86399000, 59926435199000},
      {"5555-05-05 05:05:05", 18305000, 175277970305000},
  };
  Integer k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Change("insert into tsd values (" + std::to_string(++k) + ", todate('" + c.text + "', 'YYYY-MM-DD HH24:NN:SS'), todate('" +
           std::string(c.text, 10) + "', 'YYYY-MM-DD'), todate('0001-01-01 00:00:00', 'YYYY-MM-DD HH24:NN:SS'))");
    EXPECT_EQ(Select("select st - d, st - y, msecond(st) from tsd where k = " + std::to_string(k)),
              SQLRows{std::to_string(c.sinceDay) + "|" + std::to_string(c.sinceYearOne) + "|0"});
  }
}

// Many random instants through each path: TODATE stored in a column and in an expression, CAST of the
// locale's text, a TDateTime parameter, and the stored column saved and loaded again.
TEST_F(InstantEdgesTest, EveryPathGivesTheTextsInstantOverTheYears) {
  memory_sql::RunText("create table inst (id integer, txt varchar(30), ms largeint, st timestamp, y timestamp)");
  const std::vector<TInstant> instants = RandomInstants(1000, 20261215);
  {
    TSQLMemQuery insert(nullptr);
    insert.SetDatabaseName("MEMORY");
    insert.SQL().SetText(std::string("insert into inst values (:id, :txt, :ms, todate(:txt, '") + kPattern + "'), " +
                         kYearOne + ")");
    for (std::size_t i = 0; i < instants.size(); ++i) {
      insert.Params().FindParam("id")->SetAsInteger(static_cast<Integer>(i));
      insert.Params().FindParam("txt")->SetAsString(instants[i].Text());
      insert.Params().FindParam("ms")->SetAsLargeInt(instants[i].MSecs());
      insert.ExecuteSQL();
    }
  }
  EXPECT_EQ(Select("select id, txt from inst where st - y <> ms"), SQLRows{});
  EXPECT_EQ(
      Select(std::string("select id, txt from inst where cast(todate(txt, '") + kPattern + "') as timestamp) - y <> ms"),
      SQLRows{});
  // CAST reads the locale's form, to the second.
  std::vector<std::string> wrong;
  for (std::size_t i = 0; i < 100; ++i) {
    const TInstant& t = instants[i];
    char text[40];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", t.month, t.day, t.year, (t.hour + 11) % 12 + 1,
                  t.minute, t.second, t.hour < 12 ? "AM" : "PM");
    const SQLRows rows = Select(std::string("select cast('") + text + "' as timestamp) - y from inst where id = 0");
    if (rows != SQLRows{std::to_string(t.MSecs() - t.msec)}) wrong.push_back(text);
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // A TDateTime parameter.
  wrong.clear();
  {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText("select cast(:t as timestamp) - y from inst where id = 0");
    for (std::size_t i = 0; i < 200; ++i) {
      const TInstant& t = instants[i];
      query.Close();
      query.Params().FindParam("t")->SetAsDateTime(EncodeDateTime(
          static_cast<Word>(t.year), static_cast<Word>(t.month), static_cast<Word>(t.day), static_cast<Word>(t.hour),
          static_cast<Word>(t.minute), static_cast<Word>(t.second), static_cast<Word>(t.msec)));
      query.Open();
      if (RowsOf(query) != SQLRows{std::to_string(t.MSecs())}) wrong.push_back(t.Text());
    }
    query.Close();
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // Saved and loaded again.
  TMemoryStream stream;
  {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("MEMORY");
    table.SetTableName("inst");
    table.SaveToStream(stream, 0, 0, 0);
  }
  memory_sql::RunText("drop table inst");
  stream.SetPosition(0);
  {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("MEMORY");
    table.LoadFromStream(stream);
  }
  EXPECT_EQ(Select("select count(*) from inst"), SQLRows{std::to_string(instants.size())});
  EXPECT_EQ(Select("select id, txt from inst where st - y <> ms"), SQLRows{});
}

// TODATE has one type for one pattern: a date for a pattern of date parts only, a time for time parts
// only, a time stamp for both. So a date of TODATE goes into a TIME column as 00:00:00 from every write,
// as a DATE does, and its type is the same in a select list and in an expression.
TEST_F(InstantEdgesTest, TodateHasOneTypeAndEveryWriteStoresItAlike) {
  memory_sql::RunText("create table one (id integer)");
  Change("insert into one values (1)");
  memory_sql::RunText("create table tw (way integer, t time, d date, ts timestamp)");
  const std::string day = "todate('2026.01.12', 'yyyy.mm.dd')";
  Change("insert into tw (way, t, d, ts) values (1, " + day + ", " + day + ", " + day + ")");
  Change("insert into tw (way, t, d, ts) select 2, " + day + ", " + day + ", " + day + " from one");
  Change("insert into tw (way) values (3)");
  Change("update tw set t = " + day + ", d = " + day + ", ts = " + day + " where way = 3");
  Change("insert into tw (way, t, d, ts) select 4, cast(" + day + " as time), cast(" + day + " as date), cast(" +
         day + " as timestamp) from one");
  EXPECT_EQ(Select("select way, t, d, ts from tw order by way"),
            (SQLRows{"1|12:00:00 AM|1/12/2026|1/12/2026", "2|12:00:00 AM|1/12/2026|1/12/2026",
                     "3|12:00:00 AM|1/12/2026|1/12/2026", "4|12:00:00 AM|1/12/2026|1/12/2026"}));
  EXPECT_EQ(Select("select count(*) from tw where t = cast('00:00:00' as time) and ts - d = 0"), SQLRows{"4"});
  // A date is its midnight's instant when it meets a time stamp.
  EXPECT_EQ(Select("select count(*) from tw where d = todate('2026.01.12 00:00', 'yyyy.mm.dd hh24:nn')"
                   " and ts = todate('2026.01.12 00:00', 'yyyy.mm.dd hh24:nn')"),
            SQLRows{"4"});
  Change("insert into tw (way, t) values (5, todate('2026.01.12 00:00', 'yyyy.mm.dd hh24:nn'))");
  Change("insert into tw (way, t) select 6, todate('2026.01.12 00:00', 'yyyy.mm.dd hh24:nn') from one");
  EXPECT_EQ(Select("select way, t from tw where way > 4 order by way"), (SQLRows{"5|12:00:00 AM", "6|12:00:00 AM"}));
  const struct {
    const char* item;
    TFieldType type;
  } kinds[] = {
      {"todate('2026.01.12', 'yyyy.mm.dd')", ftDate},
      {"todate('10:30', 'hh24:nn')", ftTime},
      {"todate('00:00', 'hh24:nn')", ftTime},
      {"todate('2026.01.12 00:00', 'yyyy.mm.dd hh24:nn')", ftDateTime},
      {"todate('2026.01.12 10:30', 'yyyy.mm.dd hh24:nn')", ftDateTime},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.item);
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText(std::string("select ") + k.item + " as v from one");
    query.Open();
    EXPECT_EQ(query.FieldByName("v")->DataType(), k.type);
    query.Close();
  }
  // Days between two dates, milliseconds between two time stamps or two times, as their columns give.
  memory_sql::RunText("select todate('2026.01.12', 'yyyy.mm.dd') as a, todate('2026.01.10', 'yyyy.mm.dd') as b,"
                      " todate('2026.01.12 00:00', 'yyyy.mm.dd hh24:nn') as c,"
                      " todate('2026.01.10 00:00', 'yyyy.mm.dd hh24:nn') as e,"
                      " todate('10:30', 'hh24:nn') as f, todate('00:00', 'hh24:nn') as g into kinds from one");
  EXPECT_EQ(Select("select a - b, c - e, f - g, c - a from kinds"),
            SQLRows{"2|172800000|37800000|0"});
}

}  // namespace

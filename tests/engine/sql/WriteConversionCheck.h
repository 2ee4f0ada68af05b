// The check that a value goes into a column by one conversion, whichever statement writes it: each
// sample value of a source column kind (NULLs, boundaries, values a target cannot hold) is written into
// a column of every kind by INSERT ... SELECT, by INSERT VALUES, by UPDATE with a constant and by UPDATE
// from another column, and each must store what `cast(value as type)` gives, or each be refused as the
// cast is. The one difference: a fraction written into an integer kind is rounded half to even where
// the cast truncates it, so a write stores what `cast(round(value) as type)` gives. Through the query
// component on "MEMORY".
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemExcept.h"
#include "tests/engine/dataset/DataSetTestSupport.h"
#include "tests/engine/sql/MemorySQLFixture.h"
#include "vcl/rtl/Exceptions.h"

namespace write_conversion {

// A column kind: its declaration, the name CAST takes (a memo's text is what a text cast gives), and
// sample values as expressions of exactly that kind (plain literals where the kind has one, so that
// UPDATE's bulk path runs too). A memo value has no expression of its own: it is read from the source
// table by a sub-query.
struct ColumnKind {
  const char* declaration;
  const char* castName;
  std::vector<std::string> samples;
  bool readFromSource = false;
};

inline std::vector<std::string> Casts(const char* type, const std::vector<std::string>& values) {
  std::vector<std::string> samples{"null"};
  for (const std::string& value : values) samples.push_back("cast(" + value + " as " + type + ")");
  return samples;
}

// 'árvíztűrő' in the 8-bit code page, and a text longer than the text columns.
inline const std::string kAccented = "'\xE1rv\xEDzt\xFBr\xF5'";
inline const std::string kTooLong = "'abcdefghijklmnopqrstuvwxyz'";  // 26 characters

inline std::vector<std::string> Texts() {
  return {"'12'", "'abc'", "'3.5'", "'true'", "'42'", "'yes'", "'1'", "'2'", kAccented, kTooLong,
          "cast(todate('2026.01.02', 'yyyy.mm.dd') as varchar)"};
}

inline std::vector<ColumnKind> Kinds() {
  const char* day = "todate('2026.01.02', 'yyyy.mm.dd')";
  const char* moment = "todate('2026.01.02 12:34:56', 'yyyy.mm.dd hh:nn:ss')";
  return {
      {"smallint", "smallint", Casts("smallint", {"0", "-1", "255", "32767", "-32768"})},
      {"integer", "integer", {"null", "1", "12", "70000", "2147483647", "-2147483648", "45296", "300", "-1"}},
      {"largeint", "largeint",
       Casts("largeint", {"-5", "738890", "3000000000", "9223372036854775807", "4294967297", "-4294967295"})},
      {"byte", "byte", Casts("byte", {"0", "200"})},
      {"word", "word", Casts("word", {"65535", "300"})},
      {"double", "double",
       {"null", "3.5", "2.5", "-2.5", "0.25", "1e300", "45296.75", "12", "2.9", "-2.9", "1.5", "86399999.5",
        "90000000.25", "4294967297.5"}},
      {"currency", "currency", Casts("currency", {"3.5", "-12.34", "40000", "2.9", "-0.5"})},
      {"varchar(20)", "varchar", [] {
         std::vector<std::string> samples{"null"};
         for (const std::string& text : Texts()) samples.push_back(text);
         return samples;
       }()},
      {"widevarchar(20)", "widevarchar", Casts("widevarchar", Texts())},
      {"char(20)", "char", Casts("char", Texts())},
      {"memo", "varchar", Casts("varchar", Texts()), true},
      {"widememo", "widevarchar", Casts("widevarchar", Texts()), true},
      {"date", "date", Casts("date", {day, "todate('1899.12.30', 'yyyy.mm.dd')"})},
      {"time", "time",
       Casts("time", {moment, "todate('2026.01.02 00:00:01', 'yyyy.mm.dd hh:nn:ss')", "'23:59:59'", "86399999.5"})},
      {"timestamp", "timestamp", Casts("timestamp", {moment, day})},
      {"boolean", "boolean", {"null", "true", "false"}},
  };
}


// Text columns of the targets hold 20 characters, the sources' 30, so that a text longer than the
// target reaches it; a write keeps the characters that fit.
inline constexpr std::size_t kTargetWidth = 20;

inline std::string SourceDeclaration(const ColumnKind& kind) {
  std::string declaration = kind.declaration;
  const std::size_t width = declaration.find("(20)");
  if (width != std::string::npos) declaration.replace(width, 4, "(30)");
  return declaration;
}

// What the cast gives as the target column keeps it.
inline std::string CutToTarget(const ColumnKind& target, const std::string& cast) {
  const bool hasWidth = std::string(target.declaration).find("(20)") != std::string::npos;
  if (!hasWidth || cast.size() < 2 || cast.front() != '\'' || cast.size() - 2 <= kTargetWidth) return cast;
  return cast.substr(0, kTargetWidth + 1) + "'";
}

// A value of the source kind may carry a fraction that a write into the target kind rounds.
inline bool RoundsIntoInteger(const ColumnKind& source, const ColumnKind& target) {
  const std::string from = source.declaration, to = target.declaration;
  const bool fraction = from == "double" || from == "currency";
  return fraction && (to == "smallint" || to == "integer" || to == "largeint" || to == "byte" || to == "word");
}

// What a way of writing gave: the shown value, or "refused".
inline std::string Outcome(const std::function<std::string()>& way) {
  try {
    return way();
  } catch (const ESQLMemException&) {
    return "refused";
  } catch (const Exception& e) {
    return "not the engine's error: " + std::string(e.Message());
  }
}


// The shown value of a query's one row, quoted ("rows: n" for another number of rows).
inline std::string Shown(const std::string& sql) {
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("MEMORY");
  query.SQL().SetText(sql);
  query.Open();
  const std::vector<std::string> rows = RowsOf(query);
  query.Close();
  return rows.size() == 1 ? "'" + rows[0] + "'" : "rows: " + std::to_string(rows.size());
}

// Every sample of the sources written into a column of every kind by each way, against what the cast
// gives: one line per way that stores something else or is refused differently.
inline std::vector<std::string> WriteDifferences(const std::vector<ColumnKind>& sources) {
  const std::vector<ColumnKind> kinds = Kinds();
  std::vector<std::string> differences;
  // One column c<t> per target kind in each table; a row per sample (and per target where rows are
  // inserted: id t * 100 + sample).
  std::string targets;
  for (std::size_t t = 0; t < kinds.size(); ++t) targets += ", c" + std::to_string(t) + " " + kinds[t].declaration;
  for (const ColumnKind& source : sources) {
    const std::string s = "s " + SourceDeclaration(source);
    memory_sql::RunText("create table src (id integer, " + s + ")");
    for (std::size_t k = 0; k < source.samples.size(); ++k)
      memory_sql::RunText("insert into src values (" + std::to_string(k) + ", " + source.samples[k] + ")");
    memory_sql::RunText("create table bySelect (id integer" + targets + ")");
    memory_sql::RunText("create table byValues (id integer" + targets + ")");
    memory_sql::RunText("create table byConstant (id integer" + targets + ")");
    memory_sql::RunText("create table byColumn (id integer, " + s + targets + ")");
    memory_sql::RunText("insert into byConstant (id) select id from src");
    memory_sql::RunText("insert into byColumn (id, s) select id, s from src");
    for (std::size_t t = 0; t < kinds.size(); ++t) {
      const ColumnKind& target = kinds[t];
      const std::string c = "c" + std::to_string(t);
      for (std::size_t k = 0; k < source.samples.size(); ++k) {
        const std::string id = std::to_string(k);
        const std::string row = std::to_string(t * 100 + k);
        const std::string where = " where id = " + id;
        const std::string value = source.readFromSource ? "(select s from src" + where + ")" : source.samples[k];
        const std::string cast = CutToTarget(
            target, Outcome([&] { return Shown(std::string("select cast(s as ") + target.castName + ") from src" + where); }));
        // A fraction written into an integer kind rounds half to even: the cast of the rounded value (a
        // value the cast refuses as out of range is out of range rounded too).
        const std::string stored =
            RoundsIntoInteger(source, target) && cast != "refused"
                ? Outcome([&] { return Shown(std::string("select cast(round(s) as ") + target.castName + ") from src" + where); })
                : cast;
        const std::string written[] = {
            Outcome([&] {
              memory_sql::RunText("insert into bySelect (id, " + c + ") select id + " + std::to_string(t * 100) +
                                  ", s from src" + where);
              return Shown("select " + c + " from bySelect where id = " + row);
            }),
            Outcome([&] {
              memory_sql::RunText("insert into byValues (id, " + c + ") values (" + row + ", " + value + ")");
              return Shown("select " + c + " from byValues where id = " + row);
            }),
            Outcome([&] {
              memory_sql::RunText("update byConstant set " + c + " = " + value + where);
              return Shown("select " + c + " from byConstant" + where);
            }),
            Outcome([&] {
              memory_sql::RunText("update byColumn set " + c + " = s" + where);
              return Shown("select " + c + " from byColumn" + where);
            }),
        };
        const char* ways[] = {"INSERT ... SELECT", "INSERT VALUES", "UPDATE with a constant", "UPDATE from a column"};
        for (int w = 0; w < 4; ++w)
          if (written[w] != stored)
            differences.push_back(std::string(source.declaration) + " " + value + " into " + target.declaration + ": cast " +
                                  stored + ", " + ways[w] + " " + written[w]);
      }
    }
    for (const char* table : {"src", "bySelect", "byValues", "byConstant", "byColumn"})
      memory_sql::RunText(std::string("drop table ") + table);
  }
  return differences;
}

// Values of a date, time or timestamp column's own kind that the kind cannot hold (past 9999-12-31,
// before 0001-01-01, beyond the day), made by arithmetic on the column: the cast refuses each, and so
// does each way of writing it. One line per way that does not refuse.
inline std::vector<std::string> OutOfRangeDifferences() {
  struct OwnKind {
    const char* declaration;
    const char* value;
    std::vector<const char*> outOfRange;
  };
  const OwnKind kinds[] = {
      {"date", "todate('2026.01.02', 'yyyy.mm.dd')", {"s + 3000000", "s - 800000", "s + 2914000"}},
      {"time", "cast('12:00:00' as time)", {"s + 90000000", "s + 43200000", "s - 43200001"}},
      {"timestamp", "todate('2026.01.02 12:34:56', 'yyyy.mm.dd hh:nn:ss')", {"s + 4000000", "s - 800000"}},
  };
  std::vector<std::string> differences;
  for (const OwnKind& kind : kinds) {
    const std::string type = kind.declaration;
    memory_sql::RunText("create table src (id integer, s " + type + ")");
    memory_sql::RunText("insert into src values (1, " + std::string(kind.value) + ")");
    memory_sql::RunText("create table dst (id integer, c " + type + ")");
    memory_sql::RunText("insert into dst values (1, null)");
    for (const char* expression : kind.outOfRange) {
      const std::string e = expression;
      const std::string ways[][2] = {
          {"cast", "select cast(" + e + " as " + type + ") from src"},
          {"INSERT ... SELECT", "insert into dst (id, c) select 2, " + e + " from src"},
          {"UPDATE from a column", "update src set s = " + e},
          {"UPDATE of another table", "update dst set c = (select " + e + " from src)"},
      };
      for (const auto& way : ways) {
        const std::string outcome = Outcome([&] {
          memory_sql::RunText(way[1]);
          return std::string("stored");
        });
        if (outcome != "refused") differences.push_back(type + " " + e + ": " + way[0] + " " + outcome);
      }
      const std::string kept = Outcome([] { return Shown("select count(*) from dst where c is not null"); }) + " " +
                               Outcome([&] { return Shown("select count(*) from src where s = " + std::string(kind.value)); });
      if (kept != "'0' '1'") differences.push_back(type + " " + e + ": the rows changed (" + kept + ")");
      memory_sql::RunText("delete from dst where id = 2");
    }
    memory_sql::RunText("drop table src");
    memory_sql::RunText("drop table dst");
  }
  return differences;
}

// The conversion's own answers at its edges, pinned: what the cast gives, or the code it refuses with.
struct PinnedCast {
  const char* value;
  const char* type;
  std::string shown;  // or "refused <code>"
};

inline std::vector<PinnedCast> PinnedCasts() {
  return {
      {"300", "byte", "refused 30051"},
      {"-1", "word", "refused 30051"},
      {"cast(70000 as largeint)", "smallint", "refused 30051"},
      {"'yes'", "boolean", "'False'"},
      {"'2'", "boolean", "'False'"},
      {"'TrUe'", "boolean", "'True'"},
      {"true", "currency", "refused 30052"},
      {"true", "date", "refused 30052"},
      {"false", "timestamp", "refused 30052"},
      {"true", "integer", "'1'"},
      {"true", "varchar", "'True'"},
      {"2.9", "integer", "'2'"},
      {"-2.9", "integer", "'-2'"},
      {"cast(-7.5 as currency)", "smallint", "'-7'"},
      {"4294967297", "date", "refused 30051"},
      {"4294967297", "time", "refused 30051"},
      {"-4294967295", "timestamp", "refused 30051"},
      {"86400000", "time", "refused 30051"},
      {"cast(cast(1.5 as time) as integer)", "integer", "'2'"},
      {"cast(cast(172800001.25 as time) as integer)", "integer", "'1'"},
      {"cast('13:45:30' as time)", "timestamp", "'12/30/1899 1:45:30 PM'"},
      {"todate('2026.01.02', 'yyyy.mm.dd')", "time", "'12:00:00 AM'"},
  };
}

// One line per pinned cast that gives something else.
inline std::vector<std::string> PinnedCastDifferences() {
  memory_sql::RunText("create table one (id integer)");
  memory_sql::RunText("insert into one values (1)");
  std::vector<std::string> differences;
  for (const PinnedCast& pinned : PinnedCasts()) {
    const std::string sql = "select cast(" + std::string(pinned.value) + " as " + pinned.type + ") from one";
    std::string outcome;
    try {
      outcome = Shown(sql);
    } catch (const ESQLMemException& e) {
      outcome = "refused " + std::to_string(e.NativeError());
    }
    if (outcome != pinned.shown) differences.push_back(sql + ": " + outcome + ", pinned " + pinned.shown);
  }
  memory_sql::RunText("drop table one");
  return differences;
}

// The lines of a report, at most 200.
inline std::string Report(const std::vector<std::string>& differences) {
  std::string report;
  for (std::size_t i = 0; i < differences.size() && i < 200; ++i) report += differences[i] + "\n";
  return report;
}

}  // namespace write_conversion

// Thousands of well-formed statements from a seeded generator (SELECT with joins, grouping, HAVING,
// sub-queries, UNION and ORDER BY over expressions; INSERT, UPDATE, DELETE; CREATE TABLE and CREATE
// INDEX) run through the query component over the fixture in "MEMORY", which is made anew every few
// statements. The engine may refuse a statement with its error; it must not crash, hang, raise
// anything but its errors, or keep memory once "MEMORY" is emptied.
//
// The run prints its seed; QN_SQL_GENERATOR_SEED=<seed> repeats it, QN_SQL_GENERATOR_SECONDS=<s> runs
// for that long instead of a fixed count. Under the sanitizers a crash prints the seed and the statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "tests/common/CrashNote.h"
#include "tests/engine/sql/MemorySQLFixture.h"

namespace {

// The fixture's columns by kind, as the generator may use them.
enum class Kind { Number, Text, Memo, Date };
struct Column {
  const char* name;
  Kind kind;
};
struct Table {
  const char* name;
  const char* alias;
  std::vector<Column> columns;
};

// The tables are built once, on the first call. Their order matters: From takes people, cities and
// visits by index 0, 1 and 2. Insert treats each table's first column (id, id, person) as the key,
// and every first column is a number. Each table has number, text and date columns, so Columns
// never returns an empty list for those kinds. Memo lists can be empty, as for visits.
const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = {
      {"people", "p",
       {{"id", Kind::Number}, {"name", Kind::Text}, {"born", Kind::Date}, {"note", Kind::Memo},
        {"city", Kind::Number}, {"weight", Kind::Number}}},
      {"cities", "c", {{"id", Kind::Number}, {"title", Kind::Text}, {"founded", Kind::Date}, {"about", Kind::Memo}}},
      {"visits", "v",
       {{"person", Kind::Number}, {"city", Kind::Number}, {"visited", Kind::Date}, {"remark", Kind::Text},
        {"spent", Kind::Number}}},
  };
  return tables;
}

// Statements of the engine's dialect over the fixture. Column references carry their table's alias
// (UPDATE and DELETE take none: there the table's name qualifies); dates are written through TODATE.
// The dialect refuses some forms, which the generator avoids so that most statements run: a
// parenthesised value that starts a condition, two signs in a row, expressions in ORDER BY and GROUP
// BY (a sort over an expression names its result column), date and text functions as operands of
// arithmetic.
class StatementGenerator {
 public:
  // Every choice goes through random_, so the same seed yields the same sequence of statements.
  explicit StatementGenerator(unsigned seed) : random_(seed) {}

  std::string Statement() {
    // The thresholds add up: 0–54 gives SELECT, 55–67 INSERT, 68–79 UPDATE, 80–89 DELETE and 90–99
    // CREATE. For example, a pick of 70 gives Update.
    const int pick = Pick(100);
    if (pick < 55) return Select();
    if (pick < 68) return Insert();
    if (pick < 80) return Update();
    if (pick < 90) return Delete();
    return Create();
  }

 private:
  // Returns a uniform value in 0..n-1. n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  // A percent of 0 never holds and a percent of 100 always does.
  bool Chance(int percent) { return Pick(100) < percent; }
  template <class T>
  const T& OneOf(const std::vector<T>& items) {
    // Returns a reference into items, which must not be empty.
    return items[static_cast<std::size_t>(Pick(static_cast<int>(items.size())))];
  }

  // ---- values and expressions over the tables in scope ----
  std::string Ref(const Table& t, const Column& c) { return std::string(t.alias) + "." + c.name; }

  // Gathers the alias-qualified references in scope order. For example, scope {people} with
  // Kind::Date gives {"p.born"}.
  std::vector<std::string> Columns(const std::vector<const Table*>& scope, Kind kind) {
    std::vector<std::string> refs;
    for (const Table* t : scope)
      for (const Column& c : t->columns)
        if (c.kind == kind) refs.push_back(Ref(*t, c));
    return refs;
  }

  // Never negative: after an operator that would be two signs in a row.
  std::string Number() {
    // Edge values are used 15% of the time. Otherwise the result is 0..11.
    static const std::vector<std::string> edges = {"0", "1", "2147483647", "0.5", "1000000"};
    return Chance(15) ? OneOf(edges) : std::to_string(Pick(12));
  }
  std::string Text() {
    static const std::vector<std::string> texts = {"'ann'", "'Bob'", "'eve'", "'work'", "'Pecs'", "'a'", "'zz'", "'it''s'",
                                                   "'\xF5r'"};
    return OneOf(texts);
  }
  // The year is 1970..2029, the month 10..12 and the day 10..27, so every part has two digits and
  // every date is valid. For example, picks 5, 1, 3 give todate('1975.11.13', 'yyyy.mm.dd').
  std::string Date() {
    return "todate('" + std::to_string(1970 + Pick(60)) + "." + std::to_string(10 + Pick(3)) + "." +
           std::to_string(10 + Pick(18)) + "', 'yyyy.mm.dd')";
  }

  // Each level of recursion lowers depth by one, and depth 0 always gives a leaf, so the tree is
  // at most depth levels deep. Leaves are non-negative, so no operator is followed by a sign.
  std::string NumberExpr(const std::vector<const Table*>& scope, int depth) {
    const std::vector<std::string> numbers = Columns(scope, Kind::Number);
    // A leaf is taken 40% of the time even while depth remains. A leaf is a column 70% of the
    // time, else a literal.
    if (depth <= 0 || Chance(40)) return Chance(70) ? OneOf(numbers) : Number();
    switch (Pick(6)) {
      case 0: return NumberExpr(scope, depth - 1) + " + " + NumberExpr(scope, depth - 1);
      case 1: return NumberExpr(scope, depth - 1) + " - " + NumberExpr(scope, depth - 1);
      case 2: return NumberExpr(scope, depth - 1) + " * " + NumberExpr(scope, depth - 1);
      case 3: return NumberExpr(scope, depth - 1) + " / " + NumberExpr(scope, depth - 1);
      // The parenthesised sum only ever follows an operator, so the expression never begins with a
      // parenthesis.
      case 4: return NumberExpr(scope, depth - 1) + " * (" + NumberExpr(scope, depth - 1) + " + " + Number() + ")";
      default: {
        // Only numeric functions wrap a numeric operand; text and date functions are kept out of
        // arithmetic.
        static const std::vector<std::string> names = {"abs", "round", "floor", "ceil", "sign"};
        return OneOf(names) + "(" + NumberExpr(scope, depth - 1) + ")";
      }
    }
  }

  std::string TextExpr(const std::vector<const Table*>& scope, int depth) {
    const std::vector<std::string> texts = Columns(scope, Kind::Text);
    if (depth <= 0 || Chance(40)) return Chance(80) ? OneOf(texts) : Text();
    switch (Pick(5)) {
      case 0: return "upper(" + TextExpr(scope, depth - 1) + ")";
      case 1: return "lower(" + TextExpr(scope, depth - 1) + ")";
      // The start is 1..3 and the length 0..3. A length of 0 asks for an empty piece.
      case 2: return "substring(" + TextExpr(scope, depth - 1) + " from " + std::to_string(1 + Pick(3)) + " for " +
                     std::to_string(Pick(4)) + ")";
      case 3: return "ltrim(rtrim(" + TextExpr(scope, depth - 1) + "))";
      // The right operand is a literal half the time.
      default: return TextExpr(scope, depth - 1) + " || " + (Chance(50) ? Text() : TextExpr(scope, depth - 1));
    }
  }

  // Any value of the scope: a number, a text, a memo, a date.
  std::string Value(const std::vector<const Table*>& scope) {
    // The split is one third number, one third text, one sixth memo and one sixth date.
    switch (Pick(6)) {
      case 0: case 1: return NumberExpr(scope, 2);
      case 2: case 3: return TextExpr(scope, 2);
      case 4: {
        const std::vector<std::string> memos = Columns(scope, Kind::Memo);
        // A scope without memo columns, such as visits alone, gives a text expression instead.
        if (!memos.empty()) return OneOf(memos);
        return TextExpr(scope, 1);
      }
      default: {
        const std::vector<std::string> dates = Columns(scope, Kind::Date);
        if (!dates.empty() && Chance(80)) return OneOf(dates);
        return Date();
      }
    }
  }

  std::string Comparison(const std::vector<const Table*>& scope) {
    static const std::vector<std::string> ops = {" = ", " <> ", " < ", " > ", " <= ", " >= "};
    const std::vector<std::string> dates = Columns(scope, Kind::Date);
    const std::vector<std::string> memos = Columns(scope, Kind::Memo);
    // The left side of every case is a column, literal or function call, never a parenthesised
    // value.
    switch (Pick(10)) {
      case 0: case 1: return NumberExpr(scope, 2) + OneOf(ops) + NumberExpr(scope, 1);
      case 2: return TextExpr(scope, 1) + OneOf(ops) + Text();
      // Every table has a text column, so this list is never empty.
      case 3: return OneOf(Columns(scope, Kind::Text)) + (Chance(70) ? " like " : " not like ") +
                     OneOf(std::vector<std::string>{"'%e%'", "'a%'", "'_o%'", "'%'", "''"});
      case 4: return Value(scope) + (Chance(60) ? " is null" : " is not null");
      case 5: return NumberExpr(scope, 1) + " between " + Number() + " and " + Number();
      case 6: return NumberExpr(scope, 0) + (Chance(70) ? " in (" : " not in (") + Number() + ", " + Number() + ", " +
                     Number() + ")";
      case 7: {
        // The sub-query draws its own table and uses that table's alias and columns only. Its
        // condition is another Comparison, which may nest a further sub-query with probability 1
        // in 10 per level.
        const Table& inner = OneOf(Tables());
        const std::vector<const Table*> innerScope{&inner};
        return NumberExpr(scope, 0) + (Chance(70) ? " in " : " not in ") + "(select " +
               OneOf(Columns(innerScope, Kind::Number)) + " from " + inner.name + " " + inner.alias + " where " +
               Comparison(innerScope) + ")";
      }
      // With no date or memo column in scope, these cases draw again by recursing into Comparison
      // until another case is picked.
      case 8: return dates.empty() ? Comparison(scope) : OneOf(dates) + OneOf(ops) + Date();
      default: return memos.empty() ? Comparison(scope) : OneOf(memos) + OneOf(ops) + Text();
    }
  }

  std::string Condition(const std::vector<const Table*>& scope, int depth = 2) {
    // Depth bounds the and/or nesting. 45% of the time a single comparison is returned before the
    // depth runs out.
    if (depth <= 0 || Chance(45)) return Comparison(scope);
    switch (Pick(4)) {
      case 0: return Condition(scope, depth - 1) + " and " + Condition(scope, depth - 1);
      case 1: return Condition(scope, depth - 1) + " or " + Condition(scope, depth - 1);
      // The negation covers a single comparison, not a compound condition.
      case 2: return "not " + Comparison(scope);
      // The parenthesis wraps a whole condition, not a value.
      default: return "(" + Condition(scope, depth - 1) + " or " + Comparison(scope) + ") and " + Comparison(scope);
    }
  }

  // ---- SELECT ----
  // A FROM clause of one to three tables and the tables it brings into scope.
  std::string From(std::vector<const Table*>& scope) {
    // Returns the clause text and replaces scope with the tables it names, in the order their
    // columns should be searched.
    const std::vector<Table>& t = Tables();
    const Table& people = t[0];
    const Table& cities = t[1];
    const Table& visits = t[2];
    // Cases 0 and 1 together give a single table 2 times in 7.
    switch (Pick(7)) {
      case 0: case 1: {
        const Table& one = OneOf(t);
        scope = {&one};
        return std::string(one.name) + " " + one.alias;
      }
      case 2:
        scope = {&people, &visits};
        return std::string("people p ") + (Chance(50) ? "left " : "") + "join visits v on p.id = v.person";
      case 3:
        scope = {&people, &visits, &cities};
        return "people p join visits v on p.id = v.person " + std::string(Chance(50) ? "left " : "") +
               "join cities c on c.id = v.city";
      case 4:
        scope = {&people, &cities};
        // This FROM already holds the join condition in its WHERE, so Select checks for " where "
        // and continues with "and".
        return std::string("people p, cities c where p.city = c.id");  // the WHERE is continued with "and"
      case 5:
        scope = {&cities, &visits};
        return "cities c cross join visits v";
      default:
        scope = {&cities, &people};
        // The outer join's ON clause is extended with a comparison over people alone.
        return "cities c left outer join people p on c.id = p.city and " + Comparison({&people});
    }
  }

  // ORDER BY names a sort over an expression by the result column that holds it: its alias or its
  // number. Other items are columns of the scope.
  std::string OrderBy(const std::vector<const Table*>& scope, int columns, const std::vector<std::string>& aliases) {
    std::string order = " order by ";
    // One to three sort items are produced.
    const int items = 1 + Pick(3);
    for (int i = 0; i < items; ++i) {
      if (i > 0) order += ", ";
      const int pick = Pick(4);
      // When no alias exists, a pick of 0 falls through to a position number, which makes
      // positions more likely.
      if (pick == 0 && !aliases.empty()) {
        order += OneOf(aliases);
      } else if (pick <= 1) {
        // A position is 1..columns. For example, columns 3 and Pick 2 give "3".
        order += std::to_string(1 + Pick(columns));
      } else {
        // The sort column may be a number, text or date column, never a memo.
        std::vector<std::string> any = Columns(scope, Kind::Number);
        for (Kind kind : {Kind::Text, Kind::Date}) {
          const std::vector<std::string> more = Columns(scope, kind);
          any.insert(any.end(), more.begin(), more.end());
        }
        order += OneOf(any);
      }
      if (Chance(40)) order += Chance(50) ? " desc" : " asc";
    }
    return order;
  }

  std::string Select() {
    // One SELECT in ten is a UNION, built without the FROM and WHERE below.
    if (Chance(10)) return Union();
    std::vector<const Table*> scope;
    const std::string from = From(scope);
    // Any FROM whose text holds " where " gets the condition appended with "and". For example:
    // "people p, cities c where p.city = c.id and ...".
    const bool joinedInWhere = from.find(" where ") != std::string::npos;
    std::string where;
    if (Chance(65)) where = (joinedInWhere ? " and " : " where ") + Condition(scope);
    // The grouped form reuses the FROM and WHERE already built.
    if (Chance(30)) return Grouped(scope, from, where);
    std::string list;
    std::vector<std::string> aliases;
    // The list has one to four items.
    const int items = 1 + Pick(4);
    for (int i = 0; i < items; ++i) {
      list += (i > 0 ? ", " : "") + Value(scope);
      if (Chance(40)) {
        // Aliases are named after the item index, so the aliases within one statement never
        // repeat.
        aliases.push_back("x" + std::to_string(i));
        list += " as " + aliases.back();
      }
    }
    std::string head = "select ";
    if (Chance(15)) head += "distinct ";
    if (Chance(10)) head += "top " + std::to_string(1 + Pick(5)) + " ";
    if (Chance(8)) list = "*";
    std::string sql = head + list + " from " + from + where;
    if (Chance(60)) sql += OrderBy(scope, list == "*" ? 1 : items, list == "*" ? std::vector<std::string>{} : aliases);
    return sql;
  }

  std::string Grouped(const std::vector<const Table*>& scope, const std::string& from, const std::string& where) {
    static const std::vector<std::string> aggregates = {"count(*)", "sum", "min", "max", "avg", "count"};
    // The first key is a number or text column. The same text is used in both the select list and
    // GROUP BY, so every non-aggregate column is grouped.
    std::vector<std::string> keyList{OneOf(Columns(scope, Chance(50) ? Kind::Number : Kind::Text))};
    if (Chance(40)) {
      const std::string second = OneOf(Columns(scope, Chance(50) ? Kind::Number : Kind::Date));
      // A second key that happens to equal the first is left out rather than repeated.
      if (second != keyList[0]) keyList.push_back(second);
    }
    const int keys = static_cast<int>(keyList.size());
    std::string list, group;
    for (std::size_t i = 0; i < keyList.size(); ++i) {
      list += (i > 0 ? ", " : "") + keyList[i];
      group += (i > 0 ? ", " : "") + keyList[i];
    }
    const int aggregated = 1 + Pick(3);
    for (int i = 0; i < aggregated; ++i) {
      const std::string& a = OneOf(aggregates);
      if (a == "count(*)") {
        list += ", count(*)";
      } else if (a == "count") {
        list += std::string(", count(") + (Chance(50) ? "distinct " : "") + Value(scope) + ")";
      } else {
        // sum and avg get a numeric expression; min and max take any value.
        list += ", " + a + "(" + (a == "sum" || a == "avg" ? NumberExpr(scope, 1) : Value(scope)) + ")";
      }
    }
    std::string sql = "select " + list + " from " + from + where + " group by " + group;
    // The threshold is 0..2.
    if (Chance(40)) sql += " having count(*) > " + std::to_string(Pick(3));
    // The position covers keys plus aggregates. For example, 2 keys and 3 aggregates give "order
    // by 1" to "order by 5".
    if (Chance(60)) sql += " order by " + std::to_string(1 + Pick(keys + aggregated)) + (Chance(50) ? " desc" : "");
    return sql;
  }

  std::string Union() {
    const Table& a = OneOf(Tables());
    const Table& b = OneOf(Tables());
    const std::vector<const Table*> sa{&a}, sb{&b};
    // Both sides yield a number column and then a text column, so the column counts and kinds
    // match. The closing "order by 1" follows the second SELECT.
    return "select " + NumberExpr(sa, 1) + ", " + TextExpr(sa, 1) + " from " + a.name + " " + a.alias + " where " +
           Condition(sa, 1) + " union " + (Chance(40) ? "all " : "") + "select " + NumberExpr(sb, 1) + ", " +
           TextExpr(sb, 1) + " from " + b.name + " " + b.alias + (Chance(50) ? " order by 1" : "");
  }

  // ---- changes ----
  std::string Literal(Kind kind) {
    // 15% of the literals are null, whatever the kind.
    if (Chance(15)) return "null";
    switch (kind) {
      case Kind::Number: return Number();
      case Kind::Date: return Date();
      // Text and Memo both take a text literal.
      default: return Text();
    }
  }

  std::string Insert() {
    const Table& t = OneOf(Tables());
    const std::vector<const Table*> scope{&t};
    // A quarter of the inserts copy rows from the same table.
    if (Chance(25)) {
      // Rows copied from a query of the same table, with the key moved out of the way.
      std::string list;
      for (const Column& c : t.columns) {
        if (!list.empty()) list += ", ";
        // Only the first column, the key, is shifted, by 100..999. For example, id 5 with 342
        // added becomes 347.
        list += c.kind == Kind::Number && &c == &t.columns.front() ? Ref(t, c) + " + " + std::to_string(100 + Pick(900))
                                                                   : Ref(t, c);
      }
      return std::string("insert into ") + t.name + " select " + list + " from " + t.name + " " + t.alias + " where " +
             Condition(scope, 1);
    }
    std::string columns, values;
    const bool named = Chance(40);
    for (const Column& c : t.columns) {
      // With a named column list, the key is always kept and each other column is skipped 30% of
      // the time. Without names, every column is given in table order.
      if (named && &c != &t.columns.front() && Chance(30)) continue;
      columns += (columns.empty() ? "" : ", ") + std::string(c.name);
      values += (values.empty() ? "" : ", ") +
                (&c == &t.columns.front() ? std::to_string(Pick(40)) : Literal(c.kind));
    }
    return std::string("insert into ") + t.name + (named ? " (" + columns + ")" : "") + " values (" + values + ")";
  }

  // The table of an UPDATE or DELETE, qualified by its own name.
  static Table Unaliased(const Table& t) {
    // The result is a copy whose alias is the table's name, so Ref writes "people.id" instead of
    // "p.id".
    Table copy = t;
    copy.alias = t.name;
    return copy;
  }

  std::string Update() {
    // The copy is kept as a local because scope stores its address for the length of the method.
    const Table t = Unaliased(OneOf(Tables()));
    const std::vector<const Table*> scope{&t};
    std::string sets;
    // One or two assignments are made. The same column can be drawn twice.
    const int count = 1 + Pick(2);
    for (int i = 0; i < count; ++i) {
      const Column& c = OneOf(t.columns);
      std::string value;
      switch (c.kind) {
        case Kind::Number: value = Chance(70) ? NumberExpr(scope, 2) : Literal(c.kind); break;
        case Kind::Text: case Kind::Memo: value = Chance(60) ? TextExpr(scope, 2) : Literal(c.kind); break;
        // A date column is only ever set to a literal or null.
        case Kind::Date: value = Literal(c.kind); break;
      }
      sets += (i > 0 ? ", " : "") + std::string(c.name) + " = " + value;
    }
    return std::string("update ") + t.name + " set " + sets +
           (Chance(80) ? " where " + Condition(scope) : "");
  }

  std::string Delete() {
    const Table t = Unaliased(OneOf(Tables()));
    const std::vector<const Table*> scope{&t};
    // One DELETE in ten has no WHERE and empties the table.
    return std::string("delete from ") + t.name + (Chance(90) ? " where " + Condition(scope) : "");
  }

  std::string Create() {
    // Half the CREATE statements make an index and half make a table.
    if (Chance(50)) {
      const Table& t = OneOf(Tables());
      std::string columns;
      const int count = 1 + Pick(2);
      for (int i = 0; i < count; ++i) {
        const Column* c = &OneOf(t.columns);
        while (c->kind == Kind::Memo) c = &OneOf(t.columns);  // a memo is no index column
        columns += (i > 0 ? ", " : "") + std::string(c->name);
        if (Chance(30)) columns += " desc";
        if (Chance(20)) columns += " nocase";
      }
      // Index names are gi0..gi999, so a name can recur across statements.
      return std::string("create ") + (Chance(30) ? "unique " : "") + "index gi" + std::to_string(Pick(1000)) + " on " +
             t.name + " (" + columns + ")";
    }
    static const std::vector<std::string> types = {"integer", "varchar(12)", "varchar(200)", "memo", "date", "double",
                                                   "smallint", "boolean"};
    // Table names are gt0..gt999.
    const std::string name = "gt" + std::to_string(Pick(1000));
    // Every generated table starts with the integer column k, followed by one to four columns f0,
    // f1, ... of drawn types.
    std::string sql = "create table " + name + " (k integer";
    const int count = 1 + Pick(4);
    for (int i = 0; i < count; ++i) sql += ", f" + std::to_string(i) + " " + OneOf(types);
    sql += Chance(60) ? ", primary key (k))" : ")";
    // Filled from the fixture now and then, so that the new table has rows to sort and index.
    if (Chance(40)) sql += "; insert into " + name + " (k) select id from people";
    return sql;
  }

  // The single source of every choice the generator makes.
  std::mt19937 random_;
};

// Ends the process when one statement runs longer than the limit: a hang, not a slow statement.
class Watchdog {
 public:
  // thread_ is the last field, so limit_, the mutex, the flags and what_ are all constructed
  // before Watch starts running.
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
  // The stop flag is set under the lock before notifying, so Watch cannot miss it between its
  // check and its wait.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Records the statement and its start time. An empty what disarms the check.
  void Started(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = what;
    since_ = std::chrono::steady_clock::now();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      // Watch wakes at least once a second, so a hang is reported up to a second after the limit.
      wake_.wait_for(lock, std::chrono::seconds(1));
      if (!stop_ && !what_.empty() && std::chrono::steady_clock::now() - since_ > limit_) {
        std::fprintf(stderr, "\n=== hang: no end after %lld s of %s\n", static_cast<long long>(limit_.count()), what_.c_str());
        // abort ends the whole process, and the message names the seed and the statement through
        // what_.
        std::abort();
      }
    }
  }

  // limit_ is set before the thread starts and never changed, so Watch reads it without the lock.
  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  // What runs now, as given to Started. Empty while nothing is timed.
  std::string what_;
  std::chrono::steady_clock::time_point since_;
  std::thread thread_;
};

unsigned long EnvNumber(const char* name, unsigned long otherwise) {
  const char* text = std::getenv(name);
  // An unset or empty variable gives otherwise. Text that strtoul cannot read as a base-10 number
  // gives 0.
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : otherwise;
}

TEST(GeneratedStatements, RunWithoutCrashOrLeak) {
  InitializeEngineFoundation();
  InstallCrashNote();
  // Without the variable, the seed comes from random_device and differs between runs.
  const unsigned seed = static_cast<unsigned>(EnvNumber("QN_SQL_GENERATOR_SEED", std::random_device{}()));
  const unsigned long seconds = EnvNumber("QN_SQL_GENERATOR_SECONDS", 0);
  // With a time limit, the count is the largest unsigned long, so only the clock ends the loop.
  const unsigned long count = seconds > 0 ? ~0ul : 3000;
  std::cout << "seed " << seed << " (QN_SQL_GENERATOR_SEED=" << seed << " repeats this run)" << std::endl;

  StatementGenerator generator(seed);
  Watchdog watchdog(std::chrono::seconds(EnvNumber("QN_SQL_GENERATOR_HANG_SECONDS", 120)));
  // Tables left from earlier tests are dropped before the baseline is read, so they do not count
  // as kept memory.
  memory_sql::DropAllTables();
  const Int64 memoryBefore = MemoryManager().Allocated();
  const auto start = std::chrono::steady_clock::now();
  unsigned long run = 0, refused = 0;
  std::map<Integer, unsigned long> refusals;  // by engine error code (0: the component layer's)
  for (; run < count; ++run) {
    if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
    // A fresh fixture every few statements, so that changes pile up only so far.
    if (run % 20 == 0) memory_sql::ResetFixture();
    const std::string sql = generator.Statement();
    // The same text goes to the crash note and the watchdog, so either report gives what is needed
    // to repeat the failure.
    const std::string where = "seed " + std::to_string(seed) + ", statement " + std::to_string(run) + ": " + sql;
    SetCrashNote(where);
    watchdog.Started(where);
    try {
      memory_sql::RunText(sql);
    } catch (const ESQLMemException& e) {
      ++refused;
      ++refusals[e.NativeError()];
    } catch (const Exception&) {
      ++refused;
      ++refusals[0];
    } catch (const std::exception& e) {
      // A standard exception fails the test but the loop goes on. Any type not caught here leaves
      // the test.
      ADD_FAILURE() << where << "\n  raised " << typeid(e).name() << ": " << e.what();
    }
  }
  // The watchdog is disarmed before cleanup, so dropping the tables is not timed as the last
  // statement.
  watchdog.Started("");
  // Dropping everything before the memory check means only memory the engine failed to release
  // remains counted.
  memory_sql::DropAllTables();

  std::cout << run << " statements, " << run - refused << " ran, " << refused << " refused; most refusals:";
  // Pairs of (count, code) sort by count first. Sorting through reverse iterators gives descending
  // order, and equal counts put the larger code first.
  std::vector<std::pair<unsigned long, Integer>> byCount;
  for (const auto& [code, n] : refusals) byCount.push_back({n, code});
  std::sort(byCount.rbegin(), byCount.rend());
  // At most the six most frequent refusal codes are printed.
  for (std::size_t i = 0; i < std::min<std::size_t>(byCount.size(), 6); ++i)
    std::cout << " " << byCount[i].second << " x" << byCount[i].first;
  std::cout << std::endl;

  // Allocated memory must match the baseline exactly, not merely come close.
  EXPECT_EQ(MemoryManager().Allocated(), memoryBefore) << "engine memory kept after the run (seed " << seed << ")";
  // Statements that the dialect refuses reach only the parser: most must run.
  EXPECT_GT(run - refused, run / 2) << "the generator writes too few statements that the engine runs";
}

}  // namespace

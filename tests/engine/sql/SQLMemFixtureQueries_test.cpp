// Statements over the people, cities and visits of "MEMORY", run through the query component as the
// diary runs them: deep parentheses around a parse error, outer joins whose ON pairs no columns, and
// ORDER BY a memo column.
#include <gtest/gtest.h>

#include <string>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "tests/engine/sql/MemorySQLFixture.h"

namespace {

class FixtureQueryTest : public MemoryQueryTest {
 protected:
  static std::string Nested(int levels, const std::string& inner) {
    return std::string(static_cast<std::size_t>(levels), '(') + inner + std::string(static_cast<std::size_t>(levels), ')');
  }
};

// Each level of parentheses is read once: a parse error 40 + 40 levels deep (days of work if every
// level were read again on its way back) is refused as the same error one level deep, and a value
// that deep still reads.
TEST_F(FixtureQueryTest, AParseErrorDeepInParenthesesIsRefusedAsAShallowOne) {
  const auto shallow = Refusal("select id, (x(weight)) from people");
  ASSERT_NE(shallow.first, 0);
  for (const int levels : {20, 40}) {
    SCOPED_TRACE(levels);
    const auto deep = Refusal("select id, " + Nested(levels, "x" + Nested(levels, "weight")) + " from people");
    // The same code and text, at the same first "(".
    EXPECT_EQ(deep.first, shallow.first);
    EXPECT_EQ(deep.second, shallow.second);
  }
  EXPECT_EQ(Select("select id, " + Nested(40, Nested(40, "weight") + " + 1") + " from people where id = 2"),
            SQLRows{"2|81"});
  EXPECT_EQ(Select("select id from people where " + Nested(40, "weight + " + Nested(40, "1") + " > 80") + " order by id"),
            (SQLRows{"2", "6"}));
}

// SQL's answer: every preserved row, with each row of the other side that meets the ON, or with NULLs.
TEST_F(FixtureQueryTest, AnOuterJoinWhoseOnPairsNoColumnsTestsItOnEveryPair) {
  struct JoinCase {
    const char* sql;
    SQLRows rows;
  };
  const JoinCase cases[] = {
      // ON about the null-supplying side alone.
      {"select c.id, p.id from cities c left join people p on p.id > 4 order by c.id, p.id",
       {"1|5", "1|6", "2|5", "2|6", "3|5", "3|6", "4|5", "4|6"}},
      // ON comparing the sides: city 1 has no person of a smaller city, so it stands with NULLs.
      {"select c.id, p.id from cities c left join people p on p.city < c.id and p.id < 4 order by c.id, p.id",
       {"1|", "2|1", "2|3", "3|1", "3|2", "3|3", "4|1", "4|2", "4|3"}},
      // Nothing meets the ON: every left row once.
      {"select c.id, p.id from cities c left join people p on p.id > 100 order by c.id", {"1|", "2|", "3|", "4|"}},
      {"select c.id, p.id from people p right join cities c on p.weight > 85 order by c.id", {"1|6", "2|6", "3|6", "4|6"}},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Select(c.sql), c.rows);
  }
}

// A memo cannot be sorted through the result's index: ORDER BY refuses it by the name the statement
// wrote, never by an object of its own.
TEST_F(FixtureQueryTest, OrderByAMemoColumnIsRefusedByTheColumnsName) {
  struct RefusalCase {
    const char* sql;
    const char* name;
  };
  const RefusalCase cases[] = {
      {"select c.about from cities c order by c.about", "'c.about'"},
      {"select id, note from people order by 2", "'note'"},
      {"select id from people order by note desc", "'note'"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.sql);
    const auto [code, message] = Refusal(c.sql);
    EXPECT_EQ(code, SQLMemCode::BLOBSortColumn);
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
    EXPECT_EQ(message.find("TEMPORARY"), std::string::npos) << message;
  }
  // The other columns of a row with a memo still sort.
  EXPECT_EQ(Select("select id, about from cities order by id desc"),
            (SQLRows{"4|capital", "3|river side", "2|", "1|old town"}));
}

}  // namespace

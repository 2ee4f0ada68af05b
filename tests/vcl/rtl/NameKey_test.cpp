// Names matched regardless of letter case by their Windows-1250 upper case, accented letters
// included, and the hash that equal names share.
#include "vcl/rtl/NameKey.h"

#include <gtest/gtest.h>

#include <string>

#include "vcl/rtl/TextConv.h"

namespace {

TEST(NameKey, NamesMatchByTheirUpperCaseLetterByLetter) {
  const struct {
    const char* a;  // UTF-8, converted to Windows-1250
    const char* b;
    bool same;
  } cases[] = {
      {"Title", "TITLE", true},
      {"ShortDateDay", "shortdateday", true},
      {"árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", true},
      {"Összeg", "összeg", true},
      {"", "", true},
      // Different letters stay different, whatever the locale's collation would say of accents.
      {"ő", "ö", false},
      {"Ű", "Ü", false},
      {"é", "e", false},
      {"Title", "Titles", false},
      {"Title", "", false},
      {"ID_1", "ID_2", false},
  };
  for (const auto& c : cases) {
    const std::string a = Utf8ToCp1250(c.a);
    const std::string b = Utf8ToCp1250(c.b);
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameNameKey(a, b), c.same);
    EXPECT_EQ(SameNameKey(b, a), c.same);
    if (c.same) {
      EXPECT_EQ(NameKeyHash(a), NameKeyHash(b));
    }
  }
  EXPECT_EQ(NameKeyHash(""), kEmptyNameKey);
  // Names that differ in one letter hash apart, so a search rarely confirms a wrong candidate.
  EXPECT_NE(NameKeyHash("ID_1"), NameKeyHash("ID_2"));
  EXPECT_NE(NameKeyHash(Utf8ToCp1250("ő")), NameKeyHash(Utf8ToCp1250("ö")));
}

}  // namespace

/*
 * Checks the engine's error code type and exception. A TSQLMemErrorCode is a named constant that
 * cannot be made from a bare integer or turned into one, yet it compares with and prints as its
 * number. ESQLMemException appends " - Native error: " and the code padded to five digits to its
 * message. CreateFromFormat substitutes arguments or, on a mismatch, keeps the raw pattern with a
 * note, and SQLMemError throws an exception that can be caught as either class.
 */
#include "engine/foundation/SQLMemExcept.h"

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

#include "engine/foundation/SQLMemErrorCodes.h"

// A code is made from its name only: a bare number is no code, a code passes for no number, and the
// exception takes nothing but a code.
static_assert(!std::is_convertible_v<Integer, TSQLMemErrorCode>);
// A plain int is refused as well as Integer.
static_assert(!std::is_convertible_v<int, TSQLMemErrorCode>);
static_assert(!std::is_convertible_v<TSQLMemErrorCode, Integer>);
// The exception has no constructor that takes a raw number.
static_assert(!std::is_constructible_v<ESQLMemException, Integer, const AnsiString&>);
static_assert(std::is_constructible_v<ESQLMemException, TSQLMemErrorCode, const AnsiString&>);

// The number a user reports compares equal to the name it came from, and test failures print it.
TEST(SQLMemErrorCode, ComparesAndPrintsAsItsNumber) {
  EXPECT_TRUE(SQLMemCode::SQLSelectParseGroupByExpected == 30185);
  EXPECT_TRUE(30185 == SQLMemCode::SQLSelectParseGroupByExpected);
  EXPECT_FALSE(SQLMemCode::SQLSelectParseGroupByExpected == SQLMemCode::SQLSelectParseFromExpected);
  std::ostringstream printed;
  printed << SQLMemCode::SQLSelectParseGroupByExpected;
  EXPECT_EQ(printed.str(), "30185");
}

TEST(SQLMemException, MessageEndsInTheFiveDigitNativeError) {
  ESQLMemException e(SQLMemCode::MemoryManagerDoFreeMemRaiseInvalidPointer, "Invalid pointer");
  EXPECT_EQ(e.Message(), "Invalid pointer - Native error: 30001");
  EXPECT_EQ(e.NativeError(), SQLMemCode::MemoryManagerDoFreeMemRaiseInvalidPointer);
  EXPECT_EQ(
      ESQLMemException::CreateFromFormat(SQLMemCode::DDLTableManipulationParseColumnOptionsNullKeywordExpected, "x", {})
          .Message(),
      "x - Native error: 02011");
}

TEST(SQLMemException, FormatsArgumentsOrFallsBackOnAMismatch) {
  EXPECT_EQ(ESQLMemException::CreateFromFormat(SQLMemCode::GetRecordFieldDataCheckFieldNo,
                                               "Invalid field number - FieldNo = %d, FieldCount = %d", {3, 2})
                .Message(),
            "Invalid field number - FieldNo = 3, FieldCount = 2 - Native error: 10000");
  // An integer given for %s is a mismatch: the unformatted pattern is kept, followed by the note.
  EXPECT_EQ(ESQLMemException::CreateFromFormat(
                SQLMemCode::BaseConstraintManagerResolveConstraintPrimaryKeyIndexNotFound, "Field '%s' not found", {1})
                .Message(),
            "Field '%s' not found Arguments are invalid! - Native error: 30325");
}

TEST(SQLMemException, RaiseHelpersThrowTheEngineException) {
  try {
    SQLMemError(SQLMemCode::VariantCheckNotNullValueIsNull, "Value is Null");
    FAIL();
  } catch (const ESQLMemException& e) {
    EXPECT_EQ(e.NativeError(), SQLMemCode::VariantCheckNotNullValueIsNull);
  }
  // Exception also catches the engine exception.
  EXPECT_THROW(SQLMemError(SQLMemCode::MemoryManager, "GetMem error: %s", {"inner"}), Exception);
}

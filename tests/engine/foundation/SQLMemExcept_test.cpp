#include "engine/foundation/SQLMemExcept.h"

#include <gtest/gtest.h>

#include "engine/foundation/SQLMemErrorCodes.h"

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
  EXPECT_THROW(SQLMemError(SQLMemCode::MemoryManager, "GetMem error: %s", {"inner"}), Exception);
}

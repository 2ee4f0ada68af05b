// A condition of the SQL layer bound to a local cursor as its filter.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/sql/SQLMemExpression.h"
#include "tests/engine/storage/LocalCursorTestSupport.h"
#include "vcl/rtl/Variant.h"

namespace {

TEST_F(LocalCursorTest, ABoundFilterExpressionHasOneOwnerAndCanBeTakenBack) {
  TSQLMemLocalCursor& cursor = CreateAndOpen();
  ASSERT_EQ(PostDay(cursor, "2024.01.01", "a", ""), 0);
  ASSERT_EQ(PostDay(cursor, "2024.01.02", "b", ""), 0);

  auto expression = std::make_unique<TSQLMemExpression>();
  expression->BuildLocateCondition(&cursor, "Title", Variant("b"), false, false);
  TSQLMemExpression* bound = expression.get();
  cursor.SetFilterExpression(std::move(expression));
  EXPECT_EQ(cursor.GetRecordCount(), 1);
  cursor.ClearFilterText();
  EXPECT_EQ(cursor.FilterExpression.get(), bound) << "clearing the text filter leaves a bound expression";
  std::unique_ptr<TSQLMemRowCondition> back = cursor.TakeFilterExpression();
  EXPECT_EQ(back.get(), bound);
  cursor.ResetFilterBitmap();
  EXPECT_EQ(cursor.GetRecordCount(), 2);
  // One left bound at close is freed by the cursor, once.
  cursor.SetFilterExpression(std::move(back));
  cursor.CloseTable();
  EXPECT_EQ(cursor.FilterExpression, nullptr);
  cursor.DeleteTable(false);
}

}  // namespace

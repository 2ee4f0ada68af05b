// A result set far past the memory limit: 200 000 rows of a temporary table whose record store keeps
// 1000 in memory and spills the rest, read back in order with every memo intact; the table and its
// spill file go with the last cursor.
#include <gtest/gtest.h>

#include "tests/engine/storage/TemporaryTableTestSupport.h"
#include "vcl/rtl/FileUtils.h"

class TemporaryTableLongTest : public TemporaryTableTest {};

TEST_F(TemporaryTableLongTest, TwoHundredThousandRowsSpillAndComeBackInOrderWithTheirMemos) {
  constexpr int kRows = 200000;
  const auto rowOf = SpilledRow;
  TableCursor& cursor = NewCursor();
  TSQLMemTemporaryTableData& table = Create(cursor, ResultSchema(), 1000);
  for (int n = 0; n < kRows; ++n) ASSERT_TRUE(Append(cursor, rowOf(n))) << n;
  EXPECT_EQ(table.GetRecordCount(), kRows);
  EXPECT_EQ(table.TemporaryRecordManager()->MemoryCount(), 1000);
  const WideString spill = table.TemporaryRecordManager()->SpillFileName();
  ASSERT_TRUE(FileExists(spill));

  cursor.SetBeginOfData();
  EXPECT_EQ(RowsInOrder([&] { return table.MoveCursor(cursor, ndNext) == nrFound; }, [&] { return Row(cursor); }, rowOf),
            kRows);

  Detach(cursor);
  EXPECT_EQ(database->GetTableCount(), 0);
  EXPECT_FALSE(FileExists(spill));
}

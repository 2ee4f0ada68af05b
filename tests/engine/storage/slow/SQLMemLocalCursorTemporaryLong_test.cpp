// A result set far past the memory limit, the way the components build one: a temporary table made
// and filled through the local cursor while the engine sees memory for only 1000 of its records, so
// that 199 000 rows spill to the record store's file; read back in order through the cursor with
// every memo intact (by position as well); the table and its spill file go when the last cursor closes.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/storage/TemporaryCursorTestSupport.h"
#include "vcl/rtl/FileUtils.h"

class TemporaryCursorLongTest : public TemporaryCursorTest {};

TEST_F(TemporaryCursorLongTest, TwoHundredThousandRowsSpillAndComeBackInOrderWithTheirMemos) {
  constexpr int kRows = 200000;
  constexpr int kInMemory = 1000;
  const auto rowOf = SpilledRow;
  TSQLMemLocalCursor& writer = CreateAndOpen(ResultSchema(), kInMemory);
  const AnsiString name = writer.TableName;
  for (int n = 0; n < kRows; ++n) ASSERT_EQ(Post(writer, rowOf(n)), 0) << n << ": " << writer.ErrorText;
  EXPECT_EQ(writer.GetRecordCount(), kRows);
  TSQLMemTemporaryRecordManager& store = *TableOf(writer).TemporaryRecordManager();
  EXPECT_EQ(store.MemoryLimit(), kInMemory);
  EXPECT_EQ(store.MemoryCount(), kInMemory);
  const WideString spill = SpillFileOf(writer);
  ASSERT_TRUE(FileExists(spill));

  // A second cursor reads the whole table back in append order.
  TSQLMemLocalCursor& reader = NewCursor(name);
  Open(reader);
  reader.SetBeginOfData();
  EXPECT_EQ(RowsInOrder([&] { return reader.GetRecord(ndNext) == nrFound; }, [&] { return Row(reader); }, rowOf),
            kRows);
  // Backwards from the end, and by record number on both sides of the limit.
  reader.SetEndOfData();
  ASSERT_EQ(reader.GetRecord(ndPrior), nrFound);
  EXPECT_EQ(Row(reader), rowOf(kRows - 1));
  for (const int recordNo : {1, kInMemory, kInMemory + 1, 123457, kRows}) {
    reader.SetRecNo(recordNo);
    ASSERT_EQ(reader.GetRecord(ndCurrent), nrFound) << recordNo;
    EXPECT_EQ(Row(reader), rowOf(recordNo - 1)) << recordNo;
  }

  writer.CloseTable();
  EXPECT_TRUE(TableExists(name)) << "the reader still has it open";
  EXPECT_TRUE(FileExists(spill));
  reader.CloseTable();
  EXPECT_FALSE(TableExists(name));
  EXPECT_FALSE(FileExists(spill));
}

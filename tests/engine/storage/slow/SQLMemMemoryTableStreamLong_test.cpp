// A long load of the memory table: a data file of many small memos, decoded in pieces of 1 MB whose memos
// fill less than half of each, so that the load moves every memo out of its piece into chunks of the
// table's own: far more chunks than there were pieces (run under the address sanitizer).
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemParallelDeflate.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemRecordBLOB.h"
#include "tests/engine/foundation/CompressionThreadsScope.h"
#include "tests/engine/storage/TableTestSupport.h"

namespace {

using MemoryTableStreamLongTest = MemoryTableTest;

std::string Day(int n) { return DiaryDayKey(n); }

// Day n's memo: 200 letters of its own.
std::string Memo(int n) { return DiaryMemoText(n, 200, 1); }

TEST_F(MemoryTableStreamLongTest, ManySmallMemosSettleIntoFarMoreChunksThanThereWerePieces) {
  const CompressionThreadsScope threads(3);
  constexpr int kDays = 60000;
  constexpr Int64 kMemoRoom = 216;  // a memo's block, 12 + 200 bytes, as a chunk holds it
  // Titles of 250 characters beside the memos of 200: a day takes about 500 bytes of the body, of
  // which its memo's block is less than half.
  DiarySchema schema;
  schema.fields.GetFieldDef(kTitle).SetDataType(sftVarchar, 250);
  TableCursor& cursor = NewCursor();
  TSQLMemMemoryTableData& table = Create(cursor, schema);
  for (int n = 0; n < kDays; ++n)
    ASSERT_TRUE(InsertDay(cursor, Day(n), std::string(250, static_cast<char>('A' + n % 26)), Memo(n)));
  table.DetachCursor(cursor);
  TSQLMemMemoryStream saved;
  table.SaveToStream(saved, 1, 1, 0, true);
  const Int64 body = LoadValue<Int64>(saved.Memory() + 20);
  const Int64 pieces = body / kDeflateStreamPieceBytes + 1;
  const Int64 chunks = kDays * kMemoRoom / TSQLMemBLOBBlockTable::kBLOBChunkBytes;
  ASSERT_GT(pieces + chunks, 70) << "too few chunks to pass a 64-bit word of per-chunk flags";

  const Int64 before = MemoryManager().Allocated();
  saved.Seek(0, TSeekOrigin::soBeginning);
  table.LoadFromStream(saved);
  TSQLMemBLOBBlockTable& blocks = table.RecordBLOBs().Blocks();
  EXPECT_EQ(blocks.AdoptedBuffers(), 0) << "every piece let go";
  EXPECT_EQ(blocks.Count(), kDays);
  // The loaded table's memos take their chunks, no more: the old table's went.
  EXPECT_LT(MemoryManager().Allocated(), before + kDeflateStreamPieceBytes);
  Attach(cursor, table);
  for (int n : {0, 1, 4095, 30000, kDays - 1}) {
    SCOPED_TRACE(n);
    ASSERT_EQ(Read(cursor, n), nrFound);
    EXPECT_EQ(Text(cursor, kShortDateDay), Day(n));
    auto memo = table.OpenBLOB(cursor, bomRead, kText);
    std::string text(static_cast<std::size_t>(memo->GetSize()), '\0');
    memo->ReadBuffer64(text.data(), static_cast<Int64>(text.size()));
    EXPECT_EQ(text, Memo(n));
  }
}

}  // namespace

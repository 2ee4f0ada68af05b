#include "engine/storage/SQLMemCursorView.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/EngineTestSupport.h"

namespace {

class OneTable : public TSQLMemRecordBitmapTable {
 public:
  Int64 GetRecordCount() override { return 10; }
  bool IsInMemory() const override { return true; }
  bool IsTemporary() const override { return false; }
};

// A walk goes on from the record it showed last only while the records and the cursor's order are as
// they were then; forgetting the view ends the walk and empties the bitmap, which stays the same
// object; closing keeps nothing.
using CursorViewTest = EngineBlocksTest;

TEST_F(CursorViewTest, AWalkGoesOnOnlyFromWhereItStoodUnderTheSameRecordsAndOrder) {
  const TSQLMemRecordID shown{7, 0};
  const struct {
    const char* what;
    TSQLMemRecordID from;
    std::uint64_t stamp;
    Integer order;
    Integer walksOn;
  } cases[] = {
      {"the record shown, nothing written", shown, 40, 2, 5},
      {"another record", TSQLMemRecordID{8, 0}, 40, 2, -1},
      {"a write since", shown, 41, 2, -1},
      {"another order of the cursor", shown, 40, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSQLMemCursorView view;
    view.Show(shown, 40, 5, 2);
    EXPECT_EQ(view.WalksOnFrom(c.from, c.stamp, c.order), c.walksOn);
    EXPECT_EQ(view.Showed(c.from, c.stamp), c.from == shown && c.stamp == 40);
  }

  OneTable table;
  TSQLMemCursorView view;
  view.Bitmap = std::make_unique<TSQLMemRecordBitmap>(&table);
  view.Bitmap->AddRecord(shown);
  view.Bitmap->SetActive(true);
  view.BuiltUnder(40);
  view.Show(shown, 40, 5, 2);
  const TSQLMemRecordBitmap* bitmap = view.Bitmap.get();
  ASSERT_EQ(view.Built(), bitmap);

  // A walk a reader takes the cursor through and puts back is the walk as it stood.
  const TSQLMemCursorView::TWalkPlace kept = view.Place();
  view.EndWalk();
  EXPECT_EQ(view.WalksOnFrom(shown, 40, 2), -1);
  view.PutBack(kept);
  EXPECT_EQ(view.WalksOnFrom(shown, 40, 2), 5);

  view.Forget();
  EXPECT_EQ(view.WalksOnFrom(shown, 40, 2), -1);
  EXPECT_EQ(view.Built(), nullptr);
  EXPECT_EQ(view.Bitmap.get(), bitmap) << "the bitmap stays for its table";

  view.Clear();
  EXPECT_EQ(view.Bitmap, nullptr);
  EXPECT_EQ(view.BuiltStamp(), 0u);
}

}  // namespace

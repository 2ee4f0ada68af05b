/*
 * Tests page objects against an in-memory page manager. A page made without a store has no buffer
 * and page number -1 until AllocBuffer gives it an owned 4096-byte buffer that starts with a fixed
 * header. ResizeBuffer only grows a buffer, and turns a store-backed buffer into an owned copy
 * that is written back only after release and ApplyChanges. A controller forwards to its page, and
 * page lists track which pages they hold and find them by their current number.
 */
#include "engine/storage/SQLMemPage.h"

#include <gtest/gtest.h>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemMemoryPageManager.h"
#include "tests/engine/storage/PageTestSupport.h"

class PageTest : public EngineBlocksTest {};

TEST_F(PageTest, OwnBufferStartsWithTheFreshPageHeader) {
  TSQLMemMemoryPageManager manager;
  TSQLMemPage page(&manager);
  EXPECT_EQ(page.PageNo(), -1);
  EXPECT_EQ(page.Buffer(), nullptr);
  EXPECT_EQ(page.PageSize(), 4096);
  page.AllocBuffer();
  ASSERT_TRUE(page.OwnsBuffer());
  ASSERT_EQ(page.BufferSize(), 4096);
  Bytes expected(4096, 0);
  const Byte header[32] = {'A', 'C', 'S', 'P', 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                           0,   0,   0,   0,   0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  std::memcpy(expected.data(), header, sizeof header);
  EXPECT_EQ(Bytes(page.Buffer(), page.Buffer() + 4096), expected);
}

TEST_F(PageTest, ResizeRefusesMissingBufferAndShrinking) {
  TSQLMemMemoryPageManager manager;
  TSQLMemPage page(&manager);
  // Resizing before AllocBuffer raises the nil-buffer error; after it, a size below the current
  // 4096 is refused and the buffer keeps its size.
  ExpectEngineError([&] { page.ResizeBuffer(5000); }, SQLMemCode::PageResizeBufferPageBufferNil,
                    "Invalid page buffer. Buffer is Nil - Native error: 20038");
  page.AllocBuffer();
  ExpectEngineError([&] { page.ResizeBuffer(4095); }, SQLMemCode::PageResizeBufferInvalidPageModification,
                    "Invalid page modification - Native error: 20039");
  EXPECT_EQ(page.BufferSize(), 4096);
}

TEST_F(PageTest, ResizeKeepsThePageBytesAndLeavesTheStoreAlone) {
  TSQLMemMemoryPageManager manager;
  // The added page is page 0, and its buffer points straight into the store's bytes, so the page
  // does not own it.
  TSQLMemPage* page = manager.AddPage(1);
  StampPage(page, 7);
  Byte* store = manager.StoreBuffer(page->PageNo());
  ASSERT_EQ(page->Buffer(), store);
  ASSERT_FALSE(page->OwnsBuffer());

  // A store page gets an owned copy; the store keeps its bytes until the page is written back.
  page->ResizeBuffer(4096 + 16);
  EXPECT_TRUE(page->OwnsBuffer());
  EXPECT_NE(page->Buffer(), store);
  EXPECT_TRUE(HasStamp(page->Buffer(), 4096, 7));
  EXPECT_EQ(page->PageSize(), 4096);
  page->Buffer()[4096 + 15] = 0xAB;
  StampPage(page, 8);
  EXPECT_TRUE(HasStamp(store, 4096, 7));

  // An owned buffer grows again with its bytes kept and the new ones zero.
  page->ResizeBuffer(4096 + 32);
  EXPECT_TRUE(HasStamp(page->Buffer(), 4096, 8));
  EXPECT_EQ(page->Buffer()[4096 + 15], 0xAB);
  EXPECT_EQ(page->Buffer()[4096 + 31], 0);

  // The store still held stamp 7 until here; releasing the page and applying changes copies stamp
  // 8 into it.
  manager.ReleasePage(page);
  manager.ApplyChanges(1);
  EXPECT_TRUE(HasStamp(store, 4096, 8));
  FreeAllPages(manager, 1, {0});
  manager.Close();
}

TEST_F(PageTest, ControllerReachesItsPage) {
  TSQLMemMemoryPageManager manager;
  TSQLMemPage* page = manager.AddPage(1);
  TSQLMemPageController controller(page);
  EXPECT_EQ(controller.PageNo(), 0);
  EXPECT_EQ(controller.PageSize(), 4096);
  EXPECT_EQ(controller.Buffer(), manager.StoreBuffer(0));
  // Clearing the flag first makes the next check show that the controller itself set it.
  page->SetDirty(false);
  controller.SetDirty();
  EXPECT_TRUE(page->Dirty());
  controller.ResizeBuffer(4200);
  EXPECT_EQ(page->BufferSize(), 4200);
  manager.ReleasePage(page);
  FreeAllPages(manager, 1, {0});
  manager.Close();
}

TEST_F(PageTest, ListFindsMovesAndRenumbersPages) {
  TSQLMemMemoryPageManager manager;
  TSQLMemPageList a;
  TSQLMemPageList b;
  for (Integer n : {5, 6, 7}) {
    auto page = std::make_unique<TSQLMemPage>(&manager);
    page->SetPageNo(n);
    a.Append(std::move(page));
  }
  TSQLMemPage* six = a.Find(6);
  ASSERT_NE(six, nullptr);
  // MoveTo moves the page from a to b and updates the page's List() link to b.
  a.MoveTo(six, b);
  EXPECT_EQ(a.Find(6), nullptr);
  EXPECT_EQ(b.Find(6), six);
  EXPECT_EQ(six->List(), &b);
  EXPECT_TRUE(b.Contains(six));
  EXPECT_FALSE(a.Contains(six));

  // Find matches on the page's current number, so renumbering takes effect without moving the
  // page.
  six->SetPageNo(9);
  EXPECT_EQ(b.Find(6), nullptr);
  EXPECT_EQ(b.Find(9), six);

  std::vector<Integer> order;
  // Iteration keeps append order, so after 6 leaves, 5 and 7 remain in that order.
  for (const auto& page : a) order.push_back(page->PageNo());
  EXPECT_EQ(order, (std::vector<Integer>{5, 7}));
  // Extract returns ownership as a unique_ptr and clears the page's list link.
  std::unique_ptr<TSQLMemPage> five = a.Extract(a.First());
  EXPECT_EQ(five->List(), nullptr);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(a.First()->PageNo(), 7);
}

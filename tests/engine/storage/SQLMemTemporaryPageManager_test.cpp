/*
 * Tests the temporary page manager. It keeps page numbers below its memory budget in an inner
 * store, and every higher number goes to a spill stream at (number − budget) × page size. Sessions
 * add, stamp and release pages. A spilled page reaches the spill only when its session's changes
 * are applied, and pages are freed by number. The tests cover spill order, reading evicted pages
 * back, handing freed numbers out again, keeping unapplied pages apart between sessions, the saved
 * stream form, and the checks a load makes on it.
 */
#include "engine/storage/SQLMemTemporaryPageManager.h"

#include <gtest/gtest.h>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/storage/PageTestSupport.h"

namespace {

// Copies the whole spill stream, read from offset 0, into a byte vector. It returns an empty
// vector when the manager has made no spill stream yet.
Bytes SpillBytes(const TSQLMemTemporaryPageManager& manager) {
  TSQLMemTemporaryStream* spill = manager.SpillStream();
  if (spill == nullptr) return {};
  Bytes bytes(static_cast<std::size_t>(spill->GetSize()));
  spill->SetPosition(0);
  spill->ReadBuffer64(bytes.data(), spill->GetSize());
  return bytes;
}

// True for a buffer that holds what these tests expect of a page that was made and never stamped:
// the four signature bytes at the start, -1 as the Integer at offset 10, and a zero byte at offset
// 40.
bool IsFreshPage(const Byte* bytes) {
  return std::memcmp(bytes, "ACSP", 4) == 0 && LoadValue<Integer>(bytes + 10) == -1 && bytes[40] == 0;
}

}  // namespace

class TemporaryPageStoreTest : public EngineBlocksTest {};

TEST_F(TemporaryPageStoreTest, PagesBeyondTheBudgetSpillInNumberOrder) {
  // Page size 4096 and a memory budget of 4: numbers 0 to 3 live in the inner store, and every
  // higher number goes to the spill.
  TSQLMemTemporaryPageManager manager(4096, 200, 4);
  std::vector<Integer> pages;
  std::vector<bool> owned;
  for (int i = 0; i < 6; ++i) {
    TSQLMemPage* page = manager.AddPage(1);
    pages.push_back(page->PageNo());
    owned.push_back(page->OwnsBuffer());
    // Pages in the inner store are handed the store's own buffer. Spilled pages get a buffer of
    // their own, which starts as a fresh page.
    if (page->PageNo() < 4) {
      EXPECT_EQ(page->Buffer(), manager.InnerStore().StoreBuffer(page->PageNo()));
    } else {
      EXPECT_TRUE(IsFreshPage(page->Buffer()));
    }
    StampPage(page, page->PageNo());
    manager.ReleasePage(page);
  }
  EXPECT_EQ(pages, (std::vector<Integer>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(owned, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_EQ(manager.InnerStore().GetPageCount(), 4);
  ASSERT_NE(manager.SpillStream(), nullptr);
  EXPECT_EQ(manager.SpillStream()->GetSize(), 0);  // nothing written before the changes are applied
  manager.ApplyChanges(1);
  const Bytes spill = SpillBytes(manager);
  // Two spilled pages, each at (number − 4) × 4096, give 8192 bytes.
  ASSERT_EQ(spill.size(), 2u * 4096u);
  EXPECT_TRUE(HasStamp(spill.data(), 4096, 4));  // page 4 at offset 0
  EXPECT_TRUE(HasStamp(spill.data() + 4096, 4096, 5));

  // Once the budget is reached, new pages spill even while low numbers are free.
  manager.FreePage(1, 1);
  manager.ApplyChanges(1);
  // After the free of page 1 is applied, the new page still takes the next number, 6, rather than
  // 1.
  EXPECT_EQ(AddStampedPage(manager, 1), 6);
  manager.ApplyChanges(1);
  // Capacity counts the numbers handed out (0 to 6), not the pages in use, which number six.
  EXPECT_EQ(manager.PageCapacity(), 7);
  FreeAllPages(manager, 1, {0, 2, 3, 4, 5, 6});
  // With page 1 freed earlier and the rest freed here, the inner store holds no pages.
  EXPECT_EQ(manager.InnerStore().GetPageCount(), 0);
  manager.Close();
}

TEST_F(TemporaryPageStoreTest, EvictedSpilledPageIsReadBackFromTheSpill) {
  // Budget 1: page 0 stays in the inner store and page 1 spills at offset 0.
  TSQLMemTemporaryPageManager manager(4096, 200, 1);
  AddStampedPage(manager, 1);
  AddStampedPage(manager, 1);
  manager.ApplyChanges(1);
  // Drops the cached page buffers, so the reads below must come from the inner store and from the
  // spill that ApplyChanges wrote.
  manager.FreeCachedPages();
  for (Integer pageNo : {0, 1}) {
    TSQLMemPage* page = manager.GetPage(2, pageNo, nullptr, nullptr);
    // Only the spilled page is read into a buffer the page owns. Page 0 is still handed the inner
    // store's buffer.
    EXPECT_EQ(page->OwnsBuffer(), pageNo == 1);
    EXPECT_TRUE(HasStamp(page->Buffer(), 4096, pageNo));
    manager.ReleasePage(page);
  }
  FreeAllPages(manager, 1, {0, 1});
  manager.Close();
}

TEST_F(TemporaryPageStoreTest, ReusedFreedNumberGetsItsCurrentBytes) {
  // Budget 2 with four applied pages: 0 and 1 in memory, 2 and 3 in the spill.
  TSQLMemTemporaryPageManager manager(4096, 200, 2);
  CommittedPages(manager, 4);
  manager.FreeCachedPages();
  // A session frees one page in memory and one spilled page, then adds two pages: it gets the freed
  // numbers back, each with a buffer that holds the page as stored.
  manager.FreePage(2, 1);
  manager.FreePage(2, 3);
  // Freed numbers come back last freed first: 3, then 1.
  for (Integer expected : {3, 1}) {
    TSQLMemPage* page = manager.AddPage(2);
    ASSERT_EQ(page->PageNo(), expected);
    ASSERT_NE(page->Buffer(), nullptr);
    EXPECT_TRUE(HasStamp(page->Buffer(), 4096, expected));
    StampPage(page, expected + 10);
    manager.ReleasePage(page);
  }
  // After the apply and the cache drop, both reads must come from storage. That shows the new
  // stamps, 11 and 13, reached the inner store and the spill.
  manager.ApplyChanges(2);
  manager.FreeCachedPages();
  for (Integer pageNo : {1, 3}) {
    TSQLMemPage* page = manager.GetPage(2, pageNo, nullptr, nullptr);
    EXPECT_TRUE(HasStamp(page->Buffer(), 4096, pageNo + 10));
    manager.ReleasePage(page);
  }
  FreeAllPages(manager, 1, {0, 1, 2, 3});
  manager.Close();
}

TEST_F(TemporaryPageStoreTest, SpilledPagesNotYetWrittenReadFreshAndLeaveNoUndefinedBytes) {
  // Budget 0: every page spills, page n at n × 4096.
  TSQLMemTemporaryPageManager manager(4096, 200, 0);
  EXPECT_EQ(AddStampedPage(manager, 1), 0);
  EXPECT_EQ(AddStampedPage(manager, 2), 1);
  // Session 1's page is not applied: another session reads it as the fresh page it was made as.
  TSQLMemPage* pending = manager.GetPage(3, 0, nullptr, nullptr);
  EXPECT_TRUE(IsFreshPage(pending->Buffer()));
  manager.ReleasePage(pending);
  // Applying only session 2 writes page 1 at offset 4096. The slot at 0 before it holds page 0's
  // fresh bytes rather than undefined ones, which makes the spill 8192 bytes.
  manager.ApplyChanges(2);
  Bytes spill = SpillBytes(manager);
  ASSERT_EQ(spill.size(), 2u * 4096u);
  EXPECT_TRUE(IsFreshPage(spill.data()));
  EXPECT_TRUE(HasStamp(spill.data() + 4096, 4096, 1));
  // Applying session 1 then writes its stamp over slot 0.
  manager.ApplyChanges(1);
  spill = SpillBytes(manager);
  EXPECT_TRUE(HasStamp(spill.data(), 4096, 0));
  FreeAllPages(manager, 1, {0, 1});
  manager.Close();
}

TEST_F(TemporaryPageStoreTest, NumbersNotInUseCannotBeReadOrWritten) {
  TSQLMemTemporaryPageManager manager(4096, 200, 1);
  AddStampedPage(manager, 1);
  AddStampedPage(manager, 1);
  manager.ApplyChanges(1);
  // Page 1 is freed and page 0 stays in use.
  FreeAllPages(manager, 1, {1});
  ExpectEngineError([&] { manager.GetPage(1, 1, nullptr, nullptr); },
                    SQLMemCode::TemporaryPageManagerReadPageCheckInUse,
                    "Not released page is allocated - Native error: 10396");
  // A number never handed out, such as 9, fails the same check as a freed one.
  ExpectEngineError([&] { manager.GetPage(1, 9, nullptr, nullptr); },
                    SQLMemCode::TemporaryPageManagerReadPageCheckInUse,
                    "Not released page is allocated - Native error: 10396");
  // A page object built directly and given the freed number 1 is refused on write.
  TSQLMemPage stray(&manager);
  stray.SetPageNo(1);
  ExpectEngineError([&] { manager.WritePage(&stray); }, SQLMemCode::TemporaryPageManagerWritePageCheckInUse,
                    "Not released page is allocated - Native error: 10397");
  FreeAllPages(manager, 1, {0});
  manager.Close();
}

TEST_F(TemporaryPageStoreTest, StreamFormRoundTripsByteForByte) {
  // Budget 3 and six applied pages. Freeing 1 and 4 leaves 0 and 2 in memory, and 3 and 5 in the
  // spill.
  TSQLMemTemporaryPageManager manager(4096, 200, 3);
  CommittedPages(manager, 6);
  FreeAllPages(manager, 1, {1, 4});
  const Bytes form = SavedForm(manager);

  // The inner store (capacity 50), then the outer map of 6 bits, the fields and the spill.
  const std::size_t inner = 20 + 8 + 7 + 50 * 4096;
  // The outer part: the 6-bit count and 4 more bytes, one map byte, capacity, budget, two 2-byte
  // fields, the allocated count, the 8-byte spill size, then three spill pages. The outer fields
  // take 33 bytes.
  ASSERT_EQ(form.size(), inner + 8 + 1 + 4 + 4 + 2 + 2 + 4 + 8 + 3 * 4096);
  EXPECT_EQ(ReadInt32At(form, 16), 2);          // the inner store's allocated count
  EXPECT_EQ(ReadInt32At(form, inner), 6);       // outer map bits
  // 0x2D is 1 + 4 + 8 + 32, that is bits 0, 2, 3 and 5.
  EXPECT_EQ(form[inner + 8], 0x2D);             // pages 0, 2, 3, 5
  EXPECT_EQ(ReadInt32At(form, inner + 9), 6);   // capacity
  EXPECT_EQ(ReadInt32At(form, inner + 13), 3);  // budget
  EXPECT_EQ(ReadInt32At(form, inner + 21), 4);  // allocated
  // The spill keeps slots for pages 3, 4 and 5, although page 4 is freed.
  EXPECT_EQ(LoadValue<Int64>(form.data() + inner + 25), 3 * 4096);
  // Page 5 sits in slot 5 − 3 = 2, after the 33 bytes of outer fields.
  EXPECT_TRUE(HasStamp(form.data() + inner + 33 + 2 * 4096, 4096, 5));

  // The budget in force when saved holds after the load, whatever the new manager was made with.
  TSQLMemTemporaryPageManager loaded(4096, 200, 100);
  LoadForm(loaded, form);
  EXPECT_EQ(loaded.MemoryBudget(), 3);
  // Saving the loaded manager gives the same bytes, so every field, the freed page's slot
  // included, came back.
  EXPECT_EQ(SavedForm(loaded), form);
  for (Integer pageNo : {0, 2, 3, 5}) {
    TSQLMemPage* page = loaded.GetPage(1, pageNo, nullptr, nullptr);
    EXPECT_TRUE(HasStamp(page->Buffer(), 4096, pageNo));
    loaded.ReleasePage(page);
  }
  // The loaded manager goes on numbering from its capacity, 6.
  EXPECT_EQ(AddStampedPage(loaded, 1), 6);
  loaded.ApplyChanges(1);
  FreeAllPages(loaded, 1, {0, 2, 3, 5, 6});
  loaded.Close();
  FreeAllPages(manager, 1, {0, 2, 3, 5});
  manager.Close();
}

TEST_F(TemporaryPageStoreTest, LargeSpillMovesToItsFileAndRoundTrips) {
  // Budget 0 and 300 pages make a spill of 300 × 4096 bytes. At that size the spill no longer
  // stays in memory.
  TSQLMemTemporaryPageManager manager(4096, 200, 0);
  std::vector<Integer> pages = CommittedPages(manager, 300);
  ASSERT_NE(manager.SpillStream(), nullptr);
  EXPECT_FALSE(manager.SpillStream()->InMemory());
  const Bytes form = SavedForm(manager);
  TSQLMemTemporaryPageManager loaded(4096, 200, 0);
  LoadForm(loaded, form);
  EXPECT_FALSE(loaded.SpillStream()->InMemory());
  EXPECT_EQ(SavedForm(loaded), form);
  // Page 299 is read from the loaded spill at 299 × 4096.
  TSQLMemPage* page = loaded.GetPage(1, 299, nullptr, nullptr);
  EXPECT_TRUE(HasStamp(page->Buffer(), 4096, 299));
  loaded.ReleasePage(page);
  FreeAllPages(loaded, 1, pages);
  loaded.Close();
  FreeAllPages(manager, 1, pages);
  manager.Close();
}

TEST_F(TemporaryPageStoreTest, DamagedFormIsRefused) {
  // Budget 1 and three pages: page 0 in memory, pages 1 and 2 in the spill. That gives an
  // allocated count of 3 and a spill of 2 × 4096.
  TSQLMemTemporaryPageManager source(4096, 200, 1);
  CommittedPages(source, 3);
  const Bytes good = SavedForm(source);
  FreeAllPages(source, 1, {0, 1, 2});
  // Offsets from here: capacity +0, budget +4, allocated +12, spill size +16.
  const std::size_t outer = 20 + 8 + 7 + 50 * 4096 + 8 + 1;  // the outer fields after the map

  struct Case {
    const char* name;
    std::size_t offset;
    Int64 value;
    int size;  // 4 or 8 bytes patched; 0 cuts the form at offset
    TSQLMemErrorCode code;
  };
  // Worked values: capacity 4 disagrees with the map's 3 bits, and allocated 2 disagrees with its
  // 3 set bits. Budget 0 would give page 0 to the spill while the inner store holds it. 4097 is
  // not a whole number of pages. 3 × 4096 makes room for page 3, past the allocated numbers 0 to
  // 2.
  const Case cases[] = {
      {"capacity not the map's", outer, 4, 4, SQLMemCode::TemporaryPageManagerLoadFromStreamReadCapacity},
      {"negative budget", outer + 4, -1, 4, SQLMemCode::TemporaryPageManagerLoadFromStreamReadBudget},
      {"allocated count not the map's", outer + 12, 2, 4, SQLMemCode::TemporaryPageManagerLoadFromStreamReadAllocated},
      {"budget that gives the inner store's page to the spill", outer + 4, 0, 4,
       SQLMemCode::TemporaryPageManagerLoadFromStreamReadAllocated},
      {"spill of part of a page", outer + 16, 4096 + 1, 8, SQLMemCode::TemporaryPageManagerLoadFromStreamReadSpillSize},
      {"spill beyond the allocated numbers", outer + 16, 3 * 4096, 8,
       SQLMemCode::TemporaryPageManagerLoadFromStreamReadSpillSize},
      {"spill beyond the stream", outer + 16, 0, 0, SQLMemCode::TemporaryPageManagerLoadFromStreamReadSpillSize},
      {"cut in the inner store", 100, 0, 0, SQLMemCode::MemoryPageManagerDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    if (c.size == 4) StoreValue<Integer>(bad.data() + c.offset, static_cast<Integer>(c.value));
    if (c.size == 8) StoreValue<Int64>(bad.data() + c.offset, c.value);
    if (c.size == 0)
      bad.resize(c.offset + (c.code == SQLMemCode::TemporaryPageManagerLoadFromStreamReadSpillSize ? 8 + 100 : 0));
    TSQLMemTemporaryPageManager target(4096, 200, 1);
    try {
      LoadForm(target, bad);
      ADD_FAILURE() << "no error";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), c.code) << e.Message();
    }
    // Whichever check fails, the target is left with no pages and no spill stream.
    EXPECT_EQ(target.GetPageCount(), 0);
    EXPECT_EQ(target.SpillStream(), nullptr);
  }
}

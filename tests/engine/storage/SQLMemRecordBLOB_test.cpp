#include "engine/storage/SQLMemRecordBLOB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSchema.h"

namespace {

// Codes of no raise site: the block table raises whatever code its caller names.
constexpr TSQLMemErrorCode kAnyCode{1}, kCallersCode{7};

// Text that compresses, but not to nothing, of any length.
std::string Sample(std::size_t length, unsigned seed = 1) {
  std::string s(length, ' ');
  unsigned x = seed;
  for (std::size_t i = 0; i < length; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>('a' + (x >> 16) % 7);
  }
  return s;
}

// A table of an integer, a zlib-compressed memo and an uncompressed BLOB, and the record buffers a
// cursor and the stored record would hold. Every block taken is given back by the end of each test
// (EngineBlocksTest), and the table's block count says exactly which blocks are alive.
class RecordBLOBTest : public EngineBlocksTest {
 protected:
  enum : Integer { kId, kMemo, kBlob };

  void SetUp() override {
    EngineBlocksTest::SetUp();
    fields_.AddFieldDef().SetDataType(sftInteger, 0);
    TSQLMemFieldDef& memo = fields_.AddFieldDef();
    memo.SetDataType(sftMemo, 0);
    memo.BLOBCompressionAlgorithm = 1;
    memo.BLOBCompressionLevel = 6;
    memo.BLOBBlockSize = 65536;
    fields_.AddFieldDef().SetDataType(sftBLOB, 0);
    fields_.UpdateLayout();
    blobs_ = std::make_unique<TSQLMemRecordBLOBs>(&fields_);
    edit_ = NewRecord();
    stored_ = NewRecord();
  }

  void TearDown() override {
    EXPECT_EQ(BlockCount(), 0) << "BLOB blocks left in the table";
    blobs_.reset();
    EngineBlocksTest::TearDown();
  }

  // Zero-filled, every field NULL (as a cursor's fresh buffer).
  std::vector<Byte> NewRecord() {
    std::vector<Byte> record(static_cast<std::size_t>(fields_.RecordSize()), 0);
    for (Integer i = 0; i < fields_.GetCount(); ++i) SetRecordFieldNull(i, true, record.data());
    return record;
  }

  // Opens field in mode, writes text (nothing for a null text), and stores it as closing does.
  void Write(std::vector<Byte>& record, Integer field, const std::string* text, Byte mode = bomWrite) {
    auto stream = blobs_->OpenBLOB(record.data(), mode, field);
    if (text != nullptr) stream->WriteBuffer64(text->data(), static_cast<Int64>(text->size()));
    blobs_->StoreBLOB(record.data(), field, *stream);
  }
  void Write(std::vector<Byte>& record, Integer field, const std::string& text) { Write(record, field, &text); }

  std::string Read(const std::vector<Byte>& record, Integer field) {
    auto stream = blobs_->OpenBLOB(record.data(), bomRead, field);
    std::string text(static_cast<std::size_t>(stream->GetSize()), '\0');
    stream->ReadBuffer64(text.data(), static_cast<Int64>(text.size()));
    return text;
  }

  TSQLMemBLOBHandle Handle(const std::vector<Byte>& record, Integer field) {
    return GetBLOBSlotHandle(record.data(), fields_.GetFieldDef(field));
  }
  bool Live(TSQLMemBLOBHandle handle) {
    try {
      blobs_->Blocks().Block(handle, kAnyCode);
      return true;
    } catch (const ESQLMemException&) {
      return false;
    }
  }
  Integer BlockCount() { return blobs_->Blocks().Count(); }

  // Posting a new record: its blocks become the stored record's, which keeps a copy of the buffer.
  void Insert() {
    blobs_->MarkBLOBs(false, edit_.data());
    stored_ = edit_;
  }
  // Posting an edit as the memory record manager stores it: a stored block that the edit replaced or
  // cleared is freed, then the buffer becomes the stored record and its blocks the record's.
  void Update() {
    blobs_->FreeReplacedBLOBs(stored_.data(), edit_.data());
    blobs_->MarkBLOBs(false, edit_.data());
    stored_ = edit_;
  }
  void StartEdit() { edit_ = stored_; }

  // Posts a new record whose memo is "memo" and whose blob is "blob" and starts an edit of it: the
  // handles the record stored them under.
  struct StoredHandles {
    TSQLMemBLOBHandle memo, blob;
  };
  StoredHandles InsertMemoAndBlobThenEdit() {
    Write(edit_, kMemo, "memo");
    Write(edit_, kBlob, "blob");
    Insert();
    StartEdit();
    return {Handle(stored_, kMemo), Handle(stored_, kBlob)};
  }

  TSQLMemFieldDefs fields_;
  std::unique_ptr<TSQLMemRecordBLOBs> blobs_;
  std::vector<Byte> edit_, stored_;
};

TEST_F(RecordBLOBTest, ValuesOfEverySizeRoundTripThroughBothAlgorithms) {
  const struct {
    const char* what;
    std::size_t length;
  } sizes[] = {{"empty", 0}, {"one byte", 1}, {"one block and one byte", 65537}, {"several MB", 3u << 20}};
  for (Integer field : {kMemo, kBlob}) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(size.what) + (field == kMemo ? " memo" : " blob"));
      const std::string text = Sample(size.length, static_cast<unsigned>(size.length));
      Write(edit_, field, text);
      EXPECT_EQ(IsRecordFieldNull(field, edit_.data()), text.empty());
      EXPECT_EQ(BlockCount(), text.empty() ? 0 : 1);
      if (text.empty()) {
        EXPECT_EQ(Handle(edit_, field), kNoBLOBBlock);
      } else {
        EXPECT_TRUE(blobs_->IsEditBLOB(edit_.data(), field));
        const TSQLMemBLOBBlockHead head = ReadBLOBBlockHead(blobs_->Blocks().Block(Handle(edit_, field), kAnyCode));
        EXPECT_EQ(head.UncompressedSize, static_cast<Int64>(text.size()));
        // An uncompressed value is one run of bytes and counts no blocks.
        EXPECT_EQ(head.BlockCount, field == kMemo ? static_cast<Integer>((text.size() + 65535) / 65536) : 0);
        EXPECT_EQ(Read(edit_, field), text);
      }
      blobs_->DiscardNewBLOBs(edit_.data());
      EXPECT_EQ(BlockCount(), 0);
      EXPECT_TRUE(IsRecordFieldNull(field, edit_.data()));
    }
  }
}

// Every size through a record's whole life: insert, a cancelled edit, an update to the next size,
// and the delete, with the stored value read back at each step.
TEST_F(RecordBLOBTest, MemoValuesLiveThroughInsertCancelUpdateAndDelete) {
  const std::string values[] = {"", "x", Sample(3u << 20, 3)};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& first = values[i];
    const std::string& second = values[(i + 1) % 3];
    SCOPED_TRACE(std::to_string(first.size()) + " then " + std::to_string(second.size()));
    const Int64 allocatedBefore = MemoryManager().Allocated();
    edit_ = NewRecord();
    Write(edit_, kMemo, first);
    Insert();
    StartEdit();
    Write(edit_, kMemo, "to be cancelled");
    blobs_->DiscardNewBLOBs(edit_.data());
    EXPECT_EQ(IsRecordFieldNull(kMemo, stored_.data()), first.empty());
    if (!first.empty()) {
      EXPECT_EQ(Read(stored_, kMemo), first);
    }
    StartEdit();
    Write(edit_, kMemo, second);
    Update();
    EXPECT_EQ(BlockCount(), second.empty() ? 0 : 1);
    EXPECT_EQ(IsRecordFieldNull(kMemo, stored_.data()), second.empty());
    if (!second.empty()) {
      EXPECT_EQ(Read(stored_, kMemo), second);
    }
    blobs_->FreeRecordBLOBs(stored_.data());
    EXPECT_EQ(BlockCount(), 0);
    EXPECT_EQ(MemoryManager().Allocated(), allocatedBefore);
  }
}

// The slot's bytes as the table stream and a debugger see them.
TEST_F(RecordBLOBTest, SlotHoldsHandleThenZeroThenMarkAtOffsetSix) {
  const TSQLMemFieldDef& memo = fields_.GetFieldDef(kMemo);
  EXPECT_EQ(memo.DataSize, 8);
  EXPECT_EQ(memo.CompactSize, 6);
  Byte* slot = edit_.data() + memo.RecordOffset;
  std::memset(slot, 0xAA, 8);
  SetBLOBSlotHandle(edit_.data(), memo, 0x04030201);
  SetBLOBSlotMark(edit_.data(), memo, kBLOBMarkEdit);
  const Byte expected[8] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x0F, 0x0F};
  EXPECT_EQ(std::memcmp(slot, expected, 8), 0);
  SetBLOBSlotMark(edit_.data(), memo, kBLOBMarkStored);
  EXPECT_EQ(slot[6], 0xF0);
  EXPECT_EQ(slot[7], 0xF0);
  EXPECT_EQ(GetBLOBSlotHandle(edit_.data(), memo), 0x04030201u);
  SetBLOBSlotHandle(edit_.data(), memo, kNoBLOBBlock);
  EXPECT_EQ(GetBLOBSlotMark(edit_.data(), memo), kBLOBMarkStored);  // the handle setter leaves the mark
}

TEST_F(RecordBLOBTest, WriteModeStartsEmptyAndTheOldValueStaysUntilStored) {
  Write(edit_, kMemo, "old text");
  const std::vector<Byte> before = edit_;
  auto stream = blobs_->OpenBLOB(edit_.data(), bomWrite, kMemo);
  EXPECT_EQ(stream->GetSize(), 0);
  stream->WriteBuffer("new", 3);
  EXPECT_EQ(edit_, before);
  EXPECT_EQ(Read(edit_, kMemo), "old text");
  blobs_->StoreBLOB(edit_.data(), kMemo, *stream);
  EXPECT_EQ(Read(edit_, kMemo), "new");
  EXPECT_EQ(BlockCount(), 1);
  blobs_->DiscardNewBLOBs(edit_.data());
}

// A read-write stream changes the value only when something changed it; a write-mode stream always
// replaces it, so emptying a memo (open for writing, write nothing) is stored as NULL.
TEST_F(RecordBLOBTest, ClosingAStreamStoresExactlyTheChangedValues) {
  const struct {
    const char* what;
    Byte mode;
    void (*change)(TSQLMemLocalBLOBStream&);
    bool stored;       // the buffer changed
    const char* value;  // afterwards; nullptr for NULL
  } cases[] = {
      {"read-write, untouched", bomReadWrite, [](TSQLMemLocalBLOBStream&) {}, false, "stored text"},
      {"read-write, zero-byte write", bomReadWrite, [](TSQLMemLocalBLOBStream& s) { s.Write("", 0); }, false,
       "stored text"},
      {"read-write, appended", bomReadWrite,
       [](TSQLMemLocalBLOBStream& s) {
         s.Seek(0, soEnd);
         s.WriteBuffer("!", 1);
       },
       true, "stored text!"},
      {"read-write, cut", bomReadWrite, [](TSQLMemLocalBLOBStream& s) { s.SetSize(Int64{6}); }, true, "stored"},
      {"read-write, cut to nothing", bomReadWrite, [](TSQLMemLocalBLOBStream& s) { s.SetSize(Int64{0}); }, true,
       nullptr},
      {"write, nothing written", bomWrite, [](TSQLMemLocalBLOBStream&) {}, true, nullptr},
      {"write, flag cleared by the dataset", bomWrite, [](TSQLMemLocalBLOBStream& s) { s.Modified = false; }, true,
       nullptr},
      {"read", bomRead, [](TSQLMemLocalBLOBStream& s) { s.Modified = true; }, false, "stored text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit_ = NewRecord();
    Write(edit_, kMemo, "stored text");
    Insert();
    StartEdit();
    auto stream = blobs_->OpenBLOB(edit_.data(), c.mode, kMemo);
    c.change(*stream);
    blobs_->StoreBLOB(edit_.data(), kMemo, *stream);
    EXPECT_EQ(edit_ != stored_, c.stored);
    EXPECT_EQ(IsRecordFieldNull(kMemo, edit_.data()), c.value == nullptr);
    if (c.value != nullptr) {
      EXPECT_EQ(Read(edit_, kMemo), c.value);
    }
    // The stored record's block is never the edit's to free.
    EXPECT_EQ(Read(stored_, kMemo), "stored text");
    blobs_->DiscardNewBLOBs(edit_.data());
    EXPECT_EQ(BlockCount(), 1);
    blobs_->FreeRecordBLOBs(stored_.data());
    EXPECT_EQ(BlockCount(), 0);
  }
}

TEST_F(RecordBLOBTest, WritingTwiceInOneEditFreesTheFirstEditBlock) {
  Write(edit_, kMemo, "first");
  const TSQLMemBLOBHandle first = Handle(edit_, kMemo);
  const Int64 allocatedAfterFirst = MemoryManager().Allocated();
  Write(edit_, kMemo, "other");
  EXPECT_NE(Handle(edit_, kMemo), first);
  EXPECT_FALSE(Live(first));
  EXPECT_EQ(BlockCount(), 1);
  EXPECT_EQ(MemoryManager().Allocated(), allocatedAfterFirst);
  EXPECT_EQ(Read(edit_, kMemo), "other");
  // Emptying it in the same edit frees the second one too.
  Write(edit_, kMemo, nullptr);
  EXPECT_EQ(BlockCount(), 0);
  EXPECT_TRUE(IsRecordFieldNull(kMemo, edit_.data()));
}

TEST_F(RecordBLOBTest, CancellingAnEditFreesExactlyTheEditBlocks) {
  const auto [storedMemo, storedBlob] = InsertMemoAndBlobThenEdit();
  Write(edit_, kMemo, "changed memo");
  const TSQLMemBLOBHandle editMemo = Handle(edit_, kMemo);
  EXPECT_EQ(BlockCount(), 3);
  blobs_->DiscardNewBLOBs(edit_.data());
  EXPECT_EQ(BlockCount(), 2);
  EXPECT_TRUE(Live(storedMemo));
  EXPECT_TRUE(Live(storedBlob));
  EXPECT_FALSE(Live(editMemo));
  EXPECT_EQ(Read(stored_, kMemo), "memo");
  EXPECT_EQ(Read(stored_, kBlob), "blob");
  // The untouched field of the cancelled buffer still refers to the stored block.
  EXPECT_EQ(Handle(edit_, kBlob), storedBlob);
  EXPECT_FALSE(IsRecordFieldNull(kBlob, edit_.data()));

  // Cancelling a new record frees all it wrote.
  blobs_->FreeRecordBLOBs(stored_.data());
  edit_ = NewRecord();
  Write(edit_, kMemo, "a");
  Write(edit_, kBlob, "b");
  blobs_->DiscardNewBLOBs(edit_.data());
  EXPECT_EQ(BlockCount(), 0);
}

TEST_F(RecordBLOBTest, PostedValuesAreNeverFreedByALaterEdit) {
  Write(edit_, kMemo, Sample(200000));
  Insert();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string text = Sample(1000 + round, round + 2);
    StartEdit();
    Write(edit_, kMemo, "draft");
    Write(edit_, kMemo, text);
    EXPECT_EQ(BlockCount(), 2);  // the stored value and this edit's
    Update();
    EXPECT_EQ(BlockCount(), 1);
    EXPECT_EQ(Read(stored_, kMemo), text);
    // An edit that is cancelled leaves the posted value alone.
    StartEdit();
    Write(edit_, kMemo, "abandoned");
    blobs_->DiscardNewBLOBs(edit_.data());
    EXPECT_EQ(Read(stored_, kMemo), text);
  }
  // Posting an edit that cleared the memo frees the stored value.
  StartEdit();
  Write(edit_, kMemo, nullptr);
  EXPECT_EQ(BlockCount(), 1);
  Update();
  EXPECT_EQ(BlockCount(), 0);
  EXPECT_TRUE(IsRecordFieldNull(kMemo, stored_.data()));
}

TEST_F(RecordBLOBTest, PostingAnEditFreesOnlyTheStoredBlocksItReplaced) {
  const auto [storedMemo, storedBlob] = InsertMemoAndBlobThenEdit();
  Write(edit_, kMemo, "new memo");
  Update();
  EXPECT_FALSE(Live(storedMemo));
  EXPECT_TRUE(Live(storedBlob));
  EXPECT_EQ(Handle(stored_, kBlob), storedBlob);
  EXPECT_EQ(BlockCount(), 2);
  // Posting again without a change frees nothing: the marks were reset when it was stored.
  StartEdit();
  Update();
  EXPECT_EQ(BlockCount(), 2);
  EXPECT_EQ(Read(stored_, kMemo), "new memo");
  EXPECT_EQ(Read(stored_, kBlob), "blob");
  blobs_->FreeRecordBLOBs(stored_.data());
}

TEST_F(RecordBLOBTest, DeletingARecordFreesEveryBlockOnce) {
  Write(edit_, kMemo, "memo");
  Write(edit_, kBlob, Sample(3u << 20));
  Insert();
  blobs_->FreeRecordBLOBs(stored_.data());
  EXPECT_EQ(BlockCount(), 0);
  EXPECT_TRUE(IsRecordFieldNull(kMemo, stored_.data()));
  EXPECT_TRUE(IsRecordFieldNull(kBlob, stored_.data()));
  blobs_->FreeRecordBLOBs(stored_.data());  // the null bits guard the stale handles
  EXPECT_EQ(BlockCount(), 0);

  // The same with the blocks wiped before they go.
  struct WipeScope {
    WipeScope() { EngineWipeMemory = true; }
    ~WipeScope() { EngineWipeMemory = false; }
  } wipe;
  edit_ = NewRecord();
  Write(edit_, kMemo, Sample(70000));
  Write(edit_, kMemo, "shorter");
  blobs_->DiscardNewBLOBs(edit_.data());
  EXPECT_EQ(BlockCount(), 0);
}

TEST_F(RecordBLOBTest, MarksFollowPostingAndSkipNullFields) {
  Write(edit_, kMemo, "x");
  const TSQLMemFieldDef& blob = fields_.GetFieldDef(kBlob);
  SetBLOBSlotMark(edit_.data(), blob, 0x1234);
  blobs_->MarkBLOBs(false, edit_.data());
  EXPECT_FALSE(blobs_->IsEditBLOB(edit_.data(), kMemo));
  EXPECT_EQ(GetBLOBSlotMark(edit_.data(), fields_.GetFieldDef(kMemo)), kBLOBMarkStored);
  EXPECT_EQ(GetBLOBSlotMark(edit_.data(), blob), 0x1234);
  blobs_->MarkBLOBs(true, edit_.data());
  EXPECT_TRUE(blobs_->IsEditBLOB(edit_.data(), kMemo));
  EXPECT_EQ(GetBLOBSlotMark(edit_.data(), blob), 0x1234);
  blobs_->FreeRecordBLOBs(edit_.data());
}

TEST_F(RecordBLOBTest, ErrorsOfOpeningAndFreeing) {
  // A non-null field without a block, and one whose block is gone.
  SetRecordFieldNull(kMemo, false, edit_.data());
  SetBLOBSlotHandle(edit_.data(), fields_.GetFieldDef(kMemo), kNoBLOBBlock);
  ExpectEngineError([&] { blobs_->OpenBLOB(edit_.data(), bomRead, kMemo); }, SQLMemCode::RecordBLOBsBlock,
                    "Nil pointer occured - Native error: 10112");
  ExpectEngineError([&] { blobs_->FreeBLOB(edit_.data(), kMemo); }, SQLMemCode::LocalCursorRecordsProjectedField,
                    "Nil pointer occured - Native error: 10118");
  edit_ = NewRecord();
  Write(edit_, kMemo, "gone");
  std::vector<Byte> copy = edit_;
  blobs_->FreeBLOB(edit_.data(), kMemo);
  ExpectEngineError([&] { blobs_->OpenBLOB(copy.data(), bomReadWrite, kMemo); }, SQLMemCode::RecordBLOBsBlock,
                    "Nil pointer occured - Native error: 10112");
  ExpectEngineError([&] { blobs_->FreeBLOB(copy.data(), kMemo); }, SQLMemCode::LocalCursorRecordsProjectedField,
                    "Nil pointer occured - Native error: 10118");
  // Mode 0 and a missing buffer never look at the slot.
  EXPECT_EQ(blobs_->OpenBLOB(copy.data(), bomWrite, kMemo)->GetSize(), 0);
  EXPECT_EQ(blobs_->OpenBLOB(nullptr, bomReadWrite, kMemo)->GetSize(), 0);

  fields_.GetFieldDef(kBlob).BLOBBlockSize = 0;
  ExpectEngineError([&] { blobs_->OpenBLOB(edit_.data(), bomWrite, kBlob); },
                    SQLMemCode::RecordBLOBsOpenBLOBStreamBlockSizeZero,
                    "Stream block size = 0 is not allowed - Native error: 10420");
  // Only BLOB fields have BLOB slots.
  EXPECT_THROW(blobs_->OpenBLOB(edit_.data(), bomRead, kId), ERangeError);
  EXPECT_THROW(blobs_->FreeBLOB(edit_.data(), 3), ERangeError);
}

// A base stream that stops giving bytes back once told to.
class FailingReadStream : public TMemoryStream {
 public:
  using TStream::Seek;
  Integer Read(void* buffer, Integer count) override { return failReads ? 0 : TMemoryStream::Read(buffer, count); }
  bool failReads = false;
};

TEST_F(RecordBLOBTest, AShortReadOfTheStoredBytesChangesNothing) {
  Write(edit_, kBlob, "edit value");
  const std::vector<Byte> before = edit_;
  auto base = std::make_unique<FailingReadStream>();
  FailingReadStream& failing = *base;
  CompressedBLOBDescriptor descriptor;
  descriptor.BlockSize = 1024;
  auto compressed = std::make_unique<TSQLMemCompressedBLOBStream>(*base, descriptor, true);
  TSQLMemLocalBLOBStream stream(std::move(compressed), std::move(base), kBlob, bomWrite, nullptr);
  stream.WriteBuffer(Sample(100).data(), 100);
  failing.failReads = true;
  ExpectEngineError([&] { blobs_->StoreBLOB(edit_.data(), kBlob, stream); },
                    SQLMemCode::RecordBLOBsCopyToNewBlockCannotReadBlockFromStream,
                    "Cannot read from stream. Position = 0, Stream size = 100, Block size = 100, Bytes Read = 0 - "
                    "Native error: 10117");
  EXPECT_EQ(edit_, before);
  EXPECT_EQ(BlockCount(), 1);
  EXPECT_EQ(Read(edit_, kBlob), "edit value");
  blobs_->DiscardNewBLOBs(edit_.data());
}

// What the table stream does: write a value's head and bytes out, and read them into a new block of
// another record, which then holds the same value as the stored record's.
TEST_F(RecordBLOBTest, BlocksCopyBetweenRecordsAsTheTableStreamMovesThem) {
  const std::string text = Sample(150000, 7);
  Write(edit_, kMemo, text);
  Int64 length = -1;
  const Byte* block = blobs_->GetBLOBBlock(edit_.data(), kMemo, length, SQLMemCode::TableStreamNilPointer);
  ASSERT_NE(block, nullptr);
  const std::vector<Byte> saved(block, block + kBLOBBlockHeadSize + length);
  EXPECT_EQ(blobs_->GetBLOBBlock(edit_.data(), kBlob, length, SQLMemCode::TableStreamNilPointer), nullptr);
  EXPECT_EQ(length, 0);

  std::vector<Byte> loaded = NewRecord();
  Byte* target = blobs_->AttachNewBLOBBlock(loaded.data(), kMemo, static_cast<Int64>(saved.size()) - kBLOBBlockHeadSize);
  std::memcpy(target, saved.data(), saved.size());
  EXPECT_FALSE(IsRecordFieldNull(kMemo, loaded.data()));
  EXPECT_FALSE(blobs_->IsEditBLOB(loaded.data(), kMemo));
  EXPECT_EQ(Read(loaded, kMemo), text);
  blobs_->FreeRecordBLOBs(loaded.data());
  blobs_->FreeRecordBLOBs(edit_.data());
  EXPECT_EQ(BlockCount(), 0);
}

TEST_F(RecordBLOBTest, BlockTableReusesHandlesAndServesSeveralThreads) {
  TSQLMemBLOBBlockTable& table = blobs_->Blocks();
  Byte* block = nullptr;
  const TSQLMemBLOBHandle a = table.NewBlock(5, block);
  const TSQLMemBLOBHandle b = table.NewBlock(0, block);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(table.DataLength(a, kAnyCode), 5);
  EXPECT_EQ(table.DataLength(b, kAnyCode), 0);
  table.FreeBlock(a, kAnyCode);
  ExpectEngineError([&] { table.FreeBlock(a, kCallersCode); }, kCallersCode,
                    "Nil pointer occured - Native error: 00007");
  EXPECT_EQ(table.NewBlock(1, block), a);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&table, t] {
      std::vector<TSQLMemBLOBHandle> mine;
      for (int i = 0; i < 500; ++i) {
        Byte* p = nullptr;
        mine.push_back(table.NewBlock(i % 50, p));
        std::memset(p, t, static_cast<std::size_t>(kBLOBBlockHeadSize + i % 50));
        if (i % 3 == 0) {
          table.FreeBlock(mine.front(), kAnyCode);
          mine.erase(mine.begin());
        }
      }
      for (TSQLMemBLOBHandle h : mine) table.FreeBlock(h, kAnyCode);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(table.Count(), 0);
}

// A load's blocks come from shared chunks: small ones fill a chunk before the next is taken, each keeps
// its exact length and bytes, a large one is a block of its own, and a chunk goes back with its last
// block (the one still being filled only with the table).
TEST_F(RecordBLOBTest, BulkBlocksShareChunksThatGoBackWithTheirLastBlock) {
  TSQLMemBLOBBlockTable& table = blobs_->Blocks();
  constexpr Int64 kChunk = TSQLMemBLOBBlockTable::kBLOBChunkBytes;
  const Int64 before = MemoryManager().Allocated();
  const auto fill = [](Byte* block, Int64 length, int seed) {
    for (Int64 i = 0; i < kBLOBBlockHeadSize + length; ++i) block[i] = static_cast<Byte>(seed * 7 + i);
  };
  const auto intact = [&table](TSQLMemBLOBHandle handle, Int64 length, int seed) {
    const Byte* block = table.Block(handle, kAnyCode);
    for (Int64 i = 0; i < kBLOBBlockHeadSize + length; ++i)
      if (block[i] != static_cast<Byte>(seed * 7 + i)) return false;
    return table.DataLength(handle, kAnyCode) == length;
  };
  // 258 blocks of 1000 bytes (1016 with head and alignment) fill one chunk; 101 more take a second.
  std::vector<TSQLMemBLOBHandle> first, second;
  for (int i = 0; i < 258; ++i) {
    Byte* block = nullptr;
    first.push_back(table.NewBulkBlock(1000, block));
    fill(block, 1000, i);
  }
  EXPECT_EQ(MemoryManager().Allocated() - before, kChunk);
  Byte* block = nullptr;
  const TSQLMemBLOBHandle large = table.NewBulkBlock(kChunk / 16, block);
  fill(block, kChunk / 16, 999);
  EXPECT_EQ(MemoryManager().Allocated() - before, kChunk + kChunk / 16 + kBLOBBlockHeadSize);
  for (int i = 0; i < 101; ++i) {
    second.push_back(table.NewBulkBlock(997, block));
    fill(block, 997, 1000 + i);
  }
  EXPECT_EQ(MemoryManager().Allocated() - before, 2 * kChunk + kChunk / 16 + kBLOBBlockHeadSize);
  EXPECT_EQ(table.Count(), 360);
  for (int i = 0; i < 258; ++i) ASSERT_TRUE(intact(first[static_cast<std::size_t>(i)], 1000, i)) << i;
  for (int i = 0; i < 101; ++i) ASSERT_TRUE(intact(second[static_cast<std::size_t>(i)], 997, 1000 + i)) << i;
  EXPECT_TRUE(intact(large, kChunk / 16, 999));

  // The first chunk goes with the last of its blocks, whatever the order they go in.
  for (std::size_t i = 0; i < first.size(); i += 2) table.FreeBlock(first[i], kAnyCode);
  EXPECT_EQ(MemoryManager().Allocated() - before, 2 * kChunk + kChunk / 16 + kBLOBBlockHeadSize);
  for (std::size_t i = 1; i < first.size(); i += 2) table.FreeBlock(first[i], kAnyCode);
  EXPECT_EQ(MemoryManager().Allocated() - before, kChunk + kChunk / 16 + kBLOBBlockHeadSize);
  table.FreeBlock(large, kAnyCode);
  // The chunk still being filled stays while it is empty, and takes the next blocks.
  for (TSQLMemBLOBHandle handle : second) table.FreeBlock(handle, kAnyCode);
  EXPECT_EQ(MemoryManager().Allocated() - before, kChunk);
  const TSQLMemBLOBHandle again = table.NewBulkBlock(10, block);
  fill(block, 10, 5);
  EXPECT_TRUE(intact(again, 10, 5));
  EXPECT_EQ(MemoryManager().Allocated() - before, kChunk);
  ExpectEngineError([&] { table.FreeBlock(first[0], kCallersCode); }, kCallersCode,
                    "Nil pointer occured - Native error: 00007");
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(MemoryManager().Allocated(), before);
}

// A load hands over blocks that lie in buffers it decoded: the table keeps a share in a buffer while
// any block in it lives, so the buffer goes back once, with whichever share is dropped last. A buffer
// whose blocks fill less than half of it is let go once its blocks have moved into the table's own
// memory, under the same handles.
TEST_F(RecordBLOBTest, AdoptedBlocksKeepTheirBufferUntilTheLastOfThemGoes) {
  TSQLMemBLOBBlockTable& table = blobs_->Blocks();
  const auto buffer = [](int seed) {
    auto holder = std::make_shared<THeapBlock>(THeapBlock::Allocate(8192, false));
    for (std::size_t i = 0; i < holder->Size(); ++i) holder->Data()[i] = static_cast<Byte>(seed + i * 13);
    return holder;
  };
  const auto bytesOf = [&table](TSQLMemBLOBHandle handle) {
    const Byte* block = table.Block(handle, kAnyCode);
    return std::string(block, block + kBLOBBlockHeadSize + table.DataLength(handle, kAnyCode));
  };
  const Int64 before = MemoryManager().Allocated();

  // A full buffer: three blocks in it, freed one by one.
  std::shared_ptr<THeapBlock> full = buffer(1);
  const std::string fullCopy(full->Data(), full->Data() + full->Size());
  std::vector<TSQLMemBLOBHandle> handles;
  for (Int64 at : {0, 3000, 6000}) handles.push_back(table.AdoptBlock(full->Data() + at, 2000 - kBLOBBlockHeadSize, full));
  EXPECT_EQ(table.Block(handles[1], kAnyCode), full->Data() + 3000) << "the block stays where it lies";
  EXPECT_EQ(full.use_count(), 2);
  EXPECT_EQ(table.AdoptedBuffers(), 1);
  EXPECT_EQ(MemoryManager().Allocated() - before, 8192) << "the adopted buffer counts once, whole";

  // A sparse one (100 bytes of 8192) and another full one, adopted after it.
  std::shared_ptr<THeapBlock> sparse = buffer(2);
  const TSQLMemBLOBHandle small = table.AdoptBlock(sparse->Data() + 50, 100 - kBLOBBlockHeadSize, sparse);
  const std::string smallBytes = bytesOf(small);
  std::shared_ptr<THeapBlock> second = buffer(3);
  const TSQLMemBLOBHandle big = table.AdoptBlock(second->Data() + 8, 8000, second);
  EXPECT_EQ(table.AdoptedBuffers(), 3);
  EXPECT_EQ(table.Count(), 5);

  EXPECT_EQ(MemoryManager().Allocated() - before, 3 * 8192);

  table.SettleAdoptedBlocks();
  EXPECT_EQ(sparse.use_count(), 1) << "the sparse buffer is let go";
  EXPECT_EQ(MemoryManager().Allocated() - before, 2 * 8192 + TSQLMemBLOBBlockTable::kBLOBChunkBytes)
      << "its count went with it; its block lies in a chunk of the table's own";
  EXPECT_EQ(bytesOf(small), smallBytes) << "its block moved under its handle";
  EXPECT_NE(table.Block(small, kAnyCode), sparse->Data() + 50);
  EXPECT_EQ(full.use_count(), 2);
  EXPECT_EQ(second.use_count(), 2);
  EXPECT_EQ(table.AdoptedBuffers(), 2);
  EXPECT_EQ(table.Block(big, kAnyCode), second->Data() + 8);

  table.FreeBlock(handles[0], kAnyCode);
  table.FreeBlock(handles[2], kAnyCode);
  EXPECT_EQ(full.use_count(), 2) << "a block of the buffer still lives";
  EXPECT_EQ(std::string(full->Data() + 3000, full->Data() + 5000), fullCopy.substr(3000, 2000));
  table.FreeBlock(handles[1], kAnyCode);
  EXPECT_EQ(full.use_count(), 1) << "the last block took the table's share with it";
  EXPECT_EQ(table.AdoptedBuffers(), 1);
  table.FreeBlock(small, kAnyCode);

  // Whatever is left goes with the table, the buffers' shares with it.
  table.Clear();
  EXPECT_EQ(second.use_count(), 1);
  EXPECT_EQ(table.AdoptedBuffers(), 0);
  EXPECT_EQ(MemoryManager().Allocated(), before);
}

// A load of many small memos from sparse buffers moves them into so many chunks of the table's own
// that the chunks it carves outnumber the ones it started with many times over (past a 64-bit word of
// per-chunk flags); every block keeps its handle and bytes, and every buffer goes.
TEST_F(RecordBLOBTest, SettlingCarvesFarMoreChunksThanItStartedWith) {
  TSQLMemBLOBBlockTable& table = blobs_->Blocks();
  constexpr Int64 kChunk = TSQLMemBLOBBlockTable::kBLOBChunkBytes;
  constexpr Int64 kBlock = kChunk / 16;  // the largest block carved from a chunk: 16 to a chunk
  constexpr Int64 kChunks = 70;
  constexpr Int64 kBlocks = kChunks * 16;
  const Int64 before = MemoryManager().Allocated();
  // Two buffers, each with its blocks in less than half of it.
  std::vector<std::shared_ptr<THeapBlock>> buffers;
  std::vector<TSQLMemBLOBHandle> handles;
  for (int b = 0; b < 2; ++b) {
    buffers.push_back(std::make_shared<THeapBlock>(THeapBlock::Allocate(static_cast<std::size_t>(kBlocks * kBlock + 64), false)));
    for (Int64 i = 0; i < kBlocks / 2; ++i) {
      Byte* block = buffers.back()->Data() + i * kBlock;
      std::memset(block, static_cast<int>(b * kBlocks / 2 + i) & 0xFF, static_cast<std::size_t>(kBlock));
      handles.push_back(table.AdoptBlock(block, kBlock - kBLOBBlockHeadSize, buffers.back()));
    }
  }
  ASSERT_EQ(table.AdoptedBuffers(), 2);

  table.SettleAdoptedBlocks();
  EXPECT_EQ(table.AdoptedBuffers(), 0);
  for (const auto& buffer : buffers) EXPECT_EQ(buffer.use_count(), 1);
  EXPECT_EQ(MemoryManager().Allocated() - before, kChunks * kChunk) << "the blocks fill their chunks";
  ASSERT_EQ(table.Count(), kBlocks);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const Byte* block = table.Block(handles[i], kAnyCode);
    ASSERT_EQ(table.DataLength(handles[i], kAnyCode), kBlock - kBLOBBlockHeadSize);
    ASSERT_EQ(block[0], static_cast<Byte>(i & 0xFF)) << i;
    ASSERT_EQ(block[kBlock - 1], static_cast<Byte>(i & 0xFF)) << i;
  }
  for (TSQLMemBLOBHandle handle : handles) table.FreeBlock(handle, kAnyCode);
  table.Clear();
  EXPECT_EQ(MemoryManager().Allocated(), before);
}

// An adopted buffer is engine memory held to the memory limit: past it the block is refused with the
// limit's error and the table takes no share. Settling makes room as it goes, so a limit that holds the
// buffers and one buffer's moved blocks at a time lets every buffer go.
TEST_F(RecordBLOBTest, AdoptedBuffersAreHeldToTheMemoryLimit) {
  TSQLMemBLOBBlockTable& table = blobs_->Blocks();
  constexpr Int64 kChunk = TSQLMemBLOBBlockTable::kBLOBChunkBytes;
  constexpr Int64 kBuffer = 4 * kChunk;
  constexpr Int64 kBlock = kChunk / 16;
  struct LimitScope {
    ~LimitScope() { MemoryManager().SetMemoryLimit(0); }
  } limit;
  const Int64 before = MemoryManager().Allocated();
  const auto buffer = [] { return std::make_shared<THeapBlock>(THeapBlock::Allocate(static_cast<std::size_t>(kBuffer), true)); };
  // Each buffer holds 25 blocks (400 KB of its 1 MB): moved, they take two chunks of 256 KB.
  MemoryManager().SetMemoryLimit(before + 3 * kBuffer + 2 * kChunk);
  std::vector<std::shared_ptr<THeapBlock>> buffers;
  std::vector<TSQLMemBLOBHandle> handles;
  for (int b = 0; b < 3; ++b) {
    buffers.push_back(buffer());
    for (Int64 i = 0; i < 25; ++i)
      handles.push_back(table.AdoptBlock(buffers.back()->Data() + i * kBlock, kBlock - kBLOBBlockHeadSize, buffers.back()));
  }
  EXPECT_EQ(MemoryManager().Allocated() - before, 3 * kBuffer);
  EXPECT_GE(MemoryManager().PeakAllocated() - before, 3 * kBuffer);

  std::shared_ptr<THeapBlock> fourth = buffer();
  ExpectEngineError([&] { table.AdoptBlock(fourth->Data(), 100, fourth); }, SQLMemCode::MemoryManagerRefill,
                    "Memory limit exceeded (Limit = " + std::to_string(before + 3 * kBuffer + 2 * kChunk) +
                        " bytes) - Native error: 30004");
  EXPECT_EQ(fourth.use_count(), 1) << "no share taken";
  EXPECT_EQ(table.Count(), 75);
  EXPECT_EQ(MemoryManager().Allocated() - before, 3 * kBuffer);

  table.SettleAdoptedBlocks();
  EXPECT_EQ(table.AdoptedBuffers(), 0) << "each buffer went once its blocks had moved";
  EXPECT_EQ(MemoryManager().Allocated() - before, 5 * kChunk);
  for (TSQLMemBLOBHandle handle : handles) table.FreeBlock(handle, kAnyCode);
  table.Clear();
  EXPECT_EQ(MemoryManager().Allocated(), before);
}

TEST_F(RecordBLOBTest, ATableWithoutBLOBFieldsFreesNothing) {
  TSQLMemFieldDefs plain;
  plain.AddFieldDef().SetDataType(sftInteger, 0);
  plain.UpdateLayout();
  TSQLMemRecordBLOBs noBlobs(&plain);
  EXPECT_FALSE(noBlobs.HasBLOBFields());
  std::vector<Byte> record(static_cast<std::size_t>(plain.RecordSize()), 0);
  noBlobs.FreeRecordBLOBs(record.data());
  noBlobs.DiscardNewBLOBs(record.data());
  noBlobs.FreeBLOB(record.data(), 0);
  EXPECT_TRUE(blobs_->HasBLOBFields());
}

}  // namespace

// The table component's data files: what a save writes, that a load brings the table back whole, and
// that no failed save or load costs the file on the disk.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/dataset/SQLMemDataFile.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemParallelDeflate.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemTableStream.h"
#include "common/ZlibReference.h"
#include "tests/engine/foundation/CompressionThreadsScope.h"
#include "tests/engine/dataset/SQLMemTableTestSupport.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/TextConv.h"
#include "vcl/rtl/Variant.h"

namespace {

class TableFiles : public TableComponentTest {
 protected:
  // The file the tests save the diary's table in.
  WideString SavedFile() const { return dir / u"qnt.dat"; }
  // Saves the diary's table, holding `days` numbered days, in the saved file with the given coding.
  TSQLMemTable* SaveNumberedDays(int days, Byte algorithm, Byte level, Integer blockSize) {
    AddNumberedDays(days);
    TSQLMemTable* table = NewTable();
    table->SaveToFile("", algorithm, level, blockSize, SavedFile());
    return table;
  }
  // The number of rows a fresh table holds after loading the file.
  std::size_t RowsLoadedFrom(const WideString& file) {
    TSQLMemTable* loader = NewTable("whatever");
    loader->LoadFromFile("", file);
    return Rows(*loader).size();
  }
};

// Passes bytes on to the file until its budget is spent, then writes nothing: a disk that fills up
// in the middle of a save.
class TFailingStream : public TStream {
 public:
  TFailingStream(TStream& inner, Int64 budget) : inner_(inner), budget_(budget) {}
  using TStream::Seek;
  using TStream::SetSize;
  Integer Read(void* buffer, Integer count) override { return inner_.Read(buffer, count); }
  Integer Write(const void* buffer, Integer count) override {
    const Integer n = static_cast<Integer>(std::min<Int64>(count, std::max<Int64>(budget_, 0)));
    const Integer written = n > 0 ? inner_.Write(buffer, n) : 0;
    budget_ -= written;
    return written;
  }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override { return inner_.Seek(offset, origin); }
  void SetSize(Int64 newSize) override { inner_.SetSize(newSize); }

 private:
  TStream& inner_;
  Int64 budget_;
};

// Installs the failing stream for one scope.
class FailingWrites {
 public:
  explicit FailingWrites(Int64 budget) {
    SetFileWriteWrapper([budget](TStream& file) { return std::make_unique<TFailingStream>(file, budget); });
  }
  ~FailingWrites() { SetFileWriteWrapper(nullptr); }
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;
};

// A zlib data file of the table "fans": header, the name and the object-id value come before the body.
constexpr std::size_t kBodyAt = 43 + 4 + 8;

// The body of a zlib data file, as zlib itself inflates it.
std::string Inflated(const std::string& file) {
  const auto size = static_cast<std::size_t>(LoadValue<Int64>(reinterpret_cast<const Byte*>(file.data()) + 20));
  std::string plain(size, '\0');
  uLongf produced = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &produced,
                       reinterpret_cast<const Bytef*>(file.data()) + kBodyAt, static_cast<uLong>(file.size() - kBodyAt)),
            Z_OK);
  EXPECT_EQ(produced, size);
  return plain;
}

// plain coded as a save codes it: as one stream, or in pieces on several threads.
std::string Deflated(const std::string& plain, bool pieced) {
  if (!pieced) return ZlibCompress(plain, 1);
  TSQLMemMemoryStream out;
  TPiecedDeflateWriter writer(out, 1, 3, static_cast<Int64>(plain.size()));
  writer.WriteBuffer(plain.data(), static_cast<Integer>(plain.size()));
  writer.Finish();
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

// The file with another coded body, the header's two sizes set for it: its header stays sound.
std::string WithBody(const std::string& file, const std::string& packed, std::size_t plainSize) {
  std::string result = file.substr(0, kBodyAt);
  StoreValue<Int64>(reinterpret_cast<Byte*>(result.data()) + 20, static_cast<Int64>(plainSize));
  StoreValue<Integer>(reinterpret_cast<Byte*>(result.data()) + 36, static_cast<Integer>(packed.size()));
  return result + packed;
}

TSQLMemTableStreamHeader ReadHeader(const WideString& path) {
  TSQLMemFileStream file(path, 0x20);
  TSQLMemTableStreamHeader header;
  ReadTableStreamHeader(file, header);
  return header;
}

TEST_F(TableFiles, DiaryTableSavesAndLoadsBackWhole) {
  AddNumberedDays(40);
  const std::string longText(100000, 'x');  // a memo much larger than a page
  AddDays({{"2030.01.01", "Hosszú nap", longText}});
  TSQLMemTable* table = NewTable();
  const std::vector<std::string> before = Rows(*table);
  const WideString file = SavedFile();
  table->SaveToFile(Utf16ToCp1250(file), 1, 9, 2097152);

  const TSQLMemTableStreamHeader header = ReadHeader(file);
  EXPECT_EQ(header.Algorithm, 1);
  EXPECT_EQ(header.Level, 9);
  EXPECT_EQ(header.TableName, "fans");
  EXPECT_EQ(header.RecordCount, 41);
  EXPECT_NE(header.CompressedSize, 2097152);  // compressed: the block's size, not the block-size value
  EXPECT_EQ(ReadFileBytes(file).substr(0, 4), "ACS1");
  EXPECT_FALSE(os::FileExists(ReplacementFileName(file)));

  // A component of any name loads whatever table the file holds, replacing the table of that name.
  table->DeleteTable();
  EXPECT_FALSE(TableExists("fans"));
  TSQLMemTable* loader = NewTable("whatever");
  loader->LoadFromFile(Utf16ToCp1250(file));
  EXPECT_EQ(loader->TableName(), "fans");
  EXPECT_FALSE(loader->Active());
  EXPECT_EQ(Rows(*loader), before);

  // The sequence goes on after the loaded records.
  AddDays({{"2031.01.01", "New", "after the load"}});
  const std::vector<Int64> ids = RecIDs(*loader);
  ASSERT_EQ(ids.size(), 42u);
  EXPECT_EQ(ids.back(), 42);
}

// A save and a load tell how far they have got, through every kind of body: fractions that only grow,
// step by step along the records (not just a start and an end), up to the whole.
TEST_F(TableFiles, SaveAndLoadTellHowFarTheyHaveGot) {
  AddNumberedDays(3000);
  TSQLMemTable* table = NewTable();
  const std::vector<std::string> before = Rows(*table);
  const WideString file = SavedFile();
  auto expectFollowed = [](const std::vector<double>& fractions, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GE(std::count_if(fractions.begin(), fractions.end(), [](double f) { return f > 0.05 && f < 0.95; }), 50);
    EXPECT_LE(fractions.size(), 1001u);
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
  };
  for (const Byte algorithm : {Byte{0}, Byte{1}, Byte{2}}) {
    SCOPED_TRACE("algorithm " + std::to_string(algorithm));
    std::vector<double> saved, loaded;
    table->OnStreamProgress = [&saved](double fraction) { saved.push_back(fraction); };
    table->SaveToFile("", algorithm, 9, 2097152, file);
    expectFollowed(saved, "save");
    table->DeleteTable();
    table->OnStreamProgress = [&loaded](double fraction) { loaded.push_back(fraction); };
    table->LoadFromFile("", file);
    expectFollowed(loaded, "load");
    table->OnStreamProgress = nullptr;
    EXPECT_EQ(Rows(*table), before);
  }
}

TEST_F(TableFiles, LoadReplacesTheTableOfTheStoredName) {
  TSQLMemTable* table = SaveNumberedDays(5, 1, 9, 0);
  const WideString file = SavedFile();
  const std::vector<std::string> saved = Rows(*table);
  AddDays({{"2050.01.01", "Later", "not in the file"}, {"2050.01.02", "Later", "nor this"}});
  ASSERT_EQ(Rows(*table).size(), 7u);

  table->LoadFromFile("", file);
  EXPECT_EQ(Rows(*table), saved);
  EXPECT_EQ(table->Database(), nullptr);
  // A dataset that has the table open keeps the load out, as it keeps a save out.
  dataSet->Open();
  EXPECT_THROW(table->LoadFromFile("", file), ESQLMemException);
  dataSet->Close();
  EXPECT_EQ(Rows(*table), saved);
}

TEST_F(TableFiles, HeaderTakesLevelAndBlockSizeAsTheEngineStoresThem) {
  AddNumberedDays(5);
  struct Case {
    Byte algorithm, level;
    Integer blockSize;
    Byte storedAlgorithm, storedLevel;
    bool blockSizeStored;
  };
  const Case cases[] = {
      {1, 9, 2097152, 1, 9, false},
      {1, 0, 2097152, 1, 1, false},  // level 0 is written as 1
      {0, 9, 12345, 0, 9, true},     // nothing compressed: the block-size value fills the field
      {7, 5, 777, 0, 5, true},       // an unknown algorithm stores the data as it is
      {2, 9, 100, 2, 9, false},
  };
  TSQLMemTable* table = NewTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "algorithm " << int{c.algorithm} << " level " << int{c.level});
    const WideString file = dir / u"h.dat";
    table->SaveToFile("", c.algorithm, c.level, c.blockSize, file);
    const TSQLMemTableStreamHeader header = ReadHeader(file);
    EXPECT_EQ(header.Algorithm, c.storedAlgorithm);
    EXPECT_EQ(header.Level, c.storedLevel);
    if (c.blockSizeStored) EXPECT_EQ(header.CompressedSize, c.blockSize);
    else EXPECT_NE(header.CompressedSize, c.blockSize);
    EXPECT_EQ(RowsLoadedFrom(file), 5u);
  }
}

TEST_F(TableFiles, SaveWhileAnotherDatasetHasTheTableOpenKeepsTheOldFile) {
  TSQLMemTable* table = SaveNumberedDays(3, 1, 9, 2097152);
  const WideString file = SavedFile();
  const std::string old = ReadFileBytes(file);

  dataSet->Open();  // another dataset on "fans"
  try {
    table->SaveToFile("", 1, 9, 2097152, file);
    FAIL() << "the save went through";
  } catch (const ESQLMemException& e) {
    EXPECT_EQ(e.NativeError(), SQLMemCode::TableDataCheckCanSaveCannotSaveOpenTable);
    EXPECT_EQ(std::string(e.Message()),
              "Cannot save table 'fans'. Table is open by another dataset - Native error: 10153");
  }
  dataSet->Close();
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_FALSE(os::FileExists(ReplacementFileName(file)));
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->Database(), nullptr);  // the hold ended with the failed operation
}

TEST_F(TableFiles, SaveThatBreaksMidwayLeavesTheOldFileByteForByte) {
  // Uncompressed, so that the write is long.
  TSQLMemTable* table = SaveNumberedDays(200, 0, 1, 0);
  const WideString file = SavedFile();
  const std::string old = ReadFileBytes(file);
  ASSERT_GT(old.size(), 1000u);
  AddDays({{"2099.12.31", "Changed", "a day the old file does not have"}});

  for (const Int64 budget : {Int64{0}, Int64{20}, static_cast<Int64>(old.size() / 2), static_cast<Int64>(old.size())}) {
    SCOPED_TRACE(budget);
    FailingWrites failing(budget);
    EXPECT_THROW(table->SaveToFile("", 0, 1, 0, file), Exception);
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_FALSE(os::FileExists(ReplacementFileName(file)));
    EXPECT_EQ(table->Database(), nullptr);
  }
  // With the disk back the same save goes through.
  table->SaveToFile("", 0, 1, 0, file);
  EXPECT_GT(ReadFileBytes(file).size(), old.size());
}

TEST_F(TableFiles, SaveThatCannotReplaceTheFileReportsItAndKeepsBoth) {
  TSQLMemTable* table = SaveNumberedDays(2, 1, 9, 0);
  const WideString file = SavedFile();
  const std::string old = ReadFileBytes(file);
  {
    // A reader that denies deleting (another program reading the file) keeps it in place.
    TSQLMemFileStream reader(file, 0x20);
    try {
      table->SaveToFile("", 1, 9, 0, file);
      FAIL() << "the save went through";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), SQLMemCode::WriteFileReplacing);
      EXPECT_EQ(std::string(e.Message()).rfind("Cannot replace file. FileName = ", 0), 0u) << e.Message();
    }
  }
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_FALSE(os::FileExists(ReplacementFileName(file)));
  // A folder that does not exist: the temporary file cannot be made.
  const std::string missing = ErrorText([&] { table->SaveToFile("", 1, 9, 0, dir / u"none/qnt.dat"); });
  EXPECT_EQ(missing.rfind("Cannot create file. FileName = ", 0), 0u) << missing;
  EXPECT_EQ(ErrorText([&] { table->SaveToFile("", 1, 9, 0, u""); }),
            "Cannot create file. FileName =  - Native error: 10104");
}

TEST_F(TableFiles, AFullDiskIsReportedWithTheSystemsReasonAndKeepsTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "the full device is a POSIX one";
#else
  TSQLMemTable* table = SaveNumberedDays(2, 1, 9, 0);
  const WideString file = SavedFile();
  const std::string old = ReadFileBytes(file);
  // The temporary file lands on a device that is always full.
  std::filesystem::create_symlink("/dev/full", std::filesystem::path(ReplacementFileName(file)));
  const std::string message = ErrorText([&] { table->SaveToFile("", 0, 1, 0, file); });
  EXPECT_EQ(message.rfind("Cannot write file. FileName = ", 0), 0u) << message;
  EXPECT_NE(message.find(os::SysErrorMessage(112)), std::string::npos) << message;  // ERROR_DISK_FULL
  EXPECT_NE(message.find("Native error: 20110"), std::string::npos) << message;
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::path(ReplacementFileName(file))));
#endif
}

TEST_F(TableFiles, AFolderFlushThatFailsAfterTheReplaceSaysTheFileWasNotConfirmed) {
  TSQLMemTable* table = SaveNumberedDays(3, 1, 9, 0);
  const WideString file = SavedFile();
  AddDays({{"2031.01.01", "new", "the day the saved file must hold"}});
  // The rename goes through; what fails after it is the flush (a missing file stands in for its
  // error).
  SetFileReplacer([&](const WideString& from, const WideString& to) {
    if (!os::RenameFile(from, to, true)) return false;
    os::FileOpen(dir / u"missing", os::kAccessRead, os::kShareRead, os::FileCreation::OpenExisting);
    return false;
  });
  const std::string message = ErrorText([&] { table->SaveToFile("", 1, 9, 0, file); });
  SetFileReplacer(nullptr);
  EXPECT_EQ(message.rfind("Cannot write file. FileName = ", 0), 0u) << message;
  EXPECT_EQ(message.find("Cannot replace file"), std::string::npos) << message;
  // The file was replaced: the new content is there and loads.
  EXPECT_FALSE(os::FileExists(ReplacementFileName(file)));
  table->DeleteTable();
  EXPECT_EQ(RowsLoadedFrom(file), 4u);
}

TEST_F(TableFiles, AFileWhoseIndexDisagreesWithItsRecordsLoadsRepairedAndSaysSo) {
  TSQLMemTable* table = SaveNumberedDays(20, 0, 1, 0);
  const WideString file = SavedFile();
  table->LoadFromFile("", file);
  EXPECT_TRUE(table->RebuiltIndexes().empty());
  // Day 5's record (the last copy of the day in the file; its index key comes before it) now says
  // another day than its key.
  std::string bytes = ReadFileBytes(file);
  bytes.replace(bytes.rfind("2024.01.06"), 10, "2025.01.06");
  WriteFileBytes(file, bytes);
  table->LoadFromFile("", file);
  EXPECT_EQ(table->RebuiltIndexes(), (std::vector<AnsiString>{"ByShortDate"}));
  table->Open();
  EXPECT_TRUE(table->Locate("ShortDateDay", Variant("2025.01.06"), {}));
  EXPECT_FALSE(table->Locate("ShortDateDay", Variant("2024.01.06"), {}));
  table->Close();
}

TEST_F(TableFiles, FailedLoadLeavesTheTableAndTheFileUntouched) {
  SaveNumberedDays(30, 1, 9, 0);
  const WideString file = SavedFile();
  std::string bytes = ReadFileBytes(file);

  struct Case {
    const char* what;
    std::string content;
    bool oldTableStays;  // a stream the engine refuses leaves the existing table alone
  };
  std::string damagedBody = bytes;
  damagedBody[damagedBody.size() - 10] ^= 0x5A;
  std::string foreign = bytes;
  foreign[0] = 'X';
  const Case cases[] = {
      {"damaged compressed block", damagedBody, true},
      {"cut short", bytes.substr(0, bytes.size() - 100), true},
      {"foreign signature", foreign, true},
      {"empty file", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!TableExists("fans")) NewTable("restore")->LoadFromFile("", file);
    const WideString damaged = dir / u"damaged.dat";
    WriteFileBytes(damaged, c.content);
    TSQLMemTable* loader = NewTable("before");
    EXPECT_THROW(loader->LoadFromFile("", damaged), ESQLMemException);
    EXPECT_EQ(loader->TableName(), "before");
    EXPECT_FALSE(loader->Active());
    EXPECT_EQ(loader->Database(), nullptr);
    EXPECT_EQ(ReadFileBytes(damaged), c.content);
    EXPECT_EQ(TableExists("fans"), c.oldTableStays);
  }
  EXPECT_EQ(ReadFileBytes(file), bytes);
  // A missing file is an open error and nothing more.
  EXPECT_EQ(ErrorText([&] { NewTable()->LoadFromFile("", dir / u"none.dat"); }).rfind("Cannot open file.", 0), 0u);
}

// A file whose header is sound but whose body fails, wherever it fails, is refused and leaves the table
// of its name with the rows it had: a body that ends early (cut at points along it), a memo whose head
// is damaged, damaged coded bytes, and a check sum that differs only at the very end, after every row
// was read. Both forms a save writes: the body coded as one stream (one coding thread), and in pieces
// (several threads, a body past 4 MB), whose memos the load keeps in the pieces it decodes.
TEST_F(TableFiles, ALoadWhoseBodyFailsLeavesTheTableAndItsRowsAsTheyWere) {
  // 320 days of 20 KB memos: a body of 6.5 MB.
  std::vector<DiaryDay> days;
  for (int i = 0; i < 320; ++i) {
    DiaryDay day = NumberedDay(i);
    day.text = std::string(20000, static_cast<char>('a' + i % 26)) + day.text;
    days.push_back(day);
  }
  AddDays(days);
  TSQLMemTable* table = NewTable();
  const WideString file = SavedFile();
  std::string saved[2];
  for (bool pieced : {false, true}) {
    const CompressionThreadsScope threads(pieced ? 3 : 1);
    table->SaveToFile("", 1, 9, 0, file);
    saved[pieced] = ReadFileBytes(file);
    ASSERT_EQ(saved[pieced].find(std::string("\0\0\xFF\xFF", 4), kBodyAt) != std::string::npos, pieced)
        << "pieces are joined by empty stored blocks";
  }
  const CompressionThreadsScope threads(3);
  // The table changes after the saves: a failed load must leave these rows, not the file's.
  AddDays({{"2050.01.01", "Later", "not in the file"}});
  const std::vector<std::string> before = Rows(*table);
  ASSERT_EQ(before.size(), 321u);
  const std::vector<Int64> beforeIds = RecIDs(*table);

  for (bool pieced : {false, true}) {
    SCOPED_TRACE(pieced ? "pieced" : "one stream");
    const std::string& good = saved[pieced];
    const std::string plain = Inflated(good);
    ASSERT_GT(plain.size(), 6u << 20);
    std::vector<std::pair<std::string, std::string>> cases;
    for (double at : {0.1, 0.5, 0.7, 0.85, 0.99}) {
      const std::string cut = plain.substr(0, static_cast<std::size_t>(static_cast<double>(plain.size()) * at));
      cases.push_back({"the body ends at " + std::to_string(at), WithBody(good, Deflated(cut, pieced), cut.size())});
    }
    // The head of day 250's memo claims one byte more than its bytes.
    std::string memoHead = plain;
    const std::size_t memoAt = memoHead.find("Text 250") - 20000;
    memoHead[memoAt - 20 + 4] = static_cast<char>(memoHead[memoAt - 20 + 4] + 1);
    cases.push_back({"a memo's head", WithBody(good, Deflated(memoHead, pieced), plain.size())});
    for (double at : {0.3, 0.8}) {
      std::string coded = good;
      coded[kBodyAt + static_cast<std::size_t>(static_cast<double>(good.size() - kBodyAt) * at)] ^= 0x10;
      cases.push_back({"a coded byte at " + std::to_string(at), coded});
    }
    std::string trailer = good;
    trailer.back() ^= 0x01;
    cases.push_back({"the check sum", trailer});

    const WideString damaged = dir / u"damaged.dat";
    for (const auto& [what, content] : cases) {
      SCOPED_TRACE(what);
      WriteFileBytes(damaged, content);
      EXPECT_THROW(NewTable("before")->LoadFromFile("", damaged), ESQLMemException);
      ASSERT_TRUE(TableExists("fans"));
      EXPECT_EQ(RecIDs(*NewTable()), beforeIds);
    }
    // Every row whole, memos included, after all of the form's failed loads.
    EXPECT_EQ(Rows(*NewTable()), before);
  }
  // The sound files load over the table, in both forms.
  for (bool pieced : {false, true}) {
    WriteFileBytes(file, saved[pieced]);
    NewTable("before")->LoadFromFile("", file);
    EXPECT_EQ(Rows(*NewTable()).size(), 320u);
  }
}

TEST_F(TableFiles, WideAndHungarianFileNamesReachTheDisk) {
  AddNumberedDays(4);
  TSQLMemTable* table = NewTable();
  const WideString wide = dir / u"napló ő.dat";
  table->SaveToFile("", 1, 9, 0, wide);
  EXPECT_TRUE(os::FileExists(wide));
  table->DeleteTable();
  NewTable("y")->LoadFromFile("", wide);
  EXPECT_EQ(Rows(*NewTable()).size(), 4u);
  // The same name in Windows-1250 reaches the same file.
  NewTable("z")->LoadFromFile(Utf16ToCp1250(wide));
  EXPECT_EQ(Rows(*NewTable()).size(), 4u);
}

TEST_F(TableFiles, FileOperationsRefuseAnOpenTable) {
  AddNumberedDays(1);
  TSQLMemTable* table = NewTable();
  table->Open();
  const WideString file = SavedFile();
  EXPECT_EQ(ErrorText([&] { table->SaveToFile("", 1, 9, 0, file); }),
            std::string(table->Name()) + (table->Name().empty() ? "" : ": ") +
                "Cannot perform this operation on an open dataset");
  EXPECT_FALSE(os::FileExists(file));
  EXPECT_FALSE(os::FileExists(ReplacementFileName(file)));
  EXPECT_THROW(table->LoadFromFile("", file), EDatabaseError);
  table->Close();
}

}  // namespace

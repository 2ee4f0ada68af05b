/*
 * Tests the os layer. Files are opened with Win32-style access, share and creation modes, and
 * failures are read through LastError right after the failing call, against Win32 error codes.
 * Further tests cover temp folders and names, a reentrant critical section, thread ids, tick
 * counts, EOSError, a seeded random generator, and text locales with sort keys that must order
 * text as CompareText does. Handle closes a file when its scope ends, and the helpers write, open
 * and read files inside a TempDir that each test creates.
 */
#include "vcl/rtl/OsSeam.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/TextConv.h"

namespace {

using os::FileCreation;
// Short names for the access and share flags; SAll adds delete sharing to read and write.
constexpr Cardinal R = os::kAccessRead, W = os::kAccessWrite, RW = os::kAccessReadWrite;
constexpr Cardinal SR = os::kShareRead, SW = os::kShareWrite, SRW = os::kShareRead | os::kShareWrite;
constexpr Cardinal SNone = os::kShareNone, SAll = SRW | os::kShareDelete;

// Closes a handle at the end of a scope.
class Handle {
 public:
  // The default is kInvalidFile, so an empty Handle is not valid.
  explicit Handle(os::FileHandle h = os::kInvalidFile) : h_(h) {}
  ~Handle() { os::FileClose(h_); }
  // Copying is deleted so that each handle is closed by one owner only.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  os::FileHandle get() const { return h_; }
  bool valid() const { return h_ != os::kInvalidFile; }
  void Close() {
    os::FileClose(h_);
    // Clearing h_ means the destructor then passes kInvalidFile instead of closing the handle a
    // second time.
    h_ = os::kInvalidFile;
  }

 private:
  os::FileHandle h_;
};

void WriteFile(const WideString& path, std::string_view bytes) {
  // CreateAlways with no sharing replaces any earlier content; an ASSERT failing here returns from
  // this helper only, not from the calling test.
  Handle h(os::FileOpen(path, W, SNone, FileCreation::CreateAlways));
  ASSERT_TRUE(h.valid()) << os::LastError();
  ASSERT_EQ(os::FileWrite(h.get(), bytes.data(), static_cast<Int64>(bytes.size())),
            static_cast<Int64>(bytes.size()));
}

// Writes a file of the folder and gives its path.
WideString FileWith(const TempDir& dir, std::u16string_view name, std::string_view bytes) {
  const WideString path = dir / name;
  WriteFile(path, bytes);
  return path;
}

os::FileHandle OpenExisting(const WideString& path, Cardinal access, Cardinal share) {
  return os::FileOpen(path, access, share, FileCreation::OpenExisting);
}

std::string ReadAll(const WideString& path) {
  // Full sharing lets the read succeed while tests hold other handles open; the result is at most
  // 1024 bytes.
  Handle h(OpenExisting(path, R, SAll));
  // The marker keeps a failed open apart from an empty file.
  if (!h.valid()) return "<cannot open>";
  std::string s(1024, '\0');
  const Int64 n = os::FileRead(h.get(), s.data(), static_cast<Int64>(s.size()));
  // A failed read returns -1 and yields an empty string.
  s.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return s;
}

// ---- share modes: the second open of a file succeeds exactly when each handle allows the other's access ----

struct ShareCase {
  const char* what;
  Cardinal access1, share1, access2, share2;
  // Whether the second open, made while the first is still held, should succeed.
  bool secondOpens;
};

// The second open needs the first handle's share to cover its access, and its own share to cover
// the first's access. Writer after a reader that shares writing only: W is in the first share, and
// R is in SRW, so it opens. Reader after that same reader: R is not in SW, so it fails.
constexpr ShareCase kShareCases[] = {
    {"two readers that share reading", R, SR, R, SR, true},
    {"writer after a reader that denies writing", R, SR, RW, SRW, false},
    {"reader that denies writing after a sharing reader", R, SRW, R, SR, true},
    {"reader that denies writing after a writer", W, SRW, R, SR, false},
    {"reader after an exclusive writer", RW, SNone, R, SRW, false},
    {"exclusive open after a reader", R, SRW, R, SNone, false},
    {"writer after a reader that shares writing only", R, SW, W, SRW, true},
    {"reader after a reader that shares writing only", R, SW, R, SRW, false},
    {"two writers that share everything", RW, SRW, RW, SRW, true},
};

TEST(OsFiles, ShareModesOfTwoOpensFollowTheWin32Rule) {
  TempDir dir;
  const WideString path = FileWith(dir, u"shared.dat", "data");
  for (const ShareCase& c : kShareCases) {
    SCOPED_TRACE(c.what);
    Handle first(OpenExisting(path, c.access1, c.share1));
    ASSERT_TRUE(first.valid()) << os::LastError();
    Handle second(OpenExisting(path, c.access2, c.share2));
    EXPECT_EQ(second.valid(), c.secondOpens);
    if (!c.secondOpens) {
      EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
      // Succeeding after the close shows the failure came from the first handle, not from the
      // second open's own flags.
      first.Close();  // once the first handle is gone, the same open succeeds
      Handle again(OpenExisting(path, c.access2, c.share2));
      EXPECT_TRUE(again.valid()) << os::LastError();
    }
  }
}

TEST(OsFiles, ShareModesApplyToTheFileNotToTheName) {
  TempDir dir;
  ASSERT_TRUE(os::CreateDir(dir / u"sub"));
  WriteFile(dir / u"f.dat", "x");
  Handle first(OpenExisting(dir / u"f.dat", RW, SNone));
  ASSERT_TRUE(first.valid());
  // The .. path reaches the same file, and the exclusive first handle still blocks it.
  Handle second(OpenExisting(dir / u"sub/../f.dat", R, SRW));
  EXPECT_FALSE(second.valid());
  EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
}

TEST(OsFiles, CreatingOverAnOpenFileIsASharingViolationAndKeepsItsContent) {
  TempDir dir;
  const WideString path = FileWith(dir, u"keep.dat", "precious");
  {
    Handle reader(OpenExisting(path, R, SR));
    ASSERT_TRUE(reader.valid());
    // The sharing violation stops the open before CreateAlways can truncate anything.
    Handle creator(os::FileOpen(path, RW, SNone, FileCreation::CreateAlways));
    EXPECT_FALSE(creator.valid());
    EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
  }
  EXPECT_EQ(ReadAll(path), "precious");
}

TEST(OsFiles, DeleteAndRenameNeedTheOpenHandlesToShareDeletion) {
  TempDir dir;
  const WideString path = FileWith(dir, u"open.dat", "x");
  {
    Handle h(OpenExisting(path, R, SRW));
    ASSERT_TRUE(h.valid());
    // Sharing read and write without delete blocks both deleting and renaming.
    EXPECT_FALSE(os::DeleteFile(path));
    EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
    EXPECT_FALSE(os::RenameFile(path, dir / u"moved.dat", false));
    EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
    EXPECT_TRUE(os::FileExists(path));
  }
  {
    Handle h(OpenExisting(path, R, SAll));
    ASSERT_TRUE(h.valid());
    // With delete shared, deleting succeeds while the handle is still open, and the file is gone
    // once it closes.
    EXPECT_TRUE(os::DeleteFile(path)) << os::LastError();
  }
  EXPECT_FALSE(os::FileExists(path));
}

// ---- file operations and their error codes ----

TEST(OsFiles, FailuresReportWin32ErrorCodes) {
  TempDir dir;
  const WideString file = FileWith(dir, u"f.dat", "abc");
  ASSERT_TRUE(os::CreateDir(dir / u"full"));
  // The empty file x makes full a folder that is not empty.
  WriteFile(dir / u"full/x", "");

  struct Case {
    const char* what;
    bool (*run)(const TempDir&);
    Cardinal error;
  };
  // Each case returns true on success; every one must fail and leave its listed code.
  const Case cases[] = {
      {"open a missing file",
       [](const TempDir& d) { return OpenExisting(d / u"none.dat", R, SRW) != -1; },
       os::kErrorFileNotFound},
      {"open in a missing folder",
       [](const TempDir& d) { return OpenExisting(d / u"no/f.dat", R, SRW) != -1; },
       os::kErrorPathNotFound},
      {"create new over an existing file",
       [](const TempDir& d) { return os::FileOpen(d / u"f.dat", RW, SRW, FileCreation::CreateNew) != -1; },
       os::kErrorFileExists},
      {"open a folder as a file",
       [](const TempDir& d) { return OpenExisting(d / u"full", R, SRW) != -1; },
       os::kErrorAccessDenied},
      {"create an existing folder", [](const TempDir& d) { return os::CreateDir(d / u"full"); },
       os::kErrorAlreadyExists},
      {"remove a folder that is not empty", [](const TempDir& d) { return os::RemoveDir(d / u"full"); },
       os::kErrorDirNotEmpty},
      {"delete a missing file", [](const TempDir& d) { return os::DeleteFile(d / u"none.dat"); },
       os::kErrorFileNotFound},
      {"rename onto an existing name",
       [](const TempDir& d) { return os::RenameFile(d / u"full/x", d / u"f.dat", false); },
       os::kErrorAlreadyExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.run(dir));
    EXPECT_EQ(os::LastError(), c.error);
  }
  EXPECT_EQ(ReadAll(file), "abc");  // the failed rename left the target alone
}

TEST(OsFiles, HandlesKeepToTheirAccess) {
  TempDir dir;
  const WideString path = FileWith(dir, u"f.dat", "abc");
  Handle reader(OpenExisting(path, R, SRW));
  ASSERT_TRUE(reader.valid());
  // A read-only handle refuses writes, and a write-only handle refuses reads, both with access
  // denied.
  EXPECT_EQ(os::FileWrite(reader.get(), "x", 1), -1);
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
  EXPECT_FALSE(os::FileSetEnd(reader.get()));
#ifndef _WIN32
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);  // Wine says 87 where Windows says 5
#endif

  Handle writer(OpenExisting(path, W, SRW));
  ASSERT_TRUE(writer.valid());
  char c;
  EXPECT_EQ(os::FileRead(writer.get(), &c, 1), -1);
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
  reader.Close();
  writer.Close();
  EXPECT_EQ(ReadAll(path), "abc");
}

TEST(OsFiles, SeekReadWriteAndSetEnd) {
  TempDir dir;
  const WideString path = dir / u"f.dat";
  Handle h(os::FileOpen(path, RW, SNone, FileCreation::CreateAlways));
  ASSERT_TRUE(h.valid());
  EXPECT_EQ(os::FileWrite(h.get(), "hello", 5), 5);
  // Origin 0 is the start, 1 the current position and 2 the end: after five bytes, (0, 1) is 5 and
  // (-2, 2) is 3, so the next read returns only 2 bytes.
  EXPECT_EQ(os::FileSeek(h.get(), 0, 1), 5);
  EXPECT_EQ(os::FileSeek(h.get(), -2, 2), 3);
  char buf[8] = {};
  EXPECT_EQ(os::FileRead(h.get(), buf, 8), 2);  // short read at the end
  EXPECT_EQ(std::string(buf, 2), "lo");
  EXPECT_EQ(os::FileRead(h.get(), buf, 8), 0);
  EXPECT_EQ(os::FileSeek(h.get(), -1, 0), -1);
  EXPECT_EQ(os::LastError(), os::kErrorNegativeSeek);
  // An origin outside 0..2 is an invalid parameter.
  EXPECT_EQ(os::FileSeek(h.get(), 0, 7), -1);
  EXPECT_EQ(os::LastError(), os::kErrorInvalidParameter);

  EXPECT_EQ(os::FileSeek(h.get(), 10, 0), 10);  // beyond the end: allowed, the file grows on writing
  EXPECT_EQ(os::FileWrite(h.get(), "!", 1), 1);
  EXPECT_EQ(os::FileSeek(h.get(), 0, 2), 11);
  EXPECT_EQ(os::FileSeek(h.get(), 2, 0), 2);
  // From position 2 the file, 11 bytes long after the write at offset 10, is cut to 2 bytes, which
  // is why ReadAll gives he.
  EXPECT_TRUE(os::FileSetEnd(h.get()));
  EXPECT_EQ(os::FileSeek(h.get(), 0, 2), 2);
  EXPECT_TRUE(os::FileFlush(h.get()));
  h.Close();
  EXPECT_EQ(ReadAll(path), "he");
}

TEST(OsFiles, CreationDispositions) {
  TempDir dir;
  const WideString path = dir / u"f.dat";
  // TruncateExisting fails on a missing file, while OpenAlways creates it and keeps existing
  // content.
  EXPECT_FALSE(Handle(os::FileOpen(path, RW, SNone, FileCreation::TruncateExisting)).valid());
  EXPECT_TRUE(Handle(os::FileOpen(path, RW, SNone, FileCreation::OpenAlways)).valid());
  EXPECT_TRUE(os::FileExists(path));
  WriteFile(path, "abc");
  EXPECT_TRUE(Handle(os::FileOpen(path, RW, SNone, FileCreation::OpenAlways)).valid());
  EXPECT_EQ(ReadAll(path), "abc");
  EXPECT_TRUE(Handle(os::FileOpen(path, RW, SNone, FileCreation::TruncateExisting)).valid());
  EXPECT_EQ(ReadAll(path), "");
  WriteFile(path, "abc");
  // CreateAlways empties the file even when the access is read-only.
  EXPECT_TRUE(Handle(os::FileOpen(path, R, SNone, FileCreation::CreateAlways)).valid());
  EXPECT_EQ(ReadAll(path), "");
}

TEST(OsFiles, RenameMovesAndReplacesOnlyWhenAsked) {
  TempDir dir;
  WriteFile(dir / u"a", "A");
  WriteFile(dir / u"b", "B");
  // Without the replace flag an existing target makes the rename fail; with it, b gets a's content
  // and a disappears.
  EXPECT_FALSE(os::RenameFile(dir / u"a", dir / u"b", false));
  EXPECT_TRUE(os::RenameFile(dir / u"a", dir / u"b", true)) << os::LastError();
  EXPECT_FALSE(os::FileExists(dir / u"a"));
  EXPECT_EQ(ReadAll(dir / u"b"), "A");
  EXPECT_TRUE(os::RenameFile(dir / u"b", dir / u"c", false));
  EXPECT_EQ(ReadAll(dir / u"c"), "A");
}

TEST(OsFiles, NamesOutsideAsciiReachTheFileSystem) {
  TempDir dir;
  // The accented name is passed as UTF-16 and must reach the file system unchanged; the content
  // bytes are written and read back as they are.
  const WideString path = FileWith(dir, u"árvíztűrő tükörfúrógép.txt", "ő");
  EXPECT_TRUE(os::FileExists(path));
  EXPECT_FALSE(os::DirectoryExists(path));
  EXPECT_EQ(ReadAll(path), "ő");
  EXPECT_TRUE(os::DeleteFile(path));
}

TEST(OsFiles, ExecutablePathNamesThisProgram) {
  const WideString exe = os::ExecutablePath();
  EXPECT_TRUE(os::FileExists(exe));
  // The name checked is this test program's own binary name.
  EXPECT_NE(Utf16ToUtf8(exe).find("vcl_rtl_tests"), std::string::npos);
}

// ---- temporary folder and names ----

TEST(OsTemp, TempFolderExistsAndEndsInADelimiter) {
  const WideString folder = os::TempFolder();
  ASSERT_FALSE(folder.empty());
  // The trailing delimiter lets file names be appended straight onto the folder.
  EXPECT_EQ(folder.back(), os::PathDelimiter());
  EXPECT_TRUE(os::DirectoryExists(folder));
}

TEST(OsTemp, TempFileNamesAreUniqueNewEmptyFilesWithThePrefix) {
  TempDir dir;
  // One to four hex digits follow the prefix.
  const std::regex shape("ACR[0-9A-Fa-f]{1,4}\\.tmp");  // Wine writes the digits in lower case
  std::set<WideString> names;
  for (int i = 0; i < 40; ++i) {
    // Only the first three characters of the prefix are used.
    const WideString name = os::CreateTempFileName(dir.Path(), i % 2 ? u"ACR" : u"ACRXYZ");
    ASSERT_FALSE(name.empty()) << os::LastError();
    ASSERT_EQ(name.substr(0, dir.Path().size()), dir.Path());
    const std::string leaf = Utf16ToUtf8(name.substr(dir.Path().size()));
    EXPECT_TRUE(std::regex_match(leaf, shape)) << leaf;
    EXPECT_TRUE(os::FileExists(name));
    EXPECT_EQ(ReadAll(name), "");
    names.insert(name);
  }
  // Every call created a file, and all 40 names differ.
  EXPECT_EQ(names.size(), 40u);
}

TEST(OsTemp, TempFileNameInAMissingFolderFails) {
  TempDir dir;
  // A missing folder yields an empty name and a nonzero error code.
  EXPECT_EQ(os::CreateTempFileName(dir / u"missing", u"ACR"), u"");
  EXPECT_NE(os::LastError(), 0u);
}

// ---- threads, time and errors ----

TEST(OsThreads, CriticalSectionIsReentrantAndExcludesOtherThreads) {
  os::CriticalSection cs;
  cs.Enter();
  cs.Enter();
  // Entries are counted: two Enters need two Leaves before another thread can take the section.
  cs.Leave();  // still held once
  bool otherGot = true;
  // TryEnter from another thread returns false while the section is held instead of blocking;
  // joining before the check makes the result visible.
  std::thread([&] { otherGot = cs.TryEnter(); }).join();
  EXPECT_FALSE(otherGot);
  cs.Leave();
  std::thread([&] {
    otherGot = cs.TryEnter();
    if (otherGot) cs.Leave();
  }).join();
  EXPECT_TRUE(otherGot);

  long counter = 0;  // deliberately not atomic: the lock alone protects it
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        cs.Enter();
        ++counter;
        cs.Leave();
      }
    });
  for (auto& t : threads) t.join();
  // Four threads times 20000 increments give 80000 only if no two increments ever interleave.
  EXPECT_EQ(counter, 80000);
}

TEST(OsThreads, ThreadIdsDifferBetweenThreads) {
  const os::ThreadId mine = os::CurrentThreadId();
  EXPECT_EQ(mine, os::CurrentThreadId());
  os::ThreadId other = mine;
  // The id is stable within a thread and differs from the joined thread's id.
  std::thread([&] { other = os::CurrentThreadId(); }).join();
  EXPECT_NE(other, mine);
}

TEST(OsTime, TickCountAdvancesAcrossASleep) {
  // The tick is coarse (~16 ms on Windows) and, under Wine on a loaded machine, may be refreshed late:
  // keep sleeping until it has moved on, within a generous bound.
  const UInt64 before = os::TickCount64();
  os::SleepMs(0);
  UInt64 after = before;
  for (int i = 0; i < 500 && after - before < 20; ++i) {
    os::SleepMs(10);
    after = os::TickCount64();
  }
  EXPECT_GE(after - before, 20u);
  // TickCount is 32-bit, so the unsigned subtraction wraps around, and the check still holds if
  // the counter overflowed between the two reads.
  EXPECT_LE(static_cast<Cardinal>(os::TickCount() - static_cast<Cardinal>(after)), 1000u);
}

TEST(OsErrors, RaiseLastOSErrorCarriesTheCodeAndText) {
  TempDir dir;
  // The failed open leaves file-not-found, code 2, for RaiseLastOSError to pick up.
  ASSERT_EQ(OpenExisting(dir / u"none", R, SRW), os::kInvalidFile);
  try {
    os::RaiseLastOSError();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), os::kErrorFileNotFound);
    // The code line comes first, and the system's own text must follow it.
    EXPECT_THAT(e.Message(), testing::StartsWith("System Error.  Code: 2.\r\n"));
    EXPECT_GT(e.Message().size(), std::string("System Error.  Code: 2.\r\n").size());
  }
  EXPECT_FALSE(os::SysErrorMessage(os::kErrorSharingViolation).empty());
}

// ---- random generator ----

TEST(OsRandom, SeededSequencesArePinnedAndRepeatable) {
  // Reference values of xoshiro256** seeded through splitmix64, from an independent implementation.
  os::RandSeed(20240601);
  std::vector<Cardinal> got;
  for (int i = 0; i < 8; ++i) got.push_back(os::RandomInt(1000));
  // RandomInt(n) draws from 0..n-1; reseeding with the same value must repeat the sequence
  // exactly.
  EXPECT_THAT(got, testing::ElementsAre(349, 493, 900, 576, 692, 341, 68, 426));

  os::RandSeed(0);
  EXPECT_EQ(os::RandomInt(0xFFFFFFFF), 2582404917u);
  EXPECT_EQ(os::RandomInt(0xFFFFFFFF), 3211665271u);

  os::RandSeed(42);
  EXPECT_EQ(os::RandomFloat(), 0.08386297105988216);
  EXPECT_EQ(os::RandomFloat(), 0.3789802506626686);
}

TEST(OsRandom, RangesAndSpread) {
  os::RandSeed(7);
  // Both 0 and 1 give a range containing only 0.
  EXPECT_EQ(os::RandomInt(0), 0u);
  EXPECT_EQ(os::RandomInt(1), 0u);
  int buckets[10] = {};
  for (int i = 0; i < 20000; ++i) {
    const Cardinal r = os::RandomInt(10);
    ASSERT_LT(r, 10u);
    ++buckets[r];
  }
  // Each of the ten buckets expects 2000 of 20000 draws; the standard deviation is
  // sqrt(20000*0.1*0.9), about 42, so 200 allows about 4.7 of them.
  for (int b : buckets) EXPECT_NEAR(b, 2000, 200);
  double low = 1, high = 0;
  for (int i = 0; i < 20000; ++i) {
    const double f = os::RandomFloat();
    ASSERT_GE(f, 0.0);
    // RandomFloat stays in [0, 1); reaching below 0.001 and above 0.999 shows the whole interval
    // is covered.
    ASSERT_LT(f, 1.0);
    low = std::min(low, f);
    high = std::max(high, f);
  }
  EXPECT_LT(low, 0.001);
  EXPECT_GT(high, 0.999);
}

TEST(OsTextLocale, ChoosingALocaleByName) {
  EXPECT_TRUE(os::SetTextLocale("hu-HU"));
  EXPECT_EQ(os::TextLocaleName(), "hu-HU");
  // An unknown name returns false and leaves the current locale in place, while an empty name is
  // accepted.
  EXPECT_FALSE(os::SetTextLocale("qq-ZZ"));  // no such language: the locale stays
  EXPECT_EQ(os::TextLocaleName(), "hu-HU");
  EXPECT_TRUE(os::SetTextLocale(""));
#ifdef _WIN32
  EXPECT_EQ(os::TextLocaleName(), "hu-HU");  // the test runs under a Hungarian user locale
#endif
}

// Sort keys order texts as CompareText does, at random: Hungarian letters and digraphs (cs, dzs, gy, ly,
// ny, sz, ty, zs, and doubled: ccs, ssz), mixed with ASCII letters of both cases, digits, punctuation and
// spaces, in pairs that share starts of any length; both case modes.
TEST(OsTextLocale, SortKeysOrderAsCompareText) {
  ASSERT_TRUE(os::SetTextLocale("hu-HU"));
  struct RestoreLocale {
    // Resets the locale on every exit, including failed ASSERTs, so later tests are not left under
    // hu-HU.
    ~RestoreLocale() { os::SetTextLocale(""); }
  } restore;
  const std::u16string alphabet = u"aAbBcCsSdDzZgGyYlLnNtTeEoOuU09.,-_'!/  \u00e1\u00c1\u00e9\u00c9\u00ed\u00f3\u00d3\u00f6\u00d6\u0151\u0150\u00fa\u00fc\u0171\u0170";
  const UInt64 seed = 20261212;
  os::RandSeed(seed);
  const auto text = [&](Cardinal n) {
    std::u16string t;
    for (Cardinal i = 0; i < n; ++i) t += alphabet[os::RandomInt(static_cast<Cardinal>(alphabet.size()))];
    return t;
  };
  const auto key = [](const std::u16string& t, bool ignoreCase) {
    std::vector<Byte> k(8);
    // Only 8 bytes are offered at first; a result larger than the room is the length needed, and
    // the key is requested again at that size.
    std::size_t n = os::TextSortKey(t, ignoreCase, k.data(), k.size());
    if (n > k.size()) {  // too long for the room: asked again with the length it needs
      k.resize(n);
      n = os::TextSortKey(t, ignoreCase, k.data(), k.size());
    }
    EXPECT_GT(n, 0u);
    k.resize(n);
    return k;
  };
  const auto sign = [](int r) { return (r > 0) - (r < 0); };
  int mismatches = 0;
  // The loop stops after ten mismatches to limit output; the seed and case number in the message
  // allow the failing pair to be reproduced.
  for (int n = 0; n < 4000 && mismatches < 10; ++n) {
    const std::u16string a = text(os::RandomInt(16));
    // b starts with a prefix of a, of random length, then gets a short random tail, so orders
    // often turn on late characters and split digraphs.
    const std::u16string b = a.substr(0, os::RandomInt(static_cast<Cardinal>(a.size()) + 1)) + text(os::RandomInt(5));
    for (const bool ignoreCase : {false, true}) {
      const std::vector<Byte> x = key(a, ignoreCase), y = key(b, ignoreCase);
      ASSERT_FALSE(x.empty() || y.empty());
      // Every key ends in a zero byte.
      EXPECT_EQ(x.back(), 0);
      // Byte-wise lexicographic comparison of the two keys must give the same sign as CompareText,
      // in both case modes.
      const int byKeys = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())   ? -1
                         : std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end()) ? 1
                                                                                                 : 0;
      const int expected = sign(os::CompareText(a, b, ignoreCase));
      if (byKeys != expected) ++mismatches;
      EXPECT_EQ(byKeys, expected) << "seed " << seed << ", case " << n << ", ignoreCase " << ignoreCase << ": '"
                                  << Utf16ToUtf8(a) << "' vs '" << Utf16ToUtf8(b) << "'";
    }
  }
}

}  // namespace

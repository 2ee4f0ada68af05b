// The main window's start over what a save leaves in the Data folder: the data file, the save's
// temporary file beside it ("qnt.dat.tmp"), both, or a file of that name that is not the diary's. Each
// start is the window's own (made, shown, its files read) in this process; the days it holds and the
// files it leaves are checked.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DiaryForms.h"
#include "engine/dataset/SQLMemDataFile.h"
#include "vcl/gui/GuiTestSupport.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TextConv.h"

namespace {

using Titles = std::vector<AnsiString>;
using Bytes = std::optional<std::string>;  // a file's bytes; none: no such file

Bytes ReadBytes(const AnsiString& name) {
  if (!FileExists(name)) return std::nullopt;
  TFileStream in(name, fmOpenRead);
  std::string bytes(static_cast<size_t>(in.Size()), '\0');
  if (!bytes.empty()) in.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  return bytes;
}

// For a failure's message: the file's size, not its bytes.
std::string Described(const Bytes& bytes) { return bytes ? std::to_string(bytes->size()) + " bytes" : "no file"; }

void WriteBytes(const AnsiString& name, const Bytes& bytes) {
  if (!bytes) return;
  TFileStream out(name, fmCreate);
  if (!bytes->empty()) out.WriteBuffer(bytes->data(), static_cast<Integer>(bytes->size()));
}

// The files a damaged data file is kept under.
std::vector<AnsiString> KeptAsideFiles() {
  std::vector<AnsiString> names;
  WIN32_FIND_DATAW found{};
  const WideString pattern = Cp1250ToUtf16(DataFolder + "\\qnt-hibas-*.dat");
  HANDLE search = FindFirstFileW(reinterpret_cast<const wchar_t*>(pattern.c_str()), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(DataFolder + "\\" + Utf16ToCp1250(reinterpret_cast<const char16_t*>(found.cFileName)));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

void EmptyDataFolder() {
  DeleteFile(DataFileName());
  DeleteFile(SaveFileOf(DataFileName()));
  for (const AnsiString& kept : KeptAsideFiles()) DeleteFile(kept);
}

// The temporary file of a save as the save writes it, recording after each write (and after half of
// it, where a kill could stop it) what the file holds: every state a kill can leave it in.
class TKillPoints : public TStream {
 public:
  TKillPoints(TStream& file, std::vector<std::string>& states) : file_(file), states_(states) { states_.push_back(image_); }
  Integer Read(void* buffer, Integer count) override { return file_.Read(buffer, count); }
  Integer Write(const void* buffer, Integer count) override {
    const Integer written = file_.Write(buffer, count);
    const auto* bytes = static_cast<const char*>(buffer);
    Put(bytes, written / 2);
    states_.push_back(image_);
    Put(bytes + written / 2, written - written / 2);
    states_.push_back(image_);
    return written;
  }
  using TStream::Seek;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    position_ = file_.Seek(offset, origin);
    return position_;
  }

 private:
  void Put(const char* bytes, Integer count) {
    const auto at = static_cast<size_t>(position_);
    if (image_.size() < at + static_cast<size_t>(count)) image_.resize(at + static_cast<size_t>(count));
    image_.replace(at, static_cast<size_t>(count), bytes, static_cast<size_t>(count));
    position_ += count;
  }
  TStream& file_;
  std::vector<std::string>& states_;
  std::string image_;
  Int64 position_ = 0;
};

// The main window started over the Data folder as it is: shown, its files read. Days can be added
// and saved; it goes without closing (a close would save).
class StartedWindow {
 public:
  StartedWindow() {
    previousBox_ = SetExceptionBoxHook([](const AnsiString& message, const AnsiString&) {
      ADD_FAILURE() << "exception box: " << message;
    });
    previousDlg_ = SetMessageDlgHook([this](const AnsiString& text, TMsgDlgType type, TMsgDlgButtons, Integer) {
      EXPECT_EQ(type, mtError);
      messages.push_back(text);
      return static_cast<Integer>(mrOk);
    });
    frmMain = New<TfrmMain>(Application);
    frmMain->Show();
    EXPECT_TRUE(guitest::PumpUntil([] { return !frmMain->Loading(); }, apptest::kWorkEndMs));
  }
  ~StartedWindow() {
    TSQLMemTable* table = frmMain->SQLMemTable1;
    table->Close();
    if (table->Exists()) table->DeleteTable();
    delete frmMain;
    frmMain = nullptr;
    SetMessageDlgHook(std::move(previousDlg_));
    SetExceptionBoxHook(std::move(previousBox_));
  }
  StartedWindow(const StartedWindow&) = delete;
  StartedWindow& operator=(const StartedWindow&) = delete;

  Titles Days() const {
    Titles titles;
    TSQLMemTable* table = frmMain->SQLMemTable1;
    if (!table->Active()) return {AnsiString("<closed>")};
    for (table->First(); !table->Eof(); table->Next()) titles.push_back(table->FieldByName("Title")->AsString());
    return titles;
  }
  void AddDays(int first, int last) {
    for (int day = first; day <= last; ++day)
      SelectOrInsertDay(*frmMain->SQLMemTable1, DayTitle(EncodeDate(2024, 5, static_cast<Word>(day))));
  }
  // Saves as the save button does; with states, records what its temporary file holds along the way.
  void Save(std::vector<std::string>* states = nullptr) {
    if (states != nullptr)
      SetFileWriteWrapper([states](TStream& file) { return std::make_unique<TKillPoints>(file, *states); });
    frmMain->btnSaveClick(frmMain->btnSave);
    SetFileWriteWrapper(nullptr);
  }

  std::vector<AnsiString> messages;

 private:
  TExceptionBoxHook previousBox_;
  TMessageDlgHook previousDlg_;
};

class DiaryStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    apptest::RegisterDiaryClasses();
    // Two saves of one diary from an empty folder: three days, then two more; each save's temporary
    // file at every point a kill could stop it.
    DataFolder = ExtractFileDir(Application->ExeName()) + "\\Data";
    ForceDirectories(DataFolder);
    EmptyDataFolder();
    {
      StartedWindow window;
      window.AddDays(1, 3);
      window.Save(&firstSavePoints_);
      threeDays_ = window.Days();
    }
    first_ = *ReadBytes(DataFileName());
    {
      StartedWindow window;
      window.AddDays(4, 5);
      window.Save(&laterSavePoints_);
      fiveDays_ = window.Days();
    }
    later_ = *ReadBytes(DataFileName());
    EmptyDataFolder();
  }
  static void TearDownTestSuite() {
    EmptyDataFolder();
    RemoveDir(DataFolder);
  }
  void SetUp() override {
    ASSERT_EQ(threeDays_.size(), 3u);
    ASSERT_EQ(fiveDays_.size(), 5u);
  }
  void TearDown() override { EmptyDataFolder(); }

  static inline std::vector<std::string> firstSavePoints_, laterSavePoints_;
  static inline std::string first_, later_;
  static inline Titles threeDays_, fiveDays_;
};

TEST_F(DiaryStart, WhatASaveLeftIsLoadedOrKeptAsTheFilesAllow) {
  const std::string damaged = first_.substr(0, 4) + std::string(first_.size() - 4, '\x5A');
  const std::string foreign = "Kedves Naplóm! Ez nem mentés.";
  const std::string cut = later_.substr(0, later_.size() / 2);
  struct Case {
    const char* name;
    Bytes data, save;  // the files before the start
    Titles days;       // what the diary holds then
    Bytes dataAfter;   // the data file after the start
    bool saveKept;     // the temporary file stays as it was
    bool keptAside;    // the data file went under a new name, and the user was told
  };
  const Case cases[] = {
      {"a whole save alone", {}, later_, fiveDays_, later_, false, false},
      {"a cut save alone", {}, cut, {}, {}, false, false},
      {"someone else's file alone", {}, foreign, {}, {}, true, false},
      {"a whole save beside a good file", first_, later_, threeDays_, first_, false, false},
      {"someone else's file beside a good file", first_, foreign, threeDays_, first_, true, false},
      {"a whole save beside a damaged file", damaged, later_, fiveDays_, later_, false, true},
      {"a cut save beside a damaged file", damaged, cut, {}, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyDataFolder();
    WriteBytes(DataFileName(), c.data);
    WriteBytes(SaveFileOf(DataFileName()), c.save);
    StartedWindow window;
    EXPECT_EQ(window.Days(), c.days);
    const Bytes data = ReadBytes(DataFileName()), save = ReadBytes(SaveFileOf(DataFileName()));
    EXPECT_TRUE(data == c.dataAfter) << "data file: " << Described(data) << ", expected " << Described(c.dataAfter);
    EXPECT_TRUE(save == (c.saveKept ? c.save : Bytes())) << "temporary file: " << Described(save);
    const std::vector<AnsiString> kept = KeptAsideFiles();
    if (!c.keptAside) {
      EXPECT_TRUE(kept.empty());
      EXPECT_TRUE(window.messages.empty());
      continue;
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(ReadBytes(kept[0]) == c.data) << "kept aside as it was";
    ASSERT_EQ(window.messages.size(), 1u);
    // The user reads where the damaged file went and what the diary holds instead.
    const AnsiString& text = window.messages[0];
    EXPECT_NE(text.find(kept[0]), AnsiString::npos) << Cp1250ToUtf8(text);
    const bool fromSave = c.days != Titles{};
    EXPECT_EQ(text.find(SaveFileOf(DataFileName())) != AnsiString::npos, fromSave) << Cp1250ToUtf8(text);
    EXPECT_EQ(text.find(Utf8ToCp1250("üres naplóval")) != AnsiString::npos, !fromSave) << Cp1250ToUtf8(text);
  }
}

// A save killed anywhere leaves the last saved days: before its temporary file is whole, the days of
// the save before it (none before the first); a whole one, the days it holds, taken from the data file
// when that loads, else from the temporary file, which then becomes the data file.
TEST_F(DiaryStart, AKillAtAnyPointOfASaveLeavesTheLastSavedDays) {
  struct Save {
    const char* name;
    const std::vector<std::string>& points;
    Bytes before;  // the data file while the save runs
    const std::string& written;
  };
  const Save saves[] = {{"the first save", firstSavePoints_, {}, first_},
                        {"a later save", laterSavePoints_, first_, later_}};
  for (const Save& save : saves) {
    SCOPED_TRACE(save.name);
    ASSERT_GE(save.points.size(), 4u);
    EXPECT_TRUE(save.points.back() == save.written) << "the last point holds the whole save";
    for (size_t i = 0; i < save.points.size(); ++i) {
      SCOPED_TRACE("killed at point " + std::to_string(i) + " of " + std::to_string(save.points.size()) + ", " +
                   std::to_string(save.points[i].size()) + " bytes written");
      EmptyDataFolder();
      WriteBytes(DataFileName(), save.before);
      WriteBytes(SaveFileOf(DataFileName()), save.points[i]);
      const bool whole = save.points[i] == save.written;
      const Bytes lastSaved = save.before ? save.before : whole ? Bytes(save.written) : Bytes();
      StartedWindow window;
      EXPECT_EQ(window.Days(), lastSaved == first_ ? threeDays_ : Titles{});
      const Bytes data = ReadBytes(DataFileName());
      EXPECT_TRUE(data == lastSaved) << "data file: " << Described(data) << ", expected " << Described(lastSaved);
      EXPECT_FALSE(FileExists(SaveFileOf(DataFileName()))) << "the save's leftover stays";
      EXPECT_TRUE(window.messages.empty());
    }
  }
}

// A file of the save's temporary name that is not the diary's, kept at the start, is not written over by
// the close's save either: it is set aside under a new name beside the data file, as an unreadable data
// file is, and the user is told where; the save goes on, and the next start has its days.
TEST_F(DiaryStart, TheClosesSaveSetsAForeignTemporaryFileAsideAndSaves) {
  const std::string foreign = "Kedves Naplóm! Ez nem mentés.";
  const std::string damaged = first_.substr(0, 4) + std::string(first_.size() - 4, '\x5A');
  struct Case {
    const char* name;
    Bytes data;           // the data file beside the foreign file at the start
    size_t daysBefore;    // the days the diary starts with
    size_t messagesAtStart;
  };
  const Case cases[] = {
      {"alone", {}, 0, 0},
      {"beside a good file", first_, 3, 0},
      {"beside a damaged file", damaged, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyDataFolder();
    WriteBytes(DataFileName(), c.data);
    WriteBytes(SaveFileOf(DataFileName()), foreign);
    Titles saved;
    AnsiString told;
    {
      StartedWindow window;
      EXPECT_EQ(window.Days().size(), c.daysBefore);
      EXPECT_EQ(window.messages.size(), c.messagesAtStart);
      EXPECT_TRUE(ReadBytes(SaveFileOf(DataFileName())) == Bytes(foreign)) << "kept at the start";
      window.AddDays(20, 21);
      saved = window.Days();
      std::vector<AnsiString> messages;
      TMessageDlgHook previous =
          SetMessageDlgHook([&messages](const AnsiString& text, TMsgDlgType, TMsgDlgButtons, Integer) {
            messages.push_back(text);
            return static_cast<Integer>(mrOk);
          });
      TCloseAction action = caHide;
      frmMain->FormClose(frmMain, action);
      SetMessageDlgHook(std::move(previous));
      EXPECT_EQ(action, caHide);
      ASSERT_EQ(messages.size(), 1u) << "the user is told";
      told = messages[0];
    }
    // The foreign bytes are in a file of their own, which the message names; nothing else was made.
    std::vector<AnsiString> holders;
    WIN32_FIND_DATAW found{};
    const WideString pattern = Cp1250ToUtf16(DataFolder + "\\*");
    HANDLE search = FindFirstFileW(reinterpret_cast<const wchar_t*>(pattern.c_str()), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    size_t files = 0;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      ++files;
      const AnsiString name = DataFolder + "\\" + Utf16ToCp1250(reinterpret_cast<const char16_t*>(found.cFileName));
      if (ReadBytes(name) == Bytes(foreign)) holders.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    ASSERT_EQ(holders.size(), 1u) << "the foreign file was written over";
    EXPECT_NE(holders[0], SaveFileOf(DataFileName()));
    EXPECT_NE(told.find(holders[0]), AnsiString::npos) << Cp1250ToUtf8(told);
    EXPECT_EQ(files, 2u + KeptAsideFiles().size()) << "the data file, the set-aside file and a damaged one";
    {
      StartedWindow window;
      EXPECT_EQ(window.Days(), saved);
      EXPECT_TRUE(window.messages.empty());
    }
    DeleteFile(holders[0]);
  }
}

}  // namespace

// The program qnt itself, started as separate processes: a second start ends at once with exit code 0
// and brings the running copy to the front, and a damaged or foreign single-instance record harms
// neither copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DiaryDriver.h"
#include "ProcessSupport.h"
#include "app/InstCtrl.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GuiClasses.h"

namespace {

// The program runs from a copy in a folder of its own (its data folder, made beside the program, never
// lands in the build tree, where tools/run keeps the diary it shows), made a few bytes longer than the
// program and than every other copy: the single-instance record is named after the program's size, so
// each copy has a record of its own, which no copy started by another test (one still ending, one
// killed) and no record another test left behind can reach. Bytes after the last section of an
// executable are not loaded.
class ProgramCopy {
 public:
  ProgramCopy() {
    static int copies = 0;
    const DWORD extra = 16 * (1 + static_cast<DWORD>(copies++)) + 4096 * (GetCurrentProcessId() % 64);
    HANDLE file = CreateFileW(folder_.Exe().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const std::string padding(extra, '\0');
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
      WriteFile(file, padding.data(), extra, &written, nullptr);
      CloseHandle(file);
    }
    valid_ = written == extra;
  }
  bool Valid() const { return valid_; }
  std::wstring Exe() const { return folder_.Exe(); }
  std::wstring RecordName() const { return apptest::RecordNameFor(Exe()); }

 private:
  diarytest::DiaryFolder folder_;
  bool valid_ = false;
};

// A second copy's end follows its start, which may take as long as the first copy's.
constexpr DWORD kStartMs = apptest::kProcessStartMs;
constexpr DWORD kEndMs = apptest::kProcessStartMs;
constexpr DWORD kForegroundMs = diarytest::kWaitMs;

// A window of the test that holds the foreground before a later copy starts, and counts the
// messages of the single-instance protocol that reach it.
class ForegroundWindow {
 public:
  ForegroundWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QnProgramTestWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ForegroundWindow() { DestroyWindow(window_); }
  ForegroundWindow(const ForegroundWindow&) = delete;
  ForegroundWindow& operator=(const ForegroundWindow&) = delete;

  HWND Handle() const { return window_; }
  bool TakeForeground() {
    SetForegroundWindow(window_);
    return apptest::WaitUntil([&] { return GetForegroundWindow() == window_; }, kForegroundMs);
  }
  int ProtocolMessages() const { return protocolMessages_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ForegroundWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && (msg == kInstanceHandOverMessage || msg == InstanceBringToFrontMessage())) {
      ++self->protocolMessages_;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
  }
  HWND window_ = nullptr;
  int protocolMessages_ = 0;
};

// A running first copy of the program with its main window up; at the end it is closed, and waited
// for until it has ended (or killed).
struct FirstCopy {
  explicit FirstCopy(const ProgramCopy& program) : process(program.Exe()) {
    if (process.Started()) {
      apptest::WaitUntil([&] { return (mainWindow = apptest::FindProcessWindow(process.Id(), L"TfrmMain")) != nullptr; },
                         kStartMs);
    }
  }
  ~FirstCopy() {
    if (mainWindow != nullptr && process.Running()) {
      PostMessageW(mainWindow, WM_CLOSE, 0, 0);
      DWORD code = 0;
      if (!process.WaitForExit(kEndMs, code)) process.Kill();
    }
  }
  apptest::Process process;
  HWND mainWindow = nullptr;
};

// Starts the program again and expects it to end by itself with exit code 0, leaving the first copy
// running and in front.
void ExpectSecondStartEndsAndRaises(const ProgramCopy& program, FirstCopy& first, ForegroundWindow& other) {
  ASSERT_TRUE(other.TakeForeground());
  apptest::Process second(program.Exe());
  ASSERT_TRUE(second.Started()) << "error " << second.StartError();
  DWORD code = 999;
  ASSERT_TRUE(second.WaitForExit(kEndMs, code)) << "the second copy did not end";
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(apptest::WaitUntil([&] { return GetForegroundWindow() == first.mainWindow; }, kForegroundMs))
      << "the first copy did not come to the front";
  EXPECT_TRUE(first.process.Running());
}

}  // namespace

TEST(Program, SecondStartEndsAtOnceAndBringsTheFirstCopyToTheFront) {
  const ProgramCopy program;
  ASSERT_TRUE(program.Valid());
  FirstCopy first(program);
  ASSERT_NE(first.mainWindow, nullptr) << "the program did not show its main window";
  ForegroundWindow other;
  ExpectSecondStartEndsAndRaises(program, first, other);
  // The record belongs to the first copy: maximum 0 from the main window's definition, nobody handing over.
  apptest::SharedRecord record = apptest::SharedRecord::Open(program.RecordName());
  ASSERT_TRUE(record.Valid());
  DWORD owner = 0;
  GetWindowThreadProcessId(record.WindowHandle(), &owner);
  EXPECT_EQ(owner, first.process.Id());
  EXPECT_EQ(record.Max(), 0);
  EXPECT_EQ(record.Count(), 0);
  // Minimized, it is restored as well.
  ShowWindow(first.mainWindow, SW_MINIMIZE);
  ASSERT_TRUE(apptest::WaitUntil([&] { return IsIconic(first.mainWindow) != FALSE; }, kForegroundMs));
  ExpectSecondStartEndsAndRaises(program, first, other);
  EXPECT_FALSE(IsIconic(first.mainWindow));
}

TEST(Program, ARecordWithoutALiveFirstCopyIsTakenOver) {
  ForegroundWindow foreign;
  // A live receiver of the same kind, but the first copy of another program's record (this test
  // program's): it answers that it is not this record's.
  RegisterGuiClasses();
  RegisterInstCtrl();
  const std::unique_ptr<TForm> owner(New<TForm>(nullptr));
  auto* otherProgram = New<TOneInstance>(owner.get());
  ASSERT_NE(otherProgram->WindowHandle(), nullptr);
  auto handle = [](HWND window) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window)); };
  struct Case {
    const char* name;
    std::int32_t window;
    std::int8_t max;
    std::uint8_t count;
  };
  const Case cases[] = {
      {"zeroed, as a copy that never published its window", 0, 0, 0},
      {"a window of another program", handle(foreign.Handle()), -1, 0},
      {"a handle of no window, counts full", 0x7FFF1234, 5, 255},
      {"the receiver of another program's first copy", handle(otherProgram->WindowHandle()), 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramCopy program;
    ASSERT_TRUE(program.Valid());
    apptest::SharedRecord record = apptest::SharedRecord::Create(program.RecordName());
    ASSERT_TRUE(record.Valid());
    record.Set(c.window, c.max, c.count);
    {
      FirstCopy first(program);
      ASSERT_NE(first.mainWindow, nullptr) << "the program did not start over a damaged record";
      DWORD owner = 0;
      GetWindowThreadProcessId(record.WindowHandle(), &owner);
      EXPECT_EQ(owner, first.process.Id());
      EXPECT_EQ(record.Max(), 0);
      EXPECT_EQ(record.Count(), 0);
      ExpectSecondStartEndsAndRaises(program, first, foreign);
    }
    EXPECT_EQ(foreign.ProtocolMessages(), 0);
  }
}

TEST(Program, ARunningCopysRecordDamagedMeanwhileHarmsNeitherCopy) {
  const ProgramCopy program;
  ASSERT_TRUE(program.Valid());
  FirstCopy first(program);
  ASSERT_NE(first.mainWindow, nullptr);
  ForegroundWindow other;
  apptest::SharedRecord record = apptest::SharedRecord::Open(program.RecordName());
  ASSERT_TRUE(record.Valid());
  struct Case {
    const char* name;
    std::int8_t max;
    std::uint8_t count;
  };
  const Case cases[] = {
      {"count full", 127, 255},
      {"no limit, one place left: hands over to a copy that takes nothing", -1, 254},
      {"negative maximum other than -1", -128, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.Set(record.Window(), c.max, c.count);
    ExpectSecondStartEndsAndRaises(program, first, other);
    EXPECT_EQ(record.Count(), c.count);
  }
  record.Set(record.Window(), 0, 0);
}

// The tests' own start of a program: a start that cannot succeed (no such program, or a file that is no
// program) is not tried again and says why; a program that is there starts at its first try.
TEST(Program, AStartThatCannotSucceedIsTriedOnceAndSaysWhy) {
  const ProgramCopy program;
  ASSERT_TRUE(program.Valid());
  const std::wstring missing = program.Exe() + L".missing.exe";
  const std::wstring notAProgram = program.Exe() + L".txt.exe";
  HANDLE file = CreateFileW(notAProgram.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "not a program", 13, &written, nullptr);
  CloseHandle(file);
  for (const std::wstring& exe : {missing, notAProgram}) {
    apptest::Process process(exe);
    EXPECT_FALSE(process.Started());
    EXPECT_NE(process.StartError(), 0u);
    EXPECT_FALSE(apptest::Process::MayStartAtAnotherTry(process.StartError())) << process.StartError();
    EXPECT_EQ(process.FailedStarts(), 1) << "a start that cannot succeed was tried again";
  }
  DeleteFileW(notAProgram.c_str());
  apptest::Process diary(program.Exe(), L"");
  EXPECT_TRUE(diary.Started()) << "error " << diary.StartError();
  EXPECT_EQ(diary.FailedStarts(), 0);
  diary.Kill();
}

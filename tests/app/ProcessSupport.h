// Helpers of the tests that start programs: a started process that is ended when the test ends, waits
// that keep this thread's messages flowing (another process may be sending to a window here), and
// finding a process's windows. Every wait is bounded.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace apptest {

// How long a test waits for a program it started to come up, or to end once asked to: a start under
// Wine on a machine busy with other work has been seen to take more than half a minute, so only a
// program that hangs reaches this.
constexpr DWORD kProcessStartMs = 120000;

// Handles every message waiting for this thread (sent messages included).
inline void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps messages until the condition holds; false when it still does not after `ms`.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  for (;;) {
    PumpMessages();
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

class Process {
 public:
  // Starts `exe` with the arguments after its quoted name; the process is not started when the call
  // fails (Started() false, StartError() says why). Under Wine on a busy machine a start has been seen to
  // fail now and then in under a second, with the same program starting at the next try: a start that
  // fails for any reason but a missing or unloadable program is tried again a few times, each failure
  // reported on stderr with its error code, before the test is told.
  Process(const std::wstring& exe, const std::wstring& arguments = L"") {
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    for (DWORD pause = 250;; pause *= 2) {
      std::wstring line = commandLine;  // the call may write into it
      started_ = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                &info_) != FALSE;
      if (started_) break;
      startError_ = GetLastError();
      ++failedStarts_;
      std::fprintf(stderr, "the start of a program failed: error %lu (try %d)\n",
                   static_cast<unsigned long>(startError_), failedStarts_);
      if (!MayStartAtAnotherTry(startError_) || failedStarts_ >= kStartTries) break;
      Sleep(pause);
    }
    if (started_) startError_ = 0;
  }
  ~Process() {
    if (!started_) return;
    if (Running()) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return started_; }
  // The system's error code of a start that failed (0 once started).
  DWORD StartError() const { return startError_; }
  // How many tries to start the program failed (the last one too, when it never started).
  int FailedStarts() const { return failedStarts_; }
  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const { return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  // Ends the process at once, as the system does after the end of a session or a crash would.
  void Kill() {
    if (!Running()) return;
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }

  // Waits (pumping messages) for the process to end; false when it is still running after `ms`.
  bool WaitForExit(DWORD ms, DWORD& exitCode) {
    if (!started_) return false;
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
      PumpMessages();
      if (!Running()) break;
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return false;
      MsgWaitForMultipleObjects(1, &info_.hProcess, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    }
    return GetExitCodeProcess(info_.hProcess, &exitCode) != FALSE;
  }

  // A program that is not there or cannot be loaded will not start at another try.
  static bool MayStartAtAnotherTry(DWORD error) {
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_BAD_EXE_FORMAT &&
           error != ERROR_ACCESS_DENIED;
  }

 private:
  static constexpr int kStartTries = 5;

  PROCESS_INFORMATION info_{};
  bool started_ = false;
  DWORD startError_ = 0;
  int failedStarts_ = 0;
};

// A visible top-level window of the process with that window class; nil when there is none.
inline HWND FindProcessWindow(DWORD processId, const std::wstring& className) {
  struct Search {
    DWORD processId;
    const std::wstring* className;
    HWND found;
  } search{processId, &className, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process == s->processId && IsWindowVisible(window) && *s->className == name) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// This program's file name.
inline std::wstring OwnExeName() {
  wchar_t path[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return path;
}

// "TOneInstance::" + the low 32 bits of the file's size, as the single-instance record of a program
// of that file is named; worked out here independently of the component.
inline std::wstring RecordNameFor(const std::wstring& exe) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(exe.c_str(), GetFileExInfoStandard, &data);
  return L"TOneInstance::" + std::to_wstring(static_cast<std::int32_t>(data.nFileSizeLow));
}

// The 6-byte single-instance record as another process sees it: made or opened by name and read and
// written field by field (window handle as 32 bits, signed maximum, unsigned count).
class SharedRecord {
 public:
  // Opens the record of that name; Valid() is false when there is none.
  static SharedRecord Open(const std::wstring& name) {
    return SharedRecord(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()));
  }
  // Makes a record of that name before any copy of the program runs (fields zero).
  static SharedRecord Create(const std::wstring& name) {
    return SharedRecord(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 6, name.c_str()));
  }
  SharedRecord(SharedRecord&& other) noexcept : mapping_(other.mapping_), view_(other.view_) {
    other.mapping_ = nullptr;
    other.view_ = nullptr;
  }
  SharedRecord& operator=(SharedRecord&&) = delete;
  ~SharedRecord() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
  }

  bool Valid() const { return view_ != nullptr; }
  std::int32_t Window() const {
    std::int32_t v;
    std::memcpy(&v, view_, 4);
    return v;
  }
  HWND WindowHandle() const { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(Window())); }
  std::int8_t Max() const { return static_cast<std::int8_t>(view_[4]); }
  std::uint8_t Count() const { return view_[5]; }
  void Set(std::int32_t window, std::int8_t max, std::uint8_t count) {
    std::memcpy(view_, &window, 4);
    view_[4] = static_cast<unsigned char>(max);
    view_[5] = count;
  }

 private:
  explicit SharedRecord(HANDLE mapping) : mapping_(mapping) {
    if (mapping_ != nullptr) view_ = static_cast<unsigned char*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 6));
  }
  HANDLE mapping_;
  unsigned char* view_ = nullptr;
};

}  // namespace apptest

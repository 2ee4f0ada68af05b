// Win32 side of the OS seam (everything but memory): thin calls of kernel32. Text crosses as UTF-16
// (the W functions), so names and letters outside the system's ANSI code page survive.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <vector>

#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/OsThread.h"
#include "vcl/rtl/TextConv.h"

namespace os {
namespace {

// Each thread keeps its own last failure code. Fail and FailLast set it and LastError reads it. No
// call in this file resets it on success, so it only means something right after a call that
// reported failure.
thread_local Cardinal lastError = 0;

void Fail(Cardinal code) { lastError = code; }
// GetLastError is read at once, before any other API call can overwrite the thread's Win32 error
// value.
void FailLast() { Fail(::GetLastError()); }

// WideString holds char16_t, and wchar_t on Windows is also a 16-bit UTF-16 unit, so the pointer
// is reinterpreted without any conversion.
const wchar_t* W(const WideString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
wchar_t* W(WideString& s) { return reinterpret_cast<wchar_t*>(s.data()); }

HANDLE H(FileHandle h) { return reinterpret_cast<HANDLE>(h); }

// ReadFile and WriteFile take a DWORD count, so a 64-bit request goes in pieces of at most 2^30
// bytes. For example, 3.5 GiB is passed as 1, 1, 1 and 0.5 GiB.
constexpr Int64 kMaxChunk = 1 << 30;

// The locale of CompareText and the case mapping: the user's default unless a test chose another.
std::atomic<LCID> textLocale{LOCALE_USER_DEFAULT};
// Each successful SetTextLocale increments this counter. A caller that saved an earlier value can
// then see that its sort keys or comparisons came from another locale.
std::atomic<Cardinal> textLocaleGeneration{0};

}  // namespace

// ---- threads and time ----

ThreadId CurrentThreadId() { return ::GetCurrentThreadId(); }
void SleepMs(Cardinal ms) { ::Sleep(ms); }
// GetTickCount is a 32-bit millisecond count that wraps after about 49.7 days; TickCount64 does
// not wrap.
Cardinal TickCount() { return ::GetTickCount(); }
UInt64 TickCount64() { return ::GetTickCount64(); }

// The CRITICAL_SECTION lives on the heap behind impl_, so its address stays fixed from
// InitializeCriticalSection to DeleteCriticalSection.
struct CriticalSection::Impl {
  CRITICAL_SECTION section;
  Impl() { ::InitializeCriticalSection(&section); }
  ~Impl() { ::DeleteCriticalSection(&section); }
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {}
CriticalSection::~CriticalSection() = default;
void CriticalSection::Enter() { ::EnterCriticalSection(&impl_->section); }
void CriticalSection::Leave() { ::LeaveCriticalSection(&impl_->section); }
// This never blocks. Critical sections are recursive, so it also succeeds when this thread already
// owns the section, and each success needs its own Leave.
bool CriticalSection::TryEnter() { return ::TryEnterCriticalSection(&impl_->section) != FALSE; }

// ---- errors ----

Cardinal LastError() { return lastError; }

// FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which is why the address of
// the pointer is passed in the buffer slot. IGNORE_INSERTS leaves placeholders such as %1
// unexpanded, since no arguments are given. A code the system does not know gives an empty string.
AnsiString SysErrorMessage(Cardinal code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || !text) return {};
  // The n UTF-16 units are copied out before LocalFree releases the system's buffer.
  WideString message(reinterpret_cast<const char16_t*>(text), n);
  ::LocalFree(text);
  // System messages end with CR LF and sometimes a space; these are trimmed so the text can be
  // embedded in other messages.
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' '))
    message.pop_back();
  return Utf16ToCp1250(message);
}

// ---- files ----

FileHandle FileOpen(const WideString& path, Cardinal access, Cardinal share, FileCreation creation) {
  // Access values above kAccessReadWrite and share bits outside the three known flags are refused
  // before CreateFileW is called. An access of 0 passes and opens with no read or write rights.
  if (access > kAccessReadWrite || share > (kShareRead | kShareWrite | kShareDelete)) {
    Fail(ERROR_INVALID_PARAMETER);
    return kInvalidFile;
  }
  DWORD desired = 0;
  if (access & kAccessRead) desired |= GENERIC_READ;
  if (access & kAccessWrite) desired |= GENERIC_WRITE;
  DWORD shareMode = 0;
  if (share & kShareRead) shareMode |= FILE_SHARE_READ;
  if (share & kShareWrite) shareMode |= FILE_SHARE_WRITE;
  if (share & kShareDelete) shareMode |= FILE_SHARE_DELETE;
  // OPEN_EXISTING is the starting value, so an enum value that matches no case still gets a valid
  // disposition.
  DWORD disposition = OPEN_EXISTING;
  switch (creation) {
    case FileCreation::CreateNew: disposition = CREATE_NEW; break;
    case FileCreation::CreateAlways: disposition = CREATE_ALWAYS; break;
    case FileCreation::OpenExisting: disposition = OPEN_EXISTING; break;
    case FileCreation::OpenAlways: disposition = OPEN_ALWAYS; break;
    case FileCreation::TruncateExisting: disposition = TRUNCATE_EXISTING; break;
  }
  const HANDLE h =
      ::CreateFileW(W(path), desired, shareMode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE rather than null; callers see kInvalidFile
  // instead.
  if (h == INVALID_HANDLE_VALUE) {
    FailLast();
    return kInvalidFile;
  }
  return reinterpret_cast<FileHandle>(h);
}

// The loop is needed because one ReadFile may return fewer bytes than asked. It stops at a 0-byte
// read, which is end of file. A failure after some bytes returns the partial count, with lastError
// set; -1 means the very first read failed. A count of 0 returns 0 without any call.
Int64 FileRead(FileHandle h, void* buffer, Int64 count) {
  if (count < 0) {
    Fail(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Int64 done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < count) {
    DWORD n = 0;
    if (!::ReadFile(H(h), out + done, static_cast<DWORD>(std::min(count - done, kMaxChunk)), &n, nullptr)) {
      FailLast();
      return done > 0 ? done : -1;
    }
    if (n == 0) break;  // end of file
    done += n;
  }
  return done;
}

// A write that reports 0 bytes ends the loop, so it cannot spin forever. The partial-count rule is
// the same as in FileRead.
Int64 FileWrite(FileHandle h, const void* buffer, Int64 count) {
  if (count < 0) {
    Fail(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Int64 done = 0;
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    DWORD n = 0;
    if (!::WriteFile(H(h), in + done, static_cast<DWORD>(std::min(count - done, kMaxChunk)), &n, nullptr)) {
      FailLast();
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Origin 0, 1 or 2 indexes kMethod (start, current, end); any other origin is refused. For
// example, FileSeek(h, 0, 2) returns the file's size.
Int64 FileSeek(FileHandle h, Int64 offset, int origin) {
  static constexpr DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  if (origin < 0 || origin > 2) {
    Fail(ERROR_INVALID_PARAMETER);
    return -1;
  }
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  if (!::SetFilePointerEx(H(h), distance, &result, kMethod[origin])) {
    FailLast();
    return -1;
  }
  return result.QuadPart;
}

// The file is cut or extended at the current file pointer, so callers position it with FileSeek
// first.
bool FileSetEnd(FileHandle h) {
  if (::SetEndOfFile(H(h))) return true;
  FailLast();
  return false;
}

bool FileFlush(FileHandle h) {
  if (::FlushFileBuffers(H(h))) return true;
  FailLast();
  return false;
}

// Closing kInvalidFile, as returned by a failed FileOpen, does nothing. The CloseHandle result is
// ignored and lastError is left unchanged.
void FileClose(FileHandle h) noexcept {
  if (h != kInvalidFile) ::CloseHandle(H(h));
}

// Any failure of GetFileAttributesW, such as a missing path or denied access, answers false
// without setting lastError.
bool FileExists(const WideString& path) {
  const DWORD a = ::GetFileAttributesW(W(path));
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const WideString& path) {
  const DWORD a = ::GetFileAttributesW(W(path));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const WideString& path) {
  if (::CreateDirectoryW(W(path), nullptr)) return true;
  FailLast();
  return false;
}

bool RemoveDir(const WideString& path) {
  if (::RemoveDirectoryW(W(path))) return true;
  FailLast();
  return false;
}

bool DeleteFile(const WideString& path) {
  if (::DeleteFileW(W(path))) return true;
  FailLast();
  return false;
}

// Without replaceExisting, an existing target makes MoveFileExW fail.
bool RenameFile(const WideString& from, const WideString& to, bool replaceExisting) {
  if (::MoveFileExW(W(from), W(to), replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
  FailLast();
  return false;
}

bool ReplaceFileAtomic(const WideString& from, const WideString& to) {
  // Write-through: the call returns only once the move is on the disk.
  if (::MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  FailLast();
  return false;
}

// When MAX_PATH+1 units are too few, n is the size needed including the terminator, so the buffer
// is regrown and the call repeated. On success n excludes the terminator; for "C:\Temp\", n is 8
// and resize(n) drops the padding.
WideString TempFolder() {
  WideString buffer(MAX_PATH + 1, u'\0');
  DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), W(buffer));
  if (n > buffer.size()) {  // too small: n is the size needed, terminator included
    buffer.assign(n, u'\0');
    n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), W(buffer));
  }
  // The check of n > size after the retry covers the path having grown between the two calls.
  if (n == 0 || n > buffer.size()) {
    FailLast();
    return {};
  }
  buffer.resize(n);
  return buffer;
}

// With a unique value of 0, GetTempFileNameW creates the empty file and writes its name. The
// buffer is cut at the first NUL to drop the padding.
WideString CreateTempFileName(const WideString& folder, const WideString& prefix) {
  WideString buffer(MAX_PATH + 1, u'\0');
  if (::GetTempFileNameW(W(folder), W(prefix), 0, W(buffer)) == 0) {
    FailLast();
    return {};
  }
  buffer.resize(buffer.find(u'\0'));
  return buffer;
}

// GetModuleFileNameW returns the full buffer size when it truncates, so n < size means the whole
// path fit. Otherwise the buffer doubles (260, 520, 1040 units) and the call is tried again.
WideString ExecutablePath() {
  WideString buffer(MAX_PATH, u'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, W(buffer), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      FailLast();
      return {};
    }
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);  // truncated
  }
}

WideString::value_type PathDelimiter() { return u'\\'; }

// ---- locale-aware text ----

int CompareText(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  const DWORD flags = SORT_STRINGSORT | (ignoreCase ? NORM_IGNORECASE : 0);
  const int r = ::CompareStringW(textLocale.load(), flags, reinterpret_cast<const wchar_t*>(a.data()),
                                 CheckedCast<int>(a.size()), reinterpret_cast<const wchar_t*>(b.data()),
                                 CheckedCast<int>(b.size()));
  if (r == 0) {  // only for arguments we never pass
    FailLast();
    RaiseLastOSError();
  }
  return r - CSTR_EQUAL;
}

bool SortKeysBeatCompareText() noexcept { return true; }

// When the key fits in capacity, it is written to out and its byte length returned. Otherwise only
// the length is found, using private buffers, so a call with capacity 0 gives the size to allocate
// before calling again. The result is 0 on other errors.
std::size_t TextSortKey(std::u16string_view text, bool ignoreCase, Byte* out, std::size_t capacity) {
  const DWORD flags = LCMAP_SORTKEY | SORT_STRINGSORT | (ignoreCase ? NORM_IGNORECASE : 0);
  const LCID locale = textLocale.load();
  // An empty length is refused: the empty text is passed as a terminated one.
  const auto* source = text.empty() ? L"" : reinterpret_cast<const wchar_t*>(text.data());
  const int length = text.empty() ? -1 : CheckedCast<int>(text.size());
  // For LCMAP_SORTKEY the destination counts bytes. A key longer than the room fails; its length is then
  // found by making it in growing room of our own (Wine answers no length for an empty destination).
  if (capacity > 0) {
    const int n = ::LCMapStringW(locale, flags, source, length, reinterpret_cast<wchar_t*>(out),
                                 CheckedCast<int>(std::min<std::size_t>(capacity, INT_MAX)));
    if (n > 0) return static_cast<std::size_t>(n);
  }
  // The first try uses the larger of twice capacity and 8 bytes per unit plus 64; for 10 units and
  // capacity 0 that is 144, then 288, 576 and so on. The search stops past INT_MAX/2 so the int
  // cast stays exact.
  for (std::size_t room = std::max<std::size_t>(capacity * 2, 8 * text.size() + 64); room <= INT_MAX / 2; room *= 2) {
    std::vector<Byte> key(room);
    const int n = ::LCMapStringW(locale, flags, source, length, reinterpret_cast<wchar_t*>(key.data()),
                                 static_cast<int>(room));
    if (n > 0) return static_cast<std::size_t>(n);
    // Any error other than a buffer that is too small ends the search, returning 0.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
  }
  return 0;
}

namespace {
// An empty string returns early, because LCMapStringW refuses a zero length. s is replaced only
// when the full length came back; on failure it stays unchanged.
void MapCase(WideString& s, DWORD flag) {
  if (s.empty()) return;
  const int length = CheckedCast<int>(s.size());
  // LCMAP_UPPERCASE / LCMAP_LOWERCASE map one UTF-16 unit to one, so the text is mapped where it lies.
  WideString mapped(s.size(), u'\0');
  const int n = ::LCMapStringW(textLocale.load(), flag, W(s), length, W(mapped), length);
  if (n == length) s.swap(mapped);
}
}  // namespace

void UpperCaseInPlace(WideString& s) { MapCase(s, LCMAP_UPPERCASE); }
void LowerCaseInPlace(WideString& s) { MapCase(s, LCMAP_LOWERCASE); }

// An empty name restores the user default. A name LocaleNameToLCID does not know returns false and
// leaves both the locale and the generation as they were. Choosing the same locale again still
// increments the generation.
bool SetTextLocale(std::string_view bcp47Name) {
  if (bcp47Name.empty()) {
    textLocale.store(LOCALE_USER_DEFAULT);
    textLocaleGeneration.fetch_add(1);
    return true;
  }
  const WideString name = Utf8ToUtf16(bcp47Name);
  const LCID lcid = ::LocaleNameToLCID(W(name), 0);
  if (lcid == 0) return false;
  textLocale.store(lcid);
  textLocaleGeneration.fetch_add(1);
  return true;
}

Cardinal TextLocaleGeneration() noexcept { return textLocaleGeneration.load(); }

std::string TextLocaleName() {
  LCID lcid = textLocale.load();
  // LOCALE_USER_DEFAULT is a pseudo-locale with no name of its own, so it is resolved to the
  // user's actual LCID first.
  if (lcid == LOCALE_USER_DEFAULT) lcid = ::GetUserDefaultLCID();
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {};
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(name));
}

namespace {

// One reading of GetSystemTimes: the idle and the whole processor time of all processors (kernel time
// includes idle time) and this process's own (GetProcessTimes), in 100 ns units, and when it was taken.
struct ProcessorTimes {
  UInt64 idle = 0;
  UInt64 total = 0;
  UInt64 own = 0;
  // tick is in milliseconds from GetTickCount64. Zero in lastProcessorTimes means no reading has
  // been stored yet.
  UInt64 tick = 0;
};

// FILETIME splits one 64-bit count of 100 ns units into two 32-bit halves.
UInt64 FileTimeValue(const FILETIME& t) { return (UInt64{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

bool ReadProcessorTimes(ProcessorTimes& times) {
  FILETIME idle, kernel, user;
  if (!::GetSystemTimes(&idle, &kernel, &user)) return false;
  times.idle = FileTimeValue(idle);
  times.total = FileTimeValue(kernel) + FileTimeValue(user);
  FILETIME created, exited, ownKernel, ownUser;
  // When GetProcessTimes fails, own is 0, so this process's time in that reading is counted as
  // other work.
  times.own = ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &ownKernel, &ownUser)
                  ? FileTimeValue(ownKernel) + FileTimeValue(ownUser)
                  : 0;
  times.tick = ::GetTickCount64();
  return true;
}

// This lock guards lastProcessorTimes, which every calling thread shares. It is held through the
// 15 ms sample, so concurrent callers wait.
std::mutex processorTimesLock;
ProcessorTimes lastProcessorTimes;

}  // namespace

Cardinal FreeProcessorCount() noexcept {
  const Cardinal count = ProcessorCount();
  std::lock_guard guard(processorTimesLock);
  ProcessorTimes now;
  // When the counters cannot be read, every processor counts as free.
  if (!ReadProcessorTimes(now)) return count;
  // The share of idle time over the interval since the previous reading, when that says something about
  // now (between 50 ms and 10 s ago); otherwise over a short sample taken here.
  ProcessorTimes before = lastProcessorTimes;
  const UInt64 age = now.tick - before.tick;
  // A previous reading 3 s old is used as the interval's start. One 20 s old, or none at all,
  // gives way to a fresh 15 ms sample.
  if (before.tick == 0 || age < 50 || age > 10000) {
    before = now;
    ::Sleep(15);
    if (!ReadProcessorTimes(now)) return count;
  }
  lastProcessorTimes = now;
  const UInt64 total = now.total - before.total;
  const UInt64 idle = now.idle - before.idle;
  // This process's own threads (a previous decode's, say) are no other work.
  const UInt64 own = now.own - before.own;
  // An interval with no counted time, or inconsistent counters, counts all processors as free.
  if (total == 0 || idle + own > total) return count;
  // For example, total 800, idle 500 and own 100 give a busy share of 0.25. With 8 processors, 2
  // are busy, and FreeProcessors returns 6.
  const double busyShare = static_cast<double>(total - idle - own) / static_cast<double>(total);
  return FreeProcessors(count, busyShare * count);
}

}  // namespace os

/*
 * Wraps system settings and optional system functions for the skin library. BindOptional and the
 * Kernel() table look functions up by name. A missing library or function leaves a nil pointer,
 * and each routine turns that into its fallback answer. The system's look comes from a replaceable
 * source, so tests can supply their own; without one it comes from the version record and uxtheme.
 * InitSkinSystemRoutines fills the kernel table once, and DoneSkinSystemRoutines empties it so
 * that it can be filled again.
 */
#include "skin/manager/skntSystem.h"

#include "vcl/gui/Win.h"

#include <shellapi.h>

#include <utility>

#include "vcl/gui/Application.h"
#include "vcl/gui/Dialogs.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/TextConv.h"

namespace {

// A function of a system library looked up by name. The library is loaded on first use and kept for
// the process (a library the system maps anyway costs nothing to keep); a missing library or function
// leaves the pointer nil.
template <class F>
F BindOptional(const wchar_t* library, const char* name) {
  // A library already mapped in the process is used as it is; otherwise it is loaded. Neither
  // reference is ever released.
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryW(library);
  if (!module) return nullptr;
  // GetProcAddress gives nil for a missing function, so the caller's pointer is nil.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using IsDebuggerPresentProc = BOOL(WINAPI*)();
using IsWow64ProcessProc = BOOL(WINAPI*)(HANDLE, PBOOL);

// This is process-wide state. Bound guards the binding; Kernel32 holds the reference that
// DoneSkinSystemRoutines frees.
struct TKernelFunctions {
  HMODULE Kernel32 = nullptr;
  IsDebuggerPresentProc IsDebuggerPresent = nullptr;
  IsWow64ProcessProc IsWow64Process = nullptr;
  bool Wow64WithoutComposition = false;
  bool Bound = false;
};

TKernelFunctions& Kernel() {
  static TKernelFunctions functions;
  return functions;
}

using DwmIsCompositionEnabledProc = HRESULT(WINAPI*)(BOOL*);
using DwmSetWindowAttributeProc = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using DwmInvalidateIconicBitmapsProc = HRESULT(WINAPI*)(HWND);

constexpr DWORD kDwmHasIconicBitmap = 10;
constexpr DWORD kDwmForceIconicRepresentation = 7;

bool ReadNonClientMetrics(NONCLIENTMETRICSA& metrics) {
  metrics = {};
  metrics.cbSize = sizeof(metrics);
  return SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != 0;
}

}  // namespace

void InitSkinSystemRoutines() {
  TKernelFunctions& k = Kernel();
  if (k.Bound) return;
  // Bound is set before the binding, so a repeated call returns at once, including when the
  // kernel32 load fails.
  k.Bound = true;
  k.Kernel32 = LoadLibraryW(L"kernel32.dll");
  if (!k.Kernel32) return;
  k.IsDebuggerPresent = reinterpret_cast<IsDebuggerPresentProc>(
      reinterpret_cast<void*>(GetProcAddress(k.Kernel32, "IsDebuggerPresent")));
  k.IsWow64Process = reinterpret_cast<IsWow64ProcessProc>(
      reinterpret_cast<void*>(GetProcAddress(k.Kernel32, "IsWow64Process")));
  // IsWow64 reads the pointer just stored above and does not call back into this function.
  k.Wow64WithoutComposition = IsWow64() && !DesktopCompositionAvailable();
}

void DoneSkinSystemRoutines() {
  TKernelFunctions& k = Kernel();
  if (k.Kernel32) FreeLibrary(k.Kernel32);
  // Clearing Bound lets a later InitSkinSystemRoutines bind again.
  k = TKernelFunctions{};
}

bool GetSystemVersion(OSVERSIONINFOW& info) {
  info = OSVERSIONINFOW{};
  // GetVersionExW requires the record's size field to be set first.
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return GetVersionExW(&info) != FALSE;
#pragma GCC diagnostic pop
}

namespace {

TskSystemLookSource& LookSource() {
  static TskSystemLookSource source;
  return source;
}

}  // namespace

bool AppThemed() {
  using TIsAppThemed = BOOL(WINAPI*)();
  // The function is looked up once, on the first call, through the static's initialisation.
  static const auto isAppThemed = BindOptional<TIsAppThemed>(L"uxtheme.dll", "IsAppThemed");
  return isAppThemed != nullptr && isAppThemed() != FALSE;
}

TskSystemLookSource SetSystemLookSource(TskSystemLookSource source) {
  // The old source is moved out first, so the caller gets it back, or an empty one when none was
  // set.
  TskSystemLookSource previous = std::move(LookSource());
  LookSource() = std::move(source);
  return previous;
}

TskSystemLook SystemLook() {
  // A replacement source answers for the whole look; the system is not asked at all.
  if (LookSource()) return LookSource()();
  OSVERSIONINFOW info{};
  // A failed version read counts as version 6 or later.
  return TskSystemLook{GetSystemVersion(info) && info.dwMajorVersion < 6, AppThemed()};
}

bool WindowsBeforeVersion6() { return SystemLook().BeforeVersion6; }
bool VisualStylesOn() { return SystemLook().VisualStyles; }

bool DebuggerPresent() {
  InitSkinSystemRoutines();
  // A missing function answers true.
  return Kernel().IsDebuggerPresent ? Kernel().IsDebuggerPresent() != 0 : true;
}

bool IsWow64() {
  // Called from InitSkinSystemRoutines itself, so it must not bind again: the pointers are set by then.
  const IsWow64ProcessProc isWow64Process = Kernel().IsWow64Process;
  if (!isWow64Process) return false;
  BOOL wow64 = FALSE;
  // This is true only when the call succeeds and reports WOW64.
  return isWow64Process(GetCurrentProcess(), &wow64) != 0 && wow64 != 0;
}

bool Wow64WithoutComposition() { return Kernel().Wow64WithoutComposition; }

bool DesktopCompositionAvailable() {
  static const auto isEnabled = BindOptional<DwmIsCompositionEnabledProc>(L"dwmapi.dll", "DwmIsCompositionEnabled");
  BOOL enabled = FALSE;
  // Without dwmapi, or when the call fails, the answer is false.
  return isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
}

void SetDwmIconicBitmap(HWND window, bool value) {
  // Without composition, nothing is set or invalidated.
  if (!DesktopCompositionAvailable()) return;
  static const auto setAttribute = BindOptional<DwmSetWindowAttributeProc>(L"dwmapi.dll", "DwmSetWindowAttribute");
  static const auto invalidate =
      BindOptional<DwmInvalidateIconicBitmapsProc>(L"dwmapi.dll", "DwmInvalidateIconicBitmaps");
  if (!setAttribute) return;
  const BOOL flag = value ? TRUE : FALSE;
  // When attribute 10 is refused, attribute 7 is tried with the same flag; its result is not
  // checked.
  if (FAILED(setAttribute(window, kDwmHasIconicBitmap, &flag, sizeof(flag)))) {
    setAttribute(window, kDwmForceIconicRepresentation, &flag, sizeof(flag));
  }
  if (invalidate) invalidate(window);
}

Integer GetCaptionFontHeight() {
  NONCLIENTMETRICSA metrics;
  // The height is passed on as the metrics give it; 0 means the metrics could not be read.
  return ReadNonClientMetrics(metrics) ? metrics.lfCaptionFont.lfHeight : 0;
}

HFONT CreateCaptionFont() {
  NONCLIENTMETRICSA metrics;
  return ReadNonClientMetrics(metrics) ? CreateFontIndirectA(&metrics.lfCaptionFont) : nullptr;
}

bool GetMinMaxAnimation() {
  ANIMATIONINFO info{};
  info.cbSize = sizeof(info);
  // The answer is true only when the setting was read and the minimize animation is on.
  return SystemParametersInfoW(SPI_GETANIMATION, sizeof(info), &info, 0) != 0 && info.iMinAnimate != 0;
}

void SetMinMaxAnimation(bool value) {
  ANIMATIONINFO info{};
  info.cbSize = sizeof(info);
  info.iMinAnimate = value ? 1 : 0;
  // The result of the system call is ignored.
  SystemParametersInfoW(SPI_SETANIMATION, sizeof(info), &info, 0);
}

TMessage MakeMessageRecord(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT result) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  m.Result = result;
  return m;
}

TskBgInfo MakeBgInfoFromBitmap(TBitmap* bitmap, Integer x, Integer y) {
  TskBgInfo info;
  info.Bitmap = bitmap;
  info.OffsetX = x;
  info.OffsetY = y;
  // The colour is the skin's transparent key colour.
  info.Color = 0xFF00FF;
  info.IsBitmap = true;
  return info;
}

void ShowSkinError(const AnsiString& text) { MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0); }

void WaitProcessingMessages(Cardinal milliseconds) {
  // Unsigned differences stay right when the tick count wraps around.
  const DWORD start = GetTickCount();
  // Unsigned subtraction handles a wrap of the tick count. For example, with start 0xFFFFFF00 and
  // now 0x00000010, the difference is 0x110, which is 272 ms. Sleep(1) yields between message
  // batches.
  while (GetTickCount() - start < milliseconds) {
    Application->ProcessMessages();
    Sleep(1);
  }
}

AnsiString AppPath() { return ExtractFilePath(Application->ExeName()); }

std::unique_ptr<TIcon> GetFileIcon(const AnsiString& fileName, UINT flags) {
  if (!FileExists(fileName)) return nullptr;
  // The name is held in code page 1250 and converted to UTF-16 for the wide shell call.
  const WideString wide = Cp1250ToUtf16(fileName);
  SHFILEINFOW info{};
  if (SHGetFileInfoW(reinterpret_cast<const wchar_t*>(wide.c_str()), 0, &info, sizeof(info), flags | SHGFI_ICON) == 0 ||
      !info.hIcon) {
    return nullptr;
  }
  auto icon = std::make_unique<TIcon>();
  icon->SetHandle(info.hIcon);
  // An icon with no image gives nil; the unique_ptr then destroys the TIcon.
  if (icon->Empty()) return nullptr;
  return icon;
}

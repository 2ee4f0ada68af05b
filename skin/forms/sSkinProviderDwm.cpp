/*
 * Wraps the desktop window manager's entries and the provider's task bar pictures. The entries are
 * bound by name from DWMAPI.DLL into one shared record, and each call does nothing, or reports
 * failure, where the library or an entry is absent. The provider's thumbnail and live preview
 * answers take the picture saved by a minimise animation if there is one, else the frame cache
 * widened to the whole window by CopyCacheBmp, and send it while the animation state is marked as
 * making an iconic bitmap. Layered-window helpers put a picture or an alpha onto a window, and
 * CreateAnimForm uses them to stand a topmost, inactive copy of a window's current look over it.
 */
#include "skin/forms/sSkinProviderDwm.h"

#include <cmath>
#include <memory>

#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sFormAnimation.h"
#include "skin/forms/sMinTimer.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/WindowDC.h"

// Windows 6 (Vista) brought composition; earlier systems have no DWMAPI entries worth calling.
bool WindowsSixOrLater() {
  // A failing version query counts as an older system, so every DWM helper that asks this stays
  // idle.
  OSVERSIONINFOW info;
  return GetSystemVersion(info) && info.dwMajorVersion >= 6;
}

namespace {

template <class F>
bool Bind(F& entry, const char* name) {
  // An entry bound once is kept; otherwise it is looked up on each call, and stays null (false)
  // while the library or the name is missing.
  if (entry != nullptr) return true;
  if (HMODULE module = LoadDwmApi()) entry = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return entry != nullptr;
}

// The platform's DWM_BLURBEHIND record.
struct TskBlurBehind {
  DWORD Flags = 0;
  BOOL Enable = FALSE;
  HRGN Region = nullptr;
  BOOL TransitionOnMaximized = FALSE;
};


// The picture a thumbnail or a live preview shows: the one saved by a minimise with the animation,
// else the cache (fromCache then set).
TBitmap* IconicSource(const TsSkinProvider& provider, bool& fromCache) {
  if (TskMinTimer* timer = provider.AnimState().MinTimer(); timer != nullptr && timer->SavedImage) {
    fromCache = false;
    return timer->SavedImage.get();
  }
  fromCache = true;
  return provider.FramePainter().Picture();
}

void StretchInto(TBitmap& source, TBitmap& target) {
  GdiFlush();
  StretchBitmap(PixelViewOf(source), PixelViewOf(target), sfTriangle);
}

void MakeOpaque(TBitmap& bitmap) {
  SetBitmapRectAlpha(PixelViewOf(bitmap), TRect{0, 0, bitmap.Width(), bitmap.Height()}, 255, false);
}

}  // namespace

TskDwmEntries& DwmEntries() {
  static TskDwmEntries entries;
  return entries;
}

HMODULE LoadDwmApi() {
  // The library is loaded once, on the first call; a null result is kept as well, so a system
  // without it is not asked again.
  static const HMODULE module = LoadLibraryW(L"DWMAPI.DLL");
  return module;
}

bool AeroIsEnabled() {
  if (!WindowsSixOrLater() || !Bind(DwmEntries().IsCompositionEnabled, "DwmIsCompositionEnabled")) return false;
  BOOL enabled = FALSE;
  return SUCCEEDED(DwmEntries().IsCompositionEnabled(&enabled)) && enabled != FALSE;
}

HRESULT CallDwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) {
  TskDwmEntries& dwm = DwmEntries();
  if (!Bind(dwm.SetWindowAttribute, "DwmSetWindowAttribute")) return E_NOTIMPL;
  // EnableBlurBehind never binds its own entry, so blur behind only works once some attribute call
  // has bound it here.
  Bind(dwm.EnableBlurBehindWindow, "DwmEnableBlurBehindWindow");
  return dwm.SetWindowAttribute(window, attribute, value, size);
}

void DisableDwmTransitions(HWND window, bool flag) {
  if (!AeroIsEnabled()) return;
  constexpr DWORD kTransitionsForceDisabled = 3;
  const BOOL value = flag ? TRUE : FALSE;
  CallDwmSetWindowAttribute(window, kTransitionsForceDisabled, &value, sizeof(value));
}

HRESULT EnableBlurBehind(HWND window, bool enable, HRGN region) {
  TskDwmEntries& dwm = DwmEntries();
  // An unbound entry counts as success with nothing done.
  if (LoadDwmApi() == nullptr || dwm.EnableBlurBehindWindow == nullptr) return S_OK;
  TskBlurBehind blur;
  blur.Flags = region != nullptr ? 3 : 1;  // enable, and the region when there is one
  blur.Enable = enable ? TRUE : FALSE;
  blur.Region = region;
  return dwm.EnableBlurBehindWindow(window, &blur);
}

void InvalidateIconicBitmaps(HWND window) {
  if (!WindowsSixOrLater() || !Bind(DwmEntries().InvalidateIconicBitmaps, "DwmInvalidateIconicBitmaps")) return;
  DwmEntries().InvalidateIconicBitmaps(window);
}

bool TsSkinProvider::SendIconicThumbnail(HWND window, Integer maxWidth, Integer maxHeight) {
  if (!WindowsSixOrLater() || maxWidth <= 0 || maxHeight <= 0) return false;
  TskDwmEntries& dwm = DwmEntries();
  if (!Bind(dwm.SetIconicThumbnail, "DwmSetIconicThumbnail")) return false;
  bool fromCache = true;
  TBitmap* source = IconicSource(*this, fromCache);
  // The resampler needs two pixels each way.
  if (source == nullptr || source->Width() < 2 || source->Height() < 2) return false;
  // Example: limits 200x100 and a 400x300 source give 2 > 1.33, so the width shrinks to
  // round(100*400/300) = 133 and the height stays 100; limits 100x200 give 0.5 < 1.33, so the
  // height becomes round(100*300/400) = 75.
  const double sw = source->Width(), sh = source->Height();
  Integer w = maxWidth, h = maxHeight;
  if (static_cast<double>(w) / h > sw / sh) {
    w = static_cast<Integer>(std::lround(h * sw / sh));
  } else {
    h = static_cast<Integer>(std::lround(w * sh / sw));
  }
  // A very wide or very tall source with a small limit can still round one side to zero.
  if (w <= 0 || h <= 0) return false;
  // The flag is cleared again on each return that follows its setting.
  anim_.SetIconicBitmap(true);
  std::unique_ptr<TBitmap> thumbnail = NewAnimBitmap(w, h);
  StretchInto(*source, *thumbnail);
  // If this first send fails, no whole-window picture is made.
  if (FAILED(dwm.SetIconicThumbnail(window, thumbnail->Handle(), 0))) {
    anim_.SetIconicBitmap(false);
    return false;
  }
  if (fromCache) {
    // The cache holds the frame only: the whole picture with the child controls follows.
    if (std::unique_ptr<TBitmap> whole = CopyCacheBmp(false)) {
      StretchInto(*whole, *thumbnail);
      dwm.SetIconicThumbnail(window, thumbnail->Handle(), 0);
    }
    painter_->ShowThroughBorderWindow(false);
  }
  anim_.SetIconicBitmap(false);
  return true;
}

bool TsSkinProvider::SendIconicLivePreview(HWND window) {
  TskDwmEntries& dwm = DwmEntries();
  if (!WindowsSixOrLater() || !Bind(dwm.SetIconicLivePreviewBitmap, "DwmSetIconicLivePreviewBitmap")) return false;
  bool fromCache = true;
  TBitmap* source = IconicSource(*this, fromCache);
  if (source == nullptr || source->Width() <= 0 || source->Height() <= 0) return false;
  anim_.SetIconicBitmap(true);
  std::unique_ptr<TBitmap> whole;
  if (fromCache) {
    whole = CopyCacheBmp(false);
    // When the whole picture cannot be made, the cache itself is sent.
    if (whole != nullptr) source = whole.get();
  }
  POINT offset{0, 0};
  constexpr DWORD kDisplayFrame = 1;  // DWM_SIT_DISPLAYFRAME
  const bool done = SUCCEEDED(dwm.SetIconicLivePreviewBitmap(window, source->Handle(), &offset, kDisplayFrame));
  if (fromCache) painter_->ShowThroughBorderWindow(false);
  anim_.SetIconicBitmap(false);
  return done;
}

void SetLayeredImage(HWND window, TBitmap* bitmap, Byte alpha, const TPoint* position) {
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  // UpdateLayeredWindow only works on a layered window, so the style is added when it is missing.
  if ((exStyle & WS_EX_LAYERED) == 0) SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  std::unique_ptr<TBitmap> blank;
  RECT bounds{};
  GetWindowRect(window, &bounds);
  // With no picture, a transparent bitmap of the window's size is sent, which hides the window's
  // content.
  if (bitmap == nullptr) {
    blank = std::make_unique<TBitmap>();
    blank->SetPixelFormat(pf32bit);
    blank->SetSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
    // Fully transparent: the window shows nothing until a picture comes.
    FillBitmapRectArgb(PixelViewOf(*blank), TRect{0, 0, blank->Width(), blank->Height()}, 0, 0);
    bitmap = blank.get();
  }
  TUpdateLayeredWindow update = UpdateLayeredWindowFunction();
  // With no such function the window stays layered but its picture is unchanged.
  if (update == nullptr) return;
  POINT at{bounds.left, bounds.top};
  // By default the window keeps its place; a given position moves it together with the new
  // picture.
  if (position != nullptr) at = POINT{position->X, position->Y};
  SIZE size{bitmap->Width(), bitmap->Height()};
  POINT source{0, 0};
  // The constant alpha scales the picture's own per-pixel alpha, so 255 shows the picture as it
  // is.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  const TWindowDC screenDC(nullptr);
  const HDC screen = screenDC.Handle();
  update(window, screen, &at, &size, bitmap->Canvas().Handle(), &source, 0, &blend, ULW_ALPHA);
}

void SetWindowAlpha(HWND window, Byte alpha) {
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if ((exStyle & WS_EX_LAYERED) == 0) SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  // With no such procedure only the style changes.
  if (SetLayeredWindowAttributesProc != nullptr) SetLayeredWindowAttributesProc(window, 0, alpha, LWA_ALPHA);
}

HWND FindTaskbarWindow() { return FindWindowW(L"Shell_TrayWnd", nullptr); }

std::unique_ptr<TForm> CreateAnimForm(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const Integer width = bounds.right - bounds.left;
  const Integer height = bounds.bottom - bounds.top;
  auto picture = std::make_unique<TBitmap>();
  picture->SetPixelFormat(pf32bit);
  picture->SetSize(width, height);
  const TWindowDC sourceDC(window, TWindowDC::Whole);
  const HDC source = sourceDC.Handle();
  // The copy includes the window's frame, since the device context covers the whole window.
  BitBlt(picture->Canvas().Handle(), 0, 0, width, height, source, 0, 0, SRCCOPY);
  // BitBlt leaves the alpha bytes as GDI wrote them; with per-pixel blending a zero alpha would
  // make the copy invisible, so every pixel is set to 255.
  MakeOpaque(*picture);

  auto form = std::unique_ptr<TForm>(New<TForm>(nullptr));
  form->SetTag(-98);
  form->SetBorderStyle(bsNone);
  form->SetBounds(bounds.left, bounds.top, width, height);
  const HWND anim = form->Handle();
  // A tool window gets no task bar button, and a window that does not activate leaves the focus
  // with the window it covers.
  SetWindowLongPtrW(anim, GWL_EXSTYLE, GetWindowLongPtrW(anim, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  const TPoint at{bounds.left, bounds.top};
  SetLayeredImage(anim, picture.get(), 255, &at);
  // The copy stays above other windows until the caller destroys the returned form.
  SetWindowPos(anim, HWND_TOPMOST, bounds.left, bounds.top, width, height, SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  ShowWindow(anim, SW_SHOWNOACTIVATE);
  return form;
}

std::unique_ptr<TBitmap> TsSkinProvider::CopyCacheBmp(bool freeCache) {
  TBitmap* cache = painter_->Picture();
  if (cache == nullptr || form_ == nullptr) return nullptr;
  std::unique_ptr<TBitmap> picture;
  if (extBorder_ != nullptr) {
    // The picture holds the shadow around the form: the shadow and the frame keep their alpha, the
    // form's client (with its child controls) is opaque at its place in the picture.
    picture = FormAnimationImage(*this);
    if (picture == nullptr) return nullptr;
  } else {
    picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(cache->Width(), cache->Height());
    PaintWindowImage(*picture, form_, 0, 0);
    MakeOpaque(*picture);  // no extended border window: the whole picture is the form
  }
  // The cache is freed only after a picture was made; the early returns keep it even when
  // freeCache is true.
  if (freeCache) painter_->FreePicture();
  return picture;
}

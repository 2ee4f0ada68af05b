/*
 * Skins status bars and size grips. A status bar is painted whole from a cache bitmap of the
 * entire window. PrepareCache builds the cache: RebuildWindowBg lays down the background, then
 * each panel adds its mask or divider and then its owner-drawn content or text. Erase and print
 * copy the cache into the DC, and a non-client paint copies only its border strips. A size grip
 * draws the skin's grip glyph over its parent's background in a bitmap and blits that, and it
 * always answers hit tests as the bottom-right corner.
 */
#include "skin/adapters/skSBBarWnd.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "skin/adapters/skSBBarGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/StatusBar.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/TextConv.h"
#include "vcl/rtl/TryFinally.h"

// ---- status bar ----

TskStatusBarWnd::TskStatusBarWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                                 TsCommonData* data)
    : TskMainWnd(window, repaint, SectionOrDefault(section, "STATUSBAR"), manager, data) {
  // A host that is not a TStatusBar leaves statusBar_ nil: then the frame, owner drawing and
  // non-simple texts are skipped.
  if (SkinData != nullptr) statusBar_ = dynamic_cast<TStatusBar*>(SkinData->HostControl);
}

// The bar's message table, for a skinned bar; what no row handles goes to TskMainWnd.
void TskStatusBarWnd::AnswerMessage(TskMessageReply& reply) {
  using S = TskStatusBarWnd;
  static constexpr TskRouteEntry<S> kTable[] = {
      {WM_PAINT, Route<&S::OnPaint>},
      {WM_ERASEBKGND, Route<&S::OnEraseBkgnd, UnpackDC>},
      {WM_PRINT, Route<&S::OnPrint, UnpackDC>},
      {WM_NCPAINT, Route<&S::OnNCPaint>},
      {WM_SIZE, Inherited<TskMainWnd, AfterDefault<&S::AfterSize>>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, StateSkinned());
}

// The bar is painted whole in the erase that BeginPaint sends.
void TskStatusBarWnd::OnPaint(TskMessageReply& reply) {
  // Invalidating the whole client with erase makes the erase inside BeginPaint cover the full bar,
  // not just the update region.
  InvalidateRect(Window, nullptr, TRUE);
  const TPaintScope scope(Window);
  reply.Answer(0);
}

void TskStatusBarWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  PaintStatusBar(erase.DC, true);
  // Answering 1 tells Windows the background is already drawn.
  reply.Answer(1);
}

void TskStatusBarWnd::OnPrint(const TskDCArgs& print, TskMessageReply& reply) {
  // WM_PRINT's DC is taken as a whole-window DC, so the cache lands at its origin.
  PaintStatusBar(print.DC, false);
  reply.Answer(1);
}

void TskStatusBarWnd::OnNCPaint(TskMessageReply& reply) {
  // During an animation the frame is left alone; answering 0 keeps the default non-client painting
  // from running.
  if (!SkinSession().InAnimationProcess()) PaintStatusFrame(nullptr);
  reply.Answer(0);
}

// Invalidating the whole bar after the default sizing makes the next erase rebuild the cache at
// the new width.
void TskStatusBarWnd::AfterSize() { RedrawWindow(Window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE); }

void TskStatusBarWnd::PaintStatusBar(HDC given, bool clientDc) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TWindowDC windowDC(Window, given, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  // Without a DC nothing is painted, and the cache is not touched either.
  if (dc == nullptr) return;
  PrepareCache();
  // The cache is the whole window's; a client DC starts at the client area's place in it.
  const TRect client = given != nullptr && clientDc ? ClientRectInWindow(Window) : TRect{};
  // For example, with the client area at (2,2) in the window, the blit starts at (-2,-2), so
  // window pixel (2,2) lands at client (0,0).
  BitBlt(dc, -client.Left, -client.Top, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskStatusBarWnd::PaintStatusFrame(HDC given) {
  if (statusBar_ == nullptr || statusBar_->BorderWidth() <= 0) return;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TWindowDC windowDC(Window, given, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // The cache is rebuilt only when it is marked dirty or missing. The strips are copied only from
  // a cache of the current width.
  if (SkinData->BackgroundDirty || SkinData->CacheBitmap == nullptr) PrepareCache();
  if (SkinData->CacheBitmap != nullptr && SkinData->CacheBitmap->Width() == WndSize.X)
    CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0,
                    statusBar_->BorderWidth());
}

void TskStatusBarWnd::PrepareCache() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  // BackgroundDirty stays true unless the panels were painted onto a cache of the current width,
  // so the next frame paint rebuilds the cache.
  SkinData->BackgroundDirty = true;
  RebuildWindowBg(SkinData, Window, false);
  if (SkinData->CacheBitmap == nullptr || SkinData->CacheBitmap->Width() != WndSize.X) return;
  PaintPanels();
  SkinData->BackgroundDirty = false;
}

void TskStatusBarWnd::PaintPanels() {
  const bool simple = SendMessageW(Window, SB_ISSIMPLE, 0, 0) != 0;
  if (simple) {
    // In simple mode one panel with index -1 covers the window inset by one pixel; a 200×20 bar
    // gives {0,1,199,19}.
    PaintPanel(-1, TRect{0, 1, WndSize.X - 1, WndSize.Y - 1}, true, true);
    return;
  }
  // The part count comes from the control itself, so it also works for bars that are not
  // TStatusBar.
  const auto parts = static_cast<Integer>(SendMessageW(Window, SB_GETPARTS, 0, 0));
  // The parts' rects are the client area's; the cache is the window's.
  const TRect client = ClientRectInWindow(Window);
  for (Integer i = 0; i < parts; ++i) {
    RECT r{};
    SendMessageW(Window, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    // For example, a client left/top of 2 turns part {0,0,100,18} into {2,2,102,20}; the inset
    // then passes {3,3,101,19}.
    OffsetRect(&r, client.Left, client.Top);
    PaintPanel(i, TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, false, i == parts - 1);
  }
}

void TskStatusBarWnd::PaintPanel(Integer index, const TRect& rect, bool simple, bool last) {
  // Without a valid skin section the cache keeps only its background.
  if (SkinManager == nullptr || !SkinManager->IsValidSkinIndex(SkinData->SectionIndex)) return;
  const TsSkinManager& manager = *SkinManager;
  TBitmap& cache = *SkinData->CacheBitmap;
  const TsPixelView view = PixelViewOf(cache);
  const Integer panelMask = manager.GetMaskIndex(SkinData->SectionIndex, SkinData->SkinSection(), "STATUSPANELMASK");
  // A panel mask takes precedence over a divider. In simple mode the mask spans the whole window
  // rather than the panel rect.
  if (manager.IsValidMaskIndex(panelMask)) {
    const TsMaskData& mask = manager.ma[static_cast<size_t>(panelMask)];
    PaintMaskImage(view, simple ? TRect{0, 0, WndSize.X, WndSize.Y} : rect, 0, mask, SkinPixelsOf(manager).ImageOf(mask),
                   TsBgPixels{});
  } else if (!simple && !last) {
    const Integer divider = manager.GetSkinIndex("DIVIDER");
    if (manager.IsValidSkinIndex(divider)) {
      const Integer border = manager.gd[static_cast<size_t>(divider)].BorderMask;
      const bool hasMask = manager.IsValidMaskIndex(border);
      // The width comes from the divider's border mask margins, or from StatusDividerWidth(0, 0)
      // when the divider has no mask.
      const Integer width = hasMask ? StatusDividerWidth(manager.ma[static_cast<size_t>(border)].WL,
                                                         manager.ma[static_cast<size_t>(border)].WR)
                                    : StatusDividerWidth(0, 0);
      TsBgPixels background;
      background.Bitmap = view;  // the section already in the cache shows through the divider
      // The divider hugs the panel's right edge and spans the window's height minus one pixel at
      // the top and bottom.
      const TRect place{rect.Right - width, 1, rect.Right, WndSize.Y - 1};
      PaintSectionInState(manager, divider, "DIVIDER", view, place, background, TPoint{place.Left, place.Top}, 0);
    }
  }
  // Only this bar's own psOwnerDraw panels with a handler set are drawn by the application, and
  // the handler's drawing replaces the text.
  if (statusBar_ != nullptr && !simple && index >= 0 && index < statusBar_->PanelCount() &&
      statusBar_->Panels(index).Style == psOwnerDraw && statusBar_->OnDrawPanel) {
    // The application draws the panel straight into the cache.
    TCanvas& barCanvas = statusBar_->Canvas();
    const HDC previous = barCanvas.HandleAllocated() ? barCanvas.Handle() : nullptr;
    barCanvas.SetHandle(cache.Canvas().Handle());
    TryFinally([&] { statusBar_->OnDrawPanel(statusBar_, &statusBar_->Panels(index), rect); },
               [&] { barCanvas.SetHandle(previous); });
    return;
  }
  const AnsiString text = PanelText(index, simple);
  if (text.empty()) return;
  TCanvas& canvas = cache.Canvas();
  AssignWindowFont(canvas, Window);
  canvas.Brush().SetStyle(bsClear);
  // Continuing the example, a rect of {3,3,101,19} gives a text rect of {6,4,96,17}, so the text
  // is shortened to fit 90 pixels.
  TRect textRect{rect.Left + 1 + 2, rect.Top + 1, rect.Right - 1 - 4, rect.Bottom - 1 - 1};
  const AnsiString shown = ShortenTextToWidth(canvas, text, textRect.Width());
  const bool ownPanel = statusBar_ != nullptr && !simple && index >= 0 && index < statusBar_->PanelCount();
  // A panel of this bar uses its own alignment; the simple part and foreign bars use left
  // alignment.
  const UINT flags = ControlTextFlags(statusBar_, ownPanel ? statusBar_->Panels(index).Alignment : taLeftJustify) |
                     DT_SINGLELINE | DT_VCENTER;
  DrawControlText(canvas, shown, true, false, *SkinData, flags, textRect);
}

AnsiString TskStatusBarWnd::PanelText(Integer index, bool simple) {
  // A bar with no parts has no text.
  if (SendMessageW(Window, SB_GETPARTS, 0, 0) == 0) return {};
  if (simple) {
    // The simple part's own text: WM_GETTEXT answers with the first part's, which simple mode hides,
    // while a simple bar answers part 0 with its simple part (some bars refuse the simple part's id).
    const auto length = LOWORD(SendMessageW(Window, SB_GETTEXTLENGTHW, 0, 0));
    if (length == 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(Window, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    // The buffer has room for the terminator, then it is trimmed to the LOWORD length.
    text.resize(length);
    return Utf16ToCp1250(text);
  }
  // A foreign bar's texts are its own to draw.
  if (statusBar_ == nullptr) return {};
  // A bar with no Panels shows its SimpleText in every part.
  if (statusBar_->PanelCount() == 0) return statusBar_->SimpleText();
  return index >= 0 && index < statusBar_->PanelCount() ? statusBar_->Panels(index).Text : AnsiString();
}

// ---- size grip ----

// The grip's message table, for a skinned grip; what no row handles goes to TskMainWnd.
void TskSizerWnd::AnswerMessage(TskMessageReply& reply) {
  using S = TskSizerWnd;
  static constexpr TskRouteEntry<S> kTable[] = {
      {WM_PAINT, Route<&S::OnPaint>},
      {WM_ERASEBKGND, AnswerOne<S>},
      {WM_NCPAINT, AnswerOne<S>},
      {WM_NCHITTEST, Inherited<TskMainWnd, AfterDefault<&S::AfterHitTest>>},
  };
  // The table runs unless the skin is off. Erase and non-client paint are answered with 1, so
  // nothing default-drawn shows under the glyph.
  RouteOrInherit<TskMainWnd>(kTable, reply, !SkinOff());
}

void TskSizerWnd::OnPaint(TskMessageReply& reply) {
  Paint();
  reply.Answer(0);
}

// The grip sizes the window from every point; the mouse over it is no control's hot state.
void TskSizerWnd::AfterHitTest(TskMessageReply& inherited) {
  // The active control is cleared only when the grip is enabled and is the default manager's
  // active window. HTBOTTOMRIGHT replaces whatever the default hit test answered.
  if (IsWindowEnabled(Window))
    if (TsSkinManager* manager = TsSkinManager::DefaultManager(); manager != nullptr && manager->ActiveWindow() == Window)
      manager->SetActiveControl(static_cast<HWND>(nullptr));
  inherited.Answer(HTBOTTOMRIGHT);
}

void TskSizerWnd::Paint() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TPaintScope scope(Window);
  const Integer grip = SkinManager->ConstData.GripImage;
  const TPoint size = SkinGlyphSize(*SkinManager, grip);
  // With an empty glyph or a zero-sized window nothing is drawn, though the paint scope still
  // validates the window.
  if (size.X > 0 && size.Y > 0 && WndSize.X > 0 && WndSize.Y > 0) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(WndSize.X, WndSize.Y);
    const TsPixelView view = PixelViewOf(bitmap);
    // The parent's background under the grip's position is filled in first, so the glyph's
    // transparent parts show the parent.
    FillWithParentBg(view, Window, WndPos);
    PaintSkinGlyph(*SkinManager, grip, view, GripOrigin(WndSize.X, WndSize.Y, size.X, size.Y), 0);
    if (const TWindowDC dc(Window); dc.Handle() != nullptr)
      BitBlt(dc.Handle(), 0, 0, WndSize.X, WndSize.Y, bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
  }
}

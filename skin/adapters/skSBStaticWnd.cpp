#include "skin/adapters/skSBStaticWnd.h"

#include <windows.h>

#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sSkinText.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

namespace {

constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

}  // namespace

// The static's message table, for plain text; what no row handles goes to TskMainWnd. A hidden
// static is left to its own procedure.
void TskStaticWnd::AnswerMessage(TskMessageReply& reply) {
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(Window, GWL_EXSTYLE);
  using S = TskStaticWnd;
  static constexpr TskRouteEntry<S> kTable[] = {
      {WM_PAINT, Route<&S::OnPaint, UnpackDC>},
      {WM_PRINT, Route<&S::Paint, UnpackDC>},
      {WM_ERASEBKGND, Route<&S::OnEraseBkgnd>},
      {WM_NCPAINT, Consume<S>},
      {WM_MOVE, Route<&S::OnMoveOrEnable>},
      {WM_ENABLE, Route<&S::OnMoveOrEnable>},
      {WM_SETTEXT, Route<&S::OnSetText>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, (style & WS_TABSTOP) == 0 && (exStyle & WS_EX_STATICEDGE) == 0);
}

bool TskStaticWnd::Shown() const { return IsWindowVisible(Window) != FALSE; }

void TskStaticWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  const TPaintScope scope(Window);
  // The window's DC covers the whole window, as the cache does; a DC given in wParam (from WM_PRINT)
  // is painted into instead.
  if (Shown() && scope.Handle() != nullptr) Paint(paint);
  reply.Answer(0);
}

bool TskStaticWnd::OnEraseBkgnd(TskMessageReply& reply) {
  if (!Shown()) return false;
  reply.Answer(1);
  return true;
}

// The static's own procedure moves or enables it; the adapter paints it at once from a new picture.
bool TskStaticWnd::OnMoveOrEnable(TskMessageReply& reply) {
  if (!Shown() || SkinData == nullptr) return false;
  SkinData->BackgroundDirty = true;
  reply.CallDefault();
  RedrawWindow(Window, nullptr, nullptr, kRedrawNow);
  return true;
}

// The new text is taken without painting in between, then painted from a new picture.
bool TskStaticWnd::OnSetText(TskMessageReply& reply) {
  if (!Shown() || SkinData == nullptr) return false;
  SendMessageW(Window, WM_SETREDRAW, 0, 0);
  reply.CallDefault();
  ReadWindowText();
  SkinData->BackgroundDirty = true;
  SendMessageW(Window, WM_SETREDRAW, 1, 0);
  RedrawWindow(Window, nullptr, nullptr, kRedrawNow);
  return true;
}

void TskStaticWnd::Paint(const TskDCArgs& paint) {
  if (SkinData == nullptr) return;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TWindowDC windowDC(Window, paint.DC, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  SkinData->BackgroundDirty = true;
  SkinData->InitCacheBmp();
  if (SkinData->CacheBitmap->Width() != WndSize.X || SkinData->CacheBitmap->Height() != WndSize.Y)
    SkinData->CacheBitmap->SetSize(WndSize.X, WndSize.Y);
  RebuildWindowBg(SkinData, Window, false);
  if (DrawCaption())
    BitBlt(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
  RestoreDC(dc, saved);
}

bool TskStaticWnd::DrawCaption() {
  if (WindowText.empty()) return true;
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  canvas.Brush().SetStyle(bsClear);
  const TRect rect{0, 0, WndSize.X, WndSize.Y};
  AssignSystemFont(canvas, 5);
  UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP;
  if ((GetWindowLongPtrW(Window, GWL_STYLE) & SS_NOPREFIX) != 0) flags |= DT_NOPREFIX;
  const LONG_PTR exStyle = GetWindowLongPtrW(Window, GWL_EXSTYLE);
  if ((exStyle & WS_EX_RIGHT) != 0) flags |= DT_RIGHT;
  if ((exStyle & WS_EX_RTLREADING) != 0) flags |= DT_RTLREADING;
  DrawControlText(canvas, WindowText, true, false, *SkinData, flags, rect);
  return true;
}

#include "skin/adapters/skSBPictureWnd.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "skin/adapters/skSBSmallGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sSkinText.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Dib32.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

namespace {

constexpr UINT kRedrawNow = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;

// A 32-bit bitmap whose alpha bytes are not all 0 (one with all 0 is an opaque picture).
bool HasAlpha(HBITMAP bitmap, const BITMAP& info) {
  const TWindowDC screen(nullptr);
  const std::vector<Cardinal> pixels = ReadDib32Pixels(screen.Handle(), bitmap, info);
  return std::any_of(pixels.begin(), pixels.end(), [](Cardinal p) { return (p >> 24) != 0; });
}

}  // namespace

// ---- links ----

// The link's message table; what no row handles goes to TskStaticWnd, as does every message of a
// link with a static edge.
void TskLinkWnd::AnswerMessage(TskMessageReply& reply) {
  using L = TskLinkWnd;
  static constexpr TskRouteEntry<L> kTable[] = {
      {WM_MOVE, Route<&L::OnMove>},
      {WM_SETTEXT, Route<&L::OnSetText>},
      {WM_PAINT, Route<&L::OnPaint>},
      {WM_ERASEBKGND, Route<&L::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Consume<L>},
  };
  const bool edged = (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_STATICEDGE) != 0;
  RouteOrInherit<TskStaticWnd>(kTable, reply, !edged && SkinData != nullptr);
}

void TskLinkWnd::OnMove(TskMessageReply& reply) {
  SkinData->BackgroundDirty = true;
  reply.CallDefault();
  RedrawWindow(Window, nullptr, nullptr, kRedrawNow);
}

void TskLinkWnd::OnSetText(TskMessageReply& reply) {
  reply.CallDefault();
  ReadWindowText();
  SkinData->BackgroundDirty = true;
  RedrawWindow(Window, nullptr, nullptr, kRedrawNow);
}

// The text is drawn with the background (on erase).
void TskLinkWnd::OnPaint(TskMessageReply& reply) {
  const TPaintScope scope(Window);
  reply.Answer(0);
}

bool TskLinkWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  if (!IsWindowVisible(Window)) return false;
  Paint(erase);
  reply.Answer(1);
  return true;
}

bool TskLinkWnd::DrawCaption() {
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  canvas.Brush().SetStyle(bsClear);
  AssignSystemFont(canvas, 5);
  const TFontStyles plain = canvas.Font().Style();
  const TFontStyles underlined = plain + TFontStyles{fsUnderline};
  const TRect rect{0, 0, WndSize.X + 4, WndSize.Y};
  const std::vector<TskLinkRun> runs = LinkRuns(WindowText);
  const AnsiString shown = LinkDisplayText(WindowText);
  if (runs.size() > 1 && canvas.TextWidth(shown) <= rect.Width()) {
    // On one line: each run at its place, only the links underlined; the runs' characters stand where
    // they measure, so that each run ends where the next one starts.
    Integer x = rect.Left;
    for (const TskLinkRun& run : runs) {
      canvas.Font().SetStyle(run.Link ? underlined : plain);
      DrawControlText(canvas, run.Text, true, false, *SkinData, DT_SINGLELINE | DT_NOCLIP | kDtMeasuredPlaces,
                      TRect{x, rect.Top, rect.Right, rect.Bottom});
      x += canvas.TextWidth(run.Text);
    }
  } else {
    // Wrapped, the text's lines are the system's to break: underlined where it is all a link.
    canvas.Font().SetStyle(runs.size() == 1 && runs.front().Link ? underlined : plain);
    DrawControlText(canvas, shown, true, false, *SkinData, DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP, rect);
  }
  canvas.Font().SetStyle(plain);
  return true;
}

// ---- pictures ----

TskIconWnd::TskIconWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                       TsCommonData* data)
    : TskStaticWnd(window, repaint, section, manager, data),
      isBitmap_((GetWindowLongPtrW(window, GWL_STYLE) & 3) != SS_ICON) {}

bool TskIconWnd::DrawCaption() {
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  if (!isBitmap_) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(Window, STM_GETICON, 0, 0));
    if (icon == nullptr) return false;
    DrawIconEx(canvas.Handle(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    return true;
  }
  // Asked again at each paint: the application may have put another bitmap in and deleted this one.
  const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(Window, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
    return false;
  const HDC source = CreateCompatibleDC(canvas.Handle());
  const HGDIOBJ old = SelectObject(source, bitmap);
  const Integer w = std::min<Integer>(info.bmWidth, WndSize.X), h = std::min<Integer>(info.bmHeight, WndSize.Y);
  if (info.bmBitsPixel == 32 && HasAlpha(bitmap, info)) {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(canvas.Handle(), 0, 0, w, h, source, 0, 0, w, h, blend);
  } else {
    BitBlt(canvas.Handle(), 0, 0, w, h, source, 0, 0, SRCCOPY);
  }
  SelectObject(source, old);
  DeleteDC(source);
  return true;
}

#include "vcl/gui/HintWindow.h"

#include <algorithm>

#include "vcl/gui/Application.h"
#include "vcl/gui/Screen.h"
#include "vcl/rtl/TextConv.h"

namespace {
constexpr UINT kTextFlags = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
constexpr Integer kBorder = 1;  // WS_BORDER
// Blank pixels (at least) between the ink of the text and the border, on each side.
constexpr Integer kSideMargin = 4, kTopMargin = 2, kBottomMargin = 2;

// How far the ink of the text's letters reaches past the cells that DrawText measures: an accent
// above the font's ascent, a tail below its descent, a bearing past a letter's advance at the left or
// the right (a j or an f). Taken over every letter, so that any of them may end a line.
struct TInkOverhang {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
};

TInkOverhang InkOverhang(HDC dc, const WideString& text) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  TInkOverhang o;
  for (const char16_t ch : text) {
    if (ch == u' ' || ch == u'\r' || ch == u'\n' || ch == u'\t') continue;
    GLYPHMETRICS glyph{};
    // A font without outlines (a bitmap font) answers nothing: its letters stay inside their cells.
    if (GetGlyphOutlineW(dc, ch, GGO_METRICS, &glyph, 0, nullptr, &identity) == GDI_ERROR) continue;
    const Integer inkLeft = glyph.gmptGlyphOrigin.x;
    const Integer inkRight = inkLeft + static_cast<Integer>(glyph.gmBlackBoxX);
    const Integer inkTop = glyph.gmptGlyphOrigin.y;  // above the baseline
    const Integer inkBottom = static_cast<Integer>(glyph.gmBlackBoxY) - inkTop;  // below it
    o.Left = std::max(o.Left, -inkLeft);
    o.Right = std::max(o.Right, inkRight - glyph.gmCellIncX);
    o.Top = std::max(o.Top, inkTop - static_cast<Integer>(metrics.tmAscent));
    o.Bottom = std::max(o.Bottom, inkBottom - static_cast<Integer>(metrics.tmDescent));
  }
  return o;
}
}  // namespace

AnsiString GetShortHint(const AnsiString& hint) {
  const std::size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

AnsiString GetLongHint(const AnsiString& hint) {
  const std::size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  InitVisible(false);
  InitParentFont(false);
  SetColor(clInfoBk);
  if (Screen != nullptr) SetFont(Screen->HintFont());
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = Application != nullptr ? Application->Handle() : nullptr;
  params.WindowClass.style |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(Integer maxWidth, const AnsiString& hint) {
  const WideString text = Cp1250ToUtf16(hint);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font().Handle());
  RECT r{0, 0, maxWidth, 0};
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &r,
            kTextFlags | DT_CALCRECT);
  const TInkOverhang ink = InkOverhang(dc, text);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The text's lines at the font's full height and whatever ink leaves their cells, inside the
  // one-pixel border and the margins that Paint leaves around it.
  return Rect(0, 0, r.right + ink.Left + ink.Right + 2 * kBorder + 2 * kSideMargin,
              r.bottom + ink.Top + ink.Bottom + 2 * kBorder + kTopMargin + kBottomMargin);
}

void THintWindow::ActivateHint(const TRect& rect, const AnsiString& hint) {
  SetText(hint);
  HWND window = Handle();
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  SetWindowPos(window, HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
  Update();
}

void THintWindow::ReleaseHandle() {
  if (HandleAllocated()) DestroyHandle();
}

bool THintWindow::IsHintShowing() const {
  return HandleAllocated() && IsWindowVisible(const_cast<THintWindow*>(this)->Handle());
}

void THintWindow::Paint() {
  Canvas().Font().SetColor(Screen != nullptr ? Screen->HintFont().Color() : clInfoText);
  Canvas().Brush().SetStyle(bsClear);
  const WideString text = Cp1250ToUtf16(Text());
  HDC dc = Canvas().Handle();
  const int saved = SaveDC(dc);
  SelectObject(dc, Canvas().Font().Handle());
  const TInkOverhang ink = InkOverhang(dc, text);
  TRect r = ClientRect();
  r.Left += kSideMargin + ink.Left;
  r.Top += kTopMargin + ink.Top;
  RECT rc = ToRECT(r);
  SetTextColor(dc, ColorToRGB(Canvas().Font().Color()));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &rc, kTextFlags);
  RestoreDC(dc, saved);
}

void THintWindow::WndProc(TMessage& message) {
  if (message.Msg == WM_NCHITTEST) {
    message.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::WndProc(message);
}

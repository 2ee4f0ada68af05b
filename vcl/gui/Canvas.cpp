/*
 * Wraps a device context for drawing, selecting the font, brush and pen into it lazily, only when
 * an operation needs them, and tracking each with a valid flag. When one of those objects changes,
 * its stock counterpart is put back into the DC and its flag is cleared, so the next RequiredState
 * selects the new handle. DeselectHandles does the same for all three before the DC is swapped or
 * the canvas is destroyed. Handle makes the DC on first use through CreateHandle. Text comes in as
 * code page 1250 strings and is drawn through the wide-character API.
 */
#include "vcl/gui/Canvas.h"

#include "vcl/gui/Graphic.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/TextConv.h"

namespace {
// Lets the wide-character API read the WideString's characters in place, without copying them.
const wchar_t* Wide(const WideString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Reserves the full size first, so converting the points takes a single allocation.
std::vector<POINT> ToPOINTs(const std::vector<TPoint>& points) {
  std::vector<POINT> pts;
  pts.reserve(points.size());
  for (const TPoint& p : points) pts.push_back(ToPOINT(p));
  return pts;
}
}  // namespace

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
  // The lambdas capture this, which holds because the canvas owns the font, brush and pen and
  // destroys them with itself.
  font_->OnChange = [this](TObject*) { FontChanged(); };
  brush_->OnChange = [this](TObject*) { BrushChanged(); };
  pen_->OnChange = [this](TObject*) { PenChanged(); };
}

TCanvas::~TCanvas() {
  // The DC belongs to whoever gave it (or to the derived canvas, which released it already); only the
  // canvas's own objects are taken out of it.
  try {
    DeselectHandles();
  } catch (...) {
  }
}

HDC TCanvas::Handle() {
  if (dc_ == nullptr) CreateHandle();
  // CreateHandle may leave dc_ nil; throwing here keeps every caller from drawing on a nil DC.
  if (dc_ == nullptr) throw EInvalidOperation("Canvas does not allow drawing");
  return dc_;
}

void TCanvas::SetHandle(HDC dc) {
  // Setting the same DC again keeps the current selections and their flags.
  if (dc == dc_) return;
  // Puts the stock objects back into the old DC before leaving it, and clears the flags so the new
  // DC gets the objects selected afresh.
  DeselectHandles();
  dc_ = dc;
  fontValid_ = penValid_ = brushValid_ = false;
}

void TCanvas::DeselectHandles() {
  // The DC is only touched when something was selected into it; the stock objects free ours from
  // the DC so they can be changed or deleted.
  if (dc_ != nullptr && (fontValid_ || penValid_ || brushValid_)) {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(HOLLOW_BRUSH));
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  }
  fontValid_ = penValid_ = brushValid_ = false;
}

void TCanvas::FontChanged() {
  if (fontValid_ && dc_ != nullptr) SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  fontValid_ = false;
}

void TCanvas::PenChanged() {
  if (penValid_ && dc_ != nullptr) SelectObject(dc_, GetStockObject(BLACK_PEN));
  penValid_ = false;
}

void TCanvas::BrushChanged() {
  if (brushValid_ && dc_ != nullptr) SelectObject(dc_, GetStockObject(HOLLOW_BRUSH));
  brushValid_ = false;
}

// Selects only what is asked for and not yet valid. For example, needs = Font | Brush selects the
// font and its text colour, then the brush with its background colour and mode, and leaves the pen
// alone.
void TCanvas::RequiredState(int needs) {
  HDC dc = Handle();
  if ((needs & static_cast<int>(Need::Font)) && !fontValid_) {
    SelectObject(dc, font_->Handle());
    SetTextColor(dc, ColorToRGB(font_->Color()));
    fontValid_ = true;
  }
  if ((needs & static_cast<int>(Need::Pen)) && !penValid_) {
    SelectObject(dc, pen_->Handle());
    SetROP2(dc, pen_->Rop2());
    penValid_ = true;
  }
  if ((needs & static_cast<int>(Need::Brush)) && !brushValid_) {
    SelectObject(dc, brush_->Handle());
    SetBkColor(dc, ColorToRGB(brush_->Color()));
    // With a clear brush, text and hatch backgrounds are left unpainted.
    SetBkMode(dc, brush_->Style() == bsClear ? TRANSPARENT : OPAQUE);
    brushValid_ = true;
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

// MoveTo only moves the current position, so it raises no change notification.
void TCanvas::MoveTo(Integer x, Integer y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(Integer x, Integer y) {
  Drawing(kPenAndBrush, [&] { ::LineTo(dc_, x, y); });
}

TPoint TCanvas::PenPos() {
  POINT p{};
  GetCurrentPositionEx(Handle(), &p);
  return FromPOINT(p);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  const std::vector<POINT> pts = ToPOINTs(points);
  Drawing(kPenAndBrush, [&] { ::Polyline(dc_, pts.data(), static_cast<int>(pts.size())); });
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  const std::vector<POINT> pts = ToPOINTs(points);
  Drawing(kPenAndBrush, [&] { ::Polygon(dc_, pts.data(), static_cast<int>(pts.size())); });
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  Drawing(kPenAndBrush, [&] { ::Rectangle(dc_, x1, y1, x2, y2); });
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  Drawing(kPenAndBrush, [&] { ::Ellipse(dc_, x1, y1, x2, y2); });
}

void TCanvas::FillRect(const TRect& r) {
  const RECT rc = ToRECT(r);
  Drawing(static_cast<int>(Need::Brush), [&] { ::FillRect(dc_, &rc, brush_->Handle()); });
}

void TCanvas::FrameRect(const TRect& r) {
  const RECT rc = ToRECT(r);
  Drawing(static_cast<int>(Need::Brush), [&] { ::FrameRect(dc_, &rc, brush_->Handle()); });
}

void TCanvas::DrawFocusRect(const TRect& r) {
  const RECT rc = ToRECT(r);
  Drawing(static_cast<int>(Need::Brush), [&] { ::DrawFocusRect(dc_, &rc); });
}

void TCanvas::TextOut(Integer x, Integer y, const AnsiString& text) {
  const WideString w = Cp1250ToUtf16(text);
  Drawing(kFontAndBrush, [&] {
    ExtTextOutW(dc_, x, y, 0, nullptr, Wide(w), static_cast<UINT>(w.size()), nullptr);
    // Leaves the current position at the end of the text, as the next TextOut continues from
    // there.
    MoveToEx(dc_, x + TextWidth(text), y, nullptr);
  });
}

void TCanvas::TextRect(const TRect& r, Integer x, Integer y, const AnsiString& text) {
  const WideString w = Cp1250ToUtf16(text);
  const RECT rc = ToRECT(r);
  Drawing(kFontAndBrush, [&] {
    // Unless the brush is clear, ETO_OPAQUE fills the whole clip rectangle with the background
    // colour before drawing the text.
    const UINT options = ETO_CLIPPED | (brush_->Style() != bsClear ? ETO_OPAQUE : 0);
    ExtTextOutW(dc_, x, y, options, &rc, Wide(w), static_cast<UINT>(w.size()), nullptr);
  });
}

TPoint TCanvas::TextExtent(const AnsiString& text) {
  const WideString w = Cp1250ToUtf16(text);
  RequiredState(static_cast<int>(Need::Font));
  SIZE size{};
  GetTextExtentPoint32W(dc_, Wide(w), static_cast<int>(w.size()), &size);
  return TPoint{static_cast<Integer>(size.cx), static_cast<Integer>(size.cy)};
}

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  // Bounds gives the graphic's natural size at (x, y); for example, a 32x16 graphic drawn at (10,
  // 20) fills 10,20 to 42,36.
  Drawing(static_cast<int>(Need::Brush), [&] { graphic->Draw(*this, Bounds(x, y, graphic->Width(), graphic->Height())); });
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  Drawing(static_cast<int>(Need::Brush), [&] { graphic->Draw(*this, r); });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect) {
  Changing();
  RequiredState(static_cast<int>(Need::Brush));
  // Both canvases must have their DCs ready, because StretchBlt reads source.dc_ directly.
  source.RequiredState(static_cast<int>(Need::Brush));
  // COLORONCOLOR drops rows and columns when shrinking instead of merging them, which keeps
  // colours exact.
  SetStretchBltMode(dc_, COLORONCOLOR);
  StretchBlt(dc_, dest.Left, dest.Top, dest.Width(), dest.Height(), source.dc_, srcRect.Left, srcRect.Top,
             srcRect.Width(), srcRect.Height(), copyMode_);
  Changed();
}

TColor TCanvas::Pixels(Integer x, Integer y) { return static_cast<TColor>(GetPixel(Handle(), x, y)); }

void TCanvas::SetPixels(Integer x, Integer y, TColor color) {
  Changing();
  SetPixel(Handle(), x, y, ColorToRGB(color));
  Changed();
}

TRect TCanvas::ClipRect() {
  RECT r{};
  GetClipBox(Handle(), &r);
  return FromRECT(r);
}

/*
 * Draws a push button with a glyph and a caption by itself. CreateParams and the BM_SETSTYLE hook
 * keep the owner-draw style, WndProc sends the reflected draw request to DrawItem, and DrawItem
 * paints the frame, the glyph, the caption and the focus rectangle. Each property setter stores
 * its value and calls Changed, which invalidates the window so the next paint uses it.
 */
#include "vcl/gui/BitBtn.h"

#include <algorithm>

#include "vcl/rtl/TextConv.h"

namespace {

// The glyph and the caption as one block along one direction of the button (extent long): at the
// margin on the glyph's side, or centred when the margin is negative. Gives each one's start.
void PlaceAlong(Integer extent, Integer glyph, Integer text, Integer spacing, Integer margin, bool glyphFirst,
                Integer& glyphStart, Integer& textStart) {
  // Example: extent 75, glyph 16, text 40, spacing 4, margin -1 gives a block of 60 starting at 7.
  // With the glyph first the glyph sits at 7 and the text at 27; with the glyph last the text sits
  // at 7 and the glyph at 51. A margin of 5 with the glyph last starts the block at 75-5-60 = 10.
  const Integer block = glyph + spacing + text;
  const Integer start = margin >= 0 ? (glyphFirst ? margin : extent - margin - block) : (extent - block) / 2;
  glyphStart = glyphFirst ? start : start + text + spacing;
  textStart = glyphFirst ? start + glyph + spacing : start;
}

}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {}

void TBitBtn::CreateParams(TCreateParams& params) {
  TButton::CreateParams(params);
  // The low four style bits hold the button kind; they are swapped for BS_OWNERDRAW so that
  // Windows asks for drawing and draws nothing itself.
  params.Style = (params.Style & ~0xFu) | BS_OWNERDRAW;
}

void TBitBtn::Changed() {
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TBitBtn::SetGlyph(const TBitmap& value) {
  glyph_->Assign(&value);
  Changed();
}

void TBitBtn::SetNumGlyphs(Integer value) {
  // The glyph holds its images side by side, and DrawItem divides its width by this count, so the
  // count is kept between 1 and 4.
  numGlyphs_ = std::clamp<Integer>(value, 1, 4);
  Changed();
}

void TBitBtn::SetLayout(TButtonLayout value) {
  layout_ = value;
  Changed();
}

void TBitBtn::SetMargin(Integer value) {
  // Any negative margin becomes -1, which PlaceAlong takes as centring.
  margin_ = std::max<Integer>(-1, value);
  Changed();
}

void TBitBtn::SetSpacing(Integer value) {
  spacing_ = value;
  Changed();
}

void TBitBtn::WndProc(TMessage& message) {
  if (message.Msg == CN_BASE + WM_DRAWITEM) {
    if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)) DrawItem(*item);
    // Result 1 marks the request as handled, and the base class never sees it.
    message.Result = 1;
    return;
  }
  // The button keeps drawing itself when it becomes (or stops being) the default one.
  if (message.Msg == BM_SETSTYLE) message.WParam = (message.WParam & ~WPARAM{0xF}) | BS_OWNERDRAW;
  TButton::WndProc(message);
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0u));
  // A pressed button moves its content one pixel right and down.
  const Integer shift = pressed ? 1 : 0;
  const Integer width = rect.right - rect.left, height = rect.bottom - rect.top;

  const std::u16string text = Cp1250ToUtf16(Caption());
  // The font is selected before measuring, so the caption's size matches the font it is drawn in.
  const HGDIOBJ oldFont = SelectObject(dc, Font().Handle());
  RECT textRect{0, 0, width, 0};
  if (!text.empty())
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &textRect,
              DT_CALCRECT | DT_SINGLELINE);
  const Integer tw = text.empty() ? 0 : textRect.right, th = text.empty() ? 0 : textRect.bottom;
  const Integer gw = glyph_->Empty() ? 0 : glyph_->Width() / numGlyphs_, gh = glyph_->Empty() ? 0 : glyph_->Height();
  // Spacing counts only when both glyph and caption are there, so a lone glyph or caption is
  // centred exactly.
  const Integer s = gw > 0 && tw > 0 ? spacing_ : 0;
  // The glyph and the caption as one block, centred (or at the margin) along the layout's direction.
  Integer gx = 0, gy = 0, tx = 0, ty = 0;
  if (layout_ == blGlyphLeft || layout_ == blGlyphRight) {
    PlaceAlong(width, gw, tw, s, margin_, layout_ == blGlyphLeft, gx, tx);
    gy = (height - gh) / 2;
    ty = (height - th) / 2;
  } else {
    PlaceAlong(height, gh, th, s, margin_, layout_ == blGlyphTop, gy, ty);
    gx = (width - gw) / 2;
    tx = (width - tw) / 2;
  }
  if (gw > 0) {
    // The second image is the disabled one; a glyph with a single image is drawn as it is when the
    // button is disabled.
    const Integer image = !enabled && numGlyphs_ > 1 ? 1 : 0;
    const HDC glyphDc = glyph_->Canvas().Handle();
    // The glyph's bottom-left pixel is taken as its transparent colour.
    const COLORREF key = GetPixel(glyphDc, 0, gh - 1);
    TransparentBlt(dc, gx + shift, gy + shift, gw, gh, glyphDc, image * gw, 0, gw, gh, key);
  }
  if (tw > 0) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT r{tx + shift, ty + shift, tx + shift + tw, ty + shift + th};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &r, DT_SINGLELINE);
  }
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3};
    DrawFocusRect(dc, &focus);
  }
  // The font that was selected before is put back into the DC.
  SelectObject(dc, oldFont);
}

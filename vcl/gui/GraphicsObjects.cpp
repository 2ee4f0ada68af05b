/*
 * Wraps GDI fonts, brushes and pens. Each keeps its properties in props_ and creates its GDI
 * handle on the first Handle() call, caching it through TGraphicsObject. A setter that really
 * changes a property calls Changed, which drops the cached handle and fires OnChange, so the next
 * Handle() builds a new object. The old handle is deleted only after OnChange has run. Stock
 * objects are cached as not owned and are never deleted.
 */
#include "vcl/gui/GraphicsObjects.h"

#include <algorithm>
#include <cwchar>

#include "vcl/rtl/TextConv.h"

TGraphicsObject::~TGraphicsObject() {
  if (handle_ != nullptr && owned_) DeleteObject(handle_);
}

void TGraphicsObject::Changed() {
  // The handle is cleared before OnChange, so a listener that calls Handle() gets a fresh object.
  // The old handle is freed by DeleteLater's destructor as Changed returns, even if OnChange
  // throws.
  HGDIOBJ old = handle_;
  const bool owned = owned_;
  handle_ = nullptr;
  owned_ = false;
  // A canvas that has the old handle selected puts a stock object in its place from OnChange; only
  // then can the handle be deleted.
  struct DeleteLater {
    HGDIOBJ h;
    bool owned;
    ~DeleteLater() {
      if (h != nullptr && owned) DeleteObject(h);
    }
  } deleteLater{old, owned};
  if (OnChange) OnChange(this);
}

void TGraphicsObject::SetCachedHandle(HGDIOBJ handle, bool owned) {
  handle_ = handle;
  owned_ = owned;
}

// ---- TFont ----

TFont::TFont() = default;

Integer TFont::PixelsPerInch() {
  // The vertical DPI is read once per process from the screen DC; 96 is used when there is no DC
  // or the value is not positive.
  static const Integer ppi = [] {
    HDC dc = GetDC(nullptr);
    const int value = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != nullptr) ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
  }();
  return ppi;
}

void TFont::SetName(const AnsiString& value) {
  // An empty name is ignored and the previous face is kept.
  if (value == props_.name || value.empty()) return;
  props_.name = value;
  Changed();
}

void TFont::SetHeight(Integer value) {
  if (value == props_.height) return;
  props_.height = value;
  Changed();
}

// A negative height is the character height in pixels. At 96 ppi, height -13 gives MulDiv(13, 72,
// 96) = 10 points, and SetSize(8) stores -MulDiv(8, 96, 72) = -11; MulDiv rounds.
Integer TFont::Size() const { return MulDiv(-props_.height, 72, PixelsPerInch()); }

void TFont::SetSize(Integer value) { SetHeight(-MulDiv(value, PixelsPerInch(), 72)); }

void TFont::SetStyle(TFontStyles value) {
  if (value == props_.style) return;
  props_.style = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == props_.color) return;
  props_.color = value;
  Changed();
}

void TFont::SetCharset(Byte value) {
  if (value == props_.charset) return;
  props_.charset = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == props_.pitch) return;
  props_.pitch = value;
  Changed();
}

HFONT TFont::Handle() {
  if (CachedHandle() == nullptr) {
    LOGFONTW lf{};
    lf.lfHeight = props_.height;
    lf.lfWeight = props_.style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = props_.style.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = props_.style.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = props_.style.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = props_.charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily =
        props_.pitch == fpVariable ? VARIABLE_PITCH : props_.pitch == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
    const WideString face = Cp1250ToUtf16(props_.name);
    // The face name is cut to LF_FACESIZE - 1 characters so the terminator fits.
    const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
    HFONT font = CreateFontIndirectW(&lf);
    // If creation fails, the stock GUI font is used and cached as not owned. Any font actually
    // created is owned.
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SetCachedHandle(font, font != GetStockObject(DEFAULT_GUI_FONT));
  }
  return static_cast<HFONT>(CachedHandle());
}

void TFont::SetHandle(HFONT font) {
  LOGFONTW lf{};
  // A null or unreadable handle leaves the font unchanged. The handle itself is not kept: its
  // properties are copied, and Changed makes the next Handle() create a font of its own.
  if (font == nullptr || GetObjectW(font, sizeof(lf), &lf) == 0) return;
  props_.name = Utf16ToCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(lf.lfFaceName),
                                                   std::wcslen(lf.lfFaceName)));
  props_.height = lf.lfHeight;
  props_.style = TFontStyles{};
  // Only weights of at least FW_BOLD count as bold, so a lighter semibold font reads back as
  // normal.
  if (lf.lfWeight >= FW_BOLD) props_.style.Include(fsBold);
  if (lf.lfItalic) props_.style.Include(fsItalic);
  if (lf.lfUnderline) props_.style.Include(fsUnderline);
  if (lf.lfStrikeOut) props_.style.Include(fsStrikeOut);
  props_.charset = lf.lfCharSet;
  // The low two bits of lfPitchAndFamily hold the pitch.
  const int pitch = lf.lfPitchAndFamily & 3;
  props_.pitch = pitch == VARIABLE_PITCH ? fpVariable : pitch == FIXED_PITCH ? fpFixed : fpDefault;
  Changed();
}

void TFont::Assign(const TPersistent* source) {
  // Copies all properties at once and announces a single change.
  if (const TFont* other = SourceToCopy<TGraphicsObject>(*this, source)) {
    props_ = other->props_;
    Changed();
  }
}

// ---- TBrush ----

void TBrush::SetColor(TColor value) {
  // Setting a colour on a clear brush also makes it solid, and counts as a change even when the
  // colour stays the same.
  if (value == props_.color && props_.style != bsClear) return;
  props_.color = value;
  if (props_.style == bsClear) props_.style = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == props_.style) return;
  props_.style = value;
  Changed();
}

HBRUSH TBrush::Handle() {
  if (CachedHandle() == nullptr) {
    // Hatch pattern for each TBrushStyle value, read only for styles other than clear and solid.
    static constexpr int kHatch[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS,
                                     HS_DIAGCROSS};
    HBRUSH brush;
    bool owned = true;
    if (props_.style == bsClear) {
      // A clear brush is the stock NULL_BRUSH and is not owned.
      brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      owned = false;
    } else if (props_.style == bsSolid) {
      brush = CreateSolidBrush(ColorToRGB(props_.color));
    } else {
      brush = CreateHatchBrush(kHatch[props_.style], ColorToRGB(props_.color));
    }
    SetCachedHandle(brush, owned);
  }
  return static_cast<HBRUSH>(CachedHandle());
}

void TBrush::Assign(const TPersistent* source) {
  if (const TBrush* other = SourceToCopy<TGraphicsObject>(*this, source)) {
    props_ = other->props_;
    Changed();
  }
}

// ---- TPen ----

void TPen::SetColor(TColor value) {
  if (value == props_.color) return;
  props_.color = value;
  Changed();
}

void TPen::SetWidth(Integer value) {
  // Negative widths are ignored.
  if (value < 0 || value == props_.width) return;
  props_.width = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == props_.style) return;
  props_.style = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == props_.mode) return;
  props_.mode = value;
  Changed();
}

// Maps the pen mode to the raster operation for SetROP2, indexed by TPenMode value.
int TPen::Rop2() const {
  static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,       R2_NOT,          R2_COPYPEN,   R2_NOTCOPYPEN,
                                  R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,  R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,    R2_NOTXORPEN};
  return kRop2[props_.mode];
}

HPEN TPen::Handle() {
  if (CachedHandle() == nullptr) {
    static constexpr int kStyle[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    // Every pen is created and owned. If CreatePen returns null, the cache stays empty and the
    // next Handle() tries again.
    HPEN pen = CreatePen(kStyle[props_.style], props_.width, ColorToRGB(props_.color));
    SetCachedHandle(pen, true);
  }
  return static_cast<HPEN>(CachedHandle());
}

void TPen::Assign(const TPersistent* source) {
  if (const TPen* other = SourceToCopy<TGraphicsObject>(*this, source)) {
    props_ = other->props_;
    Changed();
  }
}

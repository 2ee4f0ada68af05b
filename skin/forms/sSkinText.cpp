/*
 * Draws the text of skinned controls and sections with GDI after converting the AnsiString from
 * code page 1250 to UTF-16. Text is drawn with DrawTextW, or with ExtTextOutW at measured
 * character places, optionally over contours in the section's contour colours, inside a saved DC
 * that is restored afterwards. DrawControlTextEx takes its section from a control's common data,
 * possibly its parent's, and can add a glow to the control's cache bitmap; DrawSectionTextEx takes
 * a given section. A glow is drawn by rendering the text black on a white 8-bit mask, blurring it
 * and applying it in the glow colour, and the caller's mask can be reused.
 */
#include "skin/forms/sSkinText.h"

#include <vector>

#include "skin/forms/sCommonData.h"
#include "skin/forms/sTextFit.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sColorShift.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Control.h"
#include "vcl/gui/GraphicControl.h"
#include "vcl/rtl/TextConv.h"

namespace {

// The system colours of the emboss of disabled text, taken by number: 20 the 3-D highlight, 16 the
// 3-D shadow.
constexpr Integer kEmbossLight = static_cast<Integer>(0xFF000014u);
constexpr Integer kEmbossShadow = static_cast<Integer>(0xFF000010u);

// The kinds whose text follows their parent's font section (check boxes and the group box).
bool FollowsParentFont(Integer kind) { return kind == 32 || kind == 33 || kind == 74; }

TRect Moved(const TRect& r, Integer dx, Integer dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// One line at the places the font's metrics give each character (kDtMeasuredPlaces).
void DrawAtMeasuredPlaces(HDC dc, const WideString& text, const RECT& r, UINT format) {
  const auto chars = reinterpret_cast<LPCWSTR>(text.c_str());
  const int count = static_cast<int>(text.size());
  std::vector<INT> ends(text.size()), advances(text.size());
  SIZE size{};
  // ends receives the running widths of the prefixes, and each advance is the difference between
  // neighbours; for example, ends 7, 14, 18 give advances 7, 7, 4. If measuring fails, nothing is
  // drawn.
  if (!GetTextExtentExPointW(dc, chars, count, 0, nullptr, ends.data(), &size)) return;
  for (size_t i = 0; i < text.size(); ++i) advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
  // Of the format flags only DT_NOCLIP is read here: the text starts at the rectangle's top-left
  // and is clipped to it unless DT_NOCLIP is set.
  ExtTextOutW(dc, r.left, r.top, (format & DT_NOCLIP) != 0 ? 0 : ETO_CLIPPED, &r, chars, static_cast<UINT>(count),
              advances.data());
}

void DrawIn(HDC dc, const WideString& text, const TRect& rect, UINT format, Integer color) {
  // The DC's text colour is set on every call and left as set, so each call passes its own colour.
  SetTextColor(dc, ColorToRGB(static_cast<TColor>(color)));
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if ((format & kDtMeasuredPlaces) != 0) {
    DrawAtMeasuredPlaces(dc, text, r, format);
    return;
  }
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &r, format);
}

// The four contours in the order left, top, right, bottom, each one pixel out; -1 draws none.
void DrawContours(HDC dc, const WideString& text, const TRect& rect, UINT format, const TsStateValues& state,
                  Integer (*shift)(const TsCommonData*, Integer), const TsCommonData* data) {
  const struct {
    Integer color, dx, dy;
  } sides[] = {{state.ContourLeft, -1, 0}, {state.ContourTop, 0, -1}, {state.ContourRight, 1, 0},
               {state.ContourBottom, 0, 1}};
  // Sides whose colour is clNoContour are skipped; the caller draws the main text afterwards, over
  // the contours.
  for (const auto& side : sides)
    if (side.color != clNoContour) DrawIn(dc, text, Moved(rect, side.dx, side.dy), format, shift(data, side.color));
}

Integer Shifted(const TsCommonData* data, Integer color) {
  // Without common data the colour is unchanged; otherwise the hue shift is applied first, then
  // the saturation shift.
  return data == nullptr ? color : ChangeColorSaturation(ChangeColorHue(data->HueShift, color), data->SaturationShift);
}

// Saves the DC and selects the canvas's font for the drawing (the canvas selects it lazily); restores
// the DC on every path.
class TTextDC {
 public:
  // The DC is saved before anything is selected, so the restore also undoes the font, background
  // mode, text colour and any clip set while the object lives.
  TTextDC(TCanvas& canvas) : dc_(canvas.Handle()), saved_(SaveDC(dc_)) {
    SelectObject(dc_, canvas.Font().Handle());
    SetBkMode(dc_, TRANSPARENT);
  }
  ~TTextDC() { RestoreDC(dc_, saved_); }
  TTextDC(const TTextDC&) = delete;
  TTextDC& operator=(const TTextDC&) = delete;
  HDC Handle() const { return dc_; }

 private:
  HDC dc_;
  int saved_;
};

TsByteView ByteViewOf(TBitmap& bitmap) {
  if (bitmap.Empty() || bitmap.PixelFormat() != pf8bit) return {};
  auto* top = static_cast<Byte*>(bitmap.ScanLine(0));
  std::ptrdiff_t stride = bitmap.ScanLineSize();
  // The row stride is taken from the distance between the first two rows, which is negative for a
  // bottom-up bitmap; a single row falls back to ScanLineSize.
  if (bitmap.Height() > 1) stride = static_cast<Byte*>(bitmap.ScanLine(1)) - top;
  return TsByteView{top, bitmap.Width(), bitmap.Height(), stride};
}

}  // namespace

Integer DrawTextStr(HDC dc, const AnsiString& text, TRect& rect, UINT format) {
  // Empty text returns 0 without drawing; otherwise rect receives the rectangle DrawTextW leaves,
  // for example the measured one with DT_CALCRECT.
  if (text.empty()) return 0;
  const WideString w = Cp1250ToUtf16(text);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  const int height = DrawTextW(dc, reinterpret_cast<LPCWSTR>(w.c_str()), static_cast<int>(w.size()), &r, format);
  rect = TRect{r.left, r.top, r.right, r.bottom};
  return height;
}

TPoint TextExtentStr(HDC dc, const AnsiString& text) {
  const WideString w = Cp1250ToUtf16(text);
  SIZE size{};
  // A failed measurement gives (0, 0).
  if (!GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(w.c_str()), static_cast<int>(w.size()), &size)) return {};
  return TPoint{size.cx, size.cy};
}

AnsiString ShortenTextToWidth(TCanvas& canvas, const AnsiString& text, Integer width) {
  return ShortenTextToWidth(text, width, [&](const AnsiString& t) { return canvas.TextWidth(t); });
}

void DrawControlTextEx(TCanvas& canvas, const AnsiString& text, bool enabled, bool hot, TsCommonData& data,
                       UINT format, const TRect& rect) {
  if (text.empty()) return;
  TsSkinManager* manager = data.GetSkinManager();
  // The underline is this caption's only: the font's style comes back afterwards, or later text on
  // the same canvas would stay underlined.
  const TFontStyles style = canvas.Font().Style();
  // The underline applies only to a hot control whose section is the WEBBUTTON section.
  const bool web = hot && manager != nullptr && data.SectionIndex >= 0 &&
                   data.SectionIndex == manager->GetSkinIndex("WEBBUTTON");
  if (web) canvas.Font().SetStyle(style + TFontStyles{fsUnderline});
  struct TRestoreStyle {
    TCanvas& canvas;
    TFontStyles style;
    bool active;
    // The destructor restores the style on every return path below.
    ~TRestoreStyle() {
      if (active) canvas.Font().SetStyle(style);
    }
  } restoreStyle{canvas, style, web};

  const WideString w = Cp1250ToUtf16(text);
  TTextDC dc(canvas);
  // The clip lasts until the TTextDC restores the DC at the end of the function.
  IntersectClipRect(dc.Handle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
  const Integer fontColor = static_cast<Integer>(canvas.Font().Color());
  if (!data.Skinned() || data.CustomFont) {
    if (enabled) {
      DrawIn(dc.Handle(), w, rect, format, fontColor);
    } else {
      // Disabled unskinned text is embossed: the highlight copy one pixel right and down, then the
      // shadow copy at the place itself.
      DrawIn(dc.Handle(), w, Moved(rect, 1, 1), format, kEmbossLight);
      DrawIn(dc.Handle(), w, rect, format, kEmbossShadow);
    }
    return;
  }
  const Integer s = hot ? 1 : 0;
  Integer section = data.SectionIndex;
  TControl* host = data.HostControl;
  // Check boxes, the group box and graphic controls that use the parent's font take the parent's
  // section when their own section is transparent in the current state.
  if (host != nullptr && (FollowsParentFont(data.ControlKind) || dynamic_cast<TGraphicControl*>(host) != nullptr) &&
      host->ParentFont() && host->Parent() != nullptr &&
      manager->gd[static_cast<size_t>(section)].Props[static_cast<size_t>(s)].Transparency > 0)
    section = ParentSectionIndex(host, data.SectionIndex, *manager, 0);
  if (!manager->IsValidSkinIndex(section)) {
    DrawIn(dc.Handle(), w, rect, format, fontColor);
    return;
  }
  const TsGeneralData& gd = manager->gd[static_cast<size_t>(section)];
  const TsGenState& state = gd.Props[static_cast<size_t>(SectionPaintState(gd, s))];
  if (data.CacheBitmap && !data.CacheBitmap->Empty() && state.GlowSize != 0) {
    std::unique_ptr<TBitmap> mask;
    // The glow goes onto the cache bitmap through a mask made afresh for each call; the
    // measured-places flag is cleared, since the mask is drawn with the plain path.
    DrawTextOnBitmap(*data.CacheBitmap, text, rect, mask, Shifted(&data, state.GlowColor), state.GlowSize, gsAllSides,
                     format & ~kDtMeasuredPlaces);
  }
  if (!enabled) {
    // Disabled skinned text has no contours: its colour is the normal text colour blended with the
    // global colour at 0.4, then shifted.
    DrawIn(dc.Handle(), w, rect, format,
           Shifted(&data, BlendColors(gd.Props[0].TextColor, manager->GetGlobalColor(), 0.4)));
    return;
  }
  DrawContours(dc.Handle(), w, rect, format, state, Shifted, &data);
  // DT_NOCLIP lifts only the rectangle clip of the drawing call; the clip set above still bounds
  // the text.
  DrawIn(dc.Handle(), w, rect, format | DT_NOCLIP, Shifted(&data, state.TextColor));
}

void DrawSectionTextEx(TCanvas& canvas, const AnsiString& text, bool enabled, TsSkinManager* manager, Integer state,
                       Integer section, UINT format, const TRect& rect) {
  if (text.empty()) return;
  if (manager == nullptr) manager = TsSkinManager::DefaultManager();
  const TsGeneralData* gd = manager != nullptr && manager->IsValidSkinIndex(section)
                                ? &manager->gd[static_cast<size_t>(section)]
                                : nullptr;
  // For disabled text the canvas's font colour is set before drawing, and DrawIn below reads it
  // back as the colour.
  if (gd != nullptr && !enabled)
    canvas.Font().SetColor(static_cast<TColor>(BlendColors(gd->Props[0].TextColor, gd->Props[0].Color, 0.4)));
  const WideString w = Cp1250ToUtf16(text);
  TTextDC dc(canvas);
  Integer color = static_cast<Integer>(canvas.Font().Color());
  if (gd != nullptr && enabled) {
    const TsGenState& values = gd->Props[static_cast<size_t>(SectionPaintState(*gd, state))];
    // Section text gets contours without hue or saturation shift, since no common data is passed.
    DrawContours(dc.Handle(), w, rect, format, values, Shifted, nullptr);
    color = values.TextColor;
  }
  DrawIn(dc.Handle(), w, rect, format, color);
}

void DrawTextOnBitmap(TBitmap& bitmap, const AnsiString& text, const TRect& rect, std::unique_ptr<TBitmap>& mask,
                      Integer glowColor, Integer glowSize, Integer sides, UINT format) {
  DrawTextOnBitmap(bitmap, Cp1250ToUtf16(text), rect, mask, glowColor, glowSize, sides, format);
}

void DrawTextOnBitmap(TBitmap& bitmap, const WideString& w, const TRect& rect, std::unique_ptr<TBitmap>& mask,
                      Integer glowColor, Integer glowSize, Integer sides, UINT format) {
  const TsPixelView target = PixelViewOf(bitmap);
  if (target.IsEmpty() || w.empty() || glowSize < 0) return;
  // For example, rect (10,10,60,30) with glow size 3 gives margin 7, text rect (11,11,61,31) and
  // mask area (4,4,68,38), a mask of 64 by 34.
  const Integer margin = glowSize + 4;
  const TRect textRect = Moved(rect, 1, 1);
  const TRect area{textRect.Left - margin, textRect.Top - margin, textRect.Right + margin, textRect.Bottom + margin};
  if (area.Width() <= 0 || area.Height() <= 0) return;
  // A mask of the same size and format is reused without drawing the text again, so a caller that
  // changes the text or font at the same size must drop its mask first.
  const bool reuse = mask && mask->PixelFormat() == pf8bit && mask->Width() == area.Width() &&
                     mask->Height() == area.Height();
  if (!reuse) {
    if (!mask) mask = std::make_unique<TBitmap>();
    mask->SetPixelFormat(pf8bit);
    mask->SetSize(area.Width(), area.Height());
    TCanvas& canvas = mask->Canvas();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWhite);
    // The mask starts white, and the text is drawn black at each side chosen in sides and at its
    // own place, so the blur spreads it into a glow.
    canvas.FillRect(TRect{0, 0, area.Width(), area.Height()});
    canvas.SetFont(bitmap.Canvas().Font());
    canvas.Font().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    {
      TTextDC dc(canvas);
      const TRect place{margin, margin, margin + rect.Width(), margin + rect.Height()};
      const struct {
        Integer bit, dx, dy;
      } offsets[] = {{gsLeft, -1, 0}, {gsUp, 0, -1}, {gsRight, 1, 0}, {gsDown, 0, 1}};
      for (const auto& o : offsets)
        if ((sides & o.bit) != 0) DrawIn(dc.Handle(), w, Moved(place, o.dx, o.dy), format, 0);
      DrawIn(dc.Handle(), w, place, format, 0);
    }
    // Pending GDI drawing is flushed before the pixels are read for the blur and the glow.
    GdiFlush();
    BlurGray8(ByteViewOf(*mask), glowSize);
  }
  GdiFlush();
  ApplyGlowMask(target, ByteViewOf(*mask), area.Left, area.Top, glowColor);
}

void DrawCaptionGlow(TBitmap& bitmap, const TsSkinManager& manager, Integer section, bool active, const WideString& text,
                     const TRect& rect, std::unique_ptr<TBitmap>& mask, UINT format) {
  // No glow is drawn for an invalid section, or when Wow64WithoutComposition holds and the skin's
  // version is 7.5 or lower.
  if (!manager.IsValidSkinIndex(section) || (Wow64WithoutComposition() && manager.SkinData.Version <= 7.5)) return;
  // The active caption uses the section's second state values, and the inactive one uses the
  // first.
  const TsGenState& values = manager.gd[static_cast<size_t>(section)].Props[active ? 1 : 0];
  if (values.GlowSize != 0)
    DrawTextOnBitmap(bitmap, text, rect, mask, values.GlowColor, values.GlowSize, gsAllSides, format);
}

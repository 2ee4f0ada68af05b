/*
 * Shared helpers for the window adapters: window geometry, system and window fonts on a canvas,
 * published properties read by name, and skin painting into pixel views. The painters take a skin
 * manager, a section or mask index and a TsPixelView, and they check the index before touching the
 * manager's tables. Background fills draw what lies behind a window into a view, so that a section
 * or a glyph can then be blended over it. Most helpers do nothing, or return 0, -1 or false, when
 * given a null control, an invalid index or an empty view.
 */
#include "skin/adapters/skSBUtils.h"

#include <windows.h>

#include <algorithm>

#include "skin/forms/sCommonData.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Control.h"
#include "vcl/rtl/PropertyAccess.h"
#include "vcl/rtl/TextConv.h"
#include "vcl/gui/PaintScope.h"

void GetWindowGeometry(HWND window, HWND& parent, TRect& rect, TPoint& position, TPoint& size, TRect& parentRect) {
  RECT r{};
  GetWindowRect(window, &r);
  rect = TRect{r.left, r.top, r.right, r.bottom};
  // With no parent, parentRect stays all zeros and position stays in screen coordinates, because
  // ScreenToClient is skipped.
  parent = GetParent(window);
  RECT p{};
  if (parent != nullptr) GetWindowRect(parent, &p);
  parentRect = TRect{p.left, p.top, p.right, p.bottom};
  size = TPoint{r.right - r.left, r.bottom - r.top};
  POINT topLeft{r.left, r.top};
  if (parent != nullptr) ScreenToClient(parent, &topLeft);
  position = TPoint{topLeft.x, topLeft.y};
}

HFONT CreateSystemFont(int kind) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = 500;  // the size without the padded-border field, accepted by every system version
  // The system is queried before the kind is checked, so an unknown kind still costs one call and
  // then returns nil.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return nullptr;
  const LOGFONTW* font = nullptr;
  switch (kind) {
    case 1: font = &metrics.lfCaptionFont; break;
    case 2: font = &metrics.lfSmCaptionFont; break;
    case 3: font = &metrics.lfMenuFont; break;
    case 4: font = &metrics.lfStatusFont; break;
    case 5: font = &metrics.lfMessageFont; break;
    default: return nullptr;
  }
  return CreateFontIndirectW(font);
}

namespace {

void AssignFontHandle(TCanvas& canvas, HFONT font) {
  TFont temporary;
  temporary.SetHandle(font);  // takes the font's properties; the handle stays the caller's
  canvas.SetFont(temporary);
}

}  // namespace

// The canvas keeps only the font's properties, so the handle created here is deleted right after
// it is assigned.
void AssignSystemFont(TCanvas& canvas, int kind) {
  const HFONT font = CreateSystemFont(kind);
  if (font == nullptr) return;
  AssignFontHandle(canvas, font);
  DeleteObject(font);
}

void AssignWindowFont(TCanvas& canvas, HWND window) {
  if (const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); font != nullptr)
    AssignFontHandle(canvas, font);
}

void SetIntPropIfPresent(TControl* control, const char* name, Integer value) {
  if (control != nullptr && HasPropByName(control, name)) SetOrdPropByName(control, name, value);
}

Integer GetColorPropRGB(TControl* control, const char* name) {
  if (control == nullptr || !HasPropByName(control, name)) return 0;
  return static_cast<Integer>(ColorToRGB(static_cast<TColor>(GetOrdPropByName(control, name))));
}

// All three indexes must be valid. For example, a section with three states but an invalid border
// mask gives false.
bool IsMultiStateSection(const TsCommonData* data) {
  if (data == nullptr) return false;
  const TsSkinManager* manager = data->GetSkinManager();
  if (manager == nullptr || !manager->IsValidSkinIndex(data->SectionIndex) ||
      !manager->IsValidMaskIndex(data->BorderMaskIndex))
    return false;
  return manager->ma[static_cast<size_t>(data->BorderMaskIndex)].ImageCount > 1 ||
         manager->gd[static_cast<size_t>(data->SectionIndex)].States > 1;
}

void SendToTopLevel(HWND window) {
  if (window == nullptr) return;
  HWND top = window;
  // Climbs GetParent until it returns nil; a window without a parent sends the command to itself.
  for (HWND parent = GetParent(top); parent != nullptr; parent = GetParent(top)) top = parent;
  SendSkinCommand(top, scControlAdded, 0);
}

void PaintSectionInState(const TsSkinManager& manager, Integer section, const AnsiString& name, const TsPixelView& view,
                         const TRect& rect, const TsBgPixels& background, TPoint offset, Integer state) {
  if (!manager.IsValidSkinIndex(section) || view.IsEmpty() || rect.IsEmpty()) return;
  const TsSectionSkin skin = SectionSkinOf(manager);
  // The fill knows only states 0 and 1, so a pressed state of 2 is painted as hot (min gives 1),
  // while the frame below still gets 2.
  PaintSectionFill(skin, section, name, background, clKeyColor, -1, -1, view, offset.X, offset.Y, rect,
                   std::min<Integer>(state, 1));
  PaintSectionFrame(skin, section, background, manager.gd[static_cast<size_t>(section)].BorderMask, view, offset.X,
                    offset.Y, rect, state, true);
}

TBitmap& CacheOfSize(TsCommonData& data, Integer width, Integer height) {
  data.InitCacheBmp();
  TBitmap& cache = *data.CacheBitmap;
  // The bitmap is resized only when its size differs, so a repeated call with the same size keeps
  // its pixels.
  if (cache.Width() != width || cache.Height() != height) cache.SetSize(width, height);
  return cache;
}

void PaintOnErase(HWND window) {
  // Marking the whole window with erase set makes the paint scope's begin send the erase message,
  // which does the painting; the scope then validates the window.
  InvalidateRect(window, nullptr, TRUE);
  const TPaintScope scope(window);
}

void FillWithBackground(const TsPixelView& view, const TsBgPixels& background) {
  if (view.IsEmpty()) return;
  const Cardinal color = ColorToPixel(background.Color);
  for (Integer y = 0; y < view.Height; ++y) {
    for (Integer x = 0; x < view.Width; ++x) {
      // Example: with OffsetX 5, view column 0 reads bitmap column 5; a source pixel past the
      // bitmap's edge takes the background colour instead.
      const Integer sx = x + background.OffsetX, sy = y + background.OffsetY;
      const bool inside = background.HasBitmap() && sx >= 0 && sy >= 0 && sx < background.Bitmap.Width &&
                          sy < background.Bitmap.Height;
      // The alpha byte is forced to 0xFF, so a bitmap pixel is always written opaque.
      view.At(x, y) = inside ? background.Bitmap.At(sx, sy) | 0xFF000000u : color;
    }
  }
}

TskBgInfo FillWithParentBg(const TsPixelView& view, HWND window, TPoint position) {
  const TskBgInfo background = GetParentBgOfWnd(window);
  TsBgPixels behind = BgPixelsOf(background);
  // Shifting by the window's position makes view pixel (0, 0) read the parent's background at the
  // window's top-left.
  behind.OffsetX += position.X;
  behind.OffsetY += position.Y;
  FillWithBackground(view, behind);
  return background;
}

Integer ColumnHeaderSection(const TsSkinManager& manager, const char*& name) {
  for (const char* candidate : {"COLHEADER", "BUTTON"}) {
    const Integer section = manager.GetSkinIndex(candidate);
    // The first valid candidate wins; when neither is valid, name is left as the caller passed it.
    if (manager.IsValidSkinIndex(section)) {
      name = candidate;
      return section;
    }
  }
  return -1;
}

Integer PaintColumnHeaderSection(TBitmap& bitmap, TsSkinManager* manager, Integer color, Integer state) {
  if (manager == nullptr) return -1;
  const char* name = nullptr;
  const Integer section = ColumnHeaderSection(*manager, name);
  if (section < 0) return -1;
  const TsPixelView view = PixelViewOf(bitmap);
  PaintSectionInState(*manager, section, name, view, TRect{0, 0, view.Width, view.Height},
                      TsBgPixels{{}, 0, 0, color}, TPoint{0, 0}, state);
  return section;
}

TPoint SkinGlyphSize(const TsSkinManager& manager, Integer mask) {
  if (!manager.IsValidMaskIndex(mask)) return {};
  const TsMaskData& data = manager.ma[static_cast<size_t>(mask)];
  return TPoint{MaskStateWidth(data), MaskStateHeight(data)};
}

bool PaintSkinGlyph(const TsSkinManager& manager, Integer mask, const TsPixelView& view, TPoint at, Integer state) {
  const TPoint size = SkinGlyphSize(manager, mask);
  if (size.X <= 0 || size.Y <= 0 || view.IsEmpty()) return false;
  const TsMaskData& data = manager.ma[static_cast<size_t>(mask)];
  // The view is its own background, so the glyph blends over what the view already holds.
  TsBgPixels self;
  self.Bitmap = view;
  // Example: a mask with 2 images clamps state 3 to 1, and a mask with 0 images allows only state
  // 0.
  const Integer last = std::max<Integer>(data.ImageCount, 1) - 1;
  PaintMaskGlyph(view, at.X, at.Y, std::clamp<Integer>(state, 0, last), self, data,
                 SkinPixelsOf(manager).ImageOf(data), 1);
  return true;
}

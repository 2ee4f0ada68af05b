// The title's user buttons and its title bar's items painted into the frame's cache: a user button as its
// mask state with its own glyph centred over it, an item by its section (or the bar's own menu-button
// picture), its image or glyph, caption and drop-down arrow.
#include <windows.h>

#include <algorithm>

#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sFramePainter.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/skTitleBar.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/GraphicsObjects.h"
#include "vcl/gui/ImageList.h"
#include "vcl/rtl/TextConv.h"

namespace {

constexpr Integer kDisabledBlend = 128;  // a disabled item is half the title, half itself
constexpr UINT kItemTextFlags = DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER;
constexpr Integer kMenuButtonMargins[4] = {8, 2, 8, 4};  // left, top, right, bottom of the picture
constexpr Integer kMenuButtonGlowSize = 2;
constexpr Integer kMenuButtonGlowColor = 0xE5A8D;

TsBgPixels BackgroundOf(const TsPixelView& view) {
  TsBgPixels bg;
  bg.Bitmap = view;
  return bg;
}

// The bar's own menu-button picture (three states side by side, alpha prepared) over the rectangle,
// stretched between its margins, blended by its alpha.
void PaintMenuButtonImage(const TsPixelView& target, TBitmap& picture, Integer state, const TRect& r) {
  GdiFlush();
  const TsPixelView source = PixelViewOf(picture);
  const Integer sw = source.Width / 3, sh = source.Height;
  const Integer w = r.Width(), h = r.Height();
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  auto map = [](Integer at, Integer size, Integer sourceSize, Integer lead, Integer trail) {
    if (at < lead) return std::min(at, sourceSize - 1);
    if (at >= size - trail) return std::max<Integer>(0, sourceSize - (size - at));
    const Integer inner = std::max<Integer>(1, size - lead - trail), sourceInner = std::max<Integer>(1, sourceSize - lead - trail);
    return std::min(sourceSize - 1, lead + (at - lead) * sourceInner / inner);
  };
  for (Integer y = 0; y < h; ++y) {
    const Integer ty = r.Top + y;
    if (ty < 0 || ty >= target.Height) continue;
    const Integer sy = map(y, h, sh, kMenuButtonMargins[1], kMenuButtonMargins[3]);
    for (Integer x = 0; x < w; ++x) {
      const Integer tx = r.Left + x;
      if (tx < 0 || tx >= target.Width) continue;
      const Cardinal s = source.Row(sy)[state * sw + map(x, w, sw, kMenuButtonMargins[0], kMenuButtonMargins[2])];
      if ((s & 0x00FFFFFFu) == 0x00FF00FFu) continue;
      const Cardinal a = s >> 24;
      Cardinal& d = target.Row(ty)[tx];
      Cardinal out = d & 0xFF000000u;
      // The picture's colours are multiplied by their alpha already.
      for (int c = 0; c < 24; c += 8) out |= std::min<Cardinal>(255, (s >> c & 0xFF) + (d >> c & 0xFF) * (255 - a) / 255) << c;
      d = out;
    }
  }
}

// The glyph centred in the button: a 32-bit one by its alpha, another with its bottom-left pixel's
// colour left out.
void PaintUserButtonGlyph(TBitmap& cache, const TskTitleButtonLook& button) {
  TBitmap& glyph = *button.Glyph;
  if (glyph.Empty()) return;
  const TRect& r = button.Rect;
  const Integer x = r.Left + (r.Width() - glyph.Width()) / 2;
  const Integer y = r.Top + (r.Height() - glyph.Height()) / 2;
  if (glyph.PixelFormat() == pf32bit) {
    GdiFlush();
    CopyBitmapRectTrans(PixelViewOf(cache), TRect{x, y, x + glyph.Width(), y + glyph.Height()},
                        TRect{0, 0, glyph.Width(), glyph.Height()}, PixelViewOf(glyph), false, TsBgPixels{});
  } else {
    const TColor key = glyph.Canvas().Pixels(0, glyph.Height() - 1);
    PutBitmapAt(cache, glyph, x, key, y);
  }
}

void PaintItemBackground(const TskTitleItemPaintInput& in, Integer section, Integer state, TBitmap& target, TPoint position,
                         const TRect& r) {
  TsSkinManager* manager = in.Manager;
  if (manager == nullptr || !manager->IsValidSkinIndex(section) || r.IsEmpty()) return;
  const TsGeneralData& data = manager->gd[static_cast<size_t>(section)];
  state = std::max<Integer>(0, std::min<Integer>({state, data.States, 1}));
  GdiFlush();
  // A state that shows only what lies under it (and no border of its own) is painted over the form's
  // picture at the item's place, so that a separate picture of the item shows the title too.
  const bool hasBorder = manager->IsValidMaskIndex(data.BorderMask);
  const bool borderSkipped =
      hasBorder && state == 0 && (manager->ma[static_cast<size_t>(data.BorderMask)].DrawFlags & mdSkipNormalState) != 0;
  TBitmap* cache = in.Cache;
  if (data.Props[static_cast<size_t>(state)].Transparency == 100 && (!hasBorder || borderSkipped) && cache != nullptr) {
    const TskBgInfo picture{cache, 0, 0, 0, true};
    PaintSectionToDC(section, data.ClassName, picture, manager, target.Canvas().Handle(), position, r, state, true);
    return;
  }
  const TsPixelView view = PixelViewOf(target);
  PaintSectionItem(SectionSkinOf(*manager), section, data.ClassName, BackgroundOf(view), -1, -1, view, r.Left, r.Top, r, state,
                   true);
}

void PaintItemContent(const TskTitleItemPaintInput& in, TskTitleBarItem* item, TBitmap& target, const TRect& r,
                      Integer textSection, Integer state) {
  TsSkinManager* manager = in.Manager;
  TsTitleBar* bar = item->TitleBar();
  Integer x = (bar != nullptr ? bar->ItemsMargin() : 3) + r.Left + (item->Style() == bsMenu ? 4 : 0);
  const bool hasCaption = !item->Caption().empty();
  TCustomImageList* images = bar != nullptr ? bar->Images() : nullptr;
  Integer imageIndex = !item->Enabled() ? item->DisabledImageIndex()
                     : item->State() == btsPressed ? item->PressedImageIndex()
                     : item->State() == btsHot ? item->HotImageIndex() : item->ImageIndex();
  if (imageIndex < 0) imageIndex = item->ImageIndex();
  if (images != nullptr && imageIndex >= 0 && imageIndex < images->Count()) {
    images->Draw(target.Canvas(), x, r.Top + (r.Height() - images->Height()) / 2, imageIndex, true);
    x += images->Width() + (hasCaption ? item->Spacing() : 0);
  } else if (!item->Glyph().Empty()) {
    TBitmap& glyph = item->Glyph();
    const Integer w = glyph.Width() / std::max<Integer>(1, item->NumGlyphs());
    const Integer y = r.Top + (r.Height() - glyph.Height()) / 2;
    GdiFlush();
    if (glyph.PixelFormat() == pf32bit) {
      CopyBitmapRectTrans(PixelViewOf(target), TRect{x, y, x + w, y + glyph.Height()}, TRect{0, 0, w, glyph.Height()},
                          PixelViewOf(glyph), false, TsBgPixels{});
    } else {
      PutBitmapAt(target, glyph, x, glyph.Canvas().Pixels(0, 0), y);
    }
    x += w + (hasCaption ? item->Spacing() : 0);
  }
  TRect text{x, r.Top, r.Right, r.Bottom};
  TCanvas& canvas = target.Canvas();
  canvas.Font().Assign(&item->FontData().Font());
  if (in.UseDefaultCharset) canvas.Font().SetCharset(DEFAULT_CHARSET);
  canvas.Brush().SetStyle(bsClear);
  // The bar's own menu-button picture is dark: its text is white unless the font data keeps its colour.
  if (item->Style() == bsMenu && textSection < 0 && item->FontData().UseSysColor()) canvas.Font().SetColor(0xFFFFFF);
  // The glow under the text: the section state's when the font data takes the skin's (a blue one
  // over the bar's own menu-button picture), else the font data's own.
  const TskFontData& fontData = item->FontData();
  Integer glowSize = 0, glowColor = 0;
  if (!fontData.UseSysGlowing()) {
    glowSize = fontData.GlowSize();
    glowColor = fontData.GlowColor();
  } else if (manager != nullptr && manager->IsValidSkinIndex(textSection)) {
    const TsGenState& values = manager->gd[static_cast<size_t>(textSection)].Props[state > 0 ? 1 : 0];
    glowSize = values.GlowSize;
    glowColor = values.GlowColor;
  } else if (item->Style() == bsMenu) {
    glowSize = kMenuButtonGlowSize;
    glowColor = kMenuButtonGlowColor;
  }
  if (hasCaption) {
    if (glowSize != 0)
      DrawTextOnBitmap(target, item->Caption(), text, item->FontData().GlowCache, glowColor, glowSize, gsAllSides,
                       kItemTextFlags);
    DrawSkinText(target, Cp1250ToUtf16(item->Caption()), false, manager, state == 1, textSection, kItemTextFlags, text);
    text.Left += FontTextExtent(item->FontData().Font(), item->Caption()).X;
  }
  if ((item->Style() == bsButton || item->Style() == bsMenu) && item->DropdownMenu != nullptr) {
    text.Left += item->Style() == bsMenu ? 4 : 1;
    TFont marlett;
    marlett.SetName("Marlett");
    marlett.SetCharset(DEFAULT_CHARSET);
    marlett.SetHeight(item->FontData().Font().Height());
    canvas.SetFont(marlett);
    if (glowSize != 0) {
      std::unique_ptr<TBitmap> arrowGlow;  // the caption's mask holds the caption
      DrawTextOnBitmap(target, "u", text, arrowGlow, glowColor, glowSize, gsAllSides, kItemTextFlags);
    }
    DrawSkinText(target, WideString(u"u"), false, manager, state == 1, textSection, kItemTextFlags, text);
  }
}

}  // namespace

void PaintTitleItem(const TskTitleItemPaintInput& in, TskTitleBarItem& itemRef, const TRect& rect, TBitmap& targetRef) {
  TskTitleBarItem* item = &itemRef;
  TBitmap* target = &targetRef;
  TsSkinManager* manager = in.Manager;
  if (item->SkinData == nullptr || manager == nullptr) return;
  TBitmap* cache = in.Cache;
  TsTitleBar* bar = item->TitleBar();
  // A disabled item is painted into a copy of what lies under it, which then covers it at half strength.
  TBitmap copy;
  TBitmap* paintTo = target;
  TRect r = rect;
  if (!item->Enabled()) {
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(rect.Width(), rect.Height());
    BitBlt(copy.Canvas().Handle(), 0, 0, rect.Width(), rect.Height(), target->Canvas().Handle(), rect.Left, rect.Top, SRCCOPY);
    paintTo = &copy;
    r = TRect{0, 0, rect.Width(), rect.Height()};
  }
  const TskTitleBarItem::TskItemSkinData& data = *item->SkinData;
  const bool hasSection = manager->IsValidSkinIndex(data.SectionIndex);
  Integer state = 0;
  if (hasSection) {
    const Integer states = manager->gd[static_cast<size_t>(data.SectionIndex)].States;
    state = std::max<Integer>(0, std::min<Integer>({item->State(), states - 1, 1}));
  }
  GdiFlush();
  if (paintTo != cache) {
    const TsPixelView view = PixelViewOf(*paintTo);
    if (paintTo == target) FillBitmapRectArgb(view, r, 0, 0);  // a separate picture starts transparent
  }
  // Where a point of the painted rectangle lies in the form's picture.
  auto inPicture = [&](const TRect& painted) {
    return TPoint{item->Rect.Left + painted.Left - r.Left, item->Rect.Top + painted.Top - r.Top};
  };
  Integer textSection = data.SectionIndex;
  Integer textState = state;
  const Integer barHeight = bar != nullptr ? bar->Area.Bottom - bar->Area.Top : r.Height();
  TRect content = r;
  switch (item->Style()) {
    case bsButton:
    case bsInfo:
      PaintItemBackground(in, data.SectionIndex, state, *paintTo, inPicture(r), r);
      if (item->SkinSection().empty() && state == 0) {
        textSection = in.TitleSection;
        textState = in.DrawnActive ? 1 : 0;
      }
      break;
    case bsMenu:
      if (!hasSection) {
        content.Bottom = std::min(content.Bottom, content.Top + barHeight - 2);
        if (TBitmap* picture = bar != nullptr ? bar->MenuButtonImage() : nullptr)
          PaintMenuButtonImage(PixelViewOf(*paintTo), *picture, std::min<Integer>(item->State(), 2), content);
        textSection = -1;
      } else {
        PaintItemBackground(in, data.SectionIndex, state, *paintTo, inPicture(r), r);
      }
      break;
    case bsTab:
      state = std::min<Integer>(state, 1);
      textState = state;
      content.Top = std::max(content.Top, content.Bottom - (barHeight - 2));
      if (hasSection && !item->Down()) content.Top += 2;
      PaintItemBackground(in, data.SectionIndex, state, *paintTo, inPicture(content), content);
      content.Left += (content.Width() - item->ContentSize.Width - 1) / 2;
      content.Right = content.Left + item->ContentSize.Width;
      break;
    default:
      textState = in.DrawnActive ? 1 : 0;
      textSection = -1;
      break;
  }
  if (item->Style() != bsSpacing) PaintItemContent(in, item, *paintTo, content, textSection, textState);
  if (!item->Enabled()) {
    GdiFlush();
    BlendBitmapRect(PixelViewOf(*target), PixelViewOf(copy), kDisabledBlend, rect.Left, rect.Top,
                    TRect{0, 0, rect.Width(), rect.Height()});
  }
}

void TskFramePainter::PaintTitleItems() { PaintTitleItems(host_.TitlePaintInput()); }

void TskFramePainter::PaintTitleItems(const TskTitlePaintInput& title) {
  TBitmap* cache = Picture();
  if (title.Bar == nullptr || cache == nullptr) return;
  TskTitleItems& items = title.Bar->Items();
  // The selected tab lies over its neighbours: tabs that are down come last.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = items.Count() - 1; i >= 0; --i) {
      TskTitleBarItem* item = items.Items(i);
      const bool downTab = item->Style() == bsTab && item->Down();
      if (downTab != (pass == 1) || !item->Visible() || item->Rect.Width() <= 0 || item->Rect.Left >= cache->Width())
        continue;
      if (item->SkinData != nullptr) item->SkinData->PaintedState = item->State();
      if (item->PaintHandler) item->PaintHandler(item, item->Rect, cache);
    }
  }
}

void TskFramePainter::PaintUserButtons(const TskFramePaintInput& in, const TskTitlePaintInput& title) {
  TBitmap* cache = Picture();
  if (cache == nullptr) return;
  for (const TskTitleButtonLook& button : title.UserButtons) {
    if (in.Manager != nullptr) PaintTitleButtonGlyph(*cache, *in.Manager, button, TitleButtonPaintMode(button, in.DrawnActive));
    if (button.Glyph != nullptr) PaintUserButtonGlyph(*cache, button);
  }
}

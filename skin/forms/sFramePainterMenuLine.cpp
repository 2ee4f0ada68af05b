// The menu line painted into the frame's cache from its layout, and an MDI frame's client area.
#include <windows.h>

#include "skin/forms/sCommonData.h"
#include "skin/forms/sFramePainter.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinLookups.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Menus.h"

void TskFramePainter::PaintMenuLine(const TskFramePaintInput& in, const TskMenuLinePaintInput& line, Integer state) {
  TsSkinManager* manager = in.Manager;
  TBitmap* cache = Picture();
  if (!line.Shown || manager == nullptr || cache == nullptr) return;
  if (manager->IsValidSkinIndex(line.Section)) {
    GdiFlush();
    const TsPixelView view = PixelViewOf(*cache);
    TsBgPixels bg;
    bg.Bitmap = view;
    PaintSectionItem(SectionSkinOf(*manager), line.Section, manager->gd[static_cast<size_t>(line.Section)].ClassName, bg, -1,
                     -1, view, line.Line.Left, line.Line.Top, line.Line, state, true);
  }
  // The background the bar items are drawn on, as the cache shows it now.
  KeepMenuBar(line.KeepWidth, line.KeepHeight, line.KeepFrom);
  if (line.ChildIcon != nullptr)
    DrawIconEx(cache->Canvas().Handle(), line.ChildIconRect.Left, line.ChildIconRect.Top, line.ChildIcon,
               line.ChildIconRect.Width(), line.ChildIconRect.Height(), 0, nullptr, DI_NORMAL);
  for (const TskMenuLineEntry& entry : line.Entries)
    entry.Item->OnAdvancedDrawItem(entry.Item, cache->Canvas(), entry.Rect, entry.State);
  for (const TskTitleButtonLook& button : line.MDIButtons)
    PaintTitleButtonGlyph(*cache, *manager, button, TitleButtonPaintMode(button, true));
}

void TskFramePainter::PaintMDIArea(const TskFramePaintInput& in) {
  TsSkinManager* manager = in.Manager;
  TBitmap* cache = Picture();
  if (manager == nullptr || cache == nullptr || !manager->IsValidSkinIndex(in.MDIAreaSection) || in.MDIArea.IsEmpty()) return;
  TskBgInfo background;
  background.Bitmap = cache;
  background.IsBitmap = true;
  PaintSectionToDC(in.MDIAreaSection, "MDIAREA", background, manager, cache->Canvas().Handle(), TPoint{0, 0}, in.MDIArea, 0,
                   true);
}

// The vendor tree's header items painted from the skin (the handlers behind the tree's owner-draw
// events, hooked by TskVirtualTreeViewWnd).
#include <windows.h>

#include "skin/adapters/skSBTreeViewWnd.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSkinText.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Control.h"
#include "vcl/rtl/PropertyAccess.h"

namespace {

// The caption's layouts: centred vertically with an ellipsis at the end, wrapped or on one line.
constexpr UINT kWrappedCaptionFormat = DT_END_ELLIPSIS | DT_WORDBREAK | DT_VCENTER;
constexpr UINT kLineCaptionFormat = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;

}  // namespace

void TskVirtualTreeViewWnd::PaintHeader(TskHeaderPaintInfo& info, Integer elements) {
  if (Scrolling || !SkinnedNow() || info.TargetDC == nullptr || info.PaintRectangle.IsEmpty()) return;
  const TRect& rect = info.PaintRectangle;
  const char* name = nullptr;
  const Integer section = ColumnHeaderSection(*SkinManager, name);
  if (info.Column == nullptr) {
    // The area right of the last column.
    if (section >= 0) FillDCColor(info.TargetDC, rect, SkinManager->gd[static_cast<size_t>(section)].Props[0].Color);
    return;
  }
  // A pressed column shows state 2 even while the mouse is over it.
  const Integer state = info.IsDownIndex ? 2 : info.IsHoverIndex ? 1 : 0;
  const Integer width = rect.Width(), height = rect.Height();
  auto bitmap = CreateBmp32(width, height);
  TCanvas& canvas = bitmap->Canvas();
  // The background comes in a call of its own. It is painted over the control's colour, or
  // clWindow without a host, and the call returns, so the foreground comes in a later call.
  if ((elements & hpeBackground) != 0) {
    TControl* control = SkinData->HostControl;
    const auto behind = static_cast<Integer>(ColorToRGB(control != nullptr ? control->Color() : clWindow));
    PaintColumnHeaderSection(*bitmap, SkinManager, behind, state);
    BitBlt(info.TargetDC, rect.Left, rect.Top, width, height, canvas.Handle(), 0, 0, SRCCOPY);
    return;
  }
  // The foreground goes over what the tree's target already holds.
  BitBlt(canvas.Handle(), 0, 0, width, height, info.TargetDC, rect.Left, rect.Top, SRCCOPY);
  // The header and its font are read by property name. With no host the header is nil, and the
  // font is taken only when the property holds a TFont.
  TObject* header = SkinData->HostControl != nullptr ? GetObjPropByName(SkinData->HostControl, "Header") : nullptr;
  if (const auto* font = dynamic_cast<const TFont*>(GetObjPropByName(header, "Font"))) canvas.Font().Assign(font);
  SetBkMode(canvas.Handle(), TRANSPARENT);
  const AnsiString text = GetStrPropByName(info.Column, "Text");
  const TRect local{0, 0, width, height};
  // Plain text is drawn only when the caption is not asked for too, so the text is not drawn
  // twice.
  if ((elements & hpeText) != 0 && (elements & hpeCaption) == 0)
    DrawSectionText(canvas, text, true, SkinManager, state, section, 0, local);
  if ((elements & hpeSortGlyph) != 0 && info.ShowSortGlyph) {
    // A positive SortDirection takes the bottom scroll button's glyph, else the top one's.
    const char* glyphSection = GetOrdPropByName(header, "SortDirection") > 0 ? "SCROLLBTNBOTTOM" : "SCROLLBTNTOP";
    const Integer mask =
        SkinManager->GetMaskIndex(SkinManager->GetSkinIndex(glyphSection), glyphSection, "GLYPHMASK");
    const TPoint size = SkinGlyphSize(*SkinManager, mask);
    // Pending GDI drawing on the bitmap is flushed before its pixels are written directly.
    GdiFlush();
    // The glyph's x is moved into the bitmap's coordinates, and its y centres it in the header's
    // height.
    PaintSkinGlyph(*SkinManager, mask, PixelViewOf(*bitmap), TPoint{info.SortGlyphPos.X - rect.Left, (height - size.Y) / 2},
                   0);
  }
  if ((elements & hpeCaption) != 0) {
    // Columns with coWrapCaption wrap their caption; others keep it on one line. Both end in an
    // ellipsis when the text is too long.
    const bool wrapped = SetPropHasElement(info.Column, "Options", "coWrapCaption");
    DrawSectionText(canvas, text, true, SkinManager, state, section,
                    wrapped ? kWrappedCaptionFormat : kLineCaptionFormat, local);
  }
  BitBlt(info.TargetDC, rect.Left, rect.Top, width, height, canvas.Handle(), 0, 0, SRCCOPY);
}

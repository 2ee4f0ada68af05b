/*
 * Skins tab controls, page controls and their pages. A tab control's Paint rebuilds the cache from
 * the parent background, the unselected tabs row by row and the frame section. It then copies the
 * cache with the selected tab clipped out and draws that tab straight into the DC on top, so it is
 * never covered. Each control keeps one adapter for its scroll arrows, rebuilt on erase, print,
 * size and skin changes. A page control also keeps page adapters in one process-wide list, which
 * CreatePages prunes and refills. Each page paints itself from the control's background and passes
 * background requests from its children on to the control, offset by the page's place.
 */
#include "skin/adapters/skSBTabWnd.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "skin/adapters/skSBSpinWnd.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/PageControl.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/TextConv.h"

namespace {

// The longest tab text read.
constexpr int kTabTextLength = 4096;
// RedrawWindow flags: everything with its frame and children, now (a skin goes away); the frame only,
// without erasing (a control that shrank).
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW |
                            RDW_ERASENOW | RDW_FRAME;
constexpr UINT kRedrawShrunk = RDW_INVALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_NOCHILDREN | RDW_FRAME;

std::vector<TskPageWnd*>& PageList() {
  // Made on first use and never destroyed with the program's statics: its adapters are freed by the
  // library's clean-up (FreePageAdapters), while windows and the manager still exist.
  static auto* list = new std::vector<TskPageWnd*>();
  return *list;
}

// The comparison ignores case; GetClassNameW cuts longer names to the 31 characters the buffer
// holds.
bool IsUpDown(HWND window) {
  wchar_t name[32]{};
  GetClassNameW(window, name, 32);
  return _wcsicmp(name, UPDOWN_CLASSW) == 0;
}

// The window rect includes the non-client area, so this is the size the window DC and the cache
// cover.
TPoint WindowSize(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return TPoint{r.right - r.left, r.bottom - r.top};
}

TRect Moved(const TRect& r, TPoint by) { return TRect{r.Left + by.X, r.Top + by.Y, r.Right + by.X, r.Bottom + by.Y}; }

// The text of a tab and its image (-1 for none).
struct TTabItem {
  AnsiString Text;
  Integer Image = -1;
};

// One TCM_GETITEMW reads both text and image. When it fails, the empty item with image -1 comes
// back. The control may point pszText at its own buffer, so the returned pointer is preferred to
// the local one. The buffer is one longer than cchTextMax, so it always ends in a zero. The text
// is converted to the code page 1250 AnsiString the drawing routines take.
TTabItem ReadTabItem(HWND window, Integer index) {
  std::vector<wchar_t> text(kTabTextLength + 1, L'\0');
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = text.data();
  item.cchTextMax = kTabTextLength;
  item.iImage = -1;
  if (SendMessageW(window, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == 0) return {};
  const wchar_t* shown = item.pszText != nullptr ? item.pszText : text.data();
  return TTabItem{Utf16ToCp1250(std::u16string(reinterpret_cast<const char16_t*>(shown))), item.iImage};
}

// The questions tab controls and pages answer alike: skinned, and their own updating flag.
bool AnswerQuestion(const TskSkinRequest& request, TskMessageReply reply, const TsCommonData& data) {
  switch (request.Command) {
    case scIsSkinned:
      reply.Answer(1);
      return true;
    case scIsUpdating:
      reply.Answer(data.UpdatingFlag ? 1 : 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- the tab control ----

TskTabControlWnd::TskTabControlWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                                   TsCommonData* data)
    : TskMainWnd(window, repaint, section.empty() ? AnsiString("PAGECONTROL") : section, manager, data) {}

// The arrows' adapter is owned by this adapter and goes with it.
TskTabControlWnd::~TskTabControlWnd() { FreeAdapter(spin_); }

TsTabSide TskTabControlWnd::Position() const {
  return TabPositionOfStyle(static_cast<Cardinal>(GetWindowLongPtrW(Window, GWL_STYLE)));
}
TskTabLook TskTabControlWnd::Look() const {
  return TabLookOfStyle(static_cast<Cardinal>(GetWindowLongPtrW(Window, GWL_STYLE)));
}
Integer TskTabControlWnd::TabCount() const {
  return static_cast<Integer>(SendMessageW(Window, TCM_GETITEMCOUNT, 0, 0));
}
Integer TskTabControlWnd::SelectedTab() const { return static_cast<Integer>(SendMessageW(Window, TCM_GETCURSEL, 0, 0)); }

// TCM_ADJUSTRECT with FALSE turns the whole window rect into the page area; it is then lowered by
// 2 pixels, and the frame and strip are split from that.
TRect TskTabControlWnd::DisplayRect() {
  const TPoint size = WindowSize(Window);
  RECT r{0, 0, size.X, size.Y};
  SendMessageW(Window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  r.top += 2;
  return FromRECT(r);
}

TRect TskTabControlWnd::FrameRect() {
  const TPoint size = WindowSize(Window);
  return TabFrameRect(size.X, size.Y, DisplayRect(), TabCount(), Position());
}

TRect TskTabControlWnd::TabsRect() {
  const TPoint size = WindowSize(Window);
  return TabStripRect(size.X, size.Y, DisplayRect(), TabCount(), Position());
}

// An index outside the tabs gives an empty rect, which DrawTab and DrawTabToDC take as nothing to
// draw.
TRect TskTabControlWnd::TabRect(Integer index, bool selected) {
  if (index < 0 || index >= TabCount()) return TRect{};
  RECT r{};
  SendMessageW(Window, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return AdjustedTabRect(FromRECT(r), Position(), Look(), selected);
}

Integer TskTabControlWnd::TabRow(Integer index) {
  const auto rows = static_cast<Integer>(SendMessageW(Window, TCM_GETROWCOUNT, 0, 0));
  RECT r{};
  SendMessageW(Window, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return TabRowOf(FromRECT(r), Position(), rows, TabsRect());
}

// A control without tabs is painted with the CHECKBOX section. A section other than the default is
// used as given, while the default picks the variant for the tabs' side, indexed by Position().
AnsiString TskTabControlWnd::PaintSectionName() const {
  if (TabCount() == 0) return "CHECKBOX";
  const AnsiString& own = SkinData->SkinSection();
  if (own != "PAGECONTROL") return own;
  static const char* const kByPosition[] = {"PAGECONTROL", "PAGECONTROLBOTTOM", "PAGECONTROLLEFT", "PAGECONTROLRIGHT"};
  return kByPosition[Position()];
}

void TskTabControlWnd::UpdateSpinButtons() {
  // Making the adapter repaints the arrows, which can erase the control and ask again meanwhile.
  if (SkinData == nullptr || !SkinData->Skinned() || updatingSpin_) return;
  const TFlagHold updating(updatingSpin_);
  // The old adapter is freed on every call, even when the same up-down still exists, and a new one
  // is made only if the control has an up-down child.
  const HWND upDown = FindWindowExW(Window, nullptr, UPDOWN_CLASSW, nullptr);
  FreeAdapter(spin_);
  if (upDown != nullptr) spin_ = New<TskSpinWnd>(upDown, true, "UPDOWNBTN", SkinManager, nullptr);
}

void TskTabControlWnd::Paint(const TskDCArgs& paint) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  SkinData->UpdatingFlag = SkinData->IsUpdating();
  if (SkinData->UpdatingFlag || SkinManager == nullptr) return;
  // A DC from the message is used only for WM_PRINT with detail 1, during an animation or while
  // printing; otherwise the window's own client DC is used.
  const auto given = paint.DC;
  const bool useGiven =
      given != nullptr &&
      (paint.Detail == 1 || SkinSession().InAnimationProcess() || (SkinData->StateBits & ssPrinting) != 0);
  const TWindowDC windowDC(Window, useGiven ? given : nullptr, TWindowDC::Client);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // Only levels saved here are restored here: a DC given by a caller (a print of the dialog, an
  // animation) keeps the state the caller saved, and the origin it moved to this window.
  const int ownLevel = useGiven ? 0 : SaveDC(dc);
  // The flag is set just above the test that reads it, so the frame and tab strip are rebuilt into
  // the cache on every paint.
  SkinData->BackgroundDirty = true;
  const Integer count = TabCount();
  const Integer selected = SelectedTab();
  const AnsiString section = PaintSectionName();
  SkinData->SectionIndex = SkinManager->GetSkinIndex(section);
  const TskBgInfo background = GetParentBgOfWnd(Window);
  TBitmap& cache = CacheOfSize(*SkinData, WndSize.X, WndSize.Y);
  if (SkinData->BackgroundDirty) {
    if (count > 0) PaintTabsBackground(background);
    const TRect frame = FrameRect();
    PaintSectionInState(*SkinManager, SkinData->SectionIndex, section, PixelViewOf(cache), frame,
                        BgPixelsOf(background), TPoint{WndPos.X + frame.Left, WndPos.Y + frame.Top}, 0);
    SkinData->BackgroundDirty = false;
  }
  // The selected tab is clipped out of the copy and redrawn afterwards in state 2, so the cache's
  // frame edge does not cover it.
  const bool hasSelected = count > 0 && selected >= 0 && selected < count;
  int tabLevel = 0;
  if (hasSelected) {
    const TRect r = TabRect(selected, true);
    tabLevel = SaveDC(dc);
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  }
  BitBlt(dc, 0, 0, WndSize.X, WndSize.Y, cache.Canvas().Handle(), 0, 0, SRCCOPY);
  if (hasSelected) {
    RestoreDC(dc, tabLevel);
    DrawTabToDC(selected, 2, dc);
  }
  // The host control's image, that is its non-windowed children, goes over the tabs at the
  // window's origin.
  if (auto* owner = dynamic_cast<TWinControl*>(SkinData->HostControl)) PaintControlImage(dc, owner, true, TPoint{0, 0});
  if (!useGiven) RestoreDC(dc, ownLevel);
}

// The parent's bitmap is copied under the strip only as far as it reaches. For example, a
// 300-pixel strip taken from x = 50 of a 250-pixel bitmap copies 200 pixels and leaves the rest as
// the cache held it. A background without a bitmap fills the strip with its colour.
void TskTabControlWnd::PaintTabsBackground(const TskBgInfo& background) {
  const TRect strip = TabsRect();
  TBitmap& cache = *SkinData->CacheBitmap;
  if (background.IsBitmap && background.Bitmap != nullptr) {
    const Integer sx = WndPos.X + background.OffsetX + strip.Left;
    const Integer sy = WndPos.Y + background.OffsetY + strip.Top;
    const Integer w = std::min(strip.Width(), background.Bitmap->Width() - sx);
    const Integer h = std::min(strip.Height(), background.Bitmap->Height() - sy);
    if (w > 0 && h > 0)
      BitBlt(cache.Canvas().Handle(), strip.Left, strip.Top, w, h, background.Bitmap->Canvas().Handle(), sx, sy, SRCCOPY);
  } else {
    FillDCColor(cache.Canvas().Handle(), strip, background.Color);
  }
  const Integer count = TabCount();
  const Integer selected = SelectedTab();
  // At least one row is walked, so a control that reports 0 rows still draws its tabs, which
  // TabRowOf puts in row 1.
  const auto rows = std::max<Integer>(static_cast<Integer>(SendMessageW(Window, TCM_GETROWCOUNT, 0, 0)), 1);
  // Row by row from the window's edge, so the rows nearer the page area cover the farther ones.
  for (Integer row = 1; row <= rows; ++row)
    for (Integer j = 0; j < count; ++j)
      if (j != selected && TabRow(j) == row) DrawTab(j, 0, TPoint{0, 0}, cache);
}

// The tab is drawn into a bitmap of its own size, shifted by minus its corner so DrawTab places it
// at 0,0, and then copied to the tab's place in the DC.
void TskTabControlWnd::DrawTabToDC(Integer index, Integer state, HDC dc) {
  const TRect r = TabRect(index, state == 2);
  if (r.IsEmpty()) return;
  const std::unique_ptr<TBitmap> bitmap = CreateBmp32(r.Width(), r.Height());
  DrawTab(index, state, TPoint{-r.Left, -r.Top}, *bitmap);
  BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), bitmap->Canvas().Handle(), 0, 0, SRCCOPY);
}

// A tab is drawn as selected only when state is 2 and it is the current selection, so its rect
// matches the one Paint clipped out. The font is the host control's, else the window's WM_GETFONT
// font, else the system font.
void TskTabControlWnd::DrawTab(Integer index, Integer state, TPoint offset, TBitmap& target) {
  if (index < 0 || index >= TabCount() || SkinManager == nullptr || !SkinData->CacheBitmap) return;
  const bool selected = state == 2 && index == SelectedTab();
  const TRect r2 = TabRect(index, selected);
  if (r2.IsEmpty()) return;
  TCanvas& canvas = target.Canvas();
  if (TControl* owner = SkinData->HostControl) {
    canvas.SetFont(owner->Font());
  } else if (const auto font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)); font != nullptr) {
    canvas.Font().SetHandle(font);
  } else {
    AssignSystemFont(canvas, 5);
  }
  const TRect place = Moved(r2, offset);
  Integer section = -1;
  // Tab sections are used only when the skin has TABTOP. Buttons use BUTTON and flat buttons use
  // TOOLBUTTON. When the section has no BORDERSMASK, the index goes back to -1 and only the text
  // is drawn.
  if (SkinManager->IsValidSkinIndex(SkinManager->GetSkinIndex("TABTOP"))) {
    static const char* const kTabSections[] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
    const TskTabLook look = Look();
    const AnsiString name = look == tlButtons ? "BUTTON" : look == tlFlatButtons ? "TOOLBUTTON" : kTabSections[Position()];
    section = SkinManager->GetSkinIndex(name);
    const Integer mask = SkinManager->GetMaskIndex(section, name, "BORDERSMASK");
    if (SkinManager->IsValidMaskIndex(mask)) {
      // The tab over what the cache holds under it.
      const std::unique_ptr<TBitmap> under = CreateBmp32(r2.Width(), r2.Height());
      BitBlt(under->Canvas().Handle(), 0, 0, r2.Width(), r2.Height(), SkinData->CacheBitmap->Canvas().Handle(), r2.Left,
             r2.Top, SRCCOPY);
      const std::unique_ptr<TBitmap> tab = CreateBmp32(r2.Width(), r2.Height());
      TsBgPixels background;
      background.Bitmap = PixelViewOf(*under);
      PaintSectionInState(*SkinManager, section, name, PixelViewOf(*tab), TRect{0, 0, r2.Width(), r2.Height()},
                          background, TPoint{0, 0}, state);
      const HDC dc = canvas.Handle();
      const int saved = SaveDC(dc);
      // Unselected top and left tabs reach into the frame (AdjustedTabRect adds up to 4 pixels),
      // so the frame's area is clipped out to keep its edge over them.
      if (!selected && (Position() == tsTop || Position() == tsLeft)) {
        const TRect frame = Moved(FrameRect(), offset);
        ExcludeClipRect(dc, frame.Left, frame.Top, frame.Right, frame.Bottom);
      }
      BitBlt(dc, place.Left, place.Top, r2.Width(), r2.Height(), tab->Canvas().Handle(), 0, 0, SRCCOPY);
      RestoreDC(dc, saved);
    } else {
      section = -1;
    }
  }
  DrawTabText(canvas, index, state, place, section);
}

// Top and bottom tabs centre the image and text as one group. For example, width 100, text 40 and
// icon 16 put the icon at Left + (100 - 64) / 2 = Left + 18. The text area is then moved right by
// the icon's width. Any nonzero state draws the text in the section's state 1.
void TskTabControlWnd::DrawTabText(TCanvas& canvas, Integer index, Integer state, const TRect& tab, Integer section) {
  const TTabItem item = ReadTabItem(Window, index);
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(Window, TCM_GETIMAGELIST, 0, 0));
  int cx = 0;
  int cy = 0;
  const bool image = images != nullptr && item.Image >= 0 && ImageList_GetIconSize(images, &cx, &cy);
  const HDC dc = canvas.Handle();
  const Integer width = tab.Width();
  const Integer height = tab.Height();
  const TsTabSide position = Position();
  if (position == tsTop || position == tsBottom) {
    TRect content{tab.Left + 3, tab.Top + 3, tab.Right - 3, tab.Bottom - 3};
    if (image) {
      const Integer textWidth = TextExtentStr(dc, item.Text).X;
      ImageList_Draw(images, item.Image, dc, tab.Left + (width - (textWidth + cx + 8)) / 2, tab.Top + (height - cy) / 2,
                     ILD_TRANSPARENT);
      content.Left += cx;
    }
    canvas.Brush().SetStyle(bsClear);
    DrawSectionText(canvas, item.Text, true, SkinManager, state != 0 ? 1 : 0, section,
                    DT_SINGLELINE | DT_VCENTER | DT_CENTER, content);
    return;
  }
  // Left and right tabs: the text turned a quarter (upwards on the left, downwards on the right).
  const bool left = position == tsLeft;
  TRect r = tab;
  if (!left) r = Moved(r, TPoint{-2, -1});
  LOGFONTW font{};
  GetObjectW(canvas.Font().Handle(), sizeof font, &font);
  font.lfEscapement = font.lfOrientation = left ? -2700 : -900;
  font.lfWeight = FW_NORMAL;
  // MS Sans Serif is a raster font, which GDI cannot rotate, so it is replaced by a TrueType face.
  if (std::wcscmp(font.lfFaceName, L"MS Sans Serif") == 0) std::wcscpy(font.lfFaceName, L"Arial");
  Integer color = static_cast<Integer>(ColorToRGB(canvas.Font().Color()));
  // A valid section's text colour overrides the font's: state 1's colour for any nonzero state
  // when the section has more than one state, else state 0's.
  if (SkinManager->IsValidSkinIndex(section)) {
    const TsGeneralData& data = SkinManager->gd[static_cast<size_t>(section)];
    color = static_cast<Integer>(ColorToRGB(static_cast<TColor>(data.Props[state != 0 && data.States > 1 ? 1 : 0].TextColor)));
  }
  // The measurement uses the unrotated font still selected in the DC, so X runs along the text and
  // Y across it.
  const TPoint size = TextExtentStr(dc, item.Text);  // along the text, across it
  const Integer tw = size.X;
  const Integer th = size.Y;
  Integer x = 0;
  Integer y = 0;
  // Left text runs upward, so y starts near the bottom; right text runs downward, and its glyphs
  // lie left of x, hence the added th. Example for a left tab without an image, width 24, th 14,
  // height 80, tw 40 and Bottom 100: x = Left + 5 and y = 100 - 20 = 80.
  if (left) {
    if (image) {
      if (state == 2) r = Moved(r, TPoint{2, 0});
      y = r.Bottom - (height - (cy + tw + 4)) / 2 - cy;
      ImageList_Draw(images, item.Image, dc, r.Left + (width - cx) / 2, y, ILD_TRANSPARENT);
      x = r.Left + (width - th) / 2;
      y -= 4;
    } else {
      x = r.Left + (width - th) / 2;
      y = r.Bottom - (height - tw) / 2;
    }
  } else if (image) {
    y = r.Top + (height - (cy + tw + 4)) / 2;
    ImageList_Draw(images, item.Image, dc, r.Left + (width - cx) / 2, y, ILD_TRANSPARENT);
    x = r.Left + (width - th) / 2 + th;
    y += cy + 4;
  } else {
    x = r.Left + (width - th) / 2 + th;
    y = r.Top + (height - tw) / 2;
  }
  // The rotated font is selected only for this TextOutW. The previous font, background mode and
  // colour are put back before the font is deleted, so the canvas never keeps a deleted font
  // selected.
  const HFONT rotated = CreateFontIndirectW(&font);
  const HGDIOBJ previous = SelectObject(dc, rotated);
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColor = SetTextColor(dc, static_cast<COLORREF>(color));
  const WideString text = Cp1250ToUtf16(item.Text);
  TextOutW(dc, x, y, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()));
  SetTextColor(dc, previousColor);
  SetBkMode(dc, mode);
  SelectObject(dc, previous);
  DeleteObject(rotated);
}

// The control's message table, for a skinned control; what no row handles goes to TskMainWnd.
void TskTabControlWnd::AnswerMessage(TskMessageReply& reply) {
  using T = TskTabControlWnd;
  // The table is used only while the control is skinned and has a manager; otherwise every message
  // goes to TskMainWnd.
  static constexpr TskRouteEntry<T> kTable[] = {
      {SkinCommandMessage, Route<&T::OnSkinCommand, UnpackSkinRequest>},
      {WM_PAINT, Route<&T::OnPaint>},
      {WM_ERASEBKGND, Route<&T::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Consume<T>},
      {WM_PRINT, Route<&T::OnPrint, UnpackDC>},
      {WM_SIZE, Inherited<TskMainWnd, Route<&T::OnSize>>},
      {TCM_SETCURSEL, Inherited<TskMainWnd, Route<&T::OnSetCurSel>>},
      {CM_CONTROLLISTCHANGE, Inherited<TskMainWnd, AfterDefault<&T::UpdateSpinButtons>>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, StateSkinned() && SkinManager != nullptr);
}

// The skin's changes reach the control's skin state when its own manager sends them, and its children
// always.
bool TskTabControlWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  // The skinned and updating questions are answered for any manager.
  if (AnswerQuestion(request, reply, *SkinData)) return true;
  TControl* owner = SkinData->HostControl;
  const bool own = request.SentBy(SkinManager);
  switch (request.Command) {
    case scNewSkin:
      if (own) AnswerSkinCommand(request, reply, SkinData);
      NotifyChildren(owner, Window, request);
      return true;
    case scRemoveSkin:
      if (own) {
        AnswerSkinCommand(request, reply, SkinData);
        // The arrows' adapter is rebuilt after the skin state is answered, then the children are
        // notified, and the whole control is repainted with its frame and children.
        UpdateSpinButtons();
        NotifyChildren(owner, Window, request);
        InvalidateRect(Window, nullptr, TRUE);
        RedrawWindow(Window, nullptr, nullptr, kRedrawAll);
      } else {
        NotifyChildren(owner, Window, request);
      }
      return true;
    case scRefresh:
      if (own) {
        AnswerSkinCommand(request, reply, SkinData);
        InvalidateRect(Window, nullptr, TRUE);
        UpdateSpinButtons();
      }
      NotifyChildren(owner, Window, request);
      return true;
    case scParentUpdated:
      // Clearing the flag lets the next Paint run; Paint returns early while it is set.
      SkinData->UpdatingFlag = false;
      InvalidateRect(Window, nullptr, TRUE);
      return true;
    case scGetSkinManager:
      // CreatePages reads the manager from this answer, sent to the page control's own window.
      reply.Answer(reinterpret_cast<LRESULT>(SkinManager));
      return true;
    default:
      return false;
  }
}

void TskTabControlWnd::OnPaint(TskMessageReply& reply) {
  PaintOnErase(Window);
  reply.Answer(0);
}

// A hidden control erases as it would unskinned.
bool TskTabControlWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  // During an animation painting is skipped, but the arrows are still rebuilt and the erase still
  // answered.
  if (!IsWindowVisible(Window)) return false;
  if (!SkinSession().InAnimationProcess()) Paint(erase);
  UpdateSpinButtons();
  reply.Answer(0);
  return true;
}

void TskTabControlWnd::OnPrint(const TskDCArgs& print) {
  UpdateSpinButtons();
  Paint(print);
}

// A control that shrank repaints what is left of it.
void TskTabControlWnd::OnSize(TskMessageReply& inherited) {
  // WndSize still holds the size from the last geometry read, taken before the default handler
  // resizes the control. Only a smaller width or height triggers the frame-only redraw.
  const TPoint before = WndSize;
  inherited.CallDefault();
  UpdateSpinButtons();
  const TPoint now = WindowSize(Window);
  if (now.X < before.X || now.Y < before.Y) RedrawWindow(Window, nullptr, nullptr, kRedrawShrunk);
}

void TskTabControlWnd::OnSetCurSel(TskMessageReply& inherited) {
  SendMessageW(Window, WM_SETREDRAW, FALSE, 0);
  inherited.CallDefault();
  SendMessageW(Window, WM_SETREDRAW, TRUE, 0);
  // Redrawing was off while the control marked the tabs to paint: they are marked now.
  InvalidateRect(Window, nullptr, TRUE);
}

// ---- the page control ----

TskPageControlWnd::TskPageControlWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                                     TsCommonData* data)
    : TskTabControlWnd(window, repaint, section, manager, data) {}

void TskPageControlWnd::AfterConstruction() {
  TskTabControlWnd::AfterConstruction();
  // The pages ask the control for its skin manager: the control is hooked first.
  CreatePages();
}

// First the adapters whose window is gone, that are detached, or that are no longer the window's
// adapter are dropped and freed. Then each direct child that is not the up-down and does not
// already answer scIsSkinned gets a CHECKBOX page adapter. The pages already held answer
// scIsSkinned, so a child gets only one. Page stays null when the child's control is not a
// TTabSheet.
void TskPageControlWnd::CreatePages() {
  std::vector<TskPageWnd*>& pages = PageList();
  std::erase_if(pages, [](TskPageWnd* page) {
    if (!page->Detached() && IsWindow(page->Window) && FindAdapter(page->Window) == page) return false;
    TskMainWnd* adapter = page;
    FreeAdapter(adapter);
    return true;
  });
  auto* manager = reinterpret_cast<TsSkinManager*>(SendSkinCommand(Window, scGetSkinManager));
  // With no manager, the stale adapters are pruned but no pages are made.
  if (manager == nullptr) return;
  for (HWND child = GetWindow(Window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // The control's own scroll arrows are no page.
    if (GetParent(child) != Window || IsUpDown(child) || SendSkinCommand(child, scIsSkinned) != 0) continue;
    auto* page = New<TskPageWnd>(child, true, "CHECKBOX", manager, nullptr);
    page->Page = dynamic_cast<TTabSheet*>(FindControl(child));
    pages.push_back(page);
  }
}

// The page control's message table, for a skinned control; what no row handles goes to the tab
// control's.
void TskPageControlWnd::AnswerMessage(TskMessageReply& reply) {
  using P = TskPageControlWnd;
  static constexpr TskRouteEntry<P> kTable[] = {
      {WM_ERASEBKGND, Route<&P::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Route<&P::CreatePages>},
      {WM_PRINT, Route<&P::OnPrint, UnpackDC>},
      {WM_PARENTNOTIFY, Route<&P::OnParentNotify, UnpackParentNotify>},
      {TCM_SETCURSEL, Inherited<TskTabControlWnd, AfterDefault<&P::AfterSetCurSel>>},
  };
  RouteOrInherit<TskTabControlWnd>(kTable, reply, StateSkinned() && SkinManager != nullptr);
}

bool TskPageControlWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  if (!IsWindowVisible(Window)) return false;
  if (!SkinSession().InAnimationProcess()) Paint(erase);
  // Unlike the tab control, which answers 0, the page control reports the background as erased.
  reply.Answer(1);
  return true;
}

void TskPageControlWnd::OnPrint(const TskDCArgs& print) {
  UpdateSpinButtons();
  // The pages are refreshed before painting so a printed control's pages are skinned too.
  CreatePages();
  Paint(print);
}

// A page window made or gone changes the pages; the message goes on to the tab control either way.
bool TskPageControlWnd::OnParentNotify(const TskParentNotify& notify) {
  if (notify.Event == WM_CREATE || notify.Event == WM_DESTROY) CreatePages();
  return false;
}

void TskPageControlWnd::AfterSetCurSel() {
  // Without a host control the selection change leaves the pages and the parent form alone.
  if (TControl* owner = SkinData->HostControl) {
    CreatePages();
    NotifyParentForm(owner);
  }
}

// ---- the pages ----

TskPageWnd::TskPageWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager, TsCommonData* data)
    : TskMainWnd(window, repaint, section, manager, data) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
}

// The page shows the parent's background at the page's place. An empty parent bitmap is first
// filled by sending the parent WM_PAINT with the bitmap's DC in wParam; if it stays empty, nothing
// is painted. A colour background fills the page instead.
void TskPageWnd::PaintPage(HDC dc) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  if (dc == nullptr || ParentWnd == nullptr) return;
  TskBgRequest request;
  GetParentBgFromWindow(request, ParentWnd, false);
  if (request.AnswerKind == bgBitmap && request.Bitmap != nullptr) {
    TBitmap& bitmap = *request.Bitmap;
    if (bitmap.Width() == 0 || bitmap.Height() == 0) {
      SendMessageW(ParentWnd, WM_PAINT, reinterpret_cast<WPARAM>(bitmap.Canvas().Handle()), 0);
      if (bitmap.Width() == 0 || bitmap.Height() == 0) return;
    }
    BitBlt(dc, 0, 0, WndSize.X, WndSize.Y, bitmap.Canvas().Handle(), WndPos.X + request.OffsetX,
           WndPos.Y + request.OffsetY, SRCCOPY);
  } else {
    FillDCColor(dc, TRect{0, 0, WndSize.X, WndSize.Y}, request.Color);
    // The page's edge along the tabs shows the control's frame there.
    const TPageControl* control = Page != nullptr ? Page->PageControl() : nullptr;
    if (control != nullptr && control->PageCount() > 0 && request.Bitmap != nullptr) {
      const Integer x = WndPos.X + request.OffsetX;
      const Integer y = WndPos.Y + request.OffsetY;
      const Integer w = WndSize.X;
      const Integer h = WndSize.Y;
      const HDC source = request.Bitmap->Canvas().Handle();
      switch (control->TabPosition()) {
        case tpTop: BitBlt(dc, 0, 0, w, 3, source, x, y, SRCCOPY); break;
        // Each case copies a 3-pixel strip along the tabs' side; on tpBottom with h = 200 it
        // covers rows 197 to 199 from the same rows of the source.
        case tpBottom: BitBlt(dc, 0, h - 3, w, 3, source, x, y + h - 3, SRCCOPY); break;
        case tpLeft: BitBlt(dc, 0, 0, 3, h, source, x, y, SRCCOPY); break;
        case tpRight: BitBlt(dc, w - 3, 0, 3, h, source, x + w - 3, y, SRCCOPY); break;
      }
    }
  }
  if (Page != nullptr) {
    PaintControlImage(dc, Page, true, TPoint{0, 0});
    // The page's image is painted over the background, then its children's updating is ended.
    EndChildrenUpdate(Page);
  }
}

// The page's message table, for a skinned page; what no row handles goes to TskMainWnd.
void TskPageWnd::AnswerMessage(TskMessageReply& reply) {
  using P = TskPageWnd;
  static constexpr TskRouteEntry<P> kTable[] = {
      {SkinCommandMessage, Route<&P::OnSkinCommand, UnpackSkinRequest>},
      {WM_PAINT, Route<&P::OnPaint, UnpackDC>},
      {WM_ERASEBKGND, Route<&P::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Consume<P>},
      {WM_PRINT, Route<&P::OnPrint, UnpackDC>},
      {WM_PARENTNOTIFY, Inherited<TskMainWnd, AfterDefault<&P::AfterParentNotify, UnpackParentNotify>>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, StateSkinned() && SkinManager != nullptr);
}

bool TskPageWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  if (AnswerQuestion(request, reply, *SkinData)) return true;
  switch (request.Command) {
    case scNewSkin:
      // A new skin reaches the children before this page answers it.
      NotifyChildren(Page, Window, request);
      if (request.SentBy(SkinManager)) AnswerSkinCommand(request, reply, SkinData);
      return true;
    case scRemoveSkin:
    case scRefresh:
      if (request.SentBy(SkinManager)) {
        AnswerSkinCommand(request, reply, SkinData);
        InvalidateRect(Window, nullptr, TRUE);
      }
      NotifyChildren(Page, Window, request);
      // A removed skin also goes on to the inherited handling.
      return request.Command != scRemoveSkin;
    case scParentUpdated:
      // This is handled only while the page is updating; otherwise it goes on to TskMainWnd.
      if (!SkinData->UpdatingFlag) return false;
      SkinData->UpdatingFlag = false;
      InvalidateRect(Window, nullptr, TRUE);
      return true;
    case scFillBgRequest: {
      // A child's background is the page control's, moved by the page's place in it.
      TskBgRequest* bg = request.BgRequest();
      // A request that is empty or sent from another thread is consumed without filling it.
      if (bg == nullptr || SentFromOtherThread()) return true;
      GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
      if (ParentWnd != nullptr) GetParentBgFromWindow(*bg, ParentWnd, bg->PaintFlag != 0);
      // The VCL page's own position is preferred; a page without a TTabSheet uses the window's
      // place.
      bg->OffsetX += Page != nullptr ? Page->Left() : WndPos.X;
      bg->OffsetY += Page != nullptr ? Page->Top() : WndPos.Y;
      reply.Answer(1);
      return true;
    }
    default:
      return false;
  }
}

// A hidden page paints and erases as it would unskinned.
bool TskPageWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  if (!IsWindowVisible(Window)) return false;
  const TPaintScope scope(Window);
  PaintPage(scope.Or(paint.DC));
  reply.Answer(0);
  return true;
}

bool TskPageWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  if (!IsWindowVisible(Window)) return false;
  PaintPage(erase.DC);
  reply.Answer(1);
  return true;
}

// The background into the DC, then the page's own painting over it, answered as the page answers.
void TskPageWnd::OnPrint(const TskDCArgs& print, TskMessageReply& reply) {
  PaintPage(print.DC);
  // The page's WM_PAINT gets the print DC in wParam and the print detail in lParam, and its result
  // becomes the print's answer.
  reply.Answer(SendMessageW(Window, WM_PAINT, reinterpret_cast<WPARAM>(print.DC), print.Detail));
}

void TskPageWnd::AfterParentNotify(const TskParentNotify& notify) {
  if (notify.Event == WM_CREATE) SendToTopLevel(Window);
}

// The list as it stands; CreatePages and FreePageAdapters change it.
const std::vector<TskPageWnd*>& PageAdapters() { return PageList(); }

void FreePageAdapters() {
  std::vector<TskPageWnd*>& pages = PageList();
  // Each adapter is taken off the list before it is freed, so the list never holds a freed pointer
  // while FreeAdapter runs.
  while (!pages.empty()) {
    TskMainWnd* page = pages.back();
    pages.pop_back();
    FreeAdapter(page);
  }
}

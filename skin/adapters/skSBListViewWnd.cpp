/*
 * Skins a list view: it sets the list's colours from the skin, turns thumb drags into LVM_SCROLL
 * calls, and in report view subclasses the column header so each item is drawn into an off-screen
 * bitmap with the skin's column section, its text, small image and sort glyph. HeaderWindowProc
 * finds this adapter through a window property on the header and calls HeaderProc. HookHeader
 * installs that procedure after construction or when a new header child is created, and
 * ReleaseHeader gives the saved procedure back on restore and destruction. The hot and pressed
 * columns are shared between the header's messages, which set them, and the painting, which reads
 * them. AnswerMessage routes the list's own messages through a table whose unmatched messages go
 * to TskEditWnd.
 */
#include "skin/adapters/skSBListViewWnd.h"

#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sSkinText.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/ExceptionHandler.h"
#include "vcl/rtl/PropertyAccess.h"
#include "vcl/rtl/TextConv.h"

namespace {

// The header's adapter, and the procedure the header had before it was subclassed.
constexpr wchar_t kHeaderAdapterProperty[] = L"SKSBHDR";
constexpr wchar_t kHeaderProcProperty[] = L"SKSBHDRPROC";

constexpr UINT kHeaderTextFormat = DT_END_ELLIPSIS | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER;  // 0x8064
constexpr int kHeaderImageFormats = HDF_IMAGE | 0x8000;

// Null until HookHeader stores the header's previous procedure, and null again once ReleaseHeader
// has removed the property.
WNDPROC HeaderSavedProc(HWND header) { return reinterpret_cast<WNDPROC>(GetPropW(header, kHeaderProcProperty)); }

LRESULT CALLBACK HeaderWindowProc(HWND header, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Always returns true with HeaderProc's result; passing the message on to the saved procedure is
  // left to HeaderProc itself.
  auto handle = [](void* owner, HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = static_cast<TskListViewWnd*>(owner)->HeaderProc(msg, wParam, lParam);
    return true;
  };
  return SubclassProcedure(header, msg, wParam, lParam, kHeaderAdapterProperty, kHeaderProcProperty, handle);
}

TRect ToTs(const RECT& r) { return TRect{r.left, r.top, r.right, r.bottom}; }

// The pixel colour of a component-library colour for the list view messages.
COLORREF ListColor(Integer color) { return ColorToRGB(static_cast<TColor>(color)); }

// A 32-character buffer is enough here: a truncated longer class name can never equal the short
// header class name.
bool IsHeaderClass(HWND window) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  return lstrcmpiW(name, WC_HEADERW) == 0;
}

}  // namespace

TskListViewWnd::TskListViewWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                               TsCommonData* data)
    : TskEditWnd(window, repaint, section, manager, data) {
  SkinData->ControlKind = kListViewControlKind;
}

// The header gets its procedure back before the adapter that its property points to is gone.
TskListViewWnd::~TskListViewWnd() { ReleaseHeader(); }

void TskListViewWnd::AfterConstruction() {
  TskEditWnd::AfterConstruction();
  // Only a header that already exists is hooked here; one created later arrives through
  // WM_PARENTNOTIFY in AfterParentNotify.
  if (const HWND header = FindWindowExW(Window, nullptr, WC_HEADERW, nullptr)) HookHeader(header);
}

void TskListViewWnd::HookHeader(HWND header) {
  // Hooking the same header again does nothing. A different header overwrites header_ without
  // releasing the old one, so AfterParentNotify releases first.
  if (header == nullptr || header_ == header) return;
  header_ = header;
  // The property is set even when our procedure is already in the chain, so that procedure now
  // forwards to this adapter.
  SetPropW(header, kHeaderAdapterProperty, this);
  // A procedure of ours still in the header's chain (an earlier adapter let it go under another
  // subclass) reaches this adapter through the property: it is not put in a second time.
  if (HeaderSavedProc(header) != nullptr) return;
  // The previous procedure is stored before the swap, so HeaderWindowProc can forward from the
  // very first message it receives.
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(header, GWLP_WNDPROC));
  SetPropW(header, kHeaderProcProperty, reinterpret_cast<HANDLE>(previous));
  SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HeaderWindowProc));
}

void TskListViewWnd::ReleaseHeader() {
  const HWND header = header_;
  // The fields are reset first, so the adapter is left clean even when the header window no longer
  // exists.
  header_ = nullptr;
  pressedColumn_ = hotColumn_ = -1;
  if (header == nullptr || !IsWindow(header)) return;
  // The property is removed only while it still names this adapter; one set by another adapter
  // stays.
  if (GetPropW(header, kHeaderAdapterProperty) == this) RemovePropW(header, kHeaderAdapterProperty);
  // The procedure is given back only if ours is still on top. With another subclass above it, the
  // saved-procedure property stays so our procedure can keep forwarding.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(header, GWLP_WNDPROC)) == &HeaderWindowProc) {
    SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HeaderSavedProc(header)));
    RemovePropW(header, kHeaderProcProperty);
  }
  // Erasing as well lets the header repaint in the system look.
  InvalidateRect(header, nullptr, TRUE);
}

Integer TskListViewWnd::ListViewStyle() const {
  // A control that keeps its own view style (published "ViewStyle": 0 icon, 1 small icon, 2 list,
  // 3 report) is asked first; the window itself only without one.
  if (TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
      control != nullptr && HasPropByName(control, "ViewStyle"))
    return static_cast<Integer>(GetOrdPropByName(control, "ViewStyle"));
  // LV_VIEW values are mapped to the published numbering; list, tile and any other view give 2.
  switch (SendMessageW(Window, LVM_GETVIEW, 0, 0)) {
    case LV_VIEW_ICON: return 0;
    case LV_VIEW_DETAILS: return 3;
    case LV_VIEW_SMALLICON: return 1;
    default: return 2;
  }
}

void TskListViewWnd::RepaintHeader() {
  // RDW_UPDATENOW paints at once instead of waiting for a queued WM_PAINT, so a change of hot
  // column shows while the mouse moves.
  if (header_ != nullptr) RedrawWindow(header_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- the header ----

bool TskListViewWnd::HeaderItemRect(Integer position, TRect& rect) const {
  if (header_ == nullptr) return false;
  const auto count = static_cast<Integer>(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
  // Returns false for a negative position and for any position at or past the item count.
  if (position < 0 || position >= count) return false;
  // Positions are display positions: the column order array (the identity while no column was
  // dragged) gives the item.
  const auto index = static_cast<Integer>(SendMessageW(header_, HDM_ORDERTOINDEX, position, 0));
  RECT r{};
  if (!SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return false;
  rect = ToTs(r);
  return true;
}

Integer TskListViewWnd::HeaderColumnAt(TPoint point) const {
  // -2 means no column; HeaderProc turns any negative result into -1.
  if (header_ == nullptr) return -2;
  const auto count = static_cast<Integer>(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
  // Tests each display position's rect in turn and returns the position, not the item index.
  for (Integer position = 0; position < count; ++position) {
    TRect r;
    if (HeaderItemRect(position, r) && point.X >= r.Left && point.X < r.Right && point.Y >= r.Top &&
        point.Y < r.Bottom)
      return position;
  }
  return -2;
}

void TskListViewWnd::PaintHeader(HDC dc) {
  PAINTSTRUCT ps{};
  // A DC passed in (from WM_PAINT's wParam or from AfterPrint) is drawn on directly; otherwise
  // BeginPaint validates the update region.
  const HDC target = dc != nullptr ? dc : BeginPaint(header_, &ps);
  RECT client{};
  GetClientRect(header_, &client);
  const auto count = static_cast<Integer>(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
  Integer right = 0;
  for (Integer position = 0; position < count; ++position) {
    TRect r;
    // Zero-width columns are skipped.
    if (!HeaderItemRect(position, r) || r.IsEmpty()) continue;
    // Keeps the height of the last item painted.
    lineHeight_ = r.Height();
    PaintHeaderItem(r, static_cast<Integer>(SendMessageW(header_, HDM_ORDERTOINDEX, position, 0)), target);
    // Example: items ending at x=300 in a header 500 wide leave 300..500, which is painted as
    // column -2 in the normal state.
    right = std::max(right, r.Right);
  }
  if (right < client.right) PaintHeaderItem(TRect{right, 0, client.right, client.bottom}, -2, target);
  if (dc == nullptr) EndPaint(header_, &ps);
}

void TskListViewWnd::PaintHeaderItem(const TRect& rect, Integer column, HDC dc) {
  if (rect.IsEmpty() || header_ == nullptr) return;
  Integer state = 0;
  // State 2 (pressed) wins. State 1 (hot) is shown only while nothing is pressed, so dragging
  // across other columns highlights only the pressed one.
  if (column >= 0 && column == pressedColumn_) {
    state = 2;
  } else if (pressedColumn_ < 0 && column >= 0 && column == hotColumn_) {
    state = 1;
  }
  auto bitmap = CreateBmp32(rect.Width(), rect.Height());
  TControl* owner = SkinData != nullptr ? SkinData->HostControl : nullptr;
  // The host control's colour, or clWindow for a list with no control, is the background handed to
  // the section painter.
  const Integer background = static_cast<Integer>(ColorToRGB(owner != nullptr ? owner->Color() : clWindow));
  const Integer section = PaintColumnHeaderSection(*bitmap, SkinManager, background, state);
  TCanvas& canvas = bitmap->Canvas();
  if (const auto font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0))) canvas.Font().SetHandle(font);
  if (column >= 0 && SkinManager != nullptr) {
    // The text area in bitmap coordinates: 4 pixels in from each side and 1 from the top and
    // bottom.
    TRect textRect{4, 1, rect.Width() - 4, rect.Height() - 1};
    // 128 characters plus the terminator; longer titles are cut short by the header.
    wchar_t buffer[129] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE | HDI_ORDER;
    item.pszText = buffer;
    item.cchTextMax = 129;
    // column is an item index, because PaintHeader converts display positions with
    // HDM_ORDERTOINDEX.
    SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    const AnsiString text = Utf16ToCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(buffer)));
    // The small images of the list, when the item shows one.
    const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(Window, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    int imageWidth = 0, imageHeight = 0;
    // Image space is kept only when the list has a small image list and the item's format carries
    // one of the image flags.
    if (images != nullptr && (item.fmt & kHeaderImageFormats) != 0) ImageList_GetIconSize(images, &imageWidth, &imageHeight);
    // A 4-pixel gap follows the image; with 16-pixel icons, imageSpace is 20.
    const Integer imageSpace = imageWidth > 0 ? imageWidth + 4 : 0;
    // The sort glyph.
    const char* glyphSection = (item.fmt & HDF_SORTDOWN) != 0 ? "SCROLLBTNBOTTOM"
                               : (item.fmt & HDF_SORTUP) != 0 ? "SCROLLBTNTOP"
                                                              : nullptr;
    const TsMaskData* glyph = nullptr;
    if (glyphSection != nullptr) {
      const Integer glyphSectionIndex = SkinManager->GetSkinIndex(glyphSection);
      const Integer mask = SkinManager->GetMaskIndex(glyphSectionIndex, glyphSection, "GLYPHMASK");
      // A sort state draws no glyph unless the skin has a valid mask for it.
      if (SkinManager->IsValidMaskIndex(mask)) glyph = &SkinManager->ma[static_cast<size_t>(mask)];
    }
    const Integer glyphWidth = glyph != nullptr ? MaskStateWidth(*glyph) : 0;
    const Integer glyphHeight = glyph != nullptr ? MaskStateHeight(*glyph) : 0;
    const Integer glyphSpace = glyphWidth > 0 && glyphHeight > 0 ? glyphWidth + 6 : 0;
    const Integer textWidth = text.empty() ? 0 : TextExtentStr(canvas.Handle(), text).X + 5;
    Integer left = textRect.Left;
    // Example: an item 100 wide has textRect 4..96 (width 92); with textWidth 40, an 8-pixel glyph
    // (glyphSpace 14) and no image, right alignment gives max(4, 96-14-40)=42 and centring gives
    // 4+(92-40-14)/2=23.
    switch (item.fmt & HDF_JUSTIFYMASK) {
      case HDF_RIGHT:
        // The max keeps text that is too wide from sliding over the image.
        left = std::max(textRect.Left + imageSpace, textRect.Right - glyphSpace - textWidth);
        break;
      case HDF_CENTER:
        left = std::max(textRect.Left, textRect.Left + (textRect.Width() - imageSpace - textWidth - glyphSpace) / 2) +
               imageSpace;
        break;
      default:
        left = textRect.Left + imageSpace;
        break;
    }
    // A pressed item moves its text and image by one pixel; the glyph position takes no shift.
    const Integer shift = state == 2 ? 1 : 0;
    // The right edge stops before the glyph space, so the text never covers the glyph;
    // DT_END_ELLIPSIS shortens text that does not fit.
    TRect drawRect{left + shift, textRect.Top + shift, std::min(left + textWidth, textRect.Right - glyphSpace) + shift,
                   textRect.Bottom + shift};
    if (!text.empty() && drawRect.Right > drawRect.Left) {
      SetBkMode(canvas.Handle(), TRANSPARENT);
      DrawSectionText(canvas, text, true, SkinManager, state, section, kHeaderTextFormat, drawRect);
    }
    if (glyphSpace > 0) {
      const TsPixelView view = PixelViewOf(*bitmap);
      // Flushes pending GDI text drawing into the bitmap before PaintMaskGlyph works on its pixels
      // directly.
      GdiFlush();
      // Six pixels right of the text (its width counts five more).
      const Integer x = std::min(left + textWidth, textRect.Right - glyphSpace) + 1;
      // The glyph is centred on the item's full height.
      const Integer y = (rect.Height() - glyphHeight) / 2;
      TsBgPixels glyphBackground;
      glyphBackground.Bitmap = view;
      PaintMaskGlyph(view, x, y, 0, glyphBackground, *glyph, SkinPixelsOf(*SkinManager).ImageOf(*glyph), 1);
    }
    if (imageSpace > 0)
      ImageList_Draw(images, item.iImage, canvas.Handle(), left - imageSpace,
                     (rect.Height() - imageHeight) / 2 + shift, ILD_TRANSPARENT);
  }
  const TWindowDC targetDC(header_, dc, TWindowDC::Client);
  const HDC target = targetDC.Handle();
  // The finished item goes to the header in one copy, so the screen never shows it half drawn.
  BitBlt(target, rect.Left, rect.Top, rect.Width(), rect.Height(), canvas.Handle(), 0, 0, SRCCOPY);
}

LRESULT TskListViewWnd::HeaderProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND header = header_;
  const WNDPROC saved = HeaderSavedProc(header);
  auto passOn = [&] {
    return saved != nullptr ? CallWindowProcW(saved, header, msg, wParam, lParam)
                            : DefWindowProcW(header, msg, wParam, lParam);
  };
  // Outside report view, or while not skinned, every message goes to the header's own procedure,
  // so the header looks like the system's.
  if (ListViewStyle() != 3 || !SkinnedNow()) return passOn();
  switch (msg) {
    case WM_PAINT:
      // Any DC in WM_PAINT's wParam is used; without one, PaintHeader calls BeginPaint.
      PaintHeader(UnpackDC(TMessage{msg, wParam, lParam, 0}).DC);
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased, because PaintHeader covers the whole client area, including the part
      // right of the last item.
      return 1;
    case WM_WINDOWPOSCHANGED:
      // A moved or resized header repaints the list's frame and bars.
      if (IsWindowVisible(Window)) SendMessageW(Window, WM_NCPAINT, 0, 0);
      return passOn();
    case WM_NCDESTROY: {
      // The header's own procedure runs first; clearing header_ afterwards makes later painting
      // and hit tests skip the destroyed header.
      const LRESULT result = passOn();
      header_ = nullptr;
      return result;
    }
    case WM_NCHITTEST: {
      // The hit test doubles as a mouse-move signal: the default result is kept, and the hot
      // column comes from the screen point in lParam.
      const LRESULT result = passOn();
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(header, &p);
      const Integer position = HeaderColumnAt(TPoint{p.x, p.y});
      const Integer column =
          position >= 0 ? static_cast<Integer>(SendMessageW(header, HDM_ORDERTOINDEX, position, 0)) : -1;
      if (column != hotColumn_) {
        hotColumn_ = column;
        RepaintHeader();
      }
      return result;
    }
    case WM_LBUTTONUP:
      pressedColumn_ = -1;
      return passOn();
    case WM_LBUTTONDOWN: {
      const LRESULT result = passOn();
      HDHITTESTINFO hit{};
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_LBUTTONDOWN's point is already in client coordinates, which HDM_HITTEST expects; the
      // result is an item index or -1.
      const auto item = static_cast<Integer>(SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      // A press on a divider starts a resize, so no column is shown pressed.
      pressedColumn_ = (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0 ? -1 : item;
      InvalidateRect(header, nullptr, FALSE);
      return result;
    }
    default:
      return passOn();
  }
}

// ---- the list ----

void TskListViewWnd::SaveStdLook() {
  TskEditWnd::SaveStdLook();
  // Kept for RestoreStdLook, which gives the background back only to lists without a host control.
  SavedColor = static_cast<TColor>(SendMessageW(Window, LVM_GETBKCOLOR, 0, 0));
  SavedFontColor = static_cast<TColor>(SendMessageW(Window, LVM_GETTEXTCOLOR, 0, 0));
}

void TskListViewWnd::RestoreStdLook() {
  if (IsWindow(Window)) {
    // The text colour always goes back to clWindowText, not to a saved value.
    SendMessageW(Window, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ListColor(clWindowText)));
    // A list view of a dialog has no control to give its colour back: the one it had is given back.
    if (SkinData != nullptr && SkinData->HostControl == nullptr && SavedColor != clNone) {
      SendMessageW(Window, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(SavedColor));
      SendMessageW(Window, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(SavedColor));
    }
  }
  // The header is released before the base restore, so it paints in the system look again.
  ReleaseHeader();
  TskEditWnd::RestoreStdLook();
}

void TskListViewWnd::SetSkinParams() {
  TskEditWnd::SetSkinParams();
  if (Detached() || SkinManager == nullptr) return;
  COLORREF background = 0, text = 0;
  // Dialog lists take the system window colours, and others their section's colours. Without a
  // valid section, the list's colours are left untouched.
  if (DialogMode) {
    background = ListColor(clWindow);
    text = ListColor(clWindowText);
  } else if (SkinManager->IsValidSkinIndex(SkinData->SectionIndex)) {
    background = ListColor(SectionColor(0));
    text = ListColor(SectionFontColor(0));
  } else {
    return;
  }
  SendMessageW(Window, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(background));
  // The text background matches the list background, so item text shows no other colour behind it.
  SendMessageW(Window, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(background));
  SendMessageW(Window, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(text));
}

bool TskListViewWnd::ThumbScroll(Integer position, bool vertical) {
  // Index 0 keeps the horizontal bar's last position and index 1 the vertical bar's.
  Integer& last = lastThumbPos_[vertical ? 1 : 0];
  // Example: last 3, new position 7 gives delta 4; in report view with 18-pixel rows, LVM_SCROLL
  // gets dy=72.
  const Integer delta = position - last;
  last = position;
  if (delta == 0) return false;
  const Integer style = ListViewStyle();
  RECT item{};
  item.left = LVIR_BOUNDS;
  // Measures item 0 with LVIR_BOUNDS; with no items, the step falls back to 1.
  const bool hasItem = SendMessageW(Window, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)) != 0;
  if (vertical) {
    const Integer step = style == 3 && hasItem ? item.bottom - item.top : 1;
    SendMessageW(Window, LVM_SCROLL, 0, delta * step);
  } else {
    // Only list view scrolls horizontally by an item's width; other views move 1 per unit.
    const Integer step = style == 2 && hasItem ? item.right - item.left : 1;
    SendMessageW(Window, LVM_SCROLL, delta * step, 0);
  }
  return true;
}

// The list's message table, for a skinned list; what no row handles goes to TskEditWnd.
void TskListViewWnd::AnswerMessage(TskMessageReply& reply) {
  using L = TskListViewWnd;
  // Inherited rows have TskEditWnd's handling as their default; AfterDefault rows run after that
  // handling.
  static constexpr TskRouteEntry<L> kTable[] = {
      {SkinCommandMessage, Inherited<TskEditWnd, Route<&L::OnSkinCommand, UnpackSkinRequest>>},
      {WM_PAINT, Route<&L::ApplyParamsBeforePaint>},
      {WM_NCHITTEST, Route<&L::LeaveHeaderBeforeHitTest>},
      {WM_NCPAINT, Route<&L::OnNCPaint>},
      {WM_HSCROLL, Inherited<TskEditWnd, Route<&L::OnHScroll, UnpackScroll>>},
      {WM_VSCROLL, Inherited<TskEditWnd, Route<&L::OnVScroll, UnpackScroll>>},
      // After the inherited handling (while the adapter is still attached):
      {WM_STYLECHANGED, Inherited<TskEditWnd, AfterDefault<&L::AfterItemsChanged>>},
      {LVM_ARRANGE, Inherited<TskEditWnd, AfterDefault<&L::AfterItemsChanged>>},
      {LVM_INSERTITEMA, Inherited<TskEditWnd, AfterDefault<&L::AfterItemsChanged>>},
      {LVM_INSERTITEMW, Inherited<TskEditWnd, AfterDefault<&L::AfterItemsChanged>>},
      {WM_LBUTTONUP, Inherited<TskEditWnd, AfterDefault<&L::AfterLButtonUp>>},
      {WM_PARENTNOTIFY, Inherited<TskEditWnd, AfterDefault<&L::AfterParentNotify, UnpackParentNotify>>},
      {WM_PRINT, Inherited<TskEditWnd, AfterDefault<&L::AfterPrint, UnpackDC>>},
  };
  // While the window is not skinned the edit family's own handling takes every message.
  RouteOrInherit<TskEditWnd>(kTable, reply, SkinnedNow());
}

bool TskListViewWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& inherited) {
  switch (request.Command) {
    case scRefresh:
      inherited.CallDefault();
      // The base handling runs first; the header is repainted only for refreshes the skin manager
      // sends.
      if (header_ != nullptr && request.SentBy(SkinManager)) RepaintHeader();
      return true;
    case scScrollBegin:
      // The list scrolls itself: the position comes in lParam.
      inherited.Answer(1);
      return true;
    default:
      return false;
  }
}

bool TskListViewWnd::ApplyParamsBeforePaint() {
  // Parameters are applied on the first paint if they were not applied yet; returning false lets
  // the paint continue.
  if (!SkinParamsApplied) SetSkinParams();
  return false;
}

// The mouse has left the header: no column stays hot or pressed.
bool TskListViewWnd::LeaveHeaderBeforeHitTest() {
  // A hit test on the list itself means the mouse is not over the header child, so any highlight
  // is cleared.
  if (hotColumn_ >= 0 || pressedColumn_ >= 0) {
    hotColumn_ = pressedColumn_ = -1;
    RepaintHeader();
  }
  return false;
}

// The answer 0 stands unless the inherited handling gives another.
bool TskListViewWnd::OnNCPaint(TskMessageReply& reply) {
  reply.Answer(0);
  return false;
}

bool TskListViewWnd::OnHScroll(const TskScroll& scroll, TskMessageReply& inherited) {
  return OnScroll(false, scroll, inherited);
}

bool TskListViewWnd::OnVScroll(const TskScroll& scroll, TskMessageReply& inherited) {
  return OnScroll(true, scroll, inherited);
}

// The thumb's track moves the list by the adapter's own position; its release and the scroll's end
// keep the position the list took.
bool TskListViewWnd::OnScroll(bool vertical, const TskScroll& scroll, TskMessageReply& inherited) {
  if (scroll.Code == SB_THUMBTRACK) {
    // The answer 0 is set only when the list moved; otherwise the inherited default stands. Each
    // thumb-track message is taken here either way.
    if (ThumbScroll(scroll.FullPosition(), vertical)) inherited.Answer(0);
    return true;
  }
  if (scroll.Code == SB_THUMBPOSITION || scroll.Code == SB_ENDSCROLL)
    lastThumbPos_[vertical ? 1 : 0] = GetScrollPos(Window, vertical ? SB_VERT : SB_HORZ);
  // Horizontal codes other than the track go to the default handling.
  if (!vertical) return false;
  // The list's own procedure gets the vertical scroll as the system's bar sends it: the code and the
  // 16-bit position, no bar control (nor the full position the skinned bar may have put there).
  TMessage sent{WM_VSCROLL, PackScroll(scroll), 0, inherited.Result()};
  TskMessageReply sentOn = ReplyTo(sent);
  TskEditWnd::AnswerMessage(sentOn);
  inherited.Answer(sentOn.Result());
  return true;
}

void TskListViewWnd::AfterItemsChanged() {
  // Bar information is not recomputed while the skin data is updating.
  if (!Detached() && !SkinData->UpdatingFlag) UpdateScrollInfo(true);
}

void TskListViewWnd::AfterLButtonUp() {
  if (!Detached()) ReleaseCapture();
}

// A header made after the list was taken over is subclassed in place of the old one.
void TskListViewWnd::AfterParentNotify(const TskParentNotify& notify) {
  if (Detached() || notify.Event != WM_CREATE) return;
  const HWND child = notify.Child;
  if (child != nullptr && IsHeaderClass(child)) {
    // The old header is released first, because HookHeader would overwrite header_ without giving
    // it back.
    ReleaseHeader();
    HookHeader(child);
  }
}

// The list prints its items; the header of a report view is painted over them.
void TskListViewWnd::AfterPrint(const TskDCArgs& print) {
  const HDC dc = print.DC;
  if (Detached() || header_ == nullptr || ListViewStyle() != 3 || dc == nullptr) return;
  const TRect client = ClientRect();
  // Saving the DC restores the caller's origin and clip region afterwards.
  const int saved = SaveDC(dc);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  // The origin moves by the client rect's offset, so the header's (0,0) lands at the list's client
  // corner in the printed image.
  SetViewportOrgEx(dc, origin.x + client.Left, origin.y + client.Top, nullptr);
  RECT headerRect{};
  GetClientRect(header_, &headerRect);
  // Painting is clipped to the header's size.
  IntersectClipRect(dc, 0, 0, headerRect.right, headerRect.bottom);
  PaintHeader(dc);
  RestoreDC(dc, saved);
}

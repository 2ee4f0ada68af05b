/*
 * Skins a combo box and its list, and a combo control of another vendor's library. TskComboBoxWnd,
 * built on the edit adapter, paints its frame from the skin cache (rebuilt by scRebuildCache, or
 * by PaintSimpleFrame for the simple style), then paints the drop button on top in the state
 * ButtonState gives. The first WM_CTLCOLORLISTBOX tells the combo its list window: it makes a
 * TskComboListWnd for it and answers each later colour request with one brush in the list
 * section's colour. The list adapter paints its own frame and scroll bars and keeps presses on its
 * bars from closing a dropped list. The list adapter is released when the combo is destroyed or
 * its skin removed. Both route messages through static tables; while the window is not skinned,
 * the edit adapter gets every message.
 */
#include "skin/adapters/skSBComboWnd.h"

#include <windows.h>

#include <algorithm>

#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skSBSmallGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/ComboBox.h"
#include "vcl/gui/ListBox.h"
#include "vcl/gui/Messages.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Messages of the system's list box: a thumb drag of its own bar begins and ends.
constexpr UINT kListStartTrack = 0x1AE;
constexpr UINT kListEndTrack = 0x1AF;
// Handled by OnFocusChanged, the same as WM_KILLFOCUS.
constexpr UINT CM_FOCUSCHANGED_MSG = 0xB01B;

// Keeps the list's place, z-order and activation; SWP_FRAMECHANGED makes the list calculate its
// non-client area again.
constexpr UINT kListFrameChange =
    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

}  // namespace

// ---- the combo box ----

TskComboBoxWnd::TskComboBoxWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                               TsCommonData* data)
    : TskEditWnd(window, repaint, section.empty() ? AnsiString("COMBOBOX") : section, manager, data) {}

// The list adapter is detached before the brush is deleted; both members end up null.
TskComboBoxWnd::~TskComboBoxWnd() {
  ReleaseList();
  DeleteListBrush();
}

// The member is cleared before DetachScrollWnd runs, so a call that reaches ReleaseList again
// during the detach finds no adapter. listWindow_ is forgotten even when no adapter was made.
void TskComboBoxWnd::ReleaseList() {
  if (listAdapter_ != nullptr) {
    TskMainWnd* adapter = listAdapter_;
    listAdapter_ = nullptr;
    DetachScrollWnd(listWindow_, true, false, adapter);
  }
  listWindow_ = nullptr;
}

// Can be called any number of times; with no brush it only leaves the member null.
void TskComboBoxWnd::DeleteListBrush() {
  if (listBrush_ != nullptr) DeleteObject(listBrush_);
  listBrush_ = nullptr;
}

// The low two style bits hold the combo type: CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3.
bool TskComboBoxWnd::IsSimple() const { return (StyleOf(Window) & 3) == CBS_SIMPLE; }

TRect TskComboBoxWnd::ButtonRect() {
  RECT r{};
  GetWindowRect(Window, &r);
  // Bit 2 is set in both CBS_DROPDOWN (2) and CBS_DROPDOWNLIST (3), so only the simple style (1)
  // has no button.
  const bool hasButton = (StyleOf(Window) & CBS_DROPDOWN) != 0;
  // With WS_EX_RTLREADING the button goes on the left; its width comes from the system's vertical
  // scroll bar width.
  const bool left = (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  return ComboButtonRect(r.right - r.left, r.bottom - r.top, hasButton, left, GetSystemMetrics(SM_CXVSCROLL));
}

// The state indexes both the COMBOBTN section and the glyph: 2 while the list is shown or the
// combo reports itself dropped, 1 when the skin data is active, the window has focus or is the
// manager's active window, else 0.
Integer TskComboBoxWnd::ButtonState() {
  if (listWindow_ != nullptr && IsWindowVisible(listWindow_)) return 2;
  if (SendMessageW(Window, CB_GETDROPPEDSTATE, 0, 0) != 0) return 2;
  const TsSkinManager* manager = TsSkinManager::DefaultManager();
  if ((SkinData != nullptr && SkinData->IsActive()) || GetFocus() == Window ||
      (manager != nullptr && manager->ActiveWindow() == Window))
    return 1;
  return 0;
}

// Works on a 32-bit copy of the cache under the button, so the section paints over the frame's own
// pixels as its background, and the result is copied to the given DC. Nothing is drawn when there
// is no button (simple style), no manager or no cache.
void TskComboBoxWnd::PaintButton(HDC dc) {
  const TRect button = ButtonRect();
  if (button.IsEmpty() || SkinManager == nullptr || !SkinData->CacheBitmap) return;
  const Integer state = ButtonState();
  auto copy = CreateBmp32(button.Width(), button.Height());
  BitBlt(copy->Canvas().Handle(), 0, 0, button.Width(), button.Height(), SkinData->CacheBitmap->Canvas().Handle(),
         button.Left, button.Top, SRCCOPY);
  // GDI may still be drawing into the copy; it must finish before its pixels are read directly.
  GdiFlush();
  const TsPixelView view = PixelViewOf(*copy);
  const TRect all{0, 0, button.Width(), button.Height()};
  TsBgPixels background;
  background.Bitmap = view;
  const Integer section = SkinManager->GetSkinIndex("COMBOBTN");
  if (SkinManager->IsValidSkinIndex(section))
    PaintSectionInState(*SkinManager, section, "COMBOBTN", view, all, background, TPoint{0, 0}, state);
  const Integer combo = SkinManager->GetSkinIndex("COMBOBOX");
  const Integer glyph = SkinManager->GetMaskIndex(combo, "COMBOBOX", "GLYPHMASK");
  if (SkinManager->IsValidMaskIndex(glyph)) {
    const TsMaskData& mask = SkinManager->ma[static_cast<size_t>(glyph)];
    const Integer w = MaskStateWidth(mask);
    const Integer h = ComboGlyphHeight(&mask);
    if (w > 0 && h > 0) {
      RECT window{};
      GetWindowRect(Window, &window);
      // Centred across the button, and in the window's height.
      const Integer x = CentredGlyphOrigin(all, w, h).X;
      // Centred in the window's height, then moved into the copy's coordinates: window 22 high,
      // glyph 6, button top 2 gives (22-6)/2-2 = 6.
      const Integer y = ((window.bottom - window.top) - h) / 2 - button.Top;
      // The state is clamped to the mask's last image: with 2 images state 2 draws image 1; with 0
      // or 1 images it draws image 0.
      PaintMaskGlyph(view, x, y, std::min<Integer>(state, std::max<Integer>(mask.ImageCount, 1) - 1), background, mask,
                     SkinPixelsOf(*SkinManager).ImageOf(mask), 1);
    }
  }
  BitBlt(dc, button.Left, button.Top, button.Width(), button.Height(), copy->Canvas().Handle(), 0, 0, SRCCOPY);
}

// Paints the button outside a paint cycle, through a DC for the whole window including its frame;
// a hidden window or one without a cache is left alone.
void TskComboBoxWnd::PaintButtonToWindow() {
  if (!IsWindowVisible(Window) || !SkinData->CacheBitmap) return;
  const TWindowDC windowDC(Window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  PaintButton(dc);
}

// Draws the caption into the cache for WM_PRINT. The text area starts 3 pixels in and stops at the
// button's edge, or starts after the button when the window reads right to left.
void TskComboBoxWnd::PaintText() {
  const TRect button = ButtonRect();
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const bool left = (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  TRect rect = left ? TRect{button.Right, 3, WndSize.X - 3, WndSize.Y - 3} : TRect{3, 3, button.Left, WndSize.Y - 3};
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  if (TControl* control = SkinData->HostControl) {
    canvas.Font().Assign(&control->Font());
  } else {
    // With no host control the canvas takes a system font.
    AssignSystemFont(canvas, 5);
  }
  AnsiString text;
  const auto index = SendMessageW(Window, CB_GETCURSEL, 0, 0);
  if (index != CB_ERR) {
    const auto length = SendMessageW(Window, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length > 0) {
      // One extra character leaves room for the terminator; the result is cut to the length
      // actually copied, or to empty when CB_GETLBTEXT fails with a negative value.
      std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
      const auto got = SendMessageW(Window, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
      buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
      // The selected item's text is converted from UTF-16 to code page 1250; without a selection
      // the window text is used.
      text = Utf16ToCp1250(buffer);
    }
  } else {
    text = WindowText;
  }
  const bool dropDownList = (StyleOf(Window) & 3) == CBS_DROPDOWNLIST;
  const bool focused = GetFocus() == Window;
  // Only a focused drop-down list shows its text highlighted; every focused style gets the focus
  // rectangle.
  if (focused && dropDownList) {
    FillDCColor(canvas.Handle(), rect, clHighlight);
    canvas.Font().SetColor(clHighlightText);
  }
  SetBkMode(canvas.Handle(), TRANSPARENT);
  TRect textRect = dropDownList ? TRect{rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom} : rect;
  DrawTextStr(canvas.Handle(), text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (focused) {
    const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawFocusRect(canvas.Handle(), &r);
  }
}

// A simple combo's cache holds only its edit strip, item height + 8 pixels tall (items of 16 give
// 24), at least 1. In dialog mode with a skin border colour it is a window-coloured box framed in
// that colour; otherwise it is the section over the parent's background, in state 1 when active.
void TskComboBoxWnd::PaintSimpleFrame() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const auto itemHeight = static_cast<Integer>(SendMessageW(Window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  const Integer height = std::max<Integer>(itemHeight + 8, 1);
  SkinData->InitCacheBmp();
  TBitmap& cache = *SkinData->CacheBitmap;
  if (cache.Width() != WndSize.X || cache.Height() != height) cache.SetSize(WndSize.X, height);
  const Integer border = SkinManager != nullptr ? SkinManager->SkinData.BorderColor : static_cast<Integer>(clSkinNoColor);
  if (DialogMode && border != static_cast<Integer>(clSkinNoColor)) {
    cache.Canvas().Brush().SetStyle(bsSolid);
    cache.Canvas().Brush().SetColor(clWindow);
    cache.Canvas().FillRect(TRect{0, 0, WndSize.X, height});
    cache.Canvas().Brush().SetColor(static_cast<TColor>(border));
    cache.Canvas().FrameRect(TRect{0, 0, WndSize.X, height});
  } else {
    SkinData->PaintOwnSection(GetParentBgOfWnd(Window), true, cache, WndPos, TRect{0, 0, WndSize.X, height},
                              SkinData->IsActive() ? 1 : 0);
  }
  // The cache was just rebuilt, so it is marked current.
  SkinData->BackgroundDirty = false;
}

// Called after the combo's inherited handling, on every colour request of its list.
void TskComboBoxWnd::ColorListBox(const TskCtlColor& color, TskMessageReply& inherited) {
  // A colour request that arrives while listOpening_ is set gets only the default answer, so the
  // list is never adopted twice at once.
  if (listOpening_) {
    inherited.CallDefault();
    return;
  }
  const TFlagHold opening(listOpening_);
  inherited.CallDefault();
  const HWND list = color.Control;
  // The list's handle is taken from the first colour request and kept until ReleaseList.
  if (listWindow_ == nullptr) listWindow_ = list;
  if (listAdapter_ == nullptr && listWindow_ != nullptr) {
    // A combo box of a dialog's own makes its list in its dialog mode.
    const TValueHold<bool> mode = AdaptersSession().HoldAdaptingDialogChildren(
        SkinData->HostControl == nullptr ? DialogMode : AdaptersSession().AdaptingDialogChildren());
    // Whether the combo has items is passed as the adapter's repaint flag, which also decides
    // DropsTheme.
    listAdapter_ = TskComboListWnd::CreateForCombo(listWindow_, IsSimple(), SendMessageW(Window, CB_GETCOUNT, 0, 0) > 0,
                                                   "EDIT", SkinManager);
  }
  TskSectionInfo info;
  SendSkinCommand(listWindow_, scGetSkinIndex, reinterpret_cast<LPARAM>(&info));
  // Without a valid list section, or in dialog mode, the default answer and colours stay.
  if (SkinManager == nullptr || !SkinManager->IsValidSkinIndex(info.Index) || DialogMode) return;
  const TsGenState& values = SkinManager->gd[static_cast<size_t>(info.Index)].Props[0];
  const HDC dc = color.DC;
  // A negative text colour means the section sets none, so the DC's text colour is left.
  if (values.TextColor >= 0) SetTextColor(dc, ColorToRGB(static_cast<TColor>(values.TextColor)));
  const COLORREF colour = ColorToRGB(static_cast<TColor>(values.Color));
  SetBkColor(dc, colour);
  // The list asks at every paint: one brush per colour, not one per request.
  if (listBrush_ == nullptr || listBrushColor_ != colour) {
    DeleteListBrush();
    listBrush_ = CreateSolidBrush(colour);
    listBrushColor_ = colour;
  }
  inherited.Answer(reinterpret_cast<LRESULT>(listBrush_));
}

// The combo box's message table; what no row handles goes to the inherited handling (the edit
// adapter's).
void TskComboBoxWnd::AnswerMessage(TskMessageReply& reply) {
  using C = TskComboBoxWnd;
  static constexpr TskRouteEntry<C> kTable[] = {
      {SkinCommandMessage, Inherited<TskEditWnd, Route<&C::OnSkinCommand, UnpackSkinRequest>>},
      {WM_SETFOCUS, Inherited<TskEditWnd, AfterDefault<&C::PaintButtonToWindow>>},
      {WM_LBUTTONUP, Inherited<TskEditWnd, AfterDefault<&C::PaintButtonToWindow>>},
      {WM_KILLFOCUS, Route<&C::OnFocusChanged>},
      {CM_FOCUSCHANGED_MSG, Route<&C::OnFocusChanged>},
      {WM_PAINT, Route<&C::OnPaint, UnpackDC>},
      {WM_ERASEBKGND, AnswerOne<C>},
      {WM_DRAWITEM, Route<&C::OnDrawItem>},
      {WM_NCCALCSIZE, Inherited<TskEditWnd, AfterDefault<&C::AfterNCCalcSize>>},
      {WM_COMMAND, Inherited<TskEditWnd, Route<&C::OnCommand, UnpackCommand>>},
      {CN_COMMAND, Inherited<TskEditWnd, Route<&C::OnCloseUp, UnpackCommand>>},
      // The combo box's inherited handling runs first: it answers with the list's brush.
      {WM_CTLCOLORLISTBOX, Inherited<TskEditWnd, Route<&C::ColorListBox, UnpackCtlColor>>},
      {WM_PRINT, Route<&C::OnPrint, UnpackDC>},
      {CM_MOUSEENTER, Inherited<TskEditWnd, Route<&C::OnMouseEnter>>},
      {CM_MOUSELEAVE, Inherited<TskEditWnd, Route<&C::OnMouseLeave>>},
  };
  // While the window is not skinned the edit family's own handling takes every message.
  RouteOrInherit<TskEditWnd>(kTable, reply, SkinnedNow());
}

// Returning false lets the inherited handling take the command too.
bool TskComboBoxWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& inherited) {
  switch (request.Command) {
    case scNewSkin:
    case scRefresh:
      // A new skin or a refresh drops the brush, so the next colour request makes one in the new
      // colour.
      if (request.SentBy(SkinManager)) DeleteListBrush();
      return false;
    case scRemoveSkin:
      if (!request.SentBy(SkinManager)) return false;
      inherited.CallDefault();
      DeleteListBrush();
      if (listWindow_ != nullptr) {
        const HWND list = listWindow_;
        // The list loses the thick frame and gets a plain border before it is released.
        SetWindowLongPtrW(list, GWL_STYLE, (StyleOf(list) & ~static_cast<LONG_PTR>(WS_THICKFRAME)) | WS_BORDER);
        ReleaseList();
      }
      return true;
    case scMouseEnter:
    case scMouseLeave:
      // The button is repainted after the inherited handling, so it shows the new hot state.
      inherited.CallDefault();
      PaintButtonToWindow();
      return true;
    default:
      return false;
  }
}

// FocusFlag is true only when a host control has a handle and that handle has focus.
void TskComboBoxWnd::OnFocusChanged(TskMessageReply& reply) {
  auto* control = dynamic_cast<TWinControl*>(SkinData->HostControl);
  SkinData->FocusFlag = control != nullptr && control->HandleAllocated() && GetFocus() == control->Handle();
  SkinData->BackgroundDirty = true;
  reply.CallDefault();
  // Multi-state sections show focus in the frame, so the non-client area is painted again for a
  // control that can take focus by tab.
  if (IsMultiStateSection(SkinData) && control != nullptr && control->CanFocus() && control->TabStop())
    SendMessageW(Window, WM_NCPAINT, 0, 0);
  PaintButtonToWindow();
}

// The default paint draws the client area first; the frame from the cache and then the button are
// painted over the whole window.
void TskComboBoxWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  if (!SkinParamsApplied) SetSkinParams();
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  reply.CallDefault();
  const TWindowDC windowDC(Window, paint.DC, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  if (IsSimple()) {
    // The simple cache is shorter than the window, so only the edit strip's frame is copied.
    PaintSimpleFrame();
    CopyFrameStrips(dc, 0, 0, WndSize.X, SkinData->CacheBitmap->Height(), SkinData->CacheBitmap->Canvas().Handle(),
                    0, 0, 3);
  } else {
    SkinData->BackgroundDirty = true;
    SendSkinCommand(Window, scRebuildCache, 0);
    if (SkinData->CacheBitmap)
      CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, 3);
    PaintButton(dc);
  }
}

// When a host control is present, the whole window is invalidated and painted at once, so the
// skinned paint follows the item drawing.
void TskComboBoxWnd::OnDrawItem(TskMessageReply& reply) {
  reply.CallDefault();
  if (SkinData->HostControl != nullptr) {
    InvalidateRect(Window, nullptr, TRUE);
    UpdateWindow(Window);
  }
}

// Runs after the default calculation and sets the left edge to 3.
void TskComboBoxWnd::AfterNCCalcSize() { Edges.Left = 3; }

// A simple combo's list is its own: only the other styles close up.
bool TskComboBoxWnd::OnCommand(const TskCommand& command, TskMessageReply& inherited) {
  return !IsSimple() && OnCloseUp(command, inherited);
}

// Only CBN_CLOSEUP is handled; the button is repainted once the list has closed, so ButtonState no
// longer sees it dropped.
bool TskComboBoxWnd::OnCloseUp(const TskCommand& command, TskMessageReply& inherited) {
  if (command.Code != CBN_CLOSEUP) return false;
  SkinData->BackgroundDirty = true;
  inherited.CallDefault();
  PaintButtonToWindow();
  return true;
}

// Builds the whole picture in the cache (frame, parent background, caption, corners), copies the
// cache to the print DC and draws the button on top.
void TskComboBoxWnd::OnPrint(const TskDCArgs& print) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  SkinData->SetUpdating(true);
  if (!SkinParamsApplied) SetSkinParams();
  if (Detached()) return;
  SkinData->SetUpdating(false);
  SkinData->BackgroundDirty = true;
  if (IsSimple()) {
    PaintSimpleFrame();
  } else {
    SendSkinCommand(Window, scRebuildCache, 0);
  }
  SkinData->BackgroundDirty = true;
  RebuildWindowBg(SkinData, Window, DialogMode);
  PaintText();
  FillBorderCorners(SkinData, 0, this);
  const HDC dc = print.DC;
  if (dc != nullptr && SkinData->CacheBitmap) {
    BitBlt(dc, 0, 0, SkinData->CacheBitmap->Width(), SkinData->CacheBitmap->Height(),
           SkinData->CacheBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
    PaintButton(dc);
  }
}

// A second enter while mouseAbove_ is set goes on unhandled, so the repaint happens once per
// entry.
bool TskComboBoxWnd::OnMouseEnter(TskMessageReply& inherited) {
  if (mouseAbove_) return false;
  mouseAbove_ = true;
  SkinData->BackgroundDirty = true;
  inherited.CallDefault();
  InvalidateRect(Window, nullptr, TRUE);
  return true;
}

bool TskComboBoxWnd::OnMouseLeave(TskMessageReply& inherited) {
  if (!mouseAbove_) return false;
  // FocusFlag is refreshed from the host control, if any, before the leave is judged.
  if (auto* control = dynamic_cast<TWinControl*>(SkinData->HostControl)) SkinData->FocusFlag = control->Focused();
  POINT cursor{};
  RECT r{};
  GetCursorPos(&cursor);
  GetWindowRect(Window, &r);
  // Still over the combo (the mouse went onto its own edit or button): nothing changes.
  if (PtInRect(&r, cursor)) return true;
  mouseAbove_ = false;
  SkinData->BackgroundDirty = true;
  inherited.CallDefault();
  InvalidateRect(Window, nullptr, TRUE);
  return true;
}

// ---- the combo's list ----

TskComboListWnd::TskComboListWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                                 TsCommonData* data, bool simple)
    : TskEditWnd(window, repaint, section, manager, data), simple_(simple), repaint_(repaint) {}

// The window's theme is undone only if the theme procedure was loaded and the window still exists.
TskComboListWnd::~TskComboListWnd() {
  if (SetWindowThemeProc != nullptr && IsWindow(Window)) SetWindowThemeProc(Window, nullptr, nullptr);
}

// A list made without items (repaint false) never drops its theme.
bool TskComboListWnd::DropsTheme() const { return repaint_ && TskEditWnd::DropsTheme(); }

// The adapter gets no common data of its own.
TskComboListWnd* TskComboListWnd::CreateForCombo(HWND list, bool simple, bool hasItems, const AnsiString& section,
                                                 TsSkinManager* manager) {
  auto* adapter = New<TskComboListWnd>(list, hasItems, section, manager, nullptr, simple);
  if (!simple) {
    // The list's frame is calculated again (by the adapter) at the size it has.
    RECT r{};
    GetWindowRect(list, &r);
    // Setting the same size with the frame-change flag makes a dropped list calculate its frame
    // again, now through the adapter.
    SetWindowPos(list, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, kListFrameChange);
  }
  return adapter;
}

// A simple list rebuilds its cache through the skin command; a dropped list's cache is filled with
// Color and framed in FrameColor at the window's size.
void TskComboListWnd::PaintListFrame() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  if (simple_) {
    SendSkinCommand(Window, scRebuildCache, 0);
    return;
  }
  SkinData->UpdateIndexes();
  SetSkinParams();
  SkinData->InitCacheBmp();
  TBitmap& cache = *SkinData->CacheBitmap;
  if (cache.Width() != WndSize.X || cache.Height() != WndSize.Y) cache.SetSize(WndSize.X, WndSize.Y);
  TCanvas& canvas = cache.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color);
  canvas.FillRect(TRect{0, 0, WndSize.X, WndSize.Y});
  canvas.Brush().SetColor(static_cast<TColor>(FrameColor));
  canvas.FrameRect(TRect{0, 0, WndSize.X, WndSize.Y});
  SkinData->BackgroundDirty = false;
}

// Answers 0 and paints the frame itself: cache strips, corners outside dialog mode, scroll bars,
// and for a simple list the strip below it.
void TskComboListWnd::NCPaint(TskMessageReply& reply) {
  reply.Answer(0);
  PaintListFrame();
  if (!DialogMode) FillBorderCorners(SkinData, 0, this);
  const TWindowDC windowDC(Window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  if (SkinData->CacheBitmap)
    CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, 1);
  PaintScrollBars(dc);
  if (simple_) PaintStripBelow();
}

void TskComboListWnd::PaintStripBelow() {
  // A simple combo's list keeps whole items: the combo's own area below it shows what lies behind
  // the combo.
  const HWND combo = GetParent(Window);
  RECT comboRect{}, listRect{};
  if (combo == nullptr || !GetWindowRect(combo, &comboRect) || !GetWindowRect(Window, &listRect)) return;
  // In the combo's window coordinates: combo top 100 and bottom 200, list bottom 180 give a strip
  // from y 80 to 100. A list that reaches the combo's bottom leaves it empty and nothing is drawn.
  const TRect strip{listRect.left - comboRect.left, listRect.bottom - comboRect.top, listRect.right - comboRect.left,
                    comboRect.bottom - comboRect.top};
  if (strip.IsEmpty()) return;
  HWND parent = nullptr;
  TRect rect, parentRect;
  TPoint position, size;
  GetWindowGeometry(combo, parent, rect, position, size, parentRect);
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(strip.Width(), strip.Height());
  // The parent's background is taken at the combo's position plus the strip's offset, so it lines
  // up with what lies around the combo.
  FillWithParentBg(PixelViewOf(bitmap), combo, TPoint{position.X + strip.Left, position.Y + strip.Top});
  if (const TWindowDC dc(combo, TWindowDC::Whole); dc.Handle() != nullptr)
    BitBlt(dc.Handle(), strip.Left, strip.Top, strip.Width(), strip.Height(), bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskComboListWnd::NCButtonDownOnList(TPoint screen, TskMessageReply& reply) {
  // The list's own procedure tells a press beside its client area by its own measure of the bars: the
  // adapter's layout decides. Other non-client presses (its frame) do nothing: the list keeps its size.
  const LRESULT hit = NCHitTestAt(screen);
  // Presses on the frame are answered here too, so the list's own procedure never handles them.
  reply.Answer(0);
  if (hit != HTHSCROLL && hit != HTVSCROLL) return;
  NCButtonDown(TskFrameMouse{TskHitCode(static_cast<int>(hit)), screen}, reply);
}

LRESULT TskComboListWnd::EndPressOnBar(TPoint client) {
  // A dropped list holds the mouse until it closes (a click elsewhere closes it): the press on its bar
  // ends without letting the mouse go, and the list never sees the button-up of a press on its bar,
  // so it neither closes nor takes an item. A simple list lets the mouse go as any window.
  EndPress(simple_);
  // The release point is turned to screen coordinates for the hit test; the caller decides by that
  // code.
  POINT p{client.X, client.Y};
  ClientToScreen(Window, &p);
  return NCHitTestAt(TPoint{p.x, p.y});
}

// The default printing runs first; frame and bars are added only for WM_PRINT and when the list
// has items.
void TskComboListWnd::Print(HDC dc, TskMessageReply& reply) {
  PaintListFrame();
  reply.CallDefault();
  if (reply.Message().Msg != WM_PRINT || SendMessageW(Window, LB_GETCOUNT, 0, 0) <= 0) return;
  // While a bar is pressed or its thumb dragged the frame strips are not copied over, but the bars
  // still are.
  if (!BarPressed() && !tracking_ && SkinData->CacheBitmap)
    CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, 1);
  PaintScrollBars(dc);
}

// The combo list's message table; what no row handles goes to the inherited handling (the edit
// adapter's).
void TskComboListWnd::AnswerMessage(TskMessageReply& reply) {
  using L = TskComboListWnd;
  static constexpr TskRouteEntry<L> kTable[] = {
      {WM_ERASEBKGND, Route<&L::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Route<&L::OnNCPaint>},
      {WM_NCLBUTTONDOWN, Route<&L::NCButtonDownOnList, UnpackScreenPoint>},
      {WM_NCLBUTTONDBLCLK, Route<&L::NCButtonDownOnList, UnpackScreenPoint>},
      {WM_LBUTTONUP, Route<&L::OnLButtonUp, UnpackClientMouse>},
      {WM_PRINT, Route<&L::OnPrint, UnpackDC>},
      {WM_PRINTCLIENT, Route<&L::OnPrint, UnpackDC>},
      {WM_HSCROLL, DefaultOnly<L>},
      {WM_VSCROLL, DefaultOnly<L>},
      {kListStartTrack, Route<&L::OnStartTrack>},
      {kListEndTrack, Route<&L::OnEndTrack>},
      {WM_WINDOWPOSCHANGED, Inherited<TskEditWnd, AfterDefault<&L::AfterWindowPosChanged>>},
  };
  // While the window is not skinned the edit family's own handling takes every message.
  RouteOrInherit<TskEditWnd>(kTable, reply, SkinnedNow());
}

// Fills the window's size in Color and answers 1, the value that tells Windows the background is
// erased.
bool TskComboListWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  if (erase.DC == nullptr) return false;
  RECT r{};
  GetWindowRect(Window, &r);
  FillDCColor(erase.DC, TRect{0, 0, r.right - r.left, r.bottom - r.top}, Color);
  reply.Answer(1);
  return true;
}

bool TskComboListWnd::OnNCPaint(TskMessageReply& reply) {
  // While the adapter is scrolling, the non-client paint goes to the inherited handling.
  if (Scrolling) return false;
  NCPaint(reply);
  return true;
}

bool TskComboListWnd::OnLButtonUp(const TskClientMouse& mouse, TskMessageReply& reply) {
  // Only a press that began on a bar is finished here; other releases go on.
  if (!BarPressed()) return false;
  const LRESULT hit = EndPressOnBar(mouse.Client);
  reply.Answer(0);
  // A dropped list's release, or one back on a bar, is swallowed.
  if (!simple_ || hit == HTHSCROLL || hit == HTVSCROLL) return true;
  // A simple list's own procedure takes the button-up with the code of the place it came at in place of
  // the keys: the release is sent on so to the inherited handling.
  TMessage release{WM_LBUTTONUP, static_cast<WPARAM>(hit), PackScreenPoint(mouse.Client), 0};
  TskMessageReply released = ReplyTo(release);
  TskEditWnd::AnswerMessage(released);
  reply.Answer(released.Result());
  return true;
}

bool TskComboListWnd::OnPrint(const TskDCArgs& print, TskMessageReply& reply) {
  if (print.DC == nullptr || !IsWindowVisible(Window)) return false;
  Print(print.DC, reply);
  return true;
}

// Returning false lets the inherited handling see the message too.
bool TskComboListWnd::OnStartTrack() {
  tracking_ = true;
  return false;
}

bool TskComboListWnd::OnEndTrack() {
  tracking_ = false;
  // After a thumb drag the background is marked to be rebuilt.
  SkinData->BackgroundDirty = true;
  return false;
}

// Scroll information follows each move or resize, unless the adapter is detached.
void TskComboListWnd::AfterWindowPosChanged() {
  if (!Detached()) UpdateScrollInfo(true);
}

// ---- another vendor's combo box ----

TskWWComboBoxWnd::TskWWComboBoxWnd(TWinControl* control, bool repaint, const AnsiString& section,
                                   TsSkinManager* manager, TsCommonData* data)
    : TskComboBoxWnd(control->Handle(), repaint, section, manager, data) {
  // Only a drop-down or drop-down list style shows the button; a control that is not a
  // TCustomComboBox keeps showButton_ as it was.
  if (auto* combo = dynamic_cast<TCustomComboBox*>(control))
    showButton_ = combo->Style() == csDropDown || combo->Style() == csDropDownList;
}

// The adapter is freed before the data it was made with.
TskWWComboBoxWnd::~TskWWComboBoxWnd() {
  FreeAdapter(listBoxAdapter_);
  delete listBoxData_;
}

// Same as the base rectangle, but whether there is a button comes from the control's style, not
// the window's.
TRect TskWWComboBoxWnd::ButtonRect() {
  RECT r{};
  GetWindowRect(Window, &r);
  const bool left = (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  return ComboButtonRect(r.right - r.left, r.bottom - r.top, showButton_, left, GetSystemMetrics(SM_CXVSCROLL));
}

// The combo box's message table; what no row handles goes to the combo box adapter's.
void TskWWComboBoxWnd::AnswerMessage(TskMessageReply& reply) {
  using W = TskWWComboBoxWnd;
  static constexpr TskRouteEntry<W> kTable[] = {
      // The control colours its own list.
      {WM_CTLCOLORLISTBOX, DefaultOnly<W>},
      {WM_PARENTNOTIFY, Inherited<TskComboBoxWnd, AfterDefault<&W::AfterParentNotify, UnpackParentNotify>>},
  };
  RouteOrInherit<TskComboBoxWnd>(kTable, reply);
}

// A list box the control makes gets an edit adapter of its own.
void TskWWComboBoxWnd::AfterParentNotify(const TskParentNotify& notify) {
  // Acts only on creation notices, and walks the host's child controls for list boxes.
  if (notify.Event != WM_CREATE || Detached()) return;
  auto* owner = dynamic_cast<TWinControl*>(SkinData->HostControl);
  if (owner == nullptr) return;
  for (int i = 0; i < owner->ControlCount(); ++i) {
    auto* box = dynamic_cast<TCustomListBox*>(owner->Controls(i));
    if (box == nullptr) continue;
    // New common data (section EDIT) is made only for a list box not seen before; the old adapter
    // is freed before its data is deleted. With several list boxes the last one found stays in
    // listBox_.
    if (box != listBox_) {
      FreeAdapter(listBoxAdapter_);
      delete listBoxData_;
      listBoxData_ = new TsCommonData(box);
      listBoxData_->SetSkinSection("EDIT");
      listBox_ = box;
    }
    // Run for each list box found, also when it is the same one, so its adapter follows the
    // current data.
    UpdateEditAdapter(listBoxData_, listBoxAdapter_);
  }
}

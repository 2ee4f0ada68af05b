#include "skin/adapters/skSBEditWnd.h"

#include <windows.h>

#include <algorithm>

#include "skin/adapters/skSBListViewWnd.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinLookups.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Edit.h"
#include "vcl/gui/ListBox.h"
#include "vcl/gui/Messages.h"
#include "vcl/gui/WinControl.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/PropertyAccess.h"

namespace {

constexpr UINT kFontChangedWhileHidden = 0x2100;  // swallowed: the frame follows WM_SETFONT

constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;

bool ClipBoxEmpty(HDC dc) {
  RECT box{};
  return GetClipBox(dc, &box) == NULLREGION;
}

bool Visible(HWND window) { return IsWindowVisible(window) != FALSE; }

}  // namespace

// ---- TskBaseWnd ----

// The family's message table, for a skinned window; what no row handles goes to TskScrollWnd.
void TskBaseWnd::AnswerMessage(TskMessageReply& reply) {
  using B = TskBaseWnd;
  static constexpr TskRouteEntry<B> kTable[] = {
      {SkinCommandMessage, Inherited<TskScrollWnd, Route<&B::OnSkinCommand, UnpackSkinRequest>>},
      {WM_SIZE, Inherited<TskScrollWnd, Route<&B::OnSize>>},
      {WM_EXITSIZEMOVE, Route<&B::MarkBackgroundDirty>},
      {WM_SETCURSOR, DefaultOnly<B>},
      {kFontChangedWhileHidden, Consume<B>},
      {WM_HSCROLL, Inherited<TskScrollWnd, AfterDefault<&B::AfterScroll>>},
      {WM_VSCROLL, Inherited<TskScrollWnd, AfterDefault<&B::AfterScroll>>},
      {WM_ENABLE, Inherited<TskScrollWnd, AfterDefault<&B::AfterEnable>>},
      {CM_ENABLEDCHANGED, Inherited<TskScrollWnd, AfterDefault<&B::AfterEnable>>},
  };
  RouteOrInherit<TskScrollWnd>(kTable, reply, StateSkinned());
}

bool TskBaseWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& inherited) {
  if (request.Command == scRefresh && request.SentBy(SkinManager)) {
    inherited.CallDefault();
    if (Visible(Window)) SendMessageW(Window, WM_NCPAINT, 0, 0);
    return true;
  }
  if (request.Command == scRebuildCache) RebuildWindowBg(SkinData, Window, false);
  return false;
}

void TskBaseWnd::OnSize(TskMessageReply& inherited) {
  SkinData->BackgroundDirty = true;
  inherited.CallDefault();
  AfterScroll();
}

bool TskBaseWnd::MarkBackgroundDirty() {
  SkinData->BackgroundDirty = true;
  return false;
}

// The bars follow the window's scroll data (not while the adapter scrolls it itself).
void TskBaseWnd::AfterScroll() {
  if (!Detached() && !Scrolling) UpdateScrollInfo(true);
}

// The frame shows the new state.
void TskBaseWnd::AfterEnable() {
  if (!Detached() && Visible(Window)) SendMessageW(Window, WM_NCPAINT, 0, 0);
}

// ---- TskEditWnd ----

TskEditWnd::TskEditWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                       TsCommonData* data)
    : TskBaseWnd(window, repaint, section.empty() ? AnsiString("EDIT") : section, manager, data) {
  SkinData->SetSkinSection(section.empty() ? AnsiString("EDIT") : section);
  SingleLineEdit = dynamic_cast<TCustomEdit*>(SkinData->HostControl) != nullptr &&
                   (GetWindowLongPtrW(window, GWL_STYLE) & ES_MULTILINE) == 0;
}

bool TskEditWnd::DropsTheme() const {
  if (Window == nullptr || !IsWindow(Window)) return false;
  if (!OwnsSkinData() && SkinData != nullptr) {
    // A list view keeps its theme (the system's list views of Windows 6 and later draw well with it),
    // and so does a control that chooses its theme itself.
    if (SkinData->ControlKind == kListViewControlKind) return false;
    if (SkinData->HostControl != nullptr && HasPropByName(SkinData->HostControl, "UseXPThemes")) return false;
  }
  return TskBaseWnd::DropsTheme();
}

bool TskEditWnd::SkinnedNow() const {
  return !Detached() && SkinData != nullptr && SkinManager != nullptr && SkinManager->Active() && SkinData->Skinned();
}

Integer TskEditWnd::SectionColor(Integer state) const {
  if (SkinManager == nullptr || !SkinManager->IsValidSkinIndex(SkinData->SectionIndex)) return 0;
  const TsGeneralData& section = SkinManager->gd[static_cast<size_t>(SkinData->SectionIndex)];
  return section.Props[state != 0 && section.States > 1 ? 1 : 0].Color;
}

Integer TskEditWnd::SectionFontColor(Integer state) const {
  if (SkinManager == nullptr || !SkinManager->IsValidSkinIndex(SkinData->SectionIndex)) return 0;
  const TsGeneralData& section = SkinManager->gd[static_cast<size_t>(SkinData->SectionIndex)];
  return section.Props[state != 0 && section.States > 1 ? 1 : 0].TextColor;
}

TRect TskEditWnd::ClientRect() {
  if (clientRect_.Top < 0) clientRect_ = ClientRectInWindow(Window);
  return clientRect_;
}

void TskEditWnd::SaveStdLook() {
  TskBaseWnd::SaveStdLook();
  if (TControl* control = SkinData->HostControl) {
    SavedColor = control->Color();
    SavedFontColor = control->Font().Color();
    if (HasPropByName(control, "FocusColor"))
      SavedFocusColor = static_cast<TColor>(GetOrdPropByName(control, "FocusColor"));
  }
}

void TskEditWnd::RestoreStdLook() {
  if (Visible(Window))
    SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (control == nullptr || control->ComponentState().Contains(csDestroying)) return;
  if (SavedColor != clNone) control->SetColor(SavedColor);
  if (SavedFontColor != clNone) control->Font().SetColor(SavedFontColor);
  if (SavedFocusColor != clNone) SetIntPropIfPresent(control, "FocusColor", SavedFocusColor);
}

void TskEditWnd::SetSkinParams() {
  // A colour change sends messages back to the adapter: a nested call returns at once.
  if (inSetSkinParams_ || SkinData == nullptr) return;
  const TFlagHold inside(inSetSkinParams_);
  SkinData->SetUpdating(true);
  SkinParamsApplied = true;
  if (SkinManager == nullptr || !SkinManager->IsValidSkinIndex(SkinData->SectionIndex)) {
    FrameColor = 0;
    SkinData->SetUpdating(false);
    return;
  }
  if (TControl* control = SkinData->HostControl) {
    const Integer state = IsMultiStateSection(SkinData) && SkinData->IsActive() ? 1 : 0;
    if (!SkinData->CustomColor) {
      const auto colour = static_cast<TColor>(SkinData->GetBgColor(state));
      if (HasPropByName(control, "FocusColor")) {
        if (GetOrdPropByName(control, "Color") != colour) SetOrdPropByName(control, "Color", colour);
        SetOrdPropByName(control, "FocusColor", colour);
      } else if (control->Color() != colour) {
        control->SetColor(colour);
      }
      Color = colour;
    }
    if (!SkinData->CustomFont) {
      const auto fontColor = static_cast<TColor>(SectionFontColor(state));
      if (control->Font().Color() != fontColor) control->Font().SetColor(fontColor);
      // The control made its window again meanwhile: the adapter has let it go.
      if (Detached()) return;
    }
  } else {
    if (!SkinData->CustomColor) Color = DialogMode ? clWindow : static_cast<TColor>(SectionColor(0));
    FrameColor = SkinManager->SkinData.BorderColor;
  }
  SkinData->BackgroundDirty = true;
  SkinData->SetUpdating(false);
}

void TskEditWnd::PaintFrame(HDC dc) {
  if (!SkinData->CacheBitmap) return;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const Integer border = ClientRect().Top;
  if (border > 0)
    CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, border);
  PaintScrollBars(dc);
}

void TskEditWnd::PrintClient(HDC dc) {
  const TRect client = ClientRect();
  RECT clientSize{};
  GetClientRect(Window, &clientSize);
  const int saved = SaveDC(dc);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  SetViewportOrgEx(dc, origin.x + client.Left, origin.y + client.Top, nullptr);
  IntersectClipRect(dc, 0, 0, clientSize.right, clientSize.bottom);
  SendMessageW(Window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageW(Window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageW(Window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN);
  RestoreDC(dc, saved);
}

void TskEditWnd::Paint(HDC given, TskMessageReply& inherited) {
  if (given != nullptr && given != SkinData->PrintTarget && ClipBoxEmpty(given)) return;
  SkinData->SetUpdating(false);
  SkinData->SetUpdating(SkinData->IsUpdating());
  if (SingleLineEdit && !IsWindowEnabled(Window)) {
    // A disabled text box shows the text the cache holds (drawn there by RebuildWindowBg).
    PAINTSTRUCT ps{};
    const HDC dc = given != nullptr ? given : BeginPaint(Window, &ps);
    SkinData->BackgroundDirty = true;
    RebuildWindowBg(SkinData, Window, DialogMode);
    const TRect client = ClientRect();
    RECT size{};
    GetClientRect(Window, &size);
    if (SkinData->CacheBitmap)
      BitBlt(dc, 0, 0, size.right, size.bottom, SkinData->CacheBitmap->Canvas().Handle(), client.Left, client.Top,
             SRCCOPY);
    if (given == nullptr) EndPaint(Window, &ps);
    inherited.Answer(0);
    return;
  }
  if (SkinData->UpdatingFlag || (SkinSession().InAnimationProcess() && given != SkinData->PrintTarget)) {
    ValidateRect(Window, nullptr);
    return;
  }
  PaintScrollBars(nullptr);
  if (!SkinParamsApplied) SetSkinParams();
  inherited.CallDefault();
}

void TskEditWnd::EraseBackground(HDC dc, TskMessageReply& inherited) {
  if (dc != nullptr && dc != SkinData->PrintTarget && ClipBoxEmpty(dc)) return;
  if (SkinData->UpdatingFlag) return;
  if (!SkinParamsApplied) SetSkinParams();
  if ((SingleLineEdit && !IsWindowEnabled(Window)) ||
      (SkinSession().InAnimationProcess() && dc != SkinData->PrintTarget)) {
    inherited.Answer(1);
    return;
  }
  inherited.CallDefault();
}

void TskEditWnd::NCPaint(TskMessageReply& reply) {
  reply.Answer(0);
  if (SkinSession().InAnimationProcess() || SkinData->UpdatingFlag) return;
  const TWindowDC windowDC(Window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  if (!ClipBoxEmpty(dc) || dc == SkinData->PrintTarget) {
    if (SkinData->BackgroundDirty) {
      if (!SkinParamsApplied) SetSkinParams();
      RebuildWindowBg(SkinData, Window, DialogMode);
    }
    PaintFrame(dc);
  }
}

void TskEditWnd::Print(HDC dc, TskMessageReply& reply) {
  reply.CallDefault();
  if (reply.Result() == 2) return;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  SkinData->SetUpdating(false);
  SkinData->BackgroundDirty = true;
  if (!SkinParamsApplied) SetSkinParams();
  RebuildWindowBg(SkinData, Window, DialogMode);
  if (!DialogMode) FillBorderCorners(SkinData, 0, this);
  if (dc == nullptr) return;
  PaintFrame(dc);
  PrintClient(dc);
}

bool TskEditWnd::HandleCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  switch (request.Command) {
    case scParentUpdated:
      if (!SkinData->IsUpdating()) RedrawWindow(Window, nullptr, nullptr, kRedrawAll);
      return false;
    case scIsSkinned:
      reply.Answer(1);
      return true;
    case scRebuildCache:
      GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
      RebuildWindowBg(SkinData, Window, DialogMode);
      FillBorderCorners(SkinData, 0, this);
      return true;
    case scGetSkinIndex:
      if (TskSectionInfo* section = request.Section(); section != nullptr && !SentFromOtherThread())
        section->Index = SkinData->SectionIndex;
      return true;
    case scFillBgRequest: {
      reply.CallDefault();
      TskBgRequest* bg = request.BgRequest();
      if (bg == nullptr || SentFromOtherThread()) return true;
      if (bg->AnswerKind != bgNotAnswered) return true;
      if (SkinData->CustomColor) {
        bg->AnswerKind = bgColor;
        bg->Color = static_cast<Integer>(ColorToRGB(Color));
      } else {
        SkinData->FillBgRequest(*bg, 0, Window);
      }
      return true;
    }
    case scScrollBegin:
    case scScrollEnd:
      if ((GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) == 0) return false;
      if (request.Command == scScrollBegin) {
        SendMessageW(Window, WM_SETREDRAW, 0, 0);
      } else {
        SendMessageW(Window, WM_SETREDRAW, 1, 0);
        InvalidateRect(Window, nullptr, TRUE);
      }
      return true;
    case scGetApplication:
      reply.Answer(reinterpret_cast<LRESULT>(Application));
      return true;
    default:
      return false;
  }
}

// The edit family's message table, for a window skinned now; what no row handles goes to TskBaseWnd.
// The painting rows' reply has the inherited handling as its default.
void TskEditWnd::AnswerMessage(TskMessageReply& reply) {
  using E = TskEditWnd;
  static constexpr TskRouteEntry<E> kTable[] = {
      {SkinCommandMessage, Inherited<TskBaseWnd, Route<&E::OnRefresh, UnpackSkinRequest>>},
      {SkinCommandMessage, Route<&E::HandleCommand, UnpackSkinRequest>},
      {WM_SETFOCUS, Inherited<TskBaseWnd, Route<&E::OnSetFocus>>},
      {WM_KILLFOCUS, Inherited<TskBaseWnd, Route<&E::OnKillFocus>>},
      {WM_PAINT, Inherited<TskBaseWnd, Route<&E::OnPaint, UnpackDC>>},
      {WM_ERASEBKGND, Inherited<TskBaseWnd, Route<&E::OnEraseBkgnd, UnpackDC>>},
      {WM_NCPAINT, Route<&E::OnNCPaint>},
      {WM_PRINT, Route<&E::OnPrint, UnpackDC>},
      {CM_FONTCHANGED, Route<&E::OnFontChanged>},
      // After the inherited handling (while the adapter is still attached):
      {WM_SIZE, Inherited<TskBaseWnd, AfterDefault<&E::AfterSize>>},
      // WM_SETFONT's bars are painted again by the scroll-window adapter.
      {WM_KEYDOWN, Inherited<TskBaseWnd, AfterDefault<&E::AfterCaretMove>>},
      {WM_KEYUP, Inherited<TskBaseWnd, AfterDefault<&E::AfterCaretMove>>},
      {WM_LBUTTONDOWN, Inherited<TskBaseWnd, AfterDefault<&E::AfterCaretMove>>},
      {CN_KEYDOWN, Inherited<TskBaseWnd, AfterDefault<&E::AfterCaretMove>>},
      {CN_KEYUP, Inherited<TskBaseWnd, AfterDefault<&E::AfterCaretMove>>},
      {EM_REPLACESEL, Inherited<TskBaseWnd, AfterDefault<&E::AfterContentChange>>},
      {LB_ADDSTRING, Inherited<TskBaseWnd, AfterDefault<&E::AfterContentChange>>},
      {LB_INSERTSTRING, Inherited<TskBaseWnd, AfterDefault<&E::AfterContentChange>>},
      {LB_SETCURSEL, Inherited<TskBaseWnd, AfterDefault<&E::AfterContentChange>>},
      {LB_SETTOPINDEX, Inherited<TskBaseWnd, AfterDefault<&E::AfterContentChange>>},
      {LB_GETTOPINDEX, Inherited<TskBaseWnd, AfterDefault<&E::AfterGetTopIndex>>},
      {WM_MOUSEMOVE, Inherited<TskBaseWnd, AfterDefault<&E::AfterMouseMove>>},
  };
  RouteOrInherit<TskBaseWnd>(kTable, reply, SkinnedNow());
}

// The window is painted by the adapter only while it shows and its style is not being changed.
bool TskEditWnd::Drawing() const { return Visible(Window) && !PreventStyleChange; }

// The manager's own refresh: the inherited handling first, then the skin's parameters anew.
bool TskEditWnd::OnRefresh(const TskSkinRequest& request, TskMessageReply& inherited) {
  if (request.Command != scRefresh || !request.SentBy(SkinManager)) return false;
  inherited.CallDefault();
  if (!Detached()) SetSkinParams();
  return true;
}

void TskEditWnd::OnSetFocus(TskMessageReply& inherited) { FocusChanged(true, inherited); }

void TskEditWnd::OnKillFocus(TskMessageReply& inherited) { FocusChanged(false, inherited); }

// A focusable control with a multi-state section shows its focus in its frame.
void TskEditWnd::FocusChanged(bool focused, TskMessageReply& inherited) {
  inherited.CallDefault();
  auto* control = dynamic_cast<TWinControl*>(SkinData->HostControl);
  if (!Detached() && IsMultiStateSection(SkinData) && control != nullptr && control->CanFocus() && control->TabStop()) {
    SkinData->BackgroundDirty = true;
    SkinData->FocusFlag = focused;
    SendMessageW(Window, WM_NCPAINT, 0, 0);
  }
}

bool TskEditWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& inherited) {
  if (!Drawing()) return false;
  Paint(paint.DC, inherited);
  return true;
}

bool TskEditWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& inherited) {
  if (!Drawing()) return false;
  EraseBackground(erase.DC, inherited);
  return true;
}

bool TskEditWnd::OnNCPaint(TskMessageReply& reply) {
  if (!Drawing()) return false;
  NCPaint(reply);
  return true;
}

void TskEditWnd::OnPrint(const TskDCArgs& print, TskMessageReply& reply) { Print(print.DC, reply); }

// The component layer's font change: the frame (the cache's strips) is drawn again with it.
bool TskEditWnd::OnFontChanged() {
  if (!SkinData->UpdatingFlag) RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
  return false;
}

void TskEditWnd::AfterSize() {
  if (!Detached() && Visible(Window)) SendMessageW(Window, WM_NCPAINT, 0, 0);
}

void TskEditWnd::AfterCaretMove() {
  if (!Detached() && !Scrolling) UpdateScrollInfo(true);
}

void TskEditWnd::AfterContentChange() {
  if (!Detached()) UpdateScrollInfo(true);
}

// An empty list box has no top item.
void TskEditWnd::AfterGetTopIndex(TskMessageReply& inherited) {
  if (Detached()) return;
  if (auto* box = dynamic_cast<TCustomListBox*>(SkinData->HostControl);
      box != nullptr && inherited.Result() == 0 && box->Items().Count() == 0)
    inherited.Answer(-1);
}

void TskEditWnd::AfterMouseMove() {
  if (!Detached() && !SkinData->UpdatingFlag && GetCapture() != nullptr) UpdateScrollInfo(true);
}

// ---- shared routines ----

void FillBorderCorners(TsCommonData* data, Integer state, TskMainWnd* adapter) {
  if (data == nullptr || adapter == nullptr || adapter->DialogMode || !data->CacheBitmap) return;
  TsSkinManager* manager = data->GetSkinManager();
  if (manager == nullptr || !manager->IsValidMaskIndex(data->BorderMaskIndex)) return;
  const HWND window = adapter->Window;
  RECT r{};
  if (window == nullptr || !GetWindowRect(window, &r) || r.right - r.left < 2 || r.bottom - r.top < 2) return;
  TsMaskData mask = manager->ma[static_cast<size_t>(data->BorderMaskIndex)];
  // An image of its own without a state count: three states with weight rows, the whole image.
  if (mask.Image && mask.ImageCount == 0) {
    mask.ImageCount = 3;
    mask.MaskType = 1;
    mask.R = TRect{0, 0, mask.Image->Width(), mask.Image->Height()};
  }
  const Integer images = std::max<Integer>(mask.ImageCount, 1);
  state = std::clamp<Integer>(state, 0, images - 1);
  const TskBgInfo background = GetParentBgOfWnd(window);
  TsParentBg parent;
  if (background.IsBitmap && background.Bitmap != nullptr) {
    POINT topLeft{r.left, r.top};
    ScreenToClient(GetParent(window), &topLeft);
    parent.Bitmap = PixelViewOf(*background.Bitmap);
    parent.OffsetX = background.OffsetX + topLeft.x;
    parent.OffsetY = background.OffsetY + topLeft.y;
  } else {
    parent.Color = static_cast<Integer>(ColorToRGB(static_cast<TColor>(background.Color)));
  }
  GdiFlush();
  const TsPixelView image = SkinPixelsOf(*manager).ImageOf(mask);
  // The corner blocks are as wide as the mask's borders (its state size where a width is not given).
  mask.WL = static_cast<SmallInt>(MaskLeftWidth(mask));
  mask.WT = static_cast<SmallInt>(MaskTopHeight(mask));
  mask.WR = static_cast<SmallInt>(MaskRightWidth(mask));
  mask.WB = static_cast<SmallInt>(MaskBottomHeight(mask));
  mask.Flags = static_cast<SmallInt>(pcTopLeft | pcBottomLeft | pcTopRight | pcBottomRight);
  PaintParentBgCorners(PixelViewOf(*data->CacheBitmap), r.right - r.left, r.bottom - r.top, mask, image, state,
                       mask.Flags, parent);
}

void UpdateEditAdapter(TsCommonData* data, TskMainWnd*& adapter) {
  if (data == nullptr) return;
  auto* control = dynamic_cast<TWinControl*>(data->HostControl);
  if (data->Skinned() && control != nullptr) {
    if (adapter != nullptr && adapter->Detached()) FreeAdapter(adapter);
    if (adapter == nullptr)
      adapter = New<TskEditWnd>(control->Handle(), false, data->SkinSection(), data->GetSkinManager(), data);
    return;
  }
  FreeAdapter(adapter);
}

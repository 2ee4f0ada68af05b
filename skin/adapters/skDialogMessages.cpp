// The dialog adapter's message table; the clicks in the frame are skDialogMouse.cpp's.
// The provider that adapts a dialog's children is the hook's; this adapter only marks when that is due.
#include <algorithm>

#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skDialogWnd.h"
#include "skin/adapters/skDials.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sBorderForm.h"
#include "skin/forms/sHideAnimation.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sSkinStateRules.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

namespace {
constexpr UINT kVisibleChanged = 0xB00B;  // the class library's CM_VISIBLECHANGED
constexpr UINT kReadapt = 0x52E;

// A row that holds only while the dialog is visible; a hidden dialog's message goes on to the next row
// of the message or to the inherited handling.
template <auto Row>
bool WhenVisible(TskDialogWnd& dialog, TskMessageReply& reply) {
  return IsWindowVisible(dialog.Window) && Row(dialog, reply);
}
}  // namespace

// The dialog adapter's message table; what no row handles goes to the inherited handling (the scroll
// adapter's).
void TskDialogWnd::AnswerMessage(TskMessageReply& reply) {
  using D = TskDialogWnd;
  static constexpr TskRouteEntry<D> kTable[] = {
      {SkinCommandMessage, Route<&D::SkinCommand, UnpackSkinRequest>},
      {WM_DESTROY, Inherited<TskScrollWnd, Route<&D::OnDestroy>>},
      {WM_SIZE, Route<&D::SizeChanged, UnpackSize>},
      {WM_KILLFOCUS, Route<&D::OnKillFocus>},
      {WM_ENABLE, WhenVisible<Route<&D::OnTextOrEnabledChanged>>},
      {WM_SETTEXT, WhenVisible<Route<&D::OnTextOrEnabledChanged>>},
      {WM_PAINT, Route<&D::OnPaint>},
      {WM_ERASEBKGND, Route<&D::EraseBackground, UnpackDC>},
      {WM_SHOWWINDOW, Route<&D::ShowWindowMessage, UnpackShowWindow>},
      {WM_DRAWITEM, Route<&D::OnDrawItem, UnpackDrawItem>},
      {WM_WINDOWPOSCHANGED, Route<&D::WindowPosChanged, UnpackWindowPos>},
      {WM_NCHITTEST, Route<&D::OnNCHitTest, UnpackScreenPoint>},
      {WM_LBUTTONUP, Route<&D::ClientLButtonUp, UnpackClientMouse>},
      {WM_NCLBUTTONDOWN, Route<&D::OnFrameMouse<WM_NCLBUTTONDOWN>, UnpackFrameMouse>},
      {WM_NCLBUTTONUP, Route<&D::OnFrameMouse<WM_NCLBUTTONUP>, UnpackFrameMouse>},
      {WM_NCLBUTTONDBLCLK, Route<&D::OnFrameMouse<WM_NCLBUTTONDBLCLK>, UnpackFrameMouse>},
      {WM_NCRBUTTONDOWN, Route<&D::OnFrameMouse<WM_NCRBUTTONDOWN>, UnpackFrameMouse>},
      {WM_NCRBUTTONUP, Route<&D::OnFrameMouse<WM_NCRBUTTONUP>, UnpackFrameMouse>},
      {WM_NCPAINT, WhenVisible<Route<&D::NCPaint>>},
      {WM_NCACTIVATE, WhenVisible<Route<&D::NCActivate, UnpackSwitch>>},
      {WM_GETDLGCODE, AnswerZero<D>},
      {WM_COMMAND, Route<&D::CommandMessage, UnpackCommand>},
      {WM_CTLCOLORDLG, Route<&D::CtlColorDlg>},
      {WM_MOUSEMOVE, Route<&D::OnMouseMove>},
      {WM_NCMOUSELEAVE, Route<&D::OnMouseLeave>},
      {WM_MOUSELEAVE, Route<&D::OnMouseLeave>},  // also from a button's fading once the cursor has left it
      {WM_USER + 1, Inherited<TskScrollWnd, AfterDefault<&D::AdaptDialogChildren>>},
      {kReadapt, Route<&D::OnReadapt>},
      {kVisibleChanged, Inherited<TskScrollWnd, AfterDefault<&D::OnVisibleChanged, UnpackSwitch>>},
      {WM_SYSCOMMAND, Inherited<TskScrollWnd, AfterDefault<&D::AfterSysCommand, UnpackSysCommand>>},
      {WM_SIZING, Inherited<TskScrollWnd, AfterDefault<&D::AfterSizing>>},
  };
  RouteOrInherit<TskScrollWnd>(kTable, reply);
}

// The border window is owned by the dialog: it goes first. The inherited handling passes the message
// on (DefWindowProcW when nothing was replaced) and detaches the adapter.
void TskDialogWnd::OnDestroy(TskMessageReply& inherited) {
  BorderForm.reset();
  inherited.CallDefault();
}

void TskDialogWnd::OnKillFocus(TskMessageReply& reply) {
  reply.CallDefault();
  if (const HWND active = GetActiveWindow(); active != nullptr)
    RedrawWindow(active, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TskDialogWnd::OnTextOrEnabledChanged(TskMessageReply& reply) {
  reply.CallDefault();
  SkinData->BackgroundDirty = true;
  if (BorderForm) RefreshBorderWindow();
  else SendMessageW(Window, WM_NCPAINT, 0, 0);
}

void TskDialogWnd::OnPaint(TskMessageReply& reply) {
  if (NoClientPaint) {
    const TPaintScope scope(Window);
    reply.Answer(0);
  } else {
    reply.CallDefault();
  }
}

bool TskDialogWnd::OnDrawItem(const DRAWITEMSTRUCT* item) {
  if (item != nullptr && item->CtlType == ODT_STATIC) SetBkMode(item->hDC, TRANSPARENT);
  return false;
}

void TskDialogWnd::OnNCHitTest(TPoint screen, TskMessageReply& reply) {
  const Integer code = HitTest(screen);
  if (code == HTNOWHERE || code == HTCAPTION) {
    reply.CallDefault();
    SetHotTitleButton(HTNOWHERE, true);
  } else {
    reply.Answer(code);
  }
}

bool TskDialogWnd::OnMouseMove() {
  if (IsWindowEnabled(Window) && SkinManager != nullptr) SkinManager->SetActiveControl(static_cast<TControl*>(nullptr));
  return false;
}

bool TskDialogWnd::OnMouseLeave() {
  SetHotTitleButton(HTNOWHERE, true);
  return false;
}

void TskDialogWnd::OnReadapt(TskMessageReply& reply) {
  reply.CallDefault();
  AdaptDialogChildren();
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
}

void TskDialogWnd::OnVisibleChanged(bool visible) {
  if (!visible) FreeTitleButtons();
}

void TskDialogWnd::AfterSysCommand(const TskSysCommand& command) {
  if (command.Code == kDragMove) {
    UpdateWindow(Window);
    RefreshBorderWindow();
  } else if (command.Code == SC_MAXIMIZE || command.Code == SC_RESTORE) {
    Title().ZoomChanged((SavedStyle & WS_MAXIMIZEBOX) != 0);
    SetHotTitleButton(HTNOWHERE, true);
  }
}

void TskDialogWnd::AfterSizing() { RefreshBorderWindow(); }

bool TskDialogWnd::SkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  if (SkinManager == nullptr || SkinData == nullptr) return false;
  TsSkinManager& manager = *SkinManager;
  TsCommonData& data = *SkinData;
  switch (request.Command) {
    case scNewSkin:
      SetExtendedBorders(manager.GetExtendedBorders());
      if (request.SentBy(&manager)) {
        // The global colour may change with the skin: the dialog's brush is made again when asked.
        if (dialogBrush_ != nullptr) DeleteObject(dialogBrush_);
        dialogBrush_ = nullptr;
        data.UpdateIndexes();
        data.BackgroundDirty = true;
        CaptionGlow[0].reset();
        CaptionGlow[1].reset();
        LoadTitleSections();
        SendToChildren(Window, SkinCommandMessage, SkinCommandWParam(scNewSkin), request.Argument);
      }
      return true;
    case scRefresh:
      data.UpdateIndexes();
      SetExtendedBorders(manager.GetExtendedBorders());
      data.Invalidate();
      RefreshBorderWindow();
      return true;
    case scSetUpdating:
      data.SetUpdating(request.On);
      if (data.UpdatingFlag) data.BackgroundDirty = true;
      return false;
    case scIsUpdating:
      reply.Answer(data.UpdatingFlag ? 1 : 0);
      return true;
    case scRepaintNow:
      if (BorderForm) BorderForm->UpdateExBorders(false, 255);
      return false;
    case scParentBgNeeded: {
      reply.Answer(0);
      if (manager.IsValidSkinIndex(data.SectionIndex)) {
        const auto& values = manager.gd[static_cast<size_t>(data.SectionIndex)].Props[0];
        reply.Answer(values.GradientPercent + values.ImagePercent > 0 ? 1 : 0);
      }
      return true;
    }
    case scGetBgColor:
      reply.Answer(static_cast<LRESULT>(ColorToRGB(static_cast<TColor>(data.GetBgColor(0, Window)))));
      return true;
    case scReadaptChildren:
      AdaptDialogChildren();
      return false;
    case scFillBgRequest: {
      if (request.BgRequest() == nullptr) return true;
      TskBgRequest& bg = *request.BgRequest();
      const Integer dx = SideBorderWidth(), dy = VertFrameSize();
      const bool paint = bg.PaintFlag != 0;
      if (paint) {
        bg.OffsetX += dx;
        bg.OffsetY += dy;
      }
      data.FillBgRequest(bg, FormActive ? 1 : 0, Window);
      if (!paint && bg.AnswerKind == bgBitmap && bg.Bitmap == nullptr) {
        PaintNonClient();
        bg.Bitmap = data.CacheBitmap.get();
        bg.OffsetX = dx;
        bg.OffsetY = dy;
      }
      reply.Answer(1);
      return true;
    }
    case scGetClientOffset:
      reply.Answer(static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(SideBorderWidth(), VertFrameSize()))));
      return true;
    default:
      return false;
  }
}

void TskDialogWnd::CtlColorDlg(TskMessageReply& reply) {
  const Integer color = SkinManager != nullptr ? static_cast<Integer>(ColorToRGB(static_cast<TColor>(SkinManager->GetGlobalColor())))
                                               : static_cast<Integer>(GetSysColor(COLOR_BTNFACE));
  if (dialogBrush_ == nullptr || color != dialogBrushColor_) {
    if (dialogBrush_ != nullptr) DeleteObject(dialogBrush_);
    dialogBrush_ = CreateSolidBrush(static_cast<COLORREF>(color));
    dialogBrushColor_ = color;
  }
  reply.Answer(reinterpret_cast<LRESULT>(dialogBrush_));
}

void TskDialogWnd::CopyFrameToWindow() {
  TBitmap* cache = SkinData->CacheBitmap.get();
  if (cache == nullptr || BorderForm) return;
  const TWindowDC windowDC(Window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // The picture is laid out left to right; a mirrored dialog's DC is taken as it lies on the screen.
  SetLayout(dc, 0);
  const TPoint client = OwnerClientOffset();
  RECT r{};
  GetClientRect(Window, &r);
  ExcludeClipRect(dc, client.X, client.Y, client.X + r.right, client.Y + r.bottom);
  BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskDialogWnd::AdaptDialogChildren() {
  ChildrenAdapted = true;
  if (Provider != nullptr) Provider->AdaptChildren(Window);
}

void TskDialogWnd::NCPaint(TskMessageReply& reply) {
  RefreshGeometry();
  if (BorderForm && !IsWindowVisible(BorderForm->BorderHandle()) && !MoveState.HasAny({TskFormState::Animating, TskFormState::Minimizing})) {
    if (AeroIsEnabled()) {
      UpdateRegion(false);
      BorderForm->UpdateExBorders();
      SetFocus(Window);
    } else {
      BorderForm->UpdateExBorders();
    }
  }
  AdaptDialogChildren();  // children made since the last paint
  PaintNonClient();
  if (!AdaptersSession().RegionUpdating() && RegionChanged && (BorderKind != dbNone || (SavedStyle & WS_THICKFRAME) != 0)) {
    UpdateRegionRects();
    RegionChanged = false;
    UpdateRegion(true);
  }
  CopyFrameToWindow();
  SkinData->SetUpdating(false);
  AdaptersSession().SetRegionUpdating(false);
  reply.Answer(1);
}

void TskDialogWnd::EraseBackground(const TskDCArgs& erase, TskMessageReply& reply) {
  RefreshGeometry();
  if (!ChildrenAdapted) AdaptDialogChildren();
  const TWindowDC windowDC(Window, erase.DC, TWindowDC::Client);
  const bool ownDC = windowDC.Owned();
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // A cache of another width (the dialog sized, its frame not painted yet) would leave a strip of
  // whatever the DC held: the DC is filled with the section's colour first.
  if (!ownDC && !BorderForm && SkinManager->IsValidSkinIndex(SkinData->SectionIndex)) {
    RECT window{};
    GetWindowRect(Window, &window);
    const Integer width = window.right - window.left;
    if (!SkinData->CacheBitmap || SkinData->CacheBitmap->Width() != width)
      FillDCColor(dc, TRect{0, 0, width, window.bottom - window.top},
                  SkinManager->gd[static_cast<size_t>(SkinData->SectionIndex)].Props[0].Color);
  }
  SkinData->SetUpdating(false);
  const int saved = SaveDC(dc);
  ExcludeChildRects(dc, Window, 0, 0);
  if (SkinData->BackgroundDirty || !SkinData->CacheBitmap) PaintNonClient();
  if (TBitmap* cache = SkinData->CacheBitmap.get()) {
    const TPoint client = OwnerClientOffset();
    RECT r{};
    GetClientRect(Window, &r);
    BitBlt(dc, 0, 0, r.right, r.bottom, cache->Canvas().Handle(), client.X, client.Y, SRCCOPY);
  }
  RestoreDC(dc, saved);
  SendToChildren(Window, SkinCommandMessage, SkinCommandWParam(scParentUpdated), 0);
  reply.Answer(1);
}

// The right-hand corner images lie at the client's old bottom-right corner: when the client shrank
// (or its size is not known yet) that place is painted again.
void TskDialogWnd::InvalidateSizedCorners(Integer width, Integer height) {
  const TRect& old = LastClientRect;
  if (!old.IsEmpty() && width >= old.Width() && height >= old.Height()) return;
  const TsSkinManager& manager = *SkinManager;
  if (!manager.IsValidSkinIndex(SkinData->SectionIndex)) return;
  const TsGeneralData& section = manager.gd[static_cast<size_t>(SkinData->SectionIndex)];
  for (const Integer index : {section.ImgTopRight, section.ImgBottomRight}) {
    if (!manager.IsValidMaskIndex(index)) continue;
    const TsMaskData& mask = manager.ma[static_cast<size_t>(index)];
    const Integer w = MaskStateWidth(mask), h = MaskStateHeight(mask);
    if (w <= 0 || h <= 0) continue;
    const RECT r{old.Right - w, old.Bottom - h, old.Right, old.Bottom};
    InvalidateRect(Window, &r, TRUE);
  }
}

void TskDialogWnd::SizeChanged(const TskSize& size, TskMessageReply& reply) {
  if (!BorderForm) {
    SkinData->BackgroundDirty = true;
    RegionChanged = true;
    reply.CallDefault();
    RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    return;
  }
  if (SkinData->UpdatingFlag) {
    reply.CallDefault();
    return;
  }
  const Integer width = size.Width, height = size.Height;
  InvalidateSizedCorners(width, height);
  const bool wasUpdating = SkinData->UpdatingFlag;
  SkinData->SetUpdating(true);
  reply.CallDefault();
  SkinData->SetUpdating(wasUpdating);
  RefreshGeometry();
  const TBitmap* cache = SkinData->CacheBitmap.get();
  const TskFrameInput frame = FrameInput();
  // An iconic dialog under composition keeps a picture of another height.
  const bool heightCounts = !(IsIconic(Window) && AeroIsEnabled());
  if (!MoveState.Has(TskFormState::Animating) && IsWindowVisible(Window)) {
    const bool pictureChanged = cache == nullptr || cache->Width() != FrameCacheWidth(frame) ||
                                (heightCounts && cache->Height() != FrameCacheHeight(frame));
    if (pictureChanged) {
      RegionChanged = true;
      SkinData->BackgroundDirty = true;
      RefreshBorderWindow();
      SendMessageW(Window, WM_NCPAINT, 0, 0);
    }
    // Children whose background is stretched over the dialog's width or height paint it again. The
    // system may have painted the frame at its new size before this message: the picture then matches
    // already, but the children still have to hear of it.
    const bool widthChanged = width != LastClientRect.Width(), heightChanged = height != LastClientRect.Height();
    const bool follows = ((SkinData->BackgroundMode & bmWidth) != 0 && widthChanged) ||
                         ((SkinData->BackgroundMode & bmHeight) != 0 && heightChanged);
    if (follows) SendToChildren(Window, SkinCommandMessage, SkinCommandWParam(scUpdateChildren, 1), 0);
    if (pictureChanged || follows)
      RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  RECT r{};
  GetClientRect(Window, &r);
  LastClientRect = TRect{r.left, r.top, r.right, r.bottom};
}

void TskDialogWnd::NCActivate(bool active, TskMessageReply& reply) {
  // The system's own caption must not show for a moment.
  SendMessageW(Window, WM_SETREDRAW, FALSE, 0);
  reply.CallDefault();
  FormActive = active;
  SendMessageW(Window, WM_SETREDRAW, TRUE, 0);
  SkinData->BackgroundDirty = true;
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
  RefreshBorderWindow();
}

void TskDialogWnd::ShowWindowMessage(const TskShowWindow& show, TskMessageReply& reply) {
  // Under composition the system would put the dialog's unskinned first picture on the screen while
  // the dialog's own procedure shows it: layered (and so not drawn) for that call.
  const LONG_PTR exStyle = GetWindowLongPtrW(Window, GWL_EXSTYLE);
  const bool layer = (exStyle & WS_EX_LAYERED) == 0 && AeroIsEnabled() && LayeredWindowsAvailable();
  if (layer) SetWindowLongPtrW(Window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  reply.CallDefault();
  if (layer) SetWindowLongPtrW(Window, GWL_EXSTYLE, GetWindowLongPtrW(Window, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  DisableDwmTransitions(Window, true);
  if (!show.Show || SkinManager == nullptr) return;
  const auto& effect = SkinManager->AnimEffects().DialogShow;
  if (effect && effect->Active && effect->Time > 0) {
    CaptionText = ::ReadWindowText(Window);
    AdaptDialogChildren();
    AnimShowDialog(*this, effect->Time, 255, effect->Mode);
  }
}

bool TskDialogWnd::HideAnimationWanted() const {
  if (SkinManager == nullptr) return false;
  const auto& hide = SkinManager->AnimEffects().DialogHide;
  return hide && hide->Active && hide->Time > 0;
}

void TskDialogWnd::WindowPosChanged(const WINDOWPOS* pos, TskMessageReply& reply) {
  if (pos != nullptr && (pos->flags & SWP_HIDEWINDOW) != 0 && LayeredWindowsAvailable()) {
    RegionChanged = true;
    reply.CallDefault();
    if (HideAnimationWanted()) {
      StartDialogHideAnimation(*this);
      // The picture fades on the animation's window; the dialog itself is plain and hidden.
      MakeWindowTransparent(Window, false);
    }
    SetExtendedBorders(false);
    return;
  }
  reply.CallDefault();
  RefreshBorderWindow();
}

// The hide animation's picture is taken when Cancel or Yes closes the dialog (Ok and the other
// commands take none).
bool TskDialogWnd::CommandMessage(const TskCommand& command, TskMessageReply& reply) {
  if (command.Code == 0 && (command.Id == IDCANCEL || command.Id == IDYES) && HideAnimationWanted() && SkinData->CacheBitmap) {
    CaptureDialogImage(*this, *SkinData->CacheBitmap, false);
    if (BorderForm) {
      const HWND border = BorderForm->BorderHandle();
      if (border != nullptr) {
        SetWindowRgn(border, nullptr, FALSE);
        SetLayeredImage(border, SkinData->CacheBitmap.get(), 255);
      }
      MoveState.Include(TskFormState::AnimHiding);
      reply.CallDefault();
      return true;
    }
    CoverForm = CreateAnimForm(Window);
  }
  return false;  // the inherited handling
}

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
}  // namespace

void TskDialogWnd::WndProc(TMessage& message) {
  // The dialog's own procedure as the handlers reach it.
  auto callOld = [this](TMessage& m) { CallOldProc(m); };
  TskMessageReply reply(message, callOld);
  if (message.Msg == SkinCommandMessage && SkinManager != nullptr && SkinData != nullptr &&
      SkinCommand(UnpackSkinRequest(message), reply))
    return;
  switch (message.Msg) {
    case WM_DESTROY:
      // The border window is owned by the dialog: it goes first. The inherited handling passes the
      // message on (DefWindowProcW when nothing was replaced) and detaches the adapter.
      BorderForm.reset();
      TskScrollWnd::WndProc(message);
      return;
    case WM_SIZE:
      SizeChanged(UnpackSize(message), reply);
      return;
    case WM_KILLFOCUS:
      CallOldProc(message);
      if (const HWND active = GetActiveWindow(); active != nullptr)
        RedrawWindow(active, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      return;
    case WM_ENABLE:
    case WM_SETTEXT:
      if (!IsWindowVisible(Window)) break;
      CallOldProc(message);
      SkinData->BackgroundDirty = true;
      if (BorderForm) RefreshBorderWindow();
      else SendMessageW(Window, WM_NCPAINT, 0, 0);
      return;
    case WM_PAINT:
      if (NoClientPaint) {
        const TPaintScope scope(Window);
        message.Result = 0;
      } else {
        CallOldProc(message);
      }
      return;
    case WM_ERASEBKGND:
      EraseBackground(UnpackDC(message).DC, reply);
      return;
    case WM_SHOWWINDOW:
      ShowWindowMessage(UnpackShowWindow(message), reply);
      return;
    case WM_DRAWITEM:
      if (const DRAWITEMSTRUCT* item = UnpackDrawItem(message); item != nullptr && item->CtlType == ODT_STATIC)
        SetBkMode(item->hDC, TRANSPARENT);
      break;
    case WM_WINDOWPOSCHANGED:
      WindowPosChanged(UnpackWindowPos(message), reply);
      return;
    case WM_NCHITTEST: {
      const Integer code = HitTest(UnpackScreenPoint(message));
      if (code == HTNOWHERE || code == HTCAPTION) {
        CallOldProc(message);
        SetHotTitleButton(HTNOWHERE, true);
      } else {
        message.Result = code;
      }
      return;
    }
    case WM_LBUTTONUP:
      ClientLButtonUp(UnpackClientMouse(message), reply);
      return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: {
      const TskFrameMouse mouse = UnpackFrameMouse(message);
      // The skinned scroll bars take their own clicks.
      if (mouse.Code.Value() == HTHSCROLL || mouse.Code.Value() == HTVSCROLL) break;
      if (FrameMouse(message.Msg, mouse, reply)) return;
      break;
    }
    case WM_NCPAINT:
      if (!IsWindowVisible(Window)) break;
      NCPaint(reply);
      return;
    case WM_NCACTIVATE:
      if (!IsWindowVisible(Window)) break;
      NCActivate(UnpackSwitch(message), reply);
      return;
    case WM_GETDLGCODE:
      message.Result = 0;
      return;
    case WM_COMMAND:
      if (CommandMessage(UnpackCommand(message), reply)) return;
      break;
    case WM_CTLCOLORDLG:
      CtlColorDlg(reply);
      return;
    case WM_MOUSEMOVE:
      if (IsWindowEnabled(Window) && SkinManager != nullptr) SkinManager->SetActiveControl(static_cast<TControl*>(nullptr));
      break;
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:  // also from a button's fading once the cursor has left it
      SetHotTitleButton(HTNOWHERE, true);
      break;
    case WM_USER + 1:
      TskScrollWnd::WndProc(message);
      AdaptDialogChildren();
      return;
    case kReadapt:
      CallOldProc(message);
      AdaptDialogChildren();
      RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
      return;
    case kVisibleChanged: {
      const bool visible = UnpackSwitch(message);
      TskScrollWnd::WndProc(message);
      if (!visible) FreeTitleButtons();
      return;
    }
    default:
      break;
  }
  const UINT msg = message.Msg;
  const TskSysCommand sys = msg == WM_SYSCOMMAND ? UnpackSysCommand(message) : TskSysCommand{};
  TskScrollWnd::WndProc(message);
  // After the inherited handling.
  if (msg == WM_SYSCOMMAND) {
    if (sys.Code == kDragMove) {
      UpdateWindow(Window);
      RefreshBorderWindow();
    } else if (sys.Code == SC_MAXIMIZE || sys.Code == SC_RESTORE) {
      Title().ZoomChanged((SavedStyle & WS_MAXIMIZEBOX) != 0);
      SetHotTitleButton(HTNOWHERE, true);
    }
  } else if (msg == WM_SIZING && !MoveState.Has(TskFormState::BlendMoving)) {
    RefreshBorderWindow();
  }
}

bool TskDialogWnd::SkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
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

void TskDialogWnd::EraseBackground(HDC given, TskMessageReply& reply) {
  RefreshGeometry();
  if (!ChildrenAdapted) AdaptDialogChildren();
  const TWindowDC windowDC(Window, given, TWindowDC::Client);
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
  if (!MoveState.Has(TskFormState::BlendMoving)) RefreshBorderWindow();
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

// The form's window procedure while a provider lives: the skin commands answered whether or not the
// form is skinned, the unskinned form's procedure, and the commands of a skinned form. A skinned form's
// window messages are looked up once in its message table and handed to their handlers; a message that
// no handler claims goes to the procedure the form had before.

#include <algorithm>

#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sHideAnimation.h"
#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sMessageRoute.h"
#include "skin/forms/sSkinCommandArgs.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMDIForm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinMenuEngine.h"
#include "skin/manager/sSkinSession.h"
#include "skin/forms/sFormsSession.h"
#include "skin/manager/sUpperFloors.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Label.h"

namespace {

constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;

// Messages of other programs and of the system that the table names.
constexpr UINT kSkinEditorMessage = 0xA400;  // the skin editor's requests
constexpr UINT kSwallowedMessage = 0xB04C;   // a skinned form swallows it, as it does kKeepRegionQuestion
// WM_DWMSENDICONICTHUMBNAIL and WM_DWMSENDICONICLIVEPREVIEWBITMAP.
constexpr UINT kIconicThumbnailRequest = 0x323, kLivePreviewRequest = 0x326;
// The task bar asks a window for its system menu (a right click on the window's button).
constexpr UINT kPopupSystemMenu = 0x313;

bool OwnManagerIn(const TskSkinRequest& request, const TsSkinManager* manager) {
  return manager != nullptr && request.SentBy(manager);
}

}  // namespace

// The skinned form's message table. The order counts where a message has more than one handler: an
// MDI frame's menu line answers its own buttons' hit codes and presses before the title does.
bool TsSkinProvider::DispatchSkinned(TMessage& message) {
  using P = TsSkinProvider;
  static constexpr TskRouteEntry<P> kTable[] = {
      // The frame and the client on the screen.
      {WM_NCPAINT, Route<&P::NCPaintMessage>},
      {WM_NCACTIVATE, Route<&P::OnNCActivate, UnpackSwitch>},
      {WM_PAINT, Route<&P::OnPaint, UnpackDC>},
      {WM_ERASEBKGND, Route<&P::OnEraseBkgnd, UnpackDC>},
      {WM_PRINT, Route<&P::OnPrint, UnpackDC>},
      {WM_PRINTCLIENT, Consume<P>},  // the client is printed with WM_PRINT
      // The window: made, sized, its text, icon and drawing lock.
      {WM_CREATE, AfterDefault<&P::OnCreate>},
      {WM_NCCREATE, AfterDefault<&P::OnNCCreate>},
      {CM_FLOAT, AfterDefault<&P::OnFloat>},
      {WM_SIZE, Route<&P::SizeMessage, UnpackSize>},
      {WM_NCCALCSIZE, AfterDefault<&P::OnNCCalcSize, UnpackNCCalcSize>},
      {WM_SETTEXT, Route<&P::SetTextMessage>},
      {WM_SETICON, Route<&P::OnSetIcon, UnpackSetIcon>},
      {CM_RECREATEWND, AfterDefault<&P::OnRecreateWnd>},
      {WM_SETREDRAW, Route<&P::OnSetRedraw, UnpackSwitch>},
      // The life cycle: showing, hiding, moving, activation, the system's and the editor's requests.
      {CM_SHOWINGCHANGED, Route<&P::OnShowingChanged>},
      {WM_SHOWWINDOW, Route<&P::OnShowWindow, UnpackShowWindow>},
      {WM_CLOSE, Route<&P::OnClose>},
      {WM_WINDOWPOSCHANGING, Route<&P::OnWindowPosChanging, UnpackWindowPos>},
      {WM_WINDOWPOSCHANGED, Route<&P::OnWindowPosChanged, UnpackWindowPos>},
      {WM_GETMINMAXINFO, AfterDefault<&P::GetMinMaxInfo, UnpackMinMaxInfo>},
      {WM_MOVE, Route<&P::OnMove>},
      {WM_SETTINGCHANGE, Route<&P::OnSettingChange, UnpackSettingChange>},
      {kIconicThumbnailRequest, Route<&P::OnIconicThumbnail, UnpackThumbnailSize>},
      {kLivePreviewRequest, Route<&P::OnLivePreview>},
      {WM_SYSCOLORCHANGE, AfterDefault<&P::OnSysColorChange>},
      {WM_COPYDATA, Route<&P::OnCopyData, UnpackCopyData>},
      {kSkinEditorMessage, Route<&P::OnSkinEditor, UnpackRequest>},
      {WM_ACTIVATE, AfterDefault<&P::ActivateMessage, UnpackActivate>},
      {WM_ACTIVATEAPP, Route<&P::OnActivateApp, UnpackSwitch>},
      {WM_QUERYENDSESSION, Route<&P::OnQueryEndSession>},
      {WM_STYLECHANGED, AfterDefault<&P::StyleChanged, UnpackStyleChange>},
      {WM_ENTERSIZEMOVE, AfterDefault<&P::OnEnterSizeMove>},
      {WM_SIZING, AfterDefault<&P::OnSizing>},
      {WM_TIMER, Route<&P::OnTimer>},
      {WM_EXITSIZEMOVE, AfterDefault<&P::OnExitSizeMove>},
      {CM_VISIBLECHANGED, Route<&P::OnVisibleChanged, UnpackSwitch>},
      {CM_MOUSEENTER, Route<&P::OnMouseEnter, UnpackMouseControl>},
      {CM_ENABLEDCHANGED, AfterDefault<&P::OnEnabledChanged>},
      {CM_MENUCHANGED, Route<&P::OnMenuChanged>},
      {kSwallowedMessage, AnswerZero<P>},
      {kKeepRegionQuestion, AnswerZero<P>},
      // A maximised MDI child's buttons on its frame's menu line, and the MDI messages.
      {WM_NCHITTEST, RouteToPart<&P::mdiButtons_, &TskMDIButtons::OnHitTest, UnpackScreenPoint>},
      {WM_NCLBUTTONDOWN, RouteToPart<&P::mdiButtons_, &TskMDIButtons::OnDown, UnpackFrameMouse>},
      {WM_NCLBUTTONUP, RouteToPart<&P::mdiButtons_, &TskMDIButtons::OnUp, UnpackFrameMouse>},
      {WM_MDIACTIVATE, Route<&P::OnMDIActivate>},
      {WM_MDIDESTROY, Route<&P::OnMDIActivate>},
      {WM_CHILDACTIVATE, AfterDefault<&P::OnChildActivate>},
      {WM_ENTERMENULOOP, Route<&P::OnEnterMenuLoop>},
      {WM_EXITMENULOOP, Route<&P::OnExitMenuLoop>},
      {WM_INITMENUPOPUP, Route<&P::OnInitMenuPopup, UnpackInitMenuPopup>},
      // The title and the frame's mouse, the menus' messages and the system commands.
      {WM_NCHITTEST, Route<&P::OnNCHitTest, UnpackScreenPoint>},
      {WM_NCMOUSEMOVE, Route<&P::OnNCMouseMove, UnpackScreenPoint>},
      {CM_MOUSELEAVE, Route<&P::OnControlMouseLeave, UnpackMouseControl>},
      {WM_MOUSELEAVE, Route<&P::OnMouseLeave>},
      {WM_NCLBUTTONDOWN, Route<&P::NCLButtonDown, UnpackFrameMouse>},
      {WM_NCLBUTTONUP, Route<&P::NCLButtonUp, UnpackFrameMouse>},
      {WM_LBUTTONUP, Route<&P::NCLButtonUp, UnpackFrameMouse>},
      {WM_NCLBUTTONDBLCLK, Route<&P::NCLButtonDblClk, UnpackFrameMouse>},
      {WM_NCRBUTTONDOWN, Route<&P::NCRButtonDown, UnpackFrameMouse>},
      {WM_NCRBUTTONUP, Route<&P::NCRButtonUp, UnpackFrameMouse>},
      {kPopupSystemMenu, Route<&P::OnPopupSystemMenu>},
      {WM_MOUSEMOVE, AfterDefault<&P::OnMouseMove, UnpackClientMouse>},
      {WM_ENTERIDLE, AnswerZero<P>},
      {WM_MEASUREITEM, Route<&P::OnMeasureItem, UnpackMeasureItem>},
      {WM_CONTEXTMENU, Route<&P::OnContextMenu>},
      {WM_SYSCOMMAND, Route<&P::SysCommand, UnpackSysCommand>},
      // Child controls made, gone or shown: the control adapter walks again.
      {WM_PARENTNOTIFY, AfterDefault<&P::OnParentNotify, UnpackParentNotify>},
      {WM_NOTIFY, AfterDefault<&P::OnNotify, UnpackNotify>},
      {CM_CONTROLLISTCHANGE, AfterDefault<&P::OnControlListChange, UnpackControlListChange>},
  };
  // The saved procedure as the handlers reach it (through their reply).
  auto callSaved = [this](TMessage& m) { CallSavedProc(m); };
  TskMessageReply reply(message, callSaved);
  return RouteThroughTable(kTable, *this, reply);
}

void TsSkinProvider::CallSavedProc(TMessage& message) {
  if (savedWindowProc_) {
    savedWindowProc_(message);
  } else if (form_ != nullptr) {
    form_->WndProc(message);
  }
}

void TsSkinProvider::FormWndProc(TMessage& message) {
  if (message.Msg == SkinCommandMessage) {
    // A skin command is decoded once; whether the form is skinned is asked after the commands answered
    // in any case (a new skin may have set the form up).
    const TskSkinRequest request = UnpackSkinRequest(message);
    auto callSaved = [this](TMessage& m) { CallSavedProc(m); };
    TskMessageReply reply(message, callSaved);
    if (AnswerAlways(request, reply)) return;
    if (form_ == nullptr || form_->ComponentState().Contains(csDestroying) || !FormSkinned()) {
      AnswerUnskinned(request, reply);
    } else {
      AnswerSkinned(request, reply);
    }
    AdapterAfterCommand(request);
    return;
  }
  if (form_ == nullptr || form_->ComponentState().Contains(csDestroying) || !FormSkinned()) {
    CallSavedProc(message);
    if (message.Msg == WM_WINDOWPOSCHANGED) HideAfterWindowPosChanged(*this, anim_, UnpackWindowPos(message));
    if (message.Msg == WM_NCDESTROY) RepaintFrameOfGoneChild();
    return;
  }
  if (!DispatchSkinned(message)) CallSavedProc(message);
  // The border window follows what the form's message did.
  if (Manager() == nullptr || form_ == nullptr || !form_->HandleAllocated()) return;
  switch (message.Msg) {
    case WM_SHOWWINDOW: FollowShowWindow(UnpackShowWindow(message).Show); return;
    case WM_WINDOWPOSCHANGED: FollowWindowPos(UnpackWindowPos(message)); return;
    case WM_NCACTIVATE: FollowActivation(UnpackSwitch(message)); return;
    default: return;
  }
}

// The provider's hit test answers the points of its own title; the system's frame answers the rest.
bool TsSkinProvider::OnNCHitTest(TPoint screen, TskMessageReply& reply) {
  if (runTimeCreated_) {
    runTimeCreated_ = false;
    PrepareForm();
  }
  if (CaptionHeight(true) == 0 || !drawNonClientArea_ || IconShownBySystem()) return false;
  const Integer code = HitTest(screen);
  if ((code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE) && form_->FormStyle() == fsMDIChild &&
      form_->HandleAllocated()) {
    // The system gives an MDI child its system menu style back when it activates the child; with
    // it the system would draw its own buttons over the skin's.
    const HWND window = form_->Handle();
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if ((style & WS_SYSMENU) != 0) SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_SYSMENU));
  }
  switch (code) {
    case HTNOWHERE: case HTCLIENT: case HTCAPTION: case HTMENU:
    case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOM: case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      // The grip's corner is the provider's; the system frame answers the rest.
      if (code == HTBOTTOMRIGHT && GripMode == gmRightBottom) break;
      reply.CallDefault();
      return true;
    default:
      break;
  }
  reply.Answer(code);
  return true;
}

bool TsSkinProvider::OnNCMouseMove(TPoint screen, TskMessageReply& reply) {
  if (form_ == nullptr || !form_->Enabled()) return true;
  if (TsSkinManager* manager = Manager()) manager->SetActiveControl(form_);
  NCMouseMove(screen, reply);
  return true;
}

bool TsSkinProvider::AnswerAlways(const TskSkinRequest& request, TskMessageReply& reply) {
  const bool destroying = form_ == nullptr || form_->ComponentState().Contains(csDestroying);
  switch (request.Command) {
    case scNewSkin:
      // The system menu that a first initialisation makes is what tells a form set up.
      if (!destroying && skinData_ != nullptr && skinSysMenu_ == nullptr && OwnManagerIn(request, Manager()))
        InitializeSkin();
      return false;
    case scRemoveSkin:
      RemoveSkin(request, reply);
      return true;
    case scIsSkinned:
      reply.Answer(1);
      return true;
    case scEndUpdate:
      if (skinData_ != nullptr && (skinData_->StateBits & ssMenuChangePending) != 0) {
        skinData_->StateBits &= static_cast<Word>(~ssMenuChangePending);
        if (form_ != nullptr) form_->Perform(CM_MENUCHANGED, 0, 0);
      }
      return false;
    case scFillBgRequest:
      if (TskBgRequest* bg = request.BgRequest(); bg != nullptr && !SentFromOtherThread()) FillBackground(*bg);
      return true;
    case scGetStateWord:
      reply.Answer(skinData_ != nullptr ? skinData_->StateBits : 0);
      return true;
    case scGetApplicationObject:
      reply.Answer(reinterpret_cast<LRESULT>(Application));
      return true;
    case scGetClientOffsets:
      reply.Answer(static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(ClientOffsetX(), ClientOffsetY()))));
      return true;
    default:
      return false;
  }
}

// Paint mode: the requester's place in the client area moves by the client offsets before the cache is
// copied from there. Otherwise the answer describes the whole picture, so its origin is the client
// area's corner in it.
void TsSkinProvider::FillBackground(TskBgRequest& request) {
  if (skinData_ == nullptr || form_ == nullptr) return;
  // The child copies its background from the picture: an out-of-date one is painted first.
  if (skinData_->BackgroundDirty && (!skinData_->UpdatingFlag || anim_.ShowAnimating()) && skinData_->StateClearOrActive())
    painter_->PaintFormFrame();
  const bool paint = request.PaintFlag != 0;
  const Integer dx = ClientOffsetX();
  const Integer dy = ClientOffsetY();
  if (paint) {
    request.OffsetX += dx;
    request.OffsetY += dy;
  } else {
    request.OffsetX = request.OffsetY = 0;
  }
  if (form_->OnPaint) {
    request.Bitmap = painter_->Picture();
    request.OffsetX = dx;
    request.OffsetY = dy;
    request.AnswerKind = bgBitmap;
    return;
  }
  Integer state = 0;
  if (TsSkinManager* manager = Manager(); manager != nullptr && manager->IsValidSkinIndex(skinData_->SectionIndex)) {
    const Integer states = manager->gd[static_cast<size_t>(skinData_->SectionIndex)].States;
    state = std::min<Integer>(drawnActive_ ? 1 : 0, states - 1);
  }
  skinData_->FillBgRequest(request, std::max<Integer>(state, 0), form_->HandleAllocated() ? form_->Handle() : nullptr);
  if (paint) return;
  if (request.AnswerKind == bgBitmap && request.Bitmap == nullptr) {
    if (!painter_->HasPicture()) {
      skinData_->BackgroundDirty = true;
      painter_->PaintFormFrame();
    }
    request.Bitmap = painter_->Picture();
  }
  request.OffsetX += dx;
  request.OffsetY += dy;
}

void TsSkinProvider::RemoveSkin(const TskSkinRequest& request, TskMessageReply& reply) {
  if (form_ == nullptr) return;
  TsSkinManager* manager = Manager();
  if (!OwnManagerIn(request, manager)) {
    BroadcastToChildControls(form_, reply.Message());
    return;
  }
  const bool destroying = form_->ComponentState().Contains(csDestroying);
  ReleaseWindowAdapter(clientScrollAdapter_);
  if (form_->HandleAllocated()) DisableDwmTransitions(form_->Handle(), false);
  AnswerSkinCommand(request, reply, skinData_.get());
  menuRowCount_ = titleSectionIndex_ = captionSectionIndex_ = -1;
  BroadcastToChildControls(form_, reply.Message());
  RemoveAdapter();
  SkinAdapterServices().ClearPopupRecords();
  if (destroying) return;
  // The form's own window shows the system's frame again: nothing of the skin may stay around it.
  FreeButtonEffects();
  extBorder_.reset();
  if (manager != nullptr) {
    SkinFormMenus(false);
    menusHooked_ = false;
    SetSysMenuStyle(false);
    if (form_->FormStyle() == fsMDIForm) HookMDI(false);
  }
  if (form_->HandleAllocated()) {
    if (form_->BorderStyle() != bsNone && !mdiMenuLoop_) SetWindowRgn(form_->Handle(), nullptr, TRUE);
    RefreshMenuBar();
    constexpr UINT kRedrawFrame = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME;
    RedrawWindow(form_->Handle(), nullptr, nullptr, kRedrawFrame);
    if (const HWND client = form_->ClientHandle()) RedrawWindow(client, nullptr, nullptr, kRedrawFrame);
  }
  for (int i = 0; i < form_->ControlCount(); ++i)
    if (auto* label = dynamic_cast<TLabel*>(form_->Controls(i))) label->Font().SetColor(clWindowText);
  if (UseGlobalColor() && !skinData_->CustomColor) form_->SetColor(clBtnFace);
  painter_->FreePicture();
}

// A new skin reaches a form that is not skinned yet (or whose skin was taken away): everything the
// skin's look depends on is set up again before the form is painted with it.
void TsSkinProvider::ReinitializeForNewSkin(TsSkinManager& manager) {
  FreeButtonEffects();
  SkinAdapterServices().ClearPopupRecords();
  skinData_->UpdateIndexes();
  titleSectionIndex_ = ResolveTitleSection();
  captionSectionIndex_ = manager.GetSkinIndex("CAPTION");
  const bool zoomed = form_->HandleAllocated() && IsZoomed(form_->Handle()) != FALSE;
  tallMaxTitle_ = extBorder_ != nullptr && zoomed && SysCaptionHeight() + 4 < MaximizedTitleHeight();
  SetSysMenuStyle(true);
  items_.Init();
  if (form_->FormStyle() == fsMDIForm) {
    TCustomForm* child = form_->ActiveMDIChild();
    if (child != nullptr && child->HandleAllocated() && child->Handle() == GetActiveWindow()) drawnActive_ = true;
  }
  if (!manager.ComponentState().Contains(csLoading)) {
    if (FormMenu() != nullptr && menuOwnerDraw_) menusHooked_ = true;
    SkinFormMenus(true);
    const bool rebuilt = RefreshMenuBar();
    if (!menusHooked_) menusHooked_ = rebuilt;
  }
  skinData_->BackgroundDirty = true;
  menuRowCount_ = -1;
  if (form_->FormStyle() == fsMDIForm) HookMDI(true);
  if (useGlobalColor_ && !skinData_->CustomColor && manager.SkinData.Active) form_->SetColor(manager.GetGlobalColor());
  if (form_->HandleAllocated()) DisableDwmTransitions(form_->Handle(), drawNonClientArea_);
}

// Command 3 of the own manager: the skin's switches and the form's parts follow the manager now, not at
// the form's next size or show.
void TsSkinProvider::RefreshSkin(TsSkinManager& manager) {
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  if (drawNonClientArea_ && DrawClientArea) UpdateScrollAdapter();
  if (form_->Parent() != nullptr && form_->FormStyle() != fsMDIChild)
    skinData_->StateBits &= static_cast<Word>(~ssPlainBackground);
  menuRowCount_ = -1;
  if (!manager.ComponentState().Contains(csLoading)) {
    RefreshMenuBar();
    SkinFormMenus(FormSkinned());
  }
  items_.Init();
  if (!FormShowing()) return;
  skinData_->BackgroundDirty = true;
  UpdateExtBorders(manager.ExtendedBorders());
  if (!SkinSession().InAnimationProcess() && window != nullptr) {
    if (TCustomForm* child = MaximizedMDIChild(); child != nullptr && FormsSession().MDIFrameProvider() == this) {
      PaintNonClientNow();
      if (child->HandleAllocated()) InvalidateRect(child->Handle(), nullptr, TRUE);
    } else {
      RedrawWindow(window, nullptr, nullptr, kRedrawAll);
      if (const HWND client = form_->ClientHandle()) RedrawWindow(client, nullptr, nullptr, kRedrawAll);
    }
  }
  ApplyGlobalColor();
  if (mdiHelper_) mdiHelper_->HookClient();
  skinData_->SetUpdating(false);
  if (skinSysMenu_ != nullptr) skinSysMenu_->UpdateItems(false);
  painter_->ShowThroughBorderWindow(false);
}

// An MDI child's window went: its skinned frame shows its menu line without the child's items, and
// its client without the child when none is left.
void TsSkinProvider::RepaintFrameOfGoneChild() {
  TsSkinProvider* frame = FormsSession().MDIFrameProvider();
  if (form_ == nullptr || form_->FormStyle() != fsMDIChild || frame == nullptr || frame == this || !frame->mdiHelper_ ||
      frame->form_ == nullptr || frame->ComponentState().Contains(csDestroying) ||
      frame->form_->ComponentState().Contains(csDestroying) || !frame->FormSkinned())
    return;
  frame->RepaintNonClient();
  if (frame->form_->ActiveMDIChild() != nullptr) return;
  if (const HWND client = frame->form_->ClientHandle()) RedrawWindow(client, nullptr, nullptr, kRedrawAll);
}

void TsSkinProvider::AnswerUnskinned(const TskSkinRequest& request, TskMessageReply& reply) {
  switch (request.Command) {
    case scNewSkin: {
      TsSkinManager* manager = Manager();
      const bool destroying = form_ == nullptr || form_->ComponentState().Contains(csDestroying);
      if (destroying || skinData_ == nullptr || !OwnManagerIn(request, manager)) return;
      ReinitializeForNewSkin(*manager);
      return;
    }
    case scGetProvider:
      reply.Answer(reinterpret_cast<LRESULT>(this));
      return;
    default:
      reply.CallDefault();
  }
}

void TsSkinProvider::AnswerSkinned(const TskSkinRequest& request, TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  switch (request.Command) {
    case scNewSkin:
      if (!OwnManagerIn(request, manager)) return;
      SkinAdapterServices().ClearPopupRecords();
      skinData_->UpdateIndexes();
      titleSectionIndex_ = ResolveTitleSection();
      captionSectionIndex_ = manager->GetSkinIndex("CAPTION");
      items_.Init();
      SkinAdapterServices().ClearPopupRecords();
      SetSysMenuStyle(true);
      manager->MenuEngine().SyncActive();
      skinData_->BackgroundDirty = true;
      menuRowCount_ = -1;
      PaintNonClientNow();
      if (form_->FormStyle() == fsMDIForm) HookMDI(true);
      return;
    case scRefresh:
      if (OwnManagerIn(request, manager)) RefreshSkin(*manager);
      return;
    case scGetProvider:
      reply.Answer(reinterpret_cast<LRESULT>(this));
      return;
    case scParentUpdated:
      if (skinData_->UpdatingFlag) {
        skinData_->SetUpdating(false);
        if (window != nullptr) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
      }
      return;
    case scSetUpdating:
      skinData_->SetUpdating(request.On);
      if (skinData_->UpdatingFlag) skinData_->BackgroundDirty = true;
      return;
    case scSetUrgentPainting:
      AnswerSkinCommand(request, reply, skinData_.get());
      if (skinData_->UrgentPaint) RepaintFrame();
      return;
    case scIsUpdating:
      reply.Answer(!SkinSession().InAnimationProcess() && skinData_->StateClearOrActive() && skinData_->UpdatingFlag ? 1 : 0);
      return;
    case scBgChanged:
      skinData_->BackgroundDirty = true;
      return;
    case scParentBgNeeded: {
      Integer answer = 0;
      if (manager->IsValidSkinIndex(skinData_->SectionIndex)) {
        const TsGenState& normal = manager->gd[static_cast<size_t>(skinData_->SectionIndex)].Props[0];
        answer = normal.GradientPercent + normal.ImagePercent > 0 ? 1 : 0;
      }
      reply.AnswerInArgumentToo(answer);
      return;
    }
    case scGetBgColor:
      reply.Answer(static_cast<LRESULT>(static_cast<Cardinal>(skinData_->GetBgColor(0, window))));
      return;
    case scMouseLeave:
      // The hot button is drawn normal again at once: a later frame painting draws the states it finds.
      MouseLeftTitle();
      return;
    case scScrollBegin:
      if (skinData_->ParentBgState() == 1 && window != nullptr) SendMessageW(window, WM_SETREDRAW, 0, 0);
      return;
    case scScrollEnd:
      if (skinData_->ParentBgState() == 1 && window != nullptr) {
        SendMessageW(window, WM_SETREDRAW, 1, 0);
        RedrawWindow(window, nullptr, nullptr, kRedrawAll);
      }
      return;
    case scTitleChanged:
      if (request.Flag()) skinData_->BackgroundDirty = true;
      RepaintFrame();
      return;
    default:
      return;  // the other commands end here, their Result as the sender set it
  }
}

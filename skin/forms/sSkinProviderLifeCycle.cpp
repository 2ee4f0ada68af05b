// The skinned form's life cycle: showing through the show animation, hiding and closing through the
// hide animation, snapping while it moves, the maximized bounds, the skin editor's messages, the system
// menu popup and the outline moving and sizing. Painting, sizing and the title's mouse messages have units
// of their own.
#include <algorithm>

#include "skin/forms/sAnimSteps.h"
#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sBorderFormGeometry.h"
#include "skin/forms/sFormAnimation.h"
#include "skin/forms/sFormPlacement.h"
#include "skin/forms/sHideAnimation.h"
#include "skin/forms/sMinTimer.h"
#include "skin/forms/sResizeOutline.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinMenuEngine.h"
#include "skin/manager/sSkinSession.h"
#include "skin/forms/sFormsSession.h"
#include "skin/manager/skGlow.h"
#include "skin/manager/skThreadedTimer.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/DeferredErase.h"
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/PropertyAccess.h"
#include "vcl/rtl/TryFinally.h"

namespace {

// The skin editor's requests (its message's WParam).
constexpr WPARAM kEditorClose = 1, kEditorAsk = 3, kEditorPing = 4;

// A skin transfer runs: a second copy-data message meanwhile (the loader pumps messages) is not taken.
bool gTransferRunning = false;

// SW_PARENTCLOSING and SW_PARENTOPENING as WM_SHOWWINDOW's status.
constexpr LPARAM kParentClosing = 1, kParentOpening = 3;
// The SetWindowPos flags that put the border window behind the form and change nothing else.
constexpr UINT kBehindOnly = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
// A border window's picture is being reshaped for a shrinking form (the state word's bit 0): the
// mouse's entry does not repaint it meanwhile.

// While the standard system menu is prepared the form's style is WS_VISIBLE off (so that the system
// does not draw its own caption over the skin's for the changes) and WS_SYSMENU on (the system hands
// out the menu only then); the style comes back whatever happens meanwhile.
class TMenuStyleScope {
 public:
  explicit TMenuStyleScope(HWND window) : window_(window), style_(GetWindowLongPtrW(window, GWL_STYLE)) {
    SetWindowLongPtrW(window_, GWL_STYLE, (style_ & ~LONG_PTR{WS_VISIBLE}) | WS_SYSMENU);
  }
  ~TMenuStyleScope() { SetWindowLongPtrW(window_, GWL_STYLE, style_); }
  TMenuStyleScope(const TMenuStyleScope&) = delete;
  TMenuStyleScope& operator=(const TMenuStyleScope&) = delete;

 private:
  HWND window_;
  LONG_PTR style_;
};

// Every visible windowed child of the form stops (or resumes) drawing.
void SetChildrenRedraw(TCustomForm* form, bool on) {
  for (int i = 0; i < form->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(form->Controls(i));
    if (child != nullptr && child->Visible() && child->HandleAllocated())
      SendMessageW(child->Handle(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
  }
}

// EnableMenuItem of a system-menu command: enabled, or grayed.
void EnableSysMenuItem(UINT command, bool enabled, HMENU menu) {
  EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

}  // namespace

Integer TsSkinProvider::MaximizedTitleHeight() const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr) return 0;
  return manager->SkinData.MaxHeight > 0 ? manager->SkinData.MaxHeight : manager->SkinData.TitleHeight;
}

Integer TsSkinProvider::ExtraTitleHeight() const {
  return std::max<Integer>(0, MaximizedTitleHeight() - (SysCaptionHeight() + 4));
}

bool TsSkinProvider::HideAnimationWanted() const {
  TsSkinManager* manager = Manager();
  if (manager == nullptr || !AllowAnimation || !drawNonClientArea_ || !LayeredWindowsAvailable()) return false;
  const TskFormAnimation& effect = *manager->AnimEffects().FormHide;
  return effect.Active && AnimStepCount(effect.Time) > 0;
}

void TsSkinProvider::GetMinMaxInfo(MINMAXINFO* info, TskMessageReply& reply) {
  if (info == nullptr || !drawNonClientArea_ || form_->BorderStyle() == bsNone || form_->FormStyle() == fsMDIChild ||
      form_->Parent() != nullptr || !form_->HandleAllocated())
    return;
  const HWND window = form_->Handle();
  const TRect area = FormWorkArea(form_);
  const TRect monitor = MonitorAreasOf(window).Bounds;
  const Integer f = SysBorderWidth();
  Integer e = 0;
  if (extBorder_ != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
    tallMaxTitle_ = IsZoomed(window) && SysCaptionHeight() + 4 < MaximizedTitleHeight();
    e = ExtraTitleHeight();
  }
  // The position is the monitor's: a work area off the monitor's corner (a task bar at the top or
  // left) moves it.
  info->ptMaxPosition = POINT{area.Left - monitor.Left - f, area.Top - monitor.Top + e - f};
  info->ptMaxSize = POINT{area.Width() + 2 * f, area.Height() + 2 * f - e};
  reply.Answer(0);
}

void TsSkinProvider::ShowSystemMenu(Integer x, Integer y) {
  if (skinSysMenu_ == nullptr) InitializeSkin();
  if (skinSysMenu_ == nullptr || form_ == nullptr || !form_->HandleAllocated()) return;
  const HWND window = form_->Handle();
  if (TsSkinManager* manager = Manager(); manager != nullptr && manager->SkinnedPopups()) {
    skinSysMenu_->UpdateItems(false);
    if (MakeSkinMenu && skinSysMenu_->Items()->Count() > 0) skinSysMenu_->AddSkinItems();
    // Drawn by the skin's menu engine, like every other popup of the program.
    manager->MenuEngine().HookPopupMenu(skinSysMenu_, true);
    skinSysMenu_->Popup(x, y);
    return;
  }
  const bool zoomed = IsZoomed(window) != 0, iconic = IsIconic(window) != 0;
  const TFormBorderStyle style = form_->BorderStyle();
  const bool sizeable = style == bsSizeable || style == bsSizeToolWin;
  HMENU menu = nullptr;
  {
    TMenuStyleScope scope(window);
    menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr) return;
    EnableSysMenuItem(SC_RESTORE, skinSysMenu_->EnabledRestore(), menu);
    EnableSysMenuItem(SC_MOVE, !zoomed && !iconic, menu);
    EnableSysMenuItem(SC_SIZE, sizeable && !iconic && !zoomed, menu);
    EnableSysMenuItem(SC_MINIMIZE, skinSysMenu_->VisibleMin() && skinSysMenu_->EnabledMin(), menu);
    EnableSysMenuItem(SC_MAXIMIZE, skinSysMenu_->VisibleMax() && skinSysMenu_->EnabledMax(), menu);
    EnableSysMenuItem(SC_CLOSE, skinSysMenu_->VisibleClose(), menu);
  }
  const UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, window, nullptr));
  if (command != 0) PostMessageW(window, WM_SYSCOMMAND, command, 0);
}

bool TsSkinProvider::OnShowingChanged(TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  if (!drawNonClientArea_ && !DrawClientArea) {
    reply.CallDefault();
    // The composed desktop shows what the window drew last: drawing held for the change is let go
    // and the form with its children painted now.
    const bool composed = AeroIsEnabled() && window != nullptr;
    if (composed && form_->Showing()) SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    skinData_->SetUpdating(false);
    if (composed) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return true;
  }
  if (!form_->Showing()) {
    if (!HideAnimationWanted()) extBorder_.reset();
    reply.CallDefault();
    return true;
  }
  if (form_->FormStyle() == fsMDIChild) {
    // A child shows inside its frame's client window, without animation.
    if (controlAdapter_ != nullptr) controlAdapter_->AdaptControls(nullptr);
    reply.CallDefault();
    return true;
  }
  if (extBorder_ != nullptr) extBorder_->Busy = false;
  anim_.ShownNormally();
  if (form_->FormStyle() == fsMDIForm) HookMDI(true);  // its client window may be new
  if (FormsSession().PreviewFlag() && window != nullptr) NotifySkinEditor(window);
  InitMenus();
  if (controlAdapter_ != nullptr) controlAdapter_->AdaptControls(nullptr);
  const TskFormAnimation& effect = *manager->AnimEffects().FormShow;
  const bool animate = AllowAnimation && form_->Parent() == nullptr && effect.Active &&
                       window != FormsSession().PreviewedWindow() && window != nullptr && LayeredWindowsAvailable();
  if (animate) {
    // The form comes up invisible and unpainted; the animation shows its finished picture.
    anim_.BeginShowAnimation();
    SkinSession().SetInAnimationProcess(true);
    skinData_->SetUpdating(true);
    if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) {
      SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
      SetLayeredWindowAttributes(window, 0, 1, LWA_ALPHA);
    }
    SetChildrenRedraw(form_, false);
  } else {
    skinData_->SetUpdating(false);
  }
  try {
    reply.CallDefault();
  } catch (...) {
    if (animate) {
      SetChildrenRedraw(form_, true);
      RemoveLayeredStyle(window);
      anim_.EndShowAnimation();
      SkinSession().SetInAnimationProcess(false);
    }
    throw;
  }
  UpdateScrollAdapter();
  if (!animate) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    // A region change cut short while the form was hidden must not keep snapping and the border
    // window's follow-up off for good.
    regionChanging_ = false;
    return true;
  }
  SetChildrenRedraw(form_, true);
  RemoveLayeredStyle(window);
  anim_.EndShowAnimation();
  const Byte alpha = form_->AlphaBlend() ? form_->AlphaBlendValue() : 255;
  StartFormShowAnimation(*this, anim_, effect.Time, alpha, effect.Mode);
  SkinSession().SetInAnimationProcess(false);
  regionChanging_ = false;
  return true;
}

bool TsSkinProvider::OnShowWindow(const TskShowWindow& show, TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  // The owner reopening the main form is the minimize animation's to show: the form's own state
  // stays as it is.
  if (show.Status == kParentOpening && Application != nullptr && Application->MainForm() == form_ &&
      manager != nullptr && manager->AnimEffects().Minimizing->Active) {
    reply.CallDefault();
    return true;
  }
  if (show.Show && form_->FormStyle() != fsMDIChild) {
    if (extBorder_ != nullptr) extBorder_->Busy = false;
    anim_.WindowShown();
    // The composed desktop keeps the picture the window had when it was hidden: frame, client and
    // children are drawn anew (a layered window is shown from its own picture).
    if (AeroIsEnabled() && !SkinSession().InAnimationProcess() && window != nullptr &&
        (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) == 0)
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  }
  // The owner closing remembers how the form comes back.
  if (show.Status == kParentClosing) anim_.OwnerClosing(window);
  reply.CallDefault();
  // A maximized child that shows puts its icon and buttons on the frame's menu line.
  if (show.Show && form_->FormStyle() == fsMDIChild && window != nullptr && IsZoomed(window))
    RefreshMDIFrame(false);
  // A frame that shows skins the children made before it had its skin.
  if (show.Show && form_->FormStyle() == fsMDIForm)
    for (int i = 0; i < form_->MDIChildCount(); ++i) {
      TCustomForm* child = form_->MDIChildren(i);
      if (child->HandleAllocated() && !WindowIsSkinned(child->Handle()))
        ProviderAdapters().SkinTopLevelWindow(child->Handle());
    }
  // A form placed in a control paints over its parent's background, which may have changed while it
  // was hidden: its plain state and its picture are not trusted any more.
  if (show.Show && form_->Parent() != nullptr && form_->FormStyle() != fsMDIChild) {
    skinData_->StateBits &= static_cast<Word>(~ssPlainBackground);
    skinData_->BackgroundDirty = true;
  }
  return true;
}

bool TsSkinProvider::OnClose(TskMessageReply& reply) {
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  reply.CallDefault();
  // The picture the hide animation shows is taken while the form still shows it all.
  if (HideAnimationWanted() && !anim_.Hiding() && window != nullptr && IsWindowVisible(window) &&
      !form_->ComponentState().Contains(csDestroying)) {
    anim_.BeginHiding();
    if (std::unique_ptr<TBitmap> image = FormAnimationImage(*this)) painter_->ReplacePicture(std::move(image));
    skinData_->BackgroundDirty = false;
  }
  return true;
}

bool TsSkinProvider::OnWindowPosChanging(WINDOWPOS* pos, TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  if (pos != nullptr && window != nullptr) {
    const bool moving = (pos->flags & SWP_NOMOVE) == 0 && (pos->x != 0 || pos->y != 0) && !IsZoomed(window) &&
                        !regionChanging_ && !LoadingOrDesigning();
    // Without border windows for maximized forms, a form restored from the maximized state gets
    // its own back when it moves again.
    if (moving && FormsSession().NoMaxExtBorders() && !extBorder_ && IsWindowVisible(window) && !IsIconic(window) &&
        manager != nullptr && UsesExtBorders())
      UpdateExtBorders(manager->ExtendedBorders());
    if (moving && ScreenSnap && FormShowing()) SnapPosition(*pos);
    if (moving && RestoreStretchedBounds(*pos)) {
      reply.Answer(0);
      return true;
    }
    ReshapeBorderForSize(*pos);
    if ((pos->flags & SWP_HIDEWINDOW) != 0 && HideAnimationWanted() && !anim_.Hiding() &&
        painter_->HasPicture() && !IsIconic(window) && form_->FormStyle() != fsMDIChild && IsWindowVisible(window)) {
      anim_.BeginHiding();
      if (std::unique_ptr<TBitmap> image = FormAnimationImage(*this)) painter_->ReplacePicture(std::move(image));
    }
  }
  reply.CallDefault();
  return true;
}

bool TsSkinProvider::OnWindowPosChanged(const WINDOWPOS* pos, TskMessageReply& reply) {
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  reply.CallDefault();
  if (pos == nullptr || window == nullptr) return true;
  if ((pos->flags & SWP_HIDEWINDOW) != 0) HideAfterWindowPosChanged(*this, anim_, pos);
  tallMaxTitle_ = extBorder_ != nullptr && IsZoomed(window) && SysCaptionHeight() + 4 < MaximizedTitleHeight();
  return true;
}

bool TsSkinProvider::OnMove(TskMessageReply& reply) {
  // A title button's fading window and glow lie over the button's old place on the screen.
  FreeButtonEffects();
  CloseAllGlowEffects(true);
  reply.CallDefault();
  return true;
}

bool TsSkinProvider::OnSettingChange(UINT setting, TskMessageReply& reply) {
  skinData_->BackgroundDirty = true;
  // The taskbar may have moved: a minimise or restore under way flies to where it is now.
  if (TskMinTimer* timer = anim_.MinTimer(); timer != nullptr && setting == SPI_SETWORKAREA)
    timer->ComputeTarget();
  reply.CallDefault();
  return true;
}

bool TsSkinProvider::OnIconicThumbnail(const TskThumbnailSize& size, TskMessageReply& reply) {
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  // The largest size the system takes: the width in the high word, the height in the low one.
  if (window != nullptr && AeroIsEnabled()) {
    const Integer width = size.Width, height = size.Height;
    reply.Answer(width != 0 && height != 0 && SendIconicThumbnail(window, width, height) ? 1 : 0);
  }
  return true;
}

bool TsSkinProvider::OnLivePreview(TskMessageReply& reply) {
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  if (window != nullptr && AeroIsEnabled()) reply.Answer(SendIconicLivePreview(window) ? 1 : 0);
  return true;
}

void TsSkinProvider::OnSysColorChange() { menuLineDirty_ = true; }

bool TsSkinProvider::OnCopyData(const TskCopyData& copy, TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  reply.CallDefault();
  if (reply.Result() == 0 && window != nullptr && window == FormsSession().PreviewedWindow() && !gTransferRunning &&
      copy.Data != nullptr && manager != nullptr) {
    const TFlagHold transfer(gTransferRunning);
    if (manager->ReceiveSkinByCopyData(copy)) reply.Answer(1);
  }
  return true;
}

bool TsSkinProvider::OnSkinEditor(WPARAM request, TskMessageReply& reply) {
  switch (request) {
    case kEditorClose:
      form_->Close();
      break;
    case kEditorAsk:
      reply.CallDefault();
      break;
    case kEditorPing:
      reply.Answer(1);
      break;
    default:
      break;
  }
  return true;
}

bool TsSkinProvider::OnActivateApp(bool active, TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  reply.CallDefault();
  if (active && manager != nullptr && manager->AnimEffects().Minimizing->Active &&
      !anim_.State.Has(TskFormState::Minimizing)) {
    // A form with a border window is shown through it again; without one:
    if (!painter_->ShowThroughBorderWindow(false) && Application != nullptr && Application->MainForm() == form_ &&
        window != nullptr && IsIconic(window)) {
      // The application comes back while its main form is still minimized: the form is restored
      // here (no minimize animation holds it).
      form_->SetWindowState(wsNormal);
      InvalidateRect(window, nullptr, TRUE);
      RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
  }
  return true;
}

bool TsSkinProvider::OnQueryEndSession(TskMessageReply& reply) {
  // Animations under way (a hidden form's fading picture) run to their end first: the session's end
  // would leave their windows on the screen. Their ticks are messages.
  while (SkinBusyCount() >= 1 && Application != nullptr && !Application->Terminated()) {
    Application->ProcessMessages();
    Sleep(1);
  }
  reply.CallDefault();
  return true;
}

void TsSkinProvider::OnEnterSizeMove() { liveSizing_.Begin(); }

// In the sizing loop the size follows at once and its drawing comes when the queue runs empty: the
// picture of the size being left would be drawn for nothing.
void TsSkinProvider::OnSizing() {
  if (!liveSizing_.Active()) painter_->ShowThroughBorderWindow(false);
}

bool TsSkinProvider::OnTimer(TskMessageReply& reply) {
  if (reply.Message().WParam != TskLiveSizing::kDrawTimer) return false;
  if (liveSizing_.TakeDue()) DrawSizedStep();
  return true;
}

void TsSkinProvider::DrawSizedStep() {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  const HWND window = form_->Handle();
  // The form lays itself out for the size it has now, as a size message of its own would.
  liveSizing_.LayOut([window] {
    const TDeferredErase eraseOnce;
    RECT client{};
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  });
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  PaintNonClientNow();
  if (extBorder_) UpdateExtBorders(true);
}

void TsSkinProvider::OnExitSizeMove() {
  // The last size is laid out and drawn now if the queue never ran empty since it came.
  if (liveSizing_.End()) DrawSizedStep();
  // The foreign dialogs the skin took over repaint now that the form stopped moving over them.
  if (extBorder_ != nullptr) ProviderAdapters().RepaintHookedDialogs();
}

bool TsSkinProvider::OnVisibleChanged(bool showing, TskMessageReply& reply) {
  if (runTimeCreated_ && showing) {
    runTimeCreated_ = false;
    PrepareForm();
  }
  reply.CallDefault();
  if (showing && form_->Parent() != nullptr) {
    EndChildrenUpdate(form_);
  } else if (!showing && !form_->ComponentState().Contains(csDestroying)) {
    // A hidden form's picture is made again when it shows.
    painter_->EmptyPicture();
    FreeButtonEffects();
  }
  return true;
}

bool TsSkinProvider::OnMouseEnter(TControl* control, TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  reply.CallDefault();
  // A child control that the mouse entered tells its parents too: then the child is the hot one.
  if (manager != nullptr && (control == nullptr || control == form_))
    manager->SetActiveControl(form_);
  if (extBorder_ != nullptr && !anim_.State.Has(TskFormState::BorderReshaping) && extBorder_->BorderHandle() != nullptr &&
      IsWindowVisible(extBorder_->BorderHandle()))
    painter_->ShowThroughBorderWindow(false);
  return true;
}

void TsSkinProvider::OnEnabledChanged() {
  if (drawNonClientArea_) {
    skinData_->BackgroundDirty = true;
    PaintNonClientNow();
  }
}

bool TsSkinProvider::OnMenuChanged(TskMessageReply& reply) {
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  if (!form_->FormState().Contains(fsCreating) && window != nullptr && IsWindowVisible(window) && !anim_.ShowAnimating() &&
      (skinData_->StateBits & ssInUpdate) == 0) {
    menuRowCount_ = -1;
    menuLineDirty_ = true;
    skinData_->BackgroundDirty = true;
  }
  reply.CallDefault();
  return true;
}

// WM_ACTIVATE: the old procedure first while the form is visible (alone otherwise), then the scroll
// and control adapters when missing; an activation refreshes the system menu's items, and a borderless
// form's children end their updates (no frame painting tells them).
void TsSkinProvider::ActivateMessage(const TskActivate& activate) {
  const HWND window = form_->HandleAllocated() ? form_->Handle() : nullptr;
  if (window == nullptr || !IsWindowVisible(window)) return;
  if (drawNonClientArea_ && clientScrollAdapter_ == nullptr) UpdateScrollAdapter();
  if (form_->ControlState().Contains(csCreating)) return;
  if (controlAdapter_ == nullptr) NewControlAdapter();
  menuRowCount_ = -1;
  if (activate.State != WA_ACTIVE) return;
  TsSkinManager* manager = Manager();
  if (manager != nullptr && !manager->ComponentState().Contains(csDesigning)) {
    SkinFormMenus(FormSkinned());
    menusHooked_ = FormSkinned();
    if (skinSysMenu_ != nullptr) skinSysMenu_->UpdateItems(false);
  }
  if (form_->BorderStyle() == bsNone) EndChildrenUpdate(form_);
}

// WM_STYLECHANGED, after the old procedure: the system menu follows the new style, the frame shows or
// hides the help button, and a change of the layered style shows in the border window's picture.
void TsSkinProvider::StyleChanged(const TskStyleChange& change) {
  if (skinSysMenu_ != nullptr) {
    const bool helpShown = title_.State(kHitHelp) != btsHidden;
    skinSysMenu_->UpdateItems(false);
    UpdateTitleLayout();
    if (helpShown != (title_.State(kHitHelp) != btsHidden)) {
      skinData_->BackgroundDirty = true;
      RepaintFrame();
    }
  }
  const STYLESTRUCT* styles = change.Styles;
  if (change.Which != GWL_EXSTYLE || styles == nullptr || extBorder_ == nullptr ||
      anim_.State.HasAny({TskFormState::BlendMoving, TskFormState::Minimizing, TskFormState::Restoring}))
    return;
  if (((styles->styleOld ^ styles->styleNew) & WS_EX_LAYERED) != 0) painter_->ShowThroughBorderWindow(true);
}

// A move of a form that an edge double-click stretched gives it back its bounds along the stretched
// axis (the height with its top); true when the position was changed so.
bool TsSkinProvider::RestoreStretchedBounds(WINDOWPOS& pos) {
  if (!anim_.State.HasAny({TskFormState::WidthStretched, TskFormState::HeightStretched}) || extBorder_ == nullptr)
    return false;
  const TRect& saved = extBorder_->StretchedBounds();
  RECT now{};
  GetWindowRect(form_->Handle(), &now);
  if ((pos.flags & SWP_NOSIZE) != 0) {
    pos.cx = now.right - now.left;
    pos.cy = now.bottom - now.top;
    pos.flags &= ~static_cast<UINT>(SWP_NOSIZE);
  }
  if (anim_.State.Has(TskFormState::WidthStretched)) pos.cx = saved.Right - saved.Left;
  if (anim_.State.Has(TskFormState::HeightStretched)) {
    pos.y = saved.Top;
    pos.cy = saved.Bottom - saved.Top;
  }
  anim_.State.Exclude({TskFormState::WidthStretched, TskFormState::HeightStretched});
  return true;
}

// A form with a shown border window shrinking below its last client size: the border window takes the
// region of the new size first and lies behind the form, so that its old frame does not show where the
// form no longer is.
void TsSkinProvider::ReshapeBorderForSize(const WINDOWPOS& pos) {
  if ((pos.flags & SWP_NOSIZE) != 0 || pos.cx == 0 || pos.cy == 0 || extBorder_ == nullptr) return;
  const HWND border = extBorder_->BorderHandle();
  const HWND window = form_->Handle();
  if (border == nullptr || !IsWindowVisible(border) || lastClient_.IsEmpty()) return;
  if ((GetWindowLongPtrW(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0) return;
  RECT now{}, client{};
  GetWindowRect(window, &now);
  GetClientRect(window, &client);
  const Integer dx = pos.cx - (now.right - now.left), dy = pos.cy - (now.bottom - now.top);
  if (client.right + dx >= lastClient_.Width() && client.bottom + dy >= lastClient_.Height()) return;
  anim_.State.Include(TskFormState::BorderReshaping);
  extBorder_->SetRegionForSize(dx, dy);
  SetWindowPos(border, window, 0, 0, 0, 0, kBehindOnly);
  anim_.State.Exclude(TskFormState::BorderReshaping);
}

// The position moves onto the edges of the work area within the snap distance: with a border window
// the form keeps its visible frame inside the area.
void TsSkinProvider::SnapPosition(WINDOWPOS& pos) const {
  const TRect area = FormWorkArea(form_);
  const Integer width = (pos.flags & SWP_NOSIZE) == 0 ? pos.cx : form_->Width();
  const Integer height = (pos.flags & SWP_NOSIZE) == 0 ? pos.cy : form_->Height();
  Integer e = 0, top = 0;
  if (extBorder_ != nullptr) {
    const Integer shadow = Manager() != nullptr ? Manager()->SkinData.ExtShadow : 0;
    e = borderOwner_.OwnerSideOffset() + shadow;
    top = -(borderOwner_.OwnerTopOffset() + shadow);
  }
  const auto snap = [this](Integer value, Integer edge, Integer offset) {
    return SnapCoord(value + offset, edge, SnapBuffer) - offset;
  };
  pos.x = snap(pos.x, area.Right, width + e);
  pos.x = snap(pos.x, area.Left, -e);
  pos.y = snap(pos.y, area.Bottom, height + e);
  pos.y = snap(pos.y, area.Top, top);
}

void TsSkinProvider::StartBorderResize(Integer x, Integer y, bool moving, Integer direction) {
  if (ResizeMode != rmBorder || form_ == nullptr || !form_->Enabled()) return;
  ResizeOutline().Start(*form_, x, y, moving, direction);
}

void TsSkinProvider::EndBorderResize() {
  if (ResizeMode == rmBorder) ResizeOutline().End(form_);
}

void TsSkinProvider::UpdateScrollAdapter() {
  if (form_ == nullptr || form_->ComponentState().Contains(csDestroying) || !form_->HandleAllocated() ||
      anim_.State.Has(TskFormState::ScrollSetup) || GetOrdPropByName(form_, "AutoScroll") != 1)
    return;
  anim_.State.Include(TskFormState::ScrollSetup);
  TryFinally(
      [&] {
        if (!FormSkinned()) {
          ReleaseWindowAdapter(clientScrollAdapter_);
          ProviderAdapters().UseFlatScrollBars(form_->Handle(), true);
          return;
        }
        // The adapter draws the bars itself: the system's flat scroll bars would paint over them.
        ProviderAdapters().UseFlatScrollBars(form_->Handle(), false);
        if (clientScrollAdapter_ != nullptr && clientScrollAdapter_->Detached()) ReleaseWindowAdapter(clientScrollAdapter_);
        if (clientScrollAdapter_ == nullptr)
          clientScrollAdapter_ = ProviderAdapters().MakeClientScrollAdapter(form_->Handle(), Manager(), skinData_.get());
      },
      [&] { anim_.State.Exclude(TskFormState::ScrollSetup); });
}

void TsSkinProvider::StartHideAnimation() { StartFormHideAnimation(*this, anim_); }

void TsSkinProvider::CoverWithOldLook() { anim_.CoverWithOldLook(FormAnimationImage(*this)); }

// The skinned form's mouse in its frame: presses and releases of the title buttons (an action needs the
// press and the release on the same button), the icon's system menu and its double-click, the right
// click on the caption, the outline dragging of ResizeMode rmBorder, the menu loop messages, and the
// system commands with what the provider does around the form's own handling.

#include <memory>

#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/forms/skTitleBar.h"
#include "skin/forms/sResizeOutline.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinMenuEngine.h"
#include "skin/manager/skGlow.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Menus.h"
#include "vcl/gui/PopupMenu.h"


namespace {

constexpr DWORD kIconWaitMs = 200;  // the icon's press waits this long for a double-click

bool IsSizingCode(Integer code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

std::unique_ptr<TskFreeWatch> Watch(TComponent* provider) {
  return std::unique_ptr<TskFreeWatch>(New<TskFreeWatch>(provider));
}

bool DragFullWindows() {
  BOOL on = FALSE;
  return SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &on, 0) != FALSE && on != FALSE;
}

}  // namespace

// A child control that the mouse left tells its parents too: that says nothing of the title.
bool TsSkinProvider::OnControlMouseLeave(TControl* control, TskMessageReply& reply) {
  if (control != nullptr && control != form_) {
    reply.CallDefault();
    return true;
  }
  return OnMouseLeave(reply);
}

bool TsSkinProvider::OnMouseLeave(TskMessageReply& reply) {
  MouseLeftTitle();
  reply.CallDefault();
  return true;
}

// The caption's and the icon's menu comes with the button's release.
void TsSkinProvider::NCRButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply) {
  const Integer code = mouse.Code.Value();
  if (code == HTCAPTION || code == HTSYSMENU) {
    reply.Answer(0);
  } else {
    reply.CallDefault();
  }
}

// The task bar asks for the system menu (a right click on the window's button).
bool TsSkinProvider::OnPopupSystemMenu(TskMessageReply& reply) {
  POINT p{};
  GetCursorPos(&p);
  ShowSystemMenu(p.x, p.y);
  reply.Answer(0);
  return true;
}

void TsSkinProvider::OnMouseMove(const TskClientMouse& mouse) {
  if (TsSkinManager* manager = TsSkinManager::DefaultManager(); manager != nullptr && !manager->ComponentState().Contains(csDesigning))
    manager->SetActiveControl(static_cast<TControl*>(nullptr));
  if (ResizeMode == rmBorder && form_->Enabled() && ResizeOutline().Running()) {
    POINT p{mouse.Client.X, mouse.Client.Y};
    ClientToScreen(form_->Handle(), &p);
    ResizeOutline().Draw(p.x, p.y);
  }
}

bool TsSkinProvider::OnMeasureItem(const MEASUREITEMSTRUCT* measure, TskMessageReply& reply) {
  TsSkinManager* manager = Manager();
  if (measure != nullptr && measure->CtlType == ODT_MENU && manager != nullptr && GetMenu(form_->Handle()) != nullptr) {
    if (TMenuItem* item = FindMenuItemByCommand(measure->itemID)) manager->MenuEngine().HookItem(item, true);
  }
  reply.CallDefault();
  return true;
}

bool TsSkinProvider::OnContextMenu(TskMessageReply& reply) {
  if (TsSkinManager* manager = Manager()) {
    if (auto* popup = dynamic_cast<TPopupMenu*>(form_->PopupMenu()))
      manager->MenuEngine().HookPopupMenu(popup, manager->SkinnedPopups());
  }
  reply.CallDefault();
  return true;
}

void TsSkinProvider::NCLButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply) {
  const Integer code = mouse.Code.Value();
  if (!drawNonClientArea_) {
    if (code == HTSYSMENU) {
      ShowSystemMenuAtIcon();
    } else {
      reply.CallDefault();
    }
    return;
  }
  const TPoint screen = mouse.Screen;
  switch (code) {
    case HTMINBUTTON: case HTMAXBUTTON: case HTCLOSE: case HTHELP:
      SetPressedButton(code);
      return;
    case kHitMDIClose.Value(): case kHitMDIRestore.Value(): case kHitMDIMinimize.Value():
      // The buttons of a maximised MDI child in the frame's menu line.
      return;
    case HTSYSMENU:
      reply.Answer(0);
      reply.CallDefault();
      if (reply.Result() == 0) PressedIconClick();
      return;
    case HTMENU:
      reply.CallDefault();
      return;
    default:
      break;
  }
  if (IsUserButtonCode(code)) {
    SetPressedButton(code);
    items_.ButtonDown(code, ScreenToFormPoint(screen.X, screen.Y));
    return;
  }
  if (IsTitleItemCode(code)) {
    TskTitleBarItem* item = items_.ItemOfCode(code);
    if (item == nullptr) return;
    SetPressedButton(code);
    const TPoint p = ScreenToFormPoint(screen.X, screen.Y);
    const auto watch = Watch(this);
    item->MouseDown(mbLeft, TShiftState{}, p.X, p.Y);
    if (watch->Gone()) return;
    // A tab or a drop-down menu has clicked already: the press is over.
    if (!item->Pressed && title_.Pressed()) RunTitleEffects(title_.ItemClickedOnPress(TskHitCode(code)));
    return;
  }
  const HWND window = form_->Handle();
  if (IsIconic(window) != FALSE) {
    if (IconShownBySystem()) {
      SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else {
      form_->Perform(WM_SYSCOMMAND, kDragMove, 0);
    }
    return;
  }
  SetHotButton(0, true);
  if (IsZoomed(window) != FALSE) {
    const TPoint p = ScreenToFormPoint(screen.X, screen.Y);
    if (p.Y <= SysBorderWidth() + CaptionHeight(true)) {
      // A maximised form does not move: the click only activates it.
      if (!form_->Active() && form_->Enabled()) SetFocus(window);
      return;
    }
  }
  if (DragFullWindows() && ResizeMode == rmBorder && form_->Enabled() && code != HTMENU &&
      (code == HTCAPTION || IsSizingCode(code))) {
    // Outline dragging: the provider's own loop (the system's would move the form at once).
    const bool moving = !IsSizingCode(code);
    StartBorderResize(screen.X, screen.Y, moving, moving ? 0 : code);
    form_->Perform(WM_SYSCOMMAND, moving ? SC_MOVE : SC_SIZE, 0);
    return;
  }
  if (DragFullWindows() && code == HTCAPTION && form_->FormStyle() != fsMDIChild && BlendsOnMoving()) {
    // The form moves translucent: the provider runs the move loop itself.
    if (!drawnActive_) skinData_->BackgroundDirty = true;
    drawnActive_ = true;
    SetFocus(window);
    StartBlendOnMoving();
    return;
  }
  reply.CallDefault();
}

// The press on the icon: without the skinned popups it waits a moment so that a double-click closes
// the form instead; the form may be gone afterwards.
void TsSkinProvider::PressedIconClick() {
  RunTitleHover(title_.IconPressed());
  TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->SkinnedPopups()) {
    const auto watch = Watch(this);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kIconWaitMs) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(msg.wParam));
          return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (watch->Gone()) return;
      }
      if (watch->Gone() || skinData_->UpdatingFlag) return;
      Sleep(5);
    }
    if (watch->Gone() || form_ == nullptr || !form_->HandleAllocated() || !IsWindowVisible(form_->Handle())) return;
  }
  ShowSystemMenuAtIcon();
}

void TsSkinProvider::ShowSystemMenuAtIcon() {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  RECT r{};
  GetWindowRect(form_->Handle(), &r);
  const bool iconic = IsIconic(form_->Handle()) != FALSE;
  if (form_->FormStyle() == fsMDIChild) {
    ShowSystemMenu(r.left, r.top + SysCaptionHeight() + 4 - (iconic ? 16 : 0));
    return;
  }
  const Integer frame = SysBorderWidth();
  const Integer y = r.top + frame + captionIconRect_.Height() + FrameInput().PlainFrame - (iconic ? 16 : 0);
  ShowSystemMenu(r.left + frame, y);
}

void TsSkinProvider::NCLButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply) {
  if (!drawNonClientArea_ || !form_->Enabled()) {
    reply.CallDefault();
    return;
  }
  const Integer code = mouse.Code.Value();
  const HWND window = form_->Handle();
  const auto watch = Watch(this);
  const TPoint at = ScreenToFormPoint(mouse.Screen.X, mouse.Screen.Y);
  switch (code) {
    case HTHELP: {
      const TskTitleEffects effects = title_.ReleaseSysButton(kHitHelp, false, false, true);
      if (!RunTitleEffects(effects)) return;
      SetHotButton(0, true);
      if (RunsCommand(effects)) {
        skinSysMenu_->UpdateItems(false);
        PaintNonClientNow();
      }
      break;
    }
    case HTCLOSE: {
      const TskTitleEffects effects = title_.ReleaseSysButton(kHitClose, false, false, true);
      if (!RunsCommand(effects)) {
        SetHotButton(0, true);
        break;
      }
      if (!RunTitleEffects(effects)) return;
      if (!form_->ComponentState().Contains(csDestroying)) {
        FreeButtonEffects();
        if (form_->HandleAllocated() && IsWindowVisible(form_->Handle()) != FALSE) {
          SetHotButton(-1, false);
          RepaintFrame();
        }
      }
      break;
    }
    case HTMAXBUTTON: {
      const bool zoomed = IsZoomed(window) != FALSE;
      if (skinSysMenu_ == nullptr || !(skinSysMenu_->EnabledMax() || (zoomed && skinSysMenu_->EnabledRestore()))) break;
      const TskTitleEffects effects = title_.ReleaseSysButton(kHitMaximize, zoomed, false, true);
      if (!RunTitleEffects(effects)) return;
      if (RunsCommand(effects)) {
        skinSysMenu_->UpdateItems(false);
      } else {
        SetHotButton(0, true);
        reply.CallDefault();
      }
      break;
    }
    case HTMINBUTTON: {
      const TRect& r = sysButtons_[sbMin].Rect;
      const bool inside = extBorder_ != nullptr || (at.X >= r.Left && at.X < r.Right && at.Y >= r.Top && at.Y < r.Bottom);
      const TskTitleEffects effects = title_.ReleaseSysButton(kHitMinimize, false, IsIconic(window) != FALSE, inside);
      if (!RunsCommand(effects)) {
        reply.CallDefault();
        break;
      }
      const bool mainForm = Application != nullptr && Application->MainForm() == form_;
      if (mainForm) anim_.RaiseHideGuard();
      if (!RunTitleEffects(effects)) return;
      if (mainForm) anim_.LowerHideGuard();
      skinData_->BackgroundDirty = true;
      regionChanged_ = true;
      break;
    }
    case kHitMDIClose.Value(): case kHitMDIRestore.Value(): case kHitMDIMinimize.Value():
      // The maximised MDI child's close, restore and minimise buttons act on the active child.
      break;
    default:
      if (IsUserButtonCode(code)) {
        if (UserButtonIndex(code) < items_.Buttons().Count()) {
          RunTitleHover(title_.ReleaseUserButton(TskHitCode(code)));
          items_.ButtonUp(code, at);
          if (watch->Gone()) return;
        }
      } else if (IsTitleItemCode(code)) {
        if (TskTitleBarItem* item = items_.ItemOfCode(code)) {
          const TskTitleEffects released = title_.ReleaseItem(TskHitCode(code));
          item->MouseUp(mbLeft, TShiftState{}, at.X, at.Y);
          if (watch->Gone()) return;
          RunTitleEffects(released);
        }
      } else if (ResizeMode == rmBorder && ResizeOutline().Running()) {
        EndBorderResize();
      } else {
        reply.CallDefault();
        if (watch->Gone()) return;
      }
  }
  // A release anywhere ends the press; a pressed button that the mouse left shows normal again.
  RunTitleEffects(title_.EndPress());
}

void TsSkinProvider::NCLButtonDblClk(const TskFrameMouse& mouse, TskMessageReply& reply) {
  if (ResizeOutline().Running()) EndBorderResize();
  const Integer code = mouse.Code.Value();
  const HWND window = form_->Handle();
  // The system reports a press that follows another one quickly as a double-click: on a title button
  // it is a press like any other, and its release acts.
  if (TskHitCode(code).IsSysButton() || TskHitCode(code).IsUserButton()) {
    NCLButtonDown(mouse, reply);
    return;
  }
  // On an edge or a corner too: the press that comes right after a sizing drag starts the next one
  // (the system's own answer to the double-click there does nothing).
  if (TskHitCode(code).IsSizing()) {
    SendMessageW(window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), PackScreenPoint(mouse.Screen));
    return;
  }
  switch (code) {
    case HTCAPTION: {
      const bool iconic = IsIconic(window) != FALSE, zoomed = IsZoomed(window) != FALSE;
      const bool allowed = HasSysMenu() && skinSysMenu_ != nullptr &&
                           (skinSysMenu_->EnabledMax() || skinSysMenu_->EnabledRestore());
      if (allowed || (!IsBordered() && iconic)) {
        const auto watch = Watch(this);
        SendMessageW(window, WM_SYSCOMMAND, zoomed || iconic ? SC_RESTORE : SC_MAXIMIZE, 0);
        if (watch->Gone()) return;
        if (skinSysMenu_ != nullptr) skinSysMenu_->UpdateItems(false);
      }
      return;
    }
    case HTSYSMENU:
      if (TsSkinManager* manager = Manager(); manager == nullptr || !manager->SkinnedPopups()) skinData_->SetUpdating(true);
      form_->Close();
      return;
    default:
      reply.CallDefault();
  }
}

void TsSkinProvider::NCRButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply) {
  // The border window's release carries its own hit test's code.
  Integer code = mouse.Code.Value();
  if (IsBordered() && extBorder_ == nullptr) code = HitTest(mouse.Screen);
  if (code != HTCAPTION && code != HTSYSMENU) {
    reply.CallDefault();
    return;
  }
  const TPoint at = mouse.Screen;
  if (drawNonClientArea_) RepaintPendingMenuItem();
  RunTitleEffects(title_.SystemMenu(drawNonClientArea_), at);
  reply.Answer(0);
}

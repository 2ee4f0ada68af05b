// The skinned dialog's clicks in its frame: a title button acts when it is pressed and released on
// itself, the icon shows the skinned system menu (and closes the dialog on a double-click), the caption
// maximizes or restores on a double-click when the dialog may, a right click on the caption or the icon
// shows the system menu at the mouse, and a caption press starts a blended move when the manager asks.
#include "skin/adapters/sSkinMenus.h"
#include "skin/adapters/skDialogWnd.h"
#include "skin/forms/sBorderForm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"

namespace {

constexpr Integer kBorderFrameCode = 19;  // the border window's answer for its frame: the system's business
constexpr WPARAM kContextHelp = 0xF180;   // SC_CONTEXTHELP

bool IsSizingCode(Integer code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

LPARAM PointParam(TPoint p) { return MAKELPARAM(static_cast<WORD>(p.X), static_cast<WORD>(p.Y)); }

// A right click on the caption or the icon is the dialog's (the system menu); elsewhere the system's.
bool OpensSystemMenu(TskHitCode code) { return code.Value() == HTCAPTION || code.Value() == HTSYSMENU; }

}  // namespace

bool TskDialogWnd::FrameMouse(UINT msg, const TskFrameMouse& mouse, TskMessageReply& reply) {
  switch (msg) {
    case WM_NCLBUTTONDOWN: NCLButtonDown(mouse, reply); return true;
    case WM_NCLBUTTONUP: NCLButtonUp(mouse, reply); return true;
    case WM_NCLBUTTONDBLCLK: NCDoubleClick(mouse, reply); return true;
    case WM_NCRBUTTONDOWN: return NCRButtonDown(mouse, reply);
    case WM_NCRBUTTONUP: return NCRButtonUp(mouse, reply);
    default: return false;
  }
}

// With a border window the title lies on it, and the codes it passes on are its own hit test's.
Integer TskDialogWnd::ClickHitCode(const TskFrameMouse& mouse) {
  const Integer code = mouse.Code.Value();
  if (BorderForm) return code;
  return IsSizingCode(code) ? code : HitTest(mouse.Screen);
}

void TskDialogWnd::NCLButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply) {
  if (BorderForm && mouse.Code.Value() == kBorderFrameCode) {
    reply.CallDefault();
    return;
  }
  const Integer code = ClickHitCode(mouse);
  if (code == HTSYSMENU) {
    SetHotTitleButton(HTNOWHERE, true);
    RefreshGeometry();
    ShowSystemMenu(TPoint{SysBorderWidth() + WindowRect.Left, SysBorderWidthNoExt() + WindowRect.Top + GetSystemMetrics(SM_CYSMICON)});
    return;
  }
  if (ButtonOfCode(code) != nullptr) {
    RunTitleEffects(Title().Press(TskHitCode(code)));
    return;
  }
  if (IsIconic(Window)) {
    SendMessageW(Window, WM_SYSCOMMAND, kDragMove, PointParam(mouse.Screen));
    return;
  }
  SetHotTitleButton(HTNOWHERE, true);
  if (code == HTCAPTION && IsZoomed(Window)) {
    SetFocus(Window);
    return;
  }
  if (code == HTCAPTION && SkinManager != nullptr) {
    const auto& blend = SkinManager->AnimEffects().BlendOnMoving;
    if (blend && blend->Active && blend->BlendValue != 255) {
      FormActive = true;
      RepaintOwnerFrame();
      StartBlendOnMoving();
      return;
    }
  }
  // The dialog's procedure gets the press with the code of the skinned title's hit test.
  LPARAM point = PointParam(mouse.Screen);
  reply.Answer(CallOldProc(Window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), point));
}

void TskDialogWnd::NCLButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply) {
  ButtonUp(mouse.Code, &mouse.Screen, reply);
}

void TskDialogWnd::ClientLButtonUp(const TskClientMouse& mouse, TskMessageReply& reply) {
  // The client's release carries key flags, not a hit code: the point is hit-tested on the screen.
  POINT p{mouse.Client.X, mouse.Client.Y};
  ClientToScreen(Window, &p);
  const Integer code = Title().Pressed() ? HitTest(TPoint{p.x, p.y}) : HTNOWHERE;
  ButtonUp(TskHitCode(code), nullptr, reply);
}

void TskDialogWnd::ButtonUp(TskHitCode button, const TPoint* frameScreen, TskMessageReply& reply) {
  if (!Title().Pressed() || !button.IsSysButton()) {
    SetHotTitleButton(HTNOWHERE, true);
    reply.CallDefault();
    return;
  }
  // A minimize released through the frame acts only where the release is on the button.
  const bool releasedInside = frameScreen == nullptr || button != kHitMinimize || HitTest(*frameScreen) == HTMINBUTTON;
  const TskTitleEffects effects =
      Title().ReleaseSysButton(button, IsZoomed(Window) != FALSE, IsIconic(Window) != FALSE, releasedInside);
  if (!RunsCommand(effects)) {
    if (!releasedInside) reply.CallDefault();
  } else if (button == kHitMinimize) {
    SendMessageW(Window, WM_SYSCOMMAND, IsIconic(Window) ? SC_RESTORE : SC_MINIMIZE, 0);
    // The button must not show pressed once the dialog is back.
    SetHotTitleButton(HTNOWHERE, true);
  } else if (button == kHitMaximize) {
    MaxRestoreCommand(IsZoomed(Window) ? SC_RESTORE : SC_MAXIMIZE);
  } else if (button == kHitClose) {
    // The dialog may be gone once the command returns; the adapter lives until its own call ends.
    SendMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
    FreeTitleButtons();
    if (IsWindow(Window) && IsWindowVisible(Window)) SetHotTitleButton(HTNOWHERE, true);
  } else {
    SendMessageW(Window, WM_SYSCOMMAND, kContextHelp, 0);
    SystemMenu->UpdateItems();
    SendMessageW(Window, WM_NCPAINT, 0, 0);
  }
}

void TskDialogWnd::NCDoubleClick(const TskFrameMouse& mouse, TskMessageReply& reply) {
  const Integer code = mouse.Code.Value();
  if (code == HTCAPTION) {
    const TskDialogButtonRules rules = ButtonRules();
    if (rules.Maximize || rules.Restore)
      MaxRestoreCommand(IsZoomed(Window) || IsIconic(Window) ? SC_RESTORE : SC_MAXIMIZE);
  } else if (code == HTSYSMENU) {
    SendMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    reply.CallDefault();
    return;
  }
  reply.Answer(0);
}

bool TskDialogWnd::NCRButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply) {
  if (!OpensSystemMenu(mouse.Code)) return false;
  reply.Answer(0);
  return true;
}

bool TskDialogWnd::NCRButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply) {
  if (!OpensSystemMenu(mouse.Code)) return false;
  SetHotTitleButton(HTNOWHERE, true);
  ShowSystemMenu(mouse.Screen);
  reply.Answer(0);
  return true;
}

void TskDialogWnd::MaxRestoreCommand(WPARAM command) {
  SendMessageW(Window, WM_SYSCOMMAND, command, 0);
  if (IsWindow(Window)) SystemMenu->UpdateItems();
}

void TskDialogWnd::ShowSystemMenu(TPoint p) {
  if (SystemMenu == nullptr) return;
  SystemMenu->UpdateItems();
  if (SkinManager != nullptr && SkinManager->SkinnedPopups()) SkinableMenus(*SkinManager).HookPopupMenu(SystemMenu, true);
  SystemMenu->Popup(p.X, p.Y);
}

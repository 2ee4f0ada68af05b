// WM_SYSCOMMAND of a skinned form: what the provider does before and after the form's own handling of
// minimising, maximising, restoring, moving and sizing.
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sMinTimer.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sSystemAnimation.h"
#include "skin/forms/sResizeOutline.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Application.h"

namespace {


}  // namespace

void TsSkinProvider::SysCommand(const TskSysCommand& sys, TskMessageReply& reply) {
  // The system keeps the low four bits for itself (a caption double-click sends 0xF032).
  const WPARAM command = sys.Command;
  if (form_->FormStyle() == fsMDIChild) {
    // An MDI child's commands refresh its frame and siblings around the form's handling.
    MDIChildSysCommand(command, reply);
    return;
  }
  if (form_->FormStyle() == fsMDIForm) {
    reply.CallDefault();
    if (command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE) {
      menuRowCount_ = -1;
      PaintNonClientNow();
      if (command == SC_MAXIMIZE && extBorder_ != nullptr) extBorder_->UpdateExBorders(true);
    }
    return;
  }
  if (SysCommandBeforeDefault(sys, reply)) return;
  reply.CallDefault();
  SysCommandAfterDefault(command, sys.Detail);
}

// The steps before the form's own handling; true when the command is done.
bool TsSkinProvider::SysCommandBeforeDefault(const TskSysCommand& sys, TskMessageReply& reply) {
  const WPARAM command = sys.Command;
  TsSkinManager* manager = Manager();
  const HWND window = form_->Handle();
  const bool mainForm = Application != nullptr && Application->MainForm() == form_;
  const bool iconic = IsIconic(window) != FALSE;
  if (sys.Code == kDragMove) RepaintFrame();
  const bool minimizeEffect = manager != nullptr && manager->AnimEffects().Minimizing->Active;
  if (command == SC_MINIMIZE && mainForm && form_->Parent() == nullptr && Application->Handle() != window) {
    // The application minimises its main form: the manager's hook on the application window animates
    // it there.
    SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, sys.Detail);
    return true;
  }
  if (command == SC_MINIMIZE && !mainForm && minimizeEffect) {
    // The provider's own minimise animation takes the system's place.
    TSystemAnimationOff off;
    StartMinimizeAnimation();
    reply.CallDefault();
    return true;
  }
  const TskMinTimer* minTimer = anim_.MinTimer();
  if (command == SC_MAXIMIZE && form_->Parent() == nullptr && minTimer != nullptr && minTimer->Minimized()) {
    TSystemAnimationOff off;
    StartRestoreAnimation();
    reply.CallDefault();
    return true;
  }
  if (command == SC_RESTORE) {
    if (anim_.Hiding()) {
      anim_.EndHiding();
      if (extBorder_ != nullptr) extBorder_->Busy = false;
      TSystemAnimationOff off;
      reply.CallDefault();
      return true;
    }
    if (!mainForm && iconic && minTimer != nullptr) {
      TSystemAnimationOff off;
      StartRestoreAnimation();
      reply.CallDefault();
      return true;
    }
    if (mainForm && iconic && form_->Parent() == nullptr && anim_.HasTimer() && Application->Handle() != window) {
      // Minimised with the animation through the application: it restores the form the same way.
      SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, sys.Detail);
      return true;
    }
    if (!mainForm && !iconic) {
      // A border window lost on the way (minimised, hidden) comes back first.
      const bool lost = extBorder_ != nullptr ? extBorder_->BorderHandle() == nullptr
                                              : UsesExtBorders();
      if (lost) UpdateExtBorders(manager != nullptr && manager->ExtendedBorders());
    }
    if (mainForm && iconic && form_->Parent() == nullptr && extBorder_ == nullptr && AeroIsEnabled()) {
      reply.CallDefault();
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
      InvalidateRect(window, nullptr, TRUE);
      return true;
    }
  }
  if (ResizeMode == rmBorder && form_->Enabled() && (command == SC_MOVE || command == SC_SIZE)) {
    // The provider's outline dragging, not the system's move loop; a press on the frame has started it
    // already, a menu or key command starts it at the cursor.
    if (!ResizeOutline().Running()) {
      POINT p{};
      GetCursorPos(&p);
      StartBorderResize(p.x, p.y, command == SC_MOVE);
    }
    SetCapture(window);
    reply.Answer(0);
    return true;
  }
  if (command == SC_RESTORE) extBorder_.reset();
  return false;
}

void TsSkinProvider::SysCommandAfterDefault(WPARAM command, LPARAM key) {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  TsSkinManager* manager = Manager();
  const HWND window = form_->Handle();
  // Alt+Space opens the skinned system menu under the icon.
  if (command == SC_KEYMENU && key == VK_SPACE && IsBordered() && HasSysMenu()) ShowSystemMenuAtIcon();
  if (command == SC_MAXIMIZE || command == SC_RESTORE) {
    title_.ZoomChanged(skinSysMenu_ != nullptr && skinSysMenu_->VisibleMax());
    SetHotButton(-1, true);
  }
  if (command == SC_RESTORE) {
    skinData_->BackgroundDirty = true;
    regionChanged_ = true;
    if (allowExtBorders_ && drawNonClientArea_ && form_->Parent() == nullptr && manager != nullptr) {
      UpdateExtBorders(manager->ExtendedBorders());
    }
    if (form_->BorderStyle() != bsNone) {
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    } else {
      SetWindowRgn(window, nullptr, TRUE);
    }
  }
  if (command == SC_MINIMIZE) {
    if (manager != nullptr && manager->AnimEffects().Minimizing->Active) anim_.State.Exclude(TskFormState::Animating);
    if (extBorder_ != nullptr && extBorder_->BorderHandle() != nullptr && !anim_.State.Has(TskFormState::Minimizing))
      extBorder_.reset();
  }
}

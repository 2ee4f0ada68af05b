/*
 * Hooks the popup menu of a control whose context menu is about to show into the manager's menu
 * engine.
 */
#include "skin/manager/sSkinMenuEngine.h"

#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Control.h"
#include "vcl/gui/PopupMenu.h"

void HookContextMenu(TControl* control, TsSkinManager* manager) {
  if (control == nullptr || manager == nullptr) return;
  // A missing popup menu, or one that is not a TPopupMenu, leaves the control untouched.
  if (auto* popup = dynamic_cast<TPopupMenu*>(control->PopupMenu()))
    manager->MenuEngine().HookPopupMenu(popup, manager->Active());
}

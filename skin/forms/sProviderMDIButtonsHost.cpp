/*
 * Answers the MDI buttons' questions from the frame's provider. Each method reads the provider or
 * forwards to it, and what a command may do comes from the maximized child's own provider and its
 * skinned system menu.
 */
#include "skin/forms/sProviderMDIButtonsHost.h"

#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSystemMenu.h"

const TsSkinManager* TskProviderMDIButtonsHost::MDIButtonsSkin() const { return provider_.Manager(); }

bool TskProviderMDIButtonsHost::ChildMaximized() const { return provider_.MaximizedMDIChild() != nullptr; }

// Only the minimize and restore codes consult the child's menu; every other code is allowed even
// when a menu exists.
bool TskProviderMDIButtonsHost::ChildAllows(TskHitCode code) const {
  const TsSkinProvider* childProvider = FormProvider(provider_.MaximizedMDIChild());
  TsSystemMenu* menu = childProvider != nullptr ? childProvider->SkinSysMenu() : nullptr;
  if (menu == nullptr) return true;
  if (code == kHitMDIMinimize) return menu->EnabledMin();
  if (code == kHitMDIRestore) return menu->EnabledRestore();
  return true;
}

bool TskProviderMDIButtonsHost::FramePainted() const { return provider_.DrawNonClientArea(); }

bool TskProviderMDIButtonsHost::FrameDrawnActive() const { return provider_.DrawnActive(); }

TskFrameInput TskProviderMDIButtonsHost::ButtonsFrame() const { return provider_.FrameInput(); }

TPoint TskProviderMDIButtonsHost::ButtonsFormPoint(TPoint screen) const {
  return provider_.ScreenToFormPoint(screen.X, screen.Y);
}

void TskProviderMDIButtonsHost::RunButtonEffects(const TskTitleEffects& effects) { provider_.RunTitleEffects(effects); }

void TskProviderMDIButtonsHost::RepaintButtonsFrame() {
  // The background is marked dirty before the repaint, so the frame's background is painted again
  // along with the buttons.
  provider_.skinData_->BackgroundDirty = true;
  provider_.RepaintFrame();
}

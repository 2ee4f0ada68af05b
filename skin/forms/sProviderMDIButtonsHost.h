// The MDI frame's side of its maximized child's buttons on the menu line: the skin, the maximized child
// and what its system menu allows, the frame's numbers and look, and the frame painted again.
#pragma once
#include "skin/forms/sMDIButtons.h"

class TsSkinProvider;

class TskProviderMDIButtonsHost final : public IskMDIButtonsHost {
 public:
  explicit TskProviderMDIButtonsHost(TsSkinProvider& provider) : provider_(provider) {}
  TskProviderMDIButtonsHost(const TskProviderMDIButtonsHost&) = delete;
  TskProviderMDIButtonsHost& operator=(const TskProviderMDIButtonsHost&) = delete;

  const TsSkinManager* MDIButtonsSkin() const override;
  bool ChildMaximized() const override;
  // A child without a skinned system menu allows every command.
  bool ChildAllows(TskHitCode code) const override;
  bool FramePainted() const override;
  bool FrameDrawnActive() const override;
  TskFrameInput ButtonsFrame() const override;
  TPoint ButtonsFormPoint(TPoint screen) const override;
  void RunButtonEffects(const TskTitleEffects& effects) override;
  void RepaintButtonsFrame() override;

 private:
  TsSkinProvider& provider_;
};

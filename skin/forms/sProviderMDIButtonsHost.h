// The MDI frame's side of its maximized child's buttons on the menu line: the skin, the maximized child
// and what its system menu allows, the frame's numbers and look, and the frame painted again.
#pragma once
#include "skin/forms/sMDIButtons.h"
#include "skin/forms/sProviderPart.h"

class TskProviderMDIButtonsHost final : public TskProviderPart<IskMDIButtonsHost> {
 public:
  using TskProviderPart::TskProviderPart;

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
};

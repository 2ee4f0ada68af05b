// The skin's one way in for tests: it sets states of a provider (and of its animation state) that only
// the form's messages reach otherwise, so that a test can start a case from them.
#pragma once
#include "skin/forms/sFormAnimState.h"
#include "skin/forms/sSkinProvider.h"

struct TskSkinTestAccess {
  // The provider's parts as only tests take them: the frame painter (the cached pictures), the title
  // model (the hot button and the held press), the animations' state, a system button's record
  // (TskSysButton order: close, maximize, minimize, help).
  static TskFramePainter& Painter(TsSkinProvider& provider) { return *provider.painter_; }
  static TskTitleModel& Title(TsSkinProvider& provider) { return provider.title_; }
  static TskFormAnimState& Anim(TsSkinProvider& provider) { return provider.anim_; }
  static TskSysButtonData& SysButton(TsSkinProvider& provider, int index) { return provider.sysButtons_[index]; }
  // The owner the provider gives its title buttons' fadings.
  static IskFadeOwner& FadeOwner(TsSkinProvider& provider) { return provider.fadeOwner_; }
  static void SetDrawnActive(TsSkinProvider& provider, bool value) { provider.drawnActive_ = value; }
  static void SetMenuLineDirty(TsSkinProvider& provider, bool value) { provider.menuLineDirty_ = value; }
  static void SetMenuRowCount(TsSkinProvider& provider, Integer value) { provider.menuRowCount_ = value; }
  static void SetRegionChanging(TsSkinProvider& provider, bool value) { provider.regionChanging_ = value; }
  static void SetRunTimeCreated(TsSkinProvider& provider, bool value) { provider.runTimeCreated_ = value; }
  static void SetTitleSectionIndex(TsSkinProvider& provider, Integer value) { provider.titleSectionIndex_ = value; }
  static void SetCaptionSectionIndex(TsSkinProvider& provider, Integer value) { provider.captionSectionIndex_ = value; }
  static void SetShowAction(TskFormAnimState& anim, Byte action) { anim.showAction_ = action; }
};

/*
 * Plays the hide animation of a form or dialog in a layered window. A window is picked from the
 * border window, a prepared cover or a new animation form, and an image is picked from the form's
 * cache. A single shared timer then draws one frame per tick until its step count is passed, and
 * then frees the window and both pictures. When the application is terminating there is no message
 * loop, so the ticks run in a loop inside StartHideTimer.
 */
#include "skin/forms/sHideAnimation.h"

#include <utility>

#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sFormAnimation.h"
#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "skin/manager/skGlow.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"
#include "vcl/rtl/FlagHold.h"

namespace {

// The one hide timer shared by all forms. A new start stops the one that is running, and the
// destructor clears this pointer only when it still points to the timer being destroyed.
TskHideTimer* gHideTimer = nullptr;

bool Terminating() { return Application != nullptr && Application->Terminated(); }

// The picture of a form's cache as the hide animation shows it: a fresh image of the whole form was
// prepared into the cache already (form state 0x200), or the form's picture is taken now.
std::unique_ptr<TBitmap> HideImage(TsSkinProvider& provider) {
  TBitmap* cache = provider.FramePainter().Picture();
  if (cache == nullptr) return nullptr;
  // A form being destroyed may have lost children already: its cache alone is what is left to show.
  const bool destroying = provider.ProviderForm() == nullptr || provider.ProviderForm()->ComponentState().Contains(csDestroying);
  // The prepared animation image is used only when the form is neither hiding already nor being
  // destroyed; if none is made, a copy of the cache is used.
  if (!provider.AnimState().Hiding() && !destroying) {
    if (std::unique_ptr<TBitmap> image = FormAnimationImage(provider)) return image;
  }
  std::unique_ptr<TBitmap> image = CopyAnimBitmap(*cache);
  // Without an extended border the copy is made fully opaque; with one, the copy's alpha is left
  // as it is.
  if (provider.ExtBorder() == nullptr) SetImageAlpha(*image, TRect{0, 0, image->Width(), image->Height()}, 255);
  return image;
}

// The border window handed over as an animation window; nil when there is none.
std::unique_ptr<TForm> TakeBorderWindow(TskBorderForm* border) {
  if (border == nullptr) return nullptr;
  // Ownership of the border window passes out of the border form here.
  return std::unique_ptr<TForm>(border->ReleaseBorderWnd());
}

}  // namespace

TskHideTimer::TskHideTimer(TComponent* owner) : TskThreadedTimer(owner, true) {}

TskHideTimer::~TskHideTimer() {
  if (gHideTimer == this) gHideTimer = nullptr;
}

TskHideTimer* HideTimer() { return gHideTimer; }

void ForgetHideTimer() { gHideTimer = nullptr; }

// Stop frees the window, both pictures and the busy marker; callers test AnimForm() to learn that
// the animation has ended.
void TskHideTimer::Stop() {
  animForm_.reset();
  srcBmp_.reset();
  workBmp_.reset();
  busy_.reset();
}

void TskHideTimer::Start(std::unique_ptr<TForm> animForm, std::unique_ptr<TBitmap> image, Integer steps,
                         TskAnimType mode, Byte startAlpha) {
  stepIndex_ = 0;
  busy_.emplace();
  srcBmp_ = std::move(image);
  startAlpha_ = startAlpha;
  animForm_ = std::move(animForm);
  animType_ = mode;
  SetInterval(kAnimStepTime);
  stepCount_ = steps;
  const HWND window = animForm_->Handle();
  RECT r{};
  GetWindowRect(window, &r);
  position_ = TPoint{r.left, r.top};
  MakeAnimWindowLayered(window);
  // The first picture is shown at the starting alpha and at the window's own place before the
  // window is made visible and topmost without being activated.
  ShowAnimImage(window, *srcBmp_, startAlpha, position_);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  SetWindowPos(window, HWND_TOPMOST, r.left, r.top, srcBmp_->Width(), srcBmp_->Height(),
               SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW);
  workBmp_ = NewAnimBitmap(srcBmp_->Width(), srcBmp_->Height());
  // The steps are worked out for this picture's size, and the work bitmap matches that size.
  steps_ = TskAnimSteps::Hiding(steps, startAlpha, mode == atAero, srcBmp_->Width(), srcBmp_->Height());
}

void TskHideTimer::Tick() {
  if (!animForm_ || !srcBmp_) return;
  // Frames are drawn for step indexes 0 through stepCount_: with 3 steps, four ticks draw and the
  // fifth tick ends the animation.
  if (stepIndex_ > stepCount_) {
    // The timer is quieted and its handler dropped before the window and the pictures go.
    SetInterval(65535);
    SetOnTimer(nullptr);
    Stop();  // the animation window disappears with its form
    return;
  }
  const TskAnimFrame frame = steps_.Next();
  // Only the tick with index 0 is passed as the first frame.
  DrawAnimRound(*workBmp_, *srcBmp_, frame, animType_ == atAero, stepIndex_ == 0, true);
  ShowAnimImage(animForm_->Handle(), *workBmp_, frame.Alpha, position_);
  ++stepIndex_;
}

void StartHideTimer(std::unique_ptr<TForm> animForm, std::unique_ptr<TBitmap> image, Integer time, TskAnimType mode,
                    Byte startAlpha) {
  if (gHideTimer != nullptr) gHideTimer->Stop();
  const Integer steps = AnimStepCount(time);
  // With no steps, or without a window or an image, both are freed here when they go out of scope.
  if (steps == 0 || !animForm || !image) return;  // the window and the picture go at once
  if (gHideTimer == nullptr) gHideTimer = New<TskHideTimer>(Application);
  TskHideTimer* timer = gHideTimer;
  timer->Start(std::move(animForm), std::move(image), steps, mode, startAlpha);
  // Each pass ticks once and sleeps between ticks, until the last tick's Stop clears the window.
  if (Terminating()) {
    // No message loop any more: the ticks run here.
    while (timer->AnimForm() != nullptr) {
      timer->Tick();
      if (timer->AnimForm() != nullptr) Sleep(kAnimStepTime);
    }
    return;
  }
  timer->SetOnTimer([timer](TObject*) { timer->Tick(); });
  // The first frame is drawn at once, before the timer is enabled.
  timer->Tick();
  timer->SetEnabled(true);
}

void StartFormHideAnimation(TsSkinProvider& provider, TskFormAnimState& state) {
  CloseAllGlowEffects(true);
  TCustomForm* form = provider.ProviderForm();
  const TsCommonData* data = provider.OwnerSkinData();
  TsSkinManager* manager = data != nullptr ? data->GetSkinManager() : nullptr;
  // MDI children and forms that have no cache picture get no hide animation.
  if (form == nullptr || manager == nullptr || form->FormStyle() == fsMDIChild || provider.FramePainter().Picture() == nullptr) return;
  const TskFormAnimation& effect = *manager->AnimEffects().FormHide;
  if (AnimStepCount(effect.Time) == 0) {
    // Nothing to show: no window is made for it, and a prepared cover goes.
    state.DropCoverForm();
    return;
  }
  TskAnimationScope scope;
  // The frame picture is made again only when the form is not hiding already.
  if (!state.Hiding()) provider.UpdateFramePicture();
  std::unique_ptr<TBitmap> image = HideImage(provider);
  std::unique_ptr<TForm> animForm = TakeBorderWindow(provider.ExtBorder());
  if (!animForm) animForm = state.TakeCoverForm();
  if (!animForm && form->HandleAllocated()) animForm = CreateAnimForm(form->Handle());
  StartHideTimer(std::move(animForm), std::move(image), effect.Time, effect.Mode, 255);
  // While terminating, the animation has already finished inside StartHideTimer, so the border
  // window is dropped now.
  if (Terminating()) provider.DropBorderWindow();
}

void StartDialogHideAnimation(IskAnimatedDialog& dialog) {
  CloseAllGlowEffects(false);
  TsCommonData* data = dialog.OwnerSkinData();
  TsSkinManager* manager = data != nullptr ? data->GetSkinManager() : nullptr;
  const HWND window = dialog.OwnerWindow();
  if (manager == nullptr || window == nullptr || !data->CacheBitmap) return;
  const TskFormAnimation& effect = *manager->AnimEffects().DialogHide;
  if (AnimStepCount(effect.Time) > 0) {
    TskAnimationScope scope;
    std::unique_ptr<TBitmap> image = CopyAnimBitmap(*data->CacheBitmap);
    std::unique_ptr<TForm> animForm = TakeBorderWindow(dialog.DialogBorderForm());
    if (!animForm) animForm = dialog.TakeDialogCoverForm();
    if (!animForm) animForm = CreateAnimForm(window);
    StartHideTimer(std::move(animForm), std::move(image), effect.Time, effect.Mode, 255);
  } else {
    // With no steps, the prepared cover is taken out of the dialog and not used.
    dialog.TakeDialogCoverForm();
  }
  // The border form is freed in both cases, after its window may have been taken for the
  // animation.
  dialog.FreeDialogBorderForm();
}

void HideAfterWindowPosChanged(TsSkinProvider& provider, TskFormAnimState& state, const WINDOWPOS* pos) {
  if (pos == nullptr) return;
  const TsCommonData* data = provider.OwnerSkinData();
  TsSkinManager* manager = data != nullptr ? data->GetSkinManager() : nullptr;
  TCustomForm* form = provider.ProviderForm();
  if (manager == nullptr || form == nullptr || !LayeredWindowsAvailable() || (pos->flags & SWP_HIDEWINDOW) == 0) return;
  if (!provider.AllowAnimation || state.HideStarting() || !manager->Active() || !provider.DrawNonClientArea() ||
      !manager->AnimEffects().FormHide->Active)
    return;
  // Minimised forms hide without the animation.
  if (form->HandleAllocated() && IsIconic(form->Handle())) return;
  // An animation already on its way (an outer show or hide) is not waited for: the form just hides.
  if (SkinSession().InAnimationProcess()) return;
  // The shared pointer is dropped without stopping the old timer, so the next start makes a new
  // timer and the old one runs to its end.
  ForgetHideTimer();
  // The guard is held across the start, and a hide that begins while HideStarting reports true
  // returns at the check above.
  const TFlagHold guard = state.GuardHideStart();
  StartFormHideAnimation(provider, state);
  // The form loses its layered style once its picture has been handed to the animation window.
  if (form->HandleAllocated()) RemoveLayeredStyle(form->Handle());
}

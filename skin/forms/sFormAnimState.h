// A skinned form's animation state in one place: its state word, the cover form and picture that stand
// in for it while it animates, the marks of its show and hide animations, how it comes back after its
// owner reopens it, and the timer of its minimise animation or of its blend on moving. The state word
// is open to every unit (it carries more than the animations); the other parts change only through the
// operations below, one for each step the minimise, hide, show and skin-change units take.
#pragma once
#include <memory>

#include "skin/forms/sBorderForm.h"
#include "skin/manager/skThreadedTimer.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"
#include "vcl/rtl/FlagHold.h"

class TsSkinProvider;
class TskMinTimer;
class TskMoveTimer;

class TskFormAnimState {
 public:
  // The form's state word (the border window reads and writes it as its owner's).
  TskFormStateFlags State;

  // --- Skin change ---
  // The form's border window shows the picture of the old look while the form takes the new one; the
  // form counts as animating meanwhile.
  void CoverWithOldLook(std::unique_ptr<TBitmap> picture);
  // The old look's picture goes and the form no longer animates.
  void DropOldLookCover();
  // The old look's picture while a skin change covers the form, else null.
  TBitmap* OldLookCover() const { return coverBmp_.get(); }

  // --- Show ---
  // The form is shown normally again: no hide animation is pending, and a minimise animation's timer
  // that is kept for the restore and not ticking has nothing more to do.
  void ShownNormally();
  // The form's window is shown: of the state word only a restore under way stays.
  void WindowShown() { State = State.Only(TskFormState::Restoring); }
  // The show animation runs from the form's first show until its picture is taken.
  void BeginShowAnimation() { inAnimation_ = true; }
  void EndShowAnimation() { inAnimation_ = false; }
  bool ShowAnimating() const { return inAnimation_; }
  // How the form comes back after its owner reopens it: 0 none, 1 normal, 2 minimized, 3 maximized.
  Byte ShowAction() const { return showAction_; }
  // The owner closes: a wanted return takes the form's present state (window is the form's).
  void OwnerClosing(HWND window);

  // --- Hide ---
  // The form hides with the animation: set when its hide is seen, cleared when it shows or restores.
  bool Hiding() const { return State.Has(TskFormState::AnimHiding); }
  void BeginHiding() { State.Include(TskFormState::AnimHiding); }
  void EndHiding() { State.Exclude(TskFormState::AnimHiding); }
  // A hide animation is being started, or the main form minimises through its own button: the hide
  // animation must not start again from the messages this sends.
  bool HideStarting() const { return hideAnimGuard_; }
  [[nodiscard]] TFlagHold GuardHideStart() { return TFlagHold(hideAnimGuard_); }
  // The same mark set and cleared by hand, where the provider may be freed before a scope would end.
  void RaiseHideGuard() { hideAnimGuard_ = true; }
  void LowerHideGuard() { hideAnimGuard_ = false; }
  // The cover form prepared for hiding: the hide animation takes it, or drops it when it shows nothing.
  std::unique_ptr<TForm> TakeCoverForm() { return std::move(coverForm_); }
  void DropCoverForm() { coverForm_.reset(); }

  // --- Minimise and restore ---
  // A minimise starts: null when one is already running. Else the form counts as minimising and
  // animating (no longer restoring), and the minimise timer is returned: kept from an earlier minimise
  // (prepared again unless a restore was turning), else made for provider in place of any other timer.
  TskMinTimer* BeginMinimize(TsSkinProvider* provider);
  // The minimise animation ended: the form is neither minimising nor animating.
  void EndMinimize() { State.Exclude({TskFormState::Minimizing, TskFormState::Animating}); }
  // A restore starts: the form restores and animates, no longer minimising.
  void BeginRestore() { State.Exclude(TskFormState::Minimizing).Include({TskFormState::Restoring, TskFormState::Animating}); }
  // The restore animation ended: the form is neither restoring nor animating.
  void EndRestore() { State.Exclude({TskFormState::Restoring, TskFormState::Animating}); }
  // The system asks the form for its iconic pictures while this is set.
  void SetIconicBitmap(bool on) {
    if (on) State.Include(TskFormState::IconicBitmap);
    else State.Exclude(TskFormState::IconicBitmap);
  }
  // The minimise timer, kept from a minimise until the form shows normally again; else null.
  TskMinTimer* MinTimer() const;

  // --- Blend on moving ---
  // A drag with blend on moving starts: the form counts as blend-moving and any earlier timer goes.
  void BeginBlendMoving();
  // The drag's timer, kept until the blend ends; returned for its set-up.
  TskMoveTimer& KeepMoveTimer(std::unique_ptr<TskMoveTimer> timer);
  // The form no longer counts as blend-moving (its timer may still be stopping).
  void EndBlendMoving() { State.Exclude(TskFormState::BlendMoving); }
  // The drag's timer is done: it shows the form opaque and goes.
  void DropMoveTimer();

  // --- Either timer ---
  bool HasTimer() const { return minMaxTimer_ != nullptr; }
  // The timer stops ticking and stays.
  void PauseTimer();
  // The timer goes (its animation window may be the border window, which goes with the provider).
  void DropTimer() { minMaxTimer_.reset(); }

 private:
  // Tests give the owner's return wish without an owner that closes.
  friend struct TskSkinTestAccess;
  // A cover form prepared for hiding (the hide animation takes it).
  std::unique_ptr<TForm> coverForm_;
  // The picture of the old look kept over a skin change.
  std::unique_ptr<TBitmap> coverBmp_;
  // The show animation runs.
  bool inAnimation_ = false;
  // A hide animation is being started (it must not start again from its own messages).
  bool hideAnimGuard_ = false;
  // How the form comes back after its owner reopens it (taken from the form's state when its owner closes).
  Byte showAction_ = 0;
  // A TskMinTimer from a minimise with the animation until the form shows normally again, or a
  // TskMoveTimer while the form is dragged with blend on moving.
  std::unique_ptr<TskThreadedTimer> minMaxTimer_;
};

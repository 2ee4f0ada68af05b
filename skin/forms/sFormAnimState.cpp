/*
 * Carries out the steps of TskFormAnimState that touch what it owns, meaning the picture kept over
 * a skin change and its single timer slot. Each step sets or clears bits of the state word as
 * well. The slot holds either a minimise timer or a move timer, and dynamic_cast tells them apart.
 */
#include "skin/forms/sFormAnimState.h"

#include "skin/forms/sMinTimer.h"
#include "skin/forms/sMoveTimer.h"

void TskFormAnimState::CoverWithOldLook(std::unique_ptr<TBitmap> picture) {
  State.Include(TskFormState::Animating);
  coverBmp_ = std::move(picture);
}

void TskFormAnimState::DropOldLookCover() {
  State.Exclude(TskFormState::Animating);
  coverBmp_.reset();
}

void TskFormAnimState::ShownNormally() {
  EndHiding();
  // The minimise timer is freed only when it exists and is not ticking, so a busy animation can
  // finish.
  if (MinTimer() != nullptr && !minMaxTimer_->Busy()) minMaxTimer_.reset();
}

void TskFormAnimState::OwnerClosing(HWND window) {
  // A return is recorded only when one is wanted (non-zero) and a window is given: iconic gives 2,
  // zoomed 3, anything else 1.
  if (showAction_ != 0 && window != nullptr) showAction_ = IsIconic(window) ? 2 : IsZoomed(window) ? 3 : 1;
}

TskMinTimer* TskFormAnimState::BeginMinimize(TsSkinProvider* provider) {
  if (State.Has(TskFormState::Minimizing)) return nullptr;
  State.Include({TskFormState::Minimizing, TskFormState::Animating});
  TskMinTimer* timer = MinTimer();
  // With no minimise timer kept, whatever the slot holds (a move timer, say) is freed first, and a
  // new timer is made for the provider.
  if (timer == nullptr) {
    minMaxTimer_.reset();
    auto made = std::make_unique<TskMinTimer>(provider);
    timer = made.get();
    minMaxTimer_ = std::move(made);
  } else if (!State.Has(TskFormState::Restoring)) {
    timer->Prepare();
  }
  // A minimise during a restore turns the picture round where it is.
  State.Exclude(TskFormState::Restoring);
  return timer;
}

TskMinTimer* TskFormAnimState::MinTimer() const { return dynamic_cast<TskMinTimer*>(minMaxTimer_.get()); }

void TskFormAnimState::BeginBlendMoving() {
  State.Include(TskFormState::BlendMoving);
  minMaxTimer_.reset();
}

TskMoveTimer& TskFormAnimState::KeepMoveTimer(std::unique_ptr<TskMoveTimer> timer) {
  TskMoveTimer& move = *timer;
  minMaxTimer_ = std::move(timer);
  return move;
}

void TskFormAnimState::DropMoveTimer() {
  if (auto* move = dynamic_cast<TskMoveTimer*>(minMaxTimer_.get())) move->SetShownAlpha(255);
  minMaxTimer_.reset();
}

void TskFormAnimState::PauseTimer() {
  if (minMaxTimer_ != nullptr) minMaxTimer_->SetEnabled(false);
}

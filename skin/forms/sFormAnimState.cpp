#include "skin/forms/sFormAnimState.h"

#include "skin/forms/sMinTimer.h"

void TskFormAnimState::CoverWithOldLook(std::unique_ptr<TBitmap> picture) {
  State.Include(TskFormState::Animating);
  CoverBmp = std::move(picture);
}

void TskFormAnimState::DropOldLookCover() {
  State.Exclude(TskFormState::Animating);
  CoverBmp.reset();
}

void TskFormAnimState::ShownNormally() {
  State.Exclude(TskFormState::AnimHiding);
  if (dynamic_cast<TskMinTimer*>(MinMaxTimer.get()) != nullptr && !MinMaxTimer->Busy()) MinMaxTimer.reset();
}

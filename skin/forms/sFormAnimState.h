// A skinned form's animation state in one place: its state word, the cover form and picture that stand
// in for it while it animates, the marks of its show and hide animations, how it comes back after its
// owner reopens it, and the timer of its minimise animation or of its blend on moving. The animation
// units work on the parts; other units change the state through the operations below.
#pragma once
#include <memory>

#include "skin/forms/sBorderForm.h"
#include "skin/manager/skThreadedTimer.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"

class TskFormAnimState {
 public:
  // A skin change: the form's border window shows the picture of the old look while the form takes the
  // new one; the form counts as animating meanwhile.
  void CoverWithOldLook(std::unique_ptr<TBitmap> picture);
  // The old look's picture goes and the form no longer animates.
  void DropOldLookCover();
  // The form is shown normally again: no hide animation is pending, and a minimise animation's timer
  // that is kept for the restore and not ticking has nothing more to do.
  void ShownNormally();
  // The form's window is shown: of the state word only a restore under way stays.
  void WindowShown() { State = State.Only(TskFormState::Restoring); }

  // The form's state word (the border window reads and writes it as its owner's).
  TskFormStateFlags State;
  // A cover form prepared for hiding (the hide animation takes it).
  std::unique_ptr<TForm> CoverForm;
  // The picture of the old look kept over a skin change.
  std::unique_ptr<TBitmap> CoverBmp;
  // The show animation runs.
  bool InAnimation = false;
  // A hide animation is being started (it must not start again from its own messages).
  bool HideAnimGuard = false;
  // How the form comes back after its owner reopens it: 0 none, 1 normal, 2 minimized, 3 maximized
  // (taken from the form's state when its owner closes).
  Byte ShowAction = 0;
  // A TskMinTimer from a minimise with the animation until the form shows normally again, or a
  // TskMoveTimer while the form is dragged with blend on moving.
  std::unique_ptr<TskThreadedTimer> MinMaxTimer;
};

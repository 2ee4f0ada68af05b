/*
 * Fades in 12 ms ticks towards a target alpha: each tick takes the next alpha from the steps and
 * puts a picture on the border form's window at that alpha, or, without a border form, sets it on
 * the form's window.
 */
#include "skin/forms/sMoveTimer.h"

#include "skin/forms/sBorderForm.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "vcl/gui/Bitmap.h"

TskMoveTimer::TskMoveTimer(TskBorderForm* border, HWND form, Byte startAlpha, Byte targetAlpha, Byte alphaStep)
    : TskThreadedTimer(nullptr, true), steps_(startAlpha, targetAlpha, alphaStep), border_(border), form_(form) {
  SetInterval(12);
}

TskMoveTimer::~TskMoveTimer() = default;

void TskMoveTimer::TimerHandler() {
  const Byte alpha = steps_.Next();
  if (border_ != nullptr) {
    const HWND window = border_->BorderHandle();
    // The timer's own Picture comes first, then the border owner's.
    TBitmap* picture = Picture != nullptr ? Picture.get() : border_->Owner() != nullptr ? border_->Owner()->OwnerPicture() : nullptr;
    if (window != nullptr && picture != nullptr) SetLayeredImage(window, picture, alpha);
    return;
  }
  if (form_ != nullptr && IsWindow(form_) != FALSE) SetWindowAlpha(form_, alpha);
}

// A skinned form's own minimise and restore animation and its blend on moving: the provider's side
// (starting and ending them); the timers that run them tick by tick are TskMinTimer and TskMoveTimer.
#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sMinTimer.h"
#include "skin/forms/sMoveTimer.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Bitmap.h"

namespace {

// Z order only, nothing else (SWP 0x60B, not activated).
constexpr UINT kZOrderOnly = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
// RDW_UPDATENOW makes the repaint happen inside the call rather than waiting for a later WM_PAINT,
// and RDW_ALLCHILDREN takes child windows along.
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;

// The form's own opacity: its AlphaBlendValue when AlphaBlend is on, else fully opaque. The move
// fade starts from this value, and StopBlendOnMoving returns the form to it.
Byte OwnAlpha(const TCustomForm& form) { return form.AlphaBlend() ? form.AlphaBlendValue() : 255; }

}  // namespace

// The animation runs only when the manager's Minimizing effect is active and layered windows are
// available. A null timer from BeginMinimize returns before the DWM iconic-bitmap call, which
// otherwise runs with or without the effect.
void TsSkinProvider::StartMinimizeAnimation() {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  const HWND window = form_->Handle();
  TsSkinManager* manager = Manager();
  if (manager != nullptr && manager->AnimEffects().Minimizing->Active && LayeredWindowsAvailable()) {
    FreeButtonEffects();
    TskMinTimer* timer = anim_.BeginMinimize(this);
    if (timer == nullptr) return;
    // A run already in progress keeps the picture it saved; only a fresh run copies the cache.
    if (!timer->RunInProgress()) {
      if (extBorder_ != nullptr && extBorder_->BorderHandle() != nullptr) {
        const HWND border = extBorder_->BorderHandle();
        painter_->ShowThroughBorderWindow(false);
        EnableBlurBehind(border, false);
        // The border window's whole picture: the shadow and frame, the form's client opaque in it.
        timer->SavedImage = CopyCacheBmp(false);
        extBorder_->Busy = true;
        SetWindowPos(border, HWND_TOPMOST, 0, 0, 0, 0, kZOrderOnly);
        // A null region removes the border window's region, so its whole picture can show during
        // the animation.
        SetWindowRgn(border, nullptr, FALSE);
      } else {
        timer->SavedImage = CopyCacheBmp(false);
      }
    }
    // The form goes fully transparent before the timer is enabled, so from the first tick only the
    // timer's picture shows.
    SetWindowAlpha(window, 0);
    timer->SetEnabled(true);
  }
  SetDwmIconicBitmap(window, true);
}

// Returns false and changes nothing without a min timer (it comes from an earlier minimise),
// without a manager or the active effect, during a running restore, or without a handle. True
// means the timer was started.
bool TsSkinProvider::StartRestoreAnimation() {
  TskMinTimer* timer = anim_.MinTimer();
  TsSkinManager* manager = Manager();
  if (timer == nullptr || manager == nullptr || !manager->AnimEffects().Minimizing->Active ||
      anim_.State.Has(TskFormState::Restoring) || form_ == nullptr || !form_->HandleAllocated())
    return false;
  const HWND window = form_->Handle();
  anim_.BeginRestore();
  if (extBorder_ != nullptr) {
    extBorder_->Busy = true;
    // A border window that was not kept is made again and given an empty layered image before it
    // goes topmost.
    if (extBorder_->BorderHandle() == nullptr) {
      extBorder_->MakeWindow();
      if (const HWND border = extBorder_->BorderHandle()) SetLayeredImage(border, nullptr, 0);
    }
    if (const HWND border = extBorder_->BorderHandle()) SetWindowPos(border, HWND_TOPMOST, 0, 0, 0, 0, kZOrderOnly);
    SetWindowAlpha(window, 0);
    timer->SetEnabled(true);
    drawnActive_ = true;
    skinData_->BackgroundDirty = true;
    painter_->PaintFormFrame();
    skipAnimation_ = false;
  } else {
    SetWindowAlpha(window, 0);
    timer->SetEnabled(true);
  }
  // The opposite of the true passed on minimising.
  SetDwmIconicBitmap(window, false);
  return true;
}

// BlendValue 255 is excluded because fading from 255 to 255 would change nothing. A minimised form
// never blends.
bool TsSkinProvider::BlendsOnMoving() const {
  TsSkinManager* manager = Manager();
  if (manager == nullptr || form_ == nullptr || !form_->HandleAllocated() || !AllowBlendOnMoving) return false;
  const TskBlendOnMoving& effect = *manager->AnimEffects().BlendOnMoving;
  return effect.Active && effect.BlendValue != 255 && IsIconic(form_->Handle()) == FALSE;
}

// SendMessageW returns only after the form or border window has handled the drag command, so the
// StopBlendOnMoving call at the end runs once the drag is over.
void TsSkinProvider::StartBlendOnMoving() {
  TsSkinManager* manager = Manager();
  // The BlendMoving state keeps a second call from starting a second timer.
  if (manager == nullptr || form_ == nullptr || !form_->HandleAllocated() || anim_.State.Has(TskFormState::BlendMoving)) return;
  const TskBlendOnMoving& effect = *manager->AnimEffects().BlendOnMoving;
  if (!effect.Active) return;
  const HWND window = form_->Handle();
  anim_.BeginBlendMoving();
  // Example: a form without AlphaBlend and a BlendValue of 150 fades from 255 to 150, in steps
  // from MoveAlphaStep(150, Time). Without AllowBlendOnMoving the target is 255.
  const Byte target = AllowBlendOnMoving ? effect.BlendValue : 255;
  auto timer = std::make_unique<TskMoveTimer>(extBorder_.get(), window, OwnAlpha(*form_), target,
                                              MoveAlphaStep(target, effect.Time));
  // anim_ owns the timer; the reference stays valid until DropMoveTimer in StopBlendOnMoving.
  TskMoveTimer& move = anim_.KeepMoveTimer(std::move(timer));
  const HWND border = extBorder_ != nullptr ? extBorder_->BorderHandle() : nullptr;
  if (border != nullptr) {
    painter_->ShowThroughBorderWindow(false);
    // The border window shows the whole form while it moves; the form itself is see-through under it.
    move.Picture = CopyCacheBmp(false);
    if (form_->AlphaBlend()) SetWindowAlpha(window, 0);
    extBorder_->Busy = true;
    // With the border window as hWndInsertAfter, the form sits directly below it in Z order.
    SetWindowPos(window, border, 0, 0, 0, 0, kZOrderOnly);
    SetLayeredImage(window, nullptr, 0);
    move.SetEnabled(true);
    // (-1, -1) marks "no point stored"; the check after the drag uses X != -1 to tell whether the
    // border window recorded one.
    extBorder_->SavedPoint = TPoint{-1, -1};
    SendMessageW(border, WM_SYSCOMMAND, kDragMove, 0);
    // The border window may have been dragged partly above the screen; the form follows it there.
    if (extBorder_ != nullptr && extBorder_->BorderHandle() != nullptr && WindowsSixOrLater() &&
        extBorder_->SavedPoint.Y < 0 && extBorder_->SavedPoint.X != -1)
      SetWindowPos(extBorder_->BorderHandle(), nullptr, extBorder_->SavedPoint.X, extBorder_->SavedPoint.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    std::unique_ptr<TForm> cover;
    // The change to a layered window repaints the form: a copy of it covers that.
    if (!form_->AlphaBlend()) cover = CreateAnimForm(window);
    SetWindowAlpha(window, OwnAlpha(*form_));
    // The synchronous repaint finishes before the cover is destroyed, so removing the cover shows
    // an already repainted form.
    RedrawWindow(window, nullptr, nullptr, kRedrawNow);
    cover.reset();
    move.SetEnabled(true);
    SendMessageW(window, WM_SYSCOMMAND, kDragMove, 0);
  }
  StopBlendOnMoving();
}

// Does nothing unless a blend move is under way. Both branches end the BlendMoving state, and the
// move timer is dropped last.
void TsSkinProvider::StopBlendOnMoving() {
  if (!anim_.State.Has(TskFormState::BlendMoving) || form_ == nullptr || !form_->HandleAllocated()) return;
  const HWND window = form_->Handle();
  anim_.PauseTimer();
  const Byte own = OwnAlpha(*form_);
  const HWND border = extBorder_ != nullptr ? extBorder_->BorderHandle() : nullptr;
  if (border != nullptr) {
    if (TBitmap* cache = painter_->Picture()) SetLayeredImage(border, cache, own);
    // The form goes where the border window's picture shows it.
    RECT b{}, w{};
    GetWindowRect(border, &b);
    GetWindowRect(window, &w);
    // Example: window left 100, client origin x 108 (frame 8), border left 80, owner offset X 28:
    // the form goes to 80 + 28 − 8 = 100.
    POINT client{0, 0};
    ClientToScreen(window, &client);
    const TPoint offset = borderOwner_.OwnerClientOffset();
    SetWindowPos(window, nullptr, b.left + offset.X - (client.x - w.left), b.top + offset.Y - (client.y - w.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    anim_.EndBlendMoving();
    // An alpha-blended form stays layered at its own alpha; any other form loses the layered
    // style.
    if (form_->AlphaBlend()) {
      extBorder_->Busy = false;
      extBorder_->UpdateExBorders(true, 255);
      SetWindowAlpha(window, own);
    } else {
      RemoveLayeredStyle(window);
    }
    skinData_->BackgroundDirty = true;
    RedrawWindow(window, nullptr, nullptr, kRedrawNow | RDW_FRAME);
    Sleep(20);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    if (AeroIsEnabled() && HasMenuLine()) PaintNonClientNow();
    // A form without AlphaBlend reaches this point with Busy still set. For an alpha-blended form,
    // this repeats the earlier update after the redraw.
    if (extBorder_ != nullptr) {
      extBorder_->Busy = false;
      extBorder_->UpdateExBorders(true, 255);
    }
  } else {
    if (form_->AlphaBlend()) {
      SetWindowAlpha(window, own);
    } else {
      // The cover lives until the end of this block, hiding the repaint that follows the style
      // change.
      std::unique_ptr<TForm> cover = CreateAnimForm(window);
      RemoveLayeredStyle(window);
      UpdateWindow(window);
      RedrawWindow(window, nullptr, nullptr, kRedrawNow);
    }
    anim_.EndBlendMoving();
  }
  anim_.DropMoveTimer();
}

void TsSkinProvider::MinimizeAnimationEnded() {
  anim_.EndMinimize();
  title_.Minimized();
}

void TsSkinProvider::RestoreAnimationEnded() {
  anim_.EndRestore();
  // The frame is marked changed only for a form with a menu line, no border object and composition
  // on.
  if (HasMenuLine() && ExtBorder() == nullptr && AeroIsEnabled()) MarkFrameChanged();
}

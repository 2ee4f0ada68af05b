// The provider's side of the extended border window: when the form has one, what the border window asks
// of the form.
#include <algorithm>

#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sControlPaint.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"

void TsSkinProvider::UpdateExtBorders(bool flag) {
  TsSkinManager* manager = Manager();
  const bool wanted = flag && manager != nullptr && manager->GetExtendedBorders() && FormSkinned() &&
                      form_ != nullptr && form_->HandleAllocated() && IsBordered() && UsesExtBorders() &&
                      !form_->ComponentState().Contains(csDestroying);
  if (!wanted) {
    if (!extBorder_) return;
    extBorder_.reset();
    skinData_->BackgroundDirty = true;
    // The form's own window shows its whole frame again.
    if (form_ != nullptr && form_->HandleAllocated()) SetWindowRgn(form_->Handle(), nullptr, TRUE);
    return;
  }
  const bool made = !extBorder_;
  if (made) extBorder_ = std::make_unique<TskBorderForm>(&borderOwner_);
  // A picture of the right size is up to date: the size message painted it already.
  if (made || CacheSizeChanged()) skinData_->BackgroundDirty = true;
  KeepClientRegion(made);
  extBorder_->UpdateExBorders(true, 255);
}

// The form's window keeps only its client area: the border window shows the rest. The region is set
// only when it changes, and the whole window redrawn only the first time; after that only what the
// new region uncovers is painted (a size change invalidated it while the old region still hid it).
void TsSkinProvider::KeepClientRegion(bool redraw) {
  const HWND window = form_->Handle();
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const TPoint corner = FormScreenOrigin();
  const Integer x = origin.x - corner.X, y = origin.y - corner.Y;
  HRGN region = CreateRectRgn(x, y, x + client.right, y + client.bottom);
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  const bool had = GetWindowRgn(window, current) != ERROR;
  if (had && EqualRgn(current, region) != FALSE) {
    DeleteObject(current);
    DeleteObject(region);
    return;
  }
  HRGN uncovered = nullptr;
  if (had && !redraw) {
    uncovered = CreateRectRgn(0, 0, 0, 0);
    if (CombineRgn(uncovered, region, current, RGN_DIFF) > NULLREGION) {
      OffsetRgn(uncovered, -x, -y);
    } else {
      DeleteObject(uncovered);
      uncovered = nullptr;
    }
  }
  DeleteObject(current);
  if (SetWindowRgn(window, region, redraw || !had ? TRUE : FALSE) == 0) DeleteObject(region);
  if (uncovered != nullptr) {
    // The child controls there too: their own size changes were clipped by the old region as well.
    RedrawWindow(window, nullptr, uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    DeleteObject(uncovered);
  }
}

void TsSkinProvider::FollowShowWindow(bool shown) {
  // Showing: the border window comes once the form is visible (WM_WINDOWPOSCHANGED). Hiding with the
  // hide animation: the animation takes the border window.
  if (!shown && !(extBorder_ != nullptr && HideAnimationWanted())) extBorder_.reset();
}

void TsSkinProvider::FollowWindowPos(const WINDOWPOS* pos) {
  TsSkinManager* manager = Manager();
  if (pos == nullptr || manager == nullptr) return;
  // The border window comes as the form shows, and again as it leaves the system's small caption
  // of a minimised form (which has none).
  const bool leftIcon = shownAsIcon_ && !IconShownBySystem();
  shownAsIcon_ = IconShownBySystem();
  if (((pos->flags & SWP_SHOWWINDOW) != 0 || leftIcon) && !extBorder_) {
    UpdateExtBorders(manager->ExtendedBorders());
    return;
  }
  if ((pos->flags & SWP_HIDEWINDOW) != 0) {
    extBorder_.reset();
    return;
  }
  if (!extBorder_ || ((pos->flags & SWP_NOMOVE) != 0 && (pos->flags & SWP_NOSIZE) != 0)) return;
  const bool sized = (pos->flags & SWP_NOSIZE) == 0;
  if (sized) {
    // A zoomed or restored form may gain or lose its border window.
    if (!UsesExtBorders()) {
      UpdateExtBorders(false);
      return;
    }
    if (liveSizing_.Active()) {
      // The form keeps only its client area at once; the border window's picture waits for the drawing.
      KeepClientRegion(false);
      liveSizing_.PutOff(form_->Handle());
      return;
    }
    UpdateExtBorders(true);
    return;
  }
  extBorder_->UpdateExBorders(false, 255);
}

void TsSkinProvider::FollowActivation(bool active) {
  if (!extBorder_ || ActiveLook(active) == drawnActive_) return;
  drawnActive_ = ActiveLook(active);
  skinData_->BackgroundDirty = true;
  extBorder_->UpdateExBorders(true, 255);
}

void TsSkinProvider::ShowBorderWindowAgain() {
  TsSkinManager* manager = Manager();
  if (manager == nullptr || !form_->HandleAllocated() || !FormShowing() || SkinSession().InAnimationProcess() ||
      anim_.ShowAnimating() ||
      anim_.Hiding() || anim_.State.Has(TskFormState::Animating) || anim_.OldLookCover() != nullptr ||
      IsIconic(form_->Handle()) || IconShownBySystem() || !UsesExtBorders())
    return;
  if (extBorder_ && extBorder_->BorderHandle() != nullptr && IsWindowVisible(extBorder_->BorderHandle())) return;
  UpdateExtBorders(manager->ExtendedBorders());
}

TRect TsSkinProvider::GetShadowMargins() const {
  const TsSkinManager* manager = Manager();
  if (!HasBorderWindow() || manager == nullptr) return TRect{};
  const TsShadowSize& s = manager->ShadowSize;
  return TRect{s.Left, s.Top, s.Right, s.Bottom};
}



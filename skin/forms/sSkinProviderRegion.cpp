// The window region that gives a skinned form the skin's shape: the key-colour pixels of the frame's
// border masks are left out of the window, and a maximized form loses the system frame that would
// otherwise show beyond the screen's edge on a neighbouring monitor.
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"

bool TsSkinProvider::CacheSizeChanged() const {
  const TBitmap* cache = painter_->Picture();
  if (cache == nullptr) return true;
  const TskFrameInput frame = FrameInput();
  return cache->Width() != FrameCacheWidth(frame) || cache->Height() != FrameCacheHeight(frame);
}

void TsSkinProvider::UpdateRegionRects() {
  TsSkinManager* manager = Manager();
  if (manager == nullptr || form_ == nullptr) {
    shape_.Clear();
    return;
  }
  shape_.Update(*manager, skinData_->BorderMaskIndex, TitleSkinIndex(), CacheWidth(), form_->Height());
}

void TsSkinProvider::UpdateFormRegion(bool redraw) {
  if (!drawNonClientArea_ || form_ == nullptr || !form_->HandleAllocated() || mdiMenuLoop_) return;
  const HWND window = form_->Handle();
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const bool iconic = IsIconic(window) != FALSE;
  if (form_->BorderStyle() == bsNone && !iconic && (style & WS_THICKFRAME) == 0) return;
  if (!painter_->FirstInitialized &&
      static_cast<WPARAM>(form_->Perform(kKeepRegionQuestion, kKeepRegionAnswer, 0)) == kKeepRegionAnswer)
    return;
  // The border window gives the form's own window its region (the client part only).
  if (extBorder_) return;
  // The system's small caption of a minimised form shows whole.
  if (IconShownBySystem()) {
    SetWindowRgn(window, nullptr, redraw ? TRUE : FALSE);
    return;
  }
  regionChanging_ = true;
  HRGN region = nullptr;
  const TSizeConstraints& limits = form_->Constraints();
  if (IsZoomed(window) && limits.MaxWidth() == 0 && limits.MaxHeight() == 0 && form_->FormStyle() != fsMDIChild) {
    const Integer side = SysBorderWidth();
    const Integer top = FrameSysBorderWidthNoExt(FrameInput());
    RECT r{};
    GetWindowRect(window, &r);
    region = CreateRectRgn(side, top, r.right - r.left - side, r.bottom - r.top - top);
  } else {
    region = shape_.Region(0, 0, CacheWidth(), form_->Height());
  }
  regionChanged_ = false;
  // The system owns the region once it is set.
  if (SetWindowRgn(window, region, redraw ? TRUE : FALSE) == 0) DeleteObject(region);
  regionChanging_ = false;
}

// The region of a frame painting: rebuilt after the frame changed; true when the region's own
// redraw paints the frame, so the caller has nothing left to do.
bool TsSkinProvider::UpdateRegionOnPaint() {
  if (!regionChanged_ || regionChanging_ || form_ == nullptr) return false;
  const HWND window = form_->Handle();
  const bool iconic = IsIconic(window) != FALSE;
  const bool sizeable = (GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
  if (!IsBordered() && !sizeable && !iconic) {
    SetWindowRgn(window, nullptr, TRUE);
    return false;
  }
  if (!extBorder_) UpdateRegionRects();
  regionChanged_ = false;
  if (form_->FormState().Contains(fsShowing) && form_->Position() != poDefault && !IsZoomed(window)) {
    UpdateFormRegion(false);
    return false;
  }
  if (SkinSession().InAnimationProcess()) return false;
  UpdateFormRegion(true);
  return !skinData_->BackgroundDirty;
}

/*
 * Runs the show animations of skinned forms and dialogs. A picture of the window (the frame cache
 * plus the child windows) is built and played in an animation window, which is the border window
 * or a temporary form. The real window is then repainted beneath it and dropped into view. The
 * order after the rounds matters: the real window goes just below the animation window, gets
 * redraw back and is painted while still covered, a pause lets composition present it, and only
 * then does the animation window sink. The helpers choose that window, hold the border form's busy
 * flag and give the border its region back.
 */
#include "skin/forms/sFormAnimation.h"

#include <algorithm>

#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sOutputWindow.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/WindowDC.h"

namespace {

// A full repaint of frame, background and every child, erased and painted before RedrawWindow
// returns.
constexpr UINT kRedrawForm = RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME;
// Time for the compositor to present the redrawn window before the animation window leaves it.
constexpr DWORD kCompositionWait = 48;

// Read from the extended style, and passed on when a new animation form is made.
bool Topmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// The animation window of a show: the border window when there is one (its region taken away, so that
// the whole picture shows), else a new animation form.
struct TskAnimTarget {
  HWND Window = nullptr;
  std::unique_ptr<TForm> Form;  // made for the animation; nil when the border window serves
  HWND Border = nullptr;
};

TskAnimTarget AnimTargetFor(TskBorderForm* border, const TRect& bounds, bool topmost) {
  TskAnimTarget target;
  // The border window serves when it has a handle; its region is removed without a redraw.
  if (border != nullptr && border->BorderHandle() != nullptr) {
    target.Window = target.Border = border->BorderHandle();
    SetWindowRgn(target.Window, nullptr, FALSE);
    return target;
  }
  // With no usable border window, a new form over the picture's bounds is made and owned by the
  // target until it is reset.
  target.Form = NewAnimForm(bounds, topmost);
  target.Window = target.Form->Handle();
  return target;
}

void WaitForComposition(Integer steps) {
  // A wait is needed only when rounds ran and composition is on.
  if (steps > 0 && AeroIsEnabled()) Sleep(kCompositionWait);
}

void PutBelow(HWND window, HWND above) {
  // Changes only the z-order: no move, size, activation or redraw, and owned windows keep their
  // order.
  SetWindowPos(window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
}

// Sets the border form's busy flag for a scope: repaints meanwhile must not reach the border window.
class TBusyBorder {
 public:
  explicit TBusyBorder(TskBorderForm* border) : border_(border) {
    if (border_ != nullptr) border_->Busy = true;
  }
  ~TBusyBorder() {
    if (border_ != nullptr) border_->Busy = false;
  }
  TBusyBorder(const TBusyBorder&) = delete;
  TBusyBorder& operator=(const TBusyBorder&) = delete;

 private:
  TskBorderForm* border_;
};

void RestoreBorderRegion(TskBorderForm& border) {
  // After a successful SetWindowRgn the system owns the region, so it is deleted here only when
  // the call fails.
  if (HRGN region = border.FormRegion()) {
    if (SetWindowRgn(border.BorderHandle(), region, TRUE) == 0) DeleteObject(region);
  }
}

}  // namespace

std::unique_ptr<TBitmap> FormAnimationImage(TsSkinProvider& provider) {
  TBitmap* cache = provider.FramePainter().Picture();
  TCustomForm* form = provider.ProviderForm();
  // nullptr tells callers to skip the animation: there is no painted frame cache or no form
  // window.
  if (cache == nullptr || cache->Width() == 0 || form == nullptr || !form->HandleAllocated()) return nullptr;
  std::unique_ptr<TBitmap> image = CopyAnimBitmap(*cache);
  const HDC dc = image->Canvas().Handle();
  const Integer cx = provider.ClientOffsetX(), cy = provider.ClientOffsetY();
  // The cache holds the frame and the client's background; the child controls go over it, each at
  // its place in the client area.
  for (int i = 0; i < form->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(form->Controls(i));
    if (child == nullptr || !child->Visible() || !child->HandleAllocated()) continue;
    // Each child paints through a DC whose origin is moved to its place in the image (frame offset
    // plus its position); RestoreDC undoes it before the next child.
    const int saved = SaveDC(dc);
    SetWindowOrgEx(dc, -(cx + child->Left()), -(cy + child->Top()), nullptr);
    PaintWindowImage(*image, child, child->Left(), child->Top(), nullptr);
    RestoreDC(dc, saved);
  }
  PaintControlImage(dc, form, true, TPoint{cx, cy});
  // With an extended border, only the client rectangle is made opaque and the border keeps its own
  // alpha; otherwise every pixel gets 255.
  if (provider.ExtBorder() != nullptr) {
    RECT client{};
    GetClientRect(form->Handle(), &client);
    SetImageAlpha(*image, TRect{cx, cy, cx + client.right, cy + client.bottom}, 255);
  } else {
    SetImageAlpha(*image, TRect{0, 0, image->Width(), image->Height()}, 255);
  }
  return image;
}

void StartFormShowAnimation(TsSkinProvider& provider, TskFormAnimState& state, Integer time, Byte finalAlpha,
                            TskAnimType mode) {
  auto* form = dynamic_cast<TForm*>(provider.ProviderForm());
  if (form == nullptr || !form->HandleAllocated()) return;
  const HWND window = form->Handle();
  // The frame picture is refreshed first, so the image shows the form's current look.
  provider.UpdateFramePicture();
  std::unique_ptr<TBitmap> image = FormAnimationImage(provider);
  if (!image) return;
  TskAnimationScope scope;
  TskBorderForm* border = provider.ExtBorder();
  const Integer steps = AnimStepCount(time);
  const TPoint position = FormImagePosition(provider);
  const TRect bounds{position.X, position.Y, position.X + image->Width(), position.Y + image->Height()};
  TskAnimTarget target = AnimTargetFor(border, bounds, Topmost(window));
  RunShowRounds(target.Window, AnimInsertAfter(window, window), *image, position, steps, finalAlpha, mode, false);

  const HWND anim = target.Window;
  // The animation window is pinned to the image position, with size and z-order unchanged, before
  // its final frame.
  SetWindowPos(anim, nullptr, position.X, position.Y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  // With zero steps no rounds ran, so no final frame is drawn.
  if (steps > 0) ShowAnimImage(anim, *image, finalAlpha, position);
  state.EndShowAnimation();
  // An alpha-blended form takes the final alpha so that it matches the last frame.
  if (form->AlphaBlend()) form->SetAlphaBlendValue(finalAlpha);
  // Inserting after the animation window puts the form just beneath it, so its repaint stays
  // hidden until PutBelow.
  SetWindowPos(window, anim, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  SendMessageW(window, WM_SETREDRAW, TRUE, 0);
  SkinSession().SetInAnimationProcess(false);
  {
    // The busy flag keeps this repaint from reaching the border window, which still shows the
    // picture.
    TBusyBorder busy(border);
    RedrawWindow(window, nullptr, nullptr, kRedrawForm);
  }
  image.reset();
  WaitForComposition(steps);
  PutBelow(anim, window);
  if (target.Border != nullptr) {
    // The border window gets its region back; with Aero blur it is shown again with the frame
    // cache at full alpha.
    RestoreBorderRegion(*border);
    TsSkinManager* manager = provider.SkinManager();
    TBitmap* cache = provider.FramePainter().Picture();
    if (manager != nullptr && manager->SkinData.AeroBlur && cache != nullptr) ShowAnimImage(anim, *cache, 255, position);
  }
  // Only a temporary animation form is destroyed here; the border window stays.
  target.Form.reset();
  if (provider.OnAfterAnimation) provider.OnAfterAnimation(aeShowing);
}

void CaptureDialogImage(IskAnimatedDialog& dialog, TBitmap& bitmap, bool wholeWindow) {
  const HWND window = dialog.OwnerWindow();
  if (window == nullptr) return;
  const TPoint offset = dialog.OwnerClientOffset();
  RECT client{};
  GetClientRect(window, &client);
  // area is the client rectangle placed at the frame offset in the image: offset (8,30) with a
  // 400x300 client gives (8,30,408,330).
  const TRect area{offset.X, offset.Y, offset.X + client.right, offset.Y + client.bottom};
  if (wholeWindow) {
    // The client pixels are copied from the window's whole-window DC, whose client part
    // ClientRectInWindow locates, and made opaque.
    const TRect inWindow = ClientRectInWindow(window);
    const TWindowDC sourceDC(window, TWindowDC::Whole);
    const HDC source = sourceDC.Handle();
    BitBlt(bitmap.Canvas().Handle(), offset.X, offset.Y, client.right, client.bottom, source, inWindow.Left, inWindow.Top,
           SRCCOPY);
    SetImageAlpha(bitmap, area, 255);
    return;
  }
  const HDC dc = bitmap.Canvas().Handle();
  const int saved = SaveDC(dc);
  // The children print into the image clipped to the client area; RestoreDC removes the clip
  // again.
  IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
  dialog.PrintDialogChildren(dc, offset, TPoint{client.right, client.bottom});
  RestoreDC(dc, saved);
  if (dialog.DialogBorderForm() != nullptr)
    SetImageAlpha(bitmap, area, 255);
  else
    SetImageAlpha(bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()}, 255);
}

void AnimShowDialog(IskAnimatedDialog& dialog, Integer time, Byte finalAlpha, TskAnimType mode) {
  const HWND window = dialog.OwnerWindow();
  TsCommonData* data = dialog.OwnerSkinData();
  TBitmap* cache = data != nullptr ? data->CacheBitmap.get() : nullptr;
  // A dialog animates from its skin cache; without a window or a painted cache nothing happens.
  if (window == nullptr || cache == nullptr || cache->Width() == 0) return;
  std::unique_ptr<TBitmap> image = CopyAnimBitmap(*cache);
  CaptureDialogImage(dialog, *image, false);
  TskAnimationScope scope;
  TskBorderForm* border = dialog.DialogBorderForm();
  const Integer steps = AnimStepCount(time);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  const TPoint offset = dialog.OwnerClientOffset();
  // The image's screen top-left is the client origin minus the frame offset: a client at (200,150)
  // with offset (8,30) gives (192,120).
  const TPoint position{client.x - offset.X, client.y - offset.Y};
  const TRect bounds{position.X, position.Y, position.X + image->Width(), position.Y + image->Height()};
  TskAnimTarget target = AnimTargetFor(border, bounds, Topmost(window));
  RunShowRounds(target.Window, AnimInsertAfter(window, window), *image, position, steps, finalAlpha, mode, true);

  const HWND anim = target.Window;
  SetWindowRgn(anim, nullptr, FALSE);
  if (steps > 0) ShowAnimImage(anim, *image, finalAlpha, position);
  SendMessageW(window, WM_SETREDRAW, TRUE, 0);
  SkinSession().SetInAnimationProcess(false);
  // With the border window, the dialog repaints under the busy guard without erasing, then the
  // border gets its region back and shows the cache opaque. Otherwise a full repaint with erase is
  // done.
  if (target.Border != nullptr) {
    {
      TBusyBorder busy(border);
      RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    }
    RestoreBorderRegion(*border);
    ShowAnimImage(anim, *cache, 255, position);
  } else {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  }
  WaitForComposition(steps);
  // Only after the wait does the animation window go below the dialog, uncovering it.
  PutBelow(anim, window);
  image.reset();
  target.Form.reset();
}

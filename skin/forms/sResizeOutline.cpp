/*
 * Runs the process's single outline drag. Start opens the desktop window's DC with an inverting
 * pen and draws the form's bounds, and Draw moves the outline with the mouse. End erases the
 * outline, restores and releases the DC, and then applies the last rectangle. Cancel between Start
 * and End only keeps a size change from being applied.
 */
#include "skin/forms/sResizeOutline.h"

#include <algorithm>

#include "vcl/gui/Form.h"

TskResizeOutline& ResizeOutline() {
  // A function-local static, created on first use and shared by every caller.
  static TskResizeOutline outline;
  return outline;
}

void TskResizeOutline::Invert(const TRect& r) const {
  if (dc_ == nullptr) return;
  const POINT points[5] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1},
                           {r.Left, r.Top}};
  Polyline(dc_, points, 5);
}

void TskResizeOutline::MoveTo(const TRect& r) {
  // The old outline is inverted again to erase it before the new one is drawn. drawn_ keeps the
  // first MoveTo from inverting a rect that was never drawn.
  if (drawn_) Invert(rect_);
  rect_ = r;
  Invert(rect_);
  drawn_ = true;
}

void TskResizeOutline::Start(TCustomForm& form, Integer x, Integer y, bool moving, Integer direction) {
  if (running_) return;
  *this = TskResizeOutline{};  // a cancel asked while no drag ran is forgotten
  running_ = true;
  moving_ = moving;
  // Codes outside the sizing range keep the default bottom-right corner.
  if (direction >= HTLEFT && direction <= HTBOTTOMRIGHT) direction_ = direction;
  desktop_ = GetDesktopWindow();
  dc_ = GetWindowDC(desktop_);
  if (dc_ != nullptr) {
    // The DC's state is saved so End can restore the raster operation before releasing the DC.
    savedDC_ = SaveDC(dc_);
    SetROP2(dc_, R2_NOT);
  }
  const TRect bounds{form.Left(), form.Top(), form.Left() + form.Width(), form.Top() + form.Height()};
  if (moving) {
    offset_ = TPoint{x - bounds.Left, y - bounds.Top};
  } else {
    minWidth_ = form.Constraints().MinWidth();
    minHeight_ = form.Constraints().MinHeight();
  }
  MoveTo(bounds);
}

void TskResizeOutline::Draw(Integer x, Integer y) {
  if (!running_) return;
  if (moving_) {
    const Integer left = x - offset_.X, top = y - offset_.Y;
    MoveTo(TRect{left, top, left + rect_.Width(), top + rect_.Height()});
    return;
  }
  // An edge dragged past the opposite one still leaves the smallest allowed form.
  const Integer d = direction_;
  // Example: minWidth_ 200 with the left edge at 100; dragging the right edge to x 250 gives Right
  // 300.
  const Integer minWidth = std::max<Integer>(minWidth_, 1), minHeight = std::max<Integer>(minHeight_, 1);
  TRect r = rect_;
  if (d == HTRIGHT || d == HTTOPRIGHT || d == HTBOTTOMRIGHT) r.Right = std::max<Integer>(x, r.Left + minWidth);
  if (d == HTLEFT || d == HTTOPLEFT || d == HTBOTTOMLEFT) r.Left = std::min<Integer>(x, r.Right - minWidth);
  if (d == HTBOTTOM || d == HTBOTTOMLEFT || d == HTBOTTOMRIGHT) r.Bottom = std::max<Integer>(y, r.Top + minHeight);
  if (d == HTTOP || d == HTTOPLEFT || d == HTTOPRIGHT) r.Top = std::min<Integer>(y, r.Bottom - minHeight);
  MoveTo(r);
}

void TskResizeOutline::End(TCustomForm* form) {
  if (!running_) return;
  ReleaseCapture();
  if (drawn_) Invert(rect_);
  if (dc_ != nullptr) {
    RestoreDC(dc_, savedDC_);
    ReleaseDC(desktop_, dc_);
  }
  // The state is copied and reset before the form is touched, so the drag no longer counts as
  // running while the form moves or resizes.
  const TskResizeOutline done = *this;
  *this = TskResizeOutline{};
  if (form == nullptr || !form->HandleAllocated()) return;
  const TRect& r = done.rect_;
  if (done.moving_) {
    MoveWindow(form->Handle(), r.Left, r.Top, r.Width(), r.Height(), TRUE);
  } else if (!done.cancelled_) {
    form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

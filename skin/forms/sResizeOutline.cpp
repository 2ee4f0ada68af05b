#include "skin/forms/sResizeOutline.h"

#include <algorithm>

#include "vcl/gui/Form.h"

TskResizeOutline& ResizeOutline() {
  static TskResizeOutline outline;
  return outline;
}

void TskResizeOutline::Invert(const TRect& r) const {
  if (dc_ == nullptr) return;
  const POINT points[5] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1},
                           {r.Left, r.Top}};
  Polyline(dc_, points, 5);
}

void TskResizeOutline::Show(const TRect& r) {
  if (drawn_) Invert(last_);
  Invert(r);
  last_ = r;
  drawn_ = true;
}

void TskResizeOutline::Reset() { *this = TskResizeOutline{}; }

void TskResizeOutline::Start(TCustomForm& form, Integer x, Integer y, bool moving, Integer direction) {
  if (running_) return;
  Reset();
  running_ = true;
  moving_ = moving;
  if (direction >= HTLEFT && direction <= HTBOTTOMRIGHT) direction_ = direction;
  desktop_ = GetDesktopWindow();
  dc_ = GetWindowDC(desktop_);
  if (dc_ != nullptr) {
    savedDC_ = SaveDC(dc_);
    SetROP2(dc_, R2_NOT);
  }
  left_ = form.Left();
  top_ = form.Top();
  width_ = form.Width();
  height_ = form.Height();
  if (moving) {
    offset_ = TPoint{x - left_, y - top_};
    Show(TRect{left_, top_, left_ + width_, top_ + height_});
    return;
  }
  minWidth_ = form.Constraints().MinWidth();
  minHeight_ = form.Constraints().MinHeight();
  right_ = left_ + width_;
  bottom_ = top_ + height_;
  Show(TRect{left_, top_, right_, bottom_});
}

void TskResizeOutline::Draw(Integer x, Integer y) {
  if (!running_) return;
  if (moving_) {
    left_ = x - offset_.X;
    top_ = y - offset_.Y;
    Show(TRect{left_, top_, left_ + width_, top_ + height_});
    return;
  }
  // An edge dragged past the opposite one still leaves the smallest allowed form.
  const Integer d = direction_;
  const Integer minWidth = std::max<Integer>(minWidth_, 1), minHeight = std::max<Integer>(minHeight_, 1);
  if (d == HTRIGHT || d == HTTOPRIGHT || d == HTBOTTOMRIGHT) right_ = std::max<Integer>(x, left_ + minWidth);
  if (d == HTLEFT || d == HTTOPLEFT || d == HTBOTTOMLEFT) left_ = std::min<Integer>(x, right_ - minWidth);
  if (d == HTBOTTOM || d == HTBOTTOMLEFT || d == HTBOTTOMRIGHT) bottom_ = std::max<Integer>(y, top_ + minHeight);
  if (d == HTTOP || d == HTTOPLEFT || d == HTTOPRIGHT) top_ = std::min<Integer>(y, bottom_ - minHeight);
  Show(TRect{left_, top_, right_, bottom_});
}

void TskResizeOutline::End(TCustomForm* form) {
  if (!running_) return;
  ReleaseCapture();
  running_ = false;
  if (drawn_) Invert(last_);
  if (dc_ != nullptr) {
    RestoreDC(dc_, savedDC_);
    ReleaseDC(desktop_, dc_);
  }
  const TskResizeOutline done = *this;
  Reset();
  if (form == nullptr || !form->HandleAllocated()) return;
  if (done.moving_) {
    MoveWindow(form->Handle(), done.left_, done.top_, done.width_, done.height_, TRUE);
  } else if (!done.cancelled_) {
    form->SetBounds(done.left_, done.top_, done.right_ - done.left_, done.bottom_ - done.top_);
  }
}

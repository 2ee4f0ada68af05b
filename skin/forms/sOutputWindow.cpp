/*
 * Covers a control with a window that leaves what was under it on the screen, and keeps a screen
 * capture of the control's area. CoverControl captures the area, makes one shared cover the first
 * time and places it over the control. CoverWindow and CoverCapture hand both out, and FreeCover
 * frees both.
 */
#include "skin/forms/sOutputWindow.h"

#include <memory>

#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sBorderForm.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

namespace {

TOutputWindow* gCover = nullptr;
std::unique_ptr<TBitmap>& Capture() {
  static std::unique_ptr<TBitmap> capture;
  return capture;
}

// The default cover painter copies the frame to the window's whole DC from its top-left corner.
// GdiFlush first lets pending drawing on the frame finish.
void PaintOnWindow(HWND cover, TBitmap& frame, Integer) {
  const TWindowDC windowDC(cover, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  GdiFlush();
  BitBlt(dc, 0, 0, frame.Width(), frame.Height(), frame.Canvas().Handle(), 0, 0, SRCCOPY);
}

// A windowed control with a handle gives its window rectangle, frame included. Any other control
// gives its client origin on screen plus its size.
TRect ScreenRectOf(TControl* control) {
  if (auto* windowed = dynamic_cast<TWinControl*>(control); windowed != nullptr && windowed->HandleAllocated()) {
    RECT r{};
    GetWindowRect(windowed->Handle(), &r);
    return TRect{r.left, r.top, r.right, r.bottom};
  }
  const TPoint origin = control->ClientToScreen(TPoint{0, 0});
  return TRect{origin.X, origin.Y, origin.X + control->Width(), origin.Y + control->Height()};
}

}  // namespace

TskCoverPaint CoverPaintProc = PaintOnWindow;

TOutputWindow::TOutputWindow(TComponent* owner) : TCustomControl(owner) {
  SetVisible(false);
  SetCaption("skOutputWindow");
  SetColor(0xFF00FF);
  SetTag(kSkinOwnWindowTag);
}

TOutputWindow::~TOutputWindow() {
  if (gCover == this) gCover = nullptr;
}

void TOutputWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // A cover with a parent keeps the inherited child window. Only a parentless one becomes a popup
  // owned by the application window, topmost when its owner is.
  if (Parent() != nullptr || ParentWindow() != nullptr) return;
  params.Style = WS_POPUP;
  params.WndParent = Application != nullptr ? Application->Handle() : nullptr;
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  if (owner != nullptr && owner->HandleAllocated() && (GetWindowLongPtrW(owner->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
    params.ExStyle |= WS_EX_TOPMOST;
}

void TOutputWindow::WndProc(TMessage& message) {
  if (AnswerEraseAndFramePaint(message)) return;
  switch (message.Msg) {
    case WM_PAINT: {
      // Whatever lies under the cover stays on the screen: validate without painting.
      ValidateRect(Handle(), nullptr);
      message.Result = 0;
      return;
    }
    default:
      TCustomControl::WndProc(message);
  }
}

void CoverControl(TControl* control) {
  if (control == nullptr) return;
  const TRect r = ScreenRectOf(control);
  // Made once, with the first control's size, and kept until FreeCover. For example, a control at
  // (100,50)-(300,150) gets the 200×100 screen pixels from (100,50).
  if (!Capture()) Capture() = NewAnimBitmap(r.Width(), r.Height());
  const TWindowDC screenDC(nullptr);
  const HDC screen = screenDC.Handle();
  BitBlt(Capture()->Canvas().Handle(), 0, 0, r.Width(), r.Height(), screen, r.Left, r.Top, SRCCOPY);
  if (gCover == nullptr) gCover = New<TOutputWindow>(control);
  if (TWinControl* parent = control->Parent()) {
    gCover->SetParent(parent);
    gCover->SetBounds(control->Left(), control->Top(), control->Width(), control->Height());
    const HWND cover = gCover->Handle();
    auto* windowed = dynamic_cast<TWinControl*>(control);
    // Right above the control among its siblings.
    HWND above = HWND_TOP;
    if (windowed != nullptr && windowed->HandleAllocated()) {
      // The previous window in Z order lies just above the control, so inserting after it lands
      // the cover directly above the control. With no such window the cover goes to the top.
      const HWND previous = GetWindow(windowed->Handle(), GW_HWNDPREV);
      if (previous != nullptr && previous != cover) above = previous;
    }
    SetWindowPos(cover, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(cover, SW_SHOWNA);
    return;
  }
  // Without a parent the cover is moved onto the control's screen rectangle and shown without
  // activation.
  const HWND cover = gCover->Handle();
  SetWindowPos(cover, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

TOutputWindow* CoverWindow() { return gCover; }
TBitmap* CoverCapture() { return Capture().get(); }

void FreeCover() {
  delete gCover;  // the destructor forgets it
  gCover = nullptr;
  Capture().reset();
}

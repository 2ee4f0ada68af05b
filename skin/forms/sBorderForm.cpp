/*
 * A separate layered tool window, owned by the form, draws the skinned frame and shadow around the
 * form and passes its mouse input back to the form. TskBorderForm knows the form only through
 * IskBorderOwner: geometry, cached picture, state word, hit codes and hot button. UpdateExBorders
 * creates the window lazily and places it by the form. It shows the cached picture with
 * UpdateLayeredWindow and sets a region that usually cuts out the client area. WndProc routes
 * messages through a table: non-client presses go to the form with the form's own hit code, and
 * presses in the shadow fall through a one-pixel hole that the next hit test closes. Busy stops
 * repainting while an update runs and while a hide picture must stay.
 */
#include "skin/forms/sBorderForm.h"

#include <windowsx.h>

#include <algorithm>

#include "skin/forms/sCommonData.h"
#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sMessageRoute.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sTitleModel.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/FlagHold.h"

namespace {

// The border window never takes activation, shows per-pixel alpha, and stays off the taskbar.
constexpr LONG_PTR kBorderExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
constexpr Integer kOnFrame = 19;  // HTBORDER's neighbour: lets the window take non-client mouse messages

// The default work-area source asks the monitor nearest the window; if that fails, it returns an
// empty rect.
TRect DefaultWorkArea(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info) == FALSE) return TRect{};
  return TRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

// A button of the title that the border window shows (the MDI child's buttons lie in no border window).
bool IsTitleButtonCode(Integer code) {
  const TskHitCode hit(code);
  return hit.IsSysButton() || hit.IsUserButton() || hit.IsTitleItem();
}

// A code with no cursor here gets nullptr, and OnSetCursor then leaves the message to default
// handling.
LPCWSTR CursorOfCode(Integer code) {
  switch (code) {
    case HTCAPTION:
    case HTMENU: return IDC_ARROW;
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return nullptr;
  }
}

// XOR with a hole that lies inside the outer rect leaves a ring. A whole 400×300 window with hole
// (8,31,392,292) keeps only the frame around the client. The caller owns the returned region.
HRGN RegionOf(const TskBorderRegionShape& shape, Integer width, Integer height) {
  const TRect outer = shape.Whole ? TRect{0, 0, width, height} : shape.Outer;
  HRGN region = CreateRectRgn(outer.Left, outer.Top, outer.Right, outer.Bottom);
  if (!shape.Hole.IsEmpty()) {
    HRGN hole = CreateRectRgn(shape.Hole.Left, shape.Hole.Top, shape.Hole.Right, shape.Hole.Bottom);
    CombineRgn(region, region, hole, RGN_XOR);
    DeleteObject(hole);
  }
  return region;
}

}  // namespace

// DoubleClick and SnapPosition take the work area from this pointer, so it can be replaced.
TskWorkAreaSource BorderWorkAreaSource = DefaultWorkArea;

// A form that cannot be sized gets frameCode unchanged: no window, maximized, no thick frame, or
// an empty rect. Otherwise the point is clamped onto the form, and the form's own WM_NCHITTEST
// answer wins when it is a sizing code. For a form at (100,100,500,400), the point (95,250) is
// asked at (100,250).
Integer OwnerFrameHitAt(HWND owner, TPoint screen, Integer frameCode) {
  RECT r{};
  if (owner == nullptr || IsZoomed(owner) != FALSE || (GetWindowLongPtrW(owner, GWL_STYLE) & WS_THICKFRAME) == 0 ||
      GetWindowRect(owner, &r) == FALSE || r.right <= r.left || r.bottom <= r.top)
    return frameCode;
  const bool onOwner = screen.X >= r.left && screen.X < r.right && screen.Y >= r.top && screen.Y < r.bottom;
  // A point off the form keeps frameCode unless that code is itself a sizing code.
  if (!onOwner && !TskHitCode(frameCode).IsSizing()) return frameCode;
  const TPoint nearest{std::clamp<Integer>(screen.X, r.left, r.right - 1), std::clamp<Integer>(screen.Y, r.top, r.bottom - 1)};
  const auto own = static_cast<Integer>(SendMessageW(owner, WM_NCHITTEST, 0, PackScreenPoint(nearest)));
  return TskHitCode(own).IsSizing() ? own : frameCode;
}

// The window is created at once, and CreateBorderWnd reads owner_ without a check, so a null owner
// must not reach the constructor.
TskBorderForm::TskBorderForm(IskBorderOwner* owner) : owner_(owner) { CreateBorderWnd(); }

// The owner's button effects are freed first, while the window still exists.
TskBorderForm::~TskBorderForm() {
  if (owner_ != nullptr) owner_->FreeOwnerButtonEffects();
  FreeBorderWnd();
}

// Nearly every method returns early when this is null: there is no window, or it has no handle
// yet.
HWND TskBorderForm::BorderHandle() const {
  return borderWnd_ != nullptr && borderWnd_->HandleAllocated() ? borderWnd_->Handle() : nullptr;
}

// Nothing happens when a window already exists or the owner has no window yet, so repeated calls
// are harmless. The form's own window procedure is kept in savedWindowProc_ for default handling
// and for restoring later.
void TskBorderForm::CreateBorderWnd() {
  if (borderWnd_ != nullptr) return;
  const HWND ownerWindow = owner_->OwnerWindow();
  if (ownerWindow == nullptr) return;
  borderWnd_ = New<TForm>(nullptr);
  borderWnd_->SetTag(kSkinOwnWindowTag);
  borderWnd_->SetBorderStyle(bsNone);
  savedWindowProc_ = borderWnd_->WindowProc();
  borderWnd_->SetWindowProc(TWndMethod(this, &TskBorderForm::WndProc));
  const HWND window = borderWnd_->Handle();
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | kBorderExStyle);
  // The owner is pointer-sized: a 32-bit setter would cut a 64-bit handle.
  previousOwner_ = reinterpret_cast<HWND>(SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerWindow)));
}

// The member is cleared before anything else, so calls made during destruction see no window. The
// original procedure is put back before deletion, so late messages do not reach this object.
void TskBorderForm::FreeBorderWnd() {
  if (borderWnd_ == nullptr) return;
  TForm* form = borderWnd_;
  borderWnd_ = nullptr;
  if (savedWindowProc_) form->SetWindowProc(savedWindowProc_);
  savedWindowProc_ = TWndMethod();
  delete form;
}

// The window is handed to the caller undestroyed, with its original procedure and owner restored.
TForm* TskBorderForm::ReleaseBorderWnd() {
  if (borderWnd_ == nullptr) return nullptr;
  TForm* form = borderWnd_;
  borderWnd_ = nullptr;
  if (savedWindowProc_) form->SetWindowProc(savedWindowProc_);
  savedWindowProc_ = TWndMethod();
  if (form->HandleAllocated())
    SetWindowLongPtrW(form->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(previousOwner_));
  return form;
}

// Each call builds a new region; the caller owns it.
HRGN TskBorderForm::FormRegion() const {
  if (BorderHandle() == nullptr) return nullptr;
  const TskBorderGeometry g = owner_->OwnerGeometry();
  return RegionOf(BorderRegionShape(g, owner_->OwnerSideOffset(), !HasClientHole()), g.Width, g.Height);
}

// This gives the region for a size not yet applied. Width 400 with dx 20 becomes 420, and the form
// and client rects grow on their right by the same 20.
void TskBorderForm::SetRegionForSize(Integer dx, Integer dy) {
  if (BorderHandle() == nullptr) return;
  TskBorderGeometry g = owner_->OwnerGeometry();
  g.Width += dx;
  g.Height += dy;
  g.FormRect.Right += dx;
  g.FormRect.Bottom += dy;
  g.Client.Right += dx;
  g.Client.Bottom += dy;
  HRGN region = RegionOf(BorderRegionShape(g, owner_->OwnerSideOffset(), !HasClientHole()), g.Width, g.Height);
  // SetWindowRgn takes the region only when it succeeds, so a failed call leaves it to be deleted
  // here.
  if (SetWindowRgn(BorderHandle(), region, FALSE) == 0) DeleteObject(region);
}

void TskBorderForm::SetRegion() {
  if (HRGN region = FormRegion()) {
    if (SetWindowRgn(BorderHandle(), region, FALSE) == 0) DeleteObject(region);
  }
}

// The hole is computed exactly as in the region, so the cleared pixels match what the region cuts
// out.
void TskBorderForm::ClearPictureOverClient(TBitmap& picture) const {
  const TskBorderGeometry g = owner_->OwnerGeometry();
  const TskBorderRegionShape shape = BorderRegionShape(g, owner_->OwnerSideOffset(), !HasClientHole());
  if (shape.Hole.IsEmpty()) return;
  GdiFlush();
  // Only the alpha: the colours stay for the child controls that take their background from the picture.
  SetBitmapRectAlpha(PixelViewOf(picture), shape.Hole, 0, false);
}

// Blur is turned off unless both the manager's effects and the skin allow it.
void TskBorderForm::UpdateBlurBehind(TBitmap& picture) const {
  TsCommonData* data = owner_->OwnerSkinData();
  TsSkinManager* manager = data != nullptr ? data->GetSkinManager() : nullptr;
  const HWND window = BorderHandle();
  if (manager == nullptr || !manager->Effects().AllowAeroBluring || !manager->SkinData.AeroBlur) {
    EnableBlurBehind(window, false);
    return;
  }
  // The frame grown by a pixel, less the pure black pixels of its corners (what the skin leaves out
  // of its rounded corners).
  const TskBorderGeometry g = owner_->OwnerGeometry();
  // The rect inside the shadow, grown by 1: with a 10-pixel shadow on a 400-wide picture, x runs
  // from 9 to 391.
  const TRect frame{g.Shadow.Left - 1, g.Shadow.Top - 1, g.Width - g.Shadow.Right + 1, g.Height - g.Shadow.Bottom + 1};
  HRGN region = CreateRectRgn(frame.Left, frame.Top, frame.Right, frame.Bottom);
  // ExtShadow is the size of each corner square that is searched. The squares are clipped to the
  // picture, and pixels with zero RGB are removed one at a time.
  const Integer side = manager->SkinData.ExtShadow;
  if (side > 0) {
    GdiFlush();
    const TsPixelView view = PixelViewOf(picture);
    HRGN pixel = CreateRectRgn(0, 0, 0, 0);
    const TPoint corners[] = {{frame.Left, frame.Top}, {frame.Right - side, frame.Top},
                              {frame.Left, frame.Bottom - side}, {frame.Right - side, frame.Bottom - side}};
    for (const TPoint& c : corners)
      for (Integer y = std::max<Integer>(c.Y, 0); y < std::min(c.Y + side, view.Height); ++y)
        for (Integer x = std::max<Integer>(c.X, 0); x < std::min(c.X + side, view.Width); ++x)
          if ((view.Row(y)[x] & 0x00FFFFFFu) == 0) {
            SetRectRgn(pixel, x, y, x + 1, y + 1);
            CombineRgn(region, region, pixel, RGN_DIFF);
          }
    DeleteObject(pixel);
  }
  EnableBlurBehind(window, true, region);
  DeleteObject(region);
}

// While the form moves blended, minimizes or animates, the region covers the whole window and no
// client hole is cut.
bool TskBorderForm::HasClientHole() const {
  using enum TskFormState;
  return !owner_->OwnerStateWord().HasAny({BlendMoving, Minimizing, Animating, AnimHiding});
}

// This undoes a LetMouseThrough hole, at most once per hole.
void TskBorderForm::RestoreRegion() {
  if (!restoreRegion_) return;
  restoreRegion_ = false;
  SetRegion();
}

// The steps run in order: bail out when busy or terminating, check the owner, repaint the cached
// frame if needed, place the window, then update blur, clear alpha over the client, show the
// picture and set the region.
void TskBorderForm::UpdateExBorders(bool repaint, Byte alpha) {
  if (Busy || (Application != nullptr && Application->Terminated())) return;
  const HWND ownerWindow = owner_->OwnerWindow();
  TsCommonData* data = owner_->OwnerSkinData();
  RECT ownerRect{};
  if (ownerWindow == nullptr || data == nullptr || GetWindowRect(ownerWindow, &ownerRect) == FALSE) return;
  if ((data->StateBits & (ssPrinting | ssInUpdate)) != 0) return;
  const TskFormStateFlags state = owner_->OwnerStateWord();
  // A hidden form with no state bits, or only NcActivating, loses its border window. Its
  // background is marked dirty, so the next call repaints the frame first.
  if (IsWindowVisible(ownerWindow) == FALSE && (state.Empty() || state == TskFormState::NcActivating)) {
    FreeBorderWnd();
    data->BackgroundDirty = true;
    return;
  }
  if (borderWnd_ == nullptr) CreateBorderWnd();
  const HWND window = BorderHandle();
  if (window == nullptr) return;
  const TFlagHold busy(Busy);

  if (data->BackgroundDirty || owner_->OwnerPicture() == nullptr) {
    owner_->RepaintOwnerFrame();
    repaint = true;
  }
  TBitmap* cache = owner_->OwnerPicture();
  const bool topmost = (GetWindowLongPtrW(ownerWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  // Right behind the owner, or topmost beside a topmost owner.
  const HWND insertAfter = topmost ? HWND_TOPMOST : ownerWindow;

  POINT client{0, 0};
  ClientToScreen(ownerWindow, &client);
  const TPoint offset = owner_->OwnerClientOffset();
  // The window's top-left is the client origin less the owner's client offset: client (120,160)
  // with offset (8,31) puts it at (112,129).
  POINT position{client.x - offset.X, client.y - offset.Y};
  RECT bounds{};
  GetWindowRect(window, &bounds);
  // The window is resized only when its size differs from the picture's.
  const bool sized = cache != nullptr && (bounds.right - bounds.left != cache->Width() || bounds.bottom - bounds.top != cache->Height());
  UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  // A picture of the same size need not size the window again (sizing runs the window's size handling).
  if (!sized) flags |= SWP_NOSIZE;
  if (!repaint) flags |= SWP_NOREDRAW;

  const TUpdateLayeredWindow updateLayered = UpdateLayeredWindowFunction();
  // Without layered drawing, a picture, or while passing through, the window is only moved and
  // reordered.
  if (updateLayered == nullptr || cache == nullptr || cache->Width() == 0 || passingThrough_) {
    SetWindowPos(window, insertAfter, position.x, position.y, 0, 0, flags | SWP_NOSIZE);
    return;
  }
  SIZE size{cache->Width(), cache->Height()};
  SetWindowPos(window, insertAfter, position.x, position.y, size.cx, size.cy, flags | SWP_NOREDRAW);
  UpdateBlurBehind(*cache);
  if (state.Has(TskFormState::BlendMoving)) SetRegion();
  ClearPictureOverClient(*cache);
  ShowPicture(*cache, position, alpha);
  // Blend on moving alone (the scroll set-up bit above the word's low half aside) keeps the region.
  if ((state.Bits() & 0xFFFF) != TskFormStateFlags(TskFormState::BlendMoving).Bits()) SetRegion();
  // An already visible window is only put back behind the owner.
  if (IsWindowVisible(window) != FALSE) {
    SetWindowPos(window, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    return;
  }
  // The form's own frame must not flash before the border window shows it.
  const LONG_PTR style = GetWindowLongPtrW(ownerWindow, GWL_STYLE);
  // With alpha 0, WS_VISIBLE is cleared briefly while the border shows, then set again.
  const bool hideOwner = alpha == 0 && (style & WS_VISIBLE) != 0;
  if (hideOwner) SetWindowLongPtrW(ownerWindow, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VISIBLE));
  SetWindowPos(window, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (hideOwner) SetWindowLongPtrW(ownerWindow, GWL_STYLE, GetWindowLongPtrW(ownerWindow, GWL_STYLE) | WS_VISIBLE);
}

// Returns false only when there is no layered-window function or no window. The owner maps `alpha`
// through OwnerAlpha, and the picture is drawn from its own top-left at `position`.
bool TskBorderForm::ShowPicture(TBitmap& picture, POINT position, Byte alpha) {
  const TUpdateLayeredWindow updateLayered = UpdateLayeredWindowFunction();
  const HWND window = BorderHandle();
  if (updateLayered == nullptr || window == nullptr) return false;
  SIZE size{picture.Width(), picture.Height()};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, owner_->OwnerAlpha(alpha), AC_SRC_ALPHA};
  // The picture's own canvas is the source: its bitmap cannot be selected into a second DC.
  GdiFlush();
  const TWindowDC screenDC(nullptr);
  const HDC screen = screenDC.Handle();
  updateLayered(window, screen, &position, &size, picture.Canvas().Handle(), &source, 0, &blend, ULW_ALPHA);
  return true;
}

// The picture is the skin data's cache bitmap, or null when the owner has no skin data.
TBitmap* IskBorderOwner::OwnerPicture() const {
  const TsCommonData* data = OwnerSkinData();
  return data != nullptr ? data->CacheBitmap.get() : nullptr;
}

// The picture stays where the window already is, at full alpha and on top. Busy set here makes
// UpdateExBorders return early until a non-client press clears it.
void TskBorderForm::ShowHidePicture() {
  TBitmap* picture = owner_->OwnerPicture();
  const HWND window = BorderHandle();
  if (picture == nullptr || picture->Width() == 0 || window == nullptr) return;
  Busy = true;  // the animation's picture stays until the form shows again
  RECT r{};
  GetWindowRect(window, &r);
  if (!ShowPicture(*picture, POINT{r.left, r.top}, 255)) return;
  SetRegion();
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER |
                   SWP_NOSENDCHANGING);
}

// This turns screen coordinates into coordinates relative to the border window's top-left.
TPoint TskBorderForm::BorderPoint(TPoint screen) const {
  RECT r{};
  GetWindowRect(BorderHandle(), &r);
  return TPoint{screen.X - r.left, screen.Y - r.top};
}

// Returns bhNone until both windows exist; otherwise the owner decides from the screen and border
// points.
Integer TskBorderForm::HitTest(TPoint screen) {
  if (owner_->OwnerWindow() == nullptr || BorderHandle() == nullptr) return bhNone;
  return owner_->OwnerHitAt(screen, BorderPoint(screen));
}

// XOR flips the single pixel at p. A pixel inside the region is removed, so the next mouse message
// there goes to the window below. restoreRegion_ has the next hit test rebuild the full region.
void TskBorderForm::LetMouseThrough(TPoint p) {
  HRGN region = FormRegion();
  if (region == nullptr) return;
  HRGN pixel = CreateRectRgn(p.X, p.Y, p.X + 1, p.Y + 1);
  CombineRgn(region, region, pixel, RGN_XOR);
  DeleteObject(pixel);
  if (SetWindowRgn(BorderHandle(), region, FALSE) == 0) DeleteObject(region);
  restoreRegion_ = true;
}

// On the caption, this maximizes or restores, and only with a maximize box. On the system-menu
// area it closes the form, and title items get their own handler. Edges stretch the form to the
// work area along one axis and back, and corners start a sizing press.
void TskBorderForm::DoubleClick(Integer code, TPoint screen) {
  const HWND ownerWindow = owner_->OwnerWindow();
  if (ownerWindow == nullptr) return;
  const LONG_PTR style = GetWindowLongPtrW(ownerWindow, GWL_STYLE);
  switch (code) {
    case HTCAPTION: {
      if ((style & WS_MAXIMIZEBOX) == 0) return;
      const bool restore = IsZoomed(ownerWindow) != FALSE || IsIconic(ownerWindow) != FALSE;
      SendMessageW(ownerWindow, WM_SYSCOMMAND, restore ? SC_RESTORE : SC_MAXIMIZE, 0);
      return;
    }
    case HTSYSMENU: SendMessageW(ownerWindow, WM_SYSCOMMAND, SC_CLOSE, 0); return;
    default:
      if (IsTitleItemCode(code)) {
        owner_->OwnerTitleItemDblClick(code);
        return;
      }
      break;
  }
  const bool horizontal = code == HTLEFT || code == HTRIGHT;
  const bool vertical = code == HTTOP || code == HTBOTTOM;
  if ((style & WS_THICKFRAME) == 0 || IsZoomed(ownerWindow) != FALSE) return;
  if (!horizontal && !vertical) {
    // A corner's second press is a press: right after a sizing drag it starts the next one.
    if (TskHitCode(code).IsSizing()) SendMessageW(ownerWindow, WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), PackScreenPoint(screen));
    return;
  }
  RECT r{};
  GetWindowRect(ownerWindow, &r);
  TskFormStateFlags state = owner_->OwnerStateWord();
  const TskFormState bit = horizontal ? TskFormState::WidthStretched : TskFormState::HeightStretched;
  const Integer side = owner_->OwnerSideOffset();
  TRect target{r.left, r.top, r.right, r.bottom};
  // Each axis toggles on its own: a second double-click on a side edge gives back the left and
  // right kept in stretchedSaved_.
  if (state.Has(bit)) {
    // Back to the remembered place along that axis.
    if (horizontal) target.Left = stretchedSaved_.Left, target.Right = stretchedSaved_.Right;
    else target.Top = stretchedSaved_.Top, target.Bottom = stretchedSaved_.Bottom;
    state.Exclude(bit);
  } else {
    const TRect work = BorderWorkAreaSource(ownerWindow);
    if (horizontal) {
      stretchedSaved_.Left = r.left, stretchedSaved_.Right = r.right;
      // StretchSpan fits the form's span to the work area, less the side offsets; the vertical
      // span uses the owner's top offset.
      const TskSpan span = StretchSpan(work.Left, work.Width(), side, side);
      target.Left = span.Start, target.Right = span.Start + span.Size;
    } else {
      stretchedSaved_.Top = r.top, stretchedSaved_.Bottom = r.bottom;
      const TskSpan span = StretchSpan(work.Top, work.Height(), owner_->OwnerTopOffset(), side);
      target.Top = span.Start, target.Bottom = span.Start + span.Size;
    }
    state.Include(bit);
  }
  // The stretch bits are set once the form has its new bounds: a move of a stretched form gives its
  // bounds back (the form's position message), and the stretch itself is no such move.
  constexpr TskFormStateFlags kStretched{TskFormState::WidthStretched, TskFormState::HeightStretched};
  owner_->SetOwnerStateWord(TskFormStateFlags(state).Exclude(kStretched));
  SetWindowPos(ownerWindow, nullptr, target.Left, target.Top, target.Width(), target.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  owner_->SetOwnerStateWord(owner_->OwnerStateWord().Include(state.Only(kStretched)));
}

// Only moves are snapped, and only with a positive buffer on a form that is not maximized. The
// margins are the invisible shadow, so the visible frame is what snaps: a 420-wide window showing
// columns 10 to 410 has 10-pixel margins on both sides.
void TskBorderForm::SnapPosition(WINDOWPOS& pos) {
  const Integer buffer = owner_->OwnerSnapBuffer();
  const HWND ownerWindow = owner_->OwnerWindow();
  if (buffer <= 0 || (pos.flags & SWP_NOMOVE) != 0 || IsZoomed(ownerWindow) != FALSE) return;
  const TskBorderGeometry g = owner_->OwnerGeometry();
  const TRect visible = BorderVisibleRect(g);
  const TRect margins{visible.Left, visible.Top, g.Width - visible.Right, g.Height - visible.Bottom};
  const TPoint p = SnapBorderPosition(TPoint{pos.x, pos.y}, g.Width, g.Height, margins,
                                      BorderWorkAreaSource(ownerWindow), buffer);
  pos.x = p.X;
  pos.y = p.Y;
}

// Nothing is routed until both the border window and the owner's window exist. When neither the
// table nor the client-mouse route reports the message handled, the saved procedure gets it.
void TskBorderForm::WndProc(TMessage& message) {
  using B = TskBorderForm;
  static constexpr TskRouteEntry<B> kTable[] = {
      {WM_NCHITTEST, Route<&B::OnHitTest, UnpackScreenPoint>},
      {WM_SETCURSOR, Route<&B::OnSetCursor, UnpackSetCursor>},
      {WM_NCMOUSEMOVE, Route<&B::OnNCMouseMove, UnpackScreenPoint>},
      {WM_NCLBUTTONDOWN, Route<&B::OnNCLButtonDown, UnpackScreenPoint>},
      {WM_NCLBUTTONUP, Route<&B::PassToOwner<WM_NCLBUTTONUP>, UnpackScreenPoint>},
      {WM_NCRBUTTONUP, Route<&B::PassToOwner<WM_NCRBUTTONUP>, UnpackScreenPoint>},
      {WM_NCRBUTTONDOWN, Route<&B::PassToOwner<WM_NCRBUTTONDOWN>, UnpackScreenPoint>},
      {WM_NCLBUTTONDBLCLK, Route<&B::OnNCLButtonDblClk, UnpackScreenPoint>},
      {WM_MOUSEACTIVATE, Route<&B::OnMouseActivate>},
      {WM_WINDOWPOSCHANGING, Route<&B::OnWindowPosChanging, UnpackWindowPos>},
      {WM_WINDOWPOSCHANGED, Route<&B::OnWindowPosChanged>},
      {WM_SHOWWINDOW, Route<&B::OnShowWindow, UnpackShowWindow>},
      {WM_ERASEBKGND, AnswerZero<B>},
      {WM_NCPAINT, AnswerZero<B>},
  };
  // Without a saved procedure, default handling does nothing.
  auto callSaved = [this](TMessage& m) {
    if (savedWindowProc_) savedWindowProc_(m);
  };
  TskMessageReply reply(message, callSaved);
  try {
    const bool handled = BorderHandle() != nullptr && owner_->OwnerWindow() != nullptr &&
                         (RouteThroughTable(kTable, *this, reply) ||
                          (message.Msg >= WM_MOUSEMOVE && message.Msg <= WM_MBUTTONDBLCLK &&
                           Route<&B::OnClientMouse, UnpackClientMouse>(*this, reply)));
    if (!handled) reply.CallDefault();
  } catch (...) {
    // Nothing escapes a window procedure; the border simply stays as it was.
    reply.Answer(0);
  }
}

bool TskBorderForm::InShadow(TPoint screen) const {
  return InShadowBand(owner_->OwnerGeometry(), BorderPoint(screen));
}

// The region is made whole again first, since any earlier hole was meant for a single message.
// Shadow points clear the hot button and go to default handling. Other points run the default and
// then answer kOnFrame instead of its result.
bool TskBorderForm::OnHitTest(TPoint screen, TskMessageReply& reply) {
  RestoreRegion();
  if (InShadow(screen)) {
    owner_->SetOwnerHotButton(0);
    return false;
  }
  reply.CallDefault();
  reply.Answer(kOnFrame);
  return true;
}

bool TskBorderForm::OnSetCursor(TskSetCursor cursor, TskMessageReply& reply) {
  LPCWSTR shape = CursorOfCode(cursor.HitCode);
  if (shape == nullptr) return false;
  SetCursor(LoadCursorW(nullptr, shape));
  reply.Answer(TRUE);
  return true;
}

// The hot button follows only title buttons. Returning false keeps default handling too.
bool TskBorderForm::OnNCMouseMove(TPoint screen) {
  const Integer code = HitTest(screen);
  owner_->SetOwnerHotButton(IsTitleButtonCode(code) ? code : 0);
  return false;
}

// Presses in the shadow are swallowed. Clearing Busy lets UpdateExBorders repaint again after a
// hide picture.
bool TskBorderForm::OnNCLButtonDown(TPoint screen) {
  if (InShadow(screen)) return true;
  Busy = false;
  // The owner gets the place's code: a caption press moves the form, a button press goes to the
  // title's own handling, an edge press starts the system's sizing.
  return PassToOwner<WM_NCLBUTTONDOWN>(screen);
}

template <UINT Msg>
bool TskBorderForm::PassToOwner(TPoint screen) {
  // A release carries the code as well: the owner never has to ask back.
  SendMessageW(owner_->OwnerWindow(), Msg, static_cast<WPARAM>(HitTest(screen)), PackScreenPoint(screen));
  return true;
}

bool TskBorderForm::OnNCLButtonDblClk(TPoint screen) {
  // A second press in quick succession on a title button is a press of that button all the same
  // (a title-bar item has a double-click of its own).
  const Integer code = HitTest(screen);
  if (IsTitleButtonCode(code) && !IsTitleItemCode(code)) {
    SendMessageW(owner_->OwnerWindow(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), PackScreenPoint(screen));
  } else {
    DoubleClick(code, screen);
  }
  return true;
}

// A click on the border brings the owner forward if it is enabled, and the border itself never
// activates.
void TskBorderForm::OnMouseActivate(TskMessageReply& reply) {
  const HWND ownerWindow = owner_->OwnerWindow();
  if (IsWindowEnabled(ownerWindow) != FALSE) SetForegroundWindow(ownerWindow);
  reply.Answer(MA_NOACTIVATE);
}

// The position is changed only while the form moves blended: it is snapped, then given to the
// default handling, and the result is kept in SavedPoint.
bool TskBorderForm::OnWindowPosChanging(WINDOWPOS* pos, TskMessageReply& reply) {
  if (pos == nullptr || !owner_->OwnerStateWord().Has(TskFormState::BlendMoving)) return false;
  SnapPosition(*pos);
  reply.CallDefault();
  SavedPoint = TPoint{pos->x, pos->y};
  return true;
}

// Any move of the border drops the owner's button effects; default handling still runs.
bool TskBorderForm::OnWindowPosChanged() {
  owner_->FreeOwnerButtonEffects();
  return false;
}

// For a form that is not the main form, the message is answered here and never reaches the saved
// procedure.
bool TskBorderForm::OnShowWindow(TskShowWindow show, TskMessageReply& reply) {
  // Only the main form's border follows the owner's hiding and showing by itself.
  if (Application == nullptr || Application->MainForm() == nullptr ||
      Application->MainForm()->Handle() != owner_->OwnerWindow())
    return true;
  // The main form hiding (shown away or its owner closing) with its hide animation: the border
  // window shows the animation's first picture and stays for it.
  const bool hiding = !show.Show && (show.Status == 0 || show.Status == SW_PARENTCLOSING);
  if (!hiding || SkinSession().InAnimationProcess() || UpdateLayeredWindowFunction() == nullptr) return false;
  // The minimise animation hides the main form itself.
  const TskFormStateFlags state = owner_->OwnerStateWord();
  // A minimizing form answers 0, and an already hiding form is left alone. Otherwise the hide
  // picture is shown only if the owner provides it; without one, default handling runs.
  if (state.Has(TskFormState::Minimizing)) {
    reply.Answer(0);
    return true;
  }
  if (state.Has(TskFormState::AnimHiding)) return true;
  if (!owner_->OwnerTakeHidePicture()) return false;
  ShowHidePicture();
  return true;
}

void TskBorderForm::OnClientMouse(TskClientMouse mouse) {
  // The client's mouse messages come only where the region lets them: through the shadow they go on
  // to what lies below.
  if (InShadowBand(owner_->OwnerGeometry(), mouse.Client)) LetMouseThrough(mouse.Client);
}

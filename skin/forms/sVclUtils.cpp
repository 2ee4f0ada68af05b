/*
 * Sends skin commands and plain messages across a container's child controls or child windows,
 * asks controls and windows whether they are skinned and what background colour they show, and
 * composes pictures of controls into bitmaps. Queries and broadcasts are synchronous sends, so
 * every answer comes back on the caller's thread. PaintWindowImage recurses over windowed children
 * and shifts the bitmap DC's origin for each one. PaintControlImage composes a container's graphic
 * children in one shared scratch bitmap, and a file-level flag turns away re-entry. TskFreeWatch
 * registers for free notification after construction and records the removal so a caller can test
 * Gone.
 */
#include "skin/forms/sVclUtils.h"

#include <algorithm>
#include <memory>

#include "skin/forms/sCommonData.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinSession.h"
#include "skin/manager/sWindowMessageArgs.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GraphicControl.h"
#include "vcl/gui/ToolBar.h"
#include "vcl/gui/WinControl.h"
#include "vcl/rtl/FlagHold.h"

namespace {

// A library handle of 32 or below is an error code of older systems.
TSetWindowTheme BindSetWindowTheme() {
  const HMODULE uxtheme = LoadLibraryA("UXTHEME");
  if (reinterpret_cast<UINT_PTR>(uxtheme) <= 32) return nullptr;
  // GetProcAddress gives null when the export is missing, so SetWindowThemeProc is null both when
  // the library fails to load and when it lacks the entry.
  return reinterpret_cast<TSetWindowTheme>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "SetWindowTheme")));
}

}  // namespace

// The library stays loaded for the process's life: adapters may call the entry until the very end.
TSetWindowTheme SetWindowThemeProc = BindSetWindowTheme();

namespace {

// The broadcasts below use this to stop at, or skip, a child whose destruction has already begun.
bool BeingDestroyed(const TControl* control) { return control->ComponentState().Contains(csDestroying); }

// Carries the parent and the message through the single LPARAM that EnumChildWindows passes on; it
// lives on the caller's stack for the whole enumeration.
struct TChildWindowsBroadcast {
  HWND parent;
  const TMessage* message;
};

// EnumChildWindows visits every descendant, so the parent test limits delivery to direct children.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK SendToDirectChild(HWND child, LPARAM data) {
  const auto* broadcast = reinterpret_cast<const TChildWindowsBroadcast*>(data);
  if (GetParent(child) == broadcast->parent) {
    SendOnTo(child, *broadcast->message);
  }
  return TRUE;
}

}  // namespace

void BroadcastToChildControls(TWinControl* control, const TMessage& message) {
  if (control == nullptr) return;
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    // The return ends the loop only at this level. An enclosing recursive call carries on with its
    // own next child.
    if (BeingDestroyed(child)) return;
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (windowed == nullptr || !windowed->HandleAllocated()) {
      child->Perform(message.Msg, message.WParam, message.LParam);
    } else if ((SendSkinCommandToControl(windowed, scIsSkinned) & 0xFF) != 0) {
      SendOnTo(windowed->Handle(), message);
    } else {
      // An unskinned windowed child gets no message itself; its children are walked instead, so a
      // skinned grandchild is still reached.
      BroadcastToChildControls(windowed, message);
    }
  }
}

// EnumChildWindows calls SendToDirectChild synchronously, so the stack-held record stays valid for
// every callback.
void BroadcastToChildWindows(HWND window, const TMessage& message) {
  TChildWindowsBroadcast broadcast{window, &message};
  EnumChildWindows(window, SendToDirectChild, reinterpret_cast<LPARAM>(&broadcast));
}

void EndChildrenUpdate(TWinControl* control) {
  // While a skin animation runs, the whole notification is skipped.
  if (SkinSession().InAnimationProcess() || control == nullptr) return;
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    // Graphic children get nothing. Other windowless controls are told through
    // SendSkinCommandToControl.
    if (Is<TGraphicControl>(child) || BeingDestroyed(child)) continue;
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
      if (windowed->HandleAllocated() && windowed->Showing()) SendSkinCommand(windowed->Handle(), scParentUpdated);
    } else {
      SendSkinCommandToControl(child, scParentUpdated);
    }
  }
}

void EndChildWindowsUpdate(HWND window) {
  // GetTopWindow gives the first child in Z-order and GW_HWNDNEXT steps through its siblings, so
  // only direct children are visited, in Z-order.
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD) != 0) SendSkinCommand(child, scParentUpdated);
  }
}

void NotifyParentForm(TControl* control) {
  if (control == nullptr) return;
  const auto state = control->ComponentState();
  // Components that are being designed or streamed in are not announced.
  if (state.Contains(csDesigning) || state.Contains(csLoading)) return;
  TCustomForm* form = GetParentForm(control);
  // The control's address goes as lParam of a synchronous send, so the form sees it while the
  // control still exists.
  if (form != nullptr) SendSkinCommand(form->Handle(), scControlAdded, reinterpret_cast<LPARAM>(control));
}

LRESULT AskControl(TControl* control, Word command) { return SendSkinCommandToControl(control, command, 0); }

Integer ControlBackgroundColor(TControl* control) {
  if (control == nullptr) return static_cast<Integer>(clSkinNoColor);
  // Only an answer of exactly 1 counts as skinned here, unlike the low-byte test in
  // BroadcastToChildControls. Any other answer uses the control's Color property.
  if (SendSkinCommandToControl(control, scIsSkinned) != 1) return static_cast<Integer>(ColorToRGB(control->Color()));
  // Perform reaches the control's window procedure directly, so a windowed control need not have a
  // handle yet. clSkinNoColor goes in lParam, and whatever comes back is passed through
  // ColorToRGB.
  const LRESULT answer = control->Perform(SkinCommandMessage, SkinCommandWParam(scGetBgColor), clSkinNoColor);
  return static_cast<Integer>(ColorToRGB(static_cast<TColor>(answer)));
}

Integer WindowBackgroundColor(HWND window) {
  if (window == nullptr) return static_cast<Integer>(clSkinNoColor);
  // SendSkinCommand needs the real window, so a null handle returns the key colour before any
  // send.
  return static_cast<Integer>(ColorToRGB(static_cast<TColor>(SendSkinCommand(window, scGetBgColor, clSkinNoColor))));
}

bool CursorPosition(TPoint& point) {
  POINT p{};
  // point is written whether or not GetCursorPos succeeds, so callers must check the result before
  // trusting it.
  const bool got = GetCursorPos(&p) != FALSE;
  point = TPoint{p.x, p.y};
  return got;
}

bool ControlIsPaintable(TControl* control) {
  if (control == nullptr || control->Parent() == nullptr) return false;
  // A windowed control without a handle cannot paint yet, while a graphic control needs only its
  // parent.
  if (auto* windowed = dynamic_cast<TWinControl*>(control); windowed != nullptr && !windowed->HandleAllocated())
    return false;
  const TControlState state = control->ControlState();
  if (state.Contains(csCreating) || state.Contains(csReadingState)) return false;
  const auto components = control->ComponentState();
  return !components.Contains(csLoading) && !components.Contains(csDestroying);
}

TCustomForm* MenuOwnerForm(TComponent* menu) {
  // Follows Owner, not Parent. The first TCustomForm up the chain wins, and a chain that ends
  // without one gives nil.
  for (TComponent* c = menu; c != nullptr; c = c->Owner()) {
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  }
  return nullptr;
}

UINT ControlTextFlags(TControl* /*control*/, TAlignment alignment) {
  // Controls here read left to right only, so no right-to-left flags join the alignment.
  UINT align = DT_LEFT;
  if (alignment == taRightJustify) align = DT_RIGHT;
  if (alignment == taCenter) align = DT_CENTER;
  // taRightJustify gives DT_RIGHT | DT_EXPANDTABS | DT_VCENTER. taLeftJustify, or any other value,
  // keeps DT_LEFT.
  return align | DT_EXPANDTABS | DT_VCENTER;
}

TRect ClientRectInWindow(HWND window) {
  RECT client{}, bounds{};
  GetClientRect(window, &client);
  GetWindowRect(window, &bounds);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The client origin in screen coordinates minus the window's top-left gives the frame's
  // thickness. A window at screen (100, 50) whose client area starts at (108, 81) has dx 8 and dy
  // 31, so a 400×300 client becomes (8, 31, 408, 331).
  const LONG dx = origin.x - bounds.left;
  const LONG dy = origin.y - bounds.top;
  return TRect{client.left + dx, client.top + dy, client.right + dx, client.bottom + dy};
}

Integer AlignedChildrenSize(TWinControl* control, Integer align, bool includeGraphic) {
  const bool vertical = align == alTop || align == alBottom;
  const bool horizontal = align == alLeft || align == alRight;
  // Only the four side alignments have a size; alClient, alNone and any other value give 0.
  if (control == nullptr || (!vertical && !horizontal)) return 0;
  Integer size = 0;
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    if (!child->Visible() || child->Align() != align) continue;
    // Windowless children count only with includeGraphic. For example, visible alTop children 20
    // and 30 high plus a hidden one give 50.
    if (!includeGraphic && dynamic_cast<TWinControl*>(child) == nullptr) continue;
    size += vertical ? child->Height() : child->Width();
  }
  return size;
}

HWND TopLevelAncestor(HWND window) {
  if (window == nullptr) return nullptr;
  const HWND root = GetAncestor(window, GA_ROOT);
  // GA_ROOT climbs parents only; a null result falls back to the window itself.
  return root != nullptr ? root : window;
}

// ---- images of windows and controls ----

namespace {

// Content drawn at the DC's logical (0, 0) lands at (dx, dy) of what the DC showed before.
void MoveWindowOrg(HDC dc, Integer dx, Integer dy) {
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  // An origin of (0, 0) with dx 10 and dy 5 becomes (-10, -5), so logical (0, 0) maps to device
  // (10, 5). Nested calls add up, so a grandchild's offsets accumulate.
  SetWindowOrgEx(dc, origin.x - dx, origin.y - dy, nullptr);
}

void FillArea(HDC dc, const TRect& r, Integer color) {
  // ColorToRGB resolves system colour constants before the brush is made; the brush is deleted
  // straight after FillRect.
  const HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The background a reply describes over the area r (at source place sx, sy of a bitmap answer).
void PutReply(HDC dc, const TskBgRequest& reply, const TRect& r, Integer sx, Integer sy) {
  // A bitmap answer without a bitmap object falls back to the colour, so r is always covered.
  if (reply.AnswerKind == bgBitmap && reply.Bitmap != nullptr) {
    BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), reply.Bitmap->Canvas().Handle(), sx, sy, SRCCOPY);
  } else {
    FillArea(dc, r, reply.Color);
  }
}

// Set for the length of PaintControlImage through TFlagHold, so a nested call made while children
// paint returns at once instead of reusing the scratch bitmap mid-composition.
bool paintingControlImage = false;

// The picture the graphic children are composed in: kept between paintings and only grown, since a
// new bitmap of a large form's size cost more than the painting itself. Only the places that a
// painting fills are read back, so what an earlier painting left there does no harm.
TBitmap& ScratchImage(Integer width, Integer height) {
  static std::unique_ptr<TBitmap> image;
  if (!image) {
    image = std::make_unique<TBitmap>();
    image->SetPixelFormat(pf32bit);
  }
  // Each side only grows, and the max with 1 keeps a zero side from leaving the bitmap empty. A
  // 300×0 request on a fresh image gives 300×1.
  if (image->Width() < width || image->Height() < height)
    image->SetSize(std::max({width, image->Width(), 1}), std::max({height, image->Height(), 1}));
  return *image;
}

bool PaintableGraphicChild(TControl* child, HDC dc) {
  // Only graphic controls qualify; windowed children have their own windows.
  if (dynamic_cast<TGraphicControl*>(child) == nullptr) return false;
  const bool designing = child->ComponentState().Contains(csDesigning);
  // Children at design time show even when not Visible, and children with zero width or height are
  // dropped.
  if (!(child->Visible() || designing) || child->Width() <= 0 || child->Height() <= 0) return false;
  if (child->ControlStyle().Contains(csNoDesignVisible) || BeingDestroyed(child)) return false;
  // Plain, check and drop-down tool buttons are their tool bar's to paint.
  if (auto* button = dynamic_cast<TToolButton*>(child); button != nullptr && !button->IsSeparator()) return false;
  const RECT bounds{child->Left(), child->Top(), child->Left() + child->Width(), child->Top() + child->Height()};
  // RectVisible against the target DC drops children that lie wholly outside what is being
  // painted.
  return RectVisible(dc, &bounds) != FALSE;
}

}  // namespace

void PaintWindowImage(TBitmap& bitmap, TControl* control, Integer x, Integer y, const TskBorderMargins* border) {
  if (control == nullptr) return;
  const HDC dc = bitmap.Canvas().Handle();
  // A hidden control that has a parent, and is not the bordered top of the image, is replaced by
  // the part of its parent's background it covers. The reply's offset plus the control's position
  // picks that part out of a bitmap answer.
  if (border == nullptr && control->Parent() != nullptr && !control->Visible()) {
    TskBgRequest reply;
    GetParentBgFromControl(reply, control->Parent(), false);
    PutReply(dc, reply, Bounds(x, y, control->Width(), control->Height()), reply.OffsetX + control->Left(),
             reply.OffsetY + control->Top());
    return;
  }
  if (border == nullptr) IntersectClipRect(dc, 0, 0, control->Width(), control->Height());
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (windowed == nullptr) {
    // Print mode goes on around WM_PRINT, with the DC in lParam, and is switched off afterwards.
    SendSkinCommandToControl(control, scPrintMode, reinterpret_cast<LPARAM>(dc));
    control->Perform(WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    SendSkinCommandToControl(control, scPrintMode, 0);
    return;
  }
  // A windowed control without a handle draws nothing, and its children are skipped too.
  if (!windowed->HandleAllocated()) return;
  const HWND handle = windowed->Handle();
  if (WindowIsSkinned(handle, scIsSkinned)) {
    SendSkinCommand(handle, scPrintMode, reinterpret_cast<LPARAM>(dc));
    SendMessageW(handle, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    SendSkinCommand(handle, scPrintMode, 0);
  } else {
    windowed->PaintTo(dc, 0, 0);
  }
  // Only windowed children are recursed into; graphic children are not visited here.
  for (int i = 0; i < windowed->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(windowed->Controls(i));
    if (child == nullptr || !child->Visible()) continue;
    // SaveDC and RestoreDC undo the origin shift and the clip each child adds, so every sibling
    // starts from the parent's state.
    const int saved = SaveDC(dc);
    // A parentless form among the children keeps the current origin, because its Left and Top are
    // screen positions rather than places inside this control.
    if (!(Is<TCustomForm>(child) && child->Parent() == nullptr)) MoveWindowOrg(dc, child->Left(), child->Top());
    PaintWindowImage(bitmap, child, child->Left(), child->Top(), nullptr);
    RestoreDC(dc, saved);
  }
  if (border != nullptr) {
    const TRect client = ClientRectInWindow(handle);
    TRect r{client.Left + border->Left, client.Top + border->Top, client.Right + border->Left,
             client.Bottom + border->Top};
    // The client rectangle is moved by the margins into image coordinates, and its bottom is
    // clamped to the last row. Client (8, 31, 408, 331) with margins 10 and 10 becomes (18, 41,
    // 418, 341).
    r.Bottom = std::min(r.Bottom, bitmap.Height() - 1);
    // Pending GDI drawing must reach the pixels before they are changed directly.
    GdiFlush();
    SetBitmapRectAlpha(PixelViewOf(bitmap), r, 255, false);
  }
}

void PaintControlImage(HDC dc, TWinControl* container, bool onlyIfVisible, TPoint offset) {
  if (paintingControlImage || container == nullptr) return;
  const TFlagHold painting(paintingControlImage);
  const bool designing = container->ComponentState().Contains(csDesigning);
  // Returns for an invisible container when onlyIfVisible is set (unless designing), and for a
  // container with no children.
  if ((!container->Visible() && !designing && onlyIfVisible) || container->ControlCount() == 0) return;
  RECT clip{};
  // An empty or degenerate clip box means nothing of the container shows in dc, so it is told it
  // is half visible instead of being painted.
  if (GetClipBox(dc, &clip) == NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top) {
    if (container->HandleAllocated()) SendSkinCommand(container->Handle(), scSetHalfVisible);
    return;
  }
  std::vector<TControl*> children;
  for (int i = 0; i < container->ControlCount(); ++i)
    if (PaintableGraphicChild(container->Controls(i), dc)) children.push_back(container->Controls(i));
  if (children.empty()) return;

  TskBgRequest reply;
  GetParentBgFromControl(reply, container, false);
  // Only the children's area is composed, in container coordinates through the scratch DC's origin.
  TRect area = children.front()->BoundsRect();
  // area is the union of the chosen children's bounds. Children at (10, 10, 50, 30) and (60, 5,
  // 90, 25) give (10, 5, 90, 30), so the scratch image needs 80×25.
  for (TControl* child : children) {
    const TRect r = child->BoundsRect();
    area = TRect{std::min(area.Left, r.Left), std::min(area.Top, r.Top), std::max(area.Right, r.Right),
                 std::max(area.Bottom, r.Bottom)};
  }
  TBitmap& image = ScratchImage(area.Width(), area.Height());
  const HDC imageDC = image.Canvas().Handle();
  const int scratchState = SaveDC(imageDC);
  // With the window origin at area's top-left, container coordinates draw straight into the image:
  // container point (10, 5) lands on image pixel (0, 0).
  SetWindowOrgEx(imageDC, area.Left, area.Top, nullptr);
  for (TControl* child : children) {
    const TRect r = child->BoundsRect();
    // Opaque children get a flat fill of their own background colour. The others get the
    // container's background, so their transparent parts show it.
    if (child->ControlStyle().Contains(csOpaque)) {
      FillArea(imageDC, r, ControlBackgroundColor(child));
    } else {
      PutReply(imageDC, reply, r, reply.OffsetX + r.Left, reply.OffsetY + r.Top);
    }
  }
  const bool paintCopy = container->ControlState().Contains(csPaintCopy);
  for (TControl* child : children) {
    const int saved = SaveDC(imageDC);
    MoveWindowOrg(imageDC, child->Left(), child->Top());
    // The clip keeps each child from drawing over its neighbours in the shared image.
    IntersectClipRect(imageDC, 0, 0, child->Width(), child->Height());
    // The container's csPaintCopy state is lent to each child only for its own paint.
    if (paintCopy) child->SetControlState(child->ControlState().Include(csPaintCopy));
    try {
      child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(imageDC), 0);
    } catch (...) {
      // A child that fails to paint leaves its background; the others still paint.
    }
    if (paintCopy) child->SetControlState(child->ControlState().Exclude(csPaintCopy));
    RestoreDC(imageDC, saved);
  }
  GdiFlush();
  const TsPixelView pixels = PixelViewOf(image);
  for (TControl* child : children) {
    // The child's own top-left pixel in the image (the image is in the container's coordinates, the
    // offset belongs to the target only).
    const Integer cx = child->Left(), cy = child->Top();
    const Integer px = cx - area.Left, py = cy - area.Top;
    const bool inside = px >= 0 && py >= 0 && px < pixels.Width && py < pixels.Height;
    // The mask ignores the alpha byte. A skipped child leaves whatever dc already shows there.
    if (inside && (pixels.At(px, py) & 0x00FFFFFFu) == 0x00FF00FFu) continue;
    // Source coordinates are container coordinates mapped by imageDC's origin, and the destination
    // adds offset. A child at (10, 10) with offset (4, 2) lands at (14, 12) in dc.
    BitBlt(dc, cx + offset.X, cy + offset.Y, child->Width(), child->Height(), imageDC, cx, cy, SRCCOPY);
  }
  // Puts the scratch DC's origin back so the next painting starts from (0, 0).
  RestoreDC(imageDC, scratchState);
}

TskFreeWatch::~TskFreeWatch() {
  // Unregisters only while the watched component still exists. After opRemove it must not be
  // touched.
  if (!gone_) watched_->RemoveFreeNotification(this);
}

void TskFreeWatch::AfterConstruction() {
  TComponent::AfterConstruction();
  // Registration waits until the base construction is complete.
  watched_->FreeNotification(this);
}

void TskFreeWatch::Notification(TComponent* component, TOperation operation) {
  // Only the removal of the watched component sets gone_; every notification still reaches the
  // base.
  if (component == watched_ && operation == opRemove) gone_ = true;
  TComponent::Notification(component, operation);
}

// The skinned form's client area: its background is copied from the same cache that holds the frame
// (the form section's fill, or the form's colour in the plain state), the graphic child controls are
// painted over it, and the size grip goes into its corner. WM_PAINT, WM_ERASEBKGND and the print
// messages end here; the form's own procedure never paints the client while the provider does.
#include "skin/forms/sSkinProvider.h"

#include <optional>

#include "skin/forms/sFormsSession.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/GraphicControl.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/TryFinally.h"

namespace {

// Keeps a DC's state (origin, clip) for a scope.
class TDCState {
 public:
  explicit TDCState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~TDCState() { RestoreDC(dc_, saved_); }
  TDCState(const TDCState&) = delete;
  TDCState& operator=(const TDCState&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// Leaves the visible graphic children out of the DC's clip: they are painted over their own background.
void ExcludeGraphicChildren(HDC dc, TWinControl* container) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* child = container->Controls(i);
    if (dynamic_cast<TGraphicControl*>(child) == nullptr || !child->Visible()) continue;
    ExcludeClipRect(dc, child->Left(), child->Top(), child->Left() + child->Width(), child->Top() + child->Height());
  }
}

void MoveOrigin(HDC dc, Integer dx, Integer dy) {
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  SetWindowOrgEx(dc, origin.x - dx, origin.y - dy, nullptr);
}

}  // namespace

TColor TsSkinProvider::FormColor() const {
  const TsSkinManager* manager = Manager();
  if (FormSkinned() && !skinData_->CustomColor && manager != nullptr &&
      manager->IsValidSkinIndex(skinData_->SectionIndex)) {
    const TsGeneralData& section = manager->gd[static_cast<size_t>(skinData_->SectionIndex)];
    const Integer state = drawnActive_ && section.States > 1 ? 1 : 0;
    return static_cast<TColor>(section.Props[state].Color & 0xFFFFFF);
  }
  return form_ != nullptr ? ColorToRGB(form_->Color()) : clNone;
}

TRect TsSkinProvider::ClientBounds() const {
  RECT r{};
  if (form_ != nullptr && form_->HandleAllocated()) GetClientRect(form_->Handle(), &r);
  return TRect{r.left, r.top, r.right, r.bottom};
}

void TsSkinProvider::PaintClientArea(HDC dc, bool endUpdate) {
  if (form_ == nullptr || dc == nullptr) return;
  const TRect client = ClientBounds();
  const bool plain = (skinData_->StateBits & ssPlainBackground) != 0 && form_->FormStyle() != fsMDIForm;
  if (plain) {
    const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(FormColor()));
    const RECT r{client.Left, client.Top, client.Right, client.Bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    PaintSingleBorderEdges(dc, client);
  } else {
    const bool forced = controlsChanged_ || skinData_->BackgroundDirty;
    if (!skinData_->UrgentPaint && skinData_->BackgroundDirty) RepaintFrame();
    if (form_->FormStyle() != fsMDIForm && painter_->HasPicture()) {
      const Integer x = ClientOffsetX(), y = ClientOffsetY();
      CopyControlCache(form_, *skinData_, TRect{x, y, x + client.Width(), y + client.Height()}, 0, 0, false, dc, client);
      PaintControlImage(dc, form_, !forced, TPoint{0, 0});
    }
    if (endUpdate) EndChildrenPainting();
  }
  controlsChanged_ = false;
}

// A single-border form whose skin border is narrower than the system's dialog frame: the skin border's
// part that lies inside the client area comes from the cache.
void TsSkinProvider::PaintSingleBorderEdges(HDC dc, const TRect& client) {
  TsSkinManager* manager = Manager();
  if (form_->BorderStyle() != bsSingle || manager == nullptr || !painter_->HasPicture() || !drawNonClientArea_ ||
      !manager->IsValidMaskIndex(skinData_->BorderMaskIndex))
    return;
  const TsMaskData& mask = manager->ma[static_cast<size_t>(skinData_->BorderMaskIndex)];
  const Integer inside = GetSystemMetrics(SM_CXDLGFRAME) - MaskLeftWidth(mask);
  if (inside <= 0) return;
  const Integer ox = ClientOffsetX(), oy = ClientOffsetY();
  const Integer w = client.Width(), h = client.Height();
  const Integer top = MaskTopHeight(mask) - inside, left = MaskLeftWidth(mask) - inside;
  const Integer right = MaskRightWidth(mask) - inside, bottom = MaskBottomHeight(mask) - inside;
  const TRect strips[] = {{0, 0, w, top}, {0, 0, left, h}, {w - right, 0, w, h}, {0, h - bottom, w, h}};
  for (const TRect& r : strips)
    if (r.Width() > 0 && r.Height() > 0)
      painter_->CopyTo(dc, TRect{r.Left + ox, r.Top + oy, r.Right + ox, r.Bottom + oy}, TPoint{r.Left, r.Top});
}

void TsSkinProvider::PaintForm(HDC given) {
  const HWND window = form_->Handle();
  PAINTSTRUCT ps{};
  const bool destroying = form_->ComponentState().Contains(csDestroying);
  if (anim_.Hiding() || (SkinSession().InAnimationProcess() && given == nullptr) || destroying) {
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return;
  }
  const bool own = given == nullptr;
  const HDC dc = own ? BeginPaint(window, &ps) : given;
  TCanvas& canvas = form_->Canvas();
  canvas.Lock();
  const HDC savedHandle = canvas.HandleAllocated() ? canvas.Handle() : nullptr;
  canvas.SetHandle(dc);
  TryFinally(
      [&] {
        skinData_->SetUpdating(false);
        if (form_->Parent() != nullptr) skinData_->SetUpdating(skinData_->IsUpdating());
        PaintClientArea(dc, true);
      },
      [&] {
        canvas.SetHandle(savedHandle);
        canvas.Unlock();
        if (own) EndPaint(window, &ps);
      });
}

void TsSkinProvider::PaintClient(HDC dc) {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  const HWND window = form_->Handle();
  std::optional<TWindowDC> taken;
  if (AeroIsEnabled()) {
    RECT clip{};
    const bool empty = GetClipBox(dc, &clip) == NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top;
    if (empty || dc != skinData_->PrintTarget) dc = taken.emplace(window).Handle();
  }
  skinData_->SetUpdating(false);
  if (!anim_.Hiding() && !form_->ComponentState().Contains(csDestroying)) {
    {
      const TDCState state(dc);
      ExcludeGraphicChildren(dc, form_);
      PaintClientArea(dc, true);
    }
    if (GripVisible()) {
      const TDCState state(dc);
      MoveOrigin(dc, -ClientOffsetX(), -ClientOffsetY());
      PaintGrip(dc);
    }
    PaintControlImage(dc, form_, true, TPoint{0, 0});
  }
}

// The grip over what lies behind it (the cache's pixels there, or the form's colour in the plain
// state), in window coordinates of the DC.
void TsSkinProvider::PaintGrip(HDC dc) {
  TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->IsValidMaskIndex(manager->ConstData.GripImage)) return;
  const TsMaskData& mask = manager->ma[static_cast<size_t>(manager->ConstData.GripImage)];
  const Integer w = MaskStateWidth(mask), h = MaskStateHeight(mask);
  if (w <= 0 || h <= 0) return;
  const TPoint at = GripPosition(manager->ConstData.GripImage);
  TBitmap grip;
  grip.SetPixelFormat(pf32bit);
  grip.SetSize(w, h);
  const bool plain = (skinData_->StateBits & ssPlainBackground) != 0;
  if (!plain && painter_->HasPicture()) {
    painter_->CopyTo(grip.Canvas().Handle(), TRect{at.X, at.Y, at.X + w, at.Y + h}, TPoint{0, 0});
  } else {
    grip.Canvas().Brush().SetColor(FormColor());
    grip.Canvas().FillRect(TRect{0, 0, w, h});
  }
  GdiFlush();
  const TsPixelView view = PixelViewOf(grip);
  TsBgPixels background;
  background.Bitmap = view;
  PaintMaskGlyph(view, 0, 0, 0, background, mask, SkinPixelsOf(*manager).ImageOf(mask), 1);
  BitBlt(dc, at.X, at.Y, w, h, grip.Canvas().Handle(), 0, 0, SRCCOPY);
}

// The whole form into the message's DC: the frame from the cache, then the client in client
// coordinates with the graphic children and what OnPaint draws.
void TsSkinProvider::PrintForm(HDC dc) {
  const HWND window = form_->Handle();
  DisableDwmTransitions(window, true);
  skinData_->PrintTarget = dc;
  skinData_->SetUpdating(false);
  if (extBorder_) {
    if (skinData_->BackgroundDirty) painter_->PaintFormFrame();
    painter_->CopyTo(dc);
  } else if (drawNonClientArea_) {
    painter_->PaintNonClientToDC(dc);
  }
  const TRect client = ClientBounds();
  {
    const TDCState state(dc);
    MoveOrigin(dc, ClientOffsetX(), ClientOffsetY());
    IntersectClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    // Without a border window the strips leave the client's place empty: its background comes too; so
    // does the plain state's, which the picture need not hold.
    const bool plain = (skinData_->StateBits & ssPlainBackground) != 0;
    if (!extBorder_ || plain) PaintClientArea(dc, false);
    if (form_->FormStyle() != fsMDIForm) PaintControlImage(dc, form_, false, TPoint{0, 0});
    if (form_->FormStyle() == fsMDIForm) PrintMDIClient(dc);
    skinData_->PrintTarget = nullptr;
    if (form_->OnPaint) {
      TCanvas& canvas = form_->Canvas();
      const HDC saved = canvas.HandleAllocated() ? canvas.Handle() : nullptr;
      canvas.SetHandle(dc);
      TryFinally([&] { form_->OnPaint(form_); }, [&] { canvas.SetHandle(saved); });
    }
  }
}

void TsSkinProvider::PaintFrameControls(HDC dc) {
  const HWND window = form_->Handle();
  const TWindowDC target(window, dc, TWindowDC::Client);
  if (target.Handle() == nullptr) return;
  PaintControlImage(target.Handle(), form_, false, TPoint{0, 0});
}

// The client window with the children into the DC, whose origin is the form's client origin.
void TsSkinProvider::PrintMDIClient(HDC dc) {
  const HWND client = form_->ClientHandle();
  if (client == nullptr || !IsWindowVisible(client)) return;
  RECT r{};
  GetWindowRect(client, &r);
  POINT at{r.left, r.top};
  ScreenToClient(form_->Handle(), &at);
  const TDCState state(dc);
  MoveOrigin(dc, at.x, at.y);
  SendMessageW(client, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
}

// A child wholly inside the frame's client window keeps only its title and menu rows of the picture,
// so that its client part is painted anew.
void TsSkinProvider::CutChildCache() {
  if (!painter_->HasPicture() || form_->FormStyle() != fsMDIChild || FormsSession().MDIFrameProvider() == nullptr ||
      FormsSession().MDIFrameProvider()->form_ == nullptr ||
      FormsSession().MDIFrameProvider()->form_->ClientHandle() == nullptr)
    return;
  RECT own{}, area{};
  GetWindowRect(form_->Handle(), &own);
  const HWND client = FormsSession().MDIFrameProvider()->form_->ClientHandle();
  GetClientRect(client, &area);
  MapWindowPoints(client, nullptr, reinterpret_cast<POINT*>(&area), 2);
  if (own.left < area.left || own.top < area.top || own.right > area.right || own.bottom > area.bottom) return;
  const Integer height = SysBorderWidth() + CaptionHeight(false) + MenuLinesCount() * MenuLineHeight() + 1;
  painter_->KeepTopRows(height);
  skinData_->BackgroundDirty = true;
}

bool TsSkinProvider::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  if (DrawClientArea && form_->ControlState().Contains(csPaintCopy)) return true;
  ShowBorderWindowAgain();
  if (!DrawClientArea) {
    reply.CallDefault();
  } else if (!skinData_->StateClearOrActive()) {
    // The plain state: WM_ERASEBKGND paints the client around the graphic children, which are painted
    // here (a transparent label's place was left out of the background and stayed black otherwise).
    if (skinData_->BackgroundDirty && IsWindowVisible(form_->Handle())) InvalidateRect(form_->Handle(), nullptr, TRUE);
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(form_->Handle(), &ps);
    if (!anim_.Hiding() && !form_->ComponentState().Contains(csDestroying) && form_->FormStyle() != fsMDIForm)
      PaintControlImage(dc, form_, true, TPoint{0, 0});
    EndPaint(form_->Handle(), &ps);
  } else {
    PaintForm(paint.DC);
    // The frame's client window covers the client: its graphic children are drawn over that.
    if (form_->FormStyle() == fsMDIForm) PaintFrameControls(paint.DC);
  }
  if (DrawClientArea) reply.Answer(0);
  // The system draws this form's frame and menu bar; the client painting may have drawn over the
  // bar (the composed desktop's painting takes the window's whole DC), so the bar is drawn again.
  if (!drawNonClientArea_ && FormMenu() != nullptr && form_->HandleAllocated()) PaintNonClientNow();
  return true;
}

bool TsSkinProvider::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  const bool showing = IsWindowVisible(form_->Handle()) && !form_->ComponentState().Contains(csDestroying);
  if (!showing || !DrawClientArea) return false;
  if ((skinData_->StateBits & ssInUpdate) != 0 || skinData_->UpdatingFlag) return true;
  const HDC dc = erase.DC;
  if (!skinData_->StateClearOrActive()) CutChildCache();
  if ((skinData_->StateBits & ssPlainBackground) != 0 && form_->FormStyle() != fsMDIForm) {
    // The plain state's background is the form's colour, as its children are told: the cache's
    // client part need not be (a border window's frame may paint over it).
    const TDCState state(dc);
    ExcludeGraphicChildren(dc, form_);
    PaintClientArea(dc, false);
  } else if (painter_->HasPicture() && !skinData_->BackgroundDirty) {
    const TRect client = ClientBounds();
    const Integer x = ClientOffsetX(), y = ClientOffsetY();
    CopyControlCache(form_, *skinData_, TRect{x, y, x + client.Width(), y + client.Height()}, 0, 0, false, dc, client);
  } else {
    PaintClient(dc);
  }
  reply.Answer(1);
  return true;
}

bool TsSkinProvider::OnPrint(const TskDCArgs& print) {
  const bool busy = ComponentState().Contains(csLoading) || form_->FormState().Contains(fsCreating) ||
                    form_->ComponentState().Contains(csDestroying) || CoveredByMaximizedSibling();
  if (!busy && print.DC != nullptr) PrintForm(print.DC);
  return true;
}

// A skinned form's creation, size, text, icon and redraw messages: the skin is applied once the
// window exists; a size change mends the grip and the corner images, reshapes the window and repaints
// the frame; a new caption or icon repaints the frame; and while the system draws its own caption for
// a new text, a borderless caption form covers the title so that the system's caption never shows on
// the screen.
#include <algorithm>

#include "skin/forms/sFormPlacement.h"
#include "skin/forms/sFormsSession.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/rtl/TryFinally.h"

// The part of a picture rectangle (window coordinates of the cache) that falls in the client area.
void TsSkinProvider::InvalidatePictureRect(const TRect& r, bool erase) {
  const Integer x = ClientOffsetX(), y = ClientOffsetY();
  const RECT client{r.Left - x, r.Top - y, r.Right - x, r.Bottom - y};
  InvalidateRect(form_->Handle(), &client, erase ? TRUE : FALSE);
}

// The grip's cell and the right-hand corner images lie where the client's edge was or now is: the
// places that the size change uncovered or moved are painted again.
void TsSkinProvider::MendSizedCorners(Integer width, Integer height) {
  TsSkinManager* manager = Manager();
  if (manager == nullptr) return;
  const HWND window = form_->Handle();
  const bool erase = !skinData_->StateClearOrActive();
  const bool known = !lastClient_.IsEmpty();
  const bool grew = known && (width > lastClient_.Width() || height > lastClient_.Height());
  const bool shrank = !known || width < lastClient_.Width() || height < lastClient_.Height();
  const Integer grip = manager->ConstData.GripImage;
  if (GripVisible() && manager->IsValidMaskIndex(grip)) {
    // The cell of one grip image; a mask without images or rows has none.
    const TsMaskData& mask = manager->ma[static_cast<size_t>(grip)];
    const Integer w = MaskStateWidth(mask), h = MaskStateHeight(mask);
    if (w > 0 && h > 0) {
      if (grew) {
        const RECT old{lastClient_.Right - w, lastClient_.Bottom - h, lastClient_.Right, lastClient_.Bottom};
        InvalidateRect(window, &old, erase ? TRUE : FALSE);
      }
      if (known && shrank) {
        const RECT now{width - w, height - h, width, height};
        InvalidateRect(window, &now, erase ? TRUE : FALSE);
      }
    }
  }
  if (!shrank) return;
  if (!manager->IsValidSkinIndex(skinData_->SectionIndex)) return;
  const TsGeneralData& section = manager->gd[static_cast<size_t>(skinData_->SectionIndex)];
  const TRect frame = FrameRect(FrameInput());
  struct TCorner {
    Integer index;
    bool top;
  };
  for (const TCorner corner : {TCorner{section.ImgTopRight, true}, TCorner{section.ImgBottomRight, false}}) {
    const Integer index = corner.index;
    if (!manager->IsValidMaskIndex(index)) continue;
    const TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
    const Integer w = MaskStateWidth(mask), h = MaskStateHeight(mask);
    if (w <= 0 || h <= 0) continue;
    const Integer top = corner.top ? frame.Top : frame.Bottom - h;
    InvalidatePictureRect(TRect{frame.Right - w, top, frame.Right, top + h}, erase);
  }
}

void TsSkinProvider::SizeMessage(const TskSize& size, TskMessageReply& reply) {
  if (skinData_->UpdatingFlag) {
    skinData_->BackgroundDirty = true;
    reply.CallDefault();
    return;
  }
  const HWND window = form_->Handle();
  if (liveSizing_.PutsOffSizes() && size.Kind == SIZE_RESTORED) {
    // In the system's sizing loop the window has taken the size, and takes its shape at once (a press
    // where it now shows must reach it); the form's own handling of the size waits with the drawing
    // for the queue to run empty, once for all the sizes that come meanwhile (DrawSizedStep).
    if (!extBorder_ && IsWindowVisible(window) && CacheSizeChanged()) {
      regionChanged_ = true;
      UpdateRegionRects();
      UpdateFormRegion(false);
    }
    liveSizing_.PutOffSize(window);
    reply.Answer(0);
    return;
  }
  const Integer width = size.Width, height = size.Height;
  MendSizedCorners(width, height);
  painter_->DropCaptionGlow();
  menuRowCount_ = -1;
  if (anim_.State.Has(TskFormState::BlendMoving)) StopBlendOnMoving();
  const bool markUpdating = form_->Parent() == nullptr && DrawClientArea;
  const bool wasUpdating = skinData_->UpdatingFlag;
  if (markUpdating) skinData_->SetUpdating(true);
  TryFinally([&] { reply.CallDefault(); }, [&] { if (markUpdating) skinData_->SetUpdating(wasUpdating); });
  if (!SkinSession().InAnimationProcess()) {
    if (!IsWindowVisible(window)) {
      skinData_->BackgroundDirty = true;
    } else if (!IsIconic(window) && CacheSizeChanged()) {
      regionChanged_ = true;
      skinData_->BackgroundDirty = true;
      if (!extBorder_) {
        UpdateRegionRects();
        UpdateFormRegion(false);
      }
      // In the sizing loop the drawing comes when the queue runs empty; a size that waited for it is
      // drawn right after its layout (DrawSizedStep).
      if (!liveSizing_.LayingOut()) {
        if (liveSizing_.Active()) {
          liveSizing_.PutOff(window);
        } else {
          PaintNonClientNow();
        }
      }
      const bool widthChanged = width != lastClient_.Width(), heightChanged = height != lastClient_.Height();
      const bool follows = ((skinData_->BackgroundMode & bmWidth) != 0 && widthChanged) ||
                           ((skinData_->BackgroundMode & bmHeight) != 0 && heightChanged);
      if (!skinData_->UpdatingFlag && follows) {
        BroadcastToChildControls(form_, TMessage{SkinCommandMessage, SkinCommandWParam(scUpdateChildren, 1), 0, 0});
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
    }
  }
  lastClient_ = TRect{0, 0, form_->ClientWidth(), form_->ClientHeight()};
}

// ---- the caption form ----

void TsSkinProvider::UpdateCaptForm(bool fullHeight) {
  if (!drawNonClientArea_ || anim_.ShowAnimating() || anim_.Hiding() || redrawLockCount_ > 0 ||
      anim_.State.Has(TskFormState::BlendMoving))
    return;
  // A border window shows the title itself; only the menu line stays in the form's own window.
  if (extBorder_ && FormMenu() == nullptr) return;
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  const bool mdiChild = form_->FormStyle() == fsMDIChild;
  if (mdiChild && FormsSession().MDIFrameProvider() != nullptr && FormsSession().MDIFrameProvider()->redrawLockCount_ > 0)
    return;
  if (!captForm_) {
    captForm_.reset(New<TForm>(nullptr));
    captForm_->SetTag(-98);
    captForm_->SetBorderStyle(bsNone);
    captForm_->OnPaint = [](TObject*) {};  // the form's own title stays on the screen under it
    captFormProc_ = captForm_->WindowProc();
    captForm_->SetWindowProc(TWndMethod(this, &TsSkinProvider::CaptFormWndProc));
  }
  captForm_->SetVisible(false);
  const HWND window = form_->Handle();
  RECT r{};
  GetWindowRect(window, &r);
  TRect place{r.left, r.top, r.right, r.top + (fullHeight ? r.bottom - r.top : FrameTitleAreaHeight(FrameInput()))};
  if (extBorder_) {
    // Over the menu line, the strip of the frame that the form's window still shows.
    const TskFrameInput frame = FrameInput();
    const Integer side = SysBorderWidth();
    const Integer menu = frame.MenuLines * frame.MenuLineHeight;
    const Integer y = r.top + ClientOffsetY() - menu - frame.Shadow.Top - BorderFormTopOffset(frame) - 1;
    place = TRect{r.left + side, y, r.right - side, y + menu + 2};
  }
  UINT flags = SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
  HWND after = HWND_TOPMOST;
  if (mdiChild) {
    flags |= SWP_NOZORDER;  // the child's window rectangle is where it shows in its frame already
  } else if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0) {
    after = GetWindow(window, GW_HWNDPREV);
    if (after == nullptr) after = HWND_TOP;
  }
  SetWindowPos(captForm_->Handle(), after, place.Left, place.Top, place.Width(), place.Height(), flags);
}

void TsSkinProvider::KillCaptForm() {
  if (!captForm_) return;
  captForm_->SetWindowProc(captFormProc_);
  captForm_.reset();
}

void TsSkinProvider::CaptFormWndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  captFormProc_(message);
}

HWND TsSkinProvider::CaptFormHandle() const {
  return captForm_ && captForm_->HandleAllocated() ? captForm_->Handle() : nullptr;
}

void TsSkinProvider::SetTextMessage(TskMessageReply& reply) {
  const HWND window = form_->Handle();
  const bool creating = form_->FormState().Contains(fsCreating) || form_->ControlState().Contains(csCreating);
  if (!IsWindowVisible(window) || creating || !drawNonClientArea_) {
    reply.CallDefault();
    return;
  }
  painter_->DropCaptionGlow();
  if (form_->FormStyle() == fsMDIChild && IsZoomed(window) && FormsSession().MDIFrameProvider() != nullptr &&
      FormsSession().MDIFrameProvider() != this) {
    // The frame's caption shows the maximized child's text: the system draws it there, under the
    // frame's caption form.
    TsSkinProvider& frame = *FormsSession().MDIFrameProvider();
    frame.MarkFrameChanged();
    frame.UpdateCaptForm(false);
    TryFinally([&] { reply.CallDefault(); }, [&] { frame.KillCaptForm(); });
    RepaintFrame();
    return;
  }
  if (!AeroIsEnabled()) {
    // The system draws its caption for the new text; the caption form hides it from the screen.
    skinData_->BackgroundDirty = true;
    UpdateCaptForm(false);
    TryFinally([&] { reply.CallDefault(); }, [&] { KillCaptForm(); });
    if (form_->AlphaBlend()) PaintNonClientNow();
  } else if (!extBorder_) {
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    TryFinally([&] { reply.CallDefault(); }, [&] { SendMessageW(window, WM_SETREDRAW, TRUE, 0); });
    skinData_->BackgroundDirty = true;
    PaintNonClientNow();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else {
    reply.CallDefault();
  }
  RepaintFrame();
}

// A provider read with the form's definition hooked the form before its window existed.
void TsSkinProvider::OnCreate() {
  if (form_->FormStyle() != fsMDIChild) {
    InitializeSkin();
  } else if (FormsSession().MDIFrameProvider() == nullptr && Application != nullptr &&
             Application->MainForm() != nullptr &&
             Application->MainForm()->HandleAllocated()) {
    // A skinned child skins the frame it shows in (the frame has no provider of its own).
    ProviderAdapters().SkinTopLevelWindow(Application->MainForm()->Handle());
  }
}

void TsSkinProvider::OnNCCreate() {
  if (form_->FormStyle() != fsMDIChild) InitializeSkin();
}

// The form changes its window: its scroll bars and everything else of the skin are set up anew.
void TsSkinProvider::OnFloat() {
  ReleaseWindowAdapter(clientScrollAdapter_);
  if (form_->HandleAllocated()) SendSkinCommand(form_->Handle(), scRefresh, reinterpret_cast<LPARAM>(Manager()));
}

// The form's window class asks for the whole window to be redrawn on every size change; the provider
// repaints what the size changes itself (the frame, the uncovered client strips, and the whole client
// when its background follows the size), so the client's pixels are kept.
void TsSkinProvider::OnNCCalcSize(const TskNCCalcSize& calc, TskMessageReply& reply) {
  if (calc.ValidRects && DrawClientArea && !form_->OnPaint)
    reply.Answer(reply.Result() & ~static_cast<LRESULT>(WVR_HREDRAW | WVR_VREDRAW));
}

bool TsSkinProvider::OnSetIcon(const TskSetIcon& icon, TskMessageReply& reply) {
  const bool skip = ComponentState().Contains(csLoading) || icon.Icon == nullptr ||
                    SkinSession().InAnimationProcess() ||
                    !IsWindowVisible(form_->Handle());
  if (skip) return false;
  const HWND window = form_->Handle();
  const bool lock = !AeroIsEnabled();
  if (lock) SendMessageW(window, WM_SETREDRAW, FALSE, 0);
  TryFinally([&] { reply.CallDefault(); }, [&] { if (lock) SendMessageW(window, WM_SETREDRAW, TRUE, 0); });
  RepaintFrame();
  return true;
}

void TsSkinProvider::OnRecreateWnd() {
  if (FormsSession().PreviewFlag() && form_->HandleAllocated()) NotifySkinEditor(form_->Handle());
}

bool TsSkinProvider::OnSetRedraw(bool redraw, TskMessageReply& reply) {
  redrawLockCount_ = redraw ? std::max<Integer>(0, redrawLockCount_ - 1) : redrawLockCount_ + 1;
  reply.CallDefault();
  return true;
}

// The frame's picture put on the screen: WM_NCPAINT brings the cache up to date and copies its frame
// strips to the window's device context; WM_NCACTIVATE switches the picture between the active and
// the inactive look.
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/TryFinally.h"

bool TsSkinProvider::HasBorderWindow() const { return extBorder_ != nullptr || painter_->PaintsForBorderWindow; }

// The border mask of the form's section has one state image (or none to choose from).
bool TsSkinProvider::MaskIsSingleState() const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->IsValidMaskIndex(skinData_->BorderMaskIndex)) return false;
  return manager->ma[static_cast<size_t>(skinData_->BorderMaskIndex)].ImageCount <= 1;
}

void TsSkinProvider::RepaintNonClient() {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  skinData_->BackgroundDirty = true;
  menuLineDirty_ = true;
  menuRowCount_ = -1;
  PaintNonClientNow();
}

bool TsSkinProvider::IconShownBySystem() const {
  if (form_ == nullptr || !form_->HandleAllocated() || form_->FormStyle() == fsMDIChild) return false;
  const HWND window = form_->Handle();
  if (IsIconic(window) == FALSE || IsWindowVisible(window) == FALSE) return false;
  // A minimised window that only a task bar shows is moved far off the screen.
  RECT bounds{}, shown{};
  const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return GetWindowRect(window, &bounds) != FALSE && IntersectRect(&shown, &bounds, &screen) != FALSE;
}

bool TsSkinProvider::OnNCActivate(bool active, TskMessageReply& reply) {
  if (!drawNonClientArea_ || !form_->HandleAllocated()) return false;
  NCActivate(active, reply);
  return true;
}

void TsSkinProvider::PaintNonClientNow() {
  TMessage message{WM_NCPAINT, 1, 0, 0};
  auto callSaved = [this](TMessage& m) { CallSavedProc(m); };
  TskMessageReply reply(message, callSaved);
  const bool destroying = form_ == nullptr || form_->ComponentState().Contains(csDestroying);
  if (destroying || !FormSkinned() || !NCPaintMessage(reply)) reply.CallDefault();
}

bool TsSkinProvider::NCPaintMessage(TskMessageReply& reply) {
  if (skinSysMenu_ == nullptr) InitializeSkin();
  if (!drawNonClientArea_ || IconShownBySystem()) return false;
  // Half-made states paint nothing: a running update or menu change, a menu line whose menu has no
  // handle yet (its rows cannot be measured), an animation preparing its picture.
  if ((skinData_->StateBits & (ssInUpdate | ssMenuChangePending)) != 0) return true;
  if (HasMenuLine() && form_->HandleAllocated() && GetMenu(form_->Handle()) == nullptr) return true;
  if (anim_.Hiding()) return true;
  // A size of the sizing loop is drawn once the queue runs empty (DrawSizedStep).
  if (liveSizing_.Due()) return true;
  if (runTimeCreated_) {
    runTimeCreated_ = false;
    PrepareForm();
  }
  if (form_->Parent() != nullptr) {
    skinData_->SetUpdating(skinData_->IsUpdating());
    if (skinData_->UpdatingFlag) return true;
  }
  if (form_->HandleAllocated() && IsIconic(form_->Handle())) skinData_->BackgroundDirty = true;
  if (!form_->HandleAllocated() || !IsWindowVisible(form_->Handle()) ||
      form_->ControlState().Contains(csDestroyingHandle) || skinSysMenu_ == nullptr) {
    return true;
  }
  if (controlAdapter_ == nullptr) NewControlAdapter();
  // A form without a picture yet decides on its border window before the first painting.
  if (!painter_->HasPicture()) {
    if (TsSkinManager* manager = Manager()) UpdateExtBorders(manager->ExtendedBorders());
  }
  // A composed desktop draws moving and sizing itself: the outline drag would paint under it.
  if (drawNonClientArea_ && ResizeMode == rmBorder && AeroIsEnabled()) ResizeMode = rmStandard;
  painter_->NCPaint();
  reply.Answer(0);
  return true;
}

// The section of the form, or its border mask, looks different when the form is active.
bool TsSkinProvider::ActiveLookDiffers() const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr) return false;
  if (manager->IsValidSkinIndex(skinData_->SectionIndex) &&
      manager->gd[static_cast<size_t>(skinData_->SectionIndex)].States > 1)
    return true;
  return manager->IsValidMaskIndex(skinData_->BorderMaskIndex) && !MaskIsSingleState();
}

bool TsSkinProvider::ActiveLook(bool active) const {
  if (active) return true;
  TCustomForm* child = MaximizedMDIChild();
  if (child == nullptr || child == form_) return false;
  const TsSkinProvider* childProvider = FormProvider(child);
  return childProvider != nullptr && childProvider != this && childProvider->drawnActive_;
}

void TsSkinProvider::NCActivate(bool active, TskMessageReply& reply) {
  const HWND window = form_->Handle();
  if (skinSysMenu_ == nullptr) InitializeSkin();
  anim_.State.Include(TskFormState::NcActivating);
  const bool changed = !anim_.State.Has(TskFormState::BlendMoving) && drawnActive_ != active;
  if (changed) {
    drawnActive_ = active;
    skinData_->BackgroundDirty = true;
  }
  if (ActiveLookDiffers()) skinData_->BackgroundDirty = true;
  skinData_->SetUpdating(false);
  // The system draws its own caption for the change. With composition the form's drawing is held
  // while it does; without, the caption form keeps it from the screen (an animated or run-time made
  // form holds its drawing instead). The skin's frame is put back over it afterwards.
  const bool showing = IsWindowVisible(window) != FALSE && !form_->ComponentState().Contains(csDestroying);
  const bool composed = AeroIsEnabled();
  const bool holdComposed = showing && composed && !extBorder_;
  const bool holdPlain = !composed && (anim_.ShowAnimating() || runTimeCreated_);
  const bool cover = !composed && !holdPlain && !form_->OnPaint;
  if (holdComposed || holdPlain) SendMessageW(window, WM_SETREDRAW, FALSE, 0);
  if (showing && composed && extBorder_ && painter_->HasPicture() && MenuLinesCount() > 0)
    painter_->ShowThroughBorderWindow(false, borderOwner_.OwnerAlpha(255));
  if (cover) UpdateCaptForm(false);
  TryFinally([&] { reply.CallDefault(); },
             [&] {
               if (holdComposed || holdPlain) SendMessageW(window, WM_SETREDRAW, TRUE, 0);
               if (holdComposed) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
               if (holdPlain && runTimeCreated_)
                 RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
               KillCaptForm();
               anim_.State.Exclude(TskFormState::NcActivating);
             });
  RefreshFrameOfChild();
  if (form_->ControlState().Contains(csCreating)) return;
  bool redrawBorder = changed;
  if (IsBordered()) {
    // An MDI frame's own procedure has passed the activation on to its active child by now.
    if (const bool look = ActiveLook(active); look != drawnActive_) {
      drawnActive_ = look;
      skinData_->BackgroundDirty = true;
      redrawBorder = true;
    }
    menuRowCount_ = -1;
  }
  // The minimise animation shows the form's picture on its own window: the form itself is not drawn.
  if (!anim_.State.Has(TskFormState::Minimizing)) {
    if (IsWindowVisible(window)) PaintNonClientNow();
    // With a border window the title is on its picture, which the form's own painting leaves alone.
    if (redrawBorder) painter_->ShowThroughBorderWindow(false);
  }
  InitMenus();
  if (controlAdapter_ == nullptr) NewControlAdapter();
}


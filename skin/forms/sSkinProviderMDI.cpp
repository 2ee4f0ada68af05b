// The buttons of a maximized MDI child on its frame's menu line: minimize, restore and close at the
// line's right end, painted from the skin's small title-button masks, answering the hit-test codes 103,
// 102 and 101 and sending their command to the active child when clicked.

#include <algorithm>

#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sConst.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinLookups.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"

namespace {

enum { kMdiMin = 0, kMdiRestore = 1, kMdiClose = 2 };
constexpr Integer kDefaultMdiButtonSize = 16;

int MDIIndexOfCode(Integer code) {
  switch (code) {
    case kHitMDIClose.Value(): return kMdiClose;
    case kHitMDIRestore.Value(): return kMdiRestore;
    case kHitMDIMinimize.Value(): return kMdiMin;
    default: return -1;
  }
}

// The skin's mask of a title button: the small one under GLOBALINFO, else the big one.
Integer TitleMask(const TsSkinManager& manager, const char* small, const char* big) {
  const Integer mask = manager.GetMaskIndexByNames("GLOBALINFO", small);
  return manager.IsValidMaskIndex(mask) ? mask : manager.GetMaskIndexByNames("GLOBALINFO", big);
}

}  // namespace

TsSkinProvider* FormProvider(TCustomForm* form) {
  if (form == nullptr || !form->HandleAllocated()) return nullptr;
  return reinterpret_cast<TsSkinProvider*>(
      SendMessageW(form->Handle(), SkinCommandMessage, SkinCommandWParam(scGetProvider), 0));
}

TCustomForm* TsSkinProvider::MaximizedMDIChild() const {
  if (form_ == nullptr || form_->FormStyle() != fsMDIForm) return nullptr;
  TCustomForm* child = form_->ActiveMDIChild();
  return child != nullptr && child->HandleAllocated() && IsZoomed(child->Handle()) ? child : nullptr;
}

// A mask state's size, 16 when the skin has no such mask or the mask's image count or type leave no
// state image (its sizes are 0 then).
TPoint TsSkinProvider::MDIButtonSize() const {
  const TsSkinManager* manager = Manager();
  const Integer mask = manager != nullptr ? TitleMask(*manager, "SICONCLOSE", "BICONCLOSE") : -1;
  if (manager == nullptr || !manager->IsValidMaskIndex(mask)) return TPoint{kDefaultMdiButtonSize, kDefaultMdiButtonSize};
  const TsMaskData& close = manager->ma[static_cast<size_t>(mask)];
  const Integer width = MaskStateWidth(close), height = MaskStateHeight(close);
  return TPoint{width > 0 ? width : kDefaultMdiButtonSize, height > 0 ? height : kDefaultMdiButtonSize};
}

void TsSkinProvider::PlaceMDIButtons(const TskFrameInput& frame) {
  TsSkinManager* manager = Manager();
  if (manager == nullptr || MaximizedMDIChild() == nullptr || frame.MenuLines <= 0) {
    for (TskSysButtonData& button : mdiButtons_) button.Rect = TRect{};
    return;
  }
  const TPoint size = MDIButtonSize();
  const Integer w = size.X, h = size.Y;
  const Integer f = FrameSysBorderWidth(frame, true);
  const Integer cacheWidth = FrameCacheWidth(frame);
  const Integer y = FrameSysBorderWidthNoExt(frame) + frame.CaptionHeight + frame.Shadow.Top +
                    (frame.MenuLineHeight - h) / 2 + (frame.MenuLines - 1) * frame.MenuLineHeight;
  const Integer right = cacheWidth - f - frame.Shadow.Right;
  mdiButtons_[kMdiMin].Rect = TRect{right - 3 * w - 3, y, right - 2 * w - 3, y + h};
  mdiButtons_[kMdiRestore].Rect = TRect{right - 2 * w - 2, y, right - w - 2, y + h};
  mdiButtons_[kMdiClose].Rect = TRect{right - w - 1, y, right - 1, y + h};
  mdiButtons_[kMdiMin].ImageIndex = TitleMask(*manager, "SICONMIN", "BICONMIN");
  mdiButtons_[kMdiRestore].ImageIndex = TitleMask(*manager, "SICONNORM", "BICONNORM");
  mdiButtons_[kMdiClose].ImageIndex = TitleMask(*manager, "SICONCLOSE", "BICONCLOSE");
  mdiButtons_[kMdiMin].HitCode = kHitMDIMinimize.Value();
  mdiButtons_[kMdiRestore].HitCode = kHitMDIRestore.Value();
  mdiButtons_[kMdiClose].HitCode = kHitMDIClose.Value();
  for (const TskSysButtonData& button : mdiButtons_) title_.Place(TskHitCode(button.HitCode), true);
}

std::vector<TskTitleButtonLook> TsSkinProvider::MDIButtonLooks(const TskFrameInput& frame) {
  PlaceMDIButtons(frame);
  std::vector<TskTitleButtonLook> looks;
  TCustomForm* child = MaximizedMDIChild();
  if (child == nullptr) return looks;
  // Minimize and restore show enabled only as the maximized child's own system menu allows them.
  const TsSkinProvider* childProvider = FormProvider(child);
  const bool minEnabled = childProvider == nullptr || childProvider->skinSysMenu_ == nullptr || childProvider->skinSysMenu_->EnabledMin();
  const bool restoreEnabled =
      childProvider == nullptr || childProvider->skinSysMenu_ == nullptr || childProvider->skinSysMenu_->EnabledRestore();
  const bool enabled[3] = {drawnActive_ && minEnabled, drawnActive_ && restoreEnabled, drawnActive_};
  for (int i = 0; i < 3; ++i) {
    const TskSysButtonData& button = mdiButtons_[i];
    if (!button.Rect.IsEmpty()) looks.push_back(TskTitleButtonLook{true, enabled[i], button.ImageIndex, button.Rect,
                                                                 title_.State(TskHitCode(button.HitCode))});
  }
  return looks;
}

Integer TsSkinProvider::MDIButtonAt(TPoint p) const {
  if (MaximizedMDIChild() == nullptr) return 0;
  const TskFrameInput frame = FrameInput();
  // The point in the cache's coordinates (the border window's offsets and shadow margins first).
  p.X += BorderFormSideOffset(frame) + frame.Shadow.Left;
  p.Y += BorderFormTopOffset(frame) + frame.Shadow.Top;
  for (const TskSysButtonData& button : mdiButtons_)
    if (!button.Rect.IsEmpty() && button.Rect.Contains(p)) return button.HitCode;
  return 0;
}

bool TsSkinProvider::MDIButtonsShown() const { return drawNonClientArea_ && MaximizedMDIChild() != nullptr; }

bool TsSkinProvider::OnMDIButtonHitTest(TPoint screen, TskMessageReply& reply) {
  if (!MDIButtonsShown()) return false;
  const TPoint p = ScreenToFormPoint(screen.X, screen.Y);
  const Integer code = MDIButtonAt(p);
  if (code == 0) return false;
  reply.Answer(code);
  return true;
}

bool TsSkinProvider::OnMDIButtonDown(const TskFrameMouse& mouse) {
  if (!MDIButtonsShown()) return false;
  const int index = MDIIndexOfCode(mouse.Code.Value());
  if (index < 0) return false;
  const TsSkinProvider* childProvider = FormProvider(MaximizedMDIChild());
  const TsSystemMenu* menu = childProvider != nullptr ? childProvider->skinSysMenu_ : nullptr;
  if (menu != nullptr && ((index == kMdiMin && !const_cast<TsSystemMenu*>(menu)->EnabledMin()) ||
                          (index == kMdiRestore && !const_cast<TsSystemMenu*>(menu)->EnabledRestore())))
    return true;
  SetPressedButton(mouse.Code.Value());
  return true;
}

bool TsSkinProvider::OnMDIButtonUp(const TskFrameMouse& mouse) {
  if (!MDIButtonsShown()) return false;
  if (MDIIndexOfCode(mouse.Code.Value()) < 0) return false;
  RunTitleEffects(Title().ReleaseMDIButton(mouse.Code));
  skinData_->BackgroundDirty = true;
  RepaintFrame();
  return true;
}

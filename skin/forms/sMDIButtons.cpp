/*
 * Places, paints and handles the minimize, restore and close buttons of a maximized MDI child on
 * the frame's menu line. Place works out their rectangles and skin masks from the frame's numbers,
 * and Looks calls it first, so every repaint places them again. At and the hit test then read the
 * rectangles the last Place left, after turning the form point into the cache's coordinates.
 * Presses and releases go to the title model, and the host carries out the effects it returns.
 */
#include "skin/forms/sMDIButtons.h"

#include "skin/manager/sConst.h"
#include "skin/manager/sSkinManager.h"

namespace {

// The size used when the skin's close mask is missing or gives no state size.
constexpr Integer kDefaultMdiButtonSize = 16;

// Maps the three MDI hit codes to their slot in buttons_; -1 tells callers the code is not one of
// these buttons.
int IndexOfCode(Integer code) {
  switch (code) {
    case kHitMDIClose.Value(): return TskMDIButtons::kClose;
    case kHitMDIRestore.Value(): return TskMDIButtons::kRestore;
    case kHitMDIMinimize.Value(): return TskMDIButtons::kMinimize;
    default: return -1;
  }
}

// The skin's mask of a title button: the small one under GLOBALINFO, else the big one.
Integer TitleMask(const TsSkinManager& manager, const char* small, const char* big) {
  // The small mask is tried first; when it is invalid the big one is returned, even if that one is
  // invalid too.
  const Integer mask = manager.GetMaskIndexByNames("GLOBALINFO", small);
  return manager.IsValidMaskIndex(mask) ? mask : manager.GetMaskIndexByNames("GLOBALINFO", big);
}

}  // namespace

// A mask state's size, 16 when the skin has no such mask or the mask's image count or type leave no
// state image (its sizes are 0 then).
TPoint TskMDIButtons::ButtonSize() const {
  const TsSkinManager* manager = host_->MDIButtonsSkin();
  const Integer mask = manager != nullptr ? TitleMask(*manager, "SICONCLOSE", "BICONCLOSE") : -1;
  if (manager == nullptr || !manager->IsValidMaskIndex(mask)) return TPoint{kDefaultMdiButtonSize, kDefaultMdiButtonSize};
  const TsMaskData& close = manager->ma[static_cast<size_t>(mask)];
  const Integer width = MaskStateWidth(close), height = MaskStateHeight(close);
  // Each side falls back on its own: a state 18 wide and 0 high gives 18 x 16.
  return TPoint{width > 0 ? width : kDefaultMdiButtonSize, height > 0 ? height : kDefaultMdiButtonSize};
}

void TskMDIButtons::Place(const TskFrameInput& frame) {
  const TsSkinManager* manager = host_->MDIButtonsSkin();
  // Cleared rectangles make Looks skip every button and At answer 0.
  if (manager == nullptr || !host_->ChildMaximized() || frame.MenuLines <= 0) {
    for (TskSysButtonData& button : buttons_) button.Rect = TRect{};
    return;
  }
  const TPoint size = ButtonSize();
  const Integer w = size.X, h = size.Y;
  const Integer f = FrameSysBorderWidth(frame, true);
  const Integer cacheWidth = FrameCacheWidth(frame);
  // Centred on the last menu row: with border 4, caption 22, shadow 0, row height 20, h 16 and 2
  // rows, y = 4 + 22 + 0 + 2 + 20 = 48.
  const Integer y = FrameSysBorderWidthNoExt(frame) + frame.CaptionHeight + frame.Shadow.Top +
                    (frame.MenuLineHeight - h) / 2 + (frame.MenuLines - 1) * frame.MenuLineHeight;
  // Laid out right to left, 1 pixel apart: with right 500 and w 16, close is 483..499, restore
  // 466..482 and minimize 449..465.
  const Integer right = cacheWidth - f - frame.Shadow.Right;
  buttons_[kMinimize].Rect = TRect{right - 3 * w - 3, y, right - 2 * w - 3, y + h};
  buttons_[kRestore].Rect = TRect{right - 2 * w - 2, y, right - w - 2, y + h};
  buttons_[kClose].Rect = TRect{right - w - 1, y, right - 1, y + h};
  buttons_[kMinimize].ImageIndex = TitleMask(*manager, "SICONMIN", "BICONMIN");
  buttons_[kRestore].ImageIndex = TitleMask(*manager, "SICONNORM", "BICONNORM");
  buttons_[kClose].ImageIndex = TitleMask(*manager, "SICONCLOSE", "BICONCLOSE");
  buttons_[kMinimize].HitCode = kHitMDIMinimize.Value();
  buttons_[kRestore].HitCode = kHitMDIRestore.Value();
  buttons_[kClose].HitCode = kHitMDIClose.Value();
  for (const TskSysButtonData& button : buttons_) title_->Place(TskHitCode(button.HitCode), true);
}

std::vector<TskTitleButtonLook> TskMDIButtons::Looks(const TskFrameInput& frame) {
  Place(frame);
  std::vector<TskTitleButtonLook> looks;
  // Place has run, so the rectangles match the frame even when nothing is shown.
  if (!host_->ChildMaximized()) return looks;
  // Minimize and restore show enabled only as the maximized child's own system menu allows them.
  const bool active = host_->FrameDrawnActive();
  const bool enabled[3] = {active && host_->ChildAllows(kHitMDIMinimize), active && host_->ChildAllows(kHitMDIRestore),
                           active};
  // The enabled array follows the slot order minimize, restore, close; buttons with empty
  // rectangles are left out.
  for (int i = 0; i < 3; ++i) {
    const TskSysButtonData& button = buttons_[i];
    if (!button.Rect.IsEmpty()) looks.push_back(TskTitleButtonLook{true, enabled[i], button.ImageIndex, button.Rect,
                                                                 title_->State(TskHitCode(button.HitCode))});
  }
  return looks;
}

Integer TskMDIButtons::At(TPoint p) const {
  if (!host_->ChildMaximized()) return 0;
  const TskFrameInput frame = host_->ButtonsFrame();
  // The point in the cache's coordinates (the border window's offsets and shadow margins first).
  p.X += BorderFormSideOffset(frame) + frame.Shadow.Left;
  p.Y += BorderFormTopOffset(frame) + frame.Shadow.Top;
  for (const TskSysButtonData& button : buttons_)
    if (!button.Rect.IsEmpty() && button.Rect.Contains(p)) return button.HitCode;
  return 0;
}

bool TskMDIButtons::Shown() const { return host_->FramePainted() && host_->ChildMaximized(); }

bool TskMDIButtons::OnHitTest(TPoint screen, TskMessageReply& reply) {
  if (!Shown()) return false;
  const Integer code = At(host_->ButtonsFormPoint(screen));
  // 0 means no button here, so the frame's other hit-test handlers answer.
  if (code == 0) return false;
  reply.Answer(code);
  return true;
}

bool TskMDIButtons::OnDown(const TskFrameMouse& mouse) {
  if (!Shown()) return false;
  const int index = IndexOfCode(mouse.Code.Value());
  if (index < 0) return false;
  // A minimize or restore the child does not allow is taken (true) without a press, so no other
  // handler acts on it.
  if (index != kClose && !host_->ChildAllows(mouse.Code)) return true;
  host_->RunButtonEffects(title_->Press(mouse.Code));
  return true;
}

bool TskMDIButtons::OnUp(const TskFrameMouse& mouse) {
  if (!Shown()) return false;
  if (IndexOfCode(mouse.Code.Value()) < 0) return false;
  // The release's effects, such as the child's command, run before the frame is painted again.
  host_->RunButtonEffects(title_->ReleaseMDIButton(mouse.Code));
  host_->RepaintButtonsFrame();
  return true;
}

TskSysButtonData* TskMDIButtons::ButtonOfCode(Integer code) {
  const int index = IndexOfCode(code);
  // Nil for any other code and whenever no child is maximized, even though the slots exist.
  return index >= 0 && host_->ChildMaximized() ? &buttons_[index] : nullptr;
}

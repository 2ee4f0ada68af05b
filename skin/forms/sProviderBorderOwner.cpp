/*
 * Answers a border window's questions about its skin provider by reading or changing the
 * provider's private form, painter, skin data, animation state word and title items, and by
 * calling its layout helpers. Geometry and hit tests rebuild a TskBorderGeometry from the
 * provider's current frame input on each call, so they follow the form's live size and style.
 */
#include "skin/forms/sProviderBorderOwner.h"

#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sControlPaint.h"
#include "skin/manager/sSkinManager.h"

HWND TskProviderBorderOwner::OwnerWindow() const {
  TCustomForm* form = provider_.form_;
  return form != nullptr && form->HandleAllocated() ? form->Handle() : nullptr;
}

void TskProviderBorderOwner::RepaintOwnerFrame() {
  provider_.skinData_->BackgroundDirty = true;
  provider_.painter_->PaintFormFrame();
}

void TskProviderBorderOwner::SetOwnerHotButton(Integer code) { provider_.SetHotButton(code, true); }

TskFormStateFlags TskProviderBorderOwner::OwnerStateWord() const { return provider_.anim_.State; }

void TskProviderBorderOwner::SetOwnerStateWord(TskFormStateFlags value) { provider_.anim_.State = value; }

TsCommonData* TskProviderBorderOwner::OwnerSkinData() const { return provider_.skinData_.get(); }

TBitmap* TskProviderBorderOwner::OwnerPicture() const { return provider_.painter_->Picture(); }

TskBorderGeometry TskProviderBorderOwner::OwnerGeometry() const {
  const TskFrameInput frame = provider_.FrameInput();
  const TsSkinManager* manager = provider_.Manager();
  TskBorderGeometry g =
      BorderGeometryOfFrame(frame, manager != nullptr ? manager->SkinData.ExtShadow : 0, provider_.CaptionHeight(true));
  // Sizeable comes from the window's live style; without a window the frame's value stands.
  if (const HWND window = OwnerWindow()) g.Sizeable = (GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
  g.IconRect = provider_.captionIconRect_;
  const Integer cx = FrameClientOffsetX(frame), cy = FrameClientOffsetY(frame);
  // The client rectangle includes the scroll bars. Offsets 8 and 30 with a 400×300 client and a 17
  // wide vertical bar give (8,30)-(425,330).
  g.Client = TRect{cx, cy, cx + frame.ClientWidth + frame.VScrollWidth, cy + frame.ClientHeight + frame.HScrollHeight};
  // The grip rectangle is set only for a visible grip with a valid mask, and it is one state of
  // the mask in size.
  if (provider_.GripVisible() && manager != nullptr && manager->IsValidMaskIndex(manager->ConstData.GripImage)) {
    const TsMaskData& grip = manager->ma[static_cast<size_t>(manager->ConstData.GripImage)];
    const TPoint at = provider_.GripPosition(manager->ConstData.GripImage);
    g.GripRect = TRect{at.X, at.Y, at.X + MaskStateWidth(grip), at.Y + MaskStateHeight(grip)};
  }
  return g;
}

Integer TskProviderBorderOwner::OwnerSideOffset() const { return BorderFormSideOffset(provider_.FrameInput()); }

Integer TskProviderBorderOwner::OwnerTopOffset() const { return BorderFormTopOffset(provider_.FrameInput()); }

TPoint TskProviderBorderOwner::OwnerClientOffset() const {
  return TPoint{provider_.ClientOffsetX(), provider_.ClientOffsetY()};
}

Integer TskProviderBorderOwner::OwnerHitAt(TPoint screen, TPoint p) {
  // The event answers first, and a non-zero result wins over everything below.
  if (provider_.OnExtHitTest) {
    TskNCHitTestArgs asked{screen};
    provider_.OnExtHitTest(asked);
    if (const auto own = static_cast<Integer>(asked.Result); own != 0) return own;
  }
  if (const HWND window = OwnerWindow(); window == nullptr || IsWindowEnabled(window) == FALSE) return bhNone;
  // With the skin's system menu the title is laid out again, and then the system buttons, the user
  // buttons and the title items are tested in turn. The first non-zero code wins.
  if (provider_.skinSysMenu_ != nullptr) {
    provider_.UpdateTitleLayout();
    const TskTitleInput in = provider_.TitleInput();
    const TskTitleLayout layout = provider_.PlacedTitleLayout();
    if (const Integer code = SysButtonHitCode(in, layout, p.X, p.Y); code != 0) return code;
    if (const Integer code = UserButtonHitCode(in, layout, p.X, p.Y); code != 0) return code;
    if (const Integer code = TitleItemHitCode(in, p.X, p.Y); code != 0) return code;
  }
  TskBorderGeometry g = OwnerGeometry();
  g.CaptionHeight = provider_.CaptionHeight(true);
  // The menu height is its line count times the line height, so two lines of 20 give 40. Without a
  // menu it is 0.
  g.MenuHeight = provider_.MenuPresent() ? provider_.MenuLinesCount() * provider_.MenuLineHeight() : 0;
  g.IconRect = provider_.captionIconRect_;
  return OwnerFrameHitAt(OwnerWindow(), screen, BorderFrameHitTest(g, p));
}

void TskProviderBorderOwner::OwnerTitleItemDblClick(Integer code) { provider_.items_.DoubleClick(code); }

void TskProviderBorderOwner::FreeOwnerButtonEffects() { provider_.FreeButtonEffects(); }

Byte TskProviderBorderOwner::OwnerAlpha(Byte alpha) const {
  TCustomForm* form = provider_.form_;
  // While the form blends, its own alpha overrides the given one.
  return form != nullptr && form->AlphaBlend() ? form->AlphaBlendValue() : alpha;
}

Integer TskProviderBorderOwner::OwnerSnapBuffer() const {
  return provider_.ScreenSnap ? provider_.SnapBuffer : 0;
}

bool TskProviderBorderOwner::OwnerTakeHidePicture() {
  // False leaves the picture as it is. Otherwise the hiding starts, and the picture is swapped for
  // a copy of the cache only when a copy is made; the answer is true either way.
  if (!provider_.HideAnimationWanted() || !provider_.painter_->HasPicture()) return false;
  provider_.anim_.BeginHiding();
  if (std::unique_ptr<TBitmap> picture = provider_.CopyCacheBmp(false)) provider_.painter_->ReplacePicture(std::move(picture));
  return true;
}

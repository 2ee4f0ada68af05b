// The form's side of its extended border window: what the border window asks of the form it surrounds
// (its window, picture, geometry, offsets, hit test, alpha and snapping), answered from the form's
// provider. The provider holds one and hands it to the border window it makes.
#pragma once
#include "skin/forms/sBorderForm.h"
#include "skin/forms/sProviderPart.h"

class TskProviderBorderOwner final : public TskProviderPart<IskBorderOwner> {
 public:
  using TskProviderPart::TskProviderPart;

  HWND OwnerWindow() const override;
  void RepaintOwnerFrame() override;
  void SetOwnerHotButton(Integer code) override;
  TskFormStateFlags OwnerStateWord() const override;
  void SetOwnerStateWord(TskFormStateFlags value) override;
  TsCommonData* OwnerSkinData() const override;
  TBitmap* OwnerPicture() const override;
  // The frame's geometry with the border window's shadow, the caption icon, the client area and the
  // size grip; sizeable as the form's window style says.
  TskBorderGeometry OwnerGeometry() const override;
  Integer OwnerSideOffset() const override;
  Integer OwnerTopOffset() const override;
  TPoint OwnerClientOffset() const override;
  // OnExtHitTest's answer, else the title's buttons and items laid out now, else the frame, sized where
  // the form's own hit test says (OwnerFrameHitAt).
  Integer OwnerHitAt(TPoint screen, TPoint p) override;
  void OwnerTitleItemDblClick(Integer code) override;
  void FreeOwnerButtonEffects() override;
  Byte OwnerAlpha(Byte alpha) const override;
  // SnapBuffer while ScreenSnap is on, else 0.
  Integer OwnerSnapBuffer() const override;
  // With the hide animation wanted and a picture: the picture becomes the whole form's.
  bool OwnerTakeHidePicture() override;
};

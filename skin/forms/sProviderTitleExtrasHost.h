// The form's side of its title's user buttons and title-bar items: the skin, the form, where its
// picture lies on the screen, what an item is painted with, the fadings' owner and the frame painted
// again.
#pragma once
#include "skin/forms/sProviderPart.h"
#include "skin/forms/sTitleExtras.h"

class TskProviderTitleExtrasHost final : public TskProviderPart<IskTitleExtrasHost> {
 public:
  using TskProviderPart::TskProviderPart;

  const TsSkinManager* ItemsSkin() const override;
  TCustomForm* ItemsForm() const override;
  // The border window's top-left while the form has one, else the form's.
  TPoint ItemsPictureOrigin() const override;
  TskTitleItemPaintInput ItemPaintInput() override;
  IskFadeOwner& ItemsFadeOwner() override;
  void RunItemEffects(const TskTitleEffects& effects) override;
  void RepaintItemsFrame() override;
};

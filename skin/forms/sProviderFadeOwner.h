// The form's side of its title buttons' and items' fadings: the form's window, its border window (whose
// picture holds the buttons when it has one), the manager and the user buttons' glyphs.
#pragma once
#include "skin/forms/sProviderPart.h"
#include "skin/forms/sTitleButtonAnim.h"

class TskProviderFadeOwner final : public TskProviderPart<IskFadeOwner> {
 public:
  using TskProviderPart::TskProviderPart;

  HWND FadeOwnerWindow() const override;
  HWND FadeBorderWindow() const override;
  TsSkinManager* FadeManager() const override;
  TBitmap* FadeGlyph(Integer hitCode) const override;
};

// The form's side of its title buttons' and items' fadings: the form's window, its border window (whose
// picture holds the buttons when it has one), the manager and the user buttons' glyphs.
#pragma once
#include "skin/forms/sTitleButtonAnim.h"

class TsSkinProvider;

class TskProviderFadeOwner final : public IskFadeOwner {
 public:
  explicit TskProviderFadeOwner(TsSkinProvider& provider) : provider_(provider) {}
  TskProviderFadeOwner(const TskProviderFadeOwner&) = delete;
  TskProviderFadeOwner& operator=(const TskProviderFadeOwner&) = delete;

  HWND FadeOwnerWindow() const override;
  HWND FadeBorderWindow() const override;
  TsSkinManager* FadeManager() const override;
  TBitmap* FadeGlyph(Integer hitCode) const override;

 private:
  TsSkinProvider& provider_;
};

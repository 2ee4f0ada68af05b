/*
 * Answers a fading's questions from the form's provider: the window comes from the border owner,
 * and the border window is given only while the provider has one.
 */
#include "skin/forms/sProviderFadeOwner.h"

#include "skin/forms/sSkinProvider.h"

HWND TskProviderFadeOwner::FadeOwnerWindow() const { return provider_.borderOwner_.OwnerWindow(); }

HWND TskProviderFadeOwner::FadeBorderWindow() const {
  return provider_.extBorder_ ? provider_.extBorder_->BorderHandle() : nullptr;
}

TsSkinManager* TskProviderFadeOwner::FadeManager() const { return provider_.Manager(); }

TBitmap* TskProviderFadeOwner::FadeGlyph(Integer hitCode) const { return provider_.items_.Glyph(hitCode); }

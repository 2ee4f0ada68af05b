/*
 * Answers the title extras' questions from the form's provider. It shares the provider's fade
 * owner, painter picture and title effects with the provider's other parts.
 */
#include "skin/forms/sProviderTitleExtrasHost.h"

#include "skin/forms/sFormsSession.h"
#include "skin/forms/sSkinProvider.h"

const TsSkinManager* TskProviderTitleExtrasHost::ItemsSkin() const { return provider_.Manager(); }

TCustomForm* TskProviderTitleExtrasHost::ItemsForm() const { return provider_.form_; }

TPoint TskProviderTitleExtrasHost::ItemsPictureOrigin() const {
  // The border window is found through the fade owner, so items and fadings agree on which picture
  // holds them.
  if (const HWND border = provider_.fadeOwner_.FadeBorderWindow()) {
    RECT r{};
    GetWindowRect(border, &r);
    return TPoint{r.left, r.top};
  }
  return provider_.FormScreenOrigin();
}

TskTitleItemPaintInput TskProviderTitleExtrasHost::ItemPaintInput() {
  // The picture is the painter's current one, and the active state is the one last drawn.
  return TskTitleItemPaintInput{provider_.Manager(), provider_.painter_->Picture(), provider_.drawnActive_,
                                provider_.TitleSkinIndex(), FormsSession().UseDefaultCharset()};
}

IskFadeOwner& TskProviderTitleExtrasHost::ItemsFadeOwner() { return provider_.fadeOwner_; }

void TskProviderTitleExtrasHost::RunItemEffects(const TskTitleEffects& effects) { provider_.RunTitleEffects(effects); }

void TskProviderTitleExtrasHost::RepaintItemsFrame() { provider_.RepaintFrame(); }

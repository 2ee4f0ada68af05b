/*
 * Gives the manager its services for skinned forms and reaches each form's skin provider through a
 * skin command sent to the form's window. The old-look services act only while the form has an
 * extended border window: its cover keeps the old picture, ShowOldLook puts that picture on the
 * border window, and ShowNewLook blends the new look in and then drops the cover. The main-form
 * services start the provider's hide, minimize and restore animations next to, or in place of, the
 * application's own step. One static instance is registered for the process.
 */
#include "skin/forms/sFormServices.h"

#include <windows.h>

#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sFormAnimation.h"
#include "skin/forms/sHideAnimation.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sSystemAnimation.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinEffects.h"
#include "skin/manager/sUpperFloors.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"

namespace {

// The form's provider while the form has a window.
TsSkinProvider* ProviderOf(TCustomForm* form) {
  // The form must not be nil; a form without a window has no provider to ask, so the result is
  // nil.
  if (!form->HandleAllocated()) return nullptr;
  return reinterpret_cast<TsSkinProvider*>(SendSkinCommand(form->Handle(), scGetProvider));
}

HWND BorderWindowOf(const TsSkinProvider* provider) {
  return provider != nullptr && provider->ExtBorder() ? provider->ExtBorder()->BorderHandle() : nullptr;
}

class TFormServices final : public IskFormServices {
 public:
  void BroadcastToChildControls(TWinControl* control, const TMessage& message) override {
    ::BroadcastToChildControls(control, message);
  }

  bool MouseInside(TControl* control) override {
    const auto* data = reinterpret_cast<const TsCommonData*>(SendSkinCommandToControl(control, scGetCommonData));
    return data != nullptr && data->MouseInside;
  }

  bool ProviderSkinsForm(TComponent* provider) override {
    const auto* skinning = dynamic_cast<TsSkinProvider*>(provider);
    return skinning != nullptr && skinning->FormSkinned();
  }

  void CoverWithOldLook(TForm* form) override {
    TsSkinProvider* provider = ProviderOf(form);
    if (BorderWindowOf(provider) == nullptr) return;
    provider->CoverWithOldLook();
  }

  void ShowOldLook(TForm* form) override {
    TsSkinProvider* provider = ProviderOf(form);
    const HWND border = BorderWindowOf(provider);
    if (border == nullptr) return;
    if (TBitmap* oldLook = provider->AnimState().OldLookCover()) {
      // The old look is shown at the form's own blend value, or opaque when the form does not
      // blend.
      const Byte alpha = form->AlphaBlend() ? form->AlphaBlendValue() : 255;
      ShowAnimImage(border, *oldLook, alpha, FormImagePosition(*provider));
    }
    if (HRGN region = provider->ExtBorder()->FormRegion()) {
      // SetWindowRgn owns the region once it succeeds, so the region is deleted here only when the
      // call fails.
      if (SetWindowRgn(border, region, TRUE) == 0) DeleteObject(region);
    }
  }

  // At once where the provider does not paint the frame; the border window shows the form again.
  void ShowNewLook(TForm* form, const TskSkinChanging& changing) override {
    TsSkinProvider* provider = ProviderOf(form);
    const bool frame = provider != nullptr && provider->DrawNonClientArea();
    // A provider that does not paint the frame gets time 0, which shows the new look at once.
    if (changing.Active) AnimShowForm(form, frame ? changing.Time : 0, 255, frame ? changing.Mode : atFading);
    if (provider != nullptr) provider->DropOldLookCover();
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    // After the full redraw, the frame is marked changed and the border windows are updated at
    // alpha 255.
    if (frame && provider->ExtBorder()) {
      provider->MarkFrameChanged();
      provider->ExtBorder()->UpdateExBorders(true, 255);
    }
  }

  void DropOldLook(TForm* form) override {
    if (TsSkinProvider* provider = ProviderOf(form)) provider->DropOldLookCover();
  }

  bool HideMainFormAtExit(TCustomForm* main) override {
    TsSkinProvider* provider = ProviderOf(main);
    // True tells the caller that the provider's hide animation has started; otherwise nothing is
    // done here.
    if (provider == nullptr || !provider->DrawNonClientArea() || !provider->AllowAnimation) return false;
    provider->StartHideAnimation();
    return true;
  }

  bool MinimizeMainForm(TCustomForm* main, bool animated) override {
    const HWND window = main->Handle();
    TsSkinProvider* provider = ProviderOf(main);
    if (IsIconic(window) != FALSE || IsWindowVisible(window) == FALSE || provider == nullptr) return false;
    // Without animation only the border window goes, and the form is not minimized here.
    if (!animated) {
      provider->DropBorderWindow();
      return false;
    }
    if (provider->DrawNonClientArea()) provider->StartMinimizeAnimation();
    // With Aero nothing more is done and false is returned; otherwise the application is minimized
    // while the TSystemAnimationOff object lives, and true reports it.
    if (AeroIsEnabled()) return false;
    TSystemAnimationOff off;
    Application->Minimize();
    return true;
  }

  void RestoreMainForm(TCustomForm* main) override {
    if (TsSkinProvider* provider = ProviderOf(main)) provider->StartRestoreAnimation();
    TSystemAnimationOff off;
    Application->Restore();
  }

  bool AnswersIconicRequests(TCustomForm* main) override { return ProviderOf(main) != nullptr && AeroIsEnabled(); }

  bool SendIconicThumbnail(TCustomForm* main, Integer maxWidth, Integer maxHeight) override {
    // ProviderOf's result is used unchecked: the main form must have a provider, as
    // AnswersIconicRequests requires.
    return ProviderOf(main)->SendIconicThumbnail(main->Handle(), maxWidth, maxHeight);
  }

  bool SendIconicLivePreview(TCustomForm* main) override {
    return ProviderOf(main)->SendIconicLivePreview(main->Handle());
  }
};

}  // namespace

void RegisterSkinFormServices() {
  // One instance serves the whole process; a second call registers the same object again.
  static TFormServices services;
  SetSkinFormServices(&services);
}

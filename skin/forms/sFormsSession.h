// The skinned forms' process-wide marks: the program's switches for forms, the skin editor's preview, the
// skinned MDI frame, the title-button press that every form shares. It is one
// part of the skin's session (manager/sSkinSession.h): a TsFreshSkinSession resets it with the others.
#pragma once
#include "vcl/gui/Win.h"

class TsSkinProvider;

class TsFormsSession {
 public:
  // Switches, off unless a program turns them on: maximised forms shown without the extended border
  // window; title-bar items drawn in the default character set.
  bool NoMaxExtBorders() const { return noMaxExtBorders_; }
  void SetNoMaxExtBorders(bool on) { noMaxExtBorders_ = on; }
  bool UseDefaultCharset() const { return useDefaultCharset_; }
  void SetUseDefaultCharset(bool on) { useDefaultCharset_ = on; }

  // Whether the program runs as the skin editor's preview ("/skpreview" as its first parameter); every
  // provider's construction notes it, and it ends when the first form is handed to the editor, which
  // then is the previewed window (the only one that takes skins the editor sends).
  bool PreviewFlag() const { return previewFlag_; }
  void SetPreviewFlag(bool on) { previewFlag_ = on; }
  HWND PreviewedWindow() const { return previewedWindow_; }
  void SetPreviewedWindow(HWND window) { previewedWindow_ = window; }

  // The provider of the skinned MDI frame (set when it makes its MDI companion; nil when none).
  TsSkinProvider* MDIFrameProvider() const { return mdiFrameProvider_; }
  void SetMDIFrameProvider(TsSkinProvider* provider) { mdiFrameProvider_ = provider; }
  // The provider goes away: the marks that name it are cleared.
  void Forget(const TsSkinProvider* provider) {
    if (mdiFrameProvider_ == provider) mdiFrameProvider_ = nullptr;
  }

  // Set while a title button of a form is pressed: the title models of all forms share it, so that a
  // release acts only after a press.
  bool& TitleButtonPress() { return titleButtonPress_; }

 private:
  bool noMaxExtBorders_ = false;
  bool useDefaultCharset_ = false;
  bool previewFlag_ = false;
  HWND previewedWindow_ = nullptr;
  TsSkinProvider* mdiFrameProvider_ = nullptr;
  bool titleButtonPress_ = false;
};

// The process's current forms session.
TsFormsSession& FormsSession();

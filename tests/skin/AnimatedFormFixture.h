// A skinned form under the layered-window recorder, for the tests of the forms' show and hide
// animations: the skin library started for the test, a 240 x 160 form of the built-in skin, and every
// layered update of a window other than the form's own (an animation window's frame) handed to the
// test, since a headless system cannot read a layered window back.
#pragma once
#include <windows.h>

#include <memory>

#include "skin/SkinFixture.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sSkinLibrary.h"
#include "vcl/gui/Form.h"

namespace skintest {

class AnimatedFormFixture : public SkinFixture {
 protected:
  void SetUp() override {
    SkinLibraryStartup();
    SkinFixture::SetUp();
    recorder_ = std::make_unique<TLayeredRecorder>();
    recorder_->OnCall = [this](const TLayeredCall& call) {
      if (call.Update && call.Window != Window()) OnAnimationFrame(call);
    };
  }
  void TearDown() override {
    delete form_;
    form_ = nullptr;
    recorder_.reset();
    SkinFixture::TearDown();
    SkinLibraryShutdown();
  }

  // A layered update of a window other than the form's.
  virtual void OnAnimationFrame(const TLayeredCall& call) = 0;

  // The form, placed but not yet skinned: a test adds its controls and then calls ShowSkinned.
  TForm* NewForm(bool extendedBorders) {
    manager_->SetExtendedBorders(extendedBorders);
    form_ = New<TForm>(nullptr);
    form_->SetBounds(200, 150, 240, 160);
    return form_;
  }
  // Skins the form and shows it without activating it; the frames of the show are pumped through.
  void ShowSkinned() {
    form_->HandleNeeded();
    provider_ = New<TsSkinProvider>(form_);
    ShowWindow(form_->Handle(), SW_SHOWNOACTIVATE);
    guitest::Pump();
  }
  HWND Window() const { return form_ != nullptr && form_->HandleAllocated() ? form_->Handle() : nullptr; }

  TForm* form_ = nullptr;
  TsSkinProvider* provider_ = nullptr;
  std::unique_ptr<TLayeredRecorder> recorder_;
};

}  // namespace skintest

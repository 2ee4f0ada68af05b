// A skinned-form test without show and hide animations, so that a form is at once as it will stay:
// the test's form_ is deleted after it (and its session with it, so that a title-button press the test
// left does not steer the next test's clicks).
#pragma once
#include "skin/SkinFixture.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sSkinLibrary.h"
#include "vcl/gui/Form.h"

namespace skintest {

class StillFormFixture : public SkinFixture {
 protected:
  // withLibrary: the skin library (its built-in shadow images) started for the test and ended after it.
  explicit StillFormFixture(bool withLibrary = false) : withLibrary_(withLibrary) {}

  void SetUp() override {
    if (withLibrary_) SkinLibraryStartup();
    SkinFixture::SetUp();
    if (HasFatalFailure()) return;
    manager_->AnimEffects().FormShow->Time = 0;
    manager_->AnimEffects().FormHide->Time = 0;
  }
  void TearDown() override {
    delete form_;
    form_ = nullptr;
    SkinFixture::TearDown();
    if (withLibrary_) SkinLibraryShutdown();
  }

  TForm* form_ = nullptr;

 private:
  bool withLibrary_;
};

}  // namespace skintest

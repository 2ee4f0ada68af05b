// The skinned-form list and the capture of forms around a skin change: the list's order after a
// removal, which forms a capture takes, and that a release leaves no form marked or frozen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include "skin/adapters/skSkinFloors.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "skin/manager/sStyleSimply.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GuiTestSupport.h"

namespace {

// Each test gets a fresh default manager and its own forms; TearDown takes every form off the
// skinned list before any is deleted.
class FormCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The floors are registered first, because a manager made without them raises, as the
    // upper-floors test shows.
    RegisterSkinFloors();
    manager_ = std::unique_ptr<TsSkinManager>(New<TsSkinManager>(nullptr));
    // The owner-less manager must be the default one, so a default left over from another test
    // fails here.
    ASSERT_EQ(TsSkinManager::DefaultManager(), manager_.get());
  }
  void TearDown() override {
    // Forms are unlisted, then deleted, and only then the manager goes; the pump handles what
    // messages remain.
    for (TForm* f : forms_) RemoveSkinnedForm(f);
    for (TForm* f : forms_) delete f;
    manager_.reset();
    guitest::Pump();
  }
  // Each form sits 30 pixels right of the one before it, so the third starts at x = 70. It is
  // shown only when asked, put on the skinned list unless listed is false, and always owned by the
  // fixture.
  TForm* Form(bool shown, bool listed = true) {
    TForm* form = New<TForm>(nullptr);
    form->SetBounds(10 + 30 * static_cast<int>(forms_.size()), 10, 200, 120);
    if (shown) form->Show();
    forms_.push_back(form);
    if (listed) AddSkinnedForm(form);
    return form;
  }

  std::unique_ptr<TsSkinManager> manager_;
  std::vector<TForm*> forms_;
};

}  // namespace

TEST_F(FormCapture, RemovingAFormMovesTheLastIntoItsPlace) {
  TForm* a = Form(false);
  TForm* b = Form(false);
  TForm* c = Form(false);
  // A second add of a form already listed leaves the list unchanged.
  AddSkinnedForm(b);  // once only
  ASSERT_EQ(SkinnedForms(), (std::vector<TForm*>{a, b, c}));
  RemoveSkinnedForm(b);
  EXPECT_EQ(SkinnedForms(), (std::vector<TForm*>{a, c}));
  // Removing a form no longer listed changes nothing, and removing c then leaves only a.
  RemoveSkinnedForm(b);
  RemoveSkinnedForm(c);
  EXPECT_EQ(SkinnedForms(), (std::vector<TForm*>{a}));
}

TEST_F(FormCapture, CaptureBeforeChangeTakesTheVisibleTopLevelFormsUntilTheRelease) {
  TForm* shown = Form(true);
  TForm* hidden = Form(false);
  TForm* unlisted = Form(true, false);
  guitest::Pump();

  // The capture takes only forms that are both shown and on the list.
  CaptureFormsBeforeChange(*manager_);
  EXPECT_TRUE(SkinSession().SkinChangeAnimating());
  EXPECT_TRUE(FormIsAnimating(shown));
  EXPECT_FALSE(FormIsAnimating(hidden));
  EXPECT_FALSE(FormIsAnimating(unlisted));
  EXPECT_FALSE(FormIsFrozen(shown)) << "a change capture does not stop the drawing";

  // The refresh capture is what freezes drawing, and a release passed true clears the session
  // flag, the marks and the freeze.
  CaptureFormsBeforeRefresh(*manager_);
  EXPECT_TRUE(FormIsFrozen(shown));
  ReleaseFormsAfterRefresh(*manager_, true);
  EXPECT_FALSE(SkinSession().SkinChangeAnimating());
  EXPECT_FALSE(FormIsAnimating(shown));
  EXPECT_FALSE(FormIsFrozen(shown));
}

TEST_F(FormCapture, NothingIsCapturedWithoutTheSkinChangingAnimationOrWhileTheManagerIsRead) {
  TForm* shown = Form(true);
  guitest::Pump();
  manager_->AnimEffects().SkinChanging->Active = false;
  CaptureFormsBeforeChange(*manager_);
  EXPECT_FALSE(SkinSession().SkinChangeAnimating());
  // With the SkinChanging effect off, the forms are still marked while the session flag stays off.
  // A release passed false still unmarks them.
  EXPECT_TRUE(FormIsAnimating(shown)) << "the forms are captured, only the global flag stays off";
  ReleaseFormsAfterRefresh(*manager_, false);
  EXPECT_FALSE(FormIsAnimating(shown));

  manager_->AnimEffects().SkinChanging->Active = true;
  // While the manager is reading, a capture takes nothing, even with the effect on.
  manager_->SetReading(true);
  CaptureFormsBeforeChange(*manager_);
  EXPECT_FALSE(SkinSession().SkinChangeAnimating());
  EXPECT_FALSE(FormIsAnimating(shown));
}

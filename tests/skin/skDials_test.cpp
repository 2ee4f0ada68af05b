// The thread hook of the window adapters: which forms get a run-time provider (by Tag, class, skinning
// rules, style, loading state, an own provider), and the popup-menu window's adapter while a menu is
// open: its transparency at show, the skin's opacity after the first frame paint, and none after.
#include <gtest/gtest.h>

#include <functional>

#include "common/ComponentCount.h"
#include "skin/SkinFixture.h"
#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skDials.h"
#include "skin/adapters/skSBMnuWnd.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sMessages.h"
#include "vcl/gui/Dialogs.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GuiTestSupport.h"

using namespace skintest;

namespace {

// A form whose window parameters a test adjusts before the window is made.
class TParamsForm : public TForm {
 public:
  explicit TParamsForm(TComponent* owner) : TForm(owner) {}
  // Called after the base parameters are filled in, so it can overwrite the class name, styles or
  // parent. An empty function leaves the form with the defaults.
  std::function<void(TCreateParams&)> Adjust;

 protected:
  // The base call runs first so that the adjustment has the last word over every field it touches.
  void CreateParams(TCreateParams& params) override {
    TForm::CreateParams(params);
    if (Adjust) Adjust(params);
  }
};

// Counts only the entries that are TskProvider objects. A place left nil by a freed form gives
// nullptr from the dynamic_cast and is not counted, and neither are hooked windows of other kinds.
int LiveProviders() {
  int count = 0;
  for (const TskHookedWindow* entry : ProviderList())
    if (dynamic_cast<const TskProvider*>(entry) != nullptr) ++count;
  return count;
}

// Tests of the hook that gives forms their run-time providers. Every form a test makes is owned
// here, and teardown checks that no provider or popup adapter outlives the test.
class SkinDialogs : public SkinDialogsFixture {
 protected:
  void SetUp() override {
    SkinDialogsFixture::SetUp();
    // A fatal failure here stops the test before its body, because every case depends on the hook
    // seeing the windows.
    ASSERT_TRUE(manager_->SkinHookInstalled());
  }
  // The forms are freed before the base teardown, so their providers go with them. Only then can
  // the counts be checked for zero.
  void TearDown() override {
    for (TForm* form : forms_) delete form;
    forms_.clear();
    SkinDialogsFixture::TearDown();
    EXPECT_EQ(LiveProviders(), 0);
    EXPECT_TRUE(PopupMenuAdapters().empty());
  }
  template <class T = TForm>
  T* MakeForm() {
    // Made without an owner: forms_ holds the only reference and teardown deletes it.
    T* form = New<T>(nullptr);
    // Each form sits 20 pixels right of the previous one: the first at x 20, the second at 40, the
    // third at 60.
    form->SetBounds(20 + 20 * static_cast<int>(forms_.size()), 20, 220, 140);
    forms_.push_back(form);
    return form;
  }
  // The form got a provider from the hook (and so a run-time skin provider).
  static bool HookSkinned(TCustomForm* form) { return CountComponents<TskProvider>(form) == 1; }

  // Forms deleted in teardown. A test that frees a form itself erases it from here first, so it is
  // not deleted twice.
  std::vector<TForm*> forms_;
};

TEST_F(SkinDialogs, FormsWhoseTagHoldsTheOwnFormBitsAreLeftAlone) {
  struct Case {
    Integer tag;
    bool skinned;
  };
  // Each case gets a fresh form, so the verdict for one Tag cannot carry over to the next.
  const Case cases[] = {{-98, false}, {-97, false}, {-2, false}, {-1, false}, {-100, true}, {98, true}, {0, true}};
  for (const Case& c : cases) {
    TForm* form = MakeForm();
    form->SetTag(c.tag);
    form->Show();
    // Pumping lets the hook handle the messages that showing the form queued before the checks
    // run.
    guitest::Pump();
    // Three views of the same verdict: the hook's provider, the run-time skin provider it brings,
    // and whether the window itself is skinned.
    EXPECT_EQ(HookSkinned(form), c.skinned) << "Tag " << c.tag;
    EXPECT_EQ(CountComponents<TsSkinProvider>(form), c.skinned ? 1 : 0) << "Tag " << c.tag;
    EXPECT_EQ(WindowIsSkinned(form->Handle()), c.skinned) << "Tag " << c.tag;
  }
}

TEST_F(SkinDialogs, MessageFormsFollowStdDialogsAndOtherFormsStdForms) {
  struct Case {
    TskSkinningRules rules;
    bool messageSkinned;
    bool formSkinned;
  };
  const Case cases[] = {{TskSkinningRules{srStdForms, srStdDialogs}, true, true},
                        {TskSkinningRules{srStdForms}, false, true},
                        {TskSkinningRules{srStdDialogs}, true, false},
                        {TskSkinningRules{}, false, false}};
  for (const Case& c : cases) {
    // The rules are set before either window is made, because the hook decides when a window
    // appears.
    manager_->SetSkinningRules(c.rules);
    // The dialog is freed at the end of every case, while the ordinary forms pile up in forms_
    // until teardown.
    std::unique_ptr<TForm> message(CreateMessageDialog("Szöveg", mtInformation, TMsgDlgButtons{mbOK}));
    // Guards that the dialog really is of the class the std-dialogs rule is meant for.
    ASSERT_EQ(message->ClassName(), "TMessageForm");
    message->Show();
    TForm* form = MakeForm();
    form->Show();
    guitest::Pump();
    EXPECT_EQ(HookSkinned(message.get()), c.messageSkinned);
    EXPECT_EQ(HookSkinned(form), c.formSkinned);
    message.reset();
  }
}

TEST_F(SkinDialogs, AtCreationOnlyTopLevelFormsWithBothStylesAreTaken) {
  struct Case {
    const char* name;
    std::function<void(TWinControl::TCreateParams&)> adjust;
    bool skinned;
  };
  const Case cases[] = {
      {"ordinary", nullptr, true},
      {"TPUtilWindow", [](TWinControl::TCreateParams& p) { p.WinClassName = L"TPUtilWindow"; }, false},
      {"extended style 0",
       [](TWinControl::TCreateParams& p) {
         // A bordered popup with no extended style and no parent.
         p.Style = WS_POPUP | WS_BORDER;
         p.ExStyle = 0;
         p.WndParent = nullptr;
       },
       false},
      {"owned popup", [](TWinControl::TCreateParams& p) { p.Style = WS_POPUP | WS_CAPTION; }, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new form, so every window is made with its own parameters.
    auto* form = MakeForm<TParamsForm>();
    form->Adjust = c.adjust;
    // Making the handle without showing tests the hook's decision at window creation alone.
    form->HandleNeeded();  // made, not shown: nothing is activated
    EXPECT_EQ(HookSkinned(form), c.skinned) << c.name;
    // Erased before the delete, so teardown does not free it a second time.
    std::erase(forms_, form);
    delete form;
  }
  // The form took the class of the layer's utility windows over: the class goes with it, so that the
  // next utility window registers it again with its own procedure.
  EXPECT_TRUE(UnregisterClassW(L"TPUtilWindow", GetModuleHandleW(nullptr)));
}

TEST_F(SkinDialogs, BorderlessPopupsLoadingFormsAndFormsWithAProviderGetNone) {
  TForm* borderless = MakeForm();
  borderless->SetBorderStyle(bsNone);
  borderless->Show();
  guitest::Pump();
  EXPECT_FALSE(HookSkinned(borderless));
  // A borderless form is also refused when asked directly.
  EXPECT_FALSE(SkinTopLevelWindow(borderless->Handle()));

  TForm* loading = MakeForm();
  // In the loading state the window is made by the call to Handle below, but never shown.
  loading->Loading();
  EXPECT_TRUE(SkinTopLevelWindow(loading->Handle()));  // answered, not skinned
  EXPECT_FALSE(HookSkinned(loading));
  EXPECT_FALSE(WindowIsSkinned(loading->Handle()));

  TForm* own = MakeForm();
  // The form is the provider's owner, so CountComponents finds it among the form's components.
  New<TsSkinProvider>(own);
  own->Show();
  guitest::Pump();
  EXPECT_FALSE(HookSkinned(own));
  EXPECT_EQ(CountComponents<TsSkinProvider>(own), 1);
  // The direct request is refused as well, because the form brings its own provider.
  EXPECT_FALSE(SkinTopLevelWindow(own->Handle()));
}

TEST_F(SkinDialogs, ProvidersLeaveTheListWithTheirFormAndGoWithTheHook) {
  TForm* first = MakeForm();
  TForm* second = MakeForm();
  first->Show();
  second->Show();
  guitest::Pump();
  ASSERT_EQ(LiveProviders(), 2);
  // The hook's window can be traced back to its form.
  EXPECT_EQ(FindScreenForm(first->Handle()), first);
  // Erased first so that teardown does not delete it again.
  std::erase(forms_, first);
  delete first;
  EXPECT_EQ(LiveProviders(), 1);  // its place is nil now
  // The list keeps its length: two places, one of them nil.
  ASSERT_EQ(ProviderList().size(), 2u);
  TForm* third = MakeForm();
  third->Show();
  guitest::Pump();
  EXPECT_EQ(LiveProviders(), 2);
  EXPECT_EQ(ProviderList().size(), 2u) << "the nil place is taken again: message boxes do not grow the list";

  manager_->SetActive(false);  // the hook goes, and the providers it made
  EXPECT_EQ(LiveProviders(), 0);
  EXPECT_TRUE(ProviderList().empty());
  // Both forms lose their hook providers with the hook.
  EXPECT_FALSE(HookSkinned(second));
  EXPECT_FALSE(HookSkinned(third));
}

// ---- popup menus ----

// The owner window of a test popup: an owner-drawn item is measured as the skinned menus measure, and
// the first idle moment of the open menu records the adapters and the popup's opacity, then ends it.
struct TPopupProbe {
  // Copied from the argument; the window procedure does not read it.
  bool ownerDrawn = false;
  // The number of popup-menu adapters seen at the first idle moment; 0 if none were made.
  size_t adaptersWhileOpen = 0;
  // The window of the first adapter, or null when there was none.
  HWND popup = nullptr;
  // Read only when a popup window was found; stays false otherwise.
  bool layered = false;
  // Read together with layered. The test compares it only when the window was layered.
  BYTE alpha = 0;
  // Set on the first menu idle message, so later idle messages of the same menu record nothing.
  bool idle = false;
};
// Points at the probe of the running TrackProbeMenu and is null otherwise, so idle messages
// outside a probe are ignored.
TPopupProbe* gProbe = nullptr;

LRESULT CALLBACK ProbeOwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure->itemWidth = 90;
      measure->itemHeight = 20;
      // Sets the session flag, as the skinned menus do when they measure an item. The test expects
      // it cleared again once the menu is closed.
      AdaptersSession().SetPopupMeasured(true);
      return TRUE;
    }
    case WM_DRAWITEM:
      // Claims the item as drawn without painting it; the checks look only at the popup window's
      // attributes.
      return TRUE;
    case WM_ENTERIDLE:
      // Only idle messages from the menu's modal loop count, and only the first of them.
      if (wParam == MSGF_MENU && gProbe != nullptr && !gProbe->idle) {
        gProbe->idle = true;
        gProbe->adaptersWhileOpen = PopupMenuAdapters().size();
        gProbe->popup = PopupMenuAdapters().empty() ? nullptr : PopupMenuAdapters().front()->Window;
        if (gProbe->popup != nullptr) {
          gProbe->layered = (GetWindowLongPtrW(gProbe->popup, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
          DWORD flags = 0;
          // The flags are read and dropped; only the alpha is kept.
          GetLayeredWindowAttributes(gProbe->popup, nullptr, &gProbe->alpha, &flags);
        }
        // Closing the menu lets the TrackPopupMenu call in TrackProbeMenu return.
        EndMenu();
      }
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

TPopupProbe TrackProbeMenu(bool ownerDrawn) {
  // Registered once, on the first call; later calls reuse the class through the same atom.
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ProbeOwnerProc;
    wc.lpszClassName = L"QnPopupProbeOwner";
    return RegisterClassW(&wc);
  }();
  // A non-fatal check: if registration failed, the window below cannot be made and the probe stays
  // idle-less, which the tests catch.
  EXPECT_NE(atom, 0);
  TPopupProbe probe;
  probe.ownerDrawn = ownerDrawn;
  // Set before the window and the menu exist, so the very first idle message finds the probe.
  gProbe = &probe;
  HWND owner = CreateWindowExW(0, L"QnPopupProbeOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, ownerDrawn ? MF_OWNERDRAW : MF_STRING, 1, L"Első");
  AppendMenuW(menu, ownerDrawn ? MF_OWNERDRAW : MF_STRING, 2, L"Második");
  // Blocks in the menu's modal loop until the idle handler ends the menu.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, 0, owner, nullptr);
  // Handles the messages queued while the menu closed before anything is freed and the probe is
  // read.
  guitest::Pump();
  DestroyMenu(menu);
  DestroyWindow(owner);
  // Cleared before returning, because the probe it points at goes out of scope and only its copy
  // is returned.
  gProbe = nullptr;
  return probe;
}

TEST_F(SkinDialogs, APopupMenuHasOneAdapterWhileOpenAndTheSkinsOpacityAfterItsFirstPaint) {
  struct Case {
    const char* name;
    bool ownerDrawn;  // measured by the skinned menus
    Byte alphaBlend;
    bool layeredWhileOpen;
    std::vector<Byte> alphasSet;  // in order, for the popup window
  };
  // At 200 the popup is made fully transparent at show and set to 200 after its first paint. At
  // 255 only the transparent step is recorded and the window is no longer layered at idle. A
  // system-drawn menu gets no call at all.
  const Case cases[] = {
      {"translucent", true, 200, true, {0, 200}},
      {"opaque", true, 255, false, {0}},
      {"drawn by the system", false, 200, false, {}},
  };
  for (const Case& c : cases) {
    // The opacity is set before the menu opens, since the adapter reads it while the popup is
    // shown.
    manager_->MenuSupport().AlphaBlend = c.alphaBlend;
    // Made anew for each case, so it holds only the calls of this menu.
    TLayeredRecorder recorder;
    const TPopupProbe probe = TrackProbeMenu(c.ownerDrawn);
    ASSERT_TRUE(probe.idle) << c.name;
    EXPECT_EQ(probe.adaptersWhileOpen, 1u) << c.name;
    ASSERT_NE(probe.popup, nullptr) << c.name;
    EXPECT_EQ(probe.layered, c.layeredWhileOpen) << c.name;
    if (c.layeredWhileOpen) {
      EXPECT_EQ(probe.alpha, c.alphaBlend) << c.name;
    }
    std::vector<Byte> alphas;
    for (const TLayeredCall& call : recorder.calls)
      if (call.Window == probe.popup) alphas.push_back(call.Alpha);
    EXPECT_EQ(alphas, c.alphasSet) << c.name;
    EXPECT_TRUE(PopupMenuAdapters().empty()) << c.name;
    // The measured flag set by the owner's WM_MEASUREITEM is gone once the menu has closed.
    EXPECT_FALSE(AdaptersSession().PopupMeasured()) << c.name;
  }
}

TEST_F(SkinDialogs, PopupsAreLeftAloneWithSkinnedPopupsOff) {
  // With skinned popups off, the menu still runs and idles, but no adapter is made for it.
  manager_->SetSkinnedPopups(false);
  const TPopupProbe probe = TrackProbeMenu(true);
  ASSERT_TRUE(probe.idle);
  EXPECT_EQ(probe.adaptersWhileOpen, 0u);
}

}  // namespace

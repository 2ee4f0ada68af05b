// The common reaction of skinned hosts to the skin command message and to window and control messages,
// with a variant of the built-in skin whose sections give known colours and transparencies.
#include "skin/forms/sCommonData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "skin/SkinFixture.h"
#include "skin/SkinTestControls.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Edit.h"

using namespace skintest;

namespace {

// The skin command as a host's procedure hands it to the common receiver, with no previous procedure.
bool AnswerCommand(TMessage& message, TsCommonData* data) {
  // The previous procedure does nothing, so anything the receiver passes on is dropped; the
  // outcome shows only in the returned flag and in message.Result.
  auto none = [](TMessage&) {};
  TskMessageReply reply(message, none);
  // The request is unpacked from the raw message, and the reply writes back into that same
  // message. A true return means the common receiver took the command, and the host then skips its
  // own procedure.
  return AnswerSkinCommand(UnpackSkinRequest(message), reply, data);
}

// A host that passes every message through the common receivers first (the skin command to its own,
// the rest to the control-message reaction), and counts the WM_NCPAINT messages that reach it.
template <class Base>
class TMessageHost : public Base {
 public:
  // The common record lives exactly as long as the host, because the unique_ptr owns it, and it is
  // built with this host as its control.
  explicit TMessageHost(TComponent* owner) : Base(owner), data(new TsCommonData(this, true)) {}
  void WndProc(TMessage& message) override {
    // Counted before dispatch, so a WM_NCPAINT is counted even when a receiver swallows it; the
    // hover test reads these counts to see frame repaints.
    if (message.Msg == WM_NCPAINT) ++ncPaints;
    // Skin commands go to the command receiver and every other message to the control-message
    // reaction. Only when neither takes the message does it reach the base control's procedure.
    const bool handled = message.Msg == SkinCommandMessage ? AnswerCommand(message, data.get())
                                                           : HandleControlMessage(UnpackControlEvent(message), data.get());
    if (handled) return;
    Base::WndProc(message);
  }
  std::unique_ptr<TsCommonData> data;
  int ncPaints = 0;
};
using TEditHost = TMessageHost<TEdit>;
using TPanelHost = TMessageHost<TPanel>;

// A white unskinned form holding a panel ("PANEL": half transparent, black, plain) and an edit ("EDIT":
// a gradient share), both answering through the common receivers.
class SkinCommands : public SkinFixture {
 protected:
  // The fixture's setup runs first and may fail fatally; the variant is then loaded before any
  // host exists, so the section names set below resolve against the changed skin.
  void SetUp() override {
    SkinFixture::SetUp();
    if (HasFatalFailure()) return;
    TSkinVariant variant;
    // Zero gradient and image shares keep PANEL plain, so its background counts as one colour; the
    // half transparency makes the host ask the parent, which gives the 0x313131 answer checked
    // later.
    variant.Set("PANEL", "TRANSPARENCY", 50).Set("PANEL", "COLOR", 0).Set("PANEL", "GRADIENTPERCENT", 0);
    variant.Set("PANEL", "IMAGEPERCENT", 0);
    // The 40 image share makes EDIT's background more than one colour, which is why
    // scParentBgNeeded answers 1 for the edit.
    variant.Set("EDIT", "TRANSPARENCY", 0).Set("EDIT", "IMAGEPERCENT", 40).Set("EDIT", "STATES", 2);
    LoadVariant(variant);
    if (HasFatalFailure()) return;
    // The form stays unskinned and white, so a see-through or half-transparent section mixes with
    // plain white.
    form_ = New<TSkinnedForm>(nullptr);
    form_->SetBounds(100, 100, 320, 200);
    form_->SetColor(clWhite);
    panel_ = AddControl<TPanelHost>(form_, 10);
    edit_ = AddControl<TEditHost>(form_, 100);
    other_ = AddControl<TEditHost>(form_, 200);
    // Sections are named only after all three hosts exist on the form, so each name resolves with
    // a parent present.
    panel_->data->SetSkinSection("PANEL");
    edit_->data->SetSkinSection("EDIT");
    edit_->data->ControlKind = 2;  // an edit: edit-like, follows focus and hover
    other_->data->SetSkinSection("EDIT");
    // Pumping lets the form and its children create their windows and take their first messages
    // before any command is sent.
    form_->Show();
    guitest::Pump();
  }
  // The form is deleted before the fixture's own teardown, so the hosts and their records go while
  // the fixture's manager still exists.
  void TearDown() override {
    delete form_;
    SkinFixture::TearDown();
  }

  TSkinnedForm* form_ = nullptr;
  TPanelHost* panel_ = nullptr;
  TEditHost* edit_ = nullptr;
  TEditHost* other_ = nullptr;
};

TEST_F(SkinCommands, EveryCommandAnswersAndChangesWhatItSays) {
  // Every case runs on the panel's record in table order, and some rely on the state an earlier
  // case left: "section back" undoes "set section", and the final "skin removed" clears the
  // indexes that earlier checks used.
  TsCommonData& d = *panel_->data;
  const Integer panelSection = Section("PANEL");
  ASSERT_GE(panelSection, 0);
  // A second manager whose pointer in lParam makes new-skin, refresh and remove-skin commands
  // leave the record untouched, because they name a manager other than the host's.
  TsSkinManager* foreign = New<TsSkinManager>(nullptr);
  const auto lp = [](const void* p) { return reinterpret_cast<LPARAM>(p); };
  TskSectionInfo info;
  info.Name = "edit";
  TskSectionInfo asked;
  TskBgRequest request;
  // Print mode only stores this handle; the check compares it with PrintTarget and nothing is
  // drawn into it.
  HDC printDC = reinterpret_cast<HDC>(static_cast<intptr_t>(0x1234));

  // handled is the expected return value and result the expected message.Result; a result of -1
  // means compare with the state word the command itself computed.
  struct Case {
    const char* what;
    Word command;
    Word switchValue;
    LPARAM lParam;
    std::function<void()> before;  // puts the fields where the command shows its effect
    bool handled;
    LRESULT result;
    std::function<void()> check;
  };
  // Both flags are cleared so that a case shows which of them its command sets.
  const auto dirtyClear = [&] {
    d.BackgroundDirty = false;
    d.UpdatingFlag = false;
  };
  const Case cases[] = {
      {"new skin of a foreign manager", scNewSkin, 0, lp(foreign), [&] { d.SectionIndex = 99; d.StateBits = 0; },
       false, 0, [&] { EXPECT_EQ(d.SectionIndex, 99); EXPECT_EQ(d.StateBits, 0); }},
      {"new skin", scNewSkin, 0, lp(manager_), [&] { d.SectionIndex = 99; }, false, 0,
       [&] { EXPECT_EQ(d.SectionIndex, panelSection); }},
      {"refresh of a foreign manager", scRefresh, 0, lp(foreign), [&] { dirtyClear(); d.UpdatingFlag = true; }, false, 0,
       [&] { EXPECT_FALSE(d.BackgroundDirty); EXPECT_TRUE(d.UpdatingFlag); }},
      {"refresh", scRefresh, 0, lp(manager_), [&] { dirtyClear(); d.UpdatingFlag = true; }, false, 0,
       [&] { EXPECT_TRUE(d.BackgroundDirty); EXPECT_FALSE(d.UpdatingFlag); }},
      {"skinned?", scIsSkinned, 0, 0, [] {}, true, 1, [] {}},
      {"updating on", scSetUpdating, 1, 0, dirtyClear, false, 0, [&] { EXPECT_TRUE(d.UpdatingFlag); }},
      {"updating off", scSetUpdating, 0, 0, [&] { d.UpdatingFlag = true; }, false, 0, [&] { EXPECT_FALSE(d.UpdatingFlag); }},
      {"urgent", scSetUrgentPainting, 1, 0, [&] { d.UrgentPaint = false; }, false, 0, [&] { EXPECT_TRUE(d.UrgentPaint); }},
      {"not urgent", scSetUrgentPainting, 0, 0, [&] { d.UrgentPaint = true; }, false, 0, [&] { EXPECT_FALSE(d.UrgentPaint); }},
      {"needs repaint, clean", scIsUpdating, 0, 0, dirtyClear, true, 0, [] {}},
      {"needs repaint, dirty", scIsUpdating, 0, 0, [&] { dirtyClear(); d.BackgroundDirty = true; }, true, 1, [] {}},
      {"partial paint?", scIsHalfVisible, 0, 0, [&] { d.PartialPaint = true; }, true, 1, [] {}},
      {"partial paint set", scSetHalfVisible, 0, 0, [&] { d.PartialPaint = false; }, false, 0, [&] { EXPECT_TRUE(d.PartialPaint); }},
      {"background changed", scBgChanged, 0, 0, dirtyClear, false, 0, [&] { EXPECT_TRUE(d.BackgroundDirty); }},
      {"section index", scGetSkinIndex, 0, lp(&asked), [&] { asked.Index = -7; }, true, 0,
       [&] { EXPECT_EQ(asked.Index, panelSection); }},
      {"complex background: plain half-transparent over an unskinned form", scParentBgNeeded, 0, 0, [] {}, true, 0, [] {}},
      {"background colour: 50% black over white", scGetBgColor, 0, 0, [] {}, true, 0x313131, [] {}},
      {"background request", scFillBgRequest, 0, lp(&request), [&] { request = TskBgRequest{}; }, true, 0,
       [&] { EXPECT_NE(request.AnswerKind, bgNotAnswered); }},
      {"state word", scGetSkinState, 0, 0, [&] { d.StateBits = ssNotComputed; }, true, -1,
       [&] { EXPECT_EQ(d.StateBits & ssNotComputed, 0); }},
      {"common data", scGetCommonData, 0, 0, [] {}, true, lp(&d), [] {}},
      {"print mode on", scPrintMode, 0, lp(printDC), [&] { d.StateBits = 0; }, true, 0,
       [&] { EXPECT_EQ(d.StateBits, ssPrinting); EXPECT_EQ(d.PrintTarget, printDC); }},
      {"print mode off", scPrintMode, 0, 0, [&] { d.StateBits = ssPrinting | ssPlainBackground; }, true, 0,
       [&] { EXPECT_EQ(d.StateBits, ssPlainBackground); EXPECT_EQ(d.PrintTarget, nullptr); }},
      {"application", scGetApplication, 0, 0, [] {}, false, lp(Application), [] {}},
      {"drop caches", scClearCache, 0, 0, [&] { d.InitCacheBmp(); dirtyClear(); }, false, 0,
       [&] { EXPECT_TRUE(d.CacheBitmap->Empty()); EXPECT_TRUE(d.BackgroundDirty); EXPECT_TRUE(d.UpdatingFlag); }},
      {"set section", scSetSkinSection, 0, lp(&info), [] {}, false, 0, [&] { EXPECT_EQ(d.SkinSection(), "EDIT"); }},
      {"section back", scSetSkinSection, 0, 0, [&] { d.SetSkinSection("PANEL"); }, false, 0,
       [&] { EXPECT_EQ(d.SkinSection(), "PANEL"); }},
      {"skin removed, foreign manager", scRemoveSkin, 0, lp(foreign), [] {}, false, 0,
       [&] { EXPECT_EQ(d.SectionIndex, panelSection); }},
      {"provider? (not ours)", scGetProvider, 0, 0, [] {}, false, 0, [] {}},
      {"unknown 99", 99, 0, 0, [] {}, false, 0, [] {}},
      {"skin removed", scRemoveSkin, 0, lp(manager_), [&] { d.InitCacheBmp(); d.UpdatingFlag = false; }, false, 0, [&] {
         EXPECT_EQ(d.SectionIndex, -1);
         EXPECT_EQ(d.BorderMaskIndex, -1);
         EXPECT_EQ(d.TextureIndex, -1);
         EXPECT_EQ(d.HotTextureIndex, -1);
         EXPECT_TRUE(d.UpdatingFlag);
         EXPECT_TRUE(d.CacheBitmap->Empty());
       }},
  };
  // SCOPED_TRACE names the failing case, since all cases share one loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    // The wParam carries both the command and its switch value; "updating on" and "updating off",
    // for example, differ only in the switch, 1 or 0.
    TMessage message{SkinCommandMessage, SkinCommandWParam(c.command, c.switchValue), c.lParam, 0};
    // The state word from before the command is kept only for the failure message of the
    // state-word case.
    const Word bits = d.StateBits;
    EXPECT_EQ(AnswerCommand(message, &d), c.handled);
    // scGetSkinState recomputes StateBits, so its answer can only be compared with the record
    // after the call.
    if (c.result == -1) {
      EXPECT_EQ(message.Result, d.StateBits) << "answers the state word it computed (was " << bits << ")";
    } else {
      EXPECT_EQ(message.Result, c.result);
    }
    c.check();
  }
  // With no record at all, even the skinned question is not handled, and the result stays 0.
  TMessage nil{SkinCommandMessage, SkinCommandWParam(scIsSkinned), 0, 0};
  EXPECT_FALSE(AnswerCommand(nil, nullptr));
  EXPECT_EQ(nil.Result, 0);
  delete foreign;
}

// The answers depend on the section: the edit's image share makes a background of many colours,
// and an unknown section falls back to the control itself.
TEST_F(SkinCommands, ComplexBackgroundAndColourFollowTheSection) {
  // The edit's section has an image share: its background is not one colour. The answer also lands
  // in lParam.
  TMessage m{SkinCommandMessage, SkinCommandWParam(scParentBgNeeded), 0, 0};
  // Both Result and LParam carry the answer 1 after the call.
  EXPECT_TRUE(AnswerCommand(m, edit_->data.get()));
  EXPECT_EQ(m.Result, 1);
  EXPECT_EQ(m.LParam, 1);
  // Opaque: the section's own colour; unskinned: the control's Color.
  TMessage c{SkinCommandMessage, SkinCommandWParam(scGetBgColor), 0, 0};
  EXPECT_TRUE(AnswerCommand(c, edit_->data.get()));
  EXPECT_EQ(c.Result, SectionData("EDIT").Props[0].Color);
  // An unknown section leaves the host unskinned, so the colour answer becomes the control's own
  // Color, here 0x123456.
  edit_->data->SetSkinSection("NOSUCH");
  edit_->SetColor(static_cast<TColor>(0x123456));
  c.Result = 0;
  EXPECT_TRUE(AnswerCommand(c, edit_->data.get()));
  EXPECT_EQ(c.Result, 0x123456);
  // Without a host control there is nothing to answer for.
  TsCommonData loose(nullptr);
  c.Result = 0;
  EXPECT_FALSE(AnswerCommand(c, &loose));
  // Through the window, as other controls ask: the same 0x313131.
  EXPECT_EQ(SendSkinCommand(panel_->Handle(), scGetBgColor), 0x313131);
}

// Every command here carries a pointer in lParam. When such a message comes from another thread,
// the pointed-to data must stay as it was; from the GUI thread the same message is answered.
TEST_F(SkinCommands, AddressCommandsFromAnotherThreadAreIgnored) {
  const HWND window = panel_->Handle();
  TskBgRequest request;
  TskSectionInfo info;
  info.Name = "edit";
  TskSectionInfo asked;
  // The sender sets the flag only after all three SendMessageW calls have returned, that is, after
  // the GUI thread has dealt with each of them.
  std::atomic<bool> done{false};
  std::thread sender([&] {
    SendMessageW(window, SkinCommandMessage, SkinCommandWParam(scFillBgRequest), reinterpret_cast<LPARAM>(&request));
    SendMessageW(window, SkinCommandMessage, SkinCommandWParam(scSetSkinSection), reinterpret_cast<LPARAM>(&info));
    SendMessageW(window, SkinCommandMessage, SkinCommandWParam(scGetSkinIndex), reinterpret_cast<LPARAM>(&asked));
    done = true;
  });
  // Sends from another thread are delivered while this one looks at its queue.
  for (int round = 0; !done && round < 500; ++round) {
    // A cross-thread SendMessageW is delivered only while this thread waits on or pumps its queue.
    // Each round waits up to 10 ms, so 500 rounds bound the wait to a few seconds if the sender
    // stalls.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    guitest::Pump();
  }
  // join makes the sender's writes visible before the structures are read.
  sender.join();
  // All three structures are as the thread left them: no answer kind, the section unchanged, and
  // no index written.
  EXPECT_EQ(request.AnswerKind, bgNotAnswered);
  EXPECT_EQ(panel_->data->SkinSection(), "PANEL");
  EXPECT_EQ(asked.Index, -1);
  // The same from the GUI thread itself is answered.
  SendMessageW(window, SkinCommandMessage, SkinCommandWParam(scFillBgRequest), reinterpret_cast<LPARAM>(&request));
  EXPECT_NE(request.AnswerKind, bgNotAnswered);
}

// Focus changes set and clear FocusFlag on the hosts. The mouse entering or leaving an edit-like
// host marks its background and repaints its frame, while a panel only flips its hover flag.
TEST_F(SkinCommands, FocusAndTheMouseSetTheFlagsAndRepaintTheFrame) {
  TsCommonData& d = *edit_->data;
  ASSERT_TRUE(d.Skinned());
  edit_->SetFocus();
  guitest::Pump();
  EXPECT_TRUE(d.FocusFlag);
  other_->SetFocus();
  guitest::Pump();
  EXPECT_FALSE(d.FocusFlag);
  EXPECT_TRUE(other_->data->FocusFlag);
  // A host without TabStop keeps its flag as it is.
  edit_->SetTabStop(false);
  edit_->SetFocus();
  guitest::Pump();
  EXPECT_FALSE(d.FocusFlag);

  // The mouse moves over the edit, then over the panel, then over the other edit.
  const auto moveOver = [](TWinControl* control) {
    const TPoint at = control->ClientToScreen(Point(5, 5));
    SetCursorPos(at.X, at.Y);
    SendMessageW(control->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  };
  // The counter and the dirty flag are reset so that only this entry's effects are seen.
  edit_->ncPaints = 0;
  d.BackgroundDirty = false;
  moveOver(edit_);
  EXPECT_TRUE(d.MouseInside);
  EXPECT_TRUE(d.BackgroundDirty);
  EXPECT_EQ(edit_->ncPaints, 1) << "the edit-like frame repaints once on entering";
  // Hovering also makes the edit the manager's active control.
  EXPECT_EQ(manager_->ActiveControl(), static_cast<TControl*>(edit_));
  d.BackgroundDirty = false;
  panel_->ncPaints = 0;
  moveOver(panel_);
  EXPECT_FALSE(d.MouseInside);
  EXPECT_TRUE(d.BackgroundDirty);
  // The counter is cumulative: one frame repaint on entering plus one on leaving gives 2.
  EXPECT_EQ(edit_->ncPaints, 2) << "and once on leaving";
  // A panel is not edit-like: the flag only.
  EXPECT_TRUE(panel_->data->MouseInside);
  moveOver(other_);
  EXPECT_FALSE(panel_->data->MouseInside);
  // The panel gained and lost hover without any frame repaint, since its ControlKind is not the
  // edit-like one.
  EXPECT_EQ(panel_->ncPaints, 0);
  EXPECT_TRUE(other_->data->MouseInside);
  // Disabling forgets hover and focus.
  d.MouseInside = d.FocusFlag = true;
  edit_->SetEnabled(false);
  EXPECT_FALSE(d.MouseInside);
  EXPECT_FALSE(d.FocusFlag);
}

// The window-position reaction marks the background on a size change. Hiding drops the cache and
// marks the background, and showing again clears the updating flag.
TEST_F(SkinCommands, MovesSizesAndHidingMarkTheBackground) {
  TsCommonData& d = *panel_->data;
  d.InitCacheBmp();
  d.BackgroundDirty = false;
  panel_->SetBounds(20, 5, 60, 40);
  guitest::Pump();
  EXPECT_TRUE(d.BackgroundDirty) << "a skinned host's size changed";
  d.BackgroundDirty = false;
  d.UpdatingFlag = true;
  panel_->SetVisible(false);
  guitest::Pump();
  // The cache made earlier by InitCacheBmp is emptied by hiding the host.
  EXPECT_TRUE(d.CacheBitmap->Empty()) << "a hidden host drops its cache";
  EXPECT_TRUE(d.BackgroundDirty);
  d.BackgroundDirty = false;
  d.InitCacheBmp();
  panel_->SetVisible(true);
  guitest::Pump();
  EXPECT_FALSE(d.UpdatingFlag) << "shown again it paints";
  EXPECT_TRUE(d.BackgroundDirty);
  // A skinned host swallows the UI-state message.
  EXPECT_EQ(SendMessageW(panel_->Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0), 0);
  EXPECT_TRUE(HandleControlMessage(TskControlEvent{WM_UPDATEUISTATE}, &d));
  EXPECT_FALSE(HandleControlMessage(TskControlEvent{WM_UPDATEUISTATE}, nullptr));
}

}  // namespace

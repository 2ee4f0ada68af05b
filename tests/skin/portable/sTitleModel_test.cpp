#include "skin/forms/sTitleModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using K = TskTitleEffectKind;

// A title with the four system buttons (help hidden), one user button (1000), one title-bar button item
// (2000) and one tab item (2001), both visible. The maximise button answers presses unless told otherwise.
class FakeTitle : public IskTitleButtons {
 public:
  // The buttons there, and whether the layout shows them.
  std::map<int, bool> Buttons{{8, true}, {9, true}, {20, true}, {21, false}, {1000, true}};
  std::set<int> Items{2000, 2001};
  bool MaxAllowed = true;

  bool HasButton(TskHitCode code) override { return Buttons.contains(code.Value()); }
  bool HasItem(TskHitCode code) override { return Items.contains(code.Value()); }
  bool ItemIsTab(TskHitCode code) override { return code.Value() == 2001; }
  bool MaximizeAllowed() override { return MaxAllowed; }
  bool ButtonFades(TskHitCode code) override { return Fading.contains(code.Value()); }
  std::set<int> Fading;  // the buttons that fade their changes

  // A model of this title with its buttons laid out.
  TskTitleModel Model(bool& pressed, TskTitleRules rules = TskTitleRules::Form()) {
    TskTitleModel model(*this, pressed, rules);
    for (const auto& [code, shown] : Buttons) model.Place(TskHitCode(code), shown);
    for (const int code : Items) model.Place(TskHitCode(code), true);
    return model;
  }
  // A button's or an item's state as its model keeps it.
  TskButtonState StateOf(const TskTitleModel& model, int code) { return model.State(TskHitCode(code)); }
};

// A laid-out title and its model, fresh for each case of a table.
struct Fresh {
  FakeTitle title;
  bool pressed = false;
  TskTitleModel model = title.Model(pressed);
};

TskTitleEffect E(K kind, int code) {
  TskTitleEffect e;
  e.Kind = kind;
  e.Code = TskHitCode(code);
  return e;
}

// The mouse came to rest on the code before the step (no press held): the model's own hover makes a
// button or item there hot.
void StartHot(TskTitleModel& model, int code) { model.Hover(TskHitCode(code), false); }

// Brings a laid-out button into a state by the model's own transitions.
void Bring(TskTitleModel& model, int code, TskButtonState state) {
  switch (state) {
    case btsHidden: model.Place(TskHitCode(code), false); break;
    case btsNormal: break;
    case btsHot: model.Hover(TskHitCode(code), false); break;
    case btsPressed: model.Press(TskHitCode(code)); break;
  }
}

TskTitleEffect Command(TskTitleCommand command) {
  TskTitleEffect e = E(K::SysCommand, 0);
  e.Command = command;
  return e;
}

// Effects printed one per line, so that a failing case shows what came instead.
std::string Text(const TskTitleEffects& effects) {
  static const char* const kNames[] = {"Repaint", "Paint",     "Fade",           "ShowHint",      "HideHint",
                                       "ItemEnter", "ItemLeave", "DropTabPicture", "SysCommand", "ShowSystemMenu", "ChildCommand"};
  std::string out;
  for (const TskTitleEffect& e : effects) {
    out += kNames[static_cast<int>(e.Kind)] + std::string(" ") + std::to_string(e.Code.Value());
    if (e.Kind == K::SysCommand || e.Kind == K::ChildCommand) out += " command " + std::to_string(static_cast<int>(e.Command));
    if (e.Kind == K::Fade)
      out += " to " + std::to_string(e.State) + " in " + std::to_string(e.Steps) + (e.FadingIn ? " in" : " out");
    out += "\n";
  }
  return out;
}

TEST(TitleHitCode, NamesItsRanges) {
  struct Case {
    int code;
    bool sys, mdi, user, item, button, names;
  } cases[] = {
      {-1, false, false, false, false, false, false}, {0, false, false, false, false, false, false},
      {2, false, false, false, false, false, true},  // the caption
      {8, true, false, false, false, true, true},     {9, true, false, false, false, true, true},
      {20, true, false, false, false, true, true},    {21, true, false, false, false, true, true},
      {19, false, false, false, false, false, true},  {100, false, false, false, false, false, true},
      {101, false, true, false, false, true, true},   {103, false, true, false, false, true, true},
      {104, false, false, false, false, false, true}, {999, false, false, false, false, false, true},
      {1000, false, false, true, false, true, true},  {1999, false, false, true, false, true, true},
      {2000, false, false, false, true, true, true},  {2255, false, false, false, true, true, true},
      {2256, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    const TskHitCode code(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(code.IsSysButton(), c.sys);
    EXPECT_EQ(code.IsMDIChildButton(), c.mdi);
    EXPECT_EQ(code.IsUserButton(), c.user);
    EXPECT_EQ(code.IsTitleItem(), c.item);
    EXPECT_EQ(code.IsButton(), c.button);
    EXPECT_EQ(code.Names(), c.names);
  }
}

TEST(TitleModel, HoverMovesTheHotStateFromButtonToButton) {
  struct Case {
    const char* name;
    int hot;        // before
    bool pressed;   // a press is held
    int to;
    bool repaint;
    std::map<int, TskButtonState> after;  // states checked afterwards
    int hotAfter;
    std::string effects;
  } cases[] = {
      {"from nowhere onto close", -1, false, 20, true, {{20, btsHot}}, 20, "Repaint 20\n"},
      {"close to maximise", 20, false, 9, true, {{20, btsNormal}, {9, btsHot}}, 9, "Repaint 20\nRepaint 9\n"},
      {"without repaint", 20, false, 9, false, {{20, btsNormal}, {9, btsHot}}, 9, ""},
      {"again on the hot button repaints it", 20, false, 20, true, {{20, btsHot}}, 20, "Repaint 20\n"},
      {"off the buttons", 9, false, 0, true, {{9, btsNormal}}, 0, "Repaint 9\n"},
      {"a hidden button stays hidden", -1, false, 21, true, {{21, btsHidden}}, 21, "Repaint 21\n"},
      {"a held press keeps others from turning hot", 20, true, 9, true, {{20, btsNormal}, {9, btsNormal}}, 9,
       "Repaint 20\n"},
      {"user button: hint", -1, false, 1000, true, {{1000, btsHot}}, 1000, "ShowHint 1000\nRepaint 1000\n"},
      {"off a user button: hint goes", 1000, false, 0, true, {{1000, btsNormal}}, 0, "HideHint 1000\nRepaint 1000\n"},
      {"onto an item", -1, false, 2000, true, {{2000, btsHot}}, 2000, "ItemEnter 2000\nRepaint 2000\n"},
      {"a hot item is not repainted again", 2000, false, 2000, true, {{2000, btsHot}}, 2000, ""},
      {"item to item", 2000, false, 2001, true, {{2000, btsNormal}, {2001, btsHot}}, 2001,
       "ItemLeave 2000\nRepaint 2000\nItemEnter 2001\nRepaint 2001\n"},
      {"the mouse leaves the form", 2000, false, -1, true, {{2000, btsNormal}}, -1, "ItemLeave 2000\nRepaint 2000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    bool pressed = false;
    TskTitleModel model = title.Model(pressed);
    StartHot(model, c.hot);
    pressed = c.pressed;
    EXPECT_EQ(Text(model.Hover(TskHitCode(c.to), c.repaint)), c.effects);
    EXPECT_EQ(model.Hot(), TskHitCode(c.hotAfter));
    EXPECT_EQ(pressed, c.pressed) << "hovering never starts or ends a press";
    for (const auto& [code, state] : c.after) EXPECT_EQ(title.StateOf(model, code), state) << code;
  }
}

TEST(TitleModel, PressHoldsTheButtonDown) {
  struct Case {
    const char* name;
    int hot;
    int code;
    bool maxAllowed;
    std::map<int, TskButtonState> after;
    int hotAfter;
    bool pressed;
    std::string effects;
  } cases[] = {
      {"close while hot", 20, 20, true, {{20, btsPressed}}, 20, true, "Repaint 20\n"},
      {"minimise while close was hot", 20, 8, true, {{20, btsNormal}, {8, btsPressed}}, 8, true,
       "Repaint 20\nRepaint 8\n"},
      {"maximise that does not answer", 9, 9, false, {{9, btsHot}}, 0, false, ""},
      {"a hidden button", -1, 21, true, {{21, btsHidden}}, 21, false, ""},
      {"a user button", -1, 1000, true, {{1000, btsPressed}}, 1000, true, "Repaint 1000\n"},
      {"an item: no leave heard", 2001, 2000, true, {{2001, btsNormal}, {2000, btsPressed}}, 2000, true,
       "Repaint 2001\nRepaint 2000\n"},
      {"a tab presses itself", -1, 2001, true, {{2001, btsNormal}}, -1, false, "DropTabPicture 2001\n"},
      {"the caption", 20, 2, true, {{20, btsNormal}}, 2, false, "Repaint 20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    title.MaxAllowed = c.maxAllowed;
    bool pressed = false;
    TskTitleModel model = title.Model(pressed);
    StartHot(model, c.hot);
    EXPECT_EQ(Text(model.Press(TskHitCode(c.code))), c.effects);
    EXPECT_EQ(model.Hot(), TskHitCode(c.hotAfter));
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(model.HeldDown(TskHitCode(c.code)), c.pressed && c.code < 2000);
    for (const auto& [code, state] : c.after) EXPECT_EQ(title.StateOf(model, code), state) << code;
  }
}

TEST(TitleModel, ReleaseRunsTheCommandOfTheHeldButtonOnly) {
  struct Case {
    const char* name;
    int pressOn;  // 0: no press
    int releaseOn;
    bool zoomed, iconic, inside;
    std::string effects;
    bool pressedAfter;
  } cases[] = {
      {"close", 20, 20, false, false, true, Text({Command(TskTitleCommand::Close)}), false},
      {"maximise", 9, 9, false, false, true, Text({Command(TskTitleCommand::Maximize)}), false},
      {"maximise when zoomed restores", 9, 9, true, false, true, Text({Command(TskTitleCommand::Restore)}), false},
      {"minimise", 8, 8, false, false, true, Text({Command(TskTitleCommand::Minimize)}), false},
      {"minimise when iconic restores", 8, 8, false, true, true, Text({Command(TskTitleCommand::Restore)}), false},
      {"minimise released outside it", 8, 8, false, false, false, "", true},
      // The help command runs with the press held; the hover after it lets the button up.
      {"help", 21, 21, false, false, true, Text({Command(TskTitleCommand::ContextHelp)}), true},
      {"pressed elsewhere, released on close", 8, 20, false, false, true, "", true},
      {"no press, released on close", 0, 20, false, false, true, "", false},
      {"no press, released on minimise", 0, 8, false, false, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    title.Buttons[21] = true;  // the form has a help button
    bool pressed = false;
    TskTitleModel model = title.Model(pressed);
    model.Hover(TskHitCode(c.pressOn != 0 ? c.pressOn : c.releaseOn), false);
    if (c.pressOn != 0) model.Press(TskHitCode(c.pressOn));
    EXPECT_EQ(Text(model.ReleaseSysButton(TskHitCode(c.releaseOn), c.zoomed, c.iconic, c.inside)), c.effects);
    EXPECT_EQ(pressed, c.pressedAfter);
    const bool ran = c.effects.find("SysCommand") != std::string::npos;
    if (ran && c.releaseOn != 21) {
      EXPECT_FALSE(RunsCommand(model.ReleaseSysButton(TskHitCode(c.releaseOn), c.zoomed, c.iconic, c.inside)))
          << "a second release finds no press";
      EXPECT_EQ(title.StateOf(model, c.releaseOn), btsNormal) << "the button is up again";
    }
  }
}

// A maximised MDI child's buttons (101 close, 102 restore, 103 minimise) on the frame's menu line: a
// press holds like a system button's; the release lets all three up and runs the child's command only
// for the button held down.
TEST(TitleModel, MDIButtonsPressAndReleaseThroughTheModel) {
  struct Case {
    const char* name;
    int pressOn;  // 0: no press
    int releaseOn;
    std::string effects;  // of the release
  } cases[] = {
      {"close", 101, 101, "ChildCommand 101 command 0\n"},
      {"restore", 102, 102, "ChildCommand 102 command 2\n"},
      {"minimise", 103, 103, "ChildCommand 103 command 3\n"},
      {"pressed on one, released on another", 103, 101, ""},
      {"no press", 0, 102, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    title.Buttons.insert({{101, true}, {102, true}, {103, true}});
    title.Fading = {101, 102, 103};  // the menu line is painted again, never faded
    bool pressed = false;
    TskTitleModel model = title.Model(pressed);
    model.Hover(TskHitCode(c.pressOn != 0 ? c.pressOn : c.releaseOn), false);
    if (c.pressOn != 0) {
      EXPECT_EQ(Text(model.Press(TskHitCode(c.pressOn))), "Repaint " + std::to_string(c.pressOn) + "\n");
      EXPECT_EQ(title.StateOf(model, c.pressOn), btsPressed);
      EXPECT_TRUE(pressed);
    }
    EXPECT_EQ(Text(model.ReleaseMDIButton(TskHitCode(c.releaseOn))), c.effects);
    EXPECT_FALSE(pressed);
    for (const int code : {101, 102, 103}) EXPECT_EQ(title.StateOf(model, code), btsNormal) << code;
    EXPECT_TRUE(model.ReleaseMDIButton(TskHitCode(c.releaseOn)).empty()) << "a second release finds no press";
  }
}

// The model owns every button's state: its transitions are the only writers. Each row runs a sequence
// of events on a title with the system buttons, a maximised MDI child's three and one user button, then
// reads the states back from the model.
TEST(TitleModel, OwnsTheStatesItsTransitionsWrite) {
  enum Kind {
    Show, Hide, Hover, Press, Release, ReleaseMDI, EndPress, Leave, Reset, SystemMenu, KeepUser, Gone,
    // The title-bar items' own events.
    ShowItem, HideItem, Visible, ReleaseItem, DoubleClick, Down, Up, MenuClosed, NewImages, KeepItems
  };
  struct Event {
    Kind kind;
    int code = 0;  // KeepUser, KeepItems: the count of user buttons or items kept
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::map<int, TskButtonState> after;
  } cases[] = {
      {"laid out: shown normal, out of sight hidden, an unknown code hidden", {},
       {{8, btsNormal}, {20, btsNormal}, {21, btsHidden}, {101, btsNormal}, {1000, btsNormal}, {77, btsHidden}}},
      {"a layout again keeps the hot button hot", {{Hover, 20}, {Show, 20}}, {{20, btsHot}}},
      {"laid out of sight the hot button hides, and a hover leaves it hidden",
       {{Hover, 20}, {Hide, 20}, {Hover, 9}, {Hover, 20}},
       {{20, btsHidden}, {9, btsNormal}}},
      {"back in sight it shows normal", {{Hover, 20}, {Hide, 20}, {Show, 20}}, {{20, btsNormal}}},
      {"the hot state moves with the mouse", {{Hover, 20}, {Hover, 9}}, {{20, btsNormal}, {9, btsHot}}},
      {"a press holds", {{Hover, 20}, {Press, 20}}, {{20, btsPressed}}},
      {"released on the held button it is up", {{Hover, 20}, {Press, 20}, {Release, 20}}, {{20, btsNormal}}},
      {"released on another it stays down", {{Press, 8}, {Release, 20}}, {{8, btsPressed}, {20, btsNormal}}},
      {"the end of the press lets it up", {{Press, 8}, {Release, 20}, {EndPress}}, {{8, btsNormal}}},
      {"leaving the form", {{Hover, 1000}, {Leave}}, {{1000, btsNormal}}},
      {"the system menu lets the hot button go", {{Hover, 9}, {SystemMenu}}, {{9, btsNormal}}},
      {"a reset shows every shown button normal", {{Hover, 9}, {Press, 20}, {Reset}},
       {{9, btsNormal}, {20, btsNormal}, {21, btsHidden}}},
      {"an MDI button's press and release let all three up", {{Press, 103}, {ReleaseMDI, 101}},
       {{101, btsNormal}, {102, btsNormal}, {103, btsNormal}}},
      {"a button no longer there is not written", {{Gone, 101}, {Hover, 101}, {Press, 101}}, {{101, btsNormal}}},
      {"user buttons past the count go: one added later starts hidden", {{Hover, 1000}, {KeepUser, 0}, {Hover, 1000}},
       {{1000, btsHidden}}},
      {"user buttons within the count stay", {{Hover, 1000}, {KeepUser, 1}}, {{1000, btsHot}}},
      {"items: the hot state moves with the mouse", {{Hover, 2000}, {Hover, 2001}}, {{2000, btsNormal}, {2001, btsHot}}},
      {"an item's press lets the hot item go", {{Hover, 2001}, {Press, 2000}}, {{2001, btsNormal}, {2000, btsPressed}}},
      {"a released item shows hot", {{Hover, 2000}, {Press, 2000}, {ReleaseItem, 2000}}, {{2000, btsHot}}},
      {"the end of the press leaves a pressed item to its own release", {{Press, 2000}, {EndPress}},
       {{2000, btsPressed}}},
      {"its drop-down closed, an item shows normal", {{Hover, 2000}, {Press, 2000}, {MenuClosed, 2000}},
       {{2000, btsNormal}}},
      {"a double-click makes the item hot", {{DoubleClick, 2000}}, {{2000, btsHot}, {2001, btsNormal}}},
      {"set down an item shows pressed", {{Hover, 2000}, {Down, 2000}}, {{2000, btsPressed}}},
      {"set up a hot item shows normal", {{Hover, 2000}, {Up, 2000}}, {{2000, btsNormal}}},
      {"new images let a pressed item up", {{Press, 2000}, {NewImages, 2000}}, {{2000, btsNormal}}},
      {"new images leave a hot item hot", {{Hover, 2000}, {NewImages, 2000}}, {{2000, btsHot}}},
      {"a hidden item is hidden, and a hover leaves it so", {{Hover, 2000}, {HideItem, 2000}, {Hover, 2001}, {Hover, 2000}},
       {{2000, btsHidden}, {2001, btsNormal}}},
      {"an item shown again shows normal", {{Hover, 2000}, {HideItem, 2000}, {ShowItem, 2000}}, {{2000, btsNormal}}},
      {"an item shown before the layout placed it answers", {{HideItem, 2000}, {Visible, 2000}, {Hover, 2000}},
       {{2000, btsHot}}},
      {"items past the count go, the user buttons stay", {{Hover, 1000}, {Down, 2001}, {KeepItems, 1}},
       {{2001, btsHidden}, {1000, btsHot}}},
      {"items within the count stay", {{Hover, 2001}, {KeepItems, 2}}, {{2001, btsHot}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    title.Buttons.insert({{101, true}, {102, true}, {103, true}});
    bool pressed = false;
    TskTitleModel model = title.Model(pressed);
    for (const Event& e : c.events) {
      const TskHitCode code(e.code);
      switch (e.kind) {
        case Show: model.Place(code, true); break;
        case Hide: model.Place(code, false); break;
        case Hover: model.Hover(code, true); break;
        case Press: model.Press(code); break;
        case Release: model.ReleaseSysButton(code, false, false, true); break;
        case ReleaseMDI: model.ReleaseMDIButton(code); break;
        case EndPress: model.EndPress(); break;
        case Leave: model.Leave(); break;
        case Reset: model.Reset(); break;
        case SystemMenu: model.SystemMenu(); break;
        case KeepUser: model.KeepUserButtons(e.code); break;
        case Gone: title.Buttons.erase(e.code); break;
        case ShowItem:  // the owner shows it, and the layout places it
          title.Items.insert(e.code);
          model.Place(code, true);
          break;
        case Visible: title.Items.insert(e.code); break;  // not laid out yet
        case HideItem:
          title.Items.erase(e.code);
          model.Place(code, false);
          break;
        case ReleaseItem: model.ReleaseItem(code); break;
        case DoubleClick: model.DoubleClickItem(code); break;
        case Down: model.ItemDown(code, true); break;
        case Up: model.ItemDown(code, false); break;
        case MenuClosed: model.ItemMenuClosed(code); break;
        case NewImages: model.ItemImagesChanged(code); break;
        case KeepItems:
          for (auto it = title.Items.begin(); it != title.Items.end();)
            it = *it >= TitleItemCode(e.code) ? title.Items.erase(it) : std::next(it);
          model.KeepTitleItems(e.code);
          break;
      }
    }
    for (const auto& [code, state] : c.after) EXPECT_EQ(model.State(TskHitCode(code)), state) << code;
  }
}

TEST(TitleModel, EndPressLetsThePressedButtonUp) {
  FakeTitle title;
  bool pressed = false;
  TskTitleModel model = title.Model(pressed);
  model.Press(kHitClose);
  ASSERT_TRUE(pressed);
  // The mouse was dragged off the button and released elsewhere: the button shows normal again.
  EXPECT_EQ(Text(model.EndPress()), "Repaint 20\n");
  EXPECT_FALSE(pressed);
  EXPECT_EQ(title.StateOf(model, 20), btsNormal);
  EXPECT_EQ(Text(model.EndPress()), "") << "no press, nothing to end";

  // A pressed item is let up by its own release, not by the end of the press.
  model.Press(TskHitCode(2000));
  EXPECT_EQ(Text(model.EndPress()), "");
  EXPECT_FALSE(pressed);
}

TEST(TitleModel, LeavingTheFormEndsThePressAndTheHotButton) {
  FakeTitle title;
  bool pressed = false;
  TskTitleModel model = title.Model(pressed);
  model.Press(kHitMaximize);
  EXPECT_EQ(Text(model.Leave()), "Repaint 9\n");
  EXPECT_FALSE(pressed);
  EXPECT_EQ(model.Hot(), kHitOutside);
  EXPECT_EQ(title.StateOf(model, 9), btsNormal);
}

TEST(TitleModel, TheSystemMenuComesWithTheHotButtonNormal) {
  FakeTitle title;
  bool pressed = false;
  TskTitleModel model = title.Model(pressed);
  StartHot(model, 20);
  pressed = true;  // a press of another form is held
  EXPECT_EQ(Text(model.SystemMenu()), "Repaint 20\nShowSystemMenu 0\n");
  EXPECT_FALSE(pressed);
  EXPECT_EQ(model.Hot(), kHitNone);
  EXPECT_EQ(title.StateOf(model, 20), btsNormal);
}

// Each of these ends a held press (here another form's). A press on the icon lets the hot button go
// normal; a form that paints its own frame shows nothing of its title: leaving it and its system menu
// only end the press, the states and the hot code stay for the day the title is drawn again.
TEST(TitleModel, TheIconAndAnUndrawnTitleEndThePress) {
  struct Case {
    const char* name;
    TskTitleEffects (*step)(TskTitleModel&);
    std::string effects;
    TskHitCode hotAfter;
    TskButtonState closeAfter;
  } cases[] = {
      {"icon pressed", [](TskTitleModel& m) { return m.IconPressed(); }, "Repaint 20\n", kHitNone, btsNormal},
      {"undrawn: leave", [](TskTitleModel& m) { return m.Leave(false); }, "", kHitClose, btsHot},
      {"undrawn: system menu", [](TskTitleModel& m) { return m.SystemMenu(false); }, "ShowSystemMenu 0\n", kHitClose,
       btsHot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh f;
    StartHot(f.model, 20);
    f.pressed = true;
    EXPECT_EQ(Text(c.step(f.model)), c.effects);
    EXPECT_FALSE(f.pressed);
    EXPECT_EQ(f.model.Hot(), c.hotAfter);
    EXPECT_EQ(f.title.StateOf(f.model, 20), c.closeAfter);
  }
}

TEST(TitleModel, AReleasedUserButtonIsHotAgain) {
  struct Case {
    const char* name;
    int releasedOn;  // where the mouse is at the release
    std::string effects;
    std::map<int, TskButtonState> after;
  } cases[] = {
      {"on the button", 1000, "Repaint 1000\n", {{1000, btsHot}}},
      {"dragged onto the close button", 20, "Repaint 20\n", {{1000, btsNormal}, {20, btsHot}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh f;
    f.model.Press(TskHitCode(1000));
    // The press holds: the drag does not turn the button under the mouse hot.
    f.model.Hover(TskHitCode(c.releasedOn), false);
    EXPECT_EQ(Text(f.model.ReleaseUserButton(TskHitCode(c.releasedOn))), c.effects);
    EXPECT_FALSE(f.pressed);
    EXPECT_EQ(f.model.Hot(), TskHitCode(c.releasedOn));
    for (const auto& [code, state] : c.after) EXPECT_EQ(f.title.StateOf(f.model, code), state) << code;
  }
}

TEST(TitleModel, AnItemThatClickedOnItsPressEndsThePress) {
  FakeTitle title;
  bool pressed = false;
  TskTitleModel model = title.Model(pressed);
  model.Press(TskHitCode(2000));
  ASSERT_TRUE(pressed);
  EXPECT_EQ(Text(model.ItemClickedOnPress(TskHitCode(2000))), "Repaint 2000\n");
  EXPECT_FALSE(pressed);
  EXPECT_EQ(model.Hot(), kHitNone);
  // Nothing is hot: the mouse still on the item makes it hot again and the item hears it come.
  EXPECT_EQ(Text(model.Hover(TskHitCode(2000), true)), "ItemEnter 2000\nRepaint 2000\n");
}

// After a maximise or restore the mouse is elsewhere: the next hover lets the maximise button go
// normal, when it is shown.
TEST(TitleModel, AZoomChangeLetsTheMaximiseButtonGoNormalOnTheNextHover) {
  struct Case {
    const char* name;
    bool maximizeShown;
    std::string effects;
  } cases[] = {
      {"shown", true, "Repaint 9\n"},
      {"not shown", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh f;
    StartHot(f.model, 0);
    f.model.ZoomChanged(c.maximizeShown);
    EXPECT_EQ(f.model.Hot(), c.maximizeShown ? kHitMaximize : kHitNone);
    EXPECT_EQ(Text(f.model.Hover(kHitOutside, true)), c.effects);
    EXPECT_EQ(f.title.StateOf(f.model, 9), btsNormal);
  }
}

// Tiling the MDI children or the end of a minimise forget the hot code without a repaint (the whole
// frame is painted anew); the button that was hot keeps its state until a hover shows it again.
TEST(TitleModel, ArrangingOrMinimisingForgetsTheHotCode) {
  struct Case {
    const char* name;
    void (*step)(TskTitleModel&);
  } cases[] = {
      {"children arranged", [](TskTitleModel& m) { m.ChildrenArranged(); }},
      {"minimised", [](TskTitleModel& m) { m.Minimized(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh f;
    StartHot(f.model, 20);
    c.step(f.model);
    EXPECT_EQ(f.model.Hot(), kHitOutside);
    EXPECT_EQ(f.title.StateOf(f.model, 20), btsHot);
    EXPECT_EQ(Text(f.model.Hover(kHitClose, true)), "Repaint 20\n") << "the mouse comes back to the button";
  }
}

// A dialog hit-tests its title on every move: its mouse starts on the frame, so a first hover there
// is no change and does not end a held press; a form's mouse starts off the form.
TEST(TitleModel, ADialogsMouseStartsOnItsFrame) {
  FakeTitle title;
  bool pressed = false;
  EXPECT_EQ(title.Model(pressed).Hot(), kHitOutside);
  TskTitleModel dialog = title.Model(pressed, TskTitleRules::Dialog());
  EXPECT_EQ(dialog.Hot(), kHitNone);
  pressed = true;  // held by another dialog
  EXPECT_EQ(Text(dialog.Hover(kHitNone, true)), "");
  EXPECT_TRUE(pressed);
  dialog.Hover(kHitOutside, true);
  EXPECT_FALSE(pressed) << "a move off the frame ends it";
}

TEST(TitleModel, TheFlagIsSharedByEveryModelOfTheProcess) {
  FakeTitle first, second;
  bool pressed = false;
  TskTitleModel a = first.Model(pressed), b = second.Model(pressed);
  a.Press(kHitClose);
  // While one form holds a press, another form's buttons do not turn hot.
  b.Hover(kHitMinimize, true);
  EXPECT_EQ(second.StateOf(b, 8), btsNormal);
  EXPECT_TRUE(b.Pressed());
}

TEST(TitleModel, ShowFadesOrPaints) {
  struct Case {
    const char* name;
    int code;
    TskButtonState state;
    bool fades;
    std::string effects;
  } cases[] = {
      {"painted", 20, btsHot, false, "Paint 20\n"},
      {"hot fades in", 20, btsHot, true, "Fade 20 to 1 in 10 in\n"},
      {"pressed shows at once", 20, btsPressed, true, "Fade 20 to 2 in 1 in\n"},
      {"normal fades out", 20, btsNormal, true, "Fade 20 to 0 in 10 out\n"},
      {"hidden: nothing", 20, btsHidden, true, ""},
      {"unknown code: nothing", 77, btsNormal, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    bool pressed = false;
    TskTitleModel model = title.Model(pressed);
    Bring(model, 20, c.state);
    EXPECT_EQ(Text(model.Show(TskHitCode(c.code), c.fades)), c.effects);
  }
  // The maximised MDI child's buttons lie in the menu line: they are painted with it, never faded.
  FakeTitle title;
  title.Buttons[101] = true;
  bool pressed = false;
  TskTitleModel model = title.Model(pressed);
  Bring(model, 101, btsHot);
  EXPECT_EQ(Text(model.Show(kHitMDIClose, true)), "Paint 101\n");
}

// Each transition answers once how its changes show: the buttons that fade fade, the others show at
// once (items and the MDI child's buttons never fade here; hidden buttons are shown, not faded).
TEST(TitleModel, TransitionsFadeTheButtonsThatFade) {
  struct Case {
    const char* name;
    int hot;
    bool press;  // Press(to) instead of Hover(to)
    int to;
    std::string effects;
  } cases[] = {
      {"hover: the old fades out, the new in", 20, false, 9, "Fade 20 to 0 in 10 out\nFade 9 to 1 in 10 in\n"},
      {"press shows at once", 20, true, 20, "Fade 20 to 2 in 1 in\n"},
      {"press on another button", 20, true, 8, "Fade 20 to 0 in 10 out\nFade 8 to 2 in 1 in\n"},
      {"a user button fades too", -1, false, 1000, "ShowHint 1000\nFade 1000 to 1 in 10 in\n"},
      {"an item shows by its own fade", -1, false, 2000, "ItemEnter 2000\nRepaint 2000\n"},
      {"a hidden button is not faded", -1, false, 21, "Repaint 21\n"},
      {"an MDI child's button is painted with the menu line", -1, false, 101, "Repaint 101\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    title.Buttons[101] = true;
    bool pressed = false;
    TskTitleModel model = title.Model(pressed);
    StartHot(model, c.hot);
    title.Fading = {8, 9, 20, 21, 101, 1000, 2000};
    EXPECT_EQ(Text(c.press ? model.Press(TskHitCode(c.to)) : model.Hover(TskHitCode(c.to), true)), c.effects);
  }
  // Letting the button up fades it out.
  FakeTitle title;
  title.Fading = {20};
  bool pressed = false;
  TskTitleModel model = title.Model(pressed);
  model.Press(kHitClose);
  EXPECT_EQ(Text(model.EndPress()), "Fade 20 to 0 in 10 out\n");
}

// A dialog's title takes the form's model with three rules of its own, one row each: the form's
// answer, then the dialog's.
TEST(TitleModel, TheDialogsRulesDifferFromTheFormsOnlyWhereTheyAreMeant) {
  struct Case {
    const char* name;
    TskTitleRules rules;
    int pressOn;  // 0: no press before the step
    int step;     // hover here; 21: release the help button instead
    std::string effects;
    bool pressedAfter;
    std::map<int, TskButtonState> after;
  } cases[] = {
      {"form: a hover on the hot button shows it again", TskTitleRules::Form(), 0, 20, "Repaint 20\n", false, {{20, btsHot}}},
      {"dialog: a hover on the hot button changes nothing", TskTitleRules::Dialog(), 0, 20, "", false, {{20, btsHot}}},
      {"form: a held press keeps another button from turning hot", TskTitleRules::Form(), 20, 9, "Repaint 20\n", true,
       {{20, btsNormal}, {9, btsNormal}}},
      {"dialog: a hover on another button ends the press", TskTitleRules::Dialog(), 20, 9, "Repaint 20\nRepaint 9\n", false,
       {{20, btsNormal}, {9, btsHot}}},
      {"dialog: a hover on the held button keeps the press", TskTitleRules::Dialog(), 20, 20, "", true, {{20, btsPressed}}},
      {"form: help runs with the press held", TskTitleRules::Form(), 21, 21, Text({Command(TskTitleCommand::ContextHelp)}),
       true, {{21, btsPressed}}},
      {"dialog: help ends the press", TskTitleRules::Dialog(), 21, 21, Text({Command(TskTitleCommand::ContextHelp)}), false,
       {{21, btsPressed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTitle title;
    title.Buttons[21] = true;  // with a help button
    bool pressed = false;
    TskTitleModel model = title.Model(pressed, c.rules);
    model.Hover(TskHitCode(c.pressOn != 0 ? c.pressOn : c.step), false);
    if (c.pressOn != 0) model.Press(TskHitCode(c.pressOn));
    const TskTitleEffects effects = c.step == 21 ? model.ReleaseSysButton(kHitHelp, false, false, true)
                                                 : model.Hover(TskHitCode(c.step), true);
    EXPECT_EQ(Text(effects), c.effects);
    EXPECT_EQ(pressed, c.pressedAfter);
    for (const auto& [code, state] : c.after) EXPECT_EQ(title.StateOf(model, code), state) << code;
  }
}

}  // namespace

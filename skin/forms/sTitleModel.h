// The title's mouse state of a skinned form: which title button or title-bar item is hot, which one is
// held down, and how the mouse moves, presses and releases change them. The model keeps no window: it
// owns the state of every title button (system, MDI child's and user buttons, keyed by hit code), asks
// its owner through IskTitleButtons which buttons are there, and answers each event with the effects
// its owner carries out (paint or fade a button, show or hide a hint, tell an item the mouse came or
// went, run a system command, show the system menu). The tables of its transitions run natively.
#pragma once
#include <map>
#include <vector>

#include "skin/forms/sTitleGeometry.h"

// A title button's or title-bar item's look: not shown, normal, hot (under the mouse), pressed. The
// values are the state images' indexes in the button's mask (hidden has none).
enum TskButtonState : int { btsHidden = -1, btsNormal = 0, btsHot = 1, btsPressed = 2 };

// The hit-test code of a point of a skinned form's frame: the system's codes, the maximised MDI child's
// buttons on its frame's menu line, the user's title buttons and the title bar's items. Below 1 it names
// no button: 0 a place of the frame without one, -1 a place outside the form (the mouse left).
class TskHitCode {
 public:
  constexpr TskHitCode() = default;
  constexpr explicit TskHitCode(int value) : value_(value) {}
  constexpr int Value() const { return value_; }

  // The system's caption buttons (minimise 8, maximise 9, close 20, help 21).
  constexpr bool IsSysButton() const { return value_ == 8 || value_ == 9 || value_ == 20 || value_ == 21; }
  // The maximised MDI child's close 101, restore 102 and minimise 103.
  constexpr bool IsMDIChildButton() const { return value_ >= 101 && value_ <= 103; }
  // User button i answers 1000 + i: every code up to the items' base.
  constexpr bool IsUserButton() const { return IsUserButtonCode(value_); }
  // Title-bar item j answers 2000 + j, up to 256 items.
  constexpr bool IsTitleItem() const { return IsTitleItemCode(value_); }
  // The system's sizing edges and corners (left 10 to bottom-right 17).
  constexpr bool IsSizing() const { return value_ >= 10 && value_ <= 17; }
  // Any button or item of the title that shows a state of its own.
  constexpr bool IsButton() const { return IsSysButton() || IsMDIChildButton() || IsUserButton() || IsTitleItem(); }
  // A code that names a button (codes below 1 name none).
  constexpr bool Names() const { return value_ > 0; }

  friend constexpr bool operator==(TskHitCode, TskHitCode) = default;

 private:
  int value_ = 0;
};

inline constexpr TskHitCode kHitNone{0};
inline constexpr TskHitCode kHitOutside{-1};
inline constexpr TskHitCode kHitMinimize{8};
inline constexpr TskHitCode kHitMaximize{9};
inline constexpr TskHitCode kHitClose{20};
inline constexpr TskHitCode kHitHelp{21};
inline constexpr TskHitCode kHitMDIClose{101};
inline constexpr TskHitCode kHitMDIRestore{102};
inline constexpr TskHitCode kHitMDIMinimize{103};
// The system buttons' codes in the title layout's order (TskSysButton).
inline constexpr TskHitCode kSysButtonCodes[] = {kHitClose, kHitMaximize, kHitMinimize, kHitHelp};

// The system command a released title button runs on its form.
enum class TskTitleCommand { Close, Maximize, Restore, Minimize, ContextHelp };

enum class TskTitleEffectKind {
  Repaint,         // the button or item of Code changed its state: it shows it at once (an item by its own fade)
  Paint,           // Show's answer: paint the button of Code in its state into the picture and onto the screen
  Fade,            // fade the button of Code into State over Steps steps (FadingIn: towards hot or pressed)
  ShowHint,        // the user button's hint
  HideHint,
  ItemEnter,       // the title-bar item hears the mouse come (it becomes hot) or go (normal)
  ItemLeave,
  DropTabPicture,  // a tab pressed by its own mouse-down: its faded picture goes
  SysCommand,      // run Command on the form
  ShowSystemMenu,  // at the cursor
  ChildCommand,    // run Command on the maximised MDI child (its buttons on the frame's menu line)
};

struct TskTitleEffect {
  TskTitleEffectKind Kind = TskTitleEffectKind::Repaint;
  TskHitCode Code;
  TskButtonState State = btsNormal;  // Fade
  int Steps = 0;                     // Fade
  bool FadingIn = false;             // Fade
  TskTitleCommand Command = TskTitleCommand::Close;  // SysCommand, ChildCommand
  friend bool operator==(const TskTitleEffect&, const TskTitleEffect&) = default;
};
using TskTitleEffects = std::vector<TskTitleEffect>;

// The fading's step count: a fade shows its full picture at this count of 12 ms steps.
inline constexpr int kTitleFadeSteps = 10;

// What the model asks of the title it models (a form's provider answers from its records).
class IskTitleButtons {
 public:
  virtual ~IskTitleButtons() = default;
  // The button of a code is there: a system button, the maximised MDI child's while it is maximised, a
  // visible user button. False for any other code (and for title-bar items).
  virtual bool HasButton(TskHitCode code) = 0;
  // The title-bar item of a code is there and visible. False for any other code.
  virtual bool HasItem(TskHitCode code) = 0;
  // The item of the code is a tab (a tab is pressed by its own mouse-down, never by the title).
  virtual bool ItemIsTab(TskHitCode code) = 0;
  // The maximise button answers a press: maximise enabled, or restore enabled on a maximised form.
  virtual bool MaximizeAllowed() = 0;
  // The button of the code shows a change of its state by a fade (else it is painted at once).
  virtual bool ButtonFades(TskHitCode code) = 0;
};

// Where the titles of the kinds of windows differ: a form's title by default, a dialog's (which hit-tests
// and hovers its title on every WM_NCHITTEST) by Dialog().
struct TskTitleRules {
  // A hover on the hot button again shows it again (a dialog's changes nothing).
  bool HoverShowsHotAgain = true;
  // A hover on another code ends a held press (a form's press holds until its release).
  bool HoverEndsPress = false;
  // The help button's command runs with the press still held (a dialog's ends it).
  bool HelpKeepsPress = true;
  // Where the mouse is before the first hover: off the form (a dialog's starts on its frame, no button).
  TskHitCode FirstHot = kHitOutside;
  static constexpr TskTitleRules Form() { return {}; }
  static constexpr TskTitleRules Dialog() { return {false, true, false, kHitNone}; }
};

class TskTitleModel {
 public:
  // pressed: the "a title button is held down" flag that the owner keeps (shared by every title of the
  // process that takes one press at a time).
  TskTitleModel(IskTitleButtons& buttons, bool& pressed, TskTitleRules rules = TskTitleRules::Form())
      : buttons_(&buttons), pressed_(&pressed), rules_(rules), hot_(rules.FirstHot) {}

  TskHitCode Hot() const { return hot_; }
  // The state of the button of a code as the model last set it; hidden for a code never laid out.
  TskButtonState State(TskHitCode code) const;
  bool Pressed() const { return *pressed_; }
  // The button of the code is the one held down.
  bool HeldDown(TskHitCode code) const;

  // The layout placed the button of the code: one not shown is hidden, a shown one that was hidden
  // shows normal (a shown button keeps its hot or pressed state).
  void Place(TskHitCode code, bool shown);
  // The user buttons from the count on are gone: their states go, so that a button added later starts
  // hidden until it is laid out.
  void KeepUserButtons(int count);
  // The title-bar items from the count on are gone, as KeepUserButtons does for user buttons.
  void KeepTitleItems(int count);
  // Every button that is not hidden shows normal (the hot code and the press stay).
  void Reset();

  // The item's own changes of its mouse state. The item repaints itself after each.
  // Set down (a tab of a group, or by the program) it shows pressed; set up, normal.
  void ItemDown(TskHitCode code, bool down);
  // Its drop-down menu closed: it shows normal.
  void ItemMenuClosed(TskHitCode code);
  // Its hot, pressed or disabled image changed: a pressed item shows normal.
  void ItemImagesChanged(TskHitCode code);

  // Each transition answers with the effects that show its changes: a button that fades its changes
  // (IskTitleButtons::ButtonFades) fades (see Show), any other shows its state at once (Repaint).
  // The mouse is over the code (kHitNone: on the frame but no button; kHitOutside: off the form). The
  // button that was hot goes normal; the new one becomes hot unless a press is held. repaint: the
  // buttons that changed are shown again (a hot item only when it became hot).
  TskTitleEffects Hover(TskHitCode code, bool repaint);
  // The mouse left the form: nothing is hot and no press is held any more. titleShown false: the form
  // paints its own frame, nothing of the title is hot and only the press ends.
  TskTitleEffects Leave(bool titleShown = true);
  // A left press on the code: the hot button goes normal, the pressed one shows pressed and the press is
  // held. A tab is not pressed by the title; neither is the maximise button while it does not answer.
  TskTitleEffects Press(TskHitCode code);
  // The release of a left press on a system button: a held button goes normal, the press ends and its
  // command runs (the minimise button only when the release is inside it; the help button's command
  // runs with the press still held). Nothing without the press: the owner moves the hot state on.
  TskTitleEffects ReleaseSysButton(TskHitCode code, bool zoomed, bool iconic, bool inside);
  // The release of a left press on a maximised MDI child's button: its buttons go normal, the press
  // ends and, when the released button is the one held down, the child runs its command.
  TskTitleEffects ReleaseMDIButton(TskHitCode code);
  // After any release: a held press ends, and a pressed button that the mouse left shows normal again.
  TskTitleEffects EndPress();
  // The release of a left press on a title-bar item: the press ends and the item shows hot. The owner
  // lets the item answer the release before it carries the effects out.
  TskTitleEffects ReleaseItem(TskHitCode code);
  // The owner's double-click on an item: the item becomes the hot one and shows hot.
  TskTitleEffects DoubleClickItem(TskHitCode code);
  // A right release on the caption or the icon, or the task bar's request: the system menu. titleShown
  // false: the form paints its own frame, the press ends and the menu comes alone.
  TskTitleEffects SystemMenu(bool titleShown = true);
  // A left press on the icon (its system menu or, by a double click, the close follows): the hot
  // button goes normal and no press is held.
  TskTitleEffects IconPressed();
  // The release of a left press on a user button: the press ends and the button under the mouse is
  // the hot one (the button hears its release from the owner).
  TskTitleEffects ReleaseUserButton(TskHitCode code);
  // A pressed title-bar item (a tab, or one with a drop-down menu) clicked on its own press and is up
  // again: the press ends, nothing is hot and the item shows its state again.
  TskTitleEffects ItemClickedOnPress(TskHitCode code);
  // The form was maximised or restored by a command: the mouse that clicked the maximise button was on
  // it, so when the button is shown it is the hot one until the owner's next hover lets it go normal.
  void ZoomChanged(bool maximizeShown);
  // The MDI children were tiled or cascaded: the frame is painted anew and no button is hot until the
  // mouse moves again (the button states stay as they were).
  void ChildrenArranged();
  // The form's minimising ended: it is out from under the mouse and no button is hot (as
  // ChildrenArranged, the states stay).
  void Minimized();
  // How a button shows its state: a fade when the owner fades the button's changes (hot and pressed
  // fade in, a press shows at once), else painted. Nothing for an unknown or hidden button.
  TskTitleEffects Show(TskHitCode code, bool fades);

 private:
  // The state of the button of the code while the owner has it, else nil.
  TskButtonState* Slot(TskHitCode code);
  // The state of the visible title-bar item of the code, else nil (normal until a transition writes it).
  TskButtonState* ItemSlot(TskHitCode code);
  // The states of the codes of a range from a count on go.
  void KeepCodes(bool (*inRange)(int), int firstGone);
  void GoNormal(TskHitCode code, bool repaint, TskTitleEffects& out);
  // The button of the code shows its changed state: a fade when it fades its changes, else at once.
  void ShowChange(TskHitCode code, TskTitleEffects& out);

  // The hot code goes without showing anything: the owner paints the whole frame anew.
  void ForgetHot() { hot_ = kHitOutside; }

  IskTitleButtons* buttons_;
  bool* pressed_;
  TskTitleRules rules_;
  TskHitCode hot_;
  std::map<int, TskButtonState> states_;  // by hit code
};

// The effects run a system command (which may free the form that carries them out).
bool RunsCommand(const TskTitleEffects& effects);

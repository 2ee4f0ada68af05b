/*
 * Runs the title model's transitions. Button and item states live in one map keyed by hit code,
 * and Slot and ItemSlot ask the owner's IskTitleButtons before they hand out an entry. Each event
 * moves hot_ and the shared pressed flag and appends effects for the owner to carry out.
 * ShowChange picks, for each changed button, between a fade and an immediate repaint.
 */
#include "skin/forms/sTitleModel.h"

namespace {

// Builds an effect with every other field at its default: state normal, zero steps, command Close.
TskTitleEffect EffectOf(TskTitleEffectKind kind, TskHitCode code) {
  TskTitleEffect effect;
  effect.Kind = kind;
  effect.Code = code;
  return effect;
}

TskTitleEffect CommandEffect(TskTitleCommand command) {
  TskTitleEffect effect = EffectOf(TskTitleEffectKind::SysCommand, kHitNone);
  effect.Command = command;
  return effect;
}

// A fade into the state: a press shows at once; hot and pressed fade in, normal fades out.
TskTitleEffect FadeInto(TskHitCode code, TskButtonState state) {
  TskTitleEffect fade = EffectOf(TskTitleEffectKind::Fade, code);
  fade.State = state;
  // A press takes one step so it shows at once. Hot or normal fades over kTitleFadeSteps steps,
  // for example 10 steps of 12 ms.
  fade.Steps = state == btsPressed ? 1 : kTitleFadeSteps;
  fade.FadingIn = state == btsHot || state == btsPressed;
  return fade;
}

}  // namespace

TskButtonState TskTitleModel::State(TskHitCode code) const {
  // Reads without inserting, so a code never placed reads as hidden.
  const auto it = states_.find(code.Value());
  return it != states_.end() ? it->second : btsHidden;
}

TskButtonState* TskTitleModel::Slot(TskHitCode code) {
  if (!buttons_->HasButton(code)) return nullptr;
  // try_emplace keeps an existing state. A button the owner has but that was never placed starts
  // hidden until Place shows it.
  return &states_.try_emplace(code.Value(), btsHidden).first->second;
}

TskButtonState* TskTitleModel::ItemSlot(TskHitCode code) {
  if (!buttons_->HasItem(code)) return nullptr;
  // Items start normal rather than hidden, because HasItem already means the item is visible.
  return &states_.try_emplace(code.Value(), btsNormal).first->second;
}

void TskTitleModel::Place(TskHitCode code, bool shown) {
  // For example, a shown button that is hot stays hot, a shown hidden one becomes normal, and one
  // not shown becomes hidden whatever it was.
  TskButtonState& state = states_.try_emplace(code.Value(), btsHidden).first->second;
  if (!shown) state = btsHidden;
  else if (state == btsHidden) state = btsNormal;
}

void TskTitleModel::KeepCodes(bool (*inRange)(int), int firstGone) {
  // Only codes of the range at or above firstGone go. KeepUserButtons(2) drops 1002 and up, but
  // keeps 1000, 1001 and every item code.
  std::erase_if(states_, [inRange, firstGone](const auto& entry) { return inRange(entry.first) && entry.first >= firstGone; });
}

void TskTitleModel::KeepUserButtons(int count) { KeepCodes(IsUserButtonCode, UserButtonCode(count)); }

void TskTitleModel::KeepTitleItems(int count) { KeepCodes(IsTitleItemCode, TitleItemCode(count)); }

void TskTitleModel::ItemDown(TskHitCode code, bool down) {
  if (TskButtonState* item = ItemSlot(code)) *item = down ? btsPressed : btsNormal;
}

void TskTitleModel::ItemMenuClosed(TskHitCode code) {
  if (TskButtonState* item = ItemSlot(code)) *item = btsNormal;
}

void TskTitleModel::ItemImagesChanged(TskHitCode code) {
  // Only a pressed item is reset; a hot one stays hot.
  if (TskButtonState* item = ItemSlot(code); item != nullptr && *item == btsPressed) *item = btsNormal;
}

TskTitleEffects TskTitleModel::ReleaseItem(TskHitCode code) {
  TskButtonState* item = ItemSlot(code);
  // For an unknown or invisible item the press stays held and nothing repaints.
  if (item == nullptr) return {};
  *pressed_ = false;
  *item = btsHot;
  return {EffectOf(TskTitleEffectKind::Repaint, code)};
}

TskTitleEffects TskTitleModel::DoubleClickItem(TskHitCode code) {
  TskButtonState* item = ItemSlot(code);
  if (item == nullptr) return {};
  // The previous hot code gets no GoNormal here; it just stops being hot_.
  hot_ = code;
  *item = btsHot;
  return {EffectOf(TskTitleEffectKind::Repaint, code)};
}

void TskTitleModel::Reset() {
  // hot_ and the pressed flag are left as they are.
  for (auto& [code, state] : states_)
    if (state != btsHidden) state = btsNormal;
}

bool TskTitleModel::HeldDown(TskHitCode code) const {
  // The flag is shared by other titles, so the pressed state is what shows that this button is the
  // one held.
  return *pressed_ && buttons_->HasButton(code) && State(code) == btsPressed;
}

void TskTitleModel::GoNormal(TskHitCode code, bool repaint, TskTitleEffects& out) {
  // A hidden button stays hidden; the entry may be created hidden if it is missing.
  if (TskButtonState* state = Slot(code); state != nullptr && *state != btsHidden) *state = btsNormal;
  if (code.IsUserButton()) out.push_back(EffectOf(TskTitleEffectKind::HideHint, code));
  if (TskButtonState* item = ItemSlot(code)) {
    *item = btsNormal;
    out.push_back(EffectOf(TskTitleEffectKind::ItemLeave, code));
  }
  if (repaint) ShowChange(code, out);
}

void TskTitleModel::ShowChange(TskHitCode code, TskTitleEffects& out) {
  const TskButtonState* state = Slot(code);
  // MDI child buttons never fade. A hidden or unowned code gets a plain Repaint.
  if (state != nullptr && *state != btsHidden && !code.IsMDIChildButton() && buttons_->ButtonFades(code)) {
    out.push_back(FadeInto(code, *state));
    return;
  }
  out.push_back(EffectOf(TskTitleEffectKind::Repaint, code));
}

TskTitleEffects TskTitleModel::Hover(TskHitCode code, bool repaint) {
  TskTitleEffects out;
  const bool changed = code != hot_;
  // With dialog rules, a hover on the same code returns nothing. With form rules it skips the
  // leave and enter effects but can show hot again.
  if (!changed && !rules_.HoverShowsHotAgain) return out;
  if (changed && rules_.HoverEndsPress) *pressed_ = false;
  if (changed && hot_.Names()) GoNormal(hot_, repaint, out);
  hot_ = code;
  // While a press is held, the new code becomes hot_ without showing hot.
  if (*pressed_ || !code.Names()) return out;
  if (TskButtonState* state = Slot(code); state != nullptr && *state != btsHidden) *state = btsHot;
  TskButtonState* item = ItemSlot(code);
  if (changed) {
    if (code.IsUserButton()) out.push_back(EffectOf(TskTitleEffectKind::ShowHint, code));
    if (item != nullptr) {
      *item = btsHot;
      out.push_back(EffectOf(TskTitleEffectKind::ItemEnter, code));
    }
  }
  // An item shows its hot state by a fade over the frame: only when it became hot.
  if (repaint && (changed || item == nullptr)) ShowChange(code, out);
  return out;
}

TskTitleEffects TskTitleModel::Leave(bool titleShown) {
  TskTitleEffects out;
  // The hover to kHitOutside lets the old hot button go normal. The press is then cleared even if
  // the hover kept it.
  if (titleShown) out = Hover(kHitOutside, true);
  *pressed_ = false;
  return out;
}

TskTitleEffects TskTitleModel::IconPressed() {
  TskTitleEffects out = Hover(kHitNone, true);
  *pressed_ = false;
  return out;
}

TskTitleEffects TskTitleModel::ReleaseUserButton(TskHitCode code) {
  *pressed_ = false;
  return Hover(code, true);
}

TskTitleEffects TskTitleModel::ItemClickedOnPress(TskHitCode code) {
  *pressed_ = false;
  // Setting hot_ without GoNormal makes the next Hover see a change for any code.
  hot_ = kHitNone;
  return {EffectOf(TskTitleEffectKind::Repaint, code)};
}

void TskTitleModel::ZoomChanged(bool maximizeShown) {
  // When maximize is not shown, hot_ stays as it was.
  if (maximizeShown) hot_ = kHitMaximize;
}

void TskTitleModel::ChildrenArranged() { ForgetHot(); }

void TskTitleModel::Minimized() { ForgetHot(); }

TskTitleEffects TskTitleModel::Press(TskHitCode code) {
  TskTitleEffects out;
  if (code != hot_ && hot_.Names()) {
    // The item that was hot goes normal quietly: it hears no leave (the press is not a move).
    if (TskButtonState* state = Slot(hot_); state != nullptr && *state != btsHidden) *state = btsNormal;
    if (TskButtonState* item = ItemSlot(hot_)) *item = btsNormal;
    ShowChange(hot_, out);
  }
  hot_ = code;
  if (TskButtonState* item = ItemSlot(code)) {
    // hot_ becomes kHitOutside so the next Hover counts as a change even over the tab itself.
    if (buttons_->ItemIsTab(code)) {
      out.push_back(EffectOf(TskTitleEffectKind::DropTabPicture, code));
      hot_ = kHitOutside;
      return out;
    }
    *item = btsPressed;
    *pressed_ = true;
    ShowChange(code, out);
    return out;
  }
  TskButtonState* state = Slot(code);
  if (state == nullptr || *state == btsHidden) return out;
  // The state is left untouched and no press is held.
  if (code == kHitMaximize && !buttons_->MaximizeAllowed()) {
    hot_ = kHitNone;
    return out;
  }
  *state = btsPressed;
  *pressed_ = true;
  ShowChange(code, out);
  return out;
}

TskTitleEffects TskTitleModel::ReleaseSysButton(TskHitCode code, bool zoomed, bool iconic, bool inside) {
  // Without the held press nothing happens; the owner's hover or EndPress moves the state on.
  if (!HeldDown(code)) return {};
  TskTitleCommand command = TskTitleCommand::Close;
  if (code == kHitHelp) {
    // The help command runs with the press still held: the hover after it lets the button up.
    if (!rules_.HelpKeepsPress) *pressed_ = false;
    return {CommandEffect(TskTitleCommand::ContextHelp)};
  } else if (code == kHitMaximize) {
    command = zoomed ? TskTitleCommand::Restore : TskTitleCommand::Maximize;
  } else if (code == kHitMinimize) {
    // A release outside leaves the press held for EndPress.
    if (!inside) return {};
    command = iconic ? TskTitleCommand::Restore : TskTitleCommand::Minimize;
  } else if (code != kHitClose) {
    return {};
  }
  *Slot(code) = btsNormal;
  *pressed_ = false;
  return {CommandEffect(command)};
}

TskTitleEffects TskTitleModel::ReleaseMDIButton(TskHitCode code) {
  // Read before the reset below, which clears the pressed state that HeldDown checks.
  const bool held = HeldDown(code);
  for (const TskHitCode button : {kHitMDIClose, kHitMDIRestore, kHitMDIMinimize})
    if (TskButtonState* state = Slot(button)) *state = btsNormal;
  *pressed_ = false;
  if (!held || !code.IsMDIChildButton()) return {};
  TskTitleEffect effect = EffectOf(TskTitleEffectKind::ChildCommand, code);
  // The remaining MDI code, 103, maps to Minimize.
  effect.Command = code == kHitMDIClose     ? TskTitleCommand::Close
                   : code == kHitMDIRestore ? TskTitleCommand::Restore
                                            : TskTitleCommand::Minimize;
  return {effect};
}

bool RunsCommand(const TskTitleEffects& effects) {
  // True as soon as any SysCommand effect appears; ChildCommand does not count.
  for (const TskTitleEffect& effect : effects)
    if (effect.Kind == TskTitleEffectKind::SysCommand) return true;
  return false;
}

TskTitleEffects TskTitleModel::EndPress() {
  TskTitleEffects out;
  if (!*pressed_) return out;
  *pressed_ = false;
  // Only hot_'s button is checked, since Hover's GoNormal already set a pressed button the mouse
  // left to normal.
  if (TskButtonState* state = Slot(hot_); state != nullptr && *state == btsPressed) {
    *state = btsNormal;
    ShowChange(hot_, out);
  }
  return out;
}

TskTitleEffects TskTitleModel::SystemMenu(bool titleShown) {
  TskTitleEffects out;
  if (titleShown) out = IconPressed();
  *pressed_ = false;
  // The menu effect comes last, after any effects of the icon press.
  out.push_back(EffectOf(TskTitleEffectKind::ShowSystemMenu, kHitNone));
  return out;
}

TskTitleEffects TskTitleModel::Show(TskHitCode code, bool fades) {
  const TskButtonState* state = Slot(code);
  if (state == nullptr || *state == btsHidden) return {};
  // Paint rather than Repaint: the button is drawn into the picture as well as onto the screen.
  if (!fades || code.IsMDIChildButton()) return {EffectOf(TskTitleEffectKind::Paint, code)};
  return {FadeInto(code, *state)};
}

/*
 * Keeps the process-wide list of skinned forms and two side lists, Frozen and Animating, that
 * track forms through a skin change. CaptureFormsBeforeChange puts a manager's visible top-level
 * forms into Animating and covers them with their old look. CaptureFormsBeforeRefresh also puts
 * them into Frozen and turns their redrawing off. ReleaseFormsAfterRefresh takes the manager's
 * forms out of both lists, lets them redraw, and then shows or drops the new look.
 * RemoveSkinnedForm takes a form out of all three lists.
 */
#include "skin/manager/sStyleSimply.h"
#include "skin/manager/sSkinSession.h"

#include <windows.h>

#include <algorithm>
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sUpperFloors.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Form.h"

namespace {

std::vector<TForm*>& FormList() {
  static std::vector<TForm*> forms;
  return forms;
}

// The forms whose redrawing is off, until the next release.
std::vector<TForm*>& Frozen() {
  static std::vector<TForm*> forms;
  return forms;
}

// The forms captured before a skin change, until the next release.
std::vector<TForm*>& Animating() {
  static std::vector<TForm*> forms;
  return forms;
}

bool ApplicationMinimized() {
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  return main != nullptr && main->HandleAllocated() && IsIconic(main->Handle());
}

bool Destroying(const TForm* form) { return form->ComponentState().Contains(csDestroying); }

}  // namespace

void AddSkinnedForm(TForm* form) {
  // Null and duplicate forms are ignored, which keeps one entry per form.
  if (form == nullptr || std::ranges::find(FormList(), form) != FormList().end()) return;
  FormList().push_back(form);
}

void RemoveSkinnedForm(TForm* form) {
  std::vector<TForm*>& forms = FormList();
  const auto it = std::ranges::find(forms, form);
  if (it != forms.end()) {
    *it = forms.back();
    forms.pop_back();
  }
  // A form that goes away while frozen is never released; forget it.
  std::erase(Frozen(), form);
  std::erase(Animating(), form);
}

const std::vector<TForm*>& SkinnedForms() { return FormList(); }

bool FormBelongsTo(TForm* form, const TsSkinManager& manager) {
  if (!form->HandleAllocated()) return false;
  // The form's own answer to scGetSkinManager names its manager; a form with no handle cannot be
  // asked and belongs to no manager.
  const auto* named = reinterpret_cast<const TsSkinManager*>(SendSkinCommand(form->Handle(), scGetSkinManager));
  return named == &manager || (named == nullptr && TsSkinManager::DefaultManager() == &manager);
}

bool FormIsFrozen(const TForm* form) { return std::ranges::find(Frozen(), form) != Frozen().end(); }

bool FormIsAnimating(const TForm* form) { return std::ranges::find(Animating(), form) != Animating().end(); }

namespace {

void MarkAnimatingIfDefault(TsSkinManager& manager) {
  // Only the default manager with an active SkinChanging effect sets the session mark that makes a
  // second change wait.
  if (TsSkinManager::DefaultManager() == &manager && manager.AnimEffects().SkinChanging->Active)
    SkinSession().SetSkinChangeAnimating(true);
}

// A top-level form of the manager that shows on screen now.
bool CapturableForm(TForm* form, TsSkinManager& manager) {
  if (Destroying(form) || !form->HandleAllocated() || form->Parent() != nullptr) return false;
  const HWND window = form->Handle();
  return IsWindowVisible(window) && !IsIconic(window) && FormBelongsTo(form, manager);
}

}  // namespace

void CaptureFormsBeforeChange(TsSkinManager& manager) {
  const TComponentState state = manager.ComponentState();
  // A manager being designed, loaded or read captures nothing, and neither does any manager while
  // the main form is minimized.
  if (ApplicationMinimized() || state.Contains(csDesigning) || state.Contains(csLoading) || state.Contains(csReading))
    return;
  MarkAnimatingIfDefault(manager);
  for (TForm* form : FormList()) {
    if (FormIsAnimating(form) || !CapturableForm(form, manager)) continue;
    Animating().push_back(form);
    SkinFormServices().CoverWithOldLook(form);
  }
}

void CaptureFormsBeforeRefresh(TsSkinManager& manager) {
  if (ApplicationMinimized()) return;
  MarkAnimatingIfDefault(manager);
  for (TForm* form : FormList()) {
    if (FormIsFrozen(form) || !CapturableForm(form, manager)) continue;
    // A refresh skips only frozen forms; a form already animating is frozen too, but it is not
    // added to Animating a second time.
    if (!FormIsAnimating(form)) Animating().push_back(form);
    Frozen().push_back(form);
    SkinFormServices().ShowOldLook(form);
    SendMessageW(form->Handle(), WM_SETREDRAW, FALSE, 0);
  }
}

void ReleaseFormsAfterRefresh(TsSkinManager& manager, bool animate) {
  if (TsSkinManager::DefaultManager() == &manager) SkinSession().SetSkinChangeAnimating(false);
  std::vector<TForm*> animating;
  // Forms without a handle are dropped outright, while forms of other managers stay in the list
  // for their own release.
  std::erase_if(Animating(), [&](TForm* form) {
    if (!form->HandleAllocated()) return true;
    if (!FormBelongsTo(form, manager)) return false;
    animating.push_back(form);
    return true;
  });
  std::vector<TForm*> released;
  std::erase_if(Frozen(), [&](TForm* form) {
    if (!form->HandleAllocated() || !FormBelongsTo(form, manager)) return false;
    released.push_back(form);
    return true;
  });
  // First every form may redraw, then each one redraws: a form's repaint can ask its neighbours for
  // their backgrounds.
  for (TForm* form : released) SendMessageW(form->Handle(), WM_SETREDRAW, TRUE, 0);
  for (TForm* form : released) {
    const HWND window = form->Handle();
    const bool wasAnimating = std::ranges::find(animating, form) != animating.end();
    // Without animation, or for a form being destroyed or minimized, the cover is dropped and
    // nothing more is drawn. For example, with animate false every released form that was
    // animating only loses its cover.
    if (!animate || Destroying(form) || IsIconic(window)) {
      if (wasAnimating) SkinFormServices().DropOldLook(form);
      continue;
    }
    if (wasAnimating)
      SkinFormServices().ShowNewLook(form, *manager.AnimEffects().SkinChanging);
    else
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  }
  // Captured forms that were not frozen keep no cover.
  for (TForm* form : animating)
    if (std::ranges::find(released, form) == released.end()) SkinFormServices().DropOldLook(form);
}

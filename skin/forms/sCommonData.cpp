/*
 * Holds the skin state that each skinned control, or a form's provider, carries: its section name
 * and the indexes resolved from it in the current manager, a 32-bit cache picture, update nesting,
 * hover and focus flags and an optional glow. The setters resolve the indexes again and refresh
 * the host by skin commands, which AnswerSkinCommand receives on the other side. Background
 * questions travel as a TskBgRequest up the parent chain: each responder answers with a colour or
 * its cache, or paints into the request's DC, and the offsets grow by each host's place.
 * HandleControlMessage turns control messages into dirty flags, glow changes and redraws.
 */
#include "skin/forms/sCommonData.h"

#include <algorithm>
#include <cmath>

#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sSkinCommandArgs.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sColorShift.h"
#include "skin/manager/sControlPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinMenuEngine.h"
#include "skin/manager/sSkinSession.h"
#include "skin/manager/skGlow.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/Edit.h"
#include "vcl/gui/Label.h"
#include "vcl/gui/Graphic.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GraphicControl.h"
#include "vcl/gui/Panel.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/PropertyAccess.h"

namespace {

// Both read the component's state set; most setters and handlers below leave a host alone while it
// is in csDestroying or csLoading.
bool Destroying(const TComponent* component) { return component->ComponentState().Contains(csDestroying); }
bool Loading(const TComponent* component) { return component->ComponentState().Contains(csLoading); }

// Perform sends the skin command to the control itself, so it also reaches controls without a
// window; SkinCommandWParam packs the command into wParam.
LRESULT PerformCommand(TControl* control, Word command, LPARAM lParam = 0) {
  return control->Perform(SkinCommandMessage, SkinCommandWParam(command), lParam);
}

// The window a glow of the host's form goes beside: the form's parent window for an embedded form,
// and for an MDI child the skinned main form.
HWND GlowOwnerOf(TControl* host) {
  // Without a parent form there is nothing to put the glow beside, so nil comes back and ShowGlow
  // gives up.
  TCustomForm* form = GetParentForm(host);
  if (form == nullptr) return nullptr;
  // An MDI child's glow goes to the main form only when that form has a window and answers
  // scGetProvider with something other than 0; otherwise the ordinary rules below apply.
  if (form->FormStyle() == fsMDIChild && Application != nullptr) {
    TCustomForm* main = Application->MainForm();
    if (main != nullptr && main->HandleAllocated() && SendSkinCommand(main->Handle(), scGetProvider) != 0)
      return main->Handle();
  }
  if (!form->HandleAllocated()) return nullptr;
  const HWND parent = GetParent(form->Handle());
  // A form whose window has WS_CHILD and a parent window is embedded, so its glow belongs to that
  // parent window; a top-level form owns its own glow.
  const bool child = (GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_CHILD) != 0;
  return child && parent != nullptr ? parent : form->Handle();
}

TRect ClipBoxOf(HDC dc) {
  RECT r{};
  GetClipBox(dc, &r);
  return TRect{r.left, r.top, r.right, r.bottom};
}

TRect WindowRectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return TRect{r.left, r.top, r.right, r.bottom};
}

// The part of a window that its window DC may paint, in window coordinates.
TRect WindowClipBox(HWND window) {
  const TWindowDC windowDC(window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  const TRect box = ClipBoxOf(dc);
  return box;
}

}  // namespace

// ---- creation ----

TsCommonData::TsCommonData(TObject* owner, bool withCache)
    : HostObject(owner), HostControl(dynamic_cast<TControl*>(owner)) {
  // HostControl is nil when the owner is not a TControl, as for a form's provider; such data works
  // through ProviderForm instead. The cache is made only when withCache is set, and InitCacheBmp
  // can make it later.
  if (withCache) InitCacheBmp();
}

TsCommonData::~TsCommonData() {
  // The indexes and the host and manager pointers are cleared first, then any open glow is closed;
  // CloseGlow reads only GlowIndex.
  SectionIndex = TextureIndex = HotTextureIndex = -1;
  HostControl = nullptr;
  HostObject = nullptr;
  OwnSkinManager = nullptr;
  CloseGlow();
}

TCustomForm* TsCommonData::ProviderForm() const {
  // Only a host object that implements IskProviderHost has a form; for controls and other hosts
  // the answer is nil.
  const auto* provider = dynamic_cast<const IskProviderHost*>(HostObject);
  return provider != nullptr ? provider->ProviderForm() : nullptr;
}

// A manager counts as having sections when its gd list is not empty; nil counts as none.
bool TsCommonData::HasSections(const TsSkinManager* manager) const { return manager != nullptr && !manager->gd.empty(); }

void TsCommonData::CloseGlow() {
  // A second call closes nothing, because GlowIndex is already -1 by then.
  if (GlowIndex != -1) CloseGlowEffect(GlowIndex);
  GlowIndex = -1;
}

// ---- published ----

TsSkinManager* TsCommonData::GetSkinManager() const {
  // A nil own manager means the default one, read anew at each call, so a host without its own
  // manager follows whichever default is current.
  return OwnSkinManager != nullptr ? OwnSkinManager : TsSkinManager::DefaultManager();
}

void TsCommonData::RefreshHost(TsSkinManager* manager) {
  // With a valid section the host is told to refresh, otherwise to drop its skin; the manager
  // travels in lParam, and AnswerSkinCommand acts on scRefresh and scRemoveSkin only when its own
  // manager sent them.
  const bool refresh = HasSections(manager) && manager->IsValidSkinIndex(SectionIndex);
  PerformCommand(HostControl, refresh ? scRefresh : scRemoveSkin, reinterpret_cast<LPARAM>(manager));
}

void TsCommonData::SetSkinManager(TsSkinManager* manager) {
  if (manager == OwnSkinManager) return;
  // The default manager is stored as nil, so the data keeps following the default through
  // GetSkinManager instead of holding one instance; the same manager as before returns at once.
  OwnSkinManager = manager == TsSkinManager::DefaultManager() ? nullptr : manager;
  // While the host loads, only the pointer is stored; AfterHostLoaded resolves the section later
  // through ApplyDefaultSection.
  if (HostControl != nullptr && Loading(HostControl)) return;
  // Indexes are resolved only against a manager that has sections; otherwise the section index is
  // cleared to -1.
  if (HasSections(manager)) {
    UpdateIndexes();
  } else {
    SectionIndex = -1;
  }
  // Provider forms, hosts without a parent and hosts being freed keep the new indexes but are not
  // sent a refresh.
  if (ProviderForm() != nullptr || HostControl == nullptr || HostControl->Parent() == nullptr ||
      Destroying(HostControl))
    return;
  RefreshHost(manager);
}

void TsCommonData::SetSkinSection(const AnsiString& value) {
  // Compared as given with the stored name: only the stored spelling itself changes nothing; "edit"
  // over "EDIT", or "" over "UNKNOWN", stores the same name and has the host refreshed again.
  if (value == skinSection_) return;
  // An empty name becomes "UNKNOWN" and any other is upper-cased, so the stored name is always
  // upper case: "Edit" is stored as "EDIT".
  skinSection_ = value.empty() ? AnsiString("UNKNOWN") : AnsiUpperCase(value);
  TsSkinManager* manager = GetSkinManager();
  if (HasSections(manager)) {
    UpdateIndexes();
  } else {
    SectionIndex = -1;
  }
  // A host counts as live only with a parent and outside loading, state reading and destruction;
  // only a live host is sent the refresh.
  const bool live = HostControl != nullptr && !Loading(HostControl) &&
                    !HostControl->ControlState().Contains(csReadingState) && HostControl->Parent() != nullptr &&
                    !Destroying(HostControl);
  if (!live) {
    // A provider's data has no host control, so it never reaches the refresh; its background is
    // only marked dirty for the next paint.
    if (ProviderForm() != nullptr) BackgroundDirty = true;
    return;
  }
  // During an update the refresh is left out; the glow is closed in both cases, since ShowGlow
  // opens it with the section name.
  if (!UpdatingFlag) RefreshHost(manager);
  CloseGlow();
}

void TsCommonData::SetCustomColor(bool value) {
  // Only a real change acts; while the host loads the flag is just stored, otherwise
  // UpdateHostColors applies it and repaints.
  if (value == CustomColor) return;
  CustomColor = value;
  if (HostControl != nullptr && !Loading(HostControl)) UpdateHostColors(true);
}

void TsCommonData::SetCustomFont(bool value) {
  // The same rule as SetCustomColor, for the font colour.
  if (value == CustomFont) return;
  CustomFont = value;
  if (HostControl != nullptr && !Loading(HostControl)) UpdateHostColors(true);
}

// ---- questions ----

bool TsCommonData::Skinned(bool checkActive) const {
  // Any exception thrown while checking makes the answer false instead of leaving the call.
  try {
    if (skinSection_.empty()) return false;
    const TsSkinManager* manager = GetSkinManager();
    // Skinned needs a stored section name, a manager not being freed, a valid section index and a
    // host object not being freed; checkActive also asks for the manager's skin to be active.
    if (manager == nullptr || Destroying(manager) || !manager->IsValidSkinIndex(SectionIndex)) return false;
    if (const auto* component = dynamic_cast<const TComponent*>(HostObject); component != nullptr && Destroying(component))
      return false;
    return checkActive ? manager->SkinData.Active : true;
  } catch (...) {
    return false;
  }
}

bool TsCommonData::IsActive() const {
  // A missing, freed, disabled or design-time host is never active, whatever its flags say.
  if (HostControl == nullptr || Destroying(HostControl) || !HostControl->Enabled() ||
      HostControl->ComponentState().Contains(csDesigning))
    return false;
  if (FocusFlag) return true;
  // A windowed host holding the keyboard focus counts as active, except a panel.
  if (auto* windowed = dynamic_cast<TWinControl*>(HostControl);
      windowed != nullptr && windowed->HandleAllocated() && GetFocus() == windowed->Handle() &&
      dynamic_cast<TPanel*>(HostControl) == nullptr)
    return true;
  // Otherwise only the hover counts, and kinds in NoHotTrackKinds never become active by hover.
  return MouseInside && !InKindSet(NoHotTrackKinds(), ControlKind);
}

// True when the state has no plain background, or when the host is active anyway.
bool TsCommonData::StateClearOrActive() const { return (StateBits & ssPlainBackground) == 0 || IsActive(); }

bool TsCommonData::IsUpdating() const {
  // A missing or design-time manager never reports updating.
  const TsSkinManager* manager = GetSkinManager();
  if (manager == nullptr || manager->ComponentState().Contains(csDesigning)) return false;
  // A plain, inactive host answers with its own flag only and does not ask its parent.
  if (!StateClearOrActive()) return UpdatingFlag;
  if (HostControl != nullptr) {
    if (Destroying(HostControl)) return UpdatingFlag;
    if (UpdatingFlag) return true;
    // A host not flagged itself takes its parent's answer: the parent is asked scIsUpdating, and
    // only 1 means yes.
    return HostControl->Parent() != nullptr && SendSkinCommandToControl(HostControl->Parent(), scIsUpdating) == 1;
  }
  // A provider has no host control; its form, when embedded, asks its parent control, and a
  // top-level form answers false.
  if (TCustomForm* form = ProviderForm(); form != nullptr && form->Parent() != nullptr)
    return SendSkinCommandToControl(form->Parent(), scIsUpdating) == 1;
  return false;
}

Integer TsCommonData::ParentRepaintAnswer() const {
  // 0 when there is no host, no parent, or a parent without a window; otherwise whatever the
  // parent answers to scParentBgNeeded.
  if (HostControl == nullptr) return 0;
  TWinControl* parent = HostControl->Parent();
  if (parent == nullptr || !parent->HandleAllocated()) return 0;
  return static_cast<Integer>(SendSkinCommand(parent->Handle(), scParentBgNeeded));
}

Integer TsCommonData::ParentBgState() const {
  // 1 comes back at once while painting urgently or when the host is unskinned, missing or
  // disabled; WM_MOVE and ParentBackgroundChanged treat such an answer as a changed parent
  // background.
  if (UrgentPaint || !Skinned() || HostControl == nullptr || !HostControl->Enabled()) return 1;
  const TsSkinManager* manager = GetSkinManager();
  const TsGeneralData& section = manager->gd[static_cast<size_t>(SectionIndex)];
  TWinControl* parent = HostControl->Parent();
  // Only a see-through normal state (Transparency above 0) depends on the parent, so only then is
  // the parent asked; an opaque section answers 0.
  if (section.Props[0].Transparency > 0 && parent != nullptr && parent->HandleAllocated())
    return static_cast<Integer>(SendSkinCommand(parent->Handle(), scParentBgNeeded));
  return 0;
}

Integer TsCommonData::GetBgColor(Integer state, HWND window) const {
  // The host's own colour comes from the control, else from the provider's form, else the fallback
  // colour; unskinned data returns it unchanged.
  Integer own = clSkinFallbackColor;
  if (HostControl != nullptr) {
    own = HostControl->Color();
  } else if (TCustomForm* form = ProviderForm()) {
    own = form->Color();
  }
  if (!Skinned()) return own;
  // The parent's colour is a lambda so that it is worked out only when SkinnedBgColor calls it:
  // from the host's parent control, else from the given window's parent window.
  const auto parentColor = [&]() -> Integer {
    if (HostControl != nullptr) return ControlBackgroundColor(HostControl->Parent());
    if (window != nullptr) return WindowBackgroundColor(GetParent(window));
    return clSkinFallbackColor;
  };
  const TsGeneralData& section = GetSkinManager()->gd[static_cast<size_t>(SectionIndex)];
  return SkinnedBgColor(section, state, CustomColor, own, parentColor);
}

// ---- updates ----

void TsCommonData::NotifyHost(Word command) {
  // A control gets the command through Perform; a provider gets it by message to its form's
  // window, and only when that window exists.
  if (HostControl != nullptr) {
    PerformCommand(HostControl, command);
  } else if (TCustomForm* form = ProviderForm(); form != nullptr && form->HandleAllocated()) {
    SendSkinCommand(form->Handle(), command);
  }
}

void TsCommonData::BeginUpdate() {
  // UpdateDepth counts the nesting, so each BeginUpdate needs a matching EndUpdate; the host hears
  // scBeginUpdate on every call, not only the first.
  ++UpdateDepth;
  UpdatingFlag = true;
  StateBits |= ssInUpdate;
  NotifyHost(scBeginUpdate);
}

void TsCommonData::EndUpdate(bool repaint) {
  --UpdateDepth;
  UpdatingFlag = false;
  StateBits &= static_cast<Word>(~ssInUpdate);
  // Only the outermost EndUpdate goes on: after BeginUpdate twice, the first EndUpdate leaves
  // depth 1 and returns here, the second reaches 0, sends scEndUpdate and, with repaint, calls
  // Invalidate(false).
  if (UpdateDepth > 0) return;
  NotifyHost(scEndUpdate);
  if (repaint) Invalidate(false);
}

void TsCommonData::Invalidate(bool now) {
  if (HostControl != nullptr) {
    // Nothing is marked while the host loads or is freed; a host that cannot be painted still gets
    // BackgroundDirty for its next paint.
    if (Destroying(HostControl) || Loading(HostControl)) return;
    BackgroundDirty = true;
    if (!ControlIsPaintable(HostControl)) return;
    if (auto* windowed = dynamic_cast<TWinControl*>(HostControl)) {
      if (!windowed->HandleAllocated()) return;
      // RDW_FRAME and RDW_ALLCHILDREN repaint the non-client frame and the child windows too;
      // RDW_UPDATENOW, added only for now, makes the paint happen before RedrawWindow returns.
      UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME;
      if (now) flags |= RDW_UPDATENOW;
      RedrawWindow(windowed->Handle(), nullptr, nullptr, flags);
    } else {
      // A graphic control has no window of its own; Repaint is used for it whatever now says.
      HostControl->Repaint();
    }
    return;
  }
  if (TCustomForm* form = ProviderForm()) {
    BackgroundDirty = true;
    // A provider's form is redrawn with the same flags but never at once, so now has no effect for
    // it.
    if (form->HandleAllocated())
      RedrawWindow(form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  }
}

void TsCommonData::InitCacheBmp() {
  // Bitmaps of this library are always device-independent sections, so none needs converting.
  if (!CacheBitmap) {
    // The cache is always 32 bits per pixel, and its canvas's OnChange handler is cleared, so
    // drawing into it calls no change handler.
    CacheBitmap = std::make_unique<TBitmap>();
    CacheBitmap->SetPixelFormat(pf32bit);
    CacheBitmap->Canvas().OnChange = nullptr;
  }
  // A provider's cache keeps whatever size it has; a control's follows the host's size, negative
  // sizes clamped to 0, and is resized only when the size differs.
  if (HostControl == nullptr) return;
  const Integer width = std::max(HostControl->Width(), 0);
  const Integer height = std::max(HostControl->Height(), 0);
  if (CacheBitmap->Width() != width || CacheBitmap->Height() != height) CacheBitmap->SetSize(width, height);
}

// ---- skin resolution ----

void TsCommonData::UpdateIndexes() {
  // The background is marked dirty first, because every index below may change.
  BackgroundDirty = true;
  TsSkinManager* manager = GetSkinManager();
  // Without an active manager the section resolves to -1, and the else branch below then clears
  // both texture indexes.
  SectionIndex = manager != nullptr && manager->Active() ? manager->GetSkinIndex(skinSection_) : -1;
  UpdateBackgroundMode();
  // The state bits restart as not computed; UpdateSkinState below may compute them, otherwise they
  // stay so until scGetSkinState asks.
  StateBits = ssNotComputed;
  if (SectionIndex >= 0) {
    BorderMaskIndex = manager->gd[static_cast<size_t>(SectionIndex)].BorderMask;
    // The texture indexes are looked up by the section and its name with the "PATTERN" and
    // "HOTPATTERN" keys; the border mask comes straight from the section's data.
    TextureIndex = manager->GetTextureIndex(SectionIndex, skinSection_, "PATTERN");
    HotTextureIndex = manager->GetTextureIndex(SectionIndex, skinSection_, "HOTPATTERN");
    UpdateSkinState(false);
  } else {
    TextureIndex = HotTextureIndex = -1;
  }
}

void TsCommonData::ApplyDefaultSection() {
  // A section already named is kept and only resolved again.
  if (!skinSection_.empty()) {
    UpdateIndexes();
    return;
  }
  // Without one, the control kind's default section is used, else the host's class name;
  // SetSkinSection upper-cases either and resolves it.
  const std::string_view section = DefaultSectionOfKind(ControlKind);
  if (!section.empty()) {
    SetSkinSection(AnsiString(section));
  } else if (HostObject != nullptr) {
    SetSkinSection(HostObject->ClassName());
  }
}

void TsCommonData::AfterHostLoaded() {
  ApplyDefaultSection();
  // Only a skinned host that has a parent and has finished loading goes on to tell its parent form
  // and to take the skin's colours.
  if (!Skinned() || HostControl == nullptr || HostControl->Parent() == nullptr || Loading(HostControl)) return;
  if (dynamic_cast<TWinControl*>(HostControl) != nullptr) NotifyParentForm(HostControl);
  UpdateHostColors(false);
}

void TsCommonData::UpdateBackgroundMode() {
  const TsSkinManager* manager = GetSkinManager();
  // 0 stands for no valid section; otherwise BackgroundModeOf reads the mode from the section's
  // data.
  BackgroundMode = manager != nullptr && manager->IsValidSkinIndex(SectionIndex)
                       ? BackgroundModeOf(manager->gd[static_cast<size_t>(SectionIndex)])
                       : 0;
}

void TsCommonData::UpdateHostColors(bool repaint) {
  // Only skinned edit-like kinds take colours from the skin, and a windowed one only once its
  // window exists.
  if (!Skinned() || !InKindSet(EditLikeKinds(), ControlKind) || HostControl == nullptr) return;
  if (auto* windowed = dynamic_cast<TWinControl*>(HostControl); windowed != nullptr && !windowed->HandleAllocated())
    return;
  const TsGeneralData& section = GetSkinManager()->gd[static_cast<size_t>(SectionIndex)];
  // Each colour is shifted by the data's hue and then its saturation, the same shifts
  // PaintOwnSection applies to its painted pixels.
  const auto shifted = [&](Integer color) {
    return ChangeColorSaturation(ChangeColorHue(HueShift, color), SaturationShift);
  };
  // A custom colour or font keeps the host's own value; each setter is called only when the value
  // differs.
  if (!CustomColor) {
    const Integer color = shifted(section.Props[0].Color);
    if (HostControl->Color() != color) HostControl->SetColor(color);
  }
  if (!CustomFont) {
    const Integer color = shifted(section.Props[0].TextColor);
    if (HostControl->Font().Color() != color) HostControl->Font().SetColor(color);
  }
  if (repaint) Invalidate(false);
}

Integer TsCommonData::PlainBackgroundKind() const {
  const TsSkinManager* manager = GetSkinManager();
  // Without a manager the answer is 1.
  if (manager == nullptr) return 1;
  TskPlainBgContext context;
  if (HostControl != nullptr && HostControl->Parent() != nullptr) {
    TWinControl* parent = HostControl->Parent();
    // The parent's state is asked lazily through scGetSkinState; a parent without a window answers
    // 2 without being asked.
    context.ParentState = [parent]() -> Integer {
      if (!parent->HandleAllocated()) return 2;
      return static_cast<Integer>(SendSkinCommand(parent->Handle(), scGetSkinState));
    };
  }
  // A provider whose form has an OnPaint handler tells PlainBackgroundKindOf that the form paints
  // itself.
  if (TCustomForm* form = ProviderForm()) context.FormPaintsItself = static_cast<bool>(form->OnPaint);
  return PlainBackgroundKindOf(manager->gd, manager->ma, SectionIndex, context);
}

void TsCommonData::UpdateSkinState(bool propagate) {
  // The plain bit is cleared first, so it is set again only from the new answer.
  StateBits &= static_cast<Word>(~ssPlainBackground);
  if (HostControl != nullptr) {
    // Forms scroll their client as containers do.
    if (dynamic_cast<TPanel*>(HostControl) != nullptr || dynamic_cast<TCustomForm*>(HostControl) != nullptr) {
      // Kind 2 returns with the plain bit cleared and ssNotComputed as it was; any odd kind, such
      // as 1 or 3, sets ssPlainBackground, and kind 0 does not; both mark the state computed.
      const Integer kind = PlainBackgroundKind();
      if (kind == 2) return;
      if (kind % 2 == 1) StateBits |= ssPlainBackground;
      StateBits &= static_cast<Word>(~ssNotComputed);
    }
    // With propagate, each child is sent scGetSkinState with 1, which in AnswerSkinCommand makes
    // the child recompute its own subtree.
    if (auto* windowed = dynamic_cast<TWinControl*>(HostControl); windowed != nullptr && propagate) {
      for (int i = 0; i < windowed->ControlCount(); ++i)
        SendSkinCommandToControl(windowed->Controls(i), scGetSkinState, 1);
    }
    return;
  }
  if (TCustomForm* form = ProviderForm()) {
    // For a provider only kind 1 is decided; any other answer leaves the state as it was apart
    // from the cleared plain bit. An MDI main form is never marked plain but still counts as
    // computed.
    if (PlainBackgroundKind() != 1) return;
    if (form->FormStyle() != fsMDIForm) StateBits |= ssPlainBackground;
    StateBits &= static_cast<Word>(~ssNotComputed);
  }
}

void TsCommonData::ShowGlow(bool hide, HWND window) {
  TsSkinManager* manager = GetSkinManager();
  // No glow without a manager that allows glowing, a valid section and a section GlowLevel of at
  // least 1.
  if (manager == nullptr || !manager->Effects().AllowGlowing() || !manager->IsValidSkinIndex(SectionIndex)) return;
  const TsGeneralData& section = manager->gd[static_cast<size_t>(SectionIndex)];
  if (section.GlowLevel < 1) return;
  // A glow counts as open only while its index still names one: emptying the glow list (a form's move)
  // leaves the index stale.
  const bool open = GlowIndex != -1 && GlowEffectAt(GlowIndex) != nullptr;
  if (!open) GlowIndex = -1;
  TRect rect;
  TRect clip;
  HWND owner = nullptr;
  if (HostControl != nullptr) {
    // For a control the glow shows only while the mouse is inside and no left button is down; hide
    // closes an open glow, and one already open is left as it is.
    if (!MouseInside || HostControl->ControlState().Contains(csLButtonDown) || (hide && open)) {
      CloseGlow();
      return;
    }
    if (open) return;
    owner = GlowOwnerOf(HostControl);
    if (owner == nullptr) return;
    if (auto* windowed = dynamic_cast<TWinControl*>(HostControl)) {
      if (!windowed->HandleAllocated()) return;
      // A windowed host's glow takes the window's screen rect and the part of it that its window
      // DC may paint.
      rect = WindowRectOf(windowed->Handle());
      clip = WindowClipBox(windowed->Handle());
    } else {
      TWinControl* parent = HostControl->Parent();
      if (parent == nullptr || !parent->HandleAllocated()) return;
      // A graphic control's screen rect comes from its client origin and size; its visible part is
      // the parent's window-DC clip box moved by the host's Left and Top and cut to its size. A
      // host at (10, 20) sized 50x30 under a clip box (0, 0, 40, 100) gives (-10, -20, 30, 80),
      // then (0, 0, 30, 30).
      const TPoint origin = HostControl->ClientOrigin();
      rect = Bounds(origin.X, origin.Y, HostControl->Width(), HostControl->Height());
      const TWindowDC windowDC(parent->Handle());
      const HDC dc = windowDC.Handle();
      TRect box = ClipBoxOf(dc);
      box = TRect{box.Left - HostControl->Left(), box.Top - HostControl->Top(), box.Right - HostControl->Left(),
                  box.Bottom - HostControl->Top()};
      clip = TRect{std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, HostControl->Width()),
                   std::min(box.Bottom, HostControl->Height())};
    }
  } else {
    // Without a host control the caller must pass the window; its top-level ancestor owns the
    // glow.
    if (window == nullptr) return;
    if (hide && open) {
      CloseGlow();
      return;
    }
    if (open) return;
    rect = WindowRectOf(window);
    clip = WindowClipBox(window);
    owner = TopLevelAncestor(window);
  }
  // The glow opens at alpha 255 with the section's GlowOffset and the "GLOW" item; the returned
  // index is kept for CloseGlow and for the next open check.
  GlowIndex = OpenGlowEffect(rect, clip, skinSection_, manager, owner, 255, section.GlowOffset, "GLOW");
}

// ---- parent backgrounds ----

namespace {

Integer DefaultGlobalColor() {
  const TsSkinManager* manager = TsSkinManager::DefaultManager();
  // Without a default manager the fallback colour answers.
  return manager != nullptr ? manager->GetGlobalColor() : clSkinFallbackColor;
}

void FillDCRect(HDC dc, const TRect& rect, Integer color) {
  // The brush lives only for this one fill and is deleted right after it.
  const HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The requester's place moved by (dx, dy): its place inside the next responder up.
void MoveRequest(TskBgRequest& request, Integer dx, Integer dy) {
  request.OffsetX += dx;
  request.OffsetY += dy;
}

// Without an answer, in paint mode: the asked control or window paints itself into the request's DC,
// seen through a viewport moved to the requester's place in it.
template <class Paint>
void PaintThroughViewport(TskBgRequest& request, Paint paint) {
  // The DC's state is saved so that the viewport shift and the extra clip are undone after
  // painting, while request.Rect keeps its move. Offsets (10, 5) and Rect (0, 0, 20, 20) give Rect
  // (10, 5, 30, 25) in the painter's coordinates, which the viewport origin (-10, -5) brings back
  // to (0, 0, 20, 20) in the DC.
  const HDC dc = request.TargetDC;
  const int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, -request.OffsetX, -request.OffsetY, nullptr);
  request.Rect = TRect{request.Rect.Left + request.OffsetX, request.Rect.Top + request.OffsetY,
                       request.Rect.Right + request.OffsetX, request.Rect.Bottom + request.OffsetY};
  IntersectClipRect(dc, request.Rect.Left, request.Rect.Top, request.Rect.Right, request.Rect.Bottom);
  paint(reinterpret_cast<WPARAM>(dc));
  RestoreDC(dc, saved);
}

// The request goes by address in lParam and is filled in place; the sends that use it return only
// after the responder is done.
LPARAM RequestParam(TskBgRequest& request) { return reinterpret_cast<LPARAM>(&request); }

}  // namespace

bool GetParentBgFromControl(TskBgRequest& request, TControl* control, bool paint) {
  if (control == nullptr) return false;
  // The answer is cleared and the mode stored before asking, so a responder that does not answer
  // leaves bgNotAnswered, which is tested below.
  request.AnswerKind = bgNotAnswered;
  request.PaintFlag = paint ? 1 : 0;
  if (Destroying(control)) {
    // A control being freed is neither asked nor painted: its colour stands in.
    if (!paint) {
      request.AnswerKind = bgColor;
      request.Color = static_cast<Integer>(ColorToRGB(control->Color()));
    }
    return false;
  }
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (windowed != nullptr && windowed->HandleAllocated()) {
    SendMessageW(windowed->Handle(), SkinCommandMessage, SkinCommandWParam(scFillBgRequest), RequestParam(request));
  } else {
    PerformCommand(control, scFillBgRequest, RequestParam(request));
  }
  // True only when the control answered; every fallback below still returns false, even though
  // colour mode fills in a colour.
  if (request.AnswerKind != bgNotAnswered) return true;
  // In paint mode the control erases and paints itself into the request's DC through the moved
  // viewport; in colour mode it is asked scGetBgColor, and an answer of 0 falls back to its Color
  // as RGB.
  if (paint) {
    PaintThroughViewport(request, [&](WPARAM dc) {
      control->Perform(WM_ERASEBKGND, dc, 0);
      control->Perform(WM_PAINT, dc, 0);
    });
  } else {
    request.AnswerKind = bgColor;
    const auto answer = static_cast<Integer>(PerformCommand(control, scGetBgColor));
    request.Color = answer != 0 ? answer : static_cast<Integer>(ColorToRGB(control->Color()));
  }
  return false;
}

bool GetParentBgFromWindow(TskBgRequest& request, HWND window, bool paint) {
  // Which fallback runs depends on the PaintFlag the request came in with, read before paint
  // overwrites it; without a window or a target DC the default manager's global colour answers.
  const bool paintedIn = request.PaintFlag != 0;
  request.AnswerKind = bgNotAnswered;
  request.PaintFlag = paint ? 1 : 0;
  if (window != nullptr)
    SendMessageW(window, SkinCommandMessage, SkinCommandWParam(scFillBgRequest), RequestParam(request));
  if (request.AnswerKind != bgNotAnswered) return true;
  if (paintedIn && window != nullptr && request.TargetDC != nullptr) {
    PaintThroughViewport(request, [&](WPARAM dc) {
      SendMessageW(window, WM_ERASEBKGND, dc, 0);
      SendMessageW(window, WM_PAINT, dc, 0);
    });
  } else {
    request.AnswerKind = bgColor;
    request.Color = DefaultGlobalColor();
  }
  return false;
}

TskBgInfo BgInfoFromReply(const TskBgRequest& request) {
  // A bitmap answer keeps its offsets; any other kind turns into an RGB colour without a bitmap.
  if (request.AnswerKind == bgBitmap) return MakeBgInfoFromBitmap(request.Bitmap, request.OffsetX, request.OffsetY);
  return TskBgInfo{nullptr, request.OffsetX, request.OffsetY, static_cast<Integer>(ColorToRGB(request.Color)), false};
}

TskBgInfo GetParentBgOfWnd(HWND window) {
  // A nil window, or one without a parent, gets DefaultBgInfo; otherwise the parent window is
  // asked in colour mode.
  const HWND parent = window != nullptr ? GetParent(window) : nullptr;
  if (parent == nullptr) return DefaultBgInfo;
  TskBgRequest request;
  GetParentBgFromWindow(request, parent, false);
  return BgInfoFromReply(request);
}

void TsCommonData::FillBgRequest(TskBgRequest& request, Integer state, HWND window) const {
  // Unskinned data, or data with a custom colour, answers with the host's or the form's own colour
  // and nothing more.
  if (!Skinned() || CustomColor) {
    request.AnswerKind = bgColor;
    if (HostControl != nullptr) {
      request.Color = HostControl->Color();
    } else if (TCustomForm* form = ProviderForm()) {
      request.Color = form->Color();
    }
    return;
  }
  const TsSkinManager* manager = GetSkinManager();
  // Any non-zero state reads the section's second state, Props[1].
  const TsGenState& values = manager->gd[static_cast<size_t>(SectionIndex)].Props[state != 0 ? 1 : 0];
  // Answers with the cache: in paint mode the cache is copied from the request's offset into the
  // DC at Rect; otherwise the bitmap itself is handed back with offsets reset to 0, which the
  // asker then moves by its own place.
  const auto cacheAnswer = [&] {
    request.AnswerKind = bgBitmap;
    if (request.PaintFlag != 0) {
      TBitmap& cache = *CacheBitmap;
      const TRect& r = request.Rect;
      BitBlt(request.TargetDC, r.Left, r.Top, r.Width(), r.Height(), cache.Canvas().Handle(), request.OffsetX,
             request.OffsetY, SRCCOPY);
    } else {
      request.Bitmap = CacheBitmap.get();
      request.OffsetX = request.OffsetY = 0;
    }
  };
  const Integer t = values.Transparency;
  if (t == 0) {
    // An opaque section with no gradient and no image is a single colour; the cache still goes
    // along in Bitmap, and in paint mode the rect is filled with that colour.
    if (values.GradientPercent <= 0 && values.ImagePercent < 1) {
      request.AnswerKind = bgColor;
      request.Bitmap = CacheBitmap.get();
      request.Color = GetBgColor(state, window);
      if (request.PaintFlag != 0 && request.TargetDC != nullptr) FillDCRect(request.TargetDC, request.Rect, request.Color);
      return;
    }
    // An opaque section with a gradient or image needs the cache; the global colour is put in
    // first for the case that no cache exists.
    request.Color = manager->GetGlobalColor();
    if (CacheBitmap) {
      cacheAnswer();
    } else {
      request.AnswerKind = bgColor;  // nothing painted yet: the colour is all there is
    }
    return;
  }
  // The cache counts as valid only for a non-plain state, when it exists and is not dirty.
  const bool cacheValid = (StateBits & ssPlainBackground) == 0 && CacheBitmap && !BackgroundDirty;
  if (t == 100 && !cacheValid) {
    // The host shows its parent: the question goes up with the host's place in the parent added. A
    // painting responder up there paints at the requester's place, so in paint mode the place moves
    // before asking; an answer bitmap otherwise gets it afterwards.
    TControl* parent = nullptr;
    TPoint place;
    if (HostControl != nullptr) {
      parent = HostControl->Parent();
      place = TPoint{HostControl->Left(), HostControl->Top()};
    } else if (TCustomForm* form = ProviderForm()) {
      parent = form->Parent();
      place = TPoint{form->Left(), form->Top()};
    }
    const bool paint = request.PaintFlag != 0;
    if (parent != nullptr) {
      // In colour mode the parent's bitmap answer comes with offsets (0, 0) from its cache; for a
      // host at (30, 40), MoveRequest then turns them into (30, 40), the host's place in that
      // cache.
      if (paint) MoveRequest(request, place.X, place.Y);
      GetParentBgFromControl(request, parent, paint);
      if (!paint && request.AnswerKind == bgBitmap) MoveRequest(request, place.X, place.Y);
      return;
    }
    // Without a parent control and without a window, only the global colour is left.
    if (window == nullptr) {
      request.AnswerKind = bgColor;
      request.Color = DefaultGlobalColor();
      return;
    }
    // The window's top-left in its parent window's client coordinates is the place added to a
    // bitmap answer; the parent window is asked with paint false.
    const HWND parentWindow = GetParent(window);
    RECT r{};
    GetWindowRect(window, &r);
    POINT topLeft{r.left, r.top};
    if (parentWindow != nullptr) ScreenToClient(parentWindow, &topLeft);
    GetParentBgFromWindow(request, parentWindow, false);
    if (request.AnswerKind == bgBitmap) MoveRequest(request, topLeft.x, topLeft.y);
    return;
  }
  // A partly see-through section without a cache has nothing to offer and answers clSkinNoColor.
  if (t != 100 && !CacheBitmap) {
    request.AnswerKind = bgColor;
    request.Color = static_cast<Integer>(clSkinNoColor);
    return;
  }
  // Left here are a fully see-through host with a valid cache and a partly see-through one with a
  // cache.
  cacheAnswer();
}

TskBgInfo TsCommonData::GetParentBg() const {
  // Unskinned data, or data without a host control, answers its own background colour with no
  // bitmap.
  if (!Skinned() || HostControl == nullptr) return TskBgInfo{nullptr, 0, 0, GetBgColor(0), false};
  TskBgRequest request;
  if (HostControl->Parent() != nullptr) {
    // The parent control is asked first; a windowed host without one asks its parent window; any
    // other host gets its own colour.
    GetParentBgFromControl(request, HostControl->Parent(), false);
  } else if (auto* windowed = dynamic_cast<TWinControl*>(HostControl); windowed != nullptr && windowed->HandleAllocated()) {
    GetParentBgFromWindow(request, GetParent(windowed->Handle()), false);
  } else {
    return TskBgInfo{nullptr, 0, 0, GetBgColor(0), false};
  }
  // A colour-key answer keeps its bitmap and offsets but reports clSkinNoColor as the colour.
  if (request.AnswerKind == bgColorKey) {
    TskBgInfo info;
    info.Bitmap = request.Bitmap;
    info.OffsetX = request.OffsetX;
    info.OffsetY = request.OffsetY;
    info.Color = static_cast<Integer>(clSkinNoColor);
    return info;
  }
  return BgInfoFromReply(request);
}

// ---- painting ----

TsSectionSkin SectionSkinOf(const TsSkinManager& manager) {
  // Bundles the manager's pixels and patterns for the section painters; a pattern whose image is
  // not a TBitmap gives an empty pixel view.
  TsSectionSkin skin;
  skin.Pixels = SkinPixelsOf(manager);
  skin.Patterns = &manager.pa;
  skin.PatternImage = [](const TsPatternData& pattern) {
    auto* bitmap = dynamic_cast<TBitmap*>(pattern.Img.get());
    return bitmap != nullptr ? PixelViewOf(*bitmap) : TsPixelView{};
  };
  return skin;
}

namespace {

}  // namespace

void TsCommonData::PaintOwnSection(const TskBgInfo& background, bool fillCentre, TBitmap& bitmap, TPoint offset,
                                   const TRect& rect, Integer state) const {
  // Nothing is painted without a valid section, into an empty bitmap or rect, or when the rect
  // leaves the bitmap, such as a right edge of 101 on a bitmap 100 wide.
  const TsSkinManager* manager = GetSkinManager();
  const TsPixelView view = PixelViewOf(bitmap);
  if (manager == nullptr || !manager->IsValidSkinIndex(SectionIndex) || view.IsEmpty() || rect.IsEmpty() ||
      rect.Left < 0 || rect.Top < 0 || rect.Right > view.Width || rect.Bottom > view.Height)
    return;
  const TsGeneralData& section = manager->gd[static_cast<size_t>(SectionIndex)];
  // The state passes through SectionPaintState before it is used for painting and for choosing
  // Props below.
  state = SectionPaintState(section, state);
  Integer color = static_cast<Integer>(clSkinNoColor);
  // A custom colour goes to the fill as RGB; otherwise clSkinNoColor is passed.
  if (CustomColor) {
    if (HostControl != nullptr) {
      color = static_cast<Integer>(ColorToRGB(HostControl->Color()));
    } else if (TCustomForm* form = ProviderForm()) {
      color = static_cast<Integer>(ColorToRGB(form->Color()));
    }
  }
  const TsSectionSkin skin = SectionSkinOf(*manager);
  const TsBgPixels bg = BgPixelsOf(background);
  const TRect r = rect;
  // The fill goes first and the frame over it; PaintSectionFrame tells whether it drew a border,
  // which decides whether the hue and saturation shifts run.
  PaintSectionFill(skin, SectionIndex, skinSection_, bg, color, HotTextureIndex, TextureIndex, view, offset.X, offset.Y,
                   r, state);
  const bool bordered =
      PaintSectionFrame(skin, SectionIndex, bg, BorderMaskIndex, view, offset.X, offset.Y, r, state, fillCentre);
  // A see-through look without a border keeps its colours: they are the parent's.
  if (!bordered && section.Props[static_cast<size_t>(std::min(state, 1))].Transparency != 0) return;
  if (HueShift != 0) ChangeBitmapHue(view, HueShift);
  if (SaturationShift != 0) ChangeBitmapSaturation(view, SaturationShift);
}

void PaintSectionToDC(Integer section, const AnsiString& name, const TskBgInfo& background, TsSkinManager* manager,
                      HDC dc, TPoint offset, const TRect& rect, Integer state, bool fillCentre) {
  // A nil manager means the default one; nothing is painted for an invalid section, a negative
  // origin or an empty rect.
  if (manager == nullptr) manager = TsSkinManager::DefaultManager();
  if (manager == nullptr || !manager->IsValidSkinIndex(section) || rect.Left < 0 || rect.Top < 0 ||
      rect.Width() <= 0 || rect.Height() <= 0)
    return;
  // The section is painted into a layer of the rect's size at (0, 0), then copied into the DC at
  // the rect's place with the DC's state saved around the copy.
  TBitmap layer;
  layer.SetPixelFormat(pf32bit);
  layer.SetSize(rect.Width(), rect.Height());
  PaintSectionItem(SectionSkinOf(*manager), section, name, BgPixelsOf(background), -1, -1, PixelViewOf(layer),
                   offset.X, offset.Y, TRect{0, 0, rect.Width(), rect.Height()}, state, fillCentre);
  const int saved = SaveDC(dc);
  BitBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), layer.Canvas().Handle(), 0, 0, SRCCOPY);
  RestoreDC(dc, saved);
}

Integer PaintSectionByName(TBitmap& bitmap, const AnsiString& name, const AnsiString& altName, HDC dc, Integer color,
                           const TRect& rect, TsSkinManager* manager, Integer state) {
  if (manager == nullptr) manager = TsSkinManager::DefaultManager();
  if (manager == nullptr) return -1;
  // The first name that resolves to a valid section is used; when neither does, that invalid index
  // is returned and nothing is painted, and without any manager the answer is -1.
  AnsiString used = name;
  Integer section = manager->GetSkinIndex(used);
  if (!manager->IsValidSkinIndex(section)) {
    used = altName;
    section = manager->GetSkinIndex(used);
  }
  if (!manager->IsValidSkinIndex(section)) return section;
  const TsPixelView view = PixelViewOf(bitmap);
  TsBgPixels background{{}, 0, 0, color};
  // With a DC, what it shows from the rect's top-left is copied into the bitmap and painted over
  // as the background; GdiFlush finishes the GDI copy before the pixels are read directly.
  if (dc != nullptr) {
    BitBlt(bitmap.Canvas().Handle(), 0, 0, bitmap.Width(), bitmap.Height(), dc, rect.Left, rect.Top, SRCCOPY);
    GdiFlush();
    background.Bitmap = view;
  }
  PaintSectionItem(SectionSkinOf(*manager), section, used, background, -1, -1, view, 0, 0,
                   TRect{0, 0, view.Width, view.Height}, state, true);
  return section;
}

Integer ParentSectionIndex(TControl* control, Integer fallback, const TsSkinManager& manager, Integer state) {
  // The search walks up the parents: a parent's section comes from its published SkinData object
  // when valid, else from scGetSkinIndex by message; a parent with no valid index ends the search
  // with the fallback.
  if (control == nullptr || control->Parent() == nullptr) return fallback;
  TWinControl* parent = control->Parent();
  Integer section = -1;
  if (auto* data = dynamic_cast<TsCommonData*>(GetObjPropByName(parent, "SkinData"));
      data != nullptr && manager.IsValidSkinIndex(data->SectionIndex)) {
    section = data->SectionIndex;
  } else {
    TskSectionInfo info;
    if (parent->HandleAllocated()) SendSkinCommand(parent->Handle(), scGetSkinIndex, reinterpret_cast<LPARAM>(&info));
    if (!manager.IsValidSkinIndex(info.Index)) return fallback;
    section = info.Index;
  }
  const TsGeneralData& data = manager.gd[static_cast<size_t>(section)];
  // A parent more than half see-through in its paint state passes the question to its own parent
  // with state 0, so Transparency 100 is skipped and 50 decides; a deciding parent's section
  // counts only if it gives its own font.
  if (data.Props[static_cast<size_t>(SectionPaintState(data, state))].Transparency > 50)
    return ParentSectionIndex(parent, fallback, manager, 0);
  return data.GiveOwnFont ? section : fallback;
}

namespace {

// The cache's source rect into the clip of the DC, the given places left out.
void CopyCacheExcluding(TsCommonData& data, const TRect& sourceRect, bool repaintParent, HDC dc, const TRect& clip,
                        const std::vector<TRect>& excluded) {
  if (!data.CacheBitmap) return;
  if (repaintParent) PaintParentBackground(data, 0, 15);
  const int saved = SaveDC(dc);
  // The copy is clipped to the clip rect and kept out of each excluded rect, and the DC's state is
  // restored afterwards.
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  for (const TRect& r : excluded) ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  BitBlt(dc, clip.Left, clip.Top, clip.Width(), clip.Height(), data.CacheBitmap->Canvas().Handle(), sourceRect.Left,
         sourceRect.Top, SRCCOPY);
  RestoreDC(dc, saved);
}

bool Overlap(const TRect& a, const TRect& b) {
  // Rects that only touch at an edge do not overlap, since the right and bottom edges are
  // exclusive.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

void CopyControlCache(TWinControl* parent, TsCommonData& data, const TRect& sourceRect, Integer dy, Integer dx,
                      bool repaintParent, HDC dc, const TRect& clip) {
  if (!data.CacheBitmap) return;
  std::vector<TRect> excluded;
  // Only visible children crossing the clip are looked at; graphic controls, design-time children
  // and opaque controls are left out of the copy, their bounds moved by (dx, dy). The arguments
  // come as dy before dx.
  for (int i = 0; parent != nullptr && i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    const TRect bounds = child->BoundsRect();
    if (!child->Visible() || !Overlap(bounds, clip)) continue;
    const bool paintsOver = dynamic_cast<TGraphicControl*>(child) != nullptr ||
                            child->ComponentState().Contains(csDesigning) ||
                            child->ControlStyle().Contains(csOpaque);
    if (paintsOver) excluded.push_back(TRect{bounds.Left + dx, bounds.Top + dy, bounds.Right + dx, bounds.Bottom + dy});
  }
  CopyCacheExcluding(data, sourceRect, repaintParent, dc, clip, excluded);
}

void CopyGroupBoxCache(HWND window, TsCommonData& data, const TRect& sourceRect, Integer dy, Integer dx,
                       bool repaintParent, HDC dc, const TRect& clip) {
  if (!data.CacheBitmap) return;
  // Child windows are measured on screen against this window's rect and moved back by (dx, dy): a
  // child at screen (110, 220) in a window at (100, 200) with dx = 2 and dy = 3 gets its top-left
  // at (8, 17).
  const TRect origin = WindowRectOf(window);
  const TsSkinManager* manager = TsSkinManager::DefaultManager();
  const Integer groupBorder = manager != nullptr ? manager->GetMaskIndex(manager->GetSkinIndex("GROUPBOX"), "GROUPBOX",
                                                                         "BORDERSMASK")
                                                 : -1;
  std::vector<TRect> excluded;
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const TRect screen = WindowRectOf(child);
    const TRect r{screen.Left - origin.Left - dx, screen.Top - origin.Top - dy, screen.Right - origin.Left - dx,
                  screen.Bottom - origin.Top - dy};
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(child, GWL_EXSTYLE);
    // A group box here is a button whose low style bits give BS_GROUPBOX and which has no client
    // edge; any other visible child window is left out whole.
    const bool groupBox = (style & 0xF) == BS_GROUPBOX && (exStyle & WS_EX_CLIENTEDGE) == 0;
    if (!groupBox) {
      excluded.push_back(r);
      continue;
    }
    if (manager == nullptr) continue;  // without a skin's widths a group box is not left out at all
    const Integer caption = std::clamp(static_cast<Integer>(SendSkinCommand(child, scGetSkinManager)), 0, r.Height());
    const Integer left = manager->MaskLeftWidth(groupBorder);
    const Integer right = manager->MaskRightWidth(groupBorder);
    const Integer bottom = manager->MaskBottomHeight(groupBorder);
    // A group box is left out only along its frame, a top strip of the caption's height and the
    // skin's left, right and bottom border widths, so its inside still gets the cache.
    excluded.push_back(TRect{r.Left, r.Top, r.Right, r.Top + caption});
    excluded.push_back(TRect{r.Left, r.Top, r.Left + left, r.Bottom});
    excluded.push_back(TRect{r.Right - right, r.Top, r.Right, r.Bottom});
    excluded.push_back(TRect{r.Left, r.Bottom - bottom, r.Right, r.Bottom});
  }
  CopyCacheExcluding(data, sourceRect, repaintParent, dc, clip, excluded);
}

// ---- the common receiver ----

namespace {

// The style-refresh command, which the manager's simple style sends.
constexpr Word scStyleRefresh = 13;

// The section the state of a skinned host reads (its manager's, index valid), or nil.
const TsGeneralData* SectionOfData(const TsCommonData& data) {
  // Nil when the data has no manager or an invalid index, so callers test once.
  const TsSkinManager* manager = data.GetSkinManager();
  if (manager == nullptr || !manager->IsValidSkinIndex(data.SectionIndex)) return nullptr;
  return &manager->gd[static_cast<size_t>(data.SectionIndex)];
}

// The section name that the simple style compares with; nothing assigns it, so it stays empty and
// matches no section ("UNKNOWN" at the least).
const AnsiString& SimpleStyleSection() {
  static const AnsiString name;
  return name;
}

void RemoveSkin(TsCommonData& data, TsSkinManager* manager) {
  // A manager being freed is forgotten, so the data falls back to the default one; every index is
  // cleared and the data stays flagged as updating.
  if (Destroying(manager)) data.OwnSkinManager = nullptr;
  data.BorderMaskIndex = data.SectionIndex = data.TextureIndex = data.HotTextureIndex = -1;
  data.UpdatingFlag = true;
  // The cache is shrunk to nothing rather than freed, so CacheBitmap stays non-nil.
  if (data.CacheBitmap) data.CacheBitmap->SetSize(0, 0);
  TControl* host = data.HostControl;
  if (host == nullptr) return;
  // An edit goes back to the system window colours unless custom and has its frame redrawn; any
  // other windowed host resets only the font colour of its label children.
  if (auto* edit = dynamic_cast<TCustomEdit*>(host)) {
    if (!data.CustomColor) edit->SetColor(clWindow);
    if (!data.CustomFont) edit->Font().SetColor(clWindowText);
    if (edit->HandleAllocated()) RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  } else if (auto* windowed = dynamic_cast<TWinControl*>(host)) {
    for (int i = 0; i < windowed->ControlCount(); ++i)
      if (auto* label = dynamic_cast<TLabel*>(windowed->Controls(i))) label->Font().SetColor(clWindowText);
  }
}

// Command 19: whether the host's look depends on more than one colour (a gradient, an image, or a
// parent that must be asked anew); a see-through section passes its parent's answer on.
Integer ComplexBackgroundAnswer(const TsCommonData& data, const TsGeneralData& section) {
  // A fully see-through section with a parent passes on the parent's answer, keeping its low seven
  // bits.
  if (section.Props[0].Transparency == 100 && data.HostControl != nullptr && data.HostControl->Parent() != nullptr)
    return data.ParentRepaintAnswer() & 0x7F;
  const TsGenState& normal = section.Props[0];
  // Otherwise 1 when the normal state has any gradient or image, or when ParentBgState reports 1;
  // else 0.
  return normal.GradientPercent + normal.ImagePercent > 0 || data.ParentBgState() == 1 ? 1 : 0;
}

// The parent's answer to command 21; its Color when it has no window or answers no colour.
Integer ParentBgColorAnswer(TWinControl* parent) {
  if (parent->HandleAllocated()) {
    // clSkinNoColor from the parent counts as no answer, and the parent's own Color as RGB is used
    // instead.
    const auto answer = static_cast<Integer>(SendSkinCommand(parent->Handle(), scGetBgColor));
    if (static_cast<Cardinal>(answer) != clSkinNoColor) return answer;
  }
  return static_cast<Integer>(ColorToRGB(parent->Color()));
}

// Command 21 for a host control.
Integer BackgroundColorAnswer(const TsCommonData& data) {
  TControl* host = data.HostControl;
  const TsGeneralData* section = data.Skinned() ? SectionOfData(data) : nullptr;
  // An unskinned host answers its own Color as RGB; an opaque section answers its colour, and a
  // fully see-through one its parent's.
  if (section == nullptr) return static_cast<Integer>(ColorToRGB(host->Color()));
  const Integer t = section->Props[0].Transparency;
  const Integer own = section->Props[0].Color;
  if (t == 0) return own;
  TWinControl* parent = host->Parent();
  const Integer p = parent != nullptr ? ParentBgColorAnswer(parent) : static_cast<Integer>(ColorToRGB(host->Color()));
  if (t == 100) return p;
  // Each channel moves from the section's colour toward the parent's by t / 256 (not t / 100).
  const auto pc = static_cast<Cardinal>(p), sc = static_cast<Cardinal>(own);
  Cardinal out = pc & 0xFF000000u;
  // With t = 64, a section channel 0 toward a parent channel 255 gives 0 + floor(64 * 255 / 256) =
  // 63; with t = 50, a channel 200 toward 100 gives 200 + floor(-19.53) = 180. The top byte is the
  // parent's.
  for (int c = 0; c < 24; c += 8) {
    const Int64 sv = (sc >> c) & 0xFF, pv = (pc >> c) & 0xFF;
    const Int64 v = sv + static_cast<Int64>(std::floor(static_cast<double>(t * (pv - sv)) / 256.0));
    out |= static_cast<Cardinal>(std::clamp<Int64>(v, 0, 255)) << c;
  }
  return static_cast<Integer>(out);
}

void ParentBackgroundChanged(TsCommonData& data, bool redraw) {
  // Any non-zero ParentBgState marks the cache dirty; a dirtiness set earlier is kept.
  const bool changed = data.ParentBgState() != 0;
  data.BackgroundDirty = data.BackgroundDirty || changed;
  auto* windowed = dynamic_cast<TWinControl*>(data.HostControl);
  if (windowed == nullptr) return;
  // redraw invalidates the host and its children without erasing and without internal paints; only
  // a changed background goes on to tell the children, skipping those being freed.
  if (redraw && windowed->HandleAllocated())
    RedrawWindow(windowed->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_ALLCHILDREN);
  if (!changed) return;
  for (int i = 0; i < windowed->ControlCount(); ++i) {
    TControl* child = windowed->Controls(i);
    if (!Destroying(child)) SendSkinCommandToControl(child, scUpdateChildren);
  }
}

// Command 33 to each child: windowed ones with a window by SendMessage, the others through Perform.
void DropChildCaches(TWinControl* windowed, bool graphicToo) {
  // graphicToo also reaches children without a window, graphic ones and windowed ones whose window
  // is not made yet, through Perform.
  for (int i = 0; i < windowed->ControlCount(); ++i) {
    TControl* child = windowed->Controls(i);
    auto* w = dynamic_cast<TWinControl*>(child);
    if (w != nullptr && w->HandleAllocated()) {
      SendSkinCommand(w->Handle(), scClearCache);
    } else if (graphicToo) {
      PerformCommand(child, scClearCache);
    }
  }
}

}  // namespace

bool AnswerSkinCommand(const TskSkinRequest& request, TskMessageReply& reply, TsCommonData* data) {
  // Without data nothing is answered and false comes back.
  if (data == nullptr) return false;
  const Word command = request.Command;
  const bool on = request.On;
  TsSkinManager* manager = data->GetSkinManager();
  // ownManager holds only when the request names this data's current manager as its sender;
  // new-skin, refresh and remove commands from other managers are ignored.
  const bool ownManager = manager != nullptr && request.SentBy(manager);
  if ((command == scSetSkinSection || command == scGetSkinIndex || command == scFillBgRequest) && SentFromOtherThread())
    return true;  // swallowed unread
  switch (command) {
    case scNewSkin:
      if (!ownManager) return false;
      // A new skin resolves every index again and then the state, without telling the children.
      data->UpdateIndexes();
      data->UpdateSkinState(false);
      return false;
    case scRemoveSkin:
      if (ownManager) RemoveSkin(*data, manager);
      return false;
    case scRefresh:
      if (!ownManager) return false;
      // A refresh marks the background dirty, calls SetUpdating(false), applies the skin colours
      // with a repaint and recomputes the state.
      data->BackgroundDirty = true;
      data->SetUpdating(false);
      data->UpdateHostColors(true);
      data->UpdateSkinState(false);
      return false;
    case scIsSkinned:
      reply.Answer(1);
      return true;
    case scSetUpdating:
      // Both store the request's on switch in their flag and return false.
      data->UpdatingFlag = on;
      return false;
    case scSetUrgentPainting:
      data->UrgentPaint = on;
      return false;
    case scIsUpdating:
      // scIsUpdating is answered from NeedsRepaint, not from UpdatingFlag.
      reply.Answer(data->NeedsRepaint() ? 1 : 0);
      return true;
    case scIsHalfVisible:
      reply.Answer(data->PartialPaint ? 1 : 0);
      return true;
    case scStyleRefresh:
      if (!SimpleStyleSection().empty() && AnsiUpperCase(data->SkinSection()) == SimpleStyleSection()) {
        data->Invalidate(false);
      }
      return false;
    case scSetSkinSection:
      if (const TskSectionInfo* section = request.Section()) data->SetSkinSection(section->Name);
      return false;
    case scBgChanged:
      data->BackgroundDirty = true;
      return false;
    case scParentBgNeeded:
      // A host without a section still returns true but leaves the reply empty; with one, the
      // answer goes into the reply and into the message's argument too.
      if (const TsGeneralData* section = data->SectionIndex >= 0 ? SectionOfData(*data) : nullptr) {
        const Integer answer = ComplexBackgroundAnswer(*data, *section);
        reply.AnswerInArgumentToo(answer);
      }
      return true;
    case scUpdateChildren:
      ParentBackgroundChanged(*data, on);
      return false;
    case scGetBgColor:
      if (data->HostControl == nullptr) return false;
      reply.Answer(static_cast<LRESULT>(static_cast<Cardinal>(BackgroundColorAnswer(*data))));
      return true;
    case scSetHalfVisible:
      data->PartialPaint = true;
      return false;
    case scGetSkinIndex:
      if (TskSectionInfo* section = request.Section()) section->Index = data->SectionIndex;
      return true;
    case scClearCache:
      // A host without a cache ignores the command; with one, windowed children with a window drop
      // theirs first, then the cache shrinks to nothing and the data is flagged dirty and
      // updating.
      if (!data->CacheBitmap) return false;
      if (auto* windowed = dynamic_cast<TWinControl*>(data->HostControl)) DropChildCaches(windowed, false);
      data->CacheBitmap->SetSize(0, 0);
      data->BackgroundDirty = true;
      data->UpdatingFlag = true;
      return false;
    case scFillBgRequest:
      // Background requests are answered for state 0 and without a window.
      if (TskBgRequest* bg = request.BgRequest()) data->FillBgRequest(*bg, 0, nullptr);
      return true;
    case scGetSkinState:
      // 1 recomputes the whole subtree and answers nothing; otherwise a state never computed is first.
      if (request.Flag()) {
        data->UpdateSkinState(true);
      } else {
        if (data->StateBits == ssNotComputed) data->UpdateSkinState(false);
        reply.Answer(data->StateBits);
      }
      return true;
    case scGetCommonData:
      reply.Answer(reinterpret_cast<LRESULT>(data));
      return true;
    case scPrintMode:
      // The printing bit is set while the request carries a print target and cleared without one;
      // the target is stored either way.
      if (request.PrintTarget() != nullptr) {
        data->StateBits |= ssPrinting;
      } else {
        data->StateBits &= static_cast<Word>(~ssPrinting);
      }
      data->PrintTarget = request.PrintTarget();
      return true;
    case scGetApplication:
      reply.Answer(reinterpret_cast<LRESULT>(Application));
      return false;
    default:
      return false;
  }
}

namespace {

void SendNcPaint(TWinControl* windowed) {
  // Sent, not posted, so the frame is painted before this returns.
  if (windowed != nullptr && windowed->HandleAllocated()) SendMessageW(windowed->Handle(), WM_NCPAINT, 0, 0);
}

bool MultiState(const TsCommonData& data) {
  // True only for a valid section with more than one state.
  const TsGeneralData* section = SectionOfData(data);
  return section != nullptr && section->States > 1;
}

}  // namespace

TskControlEvent UnpackControlEvent(const TMessage& message) {
  TskControlEvent event;
  event.Msg = message.Msg;
  // Only the fields a message needs are filled: the shown flag for CM_VISIBLECHANGED and the child
  // event for WM_PARENTNOTIFY; the others keep their defaults.
  if (message.Msg == CM_VISIBLECHANGED) event.Shown = UnpackSwitch(message);
  if (message.Msg == WM_PARENTNOTIFY) event.ChildEvent = UnpackParentNotify(message).Event;
  return event;
}

bool HandleControlMessage(const TskControlEvent& event, TsCommonData* data) {
  if (data == nullptr) return false;
  TControl* host = data->HostControl;
  auto* windowed = dynamic_cast<TWinControl*>(host);
  const bool editLike = InKindSet(EditLikeKinds(), data->ControlKind);
  switch (event.Msg) {
    case WM_MOVE:
      // After a move, a host whose background depends on the parent marks its cache dirty and
      // sends itself scUpdateChildren with 1; any glow is closed, since it was opened at the old
      // rect.
      if (data->ParentBgState() == 1) {
        data->BackgroundDirty = true;
        if (host != nullptr) host->Perform(SkinCommandMessage, SkinCommandWParam(scUpdateChildren, 1), 0);
      }
      data->CloseGlow();
      return false;
    case WM_SIZE:
      if (data->Skinned()) {
        data->BackgroundDirty = true;
        const TsGeneralData* section = SectionOfData(*data);
        // Our controls anchor to the left and top only: every child follows a gradient's new size.
        if (windowed != nullptr && section != nullptr && section->Props[0].GradientPercent > 0)
          for (int i = 0; i < windowed->ControlCount(); ++i) {
            TControl* child = windowed->Controls(i);
            if (!Destroying(child)) child->Perform(SkinCommandMessage, SkinCommandWParam(scUpdateChildren, 1), 0);
          }
      }
      data->CloseGlow();
      return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // Only focusable tab-stop windowed hosts track focus.
      if (windowed == nullptr || !windowed->CanFocus() || !windowed->TabStop()) return false;
      const bool focused = event.Msg == WM_SETFOCUS;
      data->BackgroundDirty = true;
      data->FocusFlag = focused;
      // Gaining focus redraws only a skinned edit-like host whose section has more than one state;
      // losing it redraws any visible edit-like host.
      const bool redraw = focused ? data->Skinned() && editLike && MultiState(*data) : editLike && windowed->Visible();
      if (redraw && windowed->HandleAllocated())
        RedrawWindow(windowed->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
      return false;
    }
    case WM_FONTCHANGE:
    case CM_ENABLEDCHANGED:
      // A font or enabled change clears the hover and focus flags, and a host now disabled also
      // loses its glow.
      data->MouseInside = false;
      data->FocusFlag = false;
      if (host != nullptr && !host->Enabled()) data->CloseGlow();
      return false;
    case WM_UPDATEUISTATE:
      // A skinned host returns true at once; an unskinned windowed one gets the default theme back
      // through SetWindowThemeProc when the application is themed.
      if (data->Skinned()) return true;
      if (windowed != nullptr && windowed->HandleAllocated() && SetWindowThemeProc != nullptr && AppThemed())
        SetWindowThemeProc(windowed->Handle(), nullptr, nullptr);
      return false;
    case WM_PARENTNOTIFY:
      // When a child window is created under a windowed host, its parent form is told.
      if (windowed != nullptr && event.ChildEvent == WM_CREATE) NotifyParentForm(host);
      return false;
    case CM_VISIBLECHANGED:
      if (host == nullptr || Destroying(host) || !data->CacheBitmap) return false;
      // Showing ends the updating state; hiding empties the cache and every child's, graphic ones
      // too. Either way the background becomes dirty, and a host without a cache is skipped
      // entirely.
      if (event.Shown) {
        data->SetUpdating(false);
      } else {
        data->CacheBitmap->SetSize(0, 0);
        if (windowed != nullptr) DropChildCaches(windowed, true);
      }
      data->BackgroundDirty = true;
      return false;
    case CM_MOUSEENTER:
      if (host != nullptr && host->ComponentState().Contains(csDesigning)) return false;
      if (!data->Skinned()) return false;
      // Kinds outside NoHotTrackKinds take the hover; a windowed host also becomes the default
      // manager's active control, shows a glow for glowing kinds and repaints its frame when
      // edit-like with more than one state.
      if (!InKindSet(NoHotTrackKinds(), data->ControlKind)) data->MouseInside = true;
      if (windowed != nullptr && TsSkinManager::DefaultManager() != nullptr) {
        TsSkinManager::DefaultManager()->SetActiveControl(windowed);
        if (KindShowsGlow(data->ControlKind)) data->ShowGlow(false);
        if (editLike && MultiState(*data)) {
          data->BackgroundDirty = true;
          SendNcPaint(windowed);
        }
      }
      return false;
    case CM_MOUSELEAVE:
      if (host != nullptr && host->ComponentState().Contains(csDesigning)) return false;
      if (!data->Skinned()) return false;
      // Leaving clears the hover and, for glowing kinds, the glow; a visible edit-like host
      // repaints its frame whatever its state count.
      if (!InKindSet(NoHotTrackKinds(), data->ControlKind)) data->MouseInside = false;
      if (KindShowsGlow(data->ControlKind)) data->CloseGlow();
      if (windowed != nullptr && windowed->Visible() && editLike) {
        data->BackgroundDirty = true;
        SendNcPaint(windowed);
      }
      return false;
    case CM_SHOWINGCHANGED:
      // A host that becomes visible resolves its section and colours again through
      // AfterHostLoaded.
      if (host != nullptr && host->Visible()) data->AfterHostLoaded();
      return false;
    case WM_CONTEXTMENU:
      HookContextMenu(host, data->GetSkinManager());
      return false;
    default:
      return false;
  }
}

// InSendMessageEx answers ISMEX_NOSEND (0) for a message this thread sent or nobody sent; any of
// these bits means a call from another thread is waiting on it.
bool SentFromOtherThread() { return (InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) != 0; }

void PaintParentBackground(TsCommonData& data, Integer state, Integer corners) {
  // The data's manager is used, else the default; nothing is painted without a host, a cache, or a
  // border mask index inside the manager's mask list.
  TsSkinManager* manager = data.GetSkinManager() != nullptr ? data.GetSkinManager() : TsSkinManager::DefaultManager();
  TControl* control = data.HostControl;
  if (manager == nullptr || control == nullptr || !data.CacheBitmap || data.BorderMaskIndex < 0 ||
      static_cast<size_t>(data.BorderMaskIndex) >= manager->ma.size())
    return;
  // The mask is copied, so the defaults filled in below change only this copy and not the
  // manager's list; a mask with no flags paints nothing.
  TsMaskData mask = manager->ma[static_cast<size_t>(data.BorderMaskIndex)];
  if (mask.Flags == 0) return;
  // An image of its own without a state count: three states with weight rows, the whole image.
  if (mask.Image && mask.ImageCount == 0) {
    mask.ImageCount = 3;
    mask.MaskType = 1;
    mask.R = TRect{0, 0, mask.Image->Width(), mask.Image->Height()};
  }
  TskBgRequest request;
  // The parent's background is asked in colour mode, from the parent control or else the parent
  // window; a host with neither returns without painting.
  if (control->Parent() != nullptr) {
    GetParentBgFromControl(request, control->Parent(), false);
  } else if (auto* windowed = dynamic_cast<TWinControl*>(control);
             windowed != nullptr && windowed->HandleAllocated() && GetParent(windowed->Handle()) != nullptr) {
    GetParentBgFromWindow(request, GetParent(windowed->Handle()), false);
  } else {
    return;
  }
  TsParentBg parent;
  if (request.AnswerKind == bgBitmap && request.Bitmap != nullptr) {
    parent.Bitmap = PixelViewOf(*request.Bitmap);
    // A bitmap answer's offsets grow by the host's place, so the corner painter reads the parent's
    // picture under the host; any other answer becomes a flat RGB colour.
    parent.OffsetX = request.OffsetX + control->Left();
    parent.OffsetY = request.OffsetY + control->Top();
  } else {
    parent.Color = static_cast<Integer>(ColorToRGB(static_cast<TColor>(request.Color)));
  }
  // Pending GDI drawing is finished before the cache's and the mask image's pixels are read
  // directly.
  GdiFlush();
  const TsPixelView image = SkinPixelsOf(*manager).ImageOf(mask);
  PaintParentBgCorners(PixelViewOf(*data.CacheBitmap), control->Width(), control->Height(), mask, image, state, corners,
                       parent);
}

void PaintControlBorder(HDC target, const TRect& rect, Integer borderWidth, TRect& inner, Integer state,
                        TsCommonData& data) {
  // The data's manager, section and mask indexes, host and cache go to the border painter as one
  // TsBorderHost.
  PaintControlBorder(target, rect, borderWidth, inner, state,
                     TsBorderHost{data.GetSkinManager(), data.SectionIndex, data.BorderMaskIndex, data.HostControl,
                                  data.CacheBitmap});
}

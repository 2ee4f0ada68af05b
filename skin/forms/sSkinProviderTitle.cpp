/*
 * Builds the skinned form's title in two layers. The first is the settings objects for the caption
 * icon, the user's title buttons and an added caption text; each one stores a value and asks its
 * provider to repaint the frame. The second is the provider's title code. TitleInput takes a
 * snapshot of window styles, system metrics and skin data, and UpdateTitleLayout picks the button
 * masks, places the icon, runs the layout and stores the rectangles. HitTest and the hover, press
 * and leave calls go through the title model `title_`, whose list of effects RunTitleEffects then
 * paints, fades, hints or turns into system commands.
 */
#include "skin/forms/sSkinProviderTitle.h"


#include <algorithm>
#include <memory>
#include <string>

#include "skin/forms/sFormsSession.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sTitleHint.h"
#include "skin/forms/sVclUtils.h"
#include "skin/forms/skTitleBar.h"
#include "skin/forms/skTitleItemAnim.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/skGlow.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/GraphicsObjects.h"
#include "vcl/gui/WindowDC.h"

namespace {

// A null provider counts as being read or designed, so callers skip the repaint instead of
// dereferencing it.
bool ReadOrDesigned(const TsSkinProvider* provider) {
  return provider == nullptr || provider->ComponentState().Contains(csLoading) ||
         provider->ComponentState().Contains(csDesigning);
}

}  // namespace

// ---- TsTitleIcon ----

TsTitleIcon::TsTitleIcon(TsSkinProvider* provider) : provider_(provider), glyph_(std::make_unique<TBitmap>()) {}
TsTitleIcon::~TsTitleIcon() = default;

void TsTitleIcon::SetGlyph(const TBitmap* value) { glyph_->Assign(value); }

void TsTitleIcon::SetVisible(bool value) {
  visible_ = value;
  // The flag is stored either way, so a value streamed in while loading takes effect at the next
  // frame paint.
  if (!ReadOrDesigned(provider_)) provider_->RepaintFrame();
}

// ---- TsTitleButton ----

TsTitleButton::TsTitleButton(TCollection* collection)
    : TCollectionItem(collection), glyph_(std::make_unique<TBitmap>()) {}
TsTitleButton::~TsTitleButton() = default;

void TsTitleButton::AfterConstruction() {
  TCollectionItem::AfterConstruction();
  // Gives an unnamed button a name, so DisplayName and the collection editor never show an empty
  // string.
  if (name_.empty()) name_ = "TsTitleButton";
}

// Finds the provider through the owning collection; a button in any other collection has none, and
// SetVisible then only stores the flag.
TsSkinProvider* TsTitleButton::Provider() const {
  auto* buttons = dynamic_cast<TsTitleButtons*>(Collection());
  return buttons != nullptr ? buttons->Provider() : nullptr;
}

void TsTitleButton::SetGlyph(const TBitmap* value) { glyph_->Assign(value); }

void TsTitleButton::SetVisible(bool value) {
  visible_ = value;
  if (TsSkinProvider* provider = Provider()) provider->RepaintFrame();
}

void TsTitleButton::Assign(const TPersistent* source) {
  // Only another TsTitleButton is copied field by field; any other source goes to the base class.
  // MaskIndex and Data are not copied, and both buttons end up sharing the same mouse handlers.
  const auto* other = dynamic_cast<const TsTitleButton*>(source);
  if (other == nullptr) {
    TCollectionItem::Assign(source);
    return;
  }
  enabled_ = other->enabled_;
  glyph_->Assign(other->glyph_.get());
  hint_ = other->hint_;
  name_ = other->name_;
  useSkinData_ = other->useSkinData_;
  OnMouseDown = other->OnMouseDown;
  OnMouseUp = other->OnMouseUp;
}

void TsTitleButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TsTitleButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

TsTitleButtons::TsTitleButtons(TsSkinProvider* provider) : TskOwnedItems(provider) {}

// ---- TskAddedTitle ----

TskAddedTitle::TskAddedTitle(TsSkinProvider* provider) : provider_(provider), font_(std::make_unique<TFont>()) {
  font_->SetColor(clNone);
  // The lambda captures this; the destructor clears OnChange, so a font change during teardown
  // never reaches Changed.
  font_->OnChange = [this](TObject*) { Changed(); };
}
TskAddedTitle::~TskAddedTitle() { font_->OnChange = nullptr; }

void TskAddedTitle::SetText(const AnsiString& value) {
  text_ = value;
  Changed();
}

void TskAddedTitle::SetShowMainCaption(bool value) {
  showMainCaption_ = value;
  Changed();
}

void TskAddedTitle::Changed() {
  // Unlike ReadOrDesigned, only loading suppresses the repaint, so edits at design time still
  // repaint the frame.
  if (provider_ != nullptr && !provider_->ComponentState().Contains(csLoading)) provider_->RepaintFrame();
}

// ---- the provider's title: metrics, system buttons, hit test ----

bool& TsSkinProvider::TitleButtonPressFlag() { return FormsSession().TitleButtonPress(); }

namespace {

// The skin section that holds the title button masks.
constexpr const char* kTitleMaskSection = "GLOBALINFO";

// A metric read once for the process: the title geometry asks for it on every mouse move.
Integer CachedMetric(int index) {
  static Integer caption = GetSystemMetrics(SM_CYCAPTION);
  static Integer smallCaption = GetSystemMetrics(SM_CYSMCAPTION);
  // Any index other than SM_CYSMCAPTION gets the full caption height.
  return index == SM_CYSMCAPTION ? smallCaption : caption;
}

// The title caption icon's side for a caption height.
Integer IconSizeForCaption(Integer captionHeight) {
  // For example, caption 6 gives 1, caption 12 gives 8 and caption 20 gives 16.
  if (captionHeight <= 8) return 1;
  return captionHeight <= 16 ? 8 : 16;
}

}  // namespace

bool TsSkinProvider::IsBordered() const {
  if (form_ == nullptr) return false;
  // Any visible border, or an MDI child whatever its border style, counts as bordered; a
  // borderless form still counts when its window has WS_CHILD.
  if (form_->BorderStyle() != bsNone || form_->FormStyle() == fsMDIChild) return true;
  return form_->HandleAllocated() && (GetWindowLongPtrW(form_->Handle(), GWL_STYLE) & WS_CHILD) != 0;
}

Integer TsSkinProvider::SysCaptionHeight() const {
  // A minimised tool window uses the full caption height, not the small one.
  const bool iconic = form_ != nullptr && form_->HandleAllocated() && IsIconic(form_->Handle());
  const bool tool = form_ != nullptr && (form_->BorderStyle() == bsToolWindow || form_->BorderStyle() == bsSizeToolWin);
  return CachedMetric(tool && !iconic ? SM_CYSMCAPTION : SM_CYCAPTION);
}

Integer TsSkinProvider::SysBorderWidth() const {
  if (form_ == nullptr || !form_->HandleAllocated()) return 0;
  const LONG_PTR style = GetWindowLongPtrW(form_->Handle(), GWL_STYLE);
  // WS_THICKFRAME takes precedence: a sizeable frame reports SM_CXFRAME even when WS_BORDER is
  // also set.
  if ((style & WS_THICKFRAME) != 0) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_BORDER) != 0) return GetSystemMetrics(SM_CXDLGFRAME);
  return 0;
}

Integer TsSkinProvider::ExtTitleHeight() const {
  const TsSkinManager* manager = Manager();
  // The skin's title height only applies while the form has a border window; otherwise it is 0.
  return HasBorderWindow() && manager != nullptr ? manager->SkinData.TitleHeight : 0;
}

Integer TsSkinProvider::CaptionHeight(bool withExt) const {
  if (form_ == nullptr || !form_->HandleAllocated()) return 0;
  const HWND window = form_->Handle();
  const bool captioned = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  // WS_CAPTION is two style bits, and both must be set. A form without a caption reports 0 unless
  // it is minimised.
  if (!(IsBordered() && captioned) && !IsIconic(window)) return 0;
  // A border window's title is the skin's own height.
  const Integer ext = withExt ? ExtTitleHeight() : 0;
  const Integer metric = SysCaptionHeight();
  // With a tall maximised title the larger value wins: ext 0 and metric 23 give 27, while ext 30
  // gives 30.
  if (tallMaxTitle_) return std::max(ext, metric + 4);
  return ext != 0 ? ext : metric;
}

Integer TsSkinProvider::CacheWidth() const {
  if (form_ == nullptr) return 0;
  // A minimised form other than the main form measures its real window rectangle; every other case
  // uses the frame cache calculation.
  if (form_->HandleAllocated() && IsIconic(form_->Handle()) && Application != nullptr && Application->MainForm() != form_) {
    RECT r{};
    GetWindowRect(form_->Handle(), &r);
    return r.right - r.left;
  }
  return FrameCacheWidth(FrameInput());
}

TskTitleInput TsSkinProvider::TitleInput() const {
  // Without a window handle, the caller gets a default-constructed input.
  TskTitleInput in;
  if (form_ == nullptr || !form_->HandleAllocated()) return in;
  const HWND window = form_->Handle();
  RECT outer{};
  GetWindowRect(window, &outer);
  in.FormWidth = CacheWidth();
  in.FormHeight = outer.bottom - outer.top;
  in.SysCaptionHeight = SysCaptionHeight();
  in.CaptionHeight = CaptionHeight(true);
  // All three widths start at the system border width; a border window overrides the first and
  // zeroes the no-ext width.
  in.FrameWidth = in.SysBorderWidth = in.SysBorderWidthNoExt = SysBorderWidth();
  in.MenuLineHeight = MenuLineHeight();
  // Menu lines are counted only when a menu is present and its line has a height.
  in.MenuLines = in.MenuLineHeight != 0 && MenuPresent() ? MenuLinesCount() : 0;
  if (HasBorderWindow()) {
    const TskFrameInput frame = FrameInput();
    in.BorderWindow = true;
    in.SysBorderWidth = FrameSysBorderWidth(frame, true);
    in.SysBorderWidthNoExt = 0;
    in.ShadowLeft = frame.Shadow.Left;
    in.ShadowRight = frame.Shadow.Right;
    in.ShadowTop = frame.Shadow.Top;
  }
  in.Border = static_cast<TskTitleBorder>(form_->BorderStyle());
  in.Maximized = IsZoomed(window) != FALSE;
  in.Iconic = IsIconic(window) != FALSE;
  in.ThickFrame = (GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
  in.IsMainForm = Application != nullptr && Application->MainForm() == form_;
  in.SystemMenu = HasSysMenu();
  in.Help = form_->BorderIcons().Contains(biHelp);
  // This is the icon rectangle from the last layout; UpdateTitleLayout overwrites it after placing
  // the icon anew.
  in.IconRect = {captionIconRect_.Left, captionIconRect_.Top, captionIconRect_.Right, captionIconRect_.Bottom};
  if (skinSysMenu_ != nullptr) {
    in.VisibleClose = skinSysMenu_->VisibleClose();
    in.VisibleMax = skinSysMenu_->VisibleMax();
    in.VisibleMin = skinSysMenu_->VisibleMin();
    in.EnabledMax = skinSysMenu_->EnabledMax();
    in.EnabledMin = skinSysMenu_->EnabledMin();
    in.EnabledRestore = skinSysMenu_->EnabledRestore();
  }
  TsSkinManager* manager = Manager();
  // Without a manager, every skin-dependent field keeps its default.
  if (manager == nullptr) return in;
  const TsSkinData& skin = manager->SkinData;
  in.BIRight = skin.BIRightMargin;
  in.BISpace = skin.BISpacing;
  in.BIVAlign = skin.BIVAlign;
  in.BILeft = skin.BILeftMargin;
  in.TitleHeight = skin.TitleHeight;
  in.MaxHeight = skin.MaxHeight;
  in.CenterOffset = skin.CenterOffset;
  in.BITop = skin.BITopMargin;
  auto maskOf = [manager](Integer index) -> TskTitleMask {
    // An invalid index gives an empty mask, so a missing skin image measures 0 x 0.
    if (!manager->IsValidMaskIndex(index)) return {};
    const TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
    return {MaskStateWidth(mask), MaskStateHeight(mask)};
  };
  in.SmallMasksExist = manager->IsValidMaskIndex(manager->GetMaskIndexByNames(kTitleMaskSection, "SICONCLOSE"));
  in.CloseAloneMask = maskOf(manager->GetMaskIndexByNames(kTitleMaskSection, "BICLOSEALONE"));
  // UsesBigButtons sees the fields set so far, including the small-mask flag and the close-alone
  // mask.
  const bool big = UsesBigButtons(in);
  in.CloseMask = maskOf(manager->GetMaskIndexByNames(kTitleMaskSection, big ? "BICONCLOSE" : "SICONCLOSE"));
  // The masks of the buttons themselves (restore for a maximised form, ...) as the layout chooses them.
  in.MaxMask = maskOf(sysButtons_[sbMax].ImageIndex);
  in.MinMask = maskOf(sysButtons_[sbMin].ImageIndex);
  in.HelpMask = maskOf(sysButtons_[sbHelp].ImageIndex);
  // The title bar's items add their own data to the same input.
  items_.AddTo(in);
  return in;
}

void TsSkinProvider::InitTitleButtonMasks() {
  TsSkinManager* manager = Manager();
  // Nothing is chosen until the skin is loaded with a common section; the indices then keep their
  // previous values.
  if (manager == nullptr || manager->CommonSkinIndex < 0 || form_ == nullptr) return;
  // This input still carries the previous image indices; only the flags and sizes it reports are
  // used here.
  const TskTitleInput in = TitleInput();
  const bool big = UsesBigButtons(in);
  auto mask = [manager, big](const char* name) {
    return manager->GetMaskIndexByNames(kTitleMaskSection, (big ? "BICON" : "SICON") + std::string(name));
  };
  // Maximised, the maximize button shows the restore image; an iconic secondary form's minimize
  // button shows it too (its maximize button stays the maximize image).
  const bool secondaryIcon = in.Iconic && !in.IsMainForm;
  // The close-alone image replaces the usual close image when the layout calls for a lone close
  // button.
  sysButtons_[sbClose].ImageIndex = UsesCloseAlone(in) ? manager->GetMaskIndexByNames(kTitleMaskSection, "BICLOSEALONE")
                                                      : mask("CLOSE");
  // A maximised window that is not minimised shows the restore image ("NORM") on its maximize
  // button.
  sysButtons_[sbMax].ImageIndex = mask(in.Maximized && !in.Iconic ? "NORM" : "MAX");
  sysButtons_[sbMin].ImageIndex = mask(secondaryIcon ? "NORM" : "MIN");
  Integer help = mask("HELP");
  // A skin without a help image of the chosen size falls back to the big help image.
  if (!manager->IsValidMaskIndex(help)) help = manager->GetMaskIndexByNames(kTitleMaskSection, "BICONHELP");
  sysButtons_[sbHelp].ImageIndex = help;
  // The loop relies on sbClose to sbHelp being consecutive indices of sysButtons_.
  for (int b = sbClose; b <= sbHelp; ++b) {
    sysButtons_[b].HitCode = kSysButtonCodes[b].Value();
    // The help button is big only when buttons are big and the skin has no small images; the other
    // buttons follow `big` alone.
    sysButtons_[b].Big = big && (b != sbHelp || !in.SmallMasksExist);
  }
}

bool TsSkinProvider::IconVisible() {
  // The icon needs the title icon visible, the app icon allowed and a system menu, and is drawn
  // only for single or sizeable borders.
  if (form_ == nullptr || !TitleIcon().Visible() || !showAppIcon_ || !HasSysMenu()) return false;
  return form_->BorderStyle() == bsSingle || form_->BorderStyle() == bsSizeable;
}

void TsSkinProvider::UpdateTitleLayout() {
  // The masks must be chosen first, because TitleInput reads the masks' sizes through the button
  // image indices.
  InitTitleButtonMasks();
  TskTitleInput in = TitleInput();
  const TsSkinManager* manager = Manager();
  // The icon sits after the frame (and a border window's shadow) and the skin's left margin, centred
  // on the title's middle.
  const Integer left = in.SysBorderWidth + in.ShadowLeft + (manager != nullptr ? manager->SkinData.BILeftMargin : 0);
  const Integer centre = TitleCentre(in);
  // A hidden icon becomes a zero-width rectangle at the left edge, so the items laid out after it
  // start there.
  captionIconRect_ = TRect{left, centre, left, centre};
  if (IconVisible()) {
    // For example, caption 23 gives size 16; with no width or height set, centre 12 gives the
    // rectangle top 4, bottom 20.
    const Integer size = IconSizeForCaption(in.CaptionHeight);
    const Integer w = TitleIcon().Width() > 0 ? TitleIcon().Width() : size;
    const Integer h = TitleIcon().Height() > 0 ? TitleIcon().Height() : size;
    captionIconRect_ = TRect{left, centre - h / 2, left + w, centre - h / 2 + h};
  }
  // `in` was built before the icon was placed, so its rectangle is refreshed before the layout
  // runs.
  in.IconRect = {captionIconRect_.Left, captionIconRect_.Top, captionIconRect_.Right, captionIconRect_.Bottom};
  // The global layout function is named explicitly so this call does not recurse into the member.
  const TskTitleLayout layout = ::UpdateTitleLayout(in);
  items_.PlaceButtons(layout);
  items_.LayOutBar(in, layout, captionIconRect_.Right, IconVisible());
  for (int b = sbClose; b <= sbHelp; ++b) {
    const TskTitleRect& r = layout.Buttons[b];
    TskSysButtonData& button = sysButtons_[b];
    button.Rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
    // The title model knows a system button exists only if a system menu is present and the layout
    // gave it a width.
    title_.Place(kSysButtonCodes[b], skinSysMenu_ != nullptr && r.Width() > 0);
  }
}

TskTitleLayout TsSkinProvider::PlacedTitleLayout() const {
  // Copies the rectangles stored by the last UpdateTitleLayout and does not lay the title out
  // again.
  TskTitleLayout layout;  // no system menu object: no buttons to hit
  if (skinSysMenu_ != nullptr)
    for (int b = sbClose; b <= sbHelp; ++b) {
      const TRect& r = sysButtons_[b].Rect;
      layout.Buttons[b] = {r.Left, r.Top, r.Right, r.Bottom};
    }
  items_.AddButtonRects(layout);
  return layout;
}

Integer TsSkinProvider::HitTest(TPoint screen) {
  // The skin is initialised lazily on the first hit test that finds no system menu object.
  if (skinSysMenu_ == nullptr) InitializeSkin();
  if (form_ == nullptr || !form_->HandleAllocated()) return HTNOWHERE;
  const TPoint p = ScreenToFormPoint(screen.X, screen.Y);
  // The title is laid out again on every hit, so the codes match the window's current state and
  // size.
  UpdateTitleLayout();
  const TskTitleInput in = TitleInput();
  const TskTitleLayout layout = PlacedTitleLayout();
  Integer code = TitleHitTest(in, layout, p.X, p.Y);
  // A maximized MDI child's buttons on the frame's menu line.
  if (code == HTMENU && MaximizedMDIChild() != nullptr) {
    if (const Integer mdi = mdiButtons_.At(p); mdi != 0) code = mdi;
  }
  // Non-client codes and points inside the system caption band are answered as they are.
  if (code != HTCLIENT || p.Y <= in.SysCaptionHeight + in.SysBorderWidthNoExt) return code;
  // The grip in the bottom-right corner of the client area answers as the sizing corner; without a grip
  // shown, so does the box between the form's two skinned scroll bars.
  const bool grip = GripMode == gmRightBottom && !in.Maximized && in.ThickFrame;
  if (!grip && !InScrollBarsBox(screen)) return code;
  TsSkinManager* manager = Manager();
  // Without a valid grip image, the corner never answers as HTBOTTOMRIGHT.
  if (manager != nullptr && manager->IsValidMaskIndex(manager->ConstData.GripImage)) {
    if (!grip) return HTBOTTOMRIGHT;
    const TsMaskData& mask = manager->ma[static_cast<size_t>(manager->ConstData.GripImage)];
    // For example, cache width 400, a 16-wide grip and border 8 give x = 375, so a point at x 380
    // hits the corner.
    const Integer x = CacheWidth() - MaskStateWidth(mask) - in.SysBorderWidth - 1;
    const Integer y = in.FormHeight - MaskStateHeight(mask) - in.SysBorderWidth - 1;
    if (p.X >= x && p.Y >= y) code = HTBOTTOMRIGHT;
  }
  return code;
}

bool TsSkinProvider::InScrollBarsBox(TPoint screen) const {
  const auto* bars = dynamic_cast<const IskClientScrollBars*>(clientScrollAdapter_);
  if (bars == nullptr || form_ == nullptr || !form_->HandleAllocated()) return false;
  const LONG_PTR style = GetWindowLongPtrW(form_->Handle(), GWL_STYLE);
  // The box exists only when the window shows both scroll bars and both bar rectangles can be
  // read.
  if ((style & WS_HSCROLL) == 0 || (style & WS_VSCROLL) == 0) return false;
  TRect horz, vert;
  if (!bars->BarRect(0, horz) || !bars->BarRect(1, vert)) return false;
  // The box spans from the horizontal bar's right edge to the vertical bar's right edge, over the
  // horizontal bar's height, in screen coordinates.
  const TRect box{horz.Right, horz.Top, vert.Right, horz.Bottom};
  return box.Contains(screen);
}

TskSysButtonData* TsSkinProvider::ButtonOfCode(Integer code) {
  switch (code) {
    case HTCLOSE: return &sysButtons_[sbClose];
    case HTMAXBUTTON: return &sysButtons_[sbMax];
    case HTMINBUTTON: return &sysButtons_[sbMin];
    case HTHELP: return &sysButtons_[sbHelp];
    // A maximized MDI child's close, restore and minimize buttons on the frame's menu line.
    case kHitMDIClose.Value(): case kHitMDIRestore.Value(): case kHitMDIMinimize.Value():
      return mdiButtons_.ButtonOfCode(code);
    default: break;
  }
  // A user button (laid out by the title layout) while it is shown.
  return items_.ButtonOfCode(code);
}

// With glowing allowed (or a border window, whose picture cannot show a single button at once) a
// top-level form's buttons fade into their new state in a window of their own.
bool TsSkinProvider::ButtonFades(TskHitCode code) {
  TsSkinManager* manager = Manager();
  // MDI child buttons never fade, and fading needs layered windows.
  if (manager == nullptr || form_ == nullptr || code.IsMDIChildButton() || !LayeredWindowsAvailable()) return false;
  // A running form animation (non-empty state) also stops the fade.
  return (manager->Effects().AllowGlowing() || extBorder_ != nullptr) && anim_.State.Empty() && form_->Parent() == nullptr &&
         form_->FormStyle() != fsMDIChild;
}

void TsSkinProvider::FreeButtonEffects() {
  auto free = [](TskSysButtonData& button) {
    // Each button's animation is disabled and its image freed, and the button is marked as having
    // no state; its open glow is closed.
    if (button.Anim) {
      button.Anim->SetEnabled(false);
      button.Anim->FreeImage();
      button.Anim->State = -1;
    }
    if (button.GlowID >= 0) CloseGlowEffect(button.GlowID);
  };
  for (TskSysButtonData& button : sysButtons_) free(button);
  for (TskSysButtonData& button : mdiButtons_.Records()) free(button);
  items_.FreeButtonEffects(free);
  items_.StopFades();
}

void TsSkinProvider::RepaintButton(Integer code) {
  // The model's Show may return several effects; only a leading fade is passed on, otherwise the
  // button is painted directly.
  const TskTitleEffects shown = title_.Show(TskHitCode(code), ButtonFades(TskHitCode(code)));
  ShowButtonState(code, !shown.empty() && shown.front().Kind == TskTitleEffectKind::Fade ? &shown.front() : nullptr);
}

void TsSkinProvider::ShowButtonState(Integer code, const TskTitleEffect* fade) {
  // Title item codes belong to the title bar's items, not to the system buttons.
  if (IsTitleItemCode(code)) {
    items_.ShowItemState(code);
    return;
  }
  TskSysButtonData* button = ButtonOfCode(code);
  TsSkinManager* manager = Manager();
  if (button == nullptr || manager == nullptr || form_ == nullptr || !form_->HandleAllocated()) return;
  if (TskHitCode(code).IsMDIChildButton()) {
    // The menu line under the MDI buttons is not the title's saved strip: the frame is painted again.
    RepaintFrame();
    return;
  }
  // The model's answer: a fade, else a painting; a hidden button is not painted (its glow still closes).
  if (fade != nullptr) {
    if (button->GlowID >= 0) CloseGlowEffect(button->GlowID);
    StartTitleButtonAnim(*button, fade->State, fade->Steps, &fadeOwner_, fade->FadingIn);
    return;
  }
  const TRect r = button->Rect;
  const TskButtonState state = title_.State(TskHitCode(code));
  // A button at or left of the icon's right edge is not painted, and nothing is painted without a
  // picture to draw on.
  if (state != btsHidden && r.Left > captionIconRect_.Right && painter_->HasPicture()) {
    const bool iconic = IsIconic(form_->Handle()) != FALSE;
    // A minimised form whose menu disables maximise draws that button disabled.
    const bool disabled = code == HTMAXBUTTON && iconic && skinSysMenu_ != nullptr && !skinSysMenu_->EnabledMax();
    painter_->ShowButton(TskTitleButtonLook{true, !disabled, button->ImageIndex, r, state}, *manager,
                         disabled || (state == btsNormal && !drawnActive_));
  }
  // A hot system button glows when the skin gives it a glow.
  const TsSkinData& skin = manager->SkinData;
  // The help button and the title items get a glow of 0, so they never glow.
  const Integer glow = code == HTCLOSE ? skin.BICloseGlow : code == HTMAXBUTTON ? skin.BIMaxGlow
                     : code == HTMINBUTTON ? skin.BIMinGlow : 0;
  // Other codes take the minimize margin, which matters only when a glow is present.
  const Integer margin = code == HTCLOSE ? skin.BICloseGlowMargin : code == HTMAXBUTTON ? skin.BIMaxGlowMargin
                       : skin.BIMinGlowMargin;
  const bool mayGlow = glow > 0 && manager->Effects().AllowGlowing() && form_->Parent() == nullptr &&
                       form_->FormStyle() != fsMDIChild && manager->IsValidMaskIndex(button->ImageIndex);
  if (state == btsHot && mayGlow) {
    // The glow is opened once and stays open while the button remains hot.
    if (button->GlowID < 0) {
      // The button's rectangle is in the picture: the border window's, when the form has one.
      const TPoint origin = titleExtrasHost_.ItemsPictureOrigin();
      const TRect screen{origin.X + r.Left, origin.Y + r.Top, origin.X + r.Right, origin.Y + r.Bottom};
      const AnsiString name = manager->ma[static_cast<size_t>(button->ImageIndex)].PropertyName + "GLOW";
      button->GlowID = OpenGlowEffect(screen, TRect{0, 0, r.Width(), r.Height()}, kTitleMaskSection, manager,
                                      form_->Handle(), 255, margin, name);
    }
  } else if (button->GlowID >= 0) {
    CloseGlowEffect(button->GlowID);
  }
}

void TsSkinProvider::SetHotButton(Integer code, bool repaint) {
  // When the provider does not draw the non-client area, hover is ignored entirely.
  if (!drawNonClientArea_) return;
  RunTitleHover(title_.Hover(TskHitCode(code), repaint));
}

void TsSkinProvider::RunTitleHover(const TskTitleEffects& effects) {
  // A menu item waiting for repaint is painted before the title effects, so both show the new
  // hover.
  RepaintPendingMenuItem();
  RunTitleEffects(effects);
}

void TsSkinProvider::MouseLeftTitle() {
  if (drawNonClientArea_) RepaintPendingMenuItem();
  // The model is told of the leave even when the frame is not drawn, so its hot state is cleared.
  RunTitleEffects(title_.Leave(drawNonClientArea_));
}

void TsSkinProvider::SetPressedButton(Integer code) { RunTitleEffects(title_.Press(TskHitCode(code))); }

bool TsSkinProvider::HasButton(TskHitCode code) { return ButtonOfCode(code.Value()) != nullptr; }

bool TsSkinProvider::HasItem(TskHitCode code) { return items_.ItemOfCode(code.Value()) != nullptr; }

bool TsSkinProvider::ItemIsTab(TskHitCode code) {
  const TskTitleBarItem* item = items_.ItemOfCode(code.Value());
  return item != nullptr && item->Style() == bsTab;
}

bool TsSkinProvider::MaximizeAllowed() {
  const bool maximized = form_ != nullptr && form_->HandleAllocated() && IsZoomed(form_->Handle());
  return skinSysMenu_ != nullptr && (skinSysMenu_->EnabledMax() || (maximized && skinSysMenu_->EnabledRestore()));
}

bool TsSkinProvider::RunTitleEffects(const TskTitleEffects& effects, TPoint at) {
  // A system command may free the form and its provider.
  const std::unique_ptr<TskFreeWatch> watch(RunsCommand(effects) ? New<TskFreeWatch>(this) : nullptr);
  // This table is indexed by the effect's Command value, so its order must match that enumeration.
  static constexpr WPARAM kCommands[] = {SC_CLOSE, SC_MAXIMIZE, SC_RESTORE, SC_MINIMIZE, SC_CONTEXTHELP};
  for (const TskTitleEffect& effect : effects) {
    const Integer code = effect.Code.Value();
    switch (effect.Kind) {
      case TskTitleEffectKind::Repaint:
      case TskTitleEffectKind::Paint: ShowButtonState(code, nullptr); break;
      case TskTitleEffectKind::Fade: ShowButtonState(code, &effect); break;
      case TskTitleEffectKind::ShowHint: items_.ShowHint(code, true); break;
      case TskTitleEffectKind::HideHint: items_.ShowHint(code, false); break;
      case TskTitleEffectKind::ItemEnter: items_.SetItemHot(code, true); break;
      case TskTitleEffectKind::ItemLeave: items_.SetItemHot(code, false); break;
      case TskTitleEffectKind::DropTabPicture: items_.DropTabPicture(code); break;
      case TskTitleEffectKind::SysCommand: {
        // SendMessageW runs the command synchronously; if the form is freed, the remaining effects
        // are skipped and false is returned.
        SendMessageW(form_->Handle(), WM_SYSCOMMAND, kCommands[static_cast<int>(effect.Command)], 0);
        if (watch->Gone()) return false;
        break;
      }
      case TskTitleEffectKind::ShowSystemMenu: ShowSystemMenu(at.X, at.Y); break;
      case TskTitleEffectKind::ChildCommand:
        // A command for the maximised MDI child goes to the child's window, and the provider is
        // not watched for it.
        if (TCustomForm* child = MaximizedMDIChild())
          SendMessageW(child->Handle(), WM_SYSCOMMAND, kCommands[static_cast<int>(effect.Command)], 0);
        break;
    }
  }
  return true;
}

void TsSkinProvider::NCMouseMove(TPoint screen, TskMessageReply& reply) {
  const Integer code = HitTest(screen);
  // The hit code is always the answer; code 0 clears the hot button, and default handling runs
  // only for non-button areas.
  reply.Answer(code);
  if (TskHitCode(code).IsButton()) {
    SetHotButton(code, true);
    return;
  }
  SetHotButton(0, true);
  reply.CallDefault();
}

// ---- the title bar and the host of the title's items ----

void TsSkinProvider::SetTitleBar(TsTitleBar* value) {
  // Setting the same bar again does nothing; otherwise the old bar's items are released first.
  if (items_.Bar() == value) return;
  items_.Release();
  items_.SetBar(value);
  // FreeNotification has the provider told when the new bar is destroyed.
  if (value != nullptr) value->FreeNotification(this);
  // Items are built only once the form is skinned; before that the bar is only stored.
  if (value != nullptr && FormSkinned()) items_.Init();
  if (!LoadingOrDesigning()) RepaintFrame();
}


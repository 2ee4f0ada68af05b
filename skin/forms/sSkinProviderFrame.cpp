// The frame's numbers of a skinned form as the pure geometry takes them, the size grip's place, and the
// frame painter's inputs built for each painting.
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/skTitleBar.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Application.h"

// Builds the frame geometry from the live window; without a form or a handle every field keeps its
// default. CaptionHeightExt starts equal to the full caption height, and only a form with a border
// window and a manager gets the short caption, the external border width, the shadow and a
// positive ExtTitleHeight.
TskFrameInput TsSkinProvider::FrameInput() const {
  TskFrameInput in;
  if (form_ == nullptr || !form_->HandleAllocated()) return in;
  const HWND window = form_->Handle();
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  in.PlainFrame = SysBorderWidth();
  in.HasBorder = (GetWindowLongPtrW(window, GWL_STYLE) & WS_BORDER) != 0;
  in.CaptionHeight = in.CaptionHeightExt = CaptionHeight(true);
  in.FormWidth = form_->Width();
  in.FormHeight = form_->Height();
  in.WindowWidth = outer.right - outer.left;
  in.WindowHeight = outer.bottom - outer.top;
  // GetClientRect gives left and top as zero, so right and bottom are the client width and height.
  in.ClientWidth = client.right;
  in.ClientHeight = client.bottom;
  in.Iconic = IsIconic(window) != FALSE;
  in.Maximized = IsZoomed(window) != FALSE;
  in.MainForm = Application != nullptr && Application->MainForm() == form_;
  in.MenuLineHeight = MenuLineHeight();
  // No menu lines are counted when the line height is zero or no menu is present, whatever
  // MenuLinesCount would say.
  in.MenuLines = in.MenuLineHeight != 0 && MenuPresent() ? MenuLinesCount() : 0;
  if (const TsSkinManager* manager = Manager(); HasBorderWindow() && manager != nullptr) {
    in.BorderWindow = true;
    in.CaptionHeight = CaptionHeight(false);
    in.ExtBorderWidth = manager->SkinData.BorderWidth;
    if (ExtTitleHeight() > 0) in.CaptionHeightExt = ExtTitleHeight();
    const TsShadowSize& shadow = manager->ShadowSize;
    in.Shadow = TRect{shadow.Left, shadow.Top, shadow.Right, shadow.Bottom};
  }
  return in;
}

// The grip shows only in right-bottom mode, on a form that is not maximized and has a sizing
// frame.
bool TsSkinProvider::GripVisible() const {
  if (GripMode != gmRightBottom || form_ == nullptr || !form_->HandleAllocated()) return false;
  return !IsZoomed(form_->Handle()) && (GetWindowLongPtrW(form_->Handle(), GWL_STYLE) & WS_THICKFRAME) != 0;
}

// Places the grip's state image at the frame cache's bottom-right corner, inside the frame and
// shadow. For example, a cache 400 wide with a 16-wide state, frame 4 and right shadow 10 gives x
// = 400-16-4-10-1 = 369. An invalid mask or a missing manager gives (0,0).
TPoint TsSkinProvider::GripPosition(Integer mask) const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->IsValidMaskIndex(mask)) return TPoint{0, 0};
  const TsMaskData& m = manager->ma[static_cast<size_t>(mask)];
  const TskFrameInput in = FrameInput();
  const Integer frame = FrameSysBorderWidth(in, true);
  return TPoint{FrameCacheWidth(in) - MaskStateWidth(m) - frame - in.Shadow.Right - 1,
                FrameCacheHeight(in) - MaskStateHeight(m) - frame - in.Shadow.Bottom - 1};
}

// A negative index means unresolved: a resolution that also returns a negative value is tried
// again on the next call.
Integer TsSkinProvider::TitleSkinIndex() {
  if (titleSectionIndex_ < 0) titleSectionIndex_ = ResolveTitleSection();
  return titleSectionIndex_;
}


TskFramePaintInput TsSkinProvider::FramePaintInput() {
  TskFramePaintInput in;
  TsSkinManager* manager = Manager();
  in.Manager = manager;
  in.Form = form_;
  in.BorderWindow = extBorder_.get();
  in.DrawnActive = drawnActive_;
  in.DrawNonClientArea = drawNonClientArea_;
  // Without a form only the manager, the form, the border window and the two drawing flags are
  // filled.
  if (form_ == nullptr) return in;
  in.Frame = FrameInput();
  in.Animating = anim_.State.HasAny({TskFormState::BlendMoving, TskFormState::AnimHiding});
  in.Bordered = IsBordered();
  // This flag is worked out only while the menu line is dirty on an MDI frame, and it is set while
  // a maximized child is still showing.
  if (menuLineDirty_ && form_->FormStyle() == fsMDIForm) {
    const TCustomForm* child = MaximizedMDIChild();
    in.WaitsForMaximizedChild = child != nullptr && child->FormState().Contains(fsShowing);
  }
  in.PaintsMenuLine = drawNonClientArea_ && manager != nullptr && manager->SkinnedPopups() && HasMenuLine() && MenuPresent();
  if (MDIHelper() != nullptr && manager != nullptr && form_->FormStyle() == fsMDIForm) {
    in.MDIAreaSection = manager->GetSkinIndex("MDIAREA");
    in.MDIArea = MDIAreaOf(in.Frame);
  }
  in.GripVisible = GripVisible();
  if (in.GripVisible && manager != nullptr) in.GripAt = GripPosition(manager->ConstData.GripImage);
  in.TitleSection = TitleSkinIndex();
  // The picture is remade with its controls repainted when any of these holds, including a
  // borderless form.
  in.RemadeRepaintsControls = menuLineDirty_ || !painter_->HasPicture() || MaskIsSingleState() || CacheSizeChanged() ||
                              form_->BorderStyle() == bsNone;
  in.CoveredByMaximizedSibling = CoveredByMaximizedSibling();
  in.ClientOffsetX = ClientOffsetX();
  in.ClientOffsetY = ClientOffsetY();
  // The menu line's top is the caption height without the border window plus the plain frame, 4
  // less under a tall maximized title. For example, a caption of 22 and a frame of 4 give 26, or
  // 22 with the tall title.
  in.MenuLineTop = CaptionHeight(false) + in.Frame.PlainFrame - (tallMaxTitle_ ? 4 : 0);
  in.ScreenOrigin = FormScreenOrigin();
  return in;
}

// Recomputes the title layout first; TitlePaintInput alone reads the layout as it last stood.
TskTitlePaintInput TsSkinProvider::LayOutTitle() {
  UpdateTitleLayout();
  return TitlePaintInput();
}

TskTitlePaintInput TsSkinProvider::TitlePaintInput() {
  TskTitlePaintInput in;
  in.Title = TitleInput();
  in.CaptionSection = captionSectionIndex_;
  in.CaptionIcon = captionIconRect_;
  in.IconVisible = IconVisible();
  // Without the skin's system menu no system buttons are counted.
  in.VisibleSysButtons = skinSysMenu_ != nullptr ? ::VisibleSysButtonCount(in.Title) : 0;
  in.ButtonsWidth = ::ButtonsWidth(in.Title);
  in.CaptionAlignment = captionAlignment_;
  const TsTitleBar* bar = items_.Bar();
  in.ShowCaption = bar != nullptr ? bar->ShowCaption() : addedTitle_->ShowMainCaption();
  in.AddedText = addedTitle_->Text();
  in.AddedFont = &addedTitle_->Font();
  if (bar != nullptr) {
    in.TitleBar = true;
    in.BarLeft = bar->Area.Left;
    in.BarRight = bar->Area.Right;
    in.BarLeftWidth = bar->AlignedWidth(tbaLeft);
    in.BarRightWidth = bar->AlignedWidth(tbaRight);
  }
  if (in.IconVisible) {
    TBitmap& glyph = TitleIcon().Glyph();
    in.IconGlyph = &glyph;
    // With no glyph, the icon falls back from the form's icon to the application's small icon,
    // then to the application's icon, and last to the stock application icon.
    if (glyph.Empty()) {
      HICON icon = form_->Icon().Handle();
      if (icon == nullptr && Application != nullptr && !Application->Icon().Empty()) {
        icon = reinterpret_cast<HICON>(SendMessageW(Application->Handle(), WM_GETICON, ICON_SMALL2, 0));
        // The application's own window is never given its icon: then its icon is drawn as it stands.
        if (icon == nullptr) icon = Application->Icon().Handle();
      }
      in.FormIcon = icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
    }
  }
  in.PaintsSysButtons = HasSysMenu() && skinSysMenu_ != nullptr;
  if (in.PaintsSysButtons) {
    // Both arrays are indexed by the button constant, so their order follows sbClose through
    // sbHelp. Close is always shown and enabled by VisibleClose. Help is always enabled and shown
    // only with biHelp.
    const bool shown[] = {true, skinSysMenu_->VisibleMax(), skinSysMenu_->VisibleMin(), form_->BorderIcons().Contains(biHelp)};
    const bool enabled[] = {skinSysMenu_->VisibleClose(), skinSysMenu_->EnabledMax(), skinSysMenu_->EnabledMin(), true};
    for (int b = sbClose; b <= sbHelp; ++b) {
      const TskSysButtonData& button = sysButtons_[b];
      in.SysButtons[b] = TskTitleButtonLook{shown[b], enabled[b], button.ImageIndex, button.Rect,
                                         title_.State(kSysButtonCodes[b])};
    }
  }
  // The title items add their own looks last, after the system buttons are filled.
  items_.AddLooks(in);
  return in;
}

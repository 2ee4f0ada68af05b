/*
 * Adapts a standard dialog window to the skin: it builds a skinned system menu, works out frame
 * and title metrics, hit-tests and tracks the title buttons, and answers the border window that
 * draws extended frames. Metrics are computed fresh on each call from the window's rects and
 * styles through FrameInput, and TitleInput feeds the button layout used by painting, hit tests
 * and the border window alike. Button presses and hovers go through the title_ model, whose
 * effects RunTitleEffects turns into fades or direct repaints. Setup runs in order: the
 * constructor, AfterConstruction with the system menu, then CreateDialogAdapter, which adapts the
 * children before InitFrame and the extended borders.
 */
#include "skin/adapters/skDialogWnd.h"

#include <algorithm>
#include <tuple>

#include "skin/adapters/sSkinMenus.h"
#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skDials.h"
#include "skin/forms/sBorderForm.h"
#include "skin/forms/sHideAnimation.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/skGlow.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/ShortCuts.h"

// ---- helpers ----

void SendToChildren(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only direct children are reached, in z-order, and each gets the message synchronously.
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, msg, wParam, lParam);
}

// Clips each visible child's rect, shifted by dx and dy, out of the DC, so painting the parent's
// background does not cover the children; some children are left inside the clip by their style or
// class, as tested below.
void ExcludeChildRects(HDC dc, HWND window, Integer dx, Integer dy) {
  wchar_t cls[16];
  for (HWND child = GetTopWindow(window); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if ((style & 7) == 7) continue;
    if ((style & WS_TABSTOP) != 0 && GetClassNameW(child, cls, 16) > 0 && lstrcmpiW(cls, L"static") == 0) continue;
    RECT r{};
    GetWindowRect(child, &r);
    // The two corners are mapped from screen to the parent's client coordinates.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
  }
}

// Returns an empty string on zero length or an error. The buffer has room for the terminator and
// is then cut to the count actually read, which a negative result clamps to 0.
std::u16string ReadWindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int read = GetWindowTextW(window, reinterpret_cast<LPWSTR>(text.data()), length + 1);
  text.resize(static_cast<size_t>(std::max(read, 0)));
  return text;
}

// ---- the system menu ----

TskSystemMenu::TskSystemMenu(TComponent* owner, TskDialogWnd* dialog) : TsCustomSysMenu(owner), dialog_(dialog) {
  // Restore and maximize refresh the items after their command, because the zoom state they change
  // decides which items show.
  miRestore = AddItem("miRestore", SRestore, SC_RESTORE, true);
  miMove = AddItem("miMove", SMove, SC_MOVE, false);
  miSize = AddItem("miSize", SSize, SC_SIZE, false);
  miMinimize = AddItem("miMinimize", SMinimize, SC_MINIMIZE, false);
  miMaximize = AddItem("miMaximize", SMaximize, SC_MAXIMIZE, true);
  // The separator has command 0, so it gets no click handler.
  AddItem("", "-", 0, false);
  miClose = AddItem("miClose", SClose, SC_CLOSE, false);
  miClose->SetShortCut(ShortCut(VK_F4, TShiftState{ssAlt}));
}

// Each item with a command sends that WM_SYSCOMMAND to the dialog's window when clicked and, if
// asked, refreshes the items after the command returns.
TMenuItem* TskSystemMenu::AddItem(const AnsiString& name, const AnsiString& caption, UINT command, bool update) {
  auto* item = New<TMenuItem>(this);
  if (!name.empty()) item->SetName(name);
  item->SetCaption(caption);
  if (command != 0)
    item->OnClick = [this, command, update](TObject*) {
      SendMessageW(dialog_->Window, WM_SYSCOMMAND, command, 0);
      if (update) UpdateItems();
    };
  Items()->Add(item);
  return item;
}

// Takes the captions from the window's own system menu, each with a fallback; the close item's
// shortcut passes through as well. InitFrame calls this before it clears WS_SYSMENU from the
// style.
void TskSystemMenu::ReadCaptions() {
  const HMENU own = GetSystemMenu(dialog_->Window, FALSE);
  const std::tuple<TMenuItem*, UINT, const char*> items[] = {{miRestore, SC_RESTORE, SRestore}, {miMove, SC_MOVE, SMove},
                                                             {miSize, SC_SIZE, SSize},          {miMinimize, SC_MINIMIZE, SMinimize},
                                                             {miMaximize, SC_MAXIMIZE, SMaximize}};
  for (const auto& [item, command, fallback] : items) item->SetCaption(SystemMenuCaption(own, command, fallback));
  TShortCut closeKeys = miClose->ShortCut();
  miClose->SetCaption(SystemMenuCaption(own, SC_CLOSE, SClose, &closeKeys));
  miClose->SetShortCut(closeKeys);
}

// The saved style is read here, because InitFrame removes WS_SYSMENU from the live style.
bool TskSystemMenu::VisibleClose() { return (dialog_->SavedStyle & WS_SYSMENU) != 0; }

// Sets each item's visibility and enabled state from the dialog's current state, so it must be
// called again after anything that changes the zoomed or iconic state.
void TskSystemMenu::UpdateItems() {
  const TskSysMenuState s = DialogSysMenuItems(dialog_->DialogState());
  const std::pair<TMenuItem*, TskSysMenuItem> items[] = {{miRestore, s.Restore},   {miMove, s.Move},
                                                         {miSize, s.Size},         {miMinimize, s.Minimize},
                                                         {miMaximize, s.Maximize}, {miClose, s.Close}};
  for (const auto& [item, state] : items) {
    item->SetVisible(state.Visible);
    item->SetEnabled(state.Enabled);
  }
}

// ---- creation ----

TskDialogWnd::TskDialogWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                           TsCommonData* data)
    : TskScrollWnd(window, repaint, section.empty() ? AnsiString("DIALOG") : section, manager, data),
      title_(*this, AdaptersSession().DialogPress(), TskTitleRules::Dialog()) {
  // A dialog's four buttons are always there (the layout may leave one out of sight).
  for (const TskHitCode code : kSysButtonCodes) title_.Place(code, true);
  WorkBitmap = std::make_unique<TBitmap>();
  NoClientPaint = WindowsSixOrLater();
  // The styles are read here and read again in InitFrame.
  SavedStyle = static_cast<Cardinal>(GetWindowLongPtrW(window, GWL_STYLE));
  SavedExStyle = static_cast<Cardinal>(GetWindowLongPtrW(window, GWL_EXSTYLE));
}

// The system menu needs the base set up first. LoadTitleSections runs again in InitFrame, once
// BorderKind is known.
void TskDialogWnd::AfterConstruction() {
  TskScrollWnd::AfterConstruction();
  SystemMenu = New<TskSystemMenu>(nullptr, this);
  SystemMenu->UpdateItems();
  if (SkinData != nullptr) SkinData->SetUpdating(true);
  DisableDwmTransitions(Window, true);
  if (SkinManager != nullptr && SkinManager->SkinnedPopups()) SkinableMenus(*SkinManager).HookPopupMenu(SystemMenu, true);
  LoadTitleSections();
}

// Closes the glow of each fade slot whose GlowID is 0 or more, frees the title buttons before the
// border window, and deletes the font and brush only if they were created.
TskDialogWnd::~TskDialogWnd() {
  ExtraObject.reset();
  // No glow outlives the dialog's adapter (it can go while the window stays, with its provider).
  for (TskSysButtonData& fade : FadeButtons)
    if (fade.GlowID >= 0) CloseGlowEffect(fade.GlowID);
  if (SkinData != nullptr) SkinData->CloseGlow();
  FreeTitleButtons();
  BorderForm.reset();
  CoverForm.reset();
  delete SystemMenu;
  SystemMenu = nullptr;
  if (TitleFont != nullptr) DeleteObject(TitleFont);
  if (dialogBrush_ != nullptr) DeleteObject(dialogBrush_);
}

// The adapter starts with no manager and no skin data. The provider is linked before the children
// are adapted, and InitFrame then reads the frame; extended borders follow the manager's setting
// when a manager is set.
TskDialogWnd* CreateDialogAdapter(HWND window, TskProvider* provider) {
  auto* adapter = New<TskDialogWnd>(window, false, "DIALOG", nullptr, nullptr);
  adapter->Provider = provider;
  // The frame is prepared once the children have their adapters.
  if (provider != nullptr) {
    provider->DialogAdapter = adapter;
    provider->AdaptChildren(window);
  }
  adapter->InitFrame();
  if (adapter->SkinManager != nullptr) adapter->SetExtendedBorders(adapter->SkinManager->GetExtendedBorders());
  return adapter;
}

// Re-reads the styles and derives the border kind before the icon, the sections and the font that
// depend on them. The caption font is created only once; if SystemParametersInfoW fails it stays
// null and the canvas keeps its own font. WS_SYSMENU is cleared from the live style only, while
// SavedStyle keeps it for later checks.
void TskDialogWnd::InitFrame() {
  SavedStyle = static_cast<Cardinal>(GetWindowLongPtrW(Window, GWL_STYLE));
  SavedExStyle = static_cast<Cardinal>(GetWindowLongPtrW(Window, GWL_EXSTYLE));
  BorderKind = DialogBorderKind(SavedStyle);
  LoadTitleIcon();
  LoadTitleSections();
  if (TitleFont == nullptr) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      TitleFont = CreateFontIndirectW(&metrics.lfCaptionFont);
  }
  SystemMenu->ReadCaptions();
  // The system draws no caption buttons and no system menu of its own any more.
  SetWindowLongPtrW(Window, GWL_STYLE, static_cast<LONG_PTR>(SavedStyle & ~static_cast<Cardinal>(WS_SYSMENU)));
  SystemMenu->UpdateItems();
  if (SkinData != nullptr) SkinData->BackgroundDirty = true;
}

// Takes the small icon, or the big one when there is none, and draws it scaled to the small-icon
// size over a key-colour fill, which PaintTitle leaves out when copying. Only the scaled copy is
// destroyed; the icon returned by WM_GETICON is not.
void TskDialogWnd::LoadTitleIcon() {
  auto icon = reinterpret_cast<HICON>(SendMessageW(Window, WM_GETICON, ICON_SMALL, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(SendMessageW(Window, WM_GETICON, ICON_BIG, 0));
  TitleIcon = icon;
  if (icon == nullptr) return;
  const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  if (!TitleGlyph) TitleGlyph = std::make_unique<TBitmap>();
  TitleGlyph->SetPixelFormat(pf32bit);
  TitleGlyph->SetSize(cx, cy);
  TCanvas& canvas = TitleGlyph->Canvas();
  canvas.Brush().SetColor(static_cast<TColor>(0xFF00FF));
  canvas.FillRect(TRect{0, 0, cx, cy});
  const auto copy = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, cx, cy, 0));
  DrawIconEx(canvas.Handle(), 0, 0, copy != nullptr ? copy : icon, cx, cy, 0, nullptr, DI_NORMAL);
  if (copy != nullptr) DestroyIcon(copy);
  GdiFlush();
}

// Needs a manager whose common skin index is valid. Single and sizeable borders use the large
// masks. Other border kinds use the small masks when SICONCLOSE exists (help falls back to
// BICONHELP) and try the DIALOGTITLE section. FORMTITLE is used whenever no title section is
// found.
void TskDialogWnd::LoadTitleSections() {
  TsSkinManager* manager = SkinManager;
  if (manager == nullptr || !manager->IsValidSkinIndex(manager->ConstData.CommonSkin)) return;
  CaptionIndex = manager->GetSkinIndex("CAPTION");
  Buttons[dbClose].HitCode = HTCLOSE;
  Buttons[dbMax].HitCode = HTMAXBUTTON;
  Buttons[dbMin].HitCode = HTMINBUTTON;
  Buttons[dbHelp].HitCode = 0;
  TitleIndex = -1;
  const auto mask = [&](const char* name) { return manager->GetMaskIndexByNames(kGlobalInfo, name); };
  const auto large = [&] {
    // The lone-close mask is used only when the style has neither a maximize nor a minimize box
    // and the skin has that mask.
    const bool alone = (SavedStyle & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) == 0 && manager->IsValidMaskIndex(mask("BICLOSEALONE"));
    Buttons[dbClose].MaskIndex = alone ? mask("BICLOSEALONE") : mask("BICONCLOSE");
    Buttons[dbMax].MaskIndex = mask("BICONMAX");
    Buttons[dbMin].MaskIndex = mask("BICONMIN");
    Buttons[dbHelp].MaskIndex = mask("BICONHELP");
    for (TskDialogTitleButton& b : Buttons) b.Large = true;
  };
  if (BorderKind == dbSingle || BorderKind == dbSizeable) {
    large();
  } else {
    if (manager->IsValidMaskIndex(mask("SICONCLOSE"))) {
      Buttons[dbClose].MaskIndex = mask("SICONCLOSE");
      Buttons[dbMax].MaskIndex = mask("SICONMAX");
      Buttons[dbMin].MaskIndex = mask("SICONMIN");
      const Integer help = mask("SICONHELP");
      Buttons[dbHelp].MaskIndex = manager->IsValidMaskIndex(help) ? help : mask("BICONHELP");
      for (TskDialogTitleButton& b : Buttons) b.Large = false;
    } else {
      large();
    }
    TitleSection = "DIALOGTITLE";
    TitleIndex = manager->GetSkinIndex(TitleSection);
  }
  if (TitleIndex < 0) {
    TitleSection = "FORMTITLE";
    TitleIndex = manager->GetSkinIndex(TitleSection);
  }
}

// ---- metrics ----

Integer TskDialogWnd::ExtTitleHeight() const {
  // The skin's title height counts only with a border window.
  return BorderForm && SkinManager != nullptr ? SkinManager->SkinData.TitleHeight : 0;
}

Integer TskDialogWnd::CaptionHeight(bool useBorderWindow) const {
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  // Both caption bits must be set in the live style, unless the window is iconic; otherwise the
  // height is 0.
  if ((style & WS_CAPTION) != WS_CAPTION && !IsIconic(Window)) return 0;
  if (useBorderWindow && ExtTitleHeight() != 0) return ExtTitleHeight();
  return GetSystemMetrics(SM_CYCAPTION);
}

// Built fresh on each call, so it follows moves, resizes and style changes. A thick frame takes
// precedence over a plain border. The client width and height are the client rect's right and
// bottom, since that rect starts at 0. Only with a border window are the extended border, the
// skin's caption height and the shadow filled in.
TskFrameInput TskDialogWnd::FrameInput() const {
  TskFrameInput in;
  RECT outer{}, client{};
  GetWindowRect(Window, &outer);
  GetClientRect(Window, &client);
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  in.PlainFrame = (style & WS_THICKFRAME) != 0 ? GetSystemMetrics(SM_CXFRAME)
                  : (style & WS_BORDER) != 0   ? GetSystemMetrics(SM_CXDLGFRAME)
                                               : 0;
  in.HasBorder = (style & WS_BORDER) != 0;
  in.CaptionHeight = in.CaptionHeightExt = CaptionHeight(false);
  in.FormWidth = in.WindowWidth = outer.right - outer.left;
  in.FormHeight = in.WindowHeight = outer.bottom - outer.top;
  in.ClientWidth = client.right;
  in.ClientHeight = client.bottom;
  in.Iconic = IsIconic(Window) != FALSE;
  in.Maximized = IsZoomed(Window) != FALSE;
  if (BorderForm && SkinManager != nullptr) {
    in.BorderWindow = true;
    in.ExtBorderWidth = SkinManager->SkinData.BorderWidth;
    in.CaptionHeightExt = CaptionHeight(true);
    const TsShadowSize& s = SkinManager->ShadowSize;
    in.Shadow = TRect{s.Left, s.Top, s.Right, s.Bottom};
  }
  return in;
}

Integer TskDialogWnd::SysBorderWidth(bool withExt) const { return FrameSysBorderWidth(FrameInput(), withExt); }
Integer TskDialogWnd::SysBorderWidthNoExt() const { return FrameSysBorderWidthNoExt(FrameInput()); }

// Half the width difference; for example, a 310-wide window with a 300-wide client gives 5, before
// the border window's offset and shadow are added.
Integer TskDialogWnd::SideBorderWidth() const {
  const TskFrameInput in = FrameInput();
  Integer width = (in.WindowWidth - in.ClientWidth) / 2;
  if (in.BorderWindow) width += BorderFormSideOffset(in) + in.Shadow.Left;
  return width;
}

Integer TskDialogWnd::VertFrameSize() const {
  const TskFrameInput in = FrameInput();
  Integer size = in.WindowHeight - in.ClientHeight - (CaptionHeight() != 0 ? SysBorderWidth(false) : 0);
  if (in.BorderWindow) size += in.Shadow.Top + BorderFormTopOffset(in);
  return size;
}

TRect TskDialogWnd::GetShadowSize() const {
  if (!BorderForm || SkinManager == nullptr) return TRect{};
  const TsShadowSize& s = SkinManager->ShadowSize;
  return TRect{s.Left, s.Top, s.Right, s.Bottom};
}

// The icon is centred vertically in the border plus caption; for example, border 3, caption 22 and
// icon 16 give a top of (25 - 16) / 2 = 4 (integer division), plus the shadow's top, and border
// mode 1 adds the skin's center offset.
TRect TskDialogWnd::TitleIconRect() const {
  const TskFrameInput in = FrameInput();
  const Integer cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  const Integer margin = SkinManager != nullptr ? SkinManager->SkinData.BILeftMargin : 0;
  Integer left = FrameSysBorderWidth(in, true) + margin + in.Shadow.Left;
  Integer top = (FrameSysBorderWidthNoExt(in) + CaptionHeight() - cy) / 2 + in.Shadow.Top;
  if (in.BorderWindow && SkinManager != nullptr && SkinManager->SkinData.BorderMode == 1)
    top += SkinManager->SkinData.CenterOffset;
  return TRect{left, top, left + cx, top + cy};
}

TskDialogState TskDialogWnd::DialogState() const {
  // CS_NOCLOSE comes from the window class, and the other styles are the saved ones.
  const bool noClose = (GetClassLongPtrW(Window, GCL_STYLE) & CS_NOCLOSE) != 0;
  return TskDialogState::FromStyles(SavedStyle, SavedExStyle, BorderKind, IsZoomed(Window) != FALSE,
                                    IsIconic(Window) != FALSE, noClose);
}

TskDialogButtonRules TskDialogWnd::ButtonRules() const { return DialogButtonRules(DialogState()); }

// Masks are filled in only for valid mask indices. CloseIsBigClose holds when the close button's
// mask is set and is the large close mask.
TskDialogTitleInput TskDialogWnd::TitleInput() const {
  TskDialogTitleInput in;
  const TskFrameInput frame = FrameInput();
  in.State = DialogState();
  in.CacheWidth = FrameCacheWidth(frame);
  in.SysBorderWidth = FrameSysBorderWidth(frame, true);
  in.SysBorderWidthNoExt = FrameSysBorderWidthNoExt(frame);
  in.CaptionHeight = CaptionHeight();
  in.PlainFrame = frame.PlainFrame;
  in.SmallIconWidth = GetSystemMetrics(SM_CXSMICON);
  in.ShadowTop = frame.Shadow.Top;
  in.ShadowRight = frame.Shadow.Right;
  in.BorderWindow = frame.BorderWindow;
  if (const TsSkinManager* manager = SkinManager) {
    const TsSkinData& skin = manager->SkinData;
    in.BIRight = skin.BIRightMargin;
    in.BISpace = skin.BISpacing;
    in.BIVAlign = skin.BIVAlign;
    in.BITop = skin.BITopMargin;
    in.CenterOffset = skin.CenterOffset;
    in.ExtDrawMode = frame.BorderWindow && skin.BorderMode == 1;
    in.CloseIsBigClose = Buttons[dbClose].MaskIndex >= 0 &&
                         Buttons[dbClose].MaskIndex == manager->GetMaskIndexByNames(kGlobalInfo, "BICONCLOSE");
    for (int i = 0; i < kDialogButtonCount; ++i) {
      const TskDialogTitleButton& b = Buttons[static_cast<size_t>(i)];
      in.Large[static_cast<size_t>(i)] = b.Large;
      if (manager->IsValidMaskIndex(b.MaskIndex)) {
        const TsMaskData& mask = manager->ma[static_cast<size_t>(b.MaskIndex)];
        in.Masks[static_cast<size_t>(i)] = TskTitleMask{MaskStateWidth(mask), MaskStateHeight(mask)};
      }
    }
  }
  return in;
}

// HitTest and PaintNonClient call this first, so WindowRect and WindowSize match the window at
// that moment.
void TskDialogWnd::RefreshGeometry() {
  RECT r{};
  GetWindowRect(Window, &r);
  WindowRect = TRect{r.left, r.top, r.right, r.bottom};
  WindowSize = TPoint{r.right - r.left, r.bottom - r.top};
}

// ---- title buttons ----

TskDialogTitleButton* TskDialogWnd::ButtonOfCode(Integer code) {
  switch (code) {
    case HTCLOSE: return &Buttons[dbClose];
    case HTMAXBUTTON: return &Buttons[dbMax];
    case HTMINBUTTON: return &Buttons[dbMin];
    case HTHELP: return &Buttons[dbHelp];
    default: return nullptr;
  }
}

// Converts the screen point to window-relative coordinates; for example, (520, 310) on a window at
// (500, 300) gives (20, 10). A hit on a title button also makes that button hot.
Integer TskDialogWnd::HitTest(TPoint screen) {
  RefreshGeometry();
  const Integer x = screen.X - WindowRect.Left;
  const Integer y = screen.Y - WindowRect.Top;
  const TskDialogTitleInput in = TitleInput();
  const Integer code = DialogHitTest(in, LayoutDialogButtons(in), x, y, WindowSize.X, WindowSize.Y);
  if (ButtonOfCode(code) != nullptr) SetHotTitleButton(code, true);
  return code;
}

// HTNOWHERE takes the hover off every button.
void TskDialogWnd::SetHotTitleButton(Integer code, bool repaint) { RunTitleEffects(title_.Hover(TskHitCode(code), repaint)); }

bool TskDialogWnd::HasButton(TskHitCode code) { return ButtonOfCode(code.Value()) != nullptr; }

// Restore counts only while the dialog is zoomed.
bool TskDialogWnd::MaximizeAllowed() {
  const TskDialogButtonRules rules = ButtonRules();
  return rules.Maximize || (IsZoomed(Window) && rules.Restore);
}

bool TskDialogWnd::ButtonFades(TskHitCode) { return SkinManager != nullptr && SkinManager->Effects().AllowGlowing(); }

// Fade effects pass their data on to start an animation, Repaint and Paint draw the button at
// once, and any other kind is ignored.
void TskDialogWnd::RunTitleEffects(const TskTitleEffects& effects) {
  for (const TskTitleEffect& effect : effects) {
    if (effect.Kind == TskTitleEffectKind::Fade) {
      RepaintTitleButton(effect.Code.Value(), &effect);
    } else if (effect.Kind == TskTitleEffectKind::Repaint || effect.Kind == TskTitleEffectKind::Paint) {
      RepaintTitleButton(effect.Code.Value());
    }
  }
}

void TskDialogWnd::FreeTitleButtons() {
  title_.Reset();
  for (TskSysButtonData& fade : FadeButtons) fade.Anim.reset();
}

// ---- the border window's owner ----

void TskDialogWnd::RepaintOwnerFrame() {
  // Forces a full rebuild of the frame cache.
  if (SkinData == nullptr) return;
  SkinData->BackgroundDirty = true;
  PaintNonClient();
}

TskBorderGeometry TskDialogWnd::OwnerGeometry() const {
  const TskFrameInput frame = FrameInput();
  TskBorderGeometry g =
      BorderGeometryOfFrame(frame, SkinManager != nullptr ? SkinManager->SkinData.ExtShadow : 0, CaptionHeight(true));
  g.Sizeable = (SavedStyle & WS_THICKFRAME) != 0;
  g.IconRect = TitleIconRect();
  const TPoint c = OwnerClientOffset();
  g.Client = TRect{c.X, c.Y, c.X + frame.ClientWidth, c.Y + frame.ClientHeight};
  return g;
}

// With a border window, the client's place in the picture is the shadow plus the border's offsets
// plus the frame; the bottom frame is taken as equal to the side one. For example, a 310x240
// window, a 300x200 client, a shadow of 10 and offsets of 0 give (15, 45).
TPoint TskDialogWnd::OwnerClientOffset() const {
  const TskFrameInput frame = FrameInput();
  if (!frame.BorderWindow) return TPoint{FrameClientOffsetX(frame), FrameClientOffsetY(frame)};
  // The dialog's own window lies in the picture at the border window's offsets.
  return TPoint{frame.Shadow.Left + BorderFormSideOffset(frame) + (frame.WindowWidth - frame.ClientWidth) / 2,
                frame.Shadow.Top + BorderFormTopOffset(frame) + frame.WindowHeight - frame.ClientHeight -
                    (frame.WindowWidth - frame.ClientWidth) / 2};
}

Integer TskDialogWnd::OwnerHitAt(TPoint /*screen*/, TPoint p) {
  // A disabled dialog reports no hit at all.
  if (IsWindowEnabled(Window) == FALSE) return bhNone;
  const TskDialogTitleInput in = TitleInput();
  const TskDialogTitleLayout layout = LayoutDialogButtons(in);
  const TskDialogButtonRules rules = DialogButtonRules(in.State);
  const Integer codes[] = {rules.Close ? HTCLOSE : 0, rules.Maximize || rules.Restore ? HTMAXBUTTON : 0,
                           rules.Minimize ? HTMINBUTTON : 0, HTHELP};
  for (int i = 0; i < kDialogButtonCount; ++i)
    if (layout.Shown[static_cast<size_t>(i)] && layout.Buttons[static_cast<size_t>(i)].Contains(p.X, p.Y)) {
      if (codes[i] != 0) return codes[i];
      break;  // a button its state rules out: the frame answers
    }
  return BorderFrameHitTest(OwnerGeometry(), p);
}

// Clips to the client area at the given offset and prints each visible direct child with WM_PRINT
// at its own position by moving the viewport origin; the DC's state is saved and restored around
// the whole pass.
void TskDialogWnd::PrintDialogChildren(HDC dc, TPoint offset, TPoint size) {
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, offset.X, offset.Y, offset.X + size.X, offset.Y + size.Y);
  for (HWND child = GetWindow(Window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&r), 2);
    POINT old{};
    SetViewportOrgEx(dc, offset.X + r.left, offset.Y + r.top, &old);
    SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
  }
  RestoreDC(dc, saved);
}

void TskDialogWnd::SetExtendedBorders(bool on) {
  // Extended borders off, no manager or design time all remove the border window.
  if (!on || SkinManager == nullptr || SkinManager->ComponentState().Contains(csDesigning)) {
    BorderForm.reset();
    return;
  }
  if (!BorderForm) BorderForm = std::make_unique<TskBorderForm>(this);
  if (SkinData != nullptr) SkinData->BackgroundDirty = true;
  // A hidden dialog gets its border window drawn later, when it is refreshed while visible.
  if (IsWindowVisible(Window)) BorderForm->UpdateExBorders();
}

void TskDialogWnd::RefreshBorderWindow() {
  // While the dialog moves blended the move's timer alone draws the border window, at the fade's
  // alpha (an activation change meanwhile would show it opaque for a moment); the move's end draws it
  // again as the dialog is then.
  if (BorderForm && IsWindowVisible(Window) && !MoveState.Has(TskFormState::BlendMoving)) BorderForm->UpdateExBorders();
}

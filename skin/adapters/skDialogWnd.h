// TskDialogWnd: the adapter of a foreign top-level dialog (class "#32770": message boxes, file and
// folder dialogs). It takes over the whole non-client area: the dialog's own system menu style goes,
// and frame, title, small icon, caption and title buttons are painted from the skin section "DIALOG"
// into the adapter's cache, and copied to the window's frame strips. The window region leaves out the
// border masks' key-colour corners; the client background comes from the cache. With the manager's
// extended borders a layered border window (TskBorderForm) draws the frame around the dialog instead;
// the adapter answers its owner questions and the dialog animations'.
// TskSystemMenu is the skinned popup that stands in for the dialog's system menu.
#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "skin/adapters/skDialogGeometry.h"
#include "skin/adapters/skSBScrollWnd.h"
#include "skin/forms/sFormAnimation.h"
#include "skin/forms/sFrameGeometry.h"
#include "skin/forms/sFrameShape.h"
#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sShadowBand.h"
#include "skin/forms/sSystemMenu.h"
#include "skin/forms/sTitleButtonAnim.h"
#include "skin/manager/skThreadedTimer.h"

class TBitmap;
class TForm;
class TskDialogWnd;
class TskProvider;

// The dialog's system menu: Restore, Move, Size, Minimize, Maximize, a separator and Close (Alt+F4);
// each item sends its WM_SYSCOMMAND to the dialog.
class TskSystemMenu : public TsCustomSysMenu {
 public:
  TskSystemMenu(TComponent* owner, TskDialogWnd* dialog);
  // Visibility and state of the items from the dialog's saved styles and its state.
  void UpdateItems();
  // The captions, and Close's shortcut, as the dialog's own system menu words them (in the system's
  // language); a command that menu lacks keeps its English text. Read while the dialog still has its
  // WS_SYSMENU style: without it the system gives no menu.
  void ReadCaptions();

  // Closing is allowed with the system menu; the title layout asks nothing else of this menu.
  bool VisibleClose() override;
  bool VisibleMax() override { return false; }
  bool VisibleMin() override { return false; }
  bool EnabledMax() override { return false; }
  bool EnabledMin() override { return false; }
  bool EnabledRestore() override { return false; }

  TMenuItem* miRestore = nullptr;
  TMenuItem* miMove = nullptr;
  TMenuItem* miSize = nullptr;
  TMenuItem* miMinimize = nullptr;
  TMenuItem* miMaximize = nullptr;
  TMenuItem* miClose = nullptr;

 private:
  TMenuItem* AddItem(const AnsiString& name, const AnsiString& caption, UINT command, bool update);
  TskDialogWnd* dialog_;
};

// One title button of the dialog; Rect in cache coordinates.
// Its state is the title model's (TskDialogWnd::Title).
struct TskDialogTitleButton {
  Integer MaskIndex = -1;
  TRect Rect;
  bool Large = false;
  Integer HitCode = 0;
};

class TskDialogWnd : public TskScrollWnd, public IskAnimatedDialog, public IskFadeOwner, private IskTitleButtons {
 public:
  // The section is "DIALOG" when none is given; the window is not repainted at once.
  TskDialogWnd(HWND window, bool repaint = false, const AnsiString& section = "DIALOG",
               TsSkinManager* manager = nullptr, TsCommonData* data = nullptr);
  ~TskDialogWnd() override;
  void AfterConstruction() override;
  void AnswerMessage(TskMessageReply& reply) override;

  // Reads the styles, the border kind, the icon, the title sections and the caption font, and takes
  // WS_SYSMENU off the window (once its children are adapted).
  void InitFrame();
  // The glyph masks and the title section for the border kind.
  void LoadTitleSections();

  // ---- metrics ----
  // The skin's title height (TITLEHEIGHT) while a border window draws the frame, else 0.
  Integer ExtTitleHeight() const;
  Integer CaptionHeight(bool useBorderWindow = false) const;
  Integer CaptionBottom() const { return CaptionHeight() + SysBorderWidthNoExt(); }
  Integer SideBorderWidth() const;
  Integer VertFrameSize() const;
  TRect GetShadowSize() const;
  Integer SysBorderWidth(bool withExt = true) const;
  Integer SysBorderWidthNoExt() const;
  TRect TitleIconRect() const;
  // The numbers the frame geometry takes.
  TskFrameInput FrameInput() const;
  TskDialogTitleInput TitleInput() const;

  // ---- painting ----
  // Builds the cache picture (frame, title, icon, caption, buttons; with a border window its border
  // and shadow); nothing while moving with blending.
  void PaintNonClient();
  void UpdateRegion(bool redraw);
  void FreeTitleButtons();
  void SetExtendedBorders(bool on);
  // Shows one title button in its state as the title model answered: the fade given, else painted
  // (into the window DC or the border window's image).
  void RepaintTitleButton(Integer hitCode, const TskTitleEffect* fade = nullptr);

  // ---- title buttons and mouse ----
  // The hit-test code of the screen point; a button under it becomes hot.
  Integer HitTest(TPoint screen);
  // The title model hears the mouse over the code (HTNOWHERE: no button is hot, a held press ends).
  void SetHotTitleButton(Integer code, bool repaint = true);
  // The title's hot button and its press (the press flag is the one of every dialog of the process).
  TskTitleModel& Title() { return title_; }
  // Pops the system menu up at the screen point; its commands go to the dialog.
  void ShowSystemMenu(TPoint p);
  // Moves the dialog by the system's move loop while it fades towards the manager's BlendOnMoving
  // value; returns when the move has ended, the dialog opaque again.
  void StartBlendOnMoving();
  void StopBlendOnMoving();
  TskDialogTitleButton* ButtonOfCode(Integer code);
  TskDialogButtonRules ButtonRules() const;
  TskDialogState DialogState() const;

  // ---- IskBorderOwner and IskAnimatedDialog ----
  HWND OwnerWindow() const override { return Window; }
  void RepaintOwnerFrame() override;
  void SetOwnerHotButton(Integer code) override { SetHotTitleButton(code, true); }
  TskFormStateFlags OwnerStateWord() const override { return MoveState; }
  void SetOwnerStateWord(TskFormStateFlags value) override { MoveState = value; }
  TsCommonData* OwnerSkinData() const override { return SkinData; }
  TskBorderGeometry OwnerGeometry() const override;
  Integer OwnerSideOffset() const override { return BorderFormSideOffset(FrameInput()); }
  Integer OwnerTopOffset() const override { return BorderFormTopOffset(FrameInput()); }
  TPoint OwnerClientOffset() const override;
  // The border window's one question: bhNone while the dialog is disabled, else its title button under
  // the point, else the frame (no menu line).
  Integer OwnerHitAt(TPoint screen, TPoint p) override;
  void FreeOwnerButtonEffects() override { FreeTitleButtons(); }
  Byte OwnerAlpha(Byte alpha) const override { return alpha; }
  Integer OwnerSnapBuffer() const override { return 0; }
  TskBorderForm* DialogBorderForm() const override { return BorderForm.get(); }
  void FreeDialogBorderForm() override { BorderForm.reset(); }
  std::unique_ptr<TForm> TakeDialogCoverForm() override { return std::move(CoverForm); }
  void PrintDialogChildren(HDC dc, TPoint offset, TPoint size) override;

  // ---- IskFadeOwner: the title buttons fade as a form's do ----
  HWND FadeOwnerWindow() const override { return Window; }
  HWND FadeBorderWindow() const override;
  TsSkinManager* FadeManager() const override { return SkinManager; }
  TBitmap* FadeGlyph(Integer) const override { return nullptr; }

  // ---- state ----
  TskFrameShape Shape;  // the key-colour corners cut out of the window's region (UpdateRegionRects)
  bool FormActive = true;
  bool NoClientPaint = false;
  Integer CaptionIndex = -1;
  bool ChildrenAdapted = false;
  std::unique_ptr<TForm> CoverForm;
  std::unique_ptr<TskBorderForm> BorderForm;
  // Close, maximize, minimize, help.
  std::array<TskDialogTitleButton, kDialogButtonCount> Buttons;  // by TskDialogButton
  TskDialogTitleButton& MinButton() { return Buttons[dbMin]; }
  TskDialogTitleButton& MaxButton() { return Buttons[dbMax]; }
  TskDialogTitleButton& CloseButton() { return Buttons[dbClose]; }
  TskDialogTitleButton& HelpButton() { return Buttons[dbHelp]; }
  // Each button's fading (its mask and place as last faded), in the order of Buttons.
  std::array<TskSysButtonData, kDialogButtonCount> FadeButtons;
  TRect LastClientRect;
  std::unique_ptr<TBitmap> TitleGlyph;
  HICON TitleIcon = nullptr;  // not owned (the window's)
  HFONT TitleFont = nullptr;
  TskFormStateFlags MoveState;
  Cardinal SavedStyle = 0, SavedExStyle = 0;
  bool RegionChanged = true;
  TRect WindowRect;
  TPoint WindowSize;
  TskDialogBorder BorderKind = dbSingle;
  std::unique_ptr<TBitmap> TitleBackground;
  std::unique_ptr<TBitmap> WorkBitmap;
  std::unique_ptr<TObject> ExtraObject;
  TskSystemMenu* SystemMenu = nullptr;  // owned
  // Fades the dialog (or its border window) during a blended move; nil otherwise.
  std::unique_ptr<TskThreadedTimer> MoveTimer;
  TskProvider* Provider = nullptr;
  Integer TitleIndex = -1;
  AnsiString TitleSection;
  std::u16string CaptionText;  // the window text as last painted
  // The caption's glow masks (inactive, active), kept while the caption's text and place stay.
  std::unique_ptr<TBitmap> CaptionGlow[2];

 private:
  // IskTitleButtons: the model's view of the buttons (a dialog has no items; its buttons fade with
  // glowing allowed).
  bool HasButton(TskHitCode code) override;
  bool HasItem(TskHitCode) override { return false; }
  bool ItemIsTab(TskHitCode) override { return false; }
  bool MaximizeAllowed() override;
  bool ButtonFades(TskHitCode code) override;
  // Shows the buttons the model's answer names (the dialog's commands run at the release itself).
  void RunTitleEffects(const TskTitleEffects& effects);

  void RefreshGeometry();
  void LoadTitleIcon();
  void PaintTitle(const TskFrameInput& frame, Integer state);
  void PaintCaptionText(const TskFrameInput& frame, Integer state);
  void PaintTitleButtons();
  void PaintButtonGlyph(const TskDialogTitleButton& button, TskButtonState state, bool enabled);
  // Starts the model's fade of a title button; false when the change is to be painted at once.
  bool StartTitleButtonFade(Integer hitCode, const TskTitleEffect& effect);
  void SaveTitleBackground();
  void UpdateRegionRects();
  // The rows of the message table (AnswerMessage; the clicks in the frame are skDialogMouse.cpp's).
  void OnDestroy(TskMessageReply& inherited);
  void OnKillFocus(TskMessageReply& reply);
  void OnTextOrEnabledChanged(TskMessageReply& reply);
  void OnPaint(TskMessageReply& reply);
  // A static's owner-drawn text goes on the dialog's background; false: the inherited handling follows.
  bool OnDrawItem(const DRAWITEMSTRUCT* item);
  void OnNCHitTest(TPoint screen, TskMessageReply& reply);
  bool OnMouseMove();
  bool OnMouseLeave();
  void OnReadapt(TskMessageReply& reply);
  void OnVisibleChanged(bool visible);
  void AfterSysCommand(const TskSysCommand& command);
  void AfterSizing();
  // A click in the frame; the skinned scroll bars take their own clicks (false, as for FrameMouse's).
  template <UINT Msg>
  bool OnFrameMouse(const TskFrameMouse& mouse, TskMessageReply& reply) {
    if (mouse.Code.Value() == HTHSCROLL || mouse.Code.Value() == HTVSCROLL) return false;
    return FrameMouse(Msg, mouse, reply);
  }

  void NCPaint(TskMessageReply& reply);
  // WM_ERASEBKGND into the DC given (nil: the window's client DC).
  void EraseBackground(const TskDCArgs& erase, TskMessageReply& reply);
  void SizeChanged(const TskSize& size, TskMessageReply& reply);
  // The corner images at the client's old bottom-right, painted again when the client shrank.
  void InvalidateSizedCorners(Integer width, Integer height);
  void NCActivate(bool active, TskMessageReply& reply);
  void ShowWindowMessage(const TskShowWindow& show, TskMessageReply& reply);
  void WindowPosChanged(const WINDOWPOS* pos, TskMessageReply& reply);
  // False when the command is left to the inherited handling.
  bool CommandMessage(const TskCommand& command, TskMessageReply& reply);
  bool SkinCommand(const TskSkinRequest& request, TskMessageReply& reply);
  // The frame's clicks, decoded: false when the click is the system's (a right one off the caption and
  // the icon).
  bool FrameMouse(UINT msg, const TskFrameMouse& mouse, TskMessageReply& reply);
  // The hit code of a click: with a border window the code it passes on, else its sizing edges as they
  // come and any other place as HitTest finds it.
  Integer ClickHitCode(const TskFrameMouse& mouse);
  void NCLButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply);
  void NCLButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply);
  void ClientLButtonUp(const TskClientMouse& mouse, TskMessageReply& reply);
  void NCDoubleClick(const TskFrameMouse& mouse, TskMessageReply& reply);
  bool NCRButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply);
  bool NCRButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply);
  // The release of a left press on the code: a held system button acts. frameScreen: where a release
  // in the frame was (a minimize acts only when it is still on the button); nil for the client's.
  void ButtonUp(TskHitCode button, const TPoint* frameScreen, TskMessageReply& reply);
  // Runs the command on the dialog and brings the system menu's items up to date.
  void MaxRestoreCommand(WPARAM command);
  void CtlColorDlg(TskMessageReply& reply);
  void RefreshBorderWindow();
  // The provider adapts the dialog's children that have no adapter yet.
  void AdaptDialogChildren();
  void CopyFrameToWindow();
  bool HideAnimationWanted() const;
  // The brush answered to WM_CTLCOLORDLG, made once per colour.
  HBRUSH dialogBrush_ = nullptr;
  Integer dialogBrushColor_ = -1;
  TskTitleModel title_;
};

// Made on a foreign dialog: the adapter with its frame prepared, and its border window when the
// manager has extended borders. A provider given adapts the dialog's children before the frame is
// prepared, and again whenever the dialog asks.
TskDialogWnd* CreateDialogAdapter(HWND window, TskProvider* provider = nullptr);

// Sends the message to each direct child of the window.
void SendToChildren(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Cuts the visible direct children (not tab-stop statics, nor children whose style's low three bits are
// all set) out of the DC's clip region, their rects in the window's client coordinates moved by dx, dy.
void ExcludeChildRects(HDC dc, HWND window, Integer dx, Integer dy);
// The window's text (GetWindowTextW).
std::u16string ReadWindowText(HWND window);

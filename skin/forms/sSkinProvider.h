// The per-form skinning component. Dropped on a form (or made at run time for a form that has none), it
// owns the form's skin state (section "FORM"), takes over the form's WindowProc with FormWndProc and
// gives it back when it goes, and holds what the frame painter and the title code read. One provider
// skins a form: a streamed provider replaces a run-time one, a second streamed one stays inert.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include "skin/forms/sBorderForm.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sFormAnimState.h"
#include "skin/forms/sFormPlacement.h"
#include "skin/forms/sFramePainter.h"
#include "skin/forms/sFrameGeometry.h"
#include "skin/forms/sFrameShape.h"
#include "skin/forms/sLiveSizing.h"
#include "skin/forms/sMDIButtons.h"
#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sProviderAdapters.h"
#include "skin/forms/sProviderBorderOwner.h"
#include "skin/forms/sProviderFadeOwner.h"
#include "skin/forms/sProviderMDIButtonsHost.h"
#include "skin/forms/sProviderTitleExtrasHost.h"
#include "skin/forms/sShadowBand.h"
#include "skin/forms/sSkinProviderTitle.h"
#include "skin/forms/sSystemMenu.h"
#include "skin/forms/sTitleButtonAnim.h"
#include "skin/forms/sTitleGeometry.h"
#include "skin/forms/sTitleExtras.h"
#include "skin/manager/sPixelView.h"
#include "skin/manager/skThreadedTimer.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/Menus.h"
#include "vcl/rtl/Alignment.h"
#include "vcl/rtl/Component.h"

class TBitmap;
class TMainMenu;
class TsMDIForm;
class TsSkinManager;
class TsTitleBar;
class TskTitleBarItem;
struct TskSkinRequest;

struct TskMenuLinePass;  // one menu-line painting pass (sSkinProviderMenus.cpp)

enum TsGripMode { gmNone = 0, gmRightBottom = 1 };
enum TsResizeMode { rmStandard = 0, rmBorder = 1 };
enum TskAnimEvent { aeShowing = 0, aeHiding = 1, aeSkinChanging = 2 };
using TskAfterAnimation = std::function<void(TskAnimEvent animType)>;
// The border window's hit-test question as OnExtHitTest gets it: the screen point, and the answer a
// handler may set (0 leaves the question to the border window).
struct TskNCHitTestArgs {
  TPoint Screen;
  LRESULT Result = 0;
};
using TskNCHitTest = std::function<void(TskNCHitTestArgs& hit)>;

// Skin commands only a form's provider answers.
enum : Word {
  scGetStateWord = 70,     // -> the 16-bit state word of the form's skin data
  scGetApplicationObject = 94,  // -> the application object
  scGetClientOffsets = 95,      // -> MakeLong(client offset x, client offset y)
};

class TsSkinProvider : public TComponent,
                       public IskProviderHost,
                       private IskTitleButtons,
                       private IskFramePainterHost {
 public:
  // EAbort "TsSkinProvider component may be used with forms only!" unless the owner is a form. At run
  // time a provider of a form that already has one frees a run-time provider, or else stays inert
  // (EmptyProvider); at design time a second one raises EAbort "Only one instance of the TsSkinProvider
  // component is allowed!".
  explicit TsSkinProvider(TComponent* owner) : TsSkinProvider(owner, false) {}
  // runTimeCreated: made by CreateRunTime.
  TsSkinProvider(TComponent* owner, bool runTimeCreated);
  // The provider that the thread hook makes for a form without one. It is marked before it finishes
  // construction, so it never sets the form up there: the form's first showing does.
  static TsSkinProvider* CreateRunTime(TCustomForm* form);
  ~TsSkinProvider() override;
  void AfterConstruction() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  TCustomForm* ProviderForm() const override { return form_; }

  // ---- published (sSkinProvider.cpp) ----
  TskAddedTitle& AddedTitle() { return *addedTitle_; }
  bool AllowAnimation = true;
  bool AllowExtBorders() const { return allowExtBorders_; }
  void SetAllowExtBorders(bool value);
  bool AllowBlendOnMoving = true;
  TAlignment CaptionAlignment() const { return captionAlignment_; }
  void SetCaptionAlignment(TAlignment value);
  bool DrawNonClientArea() const { return drawNonClientArea_; }
  void SetDrawNonClientArea(bool value);
  bool DrawClientArea = true;
  TsCommonData& SkinData() { return *skinData_; }
  TsGripMode GripMode = gmNone;
  bool MakeSkinMenu = false;
  const AnsiString& MenuLineSkin() const { return menuLineSkin_; }
  void SetMenuLineSkin(const AnsiString& value);
  TsResizeMode ResizeMode = rmStandard;
  bool ScreenSnap = false;
  Integer SnapBuffer = 10;
  bool ShowAppIcon() const { return showAppIcon_; }
  void SetShowAppIcon(bool value);
  TsTitleButtons& TitleButtons() { return items_.Buttons(); }
  void SetTitleButtons(const TsTitleButtons* value) { items_.Buttons().Assign(value); }
  TsTitleIcon& TitleIcon() { return *titleIcon_; }
  const AnsiString& TitleSkin() const { return titleSkin_; }
  void SetTitleSkin(const AnsiString& value);
  bool UseGlobalColor() const { return useGlobalColor_; }
  void SetUseGlobalColor(bool value);
  TskAfterAnimation OnAfterAnimation;
  // Asked first by the extended border window's hit test with its WM_NCHITTEST message (the screen point
  // in LParam, Result 0); a Result other than 0 that the handler sets is the border window's answer.
  TskNCHitTest OnExtHitTest;
  // Asked by the control adapter for every control it would take.
  TAddItemEvent OnSkinItem;

  // ---- operations (sSkinProviderDispatch.cpp, sSkinProvider.cpp) ----
  // The form's window procedure while the provider lives.
  void FormWndProc(TMessage& message);
  // Applies the skin to the form (nothing for run-time or inert providers, without manager or window,
  // or while the skin is not active).
  void InitializeSkin();
  // After loading: transitions, skin, title-button masks, the blending rule of tool windows.
  void PrepareForm();
  // Paints the frame again now.
  void RepaintFrame();

  // ---- the extended border window (sSkinProviderBorder.cpp) ----
  // Makes the border window when flag is set and the form wants one (UsesExtBorders, or a maximized form
  // where the library allows it), then repaints and shows it; otherwise frees it.
  void UpdateExtBorders(bool flag);
  // The border window while the form has one, else nil.
  TskBorderForm* ExtBorder() const { return extBorder_.get(); }
  // The border window goes at once, as the form minimises without the animation that would carry it.
  void DropBorderWindow() { extBorder_.reset(); }
  // The picture's shadow margins (empty without a border window).
  TRect GetShadowMargins() const;
  // The form's skin state (its manager, its section and its cache picture), for reading.
  const TsCommonData* OwnerSkinData() const { return skinData_.get(); }
  // The frame's picture is to be painted anew at its next painting (the background-changed mark).
  void MarkFrameChanged() { skinData_->BackgroundDirty = true; }
  // The picture is painted with a border window's geometry: the form has one, or the painter paints
  // for one (PaintsForBorderWindow).
  bool HasBorderWindow() const;

  // ---- the non-client area on the screen (sSkinProviderOutput.cpp) ----
  // The non-client area painted now, as WM_NCPAINT paints it (the message the system sends); a form
  // whose frame the provider does not paint gets the system's frame.
  void PaintNonClientNow();
  // WM_NCACTIVATE's work: the frame drawn in the new state over the caption the system draws.
  void NCActivate(bool active, TskMessageReply& reply);
  // The frame and its menu line marked changed, the menu rows measured again, the frame painted now.
  void RepaintNonClient();

  // ---- the window region (sSkinProviderRegion.cpp) ----
  // The key-colour runs of the form's border mask (top at y 0, bottom at the form's bottom) and of the
  // title's border mask (top), in window coordinates.
  void UpdateRegionRects();
  // SetWindowRgn runs (it sends messages that come back here): snapping and the border window's
  // follow-up wait.
  bool RegionChanging() const { return regionChanging_; }
  // No cache, or one whose size no longer fits the form's picture.
  bool CacheSizeChanged() const;

  // ---- the client area (sSkinProviderClient.cpp) ----
  // The client's colour: the form section's (its hot state's for a form drawn active), unless the form
  // keeps its own Color or is not skinned.
  TColor FormColor() const;
  // The client background into a DC in client coordinates: the form's colour in the plain state, else
  // the cache's client part with the graphic children over it; endUpdate: the children end their
  // updates afterwards.
  void PaintClientArea(HDC dc, bool endUpdate);

  // ---- size, text, icon and redraw messages (sSkinProviderWindow.cpp) ----
  // Places the caption form (made on first use: borderless, Tag -98, painting nothing) over the title,
  // or over the whole form with fullHeight; with a border window over the menu line (nothing without a
  // main menu). Nothing while redrawing is locked (an MDI child: its frame's too) or an animation runs.
  void UpdateCaptForm(bool fullHeight);
  // Frees the caption form.
  void KillCaptForm();
  // The caption form's window while it exists, else nil.
  HWND CaptFormHandle() const;

  // ---- the form's offsets and its picture (sSkinProvider.cpp, sSkinProviderDwm.cpp) ----
  // Left and top of the client area in the picture of the whole window.
  Integer ClientOffsetX() const;
  Integer ClientOffsetY() const;
  // A 32-bit picture of the whole form (frame and child controls) of the cache's size, opaque (with a
  // border window: the shadow and frame keep their alpha, the client is opaque); nil without a cache.
  // freeCache: the cache goes afterwards.
  std::unique_ptr<TBitmap> CopyCacheBmp(bool freeCache);
  // The form is skinned by an active skin.
  bool FormSkinned() const { return skinData_ && skinData_->Skinned(true); }
  // The answer to the system's request for a taskbar thumbnail of the form's window of at most width x
  // height: the picture saved when the form minimised with the animation, else the cache, stretched into
  // that box with its aspect ratio kept. False (and no bitmap left behind) below Windows 6, without the
  // entry, for an empty box or picture, or when the call fails. The IconicBitmap state is set meanwhile.
  bool SendIconicThumbnail(HWND window, Integer maxWidth, Integer maxHeight);
  // The answer to the request for the live preview: the same picture at its own size (a cache as the
  // whole picture with child controls); true when the call succeeded.
  bool SendIconicLivePreview(HWND window);

  // ---- life cycle, maximising and the system menu (sSkinProviderLifeCycle.cpp) ----
  // The hide animation of this form would run (effect active with steps, animations allowed).
  bool HideAnimationWanted() const;
  // The skin's title height of a maximized form, and what it has more than the system caption + 4.
  Integer MaximizedTitleHeight() const;
  Integer ExtraTitleHeight() const;
  // Pops the system menu at a screen point (the standard one; the chosen command is posted).
  void ShowSystemMenu(Integer x, Integer y);
  IskWindowAdapter* ClientScrollAdapter() const { return clientScrollAdapter_; }
  // Outline moving and sizing (ResizeMode rmBorder, an enabled form): the process's outline drag
  // (sResizeOutline.h) starts for the form, and ends with the form moved or sized. The outline follows
  // the mouse through ResizeOutline().Draw.
  void StartBorderResize(Integer x, Integer y, bool moving, Integer direction = 0);
  void EndBorderResize();

  // ---- minimising, restoring and blend on moving (sSkinProviderMinimize.cpp) ----
  // With the manager's Minimizing effect: the form turns invisible at once and a picture of it flies to
  // the taskbar button (the animation state's minimise timer); a minimise already under way is left alone. Always:
  // the system asks the form for its iconic pictures.
  void StartMinimizeAnimation();
  // The picture flies back from the taskbar button and the form shows itself where it ends; false when
  // the form did not minimise with the animation or a restore runs already.
  bool StartRestoreAnimation();
  // With the manager's BlendOnMoving effect: the system's move loop runs with the form fading to the
  // effect's BlendValue (AllowBlendOnMoving; else it stays opaque), then StopBlendOnMoving. Returns when
  // the move has ended.
  void StartBlendOnMoving();
  // The form shows with its own alpha again where the move left it; the move timer goes.
  void StopBlendOnMoving();
  // A caption press would start blend on moving: the manager's effect is on with a translucent
  // BlendValue, AllowBlendOnMoving is set and the form is not minimised.
  bool BlendsOnMoving() const;

  // ---- the control adapter (sSkinProviderAdapter.cpp) ----
  // The adapter of the form's child controls; nil while the form is not skinned.
  IskControlAdapter* ControlAdapter() const { return controlAdapter_.get(); }
  // Makes the control adapter (not at design time, only for a skinned form) and walks the form.
  virtual void NewControlAdapter();
  // The client area was painted: the child controls and the adapted controls end their updates
  // (command 6).
  void EndChildrenPainting();

  // ---- the main menu, the menu line and MDI (sSkinProviderMenus.cpp) ----
  // The form shows its main menu on a menu line: items, no AutoMerge, not an MDI child, not a dialog.
  bool HasMenuLine() const;
  // SM_CYMENU - 1 with a menu line, else 0.
  Integer MenuLineHeight() const;
  // A top item of the menu (or, for an MDI frame, of its active child's menu) is visible.
  bool MenuPresent() const;
  // The rows of the window's menu bar (0 without a menu, while minimized, or without the bar's layout).
  Integer MenuLinesCount() const;
  // Attaches (flag) or detaches every menu of the form to the skinned menus; nothing at design time,
  // without the manager's menus or when the manager is not the default one.
  void SkinFormMenus(bool flag);
  // Makes (on) or frees the MDI frame's companion.
  void HookMDI(bool on);
  // Paints one item of the menu line again by its owner-draw handler into the cache and copies its
  // rectangle (cache coordinates) to the window; nothing without a shown menu or for an item that is
  // not on the form's bar.
  void RepaintMenuItem(TMenuItem* item, const TRect& rect, TOwnerDrawState state);

  // ---- MDI frames and children: activation, system commands, the menu loop (sSkinProviderMDILife.cpp) ----
  // The helper that shows the maximized child's buttons during the frame's menu loop (nil otherwise).
  HWND MDIIconsHandle() const;

  // ---- a maximized MDI child's buttons on the frame's menu line (sSkinProviderMDI.cpp) ----
  // The frame's active MDI child while it is maximized; nil otherwise (and for other forms).
  TCustomForm* MaximizedMDIChild() const;
  // The maximized child's buttons on the menu line.
  const TskMDIButtons& MDIButtons() const { return mdiButtons_; }
  // An MDI frame's companion (HookMDI), else nil.
  TsMDIForm* MDIHelper() const { return mdiHelper_.get(); }

  // ---- title metrics, title buttons and the hit test (sSkinProviderTitle.cpp) ----
  TskSysSubMenu& SysSubMenu() { return sysSubMenu_; }
  // The system caption height of the form's kind (small for tool windows that are not iconic).
  Integer SysCaptionHeight() const;
  // The system frame's width: a sizing frame, a dialog frame or none.
  Integer SysBorderWidth() const;
  // The caption height the frame is painted with (0 for a form without a caption).
  Integer CaptionHeight(bool withExt) const;
  // The skin's title height (TITLEHEIGHT) while the form has a border window, else 0.
  Integer ExtTitleHeight() const;
  // The width of the form's picture (the window's, as long as no border window surrounds it).
  Integer CacheWidth() const;
  // The title's numbers as the pure layout and hit test take them.
  TskTitleInput TitleInput() const;
  // Places the caption icon and the system buttons (SysButton, CaptionIconRect).
  void UpdateTitleLayout();
  // The hit-test code of a screen point.
  Integer HitTest(TPoint screen);
  // Shows one button or item in its state as the title model answers (a fade or a painting).
  void RepaintButton(Integer code);
  void SetHotButton(Integer code, bool repaint);
  void SetPressedButton(Integer code);
  void NCMouseMove(TPoint screen, TskMessageReply& reply);
  // The process-wide flag of a held title-button press that every provider's model shares.
  static bool& TitleButtonPressFlag();

  // ---- user title buttons and the title bar (TskTitleExtras; the bar's setter in sSkinProviderTitle.cpp) ----
  // The form's title bar component (adopted when it is inserted or at run-time creation; nil when removed).
  TsTitleBar* TitleBar() const { return items_.Bar(); }
  void SetTitleBar(TsTitleBar* value);
  // The user buttons and the title bar's items as the title shows them.
  const TskTitleExtras& TitleExtras() const { return items_; }

  // ---- the frame's numbers (sSkinProviderFrame.cpp); the painting is the painter's ----
  // The frame's numbers as the pure geometry takes them (no border window, no right-to-left reading:
  // the forms have neither yet).
  TskFrameInput FrameInput() const;
  // The size grip: GripMode gmRightBottom on a sizeable form that is not maximized; its corner.
  bool GripVisible() const;
  TPoint GripPosition(Integer mask) const;
  // The title's section (TitleSkin, else "FORMTITLE"), looked up once until TitleSkin changes.
  Integer TitleSkinIndex();

  // ---- state read by the window adapters (the MDI frame's companion, the menu line's bar) ----
  // The skinned system menu (made by the first skin initialisation), else nil.
  TsSystemMenu* SkinSysMenu() const { return skinSysMenu_; }
  // The menu line's picture is to be painted again; its rows, measured (-1: not yet), fix its height.
  bool MenuLineDirty() const { return menuLineDirty_; }
  Integer MenuRowCount() const { return menuRowCount_; }
  // The menu changed: its line is painted again and its rows measured again.
  void MarkMenuLineChanged() { menuLineDirty_ = true; menuRowCount_ = -1; }
  // Maximized with a border window, the skin's title is taller than the system caption + 4: the menu
  // line lies 4 pixels lower.
  bool TallMaxTitle() const { return tallMaxTitle_; }

  // ---- what the units around the provider (animations, menus, adapters, the MDI frame) do with it ----
  // The form's skin manager (nil without one).
  TsSkinManager* SkinManager() const { return Manager(); }
  // The frame painter, for reading: the form's picture (read, or copied to a DC) and the menu bar's
  // picture. Whatever paints goes through the provider (UpdateFramePicture, RepaintFrame).
  const TskFramePainter& FramePainter() const { return *painter_; }
  // The frame's picture brought up to date now (painted again where it is marked changed); false when
  // nothing could be painted (PaintFormFrame's answer).
  bool UpdateFramePicture() { return painter_->PaintFormFrame(); }

  // ---- what the animations and the MDI client tell the form (sSkinProviderMinimize.cpp, ----
  // ---- sSkinProviderMDILife.cpp, sSkinProviderLifeCycle.cpp) ----
  // The MDI client arranged the children (tile, cascade): the frame is painted anew and the title
  // forgets its hot button.
  void MDIChildrenArranged();
  // The minimise animation ended: the form no longer minimises or animates, and its title forgets its
  // hot button.
  void MinimizeAnimationEnded();
  // The restore animation ended: the form no longer restores or animates; a menu line under
  // composition without a border window is painted anew.
  void RestoreAnimationEnded();
  // The form's hide animation starts now, where one is wanted and possible (the main form at exit).
  void StartHideAnimation();
  // A skin change: the border window shows a picture of the old look while the form takes the new
  // one, until the cover is dropped.
  void CoverWithOldLook();
  void DropOldLookCover() { anim_.DropOldLookCover(); }

  // ---- the provider's state as other units read it ----
  // The state word and everything else the form's animations keep; they change only through the
  // provider, which hands the state to the animation it starts.
  const TskFormAnimState& AnimState() const { return anim_; }
  // Made by CreateRunTime and not set up yet (the form's first showing or hit test does it); a second
  // provider of a form that has one does nothing (EmptyProvider).
  bool RunTimeCreated() const { return runTimeCreated_; }
  bool EmptyProvider() const { return emptyProvider_; }
  // A minimise from the system menu runs without the animation while SetSkipAnimation holds it off.
  void SetSkipAnimation(bool value) { skipAnimation_ = value; }
  // The title's look: the frame drawn active, the title's section, the caption's section (the sections
  // -1 before the skin's first look-up or without one) and the caption icon's place.
  bool DrawnActive() const { return drawnActive_; }
  Integer TitleSectionIndex() const { return titleSectionIndex_; }
  Integer CaptionSectionIndex() const { return captionSectionIndex_; }
  TRect CaptionIconRect() const { return captionIconRect_; }
  // WM_SETREDRAW locks held on the form's window; the form's main menu attached to the skinned menus;
  // an MDI frame's menu loop running with its maximized child's buttons shown.
  Integer RedrawLockCount() const { return redrawLockCount_; }
  bool MenusHooked() const { return menusHooked_; }
  bool MDIMenuLoop() const { return mdiMenuLoop_; }

 private:
  // What the border window, the title buttons' fadings, the MDI child's buttons and the title's extras
  // ask of the form, each answered by a part of its own; they outlive everything that asks them.
  friend class TskProviderBorderOwner;
  friend class TskProviderFadeOwner;
  friend class TskProviderMDIButtonsHost;
  friend class TskProviderTitleExtrasHost;
  TskProviderBorderOwner borderOwner_{*this};
  TskProviderFadeOwner fadeOwner_{*this};
  TskProviderMDIButtonsHost mdiButtonsHost_{*this};
  TskProviderTitleExtrasHost titleExtrasHost_{*this};
  // The form, its border window, the MDI companion and the system menu go after the animations' state.
  std::unique_ptr<TskBorderForm> extBorder_;
  std::unique_ptr<TsMDIForm> mdiHelper_;
  TsSystemMenu* skinSysMenu_ = nullptr;  // owned as a component
  TCustomForm* form_ = nullptr;
  Integer menuRowCount_ = -1;
  bool menuLineDirty_ = true;
  bool tallMaxTitle_ = false;
  // The animations' state, the title model (which owns the buttons' states) and the buttons' fading
  // windows are declared before the rest of the provider's state: they go after it. A fading window
  // that goes can still bring the form a hit test, which lays the title out through the model.
  TskFormAnimState anim_;
  bool skipAnimation_ = false;
  TskTitleModel title_{*this, TitleButtonPressFlag()};
  TskSysButtonData sysButtons_[4];
  TskMDIButtons mdiButtons_{mdiButtonsHost_, title_};
  TRect captionIconRect_;
  bool drawnActive_ = false;
  Integer titleSectionIndex_ = -1;
  Integer captionSectionIndex_ = -1;
  TskFrameShape shape_;  // the key-colour runs of the frame's masks (UpdateRegionRects)
  bool regionChanging_ = false;
  IskWindowAdapter* clientScrollAdapter_ = nullptr;  // owned (ReleaseWindowAdapter)
  bool runTimeCreated_ = false;
  bool emptyProvider_ = false;
  Integer redrawLockCount_ = 0;
  bool menusHooked_ = false;
  bool mdiMenuLoop_ = false;

  // Tests put the provider into states that only its messages reach otherwise.
  friend struct TskSkinTestAccess;

  // ---- (sSkinProvider.cpp) ----
  // Validates the owner before anything of the component is made.
  static TComponent* FormOwner(TComponent* owner);
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  bool LoadingOrDesigning() const { return ComponentState().Contains(csLoading) || Designing(); }
  bool FormShowing() const;
  TsSkinManager* Manager() const { return skinData_ ? skinData_->GetSkinManager() : nullptr; }
  // The section of the title: TitleSkin, else "FORMTITLE".
  Integer ResolveTitleSection() const;
  // The form's Color follows the global colour of the skin, or the button face.
  void ApplyGlobalColor();

  // ---- (sSkinProviderDispatch.cpp) ----
  // Skin commands answered whether or not the form is skinned; true when handled (exit).
  bool AnswerAlways(const TskSkinRequest& request, TskMessageReply& reply);
  // Skin commands of an unskinned or destroyed form.
  void AnswerUnskinned(const TskSkinRequest& request, TskMessageReply& reply);
  // Skin commands of a skinned form.
  void AnswerSkinned(const TskSkinRequest& request, TskMessageReply& reply);
  void RemoveSkin(const TskSkinRequest& request, TskMessageReply& reply);
  // Commands 1 of an unskinned form and 3 of a skinned one, from the provider's own manager.
  void ReinitializeForNewSkin(TsSkinManager& manager);
  void RefreshSkin(TsSkinManager& manager);
  void RepaintFrameOfGoneChild();
  void FillBackground(TskBgRequest& request);
  void CallSavedProc(TMessage& message);
  // The skinned form's window message looked up in the message table and handed to its handlers; false
  // when none handled it.
  bool DispatchSkinned(TMessage& message);
  // After a message of the skinned form: the border window goes when the form hides (unless the hide
  // animation takes it), appears with the form and follows its moves and sizes, and its activation.
  void FollowShowWindow(bool shown);
  void FollowWindowPos(const WINDOWPOS* pos);
  void FollowActivation(bool active);

  // ---- (sSkinProviderClient.cpp) ----
  TRect ClientBounds() const;
  void PaintSingleBorderEdges(HDC dc, const TRect& client);
  // WM_PAINT's work, into the DC given with the message (nil: the window's own painting).
  void PaintForm(HDC given);
  // WM_ERASEBKGND's work when the cache cannot serve: the client area, the grip and the graphic children.
  void PaintClient(HDC dc);
  // The size grip into a DC in window coordinates; nothing without the skin's GRIPIMAGE.
  void PaintGrip(HDC dc);
  // WM_PRINT's work: the frame and the client into the DC, in window coordinates.
  void PrintForm(HDC dc);
  // An MDI frame's graphic children into the DC (a window DC when nil), over the client window.
  void PaintFrameControls(HDC dc);
  // An MDI frame's client window forwarded WM_PRINT with the DC.
  void PrintMDIClient(HDC dc);
  // An MDI child lying in its frame's client cuts its picture below the title and menu rows.
  void CutChildCache();

  // ---- (sSkinProviderWindow.cpp) ----
  void MendSizedCorners(Integer width, Integer height);
  void InvalidatePictureRect(const TRect& r, bool erase);
  // The caption form's procedure: its background is never erased.
  void CaptFormWndProc(TMessage& message);

  // ---- (sSkinProviderRegion.cpp, sSkinProviderOutput.cpp) ----
  // WM_NCPAINT's region step: rebuilt when the frame changed; true when its redraw painted the frame.
  bool UpdateRegionOnPaint() override;

  // ---- parts of the painter's inputs (sSkinProviderOutput.cpp, sSkinProviderMDILife.cpp, ...Title.cpp) ----
  // The border mask of the form's section has a single state image.
  bool MaskIsSingleState() const;
  // An MDI child while another child of its frame is maximized (and covers it): it paints nothing.
  bool CoveredByMaximizedSibling() const;
  // The icon is shown in the title.
  bool IconVisible();

  // ---- IskFramePainterHost: the painter's inputs and the provider's part of a painting ----
  TskFramePaintInput FramePaintInput() override;
  TskBorderForm* BorderWindow() const override { return extBorder_.get(); }
  TskTitlePaintInput LayOutTitle() override;
  TskTitlePaintInput TitlePaintInput() override;
  // The menu line laid out: its section, the painter's menu bar picture, a maximized MDI child's icon,
  // then the bar's items with their own owner-draw handlers (the active MDI child's merged ones in their
  // groups), the child's buttons. This and the MDI area in sSkinProviderMenus.cpp.
  TskMenuLinePaintInput LayOutMenuLine(const TskFrameInput& frame) override;
  // An MDI frame's client area in the picture, less its aligned controls.
  TRect MDIAreaOf(const TskFrameInput& frame) const;
  void FramePaintBegins() override { regionChanged_ = true; }
  void FramePaintEnds() override { menuLineDirty_ = false; }
  void SetControlsChanged(bool value) override { controlsChanged_ = value; }
  void NonClientPainted() override { regionChanging_ = false; }

  // ---- (sSkinProviderAdapter.cpp) ----
  // After a skin command: the adapter made or walking again (commands 1, 3, 25).
  void AdapterAfterCommand(const TskSkinRequest& request);
  // The control adapter is made, or walks the form again when it exists.
  void AdaptAllControls();
  // The adapted controls hear that the skin goes (command 2 with the manager); the adapter is freed.
  void RemoveAdapter();
  // The skin command to every adapted control.
  void AdapterCommand(const TskSkinRequest& request);


  // ---- MDI (sSkinProviderMDI.cpp, sSkinProviderMDILife.cpp) ----
  // WM_SYSCOMMAND of an MDI child: its frame's menu line and buttons follow the child's new state.
  void MDIChildSysCommand(WPARAM command, TskMessageReply& reply);
  // After an MDI child's activation message: its frame's menu line is measured and painted again.
  void RefreshFrameOfChild();
  // The right end of the menu line (60 pixels, the maximized child's buttons) into a form's canvas.
  void CopyMenuLineEnd(TCustomForm* form);
  // The MDI frame's frame, menu line and client window painted again (withBorder: the client now, and
  // the border window too); nothing without a skinned MDI frame.
  static void RefreshMDIFrame(bool withBorder);

  // ---- (sSkinProviderTitle.cpp, sSkinProviderLifeCycle.cpp) ----
  // With on: WS_SYSMENU follows DrawNonClientArea (off while the provider paints the frame). Without:
  // a form with a system menu icon gets WS_SYSMENU back and its small icon again.
  void SetSysMenuStyle(bool on);
  // A border style, WS_CHILD, or an MDI child.
  bool IsBordered() const;
  bool HasSysMenu() const { return form_ != nullptr && form_->BorderIcons().Contains(biSystemMenu); }
  // Chooses the system buttons' masks and sizes for the skin.
  void InitTitleButtonMasks();
  // A screen point in the box between the form's two skinned scroll bars (both shown).
  bool InScrollBarsBox(TPoint screen) const;
  // The button of a hit-test code: a system button, a maximized MDI child's button on the frame's menu
  // line, or a visible user button (nil for other codes).
  TskSysButtonData* ButtonOfCode(Integer code);
  // The button of the code changes state by fading: with glowing allowed (or a border window, whose
  // picture cannot show a single button at once) on a top-level form.
  bool ButtonFades(TskHitCode code) override;
  // IskTitleButtons: which buttons the title model finds here, and the items' states.
  bool HasButton(TskHitCode code) override;
  bool HasItem(TskHitCode code) override;
  bool ItemIsTab(TskHitCode code) override;
  bool MaximizeAllowed() override;
  // Carries out the title model's effects in their order; false when a system command freed the
  // provider (nothing more may be done then). at: the screen point a system menu shows at.
  bool RunTitleEffects(const TskTitleEffects& effects, TPoint at = TPoint{});
  // Carries out a transition that moves the hot button (a pending menu item is painted normal first).
  void RunTitleHover(const TskTitleEffects& effects);
  // The mouse left the form: the title's hot button and the held press go.
  void MouseLeftTitle();
  // The title buttons' fading windows and glows go (their animations stay idle).
  void FreeButtonEffects();
  // The rectangles of the system and user buttons as the last UpdateTitleLayout placed them.
  TskTitleLayout PlacedTitleLayout() const;
  // Carries out the model's answer for the button or item of the code: the fade given, else painted
  // into the cache and onto the window (an item by its own fade, an MDI child's button with the frame).
  void ShowButtonState(Integer code, const TskTitleEffect* fade);

  // ---- (sSkinProviderDispatch.cpp, sSkinProvider.cpp) ----
  // Whether the form has an extended border window while it shows: the manager's extended borders are
  // on, the provider allows them and paints the frame, the form is a bordered top-level form and not an
  // MDI child, and it is not maximized while NoMaxExtBorders is set.
  bool UsesExtBorders() const;

  // ---- (sSkinProviderBorder.cpp) ----
  // The form's window region: its client area only (the border window shows the frame).
  void KeepClientRegion(bool redraw);
  // WM_PAINT: a form that should show a border window and has none, or a hidden one, gets it shown again
  // (not while an animation runs: it shows pictures of its own).
  void ShowBorderWindowAgain();

  // ---- (sSkinProviderOutput.cpp) ----
  // A minimised top-level form that the screen itself shows as its small caption (no task bar takes
  // it away, as under X without a window manager): the system paints and hit-tests that caption, and
  // a click on it restores the form.
  bool IconShownBySystem() const;
  // The form's section, or its border mask, has an image for the active state of its own.
  bool ActiveLookDiffers() const;
  // The look a frame takes for an activation: active, or (an MDI frame) active while its maximized
  // active child is drawn active, since that child's title is the frame's.
  bool ActiveLook(bool active) const;

  // ---- (sSkinProviderRegion.cpp) ----
  // Gives the form's window its region: a maximized form without size limits loses the system frame,
  // any other the key-colour corners of UpdateRegionRects.
  void UpdateFormRegion(bool redraw);

  // ---- (sSkinProvider.cpp, sSkinProviderDwm.cpp) ----
  // The screen position of the form's outer rectangle, and a screen point relative to it.
  TPoint FormScreenOrigin() const;
  TPoint ScreenToFormPoint(Integer x, Integer y) const;

  // ---- (sSkinProviderLifeCycle.cpp) ----
  // WM_GETMINMAXINFO: a bordered top-level form maximizes over its work area with its frame outside it
  // (and, with a border window, the taller maximized title's extra height inside it).
  void GetMinMaxInfo(MINMAXINFO* info, TskMessageReply& reply);
  // A form class that publishes AutoScroll and has it on gets a scroll adapter on its window while it is
  // skinned (none otherwise, and none while the adapter is being set up already).
  void UpdateScrollAdapter();

  // ---- (sSkinProviderMenus.cpp) ----
  TMainMenu* FormMenu() const;
  // Attaches the form's main menu to the skinned menus once (until MenusHooked is cleared).
  void InitMenus();
  // Makes the system measure the bar again; false while already doing so (it sends messages back here).
  bool RefreshMenuBar();
  // Lays the active MDI child's merged items of the groups up to groupLimit out on the menu line; true
  // when the child's last merged group reached it (its items replace the frame's of that group).
  bool LayOutMDIChildMenuItems(TskMenuLinePass& pass, Integer groupLimit, std::vector<TskMenuLineEntry>& entries);
  // WM_INITMENUPOPUP: the Window menu lists the MDI children once, after one separator.
  void InitWindowMenu(const TskInitMenuPopup& init, TskMessageReply& reply);
  // OnClick of a Window-menu entry: its child comes to the front (a child closed meanwhile is ignored).
  void WindowMenuClick(TObject* sender);
  // The bar item that the skinned menus left hot on the window, drawn plain again.
  void RepaintPendingMenuItem();

  // ---- the message table's handlers (DispatchSkinned) ----
  // Each takes its message's arguments as the table decoded them, and the reply where it answers or runs
  // the saved procedure itself; a handler without the reply runs after the saved procedure. A bool
  // handler answers whether it handled the message (false: the table's next handler of the message, or
  // the saved procedure).
  // The frame and the client on the screen (sSkinProviderOutput.cpp, sSkinProviderClient.cpp).
  // WM_NCPAINT: the skin set up on first use, the border window decided before the first picture, the
  // painter's frame put on the screen; false when the system paints the frame.
  bool NCPaintMessage(TskMessageReply& reply);
  bool OnNCActivate(bool active, TskMessageReply& reply);
  bool OnPaint(const TskDCArgs& paint, TskMessageReply& reply);
  bool OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply);
  bool OnPrint(const TskDCArgs& print);
  // The window (sSkinProviderWindow.cpp).
  void OnCreate();
  void OnNCCreate();
  void OnFloat();
  void SizeMessage(const TskSize& size, TskMessageReply& reply);
  void OnNCCalcSize(const TskNCCalcSize& calc, TskMessageReply& reply);
  void SetTextMessage(TskMessageReply& reply);
  bool OnSetIcon(const TskSetIcon& icon, TskMessageReply& reply);
  void OnRecreateWnd();
  bool OnSetRedraw(bool redraw, TskMessageReply& reply);
  // The life cycle (sSkinProviderLifeCycle.cpp; WM_GETMINMAXINFO is GetMinMaxInfo).
  bool OnShowingChanged(TskMessageReply& reply);
  bool OnShowWindow(const TskShowWindow& show, TskMessageReply& reply);
  bool OnClose(TskMessageReply& reply);
  bool OnWindowPosChanging(WINDOWPOS* pos, TskMessageReply& reply);
  bool OnWindowPosChanged(const WINDOWPOS* pos, TskMessageReply& reply);
  bool OnMove(TskMessageReply& reply);
  bool OnSettingChange(UINT setting, TskMessageReply& reply);
  bool OnIconicThumbnail(const TskThumbnailSize& size, TskMessageReply& reply);
  bool OnLivePreview(TskMessageReply& reply);
  void OnSysColorChange();
  bool OnCopyData(const TskCopyData& copy, TskMessageReply& reply);
  bool OnSkinEditor(WPARAM request, TskMessageReply& reply);
  void ActivateMessage(const TskActivate& activate);
  bool OnActivateApp(bool active, TskMessageReply& reply);
  bool OnQueryEndSession(TskMessageReply& reply);
  // WM_STYLECHANGED: the system menu follows the new style, the frame shows or hides the help button,
  // and a change of the layered style shows in the border window's picture.
  void StyleChanged(const TskStyleChange& change);
  // The system's sizing loop: a size step's drawing waits for the queue to run empty (liveSizing_);
  // the loop's end draws what is still due.
  void OnEnterSizeMove();
  void OnSizing();
  void OnExitSizeMove();
  bool OnTimer(TskMessageReply& reply);
  // The drawing of the form's last size: its frame and its border window's picture.
  void DrawSizedStep();
  bool OnVisibleChanged(bool showing, TskMessageReply& reply);
  bool OnMouseEnter(TControl* control, TskMessageReply& reply);
  void OnEnabledChanged();
  bool OnMenuChanged(TskMessageReply& reply);
  // The MDI messages (sSkinProviderMDILife.cpp); the Window menu (sSkinProviderMenus.cpp). A maximized
  // MDI child's buttons answer their own messages (mdiButtons_).
  bool OnMDIActivate(TskMessageReply& reply);
  void OnChildActivate();
  bool OnEnterMenuLoop(TskMessageReply& reply);
  bool OnExitMenuLoop(TskMessageReply& reply);
  bool OnInitMenuPopup(const TskInitMenuPopup& init, TskMessageReply& reply);
  // The title and the frame's mouse (sSkinProviderDispatch.cpp, sSkinProviderMouse.cpp).
  bool OnNCHitTest(TPoint screen, TskMessageReply& reply);
  bool OnNCMouseMove(TPoint screen, TskMessageReply& reply);
  bool OnControlMouseLeave(TControl* control, TskMessageReply& reply);
  bool OnMouseLeave(TskMessageReply& reply);
  void NCLButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply);
  void NCLButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply);
  void NCLButtonDblClk(const TskFrameMouse& mouse, TskMessageReply& reply);
  void NCRButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply);
  void NCRButtonUp(const TskFrameMouse& mouse, TskMessageReply& reply);
  bool OnPopupSystemMenu(TskMessageReply& reply);
  void OnMouseMove(const TskClientMouse& mouse);
  bool OnMeasureItem(const MEASUREITEMSTRUCT* measure, TskMessageReply& reply);
  bool OnContextMenu(TskMessageReply& reply);
  // The system commands (sSkinProviderSysCommand.cpp).
  void SysCommand(const TskSysCommand& sys, TskMessageReply& reply);
  // Child controls made, gone or shown (sSkinProviderAdapter.cpp).
  void OnParentNotify(const TskParentNotify& notify);
  void OnNotify(const NMHDR* header);
  void OnControlListChange(const TskControlListChange& change);

  // ---- the parts of the mouse and system-command handlers (sSkinProviderMouse.cpp, sSkinProviderSysCommand.cpp) ----
  // The system menu under the caption icon; the press on the icon waits for a double-click first.
  void ShowSystemMenuAtIcon();
  void PressedIconClick();
  bool SysCommandBeforeDefault(const TskSysCommand& sys, TskMessageReply& reply);
  void SysCommandAfterDefault(WPARAM command, LPARAM key);

  // ---- life-cycle steps (sSkinProviderLifeCycle.cpp) ----
  // Steps of WM_WINDOWPOSCHANGING.
  // A move within SnapBuffer of the work area's edges lands on them.
  void SnapPosition(WINDOWPOS& pos) const;
  bool RestoreStretchedBounds(WINDOWPOS& pos);
  void ReshapeBorderForSize(const WINDOWPOS& pos);

  // ---- the MDI frame's icons window (sSkinProviderMDILife.cpp) ----
  void MDIIconsWndProc(TMessage& message);
  void ShowMDIIcons();

  // ---- state ----
  std::unique_ptr<TsCommonData> skinData_;
  std::unique_ptr<TskFramePainter> painter_;
  std::unique_ptr<IskControlAdapter> controlAdapter_;
  std::unique_ptr<TskAddedTitle> addedTitle_;
  std::unique_ptr<TsTitleIcon> titleIcon_;
  // The user buttons and the title bar's items (declared where the user buttons' collection was: it
  // goes after the title model, as before).
  TskTitleExtras items_{titleExtrasHost_, title_, this};
  TskSysSubMenu sysSubMenu_;
  TRect lastClient_;  // the client rectangle of the last WM_SIZE (empty before the first)
  TskLiveSizing liveSizing_;
  TWndMethod captFormProc_;  // before captForm_: the form's messages during its destruction need it
  std::unique_ptr<TForm> captForm_;
  TWndMethod mdiIconsProc_;  // before mdiIcons_, as for the caption form
  std::unique_ptr<TForm> mdiIcons_;
  TWndMethod savedWindowProc_;
  TWndMethod ownWindowProc_;
  bool hooked_ = false;  // this provider put FormWndProc into the form's WindowProc
  bool allowExtBorders_ = true;
  TAlignment captionAlignment_ = taLeftJustify;
  bool drawNonClientArea_ = true;
  AnsiString menuLineSkin_;
  bool showAppIcon_ = true;
  AnsiString titleSkin_;
  bool useGlobalColor_ = true;
  // Kept between the messages of the form's own window procedure and painter; nothing else reads them.
  bool shownAsIcon_ = false;  // IconShownBySystem at the last move or size of the form
  bool controlsChanged_ = false;  // the child controls are painted again, wherever they are
  bool regionChanged_ = false;
  bool menuOwnerDraw_ = false;
  bool aeroAtCreation_ = false;
};

// The provider of a form's window (the one that answers the provider command), nil when none.
TsSkinProvider* FormProvider(TCustomForm* form);
// One step of attaching (flag) or detaching a form's menus to the skinned menus: a frame's components, a
// main menu (owner-drawn with drawNonClientArea) with its items, a popup menu, or a menu item; through
// the manager's menu engine, as far as its SkinnedPopups allows.
void SkinMenusOfComponent(TComponent* component, bool flag, bool drawNonClientArea, TsSkinManager& manager);

// The definition reader's table of TsSkinProvider and its published objects.
void RegisterSkinProviderClasses();

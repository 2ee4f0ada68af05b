#include "skin/forms/sSkinProvider.h"

#include "skin/forms/skTitleBar.h"
#include "skin/manager/sMDIForm.h"

#include "skin/forms/sSkinProviderDwm.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/forms/sFormsSession.h"
#include "skin/manager/skntSystem.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sStyleSimply.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/MainMenu.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/CommandLine.h"
#include "vcl/rtl/Exceptions.h"

TComponent* TsSkinProvider::FormOwner(TComponent* owner) {
  if (dynamic_cast<TCustomForm*>(owner) == nullptr) throw EAbort("TsSkinProvider component may be used with forms only!");
  return owner;
}

TsSkinProvider::TsSkinProvider(TComponent* owner, bool runTimeCreated) : TComponent(FormOwner(owner)) {
  FormsSession().SetPreviewFlag(ParamCount() > 0 && ParamStr(1) == "/skpreview");
  TCustomForm* form = static_cast<TCustomForm*>(owner);
  form_ = form;
  if (Designing() || form->ComponentState().Contains(csDesigning)) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (form->Components(i) != this && dynamic_cast<TsSkinProvider*>(form->Components(i)) != nullptr) {
        form_ = nullptr;
        throw EAbort("Only one instance of the TsSkinProvider component is allowed!");
      }
    }
    // A title bar already on the designed form is the one the provider draws.
    for (int i = form->ComponentCount() - 1; i >= 0 && items_.Bar() == nullptr; --i)
      items_.SetBar(dynamic_cast<TsTitleBar*>(form->Components(i)));
    // The form frees its components quietly unless asked: the provider must hear the bar go.
    if (items_.Bar() != nullptr) items_.Bar()->FreeNotification(this);
  } else {
    auto* other = reinterpret_cast<TsSkinProvider*>(form->Perform(SkinCommandMessage, SkinCommandWParam(scGetProvider), 0));
    if (other != nullptr && other != this) {
      if (other->runTimeCreated_) {
        delete other;  // the streamed provider takes over; the form gets its own procedure back first
      } else {
        emptyProvider_ = true;
      }
    }
  }

  runTimeCreated_ = runTimeCreated;
  skinData_ = std::make_unique<TsCommonData>(this);
  painter_ = std::make_unique<TskFramePainter>(*skinData_, static_cast<IskFramePainterHost&>(*this));
  skinData_->SetSkinSection("FORM");
  skinData_->ControlKind = 224;
  if (!form->ControlState().Empty()) skinData_->SetUpdating(true);

  addedTitle_ = std::make_unique<TskAddedTitle>(this);
  aeroAtCreation_ = AeroIsEnabled();
  titleIcon_ = std::make_unique<TsTitleIcon>(this);

  if (!Designing() && !emptyProvider_) {
    painter_->KeepPictures();
    menuRowCount_ = -1;
    savedWindowProc_ = form->WindowProc();
    ownWindowProc_ = TWndMethod(this, &TsSkinProvider::FormWndProc);
    form->SetWindowProc(ownWindowProc_);
    hooked_ = true;
    if (auto* plain = dynamic_cast<TForm*>(form)) AddSkinnedForm(plain);
    drawnActive_ = true;
  }
}

TsSkinProvider* TsSkinProvider::CreateRunTime(TCustomForm* form) {
  auto* provider = New<TsSkinProvider>(form, true);
  // The form's last title bar becomes the provider's.
  for (int i = form->ComponentCount() - 1; i >= 0; --i) {
    if (auto* bar = dynamic_cast<TsTitleBar*>(form->Components(i))) {
      provider->items_.SetBar(bar);
      bar->FreeNotification(provider);
      break;
    }
  }
  return provider;
}

// Only the provider that hooked the form gives the procedure back and leaves the skinned-form list: an
// inert second provider installed neither, and the form's procedure is still the other provider's.
TsSkinProvider::~TsSkinProvider() {
  anim_.DropTimer();  // its animation window may be the border window
  FreeButtonEffects();
  mdiHelper_.reset();
  FormsSession().Forget(this);
  KillCaptForm();
  items_.Release();
  if (mdiIcons_) mdiIcons_->SetWindowProc(mdiIconsProc_);
  mdiIcons_.reset();
  extBorder_.reset();
  ReleaseWindowAdapter(clientScrollAdapter_);  // it sits on top of the provider in the form's WindowProc
  if (hooked_ && form_ != nullptr) {
    if (auto* plain = dynamic_cast<TForm*>(form_)) RemoveSkinnedForm(plain);
    if (form_->WindowProc() == ownWindowProc_) form_->SetWindowProc(savedWindowProc_);
    hooked_ = false;
    // An MDI child's menu goes from its frame's menu line: the frame measures and paints the line again.
    TsSkinProvider* frame = FormsSession().MDIFrameProvider();
    if (form_->FormStyle() == fsMDIChild && form_->Menu() != nullptr && frame != nullptr && frame != this &&
        frame->form_ != nullptr && !frame->ComponentState().Contains(csDestroying) &&
        !frame->form_->ComponentState().Contains(csDestroying)) {
      frame->MarkFrameChanged();
      frame->menuRowCount_ = -1;
      frame->PaintNonClientNow();
    }
  }
  controlAdapter_.reset();
}

void TsSkinProvider::AfterConstruction() {
  TComponent::AfterConstruction();
  TsSkinManager* manager = Manager();
  if (emptyProvider_ || runTimeCreated_ || manager == nullptr || !manager->Active() || Designing()) return;
  InitializeSkin();
}

void TsSkinProvider::Loaded() {
  TComponent::Loaded();
  if (emptyProvider_ || runTimeCreated_ || Manager() == nullptr || Designing() || !FormSkinned()) return;
  PrepareForm();
}

void TsSkinProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (skinData_ == nullptr) return;
  if (auto* manager = dynamic_cast<TsSkinManager*>(component)) {
    if (operation == opInsert && skinData_->OwnSkinManager == nullptr) {
      skinData_->SetSkinManager(manager);
    } else if (operation == opRemove && skinData_->OwnSkinManager == manager) {
      skinData_->OwnSkinManager = nullptr;
    }
  }
  if (operation == opRemove && component == skinSysMenu_) skinSysMenu_ = nullptr;
  // A bar that goes is no longer a title bar by its type (its own destructor has run): it is known by
  // its address.
  if (operation == opRemove && component == items_.Bar()) items_.SetBar(nullptr);
  if (auto* bar = dynamic_cast<TsTitleBar*>(component); bar != nullptr && operation == opInsert && items_.Bar() == nullptr) {
    items_.SetBar(bar);
    bar->FreeNotification(this);
  }
  if (operation == opInsert && controlAdapter_ != nullptr) {
    auto* control = dynamic_cast<TWinControl*>(component);
    if (control != nullptr && controlAdapter_->IsAdaptable(control)) controlAdapter_->AddNewControl(control);
  }
}

bool TsSkinProvider::FormShowing() const {
  return form_ != nullptr && form_->HandleAllocated() && form_->Visible() &&
         !form_->ComponentState().Contains(csDestroying);
}

// ---- published properties ----

void TsSkinProvider::SetCaptionAlignment(TAlignment value) {
  if (value == captionAlignment_) return;
  captionAlignment_ = value;
  skinData_->BackgroundDirty = true;
  if (FormShowing() && !Designing() && FormSkinned()) RepaintFrame();
}

void TsSkinProvider::SetShowAppIcon(bool value) {
  if (value == showAppIcon_) return;
  showAppIcon_ = value;
  skinData_->BackgroundDirty = true;
  if (FormShowing()) PaintNonClientNow();
}

void TsSkinProvider::SetUseGlobalColor(bool value) {
  if (value == useGlobalColor_) return;
  useGlobalColor_ = value;
  ApplyGlobalColor();
}

void TsSkinProvider::ApplyGlobalColor() {
  if (form_ == nullptr) return;
  TsSkinManager* manager = Manager();
  if (FormSkinned() && manager != nullptr && useGlobalColor_ && !skinData_->CustomColor) {
    form_->SetColor(manager->GetGlobalColor());
  } else {
    form_->SetColor(clBtnFace);
  }
}

void TsSkinProvider::SetTitleSkin(const AnsiString& value) {
  if (value == titleSkin_) return;
  titleSkin_ = value;
  titleSectionIndex_ = -1;
  skinData_->BackgroundDirty = true;
  if (!FormShowing()) return;
  if (extBorder_) {
    extBorder_->UpdateExBorders(true, 255);
  } else {
    PaintNonClientNow();
  }
}

void TsSkinProvider::SetMenuLineSkin(const AnsiString& value) {
  if (value == menuLineSkin_) return;
  menuLineSkin_ = value;
  if (Designing()) skinData_->Invalidate();
}

void TsSkinProvider::SetAllowExtBorders(bool value) {
  if (value == allowExtBorders_) return;
  allowExtBorders_ = value;
  if (LoadingOrDesigning()) return;
  UpdateExtBorders(true);
  skinData_->BackgroundDirty = true;
  if (form_ != nullptr && form_->HandleAllocated())
    RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// The change shows at once: the frame, the border window, the menus and the scroll bars follow the
// switch without waiting for the form's next size or show.
void TsSkinProvider::SetDrawNonClientArea(bool value) {
  if (value == drawNonClientArea_) return;
  drawNonClientArea_ = value;
  if (Designing() || form_ == nullptr) return;
  if (value) {
    SetSysMenuStyle(true);
    if (FormShowing() && FormSkinned()) {
      skinData_->BackgroundDirty = true;
      InitMenus();
      if (TsSkinManager* manager = Manager()) UpdateExtBorders(manager->ExtendedBorders());
      RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
      UpdateScrollAdapter();
    }
    return;
  }
  extBorder_.reset();
  if (TsSkinManager* manager = Manager(); manager != nullptr && FormMenu() != nullptr)
    SkinMenusOfComponent(FormMenu(), false, false, *manager);
  menusHooked_ = false;
  if (form_->HandleAllocated() && SetWindowThemeProc != nullptr) SetWindowThemeProc(form_->Handle(), nullptr, nullptr);
  ReleaseWindowAdapter(clientScrollAdapter_);
  SetSysMenuStyle(true);  // WS_SYSMENU back for a form with a system menu icon
  if (FormShowing()) SetWindowRgn(form_->Handle(), nullptr, TRUE);
}

// ---- skin set-up ----

Integer TsSkinProvider::ResolveTitleSection() const {
  TsSkinManager* manager = Manager();
  if (manager == nullptr) return -1;
  const Integer index = titleSkin_.empty() ? -1 : manager->GetSkinIndex(titleSkin_);
  return index >= 0 ? index : manager->GetSkinIndex("FORMTITLE");
}

void TsSkinProvider::InitializeSkin() {
  TsSkinManager* manager = Manager();
  if (runTimeCreated_ || emptyProvider_ || manager == nullptr || form_ == nullptr || !form_->HandleAllocated() ||
      !manager->SkinData.Active)
    return;
  // A main menu that was owner-drawn before the skin came draws itself: it counts as hooked.
  if (const TMainMenu* menu = FormMenu()) {
    menuOwnerDraw_ = menu->OwnerDraw();
    if (menuOwnerDraw_) menusHooked_ = true;
  }
  skinData_->UpdateIndexes();
  if (skinSysMenu_ == nullptr) {
    skinSysMenu_ = New<TsSystemMenu>(this, form_);
    skinSysMenu_->UpdateItems(false);
  }
  SetSysMenuStyle(true);
  if (form_->FormStyle() == fsMDIForm) HookMDI(true);  // the MDI frame's companion
  titleSectionIndex_ = ResolveTitleSection();
  captionSectionIndex_ = manager->GetSkinIndex("CAPTION");
  InitTitleButtonMasks();
  regionChanged_ = true;
  // A new MDI child changes what its frame's menu line shows.
  if (form_->FormStyle() == fsMDIChild && FormsSession().MDIFrameProvider() != nullptr &&
      FormsSession().MDIFrameProvider() != this && FormsSession().MDIFrameProvider()->form_ != nullptr &&
      !FormsSession().MDIFrameProvider()->form_->ComponentState().Contains(csDestroying) &&
      FormsSession().MDIFrameProvider()->FormSkinned()) {
    FormsSession().MDIFrameProvider()->MarkFrameChanged();
    FormsSession().MDIFrameProvider()->menuRowCount_ = -1;
  }
  const bool beingMade = form_->ControlState().Contains(csCreating) ||
                         form_->ControlState().Contains(csReadingState) ||
                         form_->ComponentState().Contains(csLoading) || ComponentState().Contains(csLoading);
  if (!beingMade && useGlobalColor_ && !skinData_->CustomColor) form_->SetColor(manager->GetGlobalColor());
  skinSysMenu_->UpdateItems(false);
  // A form skinned while it shows gets its border window now, not at its next show or size.
  if (!beingMade && FormShowing()) UpdateExtBorders(manager->ExtendedBorders());
}

void TsSkinProvider::PrepareForm() {
  if (form_ != nullptr && form_->HandleAllocated()) DisableDwmTransitions(form_->Handle(), drawNonClientArea_);
  InitializeSkin();
  if (skinSysMenu_ != nullptr) skinSysMenu_->UpdateItems(false);
  if (controlAdapter_ == nullptr) NewControlAdapter();
  if (TsSkinManager* manager = Manager()) {
    const Integer mask = manager->GetMaskIndexByNames("GLOBALINFO", "TITLEBUTTON");
    for (int i = 0; i < items_.Buttons().Count(); ++i) {
      TsTitleButton* button = items_.Buttons().Items(i);
      button->MaskIndex = button->UseSkinData() ? mask : -1;
    }
  }
  if (form_ != nullptr && form_->BorderStyle() == bsSizeToolWin) {
    AllowBlendOnMoving = false;
    SetUseGlobalColor(true);
  }
}

void TsSkinProvider::SetSysMenuStyle(bool on) {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  const HWND window = form_->Handle();
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const bool systemMenu = form_->BorderIcons().Contains(biSystemMenu);
  if (on) {
    if (drawNonClientArea_) {
      if ((style & WS_SYSMENU) != 0) SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_SYSMENU));
    } else if (systemMenu && (style & WS_SYSMENU) == 0) {
      SetWindowLongPtrW(window, GWL_STYLE, style | WS_SYSMENU);
    }
    return;
  }
  if (!systemMenu) return;
  SetWindowLongPtrW(window, GWL_STYLE, style | WS_SYSMENU);
  const LRESULT icon = SendMessageW(window, WM_GETICON, ICON_SMALL, 0);
  SendMessageW(window, WM_SETICON, ICON_SMALL, icon);
}

bool TsSkinProvider::UsesExtBorders() const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->GetExtendedBorders() || form_ == nullptr || !drawNonClientArea_ ||
      !allowExtBorders_ || form_->Parent() != nullptr)
    return false;
  if (form_->BorderStyle() == bsNone || form_->FormStyle() == fsMDIChild) return false;
  // The system's small caption of a minimised form has no frame of the skin's around it.
  if (IconShownBySystem()) return false;
  const bool zoomed = form_->HandleAllocated() ? IsZoomed(form_->Handle()) != FALSE : form_->WindowState() == wsMaximized;
  return !zoomed || !FormsSession().NoMaxExtBorders();
}

void TsSkinProvider::RepaintFrame() {
  if (form_ == nullptr || !form_->HandleAllocated() || anim_.Hiding() || !drawNonClientArea_) return;
  if (!IsWindowVisible(form_->Handle()) || form_->ControlState().Contains(csDestroyingHandle) || !FormSkinned()) return;
  if (form_->FormStyle() == fsMDIChild && FormsSession().MDIFrameProvider() != nullptr &&
      FormsSession().MDIFrameProvider() != this && IsZoomed(form_->Handle())) {
    // A maximized child has no frame of its own: its title is the frame's.
    TsSkinProvider& frame = *FormsSession().MDIFrameProvider();
    if (frame.form_ == nullptr || !frame.form_->HandleAllocated()) return;
    frame.skinData_->BackgroundDirty = true;
    const HWND window = frame.form_->Handle();
    if (const TWindowDC dc(window, TWindowDC::Whole); dc.Handle() != nullptr) frame.painter_->PaintNonClientToDC(dc.Handle());
    return;
  }
  skinData_->BackgroundDirty = true;
  if (painter_->ShowThroughBorderWindow(true)) return;  // a border window exists only while the form shows
  // The first picture of a form with extended borders is the border window's.
  if (!painter_->HasPicture()) {
    if (TsSkinManager* manager = Manager(); manager != nullptr && manager->ExtendedBorders()) {
      UpdateExtBorders(true);
      if (extBorder_) return;
    }
  }
  PaintNonClientNow();
}

Integer TsSkinProvider::ClientOffsetX() const { return FrameClientOffsetX(FrameInput()); }

Integer TsSkinProvider::ClientOffsetY() const { return FrameClientOffsetY(FrameInput()); }

TPoint TsSkinProvider::FormScreenOrigin() const {
  if (form_ == nullptr || !form_->HandleAllocated()) return TPoint{0, 0};
  RECT window{};
  GetWindowRect(form_->Handle(), &window);
  return TPoint{window.left, window.top};
}

TPoint TsSkinProvider::ScreenToFormPoint(Integer x, Integer y) const {
  const TPoint origin = FormScreenOrigin();
  return TPoint{x - origin.X, y - origin.Y};
}

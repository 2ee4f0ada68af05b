// A skinned MDI frame and its children over time: a child's activation, destruction, showing and system
// commands make the frame paint its menu line again (a maximized child puts its icon and buttons there),
// and during the frame's menu loop a small helper form keeps the maximized child's buttons on the screen
// over the bar that the system draws meanwhile.
#include <algorithm>

#include "skin/forms/sFormsSession.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sMDIForm.h"
#include "skin/manager/sMessages.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/rtl/TryFinally.h"

namespace {

constexpr Integer kMenuLineEndWidth = 60;  // the piece of the menu line that the helper form shows
constexpr Integer kHelperFormTag = -98;    // the library's own helper forms are never skinned

Integer MenuLineEndHeight() { return GetSystemMetrics(SM_CYMENU) + 3; }

bool Zoomed(TCustomForm* form) { return form != nullptr && form->HandleAllocated() && IsZoomed(form->Handle()); }

// The frame's menu line is measured and painted again.
void MarkFrameMenuLine(TsSkinProvider& frame) {
  frame.MarkFrameChanged();
  frame.MarkMenuLineChanged();
}

}  // namespace

void TsSkinProvider::RefreshMDIFrame(bool withBorder) {
  TsSkinProvider* frame = FormsSession().MDIFrameProvider();
  if (frame == nullptr || frame->ProviderForm() == nullptr || !frame->ProviderForm()->HandleAllocated()) return;
  const HWND window = frame->ProviderForm()->Handle();
  if (!frame->DrawNonClientArea()) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
    return;
  }
  TsCommonData& data = *frame->skinData_;
  data.BeginUpdate();
  TryFinally(
      [&] {
        if (frame->MDIHelper() != nullptr) frame->MDIHelper()->RefreshProviderFrame();
        frame->painter_->DropCaptionGlow();
        MarkFrameMenuLine(*frame);
      },
      [&] { data.EndUpdate(false); });
  if (const HWND client = frame->ProviderForm()->ClientHandle())
    RedrawWindow(client, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME | (withBorder ? RDW_UPDATENOW : 0));
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  if (withBorder && frame->ExtBorder() != nullptr) frame->ExtBorder()->UpdateExBorders(true, 255);
}

// A child activated or destroyed: its frame's menu line shows the active child's items and buttons.
bool TsSkinProvider::OnMDIActivate(TskMessageReply& reply) {
  if (form_->FormStyle() != fsMDIChild) return false;
  reply.CallDefault();
  if (FormsSession().MDIFrameProvider() != nullptr && FormsSession().MDIFrameProvider()->form_ != nullptr &&
      FormsSession().MDIFrameProvider()->form_->HandleAllocated()) {
    TsSkinProvider& frame = *FormsSession().MDIFrameProvider();
    if (Zoomed(form_)) {
      frame.MarkFrameChanged();
      SendMessageW(frame.form_->Handle(), WM_NCPAINT, 1, 0);
      RefreshMDIFrame(false);
    } else {
      MarkFrameMenuLine(frame);
      SendMessageW(frame.form_->Handle(), WM_NCPAINT, 1, 0);
    }
  }
  return true;
}

void TsSkinProvider::OnChildActivate() {
  menuLineDirty_ = true;
  if (FormsSession().MDIFrameProvider() != nullptr && FormsSession().MDIFrameProvider()->form_ != nullptr) {
    TCustomForm* active = FormsSession().MDIFrameProvider()->form_->ActiveMDIChild();
    if (Zoomed(active)) {
      if (FormsSession().MDIFrameProvider()->mdiHelper_ != nullptr)
        FormsSession().MDIFrameProvider()->mdiHelper_->RefreshProviderFrame();
    } else if (active != nullptr && form_->FormStyle() == fsMDIChild) {
      SetSysMenuStyle(true);  // the system gave the child its system menu style back
    }
  }
}

bool TsSkinProvider::OnEnterMenuLoop(TskMessageReply& reply) {
  if (form_->FormStyle() == fsMDIForm && !mdiMenuLoop_ && MaximizedMDIChild() != nullptr) {
    mdiMenuLoop_ = true;
    ShowMDIIcons();
  }
  reply.CallDefault();
  return true;
}

bool TsSkinProvider::OnExitMenuLoop(TskMessageReply& reply) {
  mdiMenuLoop_ = false;
  if (mdiIcons_) {
    mdiIcons_->SetWindowProc(mdiIconsProc_);
    mdiIcons_.reset();
  }
  reply.CallDefault();
  return true;
}

bool TsSkinProvider::CoveredByMaximizedSibling() const {
  if (form_ == nullptr || form_->FormStyle() != fsMDIChild || FormsSession().MDIFrameProvider() == nullptr) return false;
  const TCustomForm* maximized = FormsSession().MDIFrameProvider()->MaximizedMDIChild();
  return maximized != nullptr && maximized != form_;
}

void TsSkinProvider::RefreshFrameOfChild() {
  if (form_->FormStyle() != fsMDIChild || FormsSession().MDIFrameProvider() == nullptr ||
      FormsSession().MDIFrameProvider()->form_ == nullptr ||
      !form_->HandleAllocated() || !IsWindowVisible(form_->Handle()) ||
      (GetWindowLongPtrW(form_->Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD) == 0)
    return;
  TsSkinProvider& frame = *FormsSession().MDIFrameProvider();
  frame.menuRowCount_ = -1;
  if (frame.mdiHelper_ != nullptr) frame.mdiHelper_->RefreshProviderFrame();
  if (!frame.form_->HandleAllocated()) return;
  SendMessageW(frame.form_->Handle(), WM_NCPAINT, 1, 0);
  if (const HWND client = frame.form_->ClientHandle()) SendMessageW(client, WM_NCPAINT, 1, 0);
}

void TsSkinProvider::MDIChildSysCommand(WPARAM command, TskMessageReply& reply) {
  const HWND window = form_->Handle();
  switch (command) {
    case SC_RESTORE: {
      reply.CallDefault();
      if (!form_->HandleAllocated()) return;
      SetSysMenuStyle(true);
      RefreshMDIFrame(true);
      if (skinSysMenu_ != nullptr) skinSysMenu_->UpdateItems(false);
      // The siblings show their own frames again; none of them stays maximized.
      TCustomForm* frameForm =
          FormsSession().MDIFrameProvider() != nullptr ? FormsSession().MDIFrameProvider()->form_ : nullptr;
      for (int i = 0; frameForm != nullptr && i < frameForm->MDIChildCount(); ++i) {
        TCustomForm* sibling = frameForm->MDIChildren(i);
        if (sibling == form_ || !sibling->HandleAllocated()) continue;
        if (IsZoomed(sibling->Handle())) ShowWindow(sibling->Handle(), SW_SHOWNOACTIVATE);
        if (TsSkinProvider* provider = FormProvider(sibling)) provider->MarkFrameChanged();
        RedrawWindow(sibling->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
      }
      return;
    }
    case SC_MINIMIZE:
    case SC_MAXIMIZE: {
      RefreshMDIFrame(false);
      // The child is maximized unseen: the frame shows it once its menu line holds the child's buttons.
      const bool hide = command == SC_MAXIMIZE && IsWindowVisible(window);
      if (hide) SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR{WS_VISIBLE});
      TryFinally([&] { reply.CallDefault(); },
                 [&] {
                   if (hide && IsWindow(window))
                     SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_VISIBLE);
                 });
      if (hide && IsWindow(window)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      RefreshMDIFrame(true);
      return;
    }
    default:
      reply.CallDefault();
      if (form_->HandleAllocated() && IsZoomed(window) && FormsSession().MDIFrameProvider() != nullptr &&
          FormsSession().MDIFrameProvider()->form_->HandleAllocated()) {
        MarkFrameMenuLine(*FormsSession().MDIFrameProvider());
        SendMessageW(FormsSession().MDIFrameProvider()->form_->Handle(), WM_NCPAINT, 1, 0);
      }
      return;
  }
}

// ---- the helper form of the menu loop ----

void TsSkinProvider::ShowMDIIcons() {
  if (!form_->HandleAllocated()) return;
  if (!mdiIcons_) {
    mdiIcons_.reset(New<TForm>(nullptr));
    mdiIcons_->SetName("skMDIIcons");
    mdiIcons_->SetTag(kHelperFormTag);
    mdiIcons_->SetBorderStyle(bsNone);
    mdiIcons_->OnPaint = [this](TObject*) { CopyMenuLineEnd(mdiIcons_.get()); };
    mdiIconsProc_ = mdiIcons_->WindowProc();
    mdiIcons_->SetWindowProc(TWndMethod(this, &TsSkinProvider::MDIIconsWndProc));
  }
  RECT r{};
  GetWindowRect(form_->Handle(), &r);
  const Integer f = SysBorderWidth();
  SetWindowPos(mdiIcons_->Handle(), HWND_TOP, r.right - f - kMenuLineEndWidth, r.top + f + CaptionHeight(true),
               kMenuLineEndWidth, MenuLineEndHeight(), SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
}

void TsSkinProvider::MDIIconsWndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;  // OnPaint covers it all
    return;
  }
  mdiIconsProc_(message);
}

HWND TsSkinProvider::MDIIconsHandle() const {
  return mdiIcons_ && mdiIcons_->HandleAllocated() ? mdiIcons_->Handle() : nullptr;
}

// The piece is the one under the helper form: the menu line's last 60 pixels inside the frame, below
// the title, in the picture's coordinates.
void TsSkinProvider::CopyMenuLineEnd(TCustomForm* form) {
  if (form == nullptr || !painter_->HasPicture() || form_ == nullptr) return;
  const TskFrameInput frame = FrameInput();
  const Integer x = FrameCacheWidth(frame) - FrameSysBorderWidth(frame, true) - frame.Shadow.Right - kMenuLineEndWidth;
  const Integer y = FrameTitleBottom(frame);
  painter_->CopyTo(form->Canvas().Handle(), TRect{x, y, x + kMenuLineEndWidth, y + MenuLineEndHeight()}, TPoint{0, 0});
}

void TsSkinProvider::MDIChildrenArranged() {
  MarkFrameChanged();
  title_.ChildrenArranged();
}

/*
 * Gives a control its own Win32 window and runs that window's messages. The window is made lazily
 * on the first Handle() call, after its parent's. The new window is tied to its control through a
 * window property; a thread-local pending pointer, taken by a CBT hook or by the first message,
 * binds it before that property is set. Every message goes StdWndProc, then MainWndProc, then
 * DeliverMessage, then WndProc, and anything unhandled reaches DefaultHandler and the class's
 * original procedure. The control also keeps its children (controls_, tabList_), aligns them, and
 * paints its windowless children onto its own DC. It turns keyboard messages into key events,
 * shortcuts and dialog keys, and passes notifications from child windows back to their controls.
 */
#include "vcl/gui/WinControl.h"

#include <windowsx.h>

#include <algorithm>

#include "vcl/gui/Application.h"
#include "vcl/gui/DeferredErase.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/PopupMenuBase.h"
#include "vcl/gui/Screen.h"
#include "vcl/gui/ScrollLoopEnd.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/TextConv.h"

// IsControlMouseMsg uses this while this window holds the mouse capture, to pick the child that
// gets the mouse message.
TControl* GetCaptureControlOf(TWinControl* parent);  // Control.cpp

namespace {

// The window property that leads from a window to its control.
const wchar_t kControlProp[] = L"QuillnoteControl";

// The control whose CreateWindowEx is running on this thread; its window binds to it at the first
// message the window receives.
thread_local TWinControl* tCreating = nullptr;

// Reinterprets the string's UTF-16 units as wchar_t, which is also a UTF-16 unit on Windows.
const wchar_t* Wide(const WideString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }


// A child that is not a TWinControl has no window of its own: this control draws it on its own DC
// and passes it mouse messages.
bool IsWindowed(const TControl* c) { return dynamic_cast<const TWinControl*>(c) != nullptr; }

// Alignment order among controls of the same alignment: by position, so that a control keeps its
// place relative to its neighbours.
bool InsertBefore(const TControl* c1, const TControl* c2, TAlign align) {
  // Top and left compare leading edges; bottom and right compare trailing edges with >=, so the
  // control nearest the bottom or right edge is placed first. Example for alBottom: c1 ends at 300
  // and c2 at 280, so c1 goes before c2 and takes the lowest slot. On a tie, top and left keep
  // list order, while bottom and right put the later control first.
  switch (align) {
    case alTop: return c1->Top() < c2->Top();
    case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft: return c1->Left() < c2->Left();
    case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default: return false;
  }
}

}  // namespace

// Windows of other processes give null, because the stored pointer only means something in this
// address space; a window without the property also gives null.
TWinControl* FindControl(HWND window) {
  if (window == nullptr) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != GetCurrentProcessId()) return nullptr;
  return static_cast<TWinControl*>(GetPropW(window, kControlProp));
}

// Non-null only while CreateWindowHandle is running and before the hook or a first message has
// taken the control.
TWinControl* ControlBeingCreated() { return tCreating; }

// ---- construction and destruction ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(std::make_unique<TBrush>()) {
  // The brush follows Color() from the start, and CM_COLORCHANGED keeps it in step; it fills the
  // background on WM_ERASEBKGND and is returned for reflected CTLCOLOR messages.
  brush_->SetColor(Color());
}

// Runs while the object is still complete, so the virtual calls that freeing the children and
// destroying the window cause still reach derived overrides. Children go before the window.
void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  FreeChildren();
  DestroyHandle();
}

TWinControl::~TWinControl() {
  // Only for a control not freed with `delete`: the window is cut off from this (no longer complete)
  // object before it is destroyed.
  try {
    // A destructor must not throw, so any failure from the form's defocus is swallowed.
    RemoveFocus(true);
  } catch (...) {
  }
  // The window is unbound before DestroyWindow. Its destruction messages then find no property and
  // no pending control, so StdWndProc hands them to DefWindowProcW instead of this half-destroyed
  // object.
  if (handle_ != nullptr) {
    HWND window = handle_;
    Unbind();
    DestroyWindow(window);
  }
  FreeChildren();
}

// Deletes from the back. Each child is expected to take itself off controls_ while it is
// destroyed; the pop is for one that did not, so it is not deleted twice and the loop ends.
// Example: [a, b] becomes [a] after b, then [] after a.
void TWinControl::FreeChildren() noexcept {
  // Children go with their parent (whoever owns them hears through the component protocol).
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    delete child;
    if (!controls_.empty() && controls_.back() == child) controls_.pop_back();  // could not leave
  }
}

// ---- the window ----

void TWinControl::Bind(HWND window) {
  // The property holds this pointer; FindControl and StdWndProc read it back from the window.
  handle_ = window;
  SetPropW(window, kControlProp, this);
}

void TWinControl::Unbind() noexcept {
  if (handle_ != nullptr) RemovePropW(handle_, kControlProp);
  handle_ = nullptr;
  // Without a window nothing is shown, so a later UpdateShowing sees a change and shows the new
  // window.
  showing_ = false;
}

LRESULT CALLBACK TWinControl::StdWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null result means the window is not bound yet, or has been unbound.
  auto* control = static_cast<TWinControl*>(GetPropW(window, kControlProp));
  if (control == nullptr) {
    // No bound control and none being created: default processing only.
    if (tCreating == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
    // Reached when the CBT hook did not bind the window, for example because it could not be
    // installed. The first message then binds it, and the pending pointer is cleared so later
    // windows are not bound to this control.
    control = tCreating;
    tCreating = nullptr;
    control->Bind(window);
  }
  const LRESULT result = control->MainWndProc(msg, wParam, lParam);
  // WM_NCDESTROY is the window's last message. Cached DCs are freed, and the control is unbound
  // only if it still holds this window; a control already unbound or given a new window is left
  // alone.
  if (msg == WM_NCDESTROY) {
    TControlCanvas::FreeDeviceContexts(window);
    if (control->handle_ == window) control->Unbind();
  }
  return result;
}

// Exceptions must not pass through the window procedure into system code. They go to
// Application->HandleException, and the message returns whatever Result held, 0 unless a handler
// set it before throwing.
LRESULT TWinControl::MainWndProc(UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  TMessage m{msg, wParam, lParam, 0};
  try {
    DeliverMessage(m);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(this);
  }
  return m.Result;
}

// Binds the window being created to its control as soon as Windows announces it (HCBT_CREATEWND,
// before its first message), so that CBT hooks further down the chain (installed earlier, such as a
// skin library's) already find the control and its handle.
LRESULT CALLBACK TWinControl::CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  // For HCBT_CREATEWND, wParam is the new window. The pending control is taken once, so windows
  // created later on this thread during the same creation are not bound to it.
  if (code == HCBT_CREATEWND && tCreating != nullptr) {
    TWinControl* control = tCreating;
    tCreating = nullptr;
    control->Bind(reinterpret_cast<HWND>(wParam));
  }
  // Every code is passed on, so the other hooks in the chain still see all events.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Any read on a control without a window creates that window, and CreateWnd creates its parent's
// first.
HWND TWinControl::Handle() {
  // A window under creation answers what it has (bound at HCBT_CREATEWND); it is never made twice.
  if (handle_ == nullptr && !ControlState().Contains(csCreating)) CreateHandle();
  return handle_;
}

// The defaults that overrides extend. The class gets DefWindowProcW here; CreateWnd registers
// StdWndProc in its place and keeps this procedure as defWndProc_ for unhandled messages.
void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Cp1250ToUtf16(StoredText());
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle().Contains(csAcceptsControls)) {
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (tabStop_) params.Style |= WS_TABSTOP;
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  // The parent control's window when it exists, else a window given through SetParentWindow. On
  // the CreateWnd path the parent's window already exists; ClientRect and ClientOrigin also call
  // this without one.
  params.WndParent = Parent() != nullptr && Parent()->HandleAllocated() ? Parent()->handle_ : parentWindow_;
  params.WindowClass = WNDCLASSEXW{};
  params.WindowClass.cbSize = sizeof(WNDCLASSEXW);
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  params.WindowClass.lpfnWndProc = DefWindowProcW;
  params.WindowClass.hInstance = GetModuleHandleW(nullptr);
  params.WindowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The class name comes from ClassName(), so each control class registers its own window class.
  const WideString name = Cp1250ToUtf16(ClassName());
  params.WinClassName.assign(name.begin(), name.end());
}

// Copies an existing class into params, procedure included, so that procedure becomes defWndProc_
// and still handles everything WndProc passes on.
void TWinControl::CreateSubClass(TCreateParams& params, const wchar_t* baseClass) {
  const HINSTANCE instance = params.WindowClass.hInstance;
  WNDCLASSEXW base{};
  base.cbSize = sizeof(base);
  // System classes are searched first (null instance), then the module's own.
  if (!GetClassInfoExW(nullptr, baseClass, &base) && !GetClassInfoExW(instance, baseClass, &base)) {
    throw EInvalidOperation(Format("Window class %s is not available", {Utf16ToCp1250(reinterpret_cast<const char16_t*>(baseClass))}));
  }
  base.hInstance = instance;
  // Drops the class and parent DC styles and CS_GLOBALCLASS, so windows get ordinary DCs and the
  // copy stays local to the module. Adds full redraw on resize.
  base.style = (base.style & ~(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS)) | CS_VREDRAW | CS_HREDRAW;
  // Name and menu are cleared; CreateWnd registers the copy under WinClassName.
  base.lpszClassName = nullptr;
  base.lpszMenuName = nullptr;
  params.WindowClass = base;
}

void TWinControl::CreateWnd() {
  // The parent's window must exist before CreateParams can take it as WndParent.
  if (Parent() != nullptr) Parent()->HandleNeeded();
  TCreateParams params;
  CreateParams(params);
  // A child window cannot be made without a parent window.
  if (params.WndParent == nullptr && (params.Style & WS_CHILD) != 0)
    throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  defWndProc_ = params.WindowClass.lpfnWndProc;
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof(registered);
  const HINSTANCE instance = params.WindowClass.hInstance;
  // The class is registered once per name and instance. A class already registered under the name
  // with another procedure is unregistered and registered again with StdWndProc, so every window
  // of the class reaches the control.
  const bool known = GetClassInfoExW(instance, params.WinClassName.c_str(), &registered) != 0;
  if (!known || registered.lpfnWndProc != &TWinControl::StdWndProc) {
    if (known) UnregisterClassW(params.WinClassName.c_str(), instance);
    WNDCLASSEXW wc = params.WindowClass;
    wc.lpfnWndProc = &TWinControl::StdWndProc;
    wc.lpszClassName = params.WinClassName.c_str();
    if (RegisterClassExW(&wc) == 0) os::RaiseLastOSError();
  }
  CreateWindowHandle(params);
  if (handle_ == nullptr) os::RaiseLastOSError();
  // The font goes to the window itself (system controls draw their text with it).
  TMessage setFont{WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0, 0};
  DefaultHandler(setFont);
  AfterCreateWnd();
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  // Saved so a window created inside another window's creation messages can give the outer pending
  // control back.
  TWinControl* outer = tCreating;
  tCreating = this;
  TControlState state = ControlState();
  // csCreating makes Handle() return the handle bound so far instead of starting a second
  // creation.
  SetControlState(state.Include(csCreating));
  // The hook is for this thread only and lives only for the one CreateWindowExW call.
  HHOOK hook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
  HWND window = NewWindow(params);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  // If no hook call or message took this control, for example because creation failed first, the
  // pending pointer goes back to the outer one.
  if (tCreating == this) tCreating = outer;
  state = ControlState();
  SetControlState(state.Exclude(csCreating));
  // The hook may have bound a window that its creation messages then refused; Unbind drops that
  // handle.
  if (window == nullptr) {
    Unbind();  // bound by the hook, then refused by the window's creation messages
  } else if (handle_ == nullptr) {
    Bind(window);
  }
}

HWND TWinControl::NewWindow(const TCreateParams& params) {
  // No lpParam is passed: binding relies on the thread-local pending control, not on creation
  // data.
  return CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), Wide(params.Caption), params.Style, params.X,
                         params.Y, params.Width, params.Height, params.WndParent, nullptr, params.WindowClass.hInstance,
                         nullptr);
}

void TWinControl::CreateHandle() {
  if (handle_ != nullptr) return;
  CreateWnd();
  // Later siblings lie above earlier ones. The window is placed just below the first later sibling
  // that has a window, or on top if there is none. Example: in [A, B, C] with only C created, B
  // goes directly below C.
  if (Parent() != nullptr) {
    // Windows stack in the order of the parent's control list (last on top).
    HWND insertAfter = HWND_TOP;
    const auto& siblings = Parent()->controls_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    for (++it; it != siblings.end(); ++it) {
      auto* w = dynamic_cast<TWinControl*>(*it);
      if (w != nullptr && w->handle_ != nullptr) {
        insertAfter = w->handle_;
        break;
      }
    }
    SetWindowPos(handle_, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

AnsiString TWinControl::GetText() const {
  // Without a window, the stored text is the text.
  if (handle_ == nullptr) return TControl::GetText();
  const int length = GetWindowTextLengthW(handle_);
  if (length <= 0) return AnsiString();
  // One extra unit for the terminator. The string is then cut to the count GetWindowTextW reports,
  // which excludes the terminator.
  std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(handle_, reinterpret_cast<wchar_t*>(buffer.data()), length + 1);
  buffer.resize(static_cast<std::size_t>(std::max(got, 0)));
  // Characters that Windows-1250 cannot hold do not survive this conversion.
  return Utf16ToCp1250(buffer);
}

void TWinControl::SetTextValue(const AnsiString& value) {
  // The text is always stored, so it survives the window being destroyed and made again.
  SetStoredText(value);
  if (handle_ != nullptr) {
    const WideString w = Cp1250ToUtf16(value);
    SetWindowTextW(handle_, Wide(w));
  }
}

void TWinControl::DestroyWnd() {
  // Saves the window's current text, which the user may have edited, so the next CreateParams can
  // give it as the caption.
  SetStoredText(GetText());
  TControlState state = ControlState();
  SetControlState(state.Include(csDestroyingHandle));
  HWND window = handle_;
  // Cached DCs are freed before the window they belong to goes.
  TControlCanvas::FreeDeviceContexts(window);
  DestroyWindow(window);
  if (handle_ == window) Unbind();  // a window whose procedure was taken over and not given back
  state = ControlState();
  SetControlState(state.Exclude(csDestroyingHandle));
}

void TWinControl::DestroyHandle() {
  // The children are walked on a copy because destroying windows can change controls_. Descendants
  // are destroyed depth first, before this window.
  if (handle_ == nullptr) return;
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  // Does nothing without a window. The CM_RECREATEWND handler destroys the window, lets
  // UpdateControlState make it again, and gives back the focus.
  if (handle_ != nullptr) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::SetParentWindow(HWND value) {
  // Only a control without a parent control uses a foreign parent window. Destroying first makes
  // the next creation use the new parent, and UpdateControlState creates and shows it again when a
  // non-null parentWindow_ makes this a root.
  if (Parent() != nullptr || value == parentWindow_) return;
  DestroyHandle();
  parentWindow_ = value;
  UpdateControlState();
}

// ---- showing ----

bool TWinControl::Showing() const {
  // Showing only if this window and every ancestor show.
  return showing_ && (Parent() == nullptr || Parent()->Showing());
}

void TWinControl::UpdateShowing() {
  // Controls still being read stay hidden even when Visible.
  const bool show = Visible() && !ControlState().Contains(csReadingState);
  if (show) {
    // Children get their windows and showing state before this window's own showing state changes.
    if (handle_ == nullptr) CreateHandle();
    for (TControl* c : std::vector<TControl*>(controls_))
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
  }
  // The flag is set before CM_SHOWINGCHANGED and restored if the handler throws, so it keeps
  // matching the window's real state.
  if (handle_ != nullptr && showing_ != show) {
    showing_ = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      showing_ = !show;
      throw;
    }
  }
}

void TWinControl::UpdateControlState() {
  // Stops at the first ancestor that is not showing; that ancestor's UpdateShowing walks down here
  // later. Only a form, or a root with a foreign parent window, can start showing.
  TWinControl* top = this;
  while (top->Parent() != nullptr) {
    top = top->Parent();
    if (!top->showing_) return;
  }
  if (dynamic_cast<TCustomForm*>(top) != nullptr || top->parentWindow_ != nullptr) UpdateShowing();
}

// ---- children ----

TControl* TWinControl::Controls(int index) const {
  // Bad indexes throw instead of reading past the vector.
  if (index < 0 || index >= ControlCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return controls_[static_cast<std::size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
  // Null, or a child already here, changes nothing.
  if (control == nullptr || control->parent_ == this) return;
  // Listeners hear CM_CONTROLLISTCHANGING before the lists change and CM_CONTROLLISTCHANGE after.
  // A windowed child joins the end of the tab order.
  Perform(CM_CONTROLLISTCHANGING, reinterpret_cast<WPARAM>(control), 1);
  control->parent_ = this;
  controls_.push_back(control);
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (windowed != nullptr) tabList_.push_back(windowed);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
  // The child takes up the parent's color, font and hint settings before it is shown or aligned.
  control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  control->Perform(CM_PARENTFONTCHANGED, 0, 0);
  control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  if (windowed != nullptr) {
    windowed->UpdateControlState();
  } else if (handle_ != nullptr) {
    // A graphic child is drawn on this window, so its area must be painted again.
    control->Invalidate();
  }
  AlignControl(control);
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  // Both list notifications go out while the child is still in the list.
  Perform(CM_CONTROLLISTCHANGING, reinterpret_cast<WPARAM>(control), 0);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    // A windowed child loses focus and its window, with any descendants' windows, before it
    // leaves.
    windowed->RemoveFocus(true);
    windowed->DestroyHandle();
  } else if (handle_ != nullptr) {
    // The area of a graphic child is invalidated while it is still listed.
    control->InvalidateControl(control->Visible(), false);
  }
  // Looked up again, because the handlers above may have changed controls_.
  controls_.erase(std::find(controls_.begin(), controls_.end(), control));
  std::erase_if(tabList_, [control](TWinControl* w) { return static_cast<TControl*>(w) == control; });
  control->parent_ = nullptr;
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
  // The remaining children close up the space that was left.
  Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  while (control != nullptr && control != this) control = control->Parent();
  return control != nullptr;
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) const {
  // Searched from the last child, which is drawn on top. p is in this control's client
  // coordinates, as are the children's bounds.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (IsWindowed(c) && !allowWinControls) continue;
    if (!c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
    if (c->BoundsRect().Contains(p)) return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& message) {
  // Works on a copy, skips children that earlier handlers removed, and stops at the first child
  // that sets a nonzero Result.
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
    c->DeliverMessage(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  // The combined Result is discarded.
  TMessage m{msg, 0, 0, 0};
  Broadcast(m);
}

// ---- alignment ----

void TWinControl::EnableAlign() {
  // Counts down to zero and no further; a realign deferred while the count was nonzero runs once
  // it reaches zero.
  if (alignDisabled_ > 0) --alignDisabled_;
  if (alignDisabled_ == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
  // No alignment while the control is being destroyed.
  if (ComponentState().Contains(csDestroying)) return;
  TControlState state = ControlState();
  // Deferred: the flag makes EnableAlign or Loaded's Realign run it later.
  if (alignDisabled_ > 0 || ComponentState().Contains(csLoading)) {
    SetControlState(state.Include(csAlignmentNeeded));
    return;
  }
  // Moving children makes them ask for alignment again. With the count raised, those nested
  // requests only set csAlignmentNeeded, and that flag is cleared when this pass ends, so there is
  // no recursion.
  DisableAlign();
  try {
    TRect r = ClientRect();
    AlignControls(control, r);
  } catch (...) {
    state = ControlState();
    SetControlState(state.Exclude(csAlignmentNeeded));
    // Lowered directly rather than through EnableAlign, so the pass does not start again right
    // after it ends.
    --alignDisabled_;
    throw;
  }
  state = ControlState();
  SetControlState(state.Exclude(csAlignmentNeeded));
  --alignDisabled_;
}

void TWinControl::AdjustClientRect(TRect& rect) {
  // Padding shrinks the area that aligned children share.
  rect.Left += padding_.Left();
  rect.Top += padding_.Top();
  rect.Right -= padding_.Right();
  rect.Bottom -= padding_.Bottom();
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  bool any = false;
  for (const TControl* c : controls_) any = any || c->Align() != alNone;
  // With no aligned child, padding is not applied and nothing moves.
  if (!any) return;
  AdjustClientRect(rect);
  // Top and bottom take the full width first, then left and right share the height left between
  // them, and alClient fills the rest. Example: client 400x300, top panel 50 high, left panel 100
  // wide: top at (0,0)-(400,50), left at (0,50)-(100,300), client at (100,50)-(400,300).
  DoAlign(alTop, control, rect);
  DoAlign(alBottom, control, rect);
  DoAlign(alLeft, control, rect);
  DoAlign(alRight, control, rect);
  DoAlign(alClient, control, rect);
}

void TWinControl::DoAlign(TAlign align, TControl* control, TRect& rect) {
  std::vector<TControl*> list;
  // The control that set off the alignment goes first, nearest the edge, whatever its old
  // position.
  if (control != nullptr && control->Align() == align && control->Visible() && control->Parent() == this)
    list.push_back(control);
  for (TControl* c : controls_) {
    if (c == control || c->Align() != align || !c->Visible()) continue;
    std::size_t j = 0;
    while (j < list.size() && !InsertBefore(c, list[j], align)) ++j;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
  }
  for (TControl* c : list) {
    Integer ml = 0, mt = 0, mr = 0, mb = 0;
    if (c->AlignWithMargins()) {
      ml = c->Margins().Left();
      mt = c->Margins().Top();
      mr = c->Margins().Right();
      mb = c->Margins().Bottom();
    }
    Integer newWidth = rect.Width() - ml - mr;
    // Left and right keep their own width, top and bottom their own height. The other side fills
    // the area less margins, and falls back to the control's own size when that would be negative.
    if (newWidth < 0 || align == alLeft || align == alRight) newWidth = c->Width();
    Integer newHeight = rect.Height() - mt - mb;
    if (newHeight < 0 || align == alTop || align == alBottom) newHeight = c->Height();
    Integer newLeft = rect.Left + ml;
    Integer newTop = rect.Top + mt;
    switch (align) {
      case alTop: rect.Top += newHeight + mt + mb; break;
      // Example: rect.Bottom 300, height 40, margins 5 and 5: rect.Bottom becomes 250 and the
      // control's top 255.
      case alBottom:
        rect.Bottom -= newHeight + mt + mb;
        newTop = rect.Bottom + mt;
        break;
      case alLeft: rect.Left += newWidth + ml + mr; break;
      case alRight:
        rect.Right -= newWidth + ml + mr;
        newLeft = rect.Right + ml;
        break;
      default: break;
    }
    c->SetBounds(newLeft, newTop, newWidth, newHeight);
    // A control that did not take the size it was given (its constraints) moves the remaining area.
    if (c->Width() != newWidth || c->Height() != newHeight) {
      switch (align) {
        // Example for alTop: given 50, constraints kept 40, so rect.Top moves back by 10.
        case alTop: rect.Top -= newHeight - c->Height(); break;
        case alBottom: rect.Bottom += newHeight - c->Height(); break;
        case alLeft: rect.Left -= newWidth - c->Width(); break;
        case alRight: rect.Right += newWidth - c->Width(); break;
        default: break;
      }
    }
  }
}

// ---- geometry ----

void TWinControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // Constraints apply first, so the no-change test and the new bounds use the constrained size.
  DoConstrain(width, height);
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  const bool resized = width != Width() || height != Height();
  if (handle_ != nullptr && !IsIconic(handle_)) {
    // The window's WM_WINDOWPOSCHANGED stores the bounds; its WM_SIZE realigns and fires OnResize.
    const UINT erase = TDeferredErase::Active() ? SWP_DEFERERASE : 0;
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | erase);
    if (Left() != left || Top() != top || Width() != width || Height() != height) {
      // The system kept another size (a top-level window's limits): that is the size now.
      UpdateBounds();
    }
  } else {
    // Without a window, or while minimized, the bounds are stored directly and the realign and
    // OnResize that WM_SIZE would bring are done here.
    StoreBounds(left, top, width, height);
    if (resized) {
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
    }
  }
  RequestAlign();
}

void TWinControl::UpdateBounds() {
  // A minimized window's rectangle is not stored as bounds.
  if (handle_ == nullptr || IsIconic(handle_)) return;
  RECT r{};
  GetWindowRect(handle_, &r);
  if ((GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) != 0) {
    HWND parent = GetParent(handle_);
    // A child window's screen rectangle is mapped into its parent's client coordinates, the RECT
    // taken as two points. A top-level window keeps screen coordinates.
    if (parent != nullptr) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  StoreBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

TRect TWinControl::ClientRect() {
  // With a window, the system's client rectangle.
  if (handle_ != nullptr) {
    RECT r{};
    GetClientRect(handle_, &r);
    return FromRECT(r);
  }
  // Without a window, the client size comes from the styles this control would be created with.
  // Frame thickness and any scroll bars are subtracted and the result is clamped at zero. Example:
  // Width 200, a 1-pixel border each side, a vertical bar of 17: width 181.
  TCreateParams params;
  CreateParams(params);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, params.Style & ~WS_VISIBLE, FALSE, params.ExStyle);
  Integer w = Width() - (frame.right - frame.left);
  Integer h = Height() - (frame.bottom - frame.top);
  if (params.Style & WS_VSCROLL) w -= GetSystemMetrics(SM_CXVSCROLL);
  if (params.Style & WS_HSCROLL) h -= GetSystemMetrics(SM_CYHSCROLL);
  return Rect(0, 0, std::max(w, 0), std::max(h, 0));
}

void TWinControl::SetClientSize(Integer width, Integer height) {
  const TRect client = ClientRect();
  // Adds the non-client size to the wanted client size. Example: Width 200, client width 180,
  // wanted 300: new Width 320.
  SetBounds(Left(), Top(), Width() - client.Width() + width, Height() - client.Height() + height);
}

TPoint TWinControl::ClientOrigin() {
  if (handle_ != nullptr) {
    POINT p{0, 0};
    ::ClientToScreen(handle_, &p);
    return FromPOINT(p);
  }
  TCreateParams params;
  CreateParams(params);
  RECT frame{0, 0, 0, 0};
  // Without a window: the parent's client origin plus this control's position plus the frame's
  // left and top thickness. AdjustWindowRectEx makes frame.left negative, hence the subtraction.
  // Example: parent origin 100, Left 10, frame.left -2: 112.
  AdjustWindowRectEx(&frame, params.Style & ~WS_VISIBLE, FALSE, params.ExStyle);
  TPoint origin = Parent() != nullptr ? Parent()->ClientOrigin() : Point(0, 0);
  return Point(origin.X + Left() - frame.left, origin.Y + Top() - frame.top);
}

void TWinControl::SetZOrder(bool topMost) {
  // The control-list order and the window's stacking change together.
  TControl::SetZOrder(topMost);
  if (handle_ != nullptr)
    SetWindowPos(handle_, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::Invalidate() {
  // Erased first unless the control is csOpaque, because an opaque control paints its whole area
  // itself.
  if (handle_ != nullptr) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_ != nullptr) UpdateWindow(handle_);
}

void TWinControl::PaintTo(HDC dc, Integer x, Integer y) {
  if (handle_ == nullptr) return;
  // The viewport offset places the window at (x, y) on dc. Restoring the DC puts dc back as it
  // was.
  const int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, x, y, nullptr);
  SendMessageW(handle_, WM_PRINT, reinterpret_cast<WPARAM>(dc),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  RestoreDC(dc, saved);
}

// ---- focus and tab order ----

bool TWinControl::Focused() const { return handle_ != nullptr && GetFocus() == handle_; }

// Needs a parent form. Every control from this one up to, but not including, the form must be
// visible and enabled.
bool TWinControl::CanFocus() const {
  const TCustomForm* form = GetParentForm(this);
  if (form == nullptr) return false;
  for (const TControl* c = this; c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  // Through the form, so it records the focused control. Without a form, a foreign parent window
  // allows plain system focus, and Handle() makes the window if needed.
  if (TCustomForm* form = GetParentForm(this)) {
    form->FocusControl(this);
  } else if (parentWindow_ != nullptr) {
    ::SetFocus(Handle());
  } else {
    throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  }
}

void TWinControl::RemoveFocus(bool removing) {
  // Without a parent form there is no focus record to change.
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, removing);
}

void TWinControl::SetTabStop(bool value) {
  if (value == tabStop_) return;
  tabStop_ = value;
  // The style is changed in place, so no recreation is needed.
  if (handle_ != nullptr) {
    LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    style = value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(handle_, GWL_STYLE, style);
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

int TWinControl::TabOrder() const {
  // -1 when there is no parent, or this control is not in its tab list.
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The position is clamped into the list after this control is taken out. Example: with 3 others,
  // 10 becomes 3 (last) and -1 becomes 0.
  value = std::clamp(value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  // Pre-order walk: each control comes before its own children. Appends without clearing list.
  for (TWinControl* w : tabList_) {
    list.push_back(w);
    w->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  // When current is not in the list, forward starts from n-1 and backward from 0, so the first
  // step lands on the first or last control.
  int start = it == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  do {
    // Wraps around. Each index is tried at most once, the start index last.
    i = goForward ? (i + 1) % n : (i == 0 ? n - 1 : i - 1);
    TWinControl* c = list[static_cast<std::size_t>(i)];
    // checkParent keeps only direct children of this control.
    if (c != current && c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // Direct children are required only when tab stops are not checked.
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

// ---- keyboard ----

bool TWinControl::FormPreviewsKey(TMessage& m, TDoKey doKey) {
  // A form with KeyPreview gets the key first through the same Do method. The form itself is
  // skipped so it does not call itself.
  TCustomForm* form = GetParentForm(this);
  return form != nullptr && form != this && form->KeyPreview() && (static_cast<TWinControl*>(form)->*doKey)(m);
}

bool TWinControl::DoVirtualKey(TMessage& m, TDoKey doKey, void (TWinControl::*keyEvent)(Word&, TShiftState)) {
  if (FormPreviewsKey(m, doKey)) return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    Word key = static_cast<Word>(m.WParam);
    (this->*keyEvent)(key, KeyDataToShiftState(m.LParam));
    if (key == 0) return true;
    m.WParam = key;
  }
  return false;
}

bool TWinControl::DoKeyDown(TMessage& m) { return DoVirtualKey(m, &TWinControl::DoKeyDown, &TWinControl::KeyDown); }

bool TWinControl::DoKeyUp(TMessage& m) { return DoVirtualKey(m, &TWinControl::DoKeyUp, &TWinControl::KeyUp); }

bool TWinControl::DoKeyPress(TMessage& m) {
  if (FormPreviewsKey(m, &TWinControl::DoKeyPress)) return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    const auto wide = static_cast<char16_t>(m.WParam);
    // ASCII passes through. A nonzero character whose conversion gives 0 has no Windows-1250 form.
    const unsigned char narrow = wide < 0x80 ? static_cast<unsigned char>(wide) : Utf16CharToCp1250(wide);
    // A character that Windows-1250 cannot hold reaches the handler as '?'; unless the handler changes
    // it, the window gets the original character.
    char key = narrow != 0 || wide == 0 ? static_cast<char>(narrow) : '?';
    const char before = key;
    KeyPress(key);
    // 0 swallows the character.
    if (key == 0) return true;
    if (key != before) m.WParam = Cp1250CharToUtf16(static_cast<unsigned char>(key));
  }
  return false;
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

bool TWinControl::IsMenuKey(TMessage& m) {
  // Search order: popup menus from this control up through its parents, then the form's shortcuts,
  // then the application's.
  const TWMKey key{static_cast<Word>(m.WParam), m.LParam};
  for (TControl* c = this; c != nullptr; c = c->Parent()) {
    TPopupMenuBase* menu = c->GetPopupMenu();
    if (menu != nullptr && menu->IsShortCut(key)) return true;
  }
  if (TCustomForm* form = GetParentForm(this); form != nullptr && form->IsShortCut(key)) return true;
  return Application != nullptr && Application->IsShortCut(key);
}

void TWinControl::CNKeyDown(TMessage& m) {
  // Result 1 (key consumed) is set first, so every early return reports the key as used. Only the
  // end sets 0.
  m.Result = 1;
  if (IsMenuKey(m)) return;
  if (Perform(CM_CHILDKEY, m.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
  LRESULT mask = 0;
  switch (m.WParam) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  // Navigation keys become dialog keys only when neither CM_WANTSPECIALKEY nor WM_GETDLGCODE
  // claims them. Example: VK_TAB in a control whose dialog code lacks DLGC_WANTTAB goes to the
  // form as CM_DIALOGKEY.
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, m.WParam, 0) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) return;
  }
  m.Result = 0;
}

void TWinControl::CNSysKeyDown(TMessage& m) {
  m.Result = 1;
  if (IsMenuKey(m)) return;
  if (Perform(CM_CHILDKEY, m.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
  TCustomForm* form = GetParentForm(this);
  // System keys reach the form's dialog key without the want-key test.
  if (form != nullptr && form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) return;
  m.Result = 0;
}

// ---- painting ----

void TWinControl::PaintWindow(HDC dc) {
  // The class's own procedure paints into dc, which is passed in WParam.
  TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  auto it = controls_.begin();
  // Drawing starts from first when given. A first that is not found draws nothing.
  if (first != nullptr) it = std::find(controls_.begin(), controls_.end(), first);
  for (; it != controls_.end(); ++it) {
    TControl* c = *it;
    if (IsWindowed(c) || !c->Visible()) continue;
    const RECT bounds = ToRECT(c->BoundsRect());
    // Children outside the clip region are skipped.
    if (!RectVisible(dc, &bounds)) continue;
    const int saved = SaveDC(dc);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    // Shifts the window origin so the child draws in its own coordinates, and clips it to its
    // size. Example: a child at (10,20) with origin (0,0) gets origin (-10,-20).
    SetWindowOrgEx(dc, origin.x - c->Left(), origin.y - c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintHandler(TMessage& m) {
  PAINTSTRUCT ps{};
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  // A WParam DC, as for WM_PRINTCLIENT, is used as given; only a real paint opens BeginPaint and
  // must close it with EndPaint on both exits.
  const bool own = dc == nullptr;
  if (own) dc = BeginPaint(handle_, &ps);
  try {
    bool graphicChildren = false;
    // Only visible graphic children count here.
    for (const TControl* c : controls_) graphicChildren = graphicChildren || (!IsWindowed(c) && c->Visible());
    if (!graphicChildren) {
      PaintWindow(dc);
    } else {
      const int saved = SaveDC(dc);
      int clip = SIMPLEREGION;
      for (const TControl* c : controls_) {
        // Opaque graphic children are cut from the clip, so the window's own painting does not
        // draw under them. If they cover everything, that painting is skipped.
        if (IsWindowed(c) || !c->Visible() || !c->ControlStyle().Contains(csOpaque)) continue;
        clip = ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
        if (clip == NULLREGION) break;
      }
      if (clip != NULLREGION) PaintWindow(dc);
      RestoreDC(dc, saved);
    }
    PaintControls(dc, nullptr);
  } catch (...) {
    if (own) EndPaint(handle_, &ps);
    throw;
  }
  if (own) EndPaint(handle_, &ps);
}

// ---- messages ----

bool TWinControl::DoControlMsg(HWND child, TMessage& m) {
  // Passes a child window's notification to that child's control as CN_BASE plus the message.
  // Non-controls and this control itself are refused, so the message is not sent back here.
  TWinControl* control = FindControl(child);
  if (control == nullptr || control == this) return false;
  m.Result = control->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
  return true;
}

bool TWinControl::IsControlMouseMsg(TMessage& m) {
  TControl* target = nullptr;
  // While this window holds the capture, the capturing child gets the message wherever the pointer
  // is. Wheel messages carry screen coordinates, so they are not hit-tested.
  if (GetCapture() == handle_ && handle_ != nullptr) {
    target = GetCaptureControlOf(this);
  } else if (m.Msg != WM_MOUSEWHEEL) {
    target = ControlAtPos(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)), false);
  }
  if (target == nullptr) return false;
  // Coordinates become local to the target, each packed as 16 bits. Example: x 50, target Left 30:
  // 20.
  const LPARAM local =
      MAKELPARAM(static_cast<WORD>(GET_X_LPARAM(m.LParam) - target->Left()),
                 static_cast<WORD>(GET_Y_LPARAM(m.LParam) - target->Top()));
  m.Result = target->Perform(m.Msg, m.WParam, local);
  return true;
}

void TWinControl::HandleSetCursor(TMessage& m) {
  // A screen-wide cursor overrides every window.
  if (Screen != nullptr && Screen->Cursor() != crDefault) {
    ::SetCursor(Screen->Cursors(Screen->Cursor()));
    m.Result = 1;
    return;
  }
  // Only the client area of this window itself; a child window answers for its own. A graphic
  // child's own cursor wins over this control's.
  if (LOWORD(m.LParam) == HTCLIENT && reinterpret_cast<HWND>(m.WParam) == handle_) {
    TCursor cursor = Cursor();
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(handle_, &p);
    if (TControl* child = ControlAtPos(FromPOINT(p), false); child != nullptr && child->Cursor() != crDefault)
      cursor = child->Cursor();
    if (cursor != crDefault && Screen != nullptr) {
      ::SetCursor(Screen->Cursors(cursor));
      m.Result = 1;
      return;
    }
  }
  DefaultHandler(m);
}

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // A form that refuses the focus change drops the message.
      if (form != nullptr && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // Focus loss during csFocusing is not processed.
      if (ControlState().Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST:
      TControl::WndProc(m);
      // A transparent hit over a graphic child becomes client, so this window gets the mouse
      // message and passes it on.
      if (m.Result == HTTRANSPARENT &&
          ControlAtPos(ScreenToClient(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam))), false) != nullptr)
        m.Result = HTCLIENT;
      return;
    default:
      // Mouse messages for a graphic child go to it and stop here.
      if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && IsControlMouseMsg(m)) return;
      break;
  }

  switch (m.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // WM_PRINTCLIENT is painted like WM_PAINT into the DC it brings.
      TMessage paint{WM_PAINT, m.WParam, 0, 0};
      bool graphicChildren = false;
      // Here any graphic child counts, even a hidden one.
      for (const TControl* c : controls_) graphicChildren = graphicChildren || !IsWindowed(c);
      if (!ControlState().Contains(csCustomPaint) && !graphicChildren) {
        DefaultHandler(m);
      } else {
        PaintHandler(paint);
      }
      return;
    }
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(handle_, &r);
      FillRect(reinterpret_cast<HDC>(m.WParam), &r, brush_->Handle());
      // 1 tells the system the background is erased.
      m.Result = 1;
      return;
    }
    case WM_WINDOWPOSCHANGED:
      // Bounds are stored from the window after every move or size change.
      UpdateBounds();
      DefaultHandler(m);
      return;
    case WM_SIZE:
      UpdateBounds();
      DefaultHandler(m);
      // Realigns children for the new client size; OnResize is held back while loading.
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
      return;
    case WM_COMMAND:
      // Commands from child windows go to their controls; menu and accelerator commands have no
      // LParam.
      if (m.LParam != 0 && DoControlMsg(reinterpret_cast<HWND>(m.LParam), m)) return;
      break;
    case WM_NOTIFY:
      if (m.LParam != 0 && DoControlMsg(reinterpret_cast<NMHDR*>(m.LParam)->hwndFrom, m)) return;
      break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // LParam is the child window being colored; the child's control picks the colors.
      if (DoControlMsg(reinterpret_cast<HWND>(m.LParam), m)) return;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Bar controls get theirs reflected. When the window's own bar ends its scroll loop, the
      // message is handled, then the bars of the other windows under the same top-level window are
      // drawn again.
      if (m.LParam != 0 && DoControlMsg(reinterpret_cast<HWND>(m.LParam), m)) return;
      if (EndsOwnScrollLoop(m.Msg, m.WParam, m.LParam)) {
        TControl::WndProc(m);
        RedrawOtherScrollBars(Handle());
        return;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam);
      // For ODT_MENU, hwndItem is not a window.
      if (item != nullptr && item->CtlType != ODT_MENU && DoControlMsg(item->hwndItem, m)) return;
      break;
    }
    case WM_SETCURSOR:
      HandleSetCursor(m);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!DoKeyDown(m)) DefaultHandler(m);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(m)) DefaultHandler(m);
      return;
    case WM_CHAR:
      if (!DoKeyPress(m)) DefaultHandler(m);
      return;
    case WM_CONTEXTMENU:
      // An LParam of -1 means the menu came from the keyboard with no position. Otherwise the
      // graphic child under the point is offered the message first.
      if (m.Result == 0 && m.LParam != -1) {
        const TPoint p = ScreenToClient(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
        if (TControl* child = ControlAtPos(p, false)) m.Result = child->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
        if (m.Result != 0) return;
      }
      break;
    case WM_MOUSELEAVE:
      if (Application != nullptr) {
        TControl* inside = Application->MouseControl();
        // The mouse left this window, so the application forgets this control or a graphic child
        // of it as the control under the mouse.
        if (inside == this || (inside != nullptr && inside->Parent() == this && !IsWindowed(inside)))
          Application->SetMouseControl(nullptr);
      }
      DefaultHandler(m);
      return;
    case CN_KEYDOWN:
      CNKeyDown(m);
      return;
    case CN_SYSKEYDOWN:
      CNSysKeyDown(m);
      return;
    case CN_CHAR:
    case CN_SYSCHAR:
    case CN_KEYUP:
      // 0 lets the character or key-up go on to normal processing.
      m.Result = 0;
      return;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      // A child control colors itself from its own font and color; the brush handle is the answer
      // the system expects.
      SetTextColor(dc, ColorToRGB(Font().Color()));
      SetBkColor(dc, ColorToRGB(Color()));
      m.Result = reinterpret_cast<LRESULT>(brush_->Handle());
      return;
    }
    case CM_CHILDKEY:
      // Passed up the parent chain; the root answers 0, so the key is not taken.
      m.Result = Parent() != nullptr ? Parent()->Perform(CM_CHILDKEY, m.WParam, m.LParam) : 0;
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
      // Children answer in turn; the first nonzero Result ends it.
      Broadcast(m);
      return;
    case CM_VISIBLECHANGED:
      // A hidden child loses focus before its window is hidden.
      if (!Visible() && Parent() != nullptr) RemoveFocus(false);
      UpdateControlState();
      return;
    case CM_SHOWINGCHANGED:
      // Only reached with a window, since UpdateShowing sends it only then.
      SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                       (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
      return;
    case CM_ENABLEDCHANGED:
      // A disabled child loses focus before its window is disabled.
      if (!Enabled() && Parent() != nullptr) RemoveFocus(false);
      if (handle_ != nullptr) EnableWindow(handle_, Enabled());
      return;
    case CM_COLORCHANGED:
      // The brush is updated before painting, and children that follow the parent color are told.
      brush_->SetColor(Color());
      Invalidate();
      NotifyControls(CM_PARENTCOLORCHANGED);
      return;
    case CM_FONTCHANGED:
      // The window's font is replaced, and then the children are told.
      if (handle_ != nullptr) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0);
      NotifyControls(CM_PARENTFONTCHANGED);
      Invalidate();
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_RECREATEWND: {
      // Checked before destroying, because Focused() needs the old window.
      const bool wasFocused = Focused();
      DestroyHandle();
      UpdateControlState();
      // Focus goes back only if a new window was made.
      if (wasFocused && handle_ != nullptr) ::SetFocus(handle_);
      return;
    }
    case CM_ENTER:
      if (OnEnter) OnEnter(this);
      return;
    case CM_EXIT:
      if (OnExit) OnExit(this);
      return;
    default:
      break;
  }
  // Anything not answered here goes on to TControl.
  TControl::WndProc(m);
}

void TWinControl::DefaultHandler(TMessage& m) {
  // With no window, TControl's default is used.
  if (handle_ == nullptr) {
    TControl::DefaultHandler(m);
    return;
  }
  if (m.Msg >= CM_BASE && m.Msg <= 0xBFFF) {
    // The layer's own notifications and reflected messages mean nothing to the system procedure.
    m.Result = 0;
    return;
  }
  // defWndProc_ is null only before CreateWnd has run; DefWindowProcW then stands in.
  m.Result = CallWindowProcW(defWndProc_ != nullptr ? defWndProc_ : DefWindowProcW, handle_, m.Msg, m.WParam, m.LParam);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Alignment deferred while loading runs now.
  Realign();
}

// The window adapters a form's skin provider works with, as the forms floor sees them: the control
// adapter that skins the form's child controls, the adapter that draws the form's client scroll bars,
// and the windows and foreign dialogs the adapters' hook takes over. They live a floor above (skin/adapters), which
// hands in their maker when the skin starts (RegisterProviderAdapters, skin/adapters/skProviderAdapters.h);
// a provider that needs one before that raises instead of leaving its form half skinned.
#pragma once
#include <functional>
#include <memory>
#include "vcl/gui/Messages.h"
#include "vcl/gui/Win.h"
#include "vcl/rtl/SysTypes.h"
#include "vcl/rtl/Types.h"

class TComponent;
class TControl;
class TObject;
class TWinControl;
class TsCommonData;
class TsSkinManager;
class TsSkinProvider;

// Asked before a control is taken: it may veto it (canBeAdded false) or give it a section.
using TAddItemEvent = std::function<void(TObject* sender, TComponent* item, bool& canBeAdded, AnsiString& skinSection)>;

// A window adapter held by a lower floor: it says whether it has let go of its window and is freed
// through Release, never deleted from outside (it may be running a message of its window).
class IskWindowAdapter {
 public:
  // The adapter has let go of its window (it was detached, or its window is gone).
  virtual bool Detached() const = 0;
  // Frees the adapter now, or after its outermost call when it is running.
  virtual void Release() = 0;

 protected:
  ~IskWindowAdapter() = default;
};

// Frees the adapter (see Release) and sets the variable to nil; nothing for nil.
inline void ReleaseWindowAdapter(IskWindowAdapter*& adapter) {
  IskWindowAdapter* object = adapter;
  adapter = nullptr;
  if (object != nullptr) object->Release();
}

// The skinned scroll bars an adapter draws over a window's client area.
class IskClientScrollBars {
 public:
  // The rectangle of a bar (0 horizontal, 1 vertical), screen based; false for another kind.
  virtual bool BarRect(Integer kind, TRect& rect) const = 0;
  // Reads the window's ranges and positions again; with repaint the bars are drawn at once.
  virtual void UpdateScrollInfo(bool repaint) = 0;

 protected:
  ~IskClientScrollBars() = default;
};

// The control adapter of a skinned form: one window adapter for each child control whose class the
// skin manager lists. A provider owns at most one, while its form is skinned.
class IskControlAdapter {
 public:
  virtual ~IskControlAdapter() = default;
  // Whether the control would get an adapter (or, for a form or a label, be skinned) by the walk.
  virtual bool IsAdaptable(TControl* control) = 0;
  // A control inserted at run time.
  virtual void AddNewControl(TWinControl* control) = 0;
  // Adapts root's components and controls and those of its windowed children (root nil: the form).
  virtual void AdaptControls(TWinControl* root = nullptr) = 0;
  // The message to the window of every adapted control that still has its window adapter and a parent.
  virtual void BroadcastMessage(const TMessage& message) = 0;
};

// What a provider asks of the window adapters' floor.
class IskProviderAdapters {
 public:
  virtual ~IskProviderAdapters() = default;
  // The control adapter of the provider's form; it adapts nothing until asked.
  virtual std::unique_ptr<IskControlAdapter> MakeControlAdapter(TsSkinProvider* provider) = 0;
  // Takes the form's window over to draw its client scroll bars, borrowing the provider's skin state.
  virtual IskWindowAdapter* MakeClientScrollAdapter(HWND window, TsSkinManager* manager, TsCommonData* data) = 0;
  // The system's flat scroll bars on the window: on where the skin leaves the bars to the system, off
  // where an adapter draws them (the flat bars would paint over the adapter's). Nothing where the system
  // has none.
  virtual void UseFlatScrollBars(HWND window, bool use) = 0;
  // Skins a top-level window as the hook does when it sees one made or activated; false when it was
  // left as it is (skinned already, no active default manager, a class the hook does not take).
  virtual bool SkinTopLevelWindow(HWND window) = 0;
  // The foreign dialogs the adapters' hook took over paint themselves again now.
  virtual void RepaintHookedDialogs() = 0;
};

// Installs the adapters' floor and returns the one in place before (nil removes it).
IskProviderAdapters* SetProviderAdapters(IskProviderAdapters* adapters) noexcept;
// The registered adapters' floor; raises when none is registered.
IskProviderAdapters& ProviderAdapters();

/*
 * Supplies the skinned forms with the window adapters through one static object. It makes a
 * control adapter for a provider and a scroll-bar adapter for a client window, and turns flat
 * scroll bars on or off. It skins top-level windows through the hook's SkinTopLevelWindow and
 * repaints every dialog the hook took over.
 */
#include "skin/adapters/skProviderAdapters.h"

#include "skin/adapters/sCtrlAdapter.h"
#include "skin/adapters/skDials.h"
#include "skin/adapters/skSBScrollWnd.h"
#include "skin/forms/sProviderAdapters.h"
#include "skin/manager/sMessages.h"

namespace {

class TskProviderAdapters final : public IskProviderAdapters {
 public:
  std::unique_ptr<IskControlAdapter> MakeControlAdapter(TsSkinProvider* provider) override {
    return std::make_unique<TskCtrlAdapter>(provider);
  }

  IskWindowAdapter* MakeClientScrollAdapter(HWND window, TsSkinManager* manager, TsCommonData* data) override {
    return New<TskScrollWnd>(window, true, AnsiString(), manager, data);
  }

  void UseFlatScrollBars(HWND window, bool use) override {
    // When the flat scroll-bar routine is not loaded (nil), the window is left as it is.
    TFlatSB flat = use ? InitializeFlatSBProc : UninitializeFlatSBProc;
    if (flat != nullptr) flat(window);
  }

  bool SkinTopLevelWindow(HWND window) override { return ::SkinTopLevelWindow(window); }

  void RepaintHookedDialogs() override {
    // Nil entries and form-mode providers are skipped. SendMessageW is synchronous, so each dialog
    // has repainted before the loop goes on.
    for (TskHookedWindow* hooked : ProviderList())
      if (auto* provider = dynamic_cast<TskProvider*>(hooked); provider != nullptr && provider->DialogHandle != nullptr)
        SendMessageW(provider->DialogHandle, SkinCommandMessage, SkinCommandWParam(scRepaintNow), 0);
  }
};

}  // namespace

void RegisterProviderAdapters() {
  // One object for the program's life, so a second call hands the same pointer again.
  static TskProviderAdapters adapters;
  SetProviderAdapters(&adapters);
}

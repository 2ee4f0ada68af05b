#include "skin/adapters/skProviderAdapters.h"

#include <utility>

#include "skin/adapters/sCtrlAdapter.h"
#include "skin/adapters/sSkinMenus.h"
#include "skin/adapters/skDials.h"
#include "skin/adapters/skSBScrollWnd.h"
#include "skin/forms/sProviderAdapters.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"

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
    TFlatSB flat = use ? InitializeFlatSBProc : UninitializeFlatSBProc;
    if (flat != nullptr) flat(window);
  }

  bool SkinTopLevelWindow(HWND window) override { return ::SkinTopLevelWindow(window); }

  void RepaintHookedDialogs() override {
    for (TskHookedWindow* hooked : ProviderList())
      if (auto* provider = dynamic_cast<TskProvider*>(hooked); provider != nullptr && provider->DialogHandle != nullptr)
        SendMessageW(provider->DialogHandle, SkinCommandMessage, SkinCommandWParam(scRepaintNow), 0);
  }

  void HookMenuItem(TsSkinManager& manager, TMenuItem* item, bool enable) override {
    manager.SkinableMenus().HookItem(item, enable);
  }
  void HookMenuSubItems(TsSkinManager& manager, TMenuItem* item, bool enable) override {
    manager.SkinableMenus().HookSubItems(item, enable);
  }
  void HookPopupMenu(TsSkinManager& manager, TPopupMenu* menu, bool enable) override {
    manager.SkinableMenus().HookPopupMenu(menu, enable);
  }
  void SyncMenus(TsSkinManager& manager) override { manager.SkinableMenus().SyncActive(); }
  TMenuItem* TakePendingBarItem(TsSkinManager& manager, TRect& rect) override {
    TsSkinableMenus& menus = manager.SkinableMenus();
    rect = menus.PendingBarRect;
    return std::exchange(menus.PendingBarItem, nullptr);
  }
  void ClearPopupRecords() override { ClearMenuItemDataList(); }
};

}  // namespace

void RegisterProviderAdapters() {
  static TskProviderAdapters adapters;
  SetProviderAdapters(&adapters);
}

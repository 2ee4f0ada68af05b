/*
 * Connects the adapter layer to the manager and form layers below it at start-up.
 * RegisterSkinFloors registers the forms' services, then the provider adapters, and then hands the
 * manager a single static services object. Through that object the manager makes menu engines,
 * clears the menu records, and creates or frees the adapter of an MDI client window.
 */
#include "skin/adapters/skSkinFloors.h"

#include <memory>

#include "skin/adapters/sSkinMenus.h"
#include "skin/adapters/skSBMDIWnd.h"
#include "skin/adapters/skProviderAdapters.h"
#include "skin/adapters/skSBScrollWnd.h"
#include "skin/forms/sFormServices.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sUpperFloors.h"
#include "vcl/gui/Bitmap.h"

namespace {

class TAdapterServices final : public IskAdapterServices {
 public:
  std::unique_ptr<IskMenuEngine> MakeMenuEngine(TsSkinManager* manager) override {
    return std::make_unique<TsSkinableMenus>(manager);
  }

  void ClearPopupRecords() override { ClearMenuItemDataList(); }

  void ReleaseMenus() override {
    ClearMenuItemDataList();
    // Unlike ClearPopupRecords, this also drops the glyph of the extra menu line.
    ExtraLineData().Glyph.reset();
  }

  TObject* MakeMDIClientAdapter(HWND client, TComponent* provider) override {
    // A provider that is not a TsSkinProvider reaches the adapter as nil.
    return New<TskMDIWnd>(client, dynamic_cast<TsSkinProvider*>(provider));
  }

  void FreeMDIClientAdapter(TObject*& adapter) override {
    auto* client = static_cast<TskMainWnd*>(adapter);
    const HWND window = client->Window;
    // The third argument says whether the window still exists, so a destroyed client is detached
    // without touching it.
    DetachScrollWnd(window, true, IsWindow(window) != FALSE, client);
    adapter = client;
  }
};

}  // namespace

void RegisterSkinFloors() {
  RegisterSkinFormServices();
  RegisterProviderAdapters();
  // A function-local static lives until the program ends, so the pointer handed to the manager
  // stays valid.
  static TAdapterServices services;
  SetSkinAdapterServices(&services);
}

// The manager floor reaches the forms and the window adapters only through the services those floors
// register: a manager made before the registration raises instead of running without skinned menus,
// and a registered factory's menu engine is the one the manager drives.
#include "skin/manager/sUpperFloors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/adapters/sSkinMenus.h"
#include "skin/adapters/skSkinFloors.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinMenuEngine.h"
#include "vcl/rtl/Exceptions.h"

namespace {

using TCallLog = std::vector<std::string>;

class TRecordingEngine final : public IskMenuEngine {
 public:
  explicit TRecordingEngine(TCallLog& log) : log_(log) {}
  bool Active() const override { return true; }
  void SyncActive() override { log_.push_back("SyncActive"); }
  void UpdateMenus(bool active) override { log_.push_back(active ? "UpdateMenus(on)" : "UpdateMenus(off)"); }
  void HookPopupMenu(TPopupMenu*, bool) override { log_.push_back("HookPopupMenu"); }
  void HookItem(TMenuItem*, bool) override { log_.push_back("HookItem"); }
  void HookSubItems(TMenuItem*, bool) override { log_.push_back("HookSubItems"); }
  TMenuItem* TakePendingBarItem(TRect&) override { return nullptr; }
  void ResetSkinBorderWidth() override { log_.push_back("ResetSkinBorderWidth"); }
  bool HandleApplicationMessage(TMessage&) override { return false; }
  void ForgetManager() override { log_.push_back("ForgetManager"); }

 private:
  TCallLog& log_;
};

// Adapter services whose engines record into log; the MDI client is never reached here.
class TRecordingAdapters final : public IskAdapterServices {
 public:
  std::unique_ptr<IskMenuEngine> MakeMenuEngine(TsSkinManager* manager) override {
    madeFor.push_back(manager);
    return std::make_unique<TRecordingEngine>(log);
  }
  void ClearPopupRecords() override { log.push_back("ClearPopupRecords"); }
  void ReleaseMenus() override { log.push_back("ReleaseMenus"); }
  TObject* MakeMDIClientAdapter(HWND, TComponent*) override { return nullptr; }
  void FreeMDIClientAdapter(TObject*& adapter) override { adapter = nullptr; }

  TCallLog log;
  std::vector<TsSkinManager*> madeFor;
};

// The windows are left alone: the manager tells this notifier instead of broadcasting to forms.
class TQuietWindows final : public IWindowsNotifier {
 public:
  void RefreshAllWindows(TsSkinManager&, bool) override {}
  void RemoveSkinFromAllWindows(TsSkinManager&) override {}
  void CaptureFormsBeforeChange(TsSkinManager&) override {}
};

// Puts other services in place for a scope, and the registered ones back at its end.
class TServicesScope {
 public:
  TServicesScope(IskFormServices* forms, IskAdapterServices* adapters)
      : forms_(SetSkinFormServices(forms)), adapters_(SetSkinAdapterServices(adapters)) {}
  ~TServicesScope() {
    SetSkinFormServices(forms_);
    SetSkinAdapterServices(adapters_);
  }

 private:
  IskFormServices* forms_;
  IskAdapterServices* adapters_;
};

}  // namespace

TEST(UpperFloors, WithoutRegistrationAManagerAndTheFormServicesRaiseNamingTheRegistration) {
  RegisterSkinFloors();
  {
    const TServicesScope none(nullptr, nullptr);
    EXPECT_EQ(RegisteredSkinAdapterServices(), nullptr);
    try {
      std::unique_ptr<TsSkinManager> manager(New<TsSkinManager>(nullptr));
      ADD_FAILURE() << "a manager was made without the window adapters' services";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("RegisterSkinFloors"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(TsSkinManager::DefaultManager(), nullptr);
    EXPECT_THROW(SkinFormServices(), Exception);
    EXPECT_THROW(SkinAdapterServices(), Exception);
  }
  // Registered again, a manager is made with the adapters' own engine, made for it.
  std::unique_ptr<TsSkinManager> manager(New<TsSkinManager>(nullptr));
  EXPECT_EQ(SkinableMenus(*manager).Manager(), manager.get());
}

TEST(UpperFloors, TheManagerDrivesTheEngineTheRegisteredFactoryMade) {
  RegisterSkinFloors();
  TRecordingAdapters adapters;
  TQuietWindows windows;
  const TServicesScope scope(&SkinFormServices(), &adapters);
  {
    std::unique_ptr<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    ASSERT_EQ(adapters.madeFor, std::vector<TsSkinManager*>{manager.get()});
    ASSERT_TRUE(manager->IsDefault());
    manager->SetWindowsNotifier(&windows);

    manager->RefreshAllWindows(false);
    EXPECT_EQ(adapters.log, (TCallLog{"ResetSkinBorderWidth", "SyncActive"}));
    adapters.log.clear();

    manager->RemoveSkinFromAllWindows();
    EXPECT_EQ(adapters.log, (TCallLog{"SyncActive", "ClearPopupRecords"}));
    adapters.log.clear();

    manager->SetSkinnedPopups(false);
    manager->SetSkinnedPopups(true);  // switched on again: the menus are hooked with the engine's state
    EXPECT_EQ(adapters.log, TCallLog{"UpdateMenus(on)"});
    adapters.log.clear();
  }
  EXPECT_EQ(adapters.log, TCallLog{"ForgetManager"});
}

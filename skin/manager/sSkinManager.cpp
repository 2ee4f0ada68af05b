/*
 * Implements the skin manager component: it chooses where a named skin comes from, reads it into a
 * temporary LoadedSkin, and moves the tables into the manager only when reading finished without
 * an exception. Decoders here turn BMP and JPEG streams into 32-bit skin images, and BitmapOf
 * turns those back into bitmaps for the mask and master images after the swap. A file-scoped
 * default-manager pointer is shared by every manager: the first one constructed takes it,
 * SetIsDefault moves it, and its holder hooks the application's main window. Colour and index
 * lookups delegate to free functions over the gd, ma and pa tables. The last function registers
 * the streamed properties, and their order matters while a definition loads.
 */
#include "skin/manager/sSkinManager.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include "skin/manager/sColorShift.h"
#include "skin/manager/sLayeredWindows.h"
#include "skin/manager/sSkinLibrary.h"
#include "skin/manager/sSkinMenuEngine.h"
#include "skin/manager/sSkinSession.h"
#include "skin/manager/sSkinTables.h"
#include "skin/manager/sStyleSimply.h"
#include "skin/manager/skPNG.h"
#include "skin/manager/skPNGGraphic.h"
#include "skin/manager/skSkinPack.h"
#include "skin/manager/sUpperFloors.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/GraphicsObjects.h"
#include "vcl/gui/Jpeg.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/StrUtils.h"
#include "vcl/rtl/CommandLine.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FileSearch.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumConv.h"
#include "vcl/rtl/PropertyTable.h"

namespace {

// The default manager: taken by the constructor when it is nil, moved by SetIsDefault, and cleared
// by the destructor of the manager that holds it.
TsSkinManager* gDefaultManager = nullptr;

// Set for good by the first skin transfer (every manager of the process shares it).
TsSessionOf<bool> gTransferred;

// A function-local static is built on first use, so installing a hook does not depend on the order
// in which translation units are initialised.
TskSkinMessageHook& MessageHook() {
  static TskSkinMessageHook hook;
  return hook;
}

// The stride is the distance in pixels from row 0 to row 1, so either row order works; rows stored
// bottom-up give a negative stride. A one-row bitmap falls back to its width, and an empty one
// gives an empty view.
TsPixelView ViewOf(TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  auto* top = static_cast<Cardinal*>(bitmap.ScanLine(0));
  std::ptrdiff_t stride = bitmap.Width();
  if (bitmap.Height() > 1) stride = static_cast<Cardinal*>(bitmap.ScanLine(1)) - top;
  return TsPixelView{top, bitmap.Width(), bitmap.Height(), stride};
}

// The pixels of a 32-bit bitmap as a skin image.
TsSkinImagePtr SkinImageOf(TBitmap& bitmap) {
  // Rows are copied one by one into a tightly packed vector, dropping the bitmap's stride; a 3x2
  // bitmap gives 6 pixels, with row 0 first.
  auto image = std::make_shared<TsSkinImage>();
  image->Width = bitmap.Width();
  image->Height = bitmap.Height();
  const TsPixelView from = ViewOf(bitmap);
  image->Pixels.reserve(static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height));
  for (Integer y = 0; y < from.Height; ++y) image->Pixels.insert(image->Pixels.end(), from.Row(y), from.Row(y) + from.Width);
  return image;
}

// A BMP image as a skin image: 32 bits; one of another format opaque, with key-colour pixels exactly
// 0x00FF00FF (the value the painters test for).
TsSkinImagePtr DecodeSkinBitmap(TStream& data) {
  TBitmap bitmap;
  bitmap.LoadFromStream(data);
  // The test must run before SetPixelFormat, which makes every bitmap 32-bit.
  const bool converted = bitmap.PixelFormat() != pf32bit;
  bitmap.SetPixelFormat(pf32bit);
  // The test masks off the alpha byte, so whatever alpha the conversion left is ignored. A
  // converted 0x00123456 becomes 0xFF123456, and a key pixel stays 0x00FF00FF with alpha 0.
  TsSkinImagePtr image = SkinImageOf(bitmap);
  if (converted)
    for (Cardinal& p : image->Pixels) p = (p & 0x00FFFFFFu) == 0x00FF00FFu ? 0x00FF00FFu : (p | 0xFF000000u);
  return image;
}

// A JPEG through the GUI layer's picture: the picture for a pattern, its pixels for a texture.
TsJpegImage DecodeSkinJpeg(TStream& data) {
  // The JPEG object is shared with the result so a pattern keeps the picture itself, while its
  // pixels are drawn into a bitmap and widened to 32 bits for textures.
  auto jpeg = std::make_shared<TJPEGImage>();
  jpeg->LoadFromStream(data);
  TBitmap pixels;
  pixels.Assign(jpeg.get());
  pixels.SetPixelFormat(pf32bit);
  return TsJpegImage{SkinImageOf(pixels), jpeg};
}

// A skin image as the 32-bit bitmap the painters take.
std::shared_ptr<TBitmap> BitmapOf(const TsSkinImagePtr& image) {
  // A null image gives a null bitmap. Each row is copied through ScanLine, so the bitmap's own row
  // layout is respected; Pixels must hold Width*Height entries.
  if (!image) return nullptr;
  auto bitmap = std::make_shared<TBitmap>();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(image->Width, image->Height);
  for (Integer y = 0; y < image->Height; ++y)
    std::memcpy(bitmap->ScanLine(y), &image->Pixels[static_cast<size_t>(y) * static_cast<size_t>(image->Width)],
                static_cast<size_t>(image->Width) * sizeof(Cardinal));
  return bitmap;
}

// The executable's folder, taken from ParamStr(0); relative skin folders are resolved against it.
AnsiString ProgramFolder() { return ExtractFilePath(ParamStr(0)); }

}  // namespace

TskSkinMessageHook SetSkinMessageHook(TskSkinMessageHook hook) {
  // The current hook is moved out before the new one goes in, so a caller can restore it later;
  // installing an empty hook brings back the dialog.
  TskSkinMessageHook previous = std::move(MessageHook());
  MessageHook() = std::move(hook);
  return previous;
}

void ShowSkinMessage(const AnsiString& text, TMsgDlgType type) {
  // An empty std::function tests false, and then the blocking MessageDlg with one OK button is
  // shown.
  if (MessageHook())
    MessageHook()(text, type);
  else
    MessageDlg(text, type, TMsgDlgButtons{mbOK}, 0);
}

// ---- a load in progress ----

// The tables of a skin being read; they replace the manager's only when the whole load succeeds.
struct TsSkinManager::LoadedSkin {
  TsLoadedSkin tables;
  // Set by ReadPackedSkin for file packs and stored skins alike; copied to IsPacked after a
  // successful load.
  bool packed = false;
  bool deactivate = false;  // nothing to load: the manager goes inactive
};

bool TsSkinManager::SkinTransferred() { return gTransferred.State(); }
void TsSkinManager::SetSkinTransferred(bool on) { gTransferred.State() = on; }

// ---- the component ----

TskMenuSupport::TskMenuSupport() : extraLineFont_(std::make_unique<TFont>()) {}
TskMenuSupport::~TskMenuSupport() = default;

void TskMenuSupport::SetExtraLineFont(const TFont& value) { extraLineFont_->Assign(&value); }

// The menu engine comes from the adapter services' factory and is owned by menus_. Every
// third-party kind is set through SetThirdParty, so the parsed lists exist from the start; the " "
// default trims to a blank line and leaves that kind's list empty. The first manager constructed
// becomes the default and hooks the main window.
TsSkinManager::TsSkinManager(TComponent* owner) : TComponent(owner), menus_(SkinAdapterServices().MakeMenuEngine(this)) {
  commonSections_.SetCaseSensitive(true);
  for (int kind = 0; kind < ThirdPartyKindCount; ++kind) SetThirdParty(kind, kind == 1 ? "TButton" : " ");
  if (gDefaultManager == nullptr) {
    gDefaultManager = this;
    HookApplication(true);
  }
}

// The default manager watches the application's main window.
void TsSkinManager::HookApplication(bool on) {
  // mainWindowHooked_ makes repeated calls harmless. Without an Application the flag is left
  // unchanged, so a later call can still hook.
  if (on == mainWindowHooked_ || Application == nullptr) return;
  if (on)
    Application->HookMainWindow(TWindowHook(this, &TsSkinManager::MainWindowHook));
  else
    Application->UnhookMainWindow(TWindowHook(this, &TsSkinManager::MainWindowHook));
  mainWindowHooked_ = on;
}

void TsSkinManager::SetIsDefault(bool value) {
  // False changes nothing while some default exists, but with no default it still makes this
  // manager the default. A manager that is already the default returns at once.
  if ((!value && gDefaultManager != nullptr) || gDefaultManager == this) return;
  if (gDefaultManager != nullptr) {
    // The previous default gives up its CBT hook and its main-window hook before this manager
    // takes them.
    gDefaultManager->RemoveHook();
    gDefaultManager->HookApplication(false);
  }
  gDefaultManager = this;
  HookApplication(true);
  // While a definition is read the windows are left alone; Loaded refreshes them once reading
  // ends.
  if (LoadingDefinition()) return;
  if (active_ && hasSkin_)
    RefreshAllWindows(false);
  else
    RemoveSkinFromAllWindows();
}

TsSkinManager::~TsSkinManager() {
  // Windows painted with this skin lose it; a failure there must not escape a destructor.
  try {
    if (SkinData.Active) RemoveSkinFromAllWindows();
  } catch (...) {
  }
  // The hooks are released and the default pointer is cleared so nothing keeps calling into a
  // destroyed manager. The menu engine drops its reference before the members, the engine among
  // them, are destroyed.
  RemoveHook();
  HookApplication(false);
  if (gDefaultManager == this) gDefaultManager = nullptr;
  menus_->ForgetManager();
}

void TsSkinManager::SetSkinnedPopups(bool value) {
  if (value == skinnedPopups_) return;
  skinnedPopups_ = value;
  // Menus hooked while popups were off have no popup handlers yet; switching off leaves them to the
  // next skin change (the painter then answers for the system's look no more than before).
  if (value && IsDefault() && !Designing() && !LoadingDefinition()) menus_->UpdateMenus(menus_->Active());
}

TsSkinManager* TsSkinManager::DefaultManager() { return gDefaultManager; }

void TsSkinManager::AfterConstruction() {
  TComponent::AfterConstruction();
  // The default folder is set when the string is still empty after construction; Loaded applies
  // the same default again in case a definition left it empty.
  if (skinDirectory_.empty()) skinDirectory_ = "c:\\Skins";
}

void TsSkinManager::Loaded() {
  TComponent::Loaded();
  if (skinDirectory_.empty()) skinDirectory_ = "c:\\Skins";
  if (menuSupport_.IcoLineSkin.empty()) menuSupport_.IcoLineSkin = "ICOLINE";
  // SetSkinName skips the window refresh while a definition loads, so the refresh it deferred
  // happens here.
  if (active_ && !skinName_.empty()) RefreshAllWindows(false);
  if (active_ && !Designing() && OnActivate) OnActivate(this);
}

AnsiString TsSkinManager::SkinInfo() const {
  if (!SkinData.Active) return "N/A";
  // The decimal separator is fixed so the version prints the same in every locale, for example
  // "7.6" and never "7,6".
  TFormatSettings invariant;
  invariant.DecimalSeparator = '.';
  return FloatToStr(SkinData.Version, invariant);
}

void TsSkinManager::SetSkinName(const AnsiString& value) {
  // Kept so that a failed load can restore the name the manager had before.
  const AnsiString oldName = skinName_;
  skinName_ = value;
  // An inactive manager only stores the name; SetActive(true) loads it later.
  if (!active_) return;
  if (OnBeforeChange) OnBeforeChange(this);
  // An installed notifier decides by itself whether the change is animated.
  bool captured = false;
  // An installed notifier does its own capture, so captured stays false and the release at the end
  // runs only after the manager's own capture.
  if (!ManualUpdate && notifier_ != nullptr) {
    notifier_->CaptureFormsBeforeChange(*this);
  } else if (!ManualUpdate && GetExtendedBorders() && animEffects_.SkinChanging->Active) {
    CaptureFormsBeforeChange(*this);
    captured = true;
  }
  // A successful load replaces SkinData as a whole.
  SkinData.Active = false;
  skinName_ = CutPackedExtension(value);

  // The packed test takes the folder as written, not resolved.
  const AnsiString packedPath = AddSkinSeparator(skinDirectory_) + skinName_ + ".cvz";
  bool packed = FileExists(packedPath);
  // After a skin transfer, a folder named by the value as given beats a pack. For example, with
  // both "Mint.cvz" and a folder "Mint", the value "Mint" loads the folder.
  if (SkinTransferred()) packed = packed && !DirectoryExists(AddSkinSeparator(skinDirectory_) + value);

  // All reading goes into this local object; the manager's fields are assigned only after every
  // read step returned without throwing.
  LoadedSkin skin;
  try {
    if (packed)
      LoadPackedSkin(skin, packedPath);
    else
      LoadSkinFolder(skin);
    // Set only when no options file exists and the component stores no skins; the inactive branch
    // below then removes skinning from the windows.
    if (skin.deactivate) {
      active_ = false;
    } else {
      TsLoadedSkin& t = skin.tables;
      SkinData = std::move(t.Data);
      gd = std::move(t.Sections);
      ma = std::move(t.Masks);
      // MaskImages is parallel to the mask table: image i becomes the bitmap of ma[i], and each
      // mask gets a pointer back to this manager.
      for (size_t i = 0; i < ma.size(); ++i) {
        ma[i].Image = BitmapOf(t.MaskImages[i]);
        ma[i].Manager = this;
      }
      pa = std::move(t.Patterns);
      MasterBitmap = BitmapOf(t.Master);
      if (MasterBitmap) MasterBitmap->SetTransparentColor(0xFF00FF);
      IsPacked = skin.packed;
      hasSkin_ = true;
      // The shadow templates read ConstData.ExBorder, so the common indexes must be recomputed
      // first.
      UpdateCommonIndexes();
      UpdateShadowTemplates();
    }
  } catch (const std::exception& e) {
    // The previous skin's tables stay; only the name had changed.
    skinName_ = oldName;
    const auto* ex = dynamic_cast<const Exception*>(&e);
    ShowSkinMessage(ex != nullptr ? ex->Message() : AnsiString(e.what()), mtError);
  }

  if (active_) {
    // Refreshed with animation unless the caller refreshes by itself or the definition is still
    // loading.
    if (!ManualUpdate && !LoadingDefinition()) RefreshAllWindows(true);
    if (!Designing() && !LoadingDefinition() && OnActivate) OnActivate(this);
  } else {
    RemoveSkinFromAllWindows();
    if (!Designing() && OnActivate) OnActivate(this);
  }
  // The refresh above releases what it froze; a change that did not refresh (a deactivation, a change
  // while the definition is read) must not leave the forms marked.
  if (captured) ReleaseFormsAfterRefresh(*this, false);
  if (OnAfterChange) OnAfterChange(this);
}

void TsSkinManager::LoadPackedSkin(LoadedSkin& skin, const AnsiString& packedPath) {
  std::unique_ptr<TskSkinConvertor> pack;
  // A file that is not a pack leaves pack null; the exception thrown then is caught in
  // SetSkinName.
  LoadPackedSkinFile(packedPath, pack, true);
  if (!pack) throw Exception("Loaded data is not a packed Corvane file");
  // A pack's images come from the pack itself, so its path is the skin folder and not a subfolder
  // named after the skin.
  skin.tables.Data.SkinPath = ResolveSkinDirectory() + "\\";
  ReadPackedSkin(skin, *pack);
}

void TsSkinManager::ReadPackedSkin(LoadedSkin& skin, TskSkinConvertor& pack) {
  // Shared by packs from files and by skins stored in the component.
  skin.packed = true;
  ReadPackedSkinTables(pack, ReadOptions(), skin.tables);
}

void TsSkinManager::LoadSkinFolder(LoadedSkin& skin) {
  skin.tables.Data.SkinPath = ResolveSkinDirectory() + "\\" + skinName_ + "\\";
  // Sources are tried in order: transferred options text, then the folder's Options.dat, then the
  // stored skins.
  const AnsiString optionsFile = skin.tables.Data.SkinPath + "Options.dat";
  if (TransferOptions != nullptr) {
    TMemIniFile ini(optionsFile + "_", true);
    // The lines come from TransferOptions, which the transfer caller keeps set while the load
    // runs.
    ini.SetStrings(*TransferOptions);
    ReadSkinTables(ini, nullptr, ReadOptions(), skin.tables);
    return;
  }
  if (FileExists(optionsFile)) {
    const TMemIniFile ini(optionsFile, true);
    ReadSkinTables(ini, nullptr, ReadOptions(), skin.tables);
    return;
  }
  // No folder backs a stored skin, so the path is emptied.
  skin.tables.Data.SkinPath.clear();
  if (internalSkins_.Count() == 0) {
    skin.deactivate = true;
    return;
  }
  const int found = internalSkins_.IndexOf(skinName_);
  // A name that matches no stored skin falls back to the first one, and the manager takes its
  // name. With stored skins "A" and "B", asking for "C" loads "A" under the name "A".
  TsStoredSkin* stored = internalSkins_.Items(found >= 0 ? found : 0);
  skinName_ = stored->Name;
  // A stored skin without data has no options text to read: the load fails like a damaged one.
  if (stored->PackedData().GetSize() == 0)
    throw Exception("The stored skin \"" + stored->Name + "\" holds no data");
  // The pack gets its own stream holding a copy of the stored data, so parsing does not move the
  // stored stream.
  auto pack = std::make_unique<TskSkinConvertor>();
  pack->PackedData = std::make_unique<TMemoryStream>();
  pack->PackedData->CopyFrom(stored->PackedData(), 0);
  ParsePackedSkin(pack);
  // ParsePackedSkin leaves pack null when the data is not a pack.
  if (!pack) throw Exception("Loaded data is not a packed Corvane file");
  ReadPackedSkin(skin, *pack);
}

// The reader gets the current colour shift and the common sections at load time, so changing
// either one needs another load. The CheckVersion callback captures this and is used only while
// the load runs.
TsSkinReadOptions TsSkinManager::ReadOptions() {
  TsSkinReadOptions o;
  o.SystemFrameWidth = GetSystemMetrics(SM_CXFRAME);
  o.ColorToRGB = [](Integer c) { return static_cast<Integer>(ColorToRGB(c)); };
  o.CommonSections = &commonSections_;
  o.HueOffset = hueOffset_;
  o.Saturation = saturation_;
  o.CheckVersion = [this](double version) { CheckVersion(version); };
  o.Decoders.Bitmap = DecodeSkinBitmap;
  o.Decoders.Jpeg = DecodeSkinJpeg;
  return o;
}

void TsSkinManager::SetHueOffset(Integer value) {
  // An unchanged value returns before any reload, so setting the same offset twice costs nothing.
  if (value == hueOffset_) return;
  hueOffset_ = value;
  ReloadForColorShift();
}

void TsSkinManager::SetSaturation(Integer value) {
  if (value == saturation_) return;
  saturation_ = value;
  ReloadForColorShift();
}

// The shift is applied while the skin is read, so the skin is read again; the windows then repaint
// unless the caller refreshes them itself.
void TsSkinManager::ReloadForColorShift() {
  // SetSkinName also refreshes the windows unless ManualUpdate is set, so nothing more is needed
  // here.
  if (active_ && hasSkin_ && !LoadingDefinition()) SetSkinName(skinName_);
}

void TsSkinManager::CheckVersion(double version) {
  switch (ClassifySkinVersion(version)) {
    case TsVersionNotice::None:
      break;
    case TsVersionNotice::TooNew: {
      // The warning is shown with srStdDialogs switched off, and the rule is put back only if it
      // was on before.
      const bool hadDialogs = skinningRules_.Contains(srStdDialogs);
      skinningRules_.Exclude(srStdDialogs);
      ShowSkinMessage(kTooNewSkinText, mtWarning);
      if (hadDialogs) skinningRules_.Include(srStdDialogs);
      break;
    }
    case TsVersionNotice::TooOld: {
      bool testSwitch = false;
      // The switch is matched case-insensitively ("/SKTEST" also counts); at run time the notice
      // about an old skin appears only with it.
      for (Integer i = 1; i <= ParamCount(); ++i)
        if (AnsiLowerCase(ParamStr(i)) == "/sktest") testSwitch = true;
      if (Designing() || testSwitch) ShowSkinMessage(OldSkinNoticeText(skinName_), mtInformation);
      break;
    }
  }
}

void TsSkinManager::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  if (value) {
    // Activation loads the stored name, and SetSkinName fires OnActivate, so there is nothing more
    // to do here.
    SetSkinName(skinName_);
    return;
  }
  if (!LoadingDefinition()) RemoveSkinFromAllWindows();
  // Recomputed over the tables that are still held after removal, so ConstData stays consistent
  // with them.
  UpdateCommonIndexes();
  if (!Designing() && OnDeactivate) OnDeactivate(this);
}

void TsSkinManager::SetSkinDirectory(const AnsiString& value) {
  if (value == skinDirectory_) return;
  skinDirectory_ = value;
  SkinData.SkinPath = ResolveSkinDirectory();  // no reload: the path follows the folder at once
  // The skins that ListSkins finds depend on the folder, so listeners are told the list may have
  // changed.
  if (OnSkinListChanged) OnSkinListChanged(this);
}

void TsSkinManager::SetCommonSections(const TStrings& lines) {
  commonSections_.Assign(&lines);
  // Empty lines and lines starting with ';' are kept as they are; every other line loses all its
  // blanks, for example "  A = B" becomes "A=B".
  for (int i = 0; i < commonSections_.Count(); ++i) {
    AnsiString line = commonSections_.Strings(i);
    if (line.empty() || line[0] == ';') continue;
    std::erase(line, ' ');
    commonSections_.SetStrings(i, line);
  }
  // Always reloaded; an inactive manager only stores the name again.
  SetSkinName(skinName_);
}

AnsiString TsSkinManager::ResolveSkinDirectory() const {
  // The free function does the resolving, with the executable's folder as the base.
  return ::ResolveSkinDirectory(skinDirectory_, ProgramFolder());
}

void TsSkinManager::ListSkins(TStrings& list, Byte kind, AnsiString& firstName) const {
  firstName.clear();
  const AnsiString dir = ResolveSkinDirectory();
  list.Clear();
  TStringList work;
  // Stored skins come first, so firstName prefers the first stored skin over anything found on
  // disk.
  for (int i = 0; i < internalSkins_.Count(); ++i) work.Add(internalSkins_.Items(i)->Name);
  if (internalSkins_.Count() > 0) firstName = internalSkins_.Items(0)->Name;
  if (DirectoryExists(dir)) {
    TSearchRec rec;
    for (Integer r = FindFirst(dir + "\\*.*", faDirectory, rec); r == 0; r = FindNext(rec)) {
      // Skips "." and ".." and any other name that starts with a dot.
      if (rec.Name.empty() || rec.Name[0] == '.') continue;
      AnsiString added;
      if ((rec.Attr & faDirectory) != 0) {
        // Kind 1 lists packs only, so folders are skipped; a folder counts only when it holds an
        // Options.dat.
        if (kind != 1 && FileExists(dir + "\\" + rec.Name + "\\Options.dat")) added = rec.Name;
      } else if (kind != 0 && rec.Name.size() > 4 && rec.Name.ends_with(".cvz")) {
        added = rec.Name.substr(0, rec.Name.find('.'));
      }
      if (added.empty()) continue;
      work.Add(added);
      // The first entry found in search order, before sorting.
      if (firstName.empty()) firstName = added;
    }
    FindClose(rec);
  }
  work.Sort();
  list.Assign(&work);
}

// ---- foreign controls ----

const std::array<const char*, TsSkinManager::ThirdPartyKindCount> TsSkinManager::ThirdPartyNames = {
    "ThirdEdits",       "ThirdButtons",  "ThirdBitBtns",     "ThirdCheckBoxes",  "ThirdComboBoxes",
    "ThirdGrids",       "ThirdGroupBoxes", "ThirdListViews", "ThirdPanels",      "ThirdTreeViews",
    "ThirdWWEdits",     "ThirdGridEh",   "ThirdVirtualTrees", "ThirdPageControl", "ThirdTabControl",
    "ThirdToolBar",     "ThirdStatusBar", "ThirdSpeedButton", "ThirdScrollControl", "ThirdUpDown",
    "ThirdScrollBar"};

namespace {

// Any kind outside 0..ThirdPartyKindCount-1 raises the list index error before an array is
// touched.
size_t ThirdPartyIndex(int kind) {
  if (kind < 0 || kind >= TsSkinManager::ThirdPartyKindCount) RaiseListIndexError(kind);
  return static_cast<size_t>(kind);
}

}  // namespace

const AnsiString& TsSkinManager::ThirdParty(int kind) const { return thirdParty_[ThirdPartyIndex(kind)]; }

const TStringList& TsSkinManager::ThirdPartyList(int kind) const { return thirdPartyLists_[ThirdPartyIndex(kind)]; }

void TsSkinManager::SetThirdParty(int kind, const AnsiString& text) {
  const size_t i = ThirdPartyIndex(kind);
  // The raw text is kept as given for ThirdParty; only the parsed list is normalised.
  thirdParty_[i] = text;
  TStringList lines;
  lines.SetText(text);
  TStringList& parsed = thirdPartyLists_[i];
  parsed.Clear();
  parsed.SetCaseSensitive(true);
  // Each line is trimmed and blank lines are dropped, so "TMyEdit\n  TOther  \n\n" gives the list
  // "TMyEdit", "TOther", compared case-sensitively.
  for (int n = 0; n < lines.Count(); ++n) {
    const AnsiString name = Trim(lines.Strings(n));
    if (!name.empty()) parsed.Add(name);
  }
}

// ---- lookups ----

Integer TsSkinManager::GetMaskIndex(Integer skinIndex, const AnsiString& section, const AnsiString& key) const {
  // Each call builds a view over the current tables, so lookups always see the skin loaded last.
  return FindMaskIndex(TsSkinTables{gd, ma, pa}, skinIndex, section, key);
}

Integer TsSkinManager::GetTextureIndex(Integer skinIndex, const AnsiString& section, const AnsiString& key) const {
  return FindTextureIndex(TsSkinTables{gd, ma, pa}, skinIndex, section, key);
}

Integer TsSkinManager::GetPatternIndex(Integer skinIndex, const AnsiString& section, const AnsiString& key) const {
  return FindPatternIndex(TsSkinTables{gd, ma, pa}, skinIndex, section, key);
}

namespace {

Integer RGBOf(TColor color) { return static_cast<Integer>(ColorToRGB(color)); }

// The system colours are read at each call and passed in as the fallbacks the lookup uses when the
// skin gives no colour.
TsSystemColors SystemColors() {
  return TsSystemColors{RGBOf(clBtnFace), RGBOf(clWindow), RGBOf(clWindowText), RGBOf(clHighlight),
                        RGBOf(clHighlightText)};
}

}  // namespace

Integer TsSkinManager::GetGlobalColor() const {
  // Passed through RGBOf because the result may be a system colour constant and not a plain RGB
  // value.
  return RGBOf(SkinGlobalColor(gd, ConstData.CommonSkin, SystemColors()));
}
Integer TsSkinManager::GetGlobalFontColor() const { return RGBOf(SkinGlobalFontColor(gd, ConstData.CommonSkin)); }
Integer TsSkinManager::GetWindowColor() const {
  return RGBOf(SkinWindowColor(gd, ConstData.CommonSkin, SystemColors()));
}
Integer TsSkinManager::GetEditFontColor() const { return SkinEditFontColor(gd, SystemColors()); }
Integer TsSkinManager::GetHighlightColor(bool hot) const { return SkinHighlightColor(gd, hot, SystemColors()); }
Integer TsSkinManager::GetHighlightFontColor(bool hot) const {
  return SkinHighlightFontColor(gd, hot, SystemColors());
}

Integer TsSkinManager::MaskLeftWidth(Integer maskIndex) const {
  return IsValidMaskIndex(maskIndex) ? ::MaskLeftWidth(ma[static_cast<size_t>(maskIndex)]) : 0;
}
Integer TsSkinManager::MaskTopHeight(Integer maskIndex) const {
  return IsValidMaskIndex(maskIndex) ? ::MaskTopHeight(ma[static_cast<size_t>(maskIndex)]) : 0;
}
Integer TsSkinManager::MaskRightWidth(Integer maskIndex) const {
  return IsValidMaskIndex(maskIndex) ? ::MaskRightWidth(ma[static_cast<size_t>(maskIndex)]) : 0;
}
Integer TsSkinManager::MaskBottomHeight(Integer maskIndex) const {
  return IsValidMaskIndex(maskIndex) ? ::MaskBottomHeight(ma[static_cast<size_t>(maskIndex)]) : 0;
}

// Both conditions must hold: the property is set and the system offers layered windows.
bool TsSkinManager::GetExtendedBorders() const { return extendedBorders_ && LayeredWindowsAvailable(); }

void TsSkinManager::UpdateCommonIndexes() {
  // CommonSkinIndex mirrors ConstData.CommonSkin so callers can read it directly.
  ConstData = ::UpdateCommonIndexes(gd, ma, pa);
  CommonSkinIndex = ConstData.CommonSkin;
}

namespace {

// A 32-bit copy of the w x h pixels at (x, y) of the source, clipped to it.
std::shared_ptr<TBitmap> CopyPixels(TBitmap& source, Integer x, Integer y, Integer w, Integer h) {
  auto copy = std::make_shared<TBitmap>();
  copy->SetPixelFormat(pf32bit);
  // Negative sizes are clamped to 0. Pixels outside the source become 0: copying 4 columns at x 8
  // from a 10-wide source zeroes the last 2.
  copy->SetSize(std::max<Integer>(w, 0), std::max<Integer>(h, 0));
  const TsPixelView from = ViewOf(source);
  const TsPixelView to = ViewOf(*copy);
  for (Integer row = 0; row < to.Height; ++row)
    for (Integer col = 0; col < to.Width; ++col) {
      const Integer sx = x + col, sy = y + row;
      to.At(col, row) = sx >= 0 && sy >= 0 && sx < from.Width && sy < from.Height ? from.At(sx, sy) : 0;
    }
  return copy;
}

std::shared_ptr<TBitmap> CopyOf(TBitmap* source) {
  // A null source gives a null copy.
  return source != nullptr ? CopyPixels(*source, 0, 0, source->Width(), source->Height()) : nullptr;
}

}  // namespace

void TsSkinManager::UpdateShadowTemplates() {
  // Both templates are cleared first so no template from an earlier skin survives an early return.
  ShadowTemplates[0].reset();
  ShadowTemplates[1].reset();
  if (!hasSkin_ || !GetExtendedBorders()) {
    ShadowSize = {};
    return;
  }
  const TsMaskData* exBorder = IsValidMaskIndex(ConstData.ExBorder) ? &ma[static_cast<size_t>(ConstData.ExBorder)] : nullptr;
  ShadowSize = ExtendedShadowSize(exBorder, SkinData);
  // A skin without an EXBORDER mask uses the library's built-in images; if those are nil the
  // templates stay empty.
  if (exBorder == nullptr) {
    ShadowTemplates[0] = CopyOf(InactiveShadowTemplate());
    ShadowTemplates[1] = CopyOf(ActiveShadowTemplate());
  } else if (TBitmap* source = exBorder->Image ? exBorder->Image.get() : MasterBitmap.get()) {
    const Integer w = MaskStateWidth(*exBorder), h = MaskStateHeight(*exBorder);
    // With two or more states the active one lies just right of the first. For w = 40 the inactive
    // state is copied at R.Left and the active one at R.Left + 40; with a single state both
    // templates are the same.
    const Integer second = exBorder->ImageCount > 1 ? w : 0;
    ShadowTemplates[0] = CopyPixels(*source, exBorder->R.Left, exBorder->R.Top, w, h);
    ShadowTemplates[1] = CopyPixels(*source, exBorder->R.Left + second, exBorder->R.Top, w, h);
  }
  // Old skins mark the transparent parts white with alpha 0.
  if (SkinData.Version < 7.6)
    for (const auto& image : ShadowTemplates)
      if (image) ClearWhite(*image);
}

void TsSkinManager::SetExtendedBorders(bool value) {
  if (value == extendedBorders_) return;
  extendedBorders_ = value;
  // Templates are rebuilt even while inactive; UpdateShadowTemplates itself empties them when
  // there is no skin.
  UpdateShadowTemplates();
  if (active_ && hasSkin_ && !LoadingDefinition() && !ManualUpdate && !Designing()) RepaintAllWindows(true);
}

void RegisterSkinManagerClasses() {
  static const TIdents<TskSkinningRule> rules = {
      {"srStdForms", srStdForms}, {"srStdDialogs", srStdDialogs}, {"srThirdParty", srThirdParty}};
  RegisterStoredSkinClasses();
  RegisterSkinEffectClasses();
  RegisterStreamedClass<TskMenuSupport>("TskMenuSupport", [](TPropertyTableOf<TskMenuSupport>& p) {
    p.StringProp("IcoLineSkin", &TskMenuSupport::IcoLineSkin);
    // The value is clamped into a byte: 300 becomes 255 and -5 becomes 0.
    p.IntegerProp("AlphaBlend", [](TskMenuSupport& m, Integer value) { m.AlphaBlend = static_cast<Byte>(std::clamp(value, 0, 255)); });
  });
  RegisterStreamedClass<TsThirdPartyList>("TsThirdPartyList", [](TPropertyTableOf<TsThirdPartyList>& p) {
    for (int kind = 0; kind < TsSkinManager::ThirdPartyKindCount; ++kind)
      p.StringProp(TsSkinManager::ThirdPartyNames[static_cast<size_t>(kind)],
                   [kind](TsThirdPartyList& list, const AnsiString& text) { list.Manager.SetThirdParty(kind, text); });
  });
  RegisterStreamedClass<TsSkinManager, TComponent>("TsSkinManager", [](TPropertyTableOf<TsSkinManager>& p) {
    // Setters are named here so reading a definition runs the same side effects as setting the
    // property in code.
    p.BoolProp("Active", &TsSkinManager::SetActive);
    p.BoolProp("ExtendedBorders", &TsSkinManager::SetExtendedBorders);
    p.BoolProp("IsDefault", &TsSkinManager::SetIsDefault);
    p.IntegerProp("HueOffset", &TsSkinManager::SetHueOffset);
    p.IntegerProp("Saturation", &TsSkinManager::SetSaturation);
    p.ObjectProp("ThirdParty", &TsSkinManager::ThirdPartyObject);
    p.ObjectProp("MenuSupport", &TsSkinManager::MenuSupport);
    p.ObjectProp("Effects", &TsSkinManager::Effects);
    p.ObjectProp("AnimEffects", &TsSkinManager::AnimEffects);
    // Read before SkinName in a definition: naming the skin loads it, from these when no file has it.
    p.CollectionProp("InternalSkins", &TsSkinManager::InternalSkins);
    p.StringProp("SkinDirectory", &TsSkinManager::SetSkinDirectory);
    p.StringProp("SkinName", &TsSkinManager::SetSkinName);
    p.StringsProp("CommonSections", &TsSkinManager::CommonSections);
    p.SetProp<TskSkinningRules>("SkinningRules", &TsSkinManager::SetSkinningRules, rules);
    // Read-only in effect: the definition may carry them, the setters ignore them.
    p.StringProp("SkinInfo", [](TsSkinManager&, const AnsiString&) {});
    p.StringProp("Version", [](TsSkinManager&, const AnsiString&) {});
    p.EventProp("OnAfterChange", &TsSkinManager::OnAfterChange);
    p.EventProp("OnBeforeChange", &TsSkinManager::OnBeforeChange);
    p.EventProp("OnActivate", &TsSkinManager::OnActivate);
    p.EventProp("OnDeactivate", &TsSkinManager::OnDeactivate);
    p.EventProp("OnSkinListChanged", &TsSkinManager::OnSkinListChanged);
  });
}

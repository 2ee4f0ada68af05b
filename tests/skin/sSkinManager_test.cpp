/*
 * Checks how the skin manager loads a skin from a pack file, a folder or a stored skin, what it
 * reports when a load fails, how it lists skins and how a text definition sets it up, along with
 * how fresh skin sessions scope their state. The helpers build a small skin in memory, packed
 * together by SkinPack: a grey master bitmap, a two-pixel PNG glyph and an options text. Each
 * fixture test gets its own temporary skin folder and a manager created on first use through
 * Manager(). A message hook records every box's text and type, and counters record the manager's
 * window notices. MaskRows and SectionRows flatten the mask and section tables into rows, so loads
 * from different sources can be compared for equality.
 */
#include "skin/manager/sSkinManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/JpegMaker.h"
#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skSkinFloors.h"
#include "skin/builtin/skBuiltinSkin.h"
#include "skin/builtin/skSkinLint.h"
#include "skin/forms/sFormsSession.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sSkinSession.h"
#include "skin/portable/SkinFixtures.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Jpeg.h"
#include "vcl/rtl/Reader.h"

using namespace skintest;
namespace fs = std::filesystem;

namespace {

// The master bitmap: 64 x 32, grey, with one magenta pixel in the corner of a border mask's first
// state (at 0,0) and none in the corners of the second mask's (at 32,0).
Bytes MasterBmp() {
  // 32-bit so each scan line can be written as one Cardinal per pixel.
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  b.SetSize(64, 32);
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 64; ++x) static_cast<Cardinal*>(b.ScanLine(y))[x] = 0xFF808080u;
  // The only non-grey pixel sits in the corner of FORM's border mask state; BUTTON_HUGE's state at
  // 32,0 has none, which is why the two border masks load with different Flags.
  static_cast<Cardinal*>(b.ScanLine(0))[0] = 0x00FF00FFu;
  TMemoryStream out;
  b.SaveToStream(out);
  return ContentOf(out);
}

// A 2 x 1 RGBA PNG: half-transparent white, then white with alpha 0.
Bytes GlyphPng() {
  // An 8-bit RGBA image (PNG colour type 6); the callback gives each pixel's channels by its x, so
  // x 0 gets alpha 128 and x 1 gets alpha 0.
  return Serialize(PngChunks(2, 1, 8, 6, false, [](uint32_t x, uint32_t) {
    return std::vector<uint32_t>{255, 255, 255, x == 0 ? 128u : 0u};
  }));
}

// The reference skin: GLOBALINFO points at the master and holds one simple mask, FORM has a colour
// and a border mask, BUTTON inherits FORM and adds a PNG glyph, a JPEG pattern that is not in the
// pack and an OUTSIDE mask whose right edge 90 lies past the 64-pixel master; BUTTON_HUGE takes
// the master's right half.
const char* const kOptions =
    "[GLOBALINFO]\r\nVERSION=8.00\r\nMASTERBITMAP=MASTER.BMP\r\nCOLOR=12632256\r\nSTATES=2\r\n"
    "BOXCHECKED=@0040@0000@0060@0010@2@0\r\n"
    "[FORM]\r\nCOLOR=15790320\r\nBORDERSMASK=^0000^0000^0030^0020^0004^0004^0004^0004^2^0^1^0\r\n"
    "[BUTTON]\r\nPARENTCLASS=FORM\r\nHOTCOLOR=255\r\nGLYPHMASK=!GLYPH.PNG!2!0!2\r\n"
    "PATTERN=Wood.jpg\r\nOUTSIDE=@0060@0000@0090@0010@1@0\r\n"
    "[BUTTON_HUGE]\r\nBORDERSMASK=^0032^0000^0062^0020^0004^0004^0004^0004^2^0^1^0\r\n";

// Only the options text varies between callers; the master and the glyph are always packed under
// the file names kOptions refers to.
Bytes SkinPack(const std::string& options = kOptions) {
  return Pack({{"Options.dat", options}, {"MASTER.BMP", MasterBmp()}, {"GLYPH.PNG", GlyphPng()}});
}

// A w x h JPEG of one grey.
Bytes GreyJpeg(int width, int height) {
  // The tests read back only the size and one pixel near grey 0x60.
  const std::vector<unsigned char> data =
      EncodeJpeg(width, height, std::vector<unsigned char>(static_cast<size_t>(width), 0x60), false);
  return Bytes(data.begin(), data.end());
}

// Creates the parent folders first, so tests can write straight into a skin folder such as
// Folder/Options.dat.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

AnsiString Ansi(const fs::path& p) { return p.string(); }

// A skin folder for each test, a manager whose boxes are recorded and whose window notices are counted.
class SkinManagerTest : public ::testing::Test, public IWindowsNotifier {
 protected:
  // The folder is named after the running test, so tests never share files, and anything a
  // previous run left behind is removed first.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("qn-skins-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // dialogsDuringBox_ captures whether srStdDialogs was on at the moment a box showed; the
    // version test expects it off during the warning and on again afterwards.
    previousHook_ = SetSkinMessageHook([this](const AnsiString& text, TMsgDlgType type) {
      messages_.push_back(text);
      types_.push_back(type);
      dialogsDuringBox_ = manager_ != nullptr && manager_->SkinningRules().Contains(srStdDialogs);
    });
  }
  void TearDown() override {
    delete manager_;
    SetSkinMessageHook(std::move(previousHook_));
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Floors are registered before the manager exists; the fixture becomes its notifier, so refresh
  // and removal notices are counted, and the test folder becomes its skin directory.
  TsSkinManager& Manager() {
    if (manager_ == nullptr) {
      RegisterSkinFloors();
      manager_ = New<TsSkinManager>(nullptr);
      manager_->SetWindowsNotifier(this);
      manager_->SetSkinDirectory(Ansi(dir_));
    }
    return *manager_;
  }

  // Each full refresh or skin removal the manager asks of the windows bumps a counter the tests
  // compare against the number of loads.
  void RefreshAllWindows(TsSkinManager&, bool) override { ++refreshes_; }
  void RemoveSkinFromAllWindows(TsSkinManager&) override { ++removals_; }
  void CaptureFormsBeforeChange(TsSkinManager&) override {}

  // Gives every fixture test clear session marks and, as the scope tests show, restores the outer
  // ones when the fixture goes away.
  TsFreshSkinSession session_;
  fs::path dir_;
  TsSkinManager* manager_ = nullptr;
  TskSkinMessageHook previousHook_;
  std::vector<AnsiString> messages_;
  std::vector<TMsgDlgType> types_;
  bool dialogsDuringBox_ = true;
  int refreshes_ = 0;
  int removals_ = 0;
};

// One mask table entry reduced to comparable fields; ownImage tells whether the entry holds its
// own image.
struct MaskRow {
  AnsiString section, key;
  TRect r;
  SmallInt count, type, flags;
  Byte imgType;
  bool ownImage;
  friend bool operator==(const MaskRow&, const MaskRow&) = default;
};

std::vector<MaskRow> MaskRows(const TsSkinManager& m) {
  std::vector<MaskRow> rows;
  for (const TsMaskData& d : m.ma)
    rows.push_back({d.ClassName, d.PropertyName, d.R, d.ImageCount, d.MaskType, d.Flags, d.ImgType, d.Image != nullptr});
  return rows;
}

// Pairs each section's class name with Props[1].Color, which holds HOTCOLOR: BUTTON's row carries
// 255.
std::vector<std::pair<AnsiString, Integer>> SectionRows(const TsSkinManager& m) {
  std::vector<std::pair<AnsiString, Integer>> rows;
  for (const TsGeneralData& g : m.gd) rows.emplace_back(g.ClassName, g.Props[1].Color);
  return rows;
}

// A fresh session starts with every mark clear, on every floor, and gives the outer marks back when it
// ends; nested scopes unwind in order. The marks stay where they are: a reference taken outside sees the
// fresh state.
TEST(SkinSessionScope, AFreshSessionStartsClearOnEveryFloorAndGivesTheOuterOneBack) {
  TsFreshSkinSession outer;
  TsSkinManager::SetSkinTransferred(true);
  FormsSession().SetPreviewFlag(true);
  AdaptersSession().SetCurrentWindowStyle(0x10);
  // A reference taken before the inner scope still sees the fresh value inside it, because the
  // marks stay in place and only their values are saved and reset.
  bool& press = TsSkinProvider::TitleButtonPressFlag();  // every form's title model holds it
  press = true;
  {
    TsFreshSkinSession inner;
    EXPECT_FALSE(TsSkinManager::SkinTransferred());
    EXPECT_FALSE(FormsSession().PreviewFlag());
    EXPECT_FALSE(press);
    EXPECT_EQ(AdaptersSession().CurrentWindowStyle(), 0);
    EXPECT_EQ(FormsSession().MDIFrameProvider(), nullptr);
    // Set inside the inner scope, so after the innermost scope ends this value, not the outer
    // false, must come back.
    SkinSession().SetInAnimationProcess(true);
    {
      TsFreshSkinSession innermost;
      EXPECT_FALSE(SkinSession().InAnimationProcess());
    }
    EXPECT_TRUE(SkinSession().InAnimationProcess());
  }
  EXPECT_TRUE(TsSkinManager::SkinTransferred());
  EXPECT_TRUE(FormsSession().PreviewFlag());
  EXPECT_TRUE(press);
  EXPECT_EQ(AdaptersSession().CurrentWindowStyle(), 0x10);
  EXPECT_FALSE(SkinSession().InAnimationProcess());
}

// State made while a scope runs (a unit's first use) is not in that scope: it keeps its value at the end.
TEST(SkinSessionScope, StateMadeInsideAScopeKeepsItsValueWhenTheScopeEnds) {
  TsFreshSkinSession outer;
  TsSessionOf<int> late;
  late.State() = 7;
  {
    TsFreshSkinSession inner;
    // The inner scope begins after the state exists, so it clears the value to 0 and gives 7 back
    // when it ends.
    EXPECT_EQ(late.State(), 0);
    late.State() = 8;
  }
  EXPECT_EQ(late.State(), 7);
}

TEST_F(SkinManagerTest, PackFolderAndStoredSkinLoadIntoTheSameTables) {
  WriteFile(dir_ / "Packed.cvz", SkinPack());
  WriteFile(dir_ / "Folder" / "Options.dat", kOptions);
  WriteFile(dir_ / "Folder" / "MASTER.BMP", MasterBmp());
  WriteFile(dir_ / "Folder" / "GLYPH.PNG", GlyphPng());
  const Bytes pack = SkinPack();

  TsSkinManager& m = Manager();
  m.InternalSkins().Add("Stored", std::vector<Byte>(pack.begin(), pack.end()));
  // The name has no extension, yet Packed.cvz is found.
  m.SetSkinName("Packed");
  ASSERT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_TRUE(m.IsPacked);
  EXPECT_TRUE(m.SkinData.Active);
  // SkinInfo reports the VERSION value 8.00 as "8".
  EXPECT_EQ(m.SkinInfo(), "8");
  const auto masks = MaskRows(m);
  const auto sections = SectionRows(m);

  // OUTSIDE is missing, since it lies past the master; the PNG glyph is the one entry with its own
  // image, its rectangle the PNG's 2 x 1 size.
  const std::vector<MaskRow> expected = {
      {"GLOBALINFO", "BOXCHECKED", {40, 0, 60, 10}, 2, 0, 0, itSimple, false},
      {"FORM", "BORDERSMASK", {0, 0, 30, 20}, 2, 0, 1, itBorders, false},  // magenta in a corner
      {"BUTTON", "GLYPHMASK", {0, 0, 2, 1}, 2, 0, 0, 2, true},
      {"BUTTON_HUGE", "BORDERSMASK", {32, 0, 62, 20}, 2, 0, 2, itBorders, false},
  };
  EXPECT_EQ(masks, expected);  // OUTSIDE lies past the master; the JPEG pattern adds nothing
  // Wood.jpg is not in the pack, so no pattern is loaded.
  EXPECT_TRUE(m.pa.empty());
  // Sections keep file order: GLOBALINFO, FORM, BUTTON, BUTTON_HUGE, so BUTTON is index 2 and
  // GLOBALINFO is the common index 0.
  EXPECT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[2], (std::pair<AnsiString, Integer>{"BUTTON", 255}));
  EXPECT_EQ(m.gd[2].Props[0].Color, 15790320);  // inherited from FORM
  EXPECT_EQ(m.CommonSkinIndex, 0);
  // The PNG glyph: white with alpha 0 cleared, the other pixel premultiplied.
  const auto* glyph = static_cast<const Cardinal*>(m.ma[2].Image->ScanLine(0));
  // Premultiplying white by alpha 128 gives 0x7F in each colour channel, with alpha 0x80 on top.
  EXPECT_EQ(glyph[0], 0x807F7F7Fu);
  EXPECT_EQ(glyph[1], 0u);
  ASSERT_NE(m.MasterBitmap, nullptr);
  EXPECT_EQ(m.MasterBitmap->Width(), 64);

  m.SetSkinName("Folder");
  EXPECT_FALSE(m.IsPacked);
  // A folder skin's path is the skin directory plus the name, ending in a backslash.
  EXPECT_EQ(m.SkinData.SkinPath, Ansi(dir_) + "\\Folder\\");
  EXPECT_EQ(MaskRows(m), masks);
  EXPECT_EQ(SectionRows(m), sections);

  m.SetSkinName("Stored");
  EXPECT_TRUE(m.IsPacked);
  // A stored skin has no path on disk.
  EXPECT_EQ(m.SkinData.SkinPath, "");
  EXPECT_EQ(MaskRows(m), masks);
  EXPECT_EQ(SectionRows(m), sections);
  EXPECT_TRUE(messages_.empty());
  // Three loads mean three refresh notices to the windows.
  EXPECT_EQ(refreshes_, 3);
}

TEST_F(SkinManagerTest, NamesAndSourcesFollowTheSearchOrder) {
  WriteFile(dir_ / "Mint.cvz", SkinPack());
  WriteFile(dir_ / "Mint" / "Options.dat", "[GLOBALINFO]\r\nVERSION=8.00\r\n[FOLDERONLY]\r\nCOLOR=1\r\n");
  const Bytes pack = SkinPack("[GLOBALINFO]\r\nVERSION=8.00\r\n[STOREDONLY]\r\nCOLOR=1\r\n");
  TsSkinManager& m = Manager();

  // The extension is dropped from the name the manager keeps.
  m.SetSkinName("Mint.CVZ");
  EXPECT_EQ(m.SkinName(), "Mint");
  EXPECT_TRUE(m.IsPacked);  // the pack wins over the folder of the same name
  // Once a skin was transferred from the editor, the folder wins.
  TsSkinManager::SetSkinTransferred(true);
  m.SetSkinName("Mint");
  TsSkinManager::SetSkinTransferred(false);
  EXPECT_FALSE(m.IsPacked);
  EXPECT_EQ(m.gd.back().ClassName, "FOLDERONLY");

  // No source and no stored skin: the manager goes inactive and the windows lose their skin.
  m.SetSkinName("Nothing");
  EXPECT_FALSE(m.Active());
  // Going inactive sends exactly one removal notice.
  EXPECT_EQ(removals_, 1);
  EXPECT_FALSE(m.SkinData.Active);
  EXPECT_EQ(m.SkinInfo(), "N/A");

  // An unknown name with stored skins: the first one loads under its own name.
  m.InternalSkins().Add("First", std::vector<Byte>(pack.begin(), pack.end()));
  // An empty stored skin added second is never reached, since the first stored skin is chosen.
  m.InternalSkins().Add("Second", {});
  m.SetSkinName("Nothing");
  // The failed load left the manager inactive, so it has to be switched on again before the stored
  // skin is used.
  m.SetActive(true);
  EXPECT_TRUE(m.Active());
  EXPECT_EQ(m.SkinName(), "First");
  EXPECT_EQ(m.gd.back().ClassName, "STOREDONLY");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SkinManagerTest, FailedLoadsKeepThePreviousSkinAndReport) {
  WriteFile(dir_ / "Good.cvz", SkinPack());
  // Starts with a zip file's signature but is not a skin pack.
  WriteFile(dir_ / "Foreign.cvz", "PK\x03\x04 not a skin");
  // A mask number that does not convert raises the conversion's own error text.
  WriteFile(dir_ / "BadMask.cvz", SkinPack("[GLOBALINFO]\r\nVERSION=8.00\r\n[FORM]\r\nBORDERSMASK=^00x0^0000\r\n"));
  WriteFile(dir_ / "Cycle" / "Options.dat",
            "[GLOBALINFO]\r\nVERSION=8.00\r\n[A]\r\nPARENTCLASS=B\r\n[B]\r\nPARENTCLASS=A\r\nCOLOR=5\r\n");
  // Numbers outside their meaning: borders wider than the mask's state, a negative transparency.
  WriteFile(dir_ / "Uneven.cvz",
            SkinPack(std::string(kOptions) + "[PANEL]\r\nBORDERSMASK=^0000^0000^0020^0020^0015^0001^0009^0001^1^0^1^0\r\n"));
  WriteFile(dir_ / "SeeThrough.cvz", SkinPack(std::string(kOptions) + "[PANEL]\r\nTRANSPARENCY=-50\r\n"));
  TsSkinManager& m = Manager();
  m.InternalSkins().Add("Empty", {});
  m.SetSkinName("Good");
  ASSERT_TRUE(messages_.empty());
  const auto masks = MaskRows(m);

  const std::pair<const char*, const char*> failures[] = {
      {"Foreign", "Loaded data is not a packed Corvane file"},
      {"BadMask", nullptr},  // the conversion error's own text
      {"Empty", "The stored skin \"Empty\" holds no data"},
      {"Uneven", "The skin's value BORDERSMASK in section [PANEL] is out of range: left and right borders 15 and 9 "
                 "exceed the state width 20"},
      {"SeeThrough", "The skin's value TRANSPARENCY in section [PANEL] is out of range: -50 is outside 0..100"},
  };
  // Each failure must raise exactly one error box and leave Good loaded with its masks unchanged.
  for (const auto& [name, text] : failures) {
    SCOPED_TRACE(name);
    messages_.clear();
    m.SetSkinName(name);
    ASSERT_EQ(messages_.size(), 1u);
    if (text != nullptr) {
      EXPECT_EQ(messages_[0], text);
    }
    EXPECT_EQ(types_.back(), mtError);
    EXPECT_EQ(m.SkinName(), "Good");
    EXPECT_EQ(MaskRows(m), masks);
    EXPECT_TRUE(m.SkinData.Active);
  }
  // Missing sections, keys and a parent cycle are no failure.
  messages_.clear();
  m.SetSkinName("Cycle");
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(m.SkinName(), "Cycle");
  // gd[1] is section A, which gets COLOR 5 through its parent B despite the cycle; with no master
  // bitmap no masks are made.
  EXPECT_EQ(m.gd[1].Props[0].Color, 5);
  EXPECT_TRUE(m.ma.empty());
}

TEST_F(SkinManagerTest, ANewSkinDirectoryBecomesTheSkinPathWithoutAReload) {
  WriteFile(dir_ / "Good.cvz", SkinPack());
  TsSkinManager& m = Manager();
  m.SetSkinName("Good");
  const auto masks = MaskRows(m);
  int listChanges = 0;
  m.OnSkinListChanged = [&](TObject*) { ++listChanges; };
  m.SetSkinDirectory("C:\\Other\\Skins");
  EXPECT_EQ(m.SkinData.SkinPath, "C:\\Other\\Skins");
  // The new folder is stored as given, matching what ResolveSkinDirectory returns.
  EXPECT_EQ(m.SkinData.SkinPath, m.ResolveSkinDirectory());
  EXPECT_EQ(listChanges, 1);
  EXPECT_EQ(MaskRows(m), masks);  // the loaded skin stays
  m.SetSkinDirectory("C:\\Other\\Skins");  // the same folder: nothing happens
  EXPECT_EQ(listChanges, 1);
}

TEST_F(SkinManagerTest, JpegImagesBecomePatternsOrTexturesOfTheSkin) {
  // 1000 x 900 pixels stay a JPEG pattern; 1000 x 899 and smaller become textures of the mask table.
  WriteFile(dir_ / "Wood.cvz",
            Pack({{"Options.dat", "[GLOBALINFO]\r\nVERSION=8.00\r\n[FORM]\r\nPATTERN=Large.jpg\r\n"
                                  "[BUTTON]\r\nPARENTCLASS=FORM\r\nPATTERN=Small.jpg\r\nHOTPATTERN=EDGE.JPEG\r\n"},
                  {"LARGE.JPG", GreyJpeg(1000, 900)},
                  {"SMALL.JPG", GreyJpeg(8, 4)},
                  {"EDGE.JPEG", GreyJpeg(1000, 899)}}));
  TsSkinManager& m = Manager();
  m.SetSkinName("Wood");
  ASSERT_TRUE(messages_.empty()) << messages_[0];
  ASSERT_EQ(m.pa.size(), 1u);
  EXPECT_NE(dynamic_cast<TJPEGImage*>(m.pa[0].Img.get()), nullptr);
  EXPECT_EQ(m.pa[0].Img->Width(), 1000);
  const Integer button = m.GetSkinIndex("BUTTON");
  // BUTTON has no pattern table entry of its own, so it resolves to FORM's large JPEG at index 0.
  EXPECT_EQ(m.GetPatternIndex(button, "BUTTON", "PATTERN"), 0);  // inherited from FORM
  const Integer small = m.GetTextureIndex(button, "BUTTON", "PATTERN");
  const Integer edge = m.GetTextureIndex(button, "BUTTON", "HOTPATTERN");
  ASSERT_TRUE(m.IsValidMaskIndex(small));
  ASSERT_TRUE(m.IsValidMaskIndex(edge));
  const TsMaskData& texture = m.ma[static_cast<size_t>(small)];
  EXPECT_EQ(texture.ImgType, itTexture);
  EXPECT_EQ(texture.R, (TRect{0, 0, 8, 4}));
  ASSERT_NE(texture.Image, nullptr);
  const Cardinal pixel = static_cast<Cardinal*>(texture.Image->ScanLine(2))[3];
  // Textures are stored fully opaque.
  EXPECT_EQ(pixel >> 24, 0xFFu);                      // opaque
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x60, 2);  // the JPEG's grey
  EXPECT_EQ(m.ma[static_cast<size_t>(edge)].R, (TRect{0, 0, 1000, 899}));
}

TEST_F(SkinManagerTest, VersionRuleWarnsOnlyAboveTheSupportedRange) {
  // Only 9.0 is above the supported range; older versions such as 6.5 and 7 load without a box.
  const std::pair<const char*, bool> cases[] = {{"8.99", false}, {"9.0", true}, {"6.5", false}, {"7", false}};
  for (const auto& [version, warns] : cases) {
    SCOPED_TRACE(version);
    const std::string name = std::string("V") + version;
    WriteFile(dir_ / (name + ".cvz"), SkinPack(std::string("[GLOBALINFO]\r\nVERSION=") + version + "\r\n"));
    messages_.clear();
    Manager().SetSkinName(name);
    ASSERT_EQ(messages_.size(), warns ? 1u : 0u);
    if (warns) {
      EXPECT_EQ(messages_[0], kTooNewSkinText);
      EXPECT_EQ(types_[0], mtWarning);
      // The standard dialog rule is off while the warning shows and back on once it closes.
      EXPECT_FALSE(dialogsDuringBox_);
    }
    EXPECT_TRUE(Manager().SkinningRules().Contains(srStdDialogs));
  }
}

// Kind 0 lists folders, kind 1 packs and kind 2 both, each with the stored skins; letters compare
// without case, so "a" comes before "Folder".
TEST_F(SkinManagerTest, ListSkinsByKind) {
  WriteFile(dir_ / "Zeta.cvz", SkinPack());
  // A pack name is cut at its first dot, so a.b.cvz lists as "a".
  WriteFile(dir_ / "a.b.cvz", SkinPack());
  WriteFile(dir_ / "Upper.CVZ", SkinPack());  // the extension is compared exactly
  WriteFile(dir_ / "Folder" / "Options.dat", "[GLOBALINFO]\r\n");
  // A folder without Options.dat is not a skin and is never listed.
  fs::create_directories(dir_ / "NoOptions");
  TsSkinManager& m = Manager();
  const std::pair<Byte, std::vector<AnsiString>> cases[] = {
      {0, {"Folder", "Stored"}}, {1, {"a", "Stored", "Zeta"}}, {2, {"a", "Folder", "Stored", "Zeta"}}};
  m.InternalSkins().Add("Stored", {});
  for (const auto& [kind, names] : cases) {
    TStringList list;
    AnsiString first;
    m.ListSkins(list, kind, first);
    std::vector<AnsiString> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list.Strings(i));
    EXPECT_EQ(got, names) << int{kind};
    // The first stored skin is reported as the first name whenever there is one.
    EXPECT_EQ(first, "Stored");
  }
  m.InternalSkins().Clear();
  TStringList list;
  AnsiString first;
  m.ListSkins(list, 0, first);
  // Without stored skins the first listed folder is reported instead.
  EXPECT_EQ(first, "Folder");
}

TEST_F(SkinManagerTest, CommonSectionsAddMasksAndSectionsTheSkinLacks) {
  WriteFile(dir_ / "Base.cvz", SkinPack());
  TsSkinManager& m = Manager();
  m.SetSkinName("Base");
  TStringList lines;
  lines.SetText("; extra\n[MyPanel]\nPARENTCLASS = FORM\nEDGE=#E (0,0,30,20) (2,0,3)\n[FORM]\nCOLOR=1\n");
  m.SetCommonSections(lines);
  // Spaces around "=" are trimmed; the comment line and the section header sit at indexes 0 and 1.
  EXPECT_EQ(m.CommonSections().Strings(2), "PARENTCLASS=FORM");
  ASSERT_TRUE(messages_.empty());
  const TsGeneralData& mine = m.gd.back();
  EXPECT_EQ(mine.ClassName, "MyPanel");
  // MyPanel inherits the skin's FORM colour, not the common FORM's COLOR=1, which only fills
  // sections the skin lacks.
  EXPECT_EQ(mine.Props[0].Color, 15790320);
  EXPECT_EQ(m.gd[1].Props[0].Color, 15790320);  // the skin's FORM stays as it is
  const TsMaskData& edge = m.ma.back();
  // A mask's class name is stored upper-cased even though the section keeps its spelling.
  EXPECT_EQ(edge.ClassName, "MYPANEL");
  EXPECT_EQ(edge.PropertyName, "EDGE");
  EXPECT_EQ(edge.WL, 3);
  EXPECT_EQ(edge.Flags, 1);
}

}  // namespace

namespace {

TEST_F(SkinManagerTest, DefinitionLoadsTheSkinAndRefreshesOnceWhenLoaded) {
  WriteFile(dir_ / "Packed.cvz", SkinPack());
  RegisterSkinManagerClasses();
  TsSkinManager& m = Manager();
  ReadComponentFromText(m, "object sSkinManager1: TsSkinManager\n"
                           "  SkinDirectory = '" + Ansi(dir_) + "'\n"
                           "  SkinInfo = '8'\n"
                           "  SkinName = 'Packed.cvz'\n"
                           "  SkinningRules = [srStdForms, srThirdParty]\n"
                           "end\n");
  EXPECT_EQ(m.SkinName(), "Packed");
  EXPECT_TRUE(m.SkinData.Active);
  EXPECT_EQ(m.ma.size(), 4u);
  // Properties read from the text do not trigger a load each; the single refresh comes once the
  // definition is complete.
  EXPECT_EQ(refreshes_, 1);  // not while reading: once, when the definition is complete
  // The rules read from the text replace the defaults, so srStdDialogs is off.
  EXPECT_FALSE(m.SkinningRules().Contains(srStdDialogs));
  EXPECT_TRUE(messages_.empty());
}

}  // namespace

// The diary's own skin, stored as the main window stores it, loads through the manager with no box:
// every section the diary asks for and every GLOBALINFO mask is there, masks cut from the master
// bitmap lie inside it.
TEST_F(SkinManagerTest, TheBuiltInSkinLoadsWithEverySectionAndMaskTheDiaryNeeds) {
  const Bytes pack = ReadDataFile("../../skin/builtin/builtin-skin.cvz");
  TsSkinManager& m = Manager();
  m.InternalSkins().Add(kBuiltinSkinName, std::vector<Byte>(pack.begin(), pack.end()));
  m.SetSkinName(kBuiltinSkinName);
  ASSERT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_TRUE(m.SkinData.Active);
  EXPECT_EQ(m.SkinName(), kBuiltinSkinName);
  EXPECT_EQ(m.SkinInfo(), "8");
  ASSERT_NE(m.MasterBitmap, nullptr);

  for (const std::string& section : kDiarySkinSections) {
    const bool found = std::any_of(m.gd.begin(), m.gd.end(), [&](const TsGeneralData& g) { return g.ClassName == section; });
    EXPECT_TRUE(found) << section;
  }
  for (const std::string& mask : kGlobalInfoMasks) {
    const bool found = std::any_of(m.ma.begin(), m.ma.end(), [&](const TsMaskData& d) {
      return d.ClassName == "GLOBALINFO" && d.PropertyName == mask;
    });
    EXPECT_TRUE(found) << mask;
  }
  // Masks with their own image are skipped; every other mask is cut from the master, so its
  // rectangle must lie within it.
  for (const TsMaskData& d : m.ma) {
    if (d.Image != nullptr) continue;
    SCOPED_TRACE(std::string(d.ClassName) + "." + std::string(d.PropertyName));
    EXPECT_GE(d.R.Left, 0);
    EXPECT_GE(d.R.Top, 0);
    EXPECT_LE(d.R.Right, m.MasterBitmap->Width());
    EXPECT_LE(d.R.Bottom, m.MasterBitmap->Height());
  }
}

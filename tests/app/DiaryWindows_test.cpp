// The diary's windows read from their definitions (the program's own resources) and used in this
// process: every control, menu item and action of the main window as the diary needs it, its icons,
// the state tint while a day is edited, the new-day dialog's titles and insert-or-select, the help
// text and its shortcut lists. The table here is a small array dataset with the diary's columns; the
// program itself with its data file is driven from outside in Diary_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DiaryForms.h"
#include "WorkHolds.h"
#include "app/DiaryImages.h"
#include "app/uFind.h"
#include "app/uMain.h"
#include "app/uNew.h"
#include "app/uReadme.h"
#include "bench/PaintCount_win32.h"
#include "bench/SendCharacter_win32.h"
#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemDataFile.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemSettings.h"
#include "vcl/db/ArrayDataSet.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Clipbrd.h"
#include "vcl/gui/Dialogs.h"
#include "vcl/gui/Edit.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/gui/GuiTestSupport.h"
#include "vcl/gui/Screen.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TextConv.h"

namespace {

AnsiString Hu(const char* utf8) { return Utf8ToCp1250(utf8); }

// A file's bytes, read or written whole.
struct FileBytes {
  std::string bytes;
  static FileBytes Read(const AnsiString& name) {
    TFileStream in(name, fmOpenRead);
    FileBytes out{std::string(static_cast<size_t>(in.Size()), '\0')};
    if (!out.bytes.empty()) in.ReadBuffer(out.bytes.data(), static_cast<Integer>(out.bytes.size()));
    return out;
  }
  void Write(const AnsiString& name) const {
    TFileStream out(name, fmCreate);
    if (!bytes.empty()) out.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  }
};


// Answers the windows' Yes/No questions with `answer` while it lives, keeping their texts.
struct Questions {
  std::vector<AnsiString> asked;
  Integer answer = mrNo;
  TMessageDlgHook previous;
  Questions() {
    previous = SetMessageDlgHook([this](const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer) {
      asked.push_back(text);
      EXPECT_EQ(type, mtConfirmation);
      EXPECT_EQ(buttons, (TMsgDlgButtons{mbYes, mbNo}));
      return answer;
    });
  }
  ~Questions() { SetMessageDlgHook(std::move(previous)); }
  Questions(const Questions&) = delete;
  Questions& operator=(const Questions&) = delete;
};

// The three windows as the program makes them, over an array table with the diary's columns.
class DiaryWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { apptest::RegisterDiaryClasses(); }
  void SetUp() override {
    forms_ = std::make_unique<apptest::TDiaryForms>();
    table_ = New<dbtest::TArrayDataSet>(frmMain);
    table_->AddColumn("RecID", ftAutoInc);
    table_->AddColumn("ShortDateDay", ftString, 10);
    table_->AddColumn("Title", ftString, 25);
    table_->AddColumn("Text", ftMemo);
    table_->AfterScroll = [](TDataSet* d) { frmMain->SQLMemTable1AfterScroll(d); };
    frmMain->DS1->SetDataSet(table_);
    table_->Open();
    frmMain->Show();
    guitest::Pump();
  }
  void TearDown() override { forms_.reset(); }
  void AddDay(TDateTime date) {
    table_->Insert();
    table_->FieldByName("ShortDateDay")->SetAsString(DayTitle(date).substr(0, 10));
    table_->FieldByName("Title")->SetAsString(DayTitle(date));
    table_->Post();
  }
  std::unique_ptr<apptest::TDiaryForms> forms_;
  dbtest::TArrayDataSet* table_ = nullptr;
};

}  // namespace

TEST(DiaryTitles, HungarianWeekdaysWhateverTheSystemLanguage) {
  // 2024-01-07 was a Sunday; the week after it covers every name.
  const char* const expected[] = {"2024.01.07 - Vasárnap", "2024.01.08 - Hétfő",     "2024.01.09 - Kedd",
                                  "2024.01.10 - Szerda",   "2024.01.11 - Csütörtök", "2024.01.12 - Péntek",
                                  "2024.01.13 - Szombat"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(DayTitle(EncodeDate(2024, 1, static_cast<Word>(7 + i))), Hu(expected[i]));
  }
  const AnsiString sunday = DayTitle(EncodeDate(2024, 1, 7));
  EXPECT_EQ(sunday.size(), 21u) << "fits the 25 characters of Title";
  EXPECT_EQ(sunday.substr(0, 10), "2024.01.07");
  // The longest name, in a two-digit month: still within the field.
  EXPECT_LE(DayTitle(EncodeDate(2024, 12, 26)).size(), 25u);
  EXPECT_EQ(HungarianWeekdayNameOf(0), "");
  EXPECT_EQ(HungarianWeekdayNameOf(8), "");
}

TEST_F(DiaryWindows, MainWindowControlsAsDefined) {
  TfrmMain& f = *frmMain;
  EXPECT_EQ(f.Caption(), "Quillnote");
  // Tool bar: buttons left to right with their hints and images, 8-pixel separators between them.
  struct Button {
    TToolButton* button;
    const char* hint;
    int image;
  };
  const Button buttons[] = {{f.btnNew, "Új", 11},         {f.btnDelete, "Töröl", 1},
                            {f.btnSave, "Ment", 8},       {f.btnFind, "Keres", 9},
                            {f.btnHomePage, "A program honlapja", 13}, {f.btnHelp, "Olvass el", 7},
                            {f.btnExit, "Kilép", 14}};
  ASSERT_EQ(f.ToolBar1->ButtonCount(), 13);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(buttons[i].hint);
    EXPECT_EQ(f.ToolBar1->Buttons(i * 2), buttons[i].button);
    EXPECT_EQ(buttons[i].button->Hint(), Hu(buttons[i].hint));
    EXPECT_TRUE(buttons[i].button->ShowHint());
    EXPECT_EQ(buttons[i].button->ImageIndex(), buttons[i].image);
    if (i > 0) {
      EXPECT_TRUE(f.ToolBar1->Buttons(i * 2 - 1)->IsSeparator());
    }
  }
  EXPECT_EQ(f.ToolBar1->Height(), 29);
  EXPECT_EQ(f.ToolBar1->ButtonWidth(), 28);
  EXPECT_EQ(f.ToolBar1->ButtonHeight(), 26);
  EXPECT_EQ(f.ToolBar1->Images(), f.ImageList1);
  // Grid and memo on the table's data source.
  EXPECT_EQ(f.DBG1->DataSource(), f.DS1);
  EXPECT_EQ(f.DBG1->Hint(), "Nap");
  EXPECT_EQ(f.DBG1->PopupMenu(), f.PopupMenu2);
  EXPECT_EQ(f.DBG1->Options(), (TDBGridOptions{dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                                               dgAlwaysShowSelection, dgCancelOnExit}));
  ASSERT_EQ(f.DBG1->Columns().Count(), 1);
  EXPECT_EQ(f.DBG1->Columns()[0]->FieldName(), "Title");
  EXPECT_EQ(f.DBG1->Columns()[0]->Title().Caption(), Hu("Cím:"));
  EXPECT_EQ(f.Memo1->DataSource(), f.DS1);
  EXPECT_EQ(f.Memo1->DataField(), "Text");
  EXPECT_EQ(f.Memo1->Hint(), Hu("Szöveg"));
  EXPECT_EQ(f.Memo1->PopupMenu(), f.PopupMenu1);
  EXPECT_EQ(f.Memo1->ScrollBars(), ssVertical);
  EXPECT_EQ(f.Memo1->Parent(), f.PanelImage);
  EXPECT_EQ(f.DBG1->Parent(), f.PanelLeft);
  EXPECT_TRUE(f.StatusBar1->SimplePanel());
  EXPECT_EQ(f.StatusBar1->Height(), 19);
  EXPECT_EQ(f.Constraints().MinWidth(), 640);
  EXPECT_EQ(f.Constraints().MinHeight(), 480);
}

TEST_F(DiaryWindows, ShortcutsCaptionsAndImagesOfMenusAndActions) {
  TfrmMain& f = *frmMain;
  struct Item {
    TMenuItem* item;
    const char* caption;
    TShortCut shortCut;
    int image;
  };
  const Item items[] = {
      {f.mnuCut, "Kivágás", 16472, 0},       {f.mnuCopy, "Másolás", 16451, 1},
      {f.mnuPaste, "Beillesztés", 16470, 2}, {f.mnuSelectAll, "Az összes kijelölése", 49217, 3},
      {f.mnuPost, "Szerkesztés befejezése", 49232, 4}, {f.mnuNewDay, "Új nap...", 49230, 0},
      {f.mnuDeleteDay, "Nap törlése", 49220, 1},
  };
  for (const Item& i : items) {
    SCOPED_TRACE(i.caption);
    EXPECT_EQ(i.item->Caption(), Hu(i.caption));
    EXPECT_EQ(i.item->ShortCut(), i.shortCut);
    EXPECT_EQ(i.item->ImageIndex(), i.image);
    EXPECT_TRUE(static_cast<bool>(i.item->OnClick));
  }
  EXPECT_EQ(f.PopupMenu1->Images(), f.ImageList2);
  EXPECT_EQ(f.PopupMenu2->Images(), f.ImageList1);
  EXPECT_TRUE(static_cast<bool>(f.PopupMenu1->OnPopup));
  struct Action {
    TAction* action;
    const char* caption;
    TShortCut shortCut;
  };
  const Action actions[] = {
      {f.acNewDay, "Új nap...", 49230},  {f.acDeleteDay, "Nap törlése", 49220},
      {f.acSave, "Mentés", 49235},       {f.acFind, "Keresés...", 49222},
      {f.acHomePage, "A program honlapja", 49224}, {f.acReadme, "acReadme", 49234},
      {f.acExit, "Kilépés", 49221},
  };
  ASSERT_EQ(f.ActionList1->ActionCount(), 7);
  for (const Action& a : actions) {
    SCOPED_TRACE(a.caption);
    EXPECT_EQ(a.action->Caption(), Hu(a.caption));
    EXPECT_EQ(a.action->ShortCut(), a.shortCut);
    EXPECT_TRUE(static_cast<bool>(a.action->OnExecute));
  }
  EXPECT_EQ(f.ActionList1->Images(), f.ImageList1);
}

TEST_F(DiaryWindows, ImageListsHoldTheDrawnIconsWhereTheControlsLook) {
  ASSERT_EQ(frmMain->ImageList1->Count(), 15);
  ASSERT_EQ(frmMain->ImageList2->Count(), 5);
  // An image shows something when some pixel is not the white it is drawn on.
  auto drawn = [](TImageList* list, int index) {
    TBitmap bitmap;
    list->GetBitmap(index, &bitmap);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if ((bitmap.Canvas().Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  };
  for (int i : {0, 1, 7, 8, 9, 11, 13, 14}) EXPECT_TRUE(drawn(frmMain->ImageList1, i)) << "ImageList1 " << i;
  for (int i : {2, 3, 4, 5, 6, 10, 12}) EXPECT_FALSE(drawn(frmMain->ImageList1, i)) << "ImageList1 " << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(drawn(frmMain->ImageList2, i)) << "ImageList2 " << i;
}

TEST_F(DiaryWindows, EditingTintsAndLocksTheGridAndTellsHowToFinish) {
  TfrmMain& f = *frmMain;
  AddDay(EncodeDate(2024, 1, 7));
  const AnsiString title = Hu("2024.01.07 - Vasárnap");
  EXPECT_EQ(f.StatusBar1->SimpleText(), title);
  EXPECT_TRUE(f.ToolBar1->Enabled());
  EXPECT_FALSE(f.mnuPost->Enabled());

  table_->Edit();
  EXPECT_FALSE(f.ToolBar1->Enabled());
  EXPECT_FALSE(f.DBG1->Enabled());
  EXPECT_EQ(f.DBG1->Color(), 0xF0CAA6);
  EXPECT_TRUE(f.mnuPost->Enabled());
  EXPECT_EQ(f.StatusBar1->SimpleText(),
            title + Hu(" (FIGYELEM! A szerkesztő módból a CTRL+ALT+P billentyűkombinációval lehet kilépni!)"));

  // Ctrl+Alt+P from the memo posts and gives the grid the focus.
  f.Memo1->SetFocus();
  table_->FieldByName("Text")->SetAsString(Hu("árvíztűrő tükörfúrógép"));
  f.mnuPostClick(f.mnuPost);
  EXPECT_EQ(table_->State(), dsBrowse);
  EXPECT_TRUE(f.ToolBar1->Enabled());
  EXPECT_TRUE(f.DBG1->Enabled());
  EXPECT_EQ(f.DBG1->Color(), clWhite);
  EXPECT_FALSE(f.mnuPost->Enabled());
  EXPECT_EQ(f.StatusBar1->SimpleText(), title);
  EXPECT_EQ(f.ActiveControl(), f.DBG1);
  // Outside edit state the post item does nothing.
  f.mnuPostClick(f.mnuPost);
  EXPECT_EQ(table_->State(), dsBrowse);
}

TEST_F(DiaryWindows, DeleteAsksFirstAndOnlyWhenThereIsADayToDelete) {
  Questions questions;
  std::vector<AnsiString>& asked = questions.asked;
  frmMain->btnDeleteClick(nullptr);  // empty diary: nothing to ask
  EXPECT_TRUE(asked.empty());
  AddDay(EncodeDate(2024, 1, 7));
  AddDay(EncodeDate(2024, 1, 8));
  table_->Edit();
  frmMain->btnDeleteClick(nullptr);  // not while editing
  EXPECT_TRUE(asked.empty());
  table_->Post();
  frmMain->btnDeleteClick(nullptr);  // No keeps the day
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], Hu("Valóban törölni akarja a kijelölt [2024.01.08 - Hétfő] napot?"));
  EXPECT_EQ(table_->RecordCount(), 2);
  questions.answer = mrYes;
  frmMain->btnDeleteClick(nullptr);
  EXPECT_EQ(table_->RecordCount(), 1);
}

TEST_F(DiaryWindows, NewDayDialogInsertsOnceThenSelects) {
  frmNew->CalNew->SetDate(EncodeDate(2024, 1, 7));
  frmNew->CalNewClick(frmNew->CalNew);
  EXPECT_EQ(frmNew->LabelDay->Caption(), Hu("2024.01.07 - Vasárnap"));
  AddDay(EncodeDate(2024, 1, 9));
  // OK inserts the day with its key and title, an empty text, and shows its title.
  guitest::RunLater([] { frmNew->btnOKClick(frmNew->btnOK); });
  frmMain->btnNewClick(nullptr);
  EXPECT_FALSE(frmNew->Visible());
  ASSERT_EQ(table_->RecordCount(), 2);
  EXPECT_EQ(table_->FieldByName("ShortDateDay")->AsString(), "2024.01.07");
  EXPECT_EQ(table_->FieldByName("Title")->AsString(), Hu("2024.01.07 - Vasárnap"));
  EXPECT_EQ(table_->FieldByName("Text")->AsString(), "");
  EXPECT_EQ(frmMain->StatusBar1->SimpleText(), Hu("2024.01.07 - Vasárnap"));
  EXPECT_EQ(frmMain->ActiveControl(), frmMain->Memo1);
  // The same day again only selects it; the label follows the calendar each time the dialog shows.
  table_->Last();
  guitest::RunLater([] {
    EXPECT_EQ(frmNew->LabelDay->Caption(), Hu("2024.01.07 - Vasárnap"));
    frmNew->btnOKClick(frmNew->btnOK);
  });
  frmMain->btnNewClick(nullptr);
  EXPECT_EQ(table_->RecordCount(), 2);
  EXPECT_EQ(table_->FieldByName("ShortDateDay")->AsString(), "2024.01.07");
  // Cancel adds nothing; outside browse state the dialog does not open.
  frmNew->CalNew->SetDate(EncodeDate(2024, 2, 29));
  guitest::RunLater([] { frmNew->btnCancelClick(frmNew->btnCancel); });
  frmMain->btnNewClick(nullptr);
  EXPECT_EQ(table_->RecordCount(), 2);
  table_->Edit();
  frmMain->btnNewClick(nullptr);  // returns at once: no modal loop to end
  EXPECT_FALSE(frmNew->Visible());
  table_->Cancel();
}

TEST_F(DiaryWindows, ResizeGivesTheGridAThirdAndItsColumnTheGridsWidth) {
  frmMain->SetClientSize(900, 500);
  guitest::Pump();
  EXPECT_EQ(frmMain->PanelMain->Width(), 900);
  EXPECT_EQ(frmMain->PanelLeft->Width(), 300);
  // The grid is the panel less its padding; the column is the grid less its vertical scroll bar and
  // the column's line.
  EXPECT_EQ(frmMain->DBG1->Width(), 300 - 10 - 5);
  EXPECT_EQ(frmMain->DBG1->Columns()[0]->Width(), 285 - GetSystemMetrics(SM_CXVSCROLL) - 1);
  frmMain->SetClientSize(700, 500);
  guitest::Pump();
  EXPECT_EQ(frmMain->PanelLeft->Width(), 233);
  EXPECT_EQ(frmMain->DBG1->Columns()[0]->Width(), 233 - 15 - GetSystemMetrics(SM_CXVSCROLL) - 1);
  // With days in the grid its scroll bar is there: the column fits without a horizontal one.
  AddDay(EncodeDate(2024, 1, 7));
  guitest::Pump();
  EXPECT_EQ(frmMain->DBG1->Columns()[0]->Width() + 1, frmMain->DBG1->ClientWidth());
  EXPECT_EQ(GetWindowLongW(frmMain->DBG1->Handle(), GWL_STYLE) & WS_HSCROLL, 0) << "a horizontal scroll bar";
}

TEST_F(DiaryWindows, TheDayColumnFollowsTheSplitterBothWays) {
  frmMain->SetClientSize(900, 500);
  AddDay(EncodeDate(2024, 1, 7));
  guitest::Pump();
  // A drag of the splitter with the mouse, in its parent's coordinates, from its middle to x.
  auto drag = [](Integer x) {
    HWND panel = frmMain->PanelMain->Handle();
    const Integer from = frmMain->Splitter1->Left() + 2, y = 200;
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
    SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + x) / 2, y));
    SendMessageW(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    guitest::Pump();
  };
  for (Integer x : {480, 160}) {
    SCOPED_TRACE(x);
    const Integer before = frmMain->DBG1->Width();
    drag(x);
    ASSERT_NE(frmMain->DBG1->Width(), before) << "the splitter did not move";
    EXPECT_EQ(frmMain->DBG1->Columns()[0]->Width() + 1, frmMain->DBG1->ClientWidth());
  }
}

namespace {

// Whether a font has glyphs for the two letters that the System font and other Western fonts lack.
bool FontHasOAndUWithDoubleAcute(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  WORD glyphs[2] = {};
  const bool got = GetGlyphIndicesW(dc, L"\u0151\u0171", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 2;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return got && glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
}

// The windows under root (root too) whose text is drawn without ő and ű: a window of the system's
// classes draws with its WM_GETFONT font (none: the System font), one of ours with its control's font.
std::vector<std::wstring> WindowsWithoutHungarianLetters(HWND root) {
  std::vector<HWND> windows{root};
  EnumChildWindows(
      root, [](HWND w, LPARAM p) { return reinterpret_cast<std::vector<HWND>*>(p)->push_back(w), TRUE; },
      reinterpret_cast<LPARAM>(&windows));
  std::vector<std::wstring> without;
  for (HWND w : windows) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
    if (font == nullptr)
      if (TWinControl* control = FindControl(w); control != nullptr) font = control->Font().Handle();
    if (font == nullptr || !FontHasOAndUWithDoubleAcute(font)) without.push_back(guitest::WindowClassOf(w));
  }
  return without;
}

}  // namespace

TEST_F(DiaryWindows, EveryWindowDrawsWithAFontThatHasTheHungarianLetters) {
  frmNew->Show();
  frmFind->Show();
  frmReadme->Show();
  std::unique_ptr<TForm> box(CreateMessageDialog(Hu("Valóban törölni akarja?"), mtConfirmation, {mbYes, mbNo}));
  box->Show();
  guitest::Pump();
  for (TForm* form : {static_cast<TForm*>(frmMain), static_cast<TForm*>(frmNew), static_cast<TForm*>(frmFind),
                      static_cast<TForm*>(frmReadme), box.get()}) {
    SCOPED_TRACE(Cp1250ToUtf8(form->Caption()));
    std::string names;
    for (const std::wstring& name : WindowsWithoutHungarianLetters(form->Handle())) names += " " + std::string(name.begin(), name.end());
    EXPECT_EQ(names, "");
  }
  box->Hide();
  frmReadme->Hide();
  frmFind->Hide();
  frmNew->Hide();
}

TEST_F(DiaryWindows, HelpWindowTextAndMenu) {
  TfrmReadme& r = *frmReadme;
  EXPECT_EQ(r.Caption(), Hu("Segítség a program használatához"));
  EXPECT_TRUE(r.MemoReadme->ReadOnly());
  EXPECT_EQ(r.btnOK->Caption(), Hu("Bezár"));
  EXPECT_TRUE(r.btnOK->Cancel());
  EXPECT_EQ(r.PopupMenu2->Images(), frmMain->ImageList2);
  const AnsiString text = r.MemoReadme->Text();
  // Both shortcut lists, as the help text gives them.
  for (const char* line : {"Új = CTRL+ALT+N", "Törlés = CTRL+ALT+D", "Mentés = CTRL+ALT+S", "Keresés = CTRL+ALT+F",
                           "A program honlapja = CTRL+ALT+H", "Olvass el = CTRL+ALT+R", "Kilépés = CTRL+ALT+E",
                           "Új nap... = CTRL+ALT+N", "Nap törlése = CTRL+ALT+D", "Kivág = CTRL+X", "Másol = CTRL+C",
                           "Beilleszt = CTRL+V", "Az összes kijelölése = CTRL+ALT+A",
                           "Szerkesztés befejezése = CTRL+ALT+P"}) {
    EXPECT_NE(text.find(Hu(line)), AnsiString::npos) << line;
  }
  // The menu: copy only with a selection.
  r.MemoReadme->SetSelLength(0);
  r.PopupMenu2Popup(r.PopupMenu2);
  EXPECT_FALSE(r.mnuCopy->Enabled());
  EXPECT_TRUE(r.mnuSelectAll->Enabled());
  r.mnuSelectAllClick(r.mnuSelectAll);
  r.PopupMenu2Popup(r.PopupMenu2);
  EXPECT_TRUE(r.mnuCopy->Enabled());
  EXPECT_EQ(r.MemoReadme->SelText(), text);
}

TEST_F(DiaryWindows, DaysGoIntoTheEngineTableInDateOrder) {
  // The window's own table, as FormCreate made it (an empty diary: no data file beside this program).
  TSQLMemTable* table = frmMain->SQLMemTable1;
  frmMain->DS1->SetDataSet(table);
  ASSERT_TRUE(table->Active());
  try {
    for (TDateTime day : {EncodeDate(2024, 1, 9), EncodeDate(2024, 1, 7), EncodeDate(2023, 12, 31)})
      EXPECT_TRUE(SelectOrInsertDay(*table, DayTitle(day)));
    EXPECT_FALSE(SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 1, 7))));
  } catch (const Exception& e) {
    FAIL() << e.Message();
  }
  EXPECT_EQ(table->RecordCount(), 3);
  EXPECT_EQ(table->FieldByName("ShortDateDay")->AsString(), "2024.01.07");
  std::vector<AnsiString> keys;
  for (table->First(); !table->Eof(); table->Next()) keys.push_back(table->FieldByName("ShortDateDay")->AsString());
  EXPECT_EQ(keys, (std::vector<AnsiString>{"2023.12.31", "2024.01.07", "2024.01.09"}));
  table->Close();
  table->DeleteTable();
}

namespace {

// Answers the search's input box with the terms given, in order (none left: Cancel), and keeps the
// messages shown, while it lives.
struct SearchDialogs {
  std::vector<AnsiString> terms;
  std::vector<AnsiString> messages;
  std::vector<TCursor> cursors;  // the screen's cursor at each message
  TInputQueryHook previousQuery;
  TShowMessageHook previousMessage;
  SearchDialogs() {
    previousQuery = SetInputQueryHook([this](const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
      EXPECT_EQ(caption, Hu("Keresés"));
      EXPECT_EQ(prompt, Hu("Írja be a keresendő szöveget:"));
      EXPECT_EQ(value, "") << "the term starts empty";
      if (terms.empty()) return false;
      value = terms.front();
      terms.erase(terms.begin());
      return true;
    });
    previousMessage = SetShowMessageHook([this](const AnsiString& text) {
      messages.push_back(text);
      cursors.push_back(Screen->Cursor());
    });
  }
  ~SearchDialogs() {
    SetInputQueryHook(std::move(previousQuery));
    SetShowMessageHook(std::move(previousMessage));
  }
  SearchDialogs(const SearchDialogs&) = delete;
  SearchDialogs& operator=(const SearchDialogs&) = delete;
};

}  // namespace

TEST_F(DiaryWindows, SearchListsTheDaysWhoseTextHoldsTheTermInAnyCase) {
  TfrmFind& f = *frmFind;
  EXPECT_EQ(f.Caption(), Hu("Keresés eredménye"));
  EXPECT_EQ(f.ClientWidth(), 554);
  EXPECT_EQ(f.DBGFind->DataSource(), frmMain->DS2);
  EXPECT_EQ(f.MemoFind->DataSource(), frmMain->DS2);
  EXPECT_TRUE(f.MemoFind->ReadOnly());
  EXPECT_TRUE(f.btnOK->Cancel());
  EXPECT_EQ(f.PopupMenu2->Images(), frmMain->ImageList2);
  EXPECT_EQ(frmMain->DS2->DataSet(), frmMain->SQLMemQuery1);
  EXPECT_EQ(frmMain->SQLMemQuery1->Params().Items(0)->Name(), "p");

  TSQLMemTable* table = frmMain->SQLMemTable1;
  frmMain->DS1->SetDataSet(table);
  ASSERT_TRUE(table->Active());
  const struct {
    int day;
    const char* text;
  } days[] = {{9, "Árvíztűrő tükörfúrógép."}, {7, "Semmi különös."}, {8, "Ma: TŰRŐ és ÁRVÍZ, 50% esély."}};
  for (const auto& d : days) {
    SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 1, d.day)));
    table->Edit();
    table->FieldByName("Text")->SetAsString(Hu(d.text));
    table->Post();
  }
  SearchDialogs dialogs;
  // A term in capitals finds both spellings, in date order; the caption shows the term as typed.
  dialogs.terms = {Hu("ÁRVÍZ")};
  guitest::RunLater([&] {
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.Caption(), Hu("Keresés eredménye a [ÁRVÍZ] kifejezésre"));
    EXPECT_EQ(f.Label1->Caption(), Hu("Találat: 2 rekord."));
    EXPECT_EQ(f.ActiveControl(), f.DBGFind);
    EXPECT_EQ(f.DBGFind->Columns()[0]->FieldName(), "Title");
    EXPECT_EQ(f.MemoFind->DataField(), "Text");
    TSQLMemQuery& q = *frmMain->SQLMemQuery1;
    EXPECT_EQ(q.Params().Items(0)->AsString(), Hu("%árvíz%"));
    EXPECT_EQ(q.FieldByName("Title")->AsString(), DayTitle(EncodeDate(2024, 1, 8)));
    EXPECT_EQ(f.MemoFind->Text(), Hu("Ma: TŰRŐ és ÁRVÍZ, 50% esély."));
    q.Next();
    EXPECT_EQ(q.FieldByName("Title")->AsString(), DayTitle(EncodeDate(2024, 1, 9)));
    f.btnOKClick(f.btnOK);
  });
  frmMain->btnFindClick(nullptr);
  EXPECT_FALSE(f.Visible());
  EXPECT_FALSE(frmMain->SQLMemQuery1->Active()) << "closing the window closes the query";
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(dialogs.messages.empty());

  // Small letters find capitals; "%" typed by the user is a wildcard.
  dialogs.terms = {Hu("tűrő"), "50%e"};
  for (const char* count : {"Találat: 2 rekord.", "Találat: 1 rekord."}) {
    guitest::RunLater([&] {
      EXPECT_EQ(f.Label1->Caption(), Hu(count));
      f.Close();
    });
    frmMain->btnFindClick(nullptr);
  }

  // An empty term, a term without hits and a cancelled box: messages, no query left open.
  dialogs.terms = {"", "xyz"};
  frmMain->btnFindClick(nullptr);
  frmMain->btnFindClick(nullptr);
  frmMain->btnFindClick(nullptr);
  EXPECT_EQ(dialogs.messages, (std::vector<AnsiString>{Hu("Nem írta be, hogy mit akar keresni."), Hu("Nincs találat.")}));
  EXPECT_EQ(dialogs.cursors, (std::vector<TCursor>{crHourGlass, crHourGlass})) << "the hourglass until the handler ends";
  EXPECT_FALSE(frmMain->SQLMemQuery1->Active());
  EXPECT_EQ(Screen->Cursor(), crDefault);

  // A search while a day is edited: the grid is locked then, and closing does not try to focus it.
  table->Edit();
  dialogs.terms = {"semmi"};
  guitest::RunLater([&] { f.Close(); });
  frmMain->btnFindClick(nullptr);
  EXPECT_FALSE(f.Visible());
  EXPECT_FALSE(frmMain->SQLMemQuery1->Active());
  table->Cancel();
  table->Close();
  table->DeleteTable();
}

TEST_F(DiaryWindows, SearchReadsATableWhoseNameIsNoPlainWord) {
  // A data file may name the diary's table otherwise (a space, a Hungarian letter): the search still
  // reads that table.
  TSQLMemTable* table = frmMain->SQLMemTable1;
  const AnsiString original = table->TableName();
  table->Close();
  if (table->Exists()) table->DeleteTable();
  table->SetTableName(Hu("Napló 2024"));
  table->CreateTable();
  table->Open();
  frmMain->DS1->SetDataSet(table);
  SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 2, 1)));
  table->Edit();
  table->FieldByName("Text")->SetAsString(Hu("Hó esett."));
  table->Post();
  SearchDialogs dialogs;
  dialogs.terms = {Hu("hó")};
  bool shown = false;
  guitest::RunLater([&] {
    shown = true;
    EXPECT_EQ(frmFind->Label1->Caption(), Hu("Találat: 1 rekord."));
    frmFind->Close();
  });
  frmMain->btnFindClick(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(dialogs.messages.empty());
  table->Close();
  table->DeleteTable();
  table->SetTableName(original);
}

TEST(DiaryDataFile, AnUnreadableFileIsKeptAsideAndTheUserToldWhereItIs) {
  InitializeEngineFoundation();
  RegisterGuiClasses();
  RegisterMainForm();
  // The data folder of this program, as the main window makes it.
  const AnsiString folder = ExtractFileDir(Application->ExeName()) + "\\Data";
  ForceDirectories(folder);
  const AnsiString dataFile = folder + "\\qnt.dat";
  const std::string garbage = "ACS1 but nothing after it";
  {
    TFileStream out(dataFile, fmCreate);
    out.WriteBuffer(garbage.data(), static_cast<Integer>(garbage.size()));
  }
  std::vector<AnsiString> messages;
  TMessageDlgHook previous = SetMessageDlgHook([&](const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer) {
    messages.push_back(text);
    EXPECT_EQ(type, mtError);
    EXPECT_EQ(buttons, TMsgDlgButtons{mbOK});
    return static_cast<Integer>(mrOk);
  });
  frmMain = New<TfrmMain>(Application);
  // The file is read once the window shows.
  EXPECT_TRUE(messages.empty());
  frmMain->Show();
  guitest::PumpUntil([] { return !frmMain->Loading(); }, apptest::kWorkEndMs);
  SetMessageDlgHook(std::move(previous));
  // The diary is open and empty; the file is under a new name beside it, as it was.
  EXPECT_FALSE(frmMain->Loading());
  EXPECT_TRUE(frmMain->ToolBar1->Enabled());
  EXPECT_TRUE(frmMain->SQLMemTable1->Active());
  EXPECT_EQ(frmMain->SQLMemTable1->RecordCount(), 0);
  EXPECT_FALSE(FileExists(dataFile));
  AnsiString kept;
  WIN32_FIND_DATAW found{};
  const WideString pattern = Cp1250ToUtf16(folder + "\\qnt-hibas-*.dat");
  HANDLE search = FindFirstFileW(reinterpret_cast<const wchar_t*>(pattern.c_str()), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  kept = folder + "\\" + Utf16ToCp1250(reinterpret_cast<const char16_t*>(found.cFileName));
  EXPECT_FALSE(FindNextFileW(search, &found)) << "one kept file";
  FindClose(search);
  {
    TFileStream in(kept, fmOpenRead);
    std::string bytes(static_cast<size_t>(in.Size()), '\0');
    in.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    EXPECT_EQ(bytes, garbage);
  }
  // One message, in Hungarian, naming both files and saying that the diary starts empty.
  ASSERT_EQ(messages.size(), 1u);
  const AnsiString& m = messages[0];
  EXPECT_EQ(m.rfind(Hu("A napló adatfájlja nem olvasható be:"), 0), 0u) << Cp1250ToUtf8(m);
  EXPECT_NE(m.find(dataFile), AnsiString::npos);
  EXPECT_NE(m.find(kept), AnsiString::npos);
  EXPECT_NE(m.find(Hu("A program üres naplóval indul.")), AnsiString::npos);
  frmMain->SQLMemTable1->Close();
  frmMain->SQLMemTable1->DeleteTable();
  delete frmMain;
  frmMain = nullptr;
  DeleteFile(kept);
  RemoveDir(folder);
}

// The data file is read after the window shows. Until then the diary is closed and says that it is
// loading, and nothing that would save it (the end of the Windows session, the save button, a close)
// writes the empty table over the file; once read, the diary holds every day of it.
TEST(DiaryDataFile, NothingIsWrittenOverTheFileBeforeItIsRead) {
  apptest::RegisterDiaryClasses();
  TExceptionBoxHook previousBox = SetExceptionBoxHook([](const AnsiString& message, const AnsiString&) {
    ADD_FAILURE() << "exception box: " << message;
  });
  frmMain = New<TfrmMain>(Application);
  TSQLMemTable* table = frmMain->SQLMemTable1;
  for (int day = 1; day <= 20; ++day) SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 3, day)));
  frmMain->btnSaveClick(frmMain->btnSave);
  table->Close();
  table->DeleteTable();
  delete frmMain;
  const FileBytes saved = FileBytes::Read(DataFileName());
  ASSERT_GT(saved.bytes.size(), 100u);

  frmMain = New<TfrmMain>(Application);
  table = frmMain->SQLMemTable1;
  EXPECT_TRUE(frmMain->Loading());
  EXPECT_FALSE(table->Active());
  EXPECT_FALSE(frmMain->ToolBar1->Enabled());
  EXPECT_TRUE(frmMain->Memo1->ReadOnly());
  EXPECT_EQ(frmMain->StatusBar1->SimpleText(), LoadingText());
  frmMain->Perform(WM_ENDSESSION, 1, 0);
  frmMain->btnSaveClick(frmMain->btnSave);
  frmMain->Close();
  EXPECT_EQ(FileBytes::Read(DataFileName()).bytes, saved.bytes) << "written over before it was read";

  frmMain->Show();
  EXPECT_TRUE(guitest::PumpUntil([] { return !frmMain->Loading(); }, apptest::kWorkEndMs));
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(table->RecordCount(), 20);
  EXPECT_EQ(frmMain->StatusBar1->SimpleText(), Hu("2024.03.20 - Szerda"));
  EXPECT_TRUE(frmMain->ToolBar1->Enabled());
  EXPECT_FALSE(frmMain->Memo1->ReadOnly());
  // Read and unchanged, the diary closes without writing: the file holds the same days.
  frmMain->Close();
  table->Close();
  table->DeleteTable();
  table->LoadFromFile(DataFileName());
  table->Open();
  EXPECT_EQ(table->RecordCount(), 20);
  table->Close();
  table->DeleteTable();
  delete frmMain;
  frmMain = nullptr;
  SetExceptionBoxHook(std::move(previousBox));
  DeleteFile(DataFileName());
  RemoveDir(DataFolder);
}

TEST_F(DiaryWindows, ADataFileThatDoesNotLoadIsToldByItsKindOfDamage) {
  // A real diary file of a few days, then variants of it as damage leaves them; each is loaded as the
  // window loads its file and judged from the load's error.
  TSQLMemTable* table = frmMain->SQLMemTable1;
  frmMain->DS1->SetDataSet(table);
  for (int day = 1; day <= 20; ++day) SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 3, day)));
  frmMain->btnSaveClick(frmMain->btnSave);
  FileBytes saved = FileBytes::Read(DataFileName());
  ASSERT_GT(saved.bytes.size(), 100u);
  std::string flipped = saved.bytes;
  for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 16; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  struct Case {
    const char* name;
    std::string bytes;
    TDataFileDamage damage;
    const char* sentence;
  };
  const Case cases[] = {
      {"cut in the middle of its body", saved.bytes.substr(0, saved.bytes.size() / 2), TDataFileDamage::CutShort,
       "A fájl csonka"},
      {"cut in its header", saved.bytes.substr(0, 30), TDataFileDamage::CutShort, "A fájl csonka"},
      {"bytes of its body changed", flipped, TDataFileDamage::Damaged, "A fájl sérült"},
      {"a letter", "Kedves Naplóm! Ez nem adatfájl.", TDataFileDamage::NotADiaryFile, "A fájl nem a napló adatfájlja"},
      {"empty", "", TDataFileDamage::NotADiaryFile, "A fájl nem a napló adatfájlja"},
  };
  table->Close();
  const AnsiString tableName = table->TableName();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileBytes{c.bytes}.Write(DataFileName());
    Integer code = -1;
    try {
      if (table->Exists()) table->DeleteTable(false);
      table->LoadFromFile(DataFileName());
    } catch (const ESQLMemException& e) {
      code = e.NativeError();
    } catch (const Exception&) {
      code = 0;
    }
    table->Close();
    if (table->Exists()) table->DeleteTable(false);
    table->SetTableName(tableName);
    ASSERT_NE(code, -1) << "the damaged file loaded";
    EXPECT_EQ(DamageOfDataFile(DataFileName(), code), c.damage) << "engine code " << code;
    EXPECT_EQ(DataFileDamageText(c.damage).rfind(Hu(c.sentence), 0), 0u) << Cp1250ToUtf8(DataFileDamageText(c.damage));
  }
  DeleteFile(DataFileName());
  // A file the system does not open at all.
  EXPECT_EQ(DamageOfDataFile(DataFileName(), SQLMemCode::FileStreamOpenCannotOpenFile.Value()),
            TDataFileDamage::CannotOpen);
  table->CreateTable();
}

namespace {

// A window's client area as painted (one COLORREF-like value a pixel), read back from its DC.
std::vector<std::uint32_t> ClientPixels(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  const int width = r.right, height = r.bottom;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(std::max(height, 0)));
  if (pixels.empty()) return pixels;
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  GdiFlush();
  std::memcpy(pixels.data(), bits, pixels.size() * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return pixels;
}

// The grid painted anew, as it looks now.
std::vector<std::uint32_t> RepaintedGrid() {
  HWND grid = frmMain->DBG1->Handle();
  InvalidateRect(grid, nullptr, TRUE);
  UpdateWindow(grid);
  return ClientPixels(grid);
}

// The temporary file of a save, passed through; with goOn, its first write waits until the test lets
// it go on (at most kWorkEndMs: a save on the window's own thread would wait for nothing).
class THeldWrite : public TStream {
 public:
  THeldWrite(TStream& file, std::atomic<bool>& writing, HANDLE goOn) : file_(file), writing_(writing), goOn_(goOn) {}
  Integer Read(void* buffer, Integer count) override { return file_.Read(buffer, count); }
  Integer Write(const void* buffer, Integer count) override {
    if (goOn_ != nullptr && !writing_.exchange(true)) WaitForSingleObject(goOn_, apptest::kWorkEndMs);
    return file_.Write(buffer, count);
  }
  using TStream::Seek;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override { return file_.Seek(offset, origin); }

 private:
  TStream& file_;
  std::atomic<bool>& writing_;
  HANDLE goOn_;
};

}  // namespace

// The tool bar's save writes on a thread of its own: meanwhile the window's messages flow, the status
// bar shows the save's progress, the grid and the memo show what they showed and take nothing, the
// help waits, and a close waits for the save. After it the diary is open on the same day and not
// changed, so that the close writes nothing again.
TEST_F(DiaryWindows, TheToolBarsSaveAnswersAndHoldsWhatTheWindowShows) {
  TSQLMemTable* table = frmMain->SQLMemTable1;
  frmMain->DS1->SetDataSet(table);
  for (int day = 1; day <= 6; ++day) SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 4, static_cast<Word>(day))));
  table->Prior();
  table->Edit();
  table->FieldByName("Text")->SetAsString(Hu("Áprilisi nap"));
  table->Post();
  frmMain->SQLMemTable1AfterScroll(table);
  const AnsiString title = table->FieldByName("Title")->AsString();
  ASSERT_EQ(title, DayTitle(EncodeDate(2024, 4, 5)));
  guitest::Pump();
  const std::vector<std::uint32_t> gridBefore = RepaintedGrid();
  ASSERT_EQ(frmMain->Memo1->Text(), Hu("Áprilisi nap"));

  struct During {
    bool seen = false;
    std::vector<std::uint32_t> grid;
    AnsiString memo, memoAfterTyping, status;
    bool closed = false, helpShown = false;
  } during;
  std::atomic<bool> writing{false};
  HANDLE goOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int saves = 0;
  SetFileWriteWrapper([&](TStream& file) {
    ++saves;
    return std::make_unique<THeldWrite>(file, writing, goOn);
  });
  guitest::RunLater([&] {
    // Inside the window's message loop, while the save's thread waits at its first write.
    const ULONGLONG deadline = GetTickCount64() + apptest::kWorkEndMs;
    while (!writing.load() && GetTickCount64() < deadline) Sleep(10);
    during.seen = writing.load();
    guitest::PumpFor(250);  // a few of the progress timer's ticks
    during.status = frmMain->StatusBar1->SimpleText();
    during.grid = RepaintedGrid();
    during.memo = frmMain->Memo1->Text();
    guitest::TypeInto(frmMain->Memo1->Handle(), u'x');
    during.memoAfterTyping = frmMain->Memo1->Text();
    guitest::PressIn(frmMain->DBG1->Handle(), VK_DOWN);
    // A help shown modally over the save is seen (and closed) from its own message loop.
    guitest::RunLater([&] {
      during.helpShown = during.helpShown || frmReadme->Visible();
      if (frmReadme->Visible()) frmReadme->Close();
    });
    frmMain->btnHelpClick(frmMain->btnHelp);
    during.helpShown = during.helpShown || frmReadme->Visible();
    frmMain->Close();
    during.closed = !frmMain->Visible();
    SetEvent(goOn);
  });
  frmMain->btnSaveClick(frmMain->btnSave);
  SetFileWriteWrapper(nullptr);
  CloseHandle(goOn);
  EXPECT_TRUE(during.seen) << "the save ran on the window's thread: nothing answered during it";
  EXPECT_EQ(during.status.rfind(Hu("A napló mentése... "), 0), 0u) << Cp1250ToUtf8(during.status);
  EXPECT_TRUE(during.grid == gridBefore) << "the grid showed something else during the save";
  EXPECT_EQ(during.memo, Hu("Áprilisi nap"));
  EXPECT_EQ(during.memoAfterTyping, Hu("Áprilisi nap")) << "the memo took typing during the save";
  EXPECT_FALSE(during.helpShown) << "the help showed over the save";
  EXPECT_FALSE(during.closed) << "the close did not wait for the save";
  // After it: the same day, its text, the grid as before; then the close that came meanwhile, which
  // writes nothing more; the help asked for during the save is dropped with the close.
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(table->FieldByName("Title")->AsString(), title);
  EXPECT_EQ(frmMain->StatusBar1->SimpleText(), title);
  EXPECT_EQ(frmMain->Memo1->Text(), Hu("Áprilisi nap"));
  EXPECT_TRUE(RepaintedGrid() == gridBefore) << "the grid shows something else after the save";
  EXPECT_TRUE(guitest::PumpUntil([] { return !frmMain->Visible(); }, apptest::kWorkEndMs))
      << "the close after the save did not come";
  EXPECT_EQ(saves, 1) << "the close saved the unchanged diary again";
  EXPECT_FALSE(frmReadme->Visible());
  EXPECT_TRUE(FileExists(DataFileName()));
  // A change after a save is written by the close.
  frmMain->Show();
  guitest::Pump();
  SetFileWriteWrapper([&](TStream& file) {
    ++saves;
    return std::make_unique<THeldWrite>(file, writing, nullptr);
  });
  SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 4, 9)));
  frmMain->Close();
  SetFileWriteWrapper(nullptr);
  EXPECT_EQ(saves, 2);
  EXPECT_FALSE(frmMain->Visible());
  DeleteFile(DataFileName());
  table->Close();
  table->DeleteTable();
}

namespace {

// Runs `during` inside the window's message loop while the tool bar's save of the diary's table is
// held before it writes anything (WorkHolds), then lets the save go on to its end. A save that fails
// or does not start runs `during` afterwards, so that nothing is left to run on this frame's locals.
void DuringToolBarSave(const std::function<void()>& during) {
  apptest::WorkHolds holds;
  holds.Hold("save", TWorkHoldPoint::Begin);
  bool ran = false;
  guitest::RunLater([&] {
    ran = true;
    during();
    holds.Release("save", TWorkHoldPoint::Begin);
  });
  try {
    frmMain->btnSaveClick(frmMain->btnSave);
  } catch (...) {
    guitest::PumpUntil([&] { return ran; });
    throw;
  }
  if (!ran) {
    guitest::PumpUntil([&] { return ran; });
    ADD_FAILURE() << "the save let no message through";
  }
}

// Whether the menu's window handle shows the item greyed (as the menu then draws it).
bool Greyed(TMenu& menu, const TMenuItem& item) {
  return (GetMenuState(menu.Handle(), item.Command(), MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Counts the beeps of refused keys while it lives.
struct RefusedKeyBeeps {
  int count = 0;
  TRefusedKeyBeepHook previous;
  RefusedKeyBeeps() {
    previous = SetRefusedKeyBeepHook([this] { ++count; });
  }
  ~RefusedKeyBeeps() { SetRefusedKeyBeepHook(std::move(previous)); }
  RefusedKeyBeeps(const RefusedKeyBeeps&) = delete;
  RefusedKeyBeeps& operator=(const RefusedKeyBeeps&) = delete;
};

}  // namespace

// While the tool bar's save runs, what it holds is shown disabled where it is chosen: the day list's
// menu greys "Új nap..." and "Nap törlése" (whose shortcuts Ctrl+Alt+N and Ctrl+Alt+D are the
// actions'), the actions of Ctrl+Alt+N, D, F and S are off, and the memo's menu offers no cut or
// paste of its held text, only its copy. The save's end gives every one of them back.
TEST_F(DiaryWindows, ASaveShowsTheCommandsItHoldsDisabledInTheMenusAndGivesThemBack) {
  TfrmMain& f = *frmMain;
  TSQLMemTable* table = f.SQLMemTable1;
  f.DS1->SetDataSet(table);
  for (int day = 1; day <= 3; ++day) SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 5, static_cast<Word>(day))));
  table->Edit();
  table->FieldByName("Text")->SetAsString(Hu("Májusi nap"));
  table->Post();
  guitest::Pump();
  Clipboard().SetAsText("beilleszteni");
  struct Command {
    const char* name;
    std::function<bool()> on;  // offered to the user
  };
  const auto menuItem = [](TPopupMenu* menu, TMenuItem* item) {
    return [menu, item] { return item->Enabled() && !Greyed(*menu, *item); };
  };
  const auto action = [](TAction* a) { return [a] { return a->Enabled(); }; };
  const auto memoMenuItem = [&f](TMenuItem* item) {
    return [&f, item] {
      f.Memo1->SelectAll();
      f.PopupMenu1->OnPopup(f.PopupMenu1);  // as the menu's showing runs it
      return item->Enabled() && !Greyed(*f.PopupMenu1, *item);
    };
  };
  const Command held[] = {
      {"the day list's Új nap...", menuItem(f.PopupMenu2, f.mnuNewDay)},
      {"the day list's Nap törlése", menuItem(f.PopupMenu2, f.mnuDeleteDay)},
      {"Ctrl+Alt+N", action(f.acNewDay)},
      {"Ctrl+Alt+D", action(f.acDeleteDay)},
      {"Ctrl+Alt+F", action(f.acFind)},
      {"Ctrl+Alt+S", action(f.acSave)},
      {"the memo's cut", memoMenuItem(f.mnuCut)},
      {"the memo's paste", memoMenuItem(f.mnuPaste)},
  };
  const Command kept[] = {
      {"the memo's copy", memoMenuItem(f.mnuCopy)},
      {"the help, which waits for the save", action(f.acReadme)},
      {"the exit, which waits for the save", action(f.acExit)},
  };
  for (const Command& c : held) EXPECT_TRUE(c.on()) << c.name << " is off before the save";
  bool saving = false;
  DuringToolBarSave([&] {
    saving = f.StatusBar1->SimpleText().rfind(Hu("A napló mentése... "), 0) == 0;
    for (const Command& c : held) EXPECT_FALSE(c.on()) << c.name << " is offered during the save";
    for (const Command& c : kept) EXPECT_TRUE(c.on()) << c.name << " is off during the save";
  });
  EXPECT_TRUE(saving) << "the save was over before the test looked";
  for (const Command& c : held) EXPECT_TRUE(c.on()) << c.name << " is not given back after the save";
  for (const Command& c : kept) EXPECT_TRUE(c.on()) << c.name << " is off after the save";
  DeleteFile(DataFileName());
  table->Close();
  table->DeleteTable();
}

// During the tool bar's save the memo is a read-only box: it shows no caret for typing, and every key
// that would change its text is refused as a read-only box refuses it, with a beep, the text, its
// selection and its modified flag left as they were. After the save the caret is back and a key
// starts the day's edit again.
TEST_F(DiaryWindows, AKeyRefusedDuringASaveBeepsAndLeavesTheMemoAsItWas) {
  TfrmMain& f = *frmMain;
  TSQLMemTable* table = f.SQLMemTable1;
  f.DS1->SetDataSet(table);
  SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 6, 1)));
  table->Edit();
  table->FieldByName("Text")->SetAsString(Hu("Júniusi nap"));
  table->Post();
  guitest::Pump();
  const HWND memo = f.Memo1->Handle();
  SetForegroundWindow(f.Handle());
  SetFocus(memo);
  guitest::Pump();
  ASSERT_EQ(GetFocus(), memo);
  ASSERT_TRUE(guitest::CaretIn(memo)) << "no caret before the save";
  Clipboard().SetAsText("beilleszteni");
  struct Key {
    const char* name;
    std::function<void()> press;
  };
  const Key keys[] = {
      {"a letter", [memo] { guitest::TypeInto(memo, u'x'); }},
      {"Backspace", [memo] { guitest::TypeInto(memo, u'\b'); }},
      {"Delete", [memo] { guitest::PressIn(memo, VK_DELETE); }},
      {"Ctrl+V", [memo] { guitest::TypeInto(memo, 0x16); }},
      {"Ctrl+X", [memo] { guitest::TypeInto(memo, 0x18); }},
      {"Shift+Insert", [memo] { guitest::PressIn(memo, VK_INSERT, {VK_SHIFT}); }},
  };
  RefusedKeyBeeps beeps;
  bool caretDuring = true, readOnlyStyle = false;
  DuringToolBarSave([&] {
    caretDuring = guitest::CaretIn(memo);
    readOnlyStyle = (GetWindowLongPtrW(memo, GWL_STYLE) & ES_READONLY) != 0;
    SendMessageW(memo, EM_SETSEL, 2, 5);
    for (const Key& k : keys) {
      SCOPED_TRACE(k.name);
      const int before = beeps.count;
      k.press();
      EXPECT_EQ(f.Memo1->Text(), Hu("Júniusi nap"));
      EXPECT_EQ(f.Memo1->SelStart(), 2);
      EXPECT_EQ(f.Memo1->SelLength(), 3);
      EXPECT_FALSE(f.Memo1->Modified());
      EXPECT_EQ(beeps.count, before + 1) << "the refused key was not answered with a beep";
    }
    EXPECT_EQ(table->State(), dsInactive);
    // A focus that leaves and comes back brings no caret either.
    SetFocus(f.DBG1->Handle());
    SetFocus(memo);
    caretDuring = caretDuring || guitest::CaretIn(memo);
  });
  EXPECT_FALSE(caretDuring) << "the memo showed a caret for typing during the save";
  EXPECT_TRUE(readOnlyStyle) << "the memo's window was not read-only during the save";
  EXPECT_TRUE(guitest::CaretIn(memo)) << "the caret did not come back after the save";
  const int beepsAfter = beeps.count;
  guitest::TypeInto(memo, u'x');
  EXPECT_EQ(table->State(), dsEdit) << "a key after the save does not start the edit";
  EXPECT_EQ(beeps.count, beepsAfter);
  table->Cancel();
  DeleteFile(DataFileName());
  table->Close();
  table->DeleteTable();
}

TEST_F(DiaryWindows, AFailedSaveKeepsTheDiaryOpenOnTheSameDay) {
  TSQLMemTable* table = frmMain->SQLMemTable1;
  frmMain->DS1->SetDataSet(table);
  SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 1, 7)));
  SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 1, 9)));
  table->Last();
  // A folder where the data file should be: the file cannot be written.
  ASSERT_TRUE(ForceDirectories(DataFileName()));
  bool raised = false;
  try {
    frmMain->btnSaveClick(frmMain->btnSave);
  } catch (const Exception&) {
    raised = true;
  }
  EXPECT_TRUE(raised) << "the failure is reported";
  EXPECT_TRUE(table->Active()) << "the diary stays usable";
  EXPECT_FALSE(table->ControlsDisabled());
  EXPECT_EQ(table->RecordCount(), 2);
  EXPECT_EQ(table->FieldByName("ShortDateDay")->AsString(), "2024.01.09");
  EXPECT_TRUE(DirectoryExists(DataFileName()));
  RemoveDir(DataFileName());
  // Saved once the way is free, on the same day as before.
  frmMain->btnSaveClick(frmMain->btnSave);
  EXPECT_TRUE(FileExists(DataFileName()));
  EXPECT_EQ(table->FieldByName("ShortDateDay")->AsString(), "2024.01.09");
  EXPECT_EQ(frmMain->StatusBar1->SimpleText(), Hu("2024.01.09 - Kedd"));
  DeleteFile(DataFileName());
  table->Close();
  table->DeleteTable();
}

TEST_F(DiaryWindows, ClosingWithAnEditThatCannotBePostedAsksWhetherToDropIt) {
  TSQLMemTable* table = frmMain->SQLMemTable1;
  frmMain->DS1->SetDataSet(table);
  SelectOrInsertDay(*table, DayTitle(EncodeDate(2024, 1, 7)));
  // A second record with the same day: its post fails on the date index.
  table->Insert();
  table->FieldByName("ShortDateDay")->SetAsString("2024.01.07");
  table->FieldByName("Title")->SetAsString(DayTitle(EncodeDate(2024, 1, 7)));
  Questions questions;
  std::vector<AnsiString>& asked = questions.asked;
  // "No": the window stays and so does the edit, to be mended.
  TCloseAction action = caHide;
  frmMain->FormClose(frmMain, action);
  EXPECT_EQ(action, caNone);
  EXPECT_EQ(table->State(), dsInsert);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind(Hu("A szerkesztett napot nem sikerült rögzíteni:\r\n"), 0), 0u) << Cp1250ToUtf8(asked[0]);
  EXPECT_NE(asked[0].find(Hu("Elveti a módosítást, és kilép?")), AnsiString::npos);
  EXPECT_FALSE(FileExists(DataFileName()));
  // Asked again, "Yes": the edit goes, the rest is saved and the window may close.
  questions.answer = mrYes;
  action = caHide;
  frmMain->FormClose(frmMain, action);
  EXPECT_EQ(action, caHide);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->RecordCount(), 1);
  EXPECT_TRUE(FileExists(DataFileName()));
  DeleteFile(DataFileName());
  table->Close();
  table->DeleteTable();
}

TEST_F(DiaryWindows, TheToolBarsBottomEdgeFollowsAWiderWindow) {
  TToolBar* bar = frmMain->ToolBar1;
  // Within the screen (what lies past its edge is not drawn).
  frmMain->SetBounds(0, 0, frmMain->Width(), frmMain->Height());
  frmMain->SetClientSize(640, 480);
  guitest::Pump();
  // The edge's two bottom lines as drawn at the narrower width, then where the window grew.
  auto edgeAt = [&](int x) {
    HDC dc = GetWindowDC(bar->Handle());
    const COLORREF lines[2] = {GetPixel(dc, x, bar->Height() - 1), GetPixel(dc, x, bar->Height() - 2)};
    ReleaseDC(bar->Handle(), dc);
    return std::make_pair(lines[0], lines[1]);
  };
  const auto before = edgeAt(600);
  ASSERT_NE(before.first, before.second) << "no edge drawn";
  frmMain->SetClientSize(780, 480);
  guitest::Pump();
  ASSERT_GE(bar->Width(), 775);
  for (int x : {600, 660, 720, 775}) EXPECT_EQ(edgeAt(x), before) << "at x " << x;
}

// The key that starts a day's edit repaints what the edit changes: the grid takes its editing colour
// and the tool bar its disabled look, but the memo, whose look does not change when it starts taking
// text, has only the typed character's line to paint (its whole client area was painted again).
TEST_F(DiaryWindows, TheKeyThatStartsAnEditLeavesOnlyTheTypedLineOfTheMemoToPaint) {
  TfrmMain& f = *frmMain;
  AddDay(EncodeDate(2024, 1, 7));
  f.Memo1->SetFocus();
  guitest::Pump();
  const HWND memo = f.Memo1->Handle();
  RECT client{};
  GetClientRect(memo, &client);
  ASSERT_GT(client.bottom, 100) << "a memo of many lines";
  PostMessageW(memo, WM_CHAR, u'É', 1);
  MSG msg;
  while (PeekMessageW(&msg, memo, WM_CHAR, WM_CHAR, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(table_->State(), dsEdit);
  EXPECT_EQ(f.Memo1->Text(), Hu("É"));
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(memo, &update, FALSE)) << "the character is to be painted";
  EXPECT_LE(update.bottom - update.top, 3 * (client.bottom - client.top) / 10)
      << "rows " << update.top << ".." << update.bottom << " of " << client.bottom;
  EXPECT_TRUE(GetUpdateRect(f.DBG1->Handle(), nullptr, FALSE)) << "the grid shows the editing colour";
  guitest::Pump();
}

namespace {

// The pixels of a window with its frame, as the screen shows them.
struct TWindowPixels {
  int width = 0;
  std::vector<COLORREF> pixels;
  bool operator==(const TWindowPixels&) const = default;
};

TWindowPixels WindowPixels(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const HDC screen = GetWindowDC(window);
  const HDC copy = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  TWindowPixels out{width, {}};
  out.pixels.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.pixels.push_back(GetPixel(copy, x, y));
  SelectObject(copy, old);
  DeleteObject(bitmap);
  DeleteDC(copy);
  ReleaseDC(window, screen);
  return out;
}

// Where two pictures of a window differ, for a failure message.
std::string Difference(const TWindowPixels& a, const TWindowPixels& b) {
  if (a.width != b.width || a.pixels.size() != b.pixels.size()) return "other sizes";
  int count = 0, left = a.width, top = INT_MAX, right = -1, bottom = -1;
  std::string first;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    const int x = static_cast<int>(i) % a.width, y = static_cast<int>(i) / a.width;
    if (count++ == 0) first = " (first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                              std::to_string(a.pixels[i]) + " / " + std::to_string(b.pixels[i]) + ")";
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  return std::to_string(count) + " pixels in x " + std::to_string(left) + ".." + std::to_string(right) + ", y " +
         std::to_string(top) + ".." + std::to_string(bottom) + first;
}

// The paints (WM_PAINT, WM_NCPAINT, WM_ERASEBKGND; sent, or taken from the queue) that some windows
// and their children receive while it lives, as "<name of the window> <message>" in their order,
// with the notes the test adds between them.
class TPaintLog {
 public:
  explicit TPaintLog(std::vector<std::pair<HWND, std::string>> windows) : windows_(std::move(windows)) {
    messages_.OnMessage = [this](HWND window, UINT message) { Log(window, message); };
    messages_.Start();
  }
  TPaintLog(const TPaintLog&) = delete;
  TPaintLog& operator=(const TPaintLog&) = delete;

  void Watch(HWND window, const std::string& name) { windows_.emplace_back(window, name); }
  void Note(const std::string& note) { events_.push_back(note); }
  void Clear() { events_.clear(); }
  const std::vector<std::string>& Events() const { return events_; }
  // The position of the first event of the window named (any of its paints), or of the note; the
  // number of events when there is none.
  size_t First(const std::string& nameOrNote) const {
    for (size_t i = 0; i < events_.size(); ++i)
      if (events_[i] == nameOrNote || events_[i].rfind(nameOrNote + " WM_", 0) == 0) return i;
    return events_.size();
  }
  std::string Text() const {
    std::string text;
    for (const std::string& e : events_) text += e + "; ";
    return text;
  }

 private:
  void Log(HWND window, UINT message) {
    const char* name = message == WM_PAINT        ? "WM_PAINT"
                       : message == WM_NCPAINT    ? "WM_NCPAINT"
                       : message == WM_ERASEBKGND ? "WM_ERASEBKGND"
                                                  : nullptr;
    if (name == nullptr) return;
    for (const auto& [watched, watchedName] : windows_)
      if (window == watched || IsChild(watched, window)) {
        events_.push_back(watchedName + " " + name);
        return;
      }
  }

  std::vector<std::pair<HWND, std::string>> windows_;
  std::vector<std::string> events_;
  bench::PaintCount messages_;  // last: its hooks go first
};

}  // namespace

// The key that starts a day's edit is the memo's before anything else is drawn: while the key is
// handled neither the grid, nor the tool bar, nor the status bar paints (drawing their new look there
// would keep the next key waiting in the queue), the memo paints the character before they paint, and
// once the queue is empty all three show the edit state, as a full repaint of the window draws it.
TEST_F(DiaryWindows, TheKeyThatStartsAnEditReachesTheMemoBeforeTheEditStateIsDrawn) {
  TfrmMain& f = *frmMain;
  AddDay(EncodeDate(2024, 1, 7));
  f.Memo1->SetFocus();
  guitest::Pump();
  constexpr UINT kRedrawAllNow = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;
  RedrawWindow(f.Handle(), nullptr, nullptr, kRedrawAllNow);
  struct Watched {
    const char* name;
    HWND window;
    TWindowPixels browsing;
  } watched[] = {{"grid", f.DBG1->Handle(), {}},
                 {"tool bar", f.ToolBar1->Handle(), {}},
                 {"status bar", f.StatusBar1->Handle(), {}}};
  for (Watched& w : watched) w.browsing = WindowPixels(w.window);

  const HWND memo = f.Memo1->Handle();
  TPaintLog log({{memo, "memo"}});
  for (const Watched& w : watched) log.Watch(w.window, w.name);
  PostMessageW(memo, WM_CHAR, u'É', 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, memo, WM_CHAR, WM_CHAR, PM_REMOVE));
  DispatchMessageW(&msg);
  log.Note("key handled");
  EXPECT_EQ(table_->State(), dsEdit);
  EXPECT_EQ(f.Memo1->Text(), Hu("É"));
  for (const Watched& w : watched) {
    const TWindowPixels now = WindowPixels(w.window);
    EXPECT_TRUE(now == w.browsing)
        << "the " << w.name << " drew while the key was handled: " << Difference(now, w.browsing);
  }
  guitest::Pump();
  log.Note("queue empty");

  const size_t keyHandled = log.First("key handled"), memoPainted = log.First("memo WM_PAINT");
  EXPECT_LT(memoPainted, log.Events().size()) << "the memo painted the character: " << log.Text();
  for (const Watched& w : watched) {
    const size_t first = log.First(w.name);
    EXPECT_GT(first, keyHandled) << "the " << w.name << " painted while the key was handled: " << log.Text();
    EXPECT_GT(first, memoPainted) << "the " << w.name << " painted before the memo's character: " << log.Text();
  }
  // Nothing of the edit state's look is lost on the way.
  EXPECT_FALSE(f.ToolBar1->Enabled());
  EXPECT_FALSE(f.DBG1->Enabled());
  EXPECT_EQ(f.DBG1->Color(), kEditingGridColor);
  EXPECT_EQ(f.StatusBar1->SimpleText(), Hu("2024.01.07 - Vasárnap") + EditingWarning());
  TWindowPixels drained[3];
  for (int i = 0; i < 3; ++i) {
    drained[i] = WindowPixels(watched[i].window);
    EXPECT_FALSE(drained[i] == watched[i].browsing) << "the " << watched[i].name << " shows no edit state";
  }
  RedrawWindow(f.Handle(), nullptr, nullptr, kRedrawAllNow);
  for (int i = 0; i < 3; ++i) {
    const TWindowPixels repainted = WindowPixels(watched[i].window);
    EXPECT_TRUE(repainted == drained[i])
        << "the " << watched[i].name << " differs from its full repaint: " << Difference(repainted, drained[i]);
  }
}

namespace {

// A key as the keyboard gives it to the program (a key down and up carrying the character), handled
// by the program's message loop up to where only paints are left in the queue (posted and input
// messages come before paints): the key's own work, without the paints it leaves for later.
void HandleKeyUpToItsPaints(wchar_t character) {
  ASSERT_EQ(bench::SendCharacter(character), 2u);
  const auto keyWorkWaiting = [] {
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT | (QS_POSTMESSAGE << 16)) != FALSE;
  };
  while (keyWorkWaiting()) {
    MSG msg;
    Application->ProcessMessage(msg);
  }
}

// Counts every event a data source sends its links (state, record, field and data-set changes).
class TCountingLink : public TDataLink {
 public:
  int events = 0;

 protected:
  void DataEvent(TDataEvent event, NativeInt info) override {
    ++events;
    TDataLink::DataEvent(event, info);
  }
};

}  // namespace

// A key typed into a day already being edited is the memo's alone, as a key of a plain text box:
// while the key is handled the data source tells its links nothing (the memo only marks its text as
// changed) and no window paints; once the queue is empty the memo has painted the character and
// no other part of the window (the grid, the tool bar, the status bar...) has painted. The text
// reaches the field when the day is saved.
TEST_F(DiaryWindows, AKeyInTheMiddleOfAnEditIsTheMemosAlone) {
  TfrmMain& f = *frmMain;
  AddDay(EncodeDate(2024, 1, 7));
  SetForegroundWindow(f.Handle());
  ASSERT_EQ(GetForegroundWindow(), f.Handle()) << "the keyboard's keys go to the foreground window";
  f.Memo1->SetFocus();
  guitest::Pump();
  HandleKeyUpToItsPaints(L'Á');
  guitest::Pump();
  ASSERT_EQ(table_->State(), dsEdit);
  const AnsiString statusText = f.StatusBar1->SimpleText();

  TCountingLink link;
  link.SetDataSource(f.DS1);
  TPaintLog log({{f.Memo1->Handle(), "memo"}});
  // The window's other parts, by name where it helps; the window itself last, for all the rest.
  for (const auto& [name, control] : {std::pair<const char*, TWinControl*>{"grid", f.DBG1},
                                      {"tool bar", f.ToolBar1}, {"status bar", f.StatusBar1}, {"main window", &f}})
    log.Watch(control->Handle(), name);
  for (const wchar_t c : std::wstring(L"rvíztűrő")) {
    SCOPED_TRACE(testing::Message() << "key U+" << std::hex << static_cast<int>(c));
    HandleKeyUpToItsPaints(c);
    EXPECT_EQ(link.events, 0) << "the data source told its links of the key";
    EXPECT_EQ(log.Text(), "") << "painted while the key was handled";
    EXPECT_TRUE(f.Memo1->DataLink().IsModified());
    guitest::Pump();
    EXPECT_LT(log.First("memo WM_PAINT"), log.Events().size()) << "the memo painted the character";
    for (const std::string& event : log.Events()) EXPECT_EQ(event.rfind("memo ", 0), 0u) << log.Text();
    log.Clear();
  }
  EXPECT_EQ(f.Memo1->Text(), Hu("Árvíztűrő"));
  EXPECT_EQ(f.StatusBar1->SimpleText(), statusText);
  EXPECT_EQ(table_->State(), dsEdit);
  f.mnuPostClick(nullptr);
  EXPECT_EQ(table_->FieldByName("Text")->AsString(), Hu("Árvíztűrő"));
}

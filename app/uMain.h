// The diary's main window, TfrmMain: the days in a grid on the left (ordered by date), the current
// day's text in a memo on the right, a tool bar, two pop-up menus and an action list whose shortcuts
// drive it. The whole diary is one in-memory table, loaded from Data\qnt.dat beside the program when
// the window is created and written back on request and when the window closes.
//
// The file is read on a thread of its own from the window's first showing, so that a large diary keeps
// the window neither from showing nor from answering: it repaints and moves, and its status bar shows
// how far the read has got. Until the read is over the table is closed, the tool bar is off, the memo
// takes nothing, and nothing is written: a close or the end of the Windows session in that time ends
// the program at once and leaves the file as it was.
//
// Every save that the user starts (the tool bar's, the close's) writes the file on a thread of its own
// too (TDiaryTableWork), the table closed meanwhile: the window answers, its status bar shows how far
// the save has got (from a timer, so also under a menu or a drag), and the day list and the memo keep
// showing what they showed, read-only (the memo as a read-only box: no caret, a key refused with a
// beep); what the save holds is shown disabled, in the menus as in the tool bar. A close during the tool bar's save waits for it and then
// closes; a second close during the close's save waits for it; the end of the Windows session waits
// for either; the help asked for during a save waits until the save is over (after the close's, the
// program ends instead). The close saves only a diary changed since its file was read or written (or
// whose file is gone), so that a close after a save does not write the same days again.
//
// Data safety: the file is written through a temporary file that replaces the old one only once it
// is complete, and a file of that temporary name that the diary did not write is first set aside
// under a new name (the user is told); at start, a whole temporary file beside no loadable data file
// (a save killed between its flush and its rename) is the last save and becomes the data file; a file that cannot be read is
// never overwritten: it is renamed aside, the user is told so, and the diary starts empty (or from that
// last save); closing the window while a day is being edited posts the edit first,
// and so does the end of the Windows session. A day's text needs a day: with no current day the memo
// takes no typing. Closing never traps the user: a post or a save that fails on the way out asks
// whether to leave without it, and a "no" leaves the diary open and usable on the same day.
#pragma once
#include <memory>

#include "app/DiaryFileLoad.h"
#include "app/DiaryLoader.h"
#include "app/DiaryTableWork.h"
#include "app/InstCtrl.h"
#include "engine/dataset/SQLMemQuery.h"
#include "engine/dataset/SQLMemTable.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/db/DataSource.h"
#include "vcl/gui/ActionList.h"
#include "vcl/gui/DBGrid.h"
#include "vcl/gui/DBMemo.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/ImageList.h"
#include "vcl/gui/Panel.h"
#include "vcl/gui/PopupMenu.h"
#include "vcl/gui/Splitter.h"
#include "vcl/gui/StatusBar.h"
#include "vcl/gui/ToolBar.h"

// What is wrong with a data file that did not load, as the user is told it.
enum class TDataFileDamage {
  CannotOpen,     // the system refused to open it (in use, no right to read)
  NotADiaryFile,  // empty, or not begun as the diary's file is
  CutShort,       // its end is missing
  Damaged,        // the diary's file, but its contents are wrong
};

class TfrmMain : public TForm {
 public:
  using TForm::TForm;

  TToolBar* ToolBar1 = nullptr;
  TToolButton* btnNew = nullptr;
  TToolButton* btnDelete = nullptr;
  TToolButton* btnSave = nullptr;
  TToolButton* btnFind = nullptr;
  TToolButton* btnHomePage = nullptr;
  TToolButton* btnHelp = nullptr;
  TToolButton* btnExit = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TPanel* PanelMain = nullptr;
  TPanel* PanelLeft = nullptr;
  TSplitter* Splitter1 = nullptr;
  TPanel* PanelRight = nullptr;
  TPanel* PanelImage = nullptr;
  TDBGrid* DBG1 = nullptr;
  TDBMemo* Memo1 = nullptr;
  TSQLMemTable* SQLMemTable1 = nullptr;
  TDataSource* DS1 = nullptr;
  TSQLMemQuery* SQLMemQuery1 = nullptr;
  TDataSource* DS2 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* mnuCut = nullptr;
  TMenuItem* mnuCopy = nullptr;
  TMenuItem* mnuPaste = nullptr;
  TMenuItem* mnuSelectAll = nullptr;
  TMenuItem* mnuPost = nullptr;
  TPopupMenu* PopupMenu2 = nullptr;
  TMenuItem* mnuNewDay = nullptr;
  TMenuItem* mnuDeleteDay = nullptr;
  TActionList* ActionList1 = nullptr;
  TAction* acNewDay = nullptr;
  TAction* acDeleteDay = nullptr;
  TAction* acSave = nullptr;
  TAction* acFind = nullptr;
  TAction* acHomePage = nullptr;
  TAction* acReadme = nullptr;
  TAction* acExit = nullptr;
  TImageList* ImageList1 = nullptr;
  TImageList* ImageList2 = nullptr;
  TOneInstance* OneInstance1 = nullptr;
  TsSkinManager* sSkinManager1 = nullptr;
  TsSkinProvider* sSkinProvider1 = nullptr;

  // The table the grid and the memo show (SQLMemTable1, through the data source).
  TDataSet* Table() const { return DS1 != nullptr ? DS1->DataSet() : nullptr; }

  // ---- handlers ----
  void FormCreate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  // The left third for the days; the day column fills the grid's width, here and after the splitter moved.
  void FormResize(TObject* sender);
  void Splitter1Moved(TObject* sender);
  void btnNewClick(TObject* sender);
  void btnDeleteClick(TObject* sender);
  void btnSaveClick(TObject* sender);
  // Asks for a term and lists the days whose text holds it (in any letter case) in the search-result
  // window; an empty term and a search without hits only say so.
  void btnFindClick(TObject* sender);
  void btnHomePageClick(TObject* sender);
  void btnHelpClick(TObject* sender);
  void btnExitClick(TObject* sender);
  void DS1StateChange(TObject* sender);
  void DS1DataChange(TObject* sender, TField* field);
  void mnuPostClick(TObject* sender);
  void SQLMemTable1AfterScroll(TDataSet* dataSet);
  void mnuCutClick(TObject* sender);
  void mnuCopyClick(TObject* sender);
  void mnuPasteClick(TObject* sender);
  void mnuSelectAllClick(TObject* sender);
  void PopupMenu1Popup(TObject* sender);

  void DefineFields(TFieldTable& fields) override;
  void DefineMethods(TMethodTable& methods) override;
  void DefinitionLoaded() override;
  // The end of the Windows session saves as closing does (the system may end the process after it);
  // the first showing of the window starts the load of the data file.
  void WndProc(TMessage& message) override;

  // True from the window's creation until its data file has been read (or found unreadable and kept
  // aside): the diary is incomplete and is neither edited nor saved.
  bool Loading() const { return loading_; }

 private:
  // The form's size handling with the main panel's layout held until OnResize has given the left
  // panel its share: one layout of the panels per size.
  void SizeHoldingMainPanelLayout(TMessage& m);
  // The day list's one column fitted to a list of that width.
  void FitDayColumn(Integer listWidth);
  // The current day's title ("" without one).
  AnsiString CurrentTitle() const;
  // After the read of the files: a data file that did not load is kept aside (KeepUnreadableDataFile),
  // a save's temporary file that loaded becomes the data file, a leftover one of the diary's goes; a
  // loaded diary opens on its last day (otherwise the table stays closed).
  void FinishLoad(const TDiaryFilesLoad& load);
  // Renames the loaded temporary file of the last save to the data file; when that fails nothing is
  // saved in this session (the next save would write over it) and the user is told.
  void TakeOverSaveFile();
  // Starts the read of the files on the loader's thread, as soon as the form is made: the read goes on
  // while the window is made and shown.
  void StartLoad() noexcept;
  // From the window's first showing: the loader tells the window when the read is over, and a timer
  // shows its progress.
  void WatchLoad();
  // Once the read is over: takes what it found (FinishLoad) and opens the diary.
  void FinishLoadWhenDone() noexcept;
  void ShowLoadProgress();
  // A close or the end of the session while the files are read: the program ends at once, writing
  // nothing (nothing has changed) and without waiting for the read.
  static void EndWhileLoading() noexcept;
  // The read goes on under a shown window: a close or the session's end ends the program at once
  // (EndWhileLoading). Before the window's first showing the read may already run (it starts as the
  // form is made), but a close there only saves nothing, as for any diary not read yet.
  bool ReadShownUnderWay() const noexcept { return loader_ != nullptr && loadWatched_; }
  // Opens the table (made empty when there is none) once the file is read, or at once without a file.
  void OpenDiary();
  // The user reads why; saveLoaded tells that the save's temporary file loaded instead.
  void KeepUnreadableDataFile(TDataFileDamage damage, const AnsiString& reason, bool saveLoaded);
  // Writes the table into the data file and opens it again on the same day, also when the write
  // fails (the error passes on). answering: the user's save (the tool bar's, the close's), written on
  // a thread of its own while the window's messages flow and the status bar shows the progress
  // (WriteDataFileAnswering); the grid and the memo hold what they show meanwhile.
  void SaveDataFile(bool answering = false);
  void WriteDataFileAnswering();
  void ShowSaveProgress();
  // Whether a close (or the session's end) has anything to write: days posted or deleted since the
  // file was read or written, or no data file where it belongs.
  bool NeedsSave() const;
  // The checks before any save: a session that may not save raises, a removed Data folder is made
  // again, and a file of the save's temporary name that is not the diary's is set aside
  // (SetAsideForeignSaveFile).
  void PrepareSave();
  // Moves a file of the save's temporary name that the diary did not write to a free name beside the
  // data file, so that the save's temporary file never writes over it, and tells the user where it went
  // (but not at the session's end); a leftover of the diary's own goes. Raises when it cannot be moved.
  void SetAsideForeignSaveFile();
  // Posts the day being edited; when the post fails, asks whether to drop the change (true when it
  // was posted, dropped, or there was no edit; false when the user keeps it).
  bool PostOrDropEdit();
  // The memo takes typing only while there is a current day.
  void UpdateMemoAccess();
  // While a save that lets the messages flow runs, the commands it holds (a new day, a day's deletion,
  // the search, another save) are shown disabled where the user chooses them, as the tool bar is: the
  // day list's menu items, and the actions behind the shortcuts (which then do nothing); the memo's
  // cut and paste are disabled by its menu's showing (PopupMenu1Popup). The save's end gives them back.
  void HoldCommands(bool held);
  // WM_ENDSESSION: post (or drop) the edit and save, without asking anything; errors are swallowed.
  void SaveAtSessionEnd() noexcept;

  // Set when an unreadable data file could not be renamed: nothing may then be written over it.
  bool saveBlocked_ = false;
  // Set while the session ends: nothing is shown.
  bool sessionEnding_ = false;
  std::unique_ptr<TDiaryTableWork> save_;  // while a save that lets the messages flow runs
  // Set by a close during the tool bar's save (the close follows the save), and by the help asked for
  // during a save (it shows after the tool bar's).
  bool closeAfterSave_ = false;
  bool helpAfterSave_ = false;
  // Days posted or deleted since the file was read or written.
  bool changed_ = false;
  // While a save runs: posted by its thread at its end, and a timer for the status bar's progress.
  static constexpr UINT kSaveDoneMessage = WM_APP + 0x129;
  static constexpr UINT_PTR kSaveTimer = 0x129;
  static constexpr UINT kSaveTimerMs = 100;
  // Posted after the tool bar's save when the help was asked for during it.
  static constexpr UINT kShowHelpMessage = WM_APP + 0x12A;
  // Posted to the window by the loader when the read of the files is over; and while the files are
  // read, a timer for the status bar's progress (and for the end of the read, should that message be lost).
  static constexpr UINT kLoadDoneMessage = WM_APP + 0x127;
  static constexpr UINT_PTR kLoadTimer = 0x127;
  static constexpr UINT kLoadTimerMs = 100;
  // Posted by a change of the table's state: the memo paints what it has to paint (the character of
  // the key that started an edit) before the windows that show the state.
  static constexpr UINT kPaintMemoMessage = WM_APP + 0x128;

  bool loading_ = false;
  bool loadWatched_ = false;
  std::unique_ptr<TDiaryLoader> loader_;  // while the files are read
};

// The text of the status bar while the data file is being read; with the read's progress in
// thousandths, its percentage follows.
AnsiString LoadingText();
AnsiString LoadingText(int progress);
// The text of the status bar while a save writes the data file, with the save's progress.
AnsiString SavingText(int progress);

// The main window, once Application->CreateForm has made it.
extern TfrmMain* frmMain;

// The folder of the diary's data: "Data" beside the program (set when the main window is created),
// and the data file in it, "qnt.dat".
extern AnsiString DataFolder;
AnsiString DataFileName();

// The grid's colour while a day is being edited (light blue, 0x00BBGGRR) and the status bar's warning then.
inline constexpr TColor kEditingGridColor = static_cast<TColor>(0xF0CAA6);
AnsiString EditingWarning();

// The search's statement over the diary's table and the value of its parameter p for a term: the
// term in lower case (as LOWER maps letters), framed in "%"; "%" and "_" in it act as wildcards.
AnsiString SearchStatement(const AnsiString& tableName);
AnsiString SearchPattern(const AnsiString& term);

// The temporary file that a save of the data file writes first ("qnt.dat.tmp" beside "qnt.dat").
AnsiString SaveFileOf(const AnsiString& dataFileName);
// Removes the temporary file that a save killed midway left beside the data file, but only a file the
// diary wrote: one that begins as a data file begins (or is shorter than that beginning and matches it
// so far, as an empty one does). True when a file was removed; a file of another kind, one that cannot
// be read (a save under way in another copy holds it) and the data file itself are never touched.
bool RemoveLeftoverSaveFile(const AnsiString& dataFileName);

// The kind of damage of the data file whose load raised nativeError (0 for an error that is not the
// engine's), judged from that code and the file's first bytes; and the sentence that tells it the user.
TDataFileDamage DamageOfDataFile(const AnsiString& fileName, Integer nativeError);
AnsiString DataFileDamageText(TDataFileDamage damage);

// An error text as the diary shows it: characters that do not print (control bytes, bytes with no
// character in Windows-1250, as a damaged file's raw bytes can be) become "?", line breaks a space,
// and a text past 200 characters is cut with "...".
AnsiString PrintableText(const AnsiString& text);

// Registers TfrmMain, the skin manager and the diary's own components with the definition reader (the window's
// definition is the resource TFRMMAIN).
void RegisterMainForm();

// The main window's data file: where it lives, loading it when the window is created, writing it on
// request and when the window closes, and what happens to a file that cannot be read.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "app/uMain.h"
#include "app/DiaryFileLoad.h"
#include "engine/dataset/SQLMemDataFile.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemTableStream.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Dialogs.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TextConv.h"

AnsiString DataFolder;

AnsiString DataFileName() { return DataFolder + "\\" + "qnt.dat"; }

namespace {

// zlib at its best level, as the diary has always written the file; the block size only fills the
// header when nothing is compressed.
constexpr Byte kZlib = 1;
constexpr Byte kBestCompression = 9;
constexpr Integer kBlockSize = 0x200000;

// A free name beside the data file for keeping a file aside: "<prefix><date>-<time><extension>", with a
// counter when that is taken ("qnt-hibas-" and ".dat" for an unreadable data file).
AnsiString KeptAsideName(const char* prefix, const char* extension) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const AnsiString base = DataFolder + "\\" + prefix + stamp;
  AnsiString name = base + extension;
  for (int i = 2; FileExists(name) || DirectoryExists(name); ++i) name = base + "-" + std::to_string(i) + extension;
  return name;
}

// Writes the table into the data file as the diary always has; progress, when given, hears how far.
void WriteDiaryTable(TSQLMemTable& table, const AnsiString& fileName, TLoadProgress* progress) {
  if (progress != nullptr)
    table.OnStreamProgress = [progress](double fraction) { progress->store(static_cast<int>(fraction * 1000)); };
  // The table writes a temporary file beside the data file and puts it in the file's place only once
  // it is complete: a failed save leaves the previous file as it was.
  table.SaveToFile(fileName, kZlib, kBestCompression, kBlockSize);
}

// The first bytes of a file (up to 4) and its size; false when it cannot be opened or read.
bool ReadFileHead(const AnsiString& fileName, char (&head)[4], Int64& size) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    size = file.Size();
    file.ReadBuffer(head, static_cast<Integer>(std::min<Int64>(size, 4)));
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace

void TfrmMain::FormCreate(TObject*) {
  DataFolder = ExtractFileDir(Application->ExeName()) + "\\" + "Data";
  if (!DirectoryExists(DataFolder)) ForceDirectories(DataFolder);
  const AnsiString fileName = DataFileName();
  SQLMemTable1->Close();
  SQLMemTable1->IndexDefs().Clear();
  SQLMemTable1->IndexDefs().Add("ByShortDate", "ShortDateDay", TIndexOptions{ixPrimary});
  SQLMemTable1->SetIndexName("ByShortDate");
  // What a close has to write: every day posted or deleted after the file was read or written.
  SQLMemTable1->AfterPost = [this](TDataSet*) { changed_ = true; };
  SQLMemTable1->AfterDelete = [this](TDataSet*) { changed_ = true; };
  if (!FileExists(fileName) && !FileExists(SaveFileOf(fileName))) {
    OpenDiary();
    return;
  }
  // Read from here on, while the window is made and shown (WndProc watches the read from the window's
  // first WM_SHOWWINDOW); until the read is over the diary is closed and says why.
  loading_ = true;
  ToolBar1->SetEnabled(false);
  UpdateMemoAccess();
  StatusBar1->SetSimpleText(LoadingText());
  StartLoad();
}

AnsiString LoadingText() { return Utf8ToCp1250("A napló betöltése..."); }

AnsiString LoadingText(int progress) { return LoadingText() + " " + std::to_string(progress / 10) + "%"; }

AnsiString SavingText(int progress) {
  return Utf8ToCp1250("A napló mentése...") + " " + std::to_string(progress / 10) + "%";
}

void TfrmMain::OpenDiary() {
  // A first start, a start without the file and a start whose file could not be read begin with an
  // empty diary.
  if (!SQLMemTable1->Active() && !SQLMemTable1->Exists()) SQLMemTable1->CreateTable();
  SQLMemTable1->Open();
}

void TfrmMain::EndWhileLoading() noexcept { TerminateProcess(GetCurrentProcess(), 0); }

void TfrmMain::StartLoad() noexcept {
  try {
    SQLMemTable1->Close();
    loader_ = std::make_unique<TDiaryLoader>(*SQLMemTable1, DataFileName());
  } catch (...) {
    // No read: the diary stays closed and unsaved (loading_ stays set).
    loader_.reset();
    StatusBar1->SetSimpleText(AnsiString());
    Application->HandleException(this);
  }
}

void TfrmMain::WatchLoad() {
  if (loader_ == nullptr) return;
  loader_->NotifyWhenDone(Handle(), kLoadDoneMessage);
  SetTimer(Handle(), kLoadTimer, kLoadTimerMs, nullptr);
  // A read that ended before the window was there to be told.
  if (loader_->Done()) PostMessageW(Handle(), kLoadDoneMessage, 0, 0);
}

void TfrmMain::ShowLoadProgress() {
  if (loader_ != nullptr) StatusBar1->SetSimpleText(LoadingText(loader_->Progress()));
}

void TfrmMain::FinishLoadWhenDone() noexcept {
  if (loader_ == nullptr || !loader_->Done()) return;
  KillTimer(Handle(), kLoadTimer);
  try {
    std::unique_ptr<TDiaryLoader> loader = std::move(loader_);
    const TDiaryFilesLoad load = loader->Finish();
    if (load.Loaded()) SQLMemTable1->SetTableName(loader->LoadedTableName());
    loader.reset();
    FinishLoad(load);
    if (!SQLMemTable1->Active()) OpenDiary();
    loading_ = false;
  } catch (...) {
    // The diary stays closed and unsaved (loading_ stays set): what the file holds is never written over.
    StatusBar1->SetSimpleText(AnsiString());
    Application->HandleException(this);
  }
}

void TfrmMain::FinishLoad(const TDiaryFilesLoad& load) {
  const AnsiString dataFile = DataFileName();
  if (!load.data.loaded && load.data.tried) {
    KeepUnreadableDataFile(DamageOfDataFile(dataFile, load.data.nativeError), load.data.error, load.save.loaded);
  }
  if (load.save.loaded) {
    // The last save, complete but not yet renamed: it becomes the data file.
    if (!saveBlocked_) TakeOverSaveFile();
  } else {
    // Beside a data file that loaded, or unloadable itself: a save's leftover goes, anyone else's file stays.
    RemoveLeftoverSaveFile(dataFile);
  }
  if (!load.Loaded()) return;
  SQLMemTable1->Open();
  SQLMemTable1->Last();
}

void TfrmMain::TakeOverSaveFile() {
  const AnsiString dataFile = DataFileName();
  const AnsiString saveFile = SaveFileOf(dataFile);
  if (RenameFile(saveFile, dataFile)) return;
  // The next save would write its temporary file over the only copy of these days.
  saveBlocked_ = true;
  MessageDlg(Utf8ToCp1250("A legutóbbi mentés ideiglenes fájlját nem sikerült adatfájllá átnevezni:\r\n") + saveFile +
                 "\r\n\r\n" +
                 Utf8ToCp1250("A program nem ír rá: ebben a munkamenetben a napló nem menthető."),
             mtError, TMsgDlgButtons{mbOK}, 0);
}

AnsiString SaveFileOf(const AnsiString& dataFileName) {
  return Utf16ToCp1250(ReplacementFileName(Cp1250ToUtf16(dataFileName)));
}

bool RemoveLeftoverSaveFile(const AnsiString& dataFileName) {
  const AnsiString leftover = SaveFileOf(dataFileName);
  if (leftover == dataFileName || !FileExists(leftover)) return false;
  // Ours when it begins as every data file begins, or when it is too short to hold even that (a save
  // killed right after it made the file). A save running in another copy of the program holds the
  // file without sharing: it can be neither read nor removed here.
  char head[4] = {};
  Int64 size = 0;
  if (!ReadFileHead(leftover, head, size)) return false;
  if (std::memcmp(head, kTableStreamSignature, static_cast<size_t>(std::min<Int64>(size, 4))) != 0) return false;
  return DeleteFile(leftover);
}

TDataFileDamage DamageOfDataFile(const AnsiString& fileName, Integer nativeError) {
  if (nativeError == SQLMemCode::FileStreamOpenCannotOpenFile) return TDataFileDamage::CannotOpen;
  // The smallest table stream: its header, a one-byte name, the 8-byte object-id value and one body byte.
  constexpr Int64 kSmallestStream = kTableStreamHeaderSize + 1 + 8 + 1;
  char head[4] = {};
  Int64 size = 0;
  if (!ReadFileHead(fileName, head, size)) return TDataFileDamage::CannotOpen;
  if (size < 4 || std::memcmp(head, kTableStreamSignature, 4) != 0) return TDataFileDamage::NotADiaryFile;
  if (size < kSmallestStream || nativeError == SQLMemCode::TableStreamCompressedBody) return TDataFileDamage::CutShort;
  return TDataFileDamage::Damaged;
}

AnsiString DataFileDamageText(TDataFileDamage damage) {
  switch (damage) {
    case TDataFileDamage::CannotOpen:
      return Utf8ToCp1250("A fájlt nem sikerült megnyitni: talán egy másik program használja, vagy nincs hozzá jogosultság.");
    case TDataFileDamage::NotADiaryFile:
      return Utf8ToCp1250("A fájl nem a napló adatfájlja: üres, vagy egészen más van benne.");
    case TDataFileDamage::CutShort:
      return Utf8ToCp1250("A fájl csonka: a vége hiányzik, például mert a mentése vagy a másolása félbeszakadt.");
    case TDataFileDamage::Damaged:
      break;
  }
  return Utf8ToCp1250("A fájl sérült: a tartalma hibás, ezért nem olvasható be.");
}

AnsiString PrintableText(const AnsiString& text) {
  constexpr size_t kMaxLength = 200;
  AnsiString out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Windows-1250 leaves 0x81, 0x83, 0x88, 0x90 and 0x98 without a character; 0xAD is a soft hyphen.
    const bool unassigned = c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98 || c == 0xAD;
    if (c == '\r' || c == '\n' || c == '\t') {
      out += ' ';
    } else if (c < 0x20 || c == 0x7F || unassigned) {
      out += '?';
    } else {
      out += ch;
    }
    if (out.size() > kMaxLength) {
      out.resize(kMaxLength);
      out += "...";
      break;
    }
  }
  return out;
}

void TfrmMain::KeepUnreadableDataFile(TDataFileDamage damage, const AnsiString& reason, bool saveLoaded) {
  // The file stays as it is under another name, so that the next save cannot overwrite it and it can
  // still be mended or sent in; the diary goes on empty, or with the last save when its temporary file
  // loaded. The user reads what is wrong with the file in
  // a sentence; the engine's own (English) text follows beneath it for whoever mends the file.
  const AnsiString fileName = DataFileName();
  const AnsiString keptName = KeptAsideName("qnt-hibas-", ".dat");
  AnsiString text = Utf8ToCp1250("A napló adatfájlja nem olvasható be:\r\n") + fileName + "\r\n\r\n" +
                    DataFileDamageText(damage) + "\r\n" + PrintableText(reason) + "\r\n\r\n";
  if (RenameFile(fileName, keptName)) {
    text += Utf8ToCp1250("A fájlt változatlanul megőriztük ezen a néven:\r\n") + keptName + "\r\n\r\n";
  } else {
    saveBlocked_ = true;
    text += Utf8ToCp1250(
        "A fájlt nem sikerült átnevezni, ezért a program nem ír rá: ebben a munkamenetben a napló nem "
        "menthető.\r\n");
  }
  if (saveLoaded) {
    text += Utf8ToCp1250("A program a legutóbbi mentés ép ideiglenes fájlját töltötte be:\r\n") + SaveFileOf(fileName);
    if (!saveBlocked_) text += "\r\n" + Utf8ToCp1250("Ez lesz az új adatfájl.");
  } else {
    text += Utf8ToCp1250("A program üres naplóval indul.");
  }
  MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
}

void TfrmMain::SaveDataFile(bool answering) {
  // Asked before the table closes: a message shown to the user lets the window repaint.
  PrepareSave();
  // The table is closed for the write and opened again on the same day, whether the write worked or
  // not: after a failed save the diary stays usable and can be saved again. A save that lets the
  // window's messages flow has the grid and the memo hold what they show (they would show an empty
  // diary while the table is closed) and take nothing; any other keeps the controls as they were.
  TBookmark bookmark = SQLMemTable1->Active() ? SQLMemTable1->GetBookmark() : TBookmark();
  if (answering) {
    DBG1->SetRowsHeld(true);
    Memo1->SetTextHeld(true);
    HoldCommands(true);
  } else {
    SQLMemTable1->DisableControls();
  }
  auto release = [&] {
    if (answering) {
      HoldCommands(false);
      DBG1->SetRowsHeld(false);
      Memo1->SetTextHeld(false);
    } else {
      SQLMemTable1->EnableControls();
    }
  };
  auto reopen = [&] {
    try {
      SQLMemTable1->Open();
      if (!bookmark.IsNull() && SQLMemTable1->BookmarkValid(bookmark)) SQLMemTable1->GotoBookmark(bookmark);
    } catch (...) {
      release();
      SQLMemTable1->FreeBookmark(bookmark);
      throw;
    }
    release();
    SQLMemTable1->FreeBookmark(bookmark);
  };
  try {
    SQLMemTable1->Close();
    if (answering) {
      WriteDataFileAnswering();
    } else {
      WriteDiaryTable(*SQLMemTable1, DataFileName(), nullptr);
    }
  } catch (const Exception&) {
    try {
      reopen();
    } catch (const Exception&) {
      // The save's own error is the one to report.
    }
    throw;
  }
  changed_ = false;
  reopen();
}

bool TfrmMain::NeedsSave() const { return changed_ || !FileExists(DataFileName()); }

void TfrmMain::PrepareSave() {
  if (saveBlocked_) {
    throw Exception(Utf8ToCp1250("A napló nem menthető: a beolvashatatlan adatfájlt nem sikerült félretenni (") +
                    DataFileName() + ").");
  }
  // A Data folder removed while the diary runs is made again.
  if (!DirectoryExists(DataFolder)) ForceDirectories(DataFolder);
  SetAsideForeignSaveFile();
}

void TfrmMain::SetAsideForeignSaveFile() {
  // The save's temporary name stays fixed, so that a save killed midway is found at the next start; a
  // file there that the diary did not write moves out of its way instead, as an unreadable data file
  // does.
  const AnsiString dataFile = DataFileName();
  const AnsiString saveFile = SaveFileOf(dataFile);
  RemoveLeftoverSaveFile(dataFile);
  if (!FileExists(saveFile)) return;
  const AnsiString keptName = KeptAsideName("qnt-idegen-", ".tmp");
  if (!RenameFile(saveFile, keptName)) {
    throw Exception(Utf8ToCp1250("A napló nem menthető: a mentés ideiglenes fájljának helyén egy idegen fájl van, "
                                 "amelyet nem sikerült félretenni (") +
                    saveFile + ").");
  }
  if (sessionEnding_) return;
  MessageDlg(Utf8ToCp1250("A napló mentésének ideiglenes fájlja helyén egy idegen fájl volt:\r\n") + saveFile +
                 "\r\n\r\n" + Utf8ToCp1250("A program nem írt rá: változatlanul megőriztük ezen a néven:\r\n") +
                 keptName,
             mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void TfrmMain::WriteDataFileAnswering() {
  StatusBar1->SetSimpleText(SavingText(0));
  const AnsiString fileName = DataFileName();
  save_ = std::make_unique<TDiaryTableWork>(
      *SQLMemTable1, "save",
      [fileName](TSQLMemTable& table, TLoadProgress& progress) { WriteDiaryTable(table, fileName, &progress); });
  // The window's messages flow until the save is over: it repaints and moves, a close waits
  // (FormClose), the end of the session waits (SaveAtSessionEnd), the help waits (btnHelpClick), and
  // the message that the save's thread posts at its end wakes the wait at once. The progress is shown
  // from the timer, which any message loop runs (a menu's, a drag's), not from this one.
  if (HandleAllocated()) {
    save_->NotifyWhenDone(Handle(), kSaveDoneMessage);
    SetTimer(Handle(), kSaveTimer, kSaveTimerMs, nullptr);
  }
  try {
    while (!save_->Done()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kSaveTimerMs, QS_ALLINPUT);
      Application->ProcessMessages();
    }
  } catch (...) {
    if (HandleAllocated()) KillTimer(Handle(), kSaveTimer);
    save_.reset();  // waits for the save
    throw;
  }
  if (HandleAllocated()) KillTimer(Handle(), kSaveTimer);
  ShowSaveProgress();
  const std::unique_ptr<TDiaryTableWork> save = std::move(save_);
  save->Finish();
}

void TfrmMain::ShowSaveProgress() {
  if (save_ != nullptr) StatusBar1->SetSimpleText(SavingText(save_->Progress()));
}

bool TfrmMain::PostOrDropEdit() {
  const TDataSetState state = SQLMemTable1->State();
  if (state != dsEdit && state != dsInsert) return true;
  try {
    SQLMemTable1->Post();
    return true;
  } catch (const Exception& e) {
    // Asking (rather than failing again at every close) is what lets the user out.
    const AnsiString text = Utf8ToCp1250("A szerkesztett napot nem sikerült rögzíteni:\r\n") + PrintableText(e.Message()) +
                            "\r\n\r\n" + Utf8ToCp1250("Elveti a módosítást, és kilép?");
    if (MessageDlg(text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mbNo) != mrYes) return false;
  }
  SQLMemTable1->Cancel();
  return true;
}

void TfrmMain::FormClose(TObject*, TCloseAction& action) {
  if (ReadShownUnderWay()) {
    EndWhileLoading();
    return;
  }
  // A close while a save runs waits for it: the close's own save ends the program once the file is
  // written, the tool bar's is followed by this close (btnSaveClick).
  if (save_ != nullptr) {
    closeAfterSave_ = true;
    action = caNone;
    return;
  }
  // A day being edited is posted first: leaving saves, as the help text promises. When the post or
  // the save fails the user chooses: leave without it, or stay (the diary open on the same day).
  if (!PostOrDropEdit()) {
    action = caNone;
    return;
  }
  // The user was told at start-up that this session cannot be saved; or the file is not read yet, and
  // nothing has changed since; or the file holds every day already.
  if (saveBlocked_ || loading_ || !NeedsSave()) return;
  try {
    SaveDataFile(true);
  } catch (const Exception& e) {
    const AnsiString text = Utf8ToCp1250("A naplót nem sikerült menteni:\r\n") + PrintableText(e.Message()) +
                            "\r\n\r\n" +
                            Utf8ToCp1250("Kilép mentés nélkül? A legutóbbi mentés óta bevitt változások elvesznek.");
    if (MessageDlg(text, mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0, mbNo) != mrYes) action = caNone;
  }
  // Whatever came during this save, this close decides.
  closeAfterSave_ = false;
  helpAfterSave_ = false;
}

void TfrmMain::SaveAtSessionEnd() noexcept {
  // The system ends the process after this message: nothing can be asked, and what cannot be posted
  // is dropped so that the days before it are still saved. A save under way is waited for: it writes
  // every day (the table stays closed for it, so nothing has changed since it began).
  if (save_ != nullptr) {
    save_->Wait();
    return;
  }
  sessionEnding_ = true;
  try {
    if (!saveBlocked_ && !loading_) {
      const TDataSetState state = SQLMemTable1->State();
      if (state == dsEdit || state == dsInsert) {
        try {
          SQLMemTable1->Post();
        } catch (const Exception&) {
          SQLMemTable1->Cancel();
        }
      }
      if (NeedsSave()) SaveDataFile();
    }
  } catch (...) {
    // Nowhere to report it: the session is ending.
  }
  sessionEnding_ = false;
}

void TfrmMain::btnSaveClick(TObject*) {
  if (loading_ || save_ != nullptr || SQLMemTable1->RecordCount() < 1) return;
  if (SQLMemTable1->State() != dsBrowse) return;
  // What came while the save ran follows it, whether it worked or not: a close (which saves again
  // only when this save failed, asking then) and the help.
  struct AfterSave {
    TfrmMain& form;
    ~AfterSave() {
      if (form.closeAfterSave_) {
        form.closeAfterSave_ = false;
        form.helpAfterSave_ = false;
        if (form.HandleAllocated()) PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
      } else if (form.helpAfterSave_) {
        form.helpAfterSave_ = false;
        if (form.HandleAllocated()) PostMessageW(form.Handle(), kShowHelpMessage, 0, 0);
      }
    }
  } after{*this};
  SaveDataFile(true);
}

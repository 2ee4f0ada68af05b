/*
 * Runs LoadDiaryFiles on a TDiaryTableWork thread; Finish joins it, rethrowing any escaped error,
 * then returns the stored result.
 */
#include "app/DiaryLoader.h"

TDiaryLoader::TDiaryLoader(const TSQLMemTable& diary, const AnsiString& dataFileName)
    : work_(diary, "load", [this, dataFileName](TSQLMemTable& table, TLoadProgress& progress) {
        load_ = LoadDiaryFiles(table, dataFileName, &progress);
      }) {}

TDiaryFilesLoad TDiaryLoader::Finish() {
  work_.Finish();
  return load_;
}

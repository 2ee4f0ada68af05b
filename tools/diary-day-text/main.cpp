// Prints the text of one day of a saved diary, as UTF-8 and byte for byte (line ends as the memo
// keeps them): the day whose key ("yyyy.mm.dd") is named, or the last day when none is. tools/
// typing-check reads back with it what the diary saved of the text it typed.
//
//   qnt_day_text DATA_FILE [DAY]   (exit 0: printed; 1: no such day or the file does not load)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemTable.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/TextConv.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: qnt_day_text DATA_FILE [DAY]\n");
    return 2;
  }
  const AnsiString day = argc > 2 ? argv[2] : "";
  std::string text;
  bool found = false;
  int result = 0;
  try {
    InitializeEngineFoundation();
    {
      TSQLMemTable table(nullptr);
      table.SetDatabaseName("MEMORY");
      table.LoadFromFile(argv[1]);
      table.Open();
      for (table.First(); !table.Eof(); table.Next()) {
        if (!day.empty() && table.FieldByName("ShortDateDay")->AsString() != day) continue;
        text = Cp1250ToUtf8(table.FieldByName("Text")->AsString());
        found = true;
      }
      table.Close();
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "qnt_day_text: %s\n", Cp1250ToUtf8(e.Message()).c_str());
    result = 1;
  }
  FinalizeEngineFoundation();
  if (result != 0) return result;
  if (!found) {
    std::fprintf(stderr, "qnt_day_text: no day %s in %s\n", day.empty() ? "at all" : day.c_str(), argv[1]);
    return 1;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // the memo's CR LF as they are
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

// The memory table's load of a data file whose body was coded in pieces on several threads (a body past
// 4 MB), as the diary loads its own: the pieces are decoded while the table is built and the memos are
// kept in the pieces they were decoded into, then moved out of the sparse ones. Over damaged input,
// either the stream loads and the table holds exactly the records its header counts, or it raises an
// engine error and the table of its name is left byte for byte as it was; either way every engine byte
// (the kept pieces included) is given back with the database, and nothing crashes, hangs, leaks or
// raises anything else.
// The input edits a diary of 1600 days with memos up to 8 KB (every third stretch of days with memos of
// a few bytes, so that some pieces hold mostly records and the load moves their memos out), saved in
// pieces once at start; each input loads it in place of a small table of the same name, also saved once.
// First byte: bit 0 set, the edits go to the coded stream; clear, to the decoded body, which is then
// coded again in pieces under a header with its new sizes. Bit 1: the bytes are cut first, after a
// uint32 length (taken modulo their size). Bit 2: the offsets of the edits count back from the end.
// Bit 3: the pieces decode into rooms of their own, else into one block. Bits 4-6: a memory limit of
// that many eighths of the body beside what the engine holds (0: none). Then (uint32 offset, xor byte)
// edits, offsets taken modulo the size.
#include <memory>
#include <string>

#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemCompression.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemParallelDeflate.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemLoadMemory.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemLocalSession.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemTableStream.h"
#include "fuzz/FuzzInput.h"
#include "tests/engine/storage/SchemaTestSupport.h"

namespace {

constexpr char kDatabase[] = "PIECEDFUZZ";
// Header, the name "fans" and the object-id value come before the body.
constexpr std::size_t kBodyAt = 43 + 4 + 8;
constexpr int kDays = 1600;

std::string Bytes(TSQLMemMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
}

// A database of its own with a connected session, and a cursor on the table "fans" in it; the
// database and whatever it holds go with it.
class TFuzzDatabase {
 public:
  TFuzzDatabase() : database_(kDatabase) {
    session_.InMemory = 1;
    session_.DatabaseName = kDatabase;
    session_.DatabaseFileName = kDatabase;
    session_.SetConnected(true);
  }
  ~TFuzzDatabase() {
    cursor_.reset();
    session_.SetConnected(false);
  }
  TFuzzDatabase(const TFuzzDatabase&) = delete;
  TFuzzDatabase& operator=(const TFuzzDatabase&) = delete;

  // Where the loads decode a body saved in pieces.
  TSQLMemLoadMemory LoadMemory = TSQLMemLoadMemory::Auto;

  // A fresh cursor on the table "fans".
  TSQLMemLocalCursor& Cursor() {
    cursor_ = std::make_unique<TSQLMemLocalCursor>();
    cursor_->Session = &session_;
    cursor_->LoadMemory = LoadMemory;
    cursor_->InMemory = 1;
    cursor_->TableName = "fans";
    return *cursor_;
  }
  // Loads the bytes; with limitAbove > 0 under a memory limit of that many bytes beside what the engine
  // holds once the bytes are in their stream (the stream is engine memory too).
  void Load(const std::string& bytes, Int64 limitAbove = 0) {
    TSQLMemMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    stream.SetPosition(0);
    TSQLMemLocalCursor& cursor = Cursor();
    struct Limit {
      explicit Limit(Int64 above) {
        if (above > 0) MemoryManager().SetMemoryLimit(MemoryManager().Allocated() + above);
      }
      ~Limit() { MemoryManager().SetMemoryLimit(0); }
    } limit(limitAbove);
    cursor.LoadTableFromStream(stream);
  }
  std::string Save(Byte algorithm) {
    TSQLMemMemoryStream stream;
    Cursor().SaveTableToStream(stream, algorithm, 1, 0, false, false);
    return Bytes(stream);
  }
  bool HasDiary() { return database_.FindTableData(Cursor()) != nullptr; }

 private:
  TSQLMemMemoryDatabaseData database_;
  TSQLMemLocalSession session_;
  std::unique_ptr<TSQLMemLocalCursor> cursor_;
};

void PutText(TSQLMemLocalCursor& cursor, Integer fieldNo, const std::string& text) {
  TSQLMemVariant value;
  value.SetAsString(text);
  cursor.SetFieldValue(nullptr, value, fieldNo, false);
}

// The diary's table with `days` days, memos of 0..8 KB of letters (empty every fifth day, a few bytes
// in every third stretch of 200 days).
void BuildDiary(TFuzzDatabase& database, int days) {
  TableSchema schema;
  schema.AddField("RecID", sftAutoInc, 0);
  schema.AddField("ShortDateDay", sftVarchar, 10);
  schema.AddField("Title", sftVarchar, 25);
  schema.AddField("Text", sftMemo, 0);
  ConstraintFromIndexDef(schema.AddIndex("ByShortDate", 1, 1, {{"ShortDateDay"}}), schema.constraints);
  TSQLMemLocalCursor& cursor = database.Cursor();
  cursor.CreateTable(schema.fields, schema.indexes, schema.constraints);
  cursor.CloseTable();
  cursor.OpenTable(nullptr, nullptr, nullptr);
  cursor.CurrentRecordBuffer = cursor.AllocRecordBuffer();
  unsigned x = 20261214u;
  for (int d = 0; d < days; ++d) {
    char day[16];
    std::snprintf(day, sizeof day, "%04d.%02d.%02d", 2020 + d / 372, 1 + d / 31 % 12, 1 + d % 31);
    cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
    cursor.ClearRecordBuffer(cursor.CurrentRecordBuffer, true);
    PutText(cursor, 1, day);
    PutText(cursor, 2, "Nap " + std::to_string(d));
    x = x * 1103515245u + 12345u;
    std::string memo(d % 5 == 0 ? 0 : d / 200 % 3 == 2 ? (x >> 8) % 16 : (x >> 8) % 8192, ' ');
    for (char& c : memo) {
      x = x * 1103515245u + 12345u;
      c = "abcdefgh \xF5\xFB\xE1\xE9.\r\n"[(x >> 16) % 15];
    }
    if (!memo.empty()) {
      TStream* stream = cursor.OpenBLOB(3, bomWrite);
      stream->WriteBuffer(memo.data(), static_cast<Integer>(memo.size()));
      cursor.CloseBLOB(3);
    }
    cursor.PostRecord(true);
    FUZZ_CHECK(cursor.ResultCode == 0);
  }
  cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
  cursor.CloseTable();
}

// The stream with its body coded again in pieces, as a save on several threads codes it.
std::string WithPiecedBody(const std::string& stream, const std::string& plain) {
  TSQLMemMemoryStream coded;
  if (!plain.empty()) {
    TPiecedDeflateWriter writer(coded, 1, 3, static_cast<Int64>(plain.size()));
    writer.WriteBuffer(plain.data(), static_cast<Integer>(plain.size()));
    writer.Finish();
  }
  std::string result = stream.substr(0, kBodyAt);
  StoreValue<Int64>(result.data() + 20, static_cast<Int64>(plain.size()));
  StoreValue<Integer>(result.data() + 36, static_cast<Integer>(coded.GetSize()));
  return result + Bytes(coded);
}

struct TSeeds {
  std::string pieced;  // the diary saved in pieces
  std::string plain;   // its decoded body
  std::string stored;  // a small table of the same name stored as it is, to start each input from
};

const TSeeds& Seeds() {
  static const TSeeds seeds = [] {
    TSeeds s;
    {
      TFuzzDatabase small;
      BuildDiary(small, 12);
      s.stored = small.Save(0);
    }
    TFuzzDatabase database;
    BuildDiary(database, kDays);
    const Integer threads = CompressionThreads;
    CompressionThreads = 3;
    s.pieced = database.Save(1);
    CompressionThreads = threads;
    const Int64 plainSize = LoadValue<Int64>(s.pieced.data() + 20);
    FUZZ_CHECK(plainSize > 4 * kDeflateStreamPieceBytes);
    THeapBlock plain;
    Integer size = static_cast<Integer>(plainSize);
    FUZZ_CHECK(DecompressBuffer(1, s.pieced.data() + kBodyAt, static_cast<Integer>(s.pieced.size() - kBodyAt), size,
                                plain, size));
    s.plain.assign(reinterpret_cast<const char*>(plain.Data()), static_cast<std::size_t>(size));
    return s;
  }();
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeEngineFoundation();
  Seeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TSeeds& seeds = Seeds();
  TFuzzInput in(data, size);
  const Byte form = in.Byte();
  const bool coded = (form & 1) != 0;
  std::string bytes = coded ? seeds.pieced : seeds.plain;
  if ((form & 2) != 0) bytes.resize(in.Dword() % (bytes.size() + 1));
  while (in.RestSize() >= 5 && !bytes.empty()) {
    std::size_t at = in.Dword() % bytes.size();
    if ((form & 4) != 0) at = bytes.size() - 1 - at;
    bytes[at] = static_cast<char>(bytes[at] ^ in.Byte());
  }
  if (!coded) bytes = WithPiecedBody(seeds.pieced, bytes);

  const Int64 engineBefore = MemoryManager().Allocated();
  const TSQLMemLoadMemory memory = (form & 8) != 0 ? TSQLMemLoadMemory::Rooms : TSQLMemLoadMemory::OneBlock;
  const Int64 eighths = form >> 4 & 7;
  {
    TFuzzDatabase database;
    database.LoadMemory = memory;
    database.Load(seeds.stored);
    try {
      database.Load(bytes, eighths * static_cast<Int64>(seeds.plain.size()) / 8);
      TSQLMemMemoryStream stream;
      stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
      stream.SetPosition(0);
      const TSQLMemTableStreamHeader header = CheckTableStreamHeader(stream);
      TSQLMemLocalCursor& cursor = database.Cursor();
      cursor.TableName = header.TableName;
      cursor.OpenTable(nullptr, nullptr, nullptr);
      FUZZ_CHECK(cursor.GetRecordCount() == header.RecordCount);
      cursor.CloseTable();
    } catch (const ESQLMemException&) {
      // The table the stream was to replace is as it was, byte for byte.
      FUZZ_CHECK(database.HasDiary());
      FUZZ_CHECK(database.Save(0) == seeds.stored);
    }
  }
  FUZZ_CHECK(MemoryManager().Allocated() == engineBefore);
  return 0;
}

/*
 * Tests the table stream: a table saved whole to a stream, either stored (algorithm 0) or with a
 * compressed body, then loaded back, and every check the reader makes on what it reads. A golden
 * stored stream pins the byte form the writer must produce. Damaged copies of it, made by
 * overwriting bytes at fixed offsets, must each be refused with one particular engine error code.
 * Header checks must leave the stream where they found it. A database stream holds its tables back
 * to back, and the slot map's form is checked bit by bit.
 */
#include "engine/storage/SQLMemTableStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemStreams.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/StreamBytes.h"
#include "tests/engine/storage/TableStreamGolden.h"
#include "tests/engine/storage/TableStreamTestSupport.h"
#include "vcl/rtl/TextConv.h"

namespace {

using TableStream = EngineBlocksTest;

// Builds the table behind the golden stream: three days appended and then slot 1 freed, so slots 0
// and 2 stay used and the count is 2. Only the first day has a memo; the third's empty memo loads
// as null.
void BuildGoldenTable(StreamTable& table) {
  table.DefineDiary();
  table.Append(table.MakeDay("2024.03.01", "Egy", "hello").data());
  table.Append(table.MakeDay("2024.03.02", "Kett\xF5", "").data());
  table.Append(table.MakeDay("2024.03.03", "H\xE1rom", "").data());
  // Freeing a middle slot leaves a gap, so the bitmap records a free slot below the highest used
  // one and the map is not dense.
  table.FreeSlot(1);
}

// Every record of two tables, slot by slot, with BLOB values compared by content.
void ExpectSameRecords(StreamTable& a, StreamTable& b) {
  // Compares the slot maps first, so the per-slot loop walks the same used slots in both tables.
  ASSERT_EQ(a.count, b.count);
  EXPECT_EQ(a.map.Capacity, b.map.Capacity);
  EXPECT_EQ(a.map.Dense, b.map.Dense);
  EXPECT_EQ(a.map.MinSlot, b.map.MinSlot);
  EXPECT_EQ(a.map.MaxSlot, b.map.MaxSlot);
  const std::size_t recordSize = a.RecordBytes();
  for (Integer slot = 0; slot < a.map.Capacity; ++slot) {
    ASSERT_EQ(a.map.IsFree(slot), b.map.IsFree(slot)) << "slot " << slot;
    if (a.map.IsFree(slot)) continue;
    const Byte* ra = a.Slot(slot);
    const Byte* rb = b.Slot(slot);
    // Field 3 is the memo. Everything before it is compared raw; the memo itself holds a block
    // handle in memory, which differs between the two tables, so its BLOB content is compared
    // instead.
    const std::size_t memo = static_cast<std::size_t>(a.Offset(3));
    ASSERT_EQ(0, std::memcmp(ra, rb, memo)) << "slot " << slot;
    ASSERT_EQ(StreamTable::FieldIsNull(ra, 3), StreamTable::FieldIsNull(rb, 3));
    if (!StreamTable::FieldIsNull(ra, 3)) {
      ASSERT_EQ(a.BLOBBytes(ra, 3), b.BLOBBytes(rb, 3)) << "slot " << slot;
    }
    // The memo must be the last field, 8 bytes long, so the raw comparison above covers every byte
    // of the record except the handle.
    ASSERT_EQ(recordSize, memo + 8);
  }
}

}  // namespace

// The writer must reproduce the golden stream byte for byte from the same table (algorithm 0,
// level 9), and loading it must bring back the name, object-id value, count, definitions, slot map
// and memo.
TEST_F(TableStream, GoldenStoredStreamIsWhatTheWriterWritesAndLoads) {
  const std::string golden = GoldenStream();
  {
    StreamTable source;
    BuildGoldenTable(source);
    EXPECT_EQ(SaveTable(source, 0, 9), golden);
  }
  StreamTable loaded;
  EXPECT_EQ(LoadTable(loaded, golden), static_cast<Int64>(golden.size()));
  EXPECT_EQ(loaded.name, "fans");
  EXPECT_EQ(loaded.objectIdValue, 7);
  EXPECT_EQ(loaded.count, 2);
  // All three appended days took a RecID, including the one whose slot was later freed, so the
  // sequence stands at 3 while the count is 2.
  EXPECT_EQ(loaded.sequences.GetSequenceDef(0).CurrentValue, 3);
  EXPECT_EQ(loaded.fields.RecordSize(), 50);
  EXPECT_EQ(loaded.constraints.GetCount(), 1);
  EXPECT_EQ(loaded.indexes.GetItem(0).Name, "ByShortDate");
  EXPECT_FALSE(loaded.map.IsFree(0));
  EXPECT_TRUE(loaded.map.IsFree(1));
  EXPECT_FALSE(loaded.map.IsFree(2));
  const Byte* first = loaded.Slot(0);
  // The short date sits five bytes into the record as a terminated string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first + 5)), "2024.03.01");
  // In memory the memo slot holds a block handle, two zero bytes and the stored record's mark.
  EXPECT_NE(LoadValue<Cardinal>(first + 42), 0u);
  EXPECT_EQ(LoadValue<Word>(first + 46), 0);
  EXPECT_EQ(LoadValue<Word>(first + 48), 0xF0F0);
  // The expected BLOB bytes contain zero bytes, so the length 17 (twelve leading bytes and the
  // five letters) is given explicitly rather than read up to the first zero.
  EXPECT_EQ(loaded.BLOBBytes(first, 3), std::string("\x01\x00\x00\x00\x0F\x00\x00\x00\x00\x00\x00\x00hello", 17));
  EXPECT_TRUE(StreamTable::FieldIsNull(loaded.Slot(2), 3));
}

// One table goes through algorithms 1, 2 and 0: records, sequence, index root and every index item
// must survive, and saving the loaded table must give the identical bytes, so the writer is
// deterministic.
TEST_F(TableStream, DiaryRoundTripsThroughEveryAlgorithm) {
  StreamTable source;
  BuildDiary(source, 1000, 3000, 20261210);
  // The biggest memo the diary keeps in one day, and a two-byte one.
  source.AddDay("2023.01.01", "Nagy", std::string(1048576, 'x'));
  source.AddDay("2023.01.02", "Kicsi", "ab");
  const std::vector<TestItem> index = source.IndexItems();
  ASSERT_GT(index.size(), 200u);  // more than one leaf page
  for (Byte algorithm : {Byte{1}, Byte{2}, Byte{0}}) {
    SCOPED_TRACE(static_cast<int>(algorithm));
    const std::string saved = SaveTable(source, algorithm, 9);
    StreamTable loaded;
    EXPECT_EQ(LoadTable(loaded, saved), static_cast<Int64>(saved.size()));
    ExpectSameRecords(source, loaded);
    EXPECT_EQ(loaded.objectIdValue, 7);
    // 1002 is BuildDiary's 1000 records plus the two days added above.
    EXPECT_EQ(loaded.sequences.GetSequenceDef(0).CurrentValue, 1002) << "new RecIDs continue";
    EXPECT_EQ(loaded.indexes.GetItem(0).RootPageNo, source.Root());
    const std::vector<TestItem> loadedIndex = loaded.IndexItems();
    ASSERT_EQ(loadedIndex.size(), index.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
      ASSERT_EQ(loadedIndex[i].key, index[i].key) << i;
      ASSERT_EQ(loadedIndex[i].ref, index[i].ref) << i;
    }
    // Saving the loaded table gives the same stream again.
    EXPECT_EQ(SaveTable(loaded, algorithm, 9), saved);
  }
}

// Level 0 is passed here on purpose, to see it raised to 1 in the header.
TEST_F(TableStream, HeaderOfACompressedStreamCarriesBothSizes) {
  StreamTable source;
  BuildDiary(source, 30, 200, 1);
  const std::string saved = SaveTable(source, 1, 0);
  TSQLMemMemoryStream stream;
  FillStream(stream, saved);
  const TSQLMemTableStreamHeader header = CheckTableStreamHeader(stream);
  EXPECT_EQ(stream.GetPosition(), 0) << "the check leaves the stream where it was";
  EXPECT_EQ(header.Level, 1) << "level 0 is stored (and used) as 1";
  EXPECT_EQ(header.Algorithm, 1);
  EXPECT_EQ(header.RecordCount, source.count);
  EXPECT_EQ(header.BodyPosition, 43 + 4 + 8);
  // 55 is the body position checked above: the 43-byte header, the 4-byte name and the 8-byte
  // object-id value. The compressed size is everything after it.
  EXPECT_EQ(header.CompressedSize, static_cast<Integer>(saved.size()) - 55);
  // The uncompressed size is the stored body's length: the stored stream minus its header part.
  EXPECT_EQ(header.UncompressedSize, static_cast<Int64>(SaveTable(source, 0).size()) - 55);
}

// The expected empty-table stream is assembled field by field, so any change to the empty form
// fails the comparison. After the definitions and the trailing fields nothing follows, because
// there are no records to write.
TEST_F(TableStream, EmptyTableHasNoRecordSection) {
  StreamTable source;
  source.DefineDiary();
  const std::string saved = SaveTable(source, 0);
  StreamBytes expected = StoredHeader(0, 2097152, 9, "fans", 7);
  DiaryDefinitions(expected, 0, -1);
  expected.I32(0).I32(0).I32(50).U16(4096).U16(0).I32(0).I32(0).I32(0);
  EXPECT_EQ(saved, expected.Str());
  StreamTable loaded;
  EXPECT_EQ(LoadTable(loaded, saved), static_cast<Int64>(saved.size()));
  EXPECT_TRUE(loaded.definitionsLoaded);
  EXPECT_EQ(loaded.count, 0);
}

// Each case overwrites bytes of the golden stream at an offset. The header check must throw with
// the case's code and, where one is given, with a message that starts with the given text.
TEST_F(TableStream, HeaderChecksRefuseWhatTheyMust) {
  const std::string golden = GoldenStream();
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    TSQLMemErrorCode code;
    const char* message;
  };
  // Gives the eight machine-order bytes of a double, which are spliced into the version field at
  // offset 4.
  auto version = [](double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
  };
  const Case cases[] = {
      {"last signature letter", 3, "2", SQLMemCode::ReadTableStreamHeaderInvalidSignature,
       "Invalid signature = ACS2. Should be ACS1"},
      {"version 4.21", 4, version(4.21), SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberTooNew,
       "Invalid version number = 4.21. Should be 4.20"},
      {"version NaN", 4, version(std::nan("")), SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberTooNew,
       nullptr},
      {"version 1.0", 4, version(1.0), SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberBeforeFirst,
       "Invalid version number = 1.00. Should be 4.20"},
      {"version 1.005", 4, version(1.005), SQLMemCode::MemoryRecordManagerInvalidRecordNo, nullptr},
      {"version 1.02", 4, version(1.02), SQLMemCode::TableStreamReadTableStreamHeaderInvalidVersionNumberTooOld,
       nullptr},
      {"negative record count", 19, "\x80", SQLMemCode::ReadTableStreamHeaderRead, nullptr},
      {"record count past int32", 16, "\x01", SQLMemCode::ReadTableStreamHeaderRead, nullptr},
      {"unknown algorithm", 40, "\x04", SQLMemCode::ReadTableStreamHeaderRead, nullptr},
      {"empty name", 42, std::string(1, '\0'), SQLMemCode::ReadTableStreamHeaderDamaged, nullptr},
      {"negative object-id value", 54, "\xFF", SQLMemCode::ReadTableStreamHeaderReadObjectIdSequenceValue, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = golden;
    // The two record-count cases write into an eight-byte count at offset 12: 0x80 in its top byte
    // (19) makes it negative, and 1 at byte 16 lifts it past the int32 range.
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    TSQLMemMemoryStream stream;
    FillStream(stream, bytes);
    try {
      CheckTableStreamHeader(stream);
      ADD_FAILURE() << "accepted";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), c.code);
      if (c.message != nullptr) {
        EXPECT_EQ(e.Message().substr(0, std::strlen(c.message)), c.message);
      }
    }
    // Checked after every case, thrown or not: a refused header also leaves the position at 0.
    EXPECT_EQ(stream.GetPosition(), 0);
  }
  // Versions from 1.03 up to 4.2 are accepted; LoadOutcome gives -1 for a stream that loads
  // without error.
  for (double accepted : {1.03, 2.0, 4.2}) {
    std::string bytes = golden;
    bytes.replace(4, 8, version(accepted));
    EXPECT_EQ(LoadOutcome(bytes), -1) << accepted;
  }
}

// The uncompressed size is eight bytes at offset 20 and the compressed size four bytes at 36. A
// zero or out-of-range size fails at the header; sizes that pass there but disagree with the body
// fail later, with a different code.
TEST_F(TableStream, CompressedHeaderSizesAreChecked) {
  StreamTable source;
  BuildDiary(source, 20, 100, 2);
  const std::string saved = SaveTable(source, 1);
  struct Case {
    const char* what;
    std::size_t offset;
    Int64 value;
    int width;
    TSQLMemErrorCode code;
  };
  const Case cases[] = {
      {"uncompressed size 0 (an interrupted save)", 20, 0, 8, SQLMemCode::ReadTableStreamHeaderRead},
      {"uncompressed size 2^31", 20, Int64{1} << 31, 8, SQLMemCode::ReadTableStreamHeaderRead},
      {"uncompressed size one less", 20, -1, 8, SQLMemCode::TableStreamDecompressFailed},
      {"compressed size 0", 36, 0, 4, SQLMemCode::ReadTableStreamHeaderRead},
      {"compressed size past the stream", 36, 1, 4, SQLMemCode::TableStreamCompressedBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = saved;
    Int64 value = c.value;
    // Marker values -1 and 1 are replaced by the saved size one less or one more. For example, a
    // compressed size of N becomes N + 1, which reaches past the end of the stream.
    if (c.offset == 20 && c.value == -1) value = LoadValue<Int64>(saved.data() + 20) - 1;
    if (c.offset == 36 && c.value == 1) value = LoadValue<Integer>(saved.data() + 36) + 1;
    // Only the first width bytes of the 64-bit value are spliced in: 8 at offset 20 and 4 at
    // offset 36.
    bytes.replace(c.offset, static_cast<std::size_t>(c.width), reinterpret_cast<const char*>(&value), static_cast<std::size_t>(c.width));
    EXPECT_EQ(LoadOutcome(bytes), c.code);
  }
}

// The peek reads only the name. On a ten-byte stream, too short to hold it, the peek returns an
// empty name; in both cases the position is back at 0.
TEST_F(TableStream, PeekNamesTheTableAndNeverMoves) {
  const std::string golden = GoldenStream();
  TSQLMemMemoryStream stream;
  FillStream(stream, golden);
  stream.SetPosition(0);
  EXPECT_EQ(PeekTableStreamName(stream), "fans");
  EXPECT_EQ(stream.GetPosition(), 0);
  TSQLMemMemoryStream shortStream;
  FillStream(shortStream, golden.substr(0, 10));
  EXPECT_EQ(PeekTableStreamName(shortStream), "");
  EXPECT_EQ(shortStream.GetPosition(), 0);
  std::string foreign = golden;
  foreign[0] = 'X';  // the peek checks no signature
  TSQLMemMemoryStream foreignStream;
  FillStream(foreignStream, foreign);
  EXPECT_EQ(PeekTableStreamName(foreignStream), "fans");
}

TEST_F(TableStream, BodyDamageRaisesTheFieldsReadError) {
  const std::string golden = GoldenStream();
  // The record section's start and the slot map within it are found by counting back from the end
  // of the golden stream, so the offsets below are relative to those.
  const std::size_t records = golden.size() - (50 + 20 + 5 + 50);
  const std::size_t slotMap = records - 21;
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    TSQLMemErrorCode code;
  };
  // The bitmap holds one bit per slot, lowest bit for slot 0, and a set bit means free. The golden
  // map has slot 1 free. 0xF8 clears bits 0 to 2, giving three used slots against a count of 2.
  // 0xFC leaves slots 0 and 1 used, which contradicts the stored highest slot of 2.
  const Case cases[] = {
      {"sequence count", 55, "\xFF\xFF\xFF\x7F", SQLMemCode::ReadReadCount},
      {"capacity below the record count", slotMap, std::string("\x01\0\0\0", 4),
       SQLMemCode::MemoryRecordManagerReadCapacity},
      {"capacity past the bitmap bytes", slotMap, std::string("\0\0\0\x10", 4),
       SQLMemCode::MemoryRecordManagerReadCapacity},
      {"lowest slot past the capacity", slotMap + 5, std::string("\x40\0\0\0", 4),
       SQLMemCode::MemoryRecordManagerReadMinSlot},
      {"highest slot below the lowest", slotMap + 9, "\xFF\xFF\xFF\xFF", SQLMemCode::MemoryRecordManagerReadMaxSlot},
      {"bitmap with a third used slot", slotMap + 13, "\xF8", SQLMemCode::MemoryRecordManagerReadFreeBits},
      {"bitmap that disagrees with the highest slot", slotMap + 13, "\xFC",
       SQLMemCode::MemoryRecordManagerReadFreeBits},
      {"dense flag with a gap", slotMap + 4, "\x01", SQLMemCode::MemoryRecordManagerReadFreeBits},
      {"memo position elsewhere", records + 42, "\x01", SQLMemCode::ReadRecordBLOBCannotSetStreamPosition},
      {"memo length past the body", records + 50 + 12, "\xFF", SQLMemCode::MemoryTableStreamGetBLOBBlock},
      {"negative memo length", records + 50 + 19, "\x80", SQLMemCode::MemoryTableStreamGetBLOBBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = golden;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    EXPECT_EQ(LoadOutcome(bytes), c.code);
  }
  // Definitions written without the sequence leave the autoinc field pointing at a sequence that
  // does not exist, and the load must refuse it.
  StreamBytes withoutSequence = StoredHeader(0, 0, 9, "fans", 7);
  DiaryDefinitions(withoutSequence, 0, -1, false);
  withoutSequence.I32(0).I32(0).I32(50).U16(4096).U16(0).I32(0).I32(0).I32(0);
  EXPECT_EQ(LoadOutcome(withoutSequence.Str()), SQLMemCode::TableStreamSequenceNotFound)
      << "an autoinc field whose sequence is missing";
}

TEST_F(TableStream, AStoredNameNoTableCanHaveIsDamage) {
  // Every single-bit flip of the stored name "fans": a flip to a letter or a digit names another
  // table and loads; a flip to punctuation or a control byte is refused as a damaged name.
  const std::string golden = GoldenStream();
  ASSERT_EQ(golden.substr(kTableStreamHeaderSize, 4), "fans");
  std::string refused;
  for (std::size_t at = 0; at < 4; ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bytes = golden;
      bytes[kTableStreamHeaderSize + at] = static_cast<char>(bytes[kTableStreamHeaderSize + at] ^ (1 << bit));
      const std::string name = bytes.substr(kTableStreamHeaderSize, 4);
      const Integer outcome = LoadOutcome(bytes);
      if (outcome == SQLMemCode::ReadTableStreamHeaderDamaged)
        refused += name + " ";
      else EXPECT_EQ(outcome, -1) << name;
    }
  }
  // The refused names, each followed by a space, in byte-then-bit order. Every other flip must
  // load.
  EXPECT_EQ(refused, "&ans f`ns f!ns fa~s fa.s fan{ ");
  // The writer keeps to the same names.
  StreamTable table;
  BuildGoldenTable(table);
  // A dot, a leading or trailing space and a control byte are all refused by the writer before it
  // writes anything.
  for (const char* name : {"fa.s", " fans", "fans ", "f\x01ns"}) {
    SCOPED_TRACE(name);
    table.name = name;
    TSQLMemMemoryStream stream;
    EXPECT_THROW(SaveTableStream(stream, table, 1, 9, 0), ERangeError);
    EXPECT_EQ(stream.GetSize(), 0) << "nothing written";
  }
  // An inner space, underscore, dollar sign, hyphen and a non-ASCII letter (converted to the
  // CP1250 code page) are all accepted. Each name must round-trip through the peek and the load.
  for (const char* name : {"Napló 2024", "t_1$", "TEMPORARY_TABLE_123-456"}) {
    SCOPED_TRACE(name);
    table.name = Utf8ToCp1250(name);
    TSQLMemMemoryStream stream;
    SaveTableStream(stream, table, 0, 9, 0);
    stream.SetPosition(0);
    EXPECT_EQ(PeekTableStreamName(stream), Utf8ToCp1250(name));
    EXPECT_EQ(LoadOutcome(stream), -1);
  }
}

TEST_F(TableStream, WriterRefusesWhatTheReaderWouldNotTake) {
  {
    StreamTable table;
    BuildGoldenTable(table);
    // 256 characters is one past the longest name the writer takes; the empty name is refused as
    // well.
    table.name = std::string(256, 'n');
    TSQLMemMemoryStream stream;
    EXPECT_THROW(SaveTableStream(stream, table, 1, 9, 0), ERangeError);
    EXPECT_EQ(stream.GetSize(), 0) << "nothing written";
    table.name = "";
    EXPECT_THROW(SaveTableStream(stream, table, 1, 9, 0), ERangeError);
  }
  {
    // A slot map whose used slots are not the record count: the save fails, the header is rewritten.
    StreamTable table;
    BuildGoldenTable(table);
    // Setting the pad bits of the first bitmap byte leaves three used slots for a count of 2.
    table.map.FreeBits[0] = 0xF8;
    TSQLMemMemoryStream stream;
    ExpectEngineError([&] { SaveTableStream(stream, table, 1, 9, 2097152); },
                      SQLMemCode::TableStreamInvalidRecordCountSlotMap,
                      "Invalid record count = 2. Limit is 64 - Native error: 10448");
    std::string left(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
    // The value passed as the last argument ends up as the compressed size at offset 36 of what
    // the failed save leaves. A load then refuses those bytes at the header.
    EXPECT_EQ(LoadValue<Integer>(left.data() + 36), 2097152);
    EXPECT_EQ(LoadOutcome(left), SQLMemCode::ReadTableStreamHeaderRead) << "what a failed save leaves is refused";
  }
  {
    StreamTable table;
    BuildGoldenTable(table);
    // Points field 0 at sequence 9, which the table does not have; the save must fail with the
    // sequence error.
    table.fields.GetFieldDef(0).SequenceId = 9;
    TSQLMemMemoryStream stream;
    ExpectEngineError([&] { SaveTableStream(stream, table, 0, 9, 0); }, SQLMemCode::TableStreamSequenceNotFound,
                      "Sequence #9 not found - Native error: 30013");
  }
}

TEST_F(TableStream, StoredStreamLoadsAtTheOffsetItWasWrittenAt) {
  StreamTable source;
  BuildGoldenTable(source);
  TSQLMemMemoryStream stream;
  // Six bytes precede the table. The load starts reading at 6, where the save began, and must
  // still find every record and memo.
  stream.WriteBuffer("prefix", 6);
  SaveTableStream(stream, source, 0, 1, 0);
  stream.SetPosition(6);
  StreamTable loaded;
  TSQLMemTableStreamHeader header;
  ReadTableStreamHeader(stream, header);
  LoadTableStreamBody(stream, header, loaded);
  ExpectSameRecords(source, loaded);
}

TEST_F(TableStream, DatabaseStreamHoldsItsTablesBackToBack) {
  StreamTable first;
  BuildGoldenTable(first);
  StreamTable second;
  BuildDiary(second, 40, 500, 3);
  second.name = "masik";
  StreamTable* tables[] = {&first, &second};
  TSQLMemMemoryStream stream;
  // The database save writes the table count and then calls the lambda once for each index from 0
  // to 1, and the lambda writes that table compressed.
  SaveDatabaseStream(stream, 2, [&](Integer i) { SaveTableStream(stream, *tables[i], 1, 9, 0); });
  stream.SetPosition(0);
  std::vector<std::unique_ptr<StreamTable>> loaded;
  // The load calls the lambda once per stored table; each call must read exactly one table, ending
  // where the next begins.
  LoadDatabaseStream(stream, [&] {
    loaded.push_back(std::make_unique<StreamTable>());
    TSQLMemTableStreamHeader header;
    ReadTableStreamHeader(stream, header);
    loaded.back()->name = header.TableName;
    LoadTableStreamBody(stream, header, *loaded.back());
  });
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[1]->name, "masik");
  ExpectSameRecords(first, *loaded[0]);
  ExpectSameRecords(second, *loaded[1]);
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());

  TSQLMemMemoryStream damaged;
  // A count of 5 followed by nothing, with a callback that reads nothing, must be refused with the
  // database count's read error.
  damaged.WriteBuffer("\x05\0\0\0", 4);
  damaged.SetPosition(0);
  ExpectEngineError(
      [&] { LoadDatabaseStream(damaged, [] {}); }, SQLMemCode::LoadDatabaseStreamReadCount,
      "Cannot read from stream. Position = 0, Stream size = 4, Block size = 4, Bytes Read = 4 - Native error: 11760");
}

// Every prefix of a saved stream is refused with an engine error, and damaged bits either load or raise
// one, for a stored and a compressed body. The stored streams here have no index pages (4 KB each, which
// only make the run longer); the slow tests run the diary with its index and 10 000 flips.
TEST_F(TableStream, TruncatedAndFlippedStreamsRaiseCodedErrors) {
  StreamTable golden;
  BuildGoldenTable(golden);
  StreamTable diary;
  BuildDiary(diary, 6, 60, 4);
  struct Case {
    StreamTable* table;
    Byte algorithm;
  };
  // Three cases: the golden table stored, the golden table compressed, and a small diary
  // compressed.
  for (const Case& c : {Case{&golden, 0}, Case{&golden, 1}, Case{&diary, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.algorithm));
    const std::string saved = SaveTable(*c.table, c.algorithm);
    ExpectEveryTruncationRefused(saved);
    // Flips 400 bits at random with a fixed seed and gives how many of the damaged streams loaded.
    const Integer loaded = FlipBitsAndLoad(saved, 400, 20261210);
    // A compressed body carries its own check, so only flips in the few header bytes that the reader
    // ignores (level, reserved) or cannot judge (object-id value) get through.
    if (c.algorithm != 0) {
      // At most one in ten of the 400 flipped streams may load.
      EXPECT_LT(loaded, 40);
    }
  }
}

// Index pages are taken as saved, so damage that would send a tree walk astray is refused on loading.
TEST_F(TableStream, DamagedIndexPagesAreRefused) {
  struct Case {
    const char* what;
    std::size_t offset;  // in the root (node) page, or with leaf set in its first leaf
    bool leaf;
    Integer value;
  };
  // Pages have an 18-byte header. In the root, the first child's page number follows the first
  // key. In a leaf, each item is a key followed by six bytes, the first four of which are the
  // record number, so the next item's record sits at 18 + 2 × keySize + 6.
  const Integer keySize = 12;  // null byte, ten characters and the terminator
  const Case cases[] = {
      {"root flag cleared", 0, false, 0},
      {"child that is the root itself", 18 + keySize, false, -1},
      {"leaf chained to itself", 6, true, -1},
      {"leaf item of a deleted record", 18 + keySize, true, 3},
      {"leaf item naming the next item's record", 18 + keySize, true, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamTable source;
    BuildDiary(source, 300, 10, 5);
    TSQLMemMemoryPageManager& pages = source.PageManager();
    Byte* root = pages.StoreBuffer(source.Root());
    // root[1] being 0 marks the root as a node rather than a leaf; the first child number then
    // names the first leaf.
    ASSERT_EQ(root[1], 0) << "the root is a node";
    const Integer firstLeaf = LoadValue<Integer>(root + 18 + keySize);
    Byte* page = c.leaf ? pages.StoreBuffer(firstLeaf) : root;
    // -1 means the damaged page's own number, so the link points back at the page itself; -2 takes
    // the record number of the leaf's second item.
    Integer value = c.value == -1 ? (c.leaf ? firstLeaf : source.Root()) : c.value;
    if (c.value == -2) value = LoadValue<Integer>(pages.StoreBuffer(firstLeaf) + 18 + 2 * keySize + 6);
    // The page is copied before damage so it can be restored once the damaged form has been saved.
    const std::string original(reinterpret_cast<const char*>(page), 4096);
    if (c.offset == 0) {
      page[0] = static_cast<Byte>(value);
    } else {
      StoreValue<Integer>(page + c.offset, value);
    }
    const std::string saved = SaveTable(source, 0);
    std::memcpy(page, original.data(), original.size());  // the source frees its tree undamaged
    EXPECT_EQ(LoadOutcome(saved), SQLMemCode::MemoryPageManagerDamaged);
  }
}

// Capacity 10, slot 3 freed: nine records; the pad bits past the capacity are written as free.
TEST_F(TableStream, SlotMapFormKeepsFreeSlotsFree) {
  TSQLMemSlotMap map;
  map.Capacity = 10;
  map.Dense = 0;
  map.MinSlot = 0;
  map.MaxSlot = 9;
  map.FreeBits = {0x08, 0x00};
  TSQLMemMemoryStream stream;
  WriteSlotMap(stream, map, 9);
  StreamBytes expected;
  // Capacity 10, not dense, lowest slot 0, highest slot 9, then two bitmap bytes. The second byte
  // is 0xFC: slots 8 and 9 (bits 0 and 1) are used, and pad bits 2 to 7 lie past the capacity and
  // are set as free.
  expected.I32(10).U8(0).I32(0).I32(9).U8(0x08).U8(0xFC);
  const std::string written(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
  EXPECT_EQ(written, expected.Str());
  stream.SetPosition(0);
  TSQLMemSlotMap read;
  // The expected record count (9) is passed in, and the reader checks the map against it.
  ReadSlotMap(stream, 9, read);
  EXPECT_EQ(read.FreeBits, (std::vector<Byte>{0x08, 0xFC}));
  EXPECT_TRUE(read.IsFree(3));
  stream.SetPosition(0);
  // With an expected count of 10, the bitmap's nine used slots disagree. The error points at
  // position 13, where the two bitmap bytes start after the 4 + 1 + 4 + 4 bytes of fixed fields.
  ExpectEngineError(
      [&] { ReadSlotMap(stream, 10, read); }, SQLMemCode::MemoryRecordManagerReadFreeBits,
      "Cannot read from stream. Position = 13, Stream size = 15, Block size = 2, Bytes Read = 2 - Native error: 10453");
  stream.SetPosition(0);
  // An expected count of 11 exceeds the capacity of 10, so the capacity field at position 0 is
  // refused.
  ExpectEngineError(
      [&] { ReadSlotMap(stream, 11, read); }, SQLMemCode::MemoryRecordManagerReadCapacity,
      "Cannot read from stream. Position = 0, Stream size = 15, Block size = 4, Bytes Read = 4 - Native error: 10449");

  // Bits of the slots above the highest used one are free whatever the writer left in them.
  StreamBytes uninitialised;
  // The dense flag is 255, the highest slot is 2 and the bitmap is all zero, which would mark all
  // ten slots used. Read with a count of 3, only slots 0 to 2 stay used.
  uninitialised.I32(10).U8(255).I32(0).I32(2).U8(0x00).U8(0x00);
  TSQLMemMemoryStream dense;
  dense.WriteBuffer(uninitialised.Str().data(), static_cast<Integer>(uninitialised.Str().size()));
  dense.SetPosition(0);
  ReadSlotMap(dense, 3, read);
  EXPECT_EQ(read.FreeBits, (std::vector<Byte>{0xF8, 0x03}));  // slots 3..9; no pad bits
}

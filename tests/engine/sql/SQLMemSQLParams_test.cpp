// The parameter list as the SQL layer uses it: look-up by name and hash, assignment and the stream form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TextConv.h"

namespace {

using SQLParams = EngineBlocksTest;

// Copies the stream's whole content, from its first byte to its size, straight out of its memory
// block, so the stream's current position does not matter.
std::vector<Byte> Bytes(TMemoryStream& stream) {
  const Byte* p = static_cast<const Byte*>(stream.Memory());
  return std::vector<Byte>(p, p + stream.Size());
}

// Takes writes until its room is spent, then takes nothing: a full disk part-way through.
class FullStream : public TStream {
 public:
  // The room is one total for the stream's whole life, not for each write: with room 3, a 4-byte
  // write stores 3 bytes and returns 3, and every later write stores and returns 0.
  explicit FullStream(Integer room) : room_(room) {}
  using TStream::Seek;
  // Reads and seeks go to the inner memory stream, so what was accepted can still be read back.
  Integer Read(void* buffer, Integer count) override { return inner_.Read(buffer, count); }
  Integer Write(const void* buffer, Integer count) override {
    // The returned count is what the writer checks; a count below the one asked for is how the
    // short write shows.
    const Integer n = std::min(count, room_);
    room_ -= n;
    return inner_.Write(buffer, n);
  }
  Int64 Seek(Int64 offset, TSeekOrigin origin) override { return inner_.Seek(offset, origin); }

 private:
  // Holds only the bytes accepted before the room ran out.
  TMemoryStream inner_;
  Integer room_;
};

// The expected bytes are a 4-byte little-endian name length of 3, the three name bytes, and then
// the value's own form, which begins with its type byte.
TEST_F(SQLParams, StreamFormIsNameLengthNameThenValue) {
  TSQLMemSQLParams params;
  params.Add("Day").Value.SetAsInteger(5);
  TMemoryStream stream;
  params.GetItem(0).SaveToStream(stream);
  const std::vector<Byte> expected = {3, 0, 0, 0, 'D', 'a', 'y', edtInteger, 0, 4, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_EQ(Bytes(stream), expected);

  TMemoryStream unnamed;
  TSQLMemSQLParam nameless;
  nameless.SaveToStream(unnamed);
  // A default-made parameter writes a zero length and no name bytes, so its value's form follows
  // at once.
  EXPECT_EQ(Bytes(unnamed), (std::vector<Byte>{0, 0, 0, 0, edtNone, 255})) << "no name bytes, a null value";
}

// The five parameters cover a negative integer, a name and a string in code page 1250, a wide
// string, a null that still carries a date type, and an empty name.
TEST_F(SQLParams, StreamRoundTripKeepsNamesHashesAndValues) {
  TSQLMemSQLParams saved;
  saved.Add("Day").Value.SetAsInteger(-7);
  saved.Add(Utf8ToCp1250("Cím")).Value.SetAsString(Utf8ToCp1250("árvíztűrő tükörfúrógép"));
  saved.Add("Wide").Value.SetAsWideString(u"ő");
  saved.Add("Nothing").Value.Clear(edtDate);
  saved.Add("");
  TMemoryStream stream;
  for (Integer i = 0; i < saved.GetCount(); ++i) saved.GetItem(i).SaveToStream(stream);

  stream.SetPosition(0);
  TSQLMemSQLParams loaded;
  // Each target starts as "old name", so equal names afterwards show that loading replaces the
  // name and its hash rather than keeping them.
  for (Integer i = 0; i < saved.GetCount(); ++i) loaded.Add("old name").LoadFromStream(stream);
  // Every load reads exactly the bytes its save wrote; reading too few or too many would leave the
  // position short of, or past, the end.
  EXPECT_EQ(stream.Position(), stream.Size());
  for (Integer i = 0; i < saved.GetCount(); ++i) {
    const TSQLMemSQLParam& a = saved.GetItem(i);
    const TSQLMemSQLParam& b = loaded.GetItem(i);
    SCOPED_TRACE(a.Name);
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.NameHashValue, a.NameHashValue);
    EXPECT_EQ(b.Value.DataType(), a.Value.DataType());
    EXPECT_EQ(b.Value.IsNull(), a.Value.IsNull());
    EXPECT_EQ(b.Value.GetHash(), a.Value.GetHash());
  }
  EXPECT_EQ(loaded.GetItem(1).Value.GetAsString(), Utf8ToCp1250("árvíztűrő tükörfúrógép"));
  EXPECT_EQ(loaded.GetItem(4).NameHashValue, 0u) << "an empty name hashes to 0";
  // The signature is taken over the whole list at once, after the item-by-item checks above.
  EXPECT_EQ(loaded.GetValueSignature(), saved.GetValueSignature());
}

TEST_F(SQLParams, DamagedOrShortStreamsRaiseTheirCodes) {
  const struct {
    const char* what;
    std::vector<Byte> bytes;
    TSQLMemErrorCode code;
  } cases[] = {
      {"empty", {}, SQLMemCode::SQLParamLoadFromStreamReadLength},
      {"short length", {3, 0}, SQLMemCode::SQLParamLoadFromStreamReadLength},
      {"short name", {3, 0, 0, 0, 'D'}, SQLMemCode::SQLParamLoadFromStreamCannotReadBlockFromStream},
      {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'D'}, SQLMemCode::SQLParamLoadFromStreamCannotReadBlockFromStream},
      {"length beyond the stream",
       {0xFF, 0xFF, 0xFF, 0x7F, 'D'},
       SQLMemCode::SQLParamLoadFromStreamCannotReadBlockFromStream},
      {"no value", {1, 0, 0, 0, 'D'}, SQLMemCode::VariantLoadFromStreamReadDataType},
  };
  // Each case reads from a fresh stream, so a failed read cannot leave a position that affects the
  // next case.
  for (const auto& c : cases) {
    TMemoryStream stream;
    // An empty case writes nothing at all, so the stream holds zero bytes.
    if (!c.bytes.empty()) stream.WriteBuffer(c.bytes.data(), static_cast<Integer>(c.bytes.size()));
    stream.SetPosition(0);
    // Bytes 0xFF 0xFF 0xFF 0xFF read as the length -1 and raise the block-read code, not the
    // length code; 0x7FFFFFFF passes as a length but asks for far more bytes than follow. In the
    // "no value" case the one-byte name 'D' reads whole, and the failure comes at the value's type
    // byte.
    TSQLMemSQLParam param("p");
    EXPECT_EQ(NativeErrorOf([&] { param.LoadFromStream(stream); }), c.code) << c.what;
  }

  // Saving "Day" needs 4 length bytes, then 3 name bytes, then the value: room 0 or 3 fails in the
  // length, room 4 or 6 in the name, and room 7 leaves nothing for the value's type byte.
  TSQLMemSQLParam param("Day");
  param.Value.SetAsInteger(5);
  const struct {
    Integer room;
    TSQLMemErrorCode code;
  } writes[] = {{0, SQLMemCode::SQLParamSaveToStreamWriteLength},
                {3, SQLMemCode::SQLParamSaveToStreamWriteLength},
                {4, SQLMemCode::SQLParamSaveToStreamWriteName},
                {6, SQLMemCode::SQLParamSaveToStreamWriteName},
                {7, SQLMemCode::VariantSaveToStreamWriteDataType}};
  for (const auto& w : writes) {
    FullStream full(w.room);
    EXPECT_EQ(NativeErrorOf([&] { param.SaveToStream(full); }), w.code) << w.room;
  }
}

// Look-up folds letter case, accented letters included, and returns the first match in list order,
// so "Day" at index 0 hides "DAY" at index 2.
TEST_F(SQLParams, FindByNameIgnoresLetterCaseAndTakesTheFirst) {
  TSQLMemSQLParams params;
  params.Add("Day").Value.SetAsInteger(1);
  params.Add(Utf8ToCp1250("Őszi")).Value.SetAsInteger(2);
  params.Add("DAY").Value.SetAsInteger(3);
  ASSERT_NE(params.FindParam("day"), nullptr);
  EXPECT_EQ(params.FindParam("day")->Value.GetAsInteger(), 1) << "duplicates are allowed; the first wins";
  ASSERT_NE(params.FindParam(Utf8ToCp1250("ŐSZI")), nullptr) << "accented letters fold too";
  EXPECT_EQ(params.FindParam(Utf8ToCp1250("őszi")), &params.GetItem(1));
  EXPECT_EQ(params.FindParam("Da"), nullptr);
  // Neither a prefix such as "Da" nor an empty name matches any parameter.
  EXPECT_EQ(params.FindParam(""), nullptr);
  // The index of the one FindParam finds.
  EXPECT_EQ(params.IndexOfParam("dAY"), 0);
  EXPECT_EQ(params.IndexOfParam(Utf8ToCp1250("őszi")), 1);
  EXPECT_EQ(params.IndexOfParam("Da"), -1);

  // Hashes made with the folding flag set match case-blind, so "dAy" finds index 0 by hash alone.
  EXPECT_EQ(params.IndexOfHash(NameHash("dAy", true)), 0);
  EXPECT_EQ(params.IndexOfHash(NameHash(Utf8ToCp1250("őSZI"), true)), 1);
  EXPECT_EQ(params.IndexOfHash(NameHash("Night", true)), -1);

  // After the rename, index 0 no longer hashes as "day", so the first match moves on to "DAY" at
  // index 2.
  params.GetItem(0).SetName("Night");
  EXPECT_EQ(params.IndexOfHash(NameHash("NIGHT", true)), 0) << "SetName recomputes the hash";
  EXPECT_EQ(params.IndexOfHash(NameHash("day", true)), 2);

  // With three items, index 3 and index -1 both lie outside the range and throw.
  EXPECT_THROW(params.GetItem(3), EListError);
  EXPECT_THROW(params.GetItem(-1), EListError);
  params.Clear();
  EXPECT_EQ(params.GetCount(), 0);
}

// Assigning a plain value copies only the value and keeps the target's name; assigning a parameter
// also brings its name and hash.
TEST_F(SQLParams, AssignTakesTheNameOnlyFromAParameter) {
  TSQLMemSQLParam source("Title");
  source.Value.SetAsString("tea");
  TSQLMemSQLParam target("Day");
  target.Assign(source.Value, true);
  EXPECT_EQ(target.Name, "Day") << "a plain value has no name to give";
  EXPECT_EQ(target.Value.GetAsString(), "tea");

  target.Assign(source, true);
  EXPECT_EQ(target.Name, "Title");
  EXPECT_EQ(target.NameHashValue, NameHash("title", true));
  // Different data pointers show separate storage, and the next step confirms it: changing the
  // source to "rum" leaves the target at "tea".
  EXPECT_NE(target.Value.Data(), source.Value.Data()) << "a copy";
  source.Value.SetAsString("rum");
  EXPECT_EQ(target.Value.GetAsString(), "tea");

  // Self-assignment must leave the name and value as they were, with no clearing before the copy.
  target.Assign(target, true);
  EXPECT_EQ(target.Name, "Title") << "assigning to itself changes nothing";
  EXPECT_EQ(target.Value.GetAsString(), "tea");
}

}  // namespace

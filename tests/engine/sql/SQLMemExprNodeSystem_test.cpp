/*
 * Checks two expression nodes that need no operands. The LASTAUTOINC node reads, at each
 * evaluation, the auto-increment value the session last handed out for a table's field. The TOBLOB
 * node decodes its literal into bytes when it is built. Each raises with its own native error
 * number for a bad field, literal or operator code.
 */
#include "engine/sql/SQLMemExprNodeSystem.h"

#include <gtest/gtest.h>

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemExprNodeBLOB.h"
#include "tests/engine/dataset/DataSetTestSupport.h"
#include "tests/engine/sql/DiaryTableComponentTest.h"

namespace {

using LastAutoIncTest = DiaryTableComponentTest;

// The last value is the one the session handed out: days are added through a table component of the
// default session, which the node reads too.
TEST_F(LastAutoIncTest, LastAutoIncReadsTheSessionsLastValue) {
  AddNumberedDays(2);
  std::unique_ptr<TSQLMemTable> fans = OpenDiaryTable();
  auto addDay = [&](const char* day) { AppendDay(*fans, day); };
  addDay("2025.01.01");
  TSQLMemExprNodeSystem node(opLastAutoInc, kDataSetTestDatabase, "", true, "RecID", "fans");
  // Two numbered days and one appended day make this the third value handed out.
  EXPECT_EQ(node.Evaluate().GetAsLargeInt(), 3);
  EXPECT_EQ(node.GetResultType(), sftAutoInc);
  addDay("2025.01.02");
  // A new row is seen without rebuilding the node, so nothing is cached at construction.
  EXPECT_EQ(node.Evaluate().GetAsLargeInt(), 4) << "read at each evaluation";
  fans->Close();

  // The field is looked up while the node is built, so an unknown name raises from the
  // constructor.
  ExpectEngineError([] { TSQLMemExprNodeSystem(opLastAutoInc, kDataSetTestDatabase, "", true, "Nope", "fans"); },
                    SQLMemCode::ExprNodeSystemCreateFieldNotFound, "Field 'Nope' not found - Native error: 30337");
  // Any code other than LASTAUTOINC builds, but raises once evaluated.
  TSQLMemExprNodeSystem other(opUpper, kDataSetTestDatabase, "", true, "RecID", "fans");
  ExpectEngineError([&] { other.Evaluate(); }, SQLMemCode::ExprNodeSystemEvaluateUnknownOperator,
                    "Unknown operator: 'UPPER' - Native error: 30338");
}

class BLOBFunctionTest : public EngineBlocksTest {};

TEST_F(BLOBFunctionTest, BLOBLiteralsAreDecodedOnce) {
  const struct {
    Integer format;
    const char* literal;
    const char* bytes;
  } cases[] = {{0, "QUJD", "ABC"}, {1, "414243", "ABC"}, {1, "00ff", "\x00\xff"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    TSQLMemExprNodeBLOBFunction node(opToBlob, c.format, c.literal);
    const TSQLMemVariant& value = node.Evaluate();
    EXPECT_EQ(value.DataType(), edtBLOB);
    // Hex text gives one byte for two digits, so "414243" gives 3 and "00ff" gives 2; base-64
    // "QUJD" gives 3. The length argument keeps the embedded zero byte.
    const std::string expected(c.bytes, c.format == 1 ? std::string(c.literal).size() / 2 : 3);
    ASSERT_EQ(value.DataSize(), static_cast<Integer>(expected.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(value.Data()), expected.size()), expected);
    // The same variant comes back again, so the literal was decoded once, in the constructor.
    EXPECT_EQ(&node.Evaluate(), &value);
    EXPECT_EQ(node.GetResultType(), sftBLOB);
  }
  // "XY" holds no hex digits, so the constructor already refuses it.
  ExpectEngineError([] { TSQLMemExprNodeBLOBFunction(opToBlob, 1, "XY"); },
                    SQLMemCode::ExprNodeBLOBFunctionCreateCannotConvertBLOBValue,
                    "Error - cannot convert BLOB value \"XY\", format = 1 - Native error: 11344");
  TSQLMemExprNodeBLOBFunction other(opHex, 0, "QUJD");
  ExpectEngineError([&] { other.Evaluate(); }, SQLMemCode::ExprNodeBLOBFunctionEvaluateUnknownOperator,
                    "Unknown operator: 'unknown' - Native error: 11343");
}

}  // namespace

#include "engine/storage/SQLMemScanConditions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/storage/SQLMemSchema.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/FakeRowCondition.h"
#include "vcl/rtl/Exceptions.h"

namespace {

// Every engine block that a test's objects take is given back when they are gone.
class EngineArrays : public EngineBlocksTest {};

TEST_F(EngineArrays, ScanConditionsAreCopiedAndCheckedOnAdd) {
  TSQLMemScanSearchConditionArray a;
  Byte keyBuffer[4] = {};
  TSQLMemScanSearchCondition byIndex;
  byIndex.Kind = 4;
  byIndex.KeyBuffer = keyBuffer;
  byIndex.KeyFieldCount = 1;
  byIndex.IndexID = 2;
  a.Add(byIndex);
  byIndex.IndexID = 9;  // the array keeps its own copy
  EXPECT_EQ(a.GetItem(0).IndexID, 2);
  EXPECT_EQ(a.GetItem(0).KeyBuffer, keyBuffer);  // the buffer itself is shared
  EXPECT_EQ(a.GetItem(0).Kind, 4);

  auto* expression = reinterpret_cast<TSQLMemRowCondition*>(&keyBuffer[1]);  // only its address is kept
  a.AddFromExpression(expression);
  const auto& c = a.GetItem(1);
  EXPECT_EQ(c.Expression, expression);
  EXPECT_EQ(c.Kind, 0);
  EXPECT_EQ(c.KeyBuffer, nullptr);
  EXPECT_EQ(c.KeyFieldCount, 0);
  EXPECT_EQ(c.IndexID, -1);

  TSQLMemScanSearchCondition nothing;
  nothing.KeyFieldCount = 3;
  ExpectEngineError([&] { a.Add(nothing); }, SQLMemCode::ScanSearchConditionArrayAdd,
                    "Invalid scan condition - indexID = -1, count = 3 - Native error: 10388");
  EXPECT_EQ(a.Count(), 2);
}

TEST_F(EngineArrays, ScanConditionDeleteClosesTheGap) {
  TSQLMemScanSearchConditionArray a;
  for (Integer id : {10, 11, 12}) {
    TSQLMemScanSearchCondition c;
    c.IndexID = id;
    a.Add(c);
  }
  ExpectEngineError([&] { a.Delete(3); }, SQLMemCode::ScanSearchConditionArrayDelete,
                    "Invalid item number - ItemNo = 3, ItemCount = 3 - Native error: 10413");
  ExpectEngineError([&] { a.Delete(-1); }, SQLMemCode::ScanSearchConditionArrayDelete,
                    "Invalid item number - ItemNo = -1, ItemCount = 3 - Native error: 10413");
  a.Delete(1);
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.GetItem(0).IndexID, 10);
  EXPECT_EQ(a.GetItem(1).IndexID, 12);
  EXPECT_THROW(a.GetItem(2), ERangeError);
}

// Row conditions that play the SQL layer's part, recording: extraction turns each into one index
// lookup and one pending comparison; a comparison given back is logged.
class ScanLookupsTest : public EngineArrays {
 protected:
  class RecordingCondition : public FakeRowCondition {
   public:
    explicit RecordingCondition(ScanLookupsTest& test) : test_(test) {}
    void ExtractScanConditions(const TSQLMemIndexDefs& indexDefs, TSQLMemScanSearchConditionArray& conditions,
                               TSQLMemScanPendingList& pending) override {
      EXPECT_EQ(&indexDefs, &test_.indexDefs_);
      test_.extracted.push_back(this);
      TSQLMemScanSearchCondition lookup;
      lookup.Kind = 1;
      lookup.IndexID = 7;
      lookup.Expression = this;  // the lookup carries its expression too, and is not searched again
      conditions.Add(lookup);
      pending.push_back({MemoryManager().GetMem(8), test_.Node(static_cast<int>(pending.size())), this});
    }
    void AddCondition(TSQLMemExprNode* node) override { test_.givenBack.emplace_back(this, node); }

   private:
    ScanLookupsTest& test_;
  };

  TSQLMemRowCondition* Expression(int i) { return &conditions_[i]; }
  // Stand-ins for the SQL layer's comparison nodes: only their addresses are used.
  TSQLMemExprNode* Node(int i) { return reinterpret_cast<TSQLMemExprNode*>(&dummies_[i]); }

  TSQLMemIndexDefs indexDefs_;
  std::vector<TSQLMemRowCondition*> extracted;
  std::vector<std::pair<TSQLMemRowCondition*, TSQLMemExprNode*>> givenBack;

 private:
  int dummies_[10] = {};
  RecordingCondition conditions_[2]{RecordingCondition(*this), RecordingCondition(*this)};
};

TEST_F(ScanLookupsTest, BindIndexesExtractsFromEveryExpressionPresentAtTheCall) {
  TSQLMemScanSearchConditionArray a;
  a.AddFromExpression(Expression(0));
  TSQLMemScanSearchCondition byIndex;
  byIndex.IndexID = 3;  // no expression: nothing to extract
  a.Add(byIndex);
  a.AddFromExpression(Expression(1));
  TSQLMemScanPendingList pending;
  a.BindIndexes(indexDefs_, pending);
  EXPECT_EQ(extracted, (std::vector<TSQLMemRowCondition*>{Expression(0), Expression(1)}));
  EXPECT_EQ(a.Count(), 5);
  EXPECT_EQ(a.GetItem(3).IndexID, 7);
  ASSERT_EQ(pending.size(), 2u);

  // Giving the comparisons back empties the list and frees their key blocks (the fixture counts them).
  TSQLMemScanSearchConditionArray::AddFromList(pending);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(givenBack, (std::vector<std::pair<TSQLMemRowCondition*, TSQLMemExprNode*>>{{Expression(0), Node(0)},
                                                                                     {Expression(1), Node(1)}}));
}

TEST_F(ScanLookupsTest, AddFromListRefusesIncompleteEntries) {
  const struct {
    int missing;  // 0 expression, 1 node, 2 block
    TSQLMemErrorCode code;
  } cases[] = {{0, SQLMemCode::ScanSearchConditionArrayAddFromListPointerIsNilExpression},
               {1, SQLMemCode::ScanSearchConditionArrayAddFromListPointerIsNilNode},
               {2, SQLMemCode::ScanSearchConditionArrayAddFromListPointerIsNilKeyBuffer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TSQLMemScanPendingList pending;
    pending.push_back({MemoryManager().GetMem(8), Node(0), Expression(0)});
    pending.push_back({c.missing == 2 ? nullptr : MemoryManager().GetMem(8), c.missing == 1 ? nullptr : Node(1),
                       c.missing == 0 ? nullptr : Expression(1)});
    ExpectEngineError([&] { TSQLMemScanSearchConditionArray::AddFromList(pending); }, c.code,
                      "Pointer is nil - Native error: " + std::to_string(c.code.Value()));
    // The good entry before it was handled; the bad one stays with the caller.
    ASSERT_EQ(pending.size(), 1u);
    MemoryManager().FreeMem(pending[0].KeyBuffer);
  }
  EXPECT_EQ(givenBack.size(), 3u);
}

}  // namespace

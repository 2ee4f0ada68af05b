// The data-aware controls read from a form definition: the grid with its options, border, colour and
// columns (titles included), the memo with its field, and both bound to a data source of the form.
#include "vcl/gui/DBControlClasses.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "vcl/db/ArrayDataSet.h"
#include "vcl/gui/DBGrid.h"
#include "vcl/gui/DBMemo.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/rtl/FormResource.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/TextConv.h"

namespace {

// A form whose pointer fields and handler are registered by name, so that reading the definition
// can fill the pointers and bind the grid's click event.
class TDiaryLikeForm : public TForm {
 public:
  using TForm::TForm;
  // Each pointer stays null until the definition reader assigns it through DefineFields; the test
  // asserts Grid and Memo are set before using them.
  TDataSource* DS = nullptr;
  TDBGrid* Grid = nullptr;
  TDBMemo* Memo = nullptr;
  // Counts calls of GridCellClick; one direct call of the bound handler must take it from 0 to 1.
  int cellClicks = 0;

  // The names added here must match the object names in the definition ("DS", "Grid", "Memo"); a
  // name not added leaves its pointer null.
  void DefineFields(TFieldTable& fields) override {
    fields.Add("DS", DS);
    fields.Add("Grid", Grid);
    fields.Add("Memo", Memo);
  }
  // Binds the name written as "OnCellClick = GridCellClick" in the definition to the member
  // function on this form.
  void DefineMethods(TMethodTable& methods) override {
    methods.Add("GridCellClick", this, &TDiaryLikeForm::GridCellClick);
  }
  void GridCellClick(TColumn*) { ++cellClicks; }
};

}  // namespace

TEST(DBControlDefinitions, GridAndMemoAreReadWithTheirColumnsAndFields) {
  // Registers TDataSource only when it is not yet known, so "object DS: TDataSource" can be
  // created without registering the class a second time.
  if (FindStreamedClass("TDataSource") == nullptr) RegisterStreamedClass<TDataSource, TComponent>("TDataSource");
  std::unique_ptr<TDiaryLikeForm> form = guitest::FormFromDefinition<TDiaryLikeForm>("TDiaryLikeForm", R"(
    object DiaryLikeForm: TDiaryLikeForm
      ClientWidth = 400
      ClientHeight = 300
      object DS: TDataSource
      end
      object Grid: TDBGrid
        Left = 10
        Top = 10
        Width = 200
        Height = 250
        Hint = 'Nap'
        Color = clWhite
        BorderStyle = bsNone
        DataSource = DS
        Options = [dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
        Columns = <
          item
            FieldName = 'Title'
            Title.Caption = 'Cím:'
            Width = 100
          end
          item
            FieldName = 'ID'
            Alignment = taCenter
            Visible = False
          end>
        OnCellClick = GridCellClick
      end
      object Memo: TDBMemo
        Left = 220
        Top = 10
        Width = 170
        Height = 250
        Hint = 'Szöveg'
        Color = clWhite
        BorderStyle = bsNone
        ScrollBars = ssVertical
        DataSource = DS
        DataField = 'Text'
        ReadOnly = True
      end
    end)");
  ASSERT_NE(form->Grid, nullptr);
  ASSERT_NE(form->Memo, nullptr);

  TDBGrid& grid = *form->Grid;
  EXPECT_EQ(grid.DataSource(), form->DS);
  EXPECT_EQ(grid.Hint(), "Nap");
  EXPECT_EQ(grid.Color(), clWhite);
  EXPECT_EQ(grid.BorderStyle(), bsNone);
  EXPECT_EQ(grid.Options(), (TDBGridOptions{dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                                            dgAlwaysShowSelection, dgCancelOnExit}));
  ASSERT_EQ(grid.Columns().Count(), 2);
  EXPECT_EQ(grid.Columns()[0]->FieldName(), "Title");
  // The caption read from the definition is expected in code page 1250, so the UTF-8 literal is
  // converted before the comparison.
  EXPECT_EQ(grid.Columns()[0]->Title().Caption(), Utf8ToCp1250("Cím:"));
  EXPECT_EQ(grid.Columns()[0]->Width(), 100);
  EXPECT_EQ(grid.Columns()[1]->Alignment(), taCenter);
  EXPECT_FALSE(grid.Columns()[1]->Visible());
  ASSERT_TRUE(grid.OnCellClick);
  // Calling the event directly runs the handler bound from the definition, which is what raises
  // cellClicks.
  grid.OnCellClick(grid.Columns()[0]);
  EXPECT_EQ(form->cellClicks, 1);

  TDBMemo& memo = *form->Memo;
  EXPECT_EQ(memo.DataSource(), form->DS);
  EXPECT_EQ(memo.DataField(), "Text");
  EXPECT_TRUE(memo.ReadOnly());
  EXPECT_EQ(memo.ScrollBars(), ssVertical);
  EXPECT_EQ(memo.BorderStyle(), bsNone);
  EXPECT_EQ(memo.Hint(), Utf8ToCp1250("Szöveg"));

  // With data behind the source, both show it.
  auto* ds = New<dbtest::TArrayDataSet>(form.get(), std::vector<dbtest::Column>{
                                                         {"ID", ftInteger}, {"Title", ftString, 25}, {"Text", ftMemo}});
  // The dataset is opened before appending; the record's values follow the column order ID, Title,
  // Text.
  ds->Open();
  ds->AppendRecord({1, Utf8ToCp1250("2024.01.08 - Hétfő"), Utf8ToCp1250("Első bejegyzés")});
  // Data is attached after the form was read, through the same DS both controls were bound to.
  form->DS->SetDataSet(ds);
  form->Show();
  EXPECT_EQ(guitest::WindowClassOf(grid.Handle()), L"TDBGrid");
  EXPECT_EQ(guitest::WindowClassOf(memo.Handle()), L"TDBMemo");
  // Title is expected because the first column shows Title and the ID column is hidden.
  EXPECT_EQ(grid.SelectedField(), ds->FieldByName("Title"));
  EXPECT_EQ(memo.Text(), Utf8ToCp1250("Első bejegyzés"));
  EXPECT_EQ(grid.DataLink().BufferCount(), grid.VisibleRowCount());
  guitest::Pump();
}

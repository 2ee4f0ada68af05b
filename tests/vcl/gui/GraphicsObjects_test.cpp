// Font, brush and pen copy one of their own kind whole, with a single change notice, so that a canvas
// holding the copy's handle lets go of it once; other sources raise the library's assign error.
#include "vcl/gui/GraphicsObjects.h"

#include <gtest/gtest.h>

#include <memory>

#include "vcl/rtl/Exceptions.h"

namespace {

// A new T that took source's properties by Assign; `changes` counts the new one's change notices.
template <class T>
std::unique_ptr<T> AssignedCopy(const T& source, int& changes) {
  auto copy = std::make_unique<T>();
  changes = 0;
  copy->OnChange = [&changes](TObject*) { ++changes; };
  copy->Assign(&source);
  return copy;
}

}  // namespace

TEST(GraphicsObjects, AssignCopiesEveryPropertyWithOneChange) {
  int changes = 0;

  TFont font;
  font.SetName("Courier New");
  font.SetHeight(-17);
  font.SetStyle(TFontStyles{fsBold, fsUnderline});
  font.SetColor(clRed);
  font.SetCharset(EASTEUROPE_CHARSET);
  font.SetPitch(fpFixed);
  const std::unique_ptr<TFont> fontCopy = AssignedCopy(font, changes);
  EXPECT_EQ(fontCopy->Name(), "Courier New");
  EXPECT_EQ(fontCopy->Height(), -17);
  EXPECT_EQ(fontCopy->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(fontCopy->Color(), clRed);
  EXPECT_EQ(fontCopy->Charset(), EASTEUROPE_CHARSET);
  EXPECT_EQ(fontCopy->Pitch(), fpFixed);
  EXPECT_EQ(changes, 1);
  fontCopy->Assign(fontCopy.get());
  EXPECT_EQ(changes, 1) << "a copy onto itself changes nothing";

  TBrush brush;
  brush.SetColor(clBlue);
  brush.SetStyle(bsCross);
  const std::unique_ptr<TBrush> brushCopy = AssignedCopy(brush, changes);
  EXPECT_EQ(brushCopy->Color(), clBlue);
  EXPECT_EQ(brushCopy->Style(), bsCross);
  EXPECT_EQ(changes, 1);

  TPen pen;
  pen.SetColor(clGreen);
  pen.SetWidth(3);
  pen.SetStyle(psDash);
  pen.SetMode(pmXor);
  const std::unique_ptr<TPen> penCopy = AssignedCopy(pen, changes);
  EXPECT_EQ(penCopy->Color(), clGreen);
  EXPECT_EQ(penCopy->Width(), 3);
  EXPECT_EQ(penCopy->Style(), psDash);
  EXPECT_EQ(penCopy->Mode(), pmXor);
  EXPECT_EQ(penCopy->Rop2(), R2_XORPEN);
  EXPECT_EQ(changes, 1);

  // The copy is independent: changing the source afterwards leaves it alone.
  pen.SetWidth(5);
  EXPECT_EQ(penCopy->Width(), 3);
}

TEST(GraphicsObjects, AssignFromAnotherKindRaises) {
  TFont font;
  TPen pen;
  TBrush brush;
  try {
    font.Assign(&pen);
    ADD_FAILURE() << "a pen was taken into a font";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TPen to a TFont");
  }
  EXPECT_THROW(pen.Assign(&brush), EConvertError);
  EXPECT_THROW(brush.Assign(nullptr), EConvertError);
  EXPECT_EQ(font.Name(), "Tahoma") << "a refused source leaves the font as it was";
}

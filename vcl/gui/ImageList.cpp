/*
 * Keeps equal-sized images in a system image list that Handle() makes on first use; changing Width
 * or Height destroys it, and its images with it. Adding, replacing, deleting or clearing images,
 * Recreate and ReadData fire OnChange. Images come out as icons or as bitmaps on white, and Draw
 * shows one as it is or, when disabled, as a pale half-transparent grey. A stream holds a count
 * and then each image as an icon, preceded by its byte size.
 */
#include "vcl/gui/Dib32.h"
#include "vcl/gui/ImageList.h"

#include <algorithm>
#include <vector>

#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/TextConv.h"

namespace {

[[noreturn]] void IndexError() { throw EInvalidOperation("Invalid ImageList Index"); }

// A 32-bit top-down DIB section with its own memory DC.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Byte* bits = nullptr;
  // If CreateDIBSection fails, bits stays null, which Draw checks before using the surface.
  Surface(int w, int h) {
    const BITMAPINFO bi = TopDownDib32Info(w, h);
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<Byte*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

}  // namespace

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() {
  if (handle_ != nullptr) ImageList_Destroy(handle_);
}

HIMAGELIST TCustomImageList::Handle() {
  // Throws rather than leave handle_ null.
  if (handle_ == nullptr) {
    handle_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 4, 4);
    if (handle_ == nullptr) throw EOutOfMemory("Failed to create the image list");
  }
  return handle_;
}

void TCustomImageList::Recreate() {
  // The next Handle() makes an empty list at the new size.
  if (handle_ != nullptr) ImageList_Destroy(handle_);
  handle_ = nullptr;
  Change();
}

void TCustomImageList::SetWidth(Integer value) {
  if (value <= 0 || value == width_) return;
  width_ = value;
  Recreate();
}

void TCustomImageList::SetHeight(Integer value) {
  if (value <= 0 || value == height_) return;
  height_ = value;
  Recreate();
}

// Does not make the handle: a list never used, or just recreated, counts 0.
int TCustomImageList::Count() const { return handle_ != nullptr ? ImageList_GetImageCount(handle_) : 0; }

void TCustomImageList::CheckIndex(int index) const {
  // With no handle Count is 0 and every index throws, so Delete, GetIcon and GetBitmap never reach
  // a null handle_.
  if (index < 0 || index >= Count()) IndexError();
}

void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
}

int TCustomImageList::AddIcon(TIcon* icon) {
  if (icon == nullptr || icon->Empty()) return -1;
  const int index = ImageList_ReplaceIcon(Handle(), -1, icon->Handle());
  if (index < 0) throw EInvalidOperation("Failed to add the icon to the image list");
  Change();
  return index;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  if (image == nullptr || image->Empty()) return -1;
  const int index = ImageList_Add(Handle(), image->Handle(), mask != nullptr ? mask->Handle() : nullptr);
  if (index < 0) throw EInvalidOperation("Failed to add the bitmap to the image list");
  Change();
  return index;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (image == nullptr || image->Empty()) return -1;
  // The image list changes the pixels of the mask colour in the bitmap it is given: hand it a copy.
  TBitmap copy;
  copy.Assign(image);
  // The list alters this copy's pixels, not the caller's.
  HBITMAP handle = copy.Handle();
  const int index = ImageList_AddMasked(Handle(), handle, ColorToRGB(maskColor));
  if (index < 0) throw EInvalidOperation("Failed to add the bitmap to the image list");
  Change();
  return index;
}

int TCustomImageList::AddIconResource(HINSTANCE instance, const AnsiString& name) {
  TIcon icon;
  icon.SetWidth(width_);
  icon.SetHeight(height_);
  icon.LoadFromResourceName(instance, name);
  return AddIcon(&icon);
}

int TCustomImageList::AddBitmapResource(HINSTANCE instance, const AnsiString& name, TColor maskColor) {
  TBitmap bitmap;
  bitmap.LoadFromResourceName(instance, name);
  return AddMasked(&bitmap, maskColor);
}

void TCustomImageList::ReplaceIcon(int index, TIcon* icon) {
  CheckIndex(index);
  // A bad index throws even with a null icon; a null or empty icon at a good index changes nothing
  // and fires no OnChange.
  if (icon == nullptr || icon->Empty()) return;
  ImageList_ReplaceIcon(Handle(), index, icon->Handle());
  Change();
}

void TCustomImageList::Delete(int index) {
  CheckIndex(index);
  ImageList_Remove(handle_, index);
  Change();
}

void TCustomImageList::Clear() {
  // Index -1 removes every image; OnChange fires even when no handle exists.
  if (handle_ != nullptr) ImageList_Remove(handle_, -1);
  Change();
}

void TCustomImageList::GetIcon(int index, TIcon* icon) {
  CheckIndex(index);
  if (icon == nullptr) return;
  icon->SetHandle(ImageList_GetIcon(handle_, index, ILD_NORMAL));
}

void TCustomImageList::GetBitmap(int index, TBitmap* image) {
  CheckIndex(index);
  if (image == nullptr) return;
  // The bitmap is emptied, remade as 32 bit at the list's size and filled white, so pixels outside
  // the mask come out white.
  image->Assign(nullptr);
  image->SetPixelFormat(pf32bit);
  image->SetSize(width_, height_);
  image->Canvas().Brush().SetColor(clWhite);
  image->Canvas().FillRect(Rect(0, 0, width_, height_));
  ImageList_Draw(handle_, index, image->Canvas().Handle(), 0, 0, ILD_NORMAL);
  // Finishes the drawing before the caller reads the bitmap.
  GdiFlush();
}

void TCustomImageList::Draw(TCanvas& canvas, Integer x, Integer y, int index, bool enabled) {
  // Unlike the other methods, a bad index here draws nothing instead of throwing.
  if (index < 0 || index >= Count()) return;
  HDC dc = canvas.Handle();
  if (enabled) {
    ImageList_Draw(handle_, index, dc, x, y, ILD_NORMAL);
    return;
  }
  // Disabled: recover colour and coverage of the image from renders on black and on white, turn the
  // colour into a light grey, halve the coverage, and blend the result onto the canvas.
  const int w = width_, h = height_;
  Surface onBlack(w, h), onWhite(w, h);
  if (onBlack.bits == nullptr || onWhite.bits == nullptr) return;
  PatBlt(onBlack.dc, 0, 0, w, h, BLACKNESS);
  PatBlt(onWhite.dc, 0, 0, w, h, WHITENESS);
  ImageList_Draw(handle_, index, onBlack.dc, 0, 0, ILD_NORMAL);
  ImageList_Draw(handle_, index, onWhite.dc, 0, 0, ILD_NORMAL);
  GdiFlush();
  for (int i = 0; i < w * h; ++i) {
    Byte* b = onBlack.bits + i * 4;
    const Byte* wt = onWhite.bits + i * 4;
    // Over black a pixel is colour*a/255, and over white that plus 255-a in each channel. A red
    // pixel at alpha 128 gives (0,0,128) and about (127,127,255): differences of 127, so coverage
    // is 128.
    const int coverage = 255 - ((wt[0] - b[0]) + (wt[1] - b[1]) + (wt[2] - b[2])) / 3;
    const int alpha = std::clamp(coverage, 0, 255);
    int grey = 0;
    if (alpha > 0) {
      // b holds colour * alpha / 255 (drawn over black): the luminance of the colour itself.
      const int lum = (b[2] * 77 + b[1] * 150 + b[0] * 29) / 256;
      // For that pixel lum = 128*77/256 = 38, the colour's own luminance is 38*255/128 = 75, and
      // this is lifted into 128..255 as 165.
      grey = std::min(255, lum * 255 / alpha);
      grey = 128 + grey / 2;
    }
    // AlphaBlend with AC_SRC_ALPHA wants premultiplied colour: alpha 64 and grey 165*64/255 = 41,
    // written over the black render, which is the blend's source.
    const int a = alpha / 2;
    const Byte premultiplied = static_cast<Byte>(grey * a / 255);
    b[0] = b[1] = b[2] = premultiplied;
    b[3] = static_cast<Byte>(a);
  }
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, w, h, onBlack.dc, 0, 0, w, h, blend);
}

void TCustomImageList::ReadData(TStream& stream) {
  Integer count = 0;
  stream.ReadBuffer(&count, sizeof(count));
  // Bounds the count before it sizes the new list.
  if (count < 0 || count > 65535) throw EReadError("Invalid image list data");
  HIMAGELIST fresh = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, std::max(count, 1), 4);
  if (fresh == nullptr) throw EOutOfMemory("Failed to create the image list");
  // On any exception fresh is destroyed and the current images stay; fresh replaces handle_ only
  // after every image has loaded.
  try {
    for (Integer i = 0; i < count; ++i) {
      Integer size = 0;
      stream.ReadBuffer(&size, sizeof(size));
      // A size that runs past the stream's end is refused before CopyFrom.
      if (size <= 0 || size > stream.GetSize() - stream.GetPosition()) throw EReadError("Invalid image list data");
      TMemoryStream image;
      image.CopyFrom(stream, size);
      image.SetPosition(0);
      TIcon icon;
      icon.SetWidth(width_);
      icon.SetHeight(height_);
      icon.LoadFromStream(image);
      ImageList_ReplaceIcon(fresh, -1, icon.Handle());
    }
  } catch (...) {
    ImageList_Destroy(fresh);
    throw;
  }
  if (handle_ != nullptr) ImageList_Destroy(handle_);
  handle_ = fresh;
  Change();
}

void TCustomImageList::WriteData(TStream& stream) {
  // Writes what ReadData reads: the count, then for each image the size of its icon bytes followed
  // by the bytes.
  const Integer count = Count();
  stream.WriteBuffer(&count, sizeof(count));
  for (Integer i = 0; i < count; ++i) {
    TIcon icon;
    icon.SetHandle(ImageList_GetIcon(handle_, i, ILD_NORMAL));
    TMemoryStream image;
    icon.SaveToStream(image);
    const Integer size = static_cast<Integer>(image.GetSize());
    stream.WriteBuffer(&size, sizeof(size));
    stream.WriteBuffer(image.Memory(), size);
  }
}

void TCustomImageList::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  // An empty list stores no Bitmap property.
  filer.DefineBinaryProperty(
      "Bitmap", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
      Count() > 0);
}

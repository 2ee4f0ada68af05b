// The frame's picture: the one place that makes, resizes, frees and hands out the form's cache.
#include "skin/forms/sFramePainter.h"

#include "skin/forms/sCommonData.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"

TskPictureRegion::TskPictureRegion(TBitmap* picture, const TRect& r) : picture_(picture) {
  if (picture_ == nullptr) return;
  // The canvas keeps its objects selected across calls: the clip alone is saved and put back (a
  // RestoreDC would take the canvas's objects out behind its back).
  const HDC dc = DC();
  HRGN prior = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(dc, prior) == 1) {
    priorClip_ = prior;
  } else {
    DeleteObject(prior);
  }
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
}

TskPictureRegion::~TskPictureRegion() {
  if (picture_ == nullptr) return;
  SelectClipRgn(DC(), priorClip_);
  if (priorClip_ != nullptr) DeleteObject(priorClip_);
}

TCanvas& TskPictureRegion::Canvas() const { return picture_->Canvas(); }

HDC TskPictureRegion::DC() const { return picture_->Canvas().Handle(); }

TBitmap* TskFramePainter::Picture() const { return skinData_.CacheBitmap.get(); }

void TskFramePainter::CopyTo(HDC dc, const TRect& from, TPoint to) const {
  TBitmap* picture = Picture();
  if (picture == nullptr) return;
  BitBlt(dc, to.X, to.Y, from.Width(), from.Height(), picture->Canvas().Handle(), from.Left, from.Top, SRCCOPY);
}

void TskFramePainter::CopyTo(HDC dc) const {
  if (const TBitmap* picture = Picture()) CopyTo(dc, TRect{0, 0, picture->Width(), picture->Height()}, TPoint{0, 0});
}

void TskFramePainter::MakePicture(Integer width, Integer height) {
  skinData_.CacheBitmap = std::make_unique<TBitmap>();
  skinData_.CacheBitmap->SetPixelFormat(pf32bit);
  skinData_.CacheBitmap->SetSize(width, height);
}

void TskFramePainter::FreePicture() { skinData_.CacheBitmap.reset(); }

void TskFramePainter::EmptyPicture() {
  if (TBitmap* picture = Picture()) picture->SetSize(0, 0);
}

void TskFramePainter::KeepTopRows(Integer height) {
  if (TBitmap* picture = Picture(); picture != nullptr && height < picture->Height()) picture->SetHeight(height);
}

void TskFramePainter::ReplacePicture(std::unique_ptr<TBitmap> image) { skinData_.CacheBitmap = std::move(image); }

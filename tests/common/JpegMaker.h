// Test pictures: a JPEG made with libjpeg's encoder, every row the same.
#pragma once
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// A width x height JPEG whose every row is `row` (width samples of one component for grey, three per
// pixel for RGB); quality 0 keeps the encoder's default.
inline std::vector<unsigned char> EncodeJpeg(int width, int height, const std::vector<unsigned char>& row,
                                             bool rgb, int quality = 0) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = rgb ? 3 : 1;
  info.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  if (quality > 0) jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> samples = row;
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = samples.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> data(out, out + size);
  std::free(out);
  return data;
}

/*
 * Encodes an RGB image as PNG in memory: libpng hands its output to a callback that appends it to
 * a string, and encodePng returns that string. The calls keep the order libpng needs: output
 * function, header, rows, end.
 */
#include "pictures/png_image.hpp"

#include <png.h>

#include <stdexcept>

namespace insol::pictures {
namespace {

// The io pointer is the string that encodePng registered with png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), length);
}

// Nothing is buffered here, but with a null pointer libpng would use its own flush, which expects
// a FILE.
void flush(png_structp) {}

}  // namespace

std::string encodePng(const RgbImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("cannot start a PNG image");
  png_infop info = png_create_info_struct(png);
  std::string bytes;
  // libpng reports its errors by longjmp: nothing with a destructor lives between here and there.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write a PNG image");
  }
  png_set_write_fn(png, &bytes, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (std::size_t row = 0; row < image.height; ++row) {
    // Rows are packed without padding, so pixels must hold width * height * 3 bytes.
    png_write_row(png, const_cast<png_bytep>(image.pixels.data() + row * image.width * 3));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace insol::pictures

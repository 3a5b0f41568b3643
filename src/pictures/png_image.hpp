// Pictures as PNG images (with libpng), for the maps embedded in the SVG charts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace insol::pictures {

/// An RGB image, row by row from the top, three bytes a pixel.
struct RgbImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> pixels;
};

/// The image as the bytes of a PNG file (8-bit RGB, compressed). Throws std::runtime_error when
/// libpng refuses it.
std::string encodePng(const RgbImage& image);

}  // namespace insol::pictures

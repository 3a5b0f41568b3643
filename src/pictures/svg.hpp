// A small writer of standalone SVG pictures: lines, rectangles and text, in viewBox units.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace insol::pictures {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

/// One SVG document of `width` x `height` viewBox units. Text stays text (selectable), and the
/// picture scales with its viewBox.
class Svg {
 public:
  Svg(double width, double height);

  void line(Point from, Point to, std::string_view colour, double width = 1.0);
  /// A polyline, dashed by `dashes` (an SVG dash array, empty for a solid line); an empty point
  /// list draws nothing.
  void polyline(const std::vector<Point>& points, std::string_view colour, double width,
                std::string_view dashes = "");
  void rect(double x, double y, double width, double height, std::string_view fill,
            std::string_view stroke = "none");
  /// An embedded PNG image (its bytes) stretched over the rectangle (x, y, width, height).
  void image(double x, double y, double width, double height, std::string_view png);
  /// Text at (x, y); `anchor` is start, middle or end; `rotate` in degrees about (x, y).
  void text(double x, double y, std::string_view text, double size,
            std::string_view anchor = "start", double rotate = 0.0, bool bold = false);

  /// The whole document.
  std::string document() const;

 private:
  double width_;
  double height_;
  std::string body_;
};

/// `text` with &, <, > and quotes written as XML entities.
std::string escapeXml(std::string_view text);

/// `bytes` in base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);

}  // namespace insol::pictures

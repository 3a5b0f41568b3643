/*
 * Builds an SVG picture as text: the drawing calls append elements to body_, and document() wraps
 * them in the root element over a white background. Elements are painted in the order they were
 * added, so a later one covers an earlier one. Coordinates and sizes go through number() and text
 * content through escapeXml(), while colours, dash patterns and anchors are written as given and
 * must already be fit for an attribute value.
 */
#include "pictures/svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace insol::pictures {
namespace {

// A coordinate or size in the picture's units, with at most two decimals. The charts never pass a
// value that is not finite or beyond the picture's scale; if one came, the document would still
// be valid: it is written as 0, and magnitudes are held within a million.
std::string number(double value) {
  if (!std::isfinite(value)) value = 0.0;
  value = std::clamp(value, -1e6, 1e6);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string result(text);
  // Two decimals are always printed, so the trimming stops at the point at the latest: 12.50
  // becomes 12.5, and 100.00 becomes 100 with its own zeros kept.
  while (!result.empty() && result.back() == '0')
    result.pop_back();
  if (!result.empty() && result.back() == '.') result.pop_back();
  // A small negative value such as -0.001 prints as -0.00 and is trimmed to -0.
  return result == "-0" ? "0" : result;
}

}  // namespace

std::string escapeXml(std::string_view text) {
  std::string escaped;
  // A single pass over the input, so the ampersands of the entities it writes are not escaped
  // again.
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

Svg::Svg(double width, double height) : width_(width), height_(height) {}

void Svg::line(Point from, Point to, std::string_view colour, double width) {
  body_ += "<line x1=\"" + number(from.x) + "\" y1=\"" + number(from.y) + "\" x2=\"" +
           number(to.x) + "\" y2=\"" + number(to.y) + "\" stroke=\"" + std::string(colour) +
           "\" stroke-width=\"" + number(width) + "\"/>\n";
}

void Svg::polyline(const std::vector<Point>& points, std::string_view colour, double width,
                   std::string_view dashes) {
  if (points.empty()) return;
  body_ += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" +
           number(width) + "\" stroke-linejoin=\"round\"";
  if (!dashes.empty()) body_ += " stroke-dasharray=\"" + std::string(dashes) + "\"";
  body_ += " points=\"";
  for (const Point& point : points)
    body_ += number(point.x) + "," + number(point.y) + " ";
  // The space after the last point becomes the closing quote; this relies on the early return for
  // an empty list.
  body_.back() = '"';
  body_ += "/>\n";
}

void Svg::rect(double x, double y, double width, double height, std::string_view fill,
               std::string_view stroke) {
  body_ += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
           "\" height=\"" + number(height) + "\" fill=\"" + std::string(fill) + "\" stroke=\"" +
           std::string(stroke) + "\"/>\n";
}

void Svg::image(double x, double y, double width, double height, std::string_view png) {
  // The data is written twice, as href for SVG 2 readers and as xlink:href for older ones, so an
  // image costs twice its base64 size.
  const std::string data = "data:image/png;base64," + base64(png);
  body_ += "<image x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
           "\" height=\"" + number(height) + "\" preserveAspectRatio=\"none\" href=\"" + data +
           "\" xlink:href=\"" + data + "\"/>\n";
}

std::string base64(std::string_view bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Four digits for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Up to three bytes are packed into 24 bits, the first one highest, and read back as four
    // 6-bit digits. Absent bytes count as zero bits and their digits become '=': the single byte
    // 0x4D gives TQ==. Without the cast to unsigned char, a byte from 0x80 up could be
    // sign-extended over the rest of the group.
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1)
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += digits[(group >> 18) & 63];
    text += digits[(group >> 12) & 63];
    text += left > 1 ? digits[(group >> 6) & 63] : '=';
    text += left > 2 ? digits[group & 63] : '=';
  }
  return text;
}

void Svg::text(double x, double y, std::string_view content, double size, std::string_view anchor,
               double rotate, bool bold) {
  body_ += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) +
           "\" text-anchor=\"" + std::string(anchor) + "\"";
  if (bold) body_ += " font-weight=\"bold\"";
  // The rotation turns about the anchor point itself, so a rotated label stays where it was
  // placed.
  if (rotate != 0.0) {
    body_ += " transform=\"rotate(" + number(rotate) + " " + number(x) + " " + number(y) + ")\"";
  }
  body_ += ">" + escapeXml(content) + "</text>\n";
}

// Leaves body_ untouched, so drawing may go on after a call. The background has to come before
// body_, or it would cover the drawing.
std::string Svg::document() const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
         number(width_) + "\" height=\"" + number(height_) + "\" viewBox=\"0 0 " + number(width_) +
         " " + number(height_) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n"
         "<rect x=\"0\" y=\"0\" width=\"" +
         number(width_) + "\" height=\"" + number(height_) + "\" fill=\"white\"/>\n" + body_ +
         "</svg>\n";
}

}  // namespace insol::pictures

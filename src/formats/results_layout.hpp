// The layout of the results file Insol.out, defined once: the report writes it, insol-plot reads
// it back.
#pragma once

#include <cstddef>
#include <string_view>

namespace insol::results {

/// A fixed-point field of the layout: where it starts (0-based column), its width and decimals.
struct Field {
  std::size_t start;
  int width;
  int decimals;
  constexpr std::size_t end() const { return start + static_cast<std::size_t>(width); }
};

/// The column header, also shown on the console.
inline constexpr std::string_view columnHeader = "Time(x10^3 year)   Insolation(Watts/m^2)";

/// The latitude line (runs whose IOPT is not 2): "Latitude =" F6.1 " True Long. Sun =" F7.1.
inline constexpr std::string_view latitudeLabel = "Latitude =";
inline constexpr Field latitudeField{10, 6, 1};
inline constexpr std::string_view trueLongitudeLabel = " True Long. Sun =";
inline constexpr Field trueLongitudeField{33, 7, 1};
inline constexpr std::size_t latitudeLineLength = 40;

/// A result line: a blank, the time in thousands of years F10.3, six blanks, the insolation F9.2
/// (W/m^2).
inline constexpr std::string_view resultLineStart = " ";
inline constexpr Field timeField{1, 10, 3};
inline constexpr std::string_view resultGap = "      ";
inline constexpr Field insolationField{17, 9, 2};
inline constexpr std::size_t resultLineLength = 26;

static_assert(latitudeField.start == latitudeLabel.size());
static_assert(trueLongitudeField.start == latitudeField.end() + trueLongitudeLabel.size());
static_assert(latitudeLineLength == trueLongitudeField.end());
static_assert(timeField.start == resultLineStart.size());
static_assert(insolationField.start == timeField.end() + resultGap.size());
static_assert(resultLineLength == insolationField.end());

/// The line ends of Insol.out: carriage return and line feed.
inline constexpr std::string_view lineEnd = "\r\n";

}  // namespace insol::results

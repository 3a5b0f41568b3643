// Charts of insolation and orbital elements, drawn as standalone SVG.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace insol::pictures {

/// Round tick values within [low, high], about `target` of them, at steps of 1, 2 or 5 times a
/// power of ten.
std::vector<double> niceTicks(double low, double high, int target = 6);

/// How an x axis is marked: by round numbers; for days of the 365-day year (1 January is day 1)
/// by the first day of each month; for months numbered 1 to 12, by each month's name under it.
enum class AxisKind { numbers, calendar, months };

/// The days of the year on which the months of the 365-day calendar start, and their names.
struct MonthStart {
  double day;
  const char* name;
};
extern const MonthStart monthStarts[12];

/// The colour and dash pattern of curve `index`: twelve colours that can be told apart (Okabe
/// and Ito's, and then Tol's), each with a dash pattern of its own, so that no two of the first
/// twelve curves look alike, in colour or in grey.
struct CurveStyle {
  const char* colour;
  const char* dashes;
};
CurveStyle curveStyle(std::size_t index);

/// The label of a tick at `value` for ticks `step` apart: as many decimals as the step needs.
std::string tickLabel(double value, double step);

/// A colour of the viridis scale (perceptually uniform, readable in grey and for colour-blind
/// readers) for t in [0, 1], as #rrggbb; 0 is the dark end.
std::string viridis(double t);

/// The same colour as its red, green and blue bytes.
std::array<std::uint8_t, 3> viridisRgb(double t);

/// One curve: y against x. Points whose y is not finite are left out (the curve breaks there).
struct Series {
  std::string name;
  std::vector<double> x;
  std::vector<double> y;
};

struct LineChart {
  std::string title;
  AxisKind xKind = AxisKind::numbers;
  std::string xLabel;
  std::string yLabel;
  std::string note;  ///< a line under the chart, or empty
  std::vector<Series> series;
};

/// Lines against a shared axis, with labelled axes, round ticks and, for several series, a legend.
/// The x axis spans the data's range exactly; the y axis leaves room above and below the curves.
/// Each series has its own colour and dash pattern (curveStyle), so the lines stay apart in grey
/// too.
std::string drawLineChart(const LineChart& chart);

/// Several quantities against one x axis, each in its own panel, stacked, sharing the x axis.
struct Panels {
  std::string title;
  std::string xLabel;
  std::vector<Series> panels;  ///< each panel's name labels its y axis
};

std::string drawPanels(const Panels& panels);

/// A filled map: values over rows (y, for example latitude) and columns (x, for example true
/// longitude or day of the year), with a colour scale from 0 to the largest value, so that 0
/// (polar night) is the scale's dark end. The cells are drawn as one embedded PNG image, each
/// reaching halfway to its neighbours: no seams, no gridlines, and a size in bytes that does not
/// grow with the number of cells.
struct MapChart {
  std::string title;
  AxisKind xKind = AxisKind::numbers;
  std::string xLabel;
  std::string yLabel;
  std::string scaleLabel;
  std::vector<double> x;       ///< column positions, ascending
  std::vector<double> y;       ///< row positions, ascending
  std::vector<double> values;  ///< [row * columns + column]; not finite: grey
};

std::string drawMap(const MapChart& map);

}  // namespace insol::pictures

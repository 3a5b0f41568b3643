// Charts of insolation and orbital elements, drawn as standalone SVG.
#pragma once

#include <string>
#include <vector>

namespace insol::plot {

/// Round tick values covering [low, high], about `target` of them, at steps of 1, 2 or 5 times
/// a power of ten.
std::vector<double> niceTicks(double low, double high, int target = 6);

/// The label of a tick at `value` for ticks `step` apart: as many decimals as the step needs.
std::string tickLabel(double value, double step);

/// A colour of the viridis scale (perceptually uniform, readable in grey and for colour-blind
/// readers) for t in [0, 1], as #rrggbb; 0 is the dark end.
std::string viridis(double t);

/// One curve: y against x. Points whose y is not finite are left out (the curve breaks there).
struct Series {
  std::string name;
  std::vector<double> x;
  std::vector<double> y;
};

struct LineChart {
  std::string title;
  std::string xLabel;
  std::string yLabel;
  std::string note;  ///< a line under the chart, or empty
  std::vector<Series> series;
};

/// Lines against a shared axis, with labelled axes, round ticks and, for several series, a legend.
/// Each series has its own colour and dash pattern, so the lines stay apart in grey too.
std::string drawLineChart(const LineChart& chart);

/// Several quantities against one x axis, each in its own panel, stacked, sharing the x axis.
struct Panels {
  std::string title;
  std::string xLabel;
  std::vector<Series> panels;  ///< each panel's name labels its y axis
};

std::string drawPanels(const Panels& panels);

/// A filled map: values over rows (y, for example latitude) and columns (x, for example true
/// longitude), with a colour scale from 0 to the largest value, so that 0 (polar night) is the
/// scale's dark end.
struct MapChart {
  std::string title;
  std::string xLabel;
  std::string yLabel;
  std::string scaleLabel;
  std::vector<double> x;            ///< column positions, ascending
  std::vector<std::string> xNames;  ///< names for the columns instead of numeric ticks
  std::vector<double> y;            ///< row positions, ascending
  std::vector<double> values;       ///< [row * columns + column]; not finite: grey
};

std::string drawMap(const MapChart& map);

}  // namespace insol::plot

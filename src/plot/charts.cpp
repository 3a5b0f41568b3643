/*
 * Draws line charts, stacked panels and filled maps as SVG text on a picture of fixed size. Each
 * drawing function works out the data ranges, joins them with the plotting area in a Frame, and
 * places axes, curves or cells through that Frame's px and py, so that they share one mapping. The
 * ranges of the curves, the axis ticks and the map's colour scale rest on niceTicks, and tickLabel
 * takes its decimals from the spacing of those ticks. Later elements cover earlier ones, so the
 * line charts draw their grid before the curves, and the map draws its axes after the cells.
 */
#include "plot/charts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "plot/svg.hpp"

namespace insol::plot {
namespace {

constexpr double pictureWidth = 800.0;
constexpr double pictureHeight = 500.0;
constexpr const char* axisColour = "#333333";
constexpr const char* gridColour = "#dddddd";

// Okabe and Ito's colours for categories, with dash patterns that keep them apart in grey.
constexpr std::array<const char*, 7> seriesColours{"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                                   "#E69F00", "#56B4E9", "#000000"};
// Seven colours and four dash patterns have no common factor, so a pair of both comes back only
// after 28 series: series 7 has the colour of series 0 but the dashes of series 3.
constexpr std::array<const char*, 4> seriesDashes{"", "8 4", "2 3", "10 3 2 3"};

struct Range {
  double low = 0.0;
  double high = 1.0;
};

// The range of the finite values, widened to round ticks.
Range niceRange(const std::vector<const std::vector<double>*>& lists) {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const std::vector<double>* values : lists) {
    for (const double value : *values) {
      if (!std::isfinite(value)) continue;
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  // No finite value was found, so low is still infinite; the unit range keeps the axes drawable.
  if (!std::isfinite(low)) return {0.0, 1.0};
  // A constant list would give a range of zero width, by which Frame would divide. A constant 50
  // becomes 45 to 55, and a constant 0 becomes -1 to 1.
  if (low == high) {
    const double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
    low -= pad;
    high += pad;
  }
  const std::vector<double> ticks = niceTicks(low, high);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : (high - low);
  // Both ends move outwards to whole multiples of the step: with ticks 20 apart, 3 to 97 becomes 0
  // to 100. The 1e-9 keeps an end that already lies on a multiple, but for rounding, from being
  // pushed out by a whole further step.
  return {std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step};
}

// The plotting area and its mapping from data to picture units.
struct Frame {
  double left, top, width, height;
  // In both ranges high must differ from low, since px and py divide by the difference.
  Range x, y;

  double px(double value) const { return left + (value - x.low) / (x.high - x.low) * width; }
  // Picture y grows downwards, so the value is measured up from the bottom edge: y.low lands on
  // top + height and y.high on top.
  double py(double value) const {
    return top + height - (value - y.low) / (y.high - y.low) * height;
  }
};

// With labels false, the grid lines and tick marks are still drawn but all text is left out, as
// drawPanels needs for the panels above the last.
void drawXAxis(Svg& svg, const Frame& frame, const std::string& label, bool labels = true) {
  const std::vector<double> ticks = niceTicks(frame.x.low, frame.x.high);
  // A lone tick has no spacing; a step of 1 makes tickLabel write it without decimals.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  const double bottom = frame.top + frame.height;
  for (const double tick : ticks) {
    if (tick < frame.x.low - 1e-9 * step || tick > frame.x.high + 1e-9 * step) continue;
    const double x = frame.px(tick);
    svg.line({x, frame.top}, {x, bottom}, gridColour, 0.5);
    svg.line({x, bottom}, {x, bottom + 5}, axisColour);
    if (labels) svg.text(x, bottom + 18, tickLabel(tick, step), 11, "middle");
  }
  svg.line({frame.left, bottom}, {frame.left + frame.width, bottom}, axisColour);
  if (labels) svg.text(frame.left + frame.width / 2, bottom + 38, label, 13, "middle");
}

void drawYAxis(Svg& svg, const Frame& frame, const std::string& label) {
  const std::vector<double> ticks = niceTicks(frame.y.low, frame.y.high);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (const double tick : ticks) {
    if (tick < frame.y.low - 1e-9 * step || tick > frame.y.high + 1e-9 * step) continue;
    const double y = frame.py(tick);
    svg.line({frame.left, y}, {frame.left + frame.width, y}, gridColour, 0.5);
    svg.line({frame.left - 5, y}, {frame.left, y}, axisColour);
    // Text is placed by its baseline, so the 4 units down centre the label on its tick.
    svg.text(frame.left - 8, y + 4, tickLabel(tick, step), 11, "end");
  }
  svg.line({frame.left, frame.top}, {frame.left, frame.top + frame.height}, axisColour);
  svg.text(frame.left - 55, frame.top + frame.height / 2, label, 13, "middle", -90.0);
}

// The polylines of one series: runs of consecutive finite points.
void drawSeries(Svg& svg, const Frame& frame, const Series& series, std::size_t index) {
  std::vector<Point> run;
  const char* colour = seriesColours[index % seriesColours.size()];
  const char* dashes = seriesDashes[index % seriesDashes.size()];
  // Ends the current run and empties it for the next. A polyline through one point would show
  // nothing, so a lone finite point between gaps is drawn as a small square centred on it.
  auto flush = [&] {
    if (run.size() == 1) {
      svg.rect(run[0].x - 1.5, run[0].y - 1.5, 3, 3, colour);
    } else {
      svg.polyline(run, colour, 1.8, dashes);
    }
    run.clear();
  };
  // Stops at the shorter of the two lists, so a surplus x or y is ignored.
  for (std::size_t i = 0; i < series.x.size() && i < series.y.size(); ++i) {
    if (std::isfinite(series.x[i]) && std::isfinite(series.y[i])) {
      run.push_back({frame.px(series.x[i]), frame.py(series.y[i])});
    } else if (!run.empty()) {
      flush();
    }
  }
  // The last run has no gap after it to trigger the flush.
  if (!run.empty()) flush();
}

}  // namespace

std::vector<double> niceTicks(double low, double high, int target) {
  // Written as !(high > low) so that NaN is caught too; an empty, reversed or infinite range
  // yields the single tick low.
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return {low};
  // Of the round steps near the range over `target`, the one whose count of intervals is closest.
  const double rough = (high - low) / std::max(1, target);
  // The power of ten at or below the rough step, so that the candidates from 1 to 10 times it
  // enclose the rough step. For 0 to 100 with target 6, rough is 16.7 and magnitude 10; steps 10,
  // 20, 25, 50 and 100 give 10, 5, 4, 2 and 1 intervals, and 20 is the closest.
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  double closest = std::numeric_limits<double>::infinity();
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    const double candidate = factor * magnitude;
    const double distance = std::fabs((high - low) / candidate - target);
    // The strict comparison keeps the smaller step when two are equally close.
    if (distance < closest) {
      closest = distance;
      step = candidate;
    }
  }
  std::vector<double> ticks;
  // Starts at the first multiple of the step not below low. The tolerances keep a tick at either
  // end that rounding has moved just outside the range.
  for (double tick = std::ceil(low / step - 1e-9) * step; tick <= high + 1e-9 * step;
       tick += step) {
    // Repeated addition can leave a tiny remainder where zero is meant, which is replaced by an
    // exact 0.
    ticks.push_back(std::fabs(tick) < 1e-12 * step ? 0.0 : tick);
    // Bounds the loop at 101 ticks, even when the step is too small to change a tick of large
    // magnitude.
    if (ticks.size() > 100) break;
  }
  return ticks;
}

std::string tickLabel(double value, double step) {
  // As many decimals as the step needs to be written exactly (2.5 needs one, 0.01 two).
  int decimals = 0;
  // For a step of 2.5, scaled is 2.5 and then 25, so one decimal is enough. The tolerance is
  // relative to scaled, since a fixed one would take a very small step for the whole number 0. A
  // step that never comes out whole stops at 12 decimals.
  while (decimals < 12) {
    const double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) break;
    ++decimals;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", std::max(0, decimals), value);
  std::string label(text);
  // Drops the sign of a rounded zero, so -0.00 becomes 0.00; a label with any other digit, such as
  // -0.5, keeps it.
  if (label.rfind("-0", 0) == 0 && label.find_first_not_of("-0.") == std::string::npos) {
    label.erase(0, 1);
  }
  return label;
}

std::string viridis(double t) {
  // The scale at eleven even steps; between them, linear interpolation.
  static constexpr std::array<std::array<int, 3>, 11> anchors{{{68, 1, 84},
                                                               {72, 36, 117},
                                                               {65, 68, 135},
                                                               {53, 95, 141},
                                                               {42, 120, 142},
                                                               {33, 145, 140},
                                                               {34, 168, 132},
                                                               {68, 190, 112},
                                                               {122, 209, 81},
                                                               {189, 223, 38},
                                                               {253, 231, 37}}};
  // Values that are not finite get the dark end, and the rest are held within the scale, so the
  // index below stays within the anchors.
  const double clamped = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  const double position = clamped * static_cast<double>(anchors.size() - 1);
  const auto lower = static_cast<std::size_t>(std::floor(position));
  // At t = 1, lower is already the last anchor, so upper stays on it and fraction is 0.
  const std::size_t upper = std::min(lower + 1, anchors.size() - 1);
  const double fraction = position - static_cast<double>(lower);
  char text[8];
  int rgb[3];
  for (std::size_t c = 0; c < 3; ++c) {
    // For t = 0.25 the position is 2.5, halfway between {65, 68, 135} and {53, 95, 141}; that
    // rounds to 59, 82, 138 and is written #3b528a.
    rgb[c] = static_cast<int>(
        std::lround(anchors[lower][c] + (anchors[upper][c] - anchors[lower][c]) * fraction));
  }
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

std::string drawLineChart(const LineChart& chart) {
  Svg svg(pictureWidth, pictureHeight);
  // These hold pointers into chart.series rather than copies; all curves are ranged together, so
  // that they share both axes.
  std::vector<const std::vector<double>*> xs;
  std::vector<const std::vector<double>*> ys;
  for (const Series& series : chart.series) {
    xs.push_back(&series.x);
    ys.push_back(&series.y);
  }
  const bool legend = chart.series.size() > 1;
  // The right margin grows from 30 to 170 to hold the legend, and the bottom one from 65 to 85 to
  // hold the note. With both, the plotting area is 545 by 365.
  Frame frame{85.0,
              50.0,
              pictureWidth - 85.0 - (legend ? 170.0 : 30.0),
              pictureHeight - 50.0 - (chart.note.empty() ? 65.0 : 85.0),
              niceRange(xs),
              niceRange(ys)};
  svg.text(pictureWidth / 2, 28, chart.title, 16, "middle", 0.0, true);
  drawXAxis(svg, frame, chart.xLabel);
  drawYAxis(svg, frame, chart.yLabel);
  for (std::size_t i = 0; i < chart.series.size(); ++i)
    drawSeries(svg, frame, chart.series[i], i);
  if (legend) {
    const double x = frame.left + frame.width + 20;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
      const double y = frame.top + 10 + 22.0 * static_cast<double>(i);
      // Must pick colour and dashes by the same index rule as drawSeries, or the legend would not
      // match the curves.
      svg.polyline({{x, y}, {x + 30, y}}, seriesColours[i % seriesColours.size()], 1.8,
                   seriesDashes[i % seriesDashes.size()]);
      svg.text(x + 38, y + 4, chart.series[i].name, 12);
    }
  }
  if (!chart.note.empty()) svg.text(frame.left, pictureHeight - 12, chart.note, 11);
  return svg.document();
}

std::string drawPanels(const Panels& panels) {
  Svg svg(pictureWidth, pictureHeight);
  std::vector<const std::vector<double>*> xs;
  for (const Series& panel : panels.panels)
    xs.push_back(&panel.x);
  // One x range over all panels, so that their vertical grid lines stand under one another; each
  // panel's y range is its own.
  const Range x = niceRange(xs);
  const double top = 45.0;
  const double bottom = 60.0;
  const double gap = 18.0;
  // At least 1, so that an empty list does not divide by zero.
  const auto count = static_cast<double>(std::max<std::size_t>(1, panels.panels.size()));
  // What the margins and the gaps between panels leave is shared equally: two panels get (500 - 45
  // - 60 - 18) / 2 = 188.5 each.
  const double height = (pictureHeight - top - bottom - gap * (count - 1)) / count;
  svg.text(pictureWidth / 2, 28, panels.title, 16, "middle", 0.0, true);
  for (std::size_t i = 0; i < panels.panels.size(); ++i) {
    const Series& panel = panels.panels[i];
    Frame frame{95.0,
                top + static_cast<double>(i) * (height + gap),
                pictureWidth - 95.0 - 30.0,
                height,
                x,
                niceRange({&panel.y})};
    drawXAxis(svg, frame, panels.xLabel, i + 1 == panels.panels.size());
    drawYAxis(svg, frame, panel.name);
    // Index 0 throughout: each curve is alone in its panel, so there is nothing to tell it apart
    // from.
    drawSeries(svg, frame, panel, 0);
  }
  return svg.document();
}

std::string drawMap(const MapChart& map) {
  Svg svg(pictureWidth, pictureHeight);
  const std::size_t columns = map.x.size();
  const std::size_t rows = map.y.size();
  // Cells reach halfway to their neighbours.
  auto edges = [](const std::vector<double>& centres) {
    std::vector<double> result;
    if (centres.empty()) return result;
    const double half = centres.size() > 1 ? (centres[1] - centres[0]) / 2 : 0.5;
    result.push_back(centres.front() - half);
    for (std::size_t i = 0; i + 1 < centres.size(); ++i) {
      result.push_back((centres[i] + centres[i + 1]) / 2);
    }
    const double lastHalf =
        centres.size() > 1 ? (centres.back() - centres[centres.size() - 2]) / 2 : 0.5;
    result.push_back(centres.back() + lastHalf);
    return result;
  };
  const std::vector<double> xEdges = edges(map.x);
  const std::vector<double> yEdges = edges(map.y);
  double largest = 0.0;
  for (const double value : map.values) {
    if (std::isfinite(value)) largest = std::max(largest, value);
  }
  // With no positive value the scale runs to 1, which avoids dividing by zero below and gives
  // zeros the dark end.
  const std::vector<double> scaleTicks = niceTicks(0.0, largest > 0.0 ? largest : 1.0);
  // The last tick may fall short of the largest value: with ticks at 0, 100, up to 500 and a
  // largest value of 550, the scale must reach 550, or the values above 500 would share one
  // colour.
  const double scaleTop = scaleTicks.empty() ? 1.0 : std::max(scaleTicks.back(), largest);

  Frame frame{85.0,
              50.0,
              pictureWidth - 85.0 - 130.0,
              pictureHeight - 50.0 - 65.0,
              Range{xEdges.empty() ? 0.0 : xEdges.front(), xEdges.empty() ? 1.0 : xEdges.back()},
              Range{yEdges.empty() ? 0.0 : yEdges.front(), yEdges.empty() ? 1.0 : yEdges.back()}};
  svg.text(pictureWidth / 2, 28, map.title, 16, "middle", 0.0, true);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      // values is read row by row and must hold rows * columns entries.
      const double value = map.values[row * columns + column];
      const std::string fill = std::isfinite(value) ? viridis(value / scaleTop) : "#bbbbbb";
      const double x0 = frame.px(xEdges[column]);
      const double x1 = frame.px(xEdges[column + 1]);
      // The row's upper edge has the smaller picture y, because py flips the axis, so it gives the
      // top of the rectangle.
      const double y0 = frame.py(yEdges[row + 1]);
      const double y1 = frame.py(yEdges[row]);
      // Slightly wider than the cell, so that no white seam shows between neighbours.
      svg.rect(x0, y0, x1 - x0 + 0.6, y1 - y0 + 0.6, fill);
    }
  }
  if (map.xNames.empty()) {
    drawXAxis(svg, frame, map.xLabel);
  } else {
    const double bottom = frame.top + frame.height;
    // The number of columns over 12, rounded up, so that at most twelve names are written: 24
    // columns label every 2nd, 25 every 3rd. xNames needs an entry for each column labelled.
    const std::size_t every = std::max<std::size_t>(1, (columns + 11) / 12);
    for (std::size_t column = 0; column < columns; column += every) {
      const double x = frame.px(map.x[column]);
      svg.line({x, bottom}, {x, bottom + 5}, axisColour);
      svg.text(x, bottom + 18, map.xNames[column], 11, "middle");
    }
    svg.line({frame.left, bottom}, {frame.left + frame.width, bottom}, axisColour);
    svg.text(frame.left + frame.width / 2, bottom + 38, map.xLabel, 13, "middle");
  }
  drawYAxis(svg, frame, map.yLabel);

  // The colour scale: 0 at the bottom, the largest value at the top.
  const double barLeft = frame.left + frame.width + 25;
  const int steps = 64;
  // Strips are stacked from the bottom up, each in the colour of its middle: strip 0 covers 0 to
  // 1/64 and takes the colour at 1/128. The extra 0.6 in height reaches under the strip's lower
  // edge and hides the seam.
  for (int i = 0; i < steps; ++i) {
    const double t0 = static_cast<double>(i) / steps;
    const double y = frame.top + frame.height * (1.0 - static_cast<double>(i + 1) / steps);
    svg.rect(barLeft, y, 18, frame.height / steps + 0.6, viridis(t0 + 0.5 / steps));
  }
  svg.rect(barLeft, frame.top, 18, frame.height, "none", axisColour);
  const double step = scaleTicks.size() > 1 ? scaleTicks[1] - scaleTicks[0] : 1.0;
  for (const double tick : scaleTicks) {
    // Dividing by scaleTop, as the cells do, puts each tick beside the colour its value has in the
    // map.
    const double y = frame.top + frame.height * (1.0 - tick / scaleTop);
    svg.line({barLeft + 18, y}, {barLeft + 23, y}, axisColour);
    svg.text(barLeft + 26, y + 4, tickLabel(tick, step), 11);
  }
  svg.text(barLeft + 9, frame.top - 10, map.scaleLabel, 12, "middle");
  return svg.document();
}

}  // namespace insol::plot

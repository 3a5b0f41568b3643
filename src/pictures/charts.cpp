/*
 * Draws line charts, stacked panels and colour maps as SVG text on a canvas of fixed size. Each
 * drawing function finds the ranges of its data, joins them with a plotting area in a Frame, and
 * passes that to the axis and curve helpers, which turn data into picture units through it.
 * Elements are added in painting order, so gridlines lie under curves and a map's image under its
 * axes. A map is coloured pixel by pixel and embedded as a PNG, and its scale bar uses the same
 * palette. No state is kept between calls.
 */
#include "pictures/charts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "pictures/png_image.hpp"
#include "pictures/svg.hpp"

namespace insol::pictures {
namespace {

constexpr double pictureWidth = 800.0;
constexpr double pictureHeight = 500.0;
constexpr const char* axisColour = "#333333";
constexpr const char* gridColour = "#dddddd";

// Twelve colours for categories that can be told apart: Okabe and Ito's seven (their yellow left
// out, too pale on white), then five of Tol's; and dash patterns that keep them apart in grey.
constexpr std::array<const char*, 12> seriesColours{"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                                    "#E69F00", "#56B4E9", "#000000", "#882255",
                                                    "#999933", "#332288", "#44AA99", "#AA4499"};
constexpr std::array<const char*, 4> seriesDashes{"", "8 4", "2 3", "10 3 2 3"};

// Frame divides by high - low, so the two ends must differ. The defaults do, and dataRange widens
// a single value to keep it so.
struct Range {
  double low = 0.0;
  double high = 1.0;
};

// The range of the finite values; a single value is given some width. `headroom` is the part of
// the span left free above and below the values (0 for an axis that ends at its data's range).
Range dataRange(const std::vector<const std::vector<double>*>& lists, double headroom) {
  // Starting from the infinities, the first finite value sets both ends. If `low` is still
  // infinite after the loops, there was no finite value, and the range falls back to 0 to 1.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const std::vector<double>* values : lists) {
    for (const double value : *values) {
      if (!std::isfinite(value)) continue;
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  if (!std::isfinite(low)) return {0.0, 1.0};
  if (low == high) {
    // A tenth of the value on each side: 50 gives 45 to 55. Zero has no size to take a tenth of,
    // so it gets -1 to 1.
    const double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
    return {low - pad, high + pad};
  }
  // Values from 0 to 100 with a headroom of 0.06 give -6 to 106.
  const double span = high - low;
  return {low - headroom * span, high + headroom * span};
}

// The plotting area and its mapping from data to picture units.
struct Frame {
  double left, top, width, height;
  Range x, y;

  double px(double value) const { return left + (value - x.low) / (x.high - x.low) * width; }
  // Turned over, because SVG's y grows downwards: y.low lands on the bottom edge, top + height,
  // and y.high on the top edge.
  double py(double value) const {
    return top + height - (value - y.low) / (y.high - y.low) * height;
  }
};

// The x axis: ticks at round numbers, at month starts or at months, gridlines across the frame
// unless the frame holds a map.
void drawXAxis(Svg& svg, const Frame& frame, const std::string& label, AxisKind kind,
               bool labels = true, bool grid = true) {
  const double bottom = frame.top + frame.height;
  // Draws one tick in full, so the three kinds of axis below differ only in where the ticks stand
  // and what they are called.
  auto tick = [&](double at, const std::string& name) {
    const double x = frame.px(at);
    if (grid) svg.line({x, frame.top}, {x, bottom}, gridColour, 0.5);
    svg.line({x, bottom}, {x, bottom + 5}, axisColour);
    if (labels) svg.text(x, bottom + 18, name, 11, "middle");
  };
  if (kind == AxisKind::calendar) {
    for (const MonthStart& month : monthStarts) {
      // The small tolerance keeps a month that starts right at the end of the axis when rounding
      // has moved that end a little.
      if (month.day >= frame.x.low - 1e-9 && month.day <= frame.x.high + 1e-9) {
        tick(month.day, month.name);
      }
    }
  } else if (kind == AxisKind::months) {
    for (int month = 1; month <= 12; ++month) {
      if (month >= frame.x.low - 1e-9 && month <= frame.x.high + 1e-9) {
        // Months count from 1 and the array from 0. Here the tick stands at the number of the
        // month, not at its first day.
        tick(month, monthStarts[month - 1].name);
      }
    }
  } else {
    const std::vector<double> ticks = niceTicks(frame.x.low, frame.x.high);
    // The spacing decides the number of decimals in the labels. A lone tick has no spacing, so 1.0
    // stands in for it.
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
    for (const double at : ticks)
      tick(at, tickLabel(at, step));
  }
  svg.line({frame.left, bottom}, {frame.left + frame.width, bottom}, axisColour);
  // Left out together with the tick names, which is how drawPanels shows them under the lowest
  // panel only.
  if (labels) svg.text(frame.left + frame.width / 2, bottom + 38, label, 13, "middle");
}

void drawYAxis(Svg& svg, const Frame& frame, const std::string& label, bool grid = true) {
  const std::vector<double> ticks = niceTicks(frame.y.low, frame.y.high);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (const double tick : ticks) {
    const double y = frame.py(tick);
    if (grid) svg.line({frame.left, y}, {frame.left + frame.width, y}, gridColour, 0.5);
    svg.line({frame.left - 5, y}, {frame.left, y}, axisColour);
    // The 4 units down bring the middle of the digits to about the height of the tick, as text is
    // placed by its baseline.
    svg.text(frame.left - 8, y + 4, tickLabel(tick, step), 11, "end");
  }
  svg.line({frame.left, frame.top}, {frame.left, frame.top + frame.height}, axisColour);
  svg.text(frame.left - 55, frame.top + frame.height / 2, label, 13, "middle", -90.0);
}

// The polylines of one series: runs of consecutive finite points.
void drawSeries(Svg& svg, const Frame& frame, const Series& series, std::size_t index) {
  std::vector<Point> run;
  const CurveStyle style = curveStyle(index);
  const char* colour = style.colour;
  const char* dashes = style.dashes;
  // Draws the points gathered so far and empties the run for the next one. A polyline of a single
  // point shows nothing, so a point alone between gaps becomes a small square centred on it.
  auto flush = [&] {
    if (run.size() == 1) {
      svg.rect(run[0].x - 1.5, run[0].y - 1.5, 3, 3, colour);
    } else {
      svg.polyline(run, colour, 1.8, dashes);
    }
    run.clear();
  };
  // Stops at the shorter list if the two differ in length. A point that is not finite ends the
  // run, so the curve shows a gap there instead of a line across it.
  for (std::size_t i = 0; i < series.x.size() && i < series.y.size(); ++i) {
    if (std::isfinite(series.x[i]) && std::isfinite(series.y[i])) {
      run.push_back({frame.px(series.x[i]), frame.py(series.y[i])});
    } else if (!run.empty()) {
      flush();
    }
  }
  // The last run has no gap after it to set off the drawing.
  if (!run.empty()) flush();
}

}  // namespace

std::vector<double> niceTicks(double low, double high, int target) {
  // An empty, reversed or non-finite range gives one tick, so callers must check the size before
  // they take the step from ticks[1] - ticks[0].
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return {low};
  // Of the round steps near the range over `target`, the one whose count of intervals is closest.
  const double rough = (high - low) / std::max(1, target);
  // The power of ten at or just below the rough step. For 0 to 100 and a target of 5 the rough
  // step is 20 and the magnitude 10; the candidates 10, 20, 25, 50 and 100 give 10, 5, 4, 2 and 1
  // intervals, so 20 wins.
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  double closest = std::numeric_limits<double>::infinity();
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    const double candidate = factor * magnitude;
    const double distance = std::fabs((high - low) / candidate - target);
    // Strictly less, so of two equally close steps the smaller, tried first, is kept.
    if (distance < closest) {
      closest = distance;
      step = candidate;
    }
  }
  std::vector<double> ticks;
  // The first multiple of the step within the range. The tolerance keeps one that rounding has put
  // just below `low`.
  const double first = std::ceil(low / step - 1e-9);
  // The bound ends the loop even where the test against `high` would not.
  for (int i = 0; i <= 100; ++i) {
    // Multiplied afresh each time, so rounding errors do not pile up from tick to tick.
    const double tick = (first + i) * step;
    if (tick > high + 1e-9 * step) break;
    // A tick that should be zero may come out as a tiny remainder or as -0; both become plain 0.
    ticks.push_back(std::fabs(tick) < 1e-12 * step ? 0.0 : tick);
  }
  return ticks;
}

// First days of the months counted from 1 in a year of 365 days: 31 + 28 = 59 days precede March,
// so it starts on day 60. The order matters, as drawXAxis looks months up by number.
const MonthStart monthStarts[12] = {{1, "Jan"},   {32, "Feb"},  {60, "Mar"},  {91, "Apr"},
                                    {121, "May"}, {152, "Jun"}, {182, "Jul"}, {213, "Aug"},
                                    {244, "Sep"}, {274, "Oct"}, {305, "Nov"}, {335, "Dec"}};

// Twelve is a multiple of four, so without the added index / 12 series 12 would look just like
// series 0. With it, series 12 has the first colour and the second dash pattern, and the pairs
// repeat only after 48 series.
CurveStyle curveStyle(std::size_t index) {
  return {seriesColours[index % seriesColours.size()],
          seriesDashes[(index + index / seriesColours.size()) % seriesDashes.size()]};
}

std::string tickLabel(double value, double step) {
  // As many decimals as the step needs to be written exactly (2.5 needs one, 0.01 two).
  int decimals = 0;
  while (decimals < 12) {
    // A step of 0.25 becomes 0.25, 2.5 and then 25, which is whole, so two decimals are used. The
    // test allows for rounding, and the loop ends at 12 decimals in any case.
    const double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) break;
    ++decimals;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", std::max(0, decimals), value);
  std::string label(text);
  // Drops the sign of a value that rounds to zero: "-0.00" becomes "0.00". "-0.5" has another
  // digit and keeps its sign.
  if (label.rfind("-0", 0) == 0 && label.find_first_not_of("-0.") == std::string::npos) {
    label.erase(0, 1);
  }
  return label;
}

std::array<std::uint8_t, 3> viridisRgb(double t) {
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
  // A value that is not finite takes the lowest colour. NaN would come through the clamp
  // unchanged, and its conversion to an index below would be undefined.
  const double clamped = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  // For t = 0.25 the position is 2.5, halfway between the third and fourth anchors, which gives
  // 59, 82, 138 after rounding.
  const double position = clamped * static_cast<double>(anchors.size() - 1);
  const auto lower = static_cast<std::size_t>(std::floor(position));
  // At t = 1 `lower` is already the last anchor; the limit keeps `upper` from reading past the
  // end.
  const std::size_t upper = std::min(lower + 1, anchors.size() - 1);
  const double fraction = position - static_cast<double>(lower);
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t c = 0; c < 3; ++c) {
    rgb[c] = static_cast<std::uint8_t>(
        std::lround(anchors[lower][c] + (anchors[upper][c] - anchors[lower][c]) * fraction));
  }
  return rgb;
}

// The same colour in the form SVG takes: t = 0 gives #440154. The buffer is just large enough for
// the hash, six digits and the terminator.
std::string viridis(double t) {
  const std::array<std::uint8_t, 3> rgb = viridisRgb(t);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

std::string drawLineChart(const LineChart& chart) {
  Svg svg(pictureWidth, pictureHeight);
  // Pointers to the chart's own lists, so nothing is copied to find the ranges.
  std::vector<const std::vector<double>*> xs;
  std::vector<const std::vector<double>*> ys;
  for (const Series& series : chart.series) {
    xs.push_back(&series.x);
    ys.push_back(&series.y);
  }
  const bool legend = chart.series.size() > 1;
  // The legend and the note take their room from the plotting area: the width is 545 with a legend
  // and 685 without, the height 365 with a note and 385 without. Curves reach the frame's sides
  // but keep 6% of the span free above and below.
  Frame frame{85.0,
              50.0,
              pictureWidth - 85.0 - (legend ? 170.0 : 30.0),
              pictureHeight - 50.0 - (chart.note.empty() ? 65.0 : 85.0),
              dataRange(xs, 0.0),
              dataRange(ys, 0.06)};
  svg.text(pictureWidth / 2, 28, chart.title, 16, "middle", 0.0, true);
  drawXAxis(svg, frame, chart.xLabel, chart.xKind);
  drawYAxis(svg, frame, chart.yLabel);
  for (std::size_t i = 0; i < chart.series.size(); ++i)
    drawSeries(svg, frame, chart.series[i], i);
  if (legend) {
    const double x = frame.left + frame.width + 20;
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
      const double y = frame.top + 10 + 22.0 * static_cast<double>(i);
      // The same index as in the drawSeries call above, so each sample matches its curve.
      const CurveStyle style = curveStyle(i);
      svg.polyline({{x, y}, {x + 30, y}}, style.colour, 1.8, style.dashes);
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
  // One range for all panels, so that a given x stands at the same place in each and the labels
  // under the lowest serve them all.
  const Range x = dataRange(xs, 0.0);
  const double top = 45.0;
  const double bottom = 60.0;
  const double gap = 18.0;
  // At least 1, so that the division below also works without panels.
  const auto count = static_cast<double>(std::max<std::size_t>(1, panels.panels.size()));
  // What the margins and the gaps leave is shared equally: two panels get (500 - 45 - 60 - 18) / 2
  // = 188.5 each.
  const double height = (pictureHeight - top - bottom - gap * (count - 1)) / count;
  svg.text(pictureWidth / 2, 28, panels.title, 16, "middle", 0.0, true);
  for (std::size_t i = 0; i < panels.panels.size(); ++i) {
    const Series& panel = panels.panels[i];
    Frame frame{95.0,
                top + static_cast<double>(i) * (height + gap),
                pictureWidth - 95.0 - 30.0,
                height,
                x,
                dataRange({&panel.y}, 0.08)};
    drawXAxis(svg, frame, panels.xLabel, AxisKind::numbers, i + 1 == panels.panels.size());
    drawYAxis(svg, frame, panel.name);
    // Index 0 gives each panel the same style; the panels are told apart by the names on their y
    // axes.
    drawSeries(svg, frame, panel, 0);
  }
  return svg.document();
}

namespace {

// The edges of cells centred on `centres`: each reaches halfway to its neighbours.
std::vector<double> cellEdges(const std::vector<double>& centres) {
  // Gives one edge more than there are centres: 0, 10 and 30 give -5, 5, 20 and 40. The outer
  // cells reach as far outwards as inwards, and a single centre gets half a unit on each side.
  // Centres must increase, because cellOf searches the edges as a sorted list.
  std::vector<double> result;
  if (centres.empty()) return result;
  const double half = centres.size() > 1 ? (centres[1] - centres[0]) / 2 : 0.5;
  result.push_back(centres.front() - half);
  for (std::size_t i = 0; i + 1 < centres.size(); ++i)
    result.push_back((centres[i] + centres[i + 1]) / 2);
  const double lastHalf =
      centres.size() > 1 ? (centres.back() - centres[centres.size() - 2]) / 2 : 0.5;
  result.push_back(centres.back() + lastHalf);
  return result;
}

// The cell of `edges` that holds `value`, within [0, cells).
std::size_t cellOf(const std::vector<double>& edges, double value, std::size_t cells) {
  // Finds the first edge above the value; the edge before it opens the cell. With edges -5, 5, 20
  // and 40, a value of 5 belongs to cell 1. The clamp brings a value on or past the outer edges
  // into the nearest cell, and needs at least one cell.
  const auto after = std::upper_bound(edges.begin(), edges.end(), value);
  return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(
      after - edges.begin() - 1, 0, static_cast<std::ptrdiff_t>(cells) - 1));
}

// One image over the frame, two pixels a picture unit: each pixel takes the colour of the cell
// its centre falls in (grey for a value that is not finite).
RgbImage mapImage(const MapChart& map, const Frame& frame, const std::vector<double>& xEdges,
                  const std::vector<double>& yEdges, double scaleTop) {
  const std::size_t columns = map.x.size();
  const std::size_t rows = map.y.size();
  RgbImage image;
  image.width = static_cast<std::size_t>(std::lround(frame.width * 2));
  image.height = static_cast<std::size_t>(std::lround(frame.height * 2));
  image.pixels.resize(image.width * image.height * 3);
  // The column under a pixel is the same in each row, so it is looked up once for the whole image.
  std::vector<std::size_t> columnOf(image.width);
  for (std::size_t px = 0; px < image.width; ++px) {
    const double x = frame.x.low + (static_cast<double>(px) + 0.5) /
                                       static_cast<double>(image.width) *
                                       (frame.x.high - frame.x.low);
    columnOf[px] = cellOf(xEdges, x, columns);
  }
  for (std::size_t py = 0; py < image.height; ++py) {
    // Counted down from the top of the range, as the first row of the image is the upper one.
    const double y = frame.y.high - (static_cast<double>(py) + 0.5) /
                                        static_cast<double>(image.height) *
                                        (frame.y.high - frame.y.low);
    const std::size_t row = cellOf(yEdges, y, rows);
    for (std::size_t px = 0; px < image.width; ++px) {
      // Values are stored row by row, one row for each y, so the list must hold rows * columns of
      // them. Negative values get the lowest colour, as viridisRgb clamps.
      const double value = map.values[row * columns + columnOf[px]];
      const std::array<std::uint8_t, 3> rgb = std::isfinite(value)
                                                  ? viridisRgb(value / scaleTop)
                                                  : std::array<std::uint8_t, 3>{0xbb, 0xbb, 0xbb};
      std::copy(rgb.begin(), rgb.end(), &image.pixels[(py * image.width + px) * 3]);
    }
  }
  return image;
}

// The colour scale beside the frame: 0 at the bottom, the largest value at the top.
void drawColourScale(Svg& svg, const Frame& frame, const std::vector<double>& ticks,
                     double scaleTop, const std::string& label) {
  const double barLeft = frame.left + frame.width + 25;
  const int steps = 64;
  for (int i = 0; i < steps; ++i) {
    const double t0 = static_cast<double>(i) / steps;
    const double y = frame.top + frame.height * (1.0 - static_cast<double>(i + 1) / steps);
    // Each strip has the colour of its middle. The extra 0.6 reaches into the strip below, drawn
    // just before, so that no thin gap shows between them.
    svg.rect(barLeft, y, 18, frame.height / steps + 0.6, viridis(t0 + 0.5 / steps));
  }
  svg.rect(barLeft, frame.top, 18, frame.height, "none", axisColour);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (const double tick : ticks) {
    const double y = frame.top + frame.height * (1.0 - tick / scaleTop);
    svg.line({barLeft + 18, y}, {barLeft + 23, y}, axisColour);
    svg.text(barLeft + 26, y + 4, tickLabel(tick, step), 11);
  }
  svg.text(barLeft + 9, frame.top - 10, label, 12, "middle");
}

}  // namespace

std::string drawMap(const MapChart& map) {
  Svg svg(pictureWidth, pictureHeight);
  const std::vector<double> xEdges = cellEdges(map.x);
  const std::vector<double> yEdges = cellEdges(map.y);
  // Starts at 0, so a map without positive values leaves it there, and the scale then runs from 0
  // to 1.
  double largest = 0.0;
  for (const double value : map.values) {
    if (std::isfinite(value)) largest = std::max(largest, value);
  }
  const std::vector<double> scaleTicks = niceTicks(0.0, largest > 0.0 ? largest : 1.0);
  // Ticks may stop short of the data: if they end at 500 and the largest value is 550, the scale
  // goes on to 550 and that value still has its own colour.
  const double scaleTop = scaleTicks.empty() ? 1.0 : std::max(scaleTicks.back(), largest);
  // The axes span the cells' edges, not their centres, so the outer cells are shown whole.
  const Frame frame{
      85.0,
      50.0,
      pictureWidth - 85.0 - 130.0,
      pictureHeight - 50.0 - 65.0,
      Range{xEdges.empty() ? 0.0 : xEdges.front(), xEdges.empty() ? 1.0 : xEdges.back()},
      Range{yEdges.empty() ? 0.0 : yEdges.front(), yEdges.empty() ? 1.0 : yEdges.back()}};
  svg.text(pictureWidth / 2, 28, map.title, 16, "middle", 0.0, true);
  // mapImage needs at least one row and one column; without them only the axes and the scale are
  // drawn.
  if (!map.x.empty() && !map.y.empty()) {
    svg.image(frame.left, frame.top, frame.width, frame.height,
              encodePng(mapImage(map, frame, xEdges, yEdges, scaleTop)));
  }
  // Drawn after the image so that the axis lines stay on top, and without gridlines, which would
  // cross the colours.
  drawXAxis(svg, frame, map.xLabel, map.xKind, true, false);
  drawYAxis(svg, frame, map.yLabel, false);
  drawColourScale(svg, frame, scaleTicks, scaleTop, map.scaleLabel);
  return svg.document();
}

}  // namespace insol::pictures

/*
 * Turns a grid of computed values into one SVG document, held as text. A grid and a picture name
 * are first tested by checkPlot against the naming and size rules; a GridPlot then gathers the
 * values piece by piece through add, and svg chooses the kind of picture from the number of
 * epochs, rows and columns. The helpers in the unnamed namespaces supply the words, units and axis
 * positions, and the drawing itself is left to insol::pictures. The epochs and values stored by
 * add are what the drawing methods read, so svg belongs after the last piece.
 */
#include "tools/grid/grid_plot.hpp"

#include <filesystem>
#include <system_error>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "insol/grid_layout.hpp"
#include "insol/number_text.hpp"
#include "io/errors.hpp"
#include "pictures/charts.hpp"

namespace insol::grid {

namespace plot = insol::pictures;
namespace {

// The escapes in these texts are UTF-8 bytes: C2 B2 is the superscript two, C2 B0 the degree sign.
constexpr const char* timeLabel = "Time (thousands of years, negative in the past)";
constexpr const char* insolationLabel = "Daily insolation (W/m\xC2\xB2)";

// The sign becomes a letter: 65 gives 65°N and -65 gives 65°S. Zero, negative zero included,
// belongs to neither hemisphere and is answered first.
std::string latitudeName(double latitude) {
  if (latitude == 0.0) return "0\xC2\xB0";
  return significantText(std::abs(latitude), 6) + "\xC2\xB0" + (latitude > 0 ? "N" : "S");
}

const char* const monthFullNames[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

// The legend's name of column `column`: what varies between the curves.
std::string columnName(const Grid& grid, std::size_t column) {
  // A mean's columns are intervals, so this case is settled before the dates or longitudes of the
  // request are indexed. The remainder keeps the index inside the twelve month names.
  if (grid.quantity() == Quantity::mean) {
    return grid.request().intervals == Intervals::calendarMonths
               ? monthFullNames[column % 12]
               : intervalLabel(grid, column) + "\xC2\xB0";
  }
  return grid.byDate()
             ? dateText(grid.request().dates[column])
             : "TLS " + significantText(grid.request().longitudes[column], 6) + "\xC2\xB0";
}

// Column `column` in a title.
std::string columnPhrase(const Grid& grid, std::size_t column) {
  // The same three cases as columnName, phrased to follow a title: calendar column 5 reads "June"
  // in the legend and "in June" here. A change to the cases of one belongs in the other.
  if (grid.quantity() == Quantity::mean) {
    return grid.request().intervals == Intervals::calendarMonths
               ? std::string("in ") + monthFullNames[column % 12]
               : "over " + intervalLabel(grid, column) + "\xC2\xB0 of true longitude";
  }
  return grid.byDate() ? "on " + dateText(grid.request().dates[column])
                       : "true longitude " + significantText(grid.request().longitudes[column], 6) +
                             "\xC2\xB0";
}

// What the picture shows, and its unit.
struct Wording {
  std::string what;  // "Daily insolation", in titles
  std::string axis;  // "Daily insolation (W/m2)", on the value axis
  std::string unit;  // "W/m2", on the colour scale
  std::string note;  // under the chart
};

// What a quantity's picture shows, in its title, and the unit of its first value.
struct Shown {
  const char* what;
  const char* unit;
};

constexpr const char* watts = "W/m\xC2\xB2";
constexpr const char* joules = "GJ/m\xC2\xB2";

// A mean, named after its intervals.
const char* meanShown(Intervals intervals) {
  // There is no default label, so a compiler that warns about switches can point out an enumerator
  // added later. The intervals without a name of their own leave the switch for the general
  // wording.
  switch (intervals) {
    case Intervals::calendarMonths:
      return "Monthly mean insolation";
    case Intervals::celestialMonths:
      return "Celestial-month mean insolation";
    case Intervals::seasons:
      return "Seasonal mean insolation";
    case Intervals::days:
      return "Mean insolation over days";
    case Intervals::between:
    case Intervals::none:
      break;
  }
  return "Mean insolation";
}

// Means and daily values are in W/m², accumulated energies in GJ/m². The pointers refer to string
// literals, so the result can be copied and kept freely.
Shown shown(const Grid& grid) {
  switch (grid.quantity()) {
    case Quantity::annual:
      return {"Annual mean insolation", watts};
    case Quantity::mean:
      return {meanShown(grid.request().intervals), watts};
    case Quantity::caloric:
      return {"Caloric summer half-year", joules};
    case Quantity::threshold:
      return {"Energy above the threshold", joules};
    case Quantity::instantaneous:
      return {"Instantaneous insolation", watts};
    case Quantity::elements:
      return {"Orbital elements", ""};
    case Quantity::daily:
      break;
  }
  return {"Daily insolation", watts};
}

// Builds on shown and adds the value axis and the note. Quantities over the year or part of it
// carry the note about the 365.25-day year; the daily insolation leaves the note empty.
Wording wording(const Grid& grid) {
  const Shown words = shown(grid);
  const std::string what = words.what;
  const std::string unit = words.unit;
  const std::string year =
      "Time means and energies along the orbit, in days of the 365.25-day year";
  switch (grid.quantity()) {
    case Quantity::caloric:
      return {what, "Energy of the caloric summer (" + unit + ")", unit, year};
    // The level is part of what is drawn, so it enters both title and axis: a threshold of 300
    // gives "Energy above 300 W/m²" and "Energy while W ≥ 300 W/m² (GJ/m²)".
    case Quantity::threshold: {
      const std::string level = significantText(grid.threshold(), 6) + " W/m\xC2\xB2";
      return {"Energy above " + level, "Energy while W \xE2\x89\xA5 " + level + " (" + unit + ")",
              unit, year};
    }
    case Quantity::annual:
    case Quantity::mean:
      return {what, what + " (" + unit + ")", unit, year};
    case Quantity::daily:
    case Quantity::instantaneous:
    case Quantity::elements:
      break;
  }
  return {what, insolationLabel, unit, ""};
}

// The order of `values` ascending.
std::vector<std::size_t> ascending(const std::vector<double>& values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  return order;
}

}  // namespace

// The counterpart in grid_plot_absent.cpp answers false; both files define the same functions, so
// a program can link only one of them.
bool picturesAvailable() noexcept {
  return true;
}

void checkPlot(const Grid& grid, const std::string& plot) {
  if (plot.empty()) return;
  // The name of a regular file (or a new one) says what it holds; a device, a FIFO or standard
  // output (/dev/stdout, whatever it is connected to) is written as it is.
  std::error_code ignored;
  // With an error code the query does not throw. A missing file, or one whose status cannot be
  // read, counts as not existing below, and so must follow the naming rule.
  const std::filesystem::file_status status = std::filesystem::status(plot, ignored);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. It is needed beside the file type because /dev/stdout redirected to a regular file would
  // report itself as regular.
  const bool stream = plot.rfind("/dev/", 0) == 0 || plot.rfind("/proc/self/fd/", 0) == 0;
  const bool named =
      !stream && (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status));
  const std::string ending = ".svg";
  // The length test comes first so that the subtraction cannot wrap below zero. It also refuses a
  // bare ".svg", which has no name before the ending.
  if (named && (plot.size() <= ending.size() ||
                plot.compare(plot.size() - ending.size(), ending.size(), ending) != 0)) {
    throw UsageError("--plot " + plot,
                     "expected a name ending in .svg: the picture is an SVG document (a device, "
                     "a FIFO or - for standard output take it as they are)");
  }
  if (grid.quantity() == Quantity::instantaneous) {
    throw UsageError("--plot",
                     "draws the daily insolation and the quantities over the year; write the "
                     "instantaneous insolation as CSV or NetCDF");
  }
  // Counted in floating point, so that multiplying epochs by curves cannot wrap around as an
  // integer product could.
  const auto epochs = static_cast<double>(grid.epochs());
  // The elements are three series over the epochs, without latitudes or columns, so they have a
  // limit of their own and skip the curve rules below.
  if (grid.elements()) {
    if (3.0 * epochs > maximumPictureValues) {
      throw UsageError("--plot",
                       "expected at most " + significantText(maximumPictureValues / 3, 6) +
                           " epochs to draw the elements, got " + significantText(epochs, 6));
    }
    return;
  }
  const std::size_t curves = grid.rows() * grid.columns();
  // A row and column pair becomes a curve only when there are several epochs: 3 latitudes by 4
  // longitudes make 12 curves and pass, 13 curves do not. With one epoch the same pairs are cells
  // of a map or points of one line, and only the total below limits them.
  if (grid.epochs() > 1 && curves > maximumCurves) {
    throw UsageError("--plot", "expected at most " + std::to_string(maximumCurves) +
                                   " curves over several epochs (latitudes x longitudes or "
                                   "dates), or one epoch for a map");
  }
  // For example, 12 curves over 100000 epochs are 1.2 million values and pass; over 200000 epochs
  // they are 2.4 million and are refused.
  if (epochs * static_cast<double>(curves) > maximumPictureValues) {
    throw UsageError("--plot", "expected a grid of at most " +
                                   significantText(maximumPictureValues, 6) + " values to draw");
  }
}

// Only a reference is kept, so the grid must outlive this object.
GridPlot::GridPlot(const Grid& grid) : grid_(grid) {}

void GridPlot::add(const GridPiece& piece) {
  // An epoch may arrive in several pieces; its time and orbit are stored with the first one only,
  // so that epochs_ and elements_ keep one entry per epoch and the same length.
  if (piece.firstOfEpoch) {
    epochs_.push_back(piece.epochKyr);
    elements_.push_back(piece.orbit);
  }
  // Pieces come row by row, and column by column within a row: appending keeps the layout
  // [epoch][latitude][column].
  insolation_.insert(insolation_.end(), piece.values[0].begin(), piece.values[0].end());
  // Restricted to the first row of the first epoch, which leaves one longitude per column. Later
  // epochs would append further sets and break the match between position and column.
  if (piece.epochIndex == 0 && piece.firstRow == 0 && grid_.quantity() == Quantity::daily) {
    const std::vector<double>& longitudes = piece.columnValues[trueLongitudeValue];
    trueLongitudes_.insert(trueLongitudes_.end(), longitudes.begin(), longitudes.end());
  }
}

// The reverse of the layout built by add. With 3 rows and 4 columns, epoch 1, row 2, column 3 lies
// at (1 * 3 + 2) * 4 + 3 = 23. Nothing checks the range, so the epoch's pieces must have been
// added.
double GridPlot::value(std::size_t epoch, std::size_t row, std::size_t column) const {
  return insolation_[(epoch * grid_.rows() + row) * grid_.columns() + column];
}

// The three panels share the epochs as their x values. Each y list gets one number per stored
// orbit, so it matches the epochs in length and order.
std::string GridPlot::elementsPicture() const {
  plot::Panels panels;
  panels.title = "Orbital elements of the Earth";
  panels.xLabel = timeLabel;
  plot::Series eccentricity{"Eccentricity", epochs_, {}};
  plot::Series obliquity{"Obliquity (\xC2\xB0)", epochs_, {}};
  plot::Series precession{"Precession parameter", epochs_, {}};
  for (const OrbitalElements& orbit : elements_) {
    eccentricity.y.push_back(orbit.eccentricity());
    obliquity.y.push_back(orbit.obliquity());
    precession.y.push_back(orbit.precessionParameter());
  }
  panels.panels = {eccentricity, obliquity, precession};
  return plot::drawPanels(panels);
}

namespace {

// How the columns are placed on the x axis of a map or a chart of one epoch: the months'
// numbers for calendar months, days of the year for dates, degrees otherwise.
struct Places {
  plot::AxisKind kind;
  std::string label;
};

// Chooses the axis that fits the numbers of placeValues. The two functions must decide alike, or
// the places would be read in the wrong unit.
Places placesOf(const Grid& grid) {
  const bool months =
      grid.quantity() == Quantity::mean && grid.request().intervals == Intervals::calendarMonths;
  const bool calendar = grid.quantity() != Quantity::mean && grid.byDate();
  if (months)
    return {plot::AxisKind::months, "Calendar month, from the true longitude of its first day"};
  if (grid.quantity() == Quantity::mean) {
    return {plot::AxisKind::numbers, "Middle of the interval of true longitude (\xC2\xB0)"};
  }
  if (calendar) return {plot::AxisKind::calendar, "Day of the 365-day year"};
  return {plot::AxisKind::numbers, "True longitude of the Sun (\xC2\xB0, 0 at the March equinox)"};
}

// Entry k is the place of column k, in the order of the request; sorting is left to the drawing
// methods.
std::vector<double> placeValues(const Grid& grid) {
  std::vector<double> places;
  if (grid.quantity() == Quantity::mean) {
    const bool months = grid.request().intervals == Intervals::calendarMonths;
    for (std::size_t column = 0; column < grid.columns(); ++column) {
      // Calendar months are numbered from 1. Other intervals lie at their middle: 90 to 180
      // degrees gives 0.5 * (90 + 180) = 135.
      places.push_back(
          months ? static_cast<double>(column + 1)
                 : 0.5 * (grid.fixedIntervals()[column].start + grid.fixedIntervals()[column].end));
    }
  } else if (grid.byDate()) {
    for (const CalendarDate& date : grid.request().dates)
      places.push_back(static_cast<double>(dayOfYear(date)));
  } else {
    places = grid.request().longitudes;
  }
  return places;
}

}  // namespace

// Called by svg for one epoch with several rows and columns, hence the fixed epoch 0. Requests may
// list latitudes and columns in any order, so both axes are sorted before drawing.
std::string GridPlot::mapPicture(const std::vector<double>& places) const {
  const Wording words = wording(grid_);
  const Places axis = placesOf(grid_);
  plot::MapChart map;
  map.title = words.what + " at " + significantText(epochs_[0], 6) + " kyr";
  map.yLabel = "Latitude (\xC2\xB0)";
  map.scaleLabel = words.unit;
  map.xLabel = axis.label;
  map.xKind = axis.kind;
  const std::vector<double>& latitudes = grid_.request().latitudes;
  const std::vector<std::size_t> columnOrder = ascending(places);
  for (const std::size_t column : columnOrder)
    map.x.push_back(places[column]);
  // The values go in row by row, each row in the same column order as map.x; a different order
  // here would put values in the wrong cells. Latitudes {65, -65} give the row order {1, 0}, so
  // the values of -65 come first.
  for (const std::size_t row : ascending(latitudes)) {
    map.y.push_back(latitudes[row]);
    for (const std::size_t column : columnOrder)
      map.values.push_back(value(0, row, column));
  }
  return plot::drawMap(map);
}

// Makes one series for each latitude and column pair, with the stored epochs as x.
std::string GridPlot::curvesPicture() const {
  const Wording words = wording(grid_);
  const std::vector<double>& latitudes = grid_.request().latitudes;
  const std::size_t rows = grid_.rows();
  const std::size_t columns = grid_.columns();
  plot::LineChart chart;
  chart.yLabel = words.axis;
  chart.note = words.note;
  chart.xLabel = timeLabel;
  // For one value per latitude (the annual mean, the caloric half-years, the threshold energy)
  // the curves need no column in their names. The legend names what varies between the curves;
  // the title what they share.
  const bool oneColumn = grid_.quantity() != Quantity::daily && grid_.quantity() != Quantity::mean;
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      // Two latitudes and two months give names such as "65°N, June". With several latitudes and
      // one column, or a quantity without columns, the latitude is enough; otherwise the column
      // names the curve.
      std::string name = rows > 1 && columns > 1
                             ? latitudeName(latitudes[row]) + ", " + columnName(grid_, column)
                         : rows > 1 || oneColumn ? latitudeName(latitudes[row])
                                                 : columnName(grid_, column);
      plot::Series series{name, epochs_, {}};
      // One curve's points lie a whole epoch apart in the stored values, so they are picked out
      // one at a time, in the order of epochs_.
      for (std::size_t epoch = 0; epoch < epochs_.size(); ++epoch)
        series.y.push_back(value(epoch, row, column));
      chart.series.push_back(series);
    }
  }
  const std::string where = latitudeName(latitudes[0]);
  // The cases go from the most shared to the least: monthly means for one latitude and several
  // months read "Monthly mean insolation at 65°N", while several latitudes and several columns
  // leave the quantity alone.
  chart.title = oneColumn ? (rows == 1 ? words.what + " at " + where : words.what)
                : rows == 1 && columns == 1
                    ? words.what + " at " + where + ", " + columnPhrase(grid_, 0)
                : rows == 1    ? words.what + " at " + where
                : columns == 1 ? words.what + ", " + columnPhrase(grid_, 0)
                               : words.what;
  return plot::drawLineChart(chart);
}

std::string GridPlot::oneEpochPicture(const std::vector<double>& places) const {
  const Wording words = wording(grid_);
  const std::vector<double>& latitudes = grid_.request().latitudes;
  const bool oneColumn = grid_.quantity() != Quantity::daily && grid_.quantity() != Quantity::mean;
  plot::LineChart chart;
  chart.yLabel = words.axis;
  chart.note = words.note;
  const std::string epoch = significantText(epochs_[0], 6) + " kyr";
  plot::Series series{"insolation", {}, {}};
  // Since svg sends grids with several rows and several columns to mapPicture, several rows here
  // mean a single column, and column 0 holds all the values.
  if (grid_.rows() > 1) {
    chart.xLabel = "Latitude (\xC2\xB0)";
    chart.title = words.what + " at " + epoch + (oneColumn ? "" : ", " + columnPhrase(grid_, 0));
    for (const std::size_t row : ascending(latitudes)) {
      series.x.push_back(latitudes[row]);
      series.y.push_back(value(0, row, 0));
    }
  } else {
    const Places axis = placesOf(grid_);
    chart.title = words.what + " at " + epoch + ", " + latitudeName(latitudes[0]);
    chart.xLabel = axis.label;
    chart.xKind = axis.kind;
    // The daily insolation of longitudes lies at its true longitudes; dates and intervals at
    // their places.
    const std::vector<double>& at =
        grid_.quantity() == Quantity::daily && !grid_.byDate() ? trueLongitudes_ : places;
    // Sorting the positions lets the line run from left to right. The same index picks x and y, so
    // each value stays with its own place.
    for (const std::size_t column : ascending(at)) {
      series.x.push_back(at[column]);
      series.y.push_back(value(0, 0, column));
    }
  }
  chart.series.push_back(series);
  return plot::drawLineChart(chart);
}

// Needs at least one epoch added, since the pictures of one epoch read epochs_[0] for their title.
// The elements are handled first, before any places are worked out. After that, one epoch with two
// varying axes becomes a map, several epochs become curves over time, and the rest is a single
// line.
std::string GridPlot::svg() const {
  if (grid_.elements()) return elementsPicture();
  const std::vector<double> places = placeValues(grid_);
  if (epochs_.size() == 1 && grid_.rows() > 1 && grid_.columns() > 1) return mapPicture(places);
  if (epochs_.size() > 1) return curvesPicture();
  return oneEpochPicture(places);
}

}  // namespace insol::grid

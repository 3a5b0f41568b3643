/*
 * Checks whether a grid can be drawn, gathers its values piece by piece and turns them into one
 * SVG document. The request is tested first with checkPlot; pieces then go to GridPlot::add in
 * output order, and svg reads what they left. The quantity, the number of epochs and the numbers
 * of latitudes and columns decide between stacked panels, a map and a line chart. The helpers
 * before checkPlot supply the words for titles, legends and axes. For anything but the orbital
 * elements, svg reads the first epoch, so at least one piece must have been added.
 */
#include "grid/grid_plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "plot/charts.hpp"

namespace insol::grid {
namespace {

constexpr const char* timeLabel = "Time (thousands of years, negative in the past)";
// The bytes C2 B2 are the UTF-8 form of the superscript two. A hexadecimal escape takes in every
// hex digit that follows it, so the next character in such a literal must not be 0-9 or A-F.
constexpr const char* insolationLabel = "Daily insolation (W/m\xC2\xB2)";

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string latitudeName(double latitude) {
  // The equator gets no letter, and negative zero also compares equal here. Elsewhere the sign
  // becomes the letter: -23.5 gives 23.5 with "S".
  if (latitude == 0.0) return "0\xC2\xB0";
  return shortNumber(std::abs(latitude)) + "\xC2\xB0" + (latitude > 0 ? "N" : "S");
}

std::string dateName(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d", date.month, date.day);
  return text;
}

const char* const monthFullNames[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

// The legend's name of column `column`: what varies between the curves.
std::string columnName(const GridRequest& request, std::size_t column) {
  if (request.quantity == Quantity::mean) {
    // Calendar months need no label from the request: the remainder keeps the index within the
    // twelve names, so column 0 is January and column 13 would be February. Other intervals bring
    // their own label, which requires an entry in fixedIntervals for the column.
    return request.intervals == Intervals::calendarMonths
               ? monthFullNames[column % 12]
               : request.fixedIntervals[column].label + "\xC2\xB0";
  }
  return request.byDate() ? dateName(request.dates[column])
                          : "TLS " + shortNumber(request.longitudes[column]) + "\xC2\xB0";
}

// Column `column` in a title.
std::string columnPhrase(const GridRequest& request, std::size_t column) {
  // Makes the same choice as columnName, but with a preposition where the title needs one: "in
  // June", "on 06-21" or "over ... of true longitude".
  if (request.quantity == Quantity::mean) {
    return request.intervals == Intervals::calendarMonths
               ? std::string("in ") + monthFullNames[column % 12]
               : "over " + request.fixedIntervals[column].label + "\xC2\xB0 of true longitude";
  }
  return request.byDate()
             ? "on " + dateName(request.dates[column])
             : "true longitude " + shortNumber(request.longitudes[column]) + "\xC2\xB0";
}

// What the picture shows, and its unit.
struct Wording {
  std::string what;  // "Daily insolation", in titles
  std::string axis;  // "Daily insolation (W/m2)", on the value axis
  std::string unit;  // "W/m2", on the colour scale
  std::string note;  // under the chart
};

// Picks the texts by quantity. Energies are in GJ per square metre and means in W per square
// metre, so the axis and the colour scale take their unit from the same place.
Wording wording(const GridRequest& request) {
  const std::string watts = "W/m\xC2\xB2";
  const std::string joules = "GJ/m\xC2\xB2";
  const std::string year =
      "Time means and energies along the orbit, in days of the 365.25-day year";
  switch (request.quantity) {
    case Quantity::annual:
      return {"Annual mean insolation", "Annual mean insolation (" + watts + ")", watts, year};
    case Quantity::mean: {
      const char* what = request.intervals == Intervals::calendarMonths ? "Monthly mean insolation"
                         : request.intervals == Intervals::celestialMonths
                             ? "Celestial-month mean insolation"
                         : request.intervals == Intervals::seasons ? "Seasonal mean insolation"
                                                                   : "Mean insolation";
      return {what, std::string(what) + " (" + watts + ")", watts, year};
    }
    case Quantity::caloric:
      return {"Caloric summer half-year", "Energy of the caloric summer (" + joules + ")", joules,
              year};
    case Quantity::threshold: {
      const std::string level = shortNumber(request.threshold) + " " + watts;
      return {"Energy above " + level, "Energy while W \xE2\x89\xA5 " + level + " (" + joules + ")",
              joules, year};
    }
    // Both leave the switch for the return after it. checkPlot refuses instantaneous values, so on
    // a checked request only the daily insolation gets there, with an empty note.
    case Quantity::daily:
    case Quantity::instantaneous:
      break;
  }
  return {"Daily insolation", insolationLabel, watts, ""};
}

// The order of `values` ascending.
std::vector<std::size_t> ascending(const std::vector<double>& values) {
  // Sorts positions rather than values, so that one order can be applied to the coordinates and to
  // the grid values that belong to them. For 30, 10, 20 the result is 1, 2, 0. Equal values keep
  // their given order.
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  return order;
}

}  // namespace

void checkPlot(const GridRequest& request) {
  // An empty name means that no picture was asked for, so none of the limits apply.
  if (request.plot.empty()) return;
  const std::string ending = ".svg";
  // The length test comes first because the subtraction after it is unsigned and would wrap on a
  // shorter name. It also refuses a bare ".svg". The comparison is case-sensitive: "map.svg"
  // passes, "map.SVG" does not.
  if (request.plot.size() <= ending.size() ||
      request.plot.compare(request.plot.size() - ending.size(), ending.size(), ending) != 0) {
    throw UsageError("--plot " + request.plot,
                     "expected a name ending in .svg: the picture is an SVG document");
  }
  if (request.quantity == Quantity::instantaneous) {
    throw UsageError("--plot",
                     "draws the daily insolation and the quantities over the year; write the "
                     "instantaneous insolation as CSV or NetCDF");
  }
  // Counted as a double so that the products below cannot wrap around as integers before they are
  // compared with the limit.
  const double epochs = static_cast<double>(request.epochs.count);
  if (request.elements) {
    // Three curves share the epochs: 666666 epochs make 1999998 values and pass, 666667 make
    // 2000001 and are refused. Latitudes and columns play no part in this picture, hence the early
    // return.
    if (3.0 * epochs > maximumPictureValues) {
      throw UsageError("--plot", "expected at most " + shortNumber(maximumPictureValues / 3) +
                                     " epochs to draw the elements, got " + shortNumber(epochs));
    }
    return;
  }
  const std::size_t curves = request.latitudes.size() * request.columns();
  // The limit on curves holds only over several epochs: 3 latitudes with 4 dates make 12 and pass,
  // with 5 dates 15 and fail. A single epoch is bounded by the number of values alone.
  if (request.epochs.count > 1 && curves > maximumCurves) {
    throw UsageError("--plot", "expected at most " + std::to_string(maximumCurves) +
                                   " curves over several epochs (latitudes x longitudes or "
                                   "dates), or one epoch for a map");
  }
  if (epochs * static_cast<double>(curves) > maximumPictureValues) {
    throw UsageError("--plot", "expected a grid of at most " + shortNumber(maximumPictureValues) +
                                   " values to draw");
  }
}

// Keeps a reference, not a copy: the request must outlive this object and stay unchanged until svg
// has run.
GridPlot::GridPlot(const GridRequest& request) : request_(request) {}

void GridPlot::add(const GridPiece& piece) {
  // An epoch may arrive in several pieces. Recording it only at its first keeps epochs_ and
  // elements_ the same length, one entry per epoch.
  if (piece.firstOfEpoch) {
    epochs_.push_back(static_cast<double>(piece.epochKyr));
    elements_.push_back(piece.orbit);
  }
  // Pieces come row by row, and column by column within a row: appending keeps the layout
  // [epoch][latitude][column].
  insolation_.insert(insolation_.end(), piece.values[0].begin(), piece.values[0].end());
  // Taken once, from the piece that opens the first epoch, because later rows and epochs would
  // append the columns again. Only the one-row chart of daily insolation by longitude reads them.
  if (piece.epochIndex == 0 && piece.firstRow == 0 && request_.quantity == Quantity::daily) {
    const std::vector<double>& longitudes = piece.columnValues[trueLongitudeValue];
    trueLongitudes_.insert(trueLongitudes_.end(), longitudes.begin(), longitudes.end());
  }
}

std::string GridPlot::svg() const {
  const GridRequest& r = request_;
  if (r.elements) {
    plot::Panels panels;
    panels.title = "Orbital elements of the Earth";
    panels.xLabel = timeLabel;
    plot::Series eccentricity{"Eccentricity", epochs_, {}};
    plot::Series obliquity{"Obliquity (\xC2\xB0)", epochs_, {}};
    plot::Series precession{"Precession parameter", epochs_, {}};
    // The three curves share epochs_ as their x values, so each must receive exactly one y value
    // per epoch.
    for (const OrbitalElements& orbit : elements_) {
      eccentricity.y.push_back(orbit.eccentricity);
      obliquity.y.push_back(orbit.obliquity);
      precession.y.push_back(orbit.precessionParameter);
    }
    panels.panels = {eccentricity, obliquity, precession};
    return plot::drawPanels(panels);
  }

  const std::size_t rows = r.latitudes.size();
  const std::size_t columns = r.columns();
  // Inverts the order in which add appended the values. With 3 rows and 4 columns, epoch 1, row 2,
  // column 1 is at (1 * 3 + 2) * 4 + 1 = 21.
  auto value = [&](std::size_t epoch, std::size_t row, std::size_t column) {
    return insolation_[(epoch * rows + row) * columns + column];
  };

  const Wording words = wording(r);
  // The columns' places on the x axis of a map or a chart of one epoch: the months' numbers for
  // calendar months, days of the year for dates, degrees otherwise.
  const bool monthAxis = r.quantity == Quantity::mean && r.intervals == Intervals::calendarMonths;
  const bool calendarAxis = r.quantity != Quantity::mean && r.byDate();
  const plot::AxisKind placeKind = monthAxis      ? plot::AxisKind::months
                                   : calendarAxis ? plot::AxisKind::calendar
                                                  : plot::AxisKind::numbers;
  std::vector<double> places;
  if (r.quantity == Quantity::mean) {
    // Calendar months are placed at 1 to 12, other intervals at their midpoint: one from 0 to 90
    // degrees lies at 45.
    for (std::size_t column = 0; column < columns; ++column) {
      places.push_back(monthAxis
                           ? static_cast<double>(column + 1)
                           : 0.5 * (r.fixedIntervals[column].start + r.fixedIntervals[column].end));
    }
  } else if (r.byDate()) {
    for (const CalendarDate& date : r.dates)
      places.push_back(static_cast<double>(dayOfYear(date)));
  } else {
    places = r.longitudes;
  }
  const std::string placeLabel =
      monthAxis                      ? "Calendar month, from the true longitude of its first day"
      : r.quantity == Quantity::mean ? "Middle of the interval of true longitude (\xC2\xB0)"
      : calendarAxis                 ? "Day of the 365-day year"
                     : "True longitude of the Sun (\xC2\xB0, 0 at the March equinox)";

  // A map needs both directions to vary. Past this branch, a single epoch has at most one row or
  // one column.
  if (epochs_.size() == 1 && rows > 1 && columns > 1) {
    plot::MapChart map;
    map.title = words.what + " at " + shortNumber(epochs_[0]) + " kyr";
    map.yLabel = "Latitude (\xC2\xB0)";
    map.scaleLabel = words.unit;
    map.xLabel = placeLabel;
    map.xKind = placeKind;
    // The request may list latitudes and columns in any order, while the map gets ascending axes.
    // The values are read through the same two orders, row by row, so that each cell stays with
    // its coordinates.
    const std::vector<std::size_t> rowOrder = ascending(r.latitudes);
    const std::vector<std::size_t> columnOrder = ascending(places);
    for (const std::size_t column : columnOrder)
      map.x.push_back(places[column]);
    for (const std::size_t row : rowOrder) {
      map.y.push_back(r.latitudes[row]);
      for (const std::size_t column : columnOrder)
        map.values.push_back(value(0, row, column));
    }
    return plot::drawMap(map);
  }

  plot::LineChart chart;
  chart.yLabel = words.axis;
  chart.note = words.note;
  // For one value per latitude (the annual mean, the caloric half-years, the threshold energy)
  // the curves need no column in their names.
  const bool oneColumn = r.quantity != Quantity::daily && r.quantity != Quantity::mean;
  if (epochs_.size() > 1) {
    chart.xLabel = timeLabel;
    // The legend names what varies between the curves; the title what they share.
    for (std::size_t row = 0; row < rows; ++row) {
      for (std::size_t column = 0; column < columns; ++column) {
        // With both varying, a name reads like "65°N, 06-21"; with one varying, only that part is
        // given. A lone curve takes its column's name, or its latitude when the quantity has one
        // value per latitude.
        std::string name = rows > 1 && columns > 1
                               ? latitudeName(r.latitudes[row]) + ", " + columnName(r, column)
                           : rows > 1 || oneColumn ? latitudeName(r.latitudes[row])
                                                   : columnName(r, column);
        plot::Series series{name, epochs_, {}};
        for (std::size_t epoch = 0; epoch < epochs_.size(); ++epoch) {
          series.y.push_back(value(epoch, row, column));
        }
        chart.series.push_back(series);
      }
    }
    const std::string where = latitudeName(r.latitudes[0]);
    // Examples for daily insolation: one latitude and one date give "Daily insolation at 65°N, on
    // 06-21"; several dates drop the date, several latitudes drop the latitude, and with both
    // varying only the quantity remains.
    chart.title = oneColumn ? (rows == 1 ? words.what + " at " + where : words.what)
                  : rows == 1 && columns == 1
                      ? words.what + " at " + where + ", " + columnPhrase(r, 0)
                  : rows == 1    ? words.what + " at " + where
                  : columns == 1 ? words.what + ", " + columnPhrase(r, 0)
                                 : words.what;
    return plot::drawLineChart(chart);
  }

  const std::string epoch = shortNumber(epochs_[0]) + " kyr";
  plot::Series series{"insolation", {}, {}};
  if (rows > 1) {
    chart.xLabel = "Latitude (\xC2\xB0)";
    chart.title = words.what + " at " + epoch + (oneColumn ? "" : ", " + columnPhrase(r, 0));
    // Sorted so that the line runs from south to north and does not double back. Only column 0 is
    // read, since several columns with several rows have already gone to the map.
    for (const std::size_t row : ascending(r.latitudes)) {
      series.x.push_back(r.latitudes[row]);
      series.y.push_back(value(0, row, 0));
    }
  } else {
    chart.title = words.what + " at " + epoch + ", " + latitudeName(r.latitudes[0]);
    chart.xLabel = placeLabel;
    chart.xKind = placeKind;
    // The daily insolation of longitudes lies at its true longitudes; dates and intervals at
    // their places.
    const std::vector<double>& at =
        r.quantity == Quantity::daily && !r.byDate() ? trueLongitudes_ : places;
    // Each position in this list is also used as a column number, so the list must not be longer
    // than the row of values. Sorting keeps the line running left to right even when the request
    // lists its dates or longitudes out of order.
    for (const std::size_t column : ascending(at)) {
      series.x.push_back(at[column]);
      series.y.push_back(value(0, 0, column));
    }
  }
  chart.series.push_back(series);
  return plot::drawLineChart(chart);
}

}  // namespace insol::grid

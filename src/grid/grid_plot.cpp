#include "grid/grid_plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "plot/charts.hpp"

namespace insol::grid {
namespace {

constexpr const char* timeLabel = "Time (thousands of years, negative in the past)";
constexpr const char* insolationLabel = "Daily insolation (W/m\xC2\xB2)";

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string latitudeName(double latitude) {
  if (latitude == 0.0) return "0\xC2\xB0";
  return shortNumber(std::abs(latitude)) + "\xC2\xB0" + (latitude > 0 ? "N" : "S");
}

std::string dateName(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d", date.month, date.day);
  return text;
}

std::string columnName(const GridRequest& request, std::size_t column) {
  return request.byDate() ? dateName(request.dates[column])
                          : "TLS " + shortNumber(request.longitudes[column]) + "\xC2\xB0";
}

std::string columnPhrase(const GridRequest& request, std::size_t column) {
  return request.byDate()
             ? "on " + dateName(request.dates[column])
             : "true longitude " + shortNumber(request.longitudes[column]) + "\xC2\xB0";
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

void checkPlot(const GridRequest& request) {
  if (request.plot.empty()) return;
  const std::string ending = ".svg";
  if (request.plot.size() <= ending.size() ||
      request.plot.compare(request.plot.size() - ending.size(), ending.size(), ending) != 0) {
    throw UsageError("--plot " + request.plot,
                     "expected a name ending in .svg: the picture is an SVG document");
  }
  const double epochs = static_cast<double>(request.epochs.count);
  if (request.elements) {
    if (3.0 * epochs > maximumPictureValues) {
      throw UsageError("--plot", "expected at most " + shortNumber(maximumPictureValues / 3) +
                                     " epochs to draw the elements, got " + shortNumber(epochs));
    }
    return;
  }
  const std::size_t curves = request.latitudes.size() * request.columns();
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

GridPlot::GridPlot(const GridRequest& request) : request_(request) {}

void GridPlot::add(const GridPiece& piece) {
  if (piece.firstOfEpoch) {
    epochs_.push_back(static_cast<double>(piece.epochKyr));
    elements_.push_back(piece.orbit);
  }
  // Pieces come row by row, and column by column within a row: appending keeps the layout
  // [epoch][latitude][column].
  insolation_.insert(insolation_.end(), piece.insolation.begin(), piece.insolation.end());
  if (piece.epochIndex == 0 && piece.firstRow == 0) {
    trueLongitudes_.insert(trueLongitudes_.end(), piece.trueLongitudes.begin(),
                           piece.trueLongitudes.end());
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
  auto value = [&](std::size_t epoch, std::size_t row, std::size_t column) {
    return insolation_[(epoch * rows + row) * columns + column];
  };

  if (epochs_.size() == 1 && rows > 1 && columns > 1) {
    plot::MapChart map;
    map.title = "Daily insolation at " + shortNumber(epochs_[0]) + " kyr";
    map.yLabel = "Latitude (\xC2\xB0)";
    map.scaleLabel = "W/m\xC2\xB2";
    const std::vector<std::size_t> rowOrder = ascending(r.latitudes);
    std::vector<std::size_t> columnOrder(columns);
    std::iota(columnOrder.begin(), columnOrder.end(), std::size_t{0});
    if (r.byDate()) {
      map.xKind = plot::AxisKind::calendar;
      map.xLabel = "Day of the 365-day year";
      std::vector<double> days;
      for (const CalendarDate& date : r.dates)
        days.push_back(static_cast<double>(dayOfYear(date)));
      columnOrder = ascending(days);
      for (const std::size_t column : columnOrder)
        map.x.push_back(days[column]);
    } else {
      map.xLabel = "True longitude of the Sun (\xC2\xB0, 0 at the March equinox)";
      columnOrder = ascending(r.longitudes);
      for (const std::size_t column : columnOrder)
        map.x.push_back(r.longitudes[column]);
    }
    for (const std::size_t row : rowOrder) {
      map.y.push_back(r.latitudes[row]);
      for (const std::size_t column : columnOrder)
        map.values.push_back(value(0, row, column));
    }
    return plot::drawMap(map);
  }

  plot::LineChart chart;
  chart.yLabel = insolationLabel;
  if (epochs_.size() > 1) {
    chart.xLabel = timeLabel;
    // The legend names what varies between the curves; the title what they share.
    for (std::size_t row = 0; row < rows; ++row) {
      for (std::size_t column = 0; column < columns; ++column) {
        std::string name = rows > 1 && columns > 1
                               ? latitudeName(r.latitudes[row]) + ", " + columnName(r, column)
                           : rows > 1 ? latitudeName(r.latitudes[row])
                                      : columnName(r, column);
        plot::Series series{name, epochs_, {}};
        for (std::size_t epoch = 0; epoch < epochs_.size(); ++epoch) {
          series.y.push_back(value(epoch, row, column));
        }
        chart.series.push_back(series);
      }
    }
    chart.title =
        rows == 1 && columns == 1
            ? "Daily insolation at " + latitudeName(r.latitudes[0]) + ", " + columnPhrase(r, 0)
        : rows == 1    ? "Daily insolation at " + latitudeName(r.latitudes[0])
        : columns == 1 ? "Daily insolation, " + columnPhrase(r, 0)
                       : "Daily insolation";
    return plot::drawLineChart(chart);
  }

  const std::string epoch = shortNumber(epochs_[0]) + " kyr";
  if (rows > 1) {
    chart.xLabel = "Latitude (\xC2\xB0)";
    chart.title = "Daily insolation at " + epoch + ", " + columnPhrase(r, 0);
    plot::Series series{"insolation", {}, {}};
    for (const std::size_t row : ascending(r.latitudes)) {
      series.x.push_back(r.latitudes[row]);
      series.y.push_back(value(0, row, 0));
    }
    chart.series.push_back(series);
  } else {
    chart.title = "Daily insolation at " + epoch + ", " + latitudeName(r.latitudes[0]);
    plot::Series series{"insolation", {}, {}};
    if (r.byDate()) {
      chart.xKind = plot::AxisKind::calendar;
      chart.xLabel = "Day of the 365-day year";
      std::vector<double> days;
      for (const CalendarDate& date : r.dates)
        days.push_back(static_cast<double>(dayOfYear(date)));
      for (const std::size_t column : ascending(days)) {
        series.x.push_back(days[column]);
        series.y.push_back(value(0, 0, column));
      }
    } else {
      chart.xLabel = "True longitude of the Sun (\xC2\xB0)";
      for (const std::size_t column : ascending(trueLongitudes_)) {
        series.x.push_back(trueLongitudes_[column]);
        series.y.push_back(value(0, 0, column));
      }
    }
    chart.series.push_back(series);
  }
  return plot::drawLineChart(chart);
}

}  // namespace insol::grid

// The insolation explorer's bindings: the library's core and kernel, compiled to WebAssembly,
// called by the page (web/app.js) through C functions over arrays of doubles in the module's
// memory. The page reads its fields' text into numbers; everything else is the library's: each
// view's request is checked as a Grid (insol_check_view), with the rules and the reasons of every
// front end, dates are read by the library's reader, and the values are computePoints calls. Each
// function returns 0, or -1 with the reason in insol_last_error(), its fields named as the page
// labels them; nothing throws across the boundary.
//
// The orbit comes from the series of the coefficient file embedded in the module (data/INSOL.IN
// as /INSOL.IN), or from fixed elements for teaching. Epochs are thousands of years, negative in
// the past; angles and latitudes degrees; insolation W/m^2, day length hours, energies GJ/m^2.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "insol/insol.hpp"

namespace {

// The module runs one page's calls in turn, on one thread.
insol::OrbitSource& source() {
  static insol::OrbitSource current;
  return current;
}

std::string& lastError() {
  static std::string text;
  return text;
}

// The fields of a request as the page labels them; the others (which the page does not offer)
// keep their C++ names.
constexpr std::pair<insol::RequestField, const char*> pageLabels[] = {
    {insol::RequestField::quantity, "View"},
    {insol::RequestField::epochs, "Epochs"},
    {insol::RequestField::latitudes, "Latitude"},
    {insol::RequestField::longitudes, "True longitude"},
    {insol::RequestField::dates, "Date"},
    {insol::RequestField::orbit, "Orbit"},
    {insol::RequestField::solarConstant, "Solar constant"},
};

std::string pageSpelling(insol::RequestField field, std::string_view value) {
  std::string text = insol::fieldName(field);
  for (const auto& [known, label] : pageLabels) {
    if (known == field) text = label;
  }
  if (!value.empty()) text.append(" ").append(value);
  return text;
}

template <class Work>
int guarded(Work&& work) {
  try {
    work();
    return 0;
  } catch (const insol::RequestError& error) {
    lastError() = error.message(pageSpelling);
  } catch (const std::exception& error) {
    lastError() = error.what();
  } catch (...) {
    lastError() = "unknown failure";
  }
  return -1;
}

// The points of one call: the page's orbit and solar constant, the request's rules (finite
// numbers, latitudes within the poles, dates of the calendar, epochs within the series, a positive
// solar constant), on the module's one thread.
insol::PointOptions pointOptions(double solarConstant = insol::defaultSolarConstant) {
  insol::PointOptions options;
  options.orbit = source();
  options.solarConstant = solarConstant;
  options.threads = 1;
  return options;
}

// Values computed output by output, written point by point: out[width * i + k].
void interleave(const std::vector<std::vector<double>>& outputs, std::size_t count, double* out) {
  const std::size_t width = outputs.size();
  for (std::size_t k = 0; k < width; ++k) {
    for (std::size_t i = 0; i < count; ++i)
      out[width * i + k] = outputs[k][i];
  }
}

std::size_t countOf(int count) {
  if (count < 0) throw insol::Error("expected a count of points of 0 or more");
  return static_cast<std::size_t>(count);
}

std::vector<double> valuesOf(int count, const double* values) {
  return count > 0 ? std::vector<double>(values, values + countOf(count)) : std::vector<double>{};
}

// A month or a day given as a double: a whole number of two digits, or 0, which no calendar
// holds (and the request refuses), for any other.
std::int32_t dateNumber(double value) {
  return value >= 1 && value <= 99 && value == std::floor(value) ? static_cast<std::int32_t>(value)
                                                                 : 0;
}

// The CSV columns of the view last checked.
std::string& viewColumns() {
  static std::string columns;
  return columns;
}

// The request of a view over the epochs `first` to `last`: the ends are checked first, so that
// the axis is built only within the orbit's range (an end beyond it is named as typed).
insol::Request viewRequest(const char* quantity, std::vector<double> latitudes,
                           std::vector<double> longitudes, std::vector<insol::CalendarDate> dates,
                           double first, double last, double solarConstant) {
  insol::Request request;
  const auto named = insol::quantityNamed(quantity == nullptr ? "" : quantity);
  if (!named) {
    throw insol::RequestError(insol::RequestField::quantity,
                              "expected one of " + insol::choicesText(insol::quantityNames()));
  }
  request.quantity = *named;
  request.latitudes = std::move(latitudes);
  request.longitudes = std::move(longitudes);
  request.dates = std::move(dates);
  request.orbit = source();
  request.solarConstant = solarConstant;
  request.epochs = {insol::Epoch::fromKyr(first)};
  if (last != first) request.epochs.push_back(insol::Epoch::fromKyr(last));
  (void)insol::Grid(request);
  // A fixed orbit holds at any epoch: the axis is bounded as every axis is, before it is built.
  const double steps = std::floor(last - first);
  if (!(steps < static_cast<double>(insol::maximumAxisValues))) {
    throw insol::RequestError(insol::RequestField::epochs,
                              "expected at most " + std::to_string(insol::maximumAxisValues) +
                                  " values from the first epoch to the last");
  }
  request.epochs.clear();
  for (double step = 0; step <= steps; ++step)
    request.epochs.push_back(insol::Epoch::fromKyr(first + step));
  return request;
}

}  // namespace

extern "C" {

const char* insol_last_error() {
  return lastError().c_str();
}

int insol_use_series() {
  return guarded([] { source() = insol::OrbitSource(insol::loadCoefficientFile("/INSOL.IN")); });
}

int insol_use_fixed(double eccentricity, double obliquity, double perihelion) {
  return guarded([&] {
    source() = insol::OrbitSource(insol::OrbitalElements(insol::Eccentricity(eccentricity),
                                                         insol::Obliquity(obliquity),
                                                         insol::PerihelionLongitude(perihelion)));
  });
}

// Checks the request of a view: the quantity by its library name ("daily", "annual",
// "elements"), its latitudes, its true longitudes or its dates (month and day, two numbers each),
// the epochs from `first` to `last` kyr by whole steps, and the solar constant. Keeps its CSV
// columns for insol_csv_columns().
int insol_check_view(const char* quantity, int latitudes, const double* latitude, int longitudes,
                     const double* longitude, int dates, const double* monthDay, double first,
                     double last, double solarConstant) {
  return guarded([&] {
    std::vector<insol::CalendarDate> days;
    for (std::size_t i = 0; i < countOf(dates); ++i)
      days.push_back({dateNumber(monthDay[2 * i]), dateNumber(monthDay[2 * i + 1])});
    viewColumns() = insol::csvColumns(insol::Grid(
        viewRequest(quantity, valuesOf(latitudes, latitude), valuesOf(longitudes, longitude),
                    std::move(days), first, last, solarConstant)));
  });
}

// The CSV columns of the view last checked, as insol-grid names them.
const char* insol_csv_columns() {
  return viewColumns().c_str();
}

// Reads a date written MM-DD into out[0] (the month) and out[1] (the day).
int insol_read_date(const char* text, double* out) {
  return guarded([&] {
    const insol::CalendarDate date =
        insol::readDateText(text == nullptr ? "" : text, insol::RequestField::dates);
    out[0] = date.month;
    out[1] = date.day;
  });
}

// out[4 i ...]: eccentricity, longitude of perihelion, precession parameter, obliquity.
int insol_elements(int count, const double* kyr, double* out) {
  return guarded([&] {
    const std::size_t n = countOf(count);
    std::vector<std::vector<double>> elements(4, std::vector<double>(n));
    insol::computePoints(
        insol::PointQuantity::elements, pointOptions(), n, {kyr},
        {elements[0].data(), elements[1].data(), elements[2].data(), elements[3].data()});
    interleave(elements, n, out);
  });
}

// out[i]: the insolation, out[count + i]: the day length, at latitude[i], true longitude[i],
// epoch kyr[i].
int insol_daily(int count, const double* latitude, const double* longitude, const double* kyr,
                double solarConstant, double* out) {
  return guarded([&] {
    const std::size_t n = countOf(count);
    insol::computePoints(insol::PointQuantity::daily, pointOptions(solarConstant), n,
                         {latitude, longitude, kyr}, {out, out + n});
  });
}

// out[i]: the true longitude of month[i]-day[i] of the 365-day calendar at epoch kyr[i].
int insol_date_longitude(int count, const double* month, const double* day, const double* kyr,
                         double* out) {
  return guarded([&] {
    insol::computePoints(insol::PointQuantity::trueLongitude, pointOptions(), countOf(count),
                         {month, day, kyr}, {out});
  });
}

// out[row * longitudes + column]: the insolation at latitude[row] and longitude[column] for the
// orbit of one epoch.
int insol_map(double kyr, int latitudes, const double* latitude, int longitudes,
              const double* longitude, double solarConstant, double* out) {
  return guarded([&] {
    const std::vector<std::size_t> shape{countOf(latitudes), countOf(longitudes)};
    std::vector<double> dayLength(shape[0] * shape[1]);
    const auto columns = static_cast<std::ptrdiff_t>(shape[1]);
    insol::computePoints(insol::PointQuantity::daily, pointOptions(solarConstant), shape,
                         {{latitude, {1, 0}}, {longitude, {0, 1}}, {&kyr, {0, 0}}},
                         {{out, {columns, 1}}, {dayLength.data(), {columns, 1}}});
  });
}

// out[14 i ...]: the annual mean (W/m^2), the caloric summer half-year (GJ/m^2) and the twelve
// calendar months' means (W/m^2) at one latitude, epoch kyr[i].
int insol_year(double latitude, int count, const double* kyr, double solarConstant, double* out) {
  return guarded([&] {
    const std::size_t n = countOf(count);
    const insol::PointOptions options = pointOptions(solarConstant);
    const std::vector<double> latitudes(n, latitude);
    std::vector<double> annual(n), summer(n), winter(n), threshold(n);
    std::vector<double> months(12 * n), days(12 * n), starts(12 * n), ends(12 * n);
    insol::computePoints(insol::PointQuantity::annual, options, n, {latitudes.data(), kyr},
                         {annual.data()});
    insol::computePoints(insol::PointQuantity::caloric, options, n, {latitudes.data(), kyr},
                         {summer.data(), winter.data(), threshold.data()});
    insol::computePoints(insol::PointQuantity::calendarMonths, options, n, {latitudes.data(), kyr},
                         {months.data(), days.data(), starts.data(), ends.data()});
    for (std::size_t i = 0; i < n; ++i) {
      out[14 * i] = annual[i];
      out[14 * i + 1] = summer[i];
      for (std::size_t m = 0; m < 12; ++m)
        out[14 * i + 2 + m] = months[12 * i + m];
    }
  });
}

}  // extern "C"

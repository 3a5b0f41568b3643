// The insolation explorer's bindings: the library's core, compiled to WebAssembly, called by the
// page (web/app.js) through C functions over arrays of doubles in the module's memory. Each
// computation is made of the library's computePoints calls, whose rules are every front end's
// (the page reads its fields' text and keeps its epochs within the series before it builds their
// arrays). Each returns 0, or -1 with the reason in insol_last_error(); nothing throws across the
// boundary.
//
// The orbit comes from the series of the coefficient file embedded in the module (data/INSOL.IN
// as /INSOL.IN), or from fixed elements for teaching. Epochs are thousands of years, negative in
// the past; angles and latitudes degrees; insolation W/m^2, day length hours, energies GJ/m^2.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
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

template <class Work>
int guarded(Work&& work) {
  try {
    work();
    return 0;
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

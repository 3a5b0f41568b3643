// The insolation explorer's bindings: the library's core, compiled to WebAssembly, called by the
// page (web/app.js) through C functions over arrays of doubles in the module's memory. Each
// returns 0, or -1 with the reason in insol_last_error(); nothing throws across the boundary.
//
// The orbit comes from the series of the coefficient file embedded in the module (data/INSOL.IN
// as /INSOL.IN), or from fixed elements for teaching. Epochs are thousands of years, negative in
// the past; angles and latitudes degrees; insolation W/m^2, day length hours, energies GJ/m^2.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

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

insol::OrbitalElements orbitAt(double kyr) {
  return source().at(insol::Epoch::fromKyr(kyr));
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
    for (int i = 0; i < count; ++i) {
      const insol::OrbitalElements orbit = orbitAt(kyr[i]);
      out[4 * i] = orbit.eccentricity();
      out[4 * i + 1] = orbit.perihelionLongitude();
      out[4 * i + 2] = orbit.precessionParameter();
      out[4 * i + 3] = orbit.obliquity();
    }
  });
}

// out[i]: the insolation, out[count + i]: the day length, at latitude[i], true longitude[i],
// epoch kyr[i].
int insol_daily(int count, const double* latitude, const double* longitude, const double* kyr,
                double solarConstant, double* out) {
  return guarded([&] {
    for (int i = 0; i < count; ++i) {
      const insol::DayInsolation day =
          insol::dailyInsolation(orbitAt(kyr[i]), insol::Latitude(latitude[i]),
                                 insol::TrueLongitude(longitude[i]), solarConstant);
      out[i] = day.insolation;
      out[count + i] = day.dayLength;
    }
  });
}

// out[i]: the true longitude of month[i]-day[i] of the 365-day calendar at epoch kyr[i].
int insol_date_longitude(int count, const double* month, const double* day, const double* kyr,
                         double* out) {
  return guarded([&] {
    for (int i = 0; i < count; ++i) {
      // Within the calendar's bounds before the conversion to whole numbers, then a date of it.
      if (!(month[i] >= 1.0 && month[i] <= 12.0 && day[i] >= 1.0 && day[i] <= 31.0)) {
        throw insol::Error("expected a date of the 365-day calendar");
      }
      const insol::CalendarDate date{static_cast<std::int32_t>(month[i]),
                                     static_cast<std::int32_t>(day[i])};
      if (!(month[i] == date.month && day[i] == date.day &&
            insol::isDateOfEveryYear(insol::ModelCalendar{}, date))) {
        throw insol::Error("expected a date of the 365-day calendar");
      }
      out[i] = insol::trueLongitude(orbitAt(kyr[i]), date).degrees();
    }
  });
}

// out[row * longitudes + column]: the insolation at latitude[row] and longitude[column] for the
// orbit of one epoch.
int insol_map(double kyr, int latitudes, const double* latitude, int longitudes,
              const double* longitude, double solarConstant, double* out) {
  return guarded([&] {
    const insol::OrbitalElements orbit = orbitAt(kyr);
    for (int row = 0; row < latitudes; ++row) {
      const insol::Latitude circle(latitude[row]);
      for (int column = 0; column < longitudes; ++column) {
        out[row * longitudes + column] =
            insol::dailyInsolation(orbit, circle, insol::TrueLongitude(longitude[column]),
                                   solarConstant)
                .insolation;
      }
    }
  });
}

// out[14 i ...]: the annual mean (W/m^2), the caloric summer half-year (GJ/m^2) and the twelve
// calendar months' means (W/m^2) at one latitude, epoch kyr[i].
int insol_year(double latitude, int count, const double* kyr, double solarConstant, double* out) {
  return guarded([&] {
    const insol::Latitude circle(latitude);
    for (int i = 0; i < count; ++i) {
      const insol::OrbitYear year(orbitAt(kyr[i]), solarConstant);
      out[14 * i] = year.annualMean(circle);
      out[14 * i + 1] = year.caloricHalfYears(circle).summerEnergy;
      const auto months = year.calendarMonths(circle);
      for (std::size_t m = 0; m < 12; ++m)
        out[14 * i + 2 + static_cast<int>(m)] = months[m].meanInsolation;
    }
  });
}

}  // extern "C"

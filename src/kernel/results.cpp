// The table of results. Where a grid's file and a point quantity give the same result, its words
// are the file's, so that a DataArray of points and a variable of a file read alike.
#include "insol/results.hpp"

#include <string>

#include "insol/error.hpp"

namespace insol {

namespace {
// Shared by the insolation and mean rows, so the value at an instant and the mean over an interval
// carry the same last field.
constexpr const char* flux = "toa_incoming_shortwave_flux";
// Shared by the energy, summer and winter rows, which are all in GJ m-2.
constexpr const char* energy = "integral_wrt_time_of_toa_incoming_shortwave_flux";
}  // namespace

// Hands out the one table itself, not a copy, so references to its rows stay good until the
// program's statics are destroyed. A row with no entry for its last field holds an empty string
// there.
const std::vector<ResultInfo>& resultInfos() {
  // Built on the first call, which the language makes safe when several threads arrive at once;
  // being local, it is also ready for callers that run during static initialization.
  static const std::vector<ResultInfo> results{
      {"insolation", "W m-2", "insolation at the top of the atmosphere", flux},
      {"day_length", "h", "length of the day, sunrise to sunset", ""},
      {"cos_zenith", "1", "cosine of the solar zenith angle, negative below the horizon", ""},
      {"azimuth", "degree", "azimuth of the Sun, from north through east", "solar_azimuth_angle"},
      {"true_longitude", "degree", "true longitude of the Sun from the vernal equinox", ""},
      {"equation_of_time", "min", "equation of time, apparent minus mean solar time", ""},
      {"eccentricity", "1", "eccentricity of the Earth's orbit", ""},
      {"perihelion_longitude", "degree", "longitude of perihelion from the moving vernal equinox",
       ""},
      {"precession_parameter", "1",
       "precession parameter: eccentricity times the sine of the longitude of perihelion", ""},
      {"obliquity", "degree", "obliquity of the ecliptic", ""},
      {"mean", "W m-2", "mean insolation over the interval at the top of the atmosphere", flux},
      {"duration", "d",
       "duration of the interval along the orbit, in days of the year of 365.25 days", ""},
      {"energy", "GJ m-2", "energy received at the top of the atmosphere", energy},
      {"start", "degree", "true longitude of the Sun at the start of the interval", ""},
      {"end", "degree", "true longitude of the Sun at the end of the interval", ""},
      {"summer", "GJ m-2", "energy received in the caloric summer half-year", energy},
      {"winter", "GJ m-2", "energy received in the caloric winter half-year", energy},
      {"threshold", "W m-2", "daily mean insolation that divides the caloric half-years", ""},
      {"days", "d",
       "time during which the daily mean insolation is at or above the threshold, in days of "
       "the year of 365.25 days",
       ""},
  };
  return results;
}

// Finds a row by exact, case-sensitive match: "mean" gives the row in W m-2, while "Mean" or an
// empty name throws. The reference points into the shared table, so it outlives the name passed
// in.
const ResultInfo& resultInfo(std::string_view name) {
  for (const ResultInfo& result : resultInfos()) {
    // The first match wins, so a second row under the same name would never be reached.
    if (name == result.name) return result;
  }
  throw Error("resultInfo: no result is named '" + std::string(name) + "'");
}

}  // namespace insol

// The library's computations over arrays of points: each point its own epoch, latitude,
// longitude, date, interval or hour, as numpy's ufuncs take them. The Python module's functions
// are these, one for one.
//
// Each part of a formula is computed once per distinct input: the orbit (or the orbit's year) once
// per distinct epoch of a call and the Sun once per distinct UTC instant of a call, however the
// points are ordered; the Sun's part of the daily insolation once per epoch and longitude and the
// latitude's part once per latitude among neighbouring points. Points in which only the latitude
// varies, one after the other, go through the daily formula together. The results are, to the
// bit, those of the single-point functions for the same inputs.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "insol/constants.hpp"
#include "insol/error.hpp"
#include "insol/model_calendar.hpp"
#include "insol/orbit_source.hpp"
#include "insol/request.hpp"
#include "insol/results.hpp"

namespace insol {

/// What is computed at each point.
enum class PointQuantity {
  elements,         ///< (epochs) -> eccentricity, perihelion longitude (degrees), precession
                    ///< parameter, obliquity (degrees)
  daily,            ///< (latitudes, longitudes, epochs) -> insolation (W/m^2), day length (h)
  trueLongitude,    ///< (month, day, epochs) -> the Sun's true longitude on the date (degrees)
  annual,           ///< (latitudes, epochs) -> annual mean insolation (W/m^2)
  interval,         ///< (latitudes, start, end, epochs) -> mean (W/m^2), duration (days),
                    ///< energy (GJ/m^2) over start <= true longitude <= end (degrees), with
                    ///< end - start within [0, 360]; an empty interval gives the daily
                    ///< insolation at start, over no time
  calendarMonths,   ///< (latitudes, epochs) -> mean, duration, start, end of 12 months each
  celestialMonths,  ///< the same for the 12 celestial months of 30 degrees
  seasons,          ///< the same for the 4 astronomical seasons
  caloric,          ///< (latitudes, epochs) -> summer and winter energies (GJ/m^2), threshold
  threshold,        ///< (latitudes, threshold, epochs) -> energy above (GJ/m^2), days above
  instantaneous,    ///< (latitudes, longitudes, hourAngles, epochs) -> insolation (W/m^2),
                    ///< cosine of the zenith angle
  duration,         ///< (start, end, epochs) -> days from true longitude start to end
                    ///< (end - start within [0, 360])
  utcInstant,       ///< (latitudes, gridLongitudes, month, day, utcHours, epochs) ->
                    ///< insolation (W/m^2), cosine of the zenith angle, azimuth (degrees), the
                    ///< instant's true longitude (degrees), in the calendar's first year
  equationOfTime,   ///< (longitudes, epochs) -> the equation of time (minutes)
  dailyCosZenith,   ///< (latitudes, longitudes, epochs) -> the daily mean cosine of the zenith
                    ///< angle, weighted by the insolation
  dayLongitude,     ///< (dayOfYear, epochs) -> the true longitude (degrees) at that instant of
                    ///< the calendar's first year (1 at the start of 1 January; a fraction is
                    ///< the time of day)
};

/// What a point quantity takes and gives.
struct PointQuantityInfo {
  PointQuantity quantity;
  const char* name;                  ///< "daily", "trueLongitude", ...
  std::vector<RequestField> inputs;  ///< one array per input, in this order
  std::vector<const char*> outputs;  ///< one array per output, named in resultInfos()
  std::size_t width;                 ///< values per point of each output (12 for the months)
  bool takesSolarConstant;           ///< whether PointOptions::solarConstant is used
};

/// The description of `quantity`; throws RequestError (quantity) for a number that is none of
/// the enumerators.
const PointQuantityInfo& pointQuantityInfo(PointQuantity quantity);

/// Every point quantity, in the order of the enumeration.
const std::vector<PointQuantityInfo>& pointQuantities();

/// How the points are computed: the settings of every computation (the calendar is that of
/// utcInstant's and dayLongitude's dates and year), and the threads.
struct PointOptions : ComputationSettings {
  unsigned threads = 1;  ///< 1 to maximumThreads, or 0 for one per core (computingThreads)
  /// When given, called about every 20 ms by the calling thread with the share of the points
  /// done (0 to 1) while they are computed on worker threads; once it returns true the work
  /// stops within about a millisecond of work per thread (more where the outputs' pages are
  /// written for the first time: the system provides them as the part under way writes), and
  /// computePoints throws Interrupted.
  std::function<bool(double done)> monitor;
};

/// Computes `quantity` at `count` points: inputs[k][i] is input k of point i (the inputs of
/// pointQuantityInfo, in order; months and days as whole numbers), and outputs[k] receives
/// `count` x width values of output k (point after point). The points are spread over
/// options.threads threads. Before them, on the same threads, the distinct epochs are found (and
/// for utcInstant the distinct (month, day, UTC hour, epoch)); each one's orbit or year (or Sun)
/// is then computed once, when a point first needs it, with the rest of its run of 32 in the
/// order of their values (of each thread's share, when several threads found them), and the
/// points share it.
/// options.monitor is told 0 done while they are found, and a stop then waits for each thread's
/// pass over the points' inputs (a few milliseconds a million points). Memory: a table holds an
/// entry per distinct value (at most one a point) and takes at most 64 MiB (about 520,000 orbits,
/// 250,000 years or 280,000 instants); the points of further distinct values compute their own,
/// once among neighbouring points, with the same results.
///
/// Every input is checked, with the rules of a Request: finite numbers, latitudes within
/// [-90, 90], dates of the 365-day calendar (of every year of options.calendar, at a UTC instant),
/// epochs within the orbit's range (unless allowOutsideRange, for the series); a positive solar
/// constant; the calendar of a Request. The first point that breaks a rule throws RequestError
/// naming its field, whatever the thread count, once every thread has ended. Arrays of the wrong
/// number throw Error; a thread that cannot be started, Error; a stop asked by options.monitor,
/// Interrupted.
void computePoints(PointQuantity quantity, const PointOptions& options, std::size_t count,
                   const std::vector<const double*>& inputs, const std::vector<double*>& outputs);

/// An array of a point input as numpy holds it: its first value and its strides, in values,
/// along each dimension of the points' shape (0 along a dimension it does not vary on, as numpy
/// broadcasts; negative ones run backwards).
struct StridedInput {
  const double* data = nullptr;
  std::vector<std::ptrdiff_t> strides;
};

/// An output array: its first value and its strides, in values, along each dimension of the
/// points' shape; the width values of a point follow each other.
struct StridedOutput {
  double* data = nullptr;
  std::vector<std::ptrdiff_t> strides;
};

/// computePoints over the points of `shape`, each input read through its strides and each
/// output written at its place: no input is expanded and no result moved, whatever the
/// broadcasting. The points are taken with the dimensions along which only the first input (a
/// latitude) varies innermost, so that their neighbours share the parts of the formulas, in
/// blocks gathered and scattered by the computing threads. The results are those of the flat
/// computePoints, to the bit; the first point that breaks a rule in that order is named. A shape
/// of more points than a std::ptrdiff_t counts throws Error.
void computePoints(PointQuantity quantity, const PointOptions& options,
                   const std::vector<std::size_t>& shape, const std::vector<StridedInput>& inputs,
                   const std::vector<StridedOutput>& outputs);

}  // namespace insol

#endif  // C++17

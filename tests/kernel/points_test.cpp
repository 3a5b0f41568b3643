// The computations over arrays of points: the single-point functions' bits whatever the thread
// count and the order of the points, the library's rules at every point, and threads that are
// always joined.
#include "insol/points.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "insol/insol.hpp"
#include "kernel/parallel.hpp"
#include "support/exact.hpp"
#include "support/timing.hpp"

namespace insol {
namespace {

using testing::sameDouble;

const OrbitSource& series() {
  static const OrbitSource source(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  return source;
}

// Points of a small grid, latitude last, as the Python module lays them out: epochs, longitudes,
// latitudes.
struct Points {
  std::vector<double> latitudes, longitudes, epochs;
};

Points gridPoints() {
  Points points;
  for (const double kyr : {-115.0, -6.0, 0.0}) {
    for (const double longitude : {0.0, 90.0, 270.5}) {
      for (const double latitude : {-90.0, -40.0, 0.0, 0.00005, 65.0, 89.9}) {
        points.epochs.push_back(kyr);
        points.longitudes.push_back(longitude);
        points.latitudes.push_back(latitude);
      }
    }
  }
  return points;
}

PointOptions options(unsigned threads) {
  PointOptions o;
  o.orbit = series();
  o.solarConstant = 1361.0;
  o.threads = threads;
  return o;
}

TEST(Points, EachQuantityGivesTheSinglePointFunctionsBitsOnAnyThreadCount) {
  const Points p = gridPoints();
  const std::size_t n = p.latitudes.size();
  for (const unsigned threads : {1u, 7u, 0u}) {  // 0: one per core
    SCOPED_TRACE(threads);
    std::vector<double> w(n), h(n), annual(n), mean(n * 12), days(n * 12), start(n * 12),
        end(n * 12), instant(n), cosZenith(n);
    computePoints(PointQuantity::daily, options(threads), n,
                  {p.latitudes.data(), p.longitudes.data(), p.epochs.data()}, {w.data(), h.data()});
    computePoints(PointQuantity::annual, options(threads), n, {p.latitudes.data(), p.epochs.data()},
                  {annual.data()});
    computePoints(PointQuantity::calendarMonths, options(threads), n,
                  {p.latitudes.data(), p.epochs.data()},
                  {mean.data(), days.data(), start.data(), end.data()});
    const std::vector<double> angles(n, -30.0);
    computePoints(PointQuantity::instantaneous, options(threads), n,
                  {p.latitudes.data(), p.longitudes.data(), angles.data(), p.epochs.data()},
                  {instant.data(), cosZenith.data()});
    for (std::size_t i = 0; i < n; ++i) {
      const OrbitalElements orbit = series().at(Epoch::fromKyr(p.epochs[i]));
      const Latitude latitude(p.latitudes[i]);
      const DayInsolation day =
          dailyInsolation(orbit, latitude, TrueLongitude(p.longitudes[i]), 1361.0);
      EXPECT_TRUE(sameDouble(day.insolation, w[i])) << i;
      EXPECT_TRUE(sameDouble(day.dayLength, h[i])) << i;
      const OrbitYear year(orbit, 1361.0);
      EXPECT_TRUE(sameDouble(year.annualMean(latitude), annual[i])) << i;
      const auto months = year.calendarMonths(latitude);
      EXPECT_TRUE(sameDouble(months[5].meanInsolation, mean[i * 12 + 5])) << i;
      EXPECT_TRUE(sameDouble(months[11].endLongitude, end[i * 12 + 11])) << i;
      const InstantInsolation at = instantaneousInsolation(
          orbit, latitude, TrueLongitude(p.longitudes[i]), HourAngle(-30.0), 1361.0);
      EXPECT_TRUE(sameDouble(at.insolation, instant[i])) << i;
    }
  }
}

// The strided form reads numpy's broadcast views as they are and writes into arrays of any
// layout: the flat form's bits at each point, on the rows of the daily formula (the longitudes
// given backwards, through a negative stride) and on the gathered blocks of the months (twelve
// values a point, into an array laid out epochs fastest).
TEST(Points, StridedInputsAndOutputsGiveTheFlatBitsAtEachPoint) {
  const std::vector<double> epochs{-115.0, -6.0, 0.0};
  const std::vector<double> latitudes{-90.0, -40.0, 0.0, 0.00005, 65.0, 89.9};
  const std::vector<double> longitudesBackwards{270.5, 90.0, 0.0};
  const std::size_t E = epochs.size(), L = latitudes.size(), T = longitudesBackwards.size();
  const std::vector<std::size_t> shape{E, T, L};
  const Points flat = gridPoints();  // the same points, epochs, longitudes 0, 90, 270.5, latitudes
  const std::size_t n = flat.latitudes.size();
  const std::vector<StridedInput> daily{{latitudes.data(), {0, 0, 1}},
                                        {longitudesBackwards.data() + 2, {0, -1, 0}},
                                        {epochs.data(), {1, 0, 0}}};
  const std::vector<StridedInput> months{{latitudes.data(), {0, 0, 1}}, {epochs.data(), {1, 0, 0}}};
  // Epochs fastest, then longitudes, then latitudes; twelve values a point.
  const std::vector<std::ptrdiff_t> epochsFastest{12, 12 * static_cast<std::ptrdiff_t>(E),
                                                  12 * static_cast<std::ptrdiff_t>(E * T)};
  std::vector<double> w(n), h(n), mean(n * 12), days(n * 12), start(n * 12), end(n * 12);
  computePoints(PointQuantity::daily, options(1), n,
                {flat.latitudes.data(), flat.longitudes.data(), flat.epochs.data()},
                {w.data(), h.data()});
  computePoints(PointQuantity::calendarMonths, options(1), n,
                {flat.latitudes.data(), flat.epochs.data()},
                {mean.data(), days.data(), start.data(), end.data()});
  for (const unsigned threads : {1u, 7u}) {
    SCOPED_TRACE(threads);
    std::vector<double> sw(n), sh(n), smean(n * 12), sdays(n * 12), sstart(n * 12), send(n * 12);
    const std::vector<std::ptrdiff_t> cOrder{static_cast<std::ptrdiff_t>(T * L),
                                             static_cast<std::ptrdiff_t>(L), 1};
    computePoints(PointQuantity::daily, options(threads), shape, daily,
                  {{sw.data(), cOrder}, {sh.data(), cOrder}});
    computePoints(PointQuantity::calendarMonths, options(threads), shape, months,
                  {{smean.data(), epochsFastest},
                   {sdays.data(), epochsFastest},
                   {sstart.data(), epochsFastest},
                   {send.data(), epochsFastest}});
    for (std::size_t e = 0; e < E; ++e) {
      for (std::size_t t = 0; t < T; ++t) {
        for (std::size_t l = 0; l < L; ++l) {
          const std::size_t c = (e * T + t) * L + l;  // the flat point, and the C-order place
          const std::size_t f = (l * T + t) * E + e;
          EXPECT_TRUE(sameDouble(w[c], sw[c])) << c;
          EXPECT_TRUE(sameDouble(h[c], sh[c])) << c;
          const std::size_t m = (e * 3 + 0) * L + l;  // months do not depend on the longitude
          for (std::size_t k = 0; k < 12; ++k) {
            EXPECT_TRUE(sameDouble(mean[m * 12 + k], smean[f * 12 + k])) << f;
            EXPECT_TRUE(sameDouble(end[m * 12 + k], send[f * 12 + k])) << f;
          }
        }
      }
    }
  }
  // The first point in the order of the shape that breaks a rule is named, whatever the order
  // in which the points are taken.
  const std::vector<double> badLatitudes{45.0, 91.5, 95.5};
  const std::vector<double> badEpochs{0.0, 1.0, 2000.0};
  std::vector<double> out(9), length(9);
  for (const unsigned threads : {1u, 4u}) {
    try {
      computePoints(PointQuantity::daily, options(threads), {3, 3},
                    {{badLatitudes.data(), {0, 1}},
                     {longitudesBackwards.data(), {0, 0}},
                     {badEpochs.data(), {1, 0}}},
                    {{out.data(), {3, 1}}, {length.data(), {3, 1}}});
      ADD_FAILURE() << threads;
    } catch (const RequestError& error) {
      EXPECT_EQ(RequestField::latitudes, error.field()) << threads;
      EXPECT_NE(std::string::npos, std::string(error.what()).find("got 91.5")) << error.what();
    }
  }
}

// A point that breaks a rule is refused with its field, and the first of several is the one
// named, whatever the thread count.
TEST(Points, TheFirstPointThatBreaksARuleIsNamedOnAnyThreadCount) {
  const std::size_t n = 200000;
  std::vector<double> latitudes(n, 45.0), epochs(n, 0.0), out(n);
  latitudes[150000] = 91.5;
  latitudes[190000] = 95.5;
  epochs[170000] = 2000.0;
  for (const unsigned threads : {1u, 4u, 16u}) {
    try {
      computePoints(PointQuantity::annual, options(threads), n, {latitudes.data(), epochs.data()},
                    {out.data()});
      ADD_FAILURE() << threads;
    } catch (const RequestError& error) {
      EXPECT_EQ(RequestField::latitudes, error.field()) << threads;
      EXPECT_NE(std::string::npos, std::string(error.what()).find("got 91.5")) << error.what();
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    PointQuantity quantity;
    std::vector<double> inputs;
    RequestField field;
  } rows[] = {
      {PointQuantity::daily, {45.0, nan, 0.0}, RequestField::longitudes},
      {PointQuantity::daily, {45.0, 90.0, -1001.0}, RequestField::epochs},
      {PointQuantity::daily,
       {45.0, 90.0, std::numeric_limits<double>::infinity()},
       RequestField::epochs},
      {PointQuantity::trueLongitude, {6.5, 21.0, 0.0}, RequestField::month},
      {PointQuantity::trueLongitude, {1e30, 21.0, 0.0}, RequestField::month},
      {PointQuantity::trueLongitude, {2.0, 29.0, 0.0}, RequestField::month},
      {PointQuantity::trueLongitude, {6.0, -1.0, 0.0}, RequestField::month},
      {PointQuantity::interval, {45.0, 0.0, nan, 0.0}, RequestField::end},
      {PointQuantity::threshold, {45.0, nan, 0.0}, RequestField::threshold},
      {PointQuantity::duration, {nan, 90.0, 0.0}, RequestField::start},
      // An interval from 10 to 5 degrees is refused at its end; it showed the fault (a mean of
      // 217.7 W/m2 over -5.06 days, -0.095 GJ/m2).
      {PointQuantity::interval, {65.0, 10.0, 5.0, 0.0}, RequestField::end},
      {PointQuantity::interval, {65.0, 0.0, 360.5, 0.0}, RequestField::end},
      {PointQuantity::duration, {10.0, 5.0, 0.0}, RequestField::end},
      // A UTC instant's inputs are checked in their order, the place's first, whatever its Sun's.
      {PointQuantity::utcInstant, {91.0, 10.0, 2.0, 30.0, 12.0, 0.0}, RequestField::latitudes},
      {PointQuantity::utcInstant, {45.0, nan, 2.0, 30.0, 12.0, 0.0}, RequestField::gridLongitudes},
      {PointQuantity::utcInstant, {45.0, 10.0, 2.0, 30.0, nan, 0.0}, RequestField::month},
      {PointQuantity::utcInstant, {45.0, 10.0, 2.0, 28.0, nan, -1001.0}, RequestField::utcHours},
      {PointQuantity::utcInstant, {45.0, 10.0, 2.0, 28.0, 12.0, -1001.0}, RequestField::epochs},
  };
  for (const auto& row : rows) {
    std::vector<const double*> inputs;
    for (const double& value : row.inputs)
      inputs.push_back(&value);
    const PointQuantityInfo& info = pointQuantityInfo(row.quantity);
    std::vector<double> values(info.outputs.size() * info.width);
    std::vector<double*> outputs;
    for (std::size_t k = 0; k < info.outputs.size(); ++k)
      outputs.push_back(values.data() + k * info.width);
    try {
      computePoints(row.quantity, options(1), 1, inputs, outputs);
      ADD_FAILURE() << info.name;
    } catch (const RequestError& error) {
      EXPECT_EQ(row.field, error.field()) << info.name << ": " << error.what();
    }
  }
  // A solar constant of 0, -1367, 1e308 or inf is refused; 1e308 showed the fault (energies of
  // inf).
  for (const double solarConstant :
       {0.0, -1367.0, 1e308, std::numeric_limits<double>::infinity()}) {
    PointOptions dim = options(1);
    dim.solarConstant = solarConstant;
    EXPECT_THROW(computePoints(PointQuantity::annual, dim, 0, {latitudes.data(), epochs.data()},
                               {out.data()}),
                 RequestError)
        << solarConstant;
  }
  // An empty interval is the limit of narrowing ones: the daily value there, over no time.
  const double at[] = {65.0, 90.0, 90.0, 0.0};
  double mean = 0.0, days = 1.0, energy = 1.0;
  computePoints(PointQuantity::interval, options(1), 1, {&at[0], &at[1], &at[2], &at[3]},
                {&mean, &days, &energy});
  EXPECT_NEAR(
      dailyInsolation(series().at(Epoch::fromKyr(0)), Latitude(65.0), TrueLongitude(90.0), 1361.0)
          .insolation,
      mean, 1e-9);
  EXPECT_EQ(0.0, days);
  EXPECT_EQ(0.0, energy);
  EXPECT_THROW(
      computePoints(PointQuantity::annual, options(1), 1, {latitudes.data()}, {out.data()}), Error);
}

// A thread count beyond the ceiling is refused with the field threads, as everywhere. A count
// beyond the ceiling showed the fault (cut to it without a word), and so did threads = 0 (one
// thread, where computingThreads makes it one per core).
TEST(Points, AThreadCountBeyondTheCeilingIsRefusedAsEverywhere) {
  const double latitude = 45.0, epoch = 0.0;
  double annual = 0.0;
  try {
    computePoints(PointQuantity::annual, options(maximumThreads + 1), 1, {&latitude, &epoch},
                  {&annual});
    ADD_FAILURE() << "accepted";
  } catch (const RequestError& error) {
    EXPECT_EQ(RequestField::threads, error.field()) << error.what();
  }
}

// What a C++ caller can pass that no front end can is refused: an enumerator cast from a number
// read past the quantities' table; a shape whose point count wraps to 0, which showed the fault by
// returning at once; a calendar with a NaN equinox hour, a 99th day or the last year of int64,
// which showed it as nan and -288 degrees.
TEST(Points, ArgumentsOutsideTheirTypesRangeAreRefused) {
  const double latitude = 45.0, longitude = 90.0, epoch = 0.0;
  double insolation = 0.0, length = 0.0;
  EXPECT_THROW(pointQuantityInfo(static_cast<PointQuantity>(99)), RequestError);
  EXPECT_THROW(pointQuantityInfo(static_cast<PointQuantity>(-1)), RequestError);
  try {
    computePoints(static_cast<PointQuantity>(99), options(1), 1, {&latitude, &longitude, &epoch},
                  {&insolation, &length});
    ADD_FAILURE() << "an enumerator out of range";
  } catch (const RequestError& error) {
    EXPECT_EQ(RequestField::quantity, error.field());
    EXPECT_STREQ("quantity: expected an enumerator of insol::PointQuantity, got the number 99",
                 error.what());
  }

  const std::vector<StridedInput> inputs{
      {&latitude, {0, 0}}, {&longitude, {0, 0}}, {&epoch, {0, 0}}};
  const std::vector<StridedOutput> outputs{{&insolation, {0, 0}}, {&length, {0, 0}}};
  for (const std::vector<std::size_t>& shape :
       {std::vector<std::size_t>{1ull << 40, 1ull << 40}, {1ull << 63, 2}, {1ull << 63, 1}}) {
    EXPECT_THROW(computePoints(PointQuantity::daily, options(1), shape, inputs, outputs), Error)
        << shape[0] << " x " << shape[1];
  }

  const double month = 6.0, day = 21.0, hour = 12.0;
  const struct {
    const char* what;
    ModelCalendar calendar;
    RequestField field;
  } calendars[] = {
      {"a NaN equinox hour",
       {CalendarKind::gregorian, {3, 21}, std::numeric_limits<double>::quiet_NaN(), 1},
       RequestField::equinox},
      {"an equinox on the 99th",
       {CalendarKind::gregorian, {14, 99}, 0.0, 1},
       RequestField::equinox},
      {"the last year of int64",
       {CalendarKind::gregorian, {3, 21}, 0.0, std::numeric_limits<std::int64_t>::max()},
       RequestField::firstYear},
      {"year 0", {CalendarKind::noleap, {3, 21}, 0.0, 0}, RequestField::firstYear},
      {"a kind out of range",
       {static_cast<CalendarKind>(9), {3, 21}, 0.0, 1},
       RequestField::calendar},
  };
  for (const auto& row : calendars) {
    PointOptions dated = options(1);
    dated.calendar = row.calendar;
    double values[4] = {};
    try {
      computePoints(PointQuantity::utcInstant, dated, 1,
                    {&latitude, &longitude, &month, &day, &hour, &epoch},
                    {&values[0], &values[1], &values[2], &values[3]});
      ADD_FAILURE() << row.what << ": " << values[0] << " " << values[3];
    } catch (const RequestError& error) {
      EXPECT_EQ(row.field, error.field()) << row.what << ": " << error.what();
    }
  }

  // The settings that a Request holds too are refused by its rule, with its reasons.
  PointOptions noOrbit = options(1), dark = options(1), unbounded = options(1);
  noOrbit.orbit = OrbitSource();
  dark.solarConstant = 0.0;
  unbounded.solarConstant = std::numeric_limits<double>::infinity();
  for (const PointOptions* settings : {&noOrbit, &dark, &unbounded}) {
    Request request;
    static_cast<ComputationSettings&>(request) = *settings;
    request.latitudes = {latitude};
    request.longitudes = {90.0};
    request.epochs = {Epoch::fromKyr(epoch)};
    std::string refused;
    try {
      (void)Grid(request);
    } catch (const RequestError& error) {
      refused = error.what();
    }
    double values[2] = {};
    try {
      computePoints(PointQuantity::daily, *settings, 1, {&latitude, &longitude, &epoch},
                    {&values[0], &values[1]});
      ADD_FAILURE() << refused << ": " << values[0];
    } catch (const RequestError& error) {
      EXPECT_EQ(refused, error.what());
    }
  }
}

// Epochs that jump back and forth from point to point have their orbits found first, once per
// call and in the order of their values, in the call's table. Each point still gets the orbit of
// its own epoch to the bit: 0 and -0 alike, repeated epochs, flat and strided, and in runs of a
// few epochs after the random ones. The point named for a broken rule is still the first in the
// points' order, not in the epochs'.
TEST(Points, EpochsFoundOutOfTheirOrderGiveEachPointItsOwnOrbitAndItsOwnError) {
  const std::size_t n = 40000;  // several parts on each thread
  std::vector<double> latitudes(n), longitudes(n), epochs(n);
  std::uint64_t state = 12345;
  const auto uniform = [&state](double low, double high) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
  };
  for (std::size_t i = 0; i < n; ++i) {
    latitudes[i] = uniform(-90.0, 90.0);
    longitudes[i] = uniform(0.0, 360.0);
    epochs[i] = i % 7 == 0 ? std::round(uniform(-20.0, 20.0)) : uniform(-1000.0, 1000.0);
  }
  // Last, runs of a few epochs in turn.
  for (std::size_t i = 32768; i < n; ++i)
    epochs[i] = std::array{-500.5, 3.25, 700.0}[i / 1000 % 3];
  epochs[100] = -0.0;
  epochs[101] = 0.0;
  for (const unsigned threads : {1u, 5u}) {
    SCOPED_TRACE(threads);
    std::vector<double> w(n), h(n), sw(n), sh(n), e(n), x(n), p(n), o(n), tl(n), annual(n);
    const std::vector<double> months(n, 6.0), days(n, 21.0);
    computePoints(PointQuantity::annual, options(threads), n, {latitudes.data(), epochs.data()},
                  {annual.data()});
    computePoints(PointQuantity::daily, options(threads), n,
                  {latitudes.data(), longitudes.data(), epochs.data()}, {w.data(), h.data()});
    computePoints(PointQuantity::daily, options(threads), {n},
                  {{latitudes.data(), {1}}, {longitudes.data(), {1}}, {epochs.data(), {1}}},
                  {{sw.data(), {1}}, {sh.data(), {1}}});
    computePoints(PointQuantity::elements, options(threads), {n}, {{epochs.data(), {1}}},
                  {{e.data(), {1}}, {x.data(), {1}}, {p.data(), {1}}, {o.data(), {1}}});
    computePoints(PointQuantity::trueLongitude, options(threads), n,
                  {months.data(), days.data(), epochs.data()}, {tl.data()});
    for (std::size_t i = 0; i < n; ++i) {
      const OrbitalElements orbit = series().at(Epoch::fromKyr(epochs[i]));
      const DayInsolation day =
          dailyInsolation(orbit, Latitude(latitudes[i]), TrueLongitude(longitudes[i]), 1361.0);
      ASSERT_TRUE(sameDouble(day.insolation, w[i]) && sameDouble(day.insolation, sw[i])) << i;
      ASSERT_TRUE(sameDouble(day.dayLength, h[i]) && sameDouble(day.dayLength, sh[i])) << i;
      ASSERT_TRUE(sameDouble(orbit.eccentricity(), e[i])) << i;
      ASSERT_TRUE(sameDouble(orbit.perihelionLongitude(), x[i])) << i;
      ASSERT_TRUE(sameDouble(orbit.precessionParameter(), p[i])) << i;
      ASSERT_TRUE(sameDouble(orbit.obliquity(), o[i])) << i;
      ASSERT_TRUE(sameDouble(trueLongitude(orbit, CalendarDate{6, 21}).degrees(), tl[i])) << i;
      ASSERT_TRUE(
          sameDouble(OrbitYear(orbit, 1361.0).annualMean(Latitude(latitudes[i])), annual[i]))
          << i;
    }
    // An epoch outside the series lies early in the order of values; a latitude out of range
    // comes before it in the points' order, far before it and just before it.
    std::vector<double> badEpochs = epochs;
    badEpochs[30000] = -2000.0;
    for (const std::size_t badLatitude : {std::size_t{20000}, std::size_t{29999}}) {
      std::vector<double> badLatitudes = latitudes;
      badLatitudes[badLatitude] = 91.5;
      try {
        computePoints(PointQuantity::daily, options(threads), n,
                      {badLatitudes.data(), longitudes.data(), badEpochs.data()},
                      {w.data(), h.data()});
        ADD_FAILURE() << badLatitude;
      } catch (const RequestError& error) {
        EXPECT_EQ(RequestField::latitudes, error.field()) << error.what();
      }
    }
    try {
      computePoints(PointQuantity::elements, options(threads), n, {badEpochs.data()},
                    {e.data(), x.data(), p.data(), o.data()});
      ADD_FAILURE();
    } catch (const RequestError& error) {
      EXPECT_EQ(RequestField::epochs, error.field());
      EXPECT_NE(std::string::npos, std::string(error.what()).find("epoch -2000 kyr"))
          << error.what();
    }
  }
}

// UTC instants broadcast over places, as the Python module passes them, and the same points
// flat and shuffled: the single-point functions' bits at each point, each instant's Sun found
// once for all its places, in the calendars of both rules (the date rule's noleap, Kepler's
// equation from the equinox for the Gregorian).
TEST(Points, UtcInstantsGiveTheSinglePointFunctionsBitsAtEveryPlace) {
  const std::size_t instants = 50, places = 300, n = instants * places;
  std::vector<double> months(instants), days(instants), hours(instants), kyr(instants),
      latitudes(places), longitudes(places);
  std::uint64_t state = 2027;
  const auto uniform = [&state](double low, double high) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
  };
  for (std::size_t t = 0; t < instants; ++t) {
    months[t] = std::floor(uniform(1.0, 13.0));
    days[t] = std::floor(uniform(1.0, 29.0));
    hours[t] = uniform(0.0, 24.0);
    kyr[t] = std::round(uniform(-300.0, 300.0));
  }
  for (std::size_t k = 0; k < places; ++k) {
    latitudes[k] = uniform(-90.0, 90.0);
    longitudes[k] = uniform(-180.0, 360.0);
  }
  // The flat points in a shuffled order: point i is instant order[i] / places at place
  // order[i] % places.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i)
    order[i] = i;
  for (std::size_t i = n; i-- > 1;)
    std::swap(order[i], order[static_cast<std::size_t>(uniform(0.0, static_cast<double>(i + 1)))]);
  std::vector<std::vector<double>> flatIn(6, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t t = order[i] / places, k = order[i] % places;
    for (const auto& [input, value] : {std::pair{0, latitudes[k]},
                                       {1, longitudes[k]},
                                       {2, months[t]},
                                       {3, days[t]},
                                       {4, hours[t]},
                                       {5, kyr[t]}})
      flatIn[static_cast<std::size_t>(input)][i] = value;
  }
  for (const CalendarKind kind : {CalendarKind::noleap, CalendarKind::gregorian}) {
    for (const unsigned threads : {1u, 5u}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + ", threads " + std::to_string(threads));
      PointOptions dated = options(threads);
      dated.calendar.kind = kind;
      std::vector<std::vector<double>> broadcast(4, std::vector<double>(n)),
          flat(4, std::vector<double>(n));
      computePoints(PointQuantity::utcInstant, dated, {instants, places},
                    {{latitudes.data(), {0, 1}},
                     {longitudes.data(), {0, 1}},
                     {months.data(), {1, 0}},
                     {days.data(), {1, 0}},
                     {hours.data(), {1, 0}},
                     {kyr.data(), {1, 0}}},
                    {{broadcast[0].data(), {static_cast<std::ptrdiff_t>(places), 1}},
                     {broadcast[1].data(), {static_cast<std::ptrdiff_t>(places), 1}},
                     {broadcast[2].data(), {static_cast<std::ptrdiff_t>(places), 1}},
                     {broadcast[3].data(), {static_cast<std::ptrdiff_t>(places), 1}}});
      computePoints(PointQuantity::utcInstant, dated, n,
                    {flatIn[0].data(), flatIn[1].data(), flatIn[2].data(), flatIn[3].data(),
                     flatIn[4].data(), flatIn[5].data()},
                    {flat[0].data(), flat[1].data(), flat[2].data(), flat[3].data()});
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t t = order[i] / places, k = order[i] % places;
        const OrbitalElements orbit = series().at(Epoch::fromKyr(kyr[t]));
        const CalendarDate date{static_cast<std::int32_t>(months[t]),
                                static_cast<std::int32_t>(days[t])};
        const TrueLongitude lambda(
            trueLongitudeAt(orbit, dated.calendar, 1, date, hours[t] / 24.0));
        const InstantInsolation at =
            instantaneousInsolation(orbit, Latitude(latitudes[k]), lambda,
                                    hourAngleAtUtc(orbit, lambda, longitudes[k], hours[t]), 1361.0);
        const double expected[] = {at.insolation, at.cosZenith, at.azimuth, lambda.degrees()};
        for (std::size_t out = 0; out < 4; ++out) {
          ASSERT_TRUE(sameDouble(expected[out], flat[out][i])) << i << " " << out;
          ASSERT_TRUE(sameDouble(expected[out], broadcast[out][order[i]])) << i << " " << out;
        }
      }
    }
  }
}

// Every input of every point quantity is one the request model knows.
TEST(Points, EachQuantityNamesItsInputsAndOutputs) {
  ASSERT_EQ(16u, pointQuantities().size());
  for (const PointQuantityInfo& info : pointQuantities()) {
    EXPECT_STREQ(info.name, pointQuantityInfo(info.quantity).name);
    EXPECT_FALSE(info.inputs.empty()) << info.name;
    EXPECT_EQ(RequestField::epochs, info.inputs.back()) << info.name;
    EXPECT_FALSE(info.outputs.empty()) << info.name;
    // Each result is named and measured in the one table, as the grid's files measure theirs.
    for (const char* output : info.outputs)
      EXPECT_NE(std::string(), resultInfo(output).units) << info.name << " " << output;
  }
}

// Every thread is joined before a failing part is thrown, and the earliest failure is the one
// thrown. The Python module's helper showed the fault (a throw while the threads it has started are
// still joinable, which ends the process).
TEST(Parallel, AFailingPartIsThrownOnceEveryThreadIsJoined) {
  std::atomic<int> done{0};
  try {
    parallelFor(1'000'000, 8, 1000, [&](std::size_t first, std::size_t last) {
      if (first <= 600'000 && 600'000 < last) throw std::runtime_error("part of 600000");
      if (first <= 300'000 && 300'000 < last) throw std::runtime_error("part of 300000");
      ++done;
    });
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ("part of 300000", std::string(error.what()));
  }
  EXPECT_GT(done.load(), 0);
  std::vector<int> seen(1000, 0);
  parallelFor(1000, 256, 1, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i)
      ++seen[i];
  });
  EXPECT_EQ(std::vector<int>(1000, 1), seen) << "each element once, on many threads";
}

// The calling thread asks about every 20 ms, and a stop ends the points (one thread or several) and
// a grid within a part; a call of 26 s from Python showed the fault (Ctrl-C reaching Python only
// when it returned). The work takes seconds on any machine and the stop is asked at the monitor's
// first call, while it runs: the points left unwritten show that it ended early, and the time it
// took to end is held to a ceiling (a part is about a millisecond of work; the ceiling leaves room
// for any load).
TEST(Parallel, AStopAskedWhileTheWorkRunsEndsItWithinAPart) {
  using Clock = std::chrono::steady_clock;
  constexpr double ceilingSeconds = 1.0;
  const auto secondsSince = [](Clock::time_point asked) {
    return std::chrono::duration<double>(Clock::now() - asked).count();
  };
  const std::size_t n = 1'000'000;  // caloric half-years: some 7 s of work on one thread here
  const std::vector<double> latitudes(n, 65.0);
  const std::vector<double> epochs(n, -6.0);
  for (const unsigned threads : {1u, 4u}) {
    const double unwritten = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> summer(n, unwritten), winter(n, unwritten), level(n, unwritten);
    PointOptions o = options(threads);
    Clock::time_point asked{};
    o.monitor = [&](double) {
      asked = Clock::now();
      return true;
    };
    EXPECT_THROW(computePoints(PointQuantity::caloric, o, n, {latitudes.data(), epochs.data()},
                               {summer.data(), winter.data(), level.data()}),
                 Interrupted);
    testing::expectWithinCeiling(secondsSince(asked), ceilingSeconds,
                                 "points on " + std::to_string(threads) + " threads, stopped");
    const auto left =
        std::count_if(summer.begin(), summer.end(), [](double v) { return std::isnan(v); });
    EXPECT_GT(left, static_cast<std::ptrdiff_t>(n / 2)) << threads << " threads";
  }
  Request request;
  request.quantity = Quantity::caloric;
  request.orbit = series();
  for (int kyr = -400; kyr <= 0; ++kyr)
    request.epochs.push_back(Epoch::fromKyr(kyr));
  for (int tenth = -900; tenth <= 900; ++tenth)
    request.latitudes.push_back(tenth / 10.0);
  Clock::time_point asked{};
  std::size_t consumed = 0;
  EXPECT_THROW(
      computeGrid(
          Grid(request), 2, [](GridPiece&) {}, [&](const GridPiece&) { ++consumed; }, nullptr,
          [&](double) {
            asked = Clock::now();
            return true;
          }),
      Interrupted);
  testing::expectWithinCeiling(secondsSince(asked), ceilingSeconds, "a grid, stopped");
  EXPECT_LT(consumed, Grid(request).epochs() / 2);
}

}  // namespace
}  // namespace insol

namespace insol {
namespace {

TEST(Points, TheFastModeKeepsItsBoundsAndRefusesWhatTheExactModeRefuses) {
  // Random points of many epochs (their orbits found a run at a time with vector sines), those
  // of an epoch beyond the range among them.
  const std::size_t n = 30000;
  std::vector<double> latitudes(n), longitudes(n), epochs(n);
  for (std::size_t i = 0; i < n; ++i) {
    latitudes[i] = -90.0 + 180.0 * static_cast<double>((i * 7919) % n) / n;
    longitudes[i] = static_cast<double>((i * 104729) % 3600) / 10.0;
    epochs[i] = -1000.0 + static_cast<double>((i * 31337) % 20001) / 10.0;
  }
  PointOptions fast = options(3);
  fast.fast = true;
  std::vector<double> w(n), h(n), fw(n), fh(n);
  computePoints(PointQuantity::daily, options(3), n,
                {latitudes.data(), longitudes.data(), epochs.data()}, {w.data(), h.data()});
  computePoints(PointQuantity::daily, fast, n, {latitudes.data(), longitudes.data(), epochs.data()},
                {fw.data(), fh.data()});
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_LE(std::fabs(fw[i] - w[i]), std::fmax(1e-12 * std::fabs(w[i]), 1e-10)) << i;
    // 1e-12 h away from the polar circles, where the day length is ill-conditioned (the Python
    // tests hold both sides of that line).
    ASSERT_LE(std::fabs(fh[i] - h[i]), 1e-5) << i;
  }
  epochs[20000] = 1000.5;
  for (const PointOptions& settings : {options(3), fast}) {
    try {
      computePoints(PointQuantity::daily, settings, n,
                    {latitudes.data(), longitudes.data(), epochs.data()}, {w.data(), h.data()});
      ADD_FAILURE() << "an epoch beyond the range was taken";
    } catch (const RequestError& error) {
      EXPECT_EQ(RequestField::epochs, error.field());
      EXPECT_NE(std::string::npos, std::string(error.what()).find("1000.5")) << error.what();
    }
  }
}

}  // namespace
}  // namespace insol

// The tables of a call of computePoints: each distinct epoch's orbit or year and each distinct UTC
// instant computed once per call, whatever the points' order, and the same bits without them.
#include "kernel/point_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "insol/insol.hpp"
#include "kernel/point_caches.hpp"
#include "kernel/point_quantities.hpp"
#include "support/exact.hpp"

namespace insol {
namespace {

using testing::sameDouble;

PointOptions options(unsigned threads) {
  PointOptions o;
  o.orbit = OrbitSource(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  o.solarConstant = 1361.0;
  o.threads = threads;
  return o;
}

// However the points are ordered, each distinct epoch's orbit (or year) and each distinct UTC
// instant is computed once per call, on one thread or several, flat and strided: counted, the
// computations of a call are its distinct values (500 epochs shuffled over 70,000 points, with -0
// and 0 apart: 502; 60 instants of 20 epochs, shuffled among the places).
TEST(PointTables, EachDistinctEpochAndInstantIsComputedOncePerCall) {
  const std::size_t n = 70000;  // on several threads, a set of keys each
  std::vector<double> latitudes(n), longitudes(n), epochs(n), months(n), days(n), hours(n),
      instantEpochs(n);
  std::uint64_t state = 38;
  const auto next = [&state](std::uint64_t range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>((state >> 33) % range);
  };
  for (std::size_t i = 0; i < n; ++i) {
    latitudes[i] = next(181) - 90.0;
    longitudes[i] = next(360);
    epochs[i] = i < 500 ? static_cast<double>(i) * 4.0 - 998.0 : next(500) * 4.0 - 998.0;
    const double instant = i < 60 ? static_cast<double>(i) : next(60);  // 60 instants
    months[i] = 1.0 + std::fmod(instant, 12.0);
    days[i] = 1.0 + std::floor(instant / 12.0);
    hours[i] = 0.5 * instant;
    instantEpochs[i] = std::fmod(instant, 20.0) - 10.0;
  }
  epochs[0] = -0.0;
  epochs[1] = 0.0;
  std::vector<double> a(n), b(n), c(n), d(n);
  struct Case {
    const char* name;
    std::function<void(unsigned threads)> call;
    PointEvaluations expected;
  };
  const std::vector<Case> cases{
      {"elements",
       [&](unsigned threads) {
         computePoints(PointQuantity::elements, options(threads), n, {epochs.data()},
                       {a.data(), b.data(), c.data(), d.data()});
       },
       {502, 0, 0}},
      {"daily",
       [&](unsigned threads) {
         computePoints(PointQuantity::daily, options(threads), n,
                       {latitudes.data(), longitudes.data(), epochs.data()}, {a.data(), b.data()});
       },
       {502, 0, 0}},
      {"daily, strided",
       [&](unsigned threads) {
         computePoints(PointQuantity::daily, options(threads), {n},
                       {{latitudes.data(), {1}}, {longitudes.data(), {1}}, {epochs.data(), {1}}},
                       {{a.data(), {1}}, {b.data(), {1}}});
       },
       {502, 0, 0}},
      {"annual, strided",
       [&](unsigned threads) {
         computePoints(PointQuantity::annual, options(threads), {n},
                       {{latitudes.data(), {1}}, {epochs.data(), {1}}}, {{a.data(), {1}}});
       },
       {502, 502, 0}},
      {"utcInstant",
       [&](unsigned threads) {
         computePoints(PointQuantity::utcInstant, options(threads), n,
                       {latitudes.data(), longitudes.data(), months.data(), days.data(),
                        hours.data(), instantEpochs.data()},
                       {a.data(), b.data(), c.data(), d.data()});
       },
       {20, 0, 60}},
  };
  for (const Case& each : cases) {
    for (const unsigned threads : {1u, 5u}) {
      SCOPED_TRACE(std::string(each.name) + ", threads " + std::to_string(threads));
      const PointEvaluations before = pointEvaluations();
      each.call(threads);
      const PointEvaluations after = pointEvaluations();
      EXPECT_EQ(each.expected.orbits, after.orbits - before.orbits);
      EXPECT_EQ(each.expected.years, after.years - before.years);
      EXPECT_EQ(each.expected.instants, after.instants - before.instants);
    }
  }
}

// The points of values beyond a table's most compute their own (Orbits, Years, UtcInstants
// without a table): every quantity gives the bits it gives with its table, at 3,000 points of 300
// epochs.
TEST(PointTables, WithoutATableEachPointComputesItsOwnWithTheSameBits) {
  const std::size_t n = 3000;
  std::uint64_t state = 5;
  const auto uniform = [&state](double low, double high) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
  };
  // The values of each input, by its field.
  std::map<RequestField, std::vector<double>> values;
  for (std::size_t i = 0; i < n; ++i) {
    const double start = uniform(0.0, 360.0);
    const std::pair<RequestField, double> point[] = {
        {RequestField::latitudes, uniform(-90.0, 90.0)},
        {RequestField::longitudes, uniform(0.0, 360.0)},
        {RequestField::gridLongitudes, uniform(-180.0, 180.0)},
        {RequestField::epochs, std::round(uniform(-150.0, 150.0))},
        {RequestField::month, std::floor(uniform(1.0, 13.0))},
        {RequestField::day, std::floor(uniform(1.0, 29.0))},
        {RequestField::utcHours, uniform(0.0, 24.0)},
        {RequestField::hourAngles, uniform(-180.0, 180.0)},
        {RequestField::start, start},
        {RequestField::end, start + uniform(0.0, 200.0)},
        {RequestField::threshold, uniform(0.0, 500.0)},
        {RequestField::dayOfYear, uniform(1.0, 366.0)},
    };
    for (const auto& [field, value] : point)
      values[field].push_back(value);
  }
  const PointOptions o = options(1);
  const PointTables none;
  for (const PointQuantityInfo& info : pointQuantities()) {
    SCOPED_TRACE(info.name);
    std::vector<const double*> in;
    for (const RequestField field : info.inputs)
      in.push_back(values.at(field).data());
    std::vector<std::vector<double>> tabled(info.outputs.size()), own(info.outputs.size());
    std::vector<double*> tabledOut, ownOut;
    for (std::size_t k = 0; k < info.outputs.size(); ++k) {
      tabled[k].resize(n * info.width);
      own[k].resize(n * info.width, -1.0);
      tabledOut.push_back(tabled[k].data());
      ownOut.push_back(own[k].data());
    }
    computePoints(info.quantity, o, n, in, tabledOut);
    const PointEvaluations before = pointEvaluations();
    pointCompute(info.quantity)(Points{o, OutsideRange::refused, in, ownOut, info.width, none}, 0,
                                n);
    const PointEvaluations after = pointEvaluations();
    EXPECT_LT(300u, after.orbits - before.orbits);  // none from a table
    for (std::size_t k = 0; k < info.outputs.size(); ++k) {
      for (std::size_t i = 0; i < n * info.width; ++i)
        ASSERT_TRUE(sameDouble(tabled[k][i], own[k][i])) << info.outputs[k] << " " << i;
    }
  }
}

}  // namespace
}  // namespace insol

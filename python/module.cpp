// The compiled part of the Python module insol: the core's computations over flat numpy arrays,
// on several threads with the GIL released. insol/__init__.py checks the arguments, broadcasts
// them as numpy does and shapes the results; every value is the C++ core's, to the bit.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/constants.hpp"
#include "grid/grid_compute.hpp"
#include "grid/grid_layout.hpp"
#include "grid/grid_request.hpp"
#include "insol/insol.hpp"
#include "io/errors.hpp"
#include "solar/daily_insolation.hpp"

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Integers = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;

// Runs `work(first, last)` over [0, count) on `threads` threads (at least one, and no more than
// one per 4096 elements), the GIL released; the first exception is thrown again here.
template <typename Work>
void inParallel(std::size_t count, unsigned threads, Work work) {
  const std::size_t most = std::max<std::size_t>(1, count / 4096);
  const auto used = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, most));
  py::gil_scoped_release released;
  if (used == 1) {
    work(std::size_t{0}, count);
    return;
  }
  std::vector<std::thread> workers;
  std::vector<std::exception_ptr> failures(used);
  for (unsigned t = 0; t < used; ++t) {
    const std::size_t first = count * t / used;
    const std::size_t last = count * (t + 1) / used;
    workers.emplace_back([&, t, first, last] {
      try {
        work(first, last);
      } catch (...) {
        failures[t] = std::current_exception();
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The bits of a double, for the caches: equal bits, equal results.
std::uint64_t bitsOf(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

std::size_t slotOf(std::uint64_t key, std::size_t size) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (size - 1);
}

// A small direct-mapped cache of a pure function of one or two doubles, by their bits.
template <typename Value, std::size_t size>
class Cache {
 public:
  template <typename Compute>
  const Value& get(std::uint64_t a, std::uint64_t b, Compute compute) {
    Entry& entry = entries_[slotOf(a ^ (b * 0xC2B2AE3D27D4EB4Full), size)];
    if (!entry.used || entry.a != a || entry.b != b) {
      entry = {true, a, b, compute()};
    }
    return entry.value;
  }

 private:
  struct Entry {
    bool used = false;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    Value value{};
  };
  std::vector<Entry> entries_ = std::vector<Entry>(size);
};

// The orbit of an epoch in thousands of years, as the programs compute it (for the series,
// 1000 * kyr years).
insol::OrbitalElements orbitAt(const insol::OrbitSource& source, double kyr) {
  return source.at(kyr);
}

py::dict orbitalElements(const insol::OrbitSource& source, const Doubles& epochKyr,
                         unsigned threads) {
  const std::size_t n = static_cast<std::size_t>(epochKyr.size());
  Doubles eccentricity(epochKyr.size()), perihelion(epochKyr.size()), precession(epochKyr.size()),
      obliquity(epochKyr.size());
  const double* in = epochKyr.data();
  double* e = eccentricity.mutable_data();
  double* p = perihelion.mutable_data();
  double* q = precession.mutable_data();
  double* o = obliquity.mutable_data();
  inParallel(n, threads, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      const insol::OrbitalElements orbit = orbitAt(source, in[i]);
      e[i] = orbit.eccentricity;
      p[i] = orbit.perihelionLongitude;
      q[i] = orbit.precessionParameter;
      o[i] = orbit.obliquity;
    }
  });
  py::dict result;
  result["eccentricity"] = eccentricity;
  result["perihelion_longitude"] = perihelion;
  result["precession_parameter"] = precession;
  result["obliquity"] = obliquity;
  return result;
}

py::tuple dailyInsolation(const insol::OrbitSource& source, const Doubles& latitude,
                          const Doubles& trueLongitude, const Doubles& epochKyr,
                          double solarConstant, unsigned threads) {
  const std::size_t n = static_cast<std::size_t>(latitude.size());
  if (static_cast<std::size_t>(trueLongitude.size()) != n ||
      static_cast<std::size_t>(epochKyr.size()) != n) {
    throw py::value_error("latitude, true_longitude and epoch_kyr must have the same size");
  }
  Doubles insolation(latitude.size()), dayLength(latitude.size());
  const double* lat = latitude.data();
  const double* tls = trueLongitude.data();
  const double* kyr = epochKyr.data();
  double* w = insolation.mutable_data();
  double* h = dayLength.mutable_data();
  const double K = solarConstant / insol::pi;
  inParallel(n, threads, [&](std::size_t first, std::size_t last) {
    // Each part of the formula is computed once per distinct input: the orbit per epoch, the
    // Sun's part per epoch and longitude, the latitude's part per latitude. Consecutive points of
    // the same epoch and longitude (the caller puts the latitudes last) go through the row
    // kernel together. The parts give the same bits as the whole computation.
    Cache<insol::OrbitalElements, 256> orbits;
    Cache<insol::SunPosition, 8192> suns;
    Cache<insol::LatitudeCircle, 2048> circles;
    std::vector<insol::LatitudeCircle> row;
    const double* rowLatitudes = lat;  // the latitudes of the run before, row.size() of them
    std::vector<insol::DayInsolation> days;
    for (std::size_t i = first; i < last;) {
      const std::uint64_t epochBits = bitsOf(kyr[i]);
      const std::uint64_t longitudeBits = bitsOf(tls[i]);
      std::size_t end = i + 1;
      while (end < last && bitsOf(kyr[end]) == epochBits && bitsOf(tls[end]) == longitudeBits)
        ++end;
      const insol::OrbitalElements& orbit =
          orbits.get(epochBits, 0, [&] { return orbitAt(source, kyr[i]); });
      const insol::SunPosition sun = suns.get(epochBits, longitudeBits, [&] {
        return insol::sunPosition(orbit.eccentricity, orbit.perihelionPlus180, orbit.sinObliquity,
                                  tls[i], insol::degreesToRadians, K);
      });
      // The latitudes of a run are often those of the run before: then their parts are too.
      const bool sameRow = end - i == row.size() &&
                           std::memcmp(rowLatitudes, lat + i, row.size() * sizeof(double)) == 0;
      if (!sameRow) {
        row.clear();
        for (std::size_t k = i; k < end; ++k) {
          row.push_back(circles.get(bitsOf(lat[k]), 0, [&] {
            return insol::latitudeCircle(lat[k], insol::degreesToRadians);
          }));
        }
      }
      rowLatitudes = lat + i;
      days.resize(row.size());
      insol::dailyInsolationRow(sun, row, insol::pi, insol::angleTolerance, days);
      for (std::size_t k = i; k < end; ++k) {
        w[k] = days[k - i].insolation;
        h[k] = days[k - i].dayLength;
      }
      i = end;
    }
  });
  return py::make_tuple(insolation, dayLength);
}

Doubles trueLongitude(const insol::OrbitSource& source, const Integers& month, const Integers& day,
                      const Doubles& epochKyr, unsigned threads) {
  const std::size_t n = static_cast<std::size_t>(month.size());
  if (static_cast<std::size_t>(day.size()) != n || static_cast<std::size_t>(epochKyr.size()) != n) {
    throw py::value_error("month, day and epoch_kyr must have the same size");
  }
  Doubles result(month.size());
  const std::int32_t* m = month.data();
  const std::int32_t* d = day.data();
  const double* kyr = epochKyr.data();
  double* out = result.mutable_data();
  inParallel(n, threads, [&](std::size_t first, std::size_t last) {
    Cache<insol::OrbitalElements, 256> orbits;
    for (std::size_t i = first; i < last; ++i) {
      const insol::OrbitalElements& orbit =
          orbits.get(bitsOf(kyr[i]), 0, [&] { return orbitAt(source, kyr[i]); });
      out[i] = insol::trueLongitude(orbit, insol::CalendarDate{m[i], d[i]});
    }
  });
  return result;
}

// The year of each epoch, computed once per distinct epoch in a run of points.
class Years {
 public:
  Years(const insol::OrbitSource& source, double solarConstant)
      : source_(source), solarConstant_(solarConstant) {}
  const insol::OrbitYear& at(double kyr) {
    const std::optional<insol::OrbitYear>& year = cache_.get(bitsOf(kyr), 0, [&] {
      return std::optional<insol::OrbitYear>(
          insol::OrbitYear(orbitAt(source_, kyr), solarConstant_));
    });
    return *year;
  }

 private:
  const insol::OrbitSource& source_;
  double solarConstant_;
  Cache<std::optional<insol::OrbitYear>, 256> cache_;
};

void sameSize(std::initializer_list<py::ssize_t> sizes, const char* names) {
  for (const py::ssize_t size : sizes) {
    if (size != *sizes.begin())
      throw py::value_error(std::string(names) + " must have the same size");
  }
}

Doubles annualMean(const insol::OrbitSource& source, const Doubles& latitude,
                   const Doubles& epochKyr, double solarConstant, unsigned threads) {
  sameSize({latitude.size(), epochKyr.size()}, "latitude and epoch_kyr");
  Doubles result(latitude.size());
  const double* lat = latitude.data();
  const double* kyr = epochKyr.data();
  double* out = result.mutable_data();
  inParallel(static_cast<std::size_t>(latitude.size()), threads,
             [&](std::size_t first, std::size_t last) {
               Years years(source, solarConstant);
               for (std::size_t i = first; i < last; ++i)
                 out[i] = years.at(kyr[i]).annualMean({lat[i]});
             });
  return result;
}

py::tuple intervalMean(const insol::OrbitSource& source, const Doubles& latitude,
                       const Doubles& start, const Doubles& end, const Doubles& epochKyr,
                       double solarConstant, unsigned threads) {
  sameSize({latitude.size(), start.size(), end.size(), epochKyr.size()},
           "latitude, start, end and epoch_kyr");
  Doubles mean(latitude.size()), duration(latitude.size()), energy(latitude.size());
  const double* lat = latitude.data();
  const double* a = start.data();
  const double* b = end.data();
  const double* kyr = epochKyr.data();
  double* m = mean.mutable_data();
  double* d = duration.mutable_data();
  double* e = energy.mutable_data();
  inParallel(static_cast<std::size_t>(latitude.size()), threads,
             [&](std::size_t first, std::size_t last) {
               Years years(source, solarConstant);
               for (std::size_t i = first; i < last; ++i) {
                 const insol::IntervalInsolation interval =
                     years.at(kyr[i]).interval({lat[i]}, {a[i]}, {b[i]});
                 m[i] = interval.meanInsolation;
                 d[i] = interval.durationDays;
                 e[i] = interval.energy;
               }
             });
  return py::make_tuple(mean, duration, energy);
}

// The twelve calendar months (kind 0), celestial months (1) or four seasons (2) of each point:
// arrays of shape (points, intervals) of the means, durations and true longitudes of start and end.
py::tuple intervalsOfYear(const insol::OrbitSource& source, const Doubles& latitude,
                          const Doubles& epochKyr, int kind, double solarConstant,
                          unsigned threads) {
  sameSize({latitude.size(), epochKyr.size()}, "latitude and epoch_kyr");
  const py::ssize_t count = kind == 2 ? 4 : 12;
  const std::vector<py::ssize_t> shape{latitude.size(), count};
  Doubles mean(shape), duration(shape), startOf(shape), endOf(shape);
  const double* lat = latitude.data();
  const double* kyr = epochKyr.data();
  double* m = mean.mutable_data();
  double* d = duration.mutable_data();
  double* a = startOf.mutable_data();
  double* b = endOf.mutable_data();
  const auto n = static_cast<std::size_t>(count);
  inParallel(static_cast<std::size_t>(latitude.size()), threads,
             [&](std::size_t first, std::size_t last) {
               Years years(source, solarConstant);
               for (std::size_t i = first; i < last; ++i) {
                 const insol::OrbitYear& year = years.at(kyr[i]);
                 auto put = [&](const auto& intervals) {
                   for (std::size_t k = 0; k < intervals.size(); ++k) {
                     m[i * n + k] = intervals[k].meanInsolation;
                     d[i * n + k] = intervals[k].durationDays;
                     a[i * n + k] = intervals[k].startLongitude;
                     b[i * n + k] = intervals[k].endLongitude;
                   }
                 };
                 if (kind == 0) put(year.calendarMonths({lat[i]}));
                 if (kind == 1) put(year.celestialMonths({lat[i]}));
                 if (kind == 2) put(year.seasons({lat[i]}));
               }
             });
  return py::make_tuple(mean, duration, startOf, endOf);
}

py::tuple caloric(const insol::OrbitSource& source, const Doubles& latitude,
                  const Doubles& epochKyr, double solarConstant, unsigned threads) {
  sameSize({latitude.size(), epochKyr.size()}, "latitude and epoch_kyr");
  Doubles summer(latitude.size()), winter(latitude.size()), threshold(latitude.size());
  const double* lat = latitude.data();
  const double* kyr = epochKyr.data();
  double* s = summer.mutable_data();
  double* w = winter.mutable_data();
  double* t = threshold.mutable_data();
  inParallel(static_cast<std::size_t>(latitude.size()), threads,
             [&](std::size_t first, std::size_t last) {
               Years years(source, solarConstant);
               for (std::size_t i = first; i < last; ++i) {
                 const insol::CaloricHalfYears halves = years.at(kyr[i]).caloricHalfYears({lat[i]});
                 s[i] = halves.summerEnergy;
                 w[i] = halves.winterEnergy;
                 t[i] = halves.threshold;
               }
             });
  return py::make_tuple(summer, winter, threshold);
}

py::tuple aboveThreshold(const insol::OrbitSource& source, const Doubles& latitude,
                         const Doubles& threshold, const Doubles& epochKyr, double solarConstant,
                         unsigned threads) {
  sameSize({latitude.size(), threshold.size(), epochKyr.size()},
           "latitude, threshold and epoch_kyr");
  Doubles energy(latitude.size()), days(latitude.size());
  const double* lat = latitude.data();
  const double* level = threshold.data();
  const double* kyr = epochKyr.data();
  double* e = energy.mutable_data();
  double* d = days.mutable_data();
  inParallel(static_cast<std::size_t>(latitude.size()), threads,
             [&](std::size_t first, std::size_t last) {
               Years years(source, solarConstant);
               for (std::size_t i = first; i < last; ++i) {
                 const insol::ThresholdInsolation above =
                     years.at(kyr[i]).aboveThreshold({lat[i]}, level[i]);
                 e[i] = above.energy;
                 d[i] = above.days;
               }
             });
  return py::make_tuple(energy, days);
}

py::tuple instantaneous(const insol::OrbitSource& source, const Doubles& latitude,
                        const Doubles& trueLongitude, const Doubles& hourAngle,
                        const Doubles& epochKyr, double solarConstant, unsigned threads) {
  sameSize({latitude.size(), trueLongitude.size(), hourAngle.size(), epochKyr.size()},
           "latitude, true_longitude, hour_angle and epoch_kyr");
  Doubles insolation(latitude.size()), cosZenith(latitude.size());
  const double* lat = latitude.data();
  const double* tls = trueLongitude.data();
  const double* h = hourAngle.data();
  const double* kyr = epochKyr.data();
  double* w = insolation.mutable_data();
  double* c = cosZenith.mutable_data();
  inParallel(
      static_cast<std::size_t>(latitude.size()), threads, [&](std::size_t first, std::size_t last) {
        Cache<insol::OrbitalElements, 256> orbits;
        for (std::size_t i = first; i < last; ++i) {
          const insol::OrbitalElements& orbit =
              orbits.get(bitsOf(kyr[i]), 0, [&] { return orbitAt(source, kyr[i]); });
          const insol::InstantInsolation instant =
              insol::instantaneousInsolation(orbit, {lat[i]}, {tls[i]}, {h[i]}, solarConstant);
          w[i] = instant.insolation;
          c[i] = instant.cosZenith;
        }
      });
  return py::make_tuple(insolation, cosZenith);
}

Doubles orbitalDuration(const insol::OrbitSource& source, const Doubles& start, const Doubles& end,
                        const Doubles& epochKyr, unsigned threads) {
  sameSize({start.size(), end.size(), epochKyr.size()}, "start, end and epoch_kyr");
  Doubles result(start.size());
  const double* a = start.data();
  const double* b = end.data();
  const double* kyr = epochKyr.data();
  double* out = result.mutable_data();
  inParallel(static_cast<std::size_t>(start.size()), threads,
             [&](std::size_t first, std::size_t last) {
               Cache<insol::OrbitalElements, 256> orbits;
               for (std::size_t i = first; i < last; ++i) {
                 const insol::OrbitalElements& orbit =
                     orbits.get(bitsOf(kyr[i]), 0, [&] { return orbitAt(source, kyr[i]); });
                 out[i] = insol::orbitalDurationDays(orbit, {a[i]}, {b[i]});
               }
             });
  return result;
}

// What the Python module's grid() asks beyond the axes: the quantity and its options, as
// insol-grid's options give them.
struct QuantityOptions {
  std::string quantity = "daily";
  std::string months;  // calendar or celestial, for a mean
  bool seasons = false;
  std::vector<std::pair<double, double>> between;
  double threshold = 275.0;
  std::vector<double> hourAngles;
  std::vector<double> solarTimes;
};

// The grid request of the Python module's grid(): the same as insol-grid's for the same axes.
// The rules between them are insol-grid's too; a request that breaks one raises ValueError.
insol::grid::GridRequest gridRequest(const std::vector<std::int32_t>& epochs,
                                     const std::vector<double>& latitudes,
                                     const std::vector<double>& longitudes,
                                     const std::vector<std::pair<int, int>>& dates, bool elements,
                                     const QuantityOptions& options, double solarConstant,
                                     const std::string& coefficientFile, unsigned threads,
                                     const std::string& history, const std::string& references) {
  insol::grid::GridRequest request;
  request.epochs.values = epochs;
  request.epochs.count = static_cast<std::int64_t>(epochs.size());
  request.latitudes = latitudes;
  request.longitudes = longitudes;
  for (const auto& [month, day] : dates)
    request.dates.push_back({month, day});
  request.elements = elements;
  request.solarConstant = solarConstant;
  request.coefficientFile = coefficientFile;
  request.threads = std::clamp(threads, 1u, insol::grid::maximumThreads);
  request.source = std::string("insol Python module ") + insol::versionString;
  request.history = history;
  request.references = references;
  try {
    request.quantity = insol::grid::parseQuantity(options.quantity);
    std::string between;
    for (const auto& [start, end] : options.between) {
      char text[80];
      std::snprintf(text, sizeof text, "%s%.17g:%.17g", between.empty() ? "" : ",", start, end);
      between += text;
    }
    request.intervals = insol::grid::parseIntervals(options.months, options.seasons, between,
                                                    request.fixedIntervals);
    request.threshold = options.threshold;
    request.hourAngles = options.hourAngles;
    request.solarTimes = options.solarTimes;
    insol::grid::checkRequest(request);
  } catch (const insol::UsageError& error) {
    throw py::value_error(error.what());
  }
  return request;
}

py::object attributeValue(const insol::grid::Attribute& attribute) {
  if (const auto* text = std::get_if<std::string>(&attribute.value)) return py::str(*text);
  return py::float_(std::get<double>(attribute.value));
}

py::dict attributes(const std::vector<insol::grid::Attribute>& list) {
  py::dict result;
  for (const insol::grid::Attribute& attribute : list)
    result[py::str(attribute.name)] = attributeValue(attribute);
  return result;
}

// The layout and the values of a grid: {"dimensions": [(name, length)], "variables": [(name,
// dimensions, attributes, values)], "attributes": {...}}, values as flat arrays in C order.
py::dict grid(const insol::OrbitSource& source, const insol::grid::GridRequest& request) {
  using insol::grid::Source;
  const insol::grid::GridLayout layout = insol::grid::gridLayout(request);
  const auto epochs = static_cast<std::size_t>(request.epochs.count);
  const std::size_t rows = request.latitudes.size();
  const std::size_t columns = request.elements ? 0 : request.columns();
  const std::size_t points = epochs * rows * columns;
  // The values from the pieces: the fields over (epoch, latitude, column), the values per epoch
  // and column, the elements per epoch.
  std::vector<Doubles> fields;
  for (std::size_t f = 0; f < request.fields(); ++f)
    fields.emplace_back(static_cast<py::ssize_t>(request.elements ? 0 : points));
  std::vector<Doubles> columnValues;
  for (std::size_t v = 0; v < 3; ++v)
    columnValues.emplace_back(static_cast<py::ssize_t>(epochs * columns));
  std::vector<Doubles> elementValues;
  for (std::size_t e = 0; e < 4; ++e)
    elementValues.emplace_back(static_cast<py::ssize_t>(epochs));
  std::vector<double*> fieldData;
  for (Doubles& values : fields)
    fieldData.push_back(values.mutable_data());
  std::vector<double*> columnData;
  for (Doubles& values : columnValues)
    columnData.push_back(values.mutable_data());
  double* e[4] = {elementValues[0].mutable_data(), elementValues[1].mutable_data(),
                  elementValues[2].mutable_data(), elementValues[3].mutable_data()};
  {
    py::gil_scoped_release released;
    // Each computing thread copies its own pieces into place, so that the copies, and the first
    // touch of the result's pages, are spread over the threads too.
    insol::grid::computeGrid(
        source, request,
        [&](insol::grid::GridPiece& piece) {
          const std::size_t epoch = piece.epochIndex;
          if (piece.firstOfEpoch) {
            e[0][epoch] = piece.orbit.eccentricity;
            e[1][epoch] = piece.orbit.perihelionLongitude;
            e[2][epoch] = piece.orbit.precessionParameter;
            e[3][epoch] = piece.orbit.obliquity;
          }
          if (request.elements) return;
          for (std::size_t f = 0; f < fieldData.size(); ++f) {
            for (std::size_t r = 0; r < piece.rows; ++r) {
              const std::size_t at =
                  (epoch * rows + piece.firstRow + r) * columns + piece.firstColumn;
              std::memcpy(fieldData[f] + at, piece.values[f].data() + r * piece.columns,
                          piece.columns * sizeof(double));
            }
          }
          if (piece.firstRow == 0) {
            for (std::size_t v = 0; v < 3; ++v) {
              if (piece.columnValues[v].empty()) continue;
              std::memcpy(columnData[v] + epoch * columns + piece.firstColumn,
                          piece.columnValues[v].data(), piece.columns * sizeof(double));
            }
          }
        },
        [](const insol::grid::GridPiece&) {});
  }
  py::list variables;
  for (const insol::grid::Variable& variable : layout.variables) {
    py::object values = py::none();
    switch (variable.source) {
      case Source::fixed:
        if (variable.type == insol::grid::ValueType::int32) {
          std::vector<std::int32_t> integers;
          for (const double value : variable.values)
            integers.push_back(static_cast<std::int32_t>(value));
          values =
              py::array_t<std::int32_t>(static_cast<py::ssize_t>(integers.size()), integers.data());
        } else {
          values = py::array_t<double>(static_cast<py::ssize_t>(variable.values.size()),
                                       variable.values.data());
        }
        break;
      case Source::epoch:
      case Source::age: {
        std::vector<std::int32_t> times = request.epochs.values;
        if (variable.source == Source::age) {
          for (std::int32_t& time : times)
            time = -time;
        }
        values = py::array_t<std::int32_t>(static_cast<py::ssize_t>(times.size()), times.data());
        break;
      }
      case Source::element:
        values = elementValues[variable.index];
        break;
      case Source::field:
        values = fields[variable.index];
        break;
      case Source::columnValue: {
        // Every stride-th column of each epoch, and the dates' longitudes as written.
        const double* all = columnData[variable.index];
        const std::size_t kept = columns / variable.stride;
        Doubles chosen(static_cast<py::ssize_t>(epochs * kept));
        double* out = chosen.mutable_data();
        const bool longitude = request.quantity == insol::grid::Quantity::daily ||
                               request.quantity == insol::grid::Quantity::instantaneous;
        for (std::size_t epoch = 0; epoch < epochs; ++epoch) {
          for (std::size_t k = 0; k < kept; ++k) {
            const double value = all[epoch * columns + k * variable.stride];
            out[epoch * kept + k] =
                longitude ? insol::grid::writtenTrueLongitude(request, value) : value;
          }
        }
        values = chosen;
        break;
      }
    }
    variables.append(py::make_tuple(variable.name, variable.dimensions,
                                    attributes(variable.attributes), values));
  }
  py::dict result;
  result["dimensions"] = layout.dimensions;
  result["variables"] = variables;
  result["attributes"] = attributes(layout.globals);
  return result;
}

}  // namespace

PYBIND11_MODULE(_insol, module) {
  module.doc() = "The compiled core of insol; use the functions of the package insol.";
  const py::object error =
      py::register_exception<insol::Error>(module, "Error", PyExc_RuntimeError);
  py::register_exception<insol::CoefficientFileError>(module, "CoefficientFileError", error);
  py::register_exception<insol::OrbitTableError>(module, "OrbitTableError", error);

  py::class_<insol::CoefficientTables>(module, "CoefficientTables",
                                       "The three series of a coefficient file.");
  module.def(
      "load_coefficients",
      [](const std::string& path) {
        py::gil_scoped_release released;
        return insol::loadCoefficientFile(path);
      },
      py::arg("path"));
  module.def("find_coefficients", &insol::findCoefficientFile, py::arg("places"));
  // The range and the names of a source (the series: the range they describe).
  auto tableOf = [](const insol::OrbitSource& source) { return source.table(); };
  py::class_<insol::OrbitSource>(
      module, "OrbitSource",
      "Where the orbital elements come from: the series of a coefficient file, or an orbit table "
      "interpolated between its rows (insol.load_orbit_table).")
      .def_property_readonly("from_table", &insol::OrbitSource::fromTable)
      .def_property_readonly("first_epoch_kyr",
                             [=](const insol::OrbitSource& source) {
                               return tableOf(source) ? tableOf(source)->firstEpochKyr() : -1000.0;
                             })
      .def_property_readonly("last_epoch_kyr",
                             [=](const insol::OrbitSource& source) {
                               return tableOf(source) ? tableOf(source)->lastEpochKyr() : 1000.0;
                             })
      .def_property_readonly(
          "interpolation",
          [=](const insol::OrbitSource& source) -> py::object {
            if (!tableOf(source)) return py::none();
            return py::str(insol::interpolationName(tableOf(source)->interpolation()));
          })
      .def_property_readonly("name",
                             [=](const insol::OrbitSource& source) {
                               return tableOf(source) ? tableOf(source)->name() : std::string();
                             })
      .def_property_readonly("description", [=](const insol::OrbitSource& source) {
        return tableOf(source) ? tableOf(source)->description() : std::string();
      });
  module.def(
      "series_source",
      [](const insol::CoefficientTables& tables) { return insol::OrbitSource(tables); },
      py::arg("tables"));
  module.def(
      "load_orbit_table",
      [](const std::string& path, const std::string& interpolation) {
        if (interpolation != "linear" && interpolation != "cubic") {
          throw py::value_error("interpolation is 'linear' or 'cubic', got '" + interpolation +
                                "'");
        }
        py::gil_scoped_release released;
        return insol::OrbitSource(insol::loadOrbitTable(path, interpolation == "cubic"
                                                                  ? insol::Interpolation::cubic
                                                                  : insol::Interpolation::linear));
      },
      py::arg("path"), py::arg("interpolation"));
  module.def("orbital_elements", &orbitalElements, py::arg("source"), py::arg("epoch_kyr"),
             py::arg("threads"));
  module.def("daily_insolation", &dailyInsolation, py::arg("source"), py::arg("latitude"),
             py::arg("true_longitude"), py::arg("epoch_kyr"), py::arg("solar_constant"),
             py::arg("threads"));
  module.def("true_longitude", &trueLongitude, py::arg("source"), py::arg("month"), py::arg("day"),
             py::arg("epoch_kyr"), py::arg("threads"));
  module.def("annual_mean", &annualMean, py::arg("source"), py::arg("latitude"),
             py::arg("epoch_kyr"), py::arg("solar_constant"), py::arg("threads"));
  module.def("interval_mean", &intervalMean, py::arg("source"), py::arg("latitude"),
             py::arg("start"), py::arg("end"), py::arg("epoch_kyr"), py::arg("solar_constant"),
             py::arg("threads"));
  module.def("intervals_of_year", &intervalsOfYear, py::arg("source"), py::arg("latitude"),
             py::arg("epoch_kyr"), py::arg("kind"), py::arg("solar_constant"), py::arg("threads"));
  module.def("caloric", &caloric, py::arg("source"), py::arg("latitude"), py::arg("epoch_kyr"),
             py::arg("solar_constant"), py::arg("threads"));
  module.def("above_threshold", &aboveThreshold, py::arg("source"), py::arg("latitude"),
             py::arg("threshold"), py::arg("epoch_kyr"), py::arg("solar_constant"),
             py::arg("threads"));
  module.def("instantaneous", &instantaneous, py::arg("source"), py::arg("latitude"),
             py::arg("true_longitude"), py::arg("hour_angle"), py::arg("epoch_kyr"),
             py::arg("solar_constant"), py::arg("threads"));
  module.def("orbital_duration", &orbitalDuration, py::arg("source"), py::arg("start"),
             py::arg("end"), py::arg("epoch_kyr"), py::arg("threads"));
  module.def(
      "grid",
      [](const insol::OrbitSource& source, const std::vector<std::int32_t>& epochs,
         const std::vector<double>& latitudes, const std::vector<double>& longitudes,
         const std::vector<std::pair<int, int>>& dates, bool elements, const std::string& quantity,
         const std::string& months, bool seasons,
         const std::vector<std::pair<double, double>>& between, double threshold,
         const std::vector<double>& hourAngles, const std::vector<double>& solarTimes,
         double solarConstant, const std::string& coefficientFile, unsigned threads,
         const std::string& history, const std::string& references) {
        const QuantityOptions options{quantity,  months,     seasons,   between,
                                      threshold, hourAngles, solarTimes};
        insol::grid::GridRequest request =
            gridRequest(epochs, latitudes, longitudes, dates, elements, options, solarConstant,
                        coefficientFile, threads, history, references);
        if (const insol::OrbitTable* table = source.table()) {
          request.coefficientFile.clear();
          request.orbitTable = table->name();
          request.interpolation = table->interpolation();
          request.tableFirstKyr = table->firstEpochKyr();
          request.tableLastKyr = table->lastEpochKyr();
          request.references = table->description();
        }
        return grid(source, request);
      },
      py::arg("source"), py::arg("epochs"), py::arg("latitudes"), py::arg("longitudes"),
      py::arg("dates"), py::arg("elements"), py::arg("quantity"), py::arg("months"),
      py::arg("seasons"), py::arg("between"), py::arg("threshold"), py::arg("hour_angles"),
      py::arg("solar_times"), py::arg("solar_constant"), py::arg("coefficient_file"),
      py::arg("threads"), py::arg("history"), py::arg("references"));
  module.attr("version") = insol::versionString;
  module.attr("maximum_threads") = insol::grid::maximumThreads;
}

// Benchmarks of the core beside their floors: the mathematical functions they must call.
// Run: build/bench/insol_core_bench (the ratios are printed after the table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "astro/coefficient_file.hpp"
#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "insol/insol.hpp"
#include "run/line_sink.hpp"
#include "run/number_field.hpp"
#include "run/time_steps.hpp"
#include "solar/daily_insolation.hpp"
#include "solar/date_longitude.hpp"

namespace {

using namespace insol;

// Times core functions beside loops that make only the library calls those functions cannot avoid,
// so each ratio shows the overhead above that floor. Both sides of a ratio work on the same
// inputs, and those for the orbit and day benchmarks are built from sampleEpochs before the timed
// loop starts. The coefficient tables are read once, on the first call here, and shared by
// reference. INSOL_BENCHMARK gives each benchmark a "min" aggregate, which RatioReporter collects
// by function name and divides once all runs have ended.
const CoefficientTables& defaultTables() {
  static const CoefficientTables tables = [] {
    std::ifstream file(INSOL_DEFAULT_COEFFICIENTS, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string bytes = text.str();
    TextLineSource source(bytes);
    return loadCoefficientTables(source);
  }();
  return tables;
}

// 64 epochs spread over the two million years, cycled through by the benchmarks.
std::vector<double> sampleEpochs() {
  std::vector<double> epochs;
  // Steps of 31,000 years: i = 0 gives -1,000,000 and i = 63 gives 1000 * (-1000 + 1953) =
  // 953,000.
  for (int i = 0; i < 64; ++i)
    epochs.push_back(1000.0 * (-1000 + i * 31));
  return epochs;
}

// The arguments of every mathematical call of computeOrbitalElements at one epoch.
struct ElementCalls {
  std::vector<double> eccentricity, precession, obliquity;
  double quotient, squareSum, perihelion, obliquityRadians;
};

// Repeats the series arithmetic to recover the arguments. Only the eccentricity loop evaluates
// sines and cosines, because the quotient and the sum of squares depend on its totals S and C; the
// other two loops just store their angles.
ElementCalls elementCalls(double t) {
  const CoefficientTables& tables = defaultTables();
  ElementCalls calls{};
  double S = 0.0, C = 0.0;
  for (const SeriesTerm& term : tables.eccentricityTerms) {
    const double theta = (term.rate * t) + term.phase;
    calls.eccentricity.push_back(theta);
    S = S + term.amplitude * std::sin(theta);
    C = C + term.amplitude * std::cos(theta);
  }
  for (const SeriesTerm& term : tables.precessionTerms) {
    calls.precession.push_back((term.rate * t) + term.phase);
  }
  for (const SeriesTerm& term : tables.obliquityTerms) {
    calls.obliquity.push_back((term.rate * t) + term.phase);
  }
  // The last two sines take finished elements as arguments, so the full computation runs once here
  // and its degrees are turned into radians.
  const OrbitalElements elements = computeOrbitalElements(tables, t);
  calls.quotient = S / C;
  calls.squareSum = S * S + C * C;
  calls.perihelion = degreesToRadians * elements.perihelionLongitude();
  calls.obliquityRadians = degreesToRadians * elements.obliquity();
  return calls;
}

void computeOrbitalElementsOneEpoch(benchmark::State& state) {
  const CoefficientTables& tables = defaultTables();
  // Tables and epochs are prepared ahead of the loop, which keeps the file read and the allocation
  // out of the timing.
  const std::vector<double> epochs = sampleEpochs();
  std::size_t i = 0;
  for (auto _ : state) {
    OrbitalElements elements = computeOrbitalElements(tables, epochs[i]);
    // Makes the compiler treat the result as used; otherwise it could drop the computation being
    // timed.
    benchmark::DoNotOptimize(elements);
    // Wraps from 63 back to 0. The floor steps its index the same way, so this cost falls on both
    // sides of the ratio.
    i = (i + 1) % epochs.size();
  }
}

// Every argument is worked out beforehand, leaving only the calls and additions in the timed loop:
// a sine and a cosine per eccentricity term, one sine per precession term, one cosine per
// obliquity term, then four single calls.
void computeOrbitalElementsFloor(benchmark::State& state) {
  std::vector<ElementCalls> calls;
  for (const double t : sampleEpochs())
    calls.push_back(elementCalls(t));
  std::size_t i = 0;
  for (auto _ : state) {
    const ElementCalls& c = calls[i];
    double sum = 0.0;
    for (const double theta : c.eccentricity)
      sum += std::sin(theta) + std::cos(theta);
    for (const double theta : c.precession)
      sum += std::sin(theta);
    for (const double theta : c.obliquity)
      sum += std::cos(theta);
    sum += std::atan(c.quotient) + std::sqrt(c.squareSum) + std::sin(c.perihelion) +
           std::sin(c.obliquityRadians);
    benchmark::DoNotOptimize(sum);
    i = (i + 1) % calls.size();
  }
}

// General-case days (sunrise and sunset) at several latitudes and longitudes.
struct DayCase {
  OrbitalElements orbit;
  double TLS, PHI;
};

std::vector<DayCase> dayCases() {
  std::vector<DayCase> cases;
  const std::vector<double> epochs = sampleEpochs();
  for (std::size_t i = 0; i < epochs.size(); ++i) {
    const OrbitalElements orbit = computeOrbitalElements(defaultTables(), epochs[i]);
    // The periods 8 and 13 share no factor, so all 64 pairs differ. For i = 9 the longitude is 30
    // + 1 * 37 = 67 and the latitude -60 + 9 * 10 = 30. Latitudes stay within 60 degrees, where
    // the sun rises and sets as long as its declination is below 30 degrees.
    cases.push_back({orbit, 30.0 + static_cast<double>(i % 8) * 37.0,
                     -60.0 + static_cast<double>(i % 13) * 10.0});
  }
  return cases;
}

void dailyInsolationOneCall(benchmark::State& state) {
  const std::vector<DayCase> cases = dayCases();
  const double K = defaultSolarConstant / pi;
  std::size_t i = 0;
  for (auto _ : state) {
    const DayCase& c = cases[i];
    DayInsolation day =
        dailyInsolation(c.orbit.eccentricity(), c.orbit.perihelionPlus180(), c.orbit.sinObliquity(),
                        c.TLS, c.PHI, degreesToRadians, pi, angleTolerance, K);
    benchmark::DoNotOptimize(day);
    i = (i + 1) % cases.size();
  }
}

// The arguments of the mathematical calls of one general-case day.
struct DayCalls {
  // Filled by position, so the order of the fields matters. In dailyInsolationFloor each one is a
  // ready argument; dailyInsolationDependentFloor instead puts the sine of the obliquity in
  // declinationRoot and leaves declinationTangent, hourRoot and hourCosine at zero, unread.
  double distanceCosine, longitudeSine, declinationRoot, declinationTangent, latitude, hourRoot,
      hourCosine;
};

void dailyInsolationFloor(benchmark::State& state) {
  std::vector<DayCalls> calls;
  for (const DayCase& c : dayCases()) {
    const double sinDelta = std::sin(c.TLS * degreesToRadians) * c.orbit.sinObliquity();
    const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
    const double phiR = c.PHI * degreesToRadians;
    // The cosine of the hour angle at sunset. At latitude 0 it is zero, and its inverse cosine is
    // a quarter turn, half of a twelve-hour day. It must stay within -1 to 1, or the square root
    // and inverse cosine below would give NaN.
    const double X = -((sinDelta * std::sin(phiR)) / (cosDelta * std::cos(phiR)));
    calls.push_back({(c.TLS - c.orbit.perihelionPlus180()) * degreesToRadians,
                     c.TLS * degreesToRadians, 1.0 - sinDelta * sinDelta, sinDelta / cosDelta, phiR,
                     1.0 - X * X, X});
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const DayCalls& c = calls[i];
    // No call here waits for another's result, so the processor may overlap them; this makes it
    // the more demanding of the two floors.
    double sum = std::cos(c.distanceCosine) + std::sin(c.longitudeSine) +
                 std::sqrt(c.declinationRoot) + std::atan2(c.declinationTangent, 1.0) +
                 std::sin(c.latitude) + std::cos(c.latitude) + std::sqrt(c.hourRoot) +
                 std::acos(c.hourCosine);
    benchmark::DoNotOptimize(sum);
    i = (i + 1) % calls.size();
  }
}

// The same calls, each fed as in dailyInsolation by the results it depends on (sine of the
// longitude -> square root -> quotient -> arctangent; sine and cosine of the latitude -> quotient
// -> inverse cosine), so that they cannot overlap more than they do there.
void dailyInsolationDependentFloor(benchmark::State& state) {
  std::vector<DayCalls> calls;
  for (const DayCase& c : dayCases()) {
    calls.push_back({(c.TLS - c.orbit.perihelionPlus180()) * degreesToRadians,
                     c.TLS * degreesToRadians, c.orbit.sinObliquity(), 0.0,
                     c.PHI * degreesToRadians, 0.0, 0.0});
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const DayCalls& c = calls[i];
    const double distance = std::cos(c.distanceCosine);
    // declinationRoot holds the sine of the obliquity here, so this product is the sine of the
    // declination.
    const double sinDelta = std::sin(c.longitudeSine) * c.declinationRoot;
    const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
    const double delta = std::atan2(sinDelta / cosDelta, 1.0);
    const double X = -((sinDelta * std::sin(c.latitude)) / (cosDelta * std::cos(c.latitude)));
    const double sum = distance + delta + std::sqrt(1.0 - X * X) + std::acos(X);
    benchmark::DoNotOptimize(sum);
    i = (i + 1) % calls.size();
  }
}

const double fieldValues[] = {526.28604, 485.5702, -0.004, 1.45, 0.0, 386.4711, 12.345, 999.995};

void fixedFieldF92(benchmark::State& state) {
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    appendFixedField(out, fieldValues[i], 9, 2);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % std::size(fieldValues);
  }
}

void snprintfF92(benchmark::State& state) {
  // These values fill exactly nine columns, so ten bytes with the terminator would do.
  char out[32];
  std::size_t i = 0;
  for (auto _ : state) {
    std::snprintf(out, sizeof out, "%9.2f", fieldValues[i]);
    benchmark::DoNotOptimize(out);
    i = (i + 1) % std::size(fieldValues);
  }
}

// The whole run of 2001 epochs (-1000 to 1000, IOPT 1) with every report line formatted into
// memory, beside 2001 calls of computeOrbitalElements.
void wholeRun2001Epochs(benchmark::State& state) {
  const CoefficientTables& tables = defaultTables();
  RunAnswers answers;
  answers.PHI = 65.0;
  answers.TIMESTART = -1000.0;
  answers.TIMEEND = 1000.0;
  answers.IOPT = 1;
  answers.TLS = 90.0;
  MemoryLineSink console("\n");
  MemoryLineSink results("\r\n");
  for (auto _ : state) {
    // Both sinks outlive the iteration, so they are emptied first; otherwise the text of each run
    // would pile up on the last.
    console.clear();
    results.clear();
    TextBlocks noInput("");
    runTimeSteps(answers, tables, defaultSolarConstant / pi, console, noInput, results);
    benchmark::DoNotOptimize(results.text().data());
  }
}

void orbitalElements2001Epochs(benchmark::State& state) {
  const CoefficientTables& tables = defaultTables();
  for (auto _ : state) {
    // Both ends are included, which makes 2001 calls per iteration, so one iteration compares
    // directly with one whole run.
    for (int k = -1000; k <= 1000; ++k) {
      OrbitalElements elements = computeOrbitalElements(tables, 1000.0 * k);
      benchmark::DoNotOptimize(elements);
    }
  }
}

// The machine the figures come from is shared: each benchmark runs ten times and the ratios use
// the fastest repetition, the one least disturbed by other work.
double fastest(const std::vector<double>& times) {
  // The vector must not be empty; the ten repetitions set by INSOL_BENCHMARK provide its values.
  return *std::min_element(times.begin(), times.end());
}

// The name "min" must match the one ReportRuns looks for. The macro ends in an open expression, so
// a caller can chain further settings such as Unit.
#define INSOL_BENCHMARK(function) \
  BENCHMARK(function)->Repetitions(10)->MinTime(0.2)->ComputeStatistics("min", fastest)

INSOL_BENCHMARK(computeOrbitalElementsOneEpoch);
INSOL_BENCHMARK(computeOrbitalElementsFloor);
INSOL_BENCHMARK(dailyInsolationOneCall);
INSOL_BENCHMARK(dailyInsolationFloor);
INSOL_BENCHMARK(dailyInsolationDependentFloor);
INSOL_BENCHMARK(fixedFieldF92);
INSOL_BENCHMARK(snprintfF92);
INSOL_BENCHMARK(wholeRun2001Epochs)->Unit(benchmark::kMicrosecond);
INSOL_BENCHMARK(orbitalElements2001Epochs)->Unit(benchmark::kMicrosecond);

// Prints the table as usual, then the ratios the targets are stated in.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The base class gets the runs first and prints its table; then only the "min" aggregates are
  // kept, passing over single repetitions and the other statistics.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One figure per benchmark: the fastest of its repetitions.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        // The adjusted time comes in the benchmark's own unit, so 250 microseconds is stored as
        // 250,000. Any unit other than microseconds is taken as nanoseconds, so a benchmark in
        // milliseconds would need its own factor here.
        nanoseconds_[run.run_name.function_name] =
            run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
      }
    }
  }

  // Runs after the last benchmark, when all times are in. The names passed below must equal the
  // registered function names, and the targets are only printed, never compared.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (target):\n");
    ratio("computeOrbitalElements / its floor", "computeOrbitalElementsOneEpoch",
          "computeOrbitalElementsFloor", "<= 1.15");
    ratio("dailyInsolation / its floor", "dailyInsolationOneCall", "dailyInsolationFloor",
          "<= 1.3");
    ratio("dailyInsolation / its calls with their dependencies", "dailyInsolationOneCall",
          "dailyInsolationDependentFloor", "for the record");
    ratio("F9.2 writer / snprintf(\"%9.2f\")", "fixedFieldF92", "snprintfF92", "<= 1.0");
    ratio("whole run of 2001 epochs / 2001 x computeOrbitalElements", "wholeRun2001Epochs",
          "orbitalElements2001Epochs", "<= 1.3");
  }

 private:
  void ratio(const char* what, const std::string& measured, const std::string& floor,
             const char* target) {
    // A command-line filter can leave out either benchmark. The line is then skipped, since
    // operator[] would insert a zero for the missing time and spoil the quotient.
    if (nanoseconds_.count(measured) == 0 || nanoseconds_.count(floor) == 0) return;
    std::printf("  %-58s %5.2f  (%s)\n", what, nanoseconds_[measured] / nanoseconds_[floor],
                target);
  }

  // Fastest time per iteration, keyed by function name without the repetition and minimum-time
  // suffixes.
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the library's own flags, so anything left is unknown and ends
  // the program with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The one validation of a request: each rule names its field and reason; the same request is
// refused alike by every front end (tests/data/same_rules.txt); a valid request gives its axes.
#include "insol/request.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif

#include "insol/coefficients.hpp"
#include "insol/date_text.hpp"
#include "support/same_rules.hpp"

namespace insol {
namespace {

// The coefficient file is read once, on the first call, and the same source is handed out by
// reference to every later caller, so the many requests built below do not read the file again. If
// loading throws, the static stays uninitialised and the next call tries again.
const OrbitSource& series() {
  static const OrbitSource source(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  return source;
}

// The daily insolation at 65N at the June solstice today: every rule holds.
Request dailyRequest() {
  // Each test starts from a fresh request and changes it, so a refusal can be laid to that change
  // alone.
  Request request;
  request.epochs = {Epoch::fromKyr(0)};
  request.latitudes = {65.0};
  // This longitude is what gives the request its day. Cases that name the day by dates, or that
  // take the whole year or intervals of it, therefore clear it first; otherwise the leftover
  // longitude would itself be a reason to refuse.
  request.longitudes = {90.0};
  request.orbit = series();
  return request;
}

// The refusal of `request`: the field and what() (empty when it is accepted).
std::pair<std::string, std::string> refusal(const Request& request) {
  // Constructing a Grid is what runs the validation; the grid itself is thrown away. Only
  // RequestError is turned into a result, so an exception of another type leaves this helper and
  // fails the calling test instead of passing for a refusal.
  try {
    (void)Grid(request);
  } catch (const RequestError& error) {
    return {fieldName(error.field()), error.what()};
  }
  return {"", ""};
}

// The cases of tests/data/same_rules.txt, as C++ builds them.
const std::map<std::string, std::function<void(Request&)>> sameRuleRequests{
    {"threshold-without-its-quantity",
     [](Request& r) {
       // An annual request with its longitudes cleared leaves the threshold as the one setting
       // that does not belong.
       r.quantity = Quantity::annual;
       r.longitudes.clear();
       r.threshold = 3.0;
     }},
    {"a-latitude-twice",
     [](Request& r) {
       // The two 65s are not neighbours, so a check that compared only adjacent values would miss
       // the repeat.
       r.latitudes = {65.0, 45.0, 65.0};
     }},
    {"a-latitude-beyond-the-pole", [](Request& r) { r.latitudes = {100.0}; }},
    {"an-epoch-beyond-the-series", [](Request& r) { r.epochs = {Epoch::fromKyr(-1001)}; }},
    {"years-typed-for-thousands-of-years", [](Request& r) { r.epochs = {Epoch::fromKyr(-21000)}; }},
    {"hours-without-the-instantaneous-insolation", [](Request& r) { r.solarTimes = {12.0}; }},
    {"february-29",
     [](Request& r) {
       r.longitudes.clear();
       r.dates = {{2, 29}};
     }},
    {"longitudes-and-dates",
     [](Request& r) {
       // The longitudes of the daily request are kept on purpose here: the refusal comes from
       // having both ways of naming the day.
       r.dates = {{6, 21}};
     }},
    {"a-negative-solar-constant", [](Request& r) { r.solarConstant = -5.0; }},
    // A solar constant whose energies overflow is refused; --solar-constant 1e308 showed the fault
    // (inf in the annual means, caloric and threshold energies).
    {"a-solar-constant-whose-energies-overflow",
     [](Request& r) {
       r.quantity = Quantity::annual;
       r.longitudes.clear();
       // 1e308 is itself a finite double, the largest being about 1.8e308, so a test of the
       // constant alone for finiteness would let it through. The overflow appears only once it is
       // multiplied up into an energy.
       r.solarConstant = 1e308;
     }},
    {"a-mean-without-its-intervals",
     [](Request& r) {
       r.quantity = Quantity::mean;
       r.longitudes.clear();
     }},
    {"an-equinox-in-the-noleap-calendar",
     [](Request& r) {
       r.calendar.equinox = {3, 20};
     }},
    // The one reader of every front end refuses 03-20T12:75; Python showed the fault (13:15, where
    // insol-grid refuses it).
    {"an-equinox-at-minute-75", [](Request&) { (void)readEquinoxText("03-20T12:75"); }},
    {"utc-hours-without-a-longitude-latitude-field",
     [](Request& r) {
       // The longitudes cleared below are true longitudes, which pick the day, and not places on
       // the globe. The date takes over their role, so what is left to refuse is the UTC hours.
       r.quantity = Quantity::instantaneous;
       r.longitudes.clear();
       r.dates = {{6, 21}};
       r.utcHours = {12.0};
     }},
};

// The test pairs the shared cases with the C++ requests by name. Equal sizes together with a
// lookup that throws for an unknown name catch a case added on one side only, provided the names
// in the list are distinct. A new case thus needs an entry in both places.
TEST(Request, EveryFrontEndsCaseIsRefusedWithItsFieldAndReason) {
  const std::vector<testing::SameRuleCase> cases = testing::sameRuleCases();
  ASSERT_EQ(sameRuleRequests.size(), cases.size());
  for (const testing::SameRuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request request = dailyRequest();
    try {
      sameRuleRequests.at(c.name)(request);  // a text that the library reads is refused here
      (void)Grid(request);
      // Reached only when neither the change nor the Grid threw; without it an accepted request
      // would pass silently.
      ADD_FAILURE() << "accepted";
    } catch (const RequestError& error) {
      // Field, reason and whole C++ message are compared separately, so a failure shows whether
      // the rule, its wording or its C++ spelling has drifted.
      EXPECT_EQ(c["field"], fieldName(error.field()));
      EXPECT_EQ(c["reason"], error.reason());
      EXPECT_EQ(c["c++"], std::string(error.what()));
    }
  }
}

TEST(Request, EachRuleNamesItsFieldAndReason) {
  // The unchanged request must be accepted first; if it were refused, the rows below would prove
  // nothing about their own changes.
  EXPECT_EQ("", refusal(dailyRequest()).first);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The expected texts are plain C strings, but they are compared with std::string results below,
  // so the characters are compared and not the pointers.
  const struct {
    const char* rule;
    std::function<void(Request&)> change;
    const char* field;
    const char* what;
  } rows[] = {
      {"no latitudes", [](Request& r) { r.latitudes.clear(); }, "latitudes",
       "latitudes: expected latitudes (for example latitudes = 65)"},
      {"no days", [](Request& r) { r.longitudes.clear(); }, "longitudes",
       "longitudes: expected longitudes (for example longitudes = 90) or dates, the days of the "
       "values"},
      {"elements with latitudes", [](Request& r) { r.quantity = Quantity::elements; }, "latitudes",
       "latitudes: not used with quantity = elements, which gives one row per epoch"},
      {"the whole year with longitudes", [](Request& r) { r.quantity = Quantity::caloric; },
       "longitudes", "longitudes: not used with quantity = caloric, which takes the whole year"},
      {"intervals of a daily grid", [](Request& r) { r.intervals = Intervals::seasons; },
       "intervals", "intervals: applies to quantity = mean"},
      {"between without its intervals",
       [](Request& r) {
         r.between = {{0.0, 90.0}};
       },
       "between", "between: applies to quantity = mean over intervals = between"},
      {"between empty",
       [](Request& r) {
         r.quantity = Quantity::mean;
         r.longitudes.clear();
         r.intervals = Intervals::between;
       },
       "between", "between: expected at least one interval"},
      {"between backwards",
       [](Request& r) {
         r.quantity = Quantity::mean;
         r.longitudes.clear();
         r.intervals = Intervals::between;
         // A = 90 and B = 0 fail A < B. An interval through the start of the year has to be
         // written with an end above 360, as 350:380 is in the next row.
         r.between = {{90.0, 0.0}};
       },
       "between",
       "between: expected intervals A:B of true longitude with A < B <= A + 360 (at most a "
       "year), got 90:0"},
      {"between twice",
       [](Request& r) {
         r.quantity = Quantity::mean;
         r.longitudes.clear();
         r.intervals = Intervals::between;
         // The middle interval is valid, since 350 < 380 <= 710, so the refusal can come only from
         // 0:90 standing first and third.
         r.between = {{0.0, 90.0}, {350.0, 380.0}, {0.0, 90.0}};
       },
       "between", "between: gives 0:90 twice: an axis holds each value once"},
      {"instantaneous without hours", [](Request& r) { r.quantity = Quantity::instantaneous; },
       "solarTimes",
       "solarTimes: expected solarTimes (local solar times), hourAngles or utcHours for "
       "quantity = instantaneous"},
      {"hours and hour angles",
       [](Request& r) {
         r.quantity = Quantity::instantaneous;
         r.solarTimes = {12.0};
         // Hour angle 0 is the same moment as solar time 12, so the two lists are refused even
         // when they agree.
         r.hourAngles = {0.0};
       },
       "hourAngles", "hourAngles: expected either solarTimes or hourAngles, not both"},
      {"hours beyond the day",
       [](Request& r) {
         r.quantity = Quantity::instantaneous;
         r.solarTimes = {25.0};
       },
       "solarTimes", "solarTimes: expected local solar times within 0 to 24 hours, got 25"},
      {"a longitude beyond the turn", [](Request& r) { r.longitudes = {400.0}; }, "longitudes",
       "longitudes: expected true longitudes within 0 to 360 degrees, got 400"},
      {"a NaN latitude", [nan](Request& r) { r.latitudes = {nan}; }, "latitudes",
       "latitudes: expected latitudes within -90 to 90 degrees, got nan"},
      {"no epoch", [](Request& r) { r.epochs.clear(); }, "epochs",
       "epochs: expected at least one epoch"},
      {"an infinite epoch", [](Request& r) { r.epochs = {Epoch::fromKyr(HUGE_VAL)}; }, "epochs",
       "epochs: expected finite epochs"},
      {"an epoch twice",
       [](Request& r) {
         // Both spell the same instant in different units, which shows that duplicates are found
         // by the epoch's value and not by how it was given.
         r.epochs = {Epoch::fromKyr(0), Epoch::fromYears(0)};
       },
       "epochs", "epochs: gives 0 kyr twice: an axis holds each value once"},
      {"a date outside the calendar",
       [](Request& r) {
         r.longitudes.clear();
         r.dates = {{13, 1}};
       },
       "dates", "dates: expected dates of the 365-day calendar, got month 13, day 1"},
      {"a date twice",
       [](Request& r) {
         r.longitudes.clear();
         // The repeated date is again not adjacent, and the message writes it with two-digit month
         // and day.
         r.dates = {{6, 21}, {1, 1}, {6, 21}};
       },
       "dates", "dates: gives 06-21 twice: an axis holds each value once"},
      {"wrapped longitudes without dates", [](Request& r) { r.wrapTrueLongitude = true; },
       "wrapTrueLongitude",
       "wrapTrueLongitude: applies to the true longitudes of dates of the daily or "
       "instantaneous insolation"},
      {"no orbit", [](Request& r) { r.orbit = OrbitSource(); }, "orbit",
       "orbit: expected a source of orbital elements: the series of a coefficient file, an "
       "orbit table or fixed elements"},
      {"a quantity cast from a number", [](Request& r) { r.quantity = static_cast<Quantity>(99); },
       "quantity", "quantity: expected an enumerator of insol::Quantity, got the number 99"},
      {"intervals cast from a number", [](Request& r) { r.intervals = static_cast<Intervals>(99); },
       "intervals", "intervals: expected an enumerator of insol::Intervals, got the number 99"},
      {"a time axis cast from a number", [](Request& r) { r.timeAxis = static_cast<TimeAxis>(7); },
       "timeAxis", "timeAxis: expected an enumerator of insol::TimeAxis, got the number 7"},
      {"a calendar cast from a number",
       [](Request& r) { r.calendar.kind = static_cast<CalendarKind>(9); }, "calendar",
       "calendar: expected an enumerator of insol::CalendarKind, got the number 9"},
      {"an infinite threshold",
       [](Request& r) {
         r.quantity = Quantity::threshold;
         r.longitudes.clear();
         // Infinity would satisfy any lower bound, so it needs a finiteness check of its own.
         r.threshold = std::numeric_limits<double>::infinity();
       },
       "threshold", "threshold: expected a finite number of W/m2, got inf"},
  };
  for (const auto& row : rows) {
    Request request = dailyRequest();
    row.change(request);
    // EXPECT rather than ASSERT is used on the results, so one wrong row does not hide the rest;
    // the rule's name marks which row failed.
    const auto [field, what] = refusal(request);
    EXPECT_EQ(row.field, field) << row.rule;
    EXPECT_EQ(row.what, what) << row.rule;
  }
}

TEST(Request, TheSeriesAreEvaluatedBeyondTheirRangeOnlyWhenAsked) {
  Request request = dailyRequest();
  request.epochs = {Epoch::fromKyr(-1001), Epoch::fromKyr(0)};
  EXPECT_EQ("epochs", refusal(request).first);
  // The flag is the only change between the two checks, so the epoch at -1001 kyr is accepted
  // because of it.
  request.allowOutsideRange = true;
  EXPECT_EQ("", refusal(request).first);
  // A table is never extrapolated, and fixed elements hold at every epoch.
  request.orbit = OrbitSource(OrbitTable(
      {{Epoch::fromKyr(-10), 0.02, 23.0, 10.0, 0}, {Epoch::fromKyr(0), 0.017, 23.4, 100.0, 0}},
      Interpolation::linear, "t.csv"));
  // allowOutsideRange is still true here and the epochs still include -1001 kyr, while the table
  // covers only -10 to 0 kyr: the flag does not reach tables.
  EXPECT_EQ("epochs", refusal(request).first);
  request.orbit =
      OrbitSource(OrbitalElements(Eccentricity(0.0), Obliquity(23.0), PerihelionLongitude(0.0)));
  // The flag is switched off again so that the acceptance at -5000 kyr is owed to the fixed
  // elements and not to the permission.
  request.allowOutsideRange = false;
  request.epochs = {Epoch::fromKyr(-5000)};
  EXPECT_EQ("", refusal(request).first);
}

TEST(Request, AValidRequestGivesItsAxesAndWhatEachPointHolds) {
  Request request = dailyRequest();
  request.quantity = Quantity::instantaneous;
  request.latitudes = {65.0, 0.0};
  request.longitudes = {0.0, 90.0, 180.0};
  request.solarTimes = {6.0, 12.0};
  const Grid instantaneous(request);
  EXPECT_EQ(6u, instantaneous.columns());
  EXPECT_EQ(2u, instantaneous.fields());
  // An hour is 15 degrees counted from noon: (6 - 12) * 15 = -90 and (12 - 12) * 15 = 0.
  EXPECT_EQ((std::vector<double>{-90.0, 0.0}), instantaneous.hourAngles());
  // The solar times must go before hour angles are set, since a request holding both is refused.
  request.solarTimes.clear();
  request.hourAngles = {-90.0, 45.0};
  // The reverse conversion: 12 - 90 / 15 = 6 and 12 + 45 / 15 = 15.
  EXPECT_EQ((std::vector<double>{6.0, 15.0}), Grid(request).solarTimes());

  Request mean = dailyRequest();
  mean.quantity = Quantity::mean;
  mean.longitudes.clear();
  mean.intervals = Intervals::seasons;
  const Grid seasons(mean);
  ASSERT_EQ(4u, seasons.columns());
  EXPECT_EQ(270.0, seasons.fixedIntervals()[3].start);
  // The last season ends at 360 and not at 0, which keeps its start below its end.
  EXPECT_EQ(360.0, seasons.fixedIntervals()[3].end);
  mean.intervals = Intervals::calendarMonths;
  EXPECT_EQ(12u, Grid(mean).columns());
  // The request never sets a threshold, yet the grid reports the default one, even for a quantity
  // that is not the threshold.
  EXPECT_EQ(defaultThreshold, Grid(mean).threshold());

  Request elements = dailyRequest();
  elements.quantity = Quantity::elements;
  // Latitudes are refused for the elements, so they are cleared along with the longitudes.
  elements.latitudes.clear();
  elements.longitudes.clear();
  EXPECT_EQ(0u, Grid(elements).columns());
  EXPECT_EQ(0u, Grid(elements).fields());
}

TEST(Request, ReasonsAreWrittenInEachFrontEndsSpelling) {
  // The reason carries three kinds of braces: a field with a value, a bare field, and a word that
  // names no field. The first two are rewritten for each front end; the last must come through
  // untouched.
  const RequestError error(RequestField::threshold,
                           "applies to {quantity=threshold}, not {solarTimes} {braces}");
  const std::string loud =
      error.message([](RequestField field, std::string_view value) -> std::string {
        // The value is empty for a bare field, and then the colon is dropped too. The leading
        // field name of the message passes through this same function, hence the <threshold> at
        // its start.
        return "<" + std::string(fieldName(field)) + (value.empty() ? "" : ":") +
               std::string(value) + ">";
      });
  EXPECT_EQ("<threshold>: applies to <quantity:threshold>, not <solarTimes> {braces}", loud);
  EXPECT_EQ("threshold: applies to quantity = threshold, not solarTimes {braces}",
            std::string(error.what()));
}

TEST(Request, ComputingThreadsAreOnePerCoreOrAsManyAsAsked) {
  EXPECT_EQ(1u, computingThreads(1));
  EXPECT_EQ(maximumThreads, computingThreads(maximumThreads));
  EXPECT_GE(computingThreads(0), 1u);
  // Zero asks for one thread per usable core, capped at the maximum, so the expected number is
  // worked out from the machine running the test.
  EXPECT_EQ(std::min(usableCores(), maximumThreads), computingThreads(0));
  // The values lie just outside both ends, plus 2^40, whose low 32 bits are all zero: narrowed to
  // a 32-bit unsigned before the check, it would become 0 and be taken for one per core.
  for (const long long refused : {-1LL, static_cast<long long>(maximumThreads) + 1, 1LL << 40}) {
    EXPECT_THROW((void)computingThreads(refused), RequestError) << refused;
  }
}

#if defined(__linux__)
TEST(Request, ThreadsForEveryCoreAreThoseThisThreadMayRunOn) {
  // Found with 15 threads where taskset left 13 cores: one core left to this thread gives one.
  cpu_set_t saved;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof saved, &saved));
  std::size_t first = 0;
  // The first core allowed to this thread is looked up because core 0 may not be among them. The
  // search ends because a running thread has at least one core in its mask.
  while (!CPU_ISSET(first, &saved))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
  // The result is kept and checked only after the saved mask is back, so that a failed expectation
  // cannot leave later tests of this process confined to one core.
  const unsigned threads = computingThreads(0);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof saved, &saved));
  EXPECT_EQ(1u, threads);
}
#endif

}  // namespace
}  // namespace insol

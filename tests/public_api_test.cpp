// The public interface gives, through named records, the numbers that the internal computation
// of the interactive program gives for the same inputs; it cannot be given inconsistent orbits or
// epochs in the wrong unit; and its errors are one hierarchy a caller can catch.
#include "insol/insol.hpp"

#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "solar/daily_insolation.hpp"
#include "solar/date_longitude.hpp"
#include "support/default_coefficients.hpp"
#include "support/exact.hpp"
#include "support/sandbox.hpp"

namespace insol {
namespace {

using testing::sameDouble;

// The elements are made whole or not at all. An aggregate whose eccentricity, perihelion and
// obliquity are filled in by hand showed the fault (its derived values left at 0: 184.00 W/m2 and
// 12.00 h at 65N on the June solstice instead of 480.06 and 21.12).
template <typename T>
concept fieldsAssignable = requires(T orbit) {
  orbit.eccentricity = 0.0167;
};
static_assert(!std::is_aggregate_v<OrbitalElements>);
static_assert(!fieldsAssignable<OrbitalElements>);
static_assert(!std::is_constructible_v<OrbitalElements, double>);

// An epoch is an Epoch, of one unit or the other by name. "-10" showed the fault (-10 years to
// computeOrbitalElements and -10 thousand years to OrbitSource::at: e = 0.016727980 in one and
// 0.019419329 in the other).
template <typename T>
concept takesEpoch = requires(const OrbitSource& source, T t) {
  source.at(t);
};
static_assert(takesEpoch<Epoch>);
static_assert(!takesEpoch<double>);
static_assert(!takesEpoch<int>);
static_assert(!std::is_convertible_v<double, Epoch>);
static_assert(!std::is_constructible_v<Epoch, double>);
template <typename T>
concept yearOfEpoch = requires(const OrbitSource& source, T t) {
  OrbitYear(source, t);
};
static_assert(yearOfEpoch<Epoch>);
static_assert(!yearOfEpoch<double>);

TEST(PublicInterface, HandFilledElementsGiveTheNumbersOfTheSeries) {
  const OrbitSource series(parseCoefficientText(testing::defaultCoefficientText()));
  const OrbitalElements today = series.at(Epoch::fromKyr(0));
  const OrbitalElements byHand(Eccentricity(today.eccentricity()), Obliquity(today.obliquity()),
                               PerihelionLongitude(today.perihelionLongitude()));
  const DayInsolation day = dailyInsolation(byHand, Latitude(65.0), TrueLongitude(90.0));
  EXPECT_TRUE(sameDouble(dailyInsolation(today, Latitude(65.0), TrueLongitude(90.0)).insolation,
                         day.insolation));
  EXPECT_NEAR(480.08, day.insolation, 0.005);
  EXPECT_NEAR(21.13, day.dayLength, 0.005);
  EXPECT_TRUE(sameDouble(today.perihelionPlus180(), byHand.perihelionPlus180()));
  EXPECT_TRUE(sameDouble(today.precessionParameter(), byHand.precessionParameter()));
  EXPECT_TRUE(sameDouble(today.sinObliquity(), byHand.sinObliquity()));
  const OrbitalElements circle;
  EXPECT_EQ(180.0, circle.perihelionPlus180());
  EXPECT_EQ(0.0, circle.sinObliquity());
}

// Every function that takes a solar constant refuses one that is not a positive number within
// maximumSolarConstant, as a Request does; dailyInsolation(..., -1367) showed the fault (a daily
// insolation of -480 W/m2).
TEST(PublicInterface, EveryEntryPointRefusesASolarConstantThatIsNoFlux) {
  const OrbitalElements today(Eccentricity(0.0167), Obliquity(23.44), PerihelionLongitude(102.9));
  for (const double solarConstant : {-1367.0, 0.0, std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(), 1e308}) {
    const auto refused = [&](const auto& call) {
      try {
        call();
      } catch (const RequestError& error) {
        return error.field() == RequestField::solarConstant;
      }
      return false;
    };
    EXPECT_TRUE(refused([&] {
      (void)dailyInsolation(today, Latitude(65.0), TrueLongitude(90.0), solarConstant);
    })) << solarConstant;
    EXPECT_TRUE(refused([&] { (void)OrbitYear(today, solarConstant); })) << solarConstant;
    EXPECT_TRUE(refused([&] {
      (void)instantaneousInsolation(today, Latitude(65.0), TrueLongitude(90.0), HourAngle(0.0),
                                    solarConstant);
    })) << solarConstant;
  }
  EXPECT_GT(dailyInsolation(today, Latitude(65.0), TrueLongitude(90.0), 1361.0).insolation, 0.0);
}

TEST(PublicInterface, AnEpochIsTheSameInYearsAndInThousandsOfYears) {
  const OrbitSource series(parseCoefficientText(testing::defaultCoefficientText()));
  for (const int k : {-1000, -10, 0, 7, 1000}) {
    const OrbitalElements kyr = series.at(Epoch::fromKyr(k));
    const OrbitalElements years = series.at(Epoch::fromYears(1000.0 * k));
    EXPECT_TRUE(sameDouble(kyr.eccentricity(), years.eccentricity())) << k;
    EXPECT_TRUE(sameDouble(kyr.perihelionLongitude(), years.perihelionLongitude())) << k;
  }
  EXPECT_EQ(-12.5, Epoch::fromYears(-12500.0).kyr());
  EXPECT_EQ(0.1, Epoch::fromKyr(0.1).kyr()) << "each unit gives back its own value";
  EXPECT_EQ(-12345.678, Epoch::fromYears(-12345.678).years());
}

TEST(PublicInterface, GivesTheNumbersOfTheTypicalRun) {
  const CoefficientTables tables = parseCoefficientText(testing::defaultCoefficientText());
  const OrbitalElements orbit = OrbitSource(tables).at(Epoch::fromYears(-10000.0));
  const OrbitalElements inside = computeOrbitalElements(tables, -10000.0);
  EXPECT_TRUE(sameDouble(inside.eccentricity(), orbit.eccentricity()));
  const DayInsolation day = dailyInsolation(orbit, Latitude(45.0), TrueLongitude(90.0));
  const DayInsolation direct =
      dailyInsolation(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(), 90.0,
                      45.0, degreesToRadians, pi, angleTolerance, defaultSolarConstant / pi);
  EXPECT_TRUE(sameDouble(direct.insolation, day.insolation));
  EXPECT_TRUE(sameDouble(direct.dayLength, day.dayLength));
  EXPECT_NEAR(526.29, day.insolation, 0.005);
  EXPECT_NEAR(15.57, day.dayLength, 0.005);
  // Another solar constant is divided by pi as the grid tool divides it.
  EXPECT_TRUE(sameDouble(
      dailyInsolation(orbit.eccentricity(), orbit.perihelionPlus180(), orbit.sinObliquity(), 90.0,
                      45.0, degreesToRadians, pi, angleTolerance, 1361.0 / pi)
          .insolation,
      dailyInsolation(orbit, Latitude(45.0), TrueLongitude(90.0), 1361.0).insolation));
  EXPECT_TRUE(sameDouble(trueLongitudeFromDate(6, 21, orbit.eccentricity(),
                                               orbit.perihelionPlus180(), degreesToRadians),
                         trueLongitude(orbit, CalendarDate{6, 21}).degrees()));
  EXPECT_EQ(172, dayOfYear(CalendarDate{6, 21}));
}

// The series are refused beyond their range by every front end, unless asked. Epoch -1001 showed
// the fault (ValueError in Python, a run with a warning in insol-grid and one without a word in the
// library).
TEST(PublicInterface, TheSeriesRefuseEpochsBeyondTheirRangeUnlessAsked) {
  const OrbitSource series(parseCoefficientText(testing::defaultCoefficientText()));
  EXPECT_TRUE(series.covers(Epoch::fromKyr(-1000)));
  EXPECT_FALSE(series.covers(Epoch::fromKyr(-1000.5)));
  try {
    (void)series.at(Epoch::fromKyr(-21000));
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    const auto& refused = dynamic_cast<const RequestError&>(error);
    EXPECT_EQ(RequestField::epochs, refused.field());
    EXPECT_EQ(
        "epochs: epoch -21000 kyr lies outside the range of the series, -1000 to 1000 thousand "
        "years (epochs are in thousands of years: did you mean epochs = -21?); "
        "allowOutsideRange evaluates the series there all the same",
        std::string(error.what()));
  }
  const OrbitalElements far = series.at(Epoch::fromKyr(-1001), OutsideRange::allowed);
  EXPECT_TRUE(sameDouble(computeOrbitalElements(*series.series(), -1001000.0).eccentricity(),
                         far.eccentricity()));
  EXPECT_THROW((void)OrbitSource().at(Epoch::fromKyr(0)), RequestError);
  const OrbitSource fixed(
      OrbitalElements(Eccentricity(0.0), Obliquity(23.44), PerihelionLongitude(0.0)));
  EXPECT_EQ(23.44, fixed.at(Epoch::fromKyr(-1e9)).obliquity());
}

// A coefficient file's error is a library exception that names its place. An illegal character in
// line 7 showed the fault (the interactive program's failure of unit 8, a plain struct that a
// library caller cannot treat as an exception).
TEST(PublicInterface, ACoefficientFileErrorIsALibraryExceptionWithItsPlace) {
  std::string text = testing::defaultCoefficientText();
  text.replace(text.find("4.2072050"), 9, "4.20X2050");  // line 7, the rate field
  try {
    parseCoefficientText(text);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    const auto& fault = dynamic_cast<const CoefficientFileError&>(error);
    EXPECT_EQ(CoefficientFault::illegalCharacter, fault.fault());
    EXPECT_EQ(7u, fault.line());
    EXPECT_EQ(25u, fault.firstColumn());
    EXPECT_EQ(44u, fault.lastColumn());
    EXPECT_EQ(0u, std::string(error.what()).find("coefficient file: line 7, columns 25-44: "));
  }
  try {
    parseCoefficientText("1\n2\n");
    ADD_FAILURE() << "no error";
  } catch (const CoefficientFileError& fault) {
    EXPECT_EQ(CoefficientFault::endOfFile, fault.fault());
    EXPECT_EQ(3u, fault.line());
  }

  testing::Sandbox sandbox;
  sandbox.writeFile("short.in", "1\n2\n");
  sandbox.writeFile("long.in", "title\n" + std::string(std::size_t{2} << 20, ' ') + "\n");
  std::string latin = testing::defaultCoefficientText();
  latin.replace(latin.find("0.01860798"), 10,
                "0.0186\xB0"
                "798");
  sandbox.writeFile("latin.in", latin);
  const std::string missing = (sandbox.work() / "missing.in").string();
  const std::string shortFile = (sandbox.work() / "short.in").string();
  const std::string longFile = (sandbox.work() / "long.in").string();
  const std::string latinFile = (sandbox.work() / "latin.in").string();
  const struct {
    std::string path;
    CoefficientFault fault;
    std::string start;
  } rows[] = {
      {missing, CoefficientFault::cannotOpen,
       "cannot open " + missing + ": No such file or directory"},
      {sandbox.work().string(), CoefficientFault::cannotOpen,
       "cannot open " + sandbox.work().string() + ": it is a folder"},
      {shortFile, CoefficientFault::endOfFile, shortFile + ": line 3: the file ends"},
      // An endless line (a device) or one far beyond any column is refused as soon as it is seen.
      {longFile, CoefficientFault::lineTooLong,
       longFile + ": line 2: the line is longer than any line of a coefficient file can be"},
      {"/dev/zero", CoefficientFault::lineTooLong, "/dev/zero: line 1: the line is longer"},
      // A byte that is not text is shown escaped, and the place is kept.
      {latinFile, CoefficientFault::illegalCharacter,
       latinFile + ": line 7, columns 14-24: a character that a number may not hold "
                   "(amplitude ' 0.0186\\xB0798')"},
  };
  for (const auto& row : rows) {
    try {
      loadCoefficientFile(row.path);
      ADD_FAILURE() << row.path;
    } catch (const FileError& fault) {
      EXPECT_EQ(row.fault, dynamic_cast<const CoefficientFileError&>(fault).fault()) << row.path;
      EXPECT_EQ(row.path, fault.file());
      EXPECT_EQ(0u, std::string(fault.what()).find(row.start)) << fault.what();
    }
  }
  EXPECT_EQ(shortFile, findCoefficientFile({missing, sandbox.work().string(), shortFile}));
  try {
    findCoefficientFile({missing, sandbox.work().string()});
    ADD_FAILURE() << "found";
  } catch (const CoefficientFileError& fault) {
    EXPECT_EQ(CoefficientFault::notFound, fault.fault());
    EXPECT_EQ("no coefficient file: none of " + missing + ", " + sandbox.work().string(),
              std::string(fault.what()));
  }
}

TEST(PublicInterface, LoadsTheSameTablesFromAFileAsFromItsText) {
  const CoefficientTables fromText = parseCoefficientText(testing::defaultCoefficientText());
  const CoefficientTables fromFile = loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS);
  for (std::size_t i = 0; i < precessionTermCount; ++i) {
    EXPECT_TRUE(sameDouble(fromText.precessionTerms[i].rate, fromFile.precessionTerms[i].rate));
    EXPECT_TRUE(sameDouble(fromText.precessionTerms[i].phase, fromFile.precessionTerms[i].phase));
  }
  EXPECT_EQ("Series terms of the astronomical solution for the Earth's orbital elements",
            coefficientFileTitle(INSOL_DEFAULT_COEFFICIENTS));
  EXPECT_EQ("", coefficientFileTitle("no such file"));
  EXPECT_STRNE("", versionString);
}

}  // namespace
}  // namespace insol

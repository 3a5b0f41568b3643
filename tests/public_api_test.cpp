// The public interface gives, through named records, the numbers that the internal computation
// of the interactive program gives for the same inputs, and errors a caller can catch.
#include "insol/insol.hpp"

#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "solar/daily_insolation.hpp"
#include "solar/date_longitude.hpp"
#include "support/default_coefficients.hpp"
#include "support/exact.hpp"
#include "support/sandbox.hpp"

namespace insol {
namespace {

using testing::sameDouble;

TEST(PublicInterface, GivesTheNumbersOfTheTypicalRun) {
  const CoefficientTables tables = parseCoefficientText(testing::defaultCoefficientText());
  const OrbitalElements orbit = computeOrbitalElements(tables, -10000.0);
  const DayInsolation day = dailyInsolation(orbit, Latitude{45.0}, TrueLongitude{90.0});
  const DayInsolation inside =
      dailyInsolation(orbit.eccentricity, orbit.perihelionPlus180, orbit.sinObliquity, 90.0, 45.0,
                      degreesToRadians, pi, angleTolerance, solarConstant / pi);
  EXPECT_TRUE(sameDouble(inside.insolation, day.insolation));
  EXPECT_TRUE(sameDouble(inside.dayLength, day.dayLength));
  EXPECT_NEAR(526.29, day.insolation, 0.005);
  EXPECT_NEAR(15.57, day.dayLength, 0.005);
  // Another solar constant is divided by pi as the grid tool divides it.
  EXPECT_TRUE(
      sameDouble(dailyInsolation(orbit.eccentricity, orbit.perihelionPlus180, orbit.sinObliquity,
                                 90.0, 45.0, degreesToRadians, pi, angleTolerance, 1361.0 / pi)
                     .insolation,
                 dailyInsolation(orbit, Latitude{45.0}, TrueLongitude{90.0}, 1361.0).insolation));
  EXPECT_TRUE(sameDouble(
      trueLongitudeFromDate(6, 21, orbit.eccentricity, orbit.perihelionPlus180, degreesToRadians),
      trueLongitude(orbit, CalendarDate{6, 21})));
  EXPECT_EQ(172, dayOfYear(CalendarDate{6, 21}));
}

// The coefficient parser reported its errors as the interactive program's failure of unit 8, a
// plain struct that a library caller could not treat as an exception.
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
  const std::string missing = (sandbox.work() / "missing.in").string();
  const std::string shortFile = (sandbox.work() / "short.in").string();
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
  };
  for (const auto& row : rows) {
    try {
      loadCoefficientFile(row.path);
      ADD_FAILURE() << row.path;
    } catch (const CoefficientFileError& fault) {
      EXPECT_EQ(row.fault, fault.fault()) << row.path;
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
  EXPECT_STRNE("", versionString);
}

}  // namespace
}  // namespace insol

// The public header alone is enough for another program to compute what insol reports.
#include "insol/insol.hpp"

#include <gtest/gtest.h>

#include "support/default_coefficients.hpp"

namespace {

TEST(PublicInterface, GivesTheNumbersOfTheTypicalRun) {
  const std::string text = insol::testing::defaultCoefficientText();
  insol::TextLineSource file(text);
  const insol::CoefficientTables tables = insol::loadCoefficientTables(file);
  const insol::OrbitalElements orbit = insol::computeOrbitalElements(tables, -10000.0);
  const insol::DayInsolation day = insol::insolationAt(orbit, 90.0, 45.0);
  EXPECT_EQ(day.insolation,
            insol::dailyInsolation(orbit.eccentricity, orbit.perihelionPlus180, orbit.sinObliquity,
                                   90.0, 45.0, insol::degreesToRadians, insol::pi,
                                   insol::angleTolerance, 1367.0 / 3.14159265358979)
                .insolation);
  EXPECT_NEAR(526.29, day.insolation, 0.005);
  EXPECT_NEAR(15.57, day.dayLength, 0.005);
  EXPECT_EQ(insol::trueLongitudeFromDate(6, 21, orbit.eccentricity, orbit.perihelionPlus180,
                                         insol::degreesToRadians),
            insol::trueLongitudeOn(orbit, 6, 21));
}

}  // namespace

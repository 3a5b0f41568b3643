// Orbit tables: both formats, the rows kept bit for bit, the interpolations against a hand
// computation, the unwrapping of the longitude of perihelion, and the refusals with their lines.
#include "insol/orbit_table.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "common/decimal_text.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/orbit_source.hpp"
#include "support/default_coefficients.hpp"
#include "support/sandbox.hpp"

namespace insol {
namespace {

OrbitTableRow row(double epochKyr, double eccentricity, double obliquity, double perihelion) {
  return {Epoch::fromKyr(epochKyr), eccentricity, obliquity, perihelion, 0};
}

Epoch kyr(double epochKyr) {
  return Epoch::fromKyr(epochKyr);
}

void expectSameBits(const OrbitalElements& expected, const OrbitalElements& actual) {
  EXPECT_EQ(expected.eccentricity(), actual.eccentricity());
  EXPECT_EQ(expected.perihelionLongitude(), actual.perihelionLongitude());
  EXPECT_EQ(expected.precessionParameter(), actual.precessionParameter());
  EXPECT_EQ(expected.obliquity(), actual.obliquity());
  EXPECT_EQ(expected.sinObliquity(), actual.sinObliquity());
  EXPECT_EQ(expected.perihelionPlus180(), actual.perihelionPlus180());
}

// The same three rows in the CSV of --elements (columns in another order, a carriage return at
// each line end, no line feed after the last) and in the plain text of numerical solutions (in
// radians, with comments, blank lines, tabs and Fortran exponents).
TEST(OrbitTable, BothFormatsReadTheirRowsWithCommentsAndBlankLines) {
  const std::string csv =
      "# written by insol-grid --elements\r\n"
      "\r\n"
      "epoch_kyr,obliquity_deg,precession_parameter,eccentricity,perihelion_longitude_deg\r\n"
      "-2,23.701529314114893,0.0162,0.017483456076632427,67.97246786748956\r\n"
      "  # a comment between rows\r\n"
      "-1, 23.57568018412647 ,0.0170,0.01711638676005837,84.95952736524922\r\n"
      "0,23.44627128939787,0.0163,0.01672393299673275,102.03904951763532";
  const OrbitTable fromCsv = parseOrbitTable(csv, Interpolation::linear, "elements.csv");
  ASSERT_EQ(fromCsv.rows().size(), 3u);
  EXPECT_EQ(fromCsv.rows()[1].epoch.kyr(), -1.0);
  EXPECT_EQ(fromCsv.rows()[1].eccentricity, 0.01711638676005837);
  EXPECT_EQ(fromCsv.rows()[1].obliquity, 23.57568018412647);
  EXPECT_EQ(fromCsv.rows()[1].perihelionLongitude, 84.95952736524922);
  EXPECT_EQ(fromCsv.rows()[1].line, 6u);
  EXPECT_EQ(fromCsv.description(), "written by insol-grid --elements");

  const std::string plain =
      "# La-like solution: t (kyr), e, obliquity (rad), perihelion (rad)\n"
      "#\n"
      "-2.0D0 0.17483456076632427D-01\t0.41366 1.1863\n"
      "\n"
      "  -1  1.711638676005837e-2   0.41146  1.4829\n"
      "+0.0 0.01672393299673275 4.0919d-1 1.7809\n";
  const OrbitTable fromPlain = parseOrbitTable(plain, Interpolation::cubic);
  ASSERT_EQ(fromPlain.rows().size(), 3u);
  EXPECT_EQ(fromPlain.rows()[0].epoch.kyr(), -2.0);
  EXPECT_EQ(fromPlain.rows()[0].eccentricity, 0.017483456076632427);
  EXPECT_EQ(fromPlain.rows()[0].obliquity, 0.41366 / degreesToRadians);
  // Radians become degrees by a division by pi / 180, as the daily formula's degrees become
  // radians by a product with it (180 / pi as a factor differs in the last bit here).
  EXPECT_EQ(fromPlain.rows()[0].perihelionLongitude, 1.1863 / degreesToRadians);
  EXPECT_EQ(fromPlain.rows()[2].line, 6u);
  EXPECT_EQ(fromPlain.description(),
            "La-like solution: t (kyr), e, obliquity (rad), perihelion (rad)");
}

// At its own epochs a table gives its rows' elements exactly, with either interpolation, and a
// longitude of perihelion outside one turn comes back within it.
TEST(OrbitTable, AtItsEpochsATableGivesItsRowsBitForBit) {
  const std::vector<OrbitTableRow> rows{
      row(-4.0, 0.018, 23.1, 300.25), row(-2.5, 0.019, 23.3, 330.5), row(-1.0, 0.0175, 23.6, 362.0),
      row(0.0, 0.0167, 23.44, 20.75)};
  for (const Interpolation interpolation : {Interpolation::linear, Interpolation::cubic}) {
    const OrbitTable table(rows, interpolation);
    for (const OrbitTableRow& row : rows) {
      const double perihelion = row.perihelionLongitude >= 360.0 ? row.perihelionLongitude - 360.0
                                                                 : row.perihelionLongitude;
      expectSameBits(OrbitalElements(Eccentricity(row.eccentricity), Obliquity(row.obliquity),
                                     PerihelionLongitude(perihelion)),
                     table.at(row.epoch));
    }
  }
}

// Rows at 0, 1 and 3 kyr whose elements follow the shape 0, 1, 0 (scaled). The natural spline's
// second derivative at the middle row solves 2 (1 + 2) m = 6 ((0 - 1) / 2 - (1 - 0) / 1), so
// m = -1.5, and 0 at the ends. At the middle of each interval (A = B = 1/2) the spline adds
// ((A^3 - A) m0 + (B^3 - B) m1) h^2 / 6 to the straight line's 0.5, with the middle row's m on
// the one side that touches it:
//   t = 0.5 (h = 1): 0.5 + (0.125 - 0.5) * -1.5 * 1 / 6 = 0.59375
//   t = 2   (h = 2): 0.5 + (0.125 - 0.5) * -1.5 * 4 / 6 = 0.875
// and off the middles, where the two ends weigh differently (A = 3/4, B = 1/4):
//   t = 0.25: 0.25 + (B^3 - B) * -1.5 * 1 / 6 = 0.25 + 0.234375 * 1.5 / 6 = 0.30859375
//   t = 1.5:  0.75 + (A^3 - A) * -1.5 * 4 / 6 = 0.75 + 0.328125 * 1.5 * 4 / 6 = 1.078125 The
//   longitude of perihelion runs 350, 10, 350 degrees,
// across 0 and back: unwrapped 350, 370, 350, that is 350 + 20 y.
TEST(OrbitTable, LinearAndCubicInterpolationFollowAHandComputation) {
  const std::vector<OrbitTableRow> rows{row(0.0, 0.01, 23.0, 350.0), row(1.0, 0.02, 24.0, 10.0),
                                        row(3.0, 0.01, 23.0, 350.0)};
  const OrbitTable linear(rows, Interpolation::linear);
  const OrbitTable cubic(rows, Interpolation::cubic);
  const struct {
    double epoch;
    double linearShape;
    double cubicShape;
  } cases[] = {
      {0.5, 0.5, 0.59375}, {2.0, 0.5, 0.875}, {0.25, 0.25, 0.30859375}, {1.5, 0.75, 1.078125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.epoch);
    const OrbitalElements straight = linear.at(kyr(c.epoch));
    EXPECT_NEAR(straight.eccentricity(), 0.01 + 0.01 * c.linearShape, 1e-17);
    EXPECT_NEAR(straight.obliquity(), 23.0 + c.linearShape, 1e-14);
    EXPECT_NEAR(straight.perihelionLongitude(), std::fmod(350.0 + 20.0 * c.linearShape, 360.0),
                1e-12);
    const OrbitalElements curved = cubic.at(kyr(c.epoch));
    EXPECT_NEAR(curved.eccentricity(), 0.01 + 0.01 * c.cubicShape, 1e-17);
    EXPECT_NEAR(curved.obliquity(), 23.0 + c.cubicShape, 1e-14);
    EXPECT_NEAR(curved.perihelionLongitude(), std::fmod(350.0 + 20.0 * c.cubicShape, 360.0), 1e-12);
    // The precession parameter is derived from the interpolated values.
    EXPECT_EQ(curved.precessionParameter(),
              std::sin(degreesToRadians * curved.perihelionLongitude()) * curved.eccentricity());
  }
  // Two rows: the spline is the straight line.
  const OrbitTable two({rows[0], rows[1]}, Interpolation::cubic);
  const OrbitTable twoLinear({rows[0], rows[1]}, Interpolation::linear);
  expectSameBits(twoLinear.at(kyr(0.25)), two.at(kyr(0.25)));
}

// A step of more than half a turn is a wrap, whichever way the longitude crosses 0.
TEST(OrbitTable, TheLongitudeOfPerihelionIsUnwrappedAcrossZeroBothWays) {
  const OrbitTable falling({row(0.0, 0.01, 23.0, 10.0), row(2.0, 0.01, 23.0, 350.0)},
                           Interpolation::linear);
  EXPECT_NEAR(falling.at(kyr(0.5)).perihelionLongitude(), 5.0, 1e-12);
  EXPECT_NEAR(falling.at(kyr(1.5)).perihelionLongitude(), 355.0, 1e-12);
  // A true step of 170 degrees between two rows stays a step forward.
  const OrbitTable wide({row(0.0, 0.01, 23.0, 100.0), row(2.0, 0.01, 23.0, 270.0)},
                        Interpolation::linear);
  EXPECT_NEAR(wide.at(kyr(1.0)).perihelionLongitude(), 185.0, 1e-12);
  // Tables in radians that keep counting turns need no unwrapping and get none.
  const OrbitTable counted({row(0.0, 0.01, 23.0, 700.0), row(2.0, 0.01, 23.0, 740.0)},
                           Interpolation::linear);
  EXPECT_NEAR(counted.at(kyr(1.0)).perihelionLongitude(), 0.0, 1e-12);
}

// An epoch where the cubic spline leaves the orbits is refused, naming the rows around it; the
// spline through e = 0.9, 0.9, 0, 0, 0.9, 0.9 showed the fault (e = 1.0066 at -5 kyr and -0.178 at
// -1 kyr, and an annual mean of NaN there).
TEST(OrbitTable, ASplineOvershootOutsideTheOrbitsIsRefusedAtItsEpoch) {
  std::vector<OrbitTableRow> rows;
  const double e[] = {0.9, 0.9, 0.0, 0.0, 0.9, 0.9};
  for (int i = 0; i < 6; ++i)
    rows.push_back(row(-6.0 + 2.0 * i, e[i], 23.0, 10.0));
  rows[2].line = 13;
  rows[3].line = 14;
  const OrbitTable cubic(rows, Interpolation::cubic, "e.txt");
  for (const double epoch : {-5.0, -1.0}) {
    try {
      (void)cubic.at(kyr(epoch));
      ADD_FAILURE() << epoch;
    } catch (const RequestError& error) {
      EXPECT_EQ(error.field(), RequestField::orbit);
      EXPECT_NE(std::string(error.what()).find(" at epoch " + shortestText(epoch) + " kyr"),
                std::string::npos)
          << error.what();
    }
  }
  try {
    (void)cubic.at(kyr(-1.0));
    ADD_FAILURE();
  } catch (const RequestError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("the cubic spline of the orbit table e.txt gives an "
                        "eccentricity of -"),
              std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("between the rows at -2 and 0 kyr (lines 13 and 14)"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(cubic.at(kyr(-2.0)).eccentricity(), 0.0) << "the rows themselves";
  const OrbitTable linear(rows, Interpolation::linear, "e.txt");
  for (double epoch = -6.0; epoch <= 4.0; epoch += 0.25) {
    const double value = linear.at(kyr(epoch)).eccentricity();
    EXPECT_TRUE(value >= 0.0 && value <= 0.9) << epoch;
  }
}

// Rows up to 2^61 degrees are brought into one turn; beyond, where doubles lie more than a turn
// apart, a row names no position within a turn (1e19 degrees could be any of them) and is refused
// with its line. A perihelion of 1e19 degrees showed the fault (written unreduced).
TEST(OrbitTable, PerihelionLongitudesAreBroughtIntoOneTurnWhereTheyResolveOne) {
  const OrbitTable table(
      {row(0.0, 0.01, 23.0, 1e16), row(1.0, 0.01, 23.0, -1e16), row(2.0, 0.01, 23.0, 3.5e15)},
      Interpolation::cubic);
  for (const double epoch : {0.0, 0.5, 1.0, 1.5, 2.0}) {
    const double longitude = table.at(kyr(epoch)).perihelionLongitude();
    EXPECT_TRUE(longitude >= 0.0 && longitude < 360.0) << epoch << ": " << longitude;
  }
  EXPECT_EQ(table.at(kyr(0.0)).perihelionLongitude(), std::fmod(1e16, 360.0));
  for (const double unresolved : {1e19, -1e300, 0x1p61, -0x1p61}) {
    try {
      OrbitTable({row(0.0, 0.01, 23.0, 10.0), row(1.0, 0.01, 23.0, unresolved)},
                 Interpolation::linear, "t.txt");
      ADD_FAILURE() << unresolved;
    } catch (const OrbitTableError& error) {
      EXPECT_EQ(OrbitTableFault::notAnOrbit, error.fault()) << error.what();
      EXPECT_NE(std::string::npos, std::string(error.what()).find("beyond 2^61 degrees"))
          << error.what();
    }
  }
}

TEST(OrbitTable, EpochsOutsideTheTableAreRefusedWithItsRange) {
  const OrbitTable table({row(-5000.0, 0.01, 23.0, 10.0), row(0.0, 0.02, 24.0, 20.0)},
                         Interpolation::linear, "la.txt");
  for (const double epoch : {-5000.5, 0.001, HUGE_VAL, std::nan("")}) {
    try {
      (void)table.at(kyr(epoch));
      ADD_FAILURE() << epoch << " was extrapolated";
    } catch (const RequestError& error) {
      EXPECT_EQ(error.field(), RequestField::epochs);
      EXPECT_NE(std::string(error.what()).find("la.txt"), std::string::npos);
      EXPECT_NE(std::string(error.what()).find("covers -5000 to 0 thousand years"),
                std::string::npos)
          << error.what();
    }
  }
}

// Each faulty text is refused with its fault, the line at fault (0: not about a line) and the
// columns of the value at fault (0: not about one value).
TEST(OrbitTable, FaultyTablesAreRefusedWithTheirLineAndColumns) {
  const std::string csv = "epoch_kyr,eccentricity,perihelion_longitude_deg,obliquity_deg\n";
  const struct {
    std::string text;
    OrbitTableFault fault;
    std::size_t line, firstColumn, lastColumn;
    const char* says;
  } cases[] = {
      {"", OrbitTableFault::tooFewRows, 0, 0, 0, "at least 2 rows"},
      {"# only\n0 0.01 0.4 1\n", OrbitTableFault::tooFewRows, 0, 0, 0, "has 1"},
      {"0 0.01 0.4 1\n0 0.01 0.4 1\n", OrbitTableFault::notIncreasing, 2, 1, 1,
       "does not follow 0"},
      {"0 0.01 0.4 1\n-1 0.01 0.4 1\n", OrbitTableFault::notIncreasing, 2, 1, 2, "tac"},
      {"0 0.01 0.4 1\n\n1 nan 0.4 1\n", OrbitTableFault::notFinite, 3, 3, 5,
       "eccentricity nan is not a finite number"},
      {"0 0.01 0.4 1\n1 0.01 -inf 1\n", OrbitTableFault::notFinite, 2, 8, 11,
       "obliquity -inf is not a finite number"},
      {"0 0.01 0.4 1\n1 0.01 0.4 1e999\n", OrbitTableFault::notFinite, 2, 12, 16,
       "longitude of perihelion '1e999' is too large for a double"},
      {"0 0.01 0.4 1\n1 1e-400 0.4 1\n", OrbitTableFault::notFinite, 2, 3, 8,
       "eccentricity '1e-400' is too small for a double (it would read as 0)"},
      {"0 0.01 0.4 1\n  1 1.0 0.4 1\n", OrbitTableFault::notAnOrbit, 2, 5, 7, "eccentricity 1"},
      {"0 -0.01 0.4 1\n1 0.01 0.4 1\n", OrbitTableFault::notAnOrbit, 1, 3, 7, "eccentricity -0.01"},
      {"0 0.01 0.4 1\n1 0.01 23.44 1\n", OrbitTableFault::notAnOrbit, 2, 8, 12,
       "more than pi radians: is the table in degrees?"},
      {"0 0.01 0.4 1\n1 0.01 -0.4 1\n", OrbitTableFault::notAnOrbit, 2, 8, 11,
       "not that of an axis (0 to 90 degrees)"},
      {csv + "0,0.01,1,23.44\n1,0.01,1,-23.44\n", OrbitTableFault::notAnOrbit, 3, 10, 15,
       "obliquity -23.44 degrees"},
      {csv + "0,0.01,1,23.44\n1,0.01,1,1000\n", OrbitTableFault::notAnOrbit, 3, 10, 13,
       "obliquity 1000 degrees"},
      {"0 0.01 0.4 1\n5e-324 0.01 0.4 1\n", OrbitTableFault::badSpacing, 2, 1, 6,
       "a step too small"},
      {"-1e308 0.01 0.4 1\n1e308 0.01 0.4 1\n", OrbitTableFault::badSpacing, 2, 1, 5,
       "a step too large"},
      {"# t e o p\n0 0.01 0.4\n", OrbitTableFault::badRow, 2, 0, 0, "expected 4 numbers"},
      {"0 0.01 0.4 1 5\n", OrbitTableFault::badRow, 1, 0, 0, "got 5 fields"},
      {"0 0.01 0.4 1\n1 0.0x1 0.4 1\n", OrbitTableFault::badRow, 2, 3, 7,
       "eccentricity '0.0x1' is not a number"},
      {"0 0.01 0.4 1\n1 0.01 +-0.4 1\n", OrbitTableFault::badRow, 2, 8, 12, "obliquity '+-0.4'"},
      {"t e o p\n", OrbitTableFault::badRow, 1, 1, 1, "time 't' is not a number"},
      {"epoch_kyr,eccentricity,obliquity_deg\n", OrbitTableFault::badHeader, 1, 0, 0,
       "lacks perihelion_longitude_deg"},
      {"epoch_kyr,eccentricity,eccentricity,perihelion_longitude_deg,obliquity_deg\n",
       OrbitTableFault::badHeader, 1, 0, 0, "repeats eccentricity"},
      {csv + "0,0.01,1,23\n1,0.01,1\n", OrbitTableFault::badRow, 3, 0, 0, "expected 4 fields"},
      {csv + "0,0.01,,23\n", OrbitTableFault::badRow, 2, 8, 8,
       "perihelion_longitude_deg '' is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      (void)parseOrbitTable(c.text, Interpolation::linear, "t.txt");
      ADD_FAILURE() << "accepted";
    } catch (const OrbitTableError& error) {
      EXPECT_EQ(error.fault(), c.fault);
      EXPECT_EQ(error.line(), c.line);
      EXPECT_EQ(error.firstColumn(), c.firstColumn);
      EXPECT_EQ(error.lastColumn(), c.lastColumn);
      const std::string what = error.what();
      EXPECT_EQ(what.rfind(c.line > 0 ? "t.txt: line " + std::to_string(c.line) : "t.txt: ", 0), 0u)
          << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

// Bytes that are not text in a field are shown escaped, a long field is cut, and the line and
// columns stay in the message.
TEST(OrbitTable, MessagesShowBytesThatAreNotTextEscapedAndCutLongFields) {
  const std::string cases[][2] = {
      {std::string("0 0.01 0.4 1\n1 0.0\0\x01 0.4 1\n", 27), "eccentricity '0.0\\x00\\x01'"},
      {"0 0.01 0.4 1\n1 0.01 0.4 caf\xE9\n", "longitude of perihelion 'caf\\xE9'"},
      {"0 0.01 0.4 1\n1 " + std::string(5000000, '7') + "x 0.4 1\n",
       "eccentricity '7777777777777777777777777777777777777777'... (5000001 bytes) is not"},
  };
  for (const auto& c : cases) {
    try {
      (void)parseOrbitTable(c[0], Interpolation::linear, "t.txt");
      ADD_FAILURE() << "accepted";
    } catch (const OrbitTableError& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("t.txt: line 2, column", 0), 0u) << what;
      EXPECT_NE(what.find(c[1]), std::string::npos) << what;
      EXPECT_LT(what.size(), 300u);
    }
  }
}

// A byte-order mark before the first line, and lines ended by carriage returns alone, as some
// editors write them, read as any other table.
TEST(OrbitTable, AByteOrderMarkAndCarriageReturnLineEndsAreRead) {
  const std::string rows = "epoch_kyr,eccentricity,perihelion_longitude_deg,obliquity_deg";
  for (const std::string& text :
       {"\xEF\xBB\xBF" + rows + "\n0,0.01,1,23\n1,0.02,2,24\n", rows + "\r0,0.01,1,23\r1,0.02,2,24",
        rows + "\r\n0,0.01,1,23\r\n\r\n1,0.02,2,24\r\n"}) {
    const OrbitTable table = parseOrbitTable(text, Interpolation::linear, "t.txt");
    ASSERT_EQ(table.rows().size(), 2u);
    EXPECT_EQ(table.rows()[1].line, text.find("\r\n") != std::string::npos ? 4u : 3u);
    EXPECT_EQ(table.at(kyr(1.0)).obliquity(), 24.0);
  }
}

// The series as a source are computeOrbitalElements at 1000 times the epoch in thousands of
// years; a table as a source is its interpolation.
TEST(OrbitSource, GivesTheSeriesOrTheTablesElements) {
  const OrbitSource series(parseCoefficientText(testing::defaultCoefficientText()));
  for (const double epoch : {-1000.0, -21.0, 0.5, 1000.0}) {
    expectSameBits(computeOrbitalElements(*series.series(), 1000.0 * epoch), series.at(kyr(epoch)));
  }
  EXPECT_EQ(series.kind(), OrbitSource::Kind::series);
  EXPECT_FALSE(series.covers(kyr(-3000.0)));
  const OrbitSource table(
      OrbitTable({row(0.0, 0.01, 23.0, 10.0), row(2.0, 0.02, 24.0, 20.0)}, Interpolation::cubic));
  ASSERT_EQ(table.kind(), OrbitSource::Kind::table);
  expectSameBits(table.table()->at(kyr(1.25)), table.at(kyr(1.25)));
  EXPECT_FALSE(table.covers(kyr(2.5)));
  EXPECT_THROW((void)table.at(kyr(-1.0)), RequestError);
  EXPECT_THROW((void)table.at(kyr(-1.0), OutsideRange::allowed), RequestError)
      << "a table is never extrapolated";
}

// Beyond 2^61 degrees doubles lie more than a turn apart, and the source refuses the epoch; below,
// the longitude is in one turn, as for fixed elements. --epochs 1e20 --allow-outside-range showed
// the fault (a longitude of perihelion of 1.4e21 degrees), and so did a hostile coefficient file
// (-2.26e304).
TEST(OrbitSource, ALongitudeOfPerihelionThatResolvesNoTurnIsRefused) {
  const OrbitSource series(parseCoefficientText(testing::defaultCoefficientText()));
  for (const double epoch : {1e20, -1e20, 1e300}) {
    try {
      (void)series.at(kyr(epoch), OutsideRange::allowed);
      ADD_FAILURE() << epoch;
    } catch (const RequestError& error) {
      EXPECT_EQ(RequestField::orbit, error.field()) << error.what();
      EXPECT_NE(std::string::npos, std::string(error.what()).find("beyond 2^61 degrees"))
          << error.what();
    }
  }
  for (const double epoch : {1e15, -1e15, 1e6}) {
    const double longitude = series.at(kyr(epoch), OutsideRange::allowed).perihelionLongitude();
    EXPECT_TRUE(longitude >= 0.0 && longitude < 360.0) << epoch << ": " << longitude;
  }
  EXPECT_THROW(
      OrbitSource(OrbitalElements(Eccentricity(0.01), Obliquity(23.0), PerihelionLongitude(1e300))),
      RequestError);
  EXPECT_EQ(
      OrbitSource(OrbitalElements(Eccentricity(0.01), Obliquity(23.0), PerihelionLongitude(-1e16)))
          .fixed()
          ->perihelionLongitude(),
      std::fmod(-1e16, 360.0) + 360.0);
}

TEST(OrbitTable, AFileIsReadAsItsTextAndNamedInItsErrors) {
  testing::Sandbox sandbox;
  sandbox.writeFile("table.txt", "0 0.0167 0.409 1.78\n1 0.0168 0.41 1.79");
  const std::string path = (sandbox.work() / "table.txt").string();
  const OrbitTable table = loadOrbitTable(path, Interpolation::linear);
  EXPECT_EQ(table.name(), path);
  expectSameBits(parseOrbitTable("0 0.0167 0.409 1.78\n1 0.0168 0.41 1.79", Interpolation::linear)
                     .at(kyr(0.5)),
                 table.at(kyr(0.5)));
  const struct {
    std::string path;
    std::string message;
  } faults[] = {
      {(sandbox.work() / "missing.txt").string(),
       "cannot open " + (sandbox.work() / "missing.txt").string() + ": No such file or directory"},
      {sandbox.work().string(),
       "cannot open " + sandbox.work().string() + ": it is a folder, not a file"},
  };
  for (const auto& fault : faults) {
    try {
      (void)loadOrbitTable(fault.path, Interpolation::cubic);
      ADD_FAILURE() << fault.path;
    } catch (const OrbitTableError& error) {
      EXPECT_EQ(error.fault(), OrbitTableFault::cannotOpen);
      EXPECT_EQ(std::string(error.what()), fault.message);
    }
  }
}

// The year of an epoch from a source is the year of the elements it gives there.
TEST(OrbitSource, AYearFromASourceIsTheYearOfItsElements) {
  const OrbitSource table(OrbitTable(
      {row(-3000.0, 0.03, 23.0, 100.0), row(-2998.0, 0.031, 23.1, 130.0)}, Interpolation::linear));
  const OrbitYear year(table, kyr(-2999.0));
  EXPECT_EQ(year.annualMean(Latitude(65.0)),
            OrbitYear(table.at(kyr(-2999.0))).annualMean(Latitude(65.0)));
  EXPECT_THROW(OrbitYear(table, kyr(0.0)), RequestError);
}

}  // namespace
}  // namespace insol

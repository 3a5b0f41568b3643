/*
 * Checks two parts of the plotting code: the drawing helpers for ticks, labels, colours and
 * escaped text, and the reader of results files. The reader takes the whole text of a file and
 * returns the optional heading, the times and insolations as parallel lists, and a count of rows
 * left out. Text that does not have the expected form raises NotResultsFile instead.
 */
#include "plot/charts.hpp"

#include <gtest/gtest.h>

#include "plot/results_file.hpp"
#include "plot/svg.hpp"

namespace insol::plot {
namespace {

TEST(Charts, TicksFallOnRoundValues) {
  const struct {
    double low, high;
    std::vector<double> ticks;
  } rows[] = {
      {-1000.0, 0.0, {-1000, -800, -600, -400, -200, 0}},
      {436.0, 560.0, {440, 460, 480, 500, 520, 540, 560}},
      {0.0, 0.0537, {0.0, 0.01, 0.02, 0.03, 0.04, 0.05}},
      {-90.0, 90.0, {-75, -50, -25, 0, 25, 50, 75}},
      {22.0, 24.5, {22.0, 22.5, 23.0, 23.5, 24.0, 24.5}},
  };
  for (const auto& row : rows) {
    // The count is asserted before the loop because the loop indexes both lists by the same
    // position.
    const std::vector<double> ticks = niceTicks(row.low, row.high);
    ASSERT_EQ(row.ticks.size(), ticks.size()) << row.low << " " << row.high;
    for (std::size_t i = 0; i < ticks.size(); ++i)
      EXPECT_NEAR(row.ticks[i], ticks[i], 1e-12);
  }
  EXPECT_EQ("-800", tickLabel(-800.0, 200.0));
  EXPECT_EQ("0.02", tickLabel(0.02, 0.01));
  EXPECT_EQ("23.5", tickLabel(23.5, 0.5));
  EXPECT_EQ("7.5", tickLabel(7.5, 2.5));
  EXPECT_EQ("-25", tickLabel(-25.0, 25.0));
  // Rounded to two decimals this value would print as -0.00, so the sign has to be dropped after
  // rounding.
  EXPECT_EQ("0.00", tickLabel(-0.0000001, 0.01)) << "no minus sign on zero";
}

TEST(Charts, ViridisRunsFromDarkPurpleToYellow) {
  EXPECT_EQ("#440154", viridis(0.0));
  EXPECT_EQ("#fde725", viridis(1.0));
  // An input below the scale is clamped to its first colour.
  EXPECT_EQ("#440154", viridis(-3.0));
  EXPECT_EQ("#2a788e", viridis(0.4));
}

TEST(Charts, TextIsEscaped) {
  EXPECT_EQ("a &lt;b&gt; &amp; &quot;c&quot;", escapeXml("a <b> & \"c\""));
  Svg svg(100, 50);
  svg.text(1, 2, "W/m<2>", 10);
  // The closing tag is part of the search, so the escaped text must stand at the end of its
  // element.
  EXPECT_NE(std::string::npos, svg.document().find(">W/m&lt;2&gt;</text>"));
  EXPECT_NE(std::string::npos, svg.document().find("viewBox=\"0 0 100 50\""));
}

TEST(ResultsFile, ReadsEveryShapeOfInsolOut) {
  const std::string detailed =
      "Latitude =  45.0 True Long. Sun =   90.0\r\n"
      "Time(x10^3 year)   Insolation(Watts/m^2)\r\n"
      "    -10.000         526.29\r\n"
      "     -9.000         523.07\r\n";
  ResultsFile file = readResultsFile(detailed);
  EXPECT_TRUE(file.hasLatitudeLine);
  // Latitude and longitude are kept as the text of the file, so 45.0 keeps its decimal.
  EXPECT_EQ("45.0", file.latitudeText);
  EXPECT_EQ("90.0", file.trueLongitudeText);
  EXPECT_TRUE(file.hasHeader);
  EXPECT_EQ((std::vector<double>{-10.0, -9.0}), file.timesKyr);
  EXPECT_EQ((std::vector<double>{526.29, 523.07}), file.insolation);

  // The latitude line may be absent, and lines may end in \n alone.
  file = readResultsFile("Time(x10^3 year)   Insolation(Watts/m^2)\n     -2.000         136.68\n");
  EXPECT_FALSE(file.hasLatitudeLine);
  EXPECT_TRUE(file.hasHeader);
  EXPECT_EQ(1u, file.timesKyr.size());

  file = readResultsFile(
      "     -2.000         487.72\r\n"
      " **********         487.72\r\n"
      "     -1.000            NaN\r\n"
      "      0.000           -NaN\r\n"
      "      1.000      *********\r\n"
      "      2.000            INF\r\n"
      "      3.000           0.00\r\n");
  EXPECT_FALSE(file.hasHeader);
  // Of the seven rows, five have stars, NaN or INF in one of their columns. Such a row is dropped
  // whole, time and insolation together, and counted, so the two lists stay the same length.
  EXPECT_EQ((std::vector<double>{-2.0, 3.0}), file.timesKyr);
  EXPECT_EQ(5u, file.leftOut);
}

TEST(ResultsFile, RefusesOtherFiles) {
  // A latitude line without rows, a header after a row, a letter inside a number and extra text
  // after a row are each enough to refuse the file; unlike stars or NaN, they are not skipped as
  // single rows.
  for (const char* text : {"", "hello\n", "Latitude =  45.0 True Long. Sun =   90.0\r\n",
                           "    -10.000         526.29\nTime(x10^3 year)   Insolation(Watts/m^2)\n",
                           "    -10.000         52x.29\n", "epoch_kyr,latitude_deg\n-10,45\n",
                           "    -10.000         526.29 extra\n"}) {
    EXPECT_THROW(readResultsFile(text), NotResultsFile) << text;
  }
}

}  // namespace
}  // namespace insol::plot

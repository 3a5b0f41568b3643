/*
 * Checks the axis ticks and their labels, the colour scale and the escaping of text that the
 * pictures are built from, by comparing exact values and fragments of the SVG document.
 */
#include "pictures/charts.hpp"

#include <gtest/gtest.h>

#include "pictures/svg.hpp"

namespace insol::pictures {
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
    const std::vector<double> ticks = niceTicks(row.low, row.high);
    ASSERT_EQ(row.ticks.size(), ticks.size()) << row.low << " " << row.high;
    for (std::size_t i = 0; i < ticks.size(); ++i)
      EXPECT_NEAR(row.ticks[i], ticks[i], 1e-12);
  }
  // The second argument is the step, which sets the decimals: none for 200, two for 0.01, one for
  // 2.5.
  EXPECT_EQ("-800", tickLabel(-800.0, 200.0));
  EXPECT_EQ("0.02", tickLabel(0.02, 0.01));
  EXPECT_EQ("23.5", tickLabel(23.5, 0.5));
  EXPECT_EQ("7.5", tickLabel(7.5, 2.5));
  EXPECT_EQ("-25", tickLabel(-25.0, 25.0));
  EXPECT_EQ("0.00", tickLabel(-0.0000001, 0.01)) << "no minus sign on zero";
}

TEST(Charts, ViridisRunsFromDarkPurpleToYellow) {
  EXPECT_EQ("#440154", viridis(0.0));
  EXPECT_EQ("#fde725", viridis(1.0));
  // Values below 0 take the colour of 0.
  EXPECT_EQ("#440154", viridis(-3.0));
  EXPECT_EQ("#2a788e", viridis(0.4));
}

TEST(Charts, TextIsEscaped) {
  EXPECT_EQ("a &lt;b&gt; &amp; &quot;c&quot;", escapeXml("a <b> & \"c\""));
  Svg svg(100, 50);
  // Text passed to the drawing is raw; the document holds it escaped.
  svg.text(1, 2, "W/m<2>", 10);
  EXPECT_NE(std::string::npos, svg.document().find(">W/m&lt;2&gt;</text>"));
  EXPECT_NE(std::string::npos, svg.document().find("viewBox=\"0 0 100 50\""));
}

}  // namespace
}  // namespace insol::pictures

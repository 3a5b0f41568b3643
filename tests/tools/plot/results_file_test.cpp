// Reading back the results file of an interactive run, in every shape insol writes it.
#include "tools/plot/results_file.hpp"

#include <gtest/gtest.h>

namespace insol::plot {
namespace {

TEST(ResultsFile, ReadsEveryShapeOfInsolOut) {
  const std::string detailed =
      "Latitude =  45.0 True Long. Sun =   90.0\r\n"
      "Time(x10^3 year)   Insolation(Watts/m^2)\r\n"
      "    -10.000         526.29\r\n"
      "     -9.000         523.07\r\n";
  ResultsFile file = readResultsFile(detailed);
  EXPECT_TRUE(file.hasLatitudeLine);
  // The two angles are compared as text, spaces trimmed, because a field here can also hold NaN or
  // asterisks.
  EXPECT_EQ("45.0", file.latitudeText);
  EXPECT_EQ("90.0", file.trueLongitudeText);
  EXPECT_TRUE(file.hasHeader);
  EXPECT_EQ((std::vector<double>{-10.0, -9.0}), file.timesKyr);
  EXPECT_EQ((std::vector<double>{526.29, 523.07}), file.insolation);

  // Bare newlines are accepted as well as CRLF, and the header may come without a latitude line.
  file = readResultsFile("Time(x10^3 year)   Insolation(Watts/m^2)\n     -2.000         136.68\n");
  EXPECT_FALSE(file.hasLatitudeLine);
  EXPECT_TRUE(file.hasHeader);
  EXPECT_EQ(1u, file.timesKyr.size());

  // With neither heading, rows alone suffice. Asterisks, NaN or INF in either column drop the
  // whole row, so times and insolation stay paired; of seven rows, five are counted in leftOut and
  // -2 and 3 remain, zero insolation being a valid value.
  file = readResultsFile(
      "     -2.000         487.72\r\n"
      " **********         487.72\r\n"
      "     -1.000            NaN\r\n"
      "      0.000           -NaN\r\n"
      "      1.000      *********\r\n"
      "      2.000            INF\r\n"
      "      3.000           0.00\r\n");
  EXPECT_FALSE(file.hasHeader);
  EXPECT_EQ((std::vector<double>{-2.0, 3.0}), file.timesKyr);
  EXPECT_EQ(5u, file.leftOut);
}

TEST(ResultsFile, RefusesOtherFiles) {
  // Unlike an overflowed or NaN field, a malformed number such as 52x.29, trailing text or a
  // header after a row rejects the whole file, as do headings without rows.
  for (const char* text : {"", "hello\n", "Latitude =  45.0 True Long. Sun =   90.0\r\n",
                           "    -10.000         526.29\nTime(x10^3 year)   Insolation(Watts/m^2)\n",
                           "    -10.000         52x.29\n", "epoch_kyr,latitude_deg\n-10,45\n",
                           "    -10.000         526.29 extra\n"}) {
    EXPECT_THROW(readResultsFile(text), NotResultsFile) << text;
  }
}

}  // namespace
}  // namespace insol::plot

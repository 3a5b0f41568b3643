// insol-grid run as a user runs it, and held against the interactive program and the core.
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/coefficient_file.hpp"
#include "astro/orbital_elements.hpp"
#include "insol/insol.hpp"
#include "run/number_field.hpp"
#include "support/default_coefficients.hpp"
#include "support/default_sandbox.hpp"
#include "support/grid_run.hpp"
#include "support/program_run.hpp"

namespace insol {
namespace {

using testing::grid;
using testing::point;
using testing::with;

using testing::defaultCoefficientText;
using testing::DefaultSandbox;
using testing::ProgramResult;
using testing::runCommand;
using testing::Sandbox;
using testing::splitLines;

// Splits at every comma and knows no quoting. The header line comes back as row 0, so data starts
// at row 1, and an empty field is kept: "a,,b" gives three fields.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : splitLines(text)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
      fields.push_back(line.substr(start, comma - start));
    }
    // The loop stops at the last comma, so the rest of the line is added here; n commas give n + 1
    // fields, even when the last one is empty.
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

// std::from_chars ignores the locale and gives the nearest double, which the exact comparisons
// below rely on. Text that does not start with a number leaves 0.0.
double number(const std::string& text) {
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Loaded on the first call and shared by the tests after it; the reference stays valid until the
// program ends. The lambda lets a const static be built in several steps.
const CoefficientTables& tables() {
  static const CoefficientTables loaded = [] {
    const std::string text = defaultCoefficientText();
    TextLineSource file(text);
    return loadCoefficientTables(file);
  }();
  return loaded;
}

// The interactive program prints rounded fields while the grid writes full doubles, so each grid
// value is passed through fixedField at the printed width and compared as text. That checks the
// printed digits, blanks included.
TEST(GridEndToEnd, EqualsTheInteractiveProgramsPrintedDigits) {
  DefaultSandbox sandbox;
  runCommand(sandbox, {INSOL_EXECUTABLE}, "45 -10 0 1\n90\n");
  const std::vector<std::string> insolLines = splitLines(sandbox.readFile("Insol.out"));
  const ProgramResult result =
      grid(sandbox, {"--epochs", "-10:0", "--latitudes", "45", "--longitudes", "90"});
  ASSERT_EQ(0, result.status) << result.errors;
  const auto rows = csvRows(result.console);
  // One header and the eleven epochs from -10 to 0. The check is fatal because the loop below
  // indexes by these rows.
  ASSERT_EQ(12u, rows.size());
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::string& printed = insolLines[i + 1];  // after the latitude line and the header
    // Column 3 of the CSV is the insolation, held against the nine characters from offset 17; the
    // epoch in column 0 is held against the ten from offset 1.
    EXPECT_EQ(printed.substr(17, 9), fixedField(number(rows[i][3]), 9, 2)) << printed;
    EXPECT_EQ(printed.substr(1, 10), fixedField(number(rows[i][0]), 10, 3)) << printed;
  }

  // Calendar dates: the date rule gives the same longitude and insolation.
  DefaultSandbox dates;
  // The four "1 15" lines answer for the four epochs -3, -2, -1 and 0, the same day that --dates
  // 01-15 gives the grid below.
  const ProgramResult interactive =
      runCommand(dates, {INSOL_EXECUTABLE}, "65 -3 0 2\n0\n1 15\n1 15\n1 15\n1 15\n");
  const std::vector<std::string> dateLines = splitLines(dates.readFile("Insol.out"));
  const ProgramResult byDate =
      grid(dates, {"--epochs", "-3:0", "--latitudes", "65", "--dates", "01-15"});
  const auto dateRows = csvRows(byDate.console);
  ASSERT_EQ(5u, dateRows.size());
  for (std::size_t i = 1; i < dateRows.size(); ++i) {
    // Row i matches line i here, not i + 1 as above. With --dates the insolation is in column 5
    // and the true longitude in column 4.
    EXPECT_EQ(dateLines[i].substr(17, 9), fixedField(number(dateRows[i][5]), 9, 2));
  }
  // Only the first epoch's longitude, that of -3, is looked for, with one decimal as the console
  // shows it.
  EXPECT_NE(std::string::npos,
            interactive.console.find("TLS =" + fixedField(number(dateRows[1][4]), 7, 1)));
  EXPECT_LT(number(dateRows[1][4]), 0.0) << "a date before 21 March has a negative longitude";
}

TEST(GridEndToEnd, CsvHoldsTheCoresDoublesInAFixedOrder) {
  DefaultSandbox sandbox;
  // Each range is first:last:step and includes its last value, so each axis has three values: -2,
  // 0, 2, then -90, 0, 90, then 0, 90, 180. That makes 27 points, 28 lines with the header.
  const std::vector<std::string> arguments{"--epochs",  "-2:2:2",       "--latitudes",
                                           "-90:90:90", "--longitudes", "0:180:90"};
  std::vector<std::string> oneThread = arguments;
  oneThread.insert(oneThread.end(), {"--threads", "1"});
  std::vector<std::string> manyThreads = arguments;
  manyThreads.insert(manyThreads.end(), {"--threads", "5"});
  const ProgramResult first = grid(sandbox, oneThread);
  const ProgramResult second = grid(sandbox, manyThreads);
  ASSERT_EQ(0, first.status) << first.errors;
  EXPECT_EQ(first.console, second.console) << "the same rows whatever the thread count";

  const auto rows = csvRows(first.console);
  ASSERT_EQ(28u, rows.size());
  EXPECT_EQ("epoch_kyr,latitude_deg,true_longitude_deg,insolation_w_m2,day_length_h",
            splitLines(first.console)[0]);
  // Starts past the header and follows the nesting of the loops: epoch outermost, longitude
  // innermost. Epoch 0, latitude 0, longitude 90 is row 1 + 9 + 3 + 1 = 14.
  std::size_t row = 1;
  for (const int epoch : {-2, 0, 2}) {
    // The CSV counts epochs in thousands of years and the core in years, so epoch -2 is computed
    // at -2000.
    const OrbitalElements orbit = computeOrbitalElements(tables(), 1000.0 * epoch);
    for (const double latitude : {-90.0, 0.0, 90.0}) {
      for (const double longitude : {0.0, 90.0, 180.0}) {
        const DayInsolation day =
            dailyInsolation(orbit, Latitude{latitude}, TrueLongitude{longitude});
        EXPECT_EQ(epoch, number(rows[row][0]));
        EXPECT_EQ(latitude, number(rows[row][1]));
        EXPECT_EQ(longitude, number(rows[row][2]));
        EXPECT_EQ(day.insolation, number(rows[row][3])) << "the shortest form reads back exactly";
        EXPECT_EQ(day.dayLength, number(rows[row][4]));
        ++row;
      }
    }
  }
}

TEST(GridEndToEnd, WritesTheElementsAndAnotherSolarConstant) {
  DefaultSandbox sandbox;
  const ProgramResult elements = grid(sandbox, {"--epochs", "-1:0", "--elements"});
  const auto rows = csvRows(elements.console);
  // The header, epoch -1 and epoch 0, so rows[2] below is the present.
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ("epoch_kyr", rows[0][0]);
  const OrbitalElements present = computeOrbitalElements(tables(), 0.0);
  EXPECT_EQ(present.eccentricity(), number(rows[2][1]));
  EXPECT_EQ(present.perihelionLongitude(), number(rows[2][2]));
  EXPECT_EQ(present.precessionParameter(), number(rows[2][3]));
  EXPECT_EQ(present.obliquity(), number(rows[2][4]));

  // No --epochs is given, and the single data row is held against the elements of epoch 0.
  const ProgramResult other = grid(sandbox, {"--latitudes", "45", "--longitudes", "90",
                                             "--solar-constant", "1361", "--output", "x.csv"});
  ASSERT_EQ(0, other.status);
  EXPECT_EQ("", other.console);
  const auto otherRows = csvRows(sandbox.readFile("x.csv"));
  EXPECT_EQ(dailyInsolation(present, Latitude{45.0}, TrueLongitude{90.0}, 1361.0).insolation,
            number(otherRows[1][3]));
}

// Each row carries one fault, and `start` names the option that must be blamed. That can be an
// option the row does not give: latitudes alone are blamed on --longitudes.
TEST(GridEndToEnd, RefusesBadInputWithOneLineBeforeWritingAnything) {
  const struct {
    std::vector<std::string> arguments;
    const char* start;
  } rows[] = {
      {{"--bogus"}, "insol-grid: "},
      {{"--epochs", "0:10:0", "--elements"}, "insol-grid: --epochs: "},
      {{"--epochs", "5:1", "--elements"}, "insol-grid: --epochs: "},
      {{"--epochs", "-10:0:-1", "--elements"}, "insol-grid: --epochs: "},
      {{"--latitudes", "95", "--longitudes", "90"}, "insol-grid: --latitudes: "},
      {{"--latitudes", "0:90:0", "--longitudes", "90"}, "insol-grid: --latitudes: "},
      {{"--latitudes", "45", "--longitudes", "1:x"}, "insol-grid: --longitudes: "},
      {{"--latitudes", "45", "--dates", "02-30"}, "insol-grid: --dates: "},
      {{"--latitudes", "45"}, "insol-grid: --longitudes: "},
      {{"--latitudes", "45", "--longitudes", "90", "--format", "xml"}, "insol-grid: --format: "},
      {{"--latitudes", "45", "--longitudes", "90", "--format", "netcdf"}, "insol-grid: --output: "},
      {{"--latitudes", "45", "--longitudes", "90", "--threads", "257"}, "insol-grid: --threads: "},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    sandbox.writeFile("short.in", "1\n2\n");
    std::vector<std::string> arguments = row.arguments;
    // Every row asks for a file, so that its absence afterwards shows that the refusal came before
    // any writing.
    arguments.insert(arguments.end(), {"--output", "out.csv"});
    // The size is tested first because shorter rows have no element 4. The xml row also has
    // --format there, but keeps its output since its fault is the format itself.
    if (row.arguments.size() > 4 && row.arguments[4] == "--format" &&
        row.arguments[5] == "netcdf") {
      arguments.resize(arguments.size() - 2);  // the missing output is the fault
    }
    const ProgramResult result = grid(sandbox, arguments);
    EXPECT_EQ(2, result.status) << row.start;
    EXPECT_EQ(0u, result.errors.find(row.start)) << result.errors;
    EXPECT_EQ(1u, splitLines(result.errors).size()) << result.errors;
    EXPECT_EQ("", result.console);
    EXPECT_FALSE(sandbox.exists("out.csv")) << row.start;
  }
}

// A coefficient file that cannot be read is a file error, status 1, that names the file and the
// fault; each of these files showed the fault (the usage status 2, as if the command line were
// wrong).
TEST(GridEndToEnd, ACoefficientFileThatCannotBeReadIsAFileErrorNotAUsageError) {
  const struct {
    const char* file;
    const char* says;
  } rows[] = {
      {"missing.in", "insol-grid: cannot open missing.in: No such file or directory\n"},
      {"short.in",
       "insol-grid: short.in: line 3: the file ends before its 150 lines are complete\n"},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    sandbox.writeFile("short.in", "1\n2\n");
    const ProgramResult result = grid(sandbox, {"--latitudes", "45", "--longitudes", "90",
                                                "--coefficients", row.file, "--output", "o.csv"});
    EXPECT_EQ(1, result.status) << row.file;
    EXPECT_EQ(row.says, result.errors);
    EXPECT_FALSE(sandbox.exists("o.csv"));
  }
}

TEST(GridEndToEnd, AnOutputThatCannotBeWrittenLeavesNoFileBehind) {
  {
    DefaultSandbox sandbox;
    const ProgramResult result =
        grid(sandbox, {"--latitudes", "45", "--longitudes", "90", "--output", "no/such/x.csv"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("insol-grid: cannot write no/such/x.csv: No such file or directory\n", result.errors);
  }
  for (const char* format : {"csv", "netcdf"}) {
    // The files may not grow beyond 64 KiB: the grid fails half-way through.
    DefaultSandbox sandbox;
    const std::string name = std::string("big.") + format;
    // 101 epochs, 181 latitudes and 12 longitudes make 219,372 points. Even at ten bytes a CSV row
    // that is over 2 MB, far beyond the limit given as the last argument, so both formats run into
    // it.
    const ProgramResult result =
        runCommand(sandbox,
                   {INSOL_GRID_EXECUTABLE, "--epochs", "-100:0", "--latitudes", "-90:90:1",
                    "--longitudes", "0:330:30", "--format", format, "--output", name},
                   "", "", "", 64 * 1024);
    EXPECT_EQ(1, result.status) << format << result.errors;
    EXPECT_EQ(0u, result.errors.find("insol-grid: cannot write " + name + ": ")) << result.errors;
    std::vector<std::string> left;
    // The whole folder is listed, hidden names included, so a temporary file left under any other
    // name fails the test as well as a partial output.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.work())) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, left) << format;
  }
}

TEST(GridEndToEnd, HelpExplainsEachOption) {
  // A plain Sandbox starts with an empty working directory, so the help has to come out without a
  // coefficient file there.
  Sandbox sandbox;
  const ProgramResult result = grid(sandbox, {"--help"});
  EXPECT_EQ(0, result.status);
  for (const char* option :
       {"--epochs", "--latitudes", "--longitudes", "--dates", "--elements", "--coefficients",
        "--solar-constant", "--format", "--output", "--threads", "Example"}) {
    EXPECT_NE(std::string::npos, result.console.find(option)) << option;
  }
}

}  // namespace
}  // namespace insol

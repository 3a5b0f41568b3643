// insol-plot run as a user runs it, against hostile paths, full disks and odd results files: each
// test is named after the fault it guards, and every file it makes is inside its own sandbox.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "support/sanitized.hpp"

namespace insol {
namespace {

using testing::ProgramResult;
using testing::RunOptions;
using testing::Sandbox;

ProgramResult plot(const Sandbox& sandbox, std::vector<std::string> arguments,
                   RunOptions options = {}) {
  arguments.insert(arguments.begin(), INSOL_PLOT_EXECUTABLE);
  return testing::runCommand(sandbox, arguments, options);
}

constexpr const char* results =
    "Latitude =  45.0 True Long. Sun =   90.0\r\n"
    "Time(x10^3 year)   Insolation(Watts/m^2)\r\n"
    "    -10.000         526.29\r\n"
    "     -9.000         523.07\r\n";

// A results file is never its own picture: an output that names it, directly or through a link, is
// refused and the file kept. `insol-plot same.out -o same.out` showed the fault (the results file
// overwritten with its picture).
TEST(PlotFaults, AResultsFileIsNeverItsOwnPicture) {
  Sandbox sandbox;
  sandbox.writeFile("same.out", results);
  for (const char* output : {"same.out", "./same.out", "link.svg"}) {
    std::filesystem::remove(sandbox.work() / "link.svg");
    std::filesystem::create_symlink("same.out", sandbox.work() / "link.svg");
    const ProgramResult result = plot(sandbox, {"same.out", "-o", output});
    EXPECT_EQ(2, result.status) << output;
    EXPECT_EQ("insol-plot: " + std::string(output) +
                  ": is the results file itself, which it would overwrite\n",
              result.errors);
    EXPECT_EQ(results, sandbox.readFile("same.out"));
  }
}

// A failed write leaves the old picture and says why; a full disk showed the fault (a truncated SVG
// in place of the old one, and no reason given).
TEST(PlotFaults, AFailedWriteLeavesTheOldPictureAndSaysWhy) {
  Sandbox sandbox;
  sandbox.writeFile("Insol.out", results);
  sandbox.writeFile("Insol.svg", "the old picture");
  RunOptions options;
  options.fileSizeLimit = 1000;
  const ProgramResult full = plot(sandbox, {"Insol.out"}, options);
  EXPECT_EQ(1, full.status);
  EXPECT_EQ("insol-plot: cannot write Insol.svg: " + std::string(std::strerror(EFBIG)) + "\n",
            full.errors);
  EXPECT_EQ("the old picture", sandbox.readFile("Insol.svg"));
  EXPECT_EQ((std::vector<std::string>{"Insol.out", "Insol.svg"}), sandbox.names());

  const ProgramResult missing = plot(sandbox, {"Insol.out", "-o", "no/such/p.svg"});
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("insol-plot: cannot write no/such/p.svg: No such file or directory\n", missing.errors);

  const ProgramResult fine = plot(sandbox, {"Insol.out"});
  EXPECT_EQ(0, fine.status) << fine.errors;
  EXPECT_EQ(0u, sandbox.readFile("Insol.svg").find("<?xml"));
}

// A file that cannot be read or is not a results file is a file error (status 1), not a command
// line refused (2), and is named for what it is. A folder given as input showed the fault
// ("cannot read"), and so did `insol-plot /dev/zero` (the endless line held until memory ran out,
// then an abort with an uncaught bad_alloc).
TEST(PlotFaults, InputsThatAreNotResultsFilesAreNamedForWhatTheyAre) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.work() / "folder");
  const ProgramResult folder = plot(sandbox, {"folder", "-o", "p.svg"});
  EXPECT_EQ(1, folder.status);
  EXPECT_EQ("insol-plot: cannot open folder: it is a folder, not a results file\n", folder.errors);

  RunOptions limited;
  limited.seconds = 20;
  const ProgramResult endless = plot(sandbox, {"/dev/zero", "-o", "p.svg"}, limited);
  EXPECT_EQ(1, endless.status) << endless.errors;
  EXPECT_NE(std::string::npos, endless.errors.find("line 1 is longer than any line of a results"))
      << endless.errors;
  if (!testing::sanitized) {
    EXPECT_LT(endless.peakKilobytes, 64 * 1024);
  }

  const ProgramResult missing = plot(sandbox, {"missing.out"});
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("insol-plot: cannot open missing.out: No such file or directory\n", missing.errors);
  EXPECT_EQ(std::vector<std::string>{"folder"}, sandbox.names());
}

// Odd fields are left out, or titled as insol writes them. A time field of 1e308, which insol never
// writes, showed the fault (an axis extent and NaN coordinates), and so did a run whose
// true-longitude field is asterisks (titled "calendar dates") and a NaN latitude (written "nan").
TEST(PlotFaults, OddFieldsAreLeftOutAndTitledAsInsolWritesThem) {
  Sandbox sandbox;
  sandbox.writeFile("odd.out",
                    "Latitude =   NaN True Long. Sun =*******\r\n"
                    "Time(x10^3 year)   Insolation(Watts/m^2)\r\n"
                    "    -10.000         526.29\r\n"
                    "      1e308         526.29\r\n"
                    "     -9.000         520.00\r\n");
  const ProgramResult result = plot(sandbox, {"odd.out"});
  ASSERT_EQ(0, result.status) << result.errors;
  const std::string svg = sandbox.readFile("odd.svg");
  EXPECT_NE(std::string::npos, svg.find("latitude NaN, true longitude too wide to print</text>"));
  EXPECT_EQ(std::string::npos, svg.find("calendar dates"));
  EXPECT_NE(std::string::npos, svg.find(">1 result line left out"));
  for (const char* bad : {"nan", "inf", "NaN\""}) {
    EXPECT_EQ(std::string::npos, svg.find(bad)) << bad;
  }
}

}  // namespace
}  // namespace insol

namespace insol {
namespace {

// The picture of a calendar-date results file is titled with what the file holds; such a file
// showed the fault (titled only "calendar dates").
TEST(PlotFaults, ACalendarDateRunIsTitledWithWhatItsFileHolds) {
  Sandbox sandbox;
  sandbox.writeFile("dates.out",
                    "Time(x10^3 year)   Insolation(Watts/m^2)\r\n"
                    "     -2.000         136.68\r\n"
                    "     -1.000         137.01\r\n"
                    "      0.000         137.50\r\n");
  const ProgramResult result = plot(sandbox, {"dates.out"});
  ASSERT_EQ(0, result.status) << result.errors;
  EXPECT_NE(std::string::npos,
            sandbox.readFile("dates.svg")
                .find(">Daily insolation on the date given at each epoch (3 epochs "
                      "of a calendar-date run)</text>"));
}

}  // namespace
}  // namespace insol

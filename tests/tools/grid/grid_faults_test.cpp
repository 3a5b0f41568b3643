// insol-grid against hostile paths, signals, limits and command lines: each test is named after
// the fault it guards, and every file it makes is inside its own sandbox.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "astro/coefficient_file.hpp"
#include "astro/orbital_elements.hpp"
#include "insol/insol.hpp"
#include "support/default_coefficients.hpp"
#include "support/default_sandbox.hpp"
#include "support/grid_run.hpp"
#include "support/program_run.hpp"
#include "support/sanitized.hpp"
#include "support/timing.hpp"
#include "tools/grid/command_line.hpp"
#include "tools/grid/grid_files.hpp"
#include "tools/grid/progress.hpp"

namespace insol {
namespace {

using testing::grid;
using testing::point;
using testing::with;

using testing::DefaultSandbox;
using testing::ProgramResult;
using testing::RunOptions;
using testing::Sandbox;
using testing::splitLines;

using testing::sanitized;

// A refusal: status 2, one line on standard error that starts with `start`, nothing written.
void expectRefused(const ProgramResult& result, const std::string& start, const std::string& why) {
  EXPECT_EQ(2, result.status) << why << ": " << result.errors;
  EXPECT_EQ(0u, result.errors.find("insol-grid: " + start)) << why << ": " << result.errors;
  EXPECT_EQ(1u, splitLines(result.errors).size()) << why << ": " << result.errors;
  EXPECT_EQ("", result.console) << why;
}

// Outputs that name the same file as each other, or as the coefficient file, are refused and every
// file is left whole; each of these showed the fault (overwritten without a word, with status 0).
TEST(GridFaults, OutputsThatCoincideAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    const char* start;
  } rows[] = {
      {{"--output", "same.svg", "--plot", "same.svg"},
       "--plot same.svg: is the same file as --output"},
      {{"--output", "same.svg", "--plot", "./same.svg"}, "--plot ./same.svg: is the same file"},
      {{"--coefficients", "c.svg", "--output", "c.svg"}, "--output c.svg: is the coefficient file"},
      {{"--coefficients", "c.svg", "--output", "link.in"}, "--output link.in: is the coefficient"},
      {{"--coefficients", "c.svg", "--plot", "c.svg"}, "--plot c.svg: is the coefficient file"},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    sandbox.writeFile("c.svg", testing::defaultCoefficientText());
    sandbox.writeFile("same.svg", "kept");
    std::filesystem::create_symlink("c.svg", sandbox.work() / "link.in");
    expectRefused(grid(sandbox, with(point, row.arguments)), row.start, row.start);
    EXPECT_EQ("kept", sandbox.readFile("same.svg"));
    EXPECT_EQ(testing::defaultCoefficientText(), sandbox.readFile("c.svg"));
  }
}

// A device, or a link to a descriptor, is written directly and stays what it is; NetCDF, which must
// seek, refuses them. Each showed the fault (an ordinary file holding the output, as root even
// /dev/null).
TEST(GridFaults, ADeviceOrDescriptorOutputStaysWhatItIs) {
  DefaultSandbox sandbox;
  const std::string device = sandbox.makeDevice("nd", 1, 3);
  if (!device.empty()) {
    const ProgramResult result = grid(sandbox, with(point, {"--output", "nd"}));
    EXPECT_EQ(0, result.status) << result.errors;
    struct stat status {};
    ASSERT_EQ(0, ::lstat(device.c_str(), &status));
    EXPECT_TRUE(S_ISCHR(status.st_mode));
  }
  std::filesystem::create_symlink("/proc/self/fd/1", sandbox.work() / "so");
  const ProgramResult linked = grid(sandbox, with(point, {"--output", "so"}));
  EXPECT_EQ(0, linked.status) << linked.errors;
  EXPECT_EQ(0u, linked.console.find("epoch_kyr,")) << "the rows reach standard output";
  EXPECT_TRUE(std::filesystem::is_symlink(sandbox.work() / "so"));

  sandbox.makeFifo("ff");
  for (const char* path : {"ff", "so", "/dev/stdout"}) {
    expectRefused(grid(sandbox, with(point, {"--format", "netcdf", "--output", path})),
                  std::string("--output ") + path + ": is not a regular file", path);
  }
  std::vector<std::string> expected{"INSOL.IN", "ff", "so"};
  if (!device.empty()) expected.insert(expected.begin() + 2, "nd");
  EXPECT_EQ(expected, sandbox.names());
}

// Runs insol-grid in the sandbox without waiting for it.
pid_t start(const Sandbox& sandbox, const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open((sandbox.root() / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::chdir(sandbox.work().c_str()) != 0) ::_exit(120);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::alarm(600);  // a ceiling: the tests end it themselves
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave a core file in the sandbox
    std::vector<char*> argv{const_cast<char*>(INSOL_GRID_EXECUTABLE)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  return child;
}

// A grid that takes minutes on any machine, so that a signal comes while it is written: the run it
// interrupts leaves no temporary file behind. `timeout -s INT 1.5 insol-grid ... --output big.csv`
// showed the fault (a 528 MB big.csv.partial-* left behind), and so did SIGQUIT, SIGUSR1 and
// SIGALRM (their temporaries left too).
pid_t startLongGrid(const Sandbox& sandbox, const char* format, const char* output) {
  return start(sandbox, {"--quantity", "caloric", "--epochs", "-1000:1000", "--latitudes",
                         "-90:90:0.01", "--format", format, "--output", output, "--threads", "2"});
}

// Waits until the folder's entries meet `ready` (the ceiling only keeps a fault from hanging the
// suite), lets the writing begin, and checks that the run still goes on.
template <class Ready>
void awaitEntries(const Sandbox& sandbox, pid_t child, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!ready(sandbox.names()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  ASSERT_EQ(0, ::waitpid(child, &status, WNOHANG)) << "still running";
}

auto holding(std::size_t count) {
  return [count](const std::vector<std::string>& names) { return names.size() >= count; };
}

TEST(GridFaults, AnInterruptedGridLeavesNoTemporaryFile) {
  for (const char* format : {"csv", "netcdf"}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
      DefaultSandbox sandbox;
      const pid_t child = startLongGrid(sandbox, format, "big");
      awaitEntries(sandbox, child, holding(2));
      ::kill(child, signal);
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
          << format << " " << signal << ": ends as the signal would";
      EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names()) << format << " " << signal;
    }
  }
}

// The next output made in a folder removes the hidden temporaries that SIGKILL, which no program
// can catch, leaves there, and only them: a live run's temporary, which it holds locked, and names
// that are not of this program's making stay. SIGKILL showed the fault (hidden temporaries of
// gigabytes left for ever).
TEST(GridFaults, TemporariesLeftBySigkillAreRemovedByTheNextRunAndLiveOnesKept) {
  for (const char* format : {"csv", "netcdf"}) {
    DefaultSandbox sandbox;
    sandbox.writeFile(".big.insol-short.part", "a name of another making");
    sandbox.writeFile("big.insol-abcdefgh.part", "not hidden: not a temporary of this program");
    // A FIFO of a temporary's name (anyone can make one in a shared folder) stays, and the sweep
    // goes past it; it showed the fault (a sweep that hung).
    sandbox.makeFifo(".fifo.insol-abcdefgh.part");
    const pid_t killed = startLongGrid(sandbox, format, "big");
    awaitEntries(sandbox, killed, holding(5));
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    const std::vector<std::string> left = sandbox.names();
    ASSERT_EQ(5u, left.size()) << format << ": SIGKILL leaves its temporary";

    const pid_t live = startLongGrid(sandbox, format, "other");
    // The stale temporary swept, the live one made.
    awaitEntries(sandbox, live, [&](const std::vector<std::string>& names) {
      return names.size() == 5 && names != left;
    });
    const std::vector<std::string> during = sandbox.names();
    EXPECT_EQ(5u, during.size()) << format;
    for (const std::string& name : left) {
      if (name.rfind(".big.insol-", 0) == 0 && name != ".big.insol-short.part") {
        EXPECT_FALSE(sandbox.exists(name)) << format << ": the stale temporary " << name;
      }
    }
    const ProgramResult quick = grid(sandbox, with(point, {"--output", "quick.csv"}));
    EXPECT_EQ(0, quick.status) << quick.errors;
    std::vector<std::string> expected = during;
    expected.push_back("quick.csv");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sandbox.names()) << format << ": the live run's temporary is kept";
    ::kill(live, SIGINT);
    ::waitpid(live, nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{".big.insol-short.part", ".fifo.insol-abcdefgh.part",
                                        "INSOL.IN", "big.insol-abcdefgh.part", "quick.csv"}),
              sandbox.names())
        << format;
  }
}

// Thread counts beyond the ceiling are refused, and no file is left. --threads 100000 showed the
// fault (an abort with "Resource temporarily unavailable"), and so did --threads 4294967295
// (bad_alloc, exit 134 and a temporary file left).
TEST(GridFaults, ThreadCountsBeyondTheCeilingAreRefusedNotAborted) {
  for (const char* threads : {"100000", "4294967295", "257", "0x10", "+4"}) {
    DefaultSandbox sandbox;
    expectRefused(grid(sandbox, with(point, {"--threads", threads, "--output", "x.csv"})),
                  "--threads: expected ", threads);
    EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names()) << threads;
  }
}

// Threads that the system cannot start are reported, with status 1 and no file left; 256 threads in
// 400 MB of address space showed the fault (an uncaught std::system_error).
TEST(GridFaults, ThreadsThatCannotStartAreReportedAndLeaveNoFile) {
  if (sanitized) GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
  DefaultSandbox sandbox;
  RunOptions options;
  options.addressSpace = 400L << 20;
  const ProgramResult result =
      grid(sandbox, with(point, {"--threads", "256", "--output", "x.csv"}), options);
  EXPECT_EQ(1, result.status) << result.errors;
  EXPECT_EQ(0u, result.errors.find("insol-grid: cannot start 256 threads: ")) << result.errors;
  EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names());
}

// Grids too large for their output are refused at once. Pictures of the elements over 2^32 epochs
// showed the fault (growth until killed), and so did grids beyond what their file can hold (writing
// started) and an axis of four billion epochs (made whole).
TEST(GridFaults, GridsTooLargeForTheirOutputAreRefusedAtOnce) {
  const std::vector<std::string> million{"--epochs", "-500000:499999", "--allow-outside-range"};
  const std::vector<std::string> huge =
      with(million, {"--latitudes", "-90:90:0.0002", "--longitudes", "0:359.9996:0.0004"});
  const struct {
    std::vector<std::string> arguments;
    const char* start;
  } rows[] = {
      {{"--epochs", "-2147483648:2147483647", "--elements"}, "--epochs: expected at most 1000000"},
      {with(million, {"--elements", "--plot", "e.svg"}), "--plot: expected at most 666667 epochs"},
      {{"--epochs", "-1000:1000", "--latitudes", "-90:90:1", "--longitudes", "0:359:1", "--plot",
        "p.svg"},
       "--plot: expected at most 12 curves"},
      {with(huge, {"--format", "netcdf", "--output", "huge.nc"}),
       "--output huge.nc: the grid needs 13.0 EB, beyond what one file"},
      {with(huge, {"--output", "huge.csv"}), "--output huge.csv: the grid needs at least"},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    const testing::Stopwatch watch;
    expectRefused(grid(sandbox, row.arguments), row.start, row.start);
    // Refused before any work: milliseconds. Building what was asked would take hours.
    testing::expectWithinCeiling(watch.seconds(), 10.0, std::string("refused: ") + row.start);
    EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names()) << row.start;
  }
}

// The free space estimate is that of the chosen storage, and there is none for compressed chunks,
// whose size is not known before they are written (a disk that fills then keeps the old file).
// --float32 --deflate 9 on a 5 MB file system showed the fault (refused as needing 7.3 MB, the size
// of doubles, while the file takes 2.57 MB).
TEST(GridFaults, TheFreeSpaceEstimateIsThatOfTheChosenStorage) {
  const auto bytes = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "insol-grid");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    grid::CommandLine line = grid::readCommandLine(static_cast<int>(argv.size()), argv.data());
    line.request.orbit = OrbitSource(
        OrbitalElements(Eccentricity(0.0167), Obliquity(23.44), PerihelionLongitude(102.9)));
    return grid::minimumOutputBytes(Grid(line.request), line.output);
  };
  const std::vector<std::string> axes{"--epochs",     "-10:10",  "--latitudes", "-90:90:1",
                                      "--longitudes", "0:359:1", "--format",    "netcdf",
                                      "--output",     "grid.nc"};
  const double points = 21.0 * 181.0 * 360.0;
  EXPECT_EQ(bytes(axes), points * 2 * 8) << "insolation and day length, as doubles";
  EXPECT_EQ(bytes(with(axes, {"--float32"})), points * 2 * 4);
  EXPECT_EQ(bytes(with(axes, {"--float32", "--deflate", "9"})), 0.0);
  EXPECT_EQ(bytes(with(axes, {"--deflate", "1"})), 0.0);
  EXPECT_EQ(bytes({"--quantity", "annual", "--epochs", "-10:10", "--latitudes", "-90:90:1",
                   "--format", "netcdf", "--output", "grid.nc", "--float32"}),
            21.0 * 181.0 * 4);
}

// Progress is counted per piece, with the time left, and shows on a terminal within an epoch. One
// epoch of 900,001 x 900,001 points showed the fault (hours with nothing on a terminal: progress
// counted per epoch). The test runs that grid (hours of work on any machine, into /dev/null), reads
// the terminal until the progress line appears after the first second, and then interrupts it.
TEST(GridFaults, ProgressIsShownWithinOneEpochOnATerminal) {
  DefaultSandbox sandbox;
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(sandbox.work().c_str()) != 0) ::_exit(126);
    ::execl(INSOL_GRID_EXECUTABLE, INSOL_GRID_EXECUTABLE, "--epochs", "0", "--latitudes",
            "-90:90:0.0002", "--longitudes", "0:359.9996:0.0004", "--threads", "1",
            "--allow-long-run", "--output", "/dev/null", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The line is due after a second of work; the ceiling leaves room for any machine's load.
  const testing::Stopwatch watch;
  const std::string shown = testing::readUntil(
      terminal, [](const std::string& text) { return text.find(" left") != std::string::npos; },
      std::chrono::seconds(120));
  const double seconds = watch.seconds();
  std::printf("[ MEASURED ] the progress line, shown after %.3f s (a ceiling of 120 s)\n", seconds);
  ::kill(child, SIGINT);
  testing::readUntil(
      terminal, [](const std::string&) { return false; }, std::chrono::seconds(60));
  ::close(terminal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << shown;
  const std::size_t line = shown.find("insol-grid: ");
  ASSERT_NE(line, std::string::npos) << "nothing shown in " << seconds << " s: " << shown;
  EXPECT_NE(shown.find("% (epoch 1 of 1), about ", line), std::string::npos) << shown;
  EXPECT_LT(std::stod(shown.substr(line + 12)), 100.0) << "shown before the epoch ended";
  EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names());
}

// On a terminal a run that waits for the other end of a FIFO says what it waits for, and goes on
// once the other end comes. A FIFO with no writer as --coefficients, or no reader as --output,
// showed the fault (a run held for ever without a word), and so did a coefficient FIFO that has its
// writer (a hang all the same, from a second read for its title).
TEST(GridFaults, ARunThatWaitsForTheOtherEndOfAFifoSaysSoOnATerminal) {
  for (const bool input : {true, false}) {
    DefaultSandbox sandbox;
    const std::string fifo = sandbox.makeFifo("f");
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(sandbox.work().c_str()) != 0) ::_exit(126);
      ::execl(INSOL_GRID_EXECUTABLE, INSOL_GRID_EXECUTABLE, "--epochs", "0", "--latitudes", "65",
              "--longitudes", "90", input ? "--coefficients" : "--output", "f",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string awaited = input ? "waiting for a writer on f" : "waiting for a reader on f";
    const std::string shown = testing::readUntil(
        terminal, [&](const std::string& text) { return text.find(awaited) != std::string::npos; },
        std::chrono::seconds(120));
    EXPECT_NE(shown.find("insol-grid: " + awaited), std::string::npos) << shown;
    std::string rows;
    if (input) {
      const int writer = ::open(fifo.c_str(), O_WRONLY);
      const std::string text = testing::defaultCoefficientText();
      EXPECT_EQ(static_cast<ssize_t>(text.size()), ::write(writer, text.data(), text.size()));
      ::close(writer);
      rows = testing::readUntil(
          terminal, [](const std::string&) { return false; }, std::chrono::seconds(120));
    } else {
      const int reader = ::open(fifo.c_str(), O_RDONLY);
      rows = testing::readUntil(
          reader, [](const std::string&) { return false; }, std::chrono::seconds(120));
      ::close(reader);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);  // before the terminal closes, with SIGHUP
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown << rows;
    EXPECT_NE(rows.find("0,65,90,480.08463247634927,21.126054042632834"), std::string::npos)
        << rows;
  }
}

TEST(GridFaults, ADurationIsWrittenInItsLargestUnits) {
  EXPECT_EQ(grid::Progress::durationText(0.4), "0 s");
  EXPECT_EQ(grid::Progress::durationText(59.6), "1 min 0 s");
  EXPECT_EQ(grid::Progress::durationText(3 * 3600 + 12 * 60 + 5), "3 h 12 min");
  EXPECT_EQ(grid::Progress::durationText(2.5 * 86400), "2 d 12 h");
}

// A grid that would hold the machine for days is refused unless asked for, at the rate measured on
// a sample, before anything is written; an axis with one digit too many showed the fault (a start
// all the same).
TEST(GridFaults, AGridThatWouldTakeDaysIsRefusedUnlessAskedFor) {
  DefaultSandbox sandbox;
  const testing::Stopwatch watch;
  const ProgramResult result =
      grid(sandbox,
           {"--epochs", "-1000:1000", "--latitudes", "-90:90:0.0002", "--longitudes",
            "0:359.9996:0.0004", "--output", "huge.nc", "--format", "netcdf", "--deflate", "1"});
  const double seconds = watch.seconds();
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors.rfind("insol-grid: --allow-long-run: computing this grid would take "
                                "about ",
                                0),
            0u)
      << result.errors;
  // The sample takes a fraction of a second; the grid, some years on any machine.
  testing::expectWithinCeiling(seconds, 10.0, "refused at the rate of a sample");
  EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names());
}

// Every failure names its file and its cause. A picture that cannot be written showed the fault
// ("cannot write ok.csv"), and so did NetCDF failures ("NetCDF: HDF error") and --help into a full
// disk (success reported).
TEST(GridFaults, EveryFailureNamesItsFileAndItsCause) {
  {
    DefaultSandbox sandbox;
    const ProgramResult result =
        grid(sandbox, with(point, {"--output", "ok.csv", "--plot", "no/such/p.svg"}));
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("insol-grid: cannot write no/such/p.svg: No such file or directory\n", result.errors);
    EXPECT_FALSE(sandbox.exists("ok.csv"));
  }
  {
    DefaultSandbox sandbox;
    RunOptions options;
    options.fileSizeLimit = 64 * 1024;
    const ProgramResult result =
        grid(sandbox,
             {"--epochs", "-100:0", "--latitudes", "-90:90:1", "--longitudes", "0:330:30",
              "--format", "netcdf", "--output", "big.nc"},
             options);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("insol-grid: cannot write big.nc: " + std::string(std::strerror(EFBIG)) + "\n",
              result.errors);
    EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names());
  }
  {
    Sandbox sandbox;
    RunOptions options;
    options.fileSizeLimit = 100;  // standard output is a file of the sandbox
    const ProgramResult result = grid(sandbox, {"--help"}, options);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(
        "insol-grid: cannot write standard output: " + std::string(std::strerror(EFBIG)) + "\n",
        result.errors);
  }
  {
    DefaultSandbox sandbox;
    std::filesystem::create_directory(sandbox.work() / "folder.in");
    const ProgramResult result = grid(sandbox, with(point, {"--coefficients", "folder.in"}));
    EXPECT_EQ(1, result.status) << "a folder is a file that cannot be read, not a usage error";
    EXPECT_EQ("insol-grid: cannot open folder.in: it is a folder, not a file\n", result.errors);
  }
}

// A failed run leaves every existing output as it was: every output is written and stored before
// the first replaces its old file. On a nearly full disk `--output a.nc --plot a.svg` showed the
// fault ("cannot write a.svg: No space left on device" after a.nc had replaced the old one). The
// picture here is a link to /dev/full.
TEST(GridFaults, AFailedRunLeavesEveryExistingOutputAsItWas) {
  for (const char* format : {"csv", "netcdf"}) {
    DefaultSandbox sandbox;
    sandbox.writeFile("a.out", "old");
    std::filesystem::create_symlink("/dev/full", sandbox.work() / "p.svg");
    const ProgramResult result =
        grid(sandbox, {"--epochs", "0", "--latitudes", "-90:90:1", "--longitudes", "0:359:1",
                       "--format", format, "--output", "a.out", "--plot", "p.svg"});
    EXPECT_EQ(1, result.status) << format;
    EXPECT_EQ("insol-grid: cannot write p.svg: " + std::string(std::strerror(ENOSPC)) + "\n",
              result.errors);
    EXPECT_EQ("old", sandbox.readFile("a.out")) << format;
    EXPECT_EQ((std::vector<std::string>{"INSOL.IN", "a.out", "p.svg"}), sandbox.names());
  }
}

// Two signs, hexadecimal numbers, values given to flags and empty file names are refused, and no
// file is made; each showed the fault (accepted).
TEST(GridFaults, LooseCommandLinesAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    const char* start;
  } rows[] = {
      {{"--epochs", "0", "--elements=yes"}, "--elements: takes no value"},
      {{"--epochs", "0", "--elements", "--timing=1"}, "--timing: takes no value"},
      {with(point, {"--output", ""}), "--output: expected a file name"},
      {with(point, {"--plot", ""}), "--plot: expected a file name"},
      {with(point, {"--coefficients", ""}), "--coefficients: expected a file name"},
      {with(point, {"--solar-constant", "0x10"}), "--solar-constant: expected a positive number"},
      {{"--latitudes", "+-5", "--longitudes", "90"}, "--latitudes: expected degrees"},
      {{"--latitudes", "5", "--dates", "+6-+2"}, "--dates: expected calendar dates"},
      {{"--epochs", "+-5", "--elements"}, "--epochs: expected thousands of years as a list"},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    expectRefused(grid(sandbox, row.arguments), row.start, row.start);
    EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names()) << row.start;
  }
}

// No axis of a picture takes a value twice, and true longitudes lie in 0 to 360. Repeated axis
// values in a map showed the fault, and so did extents of 1e308 (NaN coordinates in the SVG).
TEST(GridFaults, PicturesThatWouldHoldNaNCoordinatesAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    const char* start;
  } rows[] = {
      {{"--latitudes", "0,0", "--longitudes", "0,90"}, "--latitudes: gives 0 twice"},
      {{"--latitudes", "0,10", "--longitudes", "0,90,90"}, "--longitudes: gives 90 twice"},
      {{"--latitudes", "0,10", "--dates", "01-01,01-01"}, "--dates: gives 01-01 twice"},
      {{"--latitudes", "0,45", "--longitudes", "1e308,-1e308"},
       "--longitudes: expected true longitudes within 0 to 360 degrees"},
  };
  for (const auto& row : rows) {
    DefaultSandbox sandbox;
    expectRefused(grid(sandbox, with(row.arguments, {"--plot", "p.svg"})), row.start, row.start);
    EXPECT_FALSE(sandbox.exists("p.svg")) << row.start;
  }
}

// The memory in flight stays bounded whatever the thread count; a grid of 200 such epochs showed
// the fault (threads x epoch in flight: 0.35 GB on one thread and 4.8 GB on 15).
TEST(GridFaults, TheMemoryInFlightIsBoundedWhateverTheThreadCount) {
  for (const char* threads : {"1", "15"}) {
    DefaultSandbox sandbox;
    const std::string sink = sandbox.makeFifo("sink");
    std::size_t bytes = 0;
    std::thread drain([&] {
      const int fd = ::open(sink.c_str(), O_RDONLY);
      char block[1 << 16];
      for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;)
        bytes += static_cast<std::size_t>(got);
      ::close(fd);
    });
    RunOptions options;
    options.outputPath = sink;
    const ProgramResult result = grid(sandbox,
                                      {"--epochs", "-4:0", "--latitudes", "-90:90:0.18",
                                       "--longitudes", "0:359.64:0.36", "--threads", threads},
                                      options);
    drain.join();
    EXPECT_EQ(0, result.status) << result.errors;
    EXPECT_GT(bytes, std::size_t{200} << 20) << "five epochs of a million points";
    if (!sanitized) {
      EXPECT_LT(result.peakKilobytes, 512 * 1024) << threads << " threads";
    }
  }
}

// The compressing threads hold a chunk of at most 1 MiB each, whatever the pieces: a forcing
// file of two years of days at every degree of latitude and longitude (47 MB of floats a piece)
// showed the fault, a chunk of the whole piece held several times on each thread (0.3 GB on one
// thread, 1.4 GB on 15).
TEST(GridFaults, TheCompressingThreadsHoldLittleWhateverThePiecesAndTheThreadCount) {
  if (sanitized) GTEST_SKIP() << "the sanitizer's own memory hides the program's";
  long peak[2] = {0, 0};
  const char* threads[2] = {"1", "15"};
  for (int run = 0; run < 2; ++run) {
    DefaultSandbox sandbox;
    const ProgramResult result =
        grid(sandbox,
             {"--epochs", "-0.1:0:0.1", "--latitudes", "-90:90:1", "--days", "1:365", "--time-axis",
              "calendar", "--grid-longitudes", "0:359:1", "--float32", "--deflate", "1", "--format",
              "netcdf", "--output", "forcing.nc", "--threads", threads[run]});
    ASSERT_EQ(0, result.status) << result.errors;
    peak[run] = result.peakKilobytes;
  }
  // Measured: 24 MB on one thread, 37 MB on 15.
  EXPECT_LT(peak[0], 64 * 1024) << "one thread";
  EXPECT_LT(peak[1], peak[0] + 64 * 1024) << "15 threads";
}

std::vector<std::vector<double>> numbers(const std::string& csv) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : splitLines(csv)) {
    std::vector<double> row;
    const char* text = line.c_str();
    while (*text != '\0') {
      char* end = nullptr;
      row.push_back(std::strtod(text, &end));
      text = *end == ',' ? end + 1 : end;
    }
    rows.push_back(row);
  }
  return rows;
}

// Epochs too large for one piece are cut into blocks of rows, or rows into runs of columns: the
// rows come in the same order, with the core's numbers, whatever the thread count.
TEST(GridFaults, EpochsCutIntoPiecesGiveTheCoresNumbersInOrder) {
  const std::string text = testing::defaultCoefficientText();
  TextLineSource file(text);
  const CoefficientTables tables = loadCoefficientTables(file);
  const struct {
    std::vector<std::string> axes;
    std::size_t latitudes, longitudes;
  } grids[] = {
      {{"--latitudes", "-90:90:0.5", "--longitudes", "0:359:1"}, 361, 360},
      {{"--latitudes", "45,-45", "--longitudes", "0:359.99:0.01"}, 2, 36000},
  };
  for (const auto& g : grids) {
    DefaultSandbox sandbox;
    const ProgramResult one = grid(sandbox, with(g.axes, {"--epochs", "-1:0", "--threads", "1"}));
    const ProgramResult many = grid(sandbox, with(g.axes, {"--epochs", "-1:0", "--threads", "7"}));
    ASSERT_EQ(0, one.status) << one.errors;
    EXPECT_EQ(one.console, many.console);
    const auto rows = numbers(one.console.substr(one.console.find('\n') + 1));
    ASSERT_EQ(2 * g.latitudes * g.longitudes, rows.size());
    for (std::size_t i = 0; i < rows.size(); i += 97) {
      const auto& row = rows[i];
      const std::size_t epoch = i / (g.latitudes * g.longitudes);
      EXPECT_EQ(static_cast<double>(epoch) - 1.0, row[0]) << i;
      const OrbitalElements orbit = computeOrbitalElements(tables, 1000.0 * row[0]);
      const DayInsolation day = dailyInsolation(orbit, Latitude{row[1]}, TrueLongitude{row[2]});
      EXPECT_EQ(day.insolation, row[3]) << i;
      EXPECT_EQ(day.dayLength, row[4]) << i;
    }
    // Latitude-major: the second row of the first epoch is the first latitude's second column.
    EXPECT_EQ(rows[0][1], rows[1][1]);
    EXPECT_EQ(rows[g.longitudes][2], rows[0][2]);
  }
}

}  // namespace
}  // namespace insol

namespace insol {
namespace {

// Epochs outside the series' range are refused unless asked for, and then warned about; with no
// arguments the tool prints the help. Such epochs showed the fault (accepted without a word, then
// with a warning), and so did a command line with no arguments (an error rather than the help).
TEST(GridFaults, TheCommandLineSaysWhatItDoes) {
  DefaultSandbox sandbox;
  expectRefused(grid(sandbox, {"--epochs", "1000:1002", "--elements"}),
                "--epochs: epoch 1001 kyr lies outside the range of the series", "beyond");
  const ProgramResult beyond =
      grid(sandbox, {"--epochs", "1000:1002", "--elements", "--allow-outside-range"});
  EXPECT_EQ(0, beyond.status) << beyond.errors;
  EXPECT_EQ(0u, beyond.errors.find("insol-grid: warning: epochs beyond -1000 to 1000 thousand "
                                   "years"))
      << beyond.errors;
  EXPECT_EQ(4u, splitLines(beyond.console).size()) << "the run goes on";
  EXPECT_EQ("", grid(sandbox, {"--epochs", "-1000:1000", "--elements"}).errors);

  const ProgramResult bare = grid(sandbox, {});
  EXPECT_EQ(2, bare.status);
  EXPECT_EQ("", bare.console);
  EXPECT_NE(std::string::npos, bare.errors.find("--epochs")) << "the help, on standard error";
}

// --timing counts the whole run. The run's standard output is a FIFO whose reader opens it at once
// and reads it only after two seconds: the run lasts those seconds, its main thread waiting for
// most of them, and the total it reports is the whole run's, on the wall clock. Such a run showed
// the fault (only the main thread's time counted).
TEST(GridFaults, TimingCountsTheWholeRunOnTheWallClock) {
  DefaultSandbox sandbox;
  const std::string sink = sandbox.makeFifo("sink");
  const testing::Stopwatch watch;
  std::thread drain([&] {
    const int fd = ::open(sink.c_str(), O_RDONLY);  // the run starts once it is open
    std::this_thread::sleep_for(std::chrono::seconds(2));
    char block[1 << 16];
    while (::read(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
  });
  RunOptions options;
  options.outputPath = sink;
  const ProgramResult timed = grid(sandbox,
                                   {"--epochs", "-2:0", "--latitudes", "-90:90:1", "--longitudes",
                                    "0:359:1", "--threads", "2", "--timing"},
                                   options);
  drain.join();
  const double measured = watch.seconds();
  ASSERT_EQ(0, timed.status) << timed.errors;
  double total = 0.0;
  double last = 0.0;
  ASSERT_EQ(2, std::sscanf(timed.errors.c_str(),
                           "insol-grid: %lf s in all (wall clock); the last piece was computed "
                           "after %lf s",
                           &total, &last))
      << timed.errors;
  std::printf("[ MEASURED ] a run of %.3f s reported as %.3f s in all\n", measured, total);
  EXPECT_LE(total, measured);
  // The second's margin is for the start of the program after the FIFO opened.
  EXPECT_GE(total, 1.0) << "the whole run, not the main thread's share: " << timed.errors;
  EXPECT_LE(last, total);
}

// A picture name that does not end in .svg is refused; --plot x.png showed the fault (SVG written
// into a file named .png).
TEST(GridFaults, APictureNameThatIsNotSvgIsRefused) {
  DefaultSandbox sandbox;
  expectRefused(grid(sandbox, with(point, {"--plot", "x.png"})),
                "--plot x.png: expected a name ending in .svg", "png");
  EXPECT_EQ(std::vector<std::string>{"INSOL.IN"}, sandbox.names());
}

// Calendar dates come as ranges, and true longitudes in one turn on request. True longitudes before
// 21 March showed the fault (negative, with no way to ask otherwise), and so did a year of days
// (365 MM-DD strings).
TEST(GridFaults, CalendarDatesComeAsRangesAndLongitudesInOneTurnOnRequest) {
  DefaultSandbox sandbox;
  const ProgramResult plain = grid(sandbox, {"--latitudes", "65", "--days", "1:365"});
  const ProgramResult wrapped =
      grid(sandbox, {"--latitudes", "65", "--dates", "01-01:12-31", "--wrap-true-longitude"});
  ASSERT_EQ(0, plain.status) << plain.errors;
  ASSERT_EQ(0, wrapped.status) << wrapped.errors;
  const auto unwrappedRows = numbers(plain.console.substr(plain.console.find('\n') + 1));
  const auto wrappedRows = numbers(wrapped.console.substr(wrapped.console.find('\n') + 1));
  ASSERT_EQ(365u, unwrappedRows.size());
  ASSERT_EQ(365u, wrappedRows.size());
  EXPECT_LT(unwrappedRows[0][4], 0.0) << "1 January before the equinox";
  for (std::size_t day = 0; day < 365; ++day) {
    const double tls = unwrappedRows[day][4];
    EXPECT_EQ(tls < 0.0 ? tls + 360.0 : tls, wrappedRows[day][4]) << day;
    EXPECT_GE(wrappedRows[day][4], 0.0);
    EXPECT_LT(wrappedRows[day][4], 360.0);
    EXPECT_EQ(unwrappedRows[day][5], wrappedRows[day][5]) << "the same insolation";
  }
}

}  // namespace
}  // namespace insol

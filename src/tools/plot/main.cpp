// insol-plot: the picture of a results file Insol.out of an interactive run of insol.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "insol/version.hpp"
#include "io/descriptors.hpp"
#include "io/errors.hpp"
#include "io/output_file.hpp"
#include "io/tool_failure.hpp"
#include "pictures/charts.hpp"
#include "tools/plot/results_file.hpp"

namespace {

constexpr const char* program = "insol-plot";

constexpr const char* usage =
    "usage: insol-plot RESULTS [-o PICTURE.svg]   (insol-plot --version: its version)\n"
    "Draws the results file of an interactive run of insol (Insol.out): the daily insolation\n"
    "against time in thousands of years, past on the left. Without -o the picture is written\n"
    "beside the results file, with the extension .svg.\n"
    "Example: insol-plot Insol.out -o insolation.svg\n";

// An empty name means that the argument was not given. Once parseArguments returns without help or
// version set, both names are filled in.
struct Arguments {
  std::string input;
  std::string output;
  bool help = false;
  bool version = false;
};

// Options and the input name may come in any order, and a repeated -o replaces the earlier one. A
// -o with nothing after it, a second input name, an empty argument or an unknown option ends in
// the last branch and is refused together with the usage text.
Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      arguments.help = true;
    } else if (argument == "--version") {
      arguments.version = true;
    } else if (argument == "-o" && i + 1 < argc) {
      arguments.output = argv[++i];
      if (arguments.output.empty()) throw insol::UsageError("-o", "expected a file name, got ''");
    } else if (arguments.input.empty() && !argument.empty() && argument[0] != '-') {
      arguments.input = argument;
    } else {
      throw insol::UsageError("'" + argument + "'", std::string("unexpected argument\n") + usage);
    }
  }
  // Returns before the checks below, so that help and version work without a results file.
  if (arguments.help || arguments.version) return arguments;
  if (arguments.input.empty()) throw insol::UsageError("insol-plot", "no results file given");
  // Only a dot after the last slash starts an extension: "out/Insol.out" gives "out/Insol.svg",
  // while "runs.v2/Insol" keeps its folder name whole and gives "runs.v2/Insol.svg".
  if (arguments.output.empty()) {
    const std::string& input = arguments.input;
    const std::size_t dot = input.find_last_of('.');
    const std::size_t slash = input.find_last_of('/');
    arguments.output = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                            ? input.substr(0, dot)
                            : input) +
                       ".svg";
  }
  // Asked before the results file is read, so an output that cannot be used is reported first.
  if (const auto refusal =
          insol::io::outputRefusal(arguments.output, insol::io::OutputKind::stream)) {
    throw insol::UsageError(arguments.output, *refusal);
  }
  // This must come after the default name is worked out, because that name can be the input too:
  // "Insol.svg" given without -o would be drawn over itself.
  if (insol::io::samePath(arguments.input, arguments.output)) {
    throw insol::UsageError(arguments.output,
                            "is the results file itself, which it would "
                            "overwrite");
  }
  return arguments;
}

// Reads the results file line by line, in blocks, so that no more than one line of it is held;
// a file that cannot be read, or a folder, is refused.
insol::plot::ResultsFile readResults(const std::string& path) {
  using Stage = insol::FileError::Stage;
  // Always throws, so the code after a call to it can rely on the step having succeeded.
  auto fail = [&](Stage stage, const std::string& reason) {
    throw insol::FileError(stage, path, 0, 0, 0, reason, "results file");
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(Stage::open, std::strerror(errno));
  // Closes the descriptor on every way out, including the exceptions thrown by fail and by the
  // reader. It is set up after the check above, so it never holds a negative descriptor.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  // Opening a folder read-only succeeds on POSIX systems, so it has to be recognised here to get a
  // message of its own rather than a read error.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    fail(Stage::open, "it is a folder, not a results file");
  }
  insol::plot::ResultsReader reader;
  std::string line;
  std::vector<char> block(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      // A signal that interrupts the read is no failure; the same read is tried again.
      if (errno == EINTR) continue;
      fail(Stage::read, std::strerror(errno));
    }
    if (got == 0) break;
    // A line may run across blocks, so the text collected so far stays in `line` until its line
    // feed arrives. Collecting stops one byte past the maximum, at 257 bytes, which is enough for
    // the reader to see that the line is too long.
    for (ssize_t i = 0; i < got; ++i) {
      if (block[static_cast<std::size_t>(i)] == '\n') {
        reader.add(line);
        line.clear();
      } else if (line.size() <= insol::plot::maximumResultsLine) {
        line.push_back(block[static_cast<std::size_t>(i)]);
      }
    }
    // Checked after each block, so that a huge file without line feeds is refused early instead of
    // being read to its end.
    if (line.size() > insol::plot::maximumResultsLine) reader.add(line);  // refused there
  }
  // The last line may lack its line feed; a file that ends in one leaves nothing here.
  if (!line.empty()) reader.add(line);
  return reader.finish();
}

// A field of the latitude line as the title shows it: a number with its degree sign, anything
// else (NaN, INF) as insol writes it, asterisks said in words.
std::string fieldPhrase(const std::string& text) {
  if (text.find_first_not_of('*') == std::string::npos) return "too wide to print";
  // A single digit is enough to count as a number: "65.00" gets the degree sign, "NaN" does not.
  const bool number = text.find_first_of("0123456789") != std::string::npos;
  return number ? text + "\xC2\xB0" : text;
}

int run(int argc, char** argv) {
  const Arguments arguments = parseArguments(argc, argv);
  if (arguments.help || arguments.version) {
    const std::string text =
        arguments.help ? usage : std::string("insol-plot ") + insol::versionString + "\n";
    // A result other than zero is the error number of the failed write.
    if (const int code = insol::io::writeAll(STDOUT_FILENO, text.data(), text.size())) {
      throw insol::OutputError("standard output", std::strerror(code));
    }
    return insol::io::exitDone;
  }
  insol::plot::ResultsFile results;
  // The reader knows line numbers but not the path, so its refusal is wrapped in an error that
  // names the file. Errors from opening or reading already carry the path and pass through
  // unchanged.
  try {
    results = readResults(arguments.input);
  } catch (const insol::plot::NotResultsFile& refusal) {
    throw insol::FileError(insol::FileError::Stage::text, arguments.input, 0, 0, 0, refusal.what(),
                           "results file");
  }

  // The title follows the shape of the file: a latitude line gives its two angles, a header alone
  // means a calendar-date run, and bare result lines keep the plain title.
  insol::pictures::LineChart chart;
  chart.title = "Daily insolation at the top of the atmosphere";
  if (results.hasLatitudeLine) {
    chart.title += ", latitude " + fieldPhrase(results.latitudeText) + ", true longitude " +
                   fieldPhrase(results.trueLongitudeText);
  } else if (results.hasHeader) {
    // A calendar-date run: the file holds the epochs and their insolation, not the latitude or
    // the dates, which the run showed on the console only.
    chart.title = "Daily insolation on the date given at each epoch (" +
                  std::to_string(results.timesKyr.size() + results.leftOut) +
                  " epochs of a calendar-date run)";
  }
  chart.xLabel = "Time (thousands of years, negative in the past)";
  chart.yLabel = "Insolation (W/m\xC2\xB2)";
  if (results.leftOut > 0) {
    chart.note = std::to_string(results.leftOut) + " result line" +
                 (results.leftOut == 1 ? "" : "s") +
                 " left out: a field of asterisks (too wide), NaN, INF or a number out of range";
  }
  chart.series.push_back({"insolation", results.timesKyr, results.insolation});

  // Reached only once the results were read in full, so a refused file never gets this far. The
  // commit comes last, and an exception while drawing or writing skips it.
  insol::io::OutputFile picture(arguments.output, insol::io::OutputKind::stream);
  picture.write(insol::pictures::drawLineChart(chart));
  picture.commit();
  return insol::io::exitDone;
}

}  // namespace

int main(int argc, char** argv) {
  insol::io::startProgram();
  // Whatever run throws, usage errors included, is turned into a message and an exit code here.
  try {
    return run(argc, argv);
  } catch (...) {
    return insol::io::reportFailure(program);
  }
}

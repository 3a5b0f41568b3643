// insol-plot: the picture of a results file Insol.out of an interactive run of insol.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plot/charts.hpp"
#include "plot/results_file.hpp"

namespace {

constexpr const char* usage =
    "usage: insol-plot RESULTS [-o PICTURE.svg]\n"
    "Draws the results file of an interactive run of insol (Insol.out): the daily insolation\n"
    "against time in thousands of years, past on the left. Without -o the picture is written\n"
    "beside the results file, with the extension .svg.\n"
    "Example: insol-plot Insol.out -o insolation.svg\n";

// Gives one decimal and the UTF-8 bytes of the degree sign, so 65 is shown as 65.0 followed by the
// sign.
std::string degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f\xC2\xB0", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      std::printf("%s", usage);
      return 0;
    }
    // A last -o with no path after it fails this test and, since it starts with a dash, ends up as
    // an unexpected argument. Otherwise ++i consumes the path, which may itself start with a dash.
    if (argument == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (input.empty() && !argument.empty() && argument[0] != '-') {
      input = argument;
    } else {
      std::fprintf(stderr, "insol-plot: unexpected argument '%s'\n%s", argument.c_str(), usage);
      return 2;
    }
  }
  if (input.empty()) {
    std::fprintf(stderr, "insol-plot: no results file given\n%s", usage);
    return 2;
  }
  if (output.empty()) {
    const std::size_t dot = input.find_last_of('.');
    const std::size_t slash = input.find_last_of('/');
    // A dot marks an extension only after the last slash: Insol.out gives Insol.svg, while
    // runs.v2/Insol has its dot at index 4 and its slash at 7 and gives runs.v2/Insol.svg.
    output = (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                  ? input.substr(0, dot)
                  : input) +
             ".svg";
  }

  std::ifstream file(input, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "insol-plot: cannot read %s\n", input.c_str());
    return 2;
  }
  std::ostringstream text;
  // An empty file leaves this text empty, and readResultsFile then refuses it for holding no
  // result line.
  text << file.rdbuf();

  insol::plot::ResultsFile results;
  try {
    results = insol::plot::readResultsFile(text.str());
  } catch (const insol::plot::NotResultsFile& refusal) {
    std::fprintf(stderr, "insol-plot: %s is %s\n", input.c_str(), refusal.message.c_str());
    return 2;
  }

  insol::plot::LineChart chart;
  chart.title = "Daily insolation at the top of the atmosphere";
  // Result lines alone say nothing about how the dates were chosen, so without a header the title
  // stays as it is.
  if (results.latitude && results.trueLongitude) {
    chart.title += ", latitude " + degrees(*results.latitude) + ", true longitude " +
                   degrees(*results.trueLongitude);
  } else if (results.hasHeader) {
    chart.title += ", calendar dates";
  }
  chart.xLabel = "Time (thousands of years, negative in the past)";
  chart.yLabel = "Insolation (W/m\xC2\xB2)";
  if (results.leftOut > 0) {
    chart.note = std::to_string(results.leftOut) + " result line" +
                 (results.leftOut == 1 ? "" : "s") +
                 " left out: a field of asterisks (too wide), NaN or INF";
  }
  chart.series.push_back({"insolation", results.timesKyr, results.insolation});

  // Opened only once the results have been read, so a refused input leaves an existing picture as
  // it was.
  std::ofstream picture(output, std::ios::binary | std::ios::trunc);
  picture << insol::plot::drawLineChart(chart);
  picture.close();
  // One test after close covers a failed open, write or final flush, because the stream keeps its
  // error state.
  if (!picture) {
    std::fprintf(stderr, "insol-plot: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}

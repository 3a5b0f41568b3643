/*
 * Turns insol-grid's arguments into a CommandLine. readCommandLine declares the options to CLI11,
 * which fills raw strings in OptionTexts or fields of the CommandLine directly; the read functions
 * then parse those strings into the request and the output settings. They run in a fixed order,
 * since dates need the calendar and time axis, and days mean something else once the quantity is a
 * mean. Checks that need the whole line come last. Help, version and an empty command line end
 * early with an exit code in answered. Errors about request fields are reworded by optionSpelling
 * to name the options as typed.
 */
#include "tools/grid/command_line.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "insol/number_text.hpp"
#include "insol/version.hpp"
#include "io/descriptors.hpp"
#include "io/errors.hpp"
#include "io/tool_failure.hpp"
#include "tools/grid/option_text.hpp"

namespace insol::grid {
namespace {

// The options as text, until they are read.
struct OptionTexts {
  // The defaults here go through the same readers as given text, so this one has to be a name that
  // quantityNamed knows.
  std::string quantity = "daily";
  std::string months;
  bool seasons = false;
  std::string between;
  std::string threshold;
  std::string hours;
  std::string hourAngles;
  // A range whose two ends are equal, which stands for the single epoch 0, the present.
  std::string epochs = "0:0";
  std::string latitudes;
  std::string longitudes;
  std::string dates;
  std::string days;
  // Taken from timeAxisName rather than written out, so that the default is a name timeAxisNamed
  // reads back in readCalendar; the calendar below works the same way.
  std::string timeAxis = timeAxisName(TimeAxis::epoch);
  std::string calendar = calendarName(CalendarKind::noleap);
  std::string equinox;
  std::string referenceYear;
  std::string gridLongitudes;
  std::string utcHours;
  std::string orbit;
  std::string deflate;
  // Read only when --format is given; otherwise readFormat goes by the ending of --output, and
  // falls back to CSV by itself.
  std::string format = "csv";
  std::string solarConstant;
  std::string threads;
  std::string interpolation;
  bool elements = false;
};

// The opening text of the help. Its line breaks are written by hand, as are those of the option
// texts; only the conventions added to the footer go through wrapped.
constexpr const char* description =
    "insol-grid: daily mean insolation at the top of the atmosphere (W/m2) and length of day\n"
    "(hours) over a grid of epochs x latitudes x true longitudes of the Sun (or calendar dates),\n"
    "or the Earth's orbital elements per epoch, computed exactly as the interactive program\n"
    "insol does; and over the year: annual, monthly and seasonal means, the caloric half-years,\n"
    "the energy above a threshold, and the instantaneous insolation through the day.";

constexpr const char* footer =
    "Example, the classic figure (65N at the June solstice over the last million years):\n"
    "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --output curve.csv\n"
    "  insol-grid --epochs -1000:0 --latitudes 65 --longitudes 90 --format netcdf --output "
    "curve.nc";

// The flags, which take no value ("--elements=yes" is refused).
constexpr const char* flags[] = {"--elements",
                                 "--timing",
                                 "--help",
                                 "--version",
                                 "--float32",
                                 "--seasons",
                                 "--wrap-true-longitude",
                                 "--allow-outside-range",
                                 "--allow-long-run",
                                 "--cos-zenith",
                                 "--fast"};

// FIRST:LAST without a step takes one hour.
std::string withHourStep(const std::string& text) {
  // One colon means FIRST:LAST, so "0:23" becomes "0:23:1". A single value such as "12" has no
  // colon and "0:24:0.5" has two, so both pass unchanged.
  return std::count(text.begin(), text.end(), ':') == 1 ? text + ":1" : text;
}

// A long text broken into lines of at most 78 columns, for the help.
std::string wrapped(const std::string& text) {
  std::string result;
  // The number of characters already on the current line; 0 means that the next word starts the
  // line and needs no space before it.
  std::size_t column = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    // The last word has no space after it and ends with the text. The start set below then lies
    // past the end, which finishes the loop.
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 is the space before the word: at column 70 a word of 7 fits exactly (78) and one of 8
    // goes to the next line. A word longer than a whole line is never split, because at column 0
    // it is written as it is.
    if (column > 0 && column + 1 + word.size() > 78) {
      result += "\n";
      column = 0;
    } else if (column > 0) {
      result += " ";
      ++column;
    }
    result += word;
    column += word.size();
    start = end + 1;
  }
  return result;
}

// CLI11 keeps references to the fields of o and writes them during the parse, so o must outlive
// it. The values stay text here, and the read functions parse them afterwards with their own error
// messages.
void addQuantityOptions(CLI::App& app, OptionTexts& o) {
  app.add_option(
      "--quantity", o.quantity,
      "what to compute at each epoch and latitude (default daily):\n"
      "  daily          the daily mean insolation and day length at --longitudes or\n"
      "                 --dates\n"
      "  annual         the annual mean insolation\n"
      "  mean           the time mean over --months calendar, --months celestial,\n"
      "                 --seasons or --between A:B\n"
      "  caloric        the caloric summer and winter half-years (GJ/m2) and the\n"
      "                 threshold between them (W/m2)\n"
      "  threshold      the energy (GJ/m2) and days with daily insolation >= --threshold\n"
      "  instantaneous  the insolation and cosine of the zenith angle at --hours or\n"
      "                 --hour-angles of --longitudes or --dates\n"
      "Example: --quantity annual --latitudes -90:90:1 --epochs -1000:0");
  app.add_option("--months", o.months,
                 "--quantity mean: calendar (January to December, each from the true longitude\n"
                 "of its first day) or celestial (30 degrees each from the vernal equinox)");
  app.add_flag("--seasons", o.seasons,
               "--quantity mean: the astronomical seasons, 0-90, 90-180, 180-270, 270-360 degrees");
  app.add_option(
      "--between", o.between,
      "--quantity mean: intervals A:B[,C:D...] of true longitude in degrees, B may pass\n"
      "360. Example: --between 0:90,350:380");
  app.add_option("--threshold", o.threshold,
                 "--quantity threshold: the daily insolation in W/m2 (default " +
                     significantText(defaultThreshold, 6) + ")");
  app.add_option("--hours", o.hours,
                 "--quantity instantaneous: local solar times, 0 to 24 (12 is noon), a list or\n"
                 "FIRST:LAST[:STEP] (one hour by default). Example: --hours 0:24:0.5");
  app.add_option("--hour-angles", o.hourAngles,
                 "--quantity instantaneous: hour angles of the Sun in degrees (-180 to 180, 0 at\n"
                 "noon), a list or a range. Example: --hour-angles -180:180:15");
  app.add_option(
      "--utc-hours", o.utcHours,
      "--quantity instantaneous: universal times, 0 to 24, at each of --grid-longitudes\n"
      "(the hour angle from the local mean solar time and the equation of time of the\n"
      "epoch's orbit), with the Sun's azimuth; on --time-axis calendar. Example:\n"
      "--utc-hours 0:23 --grid-longitudes 0:357.5:2.5");
  app.add_flag("--elements", o.elements,
               "write the orbital elements per epoch (eccentricity, longitude of perihelion,\n"
               "precession parameter, obliquity) instead of insolation. Example: --epochs "
               "-1000:0 --elements");
}

// The flags --cos-zenith and --wrap-true-longitude have nothing to parse and go straight into the
// request; the other options here are kept as text for readCalendar and readAxes.
void addAxisOptions(CLI::App& app, OptionTexts& o, CommandLine& line) {
  app.add_option("--epochs", o.epochs,
                 "thousands of years, negative for the past, a list or FIRST:LAST[:STEP] at any\n"
                 "step (default 0, the present). Examples: --epochs -1000:0 (the last million\n"
                 "years), --epochs -21:0:0.01 (every ten years since 21 ka)");
  app.add_option("--latitudes", o.latitudes,
                 "latitudes in degrees (-90 to 90, north positive), a list or a range.\n"
                 "Examples: --latitudes 65,45 or --latitudes -90:90:5");
  app.add_option("--longitudes", o.longitudes,
                 "true longitudes of the Sun in degrees (0 March equinox, 90 June solstice), a\n"
                 "list or a range. Example: --longitudes 0:330:30");
  app.add_option(
      "--dates", o.dates,
      "calendar dates MM-DD of the 365-day calendar, a list or ranges\n"
      "FIRST:LAST[:DAYS], instead of --longitudes; each is turned into a true longitude\n"
      "for the orbit of every epoch. Examples: --dates 06-21,12-21 or --dates "
      "01-01:12-31");
  app.add_option("--days", o.days,
                 "days of the year (1 January is 1), a list or ranges FIRST:LAST[:STEP], instead\n"
                 "of --longitudes or --dates; with --quantity mean, ranges A:B of days to average\n"
                 "over. Examples: --days 1:365, or --quantity mean --days 152:243");
  app.add_option("--grid-longitudes", o.gridLongitudes,
                 "NetCDF: geographic longitudes in degrees east (-180 to 360, increasing, less\n"
                 "than a turn), a list or a range: the values as a (time, latitude, longitude)\n"
                 "field that CDO and models read as a lonlat grid. Example: --grid-longitudes\n"
                 "0:359:1");
  app.add_option("--calendar", o.calendar,
                 "the calendar of the dates and model years: noleap (default, the date rule),\n"
                 "360_day or proleptic_gregorian (leap years; 02-29 is not a date of every year)");
  app.add_option("--equinox", o.equinox,
                 "360_day and proleptic_gregorian: the date and time of the vernal equinox in\n"
                 "every year (default 03-21T00:00). Example: --equinox 03-20T12:00");
  app.add_option("--reference-year", o.referenceYear,
                 "the model year of the first epoch (default 1): epoch after epoch is model year\n"
                 "after model year of the NetCDF time axis");
  app.add_flag("--cos-zenith", line.request.cosZenith,
               "--quantity daily: also the daily mean cosine of the zenith angle, weighted by\n"
               "the insolation (radiation schemes with a daily step take it)");
  app.add_flag("--wrap-true-longitude", line.request.wrapTrueLongitude,
               "write the true longitudes of the dates in 0 to 360 degrees (the date rule gives\n"
               "negative ones before 21 March); the insolation is the same");
}

// The two file names are bound to the CommandLine itself, and refuseEmptyNames checks them. The
// fixed elements, the interpolation and the solar constant stay text until readOrbitAndOutput.
void addOrbitOptions(CLI::App& app, OptionTexts& o, CommandLine& line) {
  app.add_option("--coefficients", line.coefficientFile,
                 "the coefficient file, read as insol reads it (default: INSOL.IN in the current\n"
                 "folder, else the installed copy). Example: --coefficients data/INSOL.IN");
  app.add_option("--orbit", o.orbit,
                 "fixed orbital elements ECCENTRICITY,OBLIQUITY,PERIHELION (degrees; the\n"
                 "longitude of perihelion as --elements writes it, which is the \"longitude of\n"
                 "perihelion - 180\" of PMIP's protocols) at every epoch, instead of the series.\n"
                 "Example (PMIP4 midHolocene): --orbit 0.018682,24.105,0.87");
  app.add_option("--orbit-table", line.orbitTable,
                 "take the orbital elements from a table instead of the series: the CSV that\n"
                 "--elements writes, or plain text of four numbers per line (time in thousands\n"
                 "of years, eccentricity, obliquity and longitude of perihelion from the moving\n"
                 "equinox in radians; # starts a comment), rows in increasing time. Every epoch\n"
                 "must lie within the table. Example: --orbit-table la2004.txt --epochs "
                 "-5000:0");
  app.add_option("--interpolation", o.interpolation,
                 "--orbit-table: linear (default) or cubic, a natural cubic spline through the\n"
                 "rows. Example: --interpolation cubic");
  app.add_flag("--allow-outside-range", line.request.allowOutsideRange,
               "evaluate the series at epochs beyond " + significantText(seriesFirstKyr, 6) +
                   " to " + significantText(seriesLastKyr, 6) +
                   " thousand years, which they\ndo not describe (refused otherwise)");
  app.add_flag("--fast", line.request.fast,
               "the daily insolation's inverse cosines by the C library's vector functions\n"
               "(AVX-512 or AVX2, as the CPU has them): within 1e-12 of the exact values or\n"
               "1e-10 W/m2, day lengths within 1e-12 h; NetCDF files say so (attribute\n"
               "fast_mode). Other quantities are computed exactly all the same");
  app.add_option("--solar-constant", o.solarConstant,
                 "the solar constant in W/m2 (default " + significantText(defaultSolarConstant, 6) +
                     ", as insol). Example: --solar-constant 1361");
}

void addOutputOptions(CLI::App& app, OptionTexts& o, CommandLine& line) {
  // This must be a reference: CLI11 keeps the addresses of the fields bound below and writes to
  // them after this function has returned, so a local copy would be gone by then.
  GridOutput& output = line.output;
  app.add_option("--format", o.format,
                 "csv or netcdf (default csv). Example: --format netcdf --output grid.nc");
  app.add_option("--time-axis", o.timeAxis,
                 "NetCDF: epoch (default: one step per epoch, its model year), or calendar: the\n"
                 "dates (or instants, or months of a mean) of each epoch's model year in turn,\n"
                 "each day's value at the middle of the day. Example: --epochs -21:0:0.1 --days\n"
                 "1:365 --time-axis calendar");
  app.add_flag("--float32", output.storage.float32,
               "NetCDF: store the grid's values as 32-bit floats (7 significant digits)");
  app.add_option("--deflate", o.deflate,
                 "NetCDF: compress the grid's values, level 1 to 9 (0, the default, for none),\n"
                 "with the shuffle filter, in chunks of one epoch (mostly by the latitudes\n"
                 "computed together, at most 1 MiB). Example: --float32 --deflate 1");
  app.add_option("--output", output.path,
                 "the file to write (CSV goes to standard output without it). Example: --output "
                 "grid.csv");
  app.add_option("--threads", o.threads,
                 "threads to compute with, 1 to " + std::to_string(maximumThreads) +
                     ", or 0 (the default) for one per core. Example: --threads 1");
  app.add_option("--plot", output.plot,
                 "also draw the grid as an SVG picture: curves over epochs, a map of latitude\n"
                 "against longitude for one epoch, or the elements in three panels; without\n"
                 "--output only the picture is written; its name ends in .svg. Example: --plot "
                 "curve.svg");
  app.add_flag("--timing", output.timing,
               "report on standard error the time spent computing and writing");
  app.add_flag("--allow-long-run", line.allowLongRun,
               "compute a grid that the rate measured on a sample of it says would take more\n"
               "than a day (refused otherwise, before any work is done)");
}

// The quantity and its own fields.
void readQuantity(const OptionTexts& o, const CLI::App& app, CommandLine& line) {
  // Everything here is set before the axes are read: readAxes looks at the quantity and the
  // intervals to decide what --days means.
  Request& request = line.request;
  // The count tells a --quantity that was given from the default text, so even an explicit
  // "--quantity daily" is refused beside --elements.
  if (o.elements && app.count("--quantity") > 0) {
    throw UsageError("--elements", "writes the orbital elements; it takes no --quantity");
  }
  const std::optional<Quantity> quantity = quantityNamed(o.quantity);
  if (!quantity || *quantity == Quantity::elements) {
    // The elements have their own flag, --elements.
    std::vector<std::string_view> names = quantityNames();
    // The message offers only the names that --quantity accepts. The name must be in the list,
    // since erasing the end iterator is undefined.
    names.erase(std::find(names.begin(), names.end(), quantityName(Quantity::elements)));
    throw UsageError("--quantity", "expected " + choicesText(names) + ", got '" + o.quantity + "'");
  }
  // With --elements the text is still the default daily, as the two were refused together above,
  // and the flag takes precedence over it.
  request.quantity = o.elements ? Quantity::elements : *quantity;
  // Counts how many of the three ways to choose the intervals were used. More than one would
  // otherwise overwrite each other silently in the assignments below.
  const int intervals =
      (o.months.empty() ? 0 : 1) + (o.seasons ? 1 : 0) + (o.between.empty() ? 0 : 1);
  if (intervals > 1) {
    // Without --seasons, two choices can only be --months and --between, so naming --between is
    // right in that case; with --seasons the error names that flag.
    throw UsageError(o.seasons ? "--seasons" : "--between",
                     "expected one of --months, --seasons or --between, not several");
  }
  if (!o.months.empty()) {
    const std::optional<Intervals> months = monthsNamed(o.months);
    if (!months) {
      throw UsageError("--months",
                       "expected " + choicesText(monthsNames()) + ", got '" + o.months + "'");
    }
    request.intervals = *months;
    // Remembers the option that chose the intervals, so that optionSpelling can name it alone in
    // later errors instead of listing every alternative.
    line.intervalsOption = "--months";
  }
  if (o.seasons) {
    request.intervals = Intervals::seasons;
    line.intervalsOption = "--seasons";
  }
  if (!o.between.empty()) {
    request.intervals = Intervals::between;
    request.between = parseBetween(o.between);
    line.intervalsOption = "--between";
  }
  // Without the option the request's threshold is left as it was constructed, and the text is not
  // parsed at all.
  if (app.count("--threshold") > 0) {
    request.threshold =
        parseReal("--threshold", o.threshold, "expected a number of W/m2 (for example 300)");
  }
  if (!o.hours.empty()) request.solarTimes = parseHours(o.hours);
  // The step is filled in before parsing, so "0:23" asks for the 24 whole hours from 0 to 23.
  if (!o.utcHours.empty())
    request.utcHours = parseNumbers("--utc-hours", withHourStep(o.utcHours), "hours");
  if (!o.hourAngles.empty()) request.hourAngles = parseNumbers("--hour-angles", o.hourAngles);
}

// The calendar and the time axis, which the dates are read in.
void readCalendar(const OptionTexts& o, const CLI::App& app, CommandLine& line) {
  Request& request = line.request;
  const std::optional<CalendarKind> calendar = calendarNamed(o.calendar);
  if (!calendar) {
    throw UsageError("--calendar",
                     "expected " + choicesText(calendarNames()) + ", got '" + o.calendar + "'");
  }
  // The kind is set before the equinox and the dates are read, because parseEquinox, parseDates,
  // parseDays and parseDayRanges are all handed this calendar.
  request.calendar.kind = *calendar;
  if (!o.equinox.empty()) {
    // The date and the hour come from one text, such as 03-20T12:00, and are stored apart. Without
    // the option the calendar keeps the equinox it was constructed with.
    const auto [date, hours] = parseEquinox(o.equinox, request.calendar);
    request.calendar.equinox = date;
    request.calendar.equinoxHour = hours;
  }
  if (app.count("--reference-year") > 0) {
    request.calendar.firstYear = parseWholeNumber("--reference-year", o.referenceYear);
  }
  const std::optional<TimeAxis> axis = timeAxisNamed(o.timeAxis);
  if (!axis) {
    throw UsageError("--time-axis",
                     "expected " + choicesText(timeAxisNames()) + ", got '" + o.timeAxis + "'");
  }
  // readAxes uses this with the calendar to choose the year its dates are read in, so the axis has
  // to be known before any date is.
  request.timeAxis = *axis;
}

// Runs after readQuantity and readCalendar, whose results decide how the dates and days are read.
// Axes not given stay as the request had them; the epochs are always read, from their default text
// if need be.
void readAxes(const OptionTexts& o, CommandLine& line) {
  Request& request = line.request;
  request.epochs = parseEpochs(o.epochs);
  if (!o.latitudes.empty()) request.latitudes = parseNumbers("--latitudes", o.latitudes);
  if (!o.longitudes.empty()) request.longitudes = parseNumbers("--longitudes", o.longitudes);
  // Both options would fill request.dates, or for a mean the days would go to the ranges while the
  // dates remained, so the pair is refused before either is parsed.
  if (!o.dates.empty() && !o.days.empty()) {
    throw UsageError("--days", "expected either --dates or --days, not both");
  }
  // On a Gregorian calendar time axis the dates run through a leap year, 29 February included,
  // which the common years leave out.
  const std::int64_t year =
      request.calendar.kind == CalendarKind::gregorian && request.timeAxis == TimeAxis::calendar
          ? 4
          : 1;
  // Year 4 is a leap year of the proleptic Gregorian calendar and year 1 is not, so a range such
  // as 02-28:03-01 passes through 29 February only with the former.
  if (!o.dates.empty()) request.dates = parseDates(o.dates, request.calendar, year);
  if (!o.gridLongitudes.empty()) {
    request.gridLongitudes = parseNumbers("--grid-longitudes", o.gridLongitudes, "degrees east");
  }
  if (o.days.empty()) return;
  // For a mean, --days gives the intervals to average over, so "152:243" is one range and not 92
  // separate dates. It then counts as a fourth choice of intervals, and readQuantity has already
  // recorded any of the other three.
  if (request.quantity == Quantity::mean) {
    if (request.intervals != Intervals::none) {
      throw UsageError("--days",
                       "expected one of --months, --seasons, --between or --days, not "
                       "several");
    }
    request.intervals = Intervals::days;
    request.dayRanges = parseDayRanges(o.days, request.calendar);
    line.intervalsOption = "--days";
    // Leaves request.dates alone: the days of a mean are held in dayRanges only.
    return;
  }
  request.dates = parseDays(o.days, request.calendar, year);
  // The request does not tell days from dates once they are parsed. This mark lets optionSpelling
  // write --days where a later error concerns the dates.
  line.datesFromDays = true;
}

// The format: as given, or as the output's name ends (.nc NetCDF, .csv CSV), and never against
// that ending.
void readFormat(const OptionTexts& o, const CLI::App& app, GridOutput& output) {
  // Compares without regard to case, so GRID.NC counts as .nc. The lowering is done on a copy, and
  // the path that will be opened keeps its letters.
  const auto endsWith = [&](std::string_view ending) {
    const std::string lower = [&] {
      std::string text = output.path;
      // The cast to unsigned char is needed because std::tolower is undefined for negative values,
      // which bytes beyond ASCII have where char is signed.
      for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    }();
    // The name must be longer than the ending: "a.nc" matches from position 1, while a file called
    // just ".nc" does not. The test also keeps the subtraction on the next line from wrapping
    // below zero.
    return lower.size() > ending.size() &&
           lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
  };
  // Empty when the name tells nothing, as for "grid.txt" or for no --output at all; such a name
  // agrees with either format.
  const std::optional<OutputFormat> named = endsWith(".nc") || endsWith(".nc4")
                                                ? std::optional(OutputFormat::netcdf)
                                            : endsWith(".csv") ? std::optional(OutputFormat::csv)
                                                               : std::nullopt;
  // With no --format the ending decides: grid.nc gives NetCDF, while an unknown ending or standard
  // output gives CSV.
  if (app.count("--format") == 0) {
    output.format = named.value_or(OutputFormat::csv);
    return;
  }
  if (o.format == "netcdf") {
    output.format = OutputFormat::netcdf;
  } else if (o.format == "csv") {
    output.format = OutputFormat::csv;
  } else {
    throw UsageError("--format", "expected csv or netcdf, got '" + o.format + "'");
  }
  // "--format csv --output grid.nc" is refused here, while "--format netcdf --output grid.dat"
  // passes, since that ending names no format.
  if (named && *named != output.format) {
    throw UsageError("--format " + o.format,
                     "contradicts the name of --output " + output.path + ", which is that of " +
                         (*named == OutputFormat::netcdf ? "a NetCDF file" : "a CSV file"));
  }
}

void readOrbitAndOutput(const OptionTexts& o, const CLI::App& app, CommandLine& line) {
  // The elements have three possible sources: the series of a coefficient file, a table, or fixed
  // values. This check and the one for --orbit below let at most one of them be named.
  if (app.count("--orbit-table") > 0 && app.count("--coefficients") > 0) {
    throw UsageError("--orbit-table",
                     "takes the place of --coefficients: the elements come from one or the other");
  }
  if (app.count("--interpolation") > 0) {
    // An empty name means that no table was given, because refuseEmptyNames has already refused an
    // option with an empty value.
    if (line.orbitTable.empty()) {
      throw UsageError("--interpolation", "applies to the rows of --orbit-table");
    }
    line.interpolation = parseInterpolation(o.interpolation);
  }
  if (app.count("--solar-constant") > 0) {
    line.request.solarConstant = parseReal("--solar-constant", o.solarConstant,
                                           "expected a positive number of W/m2 (for example 1361)");
  }
  GridOutput& output = line.output;
  if (!o.orbit.empty()) {
    // Tested before parseOrbit, so line.orbit is set only when neither file was named.
    if (!line.orbitTable.empty() || !line.coefficientFile.empty()) {
      throw UsageError("--orbit",
                       "takes the place of --coefficients and --orbit-table: the "
                       "elements come from one of them");
    }
    line.orbit = parseOrbit(o.orbit);
  }
  if (app.count("--deflate") > 0) output.storage.deflate = parseDeflate(o.deflate);
  // Needs output.path alone, which CLI11 has already filled. refuseMisplacedOptions relies on the
  // format chosen here.
  readFormat(o, app, output);
  // The usual "-" for standard output is turned into a path, so that the picture can be opened by
  // name like a file.
  if (output.plot == "-") output.plot = "/dev/stdout";
  // Without the option 0 is passed on, which asks for one thread per core, the same as an explicit
  // "--threads 0".
  output.threads =
      computingThreads(app.count("--threads") > 0 ? parseWholeNumber("--threads", o.threads) : 0);
}

// File options given an empty name.
void refuseEmptyNames(const CLI::App& app, const CommandLine& line) {
  // The pairs hold references to the strings of line, so nothing is copied. An option that takes a
  // file name has to be added here to have an empty one refused.
  const std::pair<const char*, const std::string&> files[] = {
      {"--output", line.output.path},
      {"--plot", line.output.plot},
      {"--coefficients", line.coefficientFile},
      {"--orbit-table", line.orbitTable}};
  for (const auto& [name, path] : files) {
    // An absent option also leaves its path empty, so the count is what tells the two apart. After
    // this check an empty path means not given, which readOrbitAndOutput and optionSpelling rely
    // on.
    if (app.count(name) > 0 && path.empty()) throw UsageError(name, "expected a file name, got ''");
  }
}

// Flags given a value ("--elements=yes").
void refuseFlagValues(int argc, char** argv) {
  // Works on the raw arguments before CLI11 sees them, because CLI11 itself accepts values such as
  // "=true" for a flag. Element 0 is the program's name and is skipped.
  for (int i = 1; i < argc; ++i) {
    for (const char* flag : flags) {
      const std::size_t length = std::strlen(flag);
      // Once the first length characters match, argv[i][length] is at worst the terminating zero,
      // so the read stays within the string. "--fast=1" is caught at index 6; plain "--fast" has
      // the zero there and passes.
      if (std::strncmp(argv[i], flag, length) == 0 && argv[i][length] == '=') {
        throw UsageError(flag, "takes no value, got '" + std::string(argv[i]) + "'");
      }
    }
  }
}

// Options that would change nothing where they are given, refused as other misplaced options
// are: a model year or a calendar that no value depends on, storage of values that have none.
void refuseMisplacedOptions(const CLI::App& app, const CommandLine& line) {
  // Needs the finished request and output format, and so runs after all the read functions. It
  // goes by whether an option was given and not by its value, so an option that repeats its
  // default is refused too.
  const Request& request = line.request;
  const bool csv = line.output.format == OutputFormat::csv;
  // True for each way that calendar dates can enter: --dates, or --days outside a mean, fill
  // request.dates; --days of a mean and --months calendar set the intervals.
  const bool readsDates = !request.dates.empty() || request.intervals == Intervals::days ||
                          request.intervals == Intervals::calendarMonths;
  // The model years decide which years are leap years: they matter to the dates of the
  // proleptic Gregorian calendar, and to the time axis of a file.
  const bool leapYears = request.calendar.kind == CalendarKind::gregorian && readsDates;
  // In CSV, "--dates 06-21 --reference-year 5" is refused on the noleap calendar but accepted with
  // --calendar proleptic_gregorian. NetCDF accepts it in both cases, since its time axis carries
  // the model years.
  if (csv && !leapYears && app.count("--reference-year") > 0) {
    throw UsageError("--reference-year",
                     "numbers the model years, which matter to the time axis of --format netcdf "
                     "and to the dates of --calendar proleptic_gregorian: no value here depends "
                     "on them");
  }
  // Weaker than the test above: any use of dates justifies these two options, on whichever
  // calendar, because the equinox and the month lengths affect how a date is placed.
  for (const char* option : {"--calendar", "--equinox"}) {
    if (csv && !readsDates && app.count(option) > 0) {
      throw UsageError(option,
                       "applies to the dates of --dates, --months calendar and --days, and to "
                       "the time axis of --format netcdf: no value here depends on it");
    }
  }
  if (request.quantity == Quantity::elements) {
    // Even "--deflate 0" is refused here, as the option has nothing to act on.
    for (const char* option : {"--float32", "--deflate"}) {
      if (app.count(option) > 0) {
        throw UsageError(option,
                         "applies to the grid's values: the orbital elements of --elements are "
                         "stored as doubles, uncompressed");
      }
    }
  }
}

// The help or the version on standard output, whose failure is the run's.
void writeAnswer(const std::string& text) {
  // The code is an errno value, 0 on success. Writing straight to the descriptor makes a full disk
  // or a closed pipe show here as an error, and not later when a stream is flushed at exit.
  if (const int code = io::writeAll(STDOUT_FILENO, text.data(), text.size())) {
    throw OutputError("standard output", std::strerror(code));
  }
}

}  // namespace

// The caller must look at answered first: when it is set, the run is over with that exit code and
// the request has not been read. Otherwise the line is complete and checked for misplaced options.
// Bad options are thrown as UsageError, and a failure to write the help or version as OutputError.
CommandLine readCommandLine(int argc, char** argv) {
  CLI::App app{description, "insol-grid"};
  OptionTexts o;
  // The options are bound to the fields of this object, so it must stay in place until app.parse
  // is done.
  CommandLine line;
  addQuantityOptions(app, o);
  addAxisOptions(app, o, line);
  addOrbitOptions(app, o, line);
  addOutputOptions(app, o, line);
  app.footer(footer + std::string("\n\n") + wrapped(dateConvention()) + "\n\n" +
             wrapped(yearConvention()));
  app.set_version_flag("--version", std::string("insol-grid ") + versionString);
  // Has to come before app.parse, which would take a value given to a flag for itself.
  refuseFlagValues(argc, argv);
  if (argc < 2) {
    // Without arguments there is nothing to compute: the help says what to ask for.
    const std::string help = app.help();
    (void)io::writeAll(STDERR_FILENO, help.data(), help.size());
    // An empty command line counts as bad input, with its help on standard error, whereas --help
    // below succeeds and writes to standard output.
    line.answered = io::exitBadInput;
    return line;
  }
  // CLI11 reports --help and --version by throwing, and both exception types derive from
  // ParseError. Their handlers must therefore stand before the general one, which would turn them
  // into usage errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    writeAnswer(app.help());
    line.answered = io::exitDone;
    return line;
  } catch (const CLI::CallForVersion&) {
    writeAnswer(std::string("insol-grid ") + versionString + "\n");
    line.answered = io::exitDone;
    return line;
  } catch (const CLI::ParseError& error) {
    throw UsageError("command line", error.what());
  }
  // Comes before the readers, which take an empty path to mean that the option was not given.
  refuseEmptyNames(app, line);
  try {
    // The library's readers and rules (dates, equinoxes, threads) name their fields: spelled
    // here as the options.
    readQuantity(o, app, line);
    // Must follow readQuantity and precede readAxes, as the axes use the results of both.
    readCalendar(o, app, line);
    readAxes(o, line);
    readOrbitAndOutput(o, app, line);
  } catch (const RequestError& error) {
    // The line is passed as far as it has been filled, since the marks already set in it, such as
    // intervalsOption, decide which option the message names.
    throw usageErrorOf(error, line);
  }
  refuseMisplacedOptions(app, line);
  return line;
}

// Gives the option, with its value if there is one, that stands for a field of the request, so
// that messages written in the library's terms read in those of the command line. An empty value
// asks for the option's name alone.
std::string optionSpelling(RequestField field, std::string_view value, const CommandLine& line) {
  using F = RequestField;
  if (field == F::quantity && value == "elements") return "--elements";
  // One field is set by several options, so the value decides: "seasons" becomes --seasons, with
  // no value after it. A value not listed here falls through to the table and comes out as
  // --months followed by that value.
  if (field == F::intervals) {
    if (value == "calendarMonths") return "--months calendar";
    if (value == "celestialMonths") return "--months celestial";
    if (value == "seasons") return "--seasons";
    if (value == "between") return "--between";
    if (value == "days") return "--days";
    if (value.empty()) {
      // With no value to go by, the option that was actually used is named, or all the
      // alternatives if there was none.
      return line.intervalsOption.empty() ? "--months, --seasons, --between or --days"
                                          : line.intervalsOption;
    }
  }
  // Parts of a value share the option that carries them, as month and day do with --dates. The
  // size must equal the number of rows: a larger one would leave rows with a null name, which must
  // not be assigned to the string below.
  static constexpr std::array<std::pair<F, const char*>, 27> options{{
      {F::quantity, "--quantity"},
      {F::epochs, "--epochs"},
      {F::latitudes, "--latitudes"},
      {F::longitudes, "--longitudes"},
      {F::dates, "--dates"},
      {F::month, "--dates"},
      {F::day, "--dates"},
      {F::intervals, "--months"},
      {F::between, "--between"},
      {F::start, "--between"},
      {F::end, "--between"},
      {F::threshold, "--threshold"},
      {F::solarTimes, "--hours"},
      {F::hourAngles, "--hour-angles"},
      {F::orbit, "--coefficients or --orbit-table"},
      {F::solarConstant, "--solar-constant"},
      {F::allowOutsideRange, "--allow-outside-range"},
      {F::wrapTrueLongitude, "--wrap-true-longitude"},
      {F::timeAxis, "--time-axis"},
      {F::calendar, "--calendar"},
      {F::equinox, "--equinox"},
      {F::firstYear, "--reference-year"},
      {F::gridLongitudes, "--grid-longitudes"},
      {F::utcHours, "--utc-hours"},
      {F::dayRanges, "--days"},
      {F::cosZenith, "--cos-zenith"},
      {F::threads, "--threads"},
  }};
  // What remains for a field that the table does not list.
  std::string text = "--request";
  for (const auto& [known, option] : options) {
    if (known == field) text = option;
  }
  // From here on the line corrects the table's general answer with what was typed: dates that came
  // from --days are named so, and the orbit is named by its source. With no source given, the
  // orbit keeps the table's "--coefficients or --orbit-table".
  if (field == F::dates && line.datesFromDays) text = "--days";
  if (field == F::orbit && !line.orbitTable.empty()) text = "--orbit-table";
  if (field == F::orbit && line.orbit) text = "--orbit";
  if (field == F::orbit && !line.coefficientFile.empty()) text = "--coefficients";
  // For example, the calendar field with the value noleap gives "--calendar noleap".
  if (!value.empty()) text.append(" ").append(value);
  return text;
}

UsageError usageErrorOf(const RequestError& error, const CommandLine& line) {
  // The same function spells the field the error is about and the fields mentioned within its
  // reason, so both parts of the message use the same option names.
  const RequestError::Spelling spelling = [&line](RequestField field, std::string_view value) {
    return optionSpelling(field, value, line);
  };
  // The empty value makes the subject the bare option, such as --latitudes; values appear only
  // where the reason itself mentions them.
  return UsageError(spelling(error.field(), {}), spelledReason(error.reason(), spelling));
}

}  // namespace insol::grid

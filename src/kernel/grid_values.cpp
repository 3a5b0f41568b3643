// Where a grid's values go in its file, for every writer alike.
#include "insol/grid_values.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "insol/error.hpp"

#include "insol/model_calendar.hpp"

namespace insol {
namespace {

constexpr double hoursPerDay = 24.0;

// What a step of the calendar axis is: the date or interval, and the time into its day.
struct Step {
  CalendarDate date;
  double start = 0.0;  // days from the start of the model year
  double end = 0.0;    // the end of its interval (its day, month or range of days)
  double stamp = 0.0;  // the instant it is stamped at
};

Step stepOf(const Grid& grid, std::int64_t year, std::size_t s) {
  const Request& request = grid.request();
  const ModelCalendar& calendar = request.calendar;
  Step step;
  if (grid.quantity() == Quantity::mean) {
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (request.intervals == Intervals::calendarMonths) {
      const auto month = static_cast<std::int32_t>(s) + 1;
      first = dayOfYear(calendar, year, {month, 1});
      last = first + monthLength(calendar, year, month) - 1;
    } else {
      first = request.dayRanges[s].first;
      last = request.dayRanges[s].last;
    }
    step.date = dateOfDay(calendar, year, first);
    step.start = static_cast<double>(first - 1);
    step.end = static_cast<double>(last);
    step.stamp = 0.5 * (step.start + step.end);
    return step;
  }
  // The daily insolation: one step a date; the instantaneous: each date's hours in turn.
  const bool instants = grid.quantity() == Quantity::instantaneous;
  const std::vector<double>& hours =
      request.utcHours.empty() ? grid.solarTimes() : request.utcHours;
  const std::size_t perDay = instants ? hours.size() : 1;
  step.date = request.dates[s / perDay];
  step.start = static_cast<double>(dayOfYear(calendar, year, step.date) - 1);
  step.end = step.start + 1.0;
  step.stamp = instants ? step.start + hours[s % perDay] / hoursPerDay : step.start + 0.5;
  return step;
}

// The epoch's value of an epoch or age variable.
double epochValue(const Grid& grid, EpochValue which, std::size_t epoch) {
  const double kyr = grid.request().epochs[epoch].kyr();
  if (which == EpochValue::epoch) return kyr;
  return kyr == 0.0 ? 0.0 : -kyr;
}

// A piece's values of `field` at row r and column c.
double valueAt(const GridPiece& piece, const std::vector<double>& values, std::size_t r,
               std::size_t c) {
  return values[r * piece.columns + c];
}

void fieldBoxesOnEpochAxis(const Grid& grid, const Variable& variable, const GridPiece& piece,
                           std::vector<double>& scratch,
                           const std::function<void(const ValueBox&)>& write) {
  const std::vector<double>& values = piece.values[variable.index];
  const std::size_t longitudes = grid.request().gridLongitudes.empty() ? 0 : grid.longitudes();
  ValueBox box;
  if (longitudes > 0) {
    // One value per epoch and latitude (the columns are one), repeated along the longitudes.
    scratch.clear();
    for (std::size_t r = 0; r < piece.rows; ++r)
      scratch.insert(scratch.end(), longitudes, values[r]);
    box.start = {piece.epochIndex, piece.firstRow, 0};
    box.count = {1, piece.rows, longitudes};
    box.values = scratch.data();
    write(box);
    return;
  }
  const std::size_t dimensions = variable.dimensions.size();
  if (dimensions <= 3 || piece.columns == grid.columns()) {
    box.start = {piece.epochIndex, piece.firstRow};
    box.count = {1, piece.rows};
    if (dimensions == 3) {
      box.start.push_back(piece.firstColumn);
      box.count.push_back(piece.columns);
    } else if (dimensions == 4) {
      box.start.insert(box.start.end(), {0, 0});
      box.count.insert(box.count.end(), {grid.days(), grid.hourAngles().size()});
    }
    box.values = values.data();
    write(box);
    return;
  }
  // A run of the (day, hour) columns of one latitude: day by day.
  const std::size_t hours = grid.hourAngles().size();
  for (std::size_t c = 0; c < piece.columns;) {
    const std::size_t column = piece.firstColumn + c;
    const std::size_t run = std::min(piece.columns - c, hours - column % hours);
    box.start = {piece.epochIndex, piece.firstRow, column / hours, column % hours};
    box.count = {1, 1, 1, run};
    box.values = values.data() + c;
    write(box);
    c += run;
  }
}

// How a piece's values lie along the calendar axis: a step's columns are its computed
// longitudes (one where they do not differ), written to the grid's longitudes if it has any.
struct CalendarColumns {
  const GridPiece& piece;
  const std::vector<double>& values;
  bool withLongitudes;
  std::size_t longitudes;
  std::size_t computed;  // the columns of a step
};

CalendarColumns calendarColumns(const Grid& grid, const Variable& variable,
                                const GridPiece& piece) {
  const std::size_t longitudes = grid.longitudes();
  return {piece, piece.values[variable.index], !grid.request().gridLongitudes.empty(), longitudes,
          grid.longitudesComputed() ? longitudes : 1};
}

// How many of the piece's whole steps from step i on (of `instants`, the first the epoch's
// instant `firstInstant`) follow each other in the file from its step `start`.
std::size_t stepRun(const Grid& grid, const GridPiece& piece, std::size_t firstInstant,
                    std::size_t instants, std::size_t i, std::size_t start) {
  std::size_t run = 1;
  while (i + run < instants &&
         grid.timeStep(piece.epochIndex, firstInstant + i + run) == start + run) {
    ++run;
  }
  return run;
}

// The piece's whole steps i to i + run - 1 transposed to (step, latitude, longitude) in
// `scratch`, a column repeated along the longitudes where one is computed.
void transposeSteps(const CalendarColumns& columns, std::size_t i, std::size_t run,
                    std::vector<double>& scratch) {
  const GridPiece& piece = columns.piece;
  const std::size_t computed = columns.computed;
  scratch.clear();
  scratch.reserve(run * piece.rows * columns.longitudes);
  for (std::size_t s = i; s < i + run; ++s) {
    for (std::size_t r = 0; r < piece.rows; ++r) {
      if (computed > 1) {
        for (std::size_t l = 0; l < computed; ++l)
          scratch.push_back(valueAt(piece, columns.values, r, s * computed + l));
      } else {
        scratch.insert(scratch.end(), columns.withLongitudes ? columns.longitudes : 1,
                       valueAt(piece, columns.values, r, s));
      }
    }
  }
}

// The box of `run` steps of the file from its step `start`, over the piece's latitudes and
// every longitude.
ValueBox stepsBox(const CalendarColumns& columns, std::size_t start, std::size_t run,
                  const double* values) {
  ValueBox box;
  box.start = {start, columns.piece.firstRow};
  box.count = {run, columns.piece.rows};
  if (columns.withLongitudes) {
    box.start.push_back(0);
    box.count.push_back(columns.longitudes);
  }
  box.values = values;
  return box;
}

// A piece of whole steps: runs of the steps that follow each other in the file, transposed, each
// of at most maximumBoxValues (one step at least).
void wholeStepBoxes(const Grid& grid, const CalendarColumns& columns, std::vector<double>& scratch,
                    const std::function<void(const ValueBox&)>& write) {
  const GridPiece& piece = columns.piece;
  const std::size_t firstInstant = piece.firstColumn / columns.computed;
  const std::size_t instants = piece.columns / columns.computed;
  for (std::size_t i = 0; i < instants;) {
    const std::optional<std::size_t> start = grid.timeStep(piece.epochIndex, firstInstant + i);
    if (!start) {
      ++i;
      continue;
    }
    const std::size_t stepValues =
        piece.rows * (columns.withLongitudes ? columns.longitudes : columns.computed);
    const std::size_t run = std::min(stepRun(grid, piece, firstInstant, instants, i, *start),
                                     std::max<std::size_t>(1, maximumBoxValues / stepValues));
    transposeSteps(columns, i, run, scratch);
    write(stepsBox(columns, *start, run, scratch.data()));
    i += run;
  }
}

// Part of the longitudes of one latitude's steps: a run for each step.
void partialStepBoxes(const Grid& grid, const CalendarColumns& columns,
                      const std::function<void(const ValueBox&)>& write) {
  const GridPiece& piece = columns.piece;
  const std::size_t computed = columns.computed;
  ValueBox box;
  for (std::size_t c = 0; c < piece.columns;) {
    const std::size_t column = piece.firstColumn + c;
    const std::size_t run = std::min(piece.columns - c, computed - column % computed);
    if (const std::optional<std::size_t> step =
            grid.timeStep(piece.epochIndex, column / computed)) {
      box.start = {*step, piece.firstRow, column % computed};
      box.count = {1, 1, run};
      box.values = columns.values.data() + c;
      write(box);
    }
    c += run;
  }
}

// Along the calendar axis: (time, latitude[, longitude]), a step's columns being its longitudes
// at UTC hours, or one column repeated along them. Steps that the epoch's year does not hold (29
// February of a common year) are left out, which cuts the piece's steps into runs.
void fieldBoxesOnCalendarAxis(const Grid& grid, const Variable& variable, const GridPiece& piece,
                              std::vector<double>& scratch,
                              const std::function<void(const ValueBox&)>& write) {
  const CalendarColumns columns = calendarColumns(grid, variable, piece);
  if (piece.firstColumn % columns.computed == 0 && piece.columns % columns.computed == 0) {
    wholeStepBoxes(grid, columns, scratch, write);
  } else {
    partialStepBoxes(grid, columns, write);
  }
}

void columnValueBoxes(const Grid& grid, const Variable& variable, const GridPiece& piece,
                      std::vector<double>& scratch,
                      const std::function<void(const ValueBox&)>& write) {
  if (piece.firstRow != 0) return;  // the same for every latitude: written once
  const std::vector<double>& all = piece.columnValues[variable.index];
  const bool alongTime = variable.dimensions.size() == 1;
  ValueBox box;
  const auto flush = [&](std::size_t first) {
    if (scratch.empty()) return;
    box.start = alongTime ? std::vector<std::size_t>{first}
                          : std::vector<std::size_t>{piece.epochIndex, first};
    box.count = alongTime ? std::vector<std::size_t>{scratch.size()}
                          : std::vector<std::size_t>{1, scratch.size()};
    box.values = scratch.data();
    write(box);
    scratch.clear();
  };
  // The kept columns (every stride-th), each at its place along the time axis or the columns'
  // dimension; a place that does not follow the one before starts a new block.
  scratch.clear();
  std::size_t first = 0;
  for (std::size_t c = 0; c < piece.columns; ++c) {
    const std::size_t column = piece.firstColumn + c;
    if (column % variable.stride != 0) continue;
    const std::size_t kept = column / variable.stride;
    std::optional<std::size_t> place = kept;
    if (alongTime) place = grid.timeStep(piece.epochIndex, kept);
    if (!place) continue;
    if (!scratch.empty() && *place != first + scratch.size()) flush(first);
    if (scratch.empty()) first = *place;
    scratch.push_back(grid.overDays() ? grid.writtenTrueLongitude(all[c]) : all[c]);
  }
  flush(first);
}

}  // namespace

std::size_t stepsPerEpoch(const Grid& grid) noexcept {
  return grid.calendarAxis() ? grid.instants() : 1;
}

void epochValues(const Grid& grid, const Variable& variable, std::size_t epoch,
                 std::vector<double>& values) {
  values.clear();
  const ModelCalendar& calendar = grid.request().calendar;
  const std::int64_t year = grid.modelYear(epoch);
  const double before = daysBeforeYear(calendar, year);
  const EpochValue which = variable.epochValue;
  if (which == EpochValue::epoch || which == EpochValue::age) {
    values.assign(grid.timeSteps(epoch), epochValue(grid, which, epoch));
    return;
  }
  if (!grid.calendarAxis()) {
    const auto length = static_cast<double>(yearLength(calendar, year));
    if (which == EpochValue::time) values = {before + 0.5 * length};
    if (which == EpochValue::timeBounds) values = {before, before + length};
    return;
  }
  for (std::size_t s = 0; s < stepsPerEpoch(grid); ++s) {
    if (!grid.timeStep(epoch, s)) continue;  // 29 February of a common year
    const Step step = stepOf(grid, year, s);
    switch (which) {
      case EpochValue::time:
        values.push_back(before + step.stamp);
        break;
      case EpochValue::timeBounds:
        values.push_back(before + step.start);
        values.push_back(before + step.end);
        break;
      case EpochValue::dayOfYear:
        values.push_back(step.start + 1.0);
        break;
      case EpochValue::month:
        values.push_back(step.date.month);
        break;
      case EpochValue::day:
        values.push_back(step.date.day);
        break;
      case EpochValue::epoch:
      case EpochValue::age:
        break;
    }
  }
}

void forEachBox(const Grid& grid, const Variable& variable, const GridPiece& piece,
                std::vector<double>& scratch, const std::function<void(const ValueBox&)>& write) {
  if (variable.source == ValueSource::columnValue) {
    columnValueBoxes(grid, variable, piece, scratch, write);
  } else if (grid.calendarAxis()) {
    fieldBoxesOnCalendarAxis(grid, variable, piece, scratch, write);
  } else {
    fieldBoxesOnEpochAxis(grid, variable, piece, scratch, write);
  }
}

}  // namespace insol

namespace insol {
namespace {

// Copies a block of the file's values into the C-ordered room of its variable, whose dimensions
// have the lengths `lengths`.
void place(double* out, const std::vector<std::size_t>& lengths, const ValueBox& box) {
  const std::size_t dimensions = lengths.size();
  std::vector<std::size_t> strides(dimensions, 1);
  for (std::size_t d = dimensions; d-- > 1;)
    strides[d - 1] = strides[d] * lengths[d];
  const std::size_t run = box.count.back();
  std::size_t runs = 1;
  for (std::size_t d = 0; d + 1 < dimensions; ++d)
    runs *= box.count[d];
  for (std::size_t k = 0; k < runs; ++k) {
    // The run's index along each dimension but the last.
    std::size_t offset = box.start.back();
    for (std::size_t d = dimensions - 1, rest = k; d-- > 0;) {
      offset += (box.start[d] + rest % box.count[d]) * strides[d];
      rest /= box.count[d];
    }
    std::copy(box.values + k * run, box.values + (k + 1) * run, out + offset);
  }
}

std::vector<std::size_t> lengthsOf(const GridLayout& layout, const Variable& variable) {
  std::vector<std::size_t> lengths;
  for (const std::string& dimension : variable.dimensions)
    lengths.push_back(layout.length(dimension));
  return lengths;
}

}  // namespace

void computeGridValues(const Grid& grid, const GridLayout& layout,
                       const std::vector<ValueTarget>& targets, unsigned threads,
                       const std::function<void(const GridPiece&)>& eachPiece,
                       const std::function<bool(double done)>& monitor) {
  std::vector<std::vector<std::size_t>> lengths;
  for (const ValueTarget& target : targets) {
    if (target.variable == nullptr || !target.variable->bulk) {
      throw Error("computeGridValues: the targets are bulk variables of the grid's layout");
    }
    lengths.push_back(lengthsOf(layout, *target.variable));
  }
  computeGrid(
      grid, threads,
      [&](GridPiece& piece) {
        if (eachPiece) eachPiece(piece);
        thread_local std::vector<double> scratch;
        for (std::size_t t = 0; t < targets.size(); ++t) {
          forEachBox(grid, *targets[t].variable, piece, scratch,
                     [&](const ValueBox& box) { place(targets[t].values, lengths[t], box); });
        }
      },
      {}, nullptr, monitor);
}

std::vector<GridArray> computeGridArrays(const Grid& grid, unsigned threads) {
  checkLayout(grid);
  const GridLayout layout = gridLayout(grid, LayoutOptions{});
  std::vector<GridArray> arrays;
  for (const Variable& variable : layout.variables) {
    if (!variable.bulk) continue;
    GridArray array{variable.name, variable.dimensions, lengthsOf(layout, variable), {}};
    std::size_t size = 1;
    for (const std::size_t length : array.shape)
      size *= length;
    array.values.resize(size);
    arrays.push_back(std::move(array));
  }
  std::vector<ValueTarget> targets;
  std::size_t next = 0;
  for (const Variable& variable : layout.variables) {
    if (variable.bulk) targets.push_back({&variable, arrays[next++].values.data()});
  }
  computeGridValues(grid, layout, targets, threads);
  return arrays;
}

}  // namespace insol

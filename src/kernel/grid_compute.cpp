#include "kernel/grid_compute.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "common/constants.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/instantaneous.hpp"
#include "insol/model_calendar.hpp"
#include "kernel/parallel.hpp"
#include "solar/date_longitude.hpp"

namespace insol {

std::vector<LatitudeCircle> latitudeCircles(const std::vector<double>& latitudes) {
  std::vector<LatitudeCircle> circles;
  circles.reserve(latitudes.size());
  for (const double PHI : latitudes)
    circles.push_back(latitudeCircle(PHI, degreesToRadians));
  return circles;
}

std::size_t pointWork(Quantity quantity) {
  // Measured against the daily insolation's 13 ns a point: the annual mean about 18 times that,
  // an interval mean of the calendar months 37, the threshold's energy 500 and the caloric
  // half-years 750. A piece also pays for its year's shared parts (the orbit over the year, the
  // bounds of the intervals, the samples of the level sets with their mean anomalies): pieces of
  // 8 latitudes made those a tenth of the time of the level sets and of the monthly means.
  switch (quantity) {
    case Quantity::daily:
    case Quantity::instantaneous:
    case Quantity::elements:
      return 1;
    case Quantity::annual:
      return 16;
    case Quantity::mean:
      return 32;
    case Quantity::threshold:
    case Quantity::caloric:
      break;
  }
  return 512;
}

PieceLayout pieceLayout(const Grid& grid) {
  PieceLayout layout;
  const std::size_t rows = grid.rows();
  const std::size_t columns = grid.columns();
  const std::size_t points = maximumPiecePoints / pointWork(grid.quantity());
  if (rows * columns <= points) {
    layout.rowsPerPiece = rows;
    layout.columnsPerPiece = columns;
  } else if (columns <= points) {
    layout.rowsPerPiece = points / columns;
    layout.columnsPerPiece = columns;
    layout.piecesPerEpoch = (rows + layout.rowsPerPiece - 1) / layout.rowsPerPiece;
  } else {
    layout.rowsPerPiece = 1;
    layout.columnsPerPiece = points;
    layout.piecesPerRow = (columns + points - 1) / points;
    layout.piecesPerEpoch = rows * layout.piecesPerRow;
  }
  return layout;
}

namespace {

// The true longitude of day `day` (a longitude, or a date's for the orbit of the piece's epoch,
// `fraction` of a day into it).
double dayLongitude(const Grid& grid, const GridPiece& piece, std::size_t day, double fraction) {
  const Request& request = grid.request();
  if (!grid.byDate()) return request.longitudes[day];
  return trueLongitudeAt(piece.orbit, request.calendar, grid.modelYear(piece.epochIndex),
                         request.dates[day], fraction);
}

void computeDaily(const Grid& grid, const std::vector<LatitudeCircle>& latitudes,
                  GridPiece& piece) {
  const std::span<const LatitudeCircle> circles(latitudes.data() + piece.firstRow, piece.rows);
  const double solarConstantOverPi = grid.request().solarConstant / pi;
  LatitudeColumns columns;
  columns.assign(circles);
  std::vector<double> insolation(piece.rows), dayLength(piece.rows);
  for (std::size_t column = 0; column < piece.columns; ++column) {
    const double TLS = dayLongitude(grid, piece, piece.firstColumn + column, grid.dayFraction());
    piece.columnValues[trueLongitudeValue][column] = TLS;
    const SunPosition sun =
        sunPosition(piece.orbit.eccentricity(), piece.orbit.perihelionPlus180(),
                    piece.orbit.sinObliquity(), TLS, degreesToRadians, solarConstantOverPi);
    dailyInsolationColumns(sun, columns, pi, angleTolerance, widestVectorPath(),
                           grid.request().fast, insolation.data(), dayLength.data());
    for (std::size_t row = 0; row < piece.rows; ++row) {
      piece.values[0][row * piece.columns + column] = insolation[row];
      piece.values[1][row * piece.columns + column] = dayLength[row];
    }
    if (!grid.request().cosZenith) continue;
    for (std::size_t row = 0; row < piece.rows; ++row) {
      piece.values[2][row * piece.columns + column] =
          dailyMeanCosZenith(piece.orbit, Latitude(grid.request().latitudes[piece.firstRow + row]),
                             TrueLongitude(TLS));
    }
  }
}

// One column of the instantaneous insolation: its true longitude and hour angle at each
// geographic longitude (one, without them).
struct Instant {
  double trueLongitude;
  HourAngle hourAngle;
};

Instant instantOf(const Grid& grid, const GridPiece& piece, std::size_t c) {
  const Request& request = grid.request();
  if (grid.longitudesComputed()) {
    // The columns: days, then UTC hours, then geographic longitudes.
    const std::size_t places = request.gridLongitudes.size();
    const std::size_t hours = request.utcHours.size();
    const double utc = request.utcHours[(c / places) % hours];
    const double TLS = dayLongitude(grid, piece, c / (places * hours), utc / 24.0);
    return {TLS, hourAngleAtUtc(piece.orbit, TrueLongitude(TLS), request.gridLongitudes[c % places],
                                utc)};
  }
  const std::size_t hours = grid.hourAngles().size();
  // On the calendar time axis each instant takes its own longitude; otherwise the day's.
  const double fraction = grid.calendarAxis() ? grid.solarTimes()[c % hours] / 24.0 : 0.0;
  return {dayLongitude(grid, piece, c / hours, fraction), HourAngle(grid.hourAngles()[c % hours])};
}

void computeInstantaneous(const Grid& grid, GridPiece& piece) {
  const bool azimuth = grid.fields() == 3;
  for (std::size_t column = 0; column < piece.columns; ++column) {
    const Instant instant = instantOf(grid, piece, piece.firstColumn + column);
    piece.columnValues[trueLongitudeValue][column] = instant.trueLongitude;
    for (std::size_t row = 0; row < piece.rows; ++row) {
      const InstantInsolation at = instantaneousInsolation(
          piece.orbit, Latitude(grid.request().latitudes[piece.firstRow + row]),
          TrueLongitude(instant.trueLongitude), instant.hourAngle, grid.request().solarConstant);
      piece.values[0][row * piece.columns + column] = at.insolation;
      piece.values[1][row * piece.columns + column] = at.cosZenith;
      if (azimuth) piece.values[2][row * piece.columns + column] = at.azimuth;
    }
  }
}

// The true longitudes where interval `c` of a mean starts and ends, for the piece's epoch. On the
// epoch axis a year's months tile one turn of the orbit (December ends at 1 January's longitude
// plus a turn); on the calendar axis an interval is its days, from the start of the first to the
// end of the last, as its time bounds say, and so the same days that a daily file holds.
LongitudeInterval intervalOf(const Grid& grid, const GridPiece& piece, std::size_t c) {
  const Request& request = grid.request();
  const std::int64_t year = grid.modelYear(piece.epochIndex);
  std::int64_t first = 0;
  std::int64_t last = 0;
  switch (request.intervals) {
    case Intervals::calendarMonths: {
      const auto month = static_cast<std::int32_t>(c) + 1;
      first = dayOfYear(request.calendar, year, {month, 1});
      last = first + monthLength(request.calendar, year, month) - 1;
      break;
    }
    case Intervals::days:
      first = request.dayRanges[c].first;
      last = request.dayRanges[c].last;
      break;
    default:
      return grid.fixedIntervals()[c];
  }
  const double start = dayStartLongitude(piece.orbit, request.calendar, year, first);
  if (!grid.calendarAxis()) {
    return {start, dayStartLongitude(piece.orbit, request.calendar, year, last + 1)};
  }
  return {start, trueLongitudeAt(piece.orbit, request.calendar, year,
                                 dateOfDay(request.calendar, year, last), 1.0)};
}

// The intervals of a mean over the piece's rows: their bounds, which hold for every latitude,
// found once, then each latitude's means over them together.
void computeMeans(const Grid& grid, const OrbitYear& year, GridPiece& piece) {
  std::vector<TrueLongitude> starts;
  std::vector<TrueLongitude> ends;
  for (std::size_t column = 0; column < piece.columns; ++column) {
    const LongitudeInterval bounds = intervalOf(grid, piece, piece.firstColumn + column);
    starts.emplace_back(bounds.start);
    ends.emplace_back(bounds.end);
  }
  std::vector<Latitude> latitudes;
  for (std::size_t row = 0; row < piece.rows; ++row)
    latitudes.emplace_back(grid.request().latitudes[piece.firstRow + row]);
  std::vector<IntervalInsolation> intervals(piece.rows * piece.columns);
  year.intervals(piece.rows, latitudes.data(), piece.columns, starts.data(), ends.data(),
                 intervals.data());
  for (std::size_t i = 0; i < intervals.size(); ++i)
    piece.values[0][i] = intervals[i].meanInsolation;
  for (std::size_t column = 0; column < piece.columns && piece.rows > 0; ++column) {
    piece.columnValues[intervalStartValue][column] = intervals[column].startLongitude;
    piece.columnValues[intervalEndValue][column] = intervals[column].endLongitude;
    piece.columnValues[intervalDaysValue][column] = intervals[column].durationDays;
  }
}

// The quantities over the year: one OrbitYear for the piece, then each latitude.
void computeOverYear(const Grid& grid, GridPiece& piece) {
  const OrbitYear year(piece.orbit, grid.request().solarConstant);
  if (grid.quantity() == Quantity::mean) {
    computeMeans(grid, year, piece);
    return;
  }
  auto at = [&](std::size_t field, std::size_t row) -> double& {
    return piece.values[field][row * piece.columns];
  };
  std::vector<Latitude> latitudes;
  for (std::size_t row = 0; row < piece.rows; ++row)
    latitudes.emplace_back(grid.request().latitudes[piece.firstRow + row]);
  switch (grid.quantity()) {
    case Quantity::annual:
      for (std::size_t row = 0; row < piece.rows; ++row)
        at(0, row) = year.annualMean(latitudes[row]);
      return;
    case Quantity::caloric: {
      std::vector<CaloricHalfYears> halves(piece.rows);
      year.caloricHalfYears(piece.rows, latitudes.data(), halves.data());
      for (std::size_t row = 0; row < piece.rows; ++row) {
        at(0, row) = halves[row].summerEnergy;
        at(1, row) = halves[row].winterEnergy;
        at(2, row) = halves[row].threshold;
      }
      return;
    }
    case Quantity::threshold: {
      std::vector<ThresholdInsolation> above(piece.rows);
      year.aboveThreshold(piece.rows, latitudes.data(), grid.threshold(), above.data());
      for (std::size_t row = 0; row < piece.rows; ++row) {
        at(0, row) = above[row].energy;
        at(1, row) = above[row].days;
      }
      return;
    }
    case Quantity::mean:
    case Quantity::daily:
    case Quantity::instantaneous:
    case Quantity::elements:
      return;
  }
}

// The block of piece `part` of an epoch, and room for its values.
void placePiece(const Grid& grid, const PieceLayout& layout, std::size_t part, GridPiece& piece) {
  const std::size_t allRows = grid.rows();
  const std::size_t allColumns = grid.columns();
  if (layout.piecesPerRow > 1) {
    piece.firstRow = part / layout.piecesPerRow;
    piece.rows = 1;
    piece.firstColumn = (part % layout.piecesPerRow) * layout.columnsPerPiece;
    piece.columns = std::min(layout.columnsPerPiece, allColumns - piece.firstColumn);
  } else {
    piece.firstRow = part * layout.rowsPerPiece;
    piece.rows = std::min(layout.rowsPerPiece, allRows - piece.firstRow);
    piece.firstColumn = 0;
    piece.columns = allColumns;
  }
  for (std::size_t f = 0; f < piece.values.size(); ++f) {
    piece.values[f].resize(f < grid.fields() ? piece.rows * piece.columns : 0);
  }
  const std::size_t columnValues = grid.quantity() == Quantity::mean ? 3 : grid.overDays() ? 1 : 0;
  for (std::size_t v = 0; v < piece.columnValues.size(); ++v)
    piece.columnValues[v].resize(v < columnValues ? piece.columns : 0);
}

}  // namespace

void computePiece(const Grid& grid, const PieceLayout& layout,
                  const std::vector<LatitudeCircle>& latitudes, std::size_t index,
                  GridPiece& piece) {
  const Request& request = grid.request();
  piece.index = index;
  piece.epochIndex = index / layout.piecesPerEpoch;
  const std::size_t part = index % layout.piecesPerEpoch;
  piece.firstOfEpoch = part == 0;
  piece.lastOfEpoch = part + 1 == layout.piecesPerEpoch;
  const Epoch epoch = request.epochs[piece.epochIndex];
  piece.epochKyr = epoch.kyr();
  piece.orbit = request.orbit.at(
      epoch, request.allowOutsideRange ? OutsideRange::allowed : OutsideRange::refused);
  if (grid.elements()) return;
  placePiece(grid, layout, part, piece);
  switch (grid.quantity()) {
    case Quantity::daily:
      computeDaily(grid, latitudes, piece);
      return;
    case Quantity::instantaneous:
      computeInstantaneous(grid, piece);
      return;
    case Quantity::annual:
    case Quantity::mean:
    case Quantity::caloric:
    case Quantity::threshold:
      computeOverYear(grid, piece);
      return;
    case Quantity::elements:
      return;
  }
}

namespace {

// Pieces in flight: a window of slots, each holding one piece from its computation to its
// consumption, and the buffers the pieces are computed in. Pieces are claimed with one atomic
// counter; each slot says which piece may take it next and which piece it holds, so a computing
// thread waits only for its own slot, and is woken only when that slot is freed, and the consumer
// waits only for the piece it needs next, and is woken only by that piece. No lock is shared by
// all, and no hand-off wakes a thread that cannot go on: the workers beyond what the consumer can
// take sleep on their slots. Each computing thread (its owner: 0 the consumer, 1 and on the
// workers) has buffers of its own, given back to it once their piece is consumed, so that it
// writes again and again into memory its own cache holds; pieces computed into buffers that went
// round all the threads were some 10% slower on 8 to 15 threads, most of their stores missing.
class PieceRing {
 public:
  PieceRing(std::size_t slots, std::size_t total, unsigned owners)
      : buffers_(std::min<std::size_t>(slots, std::size_t{maskBits} * owners)),
        free_(slots),
        states_(slots),
        held_(slots),
        owned_(owners),
        total_(total) {
    for (std::size_t s = 0; s < slots; ++s)
      free_[s].store(low32(s), std::memory_order_relaxed);
    // Buffer b is bit b / owners of owner b % owners.
    for (std::size_t b = 0; b < buffers_.size(); ++b)
      owned_[b % owners].bits.fetch_or(std::uint32_t{1} << (b / owners), std::memory_order_relaxed);
  }

  // A buffer of `owner`'s, and then the next piece to compute in it once its slot is free; false
  // when the owner has no buffer at all, when there is no piece left, or when work stopped. A
  // thread whose buffers all hold pieces not yet consumed waits for one before it claims a piece,
  // so that a thread that can compute now takes the piece the consumer needs first.
  bool claim(unsigned owner, std::size_t& index, GridPiece*& piece) {
    std::size_t buffer = 0;
    if (!takeBuffer(owner, true, buffer)) return false;
    index = next_.fetch_add(1, std::memory_order_relaxed);
    if (index >= total_) return false;
    std::atomic<std::uint32_t>& free = free_[index % free_.size()];
    for (std::uint32_t next = free.load(std::memory_order_acquire); next != low32(index);
         next = free.load(std::memory_order_acquire)) {
      if (stopped_.load(std::memory_order_acquire)) return false;
      free.wait(next, std::memory_order_acquire);
    }
    held_[index % free_.size()] = buffer;
    piece = &buffers_[buffer];
    return !stopped_.load(std::memory_order_acquire);
  }

  // The next piece to compute, if the consumer (owner 0) has a buffer free and the piece's slot
  // is free now: the consumer's claim, which must never wait for what only it can free.
  bool tryClaim(std::size_t& index, GridPiece*& piece) {
    std::size_t buffer = 0;
    if (!takeBuffer(0, false, buffer)) return false;
    std::size_t next = next_.load(std::memory_order_relaxed);
    while (next < total_ && !stopped_.load(std::memory_order_acquire) &&
           free_[next % free_.size()].load(std::memory_order_acquire) == low32(next)) {
      if (next_.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) {
        index = next;
        held_[index % free_.size()] = buffer;
        piece = &buffers_[buffer];
        return true;
      }
    }
    giveBack(buffer);
    return false;
  }

  // The piece `index`, once await() has seen it published.
  const GridPiece& slot(std::size_t index) const { return buffers_[held_[index % free_.size()]]; }

  // The consumer, waiting for `index`, says so before it looks at the slot; a publisher stores
  // the slot's state before it looks at what the consumer waits for. One of the two sees the
  // other's store (both sequentially consistent), so no wake-up is lost and none is spent.
  void publish(std::size_t index) {
    states_[index % free_.size()].store(index + 1, std::memory_order_seq_cst);
    if (awaited_.load(std::memory_order_seq_cst) == index) wakeConsumer();
  }

  // Waits for the piece `index`, asking `poll` whenever a question is due, also while pieces
  // come without a wait; false if the work was stopped, or is stopped now because it was asked.
  // While the piece is not there, `help()` computes the next piece if it can (and says so), so
  // that the consumer sleeps only when every piece it could compute is taken.
  template <class Help>
  bool await(std::size_t index, MonitorPoll& poll, Help&& help) {
    const std::atomic<std::size_t>& state = states_[index % free_.size()];
    std::unique_lock lock(consumerMutex_);
    awaited_.store(index, std::memory_order_seq_cst);
    bool mayHelp = true;
    for (;;) {
      const std::size_t held = state.load(std::memory_order_seq_cst);
      if (held == stoppedState) return false;
      if (poll.active() && MonitorPoll::Clock::now() >= poll.next()) {
        lock.unlock();
        if (poll.stopAsked(static_cast<double>(index) / static_cast<double>(total_))) {
          stop(std::make_exception_ptr(Interrupted()));
          return false;
        }
        lock.lock();
        continue;
      }
      if (held == index + 1) return true;
      if (mayHelp) {
        // The lock is let go while helping: the state is looked at again under it before any
        // sleep, or a piece published meanwhile would wake no one.
        lock.unlock();
        mayHelp = help();
        lock.lock();
        continue;
      }
      mayHelp = true;
      if (poll.active()) {
        consumerWake_.wait_until(lock, poll.next());
      } else {
        consumerWake_.wait(lock);
      }
    }
  }

  // The piece `index` is consumed: its buffer goes back to its owner, and its slot is free for
  // the piece that many slots later.
  void release(std::size_t index) {
    giveBack(held_[index % free_.size()]);
    std::atomic<std::uint32_t>& free = free_[index % free_.size()];
    free.store(low32(index + free_.size()), std::memory_order_release);
    free.notify_one();
  }

  void stop(std::exception_ptr failure) {
    {
      std::lock_guard lock(failureMutex_);
      if (!failure_) failure_ = failure;
    }
    stopped_.store(true, std::memory_order_release);
    for (std::atomic<std::uint32_t>& free : free_) {
      free.fetch_add(1, std::memory_order_release);  // a change, which wakes its waiter
      free.notify_all();
    }
    for (Owned& owned : owned_) {
      owned.bits.fetch_or(stoppedBit, std::memory_order_release);
      owned.bits.notify_all();
    }
    for (std::atomic<std::size_t>& state : states_)
      state.store(stoppedState, std::memory_order_seq_cst);
    wakeConsumer();
  }

  std::exception_ptr failure() {
    std::lock_guard lock(failureMutex_);
    return failure_;
  }

 private:
  // The consumer checks a slot's state and goes to sleep under the lock, so a state stored
  // before the lock is taken here is always seen.
  void wakeConsumer() {
    { std::lock_guard lock(consumerMutex_); }
    consumerWake_.notify_one();
  }

  // One of `owner`'s free buffers, waiting for one if `wait` (false once work stopped).
  bool takeBuffer(unsigned owner, bool wait, std::size_t& buffer) {
    if (owner >= std::min<std::size_t>(owned_.size(), buffers_.size())) return false;  // none
    std::atomic<std::uint32_t>& bits = owned_[owner].bits;
    for (std::uint32_t mine = bits.load(std::memory_order_acquire);;) {
      if ((mine & stoppedBit) != 0) return false;
      if (mine == 0) {
        if (!wait) return false;
        bits.wait(0, std::memory_order_acquire);
        mine = bits.load(std::memory_order_acquire);
        continue;
      }
      const std::uint32_t lowest = mine & (~mine + 1);
      if (bits.compare_exchange_weak(mine, mine & ~lowest, std::memory_order_acquire)) {
        buffer = static_cast<std::size_t>(std::countr_zero(lowest)) * owned_.size() + owner;
        return true;
      }
    }
  }

  void giveBack(std::size_t buffer) {
    std::atomic<std::uint32_t>& bits = owned_[buffer % owned_.size()].bits;
    bits.fetch_or(std::uint32_t{1} << (buffer / owned_.size()), std::memory_order_release);
    bits.notify_one();
  }

  static constexpr std::size_t stoppedState = ~std::size_t{0};
  static std::uint32_t low32(std::size_t index) { return static_cast<std::uint32_t>(index); }
  static constexpr unsigned maskBits = 31;  // buffers of one owner; the top bit says stopped
  static constexpr std::uint32_t stoppedBit = std::uint32_t{1} << maskBits;

  // The free buffers of one computing thread, one bit each, on a cache line of their own: 32 bits,
  // which the C++ library waits on with the system's own futex (on wider ones, it wakes every
  // thread whose wait hashes alike).
  struct alignas(64) Owned {
    std::atomic<std::uint32_t> bits{0};
  };

  std::vector<GridPiece> buffers_;
  // The piece that may take the slot next, by its low 32 bits (unambiguous: the pieces claimed and
  // not consumed are never more than the slots and threads together), so that a wait on it is the
  // system's futex on its own address.
  std::vector<std::atomic<std::uint32_t>> free_;
  std::vector<std::atomic<std::size_t>> states_;  // piece + 1 held by the slot, 0 for none
  std::vector<std::size_t> held_;                 // the buffer of the slot's piece
  std::vector<Owned> owned_;
  std::size_t total_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> awaited_{~std::size_t{0}};  // the piece the consumer waits for
  std::atomic<bool> stopped_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
  std::mutex consumerMutex_;
  std::condition_variable consumerWake_;
};

}  // namespace

namespace {

// Pieces in flight: a few per thread, and as many more as about 16 MB allow (at some 100 bytes a
// point, numbers and their text), so that computing goes on while the writer stores a block;
// never more than memoryInFlight allows.
std::size_t slotsInFlight(const PieceLayout& layout, unsigned threads) {
  const std::size_t pieceBytes =
      layout.rowsPerPiece * layout.columnsPerPiece * 100 + sizeof(GridPiece) + 256;
  const std::size_t wanted =
      std::max<std::size_t>(4 * static_cast<std::size_t>(threads),
                            std::min<std::size_t>(256, (std::size_t{16} << 20) / pieceBytes));
  return std::clamp<std::size_t>(wanted, 2, memoryInFlight / pieceBytes);
}

// Where the time went, added up by every thread.
class Clocks {
 public:
  using Clock = std::chrono::steady_clock;

  static long long since(Clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count();
  }
  // A piece computed on a worker from `began`.
  void computed(Clock::time_point began) {
    busy_.fetch_add(since(began), std::memory_order_relaxed);
    const long long done = since(start_);
    for (long long seen = last_.load(std::memory_order_relaxed);
         seen < done && !last_.compare_exchange_weak(seen, done);) {
    }
  }
  void report(GridTiming* timing, long long waited) const {
    if (timing == nullptr) return;
    timing->waiting = static_cast<double>(waited) * 1e-9;
    timing->busy = static_cast<double>(busy_.load()) * 1e-9;
    timing->lastComputed = static_cast<double>(last_.load()) * 1e-9;
  }

 private:
  Clock::time_point start_ = Clock::now();
  std::atomic<long long> busy_{0};
  std::atomic<long long> last_{0};
};

// One computation of a grid's pieces: the workers compute them into the ring, and the
// consumer, one of the computing threads, takes them in order, computing while the piece it
// needs is not there (so one thread alone computes and consumes with no hand-off at all).
class PieceRun {
 public:
  // `threads` as asked for (0: one per core).
  PieceRun(const Grid& grid, unsigned threads, const std::function<void(GridPiece&)>& prepare)
      : grid_(grid),
        prepare_(prepare),
        latitudes_(latitudeCircles(grid.request().latitudes)),
        layout_(pieceLayout(grid)),
        total_(grid.epochs() * layout_.piecesPerEpoch),
        threads_(computingThreads(threads)),
        ring_(slotsInFlight(layout_, threads_), total_, threads_) {}

  // The computing threads, the consumer one of them.
  unsigned threads() const { return threads_; }

  // A worker's loop: the pieces it claims, until the ring stops; its failure stops the ring.
  void work(unsigned worker) {
    try {
      std::size_t index = 0;
      GridPiece* piece = nullptr;
      while (ring_.claim(worker + 1, index, piece))
        compute(index, *piece);
    } catch (...) {
      ring_.stop(std::current_exception());
    }
  }

  // The pieces in order to `consume`, until the last, a failure or the monitor's stop; the time
  // spent waiting for them (not helping) added up.
  void consumeInOrder(const std::function<void(const GridPiece&)>& consume,
                      const Monitor& monitor) {
    MonitorPoll poll(monitor);
    try {
      for (std::size_t index = 0; index < total_; ++index) {
        const Clocks::Clock::time_point began = Clocks::Clock::now();
        const long long helpedBefore = helped_;
        if (!ring_.await(index, poll, [this] { return help(); })) break;
        waited_ += Clocks::since(began) - (helped_ - helpedBefore);
        if (consume) consume(ring_.slot(index));
        ring_.release(index);
      }
    } catch (...) {
      ring_.stop(std::current_exception());
    }
  }

  // Stops the ring, with the failure that stops it, or none at the end.
  void stop(std::exception_ptr failure) { ring_.stop(failure); }

  // The times to `timing`, then the first failure thrown.
  void finish(GridTiming* timing) {
    clocks_.report(timing, waited_);
    if (const std::exception_ptr failure = ring_.failure()) std::rethrow_exception(failure);
  }

 private:
  Clocks clocks_;  // first, its start the computation's
  const Grid& grid_;
  const std::function<void(GridPiece&)>& prepare_;
  const std::vector<LatitudeCircle> latitudes_;
  const PieceLayout layout_;
  const std::size_t total_;
  const unsigned threads_;
  PieceRing ring_;
  long long waited_ = 0;
  long long helped_ = 0;  // the consumer's time computing pieces

  // Piece `index` computed, prepared and published.
  void compute(std::size_t index, GridPiece& piece) {
    const Clocks::Clock::time_point began = Clocks::Clock::now();
    computePiece(grid_, layout_, latitudes_, index, piece);
    if (prepare_) prepare_(piece);
    clocks_.computed(began);
    ring_.publish(index);
  }

  // A piece the consumer computes while it waits, if one is left to claim.
  bool help() {
    std::size_t index = 0;
    GridPiece* piece = nullptr;
    if (!ring_.tryClaim(index, piece)) return false;
    const Clocks::Clock::time_point began = Clocks::Clock::now();
    compute(index, *piece);
    helped_ += Clocks::since(began);
    return true;
  }
};

}  // namespace

void computeGrid(const Grid& grid, unsigned threads, const std::function<void(GridPiece&)>& prepare,
                 const std::function<void(const GridPiece&)>& consume, GridTiming* timing,
                 const Monitor& monitor) {
  PieceRun run(grid, threads, prepare);
  ThreadGroup workers(
      run.threads() - 1, [&](unsigned worker) { run.work(worker); }, 1);
  if (workers.startFailure()) run.stop(workers.startFailure());
  run.consumeInOrder(consume, monitor);
  run.stop(nullptr);
  workers.join();
  run.finish(timing);
}

double estimatedGridSeconds(const Grid& grid, unsigned threads) {
  using Clock = std::chrono::steady_clock;
  const PieceLayout layout = pieceLayout(grid);
  const std::size_t total = grid.epochs() * layout.piecesPerEpoch;
  const std::vector<LatitudeCircle> latitudes = latitudeCircles(grid.request().latitudes);
  // Pieces spread over the grid (its epochs, its rows), until about 10 ms have been measured.
  constexpr std::size_t mostSamples = 64;
  GridPiece piece;
  const Clock::time_point start = Clock::now();
  std::size_t sampled = 0;
  while (sampled < std::min(total, mostSamples) &&
         (sampled == 0 || Clock::now() - start < std::chrono::milliseconds(10))) {
    computePiece(grid, layout, latitudes, total * sampled / std::min(total, mostSamples), piece);
    ++sampled;
  }
  const double perPiece =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(sampled);
  const unsigned cores = usableCores();
  return perPiece * static_cast<double>(total) /
         static_cast<double>(std::clamp(threads, 1u, cores));
}

}  // namespace insol

/*
 * Splits a grid into bounded pieces, computes them on worker threads and hands them to the calling
 * thread in output order. The layout gives every piece one running index across all epochs, and
 * computePiece turns that index back into an epoch and a block of latitudes and columns.
 * computeGrid starts the workers and consumes on its own thread, both sides meeting in the slots
 * of a PieceRing. A slot is the worker's from claim to publish and the consumer's from await to
 * release, so the piece data need no lock.
 */
#include "grid/grid_compute.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "io/errors.hpp"
#include "solar/date_longitude.hpp"

namespace insol::grid {

std::vector<LatitudeCircle> latitudeCircles(const std::vector<double>& latitudes) {
  std::vector<LatitudeCircle> circles;
  circles.reserve(latitudes.size());
  for (const double PHI : latitudes)
    circles.push_back(latitudeCircle(PHI, degreesToRadians));
  return circles;
}

PieceLayout pieceLayout(const GridRequest& request) {
  PieceLayout layout;
  const std::size_t rows = request.elements ? 0 : request.latitudes.size();
  const std::size_t columns = request.elements ? 0 : request.columns();
  // For the elements both factors are 0, so this branch is taken and the default of one piece per
  // epoch stands.
  if (rows * columns <= maximumPiecePoints) {
    layout.rowsPerPiece = rows;
    layout.columnsPerPiece = columns;
  } else if (columns <= maximumPiecePoints) {
    layout.rowsPerPiece = maximumPiecePoints / columns;
    layout.columnsPerPiece = columns;
    // Rounded up, so the last piece may be shorter: 181 rows of 360 columns give 32768 / 360 = 91
    // rows a piece and (181 + 90) / 91 = 2 pieces, of 91 and 90 rows.
    layout.piecesPerEpoch = (rows + layout.rowsPerPiece - 1) / layout.rowsPerPiece;
  } else {
    layout.rowsPerPiece = 1;
    layout.columnsPerPiece = maximumPiecePoints;
    // With 100000 columns this is 132767 / 32768 = 4 pieces a row, the last one holding the
    // remaining 1696 columns.
    layout.piecesPerRow = (columns + maximumPiecePoints - 1) / maximumPiecePoints;
    layout.piecesPerEpoch = rows * layout.piecesPerRow;
  }
  return layout;
}

void computePiece(const CoefficientTables& tables, const GridRequest& request,
                  const PieceLayout& layout, const std::vector<LatitudeCircle>& latitudes,
                  std::size_t index, GridPiece& piece) {
  piece.index = index;
  piece.epochIndex = index / layout.piecesPerEpoch;
  // The pieces of an epoch are consecutive: with 4 pieces per epoch, index 9 is part 1 of epoch 2.
  const std::size_t part = index % layout.piecesPerEpoch;
  piece.firstOfEpoch = part == 0;
  piece.lastOfEpoch = part + 1 == layout.piecesPerEpoch;
  piece.epochKyr = request.epochs.at(piece.epochIndex);
  const double epochYears = 1000.0 * static_cast<double>(piece.epochKyr);
  piece.orbit = computeOrbitalElements(tables, epochYears);
  if (request.elements) return;

  const std::size_t allRows = request.latitudes.size();
  const std::size_t allColumns = request.columns();
  if (layout.piecesPerRow > 1) {
    piece.firstRow = part / layout.piecesPerRow;
    piece.rows = 1;
    // With 4 pieces a row, part 7 is row 1 from column 3 * 32768 = 98304; of 100000 columns 1696
    // are left, which the minimum below picks.
    piece.firstColumn = (part % layout.piecesPerRow) * layout.columnsPerPiece;
    piece.columns = std::min(layout.columnsPerPiece, allColumns - piece.firstColumn);
  } else {
    piece.firstRow = part * layout.rowsPerPiece;
    piece.rows = std::min(layout.rowsPerPiece, allRows - piece.firstRow);
    piece.firstColumn = 0;
    piece.columns = allColumns;
  }
  const std::span<const LatitudeCircle> circles(latitudes.data() + piece.firstRow, piece.rows);
  const double solarConstantOverPi = request.solarConstant / pi;
  // A ring slot is filled many times; resizing keeps the capacity its vectors already have.
  piece.trueLongitudes.resize(piece.columns);
  piece.insolation.resize(piece.rows * piece.columns);
  piece.dayLength.resize(piece.rows * piece.columns);
  piece.days.resize(piece.rows);
  for (std::size_t column = 0; column < piece.columns; ++column) {
    const std::size_t c = piece.firstColumn + column;
    // A date falls on a different true longitude for each orbit, so it is converted anew for every
    // piece.
    const double TLS = request.byDate()
                           ? trueLongitudeFromDate(request.dates[c].month, request.dates[c].day,
                                                   piece.orbit.eccentricity,
                                                   piece.orbit.perihelionPlus180, degreesToRadians)
                           : request.longitudes[c];
    piece.trueLongitudes[column] = TLS;
    const SunPosition sun =
        sunPosition(piece.orbit.eccentricity, piece.orbit.perihelionPlus180,
                    piece.orbit.sinObliquity, TLS, degreesToRadians, solarConstantOverPi);
    // The Sun's part is the same for all latitudes, so the work goes column by column; `days`
    // takes one column, which is then spread over the row-major arrays in steps of piece.columns.
    dailyInsolationRow(sun, circles, pi, angleTolerance, piece.days);
    for (std::size_t row = 0; row < piece.rows; ++row) {
      piece.insolation[row * piece.columns + column] = piece.days[row].insolation;
      piece.dayLength[row * piece.columns + column] = piece.days[row].dayLength;
    }
  }
}

namespace {

// Pieces in flight: a ring of slots, each holding one piece from its computation to its
// consumption. Pieces are claimed with one atomic counter; each slot's state says which piece it
// holds, so a computing thread waits only when the ring is full and the consumer only for the
// piece it needs next, without a lock shared by all.
class PieceRing {
 public:
  PieceRing(std::size_t slots, std::size_t total) : pieces_(slots), states_(slots), total_(total) {}

  // The next piece to compute, once its slot is free; false when there is none or work stopped.
  bool claim(std::size_t& index) {
    // Relaxed order is enough, since the counter only has to give out each index once; consumed_
    // and the slot states order the piece data.
    index = next_.fetch_add(1, std::memory_order_relaxed);
    if (index >= total_) return false;
    // Piece `index` reuses the slot of piece index - slots, which must be consumed first: with 8
    // slots, piece 8 waits until consumed_ is at least 1.
    for (std::size_t done = consumed_.load(std::memory_order_acquire);
         done + pieces_.size() <= index; done = consumed_.load(std::memory_order_acquire)) {
      if (stopped_.load(std::memory_order_acquire)) return false;
      consumed_.wait(done, std::memory_order_acquire);
    }
    return !stopped_.load(std::memory_order_acquire);
  }

  GridPiece& slot(std::size_t index) { return pieces_[index % pieces_.size()]; }

  // The release store makes the filled piece visible to the acquiring load in await. Waking one
  // thread is enough, because only the consumer waits on a slot's state.
  void publish(std::size_t index) {
    std::atomic<std::size_t>& state = states_[index % pieces_.size()];
    state.store(index + 1, std::memory_order_release);
    state.notify_one();
  }

  // Waits for the piece `index`; false if the work was stopped.
  bool await(std::size_t index) {
    std::atomic<std::size_t>& state = states_[index % pieces_.size()];
    // The slot may still show an earlier piece or 0; neither equals index + 1, so the wait goes
    // on.
    for (std::size_t held = state.load(std::memory_order_acquire); held != index + 1;
         held = state.load(std::memory_order_acquire)) {
      if (held == stoppedState) return false;
      state.wait(held, std::memory_order_acquire);
    }
    return true;
  }

  // Pieces are released in ascending order, so one number tells which slots are free. Several
  // workers may be waiting for it, hence notify_all.
  void release(std::size_t index) {
    consumed_.store(index + 1, std::memory_order_release);
    consumed_.notify_all();
  }

  // Keeps the first failure; a null one never replaces it. stopped_ is set before the values that
  // threads wait on, so a thread woken by them finds it set.
  void stop(std::exception_ptr failure) {
    {
      std::lock_guard lock(failureMutex_);
      if (!failure_) failure_ = failure;
    }
    stopped_.store(true, std::memory_order_release);
    consumed_.store(stoppedConsumed, std::memory_order_release);
    consumed_.notify_all();
    for (std::atomic<std::size_t>& state : states_) {
      state.store(stoppedState, std::memory_order_release);
      state.notify_all();
    }
  }

  std::exception_ptr failure() {
    std::lock_guard lock(failureMutex_);
    return failure_;
  }

 private:
  static constexpr std::size_t stoppedState = ~std::size_t{0};
  // Half the range, so that adding the slot count in claim cannot wrap round, while the sum still
  // exceeds the index of a waiting worker and ends its wait.
  static constexpr std::size_t stoppedConsumed = ~std::size_t{0} / 2;

  std::vector<GridPiece> pieces_;
  std::vector<std::atomic<std::size_t>> states_;  // piece + 1 held by the slot, 0 for none
  std::size_t total_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> consumed_{0};
  std::atomic<bool> stopped_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
};

}  // namespace

void computeGrid(const CoefficientTables& tables, const GridRequest& request,
                 const std::function<void(GridPiece&)>& prepare,
                 const std::function<void(const GridPiece&)>& consume, GridTiming* timing) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::atomic<long long> busyNanoseconds{0};
  std::atomic<long long> lastNanoseconds{0};
  auto since = [](Clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count();
  };
  const std::vector<LatitudeCircle> latitudes = latitudeCircles(request.latitudes);
  const PieceLayout layout = pieceLayout(request);
  const std::size_t total = static_cast<std::size_t>(request.epochs.count) * layout.piecesPerEpoch;
  const unsigned threads = std::max(1u, request.threads);
  // Pieces in flight: a few per thread, and as many more as about 16 MB allow (at some 100 bytes a
  // point, numbers and their text), so that computing goes on while the writer stores a block;
  // never more than memoryInFlight allows.
  const std::size_t pieceBytes =
      layout.rowsPerPiece * layout.columnsPerPiece * 100 + sizeof(GridPiece) + 256;
  const std::size_t wanted =
      std::max<std::size_t>(4 * static_cast<std::size_t>(threads),
                            std::min<std::size_t>(256, (std::size_t{16} << 20) / pieceBytes));
  // Full pieces of 32768 points take about 3.3 MB, so the upper bound is 40: 8 threads get 4 * 8 =
  // 32 slots, 16 threads get 40 instead of 64. Even then it stays above the lower bound of 2, as
  // clamp requires.
  const std::size_t slots = std::clamp<std::size_t>(wanted, 2, memoryInFlight / pieceBytes);
  PieceRing ring(slots, total);
  auto work = [&] {
    try {
      std::size_t index = 0;
      while (ring.claim(index)) {
        const Clock::time_point began = Clock::now();
        GridPiece& piece = ring.slot(index);
        computePiece(tables, request, layout, latitudes, index, piece);
        prepare(piece);
        busyNanoseconds.fetch_add(since(began), std::memory_order_relaxed);
        const long long done = since(start);
        // Keeps the maximum over all threads: a failed exchange reloads `seen`, and the loop ends
        // once a later time is already stored.
        for (long long seen = lastNanoseconds.load(std::memory_order_relaxed);
             seen < done && !lastNanoseconds.compare_exchange_weak(seen, done);) {
        }
        ring.publish(index);
      }
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is handed to the
      // ring and thrown again by the calling thread.
      ring.stop(std::current_exception());
    }
  };
  std::vector<std::thread> workers;
  // Room is made before the first thread starts, so that adding a thread never has to grow the
  // vector while others run.
  workers.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i)
      workers.emplace_back(work);
  } catch (const std::system_error& error) {
    // A thread that cannot be started: the others end, and the failure says what it was.
    ring.stop(std::make_exception_ptr(
        Error("cannot start " + std::to_string(threads) + " threads: " + error.what())));
  }
  try {
    long long waited = 0;
    for (std::size_t index = 0; index < total; ++index) {
      const Clock::time_point began = Clock::now();
      if (!ring.await(index)) break;
      waited += since(began);
      consume(ring.slot(index));
      ring.release(index);
    }
    if (timing != nullptr) timing->waiting = static_cast<double>(waited) * 1e-9;
  } catch (...) {
    ring.stop(std::current_exception());
  }
  // Null adds no failure and keeps a recorded one. The workers use this function's locals by
  // reference, so they must be joined before it returns or throws.
  ring.stop(nullptr);
  for (std::thread& worker : workers)
    worker.join();
  if (timing != nullptr) {
    timing->busy = static_cast<double>(busyNanoseconds.load()) * 1e-9;
    timing->lastComputed = static_cast<double>(lastNanoseconds.load()) * 1e-9;
  }
  if (const std::exception_ptr failure = ring.failure()) std::rethrow_exception(failure);
}

}  // namespace insol::grid

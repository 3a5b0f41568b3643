// The computation of a grid, in pieces of bounded size, spread over threads and delivered in order.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <any>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "insol/insolation.hpp"
#include "insol/orbit.hpp"
#include "insol/request.hpp"

namespace insol {

/// The most points one piece holds. With its numbers and their text a piece takes a few
/// megabytes at most, whatever the size of the grid.
inline constexpr std::size_t maximumPiecePoints = 32768;

/// The memory that the pieces in flight may take, with their text: 128 MB.
inline constexpr std::size_t memoryInFlight = std::size_t{128} << 20;

/// The most values of a block of the file laid out otherwise than its piece (forEachBox's
/// scratch), at least one step's: as many as a piece's points, so that a piece repeated along
/// many longitudes is handed over step by step instead of in one block of hundreds of times the
/// piece's own memory on every computing thread.
inline constexpr std::size_t maximumBoxValues = maximumPiecePoints;

/// What a piece holds per column, for the epoch of the piece.
enum ColumnValue : std::size_t {
  trueLongitudeValue = 0,  ///< daily and instantaneous: the column's true longitude, degrees
  intervalStartValue = 0,  ///< mean: the true longitude where the interval starts, degrees
  intervalEndValue = 1,    ///< mean: where it ends
  intervalDaysValue = 2,   ///< mean: its duration, days
};

/// One piece of a grid: one epoch's orbital elements and the grid's values over a block of its
/// latitudes and columns. An epoch whose points fit one piece is one piece; a larger one is cut
/// into blocks of whole latitude rows, or, when one row alone is too large, each row into runs of
/// columns. Pieces follow each other in the order of the output: epoch, then latitude, then
/// column.
struct GridPiece {
  std::size_t index = 0;       ///< position among all pieces, in the order of the output
  std::size_t epochIndex = 0;  ///< position on the epoch axis
  double epochKyr = 0.0;       ///< the epoch, thousands of years
  bool firstOfEpoch = true;    ///< the epoch's first piece
  bool lastOfEpoch = true;     ///< the epoch's last piece
  std::size_t firstRow = 0;    ///< the block: latitudes firstRow .. firstRow + rows - 1,
  std::size_t rows = 0;        ///< and columns firstColumn .. firstColumn + columns - 1
  std::size_t firstColumn = 0;
  std::size_t columns = 0;
  OrbitalElements orbit;
  /// Per column of the block (ColumnValue): the true longitude of each column, or the start, end
  /// and duration of each interval.
  std::array<std::vector<double>, 3> columnValues;
  /// The grid's values, [field][row * columns + column] within the block, fields in the order of
  /// Grid::fields: the daily insolation (W/m^2) and the length of the day (hours), and with
  /// Request::cosZenith the daily mean cosine of the zenith angle; the annual mean (W/m^2); the
  /// interval mean (W/m^2); the caloric summer and winter energies (GJ/m^2) and their threshold
  /// (W/m^2); the energy above the threshold (GJ/m^2) and the days it takes; the instantaneous
  /// insolation (W/m^2) and the cosine of the zenith angle, and at Request::utcHours the Sun's
  /// azimuth (degrees).
  std::array<std::vector<double>, 3> values;
  /// The caller's own room for what it makes of the piece in `prepare` (a writer's text or its
  /// compressed chunks) until `consume`: kept with the memory the piece is computed in and
  /// reused with it, so that it is allocated once per buffer rather than once per piece.
  std::any room;

  /// Whether the block is the whole epoch.
  bool wholeEpoch() const { return firstOfEpoch && lastOfEpoch; }
};

/// How the epochs of a grid are cut into pieces (GridPiece): a piece holds whole rows of one
/// epoch, as many as fit in maximumPiecePoints of work, or part of one row when a row alone
/// holds more. A writer stores its chunks piece by piece.
struct PieceLayout {
  std::size_t rowsPerPiece = 0;     ///< latitude rows in a piece (1 when rows are cut)
  std::size_t columnsPerPiece = 0;  ///< columns in a piece (all of them unless rows are cut)
  std::size_t piecesPerRow = 1;     ///< when rows are cut: pieces in one row
  std::size_t piecesPerEpoch = 1;
};

/// The pieces of `grid`, as computeGrid cuts it.
PieceLayout pieceLayout(const Grid& grid);

/// Where the time of computeGrid went, in seconds of wall clock.
struct GridTiming {
  double lastComputed = 0.0;  ///< from the start until the last piece was computed
  double busy = 0.0;          ///< the computing threads' time on their pieces, added up
  double waiting = 0.0;       ///< the calling thread's time waiting for the next piece
};

/// Computes every piece of `grid` on `threads` computing threads (1 to maximumThreads, or 0 for
/// one per core; others throw RequestError) while the
/// calling thread takes the results: `prepare`, when given (it may be empty), runs on the
/// computing thread right after a piece is filled (a writer formats it there); `consume`, when
/// given, runs on the calling thread, once per piece,
/// in the order of the output whatever the thread count, so writing overlaps computing. The
/// pieces held at once take at most about memoryInFlight bytes, whatever the grid and the thread
/// count. An exception thrown by either callback, or a thread that cannot be started (an Error
/// that says so), stops the computation and is thrown again here once every thread has ended.
///
/// The values: the orbit of each epoch from the request's source once; the daily insolation for
/// each column the Sun's part (the longitude, or the date's longitude for this orbit) once, then
/// each latitude; the quantities over the year from the orbit's year (OrbitYear), once per piece
/// for all its latitudes. Each value is, to the bit, what the single-point functions of the
/// library give for the same inputs.
///
/// With `monitor`, the calling thread calls it about every 20 ms with the share of the pieces
/// taken (0 to 1); once it returns true the computation stops as for a failure, and Interrupted
/// is thrown.
void computeGrid(const Grid& grid, unsigned threads, const std::function<void(GridPiece&)>& prepare,
                 const std::function<void(const GridPiece&)>& consume, GridTiming* timing = nullptr,
                 const std::function<bool(double done)>& monitor = {});

/// About how many seconds computing `grid` on `threads` threads takes, at the rate measured on a
/// sample of it: pieces spread over its epochs and rows, computed (for about 10 ms) and thrown
/// away, the work spread evenly over the threads, up to one per core. Writing the values is not
/// counted. For a refusal, before any work, of a grid that would take days.
double estimatedGridSeconds(const Grid& grid, unsigned threads);

}  // namespace insol

#endif  // C++17

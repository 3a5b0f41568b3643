// The computation of a grid, in pieces of bounded size, spread over threads and delivered in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/grid_request.hpp"
#include "insol/orbit.hpp"
#include "solar/daily_insolation.hpp"

namespace insol::grid {

/// The most points one piece holds. With its numbers and their text a piece takes a few
/// megabytes at most, whatever the size of the grid.
inline constexpr std::size_t maximumPiecePoints = 32768;

/// How the epochs are cut into pieces: an epoch whose points fit one piece is one piece; a larger
/// one is cut into blocks of whole latitude rows, or, when one row alone is too large, each row
/// into runs of columns. Pieces follow each other in the order of the output: epoch, then
/// latitude, then column.
struct PieceLayout {
  std::size_t rowsPerPiece = 0;     ///< latitude rows in a piece (1 when rows are cut)
  std::size_t columnsPerPiece = 0;  ///< columns in a piece (all of them unless rows are cut)
  std::size_t piecesPerRow = 1;     ///< when rows are cut: pieces in one row
  std::size_t piecesPerEpoch = 1;
};

PieceLayout pieceLayout(const GridRequest& request);

/// One piece of the grid: one epoch's orbital elements and the insolation over a block of its
/// latitudes and columns.
struct GridPiece {
  std::size_t index = 0;       ///< position among all pieces, in the order of the output
  std::size_t epochIndex = 0;  ///< position on the epoch axis
  std::int32_t epochKyr = 0;   ///< thousands of years
  bool firstOfEpoch = true;    ///< the epoch's first piece
  bool lastOfEpoch = true;     ///< the epoch's last piece
  std::size_t firstRow = 0;    ///< the block: latitudes firstRow .. firstRow + rows - 1,
  std::size_t rows = 0;        ///< and columns firstColumn .. firstColumn + columns - 1
  std::size_t firstColumn = 0;
  std::size_t columns = 0;
  OrbitalElements orbit;
  std::vector<double> trueLongitudes;  ///< per column of the block
  std::vector<double> insolation;      ///< W/m^2, [row * columns + column] within the block
  std::vector<double> dayLength;       ///< hours, same layout
  std::vector<DayInsolation> days;     ///< room for one column while it is computed
  std::string text;                    ///< room for a writer to format the piece in a worker

  /// Whether the block is the whole epoch.
  bool wholeEpoch() const { return firstOfEpoch && lastOfEpoch; }
};

/// The latitudes' parts of the insolation, computed once for the whole grid.
std::vector<LatitudeCircle> latitudeCircles(const std::vector<double>& latitudes);

/// Fills `piece` as piece `index` of the request: the epoch's orbital elements, then for each
/// column of the block the Sun's part (the longitude, or the date's longitude for this orbit) and
/// for each latitude of the block the daily insolation. The numbers are those of the interactive
/// program for the same latitude, longitude or date and epoch.
void computePiece(const CoefficientTables& tables, const GridRequest& request,
                  const PieceLayout& layout, const std::vector<LatitudeCircle>& latitudes,
                  std::size_t index, GridPiece& piece);

/// Computes every piece of the request on `request.threads` computing threads while the calling
/// thread takes the results: `prepare` runs on the computing thread right after a piece is filled
/// (a writer formats it there); `consume` runs on the calling thread, once per piece, in the order
/// of the output whatever the thread count, so writing overlaps computing. The pieces held at once
/// take at most about memoryInFlight bytes, whatever the grid and the thread count. An exception
/// thrown by either callback, or a thread that cannot be started, stops the computation and is
/// thrown again here.
/// Where the time of computeGrid went, in seconds of wall clock.
struct GridTiming {
  double lastComputed = 0.0;  ///< from the start until the last piece was computed
  double busy = 0.0;          ///< the computing threads' time on their pieces, added up
  double waiting = 0.0;       ///< the calling thread's time waiting for the next piece
};

void computeGrid(const CoefficientTables& tables, const GridRequest& request,
                 const std::function<void(GridPiece&)>& prepare,
                 const std::function<void(const GridPiece&)>& consume,
                 GridTiming* timing = nullptr);

/// The memory that the pieces in flight may take, with their text: 128 MB.
inline constexpr std::size_t memoryInFlight = std::size_t{128} << 20;

}  // namespace insol::grid

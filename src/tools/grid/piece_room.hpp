// What insol-grid's writers make of a piece on a computing thread, kept in the piece's room
// (GridPiece::room) until the piece is written on the calling thread.
#pragma once

#include <any>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "insol/grid.hpp"

namespace insol::grid {

/// The compressed chunks of one field of a piece, one after the other (NetCDF).
struct EncodedChunks {
  std::vector<unsigned char> bytes;        ///< the chunks' zlib streams, in turn
  std::vector<std::size_t> ends;           ///< where each chunk's stream ends in `bytes`
  std::vector<unsigned long long> starts;  ///< where each chunk starts in its variable, in turn
  void clear() {
    bytes.clear();
    ends.clear();
    starts.clear();
  }
};

struct PieceRoom {
  std::string text;                     ///< the piece's CSV rows
  std::array<EncodedChunks, 3> fields;  ///< each field's compressed chunks (NetCDF)
};

/// The writers' room of `piece`, made on its first use (on a computing thread, in `prepare`).
inline PieceRoom& pieceRoom(GridPiece& piece) {
  if (!piece.room.has_value()) piece.room.emplace<PieceRoom>();
  return std::any_cast<PieceRoom&>(piece.room);
}

/// The room that `prepare` filled, once the piece comes to be written.
inline const PieceRoom& pieceRoom(const GridPiece& piece) {
  return std::any_cast<const PieceRoom&>(piece.room);
}

}  // namespace insol::grid

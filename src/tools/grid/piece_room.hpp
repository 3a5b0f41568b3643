// What insol-grid's writers make of a piece on a computing thread, kept in the piece's room
// (GridPiece::room) until the piece is written on the calling thread.
#pragma once

#include <any>
#include <array>
#include <string>
#include <vector>

#include "insol/grid.hpp"

namespace insol::grid {

struct PieceRoom {
  std::string text;  ///< the piece's CSV rows
  /// Each field's compressed chunk (NetCDF), and where it goes in its variable.
  std::array<std::vector<unsigned char>, 3> encoded;
  std::array<std::vector<unsigned long long>, 3> encodedAt;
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

/*
 * Lists the candidate paths without testing whether they exist, the second one derived from the
 * path of the running program.
 */
#include "tools/grid/coefficient_search.hpp"

#include <limits.h>
#include <unistd.h>

#include <array>

namespace insol::grid {

std::vector<std::string> defaultCoefficientPlaces() {
  std::vector<std::string> places{"INSOL.IN"};
  std::array<char, PATH_MAX> program{};
  const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size() - 1);
  // readlink writes no terminator, so its length bounds the string.
  if (length > 0) {
    std::string folder(program.data(), static_cast<std::size_t>(length));
    folder.erase(folder.find_last_of('/'));
    places.push_back(folder + "/" + INSOL_DATA_FROM_BINARY + "/INSOL.IN");
  }
  places.push_back(std::string(INSOL_SOURCE_DATA) + "/INSOL.IN");
  return places;
}

}  // namespace insol::grid

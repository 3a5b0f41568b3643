// The library's one table of what its computations give: each result's name, units, long name
// and CF standard name. The point quantities' outputs, Python's DataArray attributes, and the
// units and standard names of the grid's variables are all read from it.
#pragma once

#include <string_view>
#include <vector>

namespace insol {

/// How a result is named and measured: its units in UDUNITS ("W m-2", "h"; hours and days as "h"
/// and "d", which CF readers leave as numbers rather than decode as durations), its long name, and
/// its CF standard name (or "").
struct ResultInfo {
  const char* name;  ///< a point quantity's output: "insolation", "day_length", ...
  const char* units;
  const char* longName;
  const char* standardName;
};

/// Every result, once each, in one table.
const std::vector<ResultInfo>& resultInfos();

/// The entry of resultInfos() for `name`; throws Error for a name that is none of them.
const ResultInfo& resultInfo(std::string_view name);

}  // namespace insol

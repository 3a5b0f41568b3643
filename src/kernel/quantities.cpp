// How each quantity's values are named in files: the variables, their long names and CSV
// columns; their units and standard names are those of the table of results.
#include <cstdio>
#include <string>

#include "insol/grid_layout.hpp"
#include "insol/number_text.hpp"
#include "insol/results.hpp"

namespace insol {
namespace {

// Gives the titles, variables, labels and CSV header under which a grid's values are written.
// quantityInfo starts from the fixed description of the quantity in describe, then adds the fields
// and wording that the request's options bring. csvColumns takes its last columns from that same
// description, so the names in CSV files and variables change together. This constant fills the
// places of the field array beyond fieldCount.
constexpr FieldInfo none{"", "", "", "", "", ""};

// A grid's variable of `result`: its units and standard name are the result's, its long name the
// result's unless `longName` says which mean or which energy the quantity gives.
FieldInfo field(const char* result, const char* variable, const char* longName,
                const char* cellMethods, const char* column) {
  // `result` is a key into the table of results and `variable` the name in the file; they may
  // differ, as "summer" and "caloric_summer_energy" do.
  const ResultInfo& info = resultInfo(result);
  return {variable,    info.units, info.standardName, longName ? longName : info.longName,
          cellMethods, column};
}

// The number after the title is fieldCount, how many of the three fields count; it must agree with
// Grid::fields for the same request. Optional third fields are left to quantityInfo.
QuantityInfo describe(Quantity quantity) {
  switch (quantity) {
    case Quantity::daily:
      return {quantity,
              "Daily mean insolation at the top of the atmosphere",
              2,
              {{field("insolation", "insolation",
                      "daily mean insolation at the top of the atmosphere", "", "insolation_w_m2"),
                field("day_length", "day_length", nullptr, "", "day_length_h"), none}}};
    // Shares the "insolation" result with the daily mean, so units and standard name are the same;
    // the long name, the cell method and the column tell the two apart.
    case Quantity::annual:
      return {
          quantity,
          "Annual mean insolation at the top of the atmosphere",
          1,
          {{field("insolation", "insolation", "annual mean insolation at the top of the atmosphere",
                  "time: mean", "annual_mean_insolation_w_m2"),
            none, none}}};
    // The title and the table's long name are general here; quantityInfo makes them specific once
    // it knows the intervals.
    case Quantity::mean:
      return {quantity,
              "Mean insolation over intervals of the year at the top of the atmosphere",
              1,
              {{field("mean", "insolation", nullptr, "time: mean", "mean_insolation_w_m2"), none,
                none}}};
    case Quantity::caloric:
      return {
          quantity,
          "Caloric summer and winter half-years",
          3,
          {{field("summer", "caloric_summer_energy", nullptr, "time: sum", "caloric_summer_gj_m2"),
            field("winter", "caloric_winter_energy", nullptr, "time: sum", "caloric_winter_gj_m2"),
            field("threshold", "caloric_threshold", nullptr, "", "threshold_w_m2")}}};
    case Quantity::threshold:
      return {
          quantity,
          "Insolation energy above a threshold",
          2,
          {{field("energy", "energy_above",
                  "energy received while the daily mean insolation is at or above the threshold",
                  "time: sum", "energy_above_gj_m2"),
            field("days", "days_above",
                  "time during which the daily mean insolation is at or above the threshold", "",
                  "days_above"),
            none}}};
    case Quantity::instantaneous:
      return {
          quantity,
          "Instantaneous insolation at the top of the atmosphere",
          2,
          {{field("insolation", "insolation",
                  "instantaneous insolation at the top of the atmosphere", "", "insolation_w_m2"),
            field("cos_zenith", "cos_zenith", nullptr, "", "cos_zenith"), none}}};
    // Leaves the switch for the return below, which holds no fields: the elements have their own
    // fixed columns in csvColumns.
    case Quantity::elements:
      break;
  }
  return {Quantity::elements, "Orbital elements of the Earth", 0, {{none, none, none}}};
}

constexpr const char* monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

QuantityInfo quantityInfo(const Grid& grid) {
  QuantityInfo info = describe(grid.quantity());
  if (grid.quantity() == Quantity::daily && grid.request().cosZenith) {
    // The third place held `none`; raising the count is what makes writers see it. Grid::fields
    // gives 3 on the same condition.
    info.fieldCount = 3;
    info.fields[2] =
        field("cos_zenith", "cos_zenith",
              "daily mean cosine of the solar zenith angle, weighted by the insolation", "",
              "mean_cos_zenith");
  }
  // With hour angles or solar times the count stays 2, again as in Grid::fields.
  if (grid.quantity() == Quantity::instantaneous && grid.longitudesComputed()) {
    info.fieldCount = 3;
    info.fields[2] = field("azimuth", "azimuth", nullptr, "", "azimuth_deg");
  }
  // The rest concerns means only, whose wording depends on the intervals.
  if (grid.quantity() != Quantity::mean) return info;
  switch (grid.request().intervals) {
    case Intervals::calendarMonths:
      info.title = "Calendar-month mean insolation at the top of the atmosphere";
      // The only case that changes the variable's long name too; the others change the title and
      // keep the table's long name.
      info.fields[0].longName = "calendar-month mean insolation at the top of the atmosphere";
      break;
    case Intervals::celestialMonths:
      info.title = "Celestial-month mean insolation at the top of the atmosphere";
      break;
    case Intervals::seasons:
      info.title = "Seasonal mean insolation at the top of the atmosphere";
      break;
    case Intervals::days:
      info.title = "Mean insolation over days of the year at the top of the atmosphere";
      break;
    // Intervals given by the caller keep the general title from describe.
    case Intervals::between:
    case Intervals::none:
      break;
  }
  return info;
}

std::string intervalLabel(const Grid& grid, std::size_t column) {
  // Columns run from January, so column 1 is "Feb"; the remainder keeps the index within the
  // twelve names.
  if (grid.request().intervals == Intervals::calendarMonths) return monthNames[column % 12];
  if (grid.request().intervals == Intervals::days) {
    const DayRange& range = grid.request().dayRanges[column];
    // The days are numbered from 1 and both ends are included: a range of 1 to 31 gives "days
    // 1-31".
    return "days " + std::to_string(range.first) + "-" + std::to_string(range.last);
  }
  // Calendar months and day ranges have returned above; what is left has fixed bounds in true
  // longitude, for example 30 to 60 for the second celestial month.
  const LongitudeInterval& interval = grid.fixedIntervals()[column];
  return significantText(interval.start, 10) + "-" + significantText(interval.end, 10);
}

std::string csvColumns(const Grid& grid) {
  // Must return before the latitude column, which elements do not have, and before the fields, of
  // which describe gives none.
  if (grid.elements()) {
    return "epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,obliquity_deg";
  }
  std::string header = "epoch_kyr,latitude_deg,";
  // Each piece added here ends with a comma, because at least one field follows. The order must be
  // that in which the rows are written.
  if (grid.overDays()) {
    if (grid.byDate()) header += "month,day,";
    header += "true_longitude_deg,";
    if (grid.quantity() == Quantity::instantaneous) header += "hour_angle_deg,";
  } else if (grid.quantity() == Quantity::mean) {
    header += "interval,start_true_longitude_deg,end_true_longitude_deg,duration_days,";
  } else if (grid.quantity() == Quantity::threshold) {
    header += "threshold_w_m2,";
  }
  const QuantityInfo info = quantityInfo(grid);
  // Commas go between fields only. A threshold grid ends up with
  // "epoch_kyr,latitude_deg,threshold_w_m2,energy_above_gj_m2,days_above".
  for (std::size_t f = 0; f < info.fieldCount; ++f)
    header += std::string(f > 0 ? "," : "") + info.fields[f].column;
  return header;
}

}  // namespace insol

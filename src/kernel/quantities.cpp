// The names and units of each quantity's values, one descriptor per quantity.
#include <cstdio>
#include <string>

#include "insol/grid_layout.hpp"
#include "insol/number_text.hpp"

namespace insol {
namespace {

constexpr const char* flux = "toa_incoming_shortwave_flux";
constexpr const char* energy = "integral_wrt_time_of_toa_incoming_shortwave_flux";

constexpr FieldInfo none{"", "", "", "", "", ""};

constexpr QuantityInfo descriptors[] = {
    {Quantity::daily,
     "Daily mean insolation at the top of the atmosphere",
     2,
     {{{"insolation", "W m-2", flux, "daily mean insolation at the top of the atmosphere", "",
        "insolation_w_m2"},
       // Units "h" (hours): a unit spelled "hours" would make readers decode the lengths as time
       // spans instead of numbers.
       {"day_length", "h", "", "length of the day, sunrise to sunset", "", "day_length_h"},
       none}}},
    {Quantity::annual,
     "Annual mean insolation at the top of the atmosphere",
     1,
     {{{"insolation", "W m-2", flux, "annual mean insolation at the top of the atmosphere",
        "time: mean", "annual_mean_insolation_w_m2"},
       none,
       none}}},
    {Quantity::mean,
     "Mean insolation over intervals of the year at the top of the atmosphere",
     1,
     {{{"insolation", "W m-2", flux,
        "mean insolation over the interval at the top of the atmosphere", "time: mean",
        "mean_insolation_w_m2"},
       none,
       none}}},
    {Quantity::caloric,
     "Caloric summer and winter half-years",
     3,
     {{{"caloric_summer_energy", "GJ m-2", energy,
        "energy received in the caloric summer half-year", "time: sum", "caloric_summer_gj_m2"},
       {"caloric_winter_energy", "GJ m-2", energy,
        "energy received in the caloric winter half-year", "time: sum", "caloric_winter_gj_m2"},
       {"caloric_threshold", "W m-2", "",
        "daily mean insolation that divides the caloric half-years", "", "threshold_w_m2"}}}},
    {Quantity::threshold,
     "Insolation energy above a threshold",
     2,
     {{{"energy_above", "GJ m-2", energy,
        "energy received while the daily mean insolation is at or above the threshold", "time: sum",
        "energy_above_gj_m2"},
       // Units "d" (days), for the reason of "h" above.
       {"days_above", "d", "",
        "time during which the daily mean insolation is at or above the threshold", "",
        "days_above"},
       none}}},
    {Quantity::instantaneous,
     "Instantaneous insolation at the top of the atmosphere",
     2,
     {{{"insolation", "W m-2", flux, "instantaneous insolation at the top of the atmosphere", "",
        "insolation_w_m2"},
       {"cos_zenith", "1", "", "cosine of the solar zenith angle, negative below the horizon", "",
        "cos_zenith"},
       none}}},
    {Quantity::elements, "Orbital elements of the Earth", 0, {{none, none, none}}},
};

constexpr const char* monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

QuantityInfo quantityInfo(const Grid& grid) {
  QuantityInfo info = descriptors[0];
  for (const QuantityInfo& descriptor : descriptors) {
    if (descriptor.quantity == grid.quantity()) info = descriptor;
  }
  if (grid.quantity() == Quantity::daily && grid.request().cosZenith) {
    info.fieldCount = 3;
    info.fields[2] = {
        "cos_zenith", "1",
        "",           "daily mean cosine of the solar zenith angle, weighted by the insolation",
        "",           "mean_cos_zenith"};
  }
  if (grid.quantity() == Quantity::instantaneous && grid.longitudesComputed()) {
    info.fieldCount = 3;
    info.fields[2] = {"azimuth",
                      "degree",
                      "solar_azimuth_angle",
                      "azimuth of the Sun, from north through east",
                      "",
                      "azimuth_deg"};
  }
  if (grid.quantity() != Quantity::mean) return info;
  switch (grid.request().intervals) {
    case Intervals::calendarMonths:
      info.title = "Calendar-month mean insolation at the top of the atmosphere";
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
    case Intervals::between:
    case Intervals::none:
      break;
  }
  return info;
}

std::string intervalLabel(const Grid& grid, std::size_t column) {
  if (grid.request().intervals == Intervals::calendarMonths) return monthNames[column % 12];
  if (grid.request().intervals == Intervals::days) {
    const DayRange& range = grid.request().dayRanges[column];
    return "days " + std::to_string(range.first) + "-" + std::to_string(range.last);
  }
  const LongitudeInterval& interval = grid.fixedIntervals()[column];
  return significantText(interval.start, 10) + "-" + significantText(interval.end, 10);
}

std::string csvColumns(const Grid& grid) {
  if (grid.elements()) {
    return "epoch_kyr,eccentricity,perihelion_longitude_deg,precession_parameter,obliquity_deg";
  }
  std::string header = "epoch_kyr,latitude_deg,";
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
  for (std::size_t f = 0; f < info.fieldCount; ++f)
    header += std::string(f > 0 ? "," : "") + info.fields[f].column;
  return header;
}

}  // namespace insol

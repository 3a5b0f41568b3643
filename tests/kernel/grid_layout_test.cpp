// The layout of a grid's file: one descriptor per quantity, coordinates that run one way, and
// global attributes that say where the orbit came from.
#include "insol/grid_layout.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "insol/coefficients.hpp"

namespace insol {
namespace {

// Builds small grids and checks what their files would say: names, units and titles, the order of
// the coordinates, and the attributes on the orbit's origin. The request helper gives each
// quantity two epochs, two latitudes and just the further axes it needs, with the coefficient
// series as orbit; elements drop the latitudes. Tests change a copy of that request, wrap it in a
// Grid and pass it to quantityInfo, gridLayout or checkLayout.
Request request(Quantity quantity) {
  Request r;
  r.quantity = quantity;
  r.epochs = {Epoch::fromKyr(-1), Epoch::fromKyr(0)};
  r.latitudes = {-30.0, 65.0};
  if (quantity == Quantity::daily || quantity == Quantity::instantaneous) r.longitudes = {90.0};
  if (quantity == Quantity::instantaneous) r.solarTimes = {12.0};
  if (quantity == Quantity::mean) r.intervals = Intervals::seasons;
  if (quantity == Quantity::elements) r.latitudes.clear();
  r.orbit = OrbitSource(loadCoefficientFile(INSOL_DEFAULT_COEFFICIENTS));
  return r;
}

// Returns the text of the first global with this name, or "(none)", which lets a test assert that
// an attribute is absent. An attribute that holds something other than a string makes std::get
// throw.
std::string globalText(const GridLayout& layout, const std::string& name) {
  for (const Attribute& attribute : layout.globals) {
    if (attribute.name == name) return std::get<std::string>(attribute.value);
  }
  return "(none)";
}

TEST(GridLayout, EachQuantityNamesItsValuesWithUnitsOnce) {
  for (const Quantity quantity :
       {Quantity::daily, Quantity::annual, Quantity::mean, Quantity::caloric, Quantity::threshold,
        Quantity::instantaneous, Quantity::elements}) {
    SCOPED_TRACE(quantityName(quantity));
    const Grid grid(request(quantity));
    const QuantityInfo info = quantityInfo(grid);
    EXPECT_EQ(grid.fields(), info.fieldCount);
    std::set<std::string> names, columns;
    for (std::size_t f = 0; f < info.fieldCount; ++f) {
      EXPECT_STRNE("", info.fields[f].units);
      // insert gives false in second for a name already in the set, so two fields sharing a name
      // or a column fail here.
      EXPECT_TRUE(names.insert(info.fields[f].name).second);
      EXPECT_TRUE(columns.insert(info.fields[f].column).second);
    }
    const GridLayout layout = gridLayout(grid, {});
    EXPECT_EQ(info.title, globalText(layout, "title"));
    for (std::size_t f = 0; f < info.fieldCount; ++f)
      EXPECT_NE(nullptr, layout.find(info.fields[f].name));
  }
  Request months = request(Quantity::mean);
  months.intervals = Intervals::calendarMonths;
  EXPECT_STREQ("Calendar-month mean insolation at the top of the atmosphere",
               quantityInfo(Grid(months)).title);
  EXPECT_EQ("Jun", intervalLabel(Grid(months), 5));
  // Labels count from 0: the fourth season, index 3, starts at 3 * 90 = 270 degrees.
  EXPECT_EQ("270-360", intervalLabel(Grid(request(Quantity::mean)), 3));
}

// The coordinates of a file run one way, or its layout is refused naming the coordinate. A
// coordinate out of order showed the fault (a file whose xarray selections by slice raise
// KeyError), and so did --between 0:90,350:380,100:200, whose middles 45, 365, 150 make the
// solar_longitude coordinate.
TEST(GridLayout, CoordinatesOfAFileRunOneWay) {
  // Gives the name of the field refused, or "" when the layout is accepted. The request is taken
  // by value, so the time axis set here does not reach the caller's copy. The Grid is built inside
  // the try, so a refusal by its constructor is reported in the same way.
  auto refused = [](Request r, TimeAxis axis) -> std::string {
    r.timeAxis = axis;
    try {
      checkLayout(Grid(r));
    } catch (const RequestError& error) {
      return fieldName(error.field());
    }
    return "";
  };
  Request daily = request(Quantity::daily);
  EXPECT_EQ("", refused(daily, TimeAxis::epoch));
  daily.latitudes = {0.0, 65.0, 45.0};
  EXPECT_EQ("latitudes", refused(daily, TimeAxis::epoch));
  // One way again, which also leaves the longitudes below as the only coordinate out of order.
  daily.latitudes = {65.0, 45.0, 0.0};
  EXPECT_EQ("", refused(daily, TimeAxis::epoch)) << "decreasing is one way too";
  daily.longitudes = {90.0, 0.0, 180.0};
  EXPECT_EQ("longitudes", refused(daily, TimeAxis::epoch));

  Request calendar = request(Quantity::daily);
  // The dates take the place of the longitude that the helper sets.
  calendar.longitudes.clear();
  calendar.dates = {{12, 21}, {6, 21}};
  EXPECT_EQ("", refused(calendar, TimeAxis::epoch));
  EXPECT_EQ("dates", refused(calendar, TimeAxis::calendar)) << "a time axis only increases";
  calendar.dates = {{6, 21}, {12, 21}};
  EXPECT_EQ("", refused(calendar, TimeAxis::calendar)) << "and takes every epoch";

  Request between = request(Quantity::mean);
  between.intervals = Intervals::between;
  between.between = {{0.0, 90.0}, {350.0, 380.0}, {100.0, 200.0}};
  EXPECT_EQ("between", refused(between, TimeAxis::epoch));
  // The middle 365 must not be wrapped to 5: the middles 5, 150, 45 would turn back and be
  // refused.
  between.between = {{350.0, 380.0}, {100.0, 200.0}, {0.0, 90.0}};
  EXPECT_EQ("", refused(between, TimeAxis::epoch)) << "middles 365, 150, 45: one way";
}

TEST(GridLayout, TheFileSaysWhereItsOrbitCameFrom) {
  LayoutOptions options;
  // Stays set for all three layouts, so its absence from the last two shows that the kind of orbit
  // decides whether it is written.
  options.coefficientFile = "data/INSOL.IN";
  Request r = request(Quantity::daily);
  const GridLayout series = gridLayout(Grid(r), options);
  EXPECT_EQ("data/INSOL.IN", globalText(series, "coefficient_file"));
  EXPECT_EQ("(none)", globalText(series, "orbit_table"));

  // The table spans -5 to 5 kyr, around the request's epochs of -1 and 0.
  r.orbit = OrbitSource(OrbitTable(
      {{Epoch::fromKyr(-5), 0.02, 23.0, 10.0, 0}, {Epoch::fromKyr(5), 0.017, 23.4, 100.0, 0}},
      Interpolation::cubic, "la.txt"));
  const GridLayout table = gridLayout(Grid(r), options);
  EXPECT_EQ("la.txt", globalText(table, "orbit_table"));
  EXPECT_EQ("cubic", globalText(table, "orbit_interpolation"));
  EXPECT_EQ("(none)", globalText(table, "coefficient_file"));

  r.orbit =
      OrbitSource(OrbitalElements(Eccentricity(0.0), Obliquity(23.5), PerihelionLongitude(0.0)));
  const GridLayout fixed = gridLayout(Grid(r), options);
  EXPECT_NE(std::string::npos, globalText(fixed, "comment").find("fixed at every epoch"));
  EXPECT_EQ("(none)", globalText(fixed, "coefficient_file"));
}

}  // namespace
}  // namespace insol

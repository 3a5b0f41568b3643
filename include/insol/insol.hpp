// The insol library: the Earth's orbital elements from the series of the astronomical solution
// (or an orbit table, or fixed elements), the Sun's true longitude on a calendar date, the daily
// insolation at the top of the atmosphere and the quantities over the year (insol::core); and one
// request model for whole grids and arrays of points, computed on several threads
// (insol::kernel).
//
//     const insol::OrbitSource series(insol::loadCoefficientFile("INSOL.IN"));
//     const insol::OrbitalElements orbit = series.at(insol::Epoch::fromKyr(-10));
//     const insol::DayInsolation day =
//         insol::dailyInsolation(orbit, insol::Latitude(65.0), insol::TrueLongitude(90.0));
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

// The core.
#include "insol/calendar.hpp"
#include "insol/coefficients.hpp"
#include "insol/constants.hpp"
#include "insol/epoch.hpp"
#include "insol/error.hpp"
#include "insol/insolation.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/instantaneous.hpp"
#include "insol/model_calendar.hpp"
#include "insol/number_text.hpp"
#include "insol/orbit.hpp"
#include "insol/orbit_source.hpp"
#include "insol/orbit_table.hpp"
#include "insol/orbit_time.hpp"
#include "insol/version.hpp"

// The kernel.
#include "insol/date_text.hpp"
#include "insol/grid.hpp"
#include "insol/grid_layout.hpp"
#include "insol/grid_values.hpp"
#include "insol/points.hpp"
#include "insol/request.hpp"

#endif  // C++17

// The insol library: the Earth's orbital elements from the series of the astronomical solution,
// the Sun's true longitude on a calendar date, and the daily insolation at the top of the
// atmosphere, computed exactly as the interactive program insol computes them.
//
//     const insol::CoefficientTables tables = insol::loadCoefficientFile("INSOL.IN");
//     const insol::OrbitalElements orbit = insol::computeOrbitalElements(tables, -10000.0);
//     const insol::DayInsolation day =
//         insol::dailyInsolation(orbit, insol::Latitude{65.0}, insol::TrueLongitude{90.0});
#pragma once

#include "insol/calendar.hpp"
#include "insol/coefficients.hpp"
#include "insol/error.hpp"
#include "insol/insolation.hpp"
#include "insol/insolation_integrals.hpp"
#include "insol/instantaneous.hpp"
#include "insol/orbit.hpp"
#include "insol/orbit_source.hpp"
#include "insol/orbit_table.hpp"
#include "insol/orbit_time.hpp"
#include "insol/version.hpp"

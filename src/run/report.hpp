// The lines of the report, on the console and in Insol.out, each built into a reusable buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/results_layout.hpp"
#include "insol/insolation.hpp"
#include "insol/orbit.hpp"

namespace insol {

/// The column header of Insol.out, also shown on the console.
inline constexpr std::string_view columnHeader = results::columnHeader;

/// The calendar prompt of a calendar-date run: an empty line, then a line ending in a blank.
inline constexpr std::array<std::string_view, 2> calendarPromptLines{
    "", " Enter calendar date  (Month MA - Day JA) "};

/// Line 1 of the orbital-elements block: " Time =" F10.1 (the epoch in years), "   Eccentricity ="
/// F8.5, "   Precession Param. =" F8.5.
void formatOrbitLine1(std::string& line, double epochYears, const OrbitalElements& elements);

/// Line 2 of the orbital-elements block: "   Longitude Perihelion =" F7.1 (degrees),
/// "   Obliquity =" F7.3 (degrees).
void formatOrbitLine2(std::string& line, const OrbitalElements& elements);

/// "Latitude =" F6.1, " True Long. Sun =" F7.1.
void formatLatitudeLine(std::string& line, double PHI, double TLS);

/// " Month =" I3, "   Day =" I3, "   TLS =" F7.1.
void formatDateLine(std::string& line, std::int32_t MA, std::int32_t JA, double TLS);

/// " Day Insol. =" F9.2 (W/m^2), " Watts/m^2     Length day =" F6.2 (hours), " Hours".
void formatDayLine(std::string& line, const DayInsolation& result);

/// One result line: " " F10.3 (epochYears / 1000, the time in thousands of years), six blanks,
/// F9.2 (the insolation, W/m^2).
void formatResultLine(std::string& line, double epochYears, double insolation);

}  // namespace insol

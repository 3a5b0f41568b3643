/*
 * Builds each report line in a string supplied by the caller. Every function starts with assign,
 * which drops the earlier text, and then appends labels and fixed-width fields, so one string can
 * serve line after line. No line end is added here; the sink that writes the line does that.
 */
#include "run/report.hpp"

#include "run/number_field.hpp"

namespace insol {

void formatOrbitLine1(std::string& line, double epochYears, const OrbitalElements& elements) {
  line.assign(" Time =");
  appendFixedField(line, epochYears, 10, 1);
  line.append("   Eccentricity =");
  // Eight columns leave room for the zero before the point: 0.01672 is written as one blank and
  // 0.01672.
  appendFixedField(line, elements.eccentricity(), 8, 5);
  line.append("   Precession Param. =");
  appendFixedField(line, elements.precessionParameter(), 8, 5);
}

void formatOrbitLine2(std::string& line, const OrbitalElements& elements) {
  line.assign("   Longitude Perihelion =");
  appendFixedField(line, elements.perihelionLongitude(), 7, 1);
  line.append("   Obliquity =");
  appendFixedField(line, elements.obliquity(), 7, 3);
}

void formatLatitudeLine(std::string& line, double PHI, double TLS) {
  line.assign(results::latitudeLabel);
  appendFixedField(line, PHI, results::latitudeField.width, results::latitudeField.decimals);
  line.append(results::trueLongitudeLabel);
  appendFixedField(line, TLS, results::trueLongitudeField.width,
                   results::trueLongitudeField.decimals);
}

void formatDateLine(std::string& line, std::int32_t MA, std::int32_t JA, double TLS) {
  line.assign(" Month =");
  // Three columns hold -99 to 999; a month of 1234 appears as three asterisks.
  appendIntegerField(line, MA, 3);
  line.append("   Day =");
  appendIntegerField(line, JA, 3);
  line.append("   TLS =");
  appendFixedField(line, TLS, 7, 1);
}

void formatDayLine(std::string& line, const DayInsolation& result) {
  line.assign(" Day Insol. =");
  appendFixedField(line, result.insolation, 9, 2);
  line.append(" Watts/m^2     Length day =");
  appendFixedField(line, result.dayLength, 6, 2);
  line.append(" Hours");
}

void formatResultLine(std::string& line, double epochYears, double insolation) {
  line.assign(results::resultLineStart);
  // Years become thousands of years: an epoch of -10000 is divided to -10.0 and written as -10.000
  // after padding blanks.
  appendFixedField(line, epochYears / 1000.0, results::timeField.width,
                   results::timeField.decimals);
  line.append(results::resultGap);
  appendFixedField(line, insolation, results::insolationField.width,
                   results::insolationField.decimals);
}

}  // namespace insol

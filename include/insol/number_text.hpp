// Numbers and dates written as text, one writer for every front end: the messages, the files'
// attributes, the CSV values, the pictures and the help.
#pragma once

#include "insol/cxx17.hpp"
#if __cplusplus >= 201703L

#include <string>

#include "insol/calendar.hpp"

namespace insol {

/// Appends the shortest decimal text that reads back as `value` (as std::to_chars writes it:
/// 0.1, -5000, 1e-300, inf, nan), in every build (the WebAssembly one included, whose standard
/// library has no floating-point to_chars).
void appendShortest(std::string& text, double value);

/// The shortest decimal text that reads back as `value`.
std::string shortestText(double value);

/// `value` with at most `digits` significant digits (1 to 17), as printf's %.*g writes it:
/// significantText(1361.0, 6) is "1361", significantText(0.1 + 0.2, 6) "0.3".
std::string significantText(double value, int digits);

/// A date as MM-DD ("06-21"); a month or day beyond two digits is written whole.
std::string dateText(const CalendarDate& date);

}  // namespace insol

#endif  // C++17

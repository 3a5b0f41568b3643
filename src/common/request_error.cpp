// The request errors: the fields' C++ names, and reasons written in a front end's spelling.
#include <array>
#include <string>
#include <utility>

#include "insol/error.hpp"

namespace insol {
namespace {

// Read in both directions: fieldName looks up the name of a field, spelledReason the field of a
// name, so a name here must match the marks used in reasons. The array size must equal the number
// of entries, since a larger one would leave a null name at the end.
constexpr std::array<std::pair<RequestField, const char*>, 28> fieldNames{{
    {RequestField::quantity, "quantity"},
    {RequestField::epochs, "epochs"},
    {RequestField::latitudes, "latitudes"},
    {RequestField::longitudes, "longitudes"},
    {RequestField::dates, "dates"},
    {RequestField::month, "month"},
    {RequestField::day, "day"},
    {RequestField::intervals, "intervals"},
    {RequestField::between, "between"},
    {RequestField::start, "start"},
    {RequestField::end, "end"},
    {RequestField::threshold, "threshold"},
    {RequestField::solarTimes, "solarTimes"},
    {RequestField::hourAngles, "hourAngles"},
    {RequestField::orbit, "orbit"},
    {RequestField::solarConstant, "solarConstant"},
    {RequestField::allowOutsideRange, "allowOutsideRange"},
    {RequestField::wrapTrueLongitude, "wrapTrueLongitude"},
    {RequestField::timeAxis, "timeAxis"},
    {RequestField::calendar, "calendar"},
    {RequestField::equinox, "equinox"},
    {RequestField::firstYear, "firstYear"},
    {RequestField::gridLongitudes, "gridLongitudes"},
    {RequestField::utcHours, "utcHours"},
    {RequestField::dayRanges, "dayRanges"},
    {RequestField::cosZenith, "cosZenith"},
    {RequestField::threads, "threads"},
    {RequestField::dayOfYear, "dayOfYear"},
}};

}  // namespace

// A field absent from the table is called "request", so the result is never null.
const char* fieldName(RequestField field) noexcept {
  for (const auto& [known, name] : fieldNames) {
    if (known == field) return name;
  }
  return "request";
}

// The base is initialised before the members, so spelledReason reads `reason` before it is moved
// into reason_. what() is thus fixed in the C++ spelling, while reason_ keeps its marks for
// message() to spell again.
RequestError::RequestError(RequestField field, std::string reason)
    : Error(std::string(fieldName(field)) + ": " + spelledReason(reason, cppSpelling)),
      field_(field),
      reason_(std::move(reason)) {}

std::string RequestError::message(const Spelling& spelling) const {
  return spelling(field_, {}) + ": " + spelledReason(reason_, spelling);
}

std::string RequestError::cppSpelling(RequestField field, std::string_view value) {
  std::string text = fieldName(field);
  // The field quantity with the value daily reads "quantity = daily"; without a value the name
  // stands alone.
  if (!value.empty()) text.append(" = ").append(value);
  return text;
}

std::string spelledReason(std::string_view reason, const RequestError::Spelling& spelling) {
  // A mark is {name} or {name=value}, name one of the fields; other braces stay as they are.
  std::string text;
  std::size_t at = 0;
  while (at < reason.size()) {
    const std::size_t open = reason.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : reason.find('}', open);
    // No opening brace, or one that is never closed, ends the search; the remainder is copied
    // unchanged after the loop.
    if (close == std::string_view::npos) break;
    const std::string_view mark = reason.substr(open + 1, close - open - 1);
    const std::size_t equals = mark.find('=');
    // Without an equals sign the count is npos, so the name is the whole mark. Only the first
    // equals sign splits: {threshold=a=b} has the value a=b.
    const std::string_view name = mark.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : mark.substr(equals + 1);
    text.append(reason.substr(at, open - at));
    bool known = false;
    for (const auto& [field, fieldText] : fieldNames) {
      if (name == fieldText) {
        text += spelling(field, value);
        known = true;
        break;
      }
    }
    if (!known) text.append(reason.substr(open, close - open + 1));
    // The search resumes after the closing brace and looks only at `reason`, so braces produced by
    // `spelling` are not expanded again. A mark runs to the first closing brace: in "{see {day}}"
    // the name is "see {day", which is unknown and is copied as it stands.
    at = close + 1;
  }
  text.append(reason.substr(at));
  return text;
}

}  // namespace insol

// The texts of the start of a run and its two questions.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "insol/coefficients.hpp"
#include "run/line_sink.hpp"
#include "run/run_records.hpp"
#include "run/text_stream.hpp"

namespace insol {

/// The banner, written before the files are opened. Line 1 ends in a blank.
inline constexpr std::array<std::string_view, 2> bannerLines{
    " This programme computes the total daily irradiation received at the top ",
    "of the atmosphere for a given latitude and time in the year (in Watts/Meter^2)",
};

/// The first question: PHI, TIMESTART, TIMEEND and IOPT.
inline constexpr std::array<std::string_view, 6> firstPromptLines{
    " Enter successively:",
    "     PHI : Latitude",
    "     TIMESTART (Integer in 1000 Years, 0 for the present",
    "       Negative for the past >-1000; Positive for future <1000)",
    "     TIMEEND (Greater than TIMESTART)",
    "     IOPT: = 1 True Long. Sun TLS; = 2  Month MA - Day J",
};

/// The second question: TLS, asked whatever IOPT is.
inline constexpr std::array<std::string_view, 4> tlsPromptLines{
    "",
    " Enter true longitude of Sun (TLS)",
    "TLS=  0, 30, 60, 90,120,150,180,210,240,270,300,330",
    "for Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec,Jan,Feb",
};

/// Writes `lines` to `sink`, in order.
void writeLines(LineSink& sink, std::span<const std::string_view> lines);

/// Asks both questions: the first prompt, one read of PHI, TIMESTART, TIMEEND and IOPT, the TLS
/// prompt and one read of TLS. Nothing here looks at the answers. Failures of the console throw
/// IoFailure (unit 5 or 6).
RunAnswers askRunAnswers(LineSink& console, TextStream& consoleInput);

}  // namespace insol

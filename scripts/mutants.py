#!/usr/bin/env python3
"""Checks that the tests notice small changes to the numerical and parsing code.

Each mutant is one edit of the kind a refactor makes by accident: a reassociated sum, a division
moved, a comparison made non-strict or strict, a bound moved by one, fewer digits kept. The script
copies the tree into a scratch folder, builds it once, then applies one mutant at a time, rebuilds
and runs every test; a mutant that no test notices is reported. Mutants marked equivalent change
nothing observable (scaling by a power of two is exact, for instance) and are expected to pass.

    scripts/mutants.py [WORD...]    only the mutants whose name contains one of the words

It takes most of an hour on a 15-core machine and writes nothing in the source tree. Exit status 1 when a mutant that is
not marked equivalent survives.
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# (file, text, replacement, name, equivalent)
MUTANTS = [
    ("src/astro/orbital_elements.cpp", "if (S < 0.0) return (pi + pi) + a;",
     "if (S < 0.0) return pi + (pi + a);", "perihelion angle reassociated", False),
    ("src/astro/orbital_elements.cpp",
     "O = O + std::cos(theta) * (term.amplitude / arcsecondsPerDegree);",
     "O = O + (std::cos(theta) * term.amplitude) / arcsecondsPerDegree;",
     "obliquity division moved", False),
    ("src/astro/orbital_elements.cpp",
     "const double precessionAngle = (P / arcsecondsPerDegree) + precessionConstant;",
     "const double precessionAngle = (P + precessionConstant * arcsecondsPerDegree) / "
     "arcsecondsPerDegree;", "precession division moved", False),
    ("src/astro/orbital_elements.cpp",
     "const double seriesAngleDegrees = seriesPerihelionAngle(S, C) / degreesToRadians;",
     "const double seriesAngleDegrees = seriesPerihelionAngle(S, C) * (1.0 / degreesToRadians);",
     "series angle division made a product", False),
    ("src/astro/orbital_elements.cpp", "const double eccentricity = std::sqrt(S * S + C * C);",
     "const double eccentricity = std::hypot(S, C);", "eccentricity by hypot", False),
    ("src/astro/orbital_elements.cpp", "if (!(std::fabs(C) > axisThreshold)) {",
     "if (!(std::fabs(C) >= axisThreshold)) {", "axis threshold non-strict", False),
    ("src/astro/longitude_reduction.cpp", "if (x >= 0.0 && x < fullTurn) return x;",
     "if (x >= 0.0 && x <= fullTurn) return x;", "reduction bound non-strict", False),
    ("src/solar/date_longitude.cpp", "const double s = (T1 - T2) + T3;",
     "const double s = T1 - (T2 - T3);", "equinox longitude sum reassociated", False),
    ("src/solar/date_longitude.cpp",
     "const double v = M + std::sin(M) * ((e + e) - e3 * 0.25) + std::sin(M + M) * ((e * 1.25) * e) +",
     "const double v = M + (std::sin(M) * ((e + e) - e3 * 0.25) + std::sin(M + M) * ((e * 1.25) * e)) +",
     "true anomaly sum reassociated", False),
    ("src/solar/date_longitude.cpp", "std::sin(M) * ((e + e) - e3 * 0.25)",
     "std::sin(M) * (e + (e - e3 * 0.25))", "true anomaly coefficient reassociated", False),
    ("src/solar/date_longitude.cpp", "return v / d + P;", "return (v + P * d) / d;",
     "true longitude division moved", False),
    ("src/solar/date_longitude.cpp", "static_cast<double>(N - vernalEquinoxDay)",
     "static_cast<double>(N - 79)", "equinox day by one", False),
    ("src/solar/date_longitude.cpp", "if (MA > 1) {", "if (MA > 2) {", "month bound by one", False),
    ("src/solar/date_longitude.cpp", "const double a1 = e * 0.5 + (e2 * e) * 0.125;",
     "const double a1 = e * 0.5 + e2 * (e * 0.125);", "a1 product regrouped (exact: 0.125)", True),
    ("src/solar/date_longitude.cpp", "const double lambda0 = (s + s) / d;",
     "const double lambda0 = s / d * 2.0;", "lambda0 doubling moved (exact: 2)", True),
    ("src/solar/daily_insolation.cpp", "sun.irradiance = (K / rho) / rho;",
     "sun.irradiance = K / (rho * rho);", "irradiance divisions merged", False),
    ("src/solar/daily_insolation.cpp",
     "result = {(S * A) * halfTurnRadians, fullDayHours};",
     "result = {S * (A * halfTurnRadians), fullDayHours};", "polar day reassociated", False),
    ("src/solar/daily_insolation.cpp",
     "} else if (absPhi > quarterTurn - absDelta && PHI * sun.deltaDegrees < 0.0) {",
     "} else if (absPhi >= quarterTurn - absDelta && PHI * sun.deltaDegrees < 0.0) {",
     "polar night non-strict", False),
    ("src/solar/daily_insolation.cpp",
     "} else if (absPhi > quarterTurn - absDelta && PHI * sun.deltaDegrees > 0.0) {",
     "} else if (absPhi >= quarterTurn - absDelta && PHI * sun.deltaDegrees > 0.0) {",
     "polar day non-strict", False),
    ("src/solar/daily_insolation.cpp", "} else if (absDelta <= tol) {",
     "} else if (absDelta < tol) {", "equinox tolerance strict", False),
    ("src/solar/daily_insolation.cpp", "} else if (absPhi <= tol) {",
     "} else if (absPhi < tol) {", "equator tolerance strict", False),
    # |PHI| - 90 is exact near the poles, a multiple of 2^-46, and 0.0001 is not one.
    ("src/solar/daily_insolation.cpp", "if (poleDistance <= tol && absDelta <= tol) {",
     "if (poleDistance < tol && absDelta <= tol) {",
     "pole tolerance strict (no latitude is exactly at it)", True),
    ("src/solar/daily_insolation.cpp",
     "return {((H * A) + (B * sinH)) * S, (H * fullDayHours) / halfTurnRadians};",
     "return {(H * A) * S + (B * sinH) * S, (H * fullDayHours) / halfTurnRadians};",
     "general insolation distributed", False),
    ("src/solar/daily_insolation.cpp",
     "return {((H * A) + (B * sinH)) * S, (H * fullDayHours) / halfTurnRadians};",
     "return {((H * A) + (B * sinH)) * S, H * (fullDayHours / halfTurnRadians)};",
     "day length division moved", False),
    ("src/solar/daily_insolation.cpp", "  return std::clamp(-(A / B), -1.0, 1.0);",
     "  return -(A / B);", "sunset cosine not clamped", False),
    ("src/common/decimal_text.cpp", "constexpr std::size_t keptDigits = 780;",
     "constexpr std::size_t keptDigits = 40;", "40 digits kept", False),
    ("src/common/decimal_text.cpp", "constexpr std::size_t keptDigits = 780;",
     "constexpr std::size_t keptDigits = 767;", "767 digits kept", False),
    ("src/common/decimal_text.cpp", "constexpr std::int64_t overflowMagnitude = 310;",
     "constexpr std::int64_t overflowMagnitude = 307;", "overflow magnitude too low", False),
    ("src/common/decimal_text.cpp", "constexpr std::int64_t underflowMagnitude = -330;",
     "constexpr std::int64_t underflowMagnitude = -323;", "underflow magnitude too high", False),
    ("src/astro/column_reader.cpp", "constexpr std::size_t tabStop = 8;",
     "constexpr std::size_t tabStop = 4;", "tab stop", False),
    ("src/astro/coefficient_file.cpp", "{{{13, 11, 8}, {0, 20, 7}, {0, 20, 6}}}",
     "{{{13, 11, 7}, {0, 20, 7}, {0, 20, 6}}}", "implied decimals by one", False),
    ("src/astro/coefficient_file.cpp", "{{{7, 13, 7}, {2, 10, 6}, {2, 10, 4}}}",
     "{{{7, 13, 7}, {2, 10, 6}, {2, 11, 4}}}", "phase field one column wider", False),
    ("src/astro/coefficient_file.cpp", "{{{7, 13, 7}, {2, 10, 6}, {2, 10, 4}}}",
     "{{{6, 14, 7}, {2, 10, 6}, {2, 10, 4}}}", "amplitude field one column earlier", False),
    ("src/run/answer_reader.cpp",
     "  return signedCount < 1 ? 1 : static_cast<std::size_t>(signedCount);",
     "  return signedCount < 0 ? 1 : static_cast<std::size_t>(signedCount);",
     "repeat count of zero", False),
    ("src/run/number_field.cpp", "  if (scaled >= 10.0) {", "  if (scaled > 10.0) {",
     "scaled digits bound non-strict", False),
    ("src/run/number_field.cpp", "  if (digitAt(-decimals - 1) >= 5) {",
     "  if (digitAt(-decimals - 1) > 5) {", "rounding digit bound", False),
    ("src/run/number_field.cpp", "constexpr int significantDigits = 17;",
     "constexpr int significantDigits = 16;", "16 digits written", False),
    ("src/run/number_field.cpp", "  if (needed > columns) {", "  if (needed >= columns) {",
     "field overflow bound", False),
    ("src/run/time_steps.cpp", "bound > -2147483649.0 && bound < 2147483648.0",
     "bound > -2147483648.0 && bound < 2147483648.0", "lower step bound by one", False),
    ("src/run/time_steps.cpp", "bound > -2147483649.0 && bound < 2147483648.0",
     "bound > -2147483649.0 && bound < 2147483647.0", "upper step bound by one", False),
    ("src/run/time_steps.cpp", "    const bool detailed = k <= answers.TIMESTART;",
     "    const bool detailed = k < answers.TIMESTART;", "detailed step strict", False),
    # The integrals over the year: not bits but accuracy, held to the high-precision reference
    # and to the identities.
    ("src/solar/daylight.cpp",
     "  if (!equatorRule_ && cosPhi_ < s) cutAt(std::asin(std::fmax(cosPhi_, 0.0) / s));\n", "",
     "integral: no cut at the polar day and night", False),
    ("src/solar/daylight.cpp", "  if (bandSine < s) cutAt(std::asin(bandSine / s));\n", "",
     "integral: no cut at the equinox band", False),
    ("src/solar/quadrature.hpp", "static constexpr double step = 0.08;",
     "static constexpr double step = 0.16;", "integral: year rule of half the nodes", False),
    ("src/solar/orbit_time.cpp", "return std::sqrt((1.0 - eccentricity) / (1.0 + eccentricity));",
     "return std::sqrt((1.0 + eccentricity) / (1.0 - eccentricity));",
     "integral: eccentric anomaly scale inverted", False),
    ("src/solar/insolation_integrals.cpp",
     "/\n                    std::sqrt(1.0 - orbit.eccentricity() * orbit.eccentricity())",
     "*\n                    std::sqrt(1.0 - orbit.eccentricity() * orbit.eccentricity())",
     "integral: distance factor inverted", False),
    ("src/solar/insolation_integrals.cpp", "monthStarts_[12] = monthStarts_[0] + fullTurn;",
     "monthStarts_[12] = monthStarts_[11] + 30.0;", "integral: December of 30 degrees", False),
    ("src/solar/daylight.cpp", "(2.0 * std::sin(0.5 * (a + b)) * std::sin(0.5 * (b - a)))",
     "(std::cos(b) - std::cos(a))", "integral: polar day integral of the wrong sign", False),
    ("src/solar/insolation_levels.cpp", "constexpr double sampleGap = 1.0 * degreesToRadians;",
     "constexpr double sampleGap = 120.0 * degreesToRadians;",
     "integral: derivative sampled every 120 degrees", False),
    ("src/solar/insolation_integrals.cpp", "threshold * ((yearLengthDays - below.days) - half)",
     "threshold * (half - below.days)",
     "integral: caloric winter's share of the level (W has no plateau above 0: it takes no time)",
     True),
    ("src/solar/instantaneous.cpp", "const double flux = (solarConstantWm2 / rho) / rho;",
     "const double flux = (solarConstantWm2 / pi / rho) / rho;",
     "integral: instantaneous flux over pi", False),
    ("src/astro/orbit_table.cpp", "if (std::fabs(step) > halfTurn)", "if (false)",
     "table: perihelion not unwrapped", False),
    ("src/astro/orbit_table.cpp", "if (std::fabs(step) > halfTurn)",
     "if (std::fabs(step) > fullTurn)", "table: wrap only beyond a full turn", False),
    ("src/astro/orbit_table.cpp", "return line + (a * m[i0] + b * m[i1]) * scale;",
     "return line + (a * m[i1] + b * m[i0]) * scale;", "table: spline ends swapped", False),
    ("src/astro/orbit_table.cpp", "diagonal[i] = 2.0 * (width(i - 1) + width(i));",
     "diagonal[i] = 4.0 * width(i);", "table: spline diagonal of even rows", False),
    ("src/astro/orbit_table.cpp", "if (after->epoch.kyr() == epochKyr) {", "if (false) {",
     "table: rows interpolated instead of kept", False),
    ("include/insol/orbit_table.hpp", "return epoch.kyr() >= firstEpoch().kyr()",
     "return epoch.kyr() > firstEpoch().kyr()",
     "table: first epoch outside", False),
    ("src/astro/orbit_table_text.cpp", "if (c == 'D' || c == 'd') c = 'e';", "",
     "table: Fortran exponents not read", False),
    ("src/astro/orbit_table_text.cpp", "row.perihelionLongitude = values[3] / degreesToRadians;",
     "row.perihelionLongitude = values[3] * (180.0 / pi);", "table: radians by 180 / pi", False),
]


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def main():
    words = sys.argv[1:]
    chosen = [m for m in MUTANTS if not words or any(w in m[3] for w in words)]
    with tempfile.TemporaryDirectory(prefix="insol-mutants-") as scratch:
        tree = Path(scratch) / "tree"
        shutil.copytree(ROOT, tree, ignore=shutil.ignore_patterns("build*", ".git", "work"))
        build = tree / "build"
        for step in (["cmake", "-S", str(tree), "-B", str(build)],
                     ["cmake", "--build", str(build), "-j"]):
            result = run(step)
            if result.returncode != 0:
                sys.exit(f"the unchanged tree does not build:\n{result.stdout}{result.stderr}")
        unexpected = []
        for path, text, replacement, name, equivalent in chosen:
            source = tree / path
            original = source.read_text()
            if original.count(text) != 1:
                sys.exit(f"{name}: the text to change is not in {path} exactly once")
            source.write_text(original.replace(text, replacement))
            try:
                built = run(["cmake", "--build", str(build), "-j"])
                if built.returncode != 0:
                    print(f"does not build  {name}")
                    unexpected.append(name)
                    continue
                # The slow regeneration of the integrals' reference table is left out: it checks
                # the reference, not the library, which the committed table checks.
                tested = run(["ctest", "--test-dir", str(build), "-j", "8", "-LE", "slow"])
                failed = [line.split(" - ", 1)[1].split(" (")[0].strip()
                          for line in tested.stdout.splitlines() if " - " in line]
                if tested.returncode == 0:
                    print(f"{'passes (equivalent)' if equivalent else 'SURVIVES':19} {name}")
                    if not equivalent:
                        unexpected.append(name)
                else:
                    print(f"{'caught':19} {name}: {', '.join(failed)[:160]}")
            finally:
                source.write_text(original)
    if unexpected:
        print("not caught by any test: " + "; ".join(unexpected))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

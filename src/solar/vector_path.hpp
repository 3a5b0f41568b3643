// The fast mode's vector paths: inverse cosines of arrays, and the general case of the daily
// insolation over many latitudes, with the C library's vector variants (glibc's libmvec,
// `_ZGVeN8v_acos` on AVX-512, `_ZGVdN4v_acos` on AVX2), chosen at run time for the CPU, or the
// scalar std::acos where neither runs (and in builds for other processors, WebAssembly among
// them).
//
// Why libmvec: it ships with the C library the exact mode already calls (no new dependency), and
// it was the fastest measured. On the 15-core AMD EPYC (AVX-512) this project is measured on,
// 4,096 cosines over [-1, 1] per call (bench/vector_acos_bench.cpp, median of 5 on one core):
// std::acos 12.8 us, libmvec AVX2 4.07 us (3.1x), libmvec AVX-512 2.27 us (5.6x), SLEEF's 1-ulp
// AVX-512 Sleef_acosd8_u10avx512f 4.75 us (2.7x); each within 1 ulp of std::acos there. Highway
// was not measured: its acos is a header-only template that would be compiled into this library
// for each target, where libmvec's is already built for them. glibc documents at most 4 ulp for
// its vector functions; tests/solar/vector_path_test.cpp holds every path the CPU runs to that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace insol {

/// A way of computing many inverse cosines.
enum class VectorPath {
  scalar,  ///< std::acos, one by one: the exact mode's values
  avx2,    ///< libmvec's 4-wide AVX2 variant
  avx512,  ///< libmvec's 8-wide AVX-512 variant
};

/// The paths this build and this CPU can run, narrowest first (always scalar).
const std::vector<VectorPath>& vectorPaths();

/// The widest of vectorPaths(): what the fast mode uses here.
VectorPath fastVectorPath();

/// "scalar", "avx2" or "avx512".
const char* vectorPathName(VectorPath path);

/// out[i] = acos(x[i]) for i < n along `path`, which must be one of vectorPaths(). `x` and `out`
/// may be the same array. A NaN gives NaN, as std::acos does.
void inverseCosines(VectorPath path, const double* x, double* out, std::size_t n);

/// One Sun's values for generalDays, and the run's constants.
struct GeneralDaySun {
  double sinDelta;      ///< sine of the declination
  double cosDelta;      ///< its cosine
  double S;             ///< W/m^2 at the distance of the day
  double halfTurn;      ///< the run's pi
  double dayHours;      ///< 24
  double tolerance;     ///< degrees: within it of the equator is a special case
  double polarCircle;   ///< degrees: 90 - |declination|, beyond which is the polar day or night
  double deltaDegrees;  ///< the declination, degrees
};

/// The general case of the daily insolation (sunset hour angle from its clamped cosine) at n
/// latitudes PHI[i] (degrees) of sines sinPhi[i] and cosines cosPhi[i]: insolation[i] and
/// dayLength[i], and beyond the polar circle the polar night and day (|PHI| > polarCircle; the
/// sign of PHI times deltaDegrees chooses). Every operation is the scalar formula's, lane by
/// lane, but the inverse cosine, which is the path's (std::acos for scalar). The indices of the
/// latitudes within the tolerance of the equator, whose case the caller computes, go to
/// `specials` in increasing order; their count is returned. `specials` holds n values. The
/// Sun must not be at an equinox (|deltaDegrees| above the tolerance), where every latitude is
/// a special case.
std::size_t generalDays(VectorPath path, const double* PHI, const double* sinPhi,
                        const double* cosPhi, std::size_t n, const GeneralDaySun& sun,
                        double* insolation, double* dayLength, std::uint32_t* specials);

}  // namespace insol

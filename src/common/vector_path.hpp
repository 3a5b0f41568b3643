// The vector paths of the daily insolation: its general case over many latitudes in the lanes of
// an instruction set chosen at run time for the CPU (AVX-512, AVX2, or one value at a time), each
// lane's operations the scalar formula's, IEEE operations rounded alike; and inverse cosines of
// arrays. The exact mode takes std::acos's inverse cosines, so that its values are the scalar
// formula's to the bit along every path. The fast mode takes the C library's vector variants
// (glibc's libmvec, `_ZGVeN8v_acos` on AVX-512, `_ZGVdN4v_acos` on AVX2), and std::acos where
// neither runs (builds for other processors, WebAssembly among them).
//
// Why libmvec: it ships with the C library the exact mode already calls (no new dependency), and
// it was the fastest measured. On the 15-core AMD EPYC (AVX-512) this project is measured on,
// 4,096 cosines over [-1, 1] per call (bench/vector_acos_bench.cpp, median of 5 on one core):
// std::acos 12.8 us, libmvec AVX2 4.07 us (3.1x), libmvec AVX-512 2.27 us (5.6x), SLEEF's 1-ulp
// AVX-512 Sleef_acosd8_u10avx512f 4.75 us (2.7x); each within 1 ulp of std::acos there. Highway
// was not measured: its acos is a header-only template that would be compiled into this library
// for each target, where libmvec's is already built for them. glibc documents at most 4 ulp for
// its vector functions; tests/common/vector_path_test.cpp holds every path the CPU runs to that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace insol {

/// The lanes of a computation, and the fast mode's inverse cosine along them.
enum class VectorPath {
  scalar,  ///< one value at a time; std::acos
  avx2,    ///< 4 lanes; libmvec's 4-wide AVX2 inverse cosine
  avx512,  ///< 8 lanes; libmvec's 8-wide AVX-512 inverse cosine
};

/// The paths this build and this CPU can run, narrowest first (always scalar).
const std::vector<VectorPath>& vectorPaths();

/// The widest of vectorPaths(): what the daily insolation's rows use here.
VectorPath widestVectorPath();

/// "scalar", "avx2" or "avx512".
const char* vectorPathName(VectorPath path);

/// out[i] = acos(x[i]) for i < n along `path`, which must be one of vectorPaths(). `x` and `out`
/// may be the same array. A NaN gives NaN, as std::acos does.
void inverseCosines(VectorPath path, const double* x, double* out, std::size_t n);

/// out[i] = sin(x[i]) and cos(x[i]) for i < n along `path`: std::sin and std::cos for scalar,
/// libmvec's vector variants otherwise (at most 4 ulp from them, as glibc documents).
void sines(VectorPath path, const double* x, double* out, std::size_t n);
void cosines(VectorPath path, const double* x, double* out, std::size_t n);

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
/// lane; the inverse cosine is std::acos's, or with `fastInverseCosine` the path's (std::acos
/// for scalar), so that without it every path gives the scalar formula's bits. With it the
/// vector paths also take the day length as H (dayHours / halfTurn), one rounding from the
/// formula's (H dayHours) / halfTurn. The indices of the
/// latitudes within the tolerance of the equator, whose case the caller computes, go to
/// `specials` in increasing order; their count is returned. `specials` holds n values. The
/// Sun must not be at an equinox (|deltaDegrees| above the tolerance), where every latitude is
/// a special case.
std::size_t generalDays(VectorPath path, bool fastInverseCosine, const double* PHI,
                        const double* sinPhi, const double* cosPhi, std::size_t n,
                        const GeneralDaySun& sun, double* insolation, double* dayLength,
                        std::uint32_t* specials);

/// The points of pointDays: each its own orbit, true longitude and latitude.
struct PointDayInputs {
  const double* eccentricity;
  const double* perihelionPlus180;  ///< degrees
  const double* sinObliquity;
  const double* TLS;  ///< the Sun's true longitude, degrees
  const double* PHI;  ///< latitude, degrees
  double degreesToRadians, solarConstantOverPi, halfTurn, dayHours, tolerance, quarterTurn;
};

/// The fast mode's daily insolation of n points that share nothing, along a vector path: the
/// one-point formula's operations lane by lane, its sines, cosines, arctangent and inverse
/// cosine libmvec's; the polar day and night in the lanes. The indices of the points at an
/// equinox or within the tolerance of the equator, whose cases the caller computes, go to
/// `specials` (n of room); their count is returned. `path` is a vector path of vectorPaths()
/// (Error otherwise: one value at a time is the one-point formula's).
std::size_t pointDays(VectorPath path, const PointDayInputs& in, std::size_t n, double* insolation,
                      double* dayLength, std::uint32_t* specials);

/// out[i] = std::acos(x[i]) for i < n.
void exactInverseCosines(const double* x, double* out, std::size_t n);

}  // namespace insol

/*
 * Computes the daily insolation, and arrays of sines, cosines and inverse cosines, along an
 * instruction set picked at run time. The path list is built once from the CPU's features, and
 * callers hand one of its entries to each computation. A computation tries the AVX2 and AVX-512
 * variants first, when the build has them, and returns from the one that matches. What remains is
 * either the scalar loop or an Error, thrown before any output is written. That check covers the
 * build and not the CPU, so a path must come from the list.
 */
#include "common/vector_path.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "insol/error.hpp"

#if INSOL_HAVE_LIBMVEC
namespace insol {
// Defined in their own files, compiled for their instruction sets and called only when the CPU
// has them.
void inverseCosinesAvx2(const double* x, double* out, std::size_t n);
void inverseCosinesAvx512(const double* x, double* out, std::size_t n);
// `in` and `constants` carry no names: their five arrays and six values are matched by position
// with the ones pointDays lays out, so both sides must change together.
std::size_t pointDaysAvx2(const double* const* in, std::size_t n, const double* constants,
                          double* insolation, double* dayLength, std::uint32_t* specials);
std::size_t pointDaysAvx512(const double* const* in, std::size_t n, const double* constants,
                            double* insolation, double* dayLength, std::uint32_t* specials);
void sinesAvx2(const double* x, double* out, std::size_t n);
void sinesAvx512(const double* x, double* out, std::size_t n);
void cosinesAvx2(const double* x, double* out, std::size_t n);
void cosinesAvx512(const double* x, double* out, std::size_t n);
// `sun` is read by position as well: the nine values that generalDays packs.
std::size_t generalDaysAvx2(const double* PHI, const double* sinPhi, const double* cosPhi,
                            std::size_t n, const double* sun, bool fastInverseCosine,
                            double* insolation, double* dayLength, std::uint32_t* specials);
std::size_t generalDaysAvx512(const double* PHI, const double* sinPhi, const double* cosPhi,
                              std::size_t n, const double* sun, bool fastInverseCosine,
                              double* insolation, double* dayLength, std::uint32_t* specials);
}  // namespace insol
#endif

namespace insol {

// The list is built on the first call, which the language makes safe between threads, and the
// reference stays valid afterwards.
const std::vector<VectorPath>& vectorPaths() {
  static const std::vector<VectorPath> paths = [] {
    std::vector<VectorPath> result{VectorPath::scalar};
#if INSOL_HAVE_LIBMVEC
    // The CPU's features as the compiler's runtime reads them (it checks that the system saves
    // the wide registers, too).
    __builtin_cpu_init();
    // The order of these two matters, since widestVectorPath takes the last entry: a CPU with both
    // gives scalar, avx2, avx512, and so avx512.
    if (__builtin_cpu_supports("avx2")) result.push_back(VectorPath::avx2);
    if (__builtin_cpu_supports("avx512f")) result.push_back(VectorPath::avx512);
#endif
    return result;
  }();
  return paths;
}

// Scalar is put in unconditionally, so the list is never empty and back() is valid.
VectorPath widestVectorPath() {
  return vectorPaths().back();
}

const char* vectorPathName(VectorPath path) {
  switch (path) {
    case VectorPath::avx2:
      return "avx2";
    case VectorPath::avx512:
      return "avx512";
    case VectorPath::scalar:
      break;
  }
  return "scalar";
}

namespace {

// Never returns, which is what lets pointDays end without a return value.
[[noreturn]] void absent(VectorPath path) {
  throw Error(std::string("the fast mode: ") + vectorPathName(path) +
              " is not one of this build's vector paths");
}

}  // namespace

void exactInverseCosines(const double* x, double* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = std::acos(x[i]);
}

namespace {

using ArrayFunction = void (*)(const double*, double*, std::size_t);

// One function of arrays along `path`: its AVX2 or AVX-512 variant, or `scalar`'s one value at
// a time (double(*)(double) for std::sin and the like).
template <double (*scalar)(double)>
void along(VectorPath path, [[maybe_unused]] ArrayFunction avx2,
           [[maybe_unused]] ArrayFunction avx512, const double* x, double* out, std::size_t n) {
#if INSOL_HAVE_LIBMVEC
  if (path == VectorPath::avx2) return avx2(x, out, n);
  if (path == VectorPath::avx512) return avx512(x, out, n);
#endif
  // In a build without libmvec the vector paths get this far too, and are refused here.
  if (path != VectorPath::scalar) absent(path);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = scalar(x[i]);
}

// std::acos is overloaded; this wrapper and the next two each give the template a single
// double(double) function.
double acosOf(double x) {
  return std::acos(x);
}
double sinOf(double x) {
  return std::sin(x);
}
double cosOf(double x) {
  return std::cos(x);
}

#if INSOL_HAVE_LIBMVEC
constexpr ArrayFunction acos2 = inverseCosinesAvx2, acos512 = inverseCosinesAvx512;
constexpr ArrayFunction sin2 = sinesAvx2, sin512 = sinesAvx512;
constexpr ArrayFunction cos2 = cosinesAvx2, cos512 = cosinesAvx512;
#else
// Null is enough here, as the calls through these pointers are compiled out as well.
constexpr ArrayFunction acos2 = nullptr, acos512 = nullptr, sin2 = nullptr, sin512 = nullptr,
                        cos2 = nullptr, cos512 = nullptr;
#endif

}  // namespace

void inverseCosines(VectorPath path, const double* x, double* out, std::size_t n) {
  along<acosOf>(path, acos2, acos512, x, out, n);
}

void sines(VectorPath path, const double* x, double* out, std::size_t n) {
  along<sinOf>(path, sin2, sin512, x, out, n);
}

void cosines(VectorPath path, const double* x, double* out, std::size_t n) {
  along<cosOf>(path, cos2, cos512, x, out, n);
}

std::size_t generalDays(VectorPath path, bool fastInverseCosine, const double* PHI,
                        const double* sinPhi, const double* cosPhi, std::size_t n,
                        const GeneralDaySun& sun, double* insolation, double* dayLength,
                        std::uint32_t* specials) {
#if INSOL_HAVE_LIBMVEC
  // The Sun's values in the order the paths read them.
  const double values[9] = {sun.sinDelta,    sun.cosDelta,     sun.S,
                            sun.halfTurn,    sun.dayHours,     sun.tolerance,
                            sun.polarCircle, sun.deltaDegrees, sun.dayHours / sun.halfTurn};
  if (path == VectorPath::avx2) {
    return generalDaysAvx2(PHI, sinPhi, cosPhi, n, values, fastInverseCosine, insolation, dayLength,
                           specials);
  }
  if (path == VectorPath::avx512) {
    return generalDaysAvx512(PHI, sinPhi, cosPhi, n, values, fastInverseCosine, insolation,
                             dayLength, specials);
  }
#endif
  if (path != VectorPath::scalar) absent(path);
  (void)fastInverseCosine;  // one value at a time, the inverse cosine is std::acos's
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double A = sun.sinDelta * sinPhi[i];
    const double B = sun.cosDelta * cosPhi[i];
    // Beyond [-1, 1] the Sun does not cross the horizon. With A = 0.3 and B = 0.2 the ratio gives
    // -1.5, clamped to -1: H is then pi and sinH 0, a full day.
    const double X = std::clamp(-(A / B), -1.0, 1.0);
    const double H = std::acos(X);
    // H lies in [0, pi], where the sine is not negative, so the positive root is right; the clamp
    // keeps the radicand from going below zero.
    const double sinH = std::sqrt(1.0 - X * X);
    insolation[i] = ((H * A) + (B * sinH)) * sun.S;
    dayLength[i] = (H * sun.dayHours) / sun.halfTurn;  // the exact mode's, in both modes here
    const double absPhi = std::fabs(PHI[i]);
    const double sign = PHI[i] * sun.deltaDegrees;
    // With a declination of 23 degrees and a polar circle of 67, latitude 80 gives a positive
    // product (day) and -80 a negative one (night). Exactly on the circle neither branch runs and
    // the clamped result stands.
    if (absPhi > sun.polarCircle && sign > 0.0) {
      insolation[i] = (sun.S * A) * sun.halfTurn;
      dayLength[i] = sun.dayHours;
    } else if (absPhi > sun.polarCircle && sign < 0.0) {
      insolation[i] = 0.0;
      dayLength[i] = 0.0;
    }
    // The general result has already been stored for these latitudes, and the caller replaces it.
    // Indices are kept in 32 bits, so n must fit in them.
    if (absPhi <= sun.tolerance) specials[count++] = static_cast<std::uint32_t>(i);
  }
  return count;
}

std::size_t pointDays(VectorPath path, const PointDayInputs& in, std::size_t n, double* insolation,
                      double* dayLength, std::uint32_t* specials) {
#if INSOL_HAVE_LIBMVEC
  const double* arrays[5] = {in.eccentricity, in.perihelionPlus180, in.sinObliquity, in.TLS,
                             in.PHI};
  const double constants[6] = {in.degreesToRadians, in.solarConstantOverPi, in.halfTurn,
                               in.dayHours,         in.tolerance,           in.quarterTurn};
  if (path == VectorPath::avx2)
    return pointDaysAvx2(arrays, n, constants, insolation, dayLength, specials);
  if (path == VectorPath::avx512)
    return pointDaysAvx512(arrays, n, constants, insolation, dayLength, specials);
#else
  (void)in, (void)n, (void)insolation, (void)dayLength, (void)specials;
#endif
  // Scalar ends here too, as this function has no one-value loop.
  absent(path);
}

}  // namespace insol

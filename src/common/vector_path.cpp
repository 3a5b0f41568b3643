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
std::size_t pointDaysAvx2(const double* const* in, std::size_t n, const double* constants,
                          double* insolation, double* dayLength, std::uint32_t* specials);
std::size_t pointDaysAvx512(const double* const* in, std::size_t n, const double* constants,
                            double* insolation, double* dayLength, std::uint32_t* specials);
void sinesAvx2(const double* x, double* out, std::size_t n);
void sinesAvx512(const double* x, double* out, std::size_t n);
void cosinesAvx2(const double* x, double* out, std::size_t n);
void cosinesAvx512(const double* x, double* out, std::size_t n);
std::size_t generalDaysAvx2(const double* PHI, const double* sinPhi, const double* cosPhi,
                            std::size_t n, const double* sun, bool fastInverseCosine,
                            double* insolation, double* dayLength, std::uint32_t* specials);
std::size_t generalDaysAvx512(const double* PHI, const double* sinPhi, const double* cosPhi,
                              std::size_t n, const double* sun, bool fastInverseCosine,
                              double* insolation, double* dayLength, std::uint32_t* specials);
}  // namespace insol
#endif

namespace insol {

const std::vector<VectorPath>& vectorPaths() {
  static const std::vector<VectorPath> paths = [] {
    std::vector<VectorPath> result{VectorPath::scalar};
#if INSOL_HAVE_LIBMVEC
    // The CPU's features as the compiler's runtime reads them (it checks that the system saves
    // the wide registers, too).
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) result.push_back(VectorPath::avx2);
    if (__builtin_cpu_supports("avx512f")) result.push_back(VectorPath::avx512);
#endif
    return result;
  }();
  return paths;
}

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

[[noreturn]] void absent(VectorPath path) {
  throw Error(std::string("the fast mode: this build has no ") + vectorPathName(path) + " path");
}

}  // namespace

void exactInverseCosines(const double* x, double* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = std::acos(x[i]);
}

void inverseCosines(VectorPath path, const double* x, double* out, std::size_t n) {
#if INSOL_HAVE_LIBMVEC
  if (path == VectorPath::avx2) return inverseCosinesAvx2(x, out, n);
  if (path == VectorPath::avx512) return inverseCosinesAvx512(x, out, n);
#endif
  if (path != VectorPath::scalar) absent(path);
  exactInverseCosines(x, out, n);
}

void sines(VectorPath path, const double* x, double* out, std::size_t n) {
#if INSOL_HAVE_LIBMVEC
  if (path == VectorPath::avx2) return sinesAvx2(x, out, n);
  if (path == VectorPath::avx512) return sinesAvx512(x, out, n);
#endif
  if (path != VectorPath::scalar) absent(path);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = std::sin(x[i]);
}

void cosines(VectorPath path, const double* x, double* out, std::size_t n) {
#if INSOL_HAVE_LIBMVEC
  if (path == VectorPath::avx2) return cosinesAvx2(x, out, n);
  if (path == VectorPath::avx512) return cosinesAvx512(x, out, n);
#endif
  if (path != VectorPath::scalar) absent(path);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = std::cos(x[i]);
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
    const double X = std::clamp(-(A / B), -1.0, 1.0);
    const double H = std::acos(X);
    const double sinH = std::sqrt(1.0 - X * X);
    insolation[i] = ((H * A) + (B * sinH)) * sun.S;
    dayLength[i] = (H * sun.dayHours) / sun.halfTurn;  // the exact mode's, in both modes here
    const double absPhi = std::fabs(PHI[i]);
    const double sign = PHI[i] * sun.deltaDegrees;
    if (absPhi > sun.polarCircle && sign > 0.0) {
      insolation[i] = (sun.S * A) * sun.halfTurn;
      dayLength[i] = sun.dayHours;
    } else if (absPhi > sun.polarCircle && sign < 0.0) {
      insolation[i] = 0.0;
      dayLength[i] = 0.0;
    }
    if (absPhi <= sun.tolerance) specials[count++] = static_cast<std::uint32_t>(i);
  }
  return count;
}

bool pointDays(VectorPath path, const PointDayInputs& in, std::size_t n, double* insolation,
               double* dayLength, std::uint32_t* specials, std::size_t& specialCount) {
#if INSOL_HAVE_LIBMVEC
  const double* arrays[5] = {in.eccentricity, in.perihelionPlus180, in.sinObliquity, in.TLS,
                             in.PHI};
  const double constants[6] = {in.degreesToRadians, in.solarConstantOverPi, in.halfTurn,
                               in.dayHours,         in.tolerance,           in.quarterTurn};
  if (path == VectorPath::avx2) {
    specialCount = pointDaysAvx2(arrays, n, constants, insolation, dayLength, specials);
    return true;
  }
  if (path == VectorPath::avx512) {
    specialCount = pointDaysAvx512(arrays, n, constants, insolation, dayLength, specials);
    return true;
  }
#else
  (void)in, (void)n, (void)insolation, (void)dayLength, (void)specials, (void)specialCount;
#endif
  if (path != VectorPath::scalar) absent(path);
  return false;
}

}  // namespace insol

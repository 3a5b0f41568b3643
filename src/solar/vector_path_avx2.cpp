// The avx2 path of the fast mode, compiled for avx2 alone (-mavx2) and called only on CPUs
// that have it: libmvec's 4-wide inverse cosine, over arrays and inside the general case of
// the daily insolation. It includes no header with inline functions of its own, so that no copy
// of a shared function compiled for avx2 can be chosen by the linker for the rest of the
// program. The intrinsics are IEEE operations on each lane, correctly rounded as the scalar ones.
#include <cstddef>
#include <cstdint>

// GCC 12 warns of the vectors that its own AVX-512 headers leave undefined on purpose
// (_mm512_undefined_pd, the unused source of a masked operation): a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

extern "C" __m256d _ZGVdN4v_acos(__m256d);

namespace insol {
namespace {

constexpr std::size_t width = 4;

// Loads the values from i on, n - i < width of them, the other lanes zero.
__m256d loadPart(const double* x, std::size_t i, std::size_t n) {
  double lanes[width] = {};
  for (std::size_t k = 0; i + k < n; ++k)
    lanes[k] = x[i + k];
  return _mm256_loadu_pd(lanes);
}

void storePart(__m256d v, double* out, std::size_t i, std::size_t n) {
  double lanes[width];
  _mm256_storeu_pd(lanes, v);
  for (std::size_t k = 0; i + k < n; ++k)
    out[i + k] = lanes[k];
}

// -v, the sign flipped as the scalar negation flips it.
__m256d negative(__m256d v) {
  return _mm256_xor_pd(v, _mm256_set1_pd(-0.0));
}

__m256d absolute(__m256d v) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

struct Lanes {
  __m256d insolation;
  __m256d dayLength;
};

// One Sun's values and the run's constants, in every lane.
struct Sun {
  __m256d sinDelta, cosDelta, S, halfTurn, dayHours, tol, polarCircle, deltaDegrees;
};

// The general case for the lanes of sinPhi and cosPhi, in the scalar formula's order:
// A = sin(delta) sin(phi), B = cos(delta) cos(phi), X = clamp(-(A / B), -1, 1) (a NaN passes, as
// max and min return their second operand then), H = acos(X), sin(H) = sqrt(1 - X X),
// insolation ((H A) + (B sin(H))) S, day length (H 24) / pi. Beyond the polar circle
// (|PHI| > 90 - |delta|, a strict test) the polar night where PHI and the declination have
// opposite signs, 0 and 0 h, and the polar day where they have the same, (S A) pi and 24 h.
inline __attribute__((always_inline)) Lanes dayLanes(__m256d PHI, __m256d sinPhi, __m256d cosPhi,
                                                     const Sun& sun) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d A = _mm256_mul_pd(sun.sinDelta, sinPhi);
  const __m256d B = _mm256_mul_pd(sun.cosDelta, cosPhi);
  const __m256d negated = negative(_mm256_div_pd(A, B));
  const __m256d X = _mm256_min_pd(one, _mm256_max_pd(_mm256_set1_pd(-1.0), negated));
  const __m256d H = _ZGVdN4v_acos(X);
  const __m256d sinH = _mm256_sqrt_pd(_mm256_sub_pd(one, _mm256_mul_pd(X, X)));
  const __m256d sum = _mm256_add_pd(_mm256_mul_pd(H, A), _mm256_mul_pd(B, sinH));
  Lanes day{_mm256_mul_pd(sum, sun.S), _mm256_div_pd(_mm256_mul_pd(H, sun.dayHours), sun.halfTurn)};
  const __m256d polar = _mm256_cmp_pd(absolute(PHI), sun.polarCircle, _CMP_GT_OQ);
  const __m256d sign = _mm256_mul_pd(PHI, sun.deltaDegrees);
  const __m256d polarDay =
      _mm256_and_pd(polar, _mm256_cmp_pd(sign, _mm256_setzero_pd(), _CMP_GT_OQ));
  const __m256d polarNight =
      _mm256_and_pd(polar, _mm256_cmp_pd(sign, _mm256_setzero_pd(), _CMP_LT_OQ));
  const __m256d dayValue = _mm256_mul_pd(_mm256_mul_pd(sun.S, A), sun.halfTurn);
  day.insolation = _mm256_blendv_pd(day.insolation, dayValue, polarDay);
  day.dayLength = _mm256_blendv_pd(day.dayLength, sun.dayHours, polarDay);
  day.insolation = _mm256_blendv_pd(day.insolation, _mm256_setzero_pd(), polarNight);
  day.dayLength = _mm256_blendv_pd(day.dayLength, _mm256_setzero_pd(), polarNight);
  return day;
}

// The lanes within the tolerance of the equator, which the caller computes.
unsigned equatorLanes(__m256d PHI, __m256d tol) {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(absolute(PHI), tol, _CMP_LE_OQ)));
}

}  // namespace

void inverseCosinesAvx2(const double* x, double* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + width <= n; i += width)
    _mm256_storeu_pd(out + i, _ZGVdN4v_acos(_mm256_loadu_pd(x + i)));
  // The last few through the same variant, padded with zeros, so that every value comes from it.
  if (i < n) storePart(_ZGVdN4v_acos(loadPart(x, i, n)), out, i, n);
}

std::size_t generalDaysAvx2(const double* PHI, const double* sinPhi, const double* cosPhi,
                            std::size_t n, const double* sun, double* insolation, double* dayLength,
                            std::uint32_t* specials) {
  const Sun lanes{_mm256_set1_pd(sun[0]), _mm256_set1_pd(sun[1]), _mm256_set1_pd(sun[2]),
                  _mm256_set1_pd(sun[3]), _mm256_set1_pd(sun[4]), _mm256_set1_pd(sun[5]),
                  _mm256_set1_pd(sun[6]), _mm256_set1_pd(sun[7])};
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; i += width) {
    const bool whole = i + width <= n;
    const __m256d phi = whole ? _mm256_loadu_pd(PHI + i) : loadPart(PHI, i, n);
    const Lanes day =
        whole ? dayLanes(phi, _mm256_loadu_pd(sinPhi + i), _mm256_loadu_pd(cosPhi + i), lanes)
              : dayLanes(phi, loadPart(sinPhi, i, n), loadPart(cosPhi, i, n), lanes);
    if (whole) {
      _mm256_storeu_pd(insolation + i, day.insolation);
      _mm256_storeu_pd(dayLength + i, day.dayLength);
    } else {
      storePart(day.insolation, insolation, i, n);
      storePart(day.dayLength, dayLength, i, n);
    }
    for (unsigned mask = equatorLanes(phi, lanes.tol); mask != 0; mask &= mask - 1) {
      const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (k < n) specials[count++] = static_cast<std::uint32_t>(k);
    }
  }
  return count;
}

}  // namespace insol

#pragma GCC diagnostic pop

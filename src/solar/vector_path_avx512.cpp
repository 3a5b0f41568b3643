// The avx512 path of the fast mode, compiled for avx512 alone (-mavx512f) and called only on CPUs
// that have it: libmvec's 8-wide inverse cosine, over arrays and inside the general case of
// the daily insolation. It includes no header with inline functions of its own, so that no copy
// of a shared function compiled for avx512 can be chosen by the linker for the rest of the
// program. The intrinsics are IEEE operations on each lane, correctly rounded as the scalar ones.
#include <cstddef>
#include <cstdint>

// GCC 12 warns of the vectors that its own AVX-512 headers leave undefined on purpose
// (_mm512_undefined_pd, the unused source of a masked operation): a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

extern "C" __m512d _ZGVeN8v_acos(__m512d);

namespace insol {
namespace {

constexpr std::size_t width = 8;

// Loads the values from i on, n - i < width of them, the other lanes zero.
__m512d loadPart(const double* x, std::size_t i, std::size_t n) {
  double lanes[width] = {};
  for (std::size_t k = 0; i + k < n; ++k)
    lanes[k] = x[i + k];
  return _mm512_loadu_pd(lanes);
}

void storePart(__m512d v, double* out, std::size_t i, std::size_t n) {
  double lanes[width];
  _mm512_storeu_pd(lanes, v);
  for (std::size_t k = 0; i + k < n; ++k)
    out[i + k] = lanes[k];
}

// -v, the sign flipped as the scalar negation flips it.
__m512d negative(__m512d v) {
  return _mm512_castsi512_pd(
      _mm512_xor_si512(_mm512_castpd_si512(v), _mm512_castpd_si512(_mm512_set1_pd(-0.0))));
}

__m512d absolute(__m512d v) {
  return _mm512_abs_pd(v);
}

struct Lanes {
  __m512d insolation;
  __m512d dayLength;
};

// One Sun's values and the run's constants, in every lane.
struct Sun {
  __m512d sinDelta, cosDelta, S, halfTurn, dayHours, tol, polarCircle, deltaDegrees;
};

// The general case for the lanes of sinPhi and cosPhi, in the scalar formula's order:
// A = sin(delta) sin(phi), B = cos(delta) cos(phi), X = clamp(-(A / B), -1, 1) (a NaN passes, as
// max and min return their second operand then), H = acos(X), sin(H) = sqrt(1 - X X),
// insolation ((H A) + (B sin(H))) S, day length (H 24) / pi. Beyond the polar circle
// (|PHI| > 90 - |delta|, a strict test) the polar night where PHI and the declination have
// opposite signs, 0 and 0 h, and the polar day where they have the same, (S A) pi and 24 h.
inline __attribute__((always_inline)) Lanes dayLanes(__m512d PHI, __m512d sinPhi, __m512d cosPhi,
                                                     const Sun& sun) {
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d A = _mm512_mul_pd(sun.sinDelta, sinPhi);
  const __m512d B = _mm512_mul_pd(sun.cosDelta, cosPhi);
  const __m512d negated = negative(_mm512_div_pd(A, B));
  const __m512d X = _mm512_min_pd(one, _mm512_max_pd(_mm512_set1_pd(-1.0), negated));
  const __m512d H = _ZGVeN8v_acos(X);
  const __m512d sinH = _mm512_sqrt_pd(_mm512_sub_pd(one, _mm512_mul_pd(X, X)));
  const __m512d sum = _mm512_add_pd(_mm512_mul_pd(H, A), _mm512_mul_pd(B, sinH));
  Lanes day{_mm512_mul_pd(sum, sun.S), _mm512_div_pd(_mm512_mul_pd(H, sun.dayHours), sun.halfTurn)};
  const __mmask8 polar = _mm512_cmp_pd_mask(absolute(PHI), sun.polarCircle, _CMP_GT_OQ);
  const __m512d sign = _mm512_mul_pd(PHI, sun.deltaDegrees);
  const __mmask8 polarDay =
      static_cast<__mmask8>(polar & _mm512_cmp_pd_mask(sign, _mm512_setzero_pd(), _CMP_GT_OQ));
  const __mmask8 polarNight =
      static_cast<__mmask8>(polar & _mm512_cmp_pd_mask(sign, _mm512_setzero_pd(), _CMP_LT_OQ));
  const __m512d dayValue = _mm512_mul_pd(_mm512_mul_pd(sun.S, A), sun.halfTurn);
  day.insolation = _mm512_mask_blend_pd(polarDay, day.insolation, dayValue);
  day.dayLength = _mm512_mask_blend_pd(polarDay, day.dayLength, sun.dayHours);
  day.insolation = _mm512_mask_blend_pd(polarNight, day.insolation, _mm512_setzero_pd());
  day.dayLength = _mm512_mask_blend_pd(polarNight, day.dayLength, _mm512_setzero_pd());
  return day;
}

// The lanes within the tolerance of the equator, which the caller computes.
unsigned equatorLanes(__m512d PHI, __m512d tol) {
  return static_cast<unsigned>(_mm512_cmp_pd_mask(absolute(PHI), tol, _CMP_LE_OQ));
}

}  // namespace

void inverseCosinesAvx512(const double* x, double* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + width <= n; i += width)
    _mm512_storeu_pd(out + i, _ZGVeN8v_acos(_mm512_loadu_pd(x + i)));
  // The last few through the same variant, padded with zeros, so that every value comes from it.
  if (i < n) storePart(_ZGVeN8v_acos(loadPart(x, i, n)), out, i, n);
}

std::size_t generalDaysAvx512(const double* PHI, const double* sinPhi, const double* cosPhi,
                              std::size_t n, const double* sun, double* insolation,
                              double* dayLength, std::uint32_t* specials) {
  const Sun lanes{_mm512_set1_pd(sun[0]), _mm512_set1_pd(sun[1]), _mm512_set1_pd(sun[2]),
                  _mm512_set1_pd(sun[3]), _mm512_set1_pd(sun[4]), _mm512_set1_pd(sun[5]),
                  _mm512_set1_pd(sun[6]), _mm512_set1_pd(sun[7])};
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; i += width) {
    const bool whole = i + width <= n;
    const __m512d phi = whole ? _mm512_loadu_pd(PHI + i) : loadPart(PHI, i, n);
    const Lanes day =
        whole ? dayLanes(phi, _mm512_loadu_pd(sinPhi + i), _mm512_loadu_pd(cosPhi + i), lanes)
              : dayLanes(phi, loadPart(sinPhi, i, n), loadPart(cosPhi, i, n), lanes);
    if (whole) {
      _mm512_storeu_pd(insolation + i, day.insolation);
      _mm512_storeu_pd(dayLength + i, day.dayLength);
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

// The AVX-512 path of the fast mode, compiled for AVX-512 alone (-mavx512f) and called only on
// CPUs that have it: libmvec's 8-wide inverse cosine, over arrays and inside the general case of
// the daily insolation (vector_path_lanes.inc). It includes no header with inline functions of
// its own, so that no copy of a shared function compiled for AVX-512 can be chosen by the linker
// for the rest of the program.
#include <cstddef>
#include <cstdint>

// GCC 12 warns of the vectors that its own AVX-512 headers leave undefined on purpose
// (_mm512_undefined_pd, the unused source of a masked operation): a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

extern "C" __m512d _ZGVeN8v_acos(__m512d);
extern "C" __m512d _ZGVeN8v_atan(__m512d);
extern "C" __m512d _ZGVeN8v_sin(__m512d);
extern "C" __m512d _ZGVeN8v_cos(__m512d);
extern "C" __m512d _ZGVeN8v_sin(__m512d);
extern "C" __m512d _ZGVeN8v_cos(__m512d);

namespace insol {
namespace {

using Vec = __m512d;
using Mask = __mmask8;
constexpr std::size_t width = 8;

Vec load(const double* p) {
  return _mm512_loadu_pd(p);
}
void store(double* p, Vec v) {
  _mm512_storeu_pd(p, v);
}
Vec set1(double x) {
  return _mm512_set1_pd(x);
}
Vec zero() {
  return _mm512_setzero_pd();
}
Vec add(Vec a, Vec b) {
  return _mm512_add_pd(a, b);
}
Vec subtract(Vec a, Vec b) {
  return _mm512_sub_pd(a, b);
}
Vec mul(Vec a, Vec b) {
  return _mm512_mul_pd(a, b);
}
Vec divide(Vec a, Vec b) {
  return _mm512_div_pd(a, b);
}
Vec root(Vec a) {
  return _mm512_sqrt_pd(a);
}
// (a < b) ? a : b and (a > b) ? a : b, lane by lane: b where either is NaN.
Vec minimum(Vec a, Vec b) {
  return _mm512_min_pd(a, b);
}
Vec maximum(Vec a, Vec b) {
  return _mm512_max_pd(a, b);
}
Vec acosLanes(Vec x) {
  return _ZGVeN8v_acos(x);
}
Vec atanLanes(Vec x) {
  return _ZGVeN8v_atan(x);
}
Vec sinLanes(Vec x) {
  return _ZGVeN8v_sin(x);
}
Vec cosLanes(Vec x) {
  return _ZGVeN8v_cos(x);
}
// -v, the sign flipped as the scalar negation flips it.
Vec negative(Vec v) {
  return _mm512_castsi512_pd(
      _mm512_xor_si512(_mm512_castpd_si512(v), _mm512_castpd_si512(_mm512_set1_pd(-0.0))));
}
Vec absolute(Vec v) {
  return _mm512_abs_pd(v);
}
Mask greater(Vec a, Vec b) {
  return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ);
}
Mask atMost(Vec a, Vec b) {
  return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ);
}
Mask both(Mask a, Mask b) {
  return static_cast<Mask>(a & b);
}
// b where the mask is set, a elsewhere.
Vec blend(Mask m, Vec a, Vec b) {
  return _mm512_mask_blend_pd(m, a, b);
}
unsigned maskBits(Mask m) {
  return m;
}

}  // namespace
}  // namespace insol

#define INSOL_PATH_SUFFIX Avx512
#include "common/vector_path_lanes.inc"

#pragma GCC diagnostic pop

// The AVX2 path of the fast mode, compiled for AVX2 alone (-mavx2) and called only on CPUs that
// have it: libmvec's 4-wide inverse cosine, over arrays and inside the general case of the daily
// insolation (vector_path_lanes.inc). It includes no header with inline functions of its own, so
// that no copy of a shared function compiled for AVX2 can be chosen by the linker for the rest of
// the program.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

extern "C" __m256d _ZGVdN4v_acos(__m256d);
extern "C" __m256d _ZGVdN4v_atan(__m256d);
extern "C" __m256d _ZGVdN4v_sin(__m256d);
extern "C" __m256d _ZGVdN4v_cos(__m256d);
extern "C" __m256d _ZGVdN4v_sin(__m256d);
extern "C" __m256d _ZGVdN4v_cos(__m256d);

namespace insol {
namespace {

using Vec = __m256d;
using Mask = __m256d;  // all ones in the lanes that hold
constexpr std::size_t width = 4;

Vec load(const double* p) {
  return _mm256_loadu_pd(p);
}
void store(double* p, Vec v) {
  _mm256_storeu_pd(p, v);
}
Vec set1(double x) {
  return _mm256_set1_pd(x);
}
Vec zero() {
  return _mm256_setzero_pd();
}
Vec add(Vec a, Vec b) {
  return _mm256_add_pd(a, b);
}
Vec subtract(Vec a, Vec b) {
  return _mm256_sub_pd(a, b);
}
Vec mul(Vec a, Vec b) {
  return _mm256_mul_pd(a, b);
}
Vec divide(Vec a, Vec b) {
  return _mm256_div_pd(a, b);
}
Vec root(Vec a) {
  return _mm256_sqrt_pd(a);
}
// (a < b) ? a : b and (a > b) ? a : b, lane by lane: b where either is NaN.
Vec minimum(Vec a, Vec b) {
  return _mm256_min_pd(a, b);
}
Vec maximum(Vec a, Vec b) {
  return _mm256_max_pd(a, b);
}
Vec acosLanes(Vec x) {
  return _ZGVdN4v_acos(x);
}
Vec atanLanes(Vec x) {
  return _ZGVdN4v_atan(x);
}
Vec sinLanes(Vec x) {
  return _ZGVdN4v_sin(x);
}
Vec cosLanes(Vec x) {
  return _ZGVdN4v_cos(x);
}
// -v, the sign flipped as the scalar negation flips it.
Vec negative(Vec v) {
  return _mm256_xor_pd(v, _mm256_set1_pd(-0.0));
}
Vec absolute(Vec v) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}
Mask greater(Vec a, Vec b) {
  return _mm256_cmp_pd(a, b, _CMP_GT_OQ);
}
Mask atMost(Vec a, Vec b) {
  return _mm256_cmp_pd(a, b, _CMP_LE_OQ);
}
Mask both(Mask a, Mask b) {
  return _mm256_and_pd(a, b);
}
// b where the mask is set, a elsewhere.
Vec blend(Mask m, Vec a, Vec b) {
  return _mm256_blendv_pd(a, b, m);
}
unsigned maskBits(Mask m) {
  return static_cast<unsigned>(_mm256_movemask_pd(m));
}

}  // namespace
}  // namespace insol

#define INSOL_PATH_SUFFIX Avx2
#include "common/vector_path_lanes.inc"

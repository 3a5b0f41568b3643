#include "solar/chebyshev.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace insol::chebyshev {
namespace {

// cos(pi m / degree) for m = 0 .. 2 degree - 1: cos(pi j k / degree) is the entry j k mod 2n.
const std::array<double, 2 * degree>& cosines() {
  static const std::array<double, 2 * degree> table = [] {
    std::array<double, 2 * degree> values{};
    for (std::size_t m = 0; m < 2 * degree; ++m)
      values[m] = std::cos(pi * static_cast<double>(m) / static_cast<double>(degree));
    return values;
  }();
  return table;
}

// cos(pi j k / degree) for the even k = 2i and the odd k = 2i + 1, by j, each row padded with
// zeros to a whole number of blocks of four k.
constexpr std::size_t block = 4;
constexpr std::size_t evenCount = degree / 2 + 1;
constexpr std::size_t oddCount = degree / 2;
constexpr std::size_t padded(std::size_t n) {
  return (n + block - 1) / block * block;
}

struct CosineTable {
  std::array<std::array<double, padded(evenCount)>, degree / 2 + 1> even{};
  std::array<std::array<double, padded(oddCount)>, degree / 2> odd{};
};

const CosineTable& cosineTable() {
  static const CosineTable table = [] {
    CosineTable t;
    const std::array<double, 2 * degree>& cosine = cosines();
    for (std::size_t j = 0; j <= degree / 2; ++j) {
      for (std::size_t i = 0; i < evenCount; ++i)
        t.even[j][i] = cosine[(j * 2 * i) % (2 * degree)];
    }
    for (std::size_t j = 0; j < degree / 2; ++j) {
      for (std::size_t i = 0; i < oddCount; ++i)
        t.odd[j][i] = cosine[(j * (2 * i + 1)) % (2 * degree)];
    }
    return t;
  }();
  return table;
}

// out[i] = terms[0] + terms[1] rows[1][i] + ... + terms[rowCount - 1] rows[rowCount - 1][i],
// added in that order, four i at a time.
template <std::size_t Rows, std::size_t Width, std::size_t Out>
void combine(const std::array<double, degree / 2 + 1>& terms,
             const std::array<std::array<double, Width>, Rows>& rows, std::size_t rowCount,
             std::array<double, Out>& out) {
  for (std::size_t i = 0; i < Width; i += block) {
    std::array<double, block> sum{};
    for (std::size_t r = 0; r < block; ++r)
      sum[r] = terms[0];
    for (std::size_t j = 1; j < rowCount; ++j) {
      for (std::size_t r = 0; r < block; ++r)
        sum[r] += terms[j] * rows[j][i + r];
    }
    for (std::size_t r = 0; r < block && i + r < Out; ++r)
      out[i + r] = sum[r];
  }
}

// sum b_k T_k(t) by Clenshaw's recurrence.
double clenshaw(const std::array<double, degree + 2>& b, double t) {
  double next = 0.0;
  double current = 0.0;
  for (std::size_t k = degree + 1; k > 0; --k) {
    const double previous = 2.0 * t * current - next + b[k];
    next = current;
    current = previous;
  }
  return t * current - next + b[0];
}

}  // namespace

const std::array<double, degree + 1>& points() {
  static const std::array<double, degree + 1> table = [] {
    std::array<double, degree + 1> values{};
    for (std::size_t j = 0; j <= degree; ++j)
      values[j] = cosines()[j];
    return values;
  }();
  return table;
}

bool integralSeries(const std::array<double, degree + 1>& samples, double low, double high,
                    double tolerance, IntegralSeries& series) {
  // With g_j + g_{n-j} and g_j - g_{n-j}, the even and the odd k take half the products each:
  // cos(pi (n - j) k / n) = (-1)^k cos(pi j k / n).
  constexpr std::size_t halfway = degree / 2;
  std::array<double, halfway + 1> sums{};
  std::array<double, halfway + 1> differences{};
  for (std::size_t j = 0; j <= halfway; ++j) {
    sums[j] = samples[j] + samples[degree - j];
    differences[j] = samples[j] - samples[degree - j];
  }
  sums[0] *= 0.5;
  differences[0] *= 0.5;
  sums[halfway] *= 0.5;                // the middle point, counted twice in its pair
  std::array<double, degree + 3> a{};  // a[degree + 1] = a[degree + 2] = 0
  // Each a_k is summed over j in increasing order; the sums of four k advance together, one j
  // at a time, which leaves each sum's order as it is and lets the products go side by side.
  const CosineTable& table = cosineTable();
  std::array<double, evenCount> even{};  // a_{2i}
  std::array<double, oddCount> odd{};    // a_{2i+1}
  combine(sums, table.even, halfway + 1, even);
  combine(differences, table.odd, halfway, odd);
  double magnitude = 0.0;
  for (std::size_t k = 0; k <= degree; ++k) {
    const double sum = k % 2 == 0 ? even[k / 2] : odd[k / 2];
    a[k] = (2.0 / static_cast<double>(degree)) * sum;
    if (k == 0 || k == degree) a[k] *= 0.5;
    magnitude += std::fabs(a[k]);
  }
  if (!(std::fabs(a[degree]) + std::fabs(a[degree - 1]) <= tolerance * magnitude)) return false;

  // The integral in s = low + (high - low)(1 + t) / 2: ds = half dt.
  const double half = 0.5 * (high - low);
  series.low = low;
  series.high = high;
  double atStart = 0.0;  // the integral series at t = -1, without its constant term
  for (std::size_t k = 1; k <= degree + 1; ++k) {
    const double previous = k == 1 ? 2.0 * a[0] : a[k - 1];
    const double b = half * ((previous - a[k + 1]) / (2.0 * static_cast<double>(k)));
    series.coefficients[k] = b;
    atStart += k % 2 == 0 ? b : -b;
  }
  series.coefficients[0] = -atStart;
  series.total = clenshaw(series.coefficients, 1.0);
  return true;
}

double integralTo(const IntegralSeries& series, double s) {
  // At the ends, the values the series was made to have.
  if (!(s > series.low)) return 0.0;
  if (!(s < series.high)) return series.total;
  return clenshaw(series.coefficients,
                  (2.0 * s - (series.low + series.high)) / (series.high - series.low));
}

}  // namespace insol::chebyshev

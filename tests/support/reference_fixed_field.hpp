// A slow reference for the fixed-point field F w.d. It shares the writer's rules, written out
// again: the value scaled into [1, 10) by a power of ten made by repeated squaring, and its first
// seventeen significant digits. It finds what follows another way: the scaled double's exact
// decimal expansion from big-integer arithmetic, then rounding and layout on a table of digits by
// decimal weight. So it checks the writer's digit arithmetic, not the rules they share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace insol::testing {

// The decimal digits of mantissa * 5^fivePower, most significant first.
inline std::string bigDecimal(std::uint64_t mantissa, int fivePower) {
  std::vector<std::uint32_t> limbs;  // base 10^9, least significant first
  for (std::uint64_t rest = mantissa; rest != 0; rest /= 1000000000u) {
    limbs.push_back(static_cast<std::uint32_t>(rest % 1000000000u));
  }
  for (int i = 0; i < fivePower; ++i) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * 5u + carry;
      limb = static_cast<std::uint32_t>(product % 1000000000u);
      carry = product / 1000000000u;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  std::string text;
  for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
    std::string part = std::to_string(*limb);
    if (!text.empty()) part.insert(0, 9 - part.size(), '0');
    text += part;
  }
  return text.empty() ? "0" : text;
}

inline double referencePowerOfTen(int n) {
  double result = 1.0;
  double power = 10.0;
  for (int bit = 0; (n >> bit) != 0; ++bit) {
    if (((n >> bit) & 1) != 0) result = result * power;
    if ((n >> (bit + 1)) != 0) power = power * power;
  }
  return result;
}

inline std::string referencePadded(const std::string& text, int width) {
  const auto columns = static_cast<std::size_t>(width);
  if (text.size() > columns) return std::string(columns, '*');
  return std::string(columns - text.size(), ' ') + text;
}

/// F width.decimals of `value` by the written rules, slowly.
inline std::string referenceFixedField(double value, int width, int decimals) {
  if (std::isnan(value)) return referencePadded(std::signbit(value) ? "-NaN" : "NaN", width);
  if (std::isinf(value)) return referencePadded(value < 0 ? "-INF" : "INF", width);

  std::map<int, int> digitByWeight;  // decimal weight -> digit; absent weights are 0
  const double magnitude = std::fabs(value);
  if (magnitude != 0.0) {
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    const int E = binaryExponent - 1;
    int k = static_cast<int>(std::floor(static_cast<double>(E) * 19728.0 / 65536.0));
    double scaled = magnitude;
    bool representable = true;
    if (k > 0) {
      scaled = magnitude / referencePowerOfTen(k);
    } else if (k < 0) {
      const double power = referencePowerOfTen(-k);
      representable = std::isfinite(power);
      scaled = magnitude * power;
    }
    if (representable) {
      if (scaled >= 10.0) {
        scaled = scaled / 10.0;
        k = k + 1;
      }
      // scaled = mantissa * 2^-shift = mantissa * 5^shift / 10^shift, exactly.
      int scaledExponent = 0;
      const double fraction = std::frexp(scaled, &scaledExponent);
      const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
      const int shift = 53 - scaledExponent;
      const std::string expansion = bigDecimal(mantissa, shift);
      // The last character of `expansion` weighs 10^-shift in units of the scaled value, whose
      // units weigh 10^k in the value.
      const int lastWeight = k - shift;
      const std::size_t first = expansion.find_first_not_of('0');
      const int firstWeight = lastWeight + static_cast<int>(expansion.size() - 1 - first);
      for (int i = 0; i < 17 && first + static_cast<std::size_t>(i) < expansion.size(); ++i) {
        digitByWeight[firstWeight - i] = expansion[first + static_cast<std::size_t>(i)] - '0';
      }
    }
  }

  auto digit = [&digitByWeight](int weight) {
    const auto found = digitByWeight.find(weight);
    return found == digitByWeight.end() ? 0 : found->second;
  };
  int highest = 0;
  for (const auto& [weight, d] : digitByWeight)
    highest = std::max(highest, weight);
  // Kept digits from 10^(highest + 1) (room for a carry) down to 10^-decimals.
  std::vector<int> kept;
  for (int weight = highest + 1; weight >= -decimals; --weight)
    kept.push_back(digit(weight));
  if (digit(-decimals - 1) >= 5) {
    std::size_t i = kept.size();
    while (i > 0) {
      --i;
      if (kept[i] == 9) {
        kept[i] = 0;
      } else {
        ++kept[i];
        break;
      }
    }
  }
  std::string integerPart;
  std::string decimalPart;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const int weight = highest + 1 - static_cast<int>(i);
    if (weight >= 0) {
      if (!integerPart.empty() || kept[i] != 0) integerPart += static_cast<char>('0' + kept[i]);
    } else {
      decimalPart += static_cast<char>('0' + kept[i]);
    }
  }
  const bool zero = integerPart.empty() && decimalPart.find_first_not_of('0') == std::string::npos;
  const std::string sign = value < 0 && !zero ? "-" : "";
  std::string text = sign + integerPart + "." + decimalPart;
  const auto columns = static_cast<std::size_t>(width);
  if (text.size() > columns) return std::string(columns, '*');
  if (integerPart.empty() && text.size() < columns) text = sign + "0." + decimalPart;
  return referencePadded(text, width);
}

}  // namespace insol::testing

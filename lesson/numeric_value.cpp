// The reading of a number: the scan of the typed text, then its digits and
// exponent rounded once to the nearest double by std::strtod. strtod reads
// the decimal point of the current locale; the scan hands it the digits
// without any point, as a whole number and a power of ten ("2.5" as
// "25e-1"), which every locale reads alike.

#include "lesson/numeric_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace morvalix {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The significant digits without leading zeros, and the power of ten they
  // are to be multiplied by.
  std::string digits;
  long long exponent10 = 0;
  bool anyDigit = false;
  while (i < text.size() && isDigit(text[i])) {
    if (!digits.empty() || text[i] != '0') digits += text[i];
    anyDigit = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) {
      if (!digits.empty() || text[i] != '0') digits += text[i];
      --exponent10;
      anyDigit = true;
      ++i;
    }
  }
  if (!anyDigit) return 0;
  // An exponent counts only if digits follow it ("3E" is 3, "3E2" is 300);
  // the original's BASIC also takes "D" for a double-precision exponent.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && isDigit(text[j])) {
      // Held far beyond any exponent that could still matter.
      constexpr long long kExponentBound = 1'000'000'000;
      long long exponent = 0;
      while (j < text.size() && isDigit(text[j])) {
        exponent = std::min(kExponentBound, exponent * 10 + (text[j++] - '0'));
      }
      exponent10 += negativeExponent ? -exponent : exponent;
    }
  }
  const double zero = negative ? -0.0 : 0.0;
  if (digits.empty()) return zero;
  // The decimal exponent of the leading digit: the value lies in
  // [10^leading, 10^(leading + 1)). Far outside a double's range the answer
  // is known, and strtod is spared exponents it might not hold.
  const long long leading = static_cast<long long>(digits.size()) - 1 + exponent10;
  double magnitude = 0;
  if (leading > 309) {
    magnitude = HUGE_VAL;
  } else if (leading < -325) {
    return zero;
  } else {
    magnitude = std::strtod((digits + 'e' + std::to_string(exponent10)).c_str(), nullptr);
  }
  // An exponent beyond the range of a double gives infinity; the original
  // reported an overflow. Here it is simply a very large or small number,
  // which the frames judge like any other.
  if (std::isinf(magnitude)) magnitude = 1e308;
  return negative ? -magnitude : magnitude;
}

}  // namespace morvalix

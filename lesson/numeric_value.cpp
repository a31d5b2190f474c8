// The reading of a number: the scan of the typed text, then the decimal
// digits and exponent rounded once, exactly, to the nearest double. The
// standard library's conversions read the decimal point of the current
// locale, which the lesson must not depend on.

#include "lesson/numeric_value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace morvalix {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number of any size, 32 bits a word, least significant word first,
// with no leading zero words.
class BigNumber {
 public:
  explicit BigNumber(std::uint32_t value = 0) {
    if (value != 0) words_.push_back(value);
  }

  bool isZero() const { return words_.empty(); }

  int bitLength() const {
    if (words_.empty()) return 0;
    int top = 0;
    for (std::uint32_t w = words_.back(); w != 0; w >>= 1) ++top;
    return static_cast<int>(words_.size() - 1) * 32 + top;
  }

  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& w : words_) {
      const std::uint64_t product = std::uint64_t{w} * factor + carry;
      w = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
    trim();
  }

  void shiftLeft(int bits) {
    if (words_.empty() || bits == 0) return;
    const auto wordShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    std::vector<std::uint32_t> shifted(wordShift, 0);
    std::uint32_t carry = 0;
    for (std::uint32_t w : words_) {
      shifted.push_back(bitShift == 0 ? w : (w << bitShift) | carry);
      carry = bitShift == 0 ? 0 : w >> (32 - bitShift);
    }
    if (carry != 0) shifted.push_back(carry);
    words_ = std::move(shifted);
  }

  void shiftRightOne() {
    for (std::size_t i = 0; i < words_.size(); ++i) {
      const std::uint32_t next = i + 1 < words_.size() ? words_[i + 1] : 0;
      words_[i] = (words_[i] >> 1) | (next << 31);
    }
    trim();
  }

  friend bool operator<(const BigNumber& a, const BigNumber& b) {
    if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size();
    for (std::size_t i = a.words_.size(); i-- > 0;) {
      if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i];
    }
    return false;
  }

  // *this -= other, for other <= *this.
  void subtract(const BigNumber& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
      std::int64_t difference = std::int64_t{words_[i]} - borrow - (i < other.words_.size() ? other.words_[i] : 0);
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      words_[i] = static_cast<std::uint32_t>(difference);
    }
    trim();
  }

 private:
  void trim() {
    while (!words_.empty() && words_.back() == 0) words_.pop_back();
  }
  std::vector<std::uint32_t> words_;
};

void multiplyByPowerOfTen(BigNumber& number, long long exponent) {
  for (; exponent >= 9; exponent -= 9) number.multiplyAdd(1'000'000'000, 0);
  for (; exponent > 0; --exponent) number.multiplyAdd(10, 0);
}

// digits x 10^exponent10 as the nearest double (ties to even), infinity
// beyond the largest one. `digits` holds no leading zero and is not empty.
double nearestDouble(const std::string& digits, long long exponent10) {
  // The value is numerator / denominator; both are scaled by a power of two
  // until the quotient has 63 or 64 bits, ten more than a double keeps.
  BigNumber numerator;
  for (std::size_t k = 0; k < digits.size(); k += 9) {
    // Nine digits at a time.
    std::uint32_t group = 0;
    std::uint32_t scale = 1;
    for (std::size_t d = k; d < digits.size() && d < k + 9; ++d) {
      group = group * 10 + static_cast<std::uint32_t>(digits[d] - '0');
      scale *= 10;
    }
    numerator.multiplyAdd(scale, group);
  }
  BigNumber denominator(1);
  multiplyByPowerOfTen(exponent10 >= 0 ? numerator : denominator, exponent10 >= 0 ? exponent10 : -exponent10);
  // value = quotient x 2^-shift.
  const int shift = 63 - (numerator.bitLength() - denominator.bitLength());
  if (shift > 0) {
    numerator.shiftLeft(shift);
  } else {
    denominator.shiftLeft(-shift);
  }
  std::uint64_t quotient = 0;
  BigNumber part = denominator;
  part.shiftLeft(63);
  for (int bit = 63; bit >= 0; --bit) {
    if (!(numerator < part)) {
      numerator.subtract(part);
      quotient |= std::uint64_t{1} << bit;
    }
    part.shiftRightOne();
  }
  const bool inexact = !numerator.isZero();

  int quotientBits = 0;
  for (std::uint64_t q = quotient; q != 0; q >>= 1) ++quotientBits;
  // The exponent of the leading bit; below -1022 a double keeps fewer bits.
  const int leading = quotientBits - 1 - shift;
  const int kept = leading >= -1022 ? 53 : leading + 1075;
  if (kept < 0) return 0;  // below half the smallest double
  const int dropped = quotientBits - kept;
  const std::uint64_t lowMask = dropped >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << dropped) - 1;
  std::uint64_t mantissa = dropped >= 64 ? 0 : quotient >> dropped;
  const std::uint64_t rest = quotient & lowMask;
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (rest > half || (rest == half && (inexact || (mantissa & 1) != 0))) ++mantissa;
  return std::ldexp(static_cast<double>(mantissa), dropped - shift);
}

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
  double magnitude = 0;
  // The decimal exponent of the leading digit: the value lies in
  // [10^leading, 10^(leading + 1)).
  const long long leading = static_cast<long long>(digits.size()) - 1 + exponent10;
  if (leading > 309) {
    magnitude = HUGE_VAL;
  } else if (leading < -325) {
    return zero;
  } else {
    magnitude = nearestDouble(digits, exponent10);
  }
  // An exponent beyond the range of a double gives infinity; the original
  // reported an overflow. Here it is simply a very large or small number,
  // which the frames judge like any other.
  if (std::isinf(magnitude)) magnitude = 1e308;
  return negative ? -magnitude : magnitude;
}

}  // namespace morvalix

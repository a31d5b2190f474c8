#pragma once
// How the answer entry reads a number from the typed line.

#include <string_view>

namespace morvalix {

// The numeric value of an entered line as the original's VAL read it:
// leading blanks, an optional sign, digits with an optional decimal point
// and an optional exponent, as far as they go; 0 if no number begins it.
// The exponent is "E", "e", "D" or "d" and counts only if digits follow it.
// A value beyond the range of a double is held at +-1e308. The reading
// rounds to the nearest double and depends on no locale.
double numericValue(std::string_view text);

}  // namespace morvalix

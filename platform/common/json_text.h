#pragma once
// A text as a JSON string, for the transcript and for what the page hands
// over: quotes and backslashes escaped, control characters as \uXXXX, every
// other byte (UTF-8 included) as it is.

#include <cstdio>
#include <string>
#include <string_view>

namespace morvalix {

inline void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace morvalix

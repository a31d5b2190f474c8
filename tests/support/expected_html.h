#pragma once
// How a test expects a text of the lesson to stand in a page this program
// writes: written out here on its own, not taken from the program's code.

#include <string>
#include <string_view>

namespace morvalix::test_support {

inline std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\'') out += "&#39;";
    else out += c;
  }
  return out;
}

}  // namespace morvalix::test_support

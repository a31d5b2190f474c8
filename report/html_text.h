#pragma once
// Text as HTML, for the pages this program writes (the class report, the
// handout): the five characters that HTML reads as markup, escaped.

#include <string>
#include <string_view>

namespace morvalix {

inline std::string htmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace morvalix

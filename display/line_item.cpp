/*
 * Cuts the item out of the line, noting where it ends, then refuses the line if a comma follows.
 */
#include "display/line_item.h"

namespace morvalix {

std::optional<std::u32string> readItem(std::u32string_view line) {
  std::size_t pos = line.find_first_not_of(U' ');
  // An all-blank line gives an empty item; substr() would throw on npos.
  if (pos == std::u32string_view::npos) pos = line.size();
  std::u32string item;
  std::size_t rest = 0;
  if (pos < line.size() && line[pos] == U'"') {
    const std::size_t close = line.find(U'"', pos + 1);
    item = line.substr(pos + 1, close == std::u32string_view::npos ? std::u32string_view::npos : close - pos - 1);
    rest = close == std::u32string_view::npos ? line.size() : close + 1;
  } else {
    const std::size_t comma = line.find(U',', pos);
    item = line.substr(pos, comma == std::u32string_view::npos ? std::u32string_view::npos : comma - pos);
    while (!item.empty() && item.back() == U' ') item.pop_back();
    // Stays on the comma, so 12,3 is refused below.
    rest = comma == std::u32string_view::npos ? line.size() : comma;
  }
  // Commas inside quotes lie before rest: "a,b" is accepted.
  if (line.find(U',', rest) != std::u32string_view::npos) return std::nullopt;
  return item;
}

}  // namespace morvalix

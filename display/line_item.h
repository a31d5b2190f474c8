#pragma once
// What the line entry takes from a typed line.

#include <optional>
#include <string>
#include <string_view>

namespace morvalix {

// The item of a typed line: leading blanks skipped; if a double quote
// follows, the text up to the next double quote (or the end of the line);
// otherwise the text up to the first comma or the end of the line, with
// trailing blanks dropped. Nothing if the line holds a comma after the item:
// it asks for a second item the lesson never wants, and the entry refuses it.
std::optional<std::u32string> readItem(std::u32string_view line);

}  // namespace morvalix

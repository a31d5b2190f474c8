#pragma once
// UTF-8 decoding and Shift-JIS cell widths of the lesson's texts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvalix {

// Cells a character takes on the text layer, as in Shift-JIS: ASCII and the
// half-width katakana (U+FF61..U+FF9F) take one cell, every other character
// two.
int cellWidth(char32_t ch);

// Decodes UTF-8. Returns nothing if the text is not well-formed UTF-8
// (overlong forms, surrogates and values above U+10FFFF are refused).
std::optional<std::u32string> decodeUtf8(std::string_view text);

// Decodes text that the program itself holds; such text is always valid, and
// a malformed sequence is replaced by U+FFFD rather than trusted.
std::u32string toUtf32(std::string_view text);

std::string toUtf8(char32_t ch);
std::string toUtf8(std::u32string_view text);

// Width in cells of a text, for layout checks: "ﾌﾚｰﾑ" is 4, "フレーム" 8.
int textWidth(std::string_view utf8);

}  // namespace morvalix

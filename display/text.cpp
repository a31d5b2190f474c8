/*
 * Converts between UTF-8 and UTF-32 and counts text-layer cells, keeping no state between calls.
 * One decoder checks a single character and reports its length; the strict and the lenient
 * conversion both step through the text with it and differ only in what they do when it refuses.
 * Width is measured on the lenient result.
 */
#include "display/text.h"

namespace morvalix {

int cellWidth(char32_t ch) {
  if (ch < 0x80) return 1;
  if (ch >= 0xFF61 && ch <= 0xFF9F) return 1;  // half-width katakana
  return 2;
}

namespace {

// Decodes the character at text[i]; false if it is not well-formed UTF-8.
bool decodeOne(std::string_view text, std::size_t i, char32_t& ch, std::size_t& length) {
  // Plain char may be signed, which would let bytes from 0x80 up pass the ASCII test below.
  auto byte = static_cast<unsigned char>(text[i]);
  std::size_t extra = 0;
  char32_t minimum = 0;
  if (byte < 0x80) {
    ch = byte;
  } else if ((byte & 0xE0) == 0xC0) {
    extra = 1, ch = byte & 0x1F, minimum = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    extra = 2, ch = byte & 0x0F, minimum = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    extra = 3, ch = byte & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte or 0xF8 to 0xFF cannot start a character.
    return false;
  }
  // Keeps the loop below from reading past the end when the text stops mid-character.
  if (i + extra >= text.size() && extra > 0) return false;
  for (std::size_t k = 1; k <= extra; ++k) {
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
  if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  length = extra + 1;
  return true;
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    std::size_t length = 0;
    if (!decodeOne(text, i, ch, length)) return std::nullopt;
    out.push_back(ch);
    i += length;
  }
  return out;
}

std::u32string toUtf32(std::string_view text) {
  // The program's own texts are always valid; should one not be, its faulty
  // bytes show as replacement characters instead of vanishing.
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    std::size_t length = 0;
    if (decodeOne(text, i, ch, length)) {
      out.push_back(ch);
      i += length;
    } else {
      out.push_back(0xFFFD);
      // Advances one byte only, so decoding resumes at the next possible start; a cut-off E3 81
      // gives two marks.
      ++i;
    }
  }
  return out;
}

std::string toUtf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    // U+3042 becomes E3 81 82.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) out += toUtf8(ch);
  return out;
}

int textWidth(std::string_view utf8) {
  int width = 0;
  // A malformed byte counts two cells, the width of its U+FFFD.
  for (char32_t ch : toUtf32(utf8)) width += cellWidth(ch);
  return width;
}

}  // namespace morvalix

#pragma once
// The glyphs of the text layer: 8 x 16 for single-byte characters, 16 x 16
// for double-byte ones, compiled in from a table that tools/fontgen makes at
// build time from the Shinonome bitmap fonts. No font file is read at run
// time.

#include <cstdint>
#include <optional>

namespace morvalix {

struct Glyph {
  int width = 0;                      // 8 or 16 pixels
  const std::uint8_t* rows = nullptr; // 16 rows of width / 8 bytes, leftmost pixel in the top bit
  bool pixelSet(int gx, int gy) const {
    return (rows[gy * (width / 8) + gx / 8] >> (7 - gx % 8)) & 1;
  }
};

// The glyph for a character, or nothing if the fonts have none.
std::optional<Glyph> findGlyph(char32_t ch);

}  // namespace morvalix

#pragma once
// The glyph table that tools/fontgen writes at build time
// (generated/glyph_table.cpp, which includes this header), as
// display/glyphs.cpp reads it.

#include <cstddef>
#include <cstdint>

namespace morvalix::glyph_table {

extern const std::size_t kGlyphCount;
// Ascending.
extern const char32_t kGlyphCodePoints[];
// 8 or 16 pixels.
extern const std::uint8_t kGlyphWidths[];
// Where each glyph's 16 rows of width / 8 bytes begin in kGlyphBits.
extern const std::uint32_t kGlyphOffsets[];
extern const std::uint8_t kGlyphBits[];

}  // namespace morvalix::glyph_table

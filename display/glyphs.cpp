#include "display/glyphs.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "display/glyph_table.h"

namespace morvalix {

namespace {

// Entry number + 1 of every character of the Basic Multilingual Plane, 0 for
// none: the composition looks up every cell of every picture, so the search
// is done once per character here instead.
const std::vector<std::uint16_t>& basicPlaneIndex() {
  static const std::vector<std::uint16_t> index = [] {
    using namespace glyph_table;
    std::vector<std::uint16_t> entries(0x10000, 0);
    for (std::size_t i = 0; i < kGlyphCount && i + 1 < 0x10000; ++i) {
      if (kGlyphCodePoints[i] < 0x10000) entries[kGlyphCodePoints[i]] = static_cast<std::uint16_t>(i + 1);
    }
    return entries;
  }();
  return index;
}

Glyph entry(std::size_t index) {
  using namespace glyph_table;
  return Glyph{kGlyphWidths[index], kGlyphBits + kGlyphOffsets[index]};
}

}  // namespace

std::optional<Glyph> findGlyph(char32_t ch) {
  using namespace glyph_table;
  if (ch < 0x10000 && kGlyphCount < 0xFFFF) {
    const std::uint16_t number = basicPlaneIndex()[ch];
    if (number == 0) return std::nullopt;
    return entry(number - 1u);
  }
  const char32_t* end = kGlyphCodePoints + kGlyphCount;
  const char32_t* found = std::lower_bound(kGlyphCodePoints, end, ch);
  if (found == end || *found != ch) return std::nullopt;
  return entry(static_cast<std::size_t>(found - kGlyphCodePoints));
}

}  // namespace morvalix

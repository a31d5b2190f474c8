#pragma once
// Glyphs as small ASCII-art pictures ("#" a stroke, "." none), shared by the
// font tests and the composition tests.

#include <string>
#include <vector>

#include "display/glyphs.h"

namespace morvalix::glyph_art {

// Columns first to first + count - 1 of a glyph's 16 rows.
inline std::vector<std::string> art(const Glyph& glyph, int first, int count) {
  std::vector<std::string> rows;
  for (int gy = 0; gy < 16; ++gy) {
    std::string row;
    for (int gx = first; gx < first + count; ++gx) row += glyph.pixelSet(gx, gy) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> art(const Glyph& glyph) { return art(glyph, 0, glyph.width); }

// "ー" as the 16 x 16 font draws it, drawn by hand: a stroke on the middle
// rows with its small hook at the left.
inline const std::vector<std::string> kProlongedSoundMark = {
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    ".#..............",  //
    "..############..",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
    "................",  //
};

}  // namespace morvalix::glyph_art

#pragma once
// Encodes a picture of a palette of its own (up to 256 colours) as an
// indexed PNG: the print pictures of the handout, whose colours are not the
// eight of the screen.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvalix {

using PaletteRgb = std::array<std::uint8_t, 3>;

// `indices` holds width x height entries, top row first, each an index into
// `palette`. Empty if the picture cannot be encoded.
std::string encodePalettePng(const std::vector<std::uint8_t>& indices, int width, int height,
                             const std::vector<PaletteRgb>& palette);

}  // namespace morvalix

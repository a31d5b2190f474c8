#pragma once
// The shown picture, composed from the screen model exactly as the PC-9801
// shows it: the display page pixel by pixel (colour 0 in the background
// colour), and over it the glyph strokes of the text layer in each cell's
// colour. Everything else of a cell shows the page below.

#include <array>
#include <cstdint>
#include <vector>

#include "display/screen.h"

namespace morvalix {

inline constexpr int kPictureBytes = kPageWidth * kPageHeight * 3;

// Colour k has red 255 if bit 2 is set, green 255 if bit 1, blue 255 if bit 0.
constexpr std::array<std::uint8_t, 3> paletteRgb(int k) {
  return {static_cast<std::uint8_t>(k & 4 ? 255 : 0), static_cast<std::uint8_t>(k & 2 ? 255 : 0),
          static_cast<std::uint8_t>(k & 1 ? 255 : 0)};
}

// Writes 640 x 400 RGB triples, top row first, into `rgb` (kPictureBytes).
void compose(const Screen& screen, std::uint8_t* rgb);
std::vector<std::uint8_t> compose(const Screen& screen);

}  // namespace morvalix

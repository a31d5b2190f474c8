#pragma once
// The shown picture, composed from the screen model exactly as the PC-9801
// shows it: the display page pixel by pixel (colour 0 in the background
// colour), and over it the glyph strokes of the text layer in each cell's
// colour. Everything else of a cell shows the page below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/screen.h"

namespace morvalix {

// How a host wants its 32-bit pixels: the bits a full channel sets, and the
// bits every pixel sets. Each byte of a pixel belongs to at most one channel
// (true of both formats below and of every 8-bit-a-channel layout).
struct PixelFormat {
  std::uint32_t red, green, blue, opaque;
};

// SDL's XRGB8888: the value 0x00RRGGBB.
inline constexpr PixelFormat kXrgb8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
// The browser canvas's bytes R, G, B, A in memory, read as a value on a
// little-endian machine.
inline constexpr PixelFormat kRgba8888{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};

inline constexpr std::size_t kPicturePixels = static_cast<std::size_t>(kPageWidth) * kPageHeight;

// Colour k has red 255 if bit 2 is set, green 255 if bit 1, blue 255 if bit 0.
constexpr std::array<std::uint8_t, 3> paletteRgb(int k) {
  return {static_cast<std::uint8_t>(k & 4 ? 255 : 0), static_cast<std::uint8_t>(k & 2 ? 255 : 0),
          static_cast<std::uint8_t>(k & 1 ? 255 : 0)};
}

// The colour number 0-7 of a composed XRGB8888 pixel.
constexpr int colorNumber(std::uint32_t xrgb) {
  return static_cast<int>(((xrgb >> 21) & 4) | ((xrgb >> 14) & 2) | ((xrgb >> 7) & 1));
}

// Writes 640 x 400 pixels, top row first, into `pixels` (kPicturePixels).
void compose(const Screen& screen, std::uint32_t* pixels, PixelFormat format = kXrgb8888);
// Writes only the bands of text rows `rows` (Screen::changedSince), at their
// place in the 640 x 400 `pixels`; the rest of `pixels` is left as it is.
// A picture composed at version v and then given the rows changed since v
// is the picture compose() makes now.
void composeRows(const Screen& screen, Screen::ChangedRows rows, std::uint32_t* pixels,
                 PixelFormat format = kXrgb8888);
std::vector<std::uint32_t> compose(const Screen& screen, PixelFormat format = kXrgb8888);

}  // namespace morvalix

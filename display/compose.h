#pragma once
// The shown picture, composed from the screen model exactly as the PC-9801
// shows it: the display page pixel by pixel (colour 0 in the background
// colour), and over it the glyph strokes of the text layer in each cell's
// colour. Everything else of a cell shows the page below.
//
// The picture is composed once, as colour numbers; the window's and the
// page's pixels, the PNG and the GIF files are all made from those.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/screen.h"

namespace morvalix {

inline constexpr std::size_t kPicturePixels = static_cast<std::size_t>(kPageWidth) * kPageHeight;

// The shown picture as colour numbers, one byte 0-7 a pixel, top row first.
using ColorPicture = std::vector<std::uint8_t>;  // kPicturePixels entries

// Colour k has red 255 if bit 2 is set, green 255 if bit 1, blue 255 if bit 0.
constexpr std::array<std::uint8_t, 3> paletteRgb(int k) {
  return {static_cast<std::uint8_t>(k & 4 ? 255 : 0), static_cast<std::uint8_t>(k & 2 ? 255 : 0),
          static_cast<std::uint8_t>(k & 1 ? 255 : 0)};
}

// Writes the 640 x 400 colour numbers into `colors` (kPicturePixels bytes).
void composeColors(const Screen& screen, std::uint8_t* colors);
ColorPicture composeColors(const Screen& screen);

// A host's 32-bit pixel for each colour number.
using HostPalette = std::array<std::uint32_t, kColorCount>;

constexpr HostPalette makeHostPalette(int redShift, int greenShift, int blueShift, std::uint32_t opaque) {
  HostPalette palette{};
  for (int k = 0; k < kColorCount; ++k) {
    const auto rgb = paletteRgb(k);
    palette[static_cast<std::size_t>(k)] = opaque | std::uint32_t{rgb[0]} << redShift |
                                           std::uint32_t{rgb[1]} << greenShift | std::uint32_t{rgb[2]} << blueShift;
  }
  return palette;
}

// SDL's XRGB8888: the value 0x00RRGGBB.
inline constexpr HostPalette kXrgb8888 = makeHostPalette(16, 8, 0, 0);
// The browser canvas's bytes R, G, B, A in memory, read as a value on a
// little-endian machine (WebAssembly is one).
inline constexpr HostPalette kRgba8888 = makeHostPalette(0, 8, 16, 0xFF000000);

// The host's pixels of `colors`: kPicturePixels of each.
void hostPixels(const std::uint8_t* colors, const HostPalette& palette, std::uint32_t* pixels);

}  // namespace morvalix

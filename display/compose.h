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
// Writes only the pixels of the cells of `area` (Screen::changedSince), at
// their place in the 640 x 400 `colors`; the rest of `colors` is left as it
// is. A picture composed at version v and then given the area changed since
// v is the picture composeColors() makes now.
void composeColorArea(const Screen& screen, Screen::ChangedArea area, std::uint8_t* colors);

// How a host lays out its 32-bit pixels of the eight colours: for each byte
// of a pixel, in memory order, the colour bit that fills it with 0xFF (4
// red, 2 green, 1 blue), kAlwaysFull, or kNeverFull. Every machine this
// builds for is little-endian.
struct PixelBytes {
  std::uint8_t fill[4];
};
inline constexpr std::uint8_t kAlwaysFull = 0;  // every colour has all of no bits
inline constexpr std::uint8_t kNeverFull = 8;   // no colour number has bit 3

// SDL's XRGB8888, the value 0x00RRGGBB: the bytes B, G, R, 0.
inline constexpr PixelBytes kXrgb8888{{1, 2, 4, kNeverFull}};
// The browser canvas's ImageData: the bytes R, G, B, A.
inline constexpr PixelBytes kRgba8888{{4, 2, 1, kAlwaysFull}};

// The host's pixel of each colour number 0-7.
std::array<std::uint32_t, kColorCount> hostPalette(PixelBytes format);

// The host's pixels of `colors`: kPicturePixels of each.
void hostPixels(const std::uint8_t* colors, PixelBytes format, std::uint32_t* pixels);
// The same for the pixels of the cells of `area` only.
void hostPixelArea(const std::uint8_t* colors, PixelBytes format, std::uint32_t* pixels, Screen::ChangedArea area);

// The pixels of the cells of `area` as host pixels straight away, `palette`
// from hostPalette(): the pixels composeColorArea() and then hostPixelArea()
// make, in one pass a pixel row and one look-up a pixel, for a compiler that
// leaves hostPixelArea()'s loop scalar (Clang's WebAssembly back end, in the
// page, which is built without wasm SIMD). The rest of `pixels` is left as
// it is.
void composePixelArea(const Screen& screen, Screen::ChangedArea area, const std::array<std::uint32_t, kColorCount>& palette,
                      std::uint32_t* pixels);

}  // namespace morvalix

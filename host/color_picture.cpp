/*
 * Reduces a composed screen to one 3-bit colour number per pixel, and turns such numbers back into
 * RGB through the palette to write a PNG.
 */
#include "host/color_picture.h"

#include "display/compose.h"
#include "host/png_writer.h"

namespace morvalix {

ColorPicture composeColors(const Screen& screen) {
  const std::vector<std::uint8_t> rgb = compose(screen);
  ColorPicture picture(static_cast<std::size_t>(kPageWidth * kPageHeight));
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const std::uint8_t* p = &rgb[i * 3];
    // A nonzero channel counts as fully on, so (200, 0, 10) becomes 4 | 0 | 1 = 5.
    picture[i] = static_cast<std::uint8_t>((p[0] ? 4 : 0) | (p[1] ? 2 : 0) | (p[2] ? 1 : 0));
  }
  return picture;
}

bool writeColorPng(const std::string& path, const ColorPicture& picture, std::string& error) {
  std::vector<std::uint8_t> rgb(picture.size() * 3);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const auto color = paletteRgb(picture[i] & 7);
    rgb[i * 3] = color[0];
    rgb[i * 3 + 1] = color[1];
    rgb[i * 3 + 2] = color[2];
  }
  return writePng(path, rgb.data(), kPageWidth, kPageHeight, error);
}

}  // namespace morvalix

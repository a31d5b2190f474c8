#include "io/color_picture.h"

#include "display/compose.h"
#include "io/png_writer.h"

namespace morvalix {

ColorPicture composeColors(const Screen& screen) {
  const std::vector<std::uint32_t> xrgb = compose(screen);
  ColorPicture picture(xrgb.size());
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(colorNumber(xrgb[i]));
  return picture;
}

bool writeColorPng(const std::string& path, const ColorPicture& picture, std::string& error) {
  std::vector<std::uint32_t> xrgb(picture.size());
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const auto rgb = paletteRgb(picture[i] & 7);
    xrgb[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return writePng(path, xrgb.data(), kPageWidth, kPageHeight, error);
}

}  // namespace morvalix

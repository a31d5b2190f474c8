/*
 * Turns a picture of palette indices into the bytes of an indexed PNG, in memory, through libpng's
 * simplified write API. Bad input and libpng failures alike give an empty string, so the caller
 * has one thing to test.
 */
#include "io/palette_png.h"

#include <png.h>

namespace morvalix {

std::string encodePalettePng(const std::vector<std::uint8_t>& indices, int width, int height,
                             const std::vector<PaletteRgb>& palette) {
  if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256 ||
      indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return {};
  }
  // A palette may have fewer than 256 colours, so a byte can still point past its end: with 2
  // colours, an index of 2 is refused here.
  for (std::uint8_t index : indices) {
    if (index >= palette.size()) return {};
  }
  std::vector<png_byte> colormap;
  for (const PaletteRgb& rgb : palette) colormap.insert(colormap.end(), rgb.begin(), rgb.end());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  png_alloc_size_t bytes = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, indices.data(), width, colormap.data())) {
    png_image_free(&image);
    return {};
  }
  std::string out(bytes, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, indices.data(), width, colormap.data())) {
    png_image_free(&image);
    return {};
  }
  out.resize(bytes);
  return out;
}

}  // namespace morvalix

#pragma once
// Reading back what the kit writes: PNG pictures and animated GIFs as colour
// numbers, and running the program itself.

#include <gif_lib.h>
#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/color_picture.h"
#include "program_run.h"

namespace morvalix::test_support {

// The colour number of an RGB triple of the eight colours, or -1.
inline int colorOfRgb(int r, int g, int b) {
  if ((r != 0 && r != 255) || (g != 0 && g != 255) || (b != 0 && b != 255)) return -1;
  return (r ? 4 : 0) | (g ? 2 : 0) | (b ? 1 : 0);
}

struct DecodedPicture {
  int width = 0;
  int height = 0;
  ColorPicture colors;  // -1 entries never occur: a foreign colour fails the decoding
};

// A PNG file as RGB bytes, three a pixel; nothing if it does not decode.
struct RgbBytes {
  int width = 0;
  int height = 0;
  std::vector<png_byte> rgb;
};
inline std::optional<RgbBytes> readRgbPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbBytes picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

// A PNG file as colour numbers; nothing if it does not decode or holds a
// colour outside the eight.
inline std::optional<DecodedPicture> readPng(const std::string& path) {
  const auto read = readRgbPng(path);
  if (!read) return std::nullopt;
  const std::vector<png_byte>& rgb = read->rgb;
  DecodedPicture picture{read->width, read->height, {}};
  picture.colors.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  for (std::size_t i = 0; i < picture.colors.size(); ++i) {
    const int color = colorOfRgb(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    if (color < 0) return std::nullopt;
    picture.colors[i] = static_cast<std::uint8_t>(color);
  }
  return picture;
}

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = 0;  // hundredths of a second
  int transparent = -1;
  int disposal = 0;
  ColorPicture whole;  // the whole picture after this image is drawn
};

struct DecodedGif {
  int width = 0;
  int height = 0;
  std::vector<std::array<int, 3>> palette;
  bool loops = false;  // NETSCAPE2.0 with a loop count of 0
  std::vector<GifImage> images;
};

// An animated GIF with every picture put together as a viewer shows it.
// Nothing if it does not decode or uses an index outside the eight colours.
inline std::optional<DecodedGif> readGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int e = 0;
      DGifCloseFile(gif, &e);
    }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr) return std::nullopt;
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType& c = gif->SColorMap->Colors[i];
    out.palette.push_back({c.Red, c.Green, c.Blue});
  }
  // The loop extension stands before the first picture, so giflib keeps it
  // with that picture's extensions.
  auto findLoop = [&](const ExtensionBlock* blocks, int count) {
    for (int i = 0; i + 1 < count; ++i) {
      const ExtensionBlock& block = blocks[i];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        const ExtensionBlock& data = blocks[i + 1];
        if (data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0) out.loops = true;
      }
    }
  };
  findLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  if (gif->ImageCount > 0) findLoop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  ColorPicture canvas(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GifImage image;
    image.left = saved.ImageDesc.Left;
    image.top = saved.ImageDesc.Top;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      image.delay = control.DelayTime;
      image.transparent = control.TransparentColor;
      image.disposal = control.DisposalMode;
    }
    if (image.left + image.width > out.width || image.top + image.height > out.height) return std::nullopt;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int index = saved.RasterBits[y * image.width + x];
        if (index == image.transparent) continue;
        if (index > 7) return std::nullopt;
        canvas[static_cast<std::size_t>((image.top + y) * out.width + image.left + x)] = static_cast<std::uint8_t>(index);
      }
    }
    image.whole = canvas;
    out.images.push_back(std::move(image));
  }
  return out;
}

}  // namespace morvalix::test_support

#pragma once
// The shown picture as colour numbers, one byte 0-7 a pixel, top row first:
// the form the handout, the GIF encoder and the diagram strips work on. The
// one place where the kit meets the composition and the PNG writer.

#include <cstdint>
#include <string>
#include <vector>

#include "display/screen.h"

namespace morvalix {

using ColorPicture = std::vector<std::uint8_t>;  // kPageWidth * kPageHeight entries

ColorPicture composeColors(const Screen& screen);

// Writes the picture as a 640 x 400 PNG under `path`; on failure false, and
// why in `error`.
bool writeColorPng(const std::string& path, const ColorPicture& picture, std::string& error);

}  // namespace morvalix

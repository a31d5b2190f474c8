#pragma once
// Writes a composed picture as a PNG file.

#include <cstdint>
#include <string>

namespace morvalix {

// The PNG file of `xrgb` (width x height XRGB8888 pixels of the eight
// colours, top row first): an indexed picture of 4 bits a pixel whose
// palette holds the eight colours. Empty if libpng fails.
std::string encodePng(const std::uint32_t* xrgb, int width, int height);

// Writes the PNG file of `xrgb` to `path`. The file is written under a
// temporary name and renamed into place, so a failure never leaves a
// partial picture under `path`. On failure returns false and says why in
// `error`.
bool writePng(const std::string& path, const std::uint32_t* xrgb, int width, int height, std::string& error);

}  // namespace morvalix

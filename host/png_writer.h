#pragma once
// Writes a composed picture as a PNG file.

#include <cstdint>
#include <string>

namespace morvalix {

// Writes `rgb` (width x height RGB triples, top row first) to `path`.
// The file is written under a temporary name and renamed into place, so a
// failure never leaves a partial picture under `path`; whatever was at
// `path` (but a folder) is replaced, a link never followed. On failure returns
// false and says why in `error`.
bool writePng(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string& error);

}  // namespace morvalix

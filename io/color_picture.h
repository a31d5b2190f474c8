#pragma once
// The shown picture as colour numbers (display/compose.h), the form the
// handout, the GIF encoder and the diagram strips work on, and its PNG file.

#include <string>

#include "display/compose.h"

namespace morvalix {

// Writes the picture as a 640 x 400 PNG under `path`; on failure false, and
// why in `error`.
bool writeColorPng(const std::string& path, const ColorPicture& picture, std::string& error);

}  // namespace morvalix

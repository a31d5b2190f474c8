/*
 * Hands the picture's pixels to the PNG writer with the fixed page size.
 */
#include "io/color_picture.h"

#include "io/png_writer.h"

namespace morvalix {

bool writeColorPng(const std::string& path, const ColorPicture& picture, std::string& error) {
  return writePng(path, picture.data(), kPageWidth, kPageHeight, error);
}

}  // namespace morvalix

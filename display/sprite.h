#pragma once
// A block of pixels captured from a page and drawn back with exclusive-or.

#include <cstdint>
#include <vector>

namespace morvalix {

// Pixels are addressed by (dx, dy) with dx rightward and dy upward from the
// block's lower-left pixel, which is also its put point. Only colour numbers
// are stored, never text.
struct Sprite {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row dy = 0 first, width entries a row

  std::uint8_t at(int dx, int dy) const { return pixels[static_cast<std::size_t>(dy * width + dx)]; }
  bool empty() const { return width == 0 || height == 0; }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

}  // namespace morvalix

#pragma once
// Where the 640 x 400 picture goes in a window of any size, and how large a
// window may be. Plain arithmetic, without SDL.

#include <optional>

namespace morvalix {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelSize {
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The picture's place in an output of w x h pixels: the largest whole factor
// that fits, centred; below the picture's own size, the largest size of its
// shape that fits.
PixelRect pictureRect(int w, int h);

// Room left for the window's frame and title bar when the scale is chosen:
// a window a few pixels too large for the desktop would be cut down by the
// window manager and show its picture at the next smaller factor.
inline constexpr int kFrameAllowanceX = 16;
inline constexpr int kFrameAllowanceY = 40;

// The factor a window starts with when none is asked for: the largest whole
// one whose window, with room for its frame and title bar, fits a usable
// desktop of w x h; at least 1.
int fittingScale(int usableW, int usableH);

// The picture's pixel under a point of the output, or nothing outside it.
struct PicturePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};
std::optional<PicturePoint> picturePoint(int x, int y, const PixelRect& picture);

// A window's size cut down to what the screen can show: a larger window
// would cost memory for pixels nobody sees.
PixelSize boundedWindowSize(PixelSize wanted, PixelSize screen);

}  // namespace morvalix

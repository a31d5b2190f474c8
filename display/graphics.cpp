// The drawing operations of the Screen. Every figure is built on plotRun(),
// the one pixel operation: it maps a run of logical points along a row (a
// single point for plot()) to pixels, clips them to the viewport and either
// sets the colour or combines it by exclusive-or.
//
// Refused calls draw nothing and leave the pen where it was. The lesson never
// makes one; the checks only keep a wrong call from doing harm.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "display/screen.h"

namespace morvalix {

namespace {

// The graphics statements of the original took 16-bit coordinates; anything
// beyond them is refused, which also keeps all arithmetic far from overflow.
constexpr int kCoordinateMin = -32768;
constexpr int kCoordinateMax = 32767;

bool validColor(int color) { return color >= 0 && color < kColorCount; }

bool validCoordinate(int v) { return v >= kCoordinateMin && v <= kCoordinateMax; }

bool validPoint(int x, int y) { return validCoordinate(x) && validCoordinate(y); }

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The lesson writes its angles with PI = 3.14159, a little under the true
// value; the tolerance only absorbs rounding, never a real excess.
constexpr double kAngleTolerance = 1e-9;

// An angle reduced to [0, 2 pi).
double normalizedAngle(double angle) {
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0;
  return a;
}

// How far counter-clockwise `to` lies from `from`, in [0, 2 pi).
double angleAfter(double from, double to) { return normalizedAngle(to - from); }

// The shortest distance between two directions, in [0, pi].
double angleBetween(double a, double b) {
  const double d = angleAfter(a, b);
  return d > std::numbers::pi ? kTwoPi - d : d;
}

// Calls f(dx, dy) for every pixel of the midpoint circle of the radius around
// the origin, dy upward. Points on the octant borders may come twice.
template <typename F>
void forEachRingPoint(int radius, F f) {
  int x = 0;
  int y = radius;
  int d = 1 - radius;
  while (x <= y) {
    f(x, y);
    f(-x, y);
    f(x, -y);
    f(-x, -y);
    f(y, x);
    f(-y, x);
    f(y, -x);
    f(-y, -x);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

}  // namespace

bool Screen::toPixel(int x, int y, int& px, int& py) const {
  const long long column = static_cast<long long>(x) - logicalX1_;
  const long long row = static_cast<long long>(logicalY2_) - y;
  if (column < 0 || column >= kPageWidth || row < 0 || row >= kPageHeight) return false;
  px = static_cast<int>(column);
  py = static_cast<int>(row);
  return true;
}

bool Screen::inViewport(int px, int py) const {
  return px >= viewX1_ && px <= viewX2_ && py >= viewY1_ && py <= viewY2_;
}

void Screen::plotRun(int x, int y, int width, int color, DrawMode mode) {
  const long long row = static_cast<long long>(logicalY2_) - y;
  if (width <= 0 || row < 0 || row >= kPageHeight || row < viewY1_ || row > viewY2_) return;
  const long long first = std::max<long long>({static_cast<long long>(x) - logicalX1_, 0, viewX1_});
  const long long last =
      std::min<long long>({static_cast<long long>(x) + width - 1 - logicalX1_, kPageWidth - 1, viewX2_});
  if (first > last) return;
  std::uint8_t* p = &at(activePage_, static_cast<int>(first), static_cast<int>(row));
  const auto count = static_cast<std::size_t>(last - first + 1);
  markArea(static_cast<int>(first), static_cast<int>(row), static_cast<int>(last), static_cast<int>(row));
  const auto c = static_cast<std::uint8_t>(color & (kColorCount - 1));
  if (mode == DrawMode::Xor) {
    for (std::size_t i = 0; i < count; ++i) p[i] = static_cast<std::uint8_t>(p[i] ^ c);
  } else if (count == 1) {
    // A point, as lines, circles and the fill draw them: no call for it.
    *p = c;
  } else {
    std::memset(p, c, count);
  }
}

void Screen::drawLine(int x1, int y1, int x2, int y2, int color) {
  // Bresenham: one pixel per step along the longer axis, the other axis
  // following the true line to the nearest pixel; both ends are drawn.
  const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int x = x1;
  int y = y1;
  if (dx >= dy) {
    int error = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i) {
      plot(x, y, color);
      if (error > 0) {
        y += sy;
        error -= 2 * dx;
      }
      error += 2 * dy;
      x += sx;
    }
  } else {
    int error = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i) {
      plot(x, y, color);
      if (error > 0) {
        x += sx;
        error -= 2 * dy;
      }
      error += 2 * dx;
      y += sy;
    }
  }
}

void Screen::line(int x1, int y1, int x2, int y2, int color) {
  // Refused: a colour outside 0-7 or a point beyond the coordinate range.
  if (!validColor(color) || !validPoint(x1, y1) || !validPoint(x2, y2)) return;
  drawLine(x1, y1, x2, y2, color);
  pen_ = {x2, y2};
  touch();
}

void Screen::lineTo(int x, int y, int color) {
  // Refused as line() refuses; the pen stays where it was.
  if (!validColor(color) || !validPoint(x, y) || !validPoint(pen_.x, pen_.y)) return;
  drawLine(pen_.x, pen_.y, x, y, color);
  pen_ = {x, y};
  touch();
}

void Screen::filledBox(int x1, int y1, int x2, int y2, int color) {
  // Refused: a colour outside 0-7 or a corner beyond the coordinate range.
  if (!validColor(color) || !validPoint(x1, y1) || !validPoint(x2, y2)) return;
  // Only the part inside the viewport is visited, so a huge box costs no
  // more than the screen.
  const long long left = std::max<long long>(std::min(x1, x2), static_cast<long long>(logicalX1_) + viewX1_);
  const long long right = std::min<long long>(std::max(x1, x2), static_cast<long long>(logicalX1_) + viewX2_);
  const long long bottom = std::max<long long>(std::min(y1, y2), static_cast<long long>(logicalY2_) - viewY2_);
  const long long top = std::min<long long>(std::max(y1, y2), static_cast<long long>(logicalY2_) - viewY1_);
  // A run a pixel row.
  for (long long y = bottom; left <= right && y <= top; ++y) {
    plotRun(static_cast<int>(left), static_cast<int>(y), static_cast<int>(right - left + 1), color);
  }
  touch();
}

void Screen::circlePoints(int cx, int cy, int radius, int color) {
  forEachRingPoint(radius, [&](int dx, int dy) { plot(cx + dx, cy + dy, color); });
}

void Screen::circle(int x, int y, int radius, int color) {
  // Refused: a colour outside 0-7, a negative radius, or a centre or radius
  // beyond the coordinate range.
  if (!validColor(color) || !validPoint(x, y) || radius < 0 || radius > kCoordinateMax) return;
  circlePoints(x, y, radius, color);
  touch();
}

void Screen::arc(int x, int y, int radius, int color, double startAngle, double endAngle) {
  // Refused: an angle of magnitude above 2 pi (or not a number), a colour
  // outside 0-7, a negative radius, or a centre beyond the coordinate range.
  const double limit = kTwoPi + kAngleTolerance;
  if (!(std::abs(startAngle) <= limit) || !(std::abs(endAngle) <= limit)) return;
  if (!validColor(color) || !validPoint(x, y) || radius < 0 || radius > kCoordinateMax) return;

  // The sign of an angle only asks for a radius line; the arc runs
  // counter-clockwise from |start| to |end|, through 0 when |end| < |start|.
  const double from = normalizedAngle(std::abs(startAngle));
  const double to = normalizedAngle(std::abs(endAngle));
  const double span = std::abs(endAngle) >= std::abs(startAngle)
                          ? std::abs(endAngle) - std::abs(startAngle)
                          : kTwoPi - (std::abs(startAngle) - std::abs(endAngle));

  // The ring pixels nearest to the two end directions, where the radius
  // lines meet the arc so that the figure is closed.
  struct Nearest {
    int dx = 0;
    int dy = 0;
    double distance = std::numeric_limits<double>::infinity();
  };
  Nearest nearFrom;
  Nearest nearTo;
  forEachRingPoint(radius, [&](int dx, int dy) {
    const double theta = radius == 0 ? from : normalizedAngle(std::atan2(dy, dx));
    if (angleAfter(from, theta) <= span + kAngleTolerance) plot(x + dx, y + dy, color);
    const double dFrom = angleBetween(theta, from);
    if (dFrom < nearFrom.distance) nearFrom = {dx, dy, dFrom};
    const double dTo = angleBetween(theta, to);
    if (dTo < nearTo.distance) nearTo = {dx, dy, dTo};
  });

  // The arc runs from the ring pixel nearest its start direction to the one
  // nearest its end direction, even where rounding (PI written as 3.14159)
  // leaves that pixel a hair outside the angles. Each radius line ends on
  // the same pixel, so the outline has no gap for a fill to leak through.
  plot(x + nearFrom.dx, y + nearFrom.dy, color);
  plot(x + nearTo.dx, y + nearTo.dy, color);
  if (startAngle < 0) drawLine(x, y, x + nearFrom.dx, y + nearFrom.dy, color);
  if (endAngle < 0) drawLine(x, y, x + nearTo.dx, y + nearTo.dy, color);
  touch();
}

void Screen::paint(int x, int y, int fillColor, int borderColor) {
  // Refused: a colour outside 0-7, or a start point beyond the coordinate
  // range, off the page or outside the viewport.
  if (!validColor(fillColor) || !validColor(borderColor) || !validPoint(x, y)) return;
  int startX = 0;
  int startY = 0;
  if (!toPixel(x, y, startX, startY) || !inViewport(startX, startY)) return;
  const Page& page = pages_[static_cast<std::size_t>(activePage_)];
  const auto border = static_cast<std::uint8_t>(borderColor);
  if (page[static_cast<std::size_t>(startY * kPageWidth + startX)] == border) return;

  // Scanline fill over the viewport. The fill colour may differ from the
  // border colour, so pixels already filled are remembered in a map of the
  // viewport rather than recognised by their colour. The work list holds one
  // seed per run of fillable pixels found next to a filled span.
  const int left = viewX1_;
  const int right = viewX2_;
  const int width = viewX2_ - viewX1_ + 1;
  std::vector<bool> filled(static_cast<std::size_t>(width) * static_cast<std::size_t>(viewY2_ - viewY1_ + 1));
  auto index = [&](int px, int py) {
    return static_cast<std::size_t>(py - viewY1_) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(px - viewX1_);
  };
  auto fillable = [&](int px, int py) {
    return !filled[index(px, py)] && page[static_cast<std::size_t>(py * kPageWidth + px)] != border;
  };
  auto setPixel = [&](int px, int py) {
    filled[index(px, py)] = true;
    plot(px + logicalX1_, logicalY2_ - py, fillColor);
  };

  struct Seed {
    int px;
    int py;
  };
  std::vector<Seed> work{{startX, startY}};
  while (!work.empty()) {
    const Seed seed = work.back();
    work.pop_back();
    if (!fillable(seed.px, seed.py)) continue;
    int spanLeft = seed.px;
    while (spanLeft > left && fillable(spanLeft - 1, seed.py)) --spanLeft;
    int spanRight = seed.px;
    while (spanRight < right && fillable(spanRight + 1, seed.py)) ++spanRight;
    for (int px = spanLeft; px <= spanRight; ++px) setPixel(px, seed.py);
    for (const int py : {seed.py - 1, seed.py + 1}) {
      if (py < viewY1_ || py > viewY2_) continue;
      bool inRun = false;
      for (int px = spanLeft; px <= spanRight; ++px) {
        const bool open = fillable(px, py);
        if (open && !inRun) work.push_back({px, py});
        inRun = open;
      }
    }
  }
  touch();
}

Sprite Screen::capture(int x1, int y1, int x2, int y2) const {
  // Refused with an empty sprite: a rectangle not wholly on the page.
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  if (!toPixel(std::min(x1, x2), std::max(y1, y2), left, top) ||
      !toPixel(std::max(x1, x2), std::min(y1, y2), right, bottom)) {
    return {};
  }
  Sprite sprite;
  sprite.width = right - left + 1;
  sprite.height = bottom - top + 1;
  sprite.pixels.resize(static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height));
  const Page& page = pages_[static_cast<std::size_t>(activePage_)];
  // Row dy = 0 of the sprite is the lowest row of the rectangle, which is the
  // bottom pixel row.
  for (int dy = 0; dy < sprite.height; ++dy) {
    const int py = bottom - dy;
    for (int dx = 0; dx < sprite.width; ++dx) {
      sprite.pixels[static_cast<std::size_t>(dy * sprite.width + dx)] =
          page[static_cast<std::size_t>(py * kPageWidth + left + dx)];
    }
  }
  return sprite;
}

void Screen::putXor(const Sprite& sprite, int x, int y) {
  // Refused: an empty or malformed sprite.
  if (sprite.width <= 0 || sprite.height <= 0 ||
      sprite.pixels.size() != static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height)) {
    return;
  }
  // Refused: a block that would leave the page, even in part, draws nothing
  // at all rather than the part that fits.
  const long long lastX = static_cast<long long>(x) + sprite.width - 1;
  const long long lastY = static_cast<long long>(y) + sprite.height - 1;
  if (lastX > std::numeric_limits<int>::max() || lastY > std::numeric_limits<int>::max()) return;
  int px = 0;
  int py = 0;
  if (!toPixel(x, y, px, py) || !toPixel(static_cast<int>(lastX), static_cast<int>(lastY), px, py)) return;
  // Each row's runs of one colour at once; colour 0 leaves the page alone.
  for (int dy = 0; dy < sprite.height; ++dy) {
    for (int dx = 0; dx < sprite.width;) {
      const std::uint8_t c = sprite.at(dx, dy);
      int run = 1;
      while (dx + run < sprite.width && sprite.at(dx + run, dy) == c) ++run;
      if (c != 0) plotRun(x + dx, y + dy, run, c, DrawMode::Xor);
      dx += run;
    }
  }
  touch();
}

}  // namespace morvalix

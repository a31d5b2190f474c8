// Where the window puts the picture, which factor it starts with, and how
// large it may grow.

#include <gtest/gtest.h>

#include "platform/common/window_fit.h"

namespace morvalix {
namespace {

TEST(WindowFit, PictureSitsAtTheLargestWholeFactorCentred) {
  struct Case {
    int w, h;
    PixelRect expected;
  };
  const Case cases[] = {
      {640, 400, {0, 0, 640, 400}},
      {1280, 800, {0, 0, 1280, 800}},
      {800, 700, {80, 150, 640, 400}},
      {1000, 900, {180, 250, 640, 400}},
      {1279, 1024, {319, 312, 640, 400}},
      {1920, 1080, {320, 140, 1280, 800}},
      // Below the picture's own size: the largest of its shape.
      {639, 400, {0, 0, 639, 399}},
      {320, 400, {0, 100, 320, 200}},
      {640, 200, {160, 0, 320, 200}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PixelRect r = pictureRect(c.w, c.h);
    EXPECT_EQ(r, c.expected) << c.w << " x " << c.h << ": got " << r.x << "," << r.y << " " << r.w << " x " << r.h;
  }
}

TEST(WindowFit, StartingFactorLeavesRoomForTheFrame) {
  struct Case {
    int w, h, factor;
  };
  const Case cases[] = {
      {1280, 1024, 1}, {1296, 840, 2}, {1295, 840, 1}, {1296, 839, 1},
      {1920, 1080, 2}, {3840, 2160, 5}, {100, 100, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(fittingScale(c.w, c.h), c.factor) << c.w << " x " << c.h;
}

TEST(WindowFit, OutputPointsMapToPicturePixels) {
  struct Case {
    int x, y;
    PixelRect picture;
    std::optional<PicturePoint> expected;
  };
  const Case cases[] = {
      {80, 150, {80, 150, 640, 400}, PicturePoint{0, 0}},
      {719, 549, {80, 150, 640, 400}, PicturePoint{639, 399}},
      {79, 150, {80, 150, 640, 400}, std::nullopt},
      {720, 150, {80, 150, 640, 400}, std::nullopt},
      {80, 550, {80, 150, 640, 400}, std::nullopt},
      {3, 3, {0, 0, 1280, 800}, PicturePoint{1, 1}},
      {1279, 799, {0, 0, 1280, 800}, PicturePoint{639, 399}},
      {1, 101, {0, 100, 320, 200}, PicturePoint{2, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(picturePoint(c.x, c.y, c.picture), c.expected) << c.x << "," << c.y;
}

TEST(WindowFit, WindowNeverOutgrowsTheScreen) {
  struct Case {
    PixelSize wanted, screen, expected;
  };
  const Case cases[] = {
      {{20000, 20000}, {1280, 1024}, {1280, 1024}},
      {{10240, 6400}, {1920, 1080}, {1920, 1080}},
      {{800, 700}, {1280, 1024}, {800, 700}},
      {{20000, 300}, {1280, 1024}, {1280, 300}},
      {{1280, 1024}, {1280, 1024}, {1280, 1024}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boundedWindowSize(c.wanted, c.screen), c.expected) << c.wanted.w << " x " << c.wanted.h;
  }
}

}  // namespace
}  // namespace morvalix

// The start-up shapes, drawn on the hidden page 1 and captured one after
// the other, each on a freshly cleared page.

#include "diagrams/sprite_set.h"

#include "diagrams/disc.h"

namespace morvalix {

namespace {

constexpr double PI = 3.14159;  // as the lesson writes it

}  // namespace

SpriteSet buildSpriteSet(Screen& screen) {
  SpriteSet set;

  // White on black; the clear empties page 1, the active one.
  screen.setColors(kWhite, kBlack);
  screen.clear();

  // The macrophage moving out to eat: two body discs, the head with its
  // mouth open to the upper right, a yellow eye ring.
  disc(screen, 127, 80, 48, kMagenta, 127, 80);
  disc(screen, 191, 80, 48, kMagenta, 191, 80);
  screen.arc(167, 144, 48, kMagenta, -PI / 2, -PI / 5);
  screen.paint(143, 128, kMagenta, kMagenta);
  screen.circle(143, 170, 4, kYellow);
  // The label goes to the text layer and is therefore not captured.
  screen.printAt({20, 12, "マクロファージ"});
  set[SpriteId::MacrophageA] = screen.capture(79, 192, 239, 32);
  screen.clear();

  // The bacterium: two green discs joined by a red bar.
  disc(screen, 31, 376, 8, kGreen, 29, 377);
  disc(screen, 63, 376, 8, kGreen, 64, 377);
  screen.filledBox(31, 384, 63, 368, kRed);
  set[SpriteId::Bacterium] = screen.capture(20, 384, 72, 368);
  screen.clear();

  // The macrophage at rest: three whole discs.
  disc(screen, 127, 80, 48, kMagenta, 127, 80);
  disc(screen, 191, 80, 48, kMagenta, 191, 80);
  disc(screen, 167, 144, 48, kMagenta, 167, 144);
  screen.printAt({20, 12, "マクロファージ"});
  set[SpriteId::MacrophageB] = screen.capture(79, 192, 239, 32);
  screen.clear();

  // The HIV particle: rings of radius J in colour J; the first, of radius
  // 0 in colour 0, leaves the black centre as it is.
  for (int j = kBlack; j <= kWhite; ++j) screen.circle(31, 368, j, j);
  set[SpriteId::HivParticle] = screen.capture(40, 359, 22, 377);
  screen.clear();

  // The red disc: the stem cell and the young cells of the chart.
  disc(screen, 79, 176, 16, kRed, 79, 176);
  set[SpriteId::RedDisc] = screen.capture(63, 192, 95, 160);
  screen.clear();

  // From here on everything is drawn where it is shown.
  screen.setPages(0, 0);
  screen.setColors(kWhite, kBlue);
  screen.clear();
  return set;
}

}  // namespace morvalix

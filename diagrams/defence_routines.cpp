#include "diagrams/defence_routines.h"

#include <vector>

#include "diagrams/disc.h"
#include "display/waits.h"

namespace morvalix {

namespace {

constexpr int kFlashCount = 20;
constexpr int kBacteriaSteps = 18;
constexpr int kSwarmPairs = 200;
constexpr int kSwarmPause = 20;

// The antibody burst, group by group; " " removes a mark. Every group but
// the last ends with a key wait.
const std::vector<std::vector<ScreenLine>> kAntibodyGroups = {
    {{10, 59, "Y"}, {11, 57, "Y"}, {11, 55, "Y"}},
    {{10, 53, "Y"}, {9, 51, "Y"}, {8, 49, "Y"}},
    {{7, 47, "Y"}, {5, 43, "Y"}},
    {{9, 47, "Y"}, {5, 41, "Y"}, {9, 45, "Y"}},
    {{10, 59, " "}, {5, 45, "Y"}, {11, 57, " "}},
    {{7, 49, "Y"}, {11, 55, " "}, {9, 43, "Y"}},
    {{10, 53, " "}, {7, 49, "Y"}, {9, 51, " "}},
    {{7, 51, "Y"}, {8, 49, " "}},
};

}  // namespace

void drawBCellFigure(Screen& screen) {
  disc(screen, 471, 312, 56, kGreen, 471, 312);
  screen.printAt({6, 57, "Ｂ細胞"});
}

void drawTCellFigure(Screen& screen) {
  disc(screen, 471, 104, 56, kBlue, 471, 104);
  screen.line(415, 160, 431, 144, kRed);
  screen.line(527, 160, 511, 144, kRed);
  screen.line(415, 48, 431, 64, kRed);
  screen.line(527, 48, 511, 64, kRed);
  screen.printAt({19, 57, "Ｔ細胞"});
}

void putHivTriad(Screen& screen, const SpriteSet& sprites, int x, int y) {
  const Sprite& particle = sprites[SpriteId::HivParticle];
  screen.putXor(particle, x, y - 32);
  screen.putXor(particle, x + 16, y);
  screen.putXor(particle, x + 32, y - 32);
}

void advanceBacteria(Screen& screen, const SpriteSet& sprites, int threshold, const ScreenLine& caption) {
  const Sprite& bacterium = sprites[SpriteId::Bacterium];
  for (int c = 1; c <= kBacteriaSteps; ++c) {
    screen.putXor(bacterium, 16 * c + 31, 336);
    screen.putXor(bacterium, 16 * c + 79, 304);
    screen.putXor(bacterium, 16 * c + 47, 272);
    waitAnyKey(screen);
    if (c == kBacteriaSteps) {
      break;
    }
    screen.filledBox(16 * c + 31, 352, 16 * c + 130, 271, kBlack);
    if (c > threshold) {
      screen.printAt(caption);
    }
  }
}

void flashSignal(Screen& screen, Screen::Point p, Screen::Point q, int pauseCounts) {
  for (int i = 0; i < kFlashCount; ++i) {
    screen.line(p.x, p.y, q.x, q.y, kYellow);
    screen.pause(pauseCounts);
    screen.line(p.x, p.y, q.x, q.y, kBlack);
  }
}

void antibodyBurst(Screen& screen) {
  for (std::size_t group = 0; group < kAntibodyGroups.size(); ++group) {
    for (const ScreenLine& mark : kAntibodyGroups[group]) screen.printAt(mark);
    if (group + 1 < kAntibodyGroups.size()) waitAnyKey(screen);
  }
}

void clearDefenceNotices(Screen& screen) {
  for (int row = 6; row <= 15; ++row) {
    // The texts of rows 13 and 15 carry a trailing blank.
    screen.printAt({row, 73, row == 13 || row == 15 ? "   " : "  "});
  }
  screen.printAt({19, 31, "                    "});
  screen.printAt({12, 39, "                            "});
}

void macrophageSortie(Screen& screen, const SpriteSet& sprites, std::optional<ScreenLine> caption) {
  const Sprite& active = sprites[SpriteId::MacrophageA];
  const Sprite& resting = sprites[SpriteId::MacrophageB];

  screen.filledBox(79, 192, 239, 32, kBlack);

  int x = 79;
  int y = 32;
  do {
    x += 11;
    y += 10;
    screen.filledBox(x - 11, y - 10, x + 149, y + 150, kBlack);
    screen.putXor(active, x, y);
    waitAnyKey(screen);
  } while (x < 255);

  screen.printAt({5, 41, "     "});
  screen.printAt({7, 47, "     "});
  screen.printAt({9, 43, "     "});

  screen.filledBox(255, 192, 415, 360, kBlack);
  screen.putXor(resting, 255, 192);
  if (caption) {
    screen.printAt(*caption);
  }
  waitAnyKey(screen);

  x = 255;
  y = 192;
  do {
    x -= 11;
    y -= 10;
    screen.filledBox(x + 11, y + 10, x + 171, y + 172, kBlack);
    screen.putXor(resting, x, y);
    waitAnyKey(screen);
  } while (x > 79);
}

void defenceSequence(Screen& screen, const SpriteSet& sprites, const DefenceTexts& texts) {
  advanceBacteria(screen, sprites, 3, texts.invasion);
  for (std::size_t i = 0; i < texts.wordGoesOut.size(); ++i) {
    screen.printAt({6 + static_cast<int>(i), 73, texts.wordGoesOut[i]});
  }

  flashSignal(screen, {431, 271}, {527, 160}, 30);
  screen.printAt(texts.command);
  flashSignal(screen, {415, 155}, {175, 193}, 100);

  // The macrophage wakes: its mouth opens.
  screen.filledBox(79, 192, 239, 32, kBlack);
  screen.putXor(sprites[SpriteId::MacrophageA], 79, 32);
  screen.printAt(texts.antibodies);

  antibodyBurst(screen);
  clearDefenceNotices(screen);
  macrophageSortie(screen, sprites, texts.eaten);
}

void scatterSwarm(Screen& screen, const SpriteSet& sprites) {
  const Sprite& bacterium = sprites[SpriteId::Bacterium];
  const Sprite& particle = sprites[SpriteId::HivParticle];
  for (int i = 0; i < kSwarmPairs; ++i) {
    // Taken one by one: the order of the values is part of the sequence.
    const double r1 = screen.random();
    const double r2 = screen.random();
    screen.putXor(bacterium, static_cast<int>(r1 * 550), static_cast<int>(r2 * 380));
    screen.pause(kSwarmPause);
    const double r3 = screen.random();
    const double r4 = screen.random();
    screen.putXor(particle, static_cast<int>(r3 * 591), static_cast<int>(r4 * 380));
  }
}

}  // namespace morvalix

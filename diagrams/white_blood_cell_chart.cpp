// The chart of the kinds of white blood cell: young cells leave the
// bone-marrow stem cell one key press at a time and become the T cell, the
// B cell, the macrophage and the neutrophil, each with its name and role.

#include "diagrams/diagrams.h"
#include "diagrams/disc.h"
#include "display/waits.h"

namespace morvalix {

namespace {

// The stem cell is the red disc put here; every path starts from it.
constexpr Screen::Point kStemCell{63, 160};

// One step of a young cell: the copy at the old point is erased (the first
// step instead brings back the stem cell, which was erased just before),
// a copy is put at the new point, and the pupil presses a key.
void stepYoungCell(Screen& screen, const Sprite& redDisc, Screen::Point& at, int dx, int dy) {
  at.x += dx;
  at.y += dy;
  screen.putXor(redDisc, at.x - dx, at.y - dy);
  screen.putXor(redDisc, at.x, at.y);
  waitAnyKey(screen);
}

}  // namespace

void showWhiteBloodCellChart(Screen& screen, const SpriteSet& sprites, Sprite& tCell) {
  const Sprite& redDisc = sprites[SpriteId::RedDisc];

  screen.setColors(kWhite, kBlack);
  screen.clear();
  screen.printAt({1, 7, "白血球の種類              　スペースバーを押して下さい"});

  screen.putXor(redDisc, kStemCell.x, kStemCell.y);
  screen.printAt({13, 5, "骨髄幹細胞"});
  waitAnyKey(screen);
  screen.putXor(redDisc, kStemCell.x, kStemCell.y);
  waitAnyKey(screen);

  // The T cell: up to the thymus, then drawn there and moved to the right.
  screen.printAt({7, 5, "胸腺に行く"});
  Screen::Point copy = kStemCell;
  do {
    stepYoungCell(screen, redDisc, copy, 0, 16);
  } while (copy.y <= 310);
  screen.putXor(redDisc, 63, 320);

  disc(screen, 79, 336, 22, kBlue, 79, 336);
  screen.line(47, 368, 63, 352, kRed);
  screen.line(95, 352, 111, 368, kRed);
  screen.line(47, 304, 63, 320, kRed);
  screen.line(111, 304, 95, 320, kRed);
  // Captured anew at every run: the block is the chart's own.
  tCell = screen.capture(47, 368, 111, 304);
  screen.printAt({3, 21, "Ｔ細胞"});
  // The first put lies exactly on the T cell just drawn and erases it.
  for (int c = 1; c <= 15; ++c) {
    waitAnyKey(screen);
    screen.putXor(tCell, 31 + 16 * c, 304);
    screen.putXor(tCell, 47 + 16 * c, 304);
  }
  waitAnyKey(screen);
  screen.printAt({3, 47, "胸腺で敵か味方か識別の訓練を受ける"});
  waitAnyKey(screen);
  screen.printAt({5, 47, "敵排除の指令を出す"});
  screen.printAt({6, 47, "            免疫全体の働きを高める"});
  waitAnyKey(screen);
  screen.printAt({7, 5, "　　　　　"});

  // The B cell.
  screen.putXor(redDisc, kStemCell.x, kStemCell.y);
  waitAnyKey(screen);
  copy = kStemCell;
  do {
    stepYoungCell(screen, redDisc, copy, 24, 6);
  } while (copy.x != 303);
  screen.putXor(redDisc, 303, 220);

  disc(screen, 311, 248, 16, kGreen, 311, 248);
  disc(screen, 327, 248, 16, kGreen, 330, 248);
  disc(screen, 311, 232, 16, kGreen, 311, 222);
  disc(screen, 327, 232, 16, kGreen, 330, 229);
  screen.printAt({9, 21, "Ｂ細胞"});
  waitAnyKey(screen);
  screen.printAt({9, 47, "以前侵入した敵を記憶する"});
  waitAnyKey(screen);
  screen.printAt({11, 47, "敵の動きを止める抗体を出す"});
  waitAnyKey(screen);

  // The macrophage. Its last copy at (303,140) is not taken away: it lies
  // inside the third disc, whose fill starts on it and paints it over.
  screen.putXor(redDisc, kStemCell.x, kStemCell.y);
  waitAnyKey(screen);
  copy = kStemCell;
  do {
    stepYoungCell(screen, redDisc, copy, 24, -2);
  } while (copy.x != 303);

  disc(screen, 303, 144, 24, kMagenta, 303, 144);
  disc(screen, 335, 144, 24, kMagenta, 335, 144);
  disc(screen, 319, 160, 24, kMagenta, 319, 170);
  screen.printAt({15, 21, "マクロファージ"});
  waitAnyKey(screen);
  screen.printAt({15, 47, "Ｔ細胞の指令で動く"});
  waitAnyKey(screen);
  screen.printAt({17, 47, "細菌なら１００個食べる"});
  waitAnyKey(screen);

  // The neutrophil.
  screen.putXor(redDisc, kStemCell.x, kStemCell.y);
  waitAnyKey(screen);
  copy = kStemCell;
  do {
    stepYoungCell(screen, redDisc, copy, 24, -13);
  } while (copy.x != 303);
  screen.putXor(redDisc, 303, 30);

  disc(screen, 311, 48, 24, kYellow, 311, 48);
  disc(screen, 327, 48, 24, kYellow, 340, 48);
  screen.printAt({21, 21, "好中球"});
  waitAnyKey(screen);
  screen.printAt({21, 47, "細菌なら２５個食べる"});
  waitAnyKey(screen);
  screen.printAt({23, 47, "毎日１０００万以上生まれる"});

  waitForY(screen);
  screen.setColors(kWhite, kBlue);
  screen.clear();
}

}  // namespace morvalix

// The chart of the course from HIV infection to the onset of AIDS: a red
// line plotted one segment per key press across three bands, with captions,
// and a closing magenta line for the hope of a cure.

#include "diagrams/diagrams.h"
#include "display/waits.h"

namespace morvalix {

namespace {

constexpr int kCourseColor = kRed;

// Each segment of the course starts where the previous one ended: at the
// pen, which printing, colour changes and key waits leave alone.
void courseTo(Screen& screen, int x, int y) { screen.lineTo(x, y, kCourseColor); }

}  // namespace

void showProgressionChart(Screen& screen) {
  screen.setColors(kWhite, kBlack);
  screen.clear();
  screen.printAt({1, 26, "エイズが発症するまで"});
  screen.printAt({5, 2, "エイズ発症"});
  screen.printAt({12, 2, "ＨＩＶ陽性"});
  screen.printAt({17, 2, "ＨＩＶ陰性"});
  screen.printAt({19, 2, "（非感染者）"});

  screen.line(48, 272, 600, 272, kYellow);  // onset level
  screen.line(48, 176, 600, 176, kYellow);  // infection level
  screen.line(112, 368, 112, 96, kYellow);  // moment of infection

  screen.line(80, 160, 112, 176, kCourseColor);
  waitAnyKey(screen);

  // The captions are cyan; the background stays as it is.
  screen.setColors(kCyan);
  screen.printAt({13, 13, "感"});
  screen.printAt({14, 13, "染"});
  waitAnyKey(screen);

  screen.printAt({16, 16, "３ヶ月後の"});
  screen.printAt({17, 16, "検査で判明"});
  courseTo(screen, 144, 192);
  waitAnyKey(screen);

  courseTo(screen, 176, 224);
  waitAnyKey(screen);

  screen.printAt({13, 23, "健康管理で発症は防げる"});
  waitAnyKey(screen);

  courseTo(screen, 208, 224);
  screen.printAt({7, 29, "発症"});
  waitAnyKey(screen);

  courseTo(screen, 240, 265);
  waitAnyKey(screen);

  courseTo(screen, 272, 280);
  waitAnyKey(screen);

  screen.printAt({6, 35, "よくなる"});
  waitAnyKey(screen);

  courseTo(screen, 304, 272);
  waitAnyKey(screen);

  courseTo(screen, 336, 256);
  waitAnyKey(screen);

  courseTo(screen, 368, 304);
  waitAnyKey(screen);

  screen.printAt({3, 45, "悪化"});
  waitAnyKey(screen);

  courseTo(screen, 400, 384);
  waitAnyKey(screen);

  // The hope of a cure, with its captions at once.
  screen.line(432, 384, 560, 94, kMagenta);
  screen.setColors(kWhite);
  screen.printAt({3, 59, "【もうすぐ】"});
  screen.printAt({4, 59, "医学の進歩で"});
  screen.printAt({5, 59, "治るようになる"});

  waitForY(screen);
  screen.setColors(kWhite, kBlue);
  screen.clear();
}

}  // namespace morvalix

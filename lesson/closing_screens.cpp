// The presentation table, the celebration and the farewell.

#include "lesson/closing_screens.h"

#include "lesson/frame_protocol.h"

namespace morvalix {

namespace {

constexpr int kResultRows = 18;
constexpr int kResultColumns = 5;
static_assert(kResultRows * kResultColumns >= kMaxFrameNumber);

}  // namespace

void showResults(Screen& screen, const LessonState& state) {
  screen.clear();
  screen.locate(2, 11);
  screen.printLine("同じ問題を何回やったか");
  for (int number = 1; number <= kMaxFrameNumber; ++number) {
    const int count = state.presentationCount[static_cast<std::size_t>(number)];
    if (count == 0) continue;
    const int block = (number - 1) / kResultRows;
    screen.locate(4 + (number - 1) % kResultRows, 15 * block + 6);
    screen.print("ﾌﾚｰﾑ");
    screen.printUsing("###", number);
    screen.printUsing("###", count);
    screen.printLine(" 回");
  }
  screen.locate(23, 10);
  screen.print("総得点　　");
  screen.printNumber(state.score);
  screen.print(" 点   ");
  if (state.score >= kPassMark) screen.printLine("合格点です");
  waitAnyKey(screen);
}

void showCelebration(Screen& screen, const LessonState& state) {
  screen.clear();
  for (int k = kPassMark - 1; k < state.score; ++k) {
    // The column is drawn first, then the row.
    const int column = static_cast<int>(screen.random() * 72) + 1;
    const int row = static_cast<int>(screen.random() * 22) + 1;
    screen.locate(row, column);
    screen.printNumber(state.score);
    screen.printLine("点");
  }
  waitAnyKey(screen);
}

void showFarewell(Screen& screen) {
  screen.clear();
  screen.locate(10, 15);
  screen.printLine("ＨＩＶ陰性者も、陽性者も、");
  screen.locate(15, 25);
  screen.printLine("限られた命を、精いっぱい生きる事が大切。");
  screen.locate(20, 40);
  screen.printLine("お疲れさまでした。　　　　おわり");
  // Any key, as everywhere; the host learns that nothing is lost by leaving.
  (void)screen.waitKey(WaitKind::Farewell);
}

}  // namespace morvalix

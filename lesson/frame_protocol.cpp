#include "lesson/frame_protocol.h"

#include <string>
#include <string_view>

#include "display/text.h"

namespace morvalix {

namespace {

// The score is written in the cells the header gave it: column 59 of row 2.
void showScore(Screen& screen, const LessonState& state) {
  screen.locate(2, 59);
  screen.printNumber(state.score);
  screen.newLine();
}

}  // namespace

void showFrameHeader(Screen& screen, LessonState& state) {
  state.presentationCount[static_cast<std::size_t>(state.currentFrame)] += 1;
  screen.clear();
  screen.locate(2, 7);
  screen.print("フレーム ");
  screen.printNumber(state.currentFrame);
  screen.newLine();
  screen.locate(2, 55);
  screen.print("得点");
  screen.printNumber(state.score);
  screen.newLine();
}

double readAnswer(Screen& screen) {
  constexpr int kEntryRow = 19;
  constexpr int kEntryColumn = 9;
  constexpr std::string_view kPrompt = "数字を押してリターンキーを押して下さい";
  // The refusal stands on the row below the entry from this column.
  constexpr int kRefusalColumn = 20;
  for (;;) {
    screen.locate(kEntryRow, kEntryColumn);
    const double value = numericValue(screen.inputLine(kPrompt));
    if (value == 0) {
      screen.print(std::string(kRefusalColumn - 1, ' '));
      screen.print("数字を入力して下さい");
      screen.newLine();
      // The refused typing is wiped, so that the entry asked for again shows
      // only what the pupil types now.
      const int typingColumn = kEntryColumn + textWidth(kPrompt) + textWidth(kEntryMark);
      screen.locate(kEntryRow, typingColumn);
      screen.print(std::string(static_cast<std::size_t>(kTextColumns + 1 - typingColumn), ' '));
      continue;
    }
    screen.newLine();
    return value;
  }
}

void wrongAnswer(Screen& screen, LessonState& state) {
  const auto frame = static_cast<std::size_t>(state.currentFrame);
  state.pendingCount[frame] += 1;
  if (state.presentationCount[frame] >= kPenaltyFromPresentation) {
    state.score -= kWrongPenalty;
    showScore(screen, state);
  }
  waitAnyKey(screen);
}

void rightAnswer(Screen& screen, LessonState& state) {
  const auto frame = static_cast<std::size_t>(state.currentFrame);
  if (state.presentationCount[frame] == 1) {
    state.score += kFirstTryBonus;
    showScore(screen, state);
  }
  state.pendingCount[frame] -= 1;
  screen.locate(23, 2);
  waitAnyKey(screen);
}

}  // namespace morvalix

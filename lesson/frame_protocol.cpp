#include "lesson/frame_protocol.h"

#include <cctype>
#include <cmath>
#include <string>

namespace morvalix {

namespace {

// The score is written in the cells the header gave it: column 59 of row 2.
void showScore(Screen& screen, const LessonState& state) {
  screen.locate(2, 59);
  screen.printNumber(state.score);
  screen.newLine();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

double numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && isDigit(text[i])) number += text[i++], digits = true;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && isDigit(text[i])) number += text[i++], digits = true;
  }
  if (!digits) return 0;
  // An exponent counts only if digits follow it ("3E" is 3, "3E2" is 300);
  // the original's BASIC also takes "D" for a double-precision exponent.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) exponent += text[j++];
      number += exponent;
    }
  }
  const double value = std::strtod(number.c_str(), nullptr);
  // An exponent beyond the range of a double gives infinity; the original
  // reported an overflow. Here it is simply a very large or small number,
  // which the frames judge like any other.
  return std::isfinite(value) ? value : (value > 0 ? 1e308 : -1e308);
}

double readAnswer(Screen& screen) {
  for (;;) {
    screen.locate(19, 9);
    const double value = numericValue(screen.inputLine("数字を押してリターンキーを押して下さい"));
    if (value == 0) {
      screen.print(std::string(19, ' '));
      screen.print("数字を入力して下さい");
      screen.newLine();
      // The refused typing is wiped, so that the entry asked for again shows
      // only what the pupil types now.
      screen.locate(19, 49);
      screen.print(std::string(32, ' '));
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

void waitAnyKey(Screen& screen) { (void)screen.waitKey(); }

void waitForY(Screen& screen) {
  for (;;) {
    const std::string key = screen.pollKey();
    screen.locate(23, 1);
    screen.printLine("Y を押して下さい　");
    if (key == "y" || key == "Y") return;
    // Between polls the wait sleeps until the next key instead of spinning.
    screen.idleUntilKey(WaitKind::Y);
  }
}

}  // namespace morvalix

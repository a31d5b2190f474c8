// The questions the window asks over the picture, the leave question and
// the resume question, asked in one way: drawn by drawLeaveQuestion
// (leave_question.h), answered by keys (sdl_keys.cpp) or a click, served by
// the same event loop as every wait, so that a signal ends the program in
// the middle of a question too.

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "display/host.h"
#include "platform/common/window_fit.h"
#include "platform/desktop/leave_question.h"
#include "platform/desktop/sdl_window_parts.h"

namespace morvalix::sdl_window {

bool SdlHost::askToResume() {
  resuming_ = true;
  ask(kResumeQuestion, LeaveQuestion(LeaveChoice::Leave));
  resuming_ = false;
  return resumeAnswer_ == LeaveChoice::Leave;
}

// Asks over the picture, except on the farewell page, where nothing is
// lost.
void SdlHost::askToLeave() {
  if (waitingFor_ == WaitKind::Farewell || leaveWithoutAsking_ || resuming_) finish(0);
  if (question_) return;
  ask(*leaveTexts_, LeaveQuestion());
}

// The one way of asking: the question over the picture until it is
// answered. The lesson stands still until the answer; events, and signals,
// are served meanwhile as in any wait.
void SdlHost::ask(const QuestionTexts& texts, LeaveQuestion question) {
  questionTexts_ = &texts;
  question_ = question;
  showQuestion();
  while (question_) waitForEvents(kNoTimeout);
  // The picture under the question comes back as it was.
  upload();
  render();
}

void SdlHost::showQuestion() {
  std::copy(picture_.begin(), picture_.end(), withQuestion_.begin());
  drawLeaveQuestion(withQuestion_.data(), question_->marked(), *questionTexts_);
  upload();
  render();
}

void SdlHost::answerQuestion(LeaveChoice answer) {
  if (resuming_) {
    resumeAnswer_ = answer;
  } else if (answer == LeaveChoice::Leave) {
    finish(0);
  }
  question_.reset();
  pressedChoice_.reset();
}

void SdlHost::handleClick(const SDL_MouseButtonEvent& event) {
  const auto choice = choiceUnder(event.x, event.y);
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    pressedChoice_ = choice;
    return;
  }
  // A click is a press and a release on the same choice.
  if (choice && choice == pressedChoice_) answerQuestion(*choice);
  pressedChoice_.reset();
}

// The choice under a point of the window.
std::optional<LeaveChoice> SdlHost::choiceUnder(int x, int y) {
  int outputW = 0, outputH = 0;
  const auto output = outputPoint(x, y, outputW, outputH);
  if (!output) return std::nullopt;
  const auto point = picturePoint(output->x, output->y, layout(outputW, outputH).picture);
  if (!point) return std::nullopt;
  return leaveChoiceAt(point->x, point->y, *questionTexts_);
}

}  // namespace morvalix::sdl_window

#pragma once
// The steps every frame is presented through: the header, the answer entry,
// the wrong- and right-answer handlers (the two key waits are the screen's,
// display/waits.h).

#include "display/screen.h"
#include "display/waits.h"
#include "lesson/lesson_state.h"
#include "lesson/numeric_value.h"

namespace morvalix {

// Presentation count +1, screen cleared, frame number and score on row 2.
void showFrameHeader(Screen& screen, LessonState& state);
// The answer entry at row 19, column 9; returns the typed number, never 0.
double readAnswer(Screen& screen);
// Pending count +1, 5 points off from the third presentation on, one key.
void wrongAnswer(Screen& screen, LessonState& state);
// 10 points at the first presentation, pending count -1, cursor to row 23
// column 2, one key.
void rightAnswer(Screen& screen, LessonState& state);

}  // namespace morvalix

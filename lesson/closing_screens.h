#pragma once
// The closing screens after the last pass: how often each frame was
// presented with the total score, the celebration, and the farewell.

#include "display/screen.h"
#include "lesson/lesson_state.h"

namespace morvalix {

void showResults(Screen& screen, const LessonState& state);
void showCelebration(Screen& screen, const LessonState& state);
void showFarewell(Screen& screen);

}  // namespace morvalix

#pragma once
// Which of today's notes belong beside what the lesson has on the screen.

#include <vector>

#include "content/notes.h"
#include "lesson/lesson_state.h"

namespace morvalix {

// The notes of what the lesson has on the screen now: a host calls it at
// every wait (or, for the start notice, before the lesson begins) and shows
// what it returns beside the screen. Empty where no note belongs, such as
// the results and the celebration.
std::vector<const Note*> notesOnScreen(const LessonState& state);

}  // namespace morvalix

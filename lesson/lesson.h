#pragma once
// Everything the driver and a frame's presentation work on for the whole run.

#include "content/diagram_binding.h"
#include "content/frame.h"
#include "display/screen.h"
#include "lesson/lesson_state.h"

namespace morvalix {

struct Lesson {
  Screen& screen;
  LessonState& state;
  const FrameScript& script;
  DiagramBinding& diagrams;
};

}  // namespace morvalix

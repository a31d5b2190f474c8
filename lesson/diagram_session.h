#pragma once
// One diagram on its own, as a teacher shows it in class: the screen set up
// as the lesson sets it up, the sprite set built, then the one diagram
// played exactly as a frame plays it.

#include "content/diagram_binding.h"
#include "content/diagram_table.h"
#include "display/screen.h"
#include "lesson/lesson_state.h"

namespace morvalix {

// Plays `id`, with `state` telling which diagram is on the screen while it
// plays.
void playDiagram(Screen& screen, LessonState& state, DiagramBinding& diagrams, DiagramId id);

// Sets the screen up as the driver does (which builds the sprite set), then
// plays `id`; returns after the diagram's last wait for "y" or "Y", with the
// screen cleared in white on blue. `state` tells what is on the screen.
void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id, LessonState& state);
void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id);

}  // namespace morvalix

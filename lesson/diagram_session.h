#pragma once
// One diagram on its own, as a teacher shows it in class: the screen set up
// as the lesson sets it up, the sprite set built, then the one diagram
// played exactly as a frame plays it.

#include "content/diagram_binding.h"
#include "content/diagram_table.h"
#include "display/screen.h"

namespace morvalix {

// Sets the screen up as the driver does (which builds the sprite set), then
// plays `id`; returns after the diagram's last wait for "y" or "Y", with the
// screen cleared in white on blue.
void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id);

}  // namespace morvalix

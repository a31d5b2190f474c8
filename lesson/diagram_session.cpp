#include "lesson/diagram_session.h"

#include "lesson/driver.h"

namespace morvalix {

void playDiagram(Screen& screen, LessonState& state, DiagramBinding& diagrams, DiagramId id) {
  state.diagramShown = id;
  state.keyWaitsBeforeDiagram = screen.keyWaitsBegun();
  diagrams.play(id, screen);
  state.diagramShown.reset();
}

void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id, LessonState& state) {
  setUpScreen(screen, diagrams);
  state.stage = LessonStage::Frames;
  playDiagram(screen, state, diagrams, id);
}

void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id) {
  LessonState state;
  runDiagramSession(screen, diagrams, id, state);
}

}  // namespace morvalix

#include "lesson/diagram_session.h"

#include "lesson/driver.h"

namespace morvalix {

void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id) {
  setUpScreen(screen, diagrams);
  diagrams.play(id, screen);
}

}  // namespace morvalix

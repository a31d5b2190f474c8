// The lesson's binding of the frames' DiagramId values to the diagrams.

#include "diagrams/diagrams.h"

namespace morvalix {

// Stores the captured shapes in sprites_, which play lends to the diagrams that move them; it must
// run before play, since until then the set holds only default-constructed sprites.
void LessonDiagrams::buildSpriteSet(Screen& screen) { sprites_ = morvalix::buildSpriteSet(screen); }

void LessonDiagrams::play(DiagramId diagram, Screen& screen) {
  switch (diagram) {
    case DiagramId::WhiteBloodCellChart:
      // tCell_ goes in writable because the chart captures into it before moving it.
      showWhiteBloodCellChart(screen, sprites_, tCell_);
      return;
    case DiagramId::ImmuneResponse:
      showImmuneResponse(screen, sprites_);
      return;
    case DiagramId::HivInfectionAndOnset:
      showHivInfectionAndOnset(screen, sprites_);
      return;
    case DiagramId::ProgressionChart:
      // Needs no sprites: lines and text alone make this chart.
      showProgressionChart(screen);
      return;
  }
}

}  // namespace morvalix

#pragma once
// The names by which frames refer to the diagrams, and how the engine reaches
// the diagrams through those names.

#include "display/screen.h"

namespace morvalix {

enum class DiagramId { WhiteBloodCellChart, ImmuneResponse, HivInfectionAndOnset, ProgressionChart };

// The sprite set built at start-up and the four diagram operations, bound to
// their DiagramId. The diagrams subsystem provides the lesson's binding;
// engine tests inject their own.
class DiagramBinding {
 public:
  virtual ~DiagramBinding() = default;
  virtual void buildSpriteSet(Screen& screen) = 0;
  // One blocking call: takes over the screen in white on black, is stepped
  // through by key presses, ends with the wait for "y" or "Y", and returns
  // with the screen cleared in white on blue.
  virtual void play(DiagramId diagram, Screen& screen) = 0;
};

}  // namespace morvalix

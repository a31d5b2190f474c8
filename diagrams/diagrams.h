#pragma once
// The four diagrams of the lesson and their binding to the frames' DiagramId.
// Each is one blocking call that starts by setting white on black and
// clearing, is stepped through by key presses, ends with the wait for "y" or
// "Y", and returns with the screen cleared in white on blue.

#include "content/diagram_binding.h"
#include "diagrams/sprite_set.h"

namespace morvalix {

// `tCell` is the chart's own sprite, captured anew at every run of it.
void showWhiteBloodCellChart(Screen& screen, const SpriteSet& sprites, Sprite& tCell);
void showImmuneResponse(Screen& screen, const SpriteSet& sprites);
void showHivInfectionAndOnset(Screen& screen, const SpriteSet& sprites);
void showProgressionChart(Screen& screen);

// The lesson's binding: owns the sprite set for the whole run.
class LessonDiagrams final : public DiagramBinding {
 public:
  void buildSpriteSet(Screen& screen) override;
  void play(DiagramId diagram, Screen& screen) override;
  const SpriteSet& sprites() const { return sprites_; }

 private:
  SpriteSet sprites_;
  Sprite tCell_;
};

}  // namespace morvalix

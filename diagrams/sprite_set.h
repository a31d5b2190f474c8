#pragma once
// The five shapes drawn on the hidden page at start-up and captured, so that
// the diagrams can move them with exclusive-or instead of drawing anew.

#include <array>

#include "display/screen.h"
#include "display/sprite.h"

namespace morvalix {

// In the order they are built.
enum class SpriteId { MacrophageA, Bacterium, MacrophageB, HivParticle, RedDisc };

struct SpriteSet {
  std::array<Sprite, 5> sprites;
  const Sprite& operator[](SpriteId id) const { return sprites[static_cast<std::size_t>(id)]; }
  Sprite& operator[](SpriteId id) { return sprites[static_cast<std::size_t>(id)]; }
};

// Draws the shapes on page 1 (active, not displayed), captures them, and
// returns with page 0 active and displayed, white on blue, cleared.
SpriteSet buildSpriteSet(Screen& screen);

}  // namespace morvalix

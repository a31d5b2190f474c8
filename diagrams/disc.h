#pragma once
// The filled round shape of the diagrams' cells.

#include "display/screen.h"

namespace morvalix {

// A circle, then a fill from (paintX, paintY) up to the circle's own colour.
// The fill does not always start at the centre: where discs of one colour
// overlap, the drawing starts it at a point the earlier discs left open.
inline void disc(Screen& screen, int x, int y, int radius, int color, int paintX, int paintY) {
  screen.circle(x, y, radius, color);
  screen.paint(paintX, paintY, color, color);
}

}  // namespace morvalix

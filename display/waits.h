#pragma once
// The two key waits that every page and every diagram ends its steps with.

#include "display/screen.h"

namespace morvalix {

// Any key ends it, although the texts ask for Return or the space bar.
void waitAnyKey(Screen& screen);
// Only "y" or "Y" ends it; the prompt stands on row 23.
void waitForY(Screen& screen);

}  // namespace morvalix

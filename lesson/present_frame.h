#pragma once
// How each kind of frame is presented through the frame protocol.

#include <cstddef>

#include "lesson/lesson.h"

namespace morvalix {

// Presents the frame at `position` of the script and returns the position of
// the frame whose screen was shown last: its own, or its retry frame's.
std::size_t presentFrame(Lesson& lesson, std::size_t position);

}  // namespace morvalix

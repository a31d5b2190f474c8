#pragma once
// The lesson in a desktop window: the composed picture scaled by a whole
// factor, the pupil's keys as typed, and the window's own keys.

#include <optional>
#include <string>

#include "content/diagram_binding.h"
#include "lesson/lesson_result.h"

namespace morvalix {

struct DesktopOptions {
  int scale = 0;  // 0 = the largest whole factor that fits the desktop
  bool fullscreen = false;
  // One diagram instead of the lesson; the window closes after its "Y".
  std::optional<DiagramId> diagram;
  // The lesson from this frame on (lesson/frame_start.h), keeping no
  // progress; checked by the caller.
  std::optional<int> frame;
  // Start from the beginning, replacing kept progress, without asking.
  bool fresh = false;
  // Where the lesson's result goes at the end, finished or left (with the
  // time since the lesson began, by the window's clock); null for none.
  LessonResult* result = nullptr;
  // The notes of today's facts in a strip below the screen; false (--notes
  // off) shows the lesson as it was in 1992, the window 640 x 400-based.
  bool notes = true;
};

// Runs the whole lesson in a window, keeping the pupil's progress
// (platform/desktop/progress_file.h) and offering to continue it, and returns the program's exit status:
// 0 after the farewell or when the pupil chose to leave, 2 when no window
// can be opened (no X11 or Wayland display, unless SDL_VIDEODRIVER names
// another driver), 128 + the signal's number after SIGHUP, SIGINT or
// SIGTERM, in whatever state the lesson is.
int runDesktop(const DesktopOptions& options);

// The keys of the window, for --help.
std::string desktopHelp();

}  // namespace morvalix

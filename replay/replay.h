#pragma once
// The headless replay: the whole lesson run with no window from a given
// list of key presses, pauses taking no time. Tests, teachers and scripts
// use it through `morvalix --replay`.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/diagram_binding.h"
#include "display/host.h"
#include "display/screen.h"
#include "platform/common/keys_text.h"
#include "lesson/lesson_state.h"

namespace morvalix {


// Called at every wait that finds the key buffer empty, before the next key
// is delivered; `wait` counts from 1.
using WaitObserver = std::function<void(const Screen& screen, const LessonState& state, WaitKind kind, int wait)>;

struct ReplayOutcome {
  bool finished = false;  // false: the keys ran out first, or `failure`
  int waits = 0;
  LessonState state;
  std::string failure;  // what ended the run early when it was not the keys
};

// Runs the whole lesson, with its frames and diagrams, on the given keys.
ReplayOutcome replayLesson(std::vector<Key> keys, const WaitObserver& observer = {});
// Runs the lesson from frame `frame` on (lesson/frame_start.h), as
// `morvalix --frame` shows it; `frame` must be one of the script's.
ReplayOutcome replayLessonFromFrame(int frame, std::vector<Key> keys, const WaitObserver& observer = {});
// Runs one diagram alone, as `morvalix --diagram` shows it.
ReplayOutcome replayDiagram(DiagramId diagram, std::vector<Key> keys, const WaitObserver& observer = {});

// A wait kind as the transcript names it: "key", "line" or "Y".
std::string_view waitKindName(WaitKind kind);

// The transcript's JSON Lines. With `notes`, a wait's record carries `note`:
// the pupils' text of the notes shown beside that screen, one line each,
// where there are any.
std::string waitRecord(const Screen& screen, const LessonState& state, WaitKind kind, int wait, bool notes = true);
std::string endRecord(const ReplayOutcome& outcome);

struct ReplayOptions {
  std::string keysPath;  // "-" for standard input
  std::string transcriptPath;  // empty or "-": standard output
  std::string shotsDir;  // empty: no pictures
  std::optional<DiagramId> diagram;  // one diagram instead of the lesson
  bool notes = true;  // false: the records carry no notes (`--notes off`)
  // Empty: none. The result text at the end, finished or not; the replay
  // has no clock, so its time taken is 0.
  std::string resultsPath;
  std::optional<int> frame;  // the lesson from this frame on (checked by the caller)
};


// `morvalix --replay`: returns the exit status; any failure is one line on
// standard error and status 2. The outputs are checked, and earlier
// pictures (files named by six or more digits and ".png") removed from the
// pictures folder, before the lesson starts.
int runReplay(const ReplayOptions& options);

}  // namespace morvalix

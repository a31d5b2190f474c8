#pragma once
// The narrow interface through which the Screen reaches the world. The core
// (display, lesson, content, diagrams) knows nothing else of the host: a
// desktop window and the headless replay are both just implementations.

#include <string>

#include "display/keys.h"

namespace morvalix {

class Screen;

// What the lesson is waiting for when it needs a key and the buffer is empty.
enum class WaitKind {
  SingleKey,  // a single-key wait (waitKey)
  Line,       // one key of the line entry
  Y,          // the wait for "y" or "Y"; the prompt is already on row 23
  Farewell,   // the single-key wait of the farewell page, the lesson's last
};

// Every call below may end the session by throwing SessionEnded.
class Host {
 public:
  virtual ~Host() = default;

  // The screen's buffer is empty and the lesson needs a key: show the
  // current picture and block until at least one key is in `keys`.
  virtual void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) = 0;

  // Moves keys that have arrived into `keys` without blocking. Called while
  // the lesson draws, pauses and polls.
  virtual void pumpKeys(KeyBuffer& keys) = 0;

  // A pause of `counts` counts of the original's empty loop: show the
  // current picture, then let that much time pass.
  virtual void pause(const Screen& screen, int counts) = 0;

  // The model has changed. A host that shows pictures may bring the shown
  // picture up to date here, but need not do so more than once a refresh.
  virtual void changed(const Screen& screen) { (void)screen; }
};

// Thrown by any host call (awaitKey, pumpKeys, pause, changed) to end the
// lesson early: the keys ran out, an output could not be written, the pupil
// chose to leave, a signal asked the program to stop. The core is
// exception-neutral: it holds nothing that unwinding would leak, and only
// host code catches this.
struct SessionEnded {
  // Empty for an ordinary end; otherwise one line saying what failed.
  std::string failure;
};

}  // namespace morvalix

// The lesson in a web page: the third host beside the desktop window and the
// headless replay. The page (shell.html, page.js) owns the canvas, the keys,
// the keypad and the live region; this file is the Host the core talks to,
// and the program's entry in the browser.
//
// One thread, as everywhere in the program. The lesson's blocking calls
// become waits on the page's events through Asyncify: a key wait sleeps
// until a keydown or a keypad tap resolves it (no polling, no timer while
// waiting), a pause sleeps on one timer, and a picture is handed to the
// canvas inside an animation frame.

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "display/host.h"
#include "display/keys.h"
#include "display/screen.h"
#include "display/text.h"
#include "platform/common/key_translation.h"
#include "lesson/diagram_session.h"
#include "content/notes.h"
#include "lesson/driver.h"
#include "lesson/lesson_state.h"
#include "lesson/notes_on_screen.h"

// --- the page's side (page.js defines the MorvalixPage object) ----------------

// Hands 640 x 400 RGBA pixels to the canvas. Unless `immediately`, it waits
// for the next animation frame first, so that the picture before stays on
// screen for at least one refresh; a hidden page gets its picture at once.
EM_ASYNC_JS(void, mvxPresent, (const std::uint8_t* rgba, int immediately), {
  await MorvalixPage.present(rgba, immediately);
});

// Resolves when at least one key event is queued.
EM_ASYNC_JS(void, mvxWaitForKey, (), { await MorvalixPage.waitForKey(); });

EM_ASYNC_JS(void, mvxSleep, (double milliseconds), { await MorvalixPage.sleep(milliseconds); });

// The next queued key event: its DOM key value as UTF-8 into `out` and its
// modifiers as bits (1 Ctrl, 2 Alt, 4 Meta); -1 when the queue is empty.
EM_JS(int, mvxNextKey, (char* out, int capacity), { return MorvalixPage.nextKey(out, capacity); });

EM_JS(double, mvxNow, (), { return performance.now(); });

// The test hooks and the live region, at a key wait.
EM_JS(void, mvxWaiting, (const char* text, int waits, int farewell), {
  MorvalixPage.waiting(UTF8ToString(text), waits, farewell !== 0);
});
EM_JS(void, mvxBusy, (), { MorvalixPage.busy(); });
// The notes of today's facts beside the screen: the start notice (before and
// on the title screen) and the notes of the screen, one a line; either may
// be empty.
EM_JS(void, mvxNotes, (const char* start, const char* notes), {
  MorvalixPage.notes(UTF8ToString(start), UTF8ToString(notes));
});
EM_JS(void, mvxNoteHeading, (const char* text), { MorvalixPage.noteHeading(UTF8ToString(text)); });
EM_JS(void, mvxFinished, (), { MorvalixPage.finished(); });

// 1 when the page's address asks for #instant.
EM_JS(int, mvxInstant, (), { return MorvalixPage.options.instant ? 1 : 0; });

// The name after #diagram= (UTF-8 into `out`), empty for the whole lesson.
EM_JS(void, mvxDiagramName, (char* out, int capacity), {
  stringToUTF8(MorvalixPage.options.diagram, out, capacity);
});
EM_JS(void, mvxFail, (const char* message), { MorvalixPage.fail(UTF8ToString(message)); });

namespace morvalix {
namespace {

// One count of the original's empty pause loop, as in the window.
constexpr double kMillisecondsPerCount = 1.0;

// While the lesson draws without pausing, the canvas is brought up to date
// at most this often (about one refresh at 60 Hz); the hold in mvxPresent
// keeps it to one picture a refresh where the display is faster.
constexpr double kDrawingRefreshMilliseconds = 16.0;

class WebHost final : public Host {
 public:
  explicit WebHost(bool instant) : instant_(instant), pixels_(kPicturePixels) {}

  // The lesson's state, for the notes beside its screen.
  void attach(const LessonState& state) { state_ = &state; }

  // The notes of what is on the screen, to the page; the start notice
  // stands from before the title until the title screen is left.
  void showNotes() {
    if (!state_) return;
    const bool starting = state_->stage == LessonStage::BeforeTitle || state_->stage == LessonStage::Title;
    const std::string start = starting ? pupilText(notesAt(kLessonStart)) : std::string();
    const std::string notes = state_->stage == LessonStage::BeforeTitle ? std::string() : pupilText(notesOnScreen(*state_));
    mvxNotes(start.c_str(), notes.c_str());
  }

  void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) override {
    ++waits_;
    show(screen, instant_);
    // The screen's text first, then the notes beside it: a screen reader
    // reads them in that order.
    mvxWaiting(textLayer(screen).c_str(), waits_, kind == WaitKind::Farewell ? 1 : 0);
    showNotes();
    for (;;) {
      pumpKeys(keys);
      if (!keys.empty()) break;
      // Events that yield no key (a lone Shift) wake the wait too.
      mvxWaitForKey();
    }
    mvxBusy();
  }

  void pumpKeys(KeyBuffer& keys) override {
    char value[64];
    for (int modifiers = mvxNextKey(value, sizeof value); modifiers >= 0;
         modifiers = mvxNextKey(value, sizeof value)) {
      if (auto key = keyFromDom(value, modifiers & 1, modifiers & 2, modifiers & 4)) keys.push(*key);
    }
  }

  void pause(const Screen& screen, int counts) override {
    if (instant_) return;
    show(screen, false);
    mvxSleep(counts * kMillisecondsPerCount);
  }

  void changed(const Screen& screen) override {
    // Nothing of the set-up before the first wait is worth a picture, and
    // #instant holds none.
    if (instant_ || !shown_ || screen.version() == shownVersion_) return;
    if (mvxNow() < lastShownAt_ + kDrawingRefreshMilliseconds) return;
    show(screen, false);
  }

  void finish() { mvxFinished(); }

 private:
  void show(const Screen& screen, bool immediately) {
    if (shown_ && screen.version() == shownVersion_) return;
    // The canvas's ImageData holds the bytes R, G, B, A of each pixel.
    compose(screen, pixels_.data(), kRgba8888);
    // The first picture (the title screen) waits for no refresh.
    mvxPresent(reinterpret_cast<const std::uint8_t*>(pixels_.data()), immediately || !shown_ ? 1 : 0);
    shown_ = true;
    shownVersion_ = screen.version();
    lastShownAt_ = mvxNow();
  }

  bool instant_;
  const LessonState* state_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  int waits_ = 0;
  bool shown_ = false;
  std::uint64_t shownVersion_ = 0;
  double lastShownAt_ = 0;
};

}  // namespace
}  // namespace morvalix

int main() {
  using namespace morvalix;
  char diagramName[64];
  mvxDiagramName(diagramName, sizeof diagramName);
  std::optional<DiagramId> diagram;
  if (diagramName[0] != '\0' && !(diagram = diagramByName(diagramName))) {
    mvxFail(("#diagram= needs one of " + diagramNameList()).c_str());
    return 2;  // as the program's command line answers a bad argument
  }
  WebHost host(mvxInstant() != 0);
  Screen screen(host);
  LessonDiagrams diagrams;
  LessonState state;
  host.attach(state);
  mvxNoteHeading(std::string(kNoteHeading).c_str());
  if (diagram) {
    // One diagram alone, as the teacher's kit shows it in class.
    runDiagramSession(screen, diagrams, *diagram, state);
  } else {
    // The start notice while the lesson sets up its screen.
    host.showNotes();
    Lesson lesson{screen, state, lessonFrameScript(), diagrams};
    runLesson(lesson);
  }
  host.finish();
  return 0;
}

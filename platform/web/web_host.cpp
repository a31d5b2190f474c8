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
#include "platform/common/pause_count.h"
#include "lesson/diagram_session.h"
#include "lesson/driver.h"
#include "lesson/lesson_state.h"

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

// While the lesson draws without pausing, the canvas is brought up to date
// at most this often (about one refresh at 60 Hz); the hold in mvxPresent
// keeps it to one picture a refresh where the display is faster.
constexpr double kDrawingRefreshMilliseconds = 16.0;

class WebHost final : public Host {
 public:
  explicit WebHost(bool instant) : instant_(instant), colors_(kPicturePixels), pixels_(kPicturePixels) {}

  void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) override {
    ++waits_;
    show(screen, instant_);
    mvxWaiting(textLayer(screen).c_str(), waits_, kind == WaitKind::Farewell ? 1 : 0);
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
    composeColors(screen, colors_.data());
    hostPixels(colors_.data(), kRgba8888, pixels_.data());
    // The first picture (the title screen) waits for no refresh.
    mvxPresent(reinterpret_cast<const std::uint8_t*>(pixels_.data()), immediately || !shown_ ? 1 : 0);
    shown_ = true;
    shownVersion_ = screen.version();
    lastShownAt_ = mvxNow();
  }

  bool instant_;
  std::vector<std::uint8_t> colors_;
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
    return 1;
  }
  WebHost host(mvxInstant() != 0);
  Screen screen(host);
  LessonDiagrams diagrams;
  if (diagram) {
    // One diagram alone, as the teacher's kit shows it in class.
    runDiagramSession(screen, diagrams, *diagram);
  } else {
    LessonState state;
    Lesson lesson{screen, state, lessonFrameScript(), diagrams};
    runLesson(lesson);
  }
  host.finish();
  return 0;
}

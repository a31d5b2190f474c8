// The desktop window: the lesson's picture in an SDL2 window, and the
// pupil's key presses into the screen's key buffer.
//
// The lesson and the window share one thread: the window is served only
// from inside the Host calls the lesson makes. While the lesson waits for a key
// the program sleeps in SDL_WaitEventTimeout; while it draws, events are
// gathered at the pictures it shows; while it pauses, events are gathered
// as they arrive. Keys gathered outside a key wait are held here and handed
// to the screen's buffer at its next pumpKeys or awaitKey. The leave
// question, too, is served by this loop, so that a signal ends the program
// at once in every state. A second thread only takes the terminating
// signals and wakes this loop.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "display/host.h"
#include "display/screen.h"
#include "lesson/diagram_session.h"
#include "lesson/driver.h"
#include "lesson/frame_start.h"
#include "lesson/lesson_state.h"
#include "platform/common/content_version.h"
#include "platform/common/pause_count.h"
#include "platform/common/progress.h"
#include "platform/common/window_fit.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/leave_question.h"
#include "platform/desktop/progress_file.h"
#include "platform/desktop/sdl_window_parts.h"
#include "platform/desktop/side_strip.h"

namespace morvalix {
namespace sdl_window {
namespace {

constexpr const char* kWindowTitle = "エイズと免疫 — MORVALIX";

// A lesson held up for longer than this starts its time again from now
// instead of racing to catch up.
constexpr double kMostBehindMilliseconds = 1000.0;

// How long a key that may yield a character waits for its text before it is
// taken as a key without one. Without an input method the text follows the
// key press at once; this only matters for a last key that yields nothing
// (a keypad digit with Num Lock off).
constexpr double kTextGraceMilliseconds = 50.0;

// Only these show a window a pupil can see. SDL would otherwise fall back on
// its offscreen driver, running the lesson unseen, or on the console's.
constexpr std::string_view kDesktopDrivers[] = {"x11", "wayland"};

bool driverNamed() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver;
}

bool haveDisplay() {
  // A chosen video driver is trusted; otherwise SDL would go looking for a
  // console display, which is not what a pupil's desktop wants.
  if (driverNamed()) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

void reportNoWindow(const char* why) {
  std::fprintf(stderr, "morvalix: cannot open a window (%s); run without one with --replay KEYS\n", why);
}

// Wayland finds its display in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a
// path; without either, its library would only add a line of its own to the
// one that says no window can be opened.
bool waylandCanConnect() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (runtime && *runtime) || (display && *display == '/');
}

// Starts SDL's video on the driver the user named, or else on the first
// desktop driver, in SDL's own order, that reaches its display. When none
// does, the error passes on what SDL said of each one tried, so that the
// line a teacher reports says which were tried and how far each came.
bool startVideo() {
  if (driverNamed()) return SDL_Init(SDL_INIT_VIDEO) == 0;
  std::string answers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (std::find(std::begin(kDesktopDrivers), std::end(kDesktopDrivers), name) == std::end(kDesktopDrivers))
      continue;
    if (name == "wayland" && !waylandCanConnect()) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::string(name).c_str());
    // A failed start undoes itself; SDL_Quit would also forget the hints.
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    answers += (answers.empty() ? "" : "; ") + std::string(SDL_GetError());
  }
  SDL_SetError("no X11 or Wayland display answers%s%s", answers.empty() ? "" : ": ", answers.c_str());
  return false;
}

}  // namespace

SdlHost::SdlHost(SdlSession& sdl, bool fullscreen, int windowW, int windowH, PixelSize screen)
    : window_(sdl.window),
      renderer_(sdl.renderer),
      texture_(sdl.texture),
      stripTexture_(sdl.stripTexture),
      frequency_(static_cast<double>(SDL_GetPerformanceFrequency())),
      translator_(ticks(kTextGraceMilliseconds)),
      colors_(kPicturePixels),
      picture_(kPicturePixels),
      withQuestion_(kPicturePixels),
      restoreW_(windowW),
      restoreH_(windowH),
      fullscreen_(fullscreen),
      screenSize_(screen) {
  updateRefresh();
  uploadStrip();
  deadline_ = now();
}

// --- the lesson's calls -------------------------------------------------------

void SdlHost::awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) {
  screen_ = &screen;
  show(screen);
  showNotes();
  waitingFor_ = kind;
  for (;;) {
    drainEvents();
    deliver(keys);
    if (!keys.empty()) break;
    waitForEvents(idleTimeout());
  }
  waitingFor_.reset();
  // The lesson's time goes on from the key.
  deadline_ = now();
}

void SdlHost::pumpKeys(KeyBuffer& keys) {
  drainEvents();
  deliver(keys);
}

// The pauses are the lesson's clock: each one ends its length after the
// end of the one before (or after the key that started the drawing),
// however long drawing and showing took in between. A lesson behind its
// time does not wait, and shows a picture only once a refresh: the
// pictures in between are never composed, and the latest is shown.
void SdlHost::pause(const Screen& screen, int counts) {
  screen_ = &screen;
  const std::uint64_t t = now();
  const std::uint64_t length = ticks(counts * kMillisecondsPerCount);
  const std::uint64_t mostBehind = ticks(kMostBehindMilliseconds);
  // Held up for long (a machine that slept), the lesson goes on from now.
  if (deadline_ + mostBehind < t) deadline_ = t - mostBehind;
  deadline_ = std::min(deadline_, t) + length;
  if (t < deadline_) {
    // The picture before stays at least one refresh, so that every step
    // of an animation (each flash of a signal, on and off) reaches the
    // pupil's eyes; that time is taken from this pause, not added to it.
    const std::uint64_t held = std::min(lastShownAt_ + holdTicks_, deadline_);
    if (shown_ && screen.version() != shownVersion_)
      for (std::uint64_t at = now(); at < held; at = now()) waitForEvents(millisecondsUntil(held, at));
    show(screen);
    for (std::uint64_t at = now(); at < deadline_; at = now()) waitForEvents(millisecondsUntil(deadline_, at));
  } else if (t >= lastShownAt_ + holdTicks_) {
    show(screen);
  }
  drainEvents();
}

void SdlHost::changed(const Screen& screen) {
  // Nothing of the set-up before the first wait is worth a picture; the
  // title screen then comes without waiting out a refresh.
  if (!shown_ || screen.version() == shownVersion_) return;
  if (now() < lastShownAt_ + holdTicks_) return;
  screen_ = &screen;
  show(screen);
  drainEvents();
}

// --- time -------------------------------------------------------------------

std::uint64_t SdlHost::now() const { return SDL_GetPerformanceCounter(); }

std::uint64_t SdlHost::ticks(double milliseconds) const {
  return static_cast<std::uint64_t>(milliseconds * frequency_ / 1000.0);
}

// Whole milliseconds from t to end, at least 1 so that a wait never spins.
int SdlHost::millisecondsUntil(std::uint64_t end, std::uint64_t t) const {
  if (end <= t) return 1;
  const double ms = static_cast<double>(end - t) * 1000.0 / frequency_;
  return std::max(1, static_cast<int>(ms + 0.999));
}

int SdlHost::idleTimeout() const {
  if (const auto deadline = translator_.deadline()) return millisecondsUntil(*deadline, now());
  return kNoTimeout;
}

// --- the end -------------------------------------------------------------------

void SdlHost::finish(int status) {
  exitStatus_ = status;
  throw SessionEnded{};
}

// A failure is status 2, as every failure of the program is.
void SdlHost::fail(std::string why) {
  exitStatus_ = 2;
  throw SessionEnded{std::move(why)};
}

}  // namespace sdl_window

using namespace sdl_window;

int runDesktop(const DesktopOptions& options) {
  if (!haveDisplay()) {
    reportNoWindow("no display");
    return 2;
  }
  holdTerminatingSignals();
  // Keys reach the lesson as the pupil presses them, never through an input
  // method's composition (a Japanese input method would hold back digits and
  // Return and then commit full-width characters, which the answer entry
  // refuses). SDL reaches IBus through its bus address and fcitx or XIM
  // through these variables; pointing them nowhere, for this process only,
  // leaves SDL with plain key-to-character translation.
  ::setenv("XMODIFIERS", "@im=none", 1);
  ::setenv("SDL_IM_MODULE", "none", 1);
  ::setenv("IBUS_ADDRESS", "unix:path=/nonexistent/morvalix-no-input-method", 1);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
  SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // One 640 x 400 picture scaled by a whole factor, shown at most once a
  // refresh, needs no graphics driver: drawing in software and handing the
  // window its pixels keeps the program small (a GL driver alone would take
  // several times its memory). SDL_RENDER_DRIVER in the environment still
  // chooses another.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (!startVideo()) {
    reportNoWindow(SDL_GetError());
    SDL_Quit();
    return 2;
  }

  SdlSession sdl;
  const PixelSize screen = screenSize();
  const int scale = chooseScale(options.scale, options.notes);
  const int height = options.notes ? kPageHeight + kStripHeight : kPageHeight;
  const PixelSize size = boundedWindowSize(PixelSize{kPageWidth * scale, height * scale}, screen);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl.window =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
  if (!sdl.window) {
    reportNoWindow(SDL_GetError());
    return 2;
  }
  SDL_SetWindowMinimumSize(sdl.window, kPageWidth / 2, height / 2);
  SDL_SetWindowMaximumSize(sdl.window, screen.w, screen.h);
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (sdl.renderer)
    sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPageWidth,
                                    kPageHeight);
  if (sdl.texture && options.notes) sdl.stripTexture = createStripTexture(sdl.renderer);
  if (!sdl.texture || (options.notes && !sdl.stripTexture)) {
    reportNoWindow(SDL_GetError());
    return 2;
  }
  SDL_StartTextInput();
  // Destroyed before the session, so that no event is pushed into SDL as it
  // shuts down.
  SignalWatcher signals;

  SdlHost host(sdl, options.fullscreen, size.w, size.h, screen);

  // The pupil's progress: a diagram alone or a lesson started at a frame
  // keeps none, and leaving them never asks.
  const bool keepsProgress = !options.diagram && !options.frame;
  std::optional<ProgressWriter> writer;
  std::optional<std::vector<Key>> kept;
  if (keepsProgress) {
    std::string error;
    const std::string folder = progressFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), error);
    LoadedProgress loaded;
    if (folder.empty()) loaded.cannotKeep = error;
    else loaded = loadProgress(folder, lessonContentVersion());
    for (const std::string& notice : loaded.notices) std::fprintf(stderr, "morvalix: %s\n", notice.c_str());
    auto cannotKeep = [&host, &sdl](const std::string& why) {
      std::fprintf(stderr, "morvalix: %s; the lesson goes on without keeping it\n", why.c_str());
      host.setLeaveTexts(kLeaveUnkeptQuestion);
      SDL_SetWindowTitle(sdl.window, (std::string(kWindowTitle) + "（進み具合は保存できません）").c_str());
    };
    if (!loaded.cannotKeep.empty()) {
      cannotKeep("cannot keep the progress: " + loaded.cannotKeep);
    } else {
      writer.emplace(folder + "/" + progressFileName(lessonContentVersion()), cannotKeep);
      if (!options.fresh) kept = std::move(loaded.keys);
    }
  } else {
    host.leaveWithoutAsking();
  }
  ProgressHost progress(
      host, [&writer](const Progress& now) { if (writer) writer->keep(now.keys); },
      [&writer] { if (writer) writer->forget(); });
  Screen lessonScreen(progress);
  host.attach(lessonScreen);
  LessonState state;
  host.attach(state);
  LessonDiagrams diagrams;
  Lesson lesson{lessonScreen, state, lessonFrameScript(), diagrams};
  const std::uint64_t startedAt = SDL_GetPerformanceCounter();
  auto tellResult = [&] {
    if (options.result == nullptr) return;
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - startedAt) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    *options.result = lessonResult(state, lessonFrameScript(), static_cast<int>(seconds + 0.5));
  };
  try {
    if (kept && host.askToResume()) progress.resume(std::move(*kept), 0);
    if (options.diagram) {
      runDiagramSession(lessonScreen, diagrams, *options.diagram, state);
    } else if (options.frame) {
      runLessonFromFrame(lesson, *options.frame);
    } else {
      runLesson(lesson);
    }
  } catch (const SessionEnded& ended) {
    if (!ended.failure.empty()) std::fprintf(stderr, "morvalix: %s\n", ended.failure.c_str());
    tellResult();
    return host.exitStatus();
  }
  tellResult();
  return 0;
}

}  // namespace morvalix

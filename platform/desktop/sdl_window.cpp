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
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "display/host.h"
#include "display/screen.h"
#include "display/text.h"
#include "platform/common/content_version.h"
#include "platform/common/key_translation.h"
#include "platform/common/progress.h"
#include "platform/desktop/leave_question.h"
#include "platform/common/pause_count.h"
#include "platform/desktop/side_strip.h"
#include "platform/common/window_fit.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/leave_question.h"
#include "platform/desktop/progress_file.h"
#include "lesson/diagram_session.h"
#include "lesson/driver.h"
#include "lesson/frame_start.h"
#include "lesson/lesson_state.h"

namespace morvalix {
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

// SDL_WaitEventTimeout's "no time limit".
constexpr int kNoTimeout = -1;

// Only these show a window a pupil can see. SDL would otherwise fall back on
// its offscreen driver, running the lesson unseen, or on the console's.
constexpr std::string_view kDesktopDrivers[] = {"x11", "wayland"};

// The signals that end the lesson; a closed terminal (SIGHUP) ends it as
// cleanly as SIGTERM does.
sigset_t terminatingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

std::atomic<int> gSignal{0};

// Blocks the terminating signals in this thread and so in every thread
// started after it, SDL's included: they wait for SignalWatcher.
void holdTerminatingSignals() {
  const sigset_t set = terminatingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Takes the terminating signals in a thread of its own, notes the signal and
// wakes the main loop with an event. A signal handler alone would not do:
// SDL's wait goes back to sleep when a signal interrupts it, so a handler's
// note would be read only when the wait ended by itself.
class SignalWatcher {
 public:
  SignalWatcher() : thread_([this] { run(); }) {}
  ~SignalWatcher() {
    stopping_ = true;
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
  }
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  void run() {
    const sigset_t set = terminatingSignals();
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      if (stopping_) return;
      gSignal = signal;
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    }
  }

  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

bool isModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Keypad keys that yield a character when Num Lock is on.
bool isKeypadTextKey(SDL_Scancode code) {
  if (code == SDL_SCANCODE_KP_ENTER) return false;
  return (code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD) || code == SDL_SCANCODE_KP_EQUALS ||
         code == SDL_SCANCODE_KP_COMMA;
}

// A key whose press may be followed by text input: the text, not the key,
// then goes to the lesson.
bool mayYieldText(const SDL_Keysym& keysym) {
  if (isKeypadTextKey(keysym.scancode)) return true;
  if (keysym.sym == SDLK_UNKNOWN) return true;
  if ((keysym.sym & SDLK_SCANCODE_MASK) != 0) return false;
  return keysym.sym >= 0x20 && keysym.sym != SDLK_DELETE;
}

PressedKey pressedKey(const SDL_Keysym& keysym) {
  if (isModifierKey(keysym.sym)) return PressedKey::Modifier;
  if (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) return PressedKey::Return;
  if (keysym.sym == SDLK_BACKSPACE || keysym.sym == SDLK_KP_BACKSPACE) return PressedKey::Backspace;
  return mayYieldText(keysym) ? PressedKey::Typing : PressedKey::Named;
}

Chord chordOf(const SDL_Keysym& keysym) {
  return Chord{(keysym.mod & KMOD_CTRL) != 0, (keysym.mod & KMOD_ALT) != 0, (keysym.mod & KMOD_GUI) != 0};
}

std::optional<QuestionInput> questionInput(const SDL_Keysym& keysym) {
  switch (keysym.sym) {
    case SDLK_LEFT:
      return QuestionInput::Left;
    case SDLK_RIGHT:
      return QuestionInput::Right;
    case SDLK_TAB:
      return QuestionInput::Toggle;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return QuestionInput::Confirm;
    case SDLK_y:
      return QuestionInput::Yes;
    case SDLK_n:
      return QuestionInput::No;
    case SDLK_ESCAPE:
      return QuestionInput::Cancel;
    default:
      return std::nullopt;
  }
}

// The size of everything the displays show together; a window never needs
// to be larger.
PixelSize screenSize() {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    left = std::min(left, bounds.x);
    top = std::min(top, bounds.y);
    right = std::max(right, bounds.x + bounds.w);
    bottom = std::max(bottom, bounds.y + bounds.h);
  }
  // Without a display's size, sixteen times the picture: as large as --scale goes.
  if (left > right || top > bottom) return PixelSize{16 * kPageWidth, 16 * kPageHeight};
  return PixelSize{right - left, bottom - top};
}

int chooseScale(int requested, bool strip) {
  if (requested > 0) return requested;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // With the strip of notes, the height counts as much less as the strip
  // makes the window taller.
  if (strip) usable.h = (usable.h - kFrameAllowanceY) * kPageHeight / (kPageHeight + kStripHeight) + kFrameAllowanceY;
  return fittingScale(usable.w, usable.h);
}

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
// desktop driver, in SDL's own order, that reaches its display.
bool startVideo() {
  if (driverNamed()) return SDL_Init(SDL_INIT_VIDEO) == 0;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (std::find(std::begin(kDesktopDrivers), std::end(kDesktopDrivers), name) == std::end(kDesktopDrivers))
      continue;
    if (name == "wayland" && !waylandCanConnect()) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::string(name).c_str());
    // A failed start undoes itself; SDL_Quit would also forget the hints.
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  }
  SDL_SetError("no X11 or Wayland display answers");
  return false;
}

// SDL's resources for one run, released in the right order however the run
// ends.
struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* stripTexture = nullptr;  // the notes below the picture; none with --notes off
  ~SdlSession() {
    if (stripTexture) SDL_DestroyTexture(stripTexture);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

SDL_Texture* createStripTexture(SDL_Renderer* renderer) {
  return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kStripWidth, kStripHeight);
}

class SdlHost final : public Host {
 public:
  SdlHost(SdlSession& sdl, bool fullscreen, int windowW, int windowH, PixelSize screen)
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

  void attach(const Screen& screen) { screen_ = &screen; }
  // The lesson's state, for the notes beside its screen (only with a strip).
  void attach(const LessonState& state) { state_ = &state; }
  // One diagram shown alone keeps no score, so closing loses nothing.
  void leaveWithoutAsking() { leaveWithoutAsking_ = true; }
  // The leave question's texts: whether the lesson can be continued.
  void setLeaveTexts(const QuestionTexts& texts) { leaveTexts_ = &texts; }

  // Before the title, with kept progress: the resume question over the
  // empty window, served like the leave question. True to continue.
  // Closing the window there ends the program; the progress stays.
  bool askToResume() {
    resuming_ = true;
    questionTexts_ = &kResumeQuestion;
    question_.emplace(LeaveChoice::Leave);
    showQuestion();
    while (question_) waitForEvents(kNoTimeout);
    resuming_ = false;
    questionTexts_ = leaveTexts_;
    upload();
    render();
    return resumeAnswer_ == LeaveChoice::Leave;
  }
  int exitStatus() const { return exitStatus_; }

  void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) override {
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

  void pumpKeys(KeyBuffer& keys) override {
    drainEvents();
    deliver(keys);
  }

  // The pauses are the lesson's clock: each one ends its length after the
  // end of the one before (or after the key that started the drawing),
  // however long drawing and showing took in between. A lesson behind its
  // time does not wait, and shows a picture only once a refresh: the
  // pictures in between are never composed, and the latest is shown.
  void pause(const Screen& screen, int counts) override {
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

  void changed(const Screen& screen) override {
    // Nothing of the set-up before the first wait is worth a picture; the
    // title screen then comes without waiting out a refresh.
    if (!shown_ || screen.version() == shownVersion_) return;
    if (now() < lastShownAt_ + holdTicks_) return;
    screen_ = &screen;
    show(screen);
    drainEvents();
  }

 private:
  // --- the picture ------------------------------------------------------------

  // Brings the window up to date with the model, composing only the rows
  // changed since the picture shown last.
  void show(const Screen& screen) {
    if (shown_ && screen.version() == shownVersion_) return;
    const Screen::ChangedRows rows = shown_ ? screen.changedSince(shownVersion_) : Screen::ChangedRows{1, kTextRows};
    composeColorRows(screen, rows, colors_.data());
    hostPixelRows(colors_.data(), kXrgb8888, picture_.data(), rows);
    shown_ = true;
    shownVersion_ = screen.version();
    upload();
    render();
    lastShownAt_ = now();
  }

  // The notes of the screen at a wait into the strip, if it has one.
  void showNotes() {
    if (!stripTexture_ || !state_ || !strip_.show(noteStripText(*state_))) return;
    uploadStrip();
    render();
  }

  void uploadStrip() {
    if (!stripTexture_) return;
    std::vector<std::uint32_t> pixels(kStripPixels);
    strip_.draw(pixels.data());
    SDL_UpdateTexture(stripTexture_, nullptr, pixels.data(), kStripWidth * sizeof(std::uint32_t));
  }

  // The picture's place in an output of w x h, the strip below it if there
  // is one.
  StripLayout layout(int w, int h) const {
    if (!stripTexture_) return StripLayout{pictureRect(w, h), PixelRect{}};
    return layoutWithStrip(w, h);
  }

  // The picture, or while the leave question is open the picture with the
  // question over it, into the texture.
  void upload() {
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture_ || SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    const std::uint32_t* src = question_ ? withQuestion_.data() : picture_.data();
    for (int y = 0; y < kPageHeight; ++y, src += kPageWidth)
      std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch, src, kPageWidth * sizeof(std::uint32_t));
    SDL_UnlockTexture(texture_);
  }

  // Shows the texture again: after an expose, a resize, a change of full
  // screen.
  void render() {
    // A window grown past the screen is cut down before anything is drawn
    // into it; the size it then gets brings another render.
    if (boundWindow()) return;
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const StripLayout fit = layout(w, h);
    // Whole factors keep every pixel square and sharp; only a window
    // smaller than the picture itself gets a smoothed, readable reduction.
    const SDL_ScaleMode mode = fit.picture.w < kPageWidth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if ((shown_ || question_) && texture_) {
      const SDL_Rect dst{fit.picture.x, fit.picture.y, fit.picture.w, fit.picture.h};
      SDL_SetTextureScaleMode(texture_, mode);
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    if ((shown_ || question_) && stripTexture_) {
      const SDL_Rect dst{fit.strip.x, fit.strip.y, fit.strip.w, fit.strip.h};
      SDL_SetTextureScaleMode(stripTexture_, mode);
      SDL_RenderCopy(renderer_, stripTexture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
  }

  // The window's pixels cost memory in proportion to its size, and nothing
  // beyond the screen is ever seen: a window larger than the screen (which
  // only the absence of a window manager allows) is asked to shrink. True if
  // it did.
  bool boundWindow() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const PixelSize bounded = boundedWindowSize(PixelSize{w, h}, screenSize_);
    if (bounded == PixelSize{w, h}) return false;
    SDL_SetWindowSize(window_, bounded.w, bounded.h);
    int nowW = 0;
    int nowH = 0;
    SDL_GetWindowSize(window_, &nowW, &nowH);
    // Refused: the picture is drawn at the size there is.
    return nowW != w || nowH != h;
  }

  void recreateTexture() {
    SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPageWidth,
                                 kPageHeight);
    if (!texture_) fail(std::string("the window lost its picture (") + SDL_GetError() + ")");
    upload();
    if (stripTexture_) {
      SDL_DestroyTexture(stripTexture_);
      stripTexture_ = createStripTexture(renderer_);
      if (!stripTexture_) fail(std::string("the window lost its notes (") + SDL_GetError() + ")");
      uploadStrip();
    }
  }

  void updateRefresh() {
    SDL_DisplayMode mode{};
    int rate = 60;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      rate = mode.refresh_rate;
    holdTicks_ = ticks(1000.0 / rate);
  }

  // --- time -------------------------------------------------------------------

  std::uint64_t now() const { return SDL_GetPerformanceCounter(); }
  std::uint64_t ticks(double milliseconds) const {
    return static_cast<std::uint64_t>(milliseconds * frequency_ / 1000.0);
  }
  // Whole milliseconds from t to end, at least 1 so that a wait never spins.
  int millisecondsUntil(std::uint64_t end, std::uint64_t t) const {
    if (end <= t) return 1;
    const double ms = static_cast<double>(end - t) * 1000.0 / frequency_;
    return std::max(1, static_cast<int>(ms + 0.999));
  }

  int idleTimeout() const {
    if (const auto deadline = translator_.deadline()) return millisecondsUntil(*deadline, now());
    return kNoTimeout;
  }

  // --- events -----------------------------------------------------------------

  void waitForEvents(int timeoutMs) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 1) handle(event);
    drainEvents();
  }

  void drainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) handle(event);
    if (gSignal != 0) finish(128 + gSignal);
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        finish(0);
        break;
      case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
      case SDL_KEYDOWN:
        handleKeyDown(event.key);
        break;
      case SDL_KEYUP:
        if (event.key.keysym.sym == hostKeyHeld_) hostKeyHeld_ = SDLK_UNKNOWN;
        break;
      case SDL_TEXTINPUT:
        translator_.text(toUtf32(event.text.text), now());
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (question_ && event.button.button == SDL_BUTTON_LEFT) handleClick(event.button);
        else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) clickStrip(event.button);
        break;
      case SDL_RENDER_DEVICE_RESET:
        recreateTexture();
        render();
        break;
      case SDL_RENDER_TARGETS_RESET:
        render();
        break;
      default:
        // SDL_TEXTEDITING among others: an input method's composition never
        // reaches the lesson.
        break;
    }
  }

  void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        askToLeave();
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        updateRefresh();
        screenSize_ = screenSize();
        SDL_SetWindowMaximumSize(window_, screenSize_.w, screenSize_.h);
        render();
        break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        render();
        break;
      default:
        break;
    }
  }

  void handleKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& keysym = event.keysym;
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    const bool enter = keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER;

    // The window's own keys never reach the lesson; nor do the repeats of a
    // key that answered the leave question and is still held.
    if (event.repeat && keysym.sym == hostKeyHeld_) return translator_.pressForHost(now());
    if ((enter && alt && !ctrl) || keysym.sym == SDLK_F11) {
      keepForHost(keysym);
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (ctrl && !alt && keysym.sym == SDLK_q) {
      keepForHost(keysym);
      if (!event.repeat) askToLeave();
      return;
    }
    if (ctrl && !alt && keysym.sym == SDLK_c) {
      keepForHost(keysym);
      if (!event.repeat) copyText();
      return;
    }
    if (question_) {
      if (isModifierKey(keysym.sym)) return;
      keepForHost(keysym);
      if (const auto input = questionInput(keysym)) {
        if (const auto answer = question_->take(*input)) return answerQuestion(*answer);
        showQuestion();
      }
      return;
    }
    translator_.press(pressedKey(keysym), chordOf(keysym), now());
  }

  void keepForHost(const SDL_Keysym& keysym) {
    translator_.pressForHost(now());
    hostKeyHeld_ = keysym.sym;
  }

  void handleClick(const SDL_MouseButtonEvent& event) {
    const auto choice = choiceUnder(event.x, event.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
      pressedChoice_ = choice;
      return;
    }
    // A click is a press and a release on the same choice.
    if (choice && choice == pressedChoice_) answerQuestion(*choice);
    pressedChoice_.reset();
  }

  // A click on the strip turns its page.
  void clickStrip(const SDL_MouseButtonEvent& event) {
    if (!stripTexture_) return;
    int outputW = 0, outputH = 0;
    const auto point = outputPoint(event.x, event.y, outputW, outputH);
    if (point && layout(outputW, outputH).strip.contains(point->x, point->y) && strip_.turnPage()) {
      uploadStrip();
      render();
    }
  }

  // A point of the window in the renderer's output, which may have another
  // resolution than the window's size in screen coordinates.
  std::optional<PicturePoint> outputPoint(int x, int y, int& outputW, int& outputH) {
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    if (windowW <= 0 || windowH <= 0) return std::nullopt;
    return PicturePoint{static_cast<int>(static_cast<long>(x) * outputW / windowW),
                        static_cast<int>(static_cast<long>(y) * outputH / windowH)};
  }

  // The choice under a point of the window.
  std::optional<LeaveChoice> choiceUnder(int x, int y) {
    int outputW = 0, outputH = 0;
    const auto output = outputPoint(x, y, outputW, outputH);
    if (!output) return std::nullopt;
    const auto point = picturePoint(output->x, output->y, layout(outputW, outputH).picture);
    if (!point) return std::nullopt;
    return leaveChoiceAt(point->x, point->y, *questionTexts_);
  }

  // Hands the held keys to the screen's buffer in the order they were
  // pressed; a full buffer drops the newest keys, as KeyBuffer itself does.
  void deliver(KeyBuffer& keys) {
    for (Key key : translator_.take(now())) keys.push(key);
  }

  // --- the window's own keys --------------------------------------------------

  void toggleFullscreen() {
    if (!fullscreen_) {
      SDL_GetWindowSize(window_, &restoreW_, &restoreH_);
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = true;
    } else {
      if (SDL_SetWindowFullscreen(window_, 0) == 0) {
        fullscreen_ = false;
        SDL_SetWindowSize(window_, restoreW_, restoreH_);
      }
    }
    render();
  }

  void copyText() {
    if (screen_) SDL_SetClipboardText(textLayer(*screen_).c_str());
  }

  // --- the leave question -----------------------------------------------------

  // Asks over the picture, except on the farewell page, where nothing is
  // lost. The lesson stands still until the answer; events, and signals,
  // are served meanwhile as in any wait.
  void askToLeave() {
    if (waitingFor_ == WaitKind::Farewell || leaveWithoutAsking_ || resuming_) finish(0);
    if (question_) return;
    questionTexts_ = leaveTexts_;
    question_.emplace();
    showQuestion();
    while (question_) waitForEvents(kNoTimeout);
    // The picture under the question comes back as it was.
    upload();
    render();
  }

  void showQuestion() {
    std::copy(picture_.begin(), picture_.end(), withQuestion_.begin());
    drawLeaveQuestion(withQuestion_.data(), question_->marked(), *questionTexts_);
    upload();
    render();
  }

  void answerQuestion(LeaveChoice answer) {
    if (resuming_) {
      resumeAnswer_ = answer;
    } else if (answer == LeaveChoice::Leave) {
      finish(0);
    }
    question_.reset();
    pressedChoice_.reset();
  }

  [[noreturn]] void finish(int status) {
    exitStatus_ = status;
    throw SessionEnded{};
  }

  // A failure is status 2, as every failure of the program is.
  [[noreturn]] void fail(std::string why) {
    exitStatus_ = 2;
    throw SessionEnded{std::move(why)};
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture*& texture_;  // the session's, which a device reset replaces
  SDL_Texture*& stripTexture_;
  const Screen* screen_ = nullptr;
  const LessonState* state_ = nullptr;
  NoteStrip strip_;
  double frequency_;
  KeyTranslator translator_;
  std::vector<std::uint8_t> colors_;
  std::vector<std::uint32_t> picture_;
  std::vector<std::uint32_t> withQuestion_;
  std::optional<LeaveQuestion> question_;
  const QuestionTexts* leaveTexts_ = &kLeaveQuestion;
  const QuestionTexts* questionTexts_ = &kLeaveQuestion;  // the one open
  bool resuming_ = false;
  LeaveChoice resumeAnswer_ = LeaveChoice::Leave;
  bool leaveWithoutAsking_ = false;
  std::optional<LeaveChoice> pressedChoice_;
  std::optional<WaitKind> waitingFor_;
  SDL_Keycode hostKeyHeld_ = SDLK_UNKNOWN;
  std::uint64_t holdTicks_ = 0;
  std::uint64_t lastShownAt_ = 0;
  // When the pause under way ends, on the lesson's own time.
  std::uint64_t deadline_ = 0;
  std::uint64_t shownVersion_ = 0;
  bool shown_ = false;
  int restoreW_;
  int restoreH_;
  bool fullscreen_;
  PixelSize screenSize_;
  int exitStatus_ = 0;
};

}  // namespace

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

std::string desktopHelp() {
  return "Keys of the window:\n"
         "  Alt+Enter, F11   full screen on or off\n"
         "  Ctrl+C           copy the text on the screen to the clipboard\n"
         "  Ctrl+Q           end the lesson (asks first, except on the farewell page);\n"
         "                   closing the window does the same. In the question Left,\n"
         "                   Right or Tab choose and Return answers; Y leaves, N or\n"
         "                   Escape goes on\n"
         "  a click          on the notes of today's facts below the screen (--notes):\n"
         "                   their next page, where they take more than one\n"
         "Every other key goes to the lesson: digits, letters, space, minus, point and\n"
         "comma as typed (also from the keypad), Return or keypad Enter, Backspace;\n"
         "keys that yield no character (arrows, function keys, Escape, and any key\n"
         "held with Ctrl or the Windows key) step the waits for any key.\n";
}

}  // namespace morvalix

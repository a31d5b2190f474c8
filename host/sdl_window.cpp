// The desktop window: the lesson's picture in an SDL2 window, and the
// pupil's key presses into the screen's key buffer.
//
// One thread, as everywhere in the program: the window is served only from
// inside the Host calls the lesson makes. While the lesson waits for a key
// the program sleeps in SDL_WaitEventTimeout; while it draws, events are
// gathered at the pictures it shows; while it pauses, events are gathered
// as they arrive. Keys gathered outside a key wait are held here and handed
// to the screen's buffer at its next pumpKeys or awaitKey.

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "display/host.h"
#include "display/screen.h"
#include "display/text.h"
#include "host/desktop.h"
#include "lesson/diagram_session.h"
#include "lesson/driver.h"
#include "lesson/lesson_state.h"

namespace morvalix {
namespace {

constexpr const char* kWindowTitle = "エイズと免疫 — MORVALIX";
constexpr const char* kLeaveQuestion = "レッスンを終了しますか？ ここまでの成績は残りません。";
constexpr const char* kLeaveButton = "終了する";
constexpr const char* kStayButton = "続ける";

// One count of the original's empty pause loop. The lesson pauses 20, 30,
// 100 and 800 counts: a flash of the B cell's signal is then 30 ms on, the
// T cell's command 100 ms, and the pause between "no antibodies" and "no
// command" most of a second.
constexpr double kMillisecondsPerCount = 1.0;

// How long a key that may yield a character waits for its text before it is
// taken as a key without one. Without an input method the text follows the
// key press at once; this only matters for keys that yield nothing (a
// keypad digit with Num Lock off, Ctrl with a letter).
constexpr double kTextGraceMilliseconds = 50.0;

// While the lesson waits for a key, the program wakes this often at the
// latest to notice SIGINT and SIGTERM.
constexpr int kIdleWakeMilliseconds = 250;

// Room left for the window's frame and title bar when the scale is chosen:
// a window a few pixels too large for the desktop would be cut down by the
// window manager and show its picture at the next smaller factor.
constexpr int kFrameAllowanceX = 16;
constexpr int kFrameAllowanceY = 40;

// A held entry of keys not yet handed to the screen, in the order pressed.
// An unresolved entry is a key press still waiting for its text.
struct HeldKeys {
  std::u32string keys;
  bool resolved = false;
  std::uint64_t pressedAt = 0;
};
constexpr std::size_t kMaxHeldEntries = KeyBuffer::kCapacity;

volatile std::sig_atomic_t gSignal = 0;

extern "C" void onTerminatingSignal(int signal) { gSignal = signal; }

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal cuts the idle wait short
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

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

// The picture's place in an output of w x h pixels: the largest whole factor
// that fits, centred; below the picture's own size, the largest size of its
// shape that fits.
SDL_Rect pictureRect(int w, int h) {
  const int factor = std::min(w / kPageWidth, h / kPageHeight);
  int pw = kPageWidth * factor;
  int ph = kPageHeight * factor;
  if (factor < 1) {
    if (static_cast<long>(w) * kPageHeight <= static_cast<long>(h) * kPageWidth) {
      pw = w;
      ph = w * kPageHeight / kPageWidth;
    } else {
      ph = h;
      pw = h * kPageWidth / kPageHeight;
    }
  }
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

int chooseScale(int requested) {
  if (requested > 0) return requested;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int factor =
      std::min((usable.w - kFrameAllowanceX) / kPageWidth, (usable.h - kFrameAllowanceY) / kPageHeight);
  return std::max(1, factor);
}

bool haveDisplay() {
  // A chosen video driver is trusted; otherwise SDL would go looking for a
  // console display, which is not what a pupil's desktop wants.
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

void reportNoWindow(const char* why) {
  std::fprintf(stderr, "morvalix: cannot open a window (%s); run without one with --replay KEYS\n", why);
}

// SDL's resources for one run, released in the right order however the run
// ends.
struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~SdlSession() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

class SdlHost final : public Host {
 public:
  SdlHost(SdlSession& sdl, bool fullscreen, int windowW, int windowH)
      : window_(sdl.window),
        renderer_(sdl.renderer),
        texture_(sdl.texture),
        rgb_(kPictureBytes),
        restoreW_(windowW),
        restoreH_(windowH),
        fullscreen_(fullscreen) {
    frequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
    updateRefresh();
  }

  void attach(const Screen& screen) { screen_ = &screen; }
  int exitStatus() const { return exitStatus_; }

  void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind) override {
    screen_ = &screen;
    show(screen);
    for (;;) {
      drainEvents();
      deliver(keys);
      if (!keys.empty()) return;
      waitForEvents(idleTimeout());
    }
  }

  void pumpKeys(KeyBuffer& keys) override {
    drainEvents();
    deliver(keys);
  }

  void pause(const Screen& screen, int counts) override {
    screen_ = &screen;
    show(screen);
    const std::uint64_t end = now() + ticks(counts * kMillisecondsPerCount);
    for (std::uint64_t t = now(); t < end; t = now()) waitForEvents(millisecondsUntil(end, t));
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

  // Brings the window up to date with the model. The picture shown before
  // stays at least one display refresh, so that every step of an animation
  // (each flash of a signal, on and off) reaches the pupil's eyes.
  void show(const Screen& screen) {
    if (shown_ && screen.version() == shownVersion_) return;
    for (std::uint64_t t = now(); shown_ && t < lastShownAt_ + holdTicks_; t = now())
      waitForEvents(millisecondsUntil(lastShownAt_ + holdTicks_, t));
    compose(screen, rgb_.data());
    upload();
    shown_ = true;
    shownVersion_ = screen.version();
    render();
    lastShownAt_ = now();
  }

  void upload() {
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture_ || SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    const std::uint8_t* src = rgb_.data();
    for (int y = 0; y < kPageHeight; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < kPageWidth; ++x, src += 3)
        row[x] = (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
    }
    SDL_UnlockTexture(texture_);
  }

  // Shows the last composed picture again: after an expose, a resize, a
  // change of full screen.
  void render() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (shown_ && texture_) {
      const SDL_Rect dst = pictureRect(w, h);
      // Whole factors keep every pixel square and sharp; only a window
      // smaller than the picture itself gets a smoothed, readable reduction.
      SDL_SetTextureScaleMode(texture_, dst.w < kPageWidth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
  }

  void recreateTexture() {
    SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPageWidth,
                                 kPageHeight);
    if (!texture_) {
      std::fprintf(stderr, "morvalix: the window lost its picture (%s)\n", SDL_GetError());
      finish(1);
    }
    if (shown_) upload();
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
    for (const HeldKeys& held : held_) {
      if (held.resolved) continue;
      return std::min(kIdleWakeMilliseconds, millisecondsUntil(held.pressedAt + ticks(kTextGraceMilliseconds), now()));
    }
    return kIdleWakeMilliseconds;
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
      case SDL_TEXTINPUT:
        handleText(event.text.text);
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

    // The window's own keys never reach the lesson.
    if ((enter && alt && !ctrl) || keysym.sym == SDLK_F11) {
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (ctrl && !alt && keysym.sym == SDLK_q) {
      if (!event.repeat) askToLeave();
      return;
    }
    if (ctrl && !alt && keysym.sym == SDLK_c) {
      if (!event.repeat) copyText();
      return;
    }

    if (isModifierKey(keysym.sym)) return;
    if (enter) return hold(kReturnKey);
    if (keysym.sym == SDLK_BACKSPACE || keysym.sym == SDLK_KP_BACKSPACE) return hold(kBackspaceKey);
    if (!mayYieldText(keysym)) return hold(kNonCharacterKey);
    // Its text input follows, and it is the text that counts.
    if (held_.size() < kMaxHeldEntries) held_.push_back(HeldKeys{{}, false, now()});
  }

  void handleText(const char* utf8) {
    std::u32string text = toUtf32(utf8);
    if (text.empty()) return;
    for (HeldKeys& held : held_) {
      if (held.resolved) continue;
      held.keys = std::move(text);
      held.resolved = true;
      return;
    }
    // Text with no key press waiting for it: an input method's commit.
    if (held_.size() < kMaxHeldEntries) held_.push_back(HeldKeys{std::move(text), true, now()});
  }

  void hold(Key key) {
    if (held_.size() < kMaxHeldEntries) held_.push_back(HeldKeys{std::u32string(1, key), true, now()});
  }

  // Hands the held keys to the screen's buffer in the order they were
  // pressed. A press whose text has not come within the grace time was a key
  // without a character.
  void deliver(KeyBuffer& keys) {
    const std::uint64_t t = now();
    const std::uint64_t grace = ticks(kTextGraceMilliseconds);
    while (!held_.empty()) {
      HeldKeys& front = held_.front();
      if (!front.resolved) {
        if (t < front.pressedAt + grace) break;
        front.keys = std::u32string(1, kNonCharacterKey);
        front.resolved = true;
      }
      // A full buffer drops the newest keys, as KeyBuffer itself does.
      for (Key key : front.keys) keys.push(key);
      held_.pop_front();
    }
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

  // The farewell page is the lesson's last wait: nothing is lost by closing.
  bool atFarewell() const { return screen_ && textRow(*screen_, 20).find("おわり") != std::string::npos; }

  void askToLeave() {
    if (atFarewell()) finish(0);
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 1, kLeaveButton},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, kStayButton},
    };
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, window_, kWindowTitle, kLeaveQuestion,
        SDL_arraysize(buttons), buttons, nullptr};
    int chosen = 0;
    // A desktop that cannot ask is not allowed to keep the pupil in.
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen == 1) finish(0);
    render();
  }

  [[noreturn]] void finish(int status) {
    exitStatus_ = status;
    throw SessionEnded{};
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture*& texture_;  // the session's, which a device reset replaces
  const Screen* screen_ = nullptr;
  std::vector<std::uint8_t> rgb_;
  std::deque<HeldKeys> held_;
  double frequency_ = 1.0;
  std::uint64_t holdTicks_ = 0;
  std::uint64_t lastShownAt_ = 0;
  std::uint64_t shownVersion_ = 0;
  bool shown_ = false;
  int restoreW_;
  int restoreH_;
  bool fullscreen_;
  int exitStatus_ = 0;
};

}  // namespace

int runDesktop(const DesktopOptions& options) {
  if (!haveDisplay()) {
    reportNoWindow("no display");
    return 2;
  }
  installSignalHandlers();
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
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    reportNoWindow(SDL_GetError());
    SDL_Quit();
    return 2;
  }

  SdlSession sdl;
  const int scale = chooseScale(options.scale);
  const int windowW = kPageWidth * scale;
  const int windowH = kPageHeight * scale;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl.window =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW, windowH, flags);
  if (!sdl.window) {
    reportNoWindow(SDL_GetError());
    return 2;
  }
  SDL_SetWindowMinimumSize(sdl.window, kPageWidth / 2, kPageHeight / 2);
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (sdl.renderer)
    sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPageWidth,
                                    kPageHeight);
  if (!sdl.texture) {
    reportNoWindow(SDL_GetError());
    return 2;
  }
  SDL_StartTextInput();

  SdlHost host(sdl, options.fullscreen, windowW, windowH);
  Screen screen(host);
  host.attach(screen);
  LessonState state;
  LessonDiagrams diagrams;
  Lesson lesson{screen, state, lessonFrameScript(), diagrams};
  try {
    if (options.diagram) {
      runDiagramSession(screen, diagrams, *options.diagram);
    } else {
      runLesson(lesson);
    }
  } catch (const SessionEnded&) {
    return host.exitStatus();
  }
  return 0;
}

std::string desktopHelp() {
  return "Keys of the window:\n"
         "  Alt+Enter, F11   full screen on or off\n"
         "  Ctrl+C           copy the text on the screen to the clipboard\n"
         "  Ctrl+Q           end the lesson (asks first, except on the farewell page);\n"
         "                   closing the window does the same\n"
         "Every other key goes to the lesson: digits, letters, space, minus, point and\n"
         "comma as typed (also from the keypad), Return or keypad Enter, Backspace;\n"
         "keys that yield no character (arrows, function keys, Escape) step the waits\n"
         "for any key.\n";
}

}  // namespace morvalix

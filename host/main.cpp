// The program's entry: the desktop window by default, or the headless
// replay.

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/handout.h"
#include "host/replay.h"
#include "lesson/diagram_session.h"
#ifdef MORVALIX_WINDOW
#include "host/desktop.h"
#endif

namespace {

// The diagram names here are repeated in the error for --diagram in main, so a new name has to be
// added in both places.
constexpr std::string_view kUsage =
    "使い方 / usage:\n"
    "  morvalix [--scale N] [--fullscreen]\n"
    "      the lesson \"エイズと免疫\" in a window\n"
    "  morvalix --replay KEYS [--transcript FILE] [--shots DIR]\n"
    "      the lesson without a window, pressing the keys of KEYS (a UTF-8 file, or - for\n"
    "      standard input: every character is one key, a line break is Return, U+0008 is\n"
    "      Backspace); writes one JSON line per wait to FILE (default: standard output) and,\n"
    "      with --shots, the picture at every wait as DIR/NNNNNN.png\n"
    "  morvalix --diagram NAME [--scale N] [--fullscreen]\n"
    "      one diagram alone in the window, exactly as the lesson plays it (any key steps it,\n"
    "      as in the lesson); the window closes after its last \"Y\". NAME is one of:\n"
    "      white-blood-cells, immune-response, hiv, progression\n"
    "      (with --replay KEYS: that diagram without a window, its transcript and pictures)\n"
    "  morvalix --handout DIR\n"
    "      writes the teacher's handout to DIR (created if missing): DIR/index.html with\n"
    "      every screen of the lesson, DIR/diagrams/NAME.gif for each diagram, and the notes\n"
    "      on the lesson's content; an earlier handout in DIR is replaced, any other\n"
    "      non-empty DIR is refused\n"
    "  morvalix --help | --version\n"
    "\n"
    "options:\n"
    "  --scale N       show each pixel as N x N pixels (default: the largest that fits)\n"
    "  --fullscreen    start in full screen\n"
    "  --replay KEYS   run without a window (see above)\n"
    "  --transcript FILE, --shots DIR   outputs of --replay\n"
    "  --diagram NAME  one diagram instead of the lesson (see above)\n"
    "  --handout DIR   write the teacher's handout (see above)\n"
    "  --help          this text\n"
    "  --version       the program's version\n";

// Gives back exit status 2 so that main can return the call directly. The message goes to standard
// error and stays out of a transcript on standard output.
int usageError(const std::string& message) {
  std::cerr << "morvalix: " << message << " (morvalix --help lists the options)\n";
  return 2;
}

}  // namespace

// Reads the whole command line into locals first, then picks one mode: handout before replay,
// replay before the window. Only --help, --version and a malformed option end the run inside the
// loop, so whichever of these comes first decides the outcome.
int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  morvalix::ReplayOptions replay;
  bool replaying = false;
  // 0 means that no --scale was given; the option itself accepts only 1 to 16.
  int scale = 0;
  bool fullscreen = false;
  bool windowOption = false;
  std::optional<morvalix::DiagramId> diagram;
  std::string handoutDir;
  bool handout = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it again as an option. A missing or empty one fails and leaves both i and the target
    // unchanged. Leading dashes are not checked: "--shots --scale" names a folder called
    // "--scale".
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      into = std::string(args[++i]);
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
#ifdef MORVALIX_WINDOW
      std::cout << '\n' << morvalix::desktopHelp();
#endif
      return 0;
    }
    if (arg == "--version") {
      std::cout << "morvalix " MORVALIX_VERSION " (MORVALIX Ver1.3)\n";
      return 0;
    }
    if (arg == "--replay") {
      if (!value(replay.keysPath)) return usageError("--replay needs a keys file or -");
      replaying = true;
    } else if (arg == "--transcript") {
      if (!value(replay.transcriptPath)) return usageError("--transcript needs a file name");
    } else if (arg == "--shots") {
      if (!value(replay.shotsDir)) return usageError("--shots needs a folder");
    } else if (arg == "--diagram") {
      std::string name;
      // The lookup runs only once a name was read, and its result is stored and tested in one go,
      // so an unknown name ends here.
      if (!value(name) || !(diagram = morvalix::diagramByName(name))) {
        return usageError("--diagram needs one of white-blood-cells, immune-response, hiv, progression");
      }
    } else if (arg == "--handout") {
      if (!value(handoutDir)) return usageError("--handout needs a folder");
      handout = true;
    } else if (arg == "--scale") {
      std::string text;
      if (!value(text)) return usageError("--scale needs a whole number from 1 to 16");
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so "4x" leaves end at the x and is
      // refused. A number too large for long comes back as the largest long and fails the upper
      // limit.
      if (*end != '\0' || n < 1 || n > 16) return usageError("--scale needs a whole number from 1 to 16");
      scale = static_cast<int>(n);
      windowOption = true;
    } else if (arg == "--fullscreen") {
      fullscreen = true;
      windowOption = true;
    } else {
      return usageError("unknown option " + std::string(arg));
    }
  }

  if (handout) {
    // Checked after the loop so that the order of options does not matter: --handout is refused
    // with --shots whether it comes before or after it.
    if (replaying || diagram || windowOption || !replay.transcriptPath.empty() || !replay.shotsDir.empty()) {
      return usageError("--handout takes no other option");
    }
    return morvalix::runHandout(handoutDir);
  }
  // Set before the replay branch because --diagram is valid both with --replay and in the window.
  replay.diagram = diagram;
  if (replaying) {
    if (windowOption) return usageError("--scale and --fullscreen are options of the window, not of --replay");
    return morvalix::runReplay(replay);
  }
  // Only the window mode is left at this point, and DesktopOptions is given neither path, so they
  // are refused instead of being silently ignored.
  if (!replay.transcriptPath.empty() || !replay.shotsDir.empty()) {
    return usageError("--transcript and --shots belong to --replay");
  }
#ifdef MORVALIX_WINDOW
  morvalix::DesktopOptions options;
  options.scale = scale;
  options.fullscreen = fullscreen;
  options.diagram = diagram;
  return morvalix::runDesktop(options);
#else
  (void)scale;
  (void)fullscreen;
  // A build without the window still parses and checks the window's options, then ends with the
  // same status as a usage error.
  std::cerr << "morvalix: this build has no window; run the lesson with --replay KEYS\n";
  return 2;
#endif
}

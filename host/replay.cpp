/*
 * Runs a lesson or a single diagram without a window, feeding it a prepared list of keys and
 * writing one JSON line per wait, with a PNG of the screen if wanted. runReplay reads and decodes
 * the keys, then starts replayLesson or replayDiagram. Each wait comes back through
 * ReplayHost::awaitKey, which calls the observer before it hands over the next key. SessionEnded
 * marks the ordinary end when keys run out, while OutputFailure passes through the replay
 * functions to runReplay, which discards the unfinished transcript file.
 */
#include "host/replay.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "display/text.h"
#include "host/png_writer.h"
#include "lesson/diagram_session.h"
#include "lesson/driver.h"

namespace morvalix {

// CR, LF and CR LF each give one Return, so "A\r\nB\n" becomes four keys: A, Return, B, Return.
// The newline that ends a key file therefore counts as a key press. Text that does not decode is
// refused whole.
std::optional<std::vector<Key>> parseKeys(std::string_view text) {
  auto decoded = decodeUtf8(text);
  if (!decoded) return std::nullopt;
  std::vector<Key> keys;
  keys.reserve(decoded->size());
  for (std::size_t i = 0; i < decoded->size(); ++i) {
    const char32_t ch = (*decoded)[i];
    if (ch == U'\r') {
      keys.push_back(kReturnKey);
      if (i + 1 < decoded->size() && (*decoded)[i + 1] == U'\n') ++i;  // CR LF is one Return
    } else if (ch == U'\n') {
      keys.push_back(kReturnKey);
    } else {
      keys.push_back(ch);
    }
  }
  return keys;
}

ReplayHost::ReplayHost(std::vector<Key> keys, const LessonState& state, WaitObserver observer)
    : keys_(std::move(keys)), state_(state), observer_(std::move(observer)) {}

// A wait that finds no key left is still counted and observed before the throw, so the transcript
// includes the screen at which the keys ran out. Each other call hands over exactly one key.
void ReplayHost::awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) {
  ++waits_;
  if (observer_) observer_(screen, state_, kind, waits_);
  if (next_ == keys_.size()) throw SessionEnded{};
  keys.push(keys_[next_++]);
}

// Only SessionEnded is caught, and the wait count is read after either ending. Anything else the
// observer throws goes on to the caller.
ReplayOutcome replayLesson(std::vector<Key> keys, const WaitObserver& observer) {
  ReplayOutcome outcome;
  ReplayHost host(std::move(keys), outcome.state, observer);
  Screen screen(host);
  LessonDiagrams diagrams;
  Lesson lesson{screen, outcome.state, lessonFrameScript(), diagrams};
  try {
    runLesson(lesson);
    outcome.finished = true;
  } catch (const SessionEnded&) {
    outcome.finished = false;
  }
  outcome.waits = host.waits();
  return outcome;
}

// The diagram session is not given outcome.state, so the frame and score in its records keep their
// initial values.
ReplayOutcome replayDiagram(DiagramId diagram, std::vector<Key> keys, const WaitObserver& observer) {
  ReplayOutcome outcome;
  ReplayHost host(std::move(keys), outcome.state, observer);
  Screen screen(host);
  LessonDiagrams diagrams;
  try {
    runDiagramSession(screen, diagrams, diagram);
    outcome.finished = true;
  } catch (const SessionEnded&) {
    outcome.finished = false;
  }
  outcome.waits = host.waits();
  return outcome;
}

namespace {

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xE3 would be -29 and be taken for a control
    // character without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string_view kindName(WaitKind kind) {
  switch (kind) {
    case WaitKind::Key:
      return "key";
    case WaitKind::Line:
      return "line";
    case WaitKind::Y:
      return "Y";
  }
  return "key";
}

}  // namespace

// Entry n of "rows" and entry n of "colors" describe the same screen row. Rows are numbered from 1
// on the screen, so array index 0 holds row 1.
std::string waitRecord(const Screen& screen, const LessonState& state, WaitKind kind, int wait) {
  std::string out = "{\"wait\": " + std::to_string(wait) + ", \"kind\": ";
  appendJsonString(out, kindName(kind));
  out += ", \"frame\": " + std::to_string(state.currentFrame) + ", \"score\": " + std::to_string(state.score);
  out += ", \"rows\": [";
  for (int row = 1; row <= kTextRows; ++row) {
    if (row > 1) out += ", ";
    appendJsonString(out, textRow(screen, row));
  }
  out += "], \"colors\": [";
  for (int row = 1; row <= kTextRows; ++row) {
    if (row > 1) out += ", ";
    appendJsonString(out, colorRow(screen, row));
  }
  out += "]}";
  return out;
}

// Frames with a count of zero are left out: frame 2 shown once and frame 5 three times give {"2":
// 1, "5": 3}. The frame number is used directly as the index, and slot 0 is not reported.
std::string endRecord(const ReplayOutcome& outcome) {
  std::string out = "{\"end\": ";
  appendJsonString(out, outcome.finished ? "finished" : "out-of-keys");
  out += ", \"waits\": " + std::to_string(outcome.waits) + ", \"score\": " + std::to_string(outcome.state.score);
  out += ", \"presentations\": {";
  bool first = true;
  for (int number = 1; number <= kMaxFrameNumber; ++number) {
    const int count = outcome.state.presentationCount[static_cast<std::size_t>(number)];
    if (count == 0) continue;
    if (!first) out += ", ";
    first = false;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of
    // string additions that starts with a literal.
    out += '"';
    out += std::to_string(number);
    out += "\": ";
    out += std::to_string(count);
  }
  out += "}}";
  return out;
}

namespace {

// Raised inside a wait when an output cannot be written; it ends the run.
struct OutputFailure {
  std::string message;
};

// Returns the exit status for a failed run, so that runReplay can report and leave in one
// statement.
int fail(const std::string& message) {
  std::cerr << "morvalix: " << message << '\n';
  return 2;
}

// The path "-" means standard input, read to its end. Empty input is no error and gives an empty
// text. After a false return, text may hold part of the file and must not be used.
bool readAll(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    if (std::cin.bad()) {
      error = "cannot read the keys from standard input";
      return false;
    }
    text = buffer.str();
    return true;
  }
  struct stat info {};
  // Opening a directory for reading can succeed on Linux and fail only at the first read, so it is
  // ruled out beforehand. A failed stat is left for the open below to report.
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "cannot read keys from " + path + ": it is a directory";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read keys from " + path + ": " + std::strerror(errno);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = "cannot read keys from " + path;
    return false;
  }
  return true;
}

// Creates only the last folder of the path, so its parent must exist. An existing folder is
// accepted with its contents, and pictures there with the same numbers are replaced.
bool prepareShotsDir(const std::string& dir, std::string& error) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    if (::mkdir(dir.c_str(), 0777) != 0) {
      error = "cannot create the pictures folder " + dir + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = dir + " is not a folder";
    return false;
  }
  return true;
}

}  // namespace

// Returns 0 when the lesson finishes and also when the keys run out; only the end record tells the
// two apart. Bad keys or an unusable pictures folder are reported before any transcript is opened.
int runReplay(const ReplayOptions& options) {
  std::string text;
  std::string error;
  if (!readAll(options.keysPath, text, error)) return fail(error);
  auto keys = parseKeys(text);
  if (!keys) return fail("the keys in " + (options.keysPath == "-" ? std::string("standard input") : options.keysPath) +
                         " are not UTF-8 text");
  if (!options.shotsDir.empty() && !prepareShotsDir(options.shotsDir, error)) return fail(error);

  // A transcript file is written under a temporary name and renamed into
  // place only when complete.
  const std::string temporary = options.transcriptPath.empty() ? "" : options.transcriptPath + ".part";
  std::ofstream file;
  if (!temporary.empty()) {
    file.open(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return fail("cannot write the transcript " + options.transcriptPath + ": " + std::strerror(errno));
  }
  std::ostream& out = temporary.empty() ? std::cout : file;
  // Lines already sent to standard output cannot be taken back, so this acts only on a transcript
  // file.
  auto discard = [&] {
    if (!temporary.empty()) {
      file.close();
      std::remove(temporary.c_str());
    }
  };

  // One buffer serves every wait; compose refills it before each picture is written.
  std::vector<std::uint8_t> picture(kPictureBytes);
  auto observer = [&](const Screen& screen, const LessonState& state, WaitKind kind, int wait) {
    out << waitRecord(screen, state, kind, wait) << '\n';
    if (!out) throw OutputFailure{"cannot write the transcript"};
    if (!options.shotsDir.empty()) {
      // Wait 7 gives "/000007.png". The largest int has ten digits and needs 15 characters and the
      // terminator, which just fits.
      char name[16];
      std::snprintf(name, sizeof name, "/%06d.png", wait);
      compose(screen, picture.data());
      std::string pngError;
      if (!writePng(options.shotsDir + name, picture.data(), kPageWidth, kPageHeight, pngError)) {
        throw OutputFailure{pngError};
      }
    }
  };

  ReplayOutcome outcome;
  try {
    outcome = options.diagram ? replayDiagram(*options.diagram, std::move(*keys), observer)
                              : replayLesson(std::move(*keys), observer);
  } catch (const OutputFailure& failure) {
    discard();
    return fail(failure.message);
  }
  out << endRecord(outcome) << '\n';
  // Records may still sit in the stream's buffer, so a full disk may show only at this flush.
  out.flush();
  if (!out) {
    discard();
    return fail("cannot write the transcript");
  }
  if (!temporary.empty()) {
    // Closing comes before the rename so that a failed last write is noticed while the previous
    // transcript is still in place.
    file.close();
    if (!file || std::rename(temporary.c_str(), options.transcriptPath.c_str()) != 0) {
      discard();
      return fail("cannot write the transcript " + options.transcriptPath + ": " + std::strerror(errno));
    }
  }
  return 0;
}

}  // namespace morvalix

#include "replay/replay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "display/text.h"
#include "io/output_file.h"
#include "io/png_writer.h"
#include "lesson/diagram_session.h"
#include "lesson/driver.h"

namespace morvalix {

std::optional<std::vector<Key>> parseKeys(std::string_view text) {
  auto decoded = decodeUtf8(text);
  if (!decoded) return std::nullopt;
  std::vector<Key> keys;
  keys.reserve(decoded->size());
  // A byte order mark that an editor put at the start is no key press.
  const std::size_t first = !decoded->empty() && decoded->front() == U'\uFEFF' ? 1 : 0;
  for (std::size_t i = first; i < decoded->size(); ++i) {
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

void ReplayHost::awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) {
  ++waits_;
  if (observer_) observer_(screen, state_, kind, waits_);
  if (next_ == keys_.size()) throw SessionEnded{};
  keys.push(keys_[next_++]);
}

namespace {

// Plays `session(screen, state, diagrams)` on the replay's host until it ends
// or the keys run out.
template <typename Session>
ReplayOutcome replay(std::vector<Key> keys, const WaitObserver& observer, Session session) {
  ReplayOutcome outcome;
  ReplayHost host(std::move(keys), outcome.state, observer);
  Screen screen(host);
  LessonDiagrams diagrams;
  try {
    session(screen, outcome.state, diagrams);
    outcome.finished = true;
  } catch (const SessionEnded& ended) {
    outcome.finished = false;
    outcome.failure = ended.failure;
  }
  outcome.waits = host.waits();
  return outcome;
}

}  // namespace

ReplayOutcome replayLesson(std::vector<Key> keys, const WaitObserver& observer) {
  return replay(std::move(keys), observer, [](Screen& screen, LessonState& state, LessonDiagrams& diagrams) {
    Lesson lesson{screen, state, lessonFrameScript(), diagrams};
    runLesson(lesson);
  });
}

ReplayOutcome replayDiagram(DiagramId diagram, std::vector<Key> keys, const WaitObserver& observer) {
  return replay(std::move(keys), observer, [diagram](Screen& screen, LessonState&, LessonDiagrams& diagrams) {
    runDiagramSession(screen, diagrams, diagram);
  });
}

namespace {

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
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

}  // namespace

std::string_view waitKindName(WaitKind kind) {
  switch (kind) {
    case WaitKind::SingleKey:
    // The farewell's wait is written as the single-key wait it is, so that
    // the transcript's format, and every file written in it, stays as it was.
    case WaitKind::Farewell:
      return "key";
    case WaitKind::Line:
      return "line";
    case WaitKind::Y:
      return "Y";
  }
  return "key";
}

std::string waitRecord(const Screen& screen, const LessonState& state, WaitKind kind, int wait) {
  std::string out = "{\"wait\": " + std::to_string(wait) + ", \"kind\": ";
  appendJsonString(out, waitKindName(kind));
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

int fail(const std::string& message) {
  std::cerr << "morvalix: " << message << '\n';
  return 2;
}

std::string keysName(const std::string& path) { return path == "-" ? "standard input" : path; }

// Reads KEYS through one small buffer, so that memory stays near the limit
// whatever the source: a file, a pipe that never ends, a device.
bool readKeysText(const std::string& path, std::string& text, std::string& error) {
  auto failed = [&](const std::string& reason) {
    error = "cannot read the keys from ";
    error += keysName(path);
    error += ": ";
    error += reason;
    return false;
  };
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed(std::strerror(errno));
  struct Closer {
    int fd;
    bool owned;
    ~Closer() {
      if (owned) ::close(fd);
    }
  } closer{fd, !standardInput};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return failed("it is a folder");
  if (S_ISREG(info.st_mode) && info.st_size >= 0) {
    text.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), kKeysLimit) + 1);
  }
  char buffer[64 * 1024];
  while (text.size() <= kKeysLimit) {
    const std::size_t room = std::min(sizeof buffer, kKeysLimit + 1 - text.size());
    const ssize_t got = ::read(fd, buffer, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(std::strerror(errno));
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  error = "the keys in ";
  error += keysName(path);
  error += " are longer than the limit of 4 MiB (" + std::to_string(kKeysLimit) + " bytes)";
  return false;
}

// A name this program gives a picture: six or more digits and ".png".
bool isPictureName(std::string_view name) {
  const std::string_view suffix = ".png";
  if (name.size() < 6 + suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return false;
  const std::string_view digits = name.substr(0, name.size() - suffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pictures folder holds this run's pictures only: it is made if it is
// missing, and the pictures of an earlier run, which may have had more
// waits, are removed. Nothing else in it is touched.
bool preparePicturesFolder(const std::string& dir, std::string& error) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    if (errno == ENOENT && ::mkdir(dir.c_str(), 0777) == 0) return true;
    error = "cannot make the pictures folder " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = dir + " is not a folder";
    return false;
  }
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) {
    error = "cannot read the pictures folder " + dir + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> pictures;
  bool ok = true;
  while (const dirent* entry = ::readdir(folder)) {
    if (!isPictureName(entry->d_name)) continue;
    struct stat picture {};
    if (::fstatat(::dirfd(folder), entry->d_name, &picture, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(picture.st_mode)) {
      // Refused before anything is removed: the run could not write there.
      error = dir + "/" + entry->d_name + " is a folder, where a picture is to go";
      ok = false;
      break;
    }
    pictures.emplace_back(entry->d_name);
  }
  // unlinkat never follows a link: a link named like a picture goes, what it
  // points to stays.
  for (std::size_t i = 0; ok && i < pictures.size(); ++i) {
    if (::unlinkat(::dirfd(folder), pictures[i].c_str(), 0) != 0 && errno != ENOENT) {
      error = "cannot remove the earlier picture " + dir + "/" + pictures[i] + ": " + std::strerror(errno);
      ok = false;
    }
  }
  ::closedir(folder);
  return ok;
}

}  // namespace

int runReplay(const ReplayOptions& options) {
  std::string error;
  std::vector<Key> keys;
  {
    std::string text;
    if (!readKeysText(options.keysPath, text, error)) return fail(error);
    auto parsed = parseKeys(text);
    if (!parsed) return fail("the keys in " + keysName(options.keysPath) + " are not UTF-8 text");
    keys = std::move(*parsed);
  }

  // Every output is opened before the lesson starts, so that a name that
  // cannot be written fails at once rather than after the whole lesson.
  OutputFile transcript;
  const std::string transcriptPath = options.transcriptPath.empty() ? "-" : options.transcriptPath;
  if (!transcript.open(transcriptPath, OutputFile::Existing::WriteInto, error)) return fail(error);
  if (!options.shotsDir.empty() && !preparePicturesFolder(options.shotsDir, error)) return fail(error);

  // The pictures are encoded and written beside the run; the replay ends
  // only when they all are.
  std::optional<PngWriterPool> pictures;
  if (!options.shotsDir.empty()) pictures.emplace();
  auto observer = [&](const Screen& screen, const LessonState& state, WaitKind kind, int wait) {
    std::string failure;
    if (!transcript.write(waitRecord(screen, state, kind, wait) + '\n', failure)) throw SessionEnded{failure};
    if (pictures) {
      char name[24];
      std::snprintf(name, sizeof name, "/%06d.png", wait);
      auto picture = pictures->buffer(kPicturePixels);
      composeColors(screen, picture.data());
      if (!pictures->write(options.shotsDir + name, std::move(picture), kPageWidth, kPageHeight, failure)) {
        throw SessionEnded{failure};
      }
    }
  };

  const ReplayOutcome outcome = options.diagram ? replayDiagram(*options.diagram, std::move(keys), observer)
                                                : replayLesson(std::move(keys), observer);
  if (!outcome.failure.empty()) return fail(outcome.failure);
  if (pictures && !pictures->finish(error)) return fail(error);
  if (!transcript.write(endRecord(outcome) + '\n', error) || !transcript.commit(error)) return fail(error);
  return 0;
}

}  // namespace morvalix

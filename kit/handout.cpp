#include "kit/handout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include "diagrams/diagrams.h"
#include "io/color_picture.h"
#include "kit/diagram_animation.h"
#include "kit/handout_page.h"
#include "kit/print_picture.h"
#include "io/output_file.h"
#include "lesson/diagram_session.h"
#include "lesson/driver.h"

namespace morvalix {

namespace fs = std::filesystem;

namespace {

// A number as a pupil would type it: no decimal point when it is whole.
std::string numberText(double value) {
  if (std::floor(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string joinNumbers(const std::vector<int>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += "、";
    out += std::to_string(numbers[i]);
  }
  return out;
}

// A number that names no choice of any frame.
constexpr int kNoChoice = 9;

}  // namespace

std::vector<AnswerOutcome> answerOutcomes(const Frame& frame) {
  std::vector<AnswerOutcome> outcomes;
  if (frame.kind == FrameKind::PercentQuestion) {
    AnswerOutcome right{true, {}, {frame.lowerBound}, frame.rightFeedback};
    if (frame.upperBound) {
      right.numbers = numberText(frame.lowerBound) + " 以上 " + numberText(*frame.upperBound) + " 以下";
      right.examples.push_back(*frame.upperBound);
    } else {
      right.numbers = numberText(frame.lowerBound) + " 以上";
      right.examples.push_back(frame.lowerBound * 10);
    }
    outcomes.push_back(right);
    outcomes.push_back({false, numberText(frame.lowerBound) + " 未満", {frame.lowerBound - 1, -5}, {frame.tooLowFeedback}});
    if (frame.upperBound) {
      outcomes.push_back(
          {false, numberText(*frame.upperBound) + " を超える数", {*frame.upperBound + 1}, {frame.tooHighFeedback}});
    }
    return outcomes;
  }
  if (frame.kind != FrameKind::ChoiceQuestion) return outcomes;

  auto ownLines = [&](int number) -> const ChoiceFeedback* {
    for (const ChoiceFeedback& entry : frame.choiceFeedback) {
      if (entry.choice == number) return &entry;
    }
    return nullptr;
  };
  // The choices that neither are right nor have lines of their own.
  std::vector<int> others;
  for (const Choice& choice : frame.choices) {
    if (choice.number != frame.rightChoice && ownLines(choice.number) == nullptr) others.push_back(choice.number);
  }
  AnswerOutcome right{true, std::to_string(frame.rightChoice), {static_cast<double>(frame.rightChoice)},
                      frame.rightFeedback};
  if (!frame.otherWrongFeedback) {
    // Without lines for the other numbers every one of them counts as right.
    std::vector<int> all = others;
    all.insert(all.begin(), frame.rightChoice);
    std::sort(all.begin(), all.end());
    right.numbers = joinNumbers(all) + " と、選択肢にない数";
    for (int number : others) right.examples.push_back(number);
    right.examples.push_back(kNoChoice);
  }
  outcomes.push_back(right);
  std::vector<ChoiceFeedback> own = frame.choiceFeedback;
  std::sort(own.begin(), own.end(), [](const ChoiceFeedback& a, const ChoiceFeedback& b) { return a.choice < b.choice; });
  for (const ChoiceFeedback& entry : own) {
    outcomes.push_back({false, std::to_string(entry.choice), {static_cast<double>(entry.choice)}, entry.lines});
  }
  if (frame.otherWrongFeedback) {
    AnswerOutcome wrong{false, {}, {}, *frame.otherWrongFeedback};
    wrong.numbers = others.empty() ? "選択肢にない数" : joinNumbers(others) + " と、選択肢にない数";
    for (int number : others) wrong.examples.push_back(number);
    wrong.examples.push_back(kNoChoice);
    outcomes.push_back(wrong);
  }
  return outcomes;
}

namespace {

// --- the lesson played right at once, for the pictures ----------------------

// Answers every question right at its first presentation (the right choice,
// or the lower bound of a percentage), presses Return at every other wait
// and "y" where the lesson insists on it.
class RightAtOnceHost final : public Host {
 public:
  RightAtOnceHost(const LessonState& state, std::function<void(const Screen&)> observe)
      : state_(state), observe_(std::move(observe)) {}

  void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) override {
    observe_(screen);
    const std::size_t before = keys.size();
    press(keys, kind);
    presses_ += static_cast<int>(keys.size() - before);
  }
  void pumpKeys(KeyBuffer&) override {}
  void pause(const Screen&, int) override {}
  int presses() const { return presses_; }

 private:
  void press(KeyBuffer& keys, WaitKind kind) {
    if (kind == WaitKind::Y) {
      keys.push(U'y');
      return;
    }
    if (kind == WaitKind::Line) {
      const FrameScript& script = lessonFrameScript();
      const auto position = findFrame(script, state_.currentFrame);
      if (position) {
        const Frame& frame = script[*position];
        const double answer = frame.kind == FrameKind::PercentQuestion ? frame.lowerBound : frame.rightChoice;
        for (char c : numberText(answer)) keys.push(static_cast<Key>(c));
      }
    }
    keys.push(kReturnKey);
  }

  const LessonState& state_;
  std::function<void(const Screen&)> observe_;
  int presses_ = 0;
};

LessonPictures captureLesson() {
  LessonPictures pictures;
  LessonState state;
  std::deque<ScreenShot> lastThree;
  bool titleSeen = false;
  RightAtOnceHost host(state, [&](const Screen& screen) {
    ScreenShot shot{composeColors(screen), textLayer(screen)};
    if (!titleSeen && state.currentFrame == 0) {
      pictures.title = shot;
      titleSeen = true;
    } else if (state.currentFrame != 0 && pictures.frames.count(state.currentFrame) == 0) {
      pictures.frames[state.currentFrame] = shot;
    }
    lastThree.push_back(std::move(shot));
    if (lastThree.size() > 3) lastThree.pop_front();
  });
  Screen screen(host);
  LessonDiagrams diagrams;
  Lesson lesson{screen, state, lessonFrameScript(), diagrams};
  runLesson(lesson);
  // The results, the celebration and the farewell each end with one key:
  // they are the run's last three waits.
  if (lastThree.size() == 3) {
    pictures.results = lastThree[0];
    pictures.celebration = lastThree[1];
    pictures.farewell = lastThree[2];
  }
  pictures.keyPresses = host.presses();
  return pictures;
}

// --- the folder ---------------------------------------------------------------

// Syncs `root` and every folder in it, so that every name in the handout is
// on the disk before the handout is renamed into place (each file was
// synced as it was written).
bool syncFolders(const fs::path& root, std::string& error) {
  std::error_code code;
  for (fs::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
    if (it->is_directory(code) && !it->is_symlink(code) && !syncFolder(it->path().string(), error)) return false;
  }
  if (code) {
    error = "cannot write the handout to " + root.string() + ": " + code.message();
    return false;
  }
  return syncFolder(root.string(), error);
}

class Writer {
 public:
  Writer(std::string root, const HandoutOptions& options, std::vector<HandoutFile>& written)
      : root_(std::move(root)), options_(options), written_(written) {}

  bool allowed(const std::string& name, std::string& error) const {
    if (!options_.mayWrite || options_.mayWrite(name)) return true;
    error = "cannot write " + name + ": no space left on the device";
    return false;
  }

  bool text(const std::string& name, const std::string& bytes, std::string& error, std::string remark = {}) {
    if (!allowed(name, error)) return false;
    if (!writeWholeFile(root_ + "/" + name, bytes, error)) return false;
    written_.push_back({name, bytes.size(), std::move(remark)});
    return true;
  }

  bool png(const std::string& name, const ColorPicture& picture, std::string& error) {
    if (!allowed(name, error)) return false;
    if (!writeColorPng(root_ + "/" + name, picture, error)) return false;
    record(name);
    return true;
  }

  void record(const std::string& name, std::string remark = {}) {
    std::error_code code;
    const auto size = fs::file_size(root_ + "/" + name, code);
    written_.push_back({name, code ? 0 : static_cast<std::size_t>(size), std::move(remark)});
  }

  const std::string& root() const { return root_; }

 private:
  std::string root_;
  const HandoutOptions& options_;
  std::vector<HandoutFile>& written_;
};

bool writeContents(Writer& writer, std::string& error) {
  std::error_code code;
  for (const char* sub : {"screens", "diagrams"}) {
    if (!fs::create_directory(writer.root() + "/" + sub, code)) {
      error = "cannot create " + writer.root() + "/" + sub + ": " + code.message();
      return false;
    }
  }
  const LessonPictures pictures = captureLesson();
  // Each screen, and beside it the same screen in the print palette.
  auto screen = [&](const std::string& name, const ColorPicture& picture) {
    if (!writer.png(name, picture, error)) return false;
    const std::string print = encodePrintPng(picture);
    if (print.empty()) {
      error = "cannot write " + printPictureName(name) + ": cannot encode the picture";
      return false;
    }
    return writer.text(printPictureName(name), print, error);
  };
  if (!screen("screens/title.png", pictures.title.picture)) return false;
  for (const auto& [number, shot] : pictures.frames) {
    char name[32];
    std::snprintf(name, sizeof name, "screens/frame-%02d.png", number);
    if (!screen(name, shot.picture)) return false;
  }
  if (!screen("screens/results.png", pictures.results.picture) ||
      !screen("screens/celebration.png", pictures.celebration.picture) ||
      !screen("screens/farewell.png", pictures.farewell.picture)) {
    return false;
  }
  std::vector<DiagramPart> diagrams;
  for (const DiagramInfo& info : kDiagrams) {
    DiagramPart part{info.id, {}};
    if (!writeDiagramFiles(part.id, writer.root() + "/diagrams", part.files, error)) return false;
    if (!writer.allowed("diagrams/" + part.files.gif, error)) return false;
    writer.record("diagrams/" + part.files.gif, std::to_string(part.files.gifFrames) + " pictures");
    for (const StripStep& step : part.files.strip) {
      if (!writer.allowed("diagrams/" + step.file, error)) return false;
      writer.record("diagrams/" + step.file);
      if (!writer.allowed("diagrams/" + step.printFile, error)) return false;
      writer.record("diagrams/" + step.printFile);
    }
    diagrams.push_back(std::move(part));
  }
  if (!writer.text("index.html", buildHandoutPage(pictures, diagrams), error)) return false;
  if (!writer.text("worksheet.html", buildWorksheetPage(), error)) return false;
  return writer.text(std::string(kHandoutMarker), "A handout written by morvalix --handout; the folder may be replaced by the next one.\n",
                     error);
}

bool isEmptyFolder(const fs::path& dir) {
  std::error_code code;
  return fs::is_directory(dir, code) && fs::directory_iterator(dir, code) == fs::directory_iterator();
}

}  // namespace

bool writeHandout(const std::string& dir, std::vector<HandoutFile>& written, std::string& error,
                  const HandoutOptions& options) {
  written.clear();
  if (dir.empty()) {
    error = "--handout needs a folder";
    return false;
  }
  std::error_code code;
  fs::path target = fs::absolute(fs::path(dir), code).lexically_normal();
  if (code) {
    error = "cannot write the handout to " + dir + ": " + code.message();
    return false;
  }
  // "kit/" names the folder kit.
  if (target.filename().empty() && target.has_parent_path()) target = target.parent_path();
  const fs::path parent = target.parent_path();
  const std::string leaf = target.filename().string();
  const auto status = fs::symlink_status(target, code);
  const bool exists = fs::exists(status);
  bool replacing = false;
  if (exists) {
    if (!fs::is_directory(status)) {
      error = dir + " exists and is not a folder";
      return false;
    }
    if (!isEmptyFolder(target)) {
      if (!fs::is_regular_file(target / std::string(kHandoutMarker), code)) {
        error = dir + " is not empty and holds no earlier handout; choose an empty or new folder";
        return false;
      }
      replacing = true;
    }
  }
  if (!fs::is_directory(parent, code) && !fs::create_directories(parent, code)) {
    error = "cannot write the handout: cannot create " + parent.string() + (code ? ": " + code.message() : "");
    return false;
  }

  // Everything is written into a fresh folder beside the target and put in
  // place by renaming, so that a failure leaves the target as it was.
  std::string pattern = (parent / ("." + leaf + ".new-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot write the handout beside " + dir + ": " + std::strerror(errno);
    return false;
  }
  const fs::path fresh = pattern;
  // mkdtemp keeps the folder to its owner; the handout is for sharing, as
  // any folder the user would make.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(fresh.c_str(), 0777 & ~mask);
  Writer writer(fresh.string(), options, written);
  if (!writeContents(writer, error) || !syncFolders(fresh, error)) {
    fs::remove_all(fresh, code);
    written.clear();
    return false;
  }
  if (replacing) {
    std::string oldPattern = (parent / ("." + leaf + ".old-XXXXXX")).string();
    if (::mkdtemp(oldPattern.data()) == nullptr || std::rename(target.c_str(), oldPattern.c_str()) != 0) {
      error = "cannot replace the earlier handout in " + dir + ": " + std::strerror(errno);
      fs::remove(oldPattern, code);
      fs::remove_all(fresh, code);
      written.clear();
      return false;
    }
    if (std::rename(fresh.c_str(), target.c_str()) != 0) {
      error = "cannot replace the earlier handout in " + dir + ": " + std::strerror(errno);
      std::rename(oldPattern.c_str(), target.c_str());
      fs::remove_all(fresh, code);
      written.clear();
      return false;
    }
    fs::remove_all(oldPattern, code);
    return syncFolder(parent.string(), error);
  }
  // A missing target is created by the rename; an empty one is replaced.
  if (std::rename(fresh.c_str(), target.c_str()) != 0) {
    error = "cannot write the handout to " + dir + ": " + std::strerror(errno);
    fs::remove_all(fresh, code);
    written.clear();
    return false;
  }
  // The rename is on the disk too: after a power cut the folder holds the
  // earlier handout or this one, whole.
  return syncFolder(parent.string(), error);
}

int runHandout(const std::string& dir) {
  std::vector<HandoutFile> written;
  std::string error;
  if (!writeHandout(dir, written, error)) {
    std::cerr << "morvalix: " << error << '\n';
    return 2;
  }
  std::size_t total = 0;
  for (const HandoutFile& file : written) total += file.bytes;
  std::cout << "handout written to " << dir << ": " << written.size() << " files, " << kilobytes(total) << '\n';
  for (const HandoutFile& file : written) {
    if (file.name == "index.html" || file.name == "worksheet.html" || (file.name.size() > 4 && file.name.compare(file.name.size() - 4, 4, ".gif") == 0)) {
      std::cout << "  " << file.name << "  " << kilobytes(file.bytes);
      if (!file.remark.empty()) std::cout << "  (" << file.remark << ")";
      std::cout << '\n';
    }
  }
  return 0;
}

}  // namespace morvalix

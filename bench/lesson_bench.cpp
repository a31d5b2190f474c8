// The whole lesson answered right at once, headless: bare, with the
// transcript, and with the transcript and a PNG picture at every wait (as
// `morvalix --replay --shots` does). Targets: under 0.2 s bare, under 2 s
// with the pictures.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "host/png_writer.h"
#include "host/replay.h"
#include "lesson/driver.h"
#include "support/scripted_host.h"

namespace morvalix {
namespace {

// The answer comes from the frame being shown, a diagram is stepped with
// "y", every other wait with a blank.
std::vector<Key> rightAtOnceKeys() {
  testing::ScriptedHost host;
  LessonState state;
  const FrameScript& script = lessonFrameScript();
  std::vector<Key> typed;
  std::u32string pending;
  host.chooser = [&](const Screen&, WaitKind kind) -> std::optional<Key> {
    Key key = U' ';
    if (kind == WaitKind::Y) key = U'y';
    if (kind == WaitKind::Line) {
      if (pending.empty()) {
        const Frame& frame = script[*findFrame(script, state.currentFrame)];
        const int answer =
            frame.kind == FrameKind::PercentQuestion ? static_cast<int>(frame.lowerBound) : frame.rightChoice;
        pending = toUtf32(std::to_string(answer)) + U"\r";
      }
      key = pending.front();
      pending.erase(0, 1);
    }
    typed.push_back(key);
    return key;
  };
  Screen screen(host);
  LessonDiagrams diagrams;
  Lesson lesson{screen, state, script, diagrams};
  runLesson(lesson);
  return typed;
}

const std::vector<Key>& keys() {
  static const std::vector<Key> kKeys = rightAtOnceKeys();
  return kKeys;
}

void BM_RightAtOnceHeadless(benchmark::State& state) {
  for (auto _ : state) {
    const ReplayOutcome outcome = replayLesson(keys());
    if (!outcome.finished || outcome.state.score != kMaxScore) state.SkipWithError("the run did not finish with 460");
    benchmark::DoNotOptimize(outcome.waits);
  }
}
BENCHMARK(BM_RightAtOnceHeadless)->Unit(benchmark::kMillisecond);

void BM_RightAtOnceWithTranscript(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ReplayOutcome outcome =
        replayLesson(keys(), [&](const Screen& screen, const LessonState& lesson, WaitKind kind, int wait) {
          bytes += waitRecord(screen, lesson, kind, wait).size();
        });
    benchmark::DoNotOptimize(outcome.waits);
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_RightAtOnceWithTranscript)->Unit(benchmark::kMillisecond);

void BM_RightAtOnceWithPictures(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("morvalix-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::uint8_t> picture(kPictureBytes);
  for (auto _ : state) {
    bool written = true;
    const ReplayOutcome outcome =
        replayLesson(keys(), [&](const Screen& screen, const LessonState& lesson, WaitKind kind, int wait) {
          benchmark::DoNotOptimize(waitRecord(screen, lesson, kind, wait));
          char name[16];
          std::snprintf(name, sizeof name, "%06d.png", wait);
          compose(screen, picture.data());
          std::string error;
          written &= writePng((dir / name).string(), picture.data(), kPageWidth, kPageHeight, error);
        });
    if (!written) state.SkipWithError("a picture could not be written");
    benchmark::DoNotOptimize(outcome.waits);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_RightAtOnceWithPictures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvalix

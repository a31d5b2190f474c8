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
#include "io/png_writer.h"
#include "replay/replay.h"
#include "lesson/driver.h"
#include "support/lesson_pupil.h"

namespace morvalix {
namespace {

// Times the whole lesson, replayed without a window from one fixed list of keys, with more and
// more work at each wait. keys() supplies that list to all the benchmarks, and replayLesson()
// calls back at every wait, where a benchmark adds its own share: the transcript record, the
// composed picture, the encoded PNG or the file on disk. The bare run passes no callback and so is
// the base to compare the others with.
std::vector<Key> rightAtOnceKeys() {
  const std::u32string keys = test_support::playLessonByRule();
  return {keys.begin(), keys.end()};
}

// The list is worked out on the first call and kept, so later iterations time the replay alone.
const std::vector<Key>& keys() {
  static const std::vector<Key> kKeys = rightAtOnceKeys();
  return kKeys;
}

void BM_RightAtOnceHeadless(benchmark::State& state) {
  for (auto _ : state) {
    const ReplayOutcome outcome = replayLesson(keys());
    // A replay that stopped early would look fast, so a wrong ending is reported as an error
    // instead of a time.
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

// The parts of a picture at every wait: composing only, then also encoding
// the PNG in memory (without the files).
void BM_RightAtOnceComposing(benchmark::State& state) {
  // Allocated once, outside the timed loop, and overwritten at every wait.
  ColorPicture picture(kPicturePixels);
  const bool encode = state.range(0) != 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ReplayOutcome outcome =
        replayLesson(keys(), [&](const Screen& screen, const LessonState&, WaitKind, int) {
          composeColors(screen, picture.data());
          benchmark::DoNotOptimize(picture.data());
          if (encode) bytes += encodePng(picture.data(), kPageWidth, kPageHeight).size();
        });
    benchmark::DoNotOptimize(outcome.waits);
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_RightAtOnceComposing)->ArgName("encode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RightAtOnceWithPictures(benchmark::State& state) {
  namespace fs = std::filesystem;
  // The process number keeps two benchmark runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("morvalix-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ColorPicture picture(kPicturePixels);
  for (auto _ : state) {
    bool written = true;
    const ReplayOutcome outcome =
        replayLesson(keys(), [&](const Screen& screen, const LessonState& lesson, WaitKind kind, int wait) {
          benchmark::DoNotOptimize(waitRecord(screen, lesson, kind, wait));
          char name[16];
          // Wait 7 becomes 000007.png. Each iteration uses the same names again, so the folder
          // holds the pictures of one run only.
          std::snprintf(name, sizeof name, "%06d.png", wait);
          composeColors(screen, picture.data());
          std::string error;
          // One failed picture leaves the flag false for the rest of the replay, which still goes
          // on to its end.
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

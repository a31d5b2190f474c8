// Composing the picture in wasm, beside a plain copy of the same output
// buffer, timed by hand under node (Google Benchmark is not built for wasm):
//   cmake --build build-web --target compose_timing compose_timing_simd
//   node build-web/compose_timing.js; node build-web/compose_timing_simd.js
// The second is the same code compiled with -msimd128, the auto-vectorised
// build that a browser without wasm SIMD could not run.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_host.h"
#include "bench/full_text_layer.h"
#include "display/compose.h"
#include "display/screen.h"

namespace {

using morvalix::Screen;

// Microseconds a call, over `calls` calls.
template <typename F>
double timed(F&& f, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f();
  const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count() / calls;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  morvalix::bench::NoKeysHost host;
  Screen screen(host);
  morvalix::bench::fillFullTextLayer(screen);
  // The page's picture: colour numbers, then 32-bit pixels, bytes R, G, B, A.
  std::vector<std::uint8_t> colors(morvalix::kPicturePixels);
  std::vector<std::uint32_t> out(morvalix::kPicturePixels);
  std::vector<std::uint32_t> source(out.size(), 0x5a5a5a5a);
  volatile std::uint8_t sink = 0;
  // Called through a pointer the optimiser cannot see through: with one
  // caller, em++'s wasm optimiser would put compose inside main, and the
  // engine optimises a function only for its later calls (a wasm function
  // running is never replaced), so main and compose with it would run as
  // the engine's first, unoptimised code throughout. The page calls compose
  // once a picture, which the engine optimises after its first pictures.
  void (*volatile composeOnce)(const Screen&, std::uint8_t*) = morvalix::composeColors;
  void (*volatile pixelsOnce)(const std::uint8_t*, morvalix::PixelBytes, std::uint32_t*) =
      morvalix::hostPixels;
  auto composeCall = [&] {
    composeOnce(screen, colors.data());
    pixelsOnce(colors.data(), morvalix::kRgba8888, out.data());
    sink = static_cast<std::uint8_t>(sink + out[static_cast<std::size_t>(sink) % out.size()]);
  };
  // The page's own call: the canvas's pixels straight from the screen.
  void (*volatile pixelRowsOnce)(const Screen&, Screen::ChangedArea, const std::array<std::uint32_t, morvalix::kColorCount>&,
                                 std::uint32_t*) = morvalix::composePixelArea;
  const auto palette = morvalix::hostPalette(morvalix::kRgba8888);
  auto pixelRowsCall = [&] {
    pixelRowsOnce(screen, morvalix::kWholeScreen, palette, out.data());
    sink = static_cast<std::uint8_t>(sink + out[static_cast<std::size_t>(sink) % out.size()]);
  };
  auto colorsCall = [&] {
    composeOnce(screen, colors.data());
    sink = static_cast<std::uint8_t>(sink + colors[static_cast<std::size_t>(sink) % colors.size()]);
  };
  auto copyCall = [&] {
    std::memcpy(out.data(), source.data(), out.size() * sizeof out[0]);
    source[static_cast<std::size_t>(sink) % source.size()] ^= 1;
    sink = static_cast<std::uint8_t>(sink + out[static_cast<std::size_t>(sink) % out.size()]);
  };
  // A third of a second of calls first: the engine runs a function as
  // quickly compiled code at first and optimises it in the background, which
  // on a busy machine can take long enough for many rounds to run before it.
  const auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < warm) {
    composeCall();
    copyCall();
  }
  // Rounds of 50 of each in turn, so that each ratio compares the two in the
  // same moment of a machine whose load changes from second to second.
  std::vector<double> composeTimes, pixelRowsTimes, colorsTimes, copyTimes, ratios;
  for (int round = 0; round < 21; ++round) {
    composeTimes.push_back(timed(composeCall, 50));
    pixelRowsTimes.push_back(timed(pixelRowsCall, 50));
    colorsTimes.push_back(timed(colorsCall, 50));
    copyTimes.push_back(timed(copyCall, 50));
    ratios.push_back(composeTimes.back() / copyTimes.back());
  }
  std::printf("compose %.1f us (in one pass, as the page composes, %.1f us; the colour numbers alone %.1f us), memcpy of the same %zu bytes %.1f us (medians of 21 "
              "rounds), ratio in a round: median %.2f, best %.2f\n",
              median(composeTimes), median(pixelRowsTimes), median(colorsTimes), out.size() * sizeof out[0], median(copyTimes), median(ratios),
              *std::min_element(ratios.begin(), ratios.end()));
  return 0;
}

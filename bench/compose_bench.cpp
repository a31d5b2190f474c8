// Composing the shown picture from a full text layer, beside a plain copy of
// the window's picture: the colour numbers and the window's pixels made from
// them should stay within three times the copy.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "bench/full_text_layer.h"
#include "display/compose.h"
#include "display/screen.h"
#include "io/png_writer.h"

namespace morvalix {
namespace {

constexpr std::int64_t kPictureBytes = static_cast<std::int64_t>(kPicturePixels * sizeof(std::uint32_t));

void BM_ComposeFullTextLayer(benchmark::State& state) {
  bench::NoKeysHost host;
  Screen screen(host);
  bench::fillFullTextLayer(screen);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      if (screen.cell(row, column).part == Cell::Part::Empty) {
        state.SkipWithError("the text layer is not full");
        return;
      }
    }
  }
  ColorPicture colors(kPicturePixels);
  std::vector<std::uint32_t> pixels(kPicturePixels);
  const bool withPixels = state.range(0) != 0;
  for (auto _ : state) {
    composeColors(screen, colors.data());
    if (withPixels) hostPixels(colors.data(), kXrgb8888, pixels.data());
    benchmark::DoNotOptimize(colors.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPictureBytes);
}
BENCHMARK(BM_ComposeFullTextLayer)->ArgName("window_pixels")->Arg(1)->Arg(0);

// The yardstick: copying the same 1,024,000 bytes.
void BM_CopyPictureBuffer(benchmark::State& state) {
  std::vector<std::uint32_t> source(kPicturePixels, 0x5a5a5a5a);
  std::vector<std::uint32_t> pixels(kPicturePixels);
  for (auto _ : state) {
    std::memcpy(pixels.data(), source.data(), kPictureBytes);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPictureBytes);
}
BENCHMARK(BM_CopyPictureBuffer);

// One picture of the replay's --shots, encoded in memory: the full text
// layer above is about the worst case for the compression.
void BM_EncodePngFullTextLayer(benchmark::State& state) {
  bench::NoKeysHost host;
  Screen screen(host);
  bench::fillFullTextLayer(screen);
  const ColorPicture colors = composeColors(screen);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = encodePng(colors.data(), kPageWidth, kPageHeight);
    if (png.empty()) state.SkipWithError("the picture could not be encoded");
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePngFullTextLayer);

}  // namespace
}  // namespace morvalix

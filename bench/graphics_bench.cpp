// The largest single drawing operations of the lesson: the fill of a disc of
// radius 56 and the put of a 161 x 161 block.

#include <benchmark/benchmark.h>

#include "bench/bench_host.h"
#include "display/screen.h"

namespace morvalix {
namespace {

void BM_FillDiscOfRadius56(benchmark::State& state) {
  bench::NoKeysHost host;
  Screen screen(host);
  screen.setPages(0, 0);
  for (auto _ : state) {
    state.PauseTiming();
    screen.clear();
    state.ResumeTiming();
    screen.circle(320, 200, 56, 5);
    screen.paint(320, 200, 5, 5);
  }
  benchmark::DoNotOptimize(screen.pixel(0, 320, 200));
}
BENCHMARK(BM_FillDiscOfRadius56);

void BM_PutXor161x161(benchmark::State& state) {
  bench::NoKeysHost host;
  Screen screen(host);
  screen.setPages(0, 0);
  // A macrophage-sized block with something in it: a disc and a box.
  screen.circle(159, 112, 56, 5);
  screen.paint(159, 112, 5, 5);
  screen.filledBox(100, 60, 140, 90, 6);
  const Sprite block = screen.capture(79, 192, 239, 32);
  screen.clear();
  for (auto _ : state) {
    screen.putXor(block, 300, 100);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(screen.pixel(0, 400, 200));
}
BENCHMARK(BM_PutXor161x161);

}  // namespace
}  // namespace morvalix

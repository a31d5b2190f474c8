// Each diagram's own time, as a headless run counts it: the pauses it makes
// when the space bar steps every key wait, in counts of the original's
// pause loop (one count is a millisecond in the window and the page), with
// the number of pauses and of key waits. One JSON line a diagram, for
// tests/web/clock.cjs, which plays the diagrams in real time against it.

#include <cstdio>

#include "content/diagram_table.h"
#include "kit/diagram_animation.h"

int main() {
  using namespace morvalix;
  for (const DiagramInfo& info : kDiagrams) {
    long long counts = 0;
    int pauses = 0;
    int waits = 0;
    playDiagramSteadily(info.id, [&](const Screen&, const DiagramStep& step) {
      if (step.kind == DiagramStep::Kind::Pause) {
        counts += step.counts;
        ++pauses;
      } else {
        ++waits;
      }
    });
    std::printf("{\"diagram\":\"%.*s\",\"pauseCounts\":%lld,\"pauses\":%d,\"waits\":%d}\n",
                static_cast<int>(info.name.size()), info.name.data(), counts, pauses, waits);
  }
  return std::fflush(stdout) == 0 ? 0 : 2;
}

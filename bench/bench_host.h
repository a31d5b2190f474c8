#pragma once
// A host for benchmarks that never waits: the measured code draws and
// composes, and any key wait ends the session.

#include "display/host.h"

namespace morvalix::bench {

class NoKeysHost final : public Host {
 public:
  void awaitKey(const Screen&, KeyBuffer&, WaitKind) override { throw SessionEnded{}; }
  void pumpKeys(KeyBuffer&) override {}
  void pause(const Screen&, int) override {}
};

}  // namespace morvalix::bench

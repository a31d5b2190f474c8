// libFuzzer target: the input's bytes are key presses (fuzz/lesson_inputs.h)
// for the whole lesson, run headless. A sanitizer report or a broken
// invariant ends the run with the input saved.

#include <cstdio>
#include <cstdlib>

#include "fuzz/lesson_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = morvalix::fuzzing::runKeyBytes(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}

// libFuzzer target: the input is a KEYS file as `morvalix --replay` reads
// it. Text that is not UTF-8 must be refused; valid text is replayed
// (its first keys only) through the whole lesson.

#include <cstdio>
#include <cstdlib>

#include "fuzz/lesson_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = morvalix::fuzzing::runKeysFile(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}

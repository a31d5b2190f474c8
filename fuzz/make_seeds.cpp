// Writes the fuzzers' seed corpora: the lesson answered right at once, and
// a few runs that go wrong on purpose, both as KEYS text (corpus/keys) and
// as key bytes (corpus/bytes).
//   fuzz_seeds DIR

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "fuzz/lesson_inputs.h"
#include "lesson/driver.h"
#include "support/lesson_pupil.h"

namespace {

using namespace morvalix;

bool write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  fs::create_directories(dir / "keys");
  fs::create_directories(dir / "bytes");
  struct Seed {
    const char* name;
    std::vector<int> wrongFrames;
  };
  const Seed seeds[] = {
      {"right-at-once", {}},
      {"wrong-2", {2}},
      {"wrong-8-11-13-34", {8, 11, 13, 34}},
      {"wrong-percent-55-68", {55, 68}},
      {"wrong-diagram-frames", {6, 18, 46, 58, 84}},
  };
  bool ok = true;
  for (const Seed& seed : seeds) {
    const std::u32string keys = test_support::playLessonByRule(seed.wrongFrames);
    // KEYS text: Return as a line feed, as a teacher would write it.
    std::u32string text = keys;
    for (char32_t& ch : text) {
      if (ch == U'\r') ch = U'\n';
    }
    ok &= write(dir / "keys" / seed.name, toUtf8(text));
    ok &= write(dir / "bytes" / seed.name, fuzzing::bytesFromKeys(keys));
  }
  if (!ok) {
    std::cerr << "fuzz_seeds: cannot write the seeds into " << dir << "\n";
    return 1;
  }
  return 0;
}

// Every input that once broke one of the fuzzers (fuzz/), replayed with the
// ordinary build. A file named bytes-* holds key bytes for the lesson-keys
// fuzzer, keys-* a KEYS file for the keys-file fuzzer; the reading is the
// fuzzers' own (fuzz/lesson_inputs.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/lesson_inputs.h"
#include "support/program_run.h"

namespace morvalix {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;

const fs::path kRegressions = fs::path(MORVALIX_TEST_DATA) / "fuzz-regressions";

std::vector<fs::path> regressionFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kRegressions)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzRegressions, EverySavedInputRunsCleanly) {
  const auto files = regressionFiles();
  ASSERT_FALSE(files.empty()) << kRegressions;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    const std::string bytes = readFile(file);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (name.rfind("bytes-", 0) == 0) {
      EXPECT_EQ(fuzzing::runKeyBytes(data, bytes.size()), "") << name;
    } else if (name.rfind("keys-", 0) == 0) {
      EXPECT_EQ(fuzzing::runKeysFile(data, bytes.size()), "") << name;
    } else {
      ADD_FAILURE() << name << ": a saved input is named bytes-* or keys-*";
    }
  }
}

// The byte reading must stay as it was when the inputs were saved, or they
// would replay as other keys.
TEST(FuzzRegressions, KeyBytesKeepTheirMeaning) {
  struct Case {
    std::string bytes;
    std::u32string keys;
  };
  const Case cases[] = {
      {std::string("\x00\x01\x02\x03", 4), U"\r yY"},
      {"\x04\x05\x06\x07\x0e\x0f", U"1234\b,"},
      {"\x19\x1f", U"１" + std::u32string(1, kNonCharacterKey)},
      {"\x2a\x34", U"3\r1e400\r"},
      {"\x41", U" "},  // the same token, pressed once
      {"\xc4", U"11111111"},  // pressed eight times
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const auto keys = fuzzing::keysFromBytes(data, c.bytes.size());
    EXPECT_EQ(std::u32string(keys.begin(), keys.end()), c.keys);
  }
  EXPECT_EQ(fuzzing::bytesFromKeys(U"3\r y"), std::string("\x06\x00\x01\x02", 4));
  EXPECT_EQ(fuzzing::bytesFromKeys(U"€"), "");  // no token of its own
  const std::string many(5000, '\xc1');
  EXPECT_EQ(fuzzing::keysFromBytes(reinterpret_cast<const std::uint8_t*>(many.data()), many.size()).size(),
            fuzzing::kMaxKeys);
}

}  // namespace
}  // namespace morvalix

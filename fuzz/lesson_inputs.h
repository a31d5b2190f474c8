#pragma once
// The two ways the fuzzers feed the lesson, shared with the regression test
// that replays every input they ever broke: bytes read as key presses, and
// bytes read as a KEYS file of the replay. Both run the whole lesson
// headless and return a description of the first broken invariant, or the
// empty text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen.h"
#include "display/text.h"
#include "lesson/lesson_state.h"
#include "replay/replay.h"
#include "support/lesson_invariants.h"

namespace morvalix::fuzzing {

// More keys than this add length, not new behaviour: the right-at-once run
// takes about 500.
inline constexpr std::size_t kMaxKeys = 4000;

// What one input byte presses. The low six bits pick a token, one key or a
// few; the top two bits press it once (0-2) or eight times (3), which makes
// long lines and runs of blanks cheap to reach.
inline const std::u32string& keyToken(std::uint8_t byte) {
  static const std::u32string kTokens[64] = {
      U"\r", U" ", U"y", U"Y", U"1", U"2", U"3", U"4",                                   // 0-7
      U"0", U"5", U"6", U"7", U"8", U"9", U"\b", U",",                                   // 8-15
      U"-", U".", U"e", U"E", U"d", U"\"", U"a", U"z",                                   // 16-23
      U"n", U"１", U"２", U"ｙ", U"　", U"ｱ", U"漢", std::u32string(1, kNonCharacterKey),  // 24-31
      U"\t", U"\x1b", U"\x7f", U"+", U"\uFFFD", U"\U0010FFFF", U"%", U"D",                // 32-39
      U"1\r", U"2\r", U"3\r", U"4\r", U"40\r", U"64\r", U"80\r", U"90\r",                 // 40-47
      U"100\r", U"0\r", U"1,2\r", U"\"3\"\r", U"1e400\r", U"-1e400\r", U"99999999999\r", U"2.5\r",  // 48-55
      U"-2\r", U"3abc\r", U"  2  \r", U"1e-400\r", U".5\r", U"5d1\r", U"\b\b\b", U"y\r",  // 56-63
  };
  return kTokens[byte & 63];
}

inline std::vector<Key> keysFromBytes(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size && keys.size() < kMaxKeys; ++i) {
    const int repeats = (data[i] >> 6) == 3 ? 8 : 1;
    for (int r = 0; r < repeats; ++r) {
      for (Key key : keyToken(data[i])) keys.push_back(key);
    }
  }
  if (keys.size() > kMaxKeys) keys.resize(kMaxKeys);
  return keys;
}

// The bytes that press exactly these keys, for keys that have a token of
// their own; nothing for a key that has none.
inline std::string bytesFromKeys(const std::u32string& keys) {
  std::string bytes;
  for (Key key : keys) {
    int found = -1;
    for (int b = 0; b < 64 && found < 0; ++b) {
      if (keyToken(static_cast<std::uint8_t>(b)) == std::u32string(1, key)) found = b;
    }
    if (found < 0) return {};
    bytes.push_back(static_cast<char>(found));
  }
  return bytes;
}

inline std::string runKeyBytes(const std::uint8_t* data, std::size_t size) {
  LessonInvariants checks;
  const ReplayOutcome outcome = replayLesson(keysFromBytes(data, size), std::ref(checks));
  if (checks.problems.empty() && endRecord(outcome).empty()) return "empty end record";
  return checks.firstProblem();
}

inline std::string runKeysFile(const std::uint8_t* data, std::size_t size) {
  auto keys = parseKeys(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!keys) return {};
  if (keys->size() > kMaxKeys) keys->resize(kMaxKeys);
  LessonInvariants checks;
  const ReplayOutcome outcome = replayLesson(std::move(*keys), std::ref(checks));
  if (checks.problems.empty() && endRecord(outcome).empty()) return "empty end record";
  return checks.firstProblem();
}

}  // namespace morvalix::fuzzing

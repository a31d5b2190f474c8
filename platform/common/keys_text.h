#pragma once
// The KEYS text that `morvalix --replay` reads, both ways: the replay reads
// a teacher's or a test's keys from it, and the kept progress of a lesson is
// written in it, so that a progress file replays to the screen it was kept
// at.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/keys.h"

namespace morvalix {

// The most bytes a KEYS file may hold: 4 MiB, some four million keys, where
// the whole lesson needs a few thousand. Anything longer is refused, and
// never read further than one byte past the limit.
inline constexpr std::size_t kKeysLimit = 4 * 1024 * 1024;

// KEYS text as key presses: every character is one key; a line feed, a
// carriage return and CR LF are one Return each; U+0008 is Backspace; a
// byte order mark at the very start is no key press. Nothing if the text is
// not UTF-8.
std::optional<std::vector<Key>> parseKeys(std::string_view text);

// One key as KEYS text, appended to `text`, which holds the keys before it:
// Return is a line feed, every other key its character. A key that the text
// cannot carry as itself (a line feed, which reads back as Return; a code
// that is no character; a byte order mark as the first key) is written as
// kNonCharacterKey, which every wait treats as it treats those: any key to
// the single-key waits, nothing to the line entry, a key thrown away to the
// wait for "y".
void appendKeyText(std::string& text, Key key);

}  // namespace morvalix

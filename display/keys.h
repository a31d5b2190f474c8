#pragma once
// Key presses as the lesson sees them, and the bounded buffer that holds keys
// pressed ahead.

#include <array>
#include <cstddef>
#include <optional>

namespace morvalix {

// A key press is the character it yields, as a Unicode code point: Return is
// 13, Backspace 8, the space bar 32, a letter the letter as typed, a
// full-width digit U+FF10..U+FF19. Keys that yield no character (cursor keys,
// function keys) still step the single-key waits; the host gives them codes
// from the private-use block so that they never equal a printable character.
using Key = char32_t;

inline constexpr Key kReturnKey = 13;
inline constexpr Key kBackspaceKey = 8;
inline constexpr Key kSpaceKey = 32;
// A key that yields no character. The line entry ignores it; every single-key
// wait takes it like any other key.
inline constexpr Key kNonCharacterKey = 0xE000;

// True for keys whose character the line entry writes and keeps.
bool isPrintableKey(Key key);

// First-in first-out queue of key presses. It is bounded: the PC-98's BIOS
// buffer held 16 keys and beeped when full; ours holds kCapacity and, when
// full, drops the newest key. A pupil holding a key down therefore never
// grows memory, and the keys already waiting keep their order.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 256;

  // Returns false (and drops the key) when the buffer is full.
  bool push(Key key);
  std::optional<Key> pop();
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

 private:
  std::array<Key, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace morvalix

#pragma once
// How a host's key events become the lesson's keys. The rules are the same
// for every host: Return and keypad Enter are Return, Backspace is
// Backspace, a typing key gives the character it types, and every other key
// (arrows, function keys, Escape, Tab, a typing key held with Ctrl) is a key
// without a character, which steps the single-key waits. Modifiers alone are
// no key at all. Plain C++, without SDL, so that the browser shares it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "display/keys.h"

namespace morvalix {

// What a host knows of a key press before the rules make a key of it.
enum class PressedKey {
  Return,     // Return or keypad Enter
  Backspace,  // Backspace, also the keypad's
  Modifier,   // Shift, Ctrl, Alt, a lock key, on its own
  Typing,     // a key that may type a character (which then comes as text)
  Named,      // a key that types nothing: arrows, function keys, Escape, Tab
};

// The modifiers held with a key. Alt types as the keyboard says (on a Mac
// it types other letters); Ctrl and Meta make shortcuts, not characters.
struct Chord {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// Whether a typing key held with `chord` types its character.
bool chordTypes(Chord chord);

// The lesson's key for a press, given the character it typed, if any;
// nothing for a modifier alone.
std::optional<Key> keyForPress(PressedKey pressed, Chord chord, std::optional<char32_t> typed);

// A DOM KeyboardEvent's `key` value (UTF-8) and its modifiers as the lesson's
// key: "Enter" is Return (the keypad's too), "Backspace" Backspace, one code
// point the character it is; an input method's "Process", a "Dead" key,
// "Unidentified" and the modifiers' own names are no key; every other name
// is a key without a character. The browser's own chords are its host's to
// take first.
std::optional<Key> keyFromDom(std::string_view key, bool ctrl, bool alt, bool meta);

// Pairs key presses with the text that follows them, for a host whose
// events bring a typing key's character separately from its press (SDL's
// text input). Time is the host's clock in any unit: `grace` in the same
// unit is how long a typing key waits for its text.
//
// A key's text comes before the next key's press: a press still waiting when
// another key is pressed typed nothing. A press whose text does not come
// within the grace time typed nothing either (a keypad digit with Num Lock
// off). Text that follows no press is an input method's commit and counts
// as typed. At most `capacity` entries are held; presses beyond it are
// dropped, as the key buffer drops keys when it is full.
class KeyTranslator {
 public:
  explicit KeyTranslator(std::uint64_t grace, std::size_t capacity = KeyBuffer::kCapacity);

  void press(PressedKey pressed, Chord chord, std::uint64_t at);
  // A press the host keeps for itself (its own keys, its leave question):
  // the text that may follow it is no key either.
  void pressForHost(std::uint64_t at);
  // Text input as UTF-32.
  void text(std::u32string_view typed, std::uint64_t at);

  // The keys settled by `now`, in the order pressed; they are taken out.
  std::u32string take(std::uint64_t now);
  // When the press still waiting for its text will be settled without it.
  std::optional<std::uint64_t> deadline() const;
  bool empty() const { return held_.empty(); }

 private:
  struct Held {
    std::u32string keys;
    std::uint64_t at = 0;
  };
  void settleWaiting();

  std::uint64_t grace_;
  std::size_t capacity_;
  std::deque<Held> held_;
  // The last entry of held_ is a typing key still waiting for its text.
  bool waiting_ = false;
  // The text of the last press is to be dropped (a host's key, a chord, a
  // press dropped for want of room), if it comes within the grace time.
  bool dropText_ = false;
  std::uint64_t dropTextFrom_ = 0;
};

}  // namespace morvalix

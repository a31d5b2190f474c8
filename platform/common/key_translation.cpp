#include "platform/common/key_translation.h"

#include "display/text.h"

namespace morvalix {

bool chordTypes(Chord chord) { return !chord.ctrl && !chord.meta; }

std::optional<Key> keyForPress(PressedKey pressed, Chord chord, std::optional<char32_t> typed) {
  switch (pressed) {
    case PressedKey::Return:
      return kReturnKey;
    case PressedKey::Backspace:
      return kBackspaceKey;
    case PressedKey::Modifier:
      return std::nullopt;
    case PressedKey::Typing:
      if (typed && *typed >= 0x20 && *typed != 0x7F && chordTypes(chord)) return *typed;
      return kNonCharacterKey;
    case PressedKey::Named:
      return kNonCharacterKey;
  }
  return kNonCharacterKey;
}

std::optional<Key> keyFromDom(std::string_view key, bool ctrl, bool alt, bool meta) {
  const Chord chord{ctrl, alt, meta};
  if (key == "Enter") return keyForPress(PressedKey::Return, chord, std::nullopt);
  if (key == "Backspace") return keyForPress(PressedKey::Backspace, chord, std::nullopt);
  static constexpr std::string_view kNoKey[] = {
      "Process", "Dead",  "Unidentified", "Shift", "Control", "Alt",    "AltGraph",   "Meta", "Super",
      "Hyper",   "OS",    "Fn",           "FnLock", "CapsLock", "NumLock", "ScrollLock", "Symbol", "SymbolLock",
  };
  for (std::string_view name : kNoKey) {
    if (key == name) return keyForPress(PressedKey::Modifier, chord, std::nullopt);
  }
  const auto decoded = decodeUtf8(key);
  if (!decoded || decoded->empty()) return std::nullopt;
  if (decoded->size() == 1) return keyForPress(PressedKey::Typing, chord, (*decoded)[0]);
  return keyForPress(PressedKey::Named, chord, std::nullopt);
}

KeyTranslator::KeyTranslator(std::uint64_t grace, std::size_t capacity) : grace_(grace), capacity_(capacity) {}

void KeyTranslator::settleWaiting() { waiting_ = false; }

void KeyTranslator::press(PressedKey pressed, Chord chord, std::uint64_t at) {
  // Shift comes before the letter it changes; it settles nothing.
  if (pressed == PressedKey::Modifier) return;
  settleWaiting();
  dropText_ = false;
  const bool typing = pressed == PressedKey::Typing;
  if (held_.size() >= capacity_ || (typing && !chordTypes(chord))) {
    // Whatever text the system makes of it is no key.
    dropText_ = typing;
    dropTextFrom_ = at;
  }
  if (held_.size() >= capacity_) return;
  // Until its text comes, a typing key stands as a key without a character.
  held_.push_back(Held{std::u32string(1, *keyForPress(pressed, chord, std::nullopt)), at});
  waiting_ = typing && chordTypes(chord);
}

void KeyTranslator::pressForHost(std::uint64_t at) {
  settleWaiting();
  dropText_ = true;
  dropTextFrom_ = at;
}

void KeyTranslator::text(std::u32string_view typed, std::uint64_t at) {
  if (typed.empty()) return;
  if (waiting_) {
    held_.back().keys = std::u32string(typed);
    waiting_ = false;
    return;
  }
  const bool drop = dropText_ && at < dropTextFrom_ + grace_;
  dropText_ = false;
  if (drop || held_.size() >= capacity_) return;
  held_.push_back(Held{std::u32string(typed), at});
}

std::u32string KeyTranslator::take(std::uint64_t now) {
  if (waiting_ && now >= held_.back().at + grace_) waiting_ = false;
  std::u32string keys;
  while (held_.size() > (waiting_ ? 1u : 0u)) {
    keys += held_.front().keys;
    held_.pop_front();
  }
  return keys;
}

std::optional<std::uint64_t> KeyTranslator::deadline() const {
  if (!waiting_) return std::nullopt;
  return held_.back().at + grace_;
}

}  // namespace morvalix

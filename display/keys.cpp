#include "display/keys.h"

namespace morvalix {

bool isPrintableKey(Key key) {
  if (key < 0x20 || key == 0x7F) return false;  // control characters
  if (key >= 0xE000 && key <= 0xF8FF) return false;  // keys that yield no character
  if (key >= 0xD800 && key <= 0xDFFF) return false;
  return key <= 0x10FFFF;
}

bool KeyBuffer::push(Key key) {
  // Full: the newest key is dropped, as the machine's own buffer did; the
  // keys already waiting keep their order.
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::optional<Key> KeyBuffer::pop() {
  if (count_ == 0) return std::nullopt;
  Key key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace morvalix

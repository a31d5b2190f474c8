#include "platform/common/keys_text.h"

#include "display/text.h"

namespace morvalix {

std::optional<std::vector<Key>> parseKeys(std::string_view text) {
  auto decoded = decodeUtf8(text);
  if (!decoded) return std::nullopt;
  std::vector<Key> keys;
  keys.reserve(decoded->size());
  // A byte order mark that an editor put at the start is no key press.
  const std::size_t first = !decoded->empty() && decoded->front() == U'\uFEFF' ? 1 : 0;
  for (std::size_t i = first; i < decoded->size(); ++i) {
    const char32_t ch = (*decoded)[i];
    if (ch == U'\r') {
      keys.push_back(kReturnKey);
      if (i + 1 < decoded->size() && (*decoded)[i + 1] == U'\n') ++i;  // CR LF is one Return
    } else if (ch == U'\n') {
      keys.push_back(kReturnKey);
    } else {
      keys.push_back(ch);
    }
  }
  return keys;
}

void appendKeyText(std::string& text, Key key) {
  if (key == kReturnKey) {
    text += '\n';
    return;
  }
  const bool noCharacter = key == 0 || key > 0x10FFFF || (key >= 0xD800 && key <= 0xDFFF);
  if (noCharacter || key == U'\n' || (key == U'\uFEFF' && text.empty())) key = kNonCharacterKey;
  text += toUtf8(key);
}

}  // namespace morvalix

#pragma once
// A host for tests: delivers keys from a list (or from a function that sees
// the screen), records every wait and pause, and ends the session when the
// keys run out.

#include <functional>
#include <string>
#include <vector>

#include "display/host.h"
#include "display/screen.h"
#include "display/text.h"

namespace morvalix::test_support {

// The characters of a transcript row that start in cells column to
// column + count - 1 (a double-width character counts two cells).
inline std::string cellsOf(std::string_view row, int column, int count) {
  std::string out;
  int cell = 1;
  for (char32_t ch : toUtf32(row)) {
    if (cell >= column && cell < column + count) out += toUtf8(ch);
    cell += cellWidth(ch);
  }
  return out;
}

class ScriptedHost : public Host {
 public:
  struct Wait {
    WaitKind kind;
    std::string rows[kTextRows];
  };

  ScriptedHost() = default;
  explicit ScriptedHost(std::u32string keys) : keys_(std::move(keys)) {}

  void type(std::string_view utf8) { keys_ += toUtf32(utf8); }
  void typeKey(Key key) { keys_.push_back(key); }
  // Decides the next key from the screen when the list is used up.
  std::function<std::optional<Key>(const Screen&, WaitKind)> chooser;

  void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) override {
    Wait wait{kind, {}};
    for (int row = 1; row <= kTextRows; ++row) wait.rows[row - 1] = textRow(screen, row);
    waits.push_back(wait);
    if (next_ < keys_.size()) {
      keys.push(keys_[next_++]);
      return;
    }
    if (chooser) {
      if (auto key = chooser(screen, kind)) {
        keys.push(*key);
        return;
      }
    }
    throw SessionEnded{};
  }
  void pumpKeys(KeyBuffer&) override {}
  void pause(const Screen&, int counts) override { pauses.push_back(counts); }

  int count(WaitKind kind) const {
    int n = 0;
    for (const Wait& wait : waits) n += wait.kind == kind;
    return n;
  }
  bool keysLeft() const { return next_ < keys_.size(); }

  std::vector<Wait> waits;
  std::vector<int> pauses;

 private:
  std::u32string keys_;
  std::size_t next_ = 0;
};

}  // namespace morvalix::test_support

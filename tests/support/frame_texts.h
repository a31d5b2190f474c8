#pragma once
// Every text a frame of the table can print, each with where it comes from
// (for messages): the tests of the frame table, of the handout and of the
// notes all read a frame's texts through this one list.

#include <string>
#include <string_view>
#include <vector>

#include "content/frame.h"

namespace morvalix::test_support {

struct NamedText {
  std::string where;
  std::string_view text;
};

inline std::vector<NamedText> frameTexts(const Frame& frame) {
  std::vector<NamedText> texts;
  const std::string n = "frame " + std::to_string(frame.number) + " ";
  for (const ScreenLine& line : frame.lines) texts.push_back({n + "line", line.text});
  for (const Choice& choice : frame.choices) texts.push_back({n + "choice", choice.text});
  for (const ChoiceFeedback& entry : frame.choiceFeedback) {
    for (std::string_view text : entry.lines) texts.push_back({n + "feedback " + std::to_string(entry.choice), text});
  }
  if (frame.otherWrongFeedback) {
    for (std::string_view text : *frame.otherWrongFeedback) texts.push_back({n + "other", text});
  }
  if (!frame.tooLowFeedback.empty()) texts.push_back({n + "too low", frame.tooLowFeedback});
  if (!frame.tooHighFeedback.empty()) texts.push_back({n + "too high", frame.tooHighFeedback});
  for (std::string_view text : frame.rightFeedback) texts.push_back({n + "right", text});
  if (frame.keyPrompt) texts.push_back({n + "prompt", frame.keyPrompt->text});
  if (frame.repeatNote) texts.push_back({n + "note", frame.repeatNote->text});
  return texts;
}

}  // namespace morvalix::test_support

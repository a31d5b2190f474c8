#pragma once
// The question the window asks before the lesson is left: a framed box in
// the lesson's own glyphs, drawn over the shown picture (never into the
// screen model, so that the picture under it is whole again when it
// closes), with two choices, one of them marked. Plain C++, without SDL.

#include <cstdint>
#include <optional>

#include "platform/common/window_fit.h"

namespace morvalix {

inline constexpr const char* kLeaveQuestionText = "レッスンを終了しますか？ ここまでの成績は残りません。";

// Left to right as drawn.
enum class LeaveChoice { Leave, Stay };

enum class QuestionInput {
  Left,     // marks 終了する
  Right,    // marks 続ける
  Toggle,   // Tab: marks the other one
  Confirm,  // Return: answers with the marked one
  Yes,      // Y: 終了する
  No,       // N: 続ける
  Cancel,   // Escape: 続ける, whichever is marked
};

class LeaveQuestion {
 public:
  // Opens with 続ける marked: Return alone loses nothing.
  LeaveChoice marked() const { return marked_; }
  // The answer an input gives, or nothing while the question stays open.
  std::optional<LeaveChoice> take(QuestionInput input);

 private:
  LeaveChoice marked_ = LeaveChoice::Stay;
};

// The box, and each choice's place (where a click chooses it), in pixels of
// the 640 x 400 picture.
PixelRect leaveQuestionBox();
PixelRect leaveChoiceRect(LeaveChoice choice);
std::optional<LeaveChoice> leaveChoiceAt(int x, int y);

// Draws the question over 640 x 400 XRGB8888 pixels, top row first; only
// the pixels inside leaveQuestionBox() change.
void drawLeaveQuestion(std::uint32_t* pixels, LeaveChoice marked);

}  // namespace morvalix

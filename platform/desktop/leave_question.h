#pragma once
// The question the window asks before the lesson is left: a framed box in
// the lesson's own glyphs, drawn over the shown picture (never into the
// screen model, so that the picture under it is whole again when it
// closes), with two choices, one of them marked. Plain C++, without SDL.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/common/window_fit.h"

namespace morvalix {

// A question's line and its two choices, left to right as drawn.
struct QuestionTexts {
  std::string_view question;
  std::string_view left;
  std::string_view right;
};

// Leaving while the progress is kept: the pupil continues next time.
inline constexpr const char* kLeaveQuestionText = "レッスンを終了しますか？ 次回は続きから始められます。";
// Leaving where no progress can be kept.
inline constexpr const char* kLeaveUnkeptQuestionText = "レッスンを終了しますか？ ここまでの成績は残りません。";
inline constexpr QuestionTexts kLeaveQuestion{kLeaveQuestionText, "[終了する]", "[続ける]"};
inline constexpr QuestionTexts kLeaveUnkeptQuestion{kLeaveUnkeptQuestionText, "[終了する]", "[続ける]"};
// At the start, with kept progress: 続きから (left) or 最初から (right).
inline constexpr QuestionTexts kResumeQuestion{"前回の続きがあります。続きから始めますか？", "[続きから]",
                                               "[最初から]"};

// Left to right as drawn: in the leave question 終了する and 続ける, in the
// resume question 続きから and 最初から.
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

// Y answers with the left choice, N with the right one; Escape and the mark
// at the start are the choice that loses nothing.
class LeaveQuestion {
 public:
  // The leave question: opens with 続ける marked, so that Return alone loses
  // nothing, and Escape goes on.
  LeaveQuestion() = default;
  // The resume question: LeaveQuestion(LeaveChoice::Leave), 続きから marked
  // and Escape continuing.
  explicit LeaveQuestion(LeaveChoice safe) : marked_(safe), safe_(safe) {}
  LeaveChoice marked() const { return marked_; }
  // The answer an input gives, or nothing while the question stays open.
  std::optional<LeaveChoice> take(QuestionInput input);

 private:
  LeaveChoice marked_ = LeaveChoice::Stay;
  LeaveChoice safe_ = LeaveChoice::Stay;
};

// The box, and each choice's place (where a click chooses it), in pixels of
// the 640 x 400 picture.
PixelRect leaveQuestionBox();
PixelRect leaveChoiceRect(LeaveChoice choice, const QuestionTexts& texts = kLeaveQuestion);
std::optional<LeaveChoice> leaveChoiceAt(int x, int y, const QuestionTexts& texts = kLeaveQuestion);

// Draws the question over 640 x 400 XRGB8888 pixels, top row first; only
// the pixels inside leaveQuestionBox() change.
void drawLeaveQuestion(std::uint32_t* pixels, LeaveChoice marked, const QuestionTexts& texts = kLeaveQuestion);

}  // namespace morvalix

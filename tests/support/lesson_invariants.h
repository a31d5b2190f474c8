#pragma once
// The invariants of a whole lesson, checked at every wait of a replay: one
// checker for the soak test, the fuzzers and their regression test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/frame.h"
#include "display/screen.h"
#include "display/text.h"
#include "lesson/lesson_state.h"
#include "replay/replay.h"

namespace morvalix {

inline bool bookedLikeAQuestion(int number) {
  const FrameScript& script = lessonFrameScript();
  const auto position = findFrame(script, number);
  if (!position) return false;
  const FrameKind kind = script[*position].kind;
  return kind == FrameKind::ChoiceQuestion || kind == FrameKind::PercentQuestion || kind == FrameKind::ClosingPage;
}

// Watches every wait of one replay: the counts, the score against the
// answers booked, the cursor, the colours, the text layer and the key
// buffer; every 64th wait also the pages and the transcript line (the whole
// check at every wait would slow the fuzzers). Between two waits the lesson
// takes one key, so it can book at most one answer there.
class LessonInvariants {
 public:
  void operator()(const Screen& screen, const LessonState& state, WaitKind kind, int wait) {
    wait_ = wait;
    for (std::size_t n = 0; n < state.pendingCount.size(); ++n) {
      const int number = static_cast<int>(n);
      const int pending = state.pendingCount[n];
      const int before = previous_.pendingCount[n];
      const int shown = state.presentationCount[n];
      if (pending < -1) fail("pending count of " + std::to_string(number) + " is " + std::to_string(pending));
      // Pending counts rise only through wrong answers.
      if (pending > before) {
        if (pending != before + 1 || number != state.currentFrame) fail("pending count of " + std::to_string(number) + " jumped");
        ++wrongAnswers;
        if (shown >= kPenaltyFromPresentation) {
          expectedScore_ -= kWrongPenalty;
          ++penalties;
        }
      } else if (pending == before - 1 && number == state.currentFrame && bookedLikeAQuestion(number)) {
        if (shown == 1) expectedScore_ += kFirstTryBonus;
      }
      if (shown < previous_.presentationCount[n]) fail("presentation count of " + std::to_string(number) + " fell");
      if (shown > previous_.presentationCount[n] &&
          (shown != previous_.presentationCount[n] + 1 || number != state.currentFrame)) {
        fail("presentation count of " + std::to_string(number) + " rose outside the current frame's header");
      }
    }
    if (state.score > kMaxScore) fail("score " + std::to_string(state.score) + " above the maximum");
    if (state.score < -kWrongPenalty * wrongAnswers) fail("score " + std::to_string(state.score) + " below -5 x wrong answers");
    if (state.score != expectedScore_) {
      fail("score " + std::to_string(state.score) + " but the booked answers give " + std::to_string(expectedScore_));
      expectedScore_ = state.score;
    }
    if (state.currentFrame < 0 || state.currentFrame > kMaxFrameNumber) fail("current frame out of range");
    checkScreen(screen, wait);
    if (wait % 64 == 0 && waitRecord(screen, state, kind, wait).empty()) fail("empty transcript line");
    previous_ = state;
  }

  // The first problem, or the empty text.
  std::string firstProblem() const { return problems.empty() ? std::string() : problems.front(); }

  int wrongAnswers = 0;
  int penalties = 0;
  std::vector<std::string> problems;

 private:
  void fail(const std::string& problem) {
    if (problems.size() < 5) problems.push_back("wait " + std::to_string(wait_) + ": " + problem);
  }

  void checkScreen(const Screen& screen, int wait) {
    if (screen.cursorRow() < 1 || screen.cursorRow() > kTextRows || screen.cursorColumn() < 1 ||
        screen.cursorColumn() > kTextColumns + 1) {
      fail("cursor at " + std::to_string(screen.cursorRow()) + "," + std::to_string(screen.cursorColumn()));
    }
    if (screen.keys().size() > KeyBuffer::kCapacity) fail("key buffer over its bound");
    if (screen.textColor() < 0 || screen.textColor() >= kColorCount || screen.backgroundColor() < 0 ||
        screen.backgroundColor() >= kColorCount) {
      fail("text or background colour out of range");
    }
    for (int row = 1; row <= kTextRows; ++row) {
      for (int column = 1; column <= kTextColumns; ++column) {
        const Cell& cell = screen.cell(row, column);
        if (cell.color >= kColorCount) fail("cell colour out of range");
        const bool wide = cell.part == Cell::Part::LeftHalf || cell.part == Cell::Part::RightHalf;
        if (cell.part != Cell::Part::Empty && (cellWidth(cell.ch) == 2) != wide) fail("cell width does not fit its character");
        if (cell.part != Cell::Part::Empty && !isPrintableKey(cell.ch)) fail("a control character on the text layer");
        if ((column == kTextColumns && cell.part == Cell::Part::LeftHalf) ||
            (column == 1 && cell.part == Cell::Part::RightHalf)) {
          fail("a double-width character straddles the end of row " + std::to_string(row));
        }
      }
    }
    // The pages are large; every 64th wait is enough to catch a stray colour.
    if (wait % 64 == 0) {
      for (int index = 0; index < 2; ++index) {
        for (std::uint8_t pixel : screen.page(index)) {
          if (pixel >= kColorCount) {
            fail("pixel colour out of range on page " + std::to_string(index));
            break;
          }
        }
      }
    }
  }

  LessonState previous_;
  int expectedScore_ = 0;
  int wait_ = 0;
};

}  // namespace morvalix

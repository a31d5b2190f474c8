#pragma once
// The counts and the score of one run. Nothing of it is ever saved.

#include <array>

namespace morvalix {

inline constexpr int kMaxFrameNumber = 88;
inline constexpr int kFirstTryBonus = 10;
inline constexpr int kWrongPenalty = 5;
inline constexpr int kPenaltyFromPresentation = 3;
inline constexpr int kPassMark = 300;
inline constexpr int kMaxScore = 460;

struct LessonState {
  // The frame number every count and score effect is booked to.
  int currentFrame = 0;
  // Per frame number 0-88: -1 done (or no frame), any other value still owed.
  // It equals wrong answers minus right answers booked to that number.
  std::array<int, kMaxFrameNumber + 1> pendingCount{};
  std::array<int, kMaxFrameNumber + 1> presentationCount{};
  int score = 0;
  // The passes begun so far: 1 during the first walk over the script.
  int passes = 0;
  // Per frame number: the number typed at the question's first
  // presentation and how it was judged; 0 (never an answer) until then.
  struct FirstTry {
    double answer = 0;
    bool right = false;
  };
  std::array<FirstTry, kMaxFrameNumber + 1> firstTry{};
};

}  // namespace morvalix

// The result of a run and its result code: what the record holds after the
// golden runs and an unfinished one, that decoding gives back exactly what
// was encoded, and that every changed or cut code is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/replay.h"
#include "lesson/lesson_result.h"
#include "lesson/result_code.h"
#include "support/program_run.h"

namespace morvalix {
namespace {

using test_support::readFile;

std::string goldenKeys(const std::string& name) {
  return readFile(std::string(MORVALIX_TEST_DATA) + "/golden/" + name + ".keys");
}

LessonResult resultOfKeys(const std::string& keys, int elapsedSeconds) {
  const ReplayOutcome outcome = replayLesson(parseKeys(keys).value());
  return lessonResult(outcome.state, lessonFrameScript(), elapsedSeconds);
}

const FirstAnswer& answerTo(const LessonResult& result, int frame) {
  for (const FirstAnswer& answer : result.answers) {
    if (answer.frame == frame) return answer;
  }
  throw std::runtime_error("no question " + std::to_string(frame));
}

// The right-at-once run cut after its first 300 keys: frames 2 to 44
// answered, the page of frame 45 on the screen.
std::string unfinishedKeys() { return goldenKeys("right-at-once").substr(0, 300); }

struct RecordCase {
  std::string name;
  std::string keys;
  int score;
  int passes;
  bool finished;
  // Some first answers, as typed at the question's first presentation.
  std::vector<FirstAnswer> answers;
};

std::vector<RecordCase> recordCases() {
  return {
      {"right-at-once", goldenKeys("right-at-once"), 460, 1, true,
       {{2, 3, true}, {55, 400, true}, {68, 800, true}, {87, 1, true}}},
      // Frame 2's refused entries are no answers: its first is "1". A
      // fraction and a negative number are held as other numbers; the
      // percentages in tenths. Frame 22 is wrong four times in the first
      // pass, so four more passes follow.
      {"every-wrong-way", goldenKeys("every-wrong-way"), -15, 5, true,
       {{2, 1, false}, {6, kOtherAnswer, false}, {8, kOtherAnswer, false}, {10, 4, false}, {42, 1, false},
        {55, 390, false}, {68, 790, false}}},
      // Frame 8's screen answered under 11 does not touch frame 8's own
      // first answer; 59's 7 names no choice and counts as right.
      {"exactly-300", goldenKeys("exactly-300"), 300, 2, true,
       {{6, 3, false}, {8, 1, true}, {11, 4, false}, {42, 4, true}, {55, 810, false}, {59, 7, true},
        {68, 790, false}}},
      {"unfinished", unfinishedKeys(), 190, 1, false, {{44, 3, true}, {46, kNoAnswer, false}, {87, kNoAnswer, false}}},
  };
}

TEST(LessonResult, HoldsTheScorePassesAndFirstAnswersOfEachRun) {
  for (const RecordCase& run : recordCases()) {
    SCOPED_TRACE(run.name);
    const LessonResult result = resultOfKeys(run.keys, 0);
    EXPECT_EQ(result.score, run.score);
    EXPECT_EQ(result.passed(), run.score >= kPassMark);
    EXPECT_EQ(result.passes, run.passes);
    EXPECT_EQ(result.finished(), run.finished);
    EXPECT_EQ(result.answers.size(), 45u);
    for (const FirstAnswer& expected : run.answers) EXPECT_EQ(answerTo(result, expected.frame), expected);
  }
}

TEST(LessonResult, AnUnfinishedRunOwesTheFramesItHasNotDone) {
  const LessonResult result = resultOfKeys(unfinishedKeys(), 0);
  // Frames 2 to 45 done, the page on the screen marked done as it is
  // shown; the 30 frames from 46 on owed.
  ASSERT_FALSE(result.owedFrames.empty());
  EXPECT_EQ(result.owedFrames.front(), 46);
  EXPECT_EQ(result.owedFrames.back(), 88);
  EXPECT_EQ(result.owedFrames.size(), 30u);
  // Before the first key nothing is answered and every frame is owed.
  const LessonResult title = resultOfKeys("", 0);
  EXPECT_EQ(title.passes, 0);
  EXPECT_EQ(title.owedFrames.size(), lessonFrameScript().size());
  for (const FirstAnswer& answer : title.answers) EXPECT_EQ(answer.answer, kNoAnswer);
}

TEST(LessonResult, TypedNumbersAsTheRecordHoldsThem) {
  struct Case {
    FrameKind kind;
    double typed;
    int held;
  };
  const Case cases[] = {
      {FrameKind::ChoiceQuestion, 1, 1},     {FrameKind::ChoiceQuestion, 9, 9},
      {FrameKind::ChoiceQuestion, 10, kOtherAnswer}, {FrameKind::ChoiceQuestion, 2.5, kOtherAnswer},
      {FrameKind::ChoiceQuestion, -2, kOtherAnswer}, {FrameKind::PercentQuestion, 64.9, 649},
      {FrameKind::PercentQuestion, 0.1, 1},  {FrameKind::PercentQuestion, 100, 1000},
      {FrameKind::PercentQuestion, 100.1, kOtherAnswer}, {FrameKind::PercentQuestion, -5, kOtherAnswer},
      {FrameKind::PercentQuestion, 40.05, kOtherAnswer}, {FrameKind::PercentQuestion, 1e308, kOtherAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(firstAnswerValue(c.kind, c.typed), c.held);
  }
}

// The codes the tests below change: each run, with a time taken.
std::vector<std::string> sampleCodes() {
  std::vector<std::string> codes;
  int seconds = 0;
  for (const RecordCase& run : recordCases()) codes.push_back(encodeResultCode(resultOfKeys(run.keys, seconds += 1234)));
  return codes;
}

TEST(ResultCode, DecodingGivesBackTheRecordOfEachRun) {
  for (const RecordCase& run : recordCases()) {
    for (int seconds : {0, 1, 2700, 86400 * 3}) {
      SCOPED_TRACE(run.name + ", " + std::to_string(seconds) + " s");
      const LessonResult result = resultOfKeys(run.keys, seconds);
      const std::string code = encodeResultCode(result);
      const DecodedCode decoded = decodeResultCode(code);
      ASSERT_EQ(decoded.problem, CodeProblem::None) << code;
      EXPECT_EQ(decoded.result, result) << code;
    }
  }
}

TEST(ResultCode, IsOneShortLineThatSurvivesBeingPasted) {
  for (const std::string& code : sampleCodes()) {
    SCOPED_TRACE(code);
    EXPECT_EQ(code.substr(0, 5), "MVX1-");
    EXPECT_LT(code.size(), 200u);
    for (char c : code) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-') << c;
  }
}

TEST(ResultCode, HoldsRecordsAtTheEdgesOfItsFields) {
  LessonResult edge = resultOfKeys(goldenKeys("every-wrong-way"), 0);
  const std::vector<LessonResult> records = [&] {
    std::vector<LessonResult> out;
    for (int score : {kMaxScore, 0, -1, -5, -1000000}) {
      LessonResult r = edge;
      r.score = score;
      out.push_back(r);
    }
    LessonResult r = edge;
    r.passes = 2000000000;
    r.elapsedSeconds = 2147483647;
    r.answers.front() = {2, kHighestChoiceAnswer, false};
    r.owedFrames = {2, 88};
    out.push_back(r);
    return out;
  }();
  for (const LessonResult& record : records) {
    const std::string code = encodeResultCode(record);
    SCOPED_TRACE(code);
    const DecodedCode decoded = decodeResultCode(code);
    ASSERT_EQ(decoded.problem, CodeProblem::None);
    EXPECT_EQ(decoded.result, record);
  }
}

// Every code below is changed in one way; none may be read as a result.
TEST(ResultCode, EveryChangedCharacterIsCaught) {
  for (const std::string& code : sampleCodes()) {
    SCOPED_TRACE(code);
    for (std::size_t at = 0; at < code.size(); ++at) {
      for (char c = ' '; c <= '~'; ++c) {
        if (c == code[at]) continue;
        std::string changed = code;
        changed[at] = c;
        EXPECT_NE(decodeResultCode(changed).problem, CodeProblem::None) << "position " << at << " to " << c;
      }
    }
  }
}

TEST(ResultCode, EveryCutIsCaught) {
  for (const std::string& code : sampleCodes()) {
    SCOPED_TRACE(code);
    for (std::size_t length = 0; length < code.size(); ++length) {
      EXPECT_NE(decodeResultCode(code.substr(0, length)).problem, CodeProblem::None) << "first " << length;
      EXPECT_NE(decodeResultCode(code.substr(code.size() - length)).problem, CodeProblem::None) << "last " << length;
    }
    for (std::size_t at = 0; at < code.size(); ++at) {
      std::string dropped = code;
      dropped.erase(at, 1);
      EXPECT_NE(decodeResultCode(dropped).problem, CodeProblem::None) << "without position " << at;
      std::string doubled = code;
      doubled.insert(at, 1, code[at]);
      EXPECT_NE(decodeResultCode(doubled).problem, CodeProblem::None) << "doubled at " << at;
    }
  }
}

TEST(ResultCode, SaysWhatIsWrongWithACode) {
  const std::string code = sampleCodes().front();
  // The same code with its first letter after the prefix in lower case.
  std::string lower = code;
  const std::size_t letter = lower.find_first_of("ABCDEFGHJKMNPQRSTVWXYZ", 5);
  lower[letter] = static_cast<char>(lower[letter] - 'A' + 'a');
  struct Case {
    std::string text;
    CodeProblem problem;
  };
  const Case cases[] = {
      {code, CodeProblem::None},
      {"", CodeProblem::NotACode},
      {"総得点 460 点", CodeProblem::NotACode},
      {"mvx1-" + code.substr(5), CodeProblem::NotACode},
      {"MVX2-" + code.substr(5), CodeProblem::OtherVersion},
      {"MVX12-" + code.substr(5), CodeProblem::OtherVersion},
      {"MVX-" + code.substr(5), CodeProblem::FailsCheck},
      {"MVX1" + code.substr(5), CodeProblem::FailsCheck},
      {code + " ", CodeProblem::FailsCheck},
      {lower, CodeProblem::FailsCheck},
      {"MVX1-" + std::string(500, '0'), CodeProblem::FailsCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decodeResultCode(c.text).problem, c.problem);
  }
}

TEST(ResultCode, ChecksWithTheStandardCrc32) {
  // The check value of "123456789" that every CRC-32 implementation gives.
  EXPECT_EQ(crc32("123456789"), 0xCBF43926U);
  EXPECT_EQ(crc32(""), 0U);
}

TEST(ResultText, IsTheNameTheScoreAndTheCodeOnLinesOfTheirOwn) {
  const LessonResult finished = resultOfKeys(goldenKeys("exactly-300"), 0);
  EXPECT_EQ(resultText(finished), "総得点 300 点 合格点です\n" + encodeResultCode(finished) + "\n");
  const LessonResult unfinished = resultOfKeys(unfinishedKeys(), 0);
  EXPECT_EQ(resultText(unfinished, "山田\n花子"),
            "名前 山田 花子\n総得点 190 点（途中まで）\n" + encodeResultCode(unfinished) + "\n");
}

}  // namespace
}  // namespace morvalix

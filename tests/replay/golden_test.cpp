// Golden screens of whole lessons: a few key scripts, played through the real
// frame script, diagrams and closing screens, and compared at every wait with
// the text a pupil sees, kept in tests/data/golden/NAME.screens.
//
// Each script is described below by the lines typed at the answer entries;
// the .keys file is the key presses that description gives, and the
// .screens file is what the replay of that .keys file shows. After an
// intended change of what the pupil sees, rewrite both with
//   MORVALIX_REGENERATE_GOLDEN=1 build/tests/morvalix_tests --gtest_filter='Golden*'
// and review the diff before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/frame.h"
#include "diagrams/diagrams.h"
#include "display/text.h"
#include "replay/replay.h"
#include "lesson/driver.h"
#include "support/program_run.h"
#include "support/scripted_host.h"

namespace morvalix {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;

// --- the scripts ------------------------------------------------------------

// The lines typed at the answer entries of one frame number, in the order of
// its entries over the whole run, including the entries of a screen shown
// under that number (frame 8's question under 11, and so on) and entries
// that are refused. Once they are used up, every entry is answered right.
struct Answers {
  int frame;
  std::vector<std::string_view> typed;  // "\b" is Backspace; Return follows each
};

struct GoldenRun {
  std::string_view name;
  std::string_view about;  // heads the .screens file
  std::vector<Answers> answers;
  // The keys pressed at each "Y を押して下さい", in turn; any other key wait
  // is answered with Return.
  std::u32string_view yKeys = U"y";
  // A KEYS file saved by an editor may begin with one; it is no key press.
  bool byteOrderMark = false;
  int score;  // at the end: exactly this, or below it
  bool exactScore;
};

const std::vector<GoldenRun>& goldenRuns() {
  static const std::vector<GoldenRun> runs = {
      {"right-at-once",
       "Every question answered right at its first showing: 460 points, the pass words and the celebration.",
       {},
       U"y",
       false,
       kMaxScore,
       true},

      {"every-wrong-way",
       "Every question answered wrongly in each way it has lines for, then right; refused entries at frame 2; "
       "the walks back from 11, 13 and 34; owed frames in later passes; below the pass mark.",
       {
           // Refused: zero, an empty line, letters, a comma, a full-width
           // digit; then a wrong choice, and "3abc", which is 3.
           {2, {"0", "", "abc", "1,2", "１", "1", "3abc"}},
           {6, {"2.5"}},  // a fraction names no choice
           {8, {"-2"}},
           {10, {"4", "3\b1"}},  // Backspace mends the second entry to 1
           // Wrong at 11, then wrong on frame 8's screen, which plays the chart.
           {11, {"2", "3"}},
           {12, {"1"}},
           // Wrong at 13, then wrong on frame 10's screen, three frames back.
           {13, {"2", "3"}},
           {14, {"2"}},
           {18, {"1"}},
           {20, {"3"}},
           // Each choice with lines of its own, then the liver line for a
           // choice and for a number that names none.
           {22, {"1", "2", "3", "9"}},
           {24, {"1"}},
           {26, {"2"}},
           {28, {"1"}},
           {30, {"1"}},
           {34, {"1", "2"}},  // page 33 twice, the second time at a cost
           {36, {"1"}},
           {42, {"1", "2", "7"}},  // 7 names no choice and counts as right
           {44, {"1"}},
           {46, {"1"}},
           {50, {"2"}},
           {52, {"1"}},
           {54, {"1"}},
           {55, {"39", "81", "-5"}},
           {56, {"1"}},
           {57, {"1"}},
           {58, {"2"}},
           {59, {"2", "3", "4"}},  // 4 has no lines of its own and counts as right
           {60, {"1", "2"}},
           {62, {"1"}},
           {64, {"2"}},
           {66, {"1", "3"}},
           {68, {"79"}},
           {70, {"1", "2"}},
           {72, {"2"}},
           {74, {"2"}},
           {76, {"1"}},
           {77, {"1"}},
           {78, {"1"}},
           {79, {"1"}},
           {82, {"1", "2"}},
           {83, {"1", "2", "3"}},
           {84, {"1", "2"}},
           {86, {"2"}},
           {87, {"2"}},
       },
       U"y",
       false,
       kPassMark,
       false},

      {"exactly-300",
       "Sixteen questions answered wrongly once at their first showing, then right: exactly the pass mark, "
       "one writing in the celebration. The walks back from 11, 13 and 34 find the frames between done. "
       "Each diagram's last wait gets a blank first, which it throws away. The keys begin with a byte order mark.",
       {
           {6, {"3"}},
           {11, {"4"}},
           {13, {"3"}},
           {20, {"1"}},
           {34, {"2"}},
           {42, {"4"}},  // right: no lines of its own
           {44, {"2"}},
           {50, {"3"}},
           {55, {"81", "80"}},  // both bounds belong to the right range
           {59, {"7"}},  // right: no lines of its own
           {62, {"1"}},
           {64, {"4"}},
           {68, {"79", "500"}},  // no upper bound
           {72, {"2"}},
           {76, {"3"}},
           {79, {"1"}},
           {83, {"2"}},
           {86, {"3"}},
       },
       U" Y",
       true,
       kPassMark,
       true},
  };
  return runs;
}

// --- playing a description ---------------------------------------------------

const FrameScript& script() { return lessonFrameScript(); }


std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The question whose screen is shown, as the lesson tells it: its own, or
// the retry frame whose screen stands under its number.
const Frame* shownQuestion(const LessonState& state) {
  const auto position = findFrame(script(), state.frameShown);
  return position && isQuestion(script()[*position]) ? &script()[*position] : nullptr;
}


// The key presses of a description, found by playing it.
std::vector<Key> playDescription(const GoldenRun& run) {
  std::map<int, std::vector<std::string_view>> answers;
  for (const Answers& entry : run.answers) answers[entry.frame] = entry.typed;
  std::map<int, std::size_t> used;
  std::vector<Key> typed;
  std::u32string pending;
  std::size_t yStep = 0;
  WaitKind previous = WaitKind::SingleKey;

  test_support::ScriptedHost host;
  LessonState state;
  host.chooser = [&](const Screen&, WaitKind kind) -> std::optional<Key> {
    Key key = kReturnKey;
    if (kind == WaitKind::Y) {
      if (previous != WaitKind::Y) yStep = 0;
      key = run.yKeys[std::min(yStep++, run.yKeys.size() - 1)];
    } else if (kind == WaitKind::Line) {
      if (pending.empty()) {
        const auto list = answers.find(state.currentFrame);
        std::size_t& next = used[state.currentFrame];
        std::string line;
        if (list != answers.end() && next < list->second.size()) {
          line = std::string(list->second[next++]);
        } else {
          const Frame* frame = shownQuestion(state);
          if (frame == nullptr) throw std::runtime_error("an answer entry without a question on the screen");
          line = rightAnswerText(*frame);
        }
        pending = toUtf32(line);
        pending.push_back(kReturnKey);
      }
      key = pending.front();
      if (key == U'\b') key = kBackspaceKey;
      pending.erase(0, 1);
    }
    previous = kind;
    typed.push_back(key);
    return key;
  };
  Screen screen(host);
  LessonDiagrams diagrams;
  Lesson lesson{screen, state, script(), diagrams};
  runLesson(lesson);
  return typed;
}

// The KEYS text of key presses: Return as a line feed, Backspace as U+0008.
std::string keysText(const std::vector<Key>& keys, bool byteOrderMark) {
  std::string text = byteOrderMark ? "\xEF\xBB\xBF" : "";
  for (Key key : keys) text += key == kReturnKey ? std::string("\n") : toUtf8(key);
  return text;
}

// --- the screens ---------------------------------------------------------------

std::string rowLabel(int row) { return (row < 10 ? "0" : "") + std::to_string(row) + "|"; }

// One block per wait: a header, the 25 rows, and the colours of the rows
// that hold a character in another colour than the lesson's white.
std::string screenBlock(const Screen& screen, const LessonState& state, WaitKind kind, int wait) {
  std::string out = "[wait " + std::to_string(wait) + "] " + std::string(waitKindName(kind)) + ", frame " +
                    std::to_string(state.currentFrame) + ", score " + std::to_string(state.score) + "\n";
  for (int row = 1; row <= kTextRows; ++row) out += rowLabel(row) + trimmed(textRow(screen, row)) + "\n";
  std::string colours;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line = colorRow(screen, row);
    if (line.find_first_not_of(".7") == std::string::npos) continue;
    while (!line.empty() && line.back() == '.') line.pop_back();
    colours += rowLabel(row) + line + "\n";
  }
  if (!colours.empty()) out += "colours\n" + colours;
  return out;
}

struct Replayed {
  std::string screens;
  ReplayOutcome outcome;
  std::set<std::string> rows;  // every row shown, trailing blanks trimmed
  // Per wait: the frame number and row 4, to find the screens shown under
  // another frame's number.
  std::set<std::pair<int, std::string>> headedRowFour;
};

Replayed replay(const GoldenRun& run, const std::string& keysFile) {
  Replayed result;
  result.screens = "# " + std::string(run.name) + ": " + std::string(run.about) + "\n" +
                   "# One block per wait. Rewrite after an intended change with\n"
                   "#   MORVALIX_REGENERATE_GOLDEN=1 build/tests/morvalix_tests --gtest_filter='Golden*'\n";
  auto keys = parseKeys(keysFile);
  if (!keys) {
    result.screens += "[the keys are not UTF-8]\n";
    return result;
  }
  result.outcome = replayLesson(std::move(*keys), [&](const Screen& screen, const LessonState& state, WaitKind kind,
                                                      int wait) {
    result.screens += screenBlock(screen, state, kind, wait);
    for (int row = 1; row <= kTextRows; ++row) result.rows.insert(trimmed(textRow(screen, row)));
    result.headedRowFour.insert({state.currentFrame, trimmed(textRow(screen, 4))});
  });
  result.screens += "[end] " + std::string(result.outcome.finished ? "finished" : "out of keys") + " after " +
                    std::to_string(result.outcome.waits) + " waits, score " +
                    std::to_string(result.outcome.state.score) + "\n";
  return result;
}

// --- files ---------------------------------------------------------------------

fs::path goldenPath(const GoldenRun& run, std::string_view extension) {
  return fs::path(MORVALIX_TEST_DATA) / "golden" / (std::string(run.name) + std::string(extension));
}

bool regenerating() {
  const char* value = std::getenv("MORVALIX_REGENERATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

void writeGolden(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test_support::writeFile(path, text);
}

// Each run replayed once per test program, from its committed (or, when
// regenerating, freshly written) .keys file.
const Replayed& replayed(const GoldenRun& run) {
  static std::map<std::string_view, Replayed> cache;
  auto it = cache.find(run.name);
  if (it == cache.end()) {
    if (regenerating()) writeGolden(goldenPath(run, ".keys"), keysText(playDescription(run), run.byteOrderMark));
    Replayed result = replay(run, readFile(goldenPath(run, ".keys")));
    if (regenerating()) writeGolden(goldenPath(run, ".screens"), result.screens);
    it = cache.emplace(run.name, std::move(result)).first;
  }
  return it->second;
}

using test_support::linesOf;

// Where two renderings first part: the wait's header and the row.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  const auto want = linesOf(expected);
  const auto got = linesOf(actual);
  std::size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  if (i == want.size() && i == got.size()) return "";
  std::string header = "(before the first wait)";
  const auto& lines = i < got.size() ? got : want;
  for (std::size_t j = std::min(i, lines.size() - 1) + 1; j-- > 0;) {
    if (lines[j].rfind("[wait ", 0) == 0) {
      header = lines[j];
      break;
    }
  }
  std::string where = "first difference at line " + std::to_string(i + 1) + ", in " + header;
  const std::string& probe = i < got.size() ? got[i] : want[i];
  if (probe.size() > 3 && probe[2] == '|') where += ", row " + probe.substr(0, 2);
  where += "\n  expected: " + (i < want.size() ? want[i] : "(end of file)");
  where += "\n  actual:   " + (i < got.size() ? got[i] : "(end of file)");
  return where;
}

// --- tests ---------------------------------------------------------------------

TEST(GoldenScreens, EveryScriptShowsWhatItsFileHolds) {
  for (const GoldenRun& run : goldenRuns()) {
    SCOPED_TRACE(std::string(run.name));
    const fs::path file = goldenPath(run, ".screens");
    const Replayed& result = replayed(run);
    ASSERT_TRUE(fs::exists(goldenPath(run, ".keys"))) << goldenPath(run, ".keys");
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string difference = firstDifference(readFile(file), result.screens);
    EXPECT_TRUE(difference.empty()) << file.string() << ": " << difference
                                    << "\nIf the change is intended, rewrite the golden files "
                                       "(docs/testing.md) and review their diff.";
    EXPECT_TRUE(result.outcome.finished);
    if (run.exactScore) {
      EXPECT_EQ(result.outcome.state.score, run.score);
    } else {
      EXPECT_LT(result.outcome.state.score, run.score);
    }
  }
}

TEST(GoldenScreens, KeysAreThoseTheirDescriptionsPlay) {
  for (const GoldenRun& run : goldenRuns()) {
    const std::string committed = readFile(goldenPath(run, ".keys"));
    EXPECT_EQ(committed, keysText(playDescription(run), run.byteOrderMark))
        << run.name << ".keys is not what its description in golden_test.cpp types; rewrite the golden files";
  }
}

// The frame table's texts as the screen shows them: a line longer than the
// rest of the row runs on at column 1 of the next, and a double-width
// character never straddles the last column.
std::vector<std::string> screenRowsOf(std::string_view line) {
  std::vector<std::string> rows(1);
  int column = 1;
  for (char32_t ch : toUtf32(line)) {
    const int width = cellWidth(ch);
    if (column + width - 1 > kTextColumns) {
      rows.emplace_back();
      column = 1;
    }
    rows.back() += toUtf8(ch);
    column += width;
  }
  for (auto& row : rows) row = trimmed(row);
  return rows;
}

TEST(GoldenScreens, TogetherShowEveryFrameAndEveryFeedbackLine) {
  std::set<int> presented;
  std::set<std::string> rows;
  std::set<std::pair<int, std::string>> headedRowFour;
  for (const GoldenRun& run : goldenRuns()) {
    const Replayed& result = replayed(run);
    for (int number = 1; number <= kMaxFrameNumber; ++number) {
      if (result.outcome.state.presentationCount[static_cast<std::size_t>(number)] > 0) presented.insert(number);
    }
    rows.insert(result.rows.begin(), result.rows.end());
    headedRowFour.insert(result.headedRowFour.begin(), result.headedRowFour.end());
  }
  auto shown = [&](std::string_view line) {
    // Feedback starts at column 1 of its row; what is left of an earlier
    // entry may stand after it.
    for (const std::string& piece : screenRowsOf(line)) {
      bool found = false;
      for (const std::string& row : rows) found = found || row.rfind(piece, 0) == 0;
      if (!found) return false;
    }
    return true;
  };
  for (const Frame& frame : script()) {
    const std::string n = "frame " + std::to_string(frame.number);
    EXPECT_TRUE(presented.count(frame.number)) << n << " is presented by no script";
    for (const ChoiceFeedback& entry : frame.choiceFeedback) {
      for (auto line : entry.lines) EXPECT_TRUE(shown(line)) << n << " choice " << entry.choice << ": " << line;
    }
    if (frame.otherWrongFeedback) {
      for (auto line : *frame.otherWrongFeedback) EXPECT_TRUE(shown(line)) << n << " other: " << line;
    }
    for (auto line : {frame.tooLowFeedback, frame.tooHighFeedback}) {
      if (!line.empty()) {
        EXPECT_TRUE(shown(line)) << n << " bounds: " << line;
      }
    }
    for (auto line : frame.rightFeedback) EXPECT_TRUE(shown(line)) << n << " right: " << line;
    // A screen shown under another frame's number.
    if (isQuestion(frame) && frame.retryFrame != frame.number) {
      const Frame& retry = script()[*findFrame(script(), frame.retryFrame)];
      const int column = retry.lines.front().column;
      const std::string rowFour = trimmed(std::string(static_cast<std::size_t>(column - 1), ' ') +
                                          std::string(retry.lines.front().text));
      EXPECT_TRUE(headedRowFour.count({frame.number, rowFour})) << n << " never shows frame " << retry.number;
    }
  }
  for (std::string_view refusal : {"数字を入力して下さい", "再入力してください"}) {
    bool found = false;
    for (const std::string& row : rows) found = found || row.find(refusal) != std::string::npos;
    EXPECT_TRUE(found) << refusal;
  }
}

TEST(KeysFile, AByteOrderMarkIsNoKeyPress) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string text;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {mark, {}},
      {mark + "3\n", {U'3', kReturnKey}},
      {mark + "\r\n", {kReturnKey}},
      // Only a mark at the very start is dropped; later, U+FEFF is a key.
      {mark + mark, {U'\uFEFF'}},
      {"3" + mark, {U'3', U'\uFEFF'}},
  };
  for (const Case& c : cases) {
    const auto keys = parseKeys(c.text);
    ASSERT_TRUE(keys.has_value()) << c.text.size();
    EXPECT_EQ(*keys, c.keys) << "case of " << c.text.size() << " bytes";
  }
  // The whole lesson sees the same waits with and without the mark.
  const GoldenRun& run = goldenRuns().front();
  const std::string keys = keysText(playDescription(run), false);
  EXPECT_EQ(replay(run, mark + keys).screens, replay(run, keys).screens);
}

}  // namespace
}  // namespace morvalix

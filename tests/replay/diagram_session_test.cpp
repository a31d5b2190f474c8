// One diagram on its own: its names, and that it plays exactly as the lesson
// plays it, in the headless replay and on the command line.

#include <gtest/gtest.h>

#include "display/compose.h"
#include "replay/replay.h"
#include "lesson/diagram_session.h"
#include "support/lesson_pupil.h"
#include "support/picture_files.h"

namespace morvalix {
namespace {

struct NamedDiagram {
  std::string_view name;
  DiagramId id;
  int introFrame;  // the page that plays it in the lesson
};

constexpr NamedDiagram kNamed[] = {
    {"white-blood-cells", DiagramId::WhiteBloodCellChart, 4},
    {"immune-response", DiagramId::ImmuneResponse, 16},
    {"hiv", DiagramId::HivInfectionAndOnset, 40},
    {"progression", DiagramId::ProgressionChart, 85},
};

TEST(DiagramNames, EachNameAndDiagramMeetOnce) {
  for (const NamedDiagram& named : kNamed) {
    EXPECT_EQ(diagramByName(named.name), named.id) << named.name;
    EXPECT_EQ(diagramName(named.id), named.name);
  }
  for (std::string_view wrong : {"", "HIV", "hiv ", " hiv", "white_blood_cells", "progression-chart", "4"}) {
    EXPECT_FALSE(diagramByName(wrong).has_value()) << '"' << wrong << '"';
  }
}

struct Seen {
  WaitKind kind;
  ColorPicture picture;
  std::string text;
};

// Any key steps a diagram and "y" also ends its waits for Y.
std::vector<Key> yKeys(std::size_t count) { return std::vector<Key>(count, U'y'); }

TEST(DiagramSession, ShowsEveryWaitAsTheLessonShowsIt) {
  // The lesson answered right at once plays each diagram once, after its
  // page: the waits of that frame after the page's own.
  const std::u32string lessonKeys = test_support::playLessonByRule();
  std::map<int, std::vector<Seen>> inLesson;
  std::map<int, bool> pageSeen;
  replayLesson(std::vector<Key>(lessonKeys.begin(), lessonKeys.end()),
               [&](const Screen& screen, const LessonState& state, WaitKind kind, int) {
                 for (const NamedDiagram& named : kNamed) {
                   if (state.currentFrame != named.introFrame) continue;
                   if (!pageSeen[named.introFrame]) {
                     pageSeen[named.introFrame] = true;
                     continue;
                   }
                   inLesson[named.introFrame].push_back({kind, composeColors(screen), textLayer(screen)});
                 }
               });
  for (const NamedDiagram& named : kNamed) {
    std::vector<Seen> alone;
    const ReplayOutcome outcome = replayDiagram(named.id, yKeys(2000), [&](const Screen& screen, const LessonState&, WaitKind kind, int) {
      alone.push_back({kind, composeColors(screen), textLayer(screen)});
    });
    EXPECT_TRUE(outcome.finished) << named.name;
    const std::vector<Seen>& lesson = inLesson[named.introFrame];
    ASSERT_EQ(alone.size(), lesson.size()) << named.name;
    ASSERT_GT(alone.size(), 5u);
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(alone[i].kind, lesson[i].kind) << named.name << " wait " << i + 1;
      EXPECT_EQ(alone[i].text, lesson[i].text) << named.name << " wait " << i + 1;
      EXPECT_TRUE(alone[i].picture == lesson[i].picture) << named.name << " wait " << i + 1;
    }
    EXPECT_EQ(alone.back().kind, WaitKind::Y) << named.name;
  }
}

TEST(DiagramSession, EndsWithTheLessonsColoursAfterItsLastY) {
  for (const NamedDiagram& named : kNamed) {
    const ReplayOutcome outcome = replayDiagram(named.id, yKeys(2000));
    ASSERT_TRUE(outcome.finished) << named.name;
    // Exactly as many keys as it has waits: one fewer and it runs out.
    const ReplayOutcome oneShort = replayDiagram(named.id, yKeys(static_cast<std::size_t>(outcome.waits - 1)));
    EXPECT_FALSE(oneShort.finished) << named.name;
    EXPECT_TRUE(replayDiagram(named.id, yKeys(static_cast<std::size_t>(outcome.waits))).finished) << named.name;
  }
}

TEST(DiagramOption, ReplaysOneDiagramAndRefusesUnknownNames) {
  test_support::TestFolder dir("diagram-option");
  const std::string keys(400, 'y');
  const auto run = test_support::runMorvalix("--replay - --diagram progression --transcript " + (dir.path() / "t.jsonl").string() +
                                            " --shots " + (dir.path() / "shots").string(),
                                        keys);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string transcript = test_support::readFile(dir.path() / "t.jsonl");
  EXPECT_NE(transcript.find("\"end\": \"finished\""), std::string::npos);
  EXPECT_NE(transcript.find("エイズが発症するまで"), std::string::npos);
  // The lesson's title screen is never shown.
  EXPECT_EQ(transcript.find("高等学校保健体育"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots" / "000001.png"));

  for (const std::string args : {"--diagram", "--diagram nothing", "--replay - --diagram HIV"}) {
    const auto bad = test_support::runMorvalix(args, keys);
    EXPECT_EQ(bad.status, 2) << args;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << args << ": " << bad.err;
  }
  const auto help = test_support::runMorvalix("--help");
  for (const NamedDiagram& named : kNamed) EXPECT_NE(help.out.find(named.name), std::string::npos) << named.name;
}

}  // namespace
}  // namespace morvalix

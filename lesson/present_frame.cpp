// How each kind of frame is presented.

#include "lesson/present_frame.h"

#include "lesson/diagram_session.h"
#include "lesson/frame_protocol.h"
#include "lesson/lesson_result.h"

namespace morvalix {

namespace {

void printFromCursor(Screen& screen, const FeedbackLines& lines) {
  for (std::string_view line : lines) screen.printLine(line);
}

void showLinesAndPrompt(Screen& screen, const Frame& frame) {
  for (const ScreenLine& line : frame.lines) screen.printAt(line);
  if (frame.keyPrompt) screen.printAt(*frame.keyPrompt);
}

bool isPage(const Frame& frame) {
  return frame.kind == FrameKind::InfoPage || frame.kind == FrameKind::DiagramIntro ||
         frame.kind == FrameKind::ClosingPage;
}

void markDone(LessonState& state, int number) { state.pendingCount[static_cast<std::size_t>(number)] = -1; }

// The header of `frame`'s screen, booked to the current frame.
void showHeaderOf(Lesson& lesson, const Frame& frame) {
  lesson.state.frameShown = frame.number;
  showFrameHeader(lesson.screen, lesson.state);
}

// An information page, also when it is shown as the retry screen of another
// frame: the header is booked to the current frame, the page marks only
// itself done.
std::size_t presentInfoPage(Lesson& lesson, std::size_t position) {
  const Frame& page = lesson.script[position];
  showHeaderOf(lesson, page);
  showLinesAndPrompt(lesson.screen, page);
  markDone(lesson.state, page.number);
  waitAnyKey(lesson.screen);
  return position;
}

std::size_t presentDiagramIntro(Lesson& lesson, std::size_t position) {
  const Frame& page = lesson.script[position];
  showHeaderOf(lesson, page);
  showLinesAndPrompt(lesson.screen, page);
  waitAnyKey(lesson.screen);
  markDone(lesson.state, page.number);
  if (page.pageDiagram) playDiagram(lesson.screen, lesson.state, lesson.diagrams, *page.pageDiagram);
  return position;
}

std::size_t presentClosingPage(Lesson& lesson, std::size_t position) {
  const Frame& page = lesson.script[position];
  showHeaderOf(lesson, page);
  showLinesAndPrompt(lesson.screen, page);
  // Reading the closing page earns its points like a right answer.
  rightAnswer(lesson.screen, lesson.state);
  if (page.repeatNote) lesson.screen.printAt(*page.repeatNote);
  markDone(lesson.state, page.number);
  waitAnyKey(lesson.screen);
  return position;
}

// A question, presented again after every wrong answer, possibly as the
// screen of its retry frame; every count and score is booked to the
// current frame number.
std::size_t presentQuestion(Lesson& lesson, std::size_t position) {
  Screen& screen = lesson.screen;
  std::size_t shown = position;
  for (;;) {
    const Frame& frame = lesson.script[shown];
    if (isPage(frame)) return presentInfoPage(lesson, shown);
    showHeaderOf(lesson, frame);
    for (const ScreenLine& line : frame.lines) screen.printAt(line);
    for (const Choice& choice : frame.choices) {
      screen.locate(choice.row, 2);
      screen.printLine(choice.text);
    }
    const double answer = readAnswer(screen);
    const Verdict verdict = judgeAnswer(frame, answer);
    recordFirstTry(lesson.state, answer, verdict.right);
    if (verdict.right) {
      printFromCursor(screen, frame.rightFeedback);
      rightAnswer(screen, lesson.state);
      return shown;
    }
    printFromCursor(screen, verdict.lines);
    wrongAnswer(screen, lesson.state);
    if (frame.wrongDiagram) playDiagram(screen, lesson.state, lesson.diagrams, *frame.wrongDiagram);
    // A retry frame that the script does not hold would leave the pupil
    // nowhere; the question's own screen is shown again instead.
    shown = findFrame(lesson.script, frame.retryFrame).value_or(shown);
  }
}

}  // namespace

std::size_t presentFrame(Lesson& lesson, std::size_t position) {
  switch (lesson.script[position].kind) {
    case FrameKind::InfoPage:
      return presentInfoPage(lesson, position);
    case FrameKind::DiagramIntro:
      return presentDiagramIntro(lesson, position);
    case FrameKind::ClosingPage:
      return presentClosingPage(lesson, position);
    case FrameKind::ChoiceQuestion:
    case FrameKind::PercentQuestion:
      break;
  }
  return presentQuestion(lesson, position);
}

}  // namespace morvalix

#include "lesson/notes_on_screen.h"

namespace morvalix {

std::vector<const Note*> notesOnScreen(const LessonState& state) {
  switch (state.stage) {
    case LessonStage::BeforeTitle:
      return notesAt(kLessonStart);
    case LessonStage::Title:
      return notesAt(kTitleScreen);
    case LessonStage::Frames:
      return state.diagramShown ? notesAt(atDiagram(*state.diagramShown)) : notesAt(atFrame(state.frameShown));
    case LessonStage::Results:
      return {};
    case LessonStage::Farewell:
      return notesAt(kLessonEnd);
  }
  return {};
}

}  // namespace morvalix

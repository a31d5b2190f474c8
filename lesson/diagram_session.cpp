#include "lesson/diagram_session.h"

#include "lesson/driver.h"

namespace morvalix {

namespace {

constexpr std::array<DiagramId, 4> kDiagramIds = {DiagramId::WhiteBloodCellChart, DiagramId::ImmuneResponse,
                                                  DiagramId::HivInfectionAndOnset, DiagramId::ProgressionChart};
// Headings for teachers, not texts of the lesson.
constexpr std::array<std::string_view, 4> kDiagramHeadings = {"白血球の種類", "免疫反応", "ＨＩＶの感染とエイズの発症",
                                                              "感染から発症まで"};

}  // namespace

std::optional<DiagramId> diagramByName(std::string_view name) {
  for (std::size_t i = 0; i < kDiagramNames.size(); ++i) {
    if (kDiagramNames[i] == name) return kDiagramIds[i];
  }
  return std::nullopt;
}

std::string_view diagramName(DiagramId id) {
  for (std::size_t i = 0; i < kDiagramIds.size(); ++i) {
    if (kDiagramIds[i] == id) return kDiagramNames[i];
  }
  return {};
}

std::string_view diagramHeading(DiagramId id) {
  for (std::size_t i = 0; i < kDiagramIds.size(); ++i) {
    if (kDiagramIds[i] == id) return kDiagramHeadings[i];
  }
  return {};
}

std::string diagramNameList() {
  std::string names;
  for (std::string_view name : kDiagramNames) names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

void playDiagram(Screen& screen, LessonState& state, DiagramBinding& diagrams, DiagramId id) {
  state.diagramShown = id;
  diagrams.play(id, screen);
  state.diagramShown.reset();
}

void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id, LessonState& state) {
  setUpScreen(screen, diagrams);
  state.stage = LessonStage::Frames;
  playDiagram(screen, state, diagrams, id);
}

void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id) {
  LessonState state;
  runDiagramSession(screen, diagrams, id, state);
}

}  // namespace morvalix

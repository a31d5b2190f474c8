#include "lesson/diagram_session.h"

#include "lesson/driver.h"

namespace morvalix {

namespace {

constexpr std::array<DiagramId, 4> kDiagramIds = {DiagramId::WhiteBloodCellChart, DiagramId::ImmuneResponse,
                                                  DiagramId::HivInfectionAndOnset, DiagramId::ProgressionChart};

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

std::string diagramNameList() {
  std::string names;
  for (std::string_view name : kDiagramNames) names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

void runDiagramSession(Screen& screen, DiagramBinding& diagrams, DiagramId id) {
  setUpScreen(screen, diagrams);
  diagrams.play(id, screen);
}

}  // namespace morvalix

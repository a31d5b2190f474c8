#pragma once
// The four diagrams as every place outside the lesson names them: the name a
// teacher types (`--diagram NAME`, `#diagram=NAME`) and the title the pupil
// sees on the diagram's first row.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "content/diagram_binding.h"

namespace morvalix {

struct DiagramInfo {
  DiagramId id;
  std::string_view name;
  std::string_view title;
};

// In the lesson's order of the diagrams.
inline constexpr std::array<DiagramInfo, 4> kDiagrams = {{
    {DiagramId::WhiteBloodCellChart, "white-blood-cells", "白血球の種類"},
    {DiagramId::ImmuneResponse, "immune-response", "免疫反応"},
    {DiagramId::HivInfectionAndOnset, "hiv", "ＨＩＶに感染"},
    {DiagramId::ProgressionChart, "progression", "エイズが発症するまで"},
}};

std::optional<DiagramId> diagramByName(std::string_view name);
const DiagramInfo& diagramInfo(DiagramId id);
inline std::string_view diagramName(DiagramId id) { return diagramInfo(id).name; }
inline std::string_view diagramTitle(DiagramId id) { return diagramInfo(id).title; }
// The names, comma separated, for a message that lists them.
std::string diagramNameList();

}  // namespace morvalix

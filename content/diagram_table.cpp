#include "content/diagram_table.h"

namespace morvalix {

std::optional<DiagramId> diagramByName(std::string_view name) {
  for (const DiagramInfo& info : kDiagrams) {
    if (info.name == name) return info.id;
  }
  return std::nullopt;
}

const DiagramInfo& diagramInfo(DiagramId id) {
  for (const DiagramInfo& info : kDiagrams) {
    if (info.id == id) return info;
  }
  // Every enumerator is in the table (a content test holds it).
  return kDiagrams[0];
}

std::string diagramNameList() {
  std::string names;
  for (const DiagramInfo& info : kDiagrams) names += (names.empty() ? "" : ", ") + std::string(info.name);
  return names;
}

}  // namespace morvalix

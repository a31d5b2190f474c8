#pragma once
// What a teacher should know today about the lesson's content, frame by
// frame. The lesson itself keeps its 1992 texts; these notes go beside it,
// in the handout and in the README.

#include <string_view>
#include <vector>

namespace morvalix {

struct TeacherNote {
  std::vector<int> frames;  // the frames the note is about
  std::string_view text;
};

inline constexpr std::string_view kTeacherNotesTitle = "この教材の内容について";
inline constexpr std::string_view kTeacherNotesDate = "2026年12月";

// The paragraphs before the table.
const std::vector<std::string_view>& teacherNotesIntroduction();
// In the order of the frames.
const std::vector<TeacherNote>& teacherNotes();

}  // namespace morvalix

#pragma once
// The handout's page: index.html built from the frame table, the pictures
// of a run answered right at once, and the diagrams' files.

#include <map>
#include <string>
#include <vector>

#include "content/frame.h"
#include "io/color_picture.h"
#include "kit/diagram_animation.h"

namespace morvalix {

struct ScreenShot {
  ColorPicture picture;
  std::string text;  // the text layer
};

struct LessonPictures {
  ScreenShot title;
  std::map<int, ScreenShot> frames;  // the first screen of each frame
  ScreenShot results, celebration, farewell;
  int keyPresses = 0;
};

struct DiagramPart {
  DiagramId id;
  DiagramFiles files;
};

// The whole page, its style sheet inside, naming its pictures by their
// places in the handout's folder.
std::string buildHandoutPage(const LessonPictures& pictures, const std::vector<DiagramPart>& diagrams);

// The pupils' worksheet, worksheet.html: every question with its choices and
// room for the answer, and questions to talk over drawn from the notes of
// today's facts; the same as the section #worksheet of the page.
std::string buildWorksheetPage();

// "12.3 KB"
std::string kilobytes(std::size_t bytes);

}  // namespace morvalix

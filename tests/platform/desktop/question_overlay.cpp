// For the window test: the leave question as the window must show it over a
// picture of the lesson, and where its choices lie.
//
//   morvalix_question_overlay IN.ppm leave|stay OUT.ppm [kept|unkept|resume]
//       IN (a binary 640 x 400 PPM) with the question over it, the given
//       choice (left or right) marked: the leave question while progress is
//       kept (the default) or where it cannot be, or the resume question
//   morvalix_question_overlay --choices
//       the centre of each choice in pixels of the picture: "leave X Y",
//       "stay X Y"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "display/screen.h"
#include "platform/desktop/leave_question.h"

namespace {

using morvalix::kPageHeight;
using morvalix::kPageWidth;

bool readPpm(const std::string& path, std::vector<std::uint32_t>& pixels) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();  // the one blank after the header
  if (!in || magic != "P6" || w != kPageWidth || h != kPageHeight || maxval != 255) return false;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return false;
  pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return true;
}

bool writePpm(const std::string& path, const std::vector<std::uint32_t>& pixels) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kPageWidth << ' ' << kPageHeight << "\n255\n";
  for (std::uint32_t p : pixels) {
    const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                         static_cast<char>(p & 0xFF)};
    out.write(rgb, 3);
  }
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using morvalix::LeaveChoice;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--choices") {
    for (LeaveChoice choice : {LeaveChoice::Leave, LeaveChoice::Stay}) {
      const morvalix::PixelRect r = morvalix::leaveChoiceRect(choice);
      std::cout << (choice == LeaveChoice::Leave ? "leave " : "stay ") << r.x + r.w / 2 << ' ' << r.y + r.h / 2
                << '\n';
    }
    return 0;
  }
  const std::string variant = args.size() == 4 ? args[3] : "kept";
  if (args.size() < 3 || args.size() > 4 || (args[1] != "leave" && args[1] != "stay") ||
      (variant != "kept" && variant != "unkept" && variant != "resume")) {
    std::cerr << "usage: morvalix_question_overlay IN.ppm leave|stay OUT.ppm [kept|unkept|resume] | --choices\n";
    return 2;
  }
  const morvalix::QuestionTexts& texts = variant == "unkept" ? morvalix::kLeaveUnkeptQuestion
                                         : variant == "resume" ? morvalix::kResumeQuestion
                                                               : morvalix::kLeaveQuestion;
  std::vector<std::uint32_t> pixels;
  if (!readPpm(args[0], pixels)) {
    std::cerr << "morvalix_question_overlay: " << args[0] << " is not a 640 x 400 binary PPM\n";
    return 2;
  }
  morvalix::drawLeaveQuestion(pixels.data(), args[1] == "leave" ? LeaveChoice::Leave : LeaveChoice::Stay, texts);
  if (!writePpm(args[2], pixels)) {
    std::cerr << "morvalix_question_overlay: cannot write " << args[2] << '\n';
    return 2;
  }
  return 0;
}

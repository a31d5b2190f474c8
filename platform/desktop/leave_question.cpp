#include "platform/desktop/leave_question.h"

#include <string>
#include <string_view>

#include "display/glyphs.h"
#include "display/screen.h"
#include "display/text.h"

namespace morvalix {

namespace {

// The lesson's colours 7 (white) and 0 (black) as XRGB8888.
constexpr std::uint32_t kWhitePixel = 0x00FFFFFF;
constexpr std::uint32_t kBlackPixel = 0x00000000;

constexpr int kBoxWidth = 472;
constexpr int kBoxHeight = 96;
constexpr int kBoxX = (kPageWidth - kBoxWidth) / 2;
constexpr int kBoxY = (kPageHeight - kBoxHeight) / 2;
constexpr int kQuestionY = kBoxY + 20;
constexpr int kChoicesY = kBoxY + 56;
constexpr int kChoiceGap = 4 * kCellWidth;
// A marked choice is shown in reverse, a little larger than its text.
constexpr int kMarkMarginX = 4;
constexpr int kMarkMarginY = 2;

int labelWidth(std::string_view label) { return textWidth(label) * kCellWidth; }

int choicesX(const QuestionTexts& texts) {
  const int width = labelWidth(texts.left) + kChoiceGap + labelWidth(texts.right);
  return kBoxX + (kBoxWidth - width) / 2;
}

int labelX(LeaveChoice choice, const QuestionTexts& texts) {
  return choice == LeaveChoice::Leave ? choicesX(texts) : choicesX(texts) + labelWidth(texts.left) + kChoiceGap;
}

std::string_view label(LeaveChoice choice, const QuestionTexts& texts) {
  return choice == LeaveChoice::Leave ? texts.left : texts.right;
}

void fill(std::uint32_t* pixels, const PixelRect& r, std::uint32_t color) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) pixels[y * kPageWidth + x] = color;
  }
}

void frame(std::uint32_t* pixels, const PixelRect& r, std::uint32_t color) {
  fill(pixels, {r.x, r.y, r.w, 1}, color);
  fill(pixels, {r.x, r.y + r.h - 1, r.w, 1}, color);
  fill(pixels, {r.x, r.y, 1, r.h}, color);
  fill(pixels, {r.x + r.w - 1, r.y, 1, r.h}, color);
}

// The text's glyph strokes, cell after cell from (x, y); the cells' other
// pixels keep what is under them.
void drawText(std::uint32_t* pixels, int x, int y, std::string_view utf8, std::uint32_t color) {
  for (char32_t ch : toUtf32(utf8)) {
    if (const auto glyph = findGlyph(ch)) {
      for (int gy = 0; gy < kCellHeight; ++gy) {
        for (int gx = 0; gx < glyph->width; ++gx) {
          if (glyph->pixelSet(gx, gy)) pixels[(y + gy) * kPageWidth + x + gx] = color;
        }
      }
    }
    x += cellWidth(ch) * kCellWidth;
  }
}

}  // namespace

std::optional<LeaveChoice> LeaveQuestion::take(QuestionInput input) {
  switch (input) {
    case QuestionInput::Left:
      marked_ = LeaveChoice::Leave;
      return std::nullopt;
    case QuestionInput::Right:
      marked_ = LeaveChoice::Stay;
      return std::nullopt;
    case QuestionInput::Toggle:
      marked_ = marked_ == LeaveChoice::Leave ? LeaveChoice::Stay : LeaveChoice::Leave;
      return std::nullopt;
    case QuestionInput::Confirm:
      return marked_;
    case QuestionInput::Yes:
      return LeaveChoice::Leave;
    case QuestionInput::No:
      return LeaveChoice::Stay;
    case QuestionInput::Cancel:
      return safe_;
  }
  return std::nullopt;
}

PixelRect leaveQuestionBox() { return {kBoxX, kBoxY, kBoxWidth, kBoxHeight}; }

PixelRect leaveChoiceRect(LeaveChoice choice, const QuestionTexts& texts) {
  return {labelX(choice, texts) - kMarkMarginX, kChoicesY - kMarkMarginY,
          labelWidth(label(choice, texts)) + 2 * kMarkMarginX, kCellHeight + 2 * kMarkMarginY};
}

std::optional<LeaveChoice> leaveChoiceAt(int x, int y, const QuestionTexts& texts) {
  for (LeaveChoice choice : {LeaveChoice::Leave, LeaveChoice::Stay}) {
    if (leaveChoiceRect(choice, texts).contains(x, y)) return choice;
  }
  return std::nullopt;
}

void drawLeaveQuestion(std::uint32_t* pixels, LeaveChoice marked, const QuestionTexts& texts) {
  const PixelRect box = leaveQuestionBox();
  fill(pixels, box, kBlackPixel);
  // Two lines, so that the box stands apart from any picture under it.
  frame(pixels, box, kWhitePixel);
  frame(pixels, {box.x + 3, box.y + 3, box.w - 6, box.h - 6}, kWhitePixel);
  const int questionWidth = labelWidth(texts.question);
  drawText(pixels, box.x + (box.w - questionWidth) / 2, kQuestionY, texts.question, kWhitePixel);
  for (LeaveChoice choice : {LeaveChoice::Leave, LeaveChoice::Stay}) {
    const bool isMarked = choice == marked;
    if (isMarked) fill(pixels, leaveChoiceRect(choice, texts), kWhitePixel);
    drawText(pixels, labelX(choice, texts), kChoicesY, label(choice, texts), isMarked ? kBlackPixel : kWhitePixel);
  }
}

}  // namespace morvalix

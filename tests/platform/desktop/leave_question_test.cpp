// The window's question before the lesson is left: what it draws, and how
// its keys and clicks answer it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/glyphs.h"
#include "display/screen.h"
#include "display/text.h"
#include "platform/desktop/leave_question.h"

namespace morvalix {
namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0;

// A picture no pixel of the question can be mistaken for: every pixel its
// own value, none of them white or black.
std::vector<std::uint32_t> patterned() {
  std::vector<std::uint32_t> pixels(kPageWidth * kPageHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x00100000u + static_cast<std::uint32_t>(i);
  return pixels;
}

std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y) { return pixels[y * kPageWidth + x]; }

TEST(LeaveQuestion, DrawsAnOpaqueBoxAndNothingOutsideIt) {
  const std::vector<std::uint32_t> under = patterned();
  const PixelRect box = leaveQuestionBox();
  ASSERT_GT(box.w, 0);
  ASSERT_GE(box.x, 0);
  ASSERT_LE(box.x + box.w, kPageWidth);
  ASSERT_LE(box.y + box.h, kPageHeight);
  for (LeaveChoice marked : {LeaveChoice::Leave, LeaveChoice::Stay}) {
    std::vector<std::uint32_t> pixels = under;
    drawLeaveQuestion(pixels.data(), marked);
    int outsideChanged = 0, insideNotInk = 0;
    for (int y = 0; y < kPageHeight; ++y) {
      for (int x = 0; x < kPageWidth; ++x) {
        const std::uint32_t p = at(pixels, x, y);
        if (!box.contains(x, y)) outsideChanged += p != at(under, x, y);
        else insideNotInk += p != kWhite && p != kBlack;
      }
    }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(insideNotInk, 0);
    // Framed: the box's edge is white all round.
    for (int x = box.x; x < box.x + box.w; ++x) {
      EXPECT_EQ(at(pixels, x, box.y), kWhite) << x;
      EXPECT_EQ(at(pixels, x, box.y + box.h - 1), kWhite) << x;
    }
    for (int y = box.y; y < box.y + box.h; ++y) {
      EXPECT_EQ(at(pixels, box.x, y), kWhite) << y;
      EXPECT_EQ(at(pixels, box.x + box.w - 1, y), kWhite) << y;
    }
  }
}

TEST(LeaveQuestion, ChoicesLieInTheBoxSideBySide) {
  const PixelRect box = leaveQuestionBox();
  const PixelRect leave = leaveChoiceRect(LeaveChoice::Leave);
  const PixelRect stay = leaveChoiceRect(LeaveChoice::Stay);
  for (const PixelRect& r : {leave, stay}) {
    EXPECT_TRUE(box.contains(r.x, r.y) && box.contains(r.x + r.w - 1, r.y + r.h - 1));
  }
  EXPECT_LT(leave.x + leave.w, stay.x);
  EXPECT_EQ(leave.y, stay.y);
}

// The marked choice is shown in reverse: only the two choices' places
// differ between the two pictures, and the marked one's ground is white.
TEST(LeaveQuestion, MarkedChoiceIsShownInReverse) {
  std::vector<std::uint32_t> leaveMarked = patterned(), stayMarked = patterned();
  drawLeaveQuestion(leaveMarked.data(), LeaveChoice::Leave);
  drawLeaveQuestion(stayMarked.data(), LeaveChoice::Stay);
  const PixelRect leave = leaveChoiceRect(LeaveChoice::Leave);
  const PixelRect stay = leaveChoiceRect(LeaveChoice::Stay);
  int differOutsideChoices = 0, differInLeave = 0, differInStay = 0;
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) {
      const bool differ = at(leaveMarked, x, y) != at(stayMarked, x, y);
      if (leave.contains(x, y)) differInLeave += differ;
      else if (stay.contains(x, y)) differInStay += differ;
      else differOutsideChoices += differ;
    }
  }
  EXPECT_EQ(differOutsideChoices, 0);
  // Reverse turns every pixel of the marked place.
  EXPECT_EQ(differInLeave, leave.w * leave.h);
  EXPECT_EQ(differInStay, stay.w * stay.h);
  EXPECT_EQ(at(leaveMarked, leave.x, leave.y), kWhite);
  EXPECT_EQ(at(leaveMarked, stay.x, stay.y), kBlack);
  EXPECT_EQ(at(stayMarked, stay.x, stay.y), kWhite);
}

// The question and the choices are written in the lesson's glyphs: the
// box holds exactly their strokes in ink, besides its frame and the mark.
TEST(LeaveQuestion, WritesItsTextsInTheLessonsGlyphs) {
  auto strokes = [](std::string_view text) {
    int n = 0;
    for (char32_t ch : toUtf32(text)) {
      const auto glyph = findGlyph(ch);
      EXPECT_TRUE(glyph.has_value()) << toUtf8(ch);
      if (!glyph) continue;
      for (int gy = 0; gy < kCellHeight; ++gy) {
        for (int gx = 0; gx < glyph->width; ++gx) n += glyph->pixelSet(gx, gy);
      }
    }
    return n;
  };
  std::vector<std::uint32_t> pixels = patterned();
  drawLeaveQuestion(pixels.data(), LeaveChoice::Stay);
  const PixelRect box = leaveQuestionBox();
  const PixelRect stay = leaveChoiceRect(LeaveChoice::Stay);
  int whiteOutsideMark = 0, blackInMark = 0;
  for (int y = box.y + 4; y < box.y + box.h - 4; ++y) {
    for (int x = box.x + 4; x < box.x + box.w - 4; ++x) {
      if (stay.contains(x, y)) blackInMark += at(pixels, x, y) == kBlack;
      else whiteOutsideMark += at(pixels, x, y) == kWhite;
    }
  }
  EXPECT_EQ(whiteOutsideMark, strokes(kLeaveQuestionText) + strokes("[終了する]"));
  EXPECT_EQ(blackInMark, strokes("[続ける]"));
}

TEST(LeaveQuestion, KeysMoveTheMarkAndAnswer) {
  using In = QuestionInput;
  struct Case {
    std::vector<In> inputs;
    std::optional<LeaveChoice> answer;  // nothing: still open
    LeaveChoice marked;
  };
  const auto Leave = LeaveChoice::Leave;
  const auto Stay = LeaveChoice::Stay;
  const Case cases[] = {
      {{}, std::nullopt, Stay},
      {{In::Confirm}, Stay, Stay},
      {{In::Cancel}, Stay, Stay},
      {{In::No}, Stay, Stay},
      {{In::Yes}, Leave, Stay},
      {{In::Left}, std::nullopt, Leave},
      {{In::Left, In::Confirm}, Leave, Leave},
      {{In::Left, In::Left, In::Confirm}, Leave, Leave},
      {{In::Left, In::Right, In::Confirm}, Stay, Stay},
      {{In::Right, In::Confirm}, Stay, Stay},
      {{In::Toggle, In::Confirm}, Leave, Leave},
      {{In::Toggle, In::Toggle, In::Confirm}, Stay, Stay},
      {{In::Left, In::Cancel}, Stay, Leave},
      {{In::Left, In::No}, Stay, Leave},
      {{In::Right, In::Yes}, Leave, Stay},
  };
  for (const Case& c : cases) {
    LeaveQuestion question;
    std::optional<LeaveChoice> answer;
    std::size_t used = 0;
    for (In input : c.inputs) {
      ++used;
      answer = question.take(input);
      if (answer) break;
    }
    EXPECT_EQ(used, c.inputs.size()) << "answered before the last input, case " << (&c - cases);
    EXPECT_EQ(answer, c.answer) << "case " << (&c - cases);
    EXPECT_EQ(question.marked(), c.marked) << "case " << (&c - cases);
  }
}

TEST(ResumeQuestion, OpensOnContinuingAndEscapeContinues) {
  // Left is 続きから, right 最初から: Y and Return at once continue, N starts
  // again, Escape loses nothing whichever is marked.
  using In = QuestionInput;
  const auto Resume = LeaveChoice::Leave;
  const auto Restart = LeaveChoice::Stay;
  struct Case {
    std::vector<In> inputs;
    LeaveChoice answer;
  };
  const Case cases[] = {
      {{In::Confirm}, Resume},        {{In::Yes}, Resume},
      {{In::No}, Restart},            {{In::Cancel}, Resume},
      {{In::Right, In::Cancel}, Resume}, {{In::Right, In::Confirm}, Restart},
      {{In::Toggle, In::Confirm}, Restart}, {{In::Right, In::Yes}, Resume},
  };
  for (const Case& c : cases) {
    LeaveQuestion question(LeaveChoice::Leave);
    EXPECT_EQ(question.marked(), Resume);
    std::optional<LeaveChoice> answer;
    for (In input : c.inputs) answer = question.take(input);
    EXPECT_EQ(answer, c.answer) << "case " << (&c - cases);
  }
}

TEST(QuestionTexts, EachFitsTheBoxAndItsChoicesLieInsideApart) {
  for (const QuestionTexts* texts : {&kLeaveQuestion, &kLeaveUnkeptQuestion, &kResumeQuestion}) {
    SCOPED_TRACE(std::string(texts->question));
    const PixelRect box = leaveQuestionBox();
    EXPECT_LE(textWidth(texts->question) * kCellWidth, box.w - 16);
    const PixelRect left = leaveChoiceRect(LeaveChoice::Leave, *texts);
    const PixelRect right = leaveChoiceRect(LeaveChoice::Stay, *texts);
    EXPECT_GE(left.x, box.x + 4);
    EXPECT_LE(right.x + right.w, box.x + box.w - 4);
    EXPECT_LT(left.x + left.w, right.x);
    EXPECT_EQ(leaveChoiceAt(left.x + 1, left.y + 1, *texts), LeaveChoice::Leave);
    EXPECT_EQ(leaveChoiceAt(right.x + 1, right.y + 1, *texts), LeaveChoice::Stay);
    // Every character is in the lesson's glyphs, as the window draws them.
    for (char32_t ch : toUtf32(std::string(texts->question) + std::string(texts->left) + std::string(texts->right))) {
      EXPECT_TRUE(findGlyph(ch).has_value()) << toUtf8(ch);
    }
  }
  // The leave question tells whether the lesson can be continued.
  EXPECT_NE(std::string_view(kLeaveQuestionText).find("続きから"), std::string_view::npos);
  EXPECT_NE(std::string_view(kLeaveUnkeptQuestionText).find("残りません"), std::string_view::npos);
}

TEST(LeaveQuestion, ClicksChooseWhatLiesUnderThem) {
  const PixelRect leave = leaveChoiceRect(LeaveChoice::Leave);
  const PixelRect stay = leaveChoiceRect(LeaveChoice::Stay);
  const PixelRect box = leaveQuestionBox();
  struct Case {
    int x, y;
    std::optional<LeaveChoice> choice;
  };
  const Case cases[] = {
      {leave.x + leave.w / 2, leave.y + leave.h / 2, LeaveChoice::Leave},
      {leave.x, leave.y, LeaveChoice::Leave},
      {leave.x + leave.w - 1, leave.y + leave.h - 1, LeaveChoice::Leave},
      {stay.x + stay.w / 2, stay.y + stay.h / 2, LeaveChoice::Stay},
      {leave.x + leave.w, leave.y, std::nullopt},  // between the two
      {stay.x, stay.y - 1, std::nullopt},
      {box.x + 10, box.y + 10, std::nullopt},
      {0, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(leaveChoiceAt(c.x, c.y), c.choice) << c.x << "," << c.y;
}

}  // namespace
}  // namespace morvalix

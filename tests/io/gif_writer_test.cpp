// The animated GIFs: the encoder round trip on small pictures, and each
// diagram's animation against the replay of that diagram.

#include <gtest/gtest.h>

#include "diagrams/diagrams.h"
#include "display/compose.h"
#include "kit/diagram_animation.h"
#include "io/gif_writer.h"
#include "lesson/diagram_session.h"
#include "support/diagram_stage.h"
#include "support/picture_files.h"

namespace morvalix {
namespace {

namespace fs = std::filesystem;

// Encoder tests use pictures of kW * kH = 60 bytes, one colour number per pixel, row after row.
// GifWriter::add gets a bare pointer, so the size given to the writer must match the vector's.
constexpr int kW = 12;
constexpr int kH = 5;

// A small picture from rows of digits.
ColorPicture art(std::initializer_list<const char*> rows) {
  ColorPicture picture;
  for (const char* row : rows) {
    // Takes exactly kW characters from each string, so a row needs at least 12 digits and a
    // picture needs kH rows. Subtracting '0' turns the digit '7' into colour 7.
    for (int x = 0; x < kW; ++x) picture.push_back(static_cast<std::uint8_t>(row[x] - '0'));
  }
  return picture;
}

// pictures and delays run in parallel, one delay in hundredths of a second per picture. A case
// needs at least two pictures, because the test looks at the second image's rectangle.
struct GifCase {
  const char* name;
  std::vector<ColorPicture> pictures;
  std::vector<int> delays;
  // The rectangle of the second image: left, top, width, height.
  std::array<int, 4> secondRect;
};

std::optional<test_support::DecodedGif> roundTrip(const std::vector<ColorPicture>& pictures, const std::vector<int>& delays,
                                             const std::string& name) {
  GifWriter writer(kW, kH);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!writer.add(pictures[i].data(), delays[i])) return std::nullopt;
  }
  if (!writer.finish()) return std::nullopt;
  // The case name and the process id keep test processes running at the same time from sharing a
  // file.
  const fs::path path = fs::temp_directory_path() / ("morvalix-gif-" + name + "-" + std::to_string(::getpid()) + ".gif");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before readGif opens it.
  std::ofstream(path, std::ios::binary) << writer.bytes();
  auto decoded = test_support::readGif(path.string());
  fs::remove(path);
  return decoded;
}

TEST(GifWriter, EveryPictureComesBackAsItWentIn) {
  const ColorPicture blank = art({"000000000000", "000000000000", "000000000000", "000000000000", "000000000000"});
  // Each row is shifted by one, so all eight colours appear and no pixel equals its neighbour
  // beside or below it.
  const ColorPicture all = art({"012345670123", "123456701234", "234567012345", "345670123456", "456701234567"});
  const ColorPicture corner = art({"000000000000", "000000000000", "000000000000", "000000000000", "000000000007"});
  const ColorPicture middle = art({"000000000000", "000030000000", "000000000000", "000000400000", "000000000000"});
  // The second rectangle is the smallest box round the changed pixels. In "changed-box" these are
  // (4,1) and (6,3), giving left 4, top 1, width 6-4+1 = 3 and height 3-1+1 = 3. An unchanged
  // picture still gets a one-pixel image, so that its delay is kept.
  const GifCase cases[] = {
      {"unchanged", {all, all, all}, {120, 2, 300}, {0, 0, 1, 1}},
      {"one-corner-pixel", {blank, corner, blank}, {120, 3, 10}, {11, 4, 1, 1}},
      {"changed-box", {blank, middle}, {80, 120}, {4, 1, 3, 3}},
      {"everything", {blank, all, blank}, {2, 2, 2}, {0, 0, kW, kH}},
  };
  for (const GifCase& c : cases) {
    const auto gif = roundTrip(c.pictures, c.delays, c.name);
    ASSERT_TRUE(gif.has_value()) << c.name;
    EXPECT_EQ(gif->width, kW);
    EXPECT_TRUE(gif->loops) << c.name;
    // Stops the test before the loop indexes a palette that is too short; more than eight entries
    // are allowed.
    ASSERT_GE(gif->palette.size(), 8u);
    for (int k = 0; k < 8; ++k) {
      const auto rgb = paletteRgb(k);
      EXPECT_EQ(gif->palette[static_cast<std::size_t>(k)], (std::array<int, 3>{rgb[0], rgb[1], rgb[2]})) << k;
    }
    ASSERT_EQ(gif->images.size(), c.pictures.size()) << c.name;
    for (std::size_t i = 0; i < c.pictures.size(); ++i) {
      // Compares the full picture, though the stored image may cover only the changed box.
      // EXPECT_TRUE keeps a failure from printing the pixel vectors.
      EXPECT_TRUE(gif->images[i].whole == c.pictures[i]) << c.name << " picture " << i;
      EXPECT_EQ(gif->images[i].delay, c.delays[i]) << c.name << " picture " << i;
      // Each image must stay on the canvas, since the next one redraws only its own rectangle.
      EXPECT_EQ(gif->images[i].disposal, DISPOSE_DO_NOT) << c.name;
    }
    const auto& second = gif->images[1];
    EXPECT_EQ((std::array<int, 4>{second.left, second.top, second.width, second.height}), c.secondRect) << c.name;
    // -1 means no transparent colour: the first image has no earlier picture to show through.
    EXPECT_EQ(gif->images[0].transparent, -1) << c.name;
  }
}

TEST(GifWriter, RefusesPicturesAfterTheEnd) {
  const ColorPicture picture(static_cast<std::size_t>(kW * kH), 1);
  GifWriter writer(kW, kH);
  ASSERT_TRUE(writer.add(picture.data(), 10));
  ASSERT_TRUE(writer.finish());
  EXPECT_FALSE(writer.add(picture.data(), 10));
  // The refused picture must not be counted either.
  EXPECT_EQ(writer.frames(), 1);
}

TEST(StripCaptions, TellTheTextAStepBringsIn) {
  struct Case {
    const char* before;
    const char* now;
    const char* caption;
  };
  // Lines already there are left out, leading spaces go, a single space stays and a longer run
  // becomes one full-width space.
  const Case cases[] = {
      {"", "  白血球の種類      スペースバーを押して下さい", "白血球の種類　スペースバーを押して下さい"},
      {"title", "title\n    Ｔ細胞", "Ｔ細胞"},
      // A word written down a column, a character a row.
      {"", "\n\n細\n菌\n侵\n入", "細菌侵入"},
      {"", "  a b  c", "a b　c"},
      // Text taken away brings nothing.
      {"title\n胸腺に行く", "title\n", ""},
      {"same", "same", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(textBroughtIn(c.before, c.now), c.caption) << c.now;
}

// name also goes to the program as the --diagram argument, so it must be one that the program
// accepts.
struct DiagramCase {
  DiagramId id;
  const char* name;
};

constexpr DiagramCase kDiagrams[] = {
    {DiagramId::WhiteBloodCellChart, "white-blood-cells"},
    {DiagramId::ImmuneResponse, "immune-response"},
    {DiagramId::HivInfectionAndOnset, "hiv"},
    {DiagramId::ProgressionChart, "progression"},
};

TEST(DiagramAnimation, HoldsEveryWaitAndPauseAndMatchesTheReplay) {
  for (const DiagramCase& c : kDiagrams) {
    test_support::TestFolder dir(std::string("animation-") + c.name);
    // One entry per wait or pause, in playing order; image i of the GIF is later checked against
    // steps[i].
    std::vector<DiagramStep> steps;
    playDiagramSteadily(c.id, [&](const Screen&, const DiagramStep& step) { steps.push_back(step); });
    DiagramFiles files;
    std::string error;
    ASSERT_TRUE(writeDiagramFiles(c.id, dir.path().string(), files, error)) << error;
    const auto gif = test_support::readGif((dir.path() / files.gif).string());
    ASSERT_TRUE(gif.has_value()) << c.name;
    EXPECT_TRUE(gif->loops);
    ASSERT_EQ(gif->images.size(), steps.size()) << c.name;
    EXPECT_EQ(files.gifFrames, static_cast<int>(steps.size()));
    EXPECT_EQ(files.gifBytes, fs::file_size(dir.path() / files.gif));

    // The pictures of the replay of the same diagram, one per wait.
    const auto run = test_support::runMorvalix("--replay - --diagram " + std::string(c.name) + " --transcript " +
                                              (dir.path() / "t").string() + " --shots " + (dir.path() / "shots").string(),
                                          std::string(2000, 'y'));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<ColorPicture> waits;
    for (int k = 1;; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "%06d.png", k);
      // Pictures are numbered from 1 without gaps, so the first missing number ends the list.
      if (!fs::exists(dir.path() / "shots" / name)) break;
      const auto shot = test_support::readPng((dir.path() / "shots" / name).string());
      ASSERT_TRUE(shot.has_value()) << name;
      waits.push_back(shot->colors);
    }
    ASSERT_FALSE(waits.empty());

    // Indexes waits separately from i, because the replay saves no picture for a pause.
    std::size_t wait = 0;
    int pauses = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const auto& image = gif->images[i];
      switch (steps[i].kind) {
        case DiagramStep::Kind::Pause:
          ++pauses;
          // Counts are divided by ten, with a floor of 2: 30 counts give 3 and 100 give 10, while
          // 10 would give 2.
          EXPECT_EQ(image.delay, std::max(2, steps[i].counts / 10)) << c.name << " picture " << i;
          break;
        case DiagramStep::Kind::Key:
        case DiagramStep::Kind::Y:
          EXPECT_EQ(image.delay, steps[i].kind == DiagramStep::Kind::Y ? 300 : 120) << c.name << " picture " << i;
          ASSERT_LT(wait, waits.size()) << c.name;
          EXPECT_TRUE(image.whole == waits[wait]) << c.name << " wait " << wait + 1;
          ++wait;
          break;
      }
    }
    // Catches replay pictures left over with no image to match.
    EXPECT_EQ(wait, waits.size()) << c.name;
    // The same diagram under a host of the diagram tests: as many waits and
    // pauses, the pauses as long.
    diagram_test::AnsweringHost counting;
    Screen screen(counting);
    LessonDiagrams binding;
    runDiagramSession(screen, binding, c.id);
    EXPECT_EQ(counting.waits.size() + counting.pauses.size(), gif->images.size()) << c.name;
    std::vector<int> pauseDelays;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].kind == DiagramStep::Kind::Pause) pauseDelays.push_back(gif->images[i].delay);
    }
    ASSERT_EQ(pauseDelays.size(), counting.pauses.size()) << c.name;
    for (std::size_t i = 0; i < pauseDelays.size(); ++i) {
      // Holds only if no pause was rounded or raised to the floor: 30 gives 3 and back 30, but 25
      // would come back as 20.
      EXPECT_EQ(pauseDelays[i] * 10, counting.pauses[i]) << c.name << " pause " << i;
    }
    EXPECT_EQ(steps.back().kind, DiagramStep::Kind::Y);
    if (c.id == DiagramId::HivInfectionAndOnset || c.id == DiagramId::ImmuneResponse) {
      EXPECT_GT(pauses, 0) << c.name;
    }
    // The first wait of every diagram comes before its first pause.
    EXPECT_TRUE(gif->images.front().whole == waits.front()) << c.name;
    // The last step is a Y wait, so the GIF must end on the replay's last picture.
    EXPECT_TRUE(gif->images.back().whole == waits.back()) << c.name;

    // The strip: the key steps that bring new text, ending on the last wait.
    ASSERT_FALSE(files.strip.empty());
    for (const StripStep& step : files.strip) {
      const auto picture = test_support::readPng((dir.path() / step.file).string());
      ASSERT_TRUE(picture.has_value()) << step.file;
      EXPECT_EQ(picture->width, kPageWidth);
      // Strip pictures must come from waits; their order is not checked here.
      EXPECT_NE(std::find(waits.begin(), waits.end(), picture->colors), waits.end()) << step.file;
      EXPECT_FALSE(step.caption.empty()) << step.file;
    }
    // The loop above has already read this file successfully, so the optional holds a value.
    EXPECT_TRUE(test_support::readPng((dir.path() / files.strip.back().file).string())->colors == waits.back()) << c.name;
    // At least one wait must be left out of the strip.
    EXPECT_LT(files.strip.size(), waits.size()) << c.name;
  }
}

}  // namespace
}  // namespace morvalix

// The immune response animation played through by a host that answers
// every wait at once, with the screen looked at on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "diagrams/defence_routines.h"
#include "diagrams/diagrams.h"

namespace morvalix {
namespace {

// Gives a key at every wait (a different one each time: any key must do),
// records what was waited for and every pause, and lets a test look at the
// screen at each wait.
class ScriptedHost final : public Host {
 public:
  std::vector<WaitKind> waits;
  std::vector<int> pauses;
  std::function<void(const Screen&, WaitKind)> onWait;

  int count(WaitKind kind) const { return static_cast<int>(std::count(waits.begin(), waits.end(), kind)); }

  void awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) override {
    waits.push_back(kind);
    if (onWait) onWait(screen, kind);
    static constexpr Key kAnyKeys[] = {kSpaceKey, kReturnKey, U'a', U'n', kNonCharacterKey};
    keys.push(kind == WaitKind::Y ? Key{U'Y'} : kAnyKeys[waits.size() % std::size(kAnyKeys)]);
  }
  void pumpKeys(KeyBuffer&) override {}
  void pause(const Screen&, int counts) override { pauses.push_back(counts); }
};

// A screen set up as the driver sets it up, with the sprite set built on it.
struct Stage {
  ScriptedHost host;
  Screen screen{host};
  SpriteSet sprites;

  Stage() {
    screen.setTextWindow(1, 25);
    screen.setTextSize(80, 25);
    screen.setPages(1, 0);
    screen.setColors(7, 1);
    screen.clear();
    screen.setWindow(0, 0, 639, 399);
    screen.setViewport(0, 0, 639, 399);
    sprites = buildSpriteSet(screen);
  }
};

// The text layer that the given texts make on an empty screen.
std::string textsOf(std::initializer_list<Caption> texts) {
  Stage reference;
  for (const Caption& text : texts) printAt(reference.screen, text.row, text.column, text.text);
  return textLayer(reference.screen);
}

// True if the macrophage's block at (79,32) holds exactly `sprite` on black.
bool macrophageAtRestPosition(const Screen& screen, const Sprite& sprite) {
  for (int dy = 0; dy < sprite.height; ++dy)
    for (int dx = 0; dx < sprite.width; ++dx)
      if (screen.pixel(0, 79 + dx, 32 + dy) != sprite.at(dx, dy)) return false;
  return true;
}

std::uint64_t fingerprint(const Screen& screen) {
  std::uint64_t hash = 14695981039346656037u;
  const auto mix = [&](std::uint64_t value) {
    hash ^= value;
    hash *= 1099511628211u;
  };
  for (std::uint8_t pixel : screen.page(0)) mix(pixel);
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= kTextColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      mix(cell.ch);
      mix(cell.color);
      mix(static_cast<std::uint64_t>(cell.part));
    }
  mix(static_cast<std::uint64_t>(screen.backgroundColor()));
  mix(static_cast<std::uint64_t>(screen.textColor()));
  return hash;
}

bool clearedWhiteOnBlue(const Screen& screen) {
  const Page& page = screen.page(0);
  return screen.backgroundColor() == 1 && screen.textColor() == 7 && textLayer(screen).find_first_not_of("\n ") == std::string::npos &&
         std::all_of(page.begin(), page.end(), [](std::uint8_t p) { return p == 0; });
}

constexpr const char* kTitle = "免疫反応　　　　スペースバーを押して下さい";
constexpr const char* kYPrompt = "Y を押して下さい　";

TEST(ImmuneResponse, TakesFiftyEightKeysOfAnyKindThenAY) {
  Stage stage;
  showImmuneResponse(stage.screen, stage.sprites);
  std::vector<WaitKind> expected(58, WaitKind::Key);
  expected.push_back(WaitKind::Y);
  EXPECT_EQ(stage.host.waits, expected);
}

TEST(ImmuneResponse, FlashesTheAlarmThenTheCommand) {
  Stage stage;
  showImmuneResponse(stage.screen, stage.sprites);
  std::vector<int> expected(20, 30);
  expected.insert(expected.end(), 20, 100);
  EXPECT_EQ(stage.host.pauses, expected);
}

TEST(ImmuneResponse, ShowsEachStageOfTheDefenceAtItsKeyPress) {
  Stage stage;
  std::vector<std::string> texts;
  std::vector<bool> wokenMacrophage;
  std::vector<bool> spikeTipCut;
  int keyWait = 0;
  stage.host.onWait = [&](const Screen& screen, WaitKind kind) {
    if (kind == WaitKind::Key) ++keyWait;
    if (keyWait == 4 || keyWait == 5 || keyWait == 18 || keyWait == 19 || keyWait == 26 || kind == WaitKind::Y) {
      texts.push_back(textLayer(screen));
      wokenMacrophage.push_back(macrophageAtRestPosition(screen, stage.sprites[SpriteId::MacrophageA]));
      spikeTipCut.push_back(screen.pixel(0, 527, 160) == 0);
    }
  };
  showImmuneResponse(stage.screen, stage.sprites);
  ASSERT_EQ(texts.size(), 6u);

  const Caption title{1, 15, kTitle};
  const Caption bLabel{6, 57, "Ｂ細胞"};
  const Caption tLabel{19, 57, "Ｔ細胞"};
  const Caption invasion{6, 5, "細菌が侵入"};
  // Four steps of the bacteria without the caption, then the caption.
  EXPECT_EQ(texts[0], textsOf({title, bLabel, tLabel}));
  EXPECT_EQ(texts[1], textsOf({title, bLabel, tLabel, invasion}));
  EXPECT_EQ(texts[2], textsOf({title, bLabel, tLabel, invasion}));
  EXPECT_FALSE(wokenMacrophage[2]);
  EXPECT_FALSE(spikeTipCut[2]);
  // The first antibody wait: both signals have flashed, the macrophage is
  // awake, and the first three marks are out.
  EXPECT_EQ(texts[3], textsOf({title, bLabel, tLabel, invasion,
                               {6, 73, "細"}, {7, 73, "菌"}, {8, 73, "侵"}, {9, 73, "入"}, {10, 73, "の"},
                               {11, 73, "連"}, {12, 73, "絡"}, {13, 73, "が "}, {14, 73, "ゆ"}, {15, 73, "く "},
                               {19, 31, "Ｔ細胞から指令が出る"}, {12, 39, "抗体が出て細菌の動きを止める"},
                               {10, 59, "Y"}, {11, 57, "Y"}, {11, 55, "Y"}}));
  EXPECT_TRUE(wokenMacrophage[3]);
  EXPECT_TRUE(spikeTipCut[3]) << "the black alarm line ends on the spike's tip";
  // The first step of the walk: the notices are gone, nine marks remain.
  EXPECT_EQ(texts[4], textsOf({title, bLabel, tLabel, invasion, {5, 41, "Y"}, {5, 43, "Y"}, {5, 45, "Y"},
                               {7, 47, "Y"}, {7, 49, "Y"}, {7, 51, "Y"}, {9, 43, "Y"}, {9, 45, "Y"}, {9, 47, "Y"}}));
  // The closing caption, with the macrophage back at rest where it began.
  EXPECT_EQ(texts[5], textsOf({title, bLabel, tLabel, {6, 2, "細菌が食べられた"},
                               {8, 2, "このように、いろいろな種類の白血球が"},
                               {10, 2, "協力して、病原体の侵入を防いでいる"}, {23, 1, kYPrompt}}));
  EXPECT_FALSE(wokenMacrophage[5]);
}

TEST(ImmuneResponse, EndsWithTheRestingMacrophageWhereItStarted) {
  Stage stage;
  bool atRest = false;
  stage.host.onWait = [&](const Screen& screen, WaitKind kind) {
    if (kind == WaitKind::Y) atRest = macrophageAtRestPosition(screen, stage.sprites[SpriteId::MacrophageB]);
  };
  showImmuneResponse(stage.screen, stage.sprites);
  EXPECT_TRUE(atRest);
}

TEST(ImmuneResponse, PlaysTheSameAgainAndEndsClearedInWhiteOnBlue) {
  Stage stage;
  std::vector<std::uint64_t> seen;
  stage.host.onWait = [&](const Screen& screen, WaitKind) { seen.push_back(fingerprint(screen)); };
  showImmuneResponse(stage.screen, stage.sprites);
  EXPECT_TRUE(clearedWhiteOnBlue(stage.screen));
  const std::vector<std::uint64_t> firstPlay = std::exchange(seen, {});
  showImmuneResponse(stage.screen, stage.sprites);
  EXPECT_EQ(seen, firstPlay);
  EXPECT_TRUE(clearedWhiteOnBlue(stage.screen));
  EXPECT_EQ(stage.screen.randomState(), 327680u) << "the immune response draws no random values";
}

}  // namespace
}  // namespace morvalix
